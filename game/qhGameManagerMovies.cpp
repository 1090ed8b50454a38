// What follows a movie: a command left waiting for it, the way back to the
// cut-scene gallery, the steps of a new game's intro, or the story's order of
// movies and chapters. Also the rain under the intro and the named callbacks
// of the movie panels and of the difficulty choice.
#include <cstring>
#include <memory>
#include <string>

#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "game/MovieCallbacks.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhLevel.h"
#include "gfx/Gfx.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// The story's order: the movie that ended (its panel still open) decides
// what follows. A row with a scene plays its movie and then enters the
// scene; a row without a movie enters the scene at once.
struct StoryRow {
    const char* ended;
    const char* movie;  // null: no movie
    int32_t chapter;
    const char* scene;  // null: no scene
};

const StoryRow kStory[] = {
    {"Main_Photos of QH", "Main_P1", 5, "Hall"},
    {"Main_M2_Museum_Departing", "Main_House Picture", 2, "Gate"},
    {"Main_White_Paint", "Main_P2", 4, nullptr},
    {"Main_P2", "Main_Cementery", 4, nullptr},
    {"Main_Cementery", "Main_Cementery_Phone_Call", 4, nullptr},
    {"Main_Cementery_Phone_Call", "Main_Dad_house_Flashback", 4, "Corridor"},
    {"Main_death certificate", "Main_Origins", 4, nullptr},
    {"Main_Origins", "Main_Mine", 3, nullptr},
    {"Main_Mine", "Main_mine_knockout", 3, "Koridor1"},
    {"Main_Daughter Vamp", nullptr, 7, "Entrance"},
    {"Main_talisman", "Main_TempleOpens", 6, nullptr},
    {"Main_TempleOpens", "Main_Vampire_explains", 6, nullptr},
    {"Main_Vampire_explains", "Main_temple_presentation", 6, nullptr},
    {"Main_temple_presentation", "Main_Death_of_traitor", 6, "Cell"},
    {"Main_Temple_destruction", "Main_Happy_end", 6, nullptr},
    {"Main_Happy_end", "Main_Vampire_queen", 6, nullptr},
    {"Main_Vampire_queen", "Main_Credits", 6, nullptr},
};
// After the credits the main menu comes back.
constexpr const char* kCredits = "Main_Credits";

const char* const kIntroPanels[] = {"Main_Intro1", "Main_Intro2", "Main_Intro3", "Main_Intro4"};

bool IsOpen(const char* panel) { return PanelManager::Instance()->FindPanel(panel) != nullptr; }

}  // namespace

PaneObject* qhGameManager::OpenIntroPanel() {
    for (const char* name : kIntroPanels)
        if (PaneObject* pane = PanelManager::Instance()->FindPanel(name)) return pane;
    return nullptr;
}

void qhGameManager::RunAfterMovie(PaneObject*) {
    if (pendingAfterMovie_) {
        RunCommand(std::move(pendingAfterMovie_), true);
        return;
    }
    if (returnToGallery_) {
        // The gallery's intro pair goes on to the intro's last movie under the rain.
        if (IsOpen("Main_Intro2")) {
            StartRain();
            StartMovie("Main_Intro4", -1, true, true);
        } else {
            StopRain();
            if (!PanelManager::Instance()->NewPanel("MainMenu", nullptr)) LogPrintf("can't open panel:%s", "MainMenu");
        }
        return;
    }
    if (OpenIntroPanel()) {
        IntroStep();
        return;
    }
    for (const StoryRow& row : kStory) {
        if (!IsOpen(row.ended)) continue;
        if (row.movie && std::strcmp(row.movie, kCredits) == 0) {
            auto menu = std::make_unique<GameCommand>("NewPanel", "MainMenu", -1, 0.3f, -1.0f, GameCommand::KIND_FADE);
            StartMovieThen(row.movie, row.chapter, std::move(menu), true, true);
        } else if (!row.movie) {
            StartAdventure(row.scene, row.chapter, true);
        } else if (row.scene) {
            StartMovieThenAdventure(row.movie, row.chapter, row.chapter, row.scene, true, true);
        } else {
            StartMovie(row.movie, row.chapter, true, true);
        }
        return;
    }
}

void qhGameManager::IntroStep() {
    if (IsOpen("Main_Intro1")) {
        StartMovie("Main_Intro2", 1, false, true);
    } else if (IsOpen("Main_Intro2")) {
        StartMovie("Main_Intro3", 1, false, false);
        StartRain();
    } else if (IsOpen("Main_Intro3")) {
        SetCursor(0);
        Gfx::Instance()->ShowCursor();
        if (!PanelManager::Instance()->AddPanel("NewProfile", nullptr)) LogPrintf("can't open panel:%s", "NewProfile");
    } else {
        // After the intro's last movie, or from the new-player screen: the game begins.
        SetGlobalPause(false);
        RunCommand(std::make_unique<GameCommand>("StartAdventure", "HouseStairs", 1, 0.8f, -1.0f,
                                                 GameCommand::KIND_FADE),
                   true);
        StopRain();
    }
}

// ---- the rain under the intro ----

void qhGameManager::StartRain() {
    if (rainHandle_ == -1) rainHandle_ = PlaySoundEffect("rain_wind", -1.0f);
}

void qhGameManager::StopRain() {
    if (rainHandle_ != -1 && SoundManager::Exists()) SoundManager::Instance()->Stop(rainHandle_);
    rainHandle_ = -1;
}

// ---- the named callbacks ----

namespace movies {

void IntroAnimComplete(PaneObject*) { qhGameManager::Instance()->IntroStep(); }

void IntroAction(PanelControl*) { qhGameManager::Instance()->IntroStep(); }

void VideoOverAction(PanelControl* control) {
    if (!control) return;
    Gfx* gfx = Gfx::Instance();
    if (std::strcmp(control->GetName(), "Movie_widescreen") == 0) {
        // A click beside the skip button shows where it is.
        gfx->ShowCursor();
        TransformNode* root = gfx->GetRootNode();
        TransformNode* skip = root ? root->FindChild<TransformNode>("VideoSkip") : nullptr;
        if (skip) skip->PlayAnimation("video_skip_blink", 0.4f);
        else LogPrintf("node not found:%s", "VideoSkip");
        return;
    }
    ref<PaneObject> panel(control->GetPanel());
    control->SetEnabled(false);
    gfx->ShowCursor();
    qhGameManager::Instance()->RunAfterMovie(panel.Get());
}

void VideoOverAnimComplete(PaneObject* panel) {
    Gfx::Instance()->ShowCursor();
    qhGameManager::Instance()->RunAfterMovie(panel);
}

void StartMovieAction(PanelControl* control) {
    if (!control) return;
    qhGameManager* manager = qhGameManager::Instance();
    manager->SetReturnToGallery(false);
    SetGlobalPause(false);
    manager->StartMovie(control->GetName(), -1, true, true);
}

void DifficultyAction(PanelControl* control) {
    if (!control) return;
    qhGameManager* manager = qhGameManager::Instance();
    manager->SetDifficulty(std::strcmp(control->GetName(), "Nightmare") == 0 ? 2 : 1);
    // The first scene asks for the difficulty and sets itself up once more.
    qhLevel* level = qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr;
    if (level && manager->SceneClassOf(level) == "qhAdvCh1_StairsDoor") level->ApplyDifficulty();
}

}  // namespace movies
