#include "game/GameCallbacks.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/Log.h"
#include "game/Extras.h"
#include "game/FrontEnd.h"
#include "game/HighScores.h"
#include "game/MainMenu.h"
#include "game/MovieCallbacks.h"
#include "game/OptionsScreens.h"
#include "game/WalktroughCallbacks.h"
#include "game/qhDiary.h"
#include "game/qhHintParticle.h"
#include "game/qhInventory.h"

namespace {

constexpr size_t kRowCount = 63;

// One empty body for the rows that do nothing.
template <class T>
void Nothing(T*) {}

// The stand-in of row Row (counted from 1): it names its row's callback.
template <size_t Row>
void NotBuiltAction(PanelControl*) {
    ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}
template <size_t Row>
void NotBuiltPanel(PaneObject*) {
    ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}

// The rows whose body a library above the game installs (counted from 1).
constexpr size_t kLockBoxRow = 35;
constexpr size_t kMinigameMenuRow = 37;

std::map<std::string, ActionFunction>& Installed() {
    static std::map<std::string, ActionFunction> bodies;
    return bodies;
}

// The row's installed body, or the stand-in's report while there is none.
template <size_t Row>
void InstalledAction(PanelControl* control) {
    const char* name = GameCallbacks()[Row - 1].name;
    if (ActionFunction body = InstalledGameAction(name)) body(control);
    else ReportNotBuiltYet(name);
}

constexpr CallbackTable A = CallbackTable::Action;
constexpr CallbackTable C = CallbackTable::PanelCreate;
constexpr CallbackTable D = CallbackTable::PanelDestroy;
constexpr CallbackTable E = CallbackTable::PanelAnimComplete;

GameCallback Action(const char* name, ActionFunction fn) { return {name, A, fn, nullptr}; }
GameCallback Panel(const char* name, CallbackTable table, PanelFunction fn) { return {name, table, nullptr, fn}; }

std::vector<GameCallback> MakeTable() {
    using namespace frontend;
    return {
        Panel("mainmenu", C, &MainMenuCreated),
        Panel("mainmenu", D, &Nothing<PaneObject>),
        Panel("mainmenu", E, &MainMenuAnimComplete),
        Action("HRbutton", &HRButtonAction),
        Panel("OnStartAnimComplete", E, &OnStartAnimComplete),
        Panel("ch6_Vamp_anim", E, &NotBuiltPanel<6>),           // a chapter-6 scene's
        Panel("Intro", E, &movies::IntroAnimComplete),          // the intro's next step
        Action("Intro", &movies::IntroAction),
        Panel("OnVideoCreate", C, &Nothing<PaneObject>),
        Action("OnVideoOver", &movies::VideoOverAction),        // movie skip
        Panel("OnVideoOver", E, &movies::VideoOverAnimComplete),  // movie ended
        Action("StartMovie", &movies::StartMovieAction),
        Panel("AdvTutAnimComplete", E, &AdvTutAnimComplete),
        Action("OnDialogEnd", &OnDialogEnd),
        Action("MGBack", &MGBack),
        Action("LiftNoteClose", &NotBuiltAction<16>),           // a chapter-3 scene's
        Action("HOHint", &HOHint),                              // the scenes' hint button
        Action("TestHO", &TestHO),
        Panel("profile", C, &ProfileCreated),
        Action("profile", &ProfileAction),
        Panel("options", C, &OptionsCreated),
        Action("options", &OptionsAction),
        Panel("level", C, &LevelCreated),
        Action("start", &StartAction),
        Panel("highscores", C, &highscores::Created),           // high-score screen
        Action("highscores", &highscores::Action),
        Panel("inventory", C, &InventoryPanelCreated),          // inventory bar
        Action("inventory", &InventoryAction),
        Panel("OnMGDestroy", D, &MinigameFrameDestroyed),
        Panel("video", C, &VideoCreated),
        Action("mmenu_skip", &MainMenuSkip),
        Panel("demo", C, &DemoCreated),
        Action("demo_ok", &DemoOk),
        Action("Difficulty", &movies::DifficultyAction),
        Action("lockbox", &InstalledAction<kLockBoxRow>),       // minigames' controls
        Action("prisonmine", &NotBuiltAction<36>),
        Action("MGMenu", &InstalledAction<kMinigameMenuRow>),
        Panel("logo", C, &LogoCreated),
        Panel("load", C, &LoadCreated),
        Panel("logo", D, &LogoDestroyed),
        Action("logo", &LogoAction),
        Action("diary", &DiaryControlHandler),
        Panel("GlobalPauseDestroy", D, &GlobalPauseDestroyed),
        Panel("hintskip", C, &HintSkipCreated),
        Action("url", &Nothing<PanelControl>),
        Panel("pause", C, &PauseCreated),
        Panel("resume", D, &ResumeDestroyed),
        Panel("cutscenes", C, &CutscenesCreated),
        Action("cutscenes", &CutscenesAction),
        Action("StartWalktrough", &StartWalktrough),
        Action("BackToGame", &BackToGame),
        Panel("Wallpapers_create", C, &extras::WallpapersCreated),  // extras
        Action("Wall_nextprev", &extras::WallNextPrev),
        Action("QUESTION_BTN", &extras::QuestionButton),
        Panel("Comix_create", C, &extras::ComixCreated),
        Action("Comix_nextprev", &extras::ComixNextPrev),
        Panel("Chapters_Create", C, &walkthrough::ChaptersCreated),  // walkthrough book
        Action("wstart", &walkthrough::StartAction),
        Action("Int_nextprev", &walkthrough::NextPrevAction),
        Action("SlideSelect", &walkthrough::SlideSelectAction),
        Panel("wmainmenu", C, &WMainMenuCreated),
        Panel("Sound_create", C, &extras::SoundCreated),       // extras
        Action("SoundBtn", &extras::SoundButton),
    };
}

template <size_t... I>
std::array<ActionFunction, kRowCount> ActionStandIns(std::index_sequence<I...>) {
    return {{&NotBuiltAction<I + 1>...}};
}
template <size_t... I>
std::array<PanelFunction, kRowCount> PanelStandIns(std::index_sequence<I...>) {
    return {{&NotBuiltPanel<I + 1>...}};
}

std::set<std::string>& Reported() {
    static std::set<std::string> names;
    return names;
}

}  // namespace

const std::vector<GameCallback>& GameCallbacks() {
    static const std::vector<GameCallback> table = MakeTable();
    return table;
}

void RegisterGameCallbacks(Functors* functors) {
    for (const GameCallback& row : GameCallbacks()) {
        switch (row.table) {
            case CallbackTable::Action:
                functors->AddAction(row.name, row.action);
                break;
            case CallbackTable::PanelCreate:
                functors->AddPanelCreate(row.name, row.panel);
                break;
            case CallbackTable::PanelDestroy:
                functors->AddPanelDestroy(row.name, row.panel);
                break;
            case CallbackTable::PanelAnimComplete:
                functors->AddPanelAnimComplete(row.name, row.panel);
                break;
        }
    }
}

bool IsStandInCallback(size_t row) {
    static const std::array<ActionFunction, kRowCount> actions = ActionStandIns(std::make_index_sequence<kRowCount>());
    static const std::array<PanelFunction, kRowCount> panels = PanelStandIns(std::make_index_sequence<kRowCount>());
    const std::vector<GameCallback>& table = GameCallbacks();
    if (row >= table.size() || row >= kRowCount) return false;
    const GameCallback& c = table[row];
    if (c.table == CallbackTable::Action &&
        (c.action == &InstalledAction<kLockBoxRow> || c.action == &InstalledAction<kMinigameMenuRow>))
        return InstalledGameAction(c.name) == nullptr;
    return c.table == CallbackTable::Action ? c.action == actions[row] : c.panel == panels[row];
}

void InstallGameAction(const char* name, ActionFunction body) {
    if (!name) return;
    const std::string key = name;
    if (key != GameCallbacks()[kLockBoxRow - 1].name && key != GameCallbacks()[kMinigameMenuRow - 1].name) return;
    if (body) Installed()[key] = body;
    else Installed().erase(key);
}

ActionFunction InstalledGameAction(const char* name) {
    if (!name) return nullptr;
    auto it = Installed().find(name);
    return it == Installed().end() ? nullptr : it->second;
}

void ReportNotBuiltYet(const char* name) {
    if (!name || !Reported().insert(name).second) return;
    LogPrintf("callback %s: not built yet", name);
}

void ResetNotBuiltReports() { Reported().clear(); }
