/*
 * Builds the one table that ties names to functions, hands its rows to Functors and lets code
 * above the game fill in some bodies by name. Those rows register a forwarding function that looks
 * into the Installed map when called, so a body can be set, replaced or removed before or after
 * RegisterGameCallbacks. The table, the map and the reported names are function-local statics made
 * on first use, which lets registrations at namespace scope run at start-up in whatever order.
 * Rows are known by position: template arguments count from 1, the map and the query functions
 * from 0.
 */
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

// Must equal the number of rows in MakeTable. The address arrays have this size, and a row past it
// would be answered with false by TakesInstalledBody and IsStandInCallback.
constexpr size_t kRowCount = 63;

// One empty body for the rows that do nothing.
template <class T>
void Nothing(T*) {}

// The stand-in of row Row (counted from 1): it names its row's callback.
template <size_t Row>
void NotBuiltAction(PanelControl*) {
    // The table is read when the callback runs. MakeTable only takes this function's address, so
    // GameCallbacks is not entered again while its static is still being built.
    ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}
template <size_t Row>
void NotBuiltPanel(PaneObject*) {
    ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}

// The bodies installed by the libraries above the game, by row (from 0).
struct InstalledBody {
    // A row uses one of the two, chosen by its table. A null body counts the same as no entry at
    // all.
    ActionFunction action = nullptr;
    PanelFunction panel = nullptr;
};
std::map<size_t, InstalledBody>& Installed() {
    static std::map<size_t, InstalledBody> bodies;
    return bodies;
}

// The body of row Row (counted from 1) that a library above installs, or
// the stand-in's report while there is none.
template <size_t Row>
void InstalledAction(PanelControl* control) {
    // The map counts from 0: "lockbox" is row 35, holds InstalledAction<35> and has its body under
    // key 34.
    auto it = Installed().find(Row - 1);
    if (it != Installed().end() && it->second.action) it->second.action(control);
    else ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}
template <size_t Row>
void InstalledPanel(PaneObject* pane) {
    auto it = Installed().find(Row - 1);
    if (it != Installed().end() && it->second.panel) it->second.panel(pane);
    else ReportNotBuiltYet(GameCallbacks()[Row - 1].name);
}

constexpr CallbackTable A = CallbackTable::Action;
constexpr CallbackTable C = CallbackTable::PanelCreate;
constexpr CallbackTable D = CallbackTable::PanelDestroy;
constexpr CallbackTable E = CallbackTable::PanelAnimComplete;

// The other function stays null, so a reader of a row must look at its table before choosing which
// to call.
GameCallback Action(const char* name, ActionFunction fn) { return {name, A, fn, nullptr}; }
GameCallback Panel(const char* name, CallbackTable table, PanelFunction fn) { return {name, table, nullptr, fn}; }

std::vector<GameCallback> MakeTable() {
    using namespace frontend;
    // The number in InstalledAction<N> or InstalledPanel<N> must be the row's own position from 1.
    // Add a row above "lockbox" and its 35 has to become 36, and so on for the numbered rows after
    // it. With a stale number TakesInstalledBody answers false, installs for that name are
    // ignored, and reports name another row. A name may recur in different tables, as "mainmenu"
    // does in three.
    return {
        Panel("mainmenu", C, &MainMenuCreated),
        Panel("mainmenu", D, &Nothing<PaneObject>),
        Panel("mainmenu", E, &MainMenuAnimComplete),
        Action("HRbutton", &HRButtonAction),
        Panel("OnStartAnimComplete", E, &OnStartAnimComplete),
        Panel("ch6_Vamp_anim", E, &InstalledPanel<6>),          // a chapter-6 scene's
        Panel("Intro", E, &movies::IntroAnimComplete),          // the intro's next step
        Action("Intro", &movies::IntroAction),
        Panel("OnVideoCreate", C, &Nothing<PaneObject>),
        Action("OnVideoOver", &movies::VideoOverAction),        // movie skip
        Panel("OnVideoOver", E, &movies::VideoOverAnimComplete),  // movie ended
        Action("StartMovie", &movies::StartMovieAction),
        Panel("AdvTutAnimComplete", E, &AdvTutAnimComplete),
        Action("OnDialogEnd", &OnDialogEnd),
        Action("MGBack", &MGBack),
        Action("LiftNoteClose", &InstalledAction<16>),          // a chapter-3 scene's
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
        Action("lockbox", &InstalledAction<35>),                // minigames' controls
        Action("prisonmine", &InstalledAction<36>),
        Action("MGMenu", &InstalledAction<37>),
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

// The same expansion for the forwarding functions. Their addresses serve as the sign by which
// TakesInstalledBody knows a row.
template <size_t... I>
std::array<ActionFunction, kRowCount> InstalledActions(std::index_sequence<I...>) {
    return {{&InstalledAction<I + 1>...}};
}
template <size_t... I>
std::array<PanelFunction, kRowCount> InstalledPanels(std::index_sequence<I...>) {
    return {{&InstalledPanel<I + 1>...}};
}

// Whether the row (from 0) takes a body a library above installs.
bool TakesInstalledBody(size_t row) {
    static const std::array<ActionFunction, kRowCount> actions =
        InstalledActions(std::make_index_sequence<kRowCount>());
    static const std::array<PanelFunction, kRowCount> panels = InstalledPanels(std::make_index_sequence<kRowCount>());
    const std::vector<GameCallback>& table = GameCallbacks();
    // Both bounds are needed before indexing: one protects the table, the other the address
    // arrays.
    if (row >= table.size() || row >= kRowCount) return false;
    const GameCallback& c = table[row];
    // Compares with the forwarding function of this very position: "ch6_Vamp_anim" at index 5 must
    // hold InstalledPanel<6>, which is panels[5].
    return c.table == CallbackTable::Action ? c.action == actions[row] : c.panel == panels[row];
}

// The row of that name in that table which takes an installed body; false when none does.
bool InstallableRow(const char* name, CallbackTable table, size_t* row) {
    // The comparison with std::string below cannot take a null name.
    if (!name) return false;
    const std::vector<GameCallback>& rows = GameCallbacks();
    // Name and table must both match because names recur across tables. A row with a body of its
    // own, such as "start", is not found, so it cannot be overridden; row is then left as it was.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].table == table && std::string(rows[i].name) == name && TakesInstalledBody(i)) {
            *row = i;
            return true;
        }
    return false;
}

// Keyed by name alone, so rows that share a name in two tables also share one report.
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
    // For the installable rows Functors receives the forwarding function, never the installed
    // body, so later installs need no new registration.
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
    // The function pointer of such a row is the same before and after an install, so only the map
    // can tell. Other rows are judged by their pointer alone.
    if (TakesInstalledBody(row)) {
        auto it = Installed().find(row);
        return it == Installed().end() || (c.table == CallbackTable::Action ? !it->second.action : !it->second.panel);
    }
    return c.table == CallbackTable::Action ? c.action == actions[row] : c.panel == panels[row];
}

void InstallGameAction(const char* name, ActionFunction body) {
    size_t row = 0;
    // Makes the entry when there is none; a later install for the name replaces the earlier one.
    // Null is stored rather than erased, and the readers treat it as nothing installed.
    if (InstallableRow(name, CallbackTable::Action, &row)) Installed()[row].action = body;
}

ActionFunction InstalledGameAction(const char* name) {
    size_t row = 0;
    if (!InstallableRow(name, CallbackTable::Action, &row)) return nullptr;
    // Uses find and not the index operator, so that asking adds no entry.
    auto it = Installed().find(row);
    return it == Installed().end() ? nullptr : it->second.action;
}

void InstallGamePanelFunction(const char* name, CallbackTable table, PanelFunction body) {
    size_t row = 0;
    // The action table is refused first: a panel body stored for an action row would not be
    // called, since InstalledAction reads only the action field.
    if (table != CallbackTable::Action && InstallableRow(name, table, &row)) Installed()[row].panel = body;
}

PanelFunction InstalledGamePanelFunction(const char* name, CallbackTable table) {
    size_t row = 0;
    if (table == CallbackTable::Action || !InstallableRow(name, table, &row)) return nullptr;
    auto it = Installed().find(row);
    return it == Installed().end() ? nullptr : it->second.panel;
}

void ReportNotBuiltYet(const char* name) {
    // insert both checks and records: its second is false for a name already present. Null is
    // turned away before it, as no std::string can be built from it.
    if (!name || !Reported().insert(name).second) return;
    LogPrintf("callback %s: not built yet", name);
}

// Each name can be logged once more after this; installed bodies stay in place.
void ResetNotBuiltReports() { Reported().clear(); }
