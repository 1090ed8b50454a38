// The game manager's chapters, music and difficulty: the textures of a
// chapter switched behind its loading panel, the chapter's background music
// (drawn among its tracks, a pause after each track, a hold), and the
// player's difficulty.
#include <array>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/qhApplication.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlProgress.h"
#include "ui/PanelManager.h"

namespace {

constexpr int32_t kFirstChapter = 1;
constexpr int32_t kLastChapter = 8;
// The resource set every chapter shares.
constexpr uint32_t kSharedBlocks = 0x200;
constexpr float kLoadingShowTime = 3.0f;
constexpr float kMusicPause = 10.0f;

bool IsChapter(int32_t chapter) { return chapter >= kFirstChapter && chapter <= kLastChapter; }

struct LoadingRow {
    const char* back;
    const char* caption;
    const char* text;
};

// Chapters 2 to 8 (chapter 1 has its own panel).
const LoadingRow kLoadingRows[7] = {
    {"LCDay", "$ID_CHL2_0", "$ID_CHL2_1"},   {"LCDay", "$ID_CHL4_0", "$ID_CHL4_1"},
    {"LCDay", "$ID_CHL3_0", "$ID_CHL3_1"},   {"LCDay", "$ID_CHL1_0", "$ID_CHL1_1"},
    {"LCNight", "$ID_CHL6_0", "$ID_CHL6_1"}, {"LCDay", "$ID_CHL5_0", "$ID_CHL5_1"},
    {"LCDay", "$ID_CHL7_0", "$ID_CHL7_1"},
};

constexpr size_t kTrackSlots = 12;
using TrackRow = std::array<const char*, kTrackSlots>;

// Twelve slots per chapter; the first is the chapter's main track, empty
// slots are never drawn.
const TrackRow kChapterTracks[8] = {
    {"qh_dream", "Ambient_Ghost_Whispers", "qh_quill_hart", "ambiance-01", "ambiance-02", "Forest_Horror"},
    {"Vampire_Night_Ambience", "qh_quill_hart", "Ambient_Ghost_Whispers", "qh_dream", "Forest_Horror",
     "Dungeon_Nightmare"},
    {"A_Stringy_Horror_Story - Mine", "qh_quill_hart", "Ambient_Ghost_Whispers", "Forest_Horror",
     "Dungeon_Nightmare", "Horrific_Slomo_Voices", "Nightmare_Texture", "ambiance-01", "ambiance-02"},
    {"Classical_Haunted_Thriller_Theme", "The_Haunted_Childrens_Cupboard", "qh_dream", "qh_quill_hart"},
    {"qh_twilight", "qh_dream", "qh_quill_hart"},
    {"Vampire_Night_Ambience", "qh_dream", "qh_quill_hart", "A_Stringy_Horror_Story - Mine",
     "Ambient_Ghost_Whispers", "Forest_Horror", "Dungeon_Nightmare", "Horrific_Slomo_Voices", "Nightmare_Texture",
     "ambiance-01", "ambiance-02"},
    {"Drum-n-Bass", "qh_twilight", "qh_dream", "qh_quill_hart"},
    {"The_Haunted_Childrens_Cupboard", "Twilight", "Vampire_Night_Ambience", "qh_quill_hart",
     "Horrific_Slomo_Voices", "Dungeon_Nightmare", "Nightmare_Texture", "ambiance-01", "ambiance-02"},
};

qhLevel* ChapterLevel() { return qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr; }

// The renderer's loading callback: every queued texture is in.
void ChapterTexturesLoaded(void* receiver, int32_t) { static_cast<qhGameManager*>(receiver)->OnChapterLoaded(); }

// A part of the loading panel takes the chapter's picture; an unknown
// picture leaves the part as its data made it.
void LoadPicture(PaneObject* panel, const char* part, const char* picture) {
    auto* model = panel->FindByPath<Model>(part);
    if (!model) {
        LogPrintf("node not found:%s", part);
        return;
    }
    MODEL_DESCRIPTOR* descriptor = Gfx::Instance()->AcquireModelDescriptor(picture);
    if (!descriptor) {
        LogPrintf("model not found:%s", picture);
        return;
    }
    model->BuildFromDescriptor(descriptor);
}

void SetPartText(PaneObject* panel, const char* part, const char* id) {
    auto* model = panel->FindByPath<Model>(part);
    if (!model) {
        LogPrintf("node not found:%s", part);
        return;
    }
    if (!PanelManager::Instance()->HasLocalisation(id + 1)) {
        LogPrintf("can't find localisation:%s", id + 1);
        return;
    }
    model->SetText(id);
}

}  // namespace

// ---- chapters ----

bool qhGameManager::ChangeChapter(int32_t chapter, std::unique_ptr<GameCommand>& command) {
    // Only chapters 1 to 8 have resources; any other keeps what is loaded.
    if (!IsChapter(chapter) || chapter == chapter_) return true;
    if (!chapterSwitching_) {
        chapter_ = chapter;
        return true;
    }
    PanelManager* panels = PanelManager::Instance();
    if (chapter == 3) {
        char16_t code[16];
        platform::FormatW(code, sizeof code / sizeof code[0], u"%04i", GetGlobalFlag("ch3_code"));
        panels->SetLocalisation("ID_CH3_CODE", code);
    }
    StopMusic(false);
    qhDiary::Instance()->SetChapter(chapter);
    chapter_ = chapter;
    pendingAfterLoading_ = std::move(command);

    const char* panelName = chapter == 1 ? "GameLoading" : "CHLoading";
    PaneObject* panel = panels->NewPanel(panelName, nullptr);
    const uint32_t mask = (1u << (chapter - 1)) | kSharedBlocks;
    // The chapter before's pictures go now, not when the screen has shown and
    // the loading starts: behind the screen no scene of it is drawn, and a
    // picture a scene on screen still shows is held by its sprite. Three
    // seconds of the old chapter's pictures beside the screen's were the
    // story's largest resident set.
    Gfx::Instance()->ReleaseBlocksOutside(mask);
    Gfx::Instance()->HideCursor();
    if (!panel) {
        // Without its panel the switch cannot wait for anything: the blocks
        // change at once, without a bar, and the command still runs.
        LogPrintf("can't open panel:%s", panelName);
        Gfx::Instance()->BeginLoading(mask, nullptr, nullptr, &ChapterTexturesLoaded, this);
        return false;
    }
    if (chapter != 1) {
        const LoadingRow& row = kLoadingRows[chapter - 2];
        PlaySoundEffect("inter-chapter", -1.0f);
        LoadPicture(panel, "back", row.back);
        SetPartText(panel, "caption", row.caption);
        SetPartText(panel, "text", row.text);
    }
    panel->SetValue(static_cast<int32_t>(mask));
    PlayAnimationThen(panel, -1, kLoadingShowTime, &qhGameManager::OnChapterLoadingShown, this);
    return false;
}

void qhGameManager::OnChapterLoadingShown(TransformNode* panel) {
    if (!panel) return;
    const auto mask = static_cast<uint32_t>(panel->GetValue());
    PanelControlProgress* bar = nullptr;
    if (Application* app = Application::Get()) bar = app->FindProgressControl(panel);
    if (!bar) LogPrintf("node not found:%s", "progress");
    Gfx::Instance()->BeginLoading(mask, panel, bar, &ChapterTexturesLoaded, this);
}

void qhGameManager::OnChapterLoaded() {
    Gfx::Instance()->ShowCursor();
    std::unique_ptr<GameCommand> command = std::move(pendingAfterLoading_);
    if (!command) return;
    // Its chapter is loaded now: its starter passes ChangeChapter at once.
    RunCommand(std::move(command), true);
}

// ---- music ----

void qhGameManager::PlayChapterMusic(int32_t chapter, bool forced) {
    if (!IsChapter(chapter)) return;
    if (!forced && (musicHeld_ || musicPlaying_ || musicPauseTimer_ > 0.0f)) return;
    const TrackRow& row = kChapterTracks[chapter - 1];
    const char* name = row[0];
    if (!forced) {
        do {
            name = row[static_cast<size_t>(platform::Rand()) % kTrackSlots];
        } while (!name || !*name);
    }
    MusicManager* music = MusicManager::Instance();
    // A track the manager refused (unknown, switched off, asked for last)
    // leaves the chapter idle, so the next call draws again.
    if (music->Play(name) == -1) return;
    music->SetMember(&qhGameManager::MusicEndedCall, this);
    musicPlaying_ = true;
}

void qhGameManager::MusicEndedCall(void*) { OnMusicEnded(); }

void qhGameManager::OnMusicEnded() {
    musicPlaying_ = false;
    musicPauseTimer_ = kMusicPause;
}

void qhGameManager::StopMusic(bool hold) {
    musicPauseTimer_ = -1.0f;
    musicHeld_ = hold;
    musicPlaying_ = false;
    MusicManager::Instance()->Play("null");
}

// ---- difficulty ----

int32_t qhGameManager::GetDifficulty() const {
    const qhUnique* player = qhUnique::Current();
    return player ? player->GetDifficulty() : -1;
}

void qhGameManager::SetDifficulty(int32_t difficulty) {
    if (qhUnique* player = qhUnique::Current()) player->SetDifficulty(difficulty);
    PanelManager* panels = PanelManager::Instance();
    const char* name = difficulty == 2 ? "ID_DIF_Nightmare" : "ID_DIF_PieceOfCake";
    if (!panels->HasLocalisation(name)) LogPrintf("can't find localisation:%s", name);
    else panels->SetLocalisation("ID_DIF_Current", panels->GetLocalisation(name));
    if (qhLevel* level = ChapterLevel()) level->ApplyDifficulty();
}
