// The main menu's chapter select played by node names with the real game and
// data, each road from the settled menu in a HOME of its own: the demo room
// entered twice around its pause panel, the room's path and what the
// player's file keeps of it, the name asked for first without a player,
// chapter 1's first scene, chapter 2's loading screen, and the lock box
// under the minigame HUD; the page's help beside its buttons.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/qhApplication.h"
#include "game/qhLevel.h"
#include "gfx/GfxQuad.h"
#include "scene/AnimationManager.h"
#include "scene/SpriteText.h"
#include "scene/TransformNode.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

class ChapterSelect : public testutil::FlowWalkTest {
protected:
    // Frames until done() holds, at most a minute of game time.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 60000 / 16; ++i) {
            if (done()) return true;
            if (!walk_->Frames(1)) return false;
        }
        return done();
    }
    // Frames until the current scene's node has no animation left: a fade
    // that nothing waits for, which the walk's settling leaves running.
    bool FadeEnds(const char* node) {
        return RunUntil([node] {
            TransformNode* found = Scene() ? Scene()->FindNode(node) : nullptr;
            return found && !AnimationManager::Instance()->FindAnimator(found);
        });
    }
    // A chapter select's button pressed from the menu.
    void Choose(const std::string& button) {
        Step("click MainMenu/chapters");
        if (HasFatalFailure()) return;
        Step("click ChapterSelect/" + button);
    }
    // "Demo room", "Pause", "Resume", "Menu", "Demo room" again, the pointer
    // out of the way.
    void JumpIntoTheRoomAndBack() {
        Choose("TE1_DemoRoom");
        if (HasFatalFailure()) return;
        EXPECT_EQ(SceneName(), "DemoRoom");
        Step("click Inventory/Pause");
        if (HasFatalFailure()) return;
        EXPECT_NE(Open("DemoPause"), nullptr);
        Step("expect pause 1");
        Step("click DemoPause/Resume");
        if (HasFatalFailure()) return;
        EXPECT_EQ(Open("DemoPause"), nullptr);
        Step("expect pause 0");
        Step("click Inventory/Menu");
        if (HasFatalFailure()) return;
        EXPECT_EQ(qhApplication::Instance()->GetCurrentLevel(), nullptr);
        Choose("TE1_DemoRoom");
        if (HasFatalFailure()) return;
        EXPECT_EQ(SceneName(), "DemoRoom");
        Step("move 0 0");
    }
};

TEST_F(ChapterSelect, TheDemoRoomEnteredTwiceAroundItsPausePanelAndStoredInThePlayersFile) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    JumpIntoTheRoomAndBack();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(DebuggerLines("qhGameManager::StartAdventure pause:false"), 2u) << "not two entries into the room";
    EXPECT_EQ(DebuggerLines("Panel_DemoCreate pause:true"), 1u) << "the pause panel did not pause once";
    ExpectShotMatches("jump", "tests/golden/game/jump_demoroom.png");
    EXPECT_EQ(GameLog().find("not built yet"), std::string::npos) << "the demo reached a callback still to come";
    // Each entry stored the location, and the player's file was saved.
    Step("save-reload");
    Step("expect saved-location DemoRoom 1");
}

TEST_F(ChapterSelect, TheDemoRoomsPathThenASecondRunKeepsTheKeyAndTheLight) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    // The hall, its key, back, the plug into the socket, the bell; the
    // bell's text stays up when the frame is taken.
    Choose("TE1_DemoRoom");
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click ch1_DemoRoom/zone_goto_DemoHall", "click ch1_DemoHall/item_DemoKey",
           "click ch1_DemoHall/zone_goto_DemoRoom", "click ch1_DemoRoom/plug_Parts", "click ch1_DemoRoom/zone_socket"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(FadeEnds("bg_lit")) << "the light never came on";
    Step("click ch1_DemoRoom/zone_bell");
    Step("move 0 0");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(FadeEnds("zone_bell")) << "the bell's zone never faded out";
    ExpectShotMatches("bell", "tests/golden/game/demo_room_bell.png");
    // The player's file keeps the lamp lit and the key taken.
    Step("save-reload");
    Step("expect sceneflag DemoRoom 1 m_lamp_on 1");
    Step("expect sceneflag DemoHall 1 item_DemoKey 2");
    // The room's jump again in the same HOME: lit, the plug gone.
    JumpIntoTheRoomAndBack();
    ASSERT_FALSE(HasFatalFailure());
    ExpectShotMatches("lit", "tests/golden/game/demo_room_lit.png");
}

TEST_F(ChapterSelect, WithoutAPlayerEveryStartAsksForTheNameBeforeItStartsAnything) {
    // Each in a game of its own, as the name box cannot be left unanswered.
    for (const char* button : {"Start8", "Start5", "StartMG_LockBox", "StartMG_Lamps", "TE1_DemoRoom"}) {
        SCOPED_TRACE(button);
        walk_.reset();
        StartWalk({}, /*withPlayer=*/false);
        ASSERT_FALSE(HasFatalFailure());
        Choose(button);
        ASSERT_FALSE(HasFatalFailure());
        PaneObject* box = Open("NewProfile");
        ASSERT_NE(box, nullptr) << "no name asked for";
        EXPECT_FALSE(box->IsClosing());
        EXPECT_EQ(qhApplication::Instance()->GetCurrentLevel(), nullptr) << SceneName();
        EXPECT_EQ(Open("Movie_widescreen"), nullptr) << "a movie started before the name";
        EXPECT_EQ(DebuggerLines("NewGameLoading") + DebuggerLines("NewCHLoading"), 0u);
    }
}

TEST_F(ChapterSelect, Start1WithoutAPlayerAsksTheNameThenPlaysThatPlayersGame) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    Choose("Start1");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Open("NewProfile"), nullptr) << "no name asked for";
    EXPECT_EQ(qhApplication::Instance()->GetCurrentLevel(), nullptr);
    Steps({"type Cleo", "key RETURN", "expect level HouseStairs 1"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Open("NewProfile"), nullptr);
    // The key taken stays taken: the player's state keeps it, in the file
    // the next start reads.
    Steps({"click item_ch1_Housekey", "expect item ch1_Housekey", "save-reload", "expect saved-location HouseStairs 1",
           "expect sceneflag HouseStairs 1 item_ch1_Housekey 2"});
}

TEST_F(ChapterSelect, Start1MakesChapter1sFirstSceneFromItsManifest) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    Choose("Start1");
    Steps({"type Cleo", "key RETURN"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(DebuggerLines("NewGameLoading"), 1u);
    Step("expect level HouseStairs 1");
    // Settled with the house key on the steps, once the first text has gone.
    Step("move 0 0");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] { return Scene() && Scene()->GetShownText().empty(); })) << "the first text stays";
    ExpectShotMatches("stairs", "tests/golden/scenes/ch1_housestairs.png");
    const std::string log = GameLog();
    EXPECT_EQ(log.find("can't"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(ChapterSelect, Start2ShowsChapter2sLoadingScreen) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("click MainMenu/chapters");
    // The loading screen holds for 3 s before the bar moves: the frame is
    // taken during them, so the click does not wait for the game to settle.
    Step("click ChapterSelect/Start2 &");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] { return Open("CHLoading") != nullptr; })) << "no loading screen";
    ASSERT_TRUE(walk_->Frames(1));
    EXPECT_EQ(DebuggerLines("NewCHLoading"), 1u);
    ExpectShotMatches("loading", "tests/golden/game/chapter2_loading.png");
}

TEST_F(ChapterSelect, TheLockBoxOpensUnderTheMinigameHudAndBurstsForANewPlayer) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    Step("click MainMenu/chapters");
    Step("click ChapterSelect/StartMG_LockBox");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Open("NewProfile"), nullptr) << "no name asked for";
    Step("type Cleo");
    // Chapter 1's loading screen, then the box bursts (a new player: the
    // entrance search is not done) for 3.5 s before it leaves for the
    // search: the checks come during the burst.
    Step("key RETURN &");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] {
        qhLevel* level = qhApplication::Instance()->GetCurrentLevel();
        return level && level->PendingWork() == "burst";
    })) << "the lock box never burst";
    EXPECT_NE(Open("MinigameMenu"), nullptr);
    // What bursts reads as no board to play: no piece rests in its slot as
    // on a won board, and no skip is offered, crossed out as a won board's.
    for (const char* path : {"LockBox/Background/z_1/el1", "LockBox/Background/z_2/el2", "LockBox/Background/z_3/el3",
                             "MinigameMenu/MG_skip_button", "MinigameMenu/MG_disabled_button"}) {
        SCOPED_TRACE(path);
        TransformNode* node = walk_->Find(path);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->IsVisible(false)) << "shown while the box bursts";
    }
    EXPECT_EQ(DebuggerLines("qhGameManager::StartMinigame pause:true"), 1u);
    EXPECT_EQ(DebuggerLines("NewMinigameMenu"), 1u);
    EXPECT_EQ(DebuggerLines("qhGameManager::StartMinigame pause:false"), 1u);
    EXPECT_EQ(DebuggerLines("qhGameManager::StartAdventure pause:true"), 0u) << "the lock box left before its burst ended";
    EXPECT_EQ(DebuggerLines("qhGameManager::StartAdventure pause:false"), 0u) << "the lock box left before its burst ended";
    const std::string log = GameLog();
    for (const char* fault : {"not found", "not built yet", "unknown minigame"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << " in\n" << log;
}

}  // namespace

namespace {

// The page's help names every button that is no chapter of the story, each
// at the start of its own line ("Lamps: ..."), and no button lies over a
// letter of it; the page as drawn.
TEST_F(ChapterSelect, TheHelpNamesEveryButtonButTheChaptersAndNoButtonCoversIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("click MainMenu/chapters");
    Step("move 0 0");
    ASSERT_FALSE(HasFatalFailure());
    UntilStill("ChapterSelect");
    ASSERT_FALSE(HasFatalFailure());
    ExpectShotMatches("chapter_select", "tests/golden/game/chapter_select.png");
    PaneObject* page = Open("ChapterSelect");
    ASSERT_NE(page, nullptr);
    auto* help = page->FindByPath<PanelControl>("explained");
    ASSERT_NE(help, nullptr);
    SpriteText* text = help->GetTextSprite();
    ASSERT_NE(text, nullptr);
    // The drawn lines: a letter drawn lower than the one before starts a line.
    const std::vector<char16_t>& codes = text->GetCharCodes();
    GfxQuad* quads = text->GetCharQuads();
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(codes.size(), text->GetCharCount());
    std::u16string lines;
    for (uint32_t i = 0; i < text->GetCharCount(); ++i) {
        if (i == 0 || quads[i].v[0].y > quads[i - 1].v[0].y + 4.0f) lines += u'\n';
        lines += codes[i];
    }
    const char* const buttons[] = {"StartMG_LockBox", "StartMG_PrisonMine", "StartMG_Lamps", "StartMG_Reset",
                                   "TE1_DemoRoom"};
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        auto* button = page->FindByPath<PanelControl>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetTextSprite(), nullptr);
        const std::vector<char16_t>& own = button->GetTextSprite()->GetCharCodes();
        const std::u16string caption(own.begin(), own.end());
        ASSERT_FALSE(caption.empty());
        EXPECT_NE(lines.find(u"\n" + caption + u":"), std::u16string::npos) << "no line for the button in " << std::string(lines.begin(), lines.end());
    }
    // Every letter's centre, as last drawn, lies on no button of the page.
    for (const char* name : {"Start1", "Start2", "Start3", "Start4", "Start5", "Start6", "Start7", "Start8",
                             "StartMG_LockBox", "StartMG_PrisonMine", "StartMG_Lamps", "StartMG_Reset", "TE1_DemoRoom",
                             "close"}) {
        auto* button = page->FindByPath<PanelControl>(name);
        ASSERT_NE(button, nullptr) << name;
        SCOPED_TRACE(button->GetName());
        for (uint32_t i = 0; i < text->GetCharCount(); ++i) {
            const GfxQuad& q = quads[i];
            const math::vector2 centre((q.v[0].x + q.v[2].x) * 0.5f, (q.v[0].y + q.v[2].y) * 0.5f);
            EXPECT_FALSE(button->HitTest(centre)) << "letter " << i << " at (" << centre.x << ", " << centre.y << ")";
        }
    }
}

}  // namespace
