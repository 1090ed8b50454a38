// The game application: the table of named callbacks, the level list, the
// order of the game's part of a frame, the signal hooks, the players at
// start, closing (levels store, save, link) and the program's exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Functors.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/GameMain.h"
#include "game/qhUnique.h"
#include "platform/base/Text.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Fs.h"
#include "player/Profile.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace gametest {
namespace {

using T = CallbackTable;

// One expected row. Names repeat across tables ("mainmenu" stands in three of them), so a row is
// known by its name together with its table. The array counts from 0, while failure traces and the
// row sets below count from 1: row 6 is kRows[5].
struct Row {
    const char* name;
    CallbackTable table;
};

// The data files' names of the game's callbacks, in registration order.
const Row kRows[] = {
    {"mainmenu", T::PanelCreate}, {"mainmenu", T::PanelDestroy}, {"mainmenu", T::PanelAnimComplete},
    {"HRbutton", T::Action}, {"OnStartAnimComplete", T::PanelAnimComplete}, {"ch6_Vamp_anim", T::PanelAnimComplete},
    {"Intro", T::PanelAnimComplete}, {"Intro", T::Action}, {"OnVideoCreate", T::PanelCreate},
    {"OnVideoOver", T::Action}, {"OnVideoOver", T::PanelAnimComplete}, {"StartMovie", T::Action},
    {"AdvTutAnimComplete", T::PanelAnimComplete}, {"OnDialogEnd", T::Action}, {"MGBack", T::Action},
    {"LiftNoteClose", T::Action}, {"HOHint", T::Action}, {"TestHO", T::Action},
    {"profile", T::PanelCreate}, {"profile", T::Action}, {"options", T::PanelCreate},
    {"options", T::Action}, {"level", T::PanelCreate}, {"start", T::Action},
    {"highscores", T::PanelCreate}, {"highscores", T::Action}, {"inventory", T::PanelCreate},
    {"inventory", T::Action}, {"OnMGDestroy", T::PanelDestroy}, {"video", T::PanelCreate},
    {"mmenu_skip", T::Action}, {"demo", T::PanelCreate}, {"demo_ok", T::Action},
    {"Difficulty", T::Action}, {"lockbox", T::Action}, {"prisonmine", T::Action},
    {"MGMenu", T::Action}, {"logo", T::PanelCreate}, {"load", T::PanelCreate},
    {"logo", T::PanelDestroy}, {"logo", T::Action}, {"diary", T::Action},
    {"GlobalPauseDestroy", T::PanelDestroy}, {"hintskip", T::PanelCreate}, {"url", T::Action},
    {"pause", T::PanelCreate}, {"resume", T::PanelDestroy}, {"cutscenes", T::PanelCreate},
    {"cutscenes", T::Action}, {"StartWalktrough", T::Action}, {"BackToGame", T::Action},
    {"Wallpapers_create", T::PanelCreate}, {"Wall_nextprev", T::Action}, {"QUESTION_BTN", T::Action},
    {"Comix_create", T::PanelCreate}, {"Comix_nextprev", T::Action}, {"Chapters_Create", T::PanelCreate},
    {"wstart", T::Action}, {"Int_nextprev", T::Action}, {"SlideSelect", T::Action},
    {"wmainmenu", T::PanelCreate}, {"Sound_create", T::PanelCreate}, {"SoundBtn", T::Action},
};

// The rows (from 1) whose parts of the game are still to come: none ("lockbox",
// "prisonmine" and "MGMenu" are filled in by the minigames, "LiftNoteClose"
// by chapter 3's lift, "ch6_Vamp_anim" by chapter 6's vampire guard, all
// linked here).
const std::set<size_t> kStandInRows{};
// A row whose body the test removes to see its stand-in at work.
constexpr size_t kVampireRow = 6;

// The search resumes one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa". The needle must not be empty, since an empty one matches at each position.
int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class AppTest : public GameTest {};

// Compares the game's table with kRows position by position, so moving a row fails here even when
// every name is still registered. The lookup then goes through the one table the row belongs to,
// because a name found in another table would prove nothing.
TEST_F(AppTest, SixtyThreeCallbacksInOrderEachInItsTable) {
    const std::vector<GameCallback>& table = GameCallbacks();
    // Has to stop the test on a mismatch: the loop runs to table.size() and indexes kRows with the
    // same i.
    ASSERT_EQ(table.size(), std::size(kRows));
    Functors* functors = Functors::Instance();
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(std::to_string(i + 1) + " " + kRows[i].name);
        EXPECT_STREQ(table[i].name, kRows[i].name);
        EXPECT_EQ(table[i].table, kRows[i].table);
        // Shifts i to the set's counting from 1. With the set empty, each row must report a real
        // body.
        EXPECT_EQ(IsStandInCallback(i), kStandInRows.count(i + 1) == 1);
        // Registered, and found in its own table.
        switch (kRows[i].table) {
            // The only kind that uses the row's action pointer; the other three keep their
            // function in panel. A lookup result of 0 or more is a valid index, so 0 counts as
            // found.
            case T::Action:
                EXPECT_NE(table[i].action, nullptr);
                EXPECT_GE(functors->FindAction(kRows[i].name), 0);
                break;
            case T::PanelCreate:
                EXPECT_GE(functors->FindPanelCreate(kRows[i].name), 0);
                break;
            case T::PanelDestroy:
                EXPECT_GE(functors->FindPanelDestroy(kRows[i].name), 0);
                break;
            case T::PanelAnimComplete:
                EXPECT_GE(functors->FindPanelAnimComplete(kRows[i].name), 0);
                break;
        }
    }
    // The three empty rows share one body per kind of function.
    EXPECT_EQ(table[1].panel, table[8].panel);
}

TEST_F(AppTest, AStandInLogsItsNameOncePerName) {
    const std::vector<GameCallback>& table = GameCallbacks();
    // Every row is built: one is taken back to its stand-in.
    const PanelFunction built = InstalledGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete);
    ASSERT_NE(built, nullptr);
    InstallGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete, nullptr);
    std::set<size_t> standIns = kStandInRows;
    standIns.insert(kVampireRow);
    // The first pass produces the lines; the second must add none, which is what shows that a name
    // is reported only once.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < table.size(); ++i)
            if (IsStandInCallback(i)) {
                // A row has either an action or a panel function, so a null action means that
                // panel is the one to call.
                if (table[i].action) table[i].action(nullptr);
                else table[i].panel(nullptr);
            }
    const std::string log = LogText();
    // A set of names and not of rows: a name that stood in for two tables would still be logged
    // once.
    std::set<std::string> names;
    for (size_t row : standIns) names.insert(kRows[row - 1].name);
    for (const std::string& name : names)
        EXPECT_EQ(Count(log, "callback " + name + ": not built yet\n"), 1) << name;
    // The total catches a line for a name that is not expected, which the counts per name above
    // would miss.
    EXPECT_EQ(Count(log, "not built yet"), static_cast<int>(names.size()));
    InstallGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete, built);
}

// Rows a chapter still to come fills in: an installed body runs in place of
// the stand-in's line, and removing it brings the line back.
int g_bodyRuns = 0;
// Actions and panel functions take different parameter types, so each kind needs its own body.
// Both raise the same counter, which lets the test below treat the two kinds alike.
void CountedAction(PanelControl*) { ++g_bodyRuns; }
void CountedPanel(PaneObject*) { ++g_bodyRuns; }

// Takes one row of each kind through installing, running, removing and running again: row 6 is a
// panel function, row 16 ("LiftNoteClose") an action. The run counter and the log together tell
// which body answered each call.
TEST_F(AppTest, ARowOfAChapterToComeRunsTheBodyInstalledForIt) {
    const struct {
        size_t row;  // from 1
        CallbackTable table;
    } cases[] = {{6, T::PanelAnimComplete}, {16, T::Action}};
    const std::vector<GameCallback>& table = GameCallbacks();
    for (const auto& c : cases) {
        const GameCallback& row = table[c.row - 1];
        SCOPED_TRACE(row.name);
        // Goes through the reference into the game's table at each call, so it runs what the row
        // holds at that moment and not a copy taken before install.
        auto run = [&row] {
            if (row.action) row.action(nullptr);
            else row.panel(nullptr);
        };
        auto install = [&](bool on) {
            if (c.table == T::Action) InstallGameAction(row.name, on ? &CountedAction : nullptr);
            else InstallGamePanelFunction(row.name, c.table, on ? &CountedPanel : nullptr);
        };
        g_bodyRuns = 0;
        ResetNotBuiltReports();
        ClearLog();
        install(true);
        EXPECT_FALSE(IsStandInCallback(c.row - 1));
        run();
        EXPECT_EQ(g_bodyRuns, 1);
        EXPECT_EQ(Count(LogText(), "not built yet"), 0);
        install(false);
        EXPECT_TRUE(IsStandInCallback(c.row - 1));
        run();
        EXPECT_EQ(g_bodyRuns, 1);
        EXPECT_EQ(Count(LogText(), std::string("callback ") + row.name + ": not built yet\n"), 1);
    }
}

// Tries installs that must be refused and reads each back as null. Row 6, which does accept a
// body, is compared before and after, so that a refused call cannot have changed it by way of its
// name.
TEST_F(AppTest, OnlyTheRowsThatTakeAnInstalledBodyTakeOne) {
    const PanelFunction vampire = InstalledGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete);
    // A built row, a name of another table, a name the table lacks.
    InstallGamePanelFunction("Intro", T::PanelAnimComplete, &CountedPanel);
    EXPECT_EQ(InstalledGamePanelFunction("Intro", T::PanelAnimComplete), nullptr);
    InstallGamePanelFunction("ch6_Vamp_anim", T::PanelCreate, &CountedPanel);
    EXPECT_EQ(InstalledGamePanelFunction("ch6_Vamp_anim", T::PanelCreate), nullptr);
    EXPECT_EQ(InstalledGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete), vampire);
    // The name exists, but as a panel function only; the action table has no such row.
    InstallGameAction("ch6_Vamp_anim", &CountedAction);
    EXPECT_EQ(InstalledGameAction("ch6_Vamp_anim"), nullptr);
    InstallGameAction("NoSuchRow", &CountedAction);
    EXPECT_EQ(InstalledGameAction("NoSuchRow"), nullptr);
    // A null name must be ignored like an unknown one.
    InstallGameAction(nullptr, &CountedAction);
    EXPECT_EQ(InstalledGamePanelFunction("ch6_Vamp_anim", T::PanelAnimComplete), vampire);
    // Written against the body found at the start, so it holds whether row 6 had one installed or
    // not.
    EXPECT_EQ(IsStandInCallback(kVampireRow - 1), vampire == nullptr);
}

// The fixture has already registered the callbacks, so this second round must be refused row by
// row, with one message for each. The wording is checked once per table and the total covers the
// rest.
TEST_F(AppTest, ASecondRegistrationIsRefusedAndTheFirstStays) {
    Functors* functors = Functors::Instance();
    // The index from the first registration; finding the same one afterwards shows that the entry
    // was not replaced or moved.
    const int32_t testHO = functors->FindAction("TestHO");
    ClearLog();
    RegisterGameCallbacks(functors);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "Functor action exist:TestHO\n"), 1);
    EXPECT_EQ(Count(log, "Functor panel_create exist:logo\n"), 1);
    EXPECT_EQ(Count(log, "Functor panel_destroy exist:GlobalPauseDestroy\n"), 1);
    EXPECT_EQ(Count(log, "Functor panel_animcomplete exist:AdvTutAnimComplete\n"), 1);
    // One refusal for each row of kRows, 63 in all; fewer would mean that a row had been
    // registered a second time.
    EXPECT_EQ(Count(log, "exist:"), 63);
    EXPECT_EQ(functors->FindAction("TestHO"), testHO);
}

// Builds the list a, b, c and deletes from the middle, then the top, then the last one left.
// Deleting a level is enough to take it off the application's list.
TEST_F(AppTest, TheLevelListsLastLevelIsCurrent) {
    EXPECT_EQ(app_->GetCurrentLevel(), nullptr);
    // A null level is dropped and not listed, so the count below stays at 0.
    app_->AddLevel(nullptr);
    EXPECT_EQ(Levels(), 0u);
    TestLevel* a = NewLevel("a");
    TestLevel* b = NewLevel("b");
    TestLevel* c = NewLevel("c");
    EXPECT_EQ(app_->GetCurrentLevel(), c);
    // Trace returns what was recorded since the last call and empties the record. Called for that
    // effect here, it leaves only the deletions for the checks below.
    Trace();
    // A level below the top goes: the current level hears nothing.
    delete b;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level b deleted"}));
    EXPECT_EQ(app_->GetCurrentLevel(), c);
    // The current level goes: the one below is unlocked, then resumed.
    delete c;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level c deleted", "level a unlock", "level a resume"}));
    EXPECT_EQ(app_->GetCurrentLevel(), a);
    // The last one goes: nobody is resumed.
    delete a;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level a deleted"}));
    EXPECT_EQ(Levels(), 0u);
}

// A level's destructor has to ask whether the application exists before it reports itself gone.
// Going through an accessor that creates on demand would bring up a new application during
// shutdown.
TEST_F(AppTest, ALevelDyingWithoutTheApplicationMakesNone) {
    auto* level = new TestLevel("late");
    // Destroys the singletons made since the fixture noted its starting count, the application
    // among them, while the level is still alive.
    SingletonDestroyList::Global()->RunBackTo(startSingletons_);
    ASSERT_FALSE(qhApplication::Exists());
    delete level;
    EXPECT_FALSE(qhApplication::Exists());
}

// Puts one recorder into each of the three parts of a frame and checks the order in which they
// write: the manager's due call, the current level, then the engine's update list.
TEST_F(AppTest, AFrameRunsTheManagerThenTheLevelThenTheEngine) {
    // The object is never handed to anyone; being constructed as an IUpdate is all it takes here
    // to be updated by the frame.
    struct Engine : IUpdate {
        bool Update(float) override {
            StandInRecord("level engine update");
            return true;
        }
    } engine;
    TestLevel* level = NewLevel("a");
    // With a delay of 0 the call is due in the very next frame, and its argument 1 comes back in
    // "level a ping 1".
    manager_->CallLater(0.0f, 1, &TestLevel::Ping, level);
    // The game starts with one pause held, so it is released before the frame that is to be
    // observed.
    SetGlobalPause(false);
    Trace();
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level a ping 1", "level a update", "level engine update"}));
    delete level;
}

// Emits the two hover signals by hand, so the hooks are tested without a pointer or a layout.
TEST_F(AppTest, AHoveredControlHidesItsShadowUntilThePointerLeaves) {
    app_->ConnectSignalHooks();
    PaneObject* pane = Panels()->AddPanel("Shadowed", nullptr);
    auto* button = pane->FindChild<PanelControlButton>("b");
    TransformNode* shadow = button->FindByPath<TransformNode>("shadow");
    ASSERT_NE(shadow, nullptr);
    // The shadow must start visible, or the hidden state checked after the first signal would
    // prove nothing.
    ASSERT_TRUE(shadow->IsVisible(false));
    // The signal carries a bare void pointer, which may only be turned back into the type it was
    // made from. Hence the cast to PanelControl first: the address of a base can differ from that
    // of the button itself.
    GetSignal(SIGNAL_BUTTON_HOVER_ENTER)->Emit(static_cast<const void*>(static_cast<PanelControl*>(button)));
    EXPECT_FALSE(shadow->IsVisible(false));
    GetSignal(SIGNAL_BUTTON_HOVER_LEAVE)->Emit(static_cast<const void*>(static_cast<PanelControl*>(button)));
    EXPECT_TRUE(shadow->IsVisible(false));
}

int g_profileCreated = 0;
void CountProfileCreated(PaneObject*) { ++g_profileCreated; }

// The test's own "profile" comes first, so the game's stand-in is refused.
class ProfileHookTest : public GameTest {
protected:
    // The order matters: the first registration under a name stays and later ones are refused, so
    // the counter has to be added before the base class loads the game's own callbacks.
    void LoadData() override {
        Functors::Instance()->AddPanelCreate("profile", &CountProfileCreated);
        GameTest::LoadData();
    }
};

// The counter is global and therefore set to 0 first. The second panel, "Other", shows that the
// callback is tied to the profile panel and does not run for just any panel added.
TEST_F(ProfileHookTest, ADeleteProfilePanelRunsTheProfileCallbackOnce) {
    app_->ConnectSignalHooks();
    g_profileCreated = 0;
    Panels()->AddPanel("DelProfile2", nullptr);
    EXPECT_EQ(g_profileCreated, 1);
    Panels()->AddPanel("Other", nullptr);
    EXPECT_EQ(g_profileCreated, 1);
}

// QH_PLAYER, set for one test.
class PlayerEnv {
public:
    // Overwrites a value already set. The destructor removes the variable and does not restore an
    // earlier value, and it also runs when a failed ASSERT leaves the test early.
    explicit PlayerEnv(const char* name) { setenv("QH_PLAYER", name, 1); }
    ~PlayerEnv() { unsetenv("QH_PLAYER"); }
};

// Each case is two starts in one fresh data folder: the first stores the players, the second runs
// with QH_PLAYER set. In the third case Ann and Bob are stored and Bob, the current one, is
// unreadable; the list still counts 2 and Ann is selected. In the fourth "Player" is not listed,
// so it is added and the count becomes 3.
TEST_F(AppTest, QhPlayerPicksAPlayerOnlyWhenNoneIsCurrent) {
    const struct {
        const char* label;
        std::vector<std::u16string> stored;  // players made before the start, the last one current
        bool currentUnreadable;              // its file cannot be read: no player is current
        const char* wanted;
        int32_t count;  // players after the start
        const char16_t* current;
    } cases[] = {
        {"no players: made", {}, false, "Player", 1, u"Player"},
        {"a current player stays", {u"Ann"}, false, "Player", 1, u"Ann"},
        {"listed, none current: selected", {u"Ann", u"Bob"}, true, "Ann", 2, u"Ann"},
        {"missing, none current: made", {u"Ann", u"Bob"}, true, "Player", 3, u"Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testutil::TempDir home;
        app_->SetDataFolder(home.str().c_str());
        app_->SetUpProfiles();
        Profile* profile = Profile::Instance();
        for (const std::u16string& name : c.stored) profile->Add(name);
        // A directory is put where the current player's file was. The path still exists but cannot
        // be read as a file, while the list of players keeps the name.
        if (c.currentUnreadable) {
            const std::string path = profile->GetProfilePath(profile->GetCurrentIndex());
            ASSERT_TRUE(platform::Remove(path));
            ASSERT_TRUE(platform::MakeDir(path));
        }
        // Drops the object and the stored values, so the next SetUpProfiles has to read everything
        // from the folder as a new start would.
        Profile::Destroy();
        Profile::ResetStoredValues();

        // Set only after the players are stored; earlier, it would already have acted on the first
        // SetUpProfiles.
        PlayerEnv env(c.wanted);
        app_->SetUpProfiles();
        profile = Profile::Instance();
        EXPECT_EQ(profile->GetCount(), c.count);
        // Must stop the test on null, since building a string from a null pointer is undefined.
        ASSERT_NE(profile->GetCurrentName(), nullptr);
        EXPECT_EQ(std::u16string(profile->GetCurrentName()), c.current);
        Profile::Destroy();
        Profile::ResetStoredValues();
    }
}

// Without the variable an empty store stays empty: no player is made, and -1 is the index that
// stands for no current player.
TEST_F(AppTest, QhPlayerUnsetLeavesTheStoreAlone) {
    app_->SetUpProfiles();
    EXPECT_EQ(Profile::Instance()->GetCount(), 0);
    EXPECT_EQ(Profile::Instance()->GetCurrentIndex(), -1);
}

// Checks the count as well as the paused state: a second pause taken by the menu would still read
// as paused, but with a count of 2.
TEST_F(AppTest, TheMainMenuOpensWithTheStartingPauseStillHeld) {
    ASSERT_EQ(GetGlobalPauseCount(), 1);
    app_->OnLoadingFinished();
    EXPECT_NE(Open("MainMenu"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_TRUE(IsGlobalPaused());
}

// The flags prove the order of storing a second way. The minigame writes the scene's flag plus 1,
// which gives 2 only if the scene stored first; an absent flag reads -1 and would give 0.
TEST_F(AppTest, ClosingStoresEveryLevelFirstToLastThenSavesThenOpensTheLink) {
    PlayerEnv env("Player");
    app_->SetUpProfiles();
    TestLevel* scene = LevelOnPanel("scene", "ch1_Room");
    TestLevel* game = LevelOnPanel("minigame", "Other");
    scene->onStore = [] { SetGlobalFlag("scene_stored", 1); };
    game->onStore = [] { SetGlobalFlag("minigame_stored", GetGlobalFlag("scene_stored") + 1); };
    // Records the commands instead of starting a browser. Ownership moves to the shell module, so
    // the plain pointer is good only until the backend is replaced at the end.
    auto backend = std::make_unique<platform::shell::RecordBackend>();
    platform::shell::RecordBackend* shell = backend.get();
    platform::shell::SetBackend(std::move(backend));
    testutil::TempDir run;
    // Two lines with CR LF ends: only the first may be opened, and without its CR.
    run.Write("link.txt", "https://example.org/x\r\nhttps://example.org/second\r\n");
    // The link file is looked up in the working directory, so the test moves there for the close
    // and returns to the fixture's folder right after.
    ASSERT_TRUE(platform::SetWorkingDir(run.str()));
    Trace();
    app_->OnClose();
    platform::SetWorkingDir(FixtureDir());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level scene store", "level minigame store",
                                                 "dbg shell: xdg-open https://example.org/x"}));
    ASSERT_EQ(shell->Calls().size(), 1u);
    EXPECT_EQ(shell->Calls()[0], (std::vector<std::string>{"xdg-open", "https://example.org/x"}));
    // What the levels stored was saved: a second start reads it back.
    Profile::Destroy();
    Profile::ResetStoredValues();
    app_->SetUpProfiles();
    EXPECT_EQ(GetGlobalFlag("scene_stored"), 1);
    EXPECT_EQ(GetGlobalFlag("minigame_stored"), 2);
    platform::shell::SetBackend(nullptr);
}

// Three outcomes are told apart: an address is opened as written, an absent, empty or blank file
// is passed over silently, and any other content is refused with one log line. A space makes an
// http address invalid, while the scheme may be in capitals.
TEST_F(AppTest, AnExitLinkOpensOnlyAWebAddress) {
    const struct {
        const char* label;
        const char* file;  // null: no link.txt
        const char* opened;
        bool logged;
    } cases[] = {
        {"http address", "http://example.org/a b\n", nullptr, true},
        {"file", "file:///etc/passwd\n", nullptr, true},
        {"command", "\"; touch x\"\n", nullptr, true},
        {"no file", nullptr, nullptr, false},
        {"empty file", "", nullptr, false},
        {"blank line", " \r\n", nullptr, false},
        {"address, second line ignored", "HTTPS://example.org/?q=1\nfile:///x\n", "HTTPS://example.org/?q=1", false},
        {"too long", nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto backend = std::make_unique<platform::shell::RecordBackend>();
        platform::shell::RecordBackend* shell = backend.get();
        platform::shell::SetBackend(std::move(backend));
        testutil::TempDir run;
        if (c.file) run.Write("link.txt", c.file);
        // The one case whose null file does not mean an absent one: its text is built here, 20
        // characters of address plus 2000 more, 2020 in all.
        if (std::string(c.label) == "too long") run.Write("link.txt", "https://example.org/" + std::string(2000, 'a'));
        ClearLog();
        ASSERT_TRUE(platform::SetWorkingDir(run.str()));
        qhApplication::OpenExitLink();
        platform::SetWorkingDir(FixtureDir());
        if (c.opened) {
            // Has to stop the test when nothing was called, since the next line indexes the first
            // call. Entry 0 of a call is the program and entry 1 the address.
            ASSERT_EQ(shell->Calls().size(), 1u);
            EXPECT_EQ(shell->Calls()[0][1], c.opened);
        } else {
            EXPECT_TRUE(shell->Calls().empty());
        }
        EXPECT_EQ(Count(LogText(), "link.txt: not an http(s) URL, not opened\n"), c.logged ? 1 : 0);
    }
    platform::shell::SetBackend(nullptr);
}

// Runs the whole exit with a level still listed. Storing must come before the level is deleted,
// and both before the application goes, because a level writes its state through these singletons.
TEST_F(AppTest, TheExitStoresALiveLevelWhileEverySingletonLives) {
    app_->SetUpProfiles();
    TestLevel* level = LevelOnPanel("scene", "ch1_Room");
    bool storedWithProfile = false;
    bool storedWithApplication = false;
    // Asked at the moment of storing; after EndGame both are gone, so a later look could not tell
    // the order.
    level->onStore = [&] {
        storedWithProfile = Profile::Exists();
        storedWithApplication = qhApplication::Exists();
    };
    Trace();
    EndGame(true, startSingletons_);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level scene store", "level scene deleted", "dbg Out app"}));
    EXPECT_TRUE(storedWithProfile);
    EXPECT_TRUE(storedWithApplication);
    EXPECT_FALSE(Profile::Exists());
    EXPECT_FALSE(qhApplication::Exists());
    // Back to the count noted at the start: nothing created since then is left on the destroy
    // list.
    EXPECT_EQ(SingletonDestroyList::Global()->Size(), startSingletons_);
}

}  // namespace
}  // namespace gametest
