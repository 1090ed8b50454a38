// The game manager: input blocks, delayed calls, commands with their delays
// and transitions, the starters and the HUD swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "player/Profile.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace gametest {
namespace {

// Adds to GameTest what the cases below share: a builder for commands, a way to clear the screen
// between table rows, and a check for a running animation.
class ManagerTest : public GameTest {
protected:
    // The third constructor argument is fixed at -1 here. Duration comes before delay and both are
    // floats, so a swapped pair would compile without a word.
    std::unique_ptr<GameCommand> Command(const char* name, const char* argument, float duration, float delay,
                                         int32_t kind) {
        return std::make_unique<GameCommand>(name, argument, -1, duration, delay, kind);
    }
    // Every panel goes at once (between the cases of a table).
    void ReleaseAllPanels() {
        // Releasing one panel may take others from the list with it. The list holds refs, so each
        // one is asked again through Get() and a pane already gone is skipped.
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
    }
    // A null node counts as not animated, so an expected false also holds for a node that was not
    // found. Check the pointer first where that matters.
    bool Animated(TransformNode* node) { return node && AnimationManager::Instance()->FindAnimator(node); }
};

// The timer takes the larger of what is left and what is asked: 5, then 2, stays 5, and 8 raises
// it to 8. -1 stands for no block.
TEST_F(ManagerTest, ABlockNeverShortensAndTheLevelHearsItsStartAndEndOnce) {
    TestLevel* level = NewLevel("a");
    PaneObject* hud = Panels()->AddPanel("Inventory", nullptr);
    // Trace() hands over the lines gathered so far and starts afresh. The result is dropped here
    // so that the lines from setting up the level do not reach the exact comparison below.
    Trace();
    // Zero and negative lengths start no block, so the timer keeps its idle value of -1 rather
    // than taking the argument.
    for (float nothing : {0.0f, -1.0f}) manager_->BlockInput(nothing);
    EXPECT_EQ(manager_->GetInputBlockTimer(), -1.0f);
    manager_->BlockInput(5.0f);
    manager_->BlockInput(2.0f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 5.0f);
    manager_->BlockInput(8.0f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 8.0f);
    EXPECT_FALSE(hud->IsEnabled());
    // Three lengthening or shortening calls gave one line: the level hears the change from free to
    // blocked, not each call.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level a blocked"}));
    // A starter during the block is ignored; its command is dropped.
    EXPECT_EQ(manager_->StartAdventure("Room", 1, false), nullptr);
    EXPECT_EQ(manager_->StartMovie("Main_Cementery", -1, false, true), nullptr);
    EXPECT_EQ(Levels(), 1u);
    EXPECT_EQ(Open("Main_Cementery"), nullptr);
    // The two runs bracket the end of the 8 second block: at 7.9 the HUD is still disabled, at 8.1
    // it is enabled again.
    Run(7.9f);
    EXPECT_FALSE(hud->IsEnabled());
    Run(0.2f);
    EXPECT_TRUE(hud->IsEnabled());
    EXPECT_EQ(manager_->GetInputBlockTimer(), -1.0f);
    std::vector<std::string> trace = Trace();
    // Counted rather than compared as a whole, because the frames run in between may add lines of
    // their own to the trace.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "level a unblocked"), 1);
    delete level;
}

// Kind 0 ignores the delay and runs at once. Kind 2 runs at once unless the delay is positive.
// Kind 1 never runs at once, since its 0.3 second fade comes first even with no delay.
TEST_F(ManagerTest, TheDelayAndTheKindDecideWhenACommandRuns) {
    const struct {
        float delay;
        int32_t kind;
        bool atOnce, at1_9, at2_4;  // "FrameBig" open then
    } cases[] = {
        {0.0f, 0, true, true, true},   {-1.0f, 0, true, true, true},  {2.0f, 0, true, true, true},
        {0.0f, 1, false, true, true},  {-1.0f, 1, false, true, true}, {2.0f, 1, false, false, true},
        {0.0f, 2, true, true, true},   {-1.0f, 2, true, true, true},  {2.0f, 2, false, false, true},
    };
    SetGlobalPause(false);
    for (const auto& c : cases) {
        SCOPED_TRACE("delay " + Num(c.delay) + " kind " + std::to_string(c.kind));
        // Worked case, delay 2 and kind 1: nothing is open at once or at 1.9. By 2.4 the panel is
        // there, which leaves room for the delay and the 0.3 fade, 2.3 in all.
        manager_->RunCommand(Command("AddPanel", "FrameBig", 0.3f, c.delay, c.kind), true);
        EXPECT_EQ(Open("FrameBig") != nullptr, c.atOnce);
        Run(1.9f);
        EXPECT_EQ(Open("FrameBig") != nullptr, c.at1_9);
        Run(0.5f);
        EXPECT_EQ(Open("FrameBig") != nullptr, c.at2_4);
        // By now the command must have left both places where it can wait, the timed list and the
        // fade slot, or it would run into the next row.
        EXPECT_TRUE(manager_->GetTimedCommands().empty());
        EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
        // A "FrameBig" left open would make the next row's checks for an open panel pass or fail
        // for the wrong reason.
        ReleaseAllPanels();
    }
}

TEST_F(ManagerTest, AnUnknownCommandDoesNothingEvenBehindAFade) {
    TestLevel* level = NewLevel("a");
    SetGlobalPause(false);
    Trace();
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        manager_->RunCommand(Command("Bogus", "FrameBig", 0.3f, -1.0f, kind), true);
        // Long enough for the black to come and go again, 0.3 each way, so a pause still held
        // afterwards would show in the count.
        Run(0.7f);
        EXPECT_EQ(Open("FrameBig"), nullptr);
        EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(Levels(), 1u);
    }
    // Nothing was dispatched: no chapter, no scene, no panel.
    for (const std::string& line : Trace()) {
        EXPECT_EQ(line.rfind("qhGameManager::", 0), std::string::npos) << line;
        EXPECT_EQ(line.find("enter"), std::string::npos) << line;
    }
    delete level;
}

// Two clocks are told apart: delayed calls count only unpaused time, while timed commands and the
// input block count all of it.
TEST_F(ManagerTest, WhilePausedDelayedCallsWaitButTimedCommandsAndBlocksRunOn) {
    TestLevel* level = NewLevel("a");
    // The fixture starts out paused. The test rests on that, so it is asserted and not assumed.
    ASSERT_TRUE(IsGlobalPaused());
    manager_->CallLater(0.5f, 3, &TestLevel::Ping, level);
    manager_->QueueTimedCommand(Command("AddPanel", "FrameBig", 0.0f, 0.5f, 0));
    manager_->BlockInput(0.5f);
    Trace();
    Run(1.0f);
    EXPECT_NE(Open("FrameBig"), nullptr);
    EXPECT_EQ(manager_->GetInputBlockTimer(), -1.0f);
    EXPECT_FALSE(Saw("level a ping 3"));
    SetGlobalPause(false);
    // The paused second did not count: the call still needs its full 0.5, so it is silent at 0.45
    // and has come by 0.55.
    Run(0.45f);
    EXPECT_FALSE(Saw("level a ping 3"));
    Run(0.1f);
    EXPECT_TRUE(Saw("level a ping 3"));
    delete level;
}

// A receiver that is no level: calls scheduled from inside a call run in the same pass.
struct Chain {
    void First(int32_t) {
        StandInRecord("level chain first");
        // Scheduled while the manager is working through its calls. With a delay of 0 it is due at
        // once and still belongs to the running pass.
        qhGameManager::Instance()->CallLater(0.0f, 0, &Chain::Second, this);
    }
    void Second(int32_t) { StandInRecord("level chain second"); }
};

// Each kind of callback is set up twice, for a level that dies and for one that lives, so the test
// shows that the dead one's are dropped without losing the other's.
TEST_F(ManagerTest, CallsAndAnimationEndsOfADeadLevelAreDropped) {
    SetGlobalPause(false);
    TestLevel* gone = NewLevel("gone");
    TestLevel* kept = NewLevel("kept");
    manager_->CallLater(0.1f, 1, &TestLevel::Ping, gone);
    manager_->CallLater(0.1f, 2, &TestLevel::Ping, kept);
    PaneObject* a = Panels()->AddPanel("Other", nullptr);
    PaneObject* b = Panels()->AddPanel("FrameBig", nullptr);
    PlayAnimationByNameThen(a, "fadein", 0.2f, &TestLevel::Done, gone);
    PlayAnimationByNameThen(b, "fadein", 0.2f, &TestLevel::Done, kept);
    // Deleted after the scheduling and before any frame, so both of its callbacks are still
    // outstanding and hold a receiver that no longer exists.
    delete gone;
    // Lives on the stack and is passed by address, so it has to outlast its calls. Both of them
    // run in the single frame below.
    Chain chain;
    manager_->CallLater(0.0f, 0, &Chain::First, &chain);
    Trace();
    Frame();
    // The exact list fixes the order within a frame: delayed calls first, the one added during the
    // pass included, and then the level's update. The calls due at 0.1 are not yet among them.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level chain first", "level chain second", "level kept update"}));
    // Passes both the 0.1 of the delayed calls and the 0.2 of the animations.
    Run(0.3f);
    std::vector<std::string> trace = Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "level kept ping 2"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "level kept done FrameBig"), trace.end());
    for (const std::string& line : trace) EXPECT_EQ(line.find("level gone"), std::string::npos) << line;
    // The dead level's animation ended all the same.
    EXPECT_FALSE(Animated(a));
    // Calls to the dead level are removed as well, not merely skipped and kept.
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    delete kept;
}

// The paused form works in two steps. The call itself only says goodbye to the old scene and
// starts the fade; the same start is dispatched again without pause when the screen is black, and
// that one enters the scene.
TEST_F(ManagerTest, StartAdventureWithPauseFadesThroughBlackThenEntersTheScene) {
    app_->SetUpProfiles();
    Profile::Instance()->Add(u"P");
    TestLevel* old = LevelOnPanel("old", "ch3_Koridor1");
    old->Enter("Koridor1", 3, "");
    PaneObject* oldPane = Open("ch3_Koridor1");
    SetGlobalPause(false);  // as the action that leaves the menu does
    Trace();

    // Null is no failure here: the scene does not exist until the fade has ended.
    EXPECT_EQ(manager_->StartAdventure("Room", 1, true), nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"dbg qhGameManager::StartAdventure pause:true",
                                                 "level old leave StartAdventure Room"}));
    // The fade holds one pause of its own, taken from 0 to 1 here and given back by the time the
    // scene has been entered.
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->kind, GameCommand::KIND_FADE);
    EXPECT_FLOAT_EQ(manager_->GetFadeCommand()->duration, 0.3f);
    EXPECT_FALSE(oldPane->IsInteractive(false));
    EXPECT_TRUE(Animated(manager_->GetBlackScreen()));

    // Frame by frame to the one in which the fade ends.
    for (int i = 0; i < 10 && app_->GetCurrentLevel() == old; ++i) Frame(0.05f);
    const std::vector<std::string> dispatched = Trace();
    const std::vector<std::string> expected{"dbg NewInventory", "level old store", "level old deleted",
                                            "dbg qhGameManager::StartAdventure pause:false"};
    // Looks for the four lines as one unbroken run. So the old level stores its state before it is
    // deleted, and is deleted before the second start, while other lines may stand before and
    // after.
    EXPECT_TRUE(std::search(dispatched.begin(), dispatched.end(), expected.begin(), expected.end()) !=
                dispatched.end());
    EXPECT_EQ(manager_->GetChapter(), 1);
    ASSERT_EQ(Levels(), 1u);
    qhLevel* scene = app_->GetCurrentLevel();
    EXPECT_EQ(scene->GetSceneName(), "Room");
    EXPECT_EQ(scene->GetChapter(), 1);
    // The panel name is built from chapter and scene: 1 and "Room" give "ch1_Room".
    EXPECT_EQ(scene->GetMainPane(), Open("ch1_Room"));
    EXPECT_NE(Open("Main_ch1_Room"), nullptr);
    EXPECT_NE(Open("Inventory"), nullptr);
    EXPECT_NE(Open("GameplayBackground"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    // The black fades out while the scene's input stays locked as long.
    EXPECT_TRUE(Animated(manager_->GetBlackScreen()));
    EXPECT_TRUE(scene->IsInputLocked());
    EXPECT_FLOAT_EQ(scene->GetUnlockCountdown(), 0.3f);
    Run(0.35f);
    EXPECT_FALSE(scene->IsInputLocked());
    EXPECT_FALSE(Animated(manager_->GetBlackScreen()));

    // The location was stored and saved: a second start reads it.
    Profile::Destroy();
    // With the profile object and the values in memory gone, what is read below can only come from
    // what was saved.
    Profile::ResetStoredValues();
    app_->SetUpProfiles();
    ASSERT_NE(qhUnique::Current(), nullptr);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Room");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 1);
}

// A starter is checked against the block when it is dispatched, not only when it is called.
// Dropping it there must still give back what the fade took: the modal blocker and the pause.
TEST_F(ManagerTest, ABlockBegunDuringTheFadeDropsTheStarterAndFreesTheGame) {
    const struct {
        const char* label;
        bool adventure;  // else a movie, whose fade holds no pause
    } cases[] = {{"StartAdventure", true}, {"StartMovie", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts the count at a known state for each row, whatever the fixture or the row before
        // left behind.
        ResetGlobalPause();
        SetGlobalPause(false);
        PaneObject* other = Panels()->AddPanel("Other", nullptr);
        if (c.adventure) manager_->StartAdventure("Room", 1, true);
        else manager_->StartMovie("Main_Cementery", -1, true, true);
        EXPECT_EQ(other->GetModalBlockerCount(), 1u);
        manager_->BlockInput(5.0f);
        ClearLog();
        // For the adventure the black is full at 0.3 and gone at about 0.6, so 0.55 falls after
        // the drop but within the fade-out, as the check for the animation needs.
        Run(0.55f);
        EXPECT_EQ(other->GetModalBlockerCount(), 0u);
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(Levels(), 0u);
        EXPECT_EQ(Open("Main_Cementery"), nullptr);
        EXPECT_NE(LogText().find(std::string("input blocked, command dropped:") + c.label), std::string::npos);
        EXPECT_TRUE(Animated(manager_->GetBlackScreen()));  // the fade-out plays
        // The 5 second block would outlast the row and swallow the next row's start.
        manager_->UnblockInput();
        Run(0.55f);
        ReleaseAllPanels();
    }
}

// A scene locked for good as it is left (a start that locks at its start
// does so) stays current when its start is dropped at the end of the fade:
// the fade's own lock frees it. Only a scene entered behind the fade keeps
// a lock it set for itself.
TEST_F(ManagerTest, AStartDroppedAtTheEndOfItsFadeFreesTheSceneItWasToLeave) {
    TestLevel* old = LevelOnPanel("old", "ch3_Koridor1");
    old->Enter("Koridor1", 3, "");
    SetGlobalPause(false);
    manager_->StartAdventure("Room", 1, true);
    // Set after the start was called, so the lock falls within the fade.
    old->SetInputLock(true);
    manager_->BlockInput(5.0f);
    // Just past the 0.3 of the fade. The lock is still on but now has a countdown, which runs out
    // during the second 0.35.
    Run(0.35f);
    ASSERT_EQ(app_->GetCurrentLevel(), old);
    EXPECT_TRUE(old->IsInputLocked());
    EXPECT_GT(old->GetUnlockCountdown(), 0.0f);
    Run(0.35f);
    EXPECT_FALSE(old->IsInputLocked());
    manager_->UnblockInput();
}

TEST_F(ManagerTest, ACrossFadeClosesEveryPanelRunsTheCommandAndFadesTheNewOnesIn) {
    // Held as refs and not as pointers, because the panes are destroyed during the test and the
    // refs are asked afterwards whether they still exist.
    ref<PaneObject> other(Panels()->AddPanel("Other", nullptr));
    ref<PaneObject> menu(Panels()->AddPanel("MainMenu", nullptr));
    manager_->RunCommand(Command("AddPanel", "FrameBig", 0.5f, -1.0f, GameCommand::KIND_CROSS_FADE), true);
    ASSERT_TRUE(other.IsValid() && menu.IsValid());
    EXPECT_TRUE(other->IsClosing());
    EXPECT_TRUE(Animated(other.Get()));
    PaneObject* frame = Open("FrameBig");
    ASSERT_NE(frame, nullptr);
    // The closing applies to the panels open before the command ran; the one the command opened is
    // spared and fades in beside them.
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_TRUE(Animated(frame));
    Run(0.6f);
    EXPECT_FALSE(other.IsValid());
    EXPECT_FALSE(menu.IsValid());
    EXPECT_NE(Open("FrameBig"), nullptr);
}

TEST_F(ManagerTest, AMovieShowsItsSkipButtonUnlessItCannotBeSkipped) {
    const struct {
        const char* movie;
        bool skippable;
        bool dispatched;  // through a command: always skippable
        float skipShowsOver;  // 0: no skip animation
    } cases[] = {
        {"Main_Cementery", true, false, 1.0f},
        {"Main_Intro1", true, false, 10.0f},
        {"Main_Cementery", false, false, 0.0f},
        {"Main_Cementery", false, true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.movie) + (c.skippable ? " skip" : " noskip") + (c.dispatched ? " dispatched" : ""));
        // The movie hides the cursor, so it is shown again for each row. Otherwise the check at
        // the end would pass on what the row before had done.
        Gfx::Instance()->ShowCursor();
        Trace();
        if (c.dispatched) {
            auto command = std::make_unique<GameCommand>("StartMovie", c.movie, -1, 0.5f, -1.0f, 0);
            // Asks for no skipping, yet the row expects the button: a dispatched movie does not
            // heed this value.
            command->second = "noskip";
            manager_->RunCommand(std::move(command), false);
        } else {
            // Without pause there is no fade to wait for, so the movie's panel is open and
            // returned at once.
            PaneObject* started = manager_->StartMovie(c.movie, -1, false, c.skippable);
            EXPECT_EQ(started, Open(c.movie));
        }
        PaneObject* movie = Open(c.movie);
        ASSERT_NE(movie, nullptr);
        EXPECT_FLOAT_EQ(movie->GetPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(movie->GetPosition().y, 75.0f);
        // The chapter music stops under a movie.
        EXPECT_TRUE(SawCall("PlayMusic null"));
        PaneObject* screen = Open("Movie_widescreen");
        ASSERT_NE(screen, nullptr);
        auto* skip = screen->FindChild<PanelControl>("VideoSkip");
        auto* wide = screen->FindChild<PanelControl>("Movie_widescreen");
        // The button starts out invisible even where its animation is already running, so
        // visibility alone does not tell whether a movie can be skipped.
        EXPECT_FALSE(skip->IsVisible(false));
        EXPECT_EQ(wide->IsEnabled(), c.skipShowsOver > 0.0f);
        EXPECT_EQ(Animated(skip), c.skipShowsOver > 0.0f);
        if (c.skipShowsOver > 0.0f) {
            EXPECT_FLOAT_EQ(skip->GetDuration(), c.skipShowsOver);
        }
        EXPECT_FALSE(Gfx::Instance()->IsCursorShown());
        ReleaseAllPanels();
    }
}

// There is one slot for the command after the movie. The second call replaces the "NewPanel" of
// the first, and only its "StartAdventure" is left.
TEST_F(ManagerTest, StartMovieThenKeepsOneCommandForAfterTheMovie) {
    SetGlobalPause(false);
    manager_->StartMovieThen("Main_Cementery", -1, Command("NewPanel", "MainMenu", 0.3f, -1.0f, 1), true, true);
    manager_->StartMovieThenAdventure("Main_Cementery", 4, 4, "Corridor", true, true);
    ASSERT_NE(manager_->GetPendingAfterMovie(), nullptr);
    EXPECT_EQ(manager_->GetPendingAfterMovie()->name, "StartAdventure");
    EXPECT_EQ(manager_->GetPendingAfterMovie()->argument, "Corridor");
    EXPECT_EQ(manager_->GetPendingAfterMovie()->chapter, 4);
    EXPECT_EQ(manager_->GetPendingAfterMovie()->kind, GameCommand::KIND_FADE);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    // The choice to allow skipping travels as text in the command's second argument.
    EXPECT_EQ(manager_->GetFadeCommand()->second, "skip");
    EXPECT_EQ(manager_->GetFadeCommand()->chapter, 4);
    Run(0.55f);
    EXPECT_NE(Open("Main_Cementery"), nullptr);
}

TEST_F(ManagerTest, AMiniSceneSitsInTheMinigameFrameOverTheLockedSceneBelow) {
    TestLevel* below = NewLevel("below");
    Trace();
    qhLevel* mini = manager_->StartMiniAdventure("Room", 1);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(app_->GetCurrentLevel(), mini);
    // The scene below is locked and nothing more: it neither leaves nor stores nor dies, since it
    // goes on when the close-up is over.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level below lock"}));
    EXPECT_EQ(manager_->GetChapter(), 1);
    PaneObject* pane = mini->GetMainPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetParent(), Open("Minigame"));
    EXPECT_FLOAT_EQ(pane->GetPosition().x, -266.0f);
    EXPECT_FLOAT_EQ(pane->GetPosition().y, -199.0f);
    // A close-up has no "Main_" panel, though the scene entered plainly has one.
    EXPECT_EQ(Open("Main_ch1_Room"), nullptr);
    // The mark for entering a close-up holds only during the entry. Left set, it would make later
    // scenes pass for close-ups too.
    EXPECT_FALSE(manager_->IsEnteringCloseup());
    EXPECT_TRUE(below->IsInputLocked());
    delete below;
}

TEST_F(ManagerTest, AnUnknownMinigameLeavesScreenAndHudAndReleasesThePause) {
    PaneObject* hud = Panels()->AddPanel("Inventory", nullptr);
    // Without pause: the caller's pause (the paused form's) is released.
    ClearLog();
    // The fixture's initial pause plays the part of the caller's here, so the count falls to 0
    // although no fade ran.
    EXPECT_EQ(manager_->StartMinigame("Nope", 2, false), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_NE(LogText().find("unknown minigame:Nope\n"), std::string::npos);
    EXPECT_EQ(Open("Inventory"), hud);
    EXPECT_EQ(Open("MinigameMenu"), nullptr);
    EXPECT_EQ(Levels(), 0u);
    // With pause: the fade's pause comes back off once the fade has run.
    manager_->StartMinigame("Nope", 2, true);
    // The unpaused call before left the count at 0, so this 1 is the fade's own pause.
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    Run(0.35f);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(Open("Inventory"), hud);
}

// A scene whose panel goes as soon as it opens.
void ReleaseAtOnce(PaneObject* pane) { pane->Release(); }

class DoomedSceneTest : public ManagerTest {
protected:
    // The handler has to be registered by name before the descriptor looks it up. "ch1_Doomed" is
    // the panel that a start of scene "Doomed" in chapter 1 opens.
    void LoadData() override {
        Functors::Instance()->AddPanelCreate("doom", &ReleaseAtOnce);
        ManagerTest::LoadData();
        auto d = std::make_unique<PANEL_DESCRIPTOR>();
        d->exposure = -1.0f;
        d->createHandler = Functors::Instance()->FindPanelCreate("doom");
        // The descriptor is handed over to the panel manager; d is empty afterwards.
        Panels()->RegisterDescriptor("ch1_Doomed", std::move(d));
    }
};

TEST_F(DoomedSceneTest, ALevelDyingInItsEnterIsNeitherPlacedNorReturned) {
    EXPECT_EQ(manager_->StartAdventure("Doomed", 1, false), nullptr);
    EXPECT_EQ(Levels(), 0u);
    // The close-up takes another way in and has a frame to place its pane in, so it is tried
    // separately. The frame stays open but empty.
    EXPECT_EQ(manager_->StartMiniAdventure("Doomed", 1), nullptr);
    EXPECT_EQ(Levels(), 0u);
    PaneObject* frame = Open("Minigame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->FindChild<PaneObject>("*"), nullptr);
}

// A scene whose panel the data lacks ("ch1_Nowhere") is logged and released
// as it enters; the player goes back to the scene the start left, or to the
// main menu without one, and keeps the location left. (A released scene no
// one deleted would stay current, and the leak check of the sanitizer
// build names it.)
TEST_F(ManagerTest, ASceneWithoutItsPanelIsReleasedAndThePlayerGoesBack) {
    app_->SetUpProfiles();
    Profile::Instance()->Add(u"P");
    const struct {
        const char* name;
        const char* from;  // the scene entered first ("" none): the one gone back to
    } cases[] = {{"from the menu", ""}, {"from a scene", "Room"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAllPanels();
        SetGlobalPause(false);  // as the action that leaves the menu does
        if (*c.from) {
            manager_->StartAdventure(c.from, 1, true);
            // Gets past the 0.3 fade, so the scene to go back to has really been entered before
            // the faulty start.
            Run(0.35f);
            ASSERT_NE(app_->GetCurrentLevel(), nullptr);
        }
        // Gives both rows the same stored location. The failed start must not overwrite it with
        // "Nowhere".
        qhUnique::Current()->SetLocation(*c.from ? c.from : "Room", 1);
        ClearLog();
        manager_->StartAdventure("Nowhere", 1, true);
        Run(0.35f);
        EXPECT_NE(LogText().find("panel not found:ch1_Nowhere\n"), std::string::npos);
        // None is left at this point even when coming from a scene: the old one went at the end of
        // the fade, the new one was released, and the way back is itself a start behind a second
        // fade.
        EXPECT_EQ(Levels(), 0u);
        EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Room");
        GameCommand* back = manager_->GetFadeCommand();
        if (*c.from) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->name, "StartAdventure");
            EXPECT_EQ(back->argument, c.from);
            // The second fade, the one that leads back. Without a scene to return to, the main
            // menu is already open and no fade is pending.
            Run(0.35f);
            ASSERT_NE(app_->GetCurrentLevel(), nullptr);
            EXPECT_EQ(app_->GetCurrentLevel()->GetSceneName(), c.from);
        } else {
            EXPECT_EQ(back, nullptr);
            EXPECT_NE(Open("MainMenu"), nullptr);
        }
        EXPECT_EQ(GetGlobalPauseCount(), 0);
    }
}

TEST_F(ManagerTest, ACloseUpWithoutItsPanelLeavesTheSceneBelowAsItWas) {
    TestLevel* below = NewLevel("below");
    Trace();
    EXPECT_EQ(manager_->StartMiniAdventure("Nowhere", 1), nullptr);
    EXPECT_EQ(app_->GetCurrentLevel(), below);
    EXPECT_EQ(Levels(), 1u);
    EXPECT_FALSE(below->IsInputLocked());
    // The lock is taken before the panel is known to be missing and is then undone in full, with a
    // resume as after a close-up that ended.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level below lock", "level below unlock", "level below resume"}));
    EXPECT_EQ(Open("Minigame"), nullptr);
    delete below;
}

TEST_F(ManagerTest, SwitchHudSwapsTheHudPanel) {
    const struct {
        const char* label;
        const char* oldName;
        std::vector<const char*> open;  // panels open before
        const char* old;                // the panel taken as the old HUD
    } olds[] = {
        {"by name", "Gameplay", {"Inventory", "Gameplay"}, "Gameplay"},
        {"first of three", nullptr, {"Gameplay", "MinigameMenu"}, "MinigameMenu"},
        {"none", nullptr, {"Other"}, nullptr},
    };
    SetGlobalPause(false);
    for (const auto& o : olds)
        for (bool createNew : {true, false})
            for (float fade : {0.0f, 0.5f}) {
                SCOPED_TRACE(std::string(o.label) + (createNew ? " new" : " add") + " fade " + Num(fade));
                TestLevel* level = NewLevel("a");
                for (const char* name : o.open) Panels()->AddPanel(name, nullptr);
                // Tracks the old panel across the switch, since three of the four combinations
                // destroy it within the call. It is null in the row without an old HUD.
                ref<PaneObject> old(o.old ? Open(o.old) : nullptr);
                Trace();
                manager_->SwitchHud(o.oldName, "Inventory", fade, createNew);
                PaneObject* hud = Open("Inventory");
                ASSERT_NE(hud, nullptr);
                EXPECT_EQ(hud->GetModalBlockerCount(), 0u);
                EXPECT_TRUE(Saw("level a hud Inventory"));
                EXPECT_NE(Open("GameplayBackground"), nullptr);
                // The old HUD is blocked, then goes: at once without a fade
                // (or when a new instance closes every panel), else after it.
                if (o.old) {
                    // The old panel outlives the call in one combination only: a fade of 0.5
                    // without a new instance.
                    EXPECT_EQ(old.IsValid(), fade > 0.0f && !createNew);
                    if (old.IsValid()) {
                        EXPECT_GE(old->GetModalBlockerCount(), 1u);
                    }
                }
                // A HUD of a name already open is not faded in.
                const bool fadesIn = fade > 0.0f && std::string(o.label) != "by name";
                // A HUD fading in sits on layer 1 and drops back to 0 once the fade has run.
                EXPECT_EQ(hud->GetLayer(), fadesIn ? 1 : 0);
                // Passes the longer fade of 0.5, so one set of final checks serves both fade
                // values.
                Run(0.6f);
                EXPECT_FALSE(old.IsValid());
                EXPECT_EQ(hud->GetLayer(), 0);
                EXPECT_EQ(level->GetHudPanel(), hud);
                ReleaseAllPanels();
                delete level;
            }
}

}  // namespace
}  // namespace gametest
