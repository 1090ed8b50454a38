#include "game/MainMenu.h"

#include <cstring>
#include <functional>
#include <string>

#include "app/Application.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "platform/sys/Diag.h"
#include "player/Profile.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// The chapter select's buttons and the first scene of their chapter, in the
// order the names are compared. A name that is none of them starts chapter 3
// ("Start3" has no row of its own); "Start8" plays the bonus chapter's movie
// first.
struct ChapterStart {
    const char* button;
    const char* scene;
    int32_t chapter;
};
constexpr ChapterStart kChapterStarts[] = {
    {"Start1", "HouseStairs", 1}, {"Start2", "Gate", 2},     {"Start4", "Corridor", 4},
    {"Start5", "Hall", 5},        {"Start6", "Cell", 6},     {"Start7", "Entrance", 7},
};
constexpr ChapterStart kOtherStart{"", "Koridor1", 3};

// The saved location of the current player; without one "" and -1.
std::string SavedScene() {
    const qhUnique* player = qhUnique::Current();
    return player ? player->GetLocationScene() : std::string();
}
int32_t SavedChapter() {
    const qhUnique* player = qhUnique::Current();
    return player ? player->GetLocationChapter() : -1;
}

bool StoryComplete() { return qhUnique::Current() && GetGlobalFlag("GameComplete") > 0; }

const char16_t* CurrentPlayerName() { return Profile::Exists() ? Profile::Instance()->GetCurrentName() : nullptr; }

PaneObject* AddPanelOrLog(const char* name) {
    PaneObject* pane = PanelManager::Instance()->AddPanel(name, nullptr);
    if (!pane) LogPrintf("panel not found:%s", name);
    return pane;
}

// A start chosen on the chapter select while there was no player: it waits
// for the name box to make (or pick) one, since a chapter played without a
// player's state keeps nothing it does.
std::function<void()>& AwaitedStart() {
    static std::function<void()> start;
    return start;
}

// The chapter select's start of a chapter or a minigame by its button.
void StartChosen(const std::string& name, int32_t value) {
    qhGameManager* manager = qhGameManager::Instance();
    if (name.rfind("StartMG_", 0) == 0) {
        manager->StartMinigame(name.substr(8), value, true);
        return;
    }
    qhDiary::Instance()->Reset();
    qhInventory::Instance()->Clear();
    if (qhUnique* player = qhUnique::Current()) player->Reset();
    if (name == "Start8") {
        manager->StartMovieThenAdventure("Main_HR01", 8, 8, "Entrance", true, true);
        return;
    }
    const ChapterStart* start = &kOtherStart;
    for (const ChapterStart& row : kChapterStarts)
        if (name == row.button) start = &row;
    manager->StartAdventure(start->scene, start->chapter, true);
}

}  // namespace

bool AskForNameFirst(std::function<void()> start) {
    if (qhUnique::Current()) return false;
    AwaitedStart() = std::move(start);
    if (!PanelManager::Instance()->FindPanel("NewProfile")) AddPanelOrLog("NewProfile");
    return true;
}

bool RunStartAwaitingName() {
    std::function<void()> start = std::move(AwaitedStart());
    AwaitedStart() = nullptr;
    if (!start) return false;
    start();
    return true;
}

bool StartBonusChapter() {
    if (GetGlobalFlag("HarloweComplete") > 0) return false;
    if (SavedChapter() == 8) {
        qhGameManager::Instance()->StartAdventure(SavedScene(), 8, true);
        return true;
    }
    // A movie started behind a fade gives no panel back: false, and the
    // profile screen's "CreateOk" takes the pause it released again, which
    // the scene after the movie releases.
    return qhGameManager::Instance()->StartMovieThenAdventure("Main_HR01", 8, 8, "Entrance", true, true) != nullptr;
}

bool ContinueGame() {
    qhGameManager* manager = qhGameManager::Instance();
    if (StoryComplete()) {
        TransformNode* root = TransformNode::GetSceneRoot();
        PaneObject* menu = root ? root->FindChild<PaneObject>("MainMenu") : nullptr;
        if (!menu) {
            PanelManager::Instance()->NewPanel("MainMenu", nullptr);
            return false;
        }
        if (menu->FindChild<PanelControl>("HRbutton")) return StartBonusChapter();
        return false;
    }
    if (!CurrentPlayerName()) {
        manager->StartMovie("Main_Intro1", 1, true, true);
        return true;
    }
    manager->StartAdventure(SavedScene(), SavedChapter(), true);
    return true;
}

namespace frontend {

void MainMenuCreated(PaneObject* menu) {
    if (!menu) return;
    AddPanelOrLog("Main_MM");
    AddPanelOrLog("Main_start_begin");
    // The help buttons some screens leave behind are not the menu's.
    if (TransformNode* root = TransformNode::GetSceneRoot()) {
        if (auto* help = root->FindChild<PanelControl>("AddHelpButtons"))
            help->SetPosition(math::vector2(0.0f, -600.0f));
    }
    if (const char16_t* name = CurrentPlayerName()) {
        if (PaneObject* profile = AddPanelOrLog("Main_profile")) {
            if (auto* text = profile->FindChild<Model>("2_player_text2")) text->SetTextW(name);
            else LogPrintf("node not found:%s", "2_player_text2");
        }
    } else if (TransformNode* tv = menu->FindChild<TransformNode>("mm_tv")) {
        tv->SetVisible(false);
    } else {
        LogPrintf("node not found:%s", "mm_tv");
    }
    qhGameManager* manager = qhGameManager::Instance();
    if (manager->GetReturnToGallery()) {
        AddPanelOrLog("SelMovies");
        manager->SetReturnToGallery(false);
    }
    const bool complete = StoryComplete();
    if (auto* locked = menu->FindChild<PanelControl>("HRbutton_disabled")) locked->SetVisible(!complete);
    else LogPrintf("node not found:%s", "HRbutton_disabled");
    if (auto* open = menu->FindChild<PanelControl>("HRbutton")) open->SetVisible(complete);
    else LogPrintf("node not found:%s", "HRbutton");
}

void MainMenuAnimComplete(PaneObject*) {
    if (PaneObject* begin = PanelManager::Instance()->FindPanel("Main_start_begin")) begin->Release();
    AddPanelOrLog("Main_start_cicle");
}

void OnStartAnimComplete(PaneObject* pane) {
    if (pane) pane->Close(true, true);
    AddPanelOrLog("Main_start_cicle");
}

void HRButtonAction(PanelControl* button) {
    if (button && std::strcmp(button->GetName(), "HRbutton_disabled") == 0) {
        AddPanelOrLog("HarloweDeny");
        return;
    }
    SetGlobalPause(false);
    StartBonusChapter();
}

void StartAction(PanelControl* button) {
    platform::DebugOutput("Control_StartAction pause:false\n");
    SetGlobalPause(false);
    qhGameManager* manager = qhGameManager::Instance();
    manager->StopMusic(false);
    manager->SetReturnToGallery(false);
    if (!button) return;
    const std::string name = button->GetName();

    if (name.rfind("StartMG_", 0) == 0 && name.compare(8, 5, "Reset") == 0) {
        SetGlobalPause(true);
        platform::DebugOutput("Control_StartAction pause:true\n");
        if (qhUnique* player = qhUnique::Current()) player->Reset();
        return;
    }
    if (name == "mm_Start") {
        ContinueGame();
        return;
    }
    const int32_t value = button->GetValue();
    if (AskForNameFirst([name, value] { StartChosen(name, value); })) return;
    StartChosen(name, value);
}

void MainMenuSkip(PanelControl*) {
    PanelManager* panels = PanelManager::Instance();
    PaneObject* intro = panels->FindPanel("Intro");
    if (!intro) return;
    intro->Close(true, true);
    if (PaneObject* menu = panels->FindPanel("MainMenu")) MainMenuCreated(menu);
    else LogPrintf("panel not found:%s", "MainMenu");
}

}  // namespace frontend
