// The main menu: its state by player and story flags, continuing and
// starting games, the chapter and minigame select, the bonus chapter's
// button, the decoration panels and the skip from the intro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "game/MainMenu.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "tests/game/menu/MenuFixture.h"

namespace gametest {
namespace {

// Drives the main menu by opening its panel and clicking its buttons, then reads what was
// scheduled rather than played: the command behind the fade, the one waiting for a movie's end,
// and the global pause count. The table tests call Fresh() for each row, set up the player and the
// flags, and then open the menu, because it takes its state from them while it is built. ClickAs
// lets one button stand for many, and GiveNewPlayersName completes a start that is held back until
// a player exists.
class MainMenuTest : public MenuTest {
protected:
    PaneObject* OpenMenu() {
        PaneObject* menu = Panels()->AddPanel("MainMenu", nullptr);
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Clicks the menu's button after giving it that name and value.
    void ClickAs(PaneObject* menu, const char* button, const char* name, int32_t value = 0) {
        // The action is chosen by the control's name and value, so one button can play many start
        // buttons. Both have to be set before Click() runs the action.
        auto* b = Control<PanelControlButton>(menu, button);
        ASSERT_NE(b, nullptr);
        b->SetName(name);
        b->SetValue(value);
        b->Click();
    }
    // The new player's name box, which must be open with nothing started
    // behind it, given a name and its Ok.
    void GiveNewPlayersName(const char16_t* name) {
        // A failed ASSERT leaves this helper but not the test that called it, which is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        PaneObject* box = Open("NewProfile");
        ASSERT_NE(box, nullptr) << "no name asked for";
        EXPECT_EQ(Fading(), "none");
        EXPECT_EQ(AfterMovie(), "none");
        // Player() does this setup for the other cases. The ones that reach this box have not
        // called it, so the profiles are made here before Ok adds the player.
        if (!Profile::Exists() || !Profile::Instance()->GetCommon()) app_->SetUpProfiles();
        auto* text = Control<PanelControlEditBox>(box, "TextProf");
        ASSERT_NE(text, nullptr);
        // The name goes in through the key handler, one char16_t a call and without the
        // terminating zero: "Cleo" makes four calls.
        for (const char16_t* u = name; *u; ++u) text->HandleKey(*u);
        Control<PanelControlButton>(box, "CreateOk")->Click();
    }
};

// The saved chapter and the two flags decide what mm_Start does. Chapter 3 with GameComplete 1
// begins the bonus chapter, its movie first and Entrance 8 after it. Chapter 8 resumes at the
// saved Room instead, and with both flags set nothing is left to start. HarloweComplete alone
// changes nothing: the bonus button stays locked and Room 3 continues.
TEST_F(MainMenuTest, TheMenuShowsThePlayerAndTheBonusButtonAndContinuesByFlags) {
    const struct {
        const char* what;
        bool player;
        int32_t chapter;  // the player's saved chapter
        int32_t gameComplete, harloweComplete;
        bool bonusOpen;
        const char* fading;      // the command "mm_Start" starts behind the fade
        const char* afterMovie;  // and the one after its movie
        int32_t pauses;          // the global pause count afterwards (the menu holds the start's one)
    } cases[] = {
        {"no player", false, 0, 0, 0, false, "StartMovie Main_Intro1 1", "none", 0},
        {"player", true, 3, 0, 0, false, "StartAdventure Room 3", "none", 1},
        {"story complete", true, 3, 1, 0, true, "StartMovie Main_HR01 8", "StartAdventure Entrance 8", 0},
        {"in the bonus chapter", true, 8, 1, 0, true, "StartAdventure Room 8", "none", 1},
        {"both complete", true, 8, 1, 1, true, "none", "none", 0},
        {"bonus finished only", true, 3, 0, 1, false, "StartAdventure Room 3", "none", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.player) {
            Player(u"Anna", "Room", c.chapter);
            SetGlobalFlag("GameComplete", c.gameComplete);
            SetGlobalFlag("HarloweComplete", c.harloweComplete);
        }
        // Opened first, so that the help panel is already there when the menu is built.
        PaneObject* help = Panels()->AddPanel("HelpButtons", nullptr);
        PaneObject* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);

        EXPECT_NE(Open("Main_MM"), nullptr);
        EXPECT_NE(Open("Main_start_begin"), nullptr);
        EXPECT_EQ(Control(help, "AddHelpButtons")->GetPosition().y, -600.0f);
        EXPECT_EQ(Control(menu, "mm_tv")->IsVisible(false), c.player);
        PaneObject* profile = Open("Main_profile");
        EXPECT_EQ(profile != nullptr, c.player);
        // A failed EXPECT does not stop the test, so the text is read behind this check.
        if (profile) {
            EXPECT_EQ(TextOf(Control(profile, "2_player_text2")), u"Anna");
        }
        // One of the two bonus buttons shows and the other is hidden; GameComplete decides which.
        EXPECT_EQ(Control(menu, "HRbutton")->IsVisible(false), c.bonusOpen);
        EXPECT_EQ(Control(menu, "HRbutton_disabled")->IsVisible(false), !c.bonusOpen);
        EXPECT_EQ(Open("SelMovies"), nullptr);

        Control<PanelControlButton>(menu, "mm_Start")->Click();
        EXPECT_EQ(Fading(), c.fading);
        EXPECT_EQ(AfterMovie(), c.afterMovie);
        // Rows that go straight to a scene end with one pause held; those that go through a movie
        // or start nothing end at 0.
        EXPECT_EQ(GetGlobalPauseCount(), c.pauses);
    }
}

// ContinueGame() is called directly here, without a click, to reach the two cases in which a
// complete story cannot go on to the bonus chapter. Both return false and leave no command behind
// the fade.
TEST_F(MainMenuTest, ContinuingACompleteStoryNeedsTheMenuAndItsBonusButton) {
    Player(u"Anna", "Room", 3);
    SetGlobalFlag("GameComplete", 1);
    // No menu: a new one opens and nothing starts.
    EXPECT_FALSE(ContinueGame());
    // This menu was opened by ContinueGame() itself.
    PaneObject* menu = Open("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Fading(), "none");
    // A menu without the bonus button starts nothing either.
    Control(menu, "HRbutton")->Release();
    EXPECT_FALSE(ContinueGame());
    EXPECT_EQ(Fading(), "none");
    // The same pointer shows that the open menu was kept and not replaced by a new one.
    EXPECT_EQ(Open("MainMenu"), menu);
}

// Twelve rows run with and without a player, 24 runs in all. An unknown name such as "X" falls
// back to the same start as "Start3". The minigame start is the one row that leaves the player's
// game state alone.
TEST_F(MainMenuTest, TheStartButtonsResetTheGameAndStartTheirChapterOrMinigame) {
    const struct {
        const char* name;
        int32_t value;
        const char* fading;
        const char* afterMovie;
        bool reset;  // the player's game state starts again
        int32_t pauses;
    } cases[] = {
        {"StartMG_LockBox", 1, "StartMinigame LockBox 1", "none", false, 1},
        {"StartMG_Reset", 0, "none", "none", true, 1},
        {"StartMG_ResetAll", 0, "none", "none", true, 1},
        {"Start1", 0, "StartAdventure HouseStairs 1", "none", true, 1},
        {"Start2", 0, "StartAdventure Gate 2", "none", true, 1},
        {"Start3", 0, "StartAdventure Koridor1 3", "none", true, 1},
        {"Start4", 0, "StartAdventure Corridor 4", "none", true, 1},
        {"Start5", 0, "StartAdventure Hall 5", "none", true, 1},
        {"Start6", 0, "StartAdventure Cell 6", "none", true, 1},
        {"Start7", 0, "StartAdventure Entrance 7", "none", true, 1},
        {"Start8", 0, "StartMovie Main_HR01 8", "StartAdventure Entrance 8", true, 0},
        {"X", 0, "StartAdventure Koridor1 3", "none", true, 1},
    };
    for (bool player : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (player ? " player" : " no player"));
            Fresh();
            if (player) {
                Player(u"Anna");
                // These two give the game state something to lose: after a reset the flag reads -1
                // and there is no current scene record.
                SetGlobalFlag("progress", 5);
                SelectSceneFlags("Room", 3);
            }
            PaneObject* menu = OpenMenu();
            // Set after the menu is open, because building the menu would open the gallery and
            // clear the flag by itself. Here the click has to clear it.
            manager_->SetReturnToGallery(true);
            manager_->StopMusic(true);
            // The result is dropped on purpose: reading the trace here leaves the later read with
            // the lines from the click onwards.
            Trace();
            ClickAs(menu, "StartMG_LockBox", c.name, c.value);
            // rfind with position 0 tests for a prefix, so this holds for "StartMG_Reset" and
            // "StartMG_ResetAll". It is not the same as c.reset, which is also true for the
            // chapter starts.
            const bool reset = std::string(c.name).rfind("StartMG_Reset", 0) == 0;
            if (!player && !reset) {
                // No player's state would keep what the chapter does: the
                // name first, and nothing starts before it is given.
                ASSERT_NO_FATAL_FAILURE(GiveNewPlayersName(u"Cleo"));
                EXPECT_EQ(std::u16string(Profile::Instance()->GetCurrentName()), u"Cleo");
            }
            if (player || reset) EXPECT_EQ(Open("NewProfile"), nullptr) << "a name asked for";

            // The same expectations hold on both paths: with a player right after the click,
            // without one after the name box's Ok.
            EXPECT_EQ(Fading(), c.fading);
            EXPECT_EQ(AfterMovie(), c.afterMovie);
            EXPECT_EQ(GetGlobalPauseCount(), c.pauses);
            EXPECT_FALSE(manager_->GetReturnToGallery());
            EXPECT_FALSE(manager_->IsMusicHeld());
            if (player) {
                EXPECT_EQ(GetGlobalFlag("progress"), c.reset ? -1 : 5);
                EXPECT_EQ(qhUnique::Current()->GetCurrentSceneRecord() == nullptr, c.reset);
                // The saved place is not the game state: it stays.
                EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Room");
            }
            std::vector<std::string> lines;
            for (const std::string& line : Trace())
                if (line.rfind("dbg Control_StartAction", 0) == 0) lines.push_back(line);
            // A chapter or minigame start logs one line, the two reset buttons a second one with
            // pause:true. Comparing whole vectors checks the number and order of the lines too.
            std::vector<std::string> expected{"dbg Control_StartAction pause:false"};
            if (reset) expected.push_back("dbg Control_StartAction pause:true");
            EXPECT_EQ(lines, expected);
        }
}

TEST_F(MainMenuTest, AChapterStartEmptiesTheInventoryAndTheDiaryWithoutAPlayerToo) {
    // Without a player no game state resets them on the way.
    qhInventory::Instance()->GetRecords().push_back(qhInventory::Record{"DemoKey", 0, 1});
    qhDiary::Instance()->GetState().clues[2] = 1;
    PaneObject* menu = OpenMenu();
    // The button is "Start1" but acts as "Start5", so Hall 5 is expected and not HouseStairs 1.
    ClickAs(menu, "Start1", "Start5");
    ASSERT_NO_FATAL_FAILURE(GiveNewPlayersName(u"Cleo"));
    EXPECT_TRUE(qhInventory::Instance()->GetRecords().empty());
    EXPECT_EQ(qhDiary::Instance()->GetState().clues[2], 0);
    EXPECT_EQ(Fading(), "StartAdventure Hall 5");
}

// GameComplete is 1 in every row, the locked one included. What brings up the explanation is the
// button that is clicked, not the flag.
TEST_F(MainMenuTest, TheBonusButtonStartsTheBonusChapterOrExplainsTheLock) {
    const struct {
        const char* what;
        const char* button;
        int32_t chapter, harloweComplete;
        bool deny;
        const char* fading;
        const char* afterMovie;
        int32_t pauses;
    } cases[] = {
        {"locked", "HRbutton_disabled", 3, 0, true, "none", "none", 1},
        {"open", "HRbutton", 3, 0, false, "StartMovie Main_HR01 8", "StartAdventure Entrance 8", 0},
        {"in it", "HRbutton", 8, 0, false, "StartAdventure Room 8", "none", 1},
        // The pause is released though nothing starts.
        {"finished", "HRbutton", 8, 1, false, "none", "none", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Player(u"Anna", "Room", c.chapter);
        SetGlobalFlag("GameComplete", 1);
        SetGlobalFlag("HarloweComplete", c.harloweComplete);
        PaneObject* menu = OpenMenu();
        // Click() goes straight to the control, so the locked button acts even though a complete
        // story hides it.
        Control<PanelControlButton>(menu, c.button)->Click();
        EXPECT_EQ(Open("HarloweDeny") != nullptr, c.deny);
        EXPECT_EQ(Fading(), c.fading);
        EXPECT_EQ(AfterMovie(), c.afterMovie);
        EXPECT_EQ(GetGlobalPauseCount(), c.pauses);
    }
}

TEST_F(MainMenuTest, WithoutAPlayerTheBonusChapterStartsWithItsMovie) {
    // No saved place: the saved chapter reads -1, never the bonus chapter's.
    StartBonusChapter();
    // As -1 is not 8, the chapter is not resumed but begins with its movie.
    EXPECT_EQ(Fading(), "StartMovie Main_HR01 8");
    EXPECT_EQ(AfterMovie(), "StartAdventure Entrance 8");
}

TEST_F(MainMenuTest, TheGalleryReopensOnceOverTheMenu) {
    // Has to be set before the menu opens, since the flag is read while the menu is built.
    manager_->SetReturnToGallery(true);
    PaneObject* menu = OpenMenu();
    PaneObject* gallery = Open("SelMovies");
    ASSERT_NE(gallery, nullptr);
    EXPECT_FALSE(manager_->GetReturnToGallery());
    gallery->Release();
    // Runs the menu's setup a second time on the same panel. The first run used up the flag, so
    // the gallery stays closed.
    frontend::MainMenuCreated(menu);
    EXPECT_EQ(Open("SelMovies"), nullptr);
}

TEST_F(MainMenuTest, TheOpeningDecorationGivesWayToItsLoop) {
    PaneObject* menu = OpenMenu();
    ASSERT_NE(Open("Main_start_begin"), nullptr);
    frontend::MainMenuAnimComplete(menu);
    EXPECT_EQ(Open("Main_start_begin"), nullptr);
    EXPECT_NE(Open("Main_start_cicle"), nullptr);
    // A second end finds no opening panel and keeps the one loop.
    frontend::MainMenuAnimComplete(menu);
    // Counts the panels, because finding one by name would not reveal a second loop.
    EXPECT_EQ(Panels()->FindPanels("Main_start_cicle").size(), 1u);

    // The loop is removed first, so that the handler below, which gets the opening panel and not
    // the menu, has to bring it back itself.
    Open("Main_start_cicle")->Release();
    PaneObject* begin = Panels()->AddPanel("Main_start_begin", nullptr);
    frontend::OnStartAnimComplete(begin);
    EXPECT_EQ(Open("Main_start_begin"), nullptr);
    EXPECT_NE(Open("Main_start_cicle"), nullptr);
}

TEST_F(MainMenuTest, SkippingTheIntroClosesItAndBuildsTheMenuAgain) {
    // The gallery flag serves as a probe in this test: building the menu with it set opens
    // SelMovies and clears it. It is set after the menu opens, so its fate shows whether a skip
    // built the menu again.
    PaneObject* menu = OpenMenu();
    // Without the intro the skip does nothing.
    manager_->SetReturnToGallery(true);
    Control<PanelControlButton>(menu, "skip")->Click();
    EXPECT_EQ(Open("SelMovies"), nullptr);
    EXPECT_TRUE(manager_->GetReturnToGallery());

    Panels()->AddPanel("Intro", nullptr);
    Control<PanelControlButton>(menu, "skip")->Click();
    EXPECT_EQ(Open("Intro"), nullptr);
    EXPECT_NE(Open("SelMovies"), nullptr);
    EXPECT_FALSE(manager_->GetReturnToGallery());
}

TEST_F(MainMenuTest, MissingDecorationsAreLoggedAndTheMenuStillBuilt) {
    PaneObject* menu = Panels()->AddPanel("MainMenuBare", nullptr);
    ASSERT_NE(menu, nullptr);
    // Called by hand on a panel that lacks the three controls. Each failed lookup must be logged,
    // and the setup must still go on to open Main_MM.
    frontend::MainMenuCreated(menu);
    const std::string log = LogText();
    for (const char* line : {"node not found:mm_tv", "node not found:HRbutton_disabled", "node not found:HRbutton"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(Open("Main_MM"), nullptr);
}

}  // namespace
}  // namespace gametest
