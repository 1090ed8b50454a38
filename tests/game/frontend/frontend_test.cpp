// The front-end callbacks: the cut-scene gallery, the logo and loading
// screens, the pause panels, the HUD hooks, the minigame frame, the test jump
// into a scene and the walkthrough book's render size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Functors.h"
#include "game/FrontEnd.h"
#include "game/GameFlags.h"
#include "game/qhHintSkipTimer.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "player/Profile.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlProgress.h"
#include "ui/PanelHost.h"

namespace gametest {
namespace {

// Opens front-end panels and checks what their callbacks do to the game manager, the player
// profile, the pause count and the render size. A test adds a panel through Panels()->AddPanel,
// fires a callback directly or by a button's Click, runs frames where the effect needs time, and
// reads the state back. Much of that state is global, so order counts: the player and the
// "GameComplete" flag are set before the gallery that depends on them opens, and what one case
// leaves behind is cleared before the next. LogoTest extends the fixture by swapping in a panel
// host that counts requests.
class FrontEndTest : public GameTest {
protected:
    // The enabled buttons of the gallery, by name (but its caption "name").
    std::vector<std::string> EnabledButtons(PaneObject* pane) {
        std::vector<std::string> out;
        for (PanelControlButton* b : CollectButtons(pane, "*", true))
            if (b->IsEnabled() && std::string(b->GetName()) != "name") out.push_back(b->GetName());
        return out;
    }
    // Clicks the panel's button of that name: its actions run.
    void ClickAction(PaneObject* pane, const char* name) {
        auto* button = pane->FindChild<PanelControlButton>(name);
        // ASSERT returns from this helper alone: with the button missing, the calling test still
        // goes on to its next line, with a failure recorded.
        ASSERT_NE(button, nullptr) << name;
        button->Click();
    }
    // A player whose saved location is in that chapter (0: no player).
    void PlayerAt(int32_t chapter) {
        // Leaves before SetUpProfiles, so that chapter 0 really means that no player was ever
        // added.
        if (chapter == 0) return;
        app_->SetUpProfiles();
        Profile::Instance()->Add(u"P");
        qhUnique::Current()->SetLocation("Room", chapter);
    }
};

// The cases are listed in story order, which is not numeric: 1, 5, 2, 4, 3, 7, then 6 and 8. Each
// step up to 6 opens one more cut scene, so chapter 5 enables two but chapter 2 three. "Ok" stays
// enabled throughout.
TEST_F(FrontEndTest, TheGalleryOpensTheCutScenesUpToTheSavedChaptersPlaceInTheStory) {
    const std::vector<std::string> all{"s1_0", "sm_1", "Main_Mine", "b4", "b5", "b6", "b7", "Ok"};
    // A new player's saved chapter is 1; without a player there is no
    // "GameComplete" either.
    const struct {
        int32_t chapter;  // 0: no player
        std::vector<std::string> enabled;
    } cases[] = {
        {0, {"Ok"}},
        {1, {"s1_0", "Ok"}},
        {5, {"s1_0", "sm_1", "Ok"}},
        {2, {"s1_0", "sm_1", "Main_Mine", "Ok"}},
        {4, {"s1_0", "sm_1", "Main_Mine", "b4", "Ok"}},
        {3, {"s1_0", "sm_1", "Main_Mine", "b4", "b5", "Ok"}},
        {7, {"s1_0", "sm_1", "Main_Mine", "b4", "b5", "b6", "Ok"}},
        {6, all},
        {8, all},
    };
    // Each case starts from an empty data folder. The folders live to the end:
    // the next case's player is written into the folder still set.
    std::vector<std::unique_ptr<testutil::TempDir>> folders;
    for (bool complete : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE("chapter " + std::to_string(c.chapter) + (complete ? " complete" : ""));
            PlayerAt(c.chapter);
            // Set for chapter 0 as well: the flag must open nothing when there is no player.
            SetGlobalFlag("GameComplete", complete ? 1 : 0);
            PaneObject* gallery = Panels()->AddPanel("Gallery", nullptr);
            ASSERT_NE(gallery, nullptr);
            // A finished game opens the whole list whatever the chapter, for instance all eight
            // buttons at chapter 1, where an unfinished one gives "s1_0" and "Ok". Without a
            // player both passes expect "Ok" alone.
            EXPECT_EQ(EnabledButtons(gallery), complete && c.chapter != 0 ? all : c.enabled);
            gallery->Release();
            Profile::Destroy();
            Profile::ResetStoredValues();
            folders.push_back(std::make_unique<testutil::TempDir>());
            app_->SetDataFolder(folders.back()->str().c_str());
        }
    // The teardown's writes go to the fixture's folder, which outlives them.
    app_->SetDataFolder(home_.str().c_str());
}

TEST_F(FrontEndTest, TheGalleryCaptionNamesTheHoveredCutScene) {
    PaneObject* gallery = Panels()->AddPanel("Gallery", nullptr);
    gfx_->Render();  // places the zones
    auto* helper = dynamic_cast<CutHelper*>(gallery->GetCustomData());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetZoneCount(), 2u);
    PanelControl* caption = helper->GetCaption();
    ASSERT_NE(caption, nullptr);
    // The path starts and ends outside both zones, so the caption has to appear on entering and
    // vanish again on leaving. The points at y 180 and 185 share a caption: a move that stays on
    // the same cut scene must not hide or change it.
    const struct {
        int x, y;
        bool shown;
        const char* text;
    } moves[] = {{10, 200, false, nullptr},
                 {150, 120, true, "$ID_CUTSCENE1"},
                 {150, 180, true, "$ID_CUTSCENE2"},
                 {150, 185, true, "$ID_CUTSCENE2"},
                 {10, 200, false, nullptr}};
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
        MoveTo(m.x, m.y);
        Frame();
        EXPECT_EQ(caption->IsVisible(false), m.shown);
        // The text is compared only where a caption is expected; a hidden caption may hold
        // anything.
        if (m.text) {
            auto* button = dynamic_cast<PanelControlButton*>(caption);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->GetTextCopy(), nullptr);
            EXPECT_EQ(*button->GetTextCopy(), m.text);
        }
    }
}

// The action goes by the button's name. "sm_" and a number picks a pair of movies, 4 being the
// highest number accepted here and 5, 7 and -1 being ignored; "s1_0" plays the intro's pair, and
// "Main_Mine" plays the movie of its own name. Names with no number, "s" and "smx", must be
// ignored without a failure.
TEST_F(FrontEndTest, AGalleryClickStartsItsMoviesOnceAndDarkensTheGallery) {
    const struct {
        const char* name;
        const char* first;   // null: the click is ignored
        const char* second;  // the movie after it
    } cases[] = {
        {"sm_1", "Main_Cementery", "Main_Cementery_Phone_Call"},
        {"s1_0", "Main_Intro1", "Main_Intro2"},
        {"sm_4", "Main_Vampire_explains", "Main_temple_presentation"},
        {"Main_Mine", "Main_Mine", nullptr},
        {"sm_5", nullptr, nullptr},
        {"sm_7", nullptr, nullptr},
        {"sm_-1", nullptr, nullptr},
        {"s", nullptr, nullptr},
        {"smx", nullptr, nullptr},
    };
    // With chapter 8 and the finished game all eight buttons start enabled, so the count of 8
    // after an ignored click shows that nothing was darkened.
    PlayerAt(8);
    SetGlobalFlag("GameComplete", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case leaves this flag set, which would fail the check of an ignored click
        // that follows it.
        manager_->SetReturnToGallery(false);
        PaneObject* gallery = Panels()->AddPanel("Gallery", nullptr);
        auto* button = gallery->FindChild<PanelControlButton>("Main_Mine");
        // One real button is renamed for each case, so that names the panel has no button for can
        // be tried too.
        button->SetName(c.name);
        frontend::CutscenesAction(button);
        if (!c.first) {
            EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
            EXPECT_FALSE(manager_->GetReturnToGallery());
            EXPECT_EQ(EnabledButtons(gallery).size(), 8u);
        } else {
            ASSERT_NE(manager_->GetFadeCommand(), nullptr);
            EXPECT_EQ(manager_->GetFadeCommand()->name, "StartMovie");
            EXPECT_EQ(manager_->GetFadeCommand()->argument, c.first);
            EXPECT_EQ(manager_->GetFadeCommand()->chapter, -1);
            // Where no second movie is listed, as for "Main_Mine", the pending command is not
            // checked.
            if (c.second) {
                ASSERT_NE(manager_->GetPendingAfterMovie(), nullptr);
                EXPECT_EQ(manager_->GetPendingAfterMovie()->name, "StartMovie");
                EXPECT_EQ(manager_->GetPendingAfterMovie()->argument, c.second);
            }
            EXPECT_TRUE(manager_->GetReturnToGallery());
            EXPECT_TRUE(EnabledButtons(gallery).empty());
            // Long enough for the fade to end and its StartMovie to run; the movie's panel bears
            // the movie's name.
            Run(0.6f);
            EXPECT_NE(Open(c.first), nullptr);
        }
        // The panels are held by ref, and Get is tested for null, because releasing one may
        // already have destroyed another in the list.
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
        Run(0.6f);
    }
}

// A panel host that counts the logos asked for.
class LogoHost : public IPanelHost {
public:
    void AddEditBox(PanelControlEditBox*) override {}
    void RemoveEditBox(PanelControlEditBox*) override {}
    void AddShortcutButton(PanelControlButton*) override {}
    void RemoveShortcutButton(PanelControlButton*) override {}
    int32_t GetWidth() const override { return 800; }
    int32_t GetHeight() const override { return 600; }
    void NextLogo() override { ++advances; }
    void SetPanelAfterLoad(const char*) override {}
    int advances = 0;
};

class LogoTest : public FrontEndTest {
protected:
    // The host is replaced after the base set-up, so previous_ holds whatever that left installed.
    void SetUp() override {
        FrontEndTest::SetUp();
        previous_ = GetPanelHost();
        SetPanelHost(&host_);
    }
    // The global pointer is put back first: host_ is a member and dies with the fixture, and the
    // base teardown should run with the host it started with.
    void TearDown() override {
        SetPanelHost(previous_);
        FrontEndTest::TearDown();
    }
    LogoHost host_;
    IPanelHost* previous_ = nullptr;
};

TEST_F(LogoTest, TheLogoRaisesBubblesAndAClickJumpsItsFaderAhead) {
    PaneObject* logo = Panels()->AddPanel("Logo", nullptr);
    ASSERT_NE(logo, nullptr);
    ParticleEmitter* bubbles = nullptr;
    // Looks at the logo's direct children only; an emitter deeper in the tree would not be found.
    for (TransformNode* c = logo->GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* e = dynamic_cast<ParticleEmitter*>(c)) bubbles = e;
    ASSERT_NE(bubbles, nullptr);
    // The emitter sits at half of the 800 width and 50 units beyond the 600 height.
    EXPECT_FLOAT_EQ(bubbles->GetPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(bubbles->GetPosition().y, 650.0f);

    auto* button = logo->FindChild<PanelControlButton>("logo");
    auto* fader = logo->FindChild<TransformNode>("logo_fader");
    ASSERT_TRUE(button && fader);
    // Late in the panel's own fade a click changes nothing.
    logo->SetDuration(2.0f);
    // With the duration of 2 s set above, 0.9 is 1.8 s into the panel's fade, and the 0.5 tried
    // later is 1 s into it.
    logo->SetProgress(0.9f);
    fader->SetProgress(0.2f);
    frontend::LogoAction(button);
    EXPECT_FLOAT_EQ(fader->GetProgress(), 0.2f);
    EXPECT_TRUE(button->IsEnabled());
    // Earlier it jumps the fader to 85 % and the button goes dark.
    logo->SetProgress(0.5f);
    frontend::LogoAction(button);
    EXPECT_FLOAT_EQ(fader->GetProgress(), 0.85f);
    EXPECT_FALSE(button->IsEnabled());
    // The jump stops at 0.85, short of the fader's end, so the click by itself has not asked for
    // the next logo.
    EXPECT_EQ(host_.advances, 0);
}

// The next logo can be asked for from two sides, the fader's end and the panel's closing.
// Whichever comes first must count, and the other must then add nothing: the total stays 1 in both
// orders.
TEST_F(LogoTest, EachLogoAsksForTheNextOnceWhetherItClosesBeforeOrAfterItsFader) {
    for (bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed before the fader ends" : "closed after the fader ends");
        host_.advances = 0;
        // Held by ref because the logo may be gone by the time the steps below have run; the later
        // Release depends on that check.
        ref<PaneObject> logo(Panels()->AddPanel("Logo", nullptr));
        ASSERT_TRUE(logo.IsValid());
        Step(0.5f);
        EXPECT_EQ(host_.advances, 0);
        if (closeFirst) logo->Release();
        // Ten steps of 0.5 s make 5 s, enough to take the fader past its end.
        for (int i = 0; i < 10; ++i) Step(0.5f);
        EXPECT_EQ(host_.advances, 1);
        if (logo.IsValid()) logo->Release();
        Step();
        EXPECT_EQ(host_.advances, 1);
    }
}

// White with alpha trunc(t * 255) on the target, whatever node plays it.
TEST_F(FrontEndTest, LoadFadeinSetsTheTargetsAlpha) {
    PaneObject* pane = Panels()->AddPanel("LoadingPlain", nullptr);
    TransformNode* house = pane->FindByPath<TransformNode>("progress/house");
    ASSERT_NE(house, nullptr);
    // Times outside 0..1 are clamped: -0.5 gives 0 and 1.5 gives 255. At 0.5 the product is 127.5,
    // which is cut to 127 and not rounded up.
    const struct {
        float t;
        uint32_t alpha;
    } points[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.5f, 255}};
    LoadFadein fade(house);
    for (const auto& p : points) {
        SCOPED_TRACE(Num(p.t));
        // The second argument is the pane, yet the colour must change on the house given to the
        // constructor.
        fade.Apply(p.t, pane);
        // Alpha is the top byte over a white that never changes, so 127 gives 0x7FFFFFFF.
        EXPECT_EQ(house->GetColor(), (p.alpha << 24) | 0x00FFFFFFu);
    }
}

// On a plain node the house fades in over 1 s; on the loading bar, whose
// clock is its value, it fades in as the bar fills.
TEST_F(FrontEndTest, TheLoadingScreensHouseFadesInOverOneSecondOrWithTheBar) {
    // On the plain panel the seconds add up: 0.016 + 0.484 = 0.5 gives 127, and 0.6 more passes
    // the full second, so 255. The first frame is expected to show the fade's start, 0, even
    // though 0.016 s would come to 4.
    const struct {
        float seconds;  // of the next frame
        float value;    // of the bar
        uint32_t alpha;
    } points[] = {{0.016f, 0.0f, 0}, {0.484f, 0.5f, 127}, {0.6f, 1.0f, 255}};
    for (const char* panel : {"LoadingPlain", "Loading"}) {
        SCOPED_TRACE(panel);
        PaneObject* loading = Panels()->AddPanel(panel, nullptr);
        ASSERT_NE(loading, nullptr);
        TransformNode* house = loading->FindByPath<TransformNode>("progress/house");
        // Null on "LoadingPlain", whose "progress" is no progress control; this is what selects
        // the clock in the loop below.
        auto* bar = loading->FindChild<PanelControlProgress>("progress");
        ASSERT_NE(house, nullptr);
        ASSERT_TRUE(AnimationManager::Instance()->FindAnimator(loading->FindChild<TransformNode>("progress")));
        for (const auto& p : points) {
            if (bar) bar->SetProgress(p.value);
            // With a bar the frames are kept to 16 ms, 48 ms in all, so an alpha of 127 or 255 can
            // come only from the bar's value and not from elapsed time.
            Step(bar ? 0.016f : p.seconds);
            EXPECT_EQ(house->GetColor(), (p.alpha << 24) | 0x00FFFFFFu) << Num(p.value);
        }
        loading->Release();
    }
    // A screen without the bar: one log line.
    ClearLog();
    frontend::LoadCreated(Panels()->AddPanel("FrameBig", nullptr));
    EXPECT_EQ(LogText(), "node not found:progress\n");
}

TEST_F(FrontEndTest, PausePanelsHoldTheGlobalPauseWhileOpen) {
    TestLevel* level = NewLevel("a");
    // Releases the pause the fixture starts with, so that the counts below begin at 0.
    SetGlobalPause(false);
    Trace();
    PaneObject* pause = Panels()->AddPanel("PausePanel", nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    // Changed while paused, so that the cursor asked for on closing can be told from the one in
    // use.
    manager_->SetCursor(5);
    pause->Release();
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    // The level asks again for the cursor it had when the pause began.
    EXPECT_EQ(manager_->GetRequestedCursor(), 0);
    // Reading the trace also empties it; this drops the first panel's entries before the demo
    // panel's are compared.
    Trace();

    PaneObject* demo = Panels()->AddPanel("DemoPause", nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"dbg Panel_DemoCreate pause:true"}));
    frontend::DemoOk(demo->FindChild<PanelControl>("Resume"));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"level a resume"}));
    demo->Release();
    EXPECT_EQ(GetGlobalPauseCount(), 0);

    // Here the pause is raised beforehand. Opening and closing "GlobalPause" leaves the count one
    // lower, 1 to 0, whereas the two panels above return it to where it was.
    SetGlobalPause(true);
    Panels()->AddPanel("GlobalPause", nullptr)->Release();
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    // The test owns the level and deletes it here, so that the last call finds none.
    delete level;
    // Without a level the demo's "Resume" does nothing.
    frontend::DemoOk(nullptr);
}

TEST_F(FrontEndTest, HintSkipHidesTheHintTextAndGivesTheHudItsTimer) {
    const struct {
        const char* panel;
        const char* flag;  // the timer's flag name, null: no timer
    } cases[] = {{"Gameplay1", "ho_hint"}, {"MinigameMenu", "mg_skip"}, {"Other", nullptr}, {"NoHint", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        PaneObject* pane = Panels()->AddPanel(c.panel, nullptr);
        ASSERT_NE(pane, nullptr);
        // Only "Hint_text" is to be hidden; a control named "text" must stay visible. Either is
        // checked just where the panel has it.
        if (auto* text = pane->FindChild<PanelControl>("Hint_text")) {
            EXPECT_FALSE(text->IsVisible(false));
        }
        if (auto* other = pane->FindChild<PanelControl>("text")) {
            EXPECT_TRUE(other->IsVisible(false));
        }
        auto* timer = pane->GetChild<qhHintSkipTimer>("hs");
        // Works both ways: a panel with a flag must have the timer, and one without must not.
        EXPECT_EQ(timer != nullptr, c.flag != nullptr);
        if (timer && c.flag) {
            EXPECT_EQ(timer->GetFlagName(), c.flag);
        }
        pane->Release();
    }
    // Nothing clears the log inside the loop, so this covers all four panels.
    EXPECT_EQ(LogText().find("not built yet"), std::string::npos);
}

// Releasing a parent would normally take its children along. The frame must first hand the
// sub-scene to the scene root, hidden and already closing, so that the scene can finish its close
// after the frame has gone.
TEST_F(FrontEndTest, ADyingMinigameFrameLetsItsSubSceneEndItsOwnClose) {
    PaneObject* frame = Panels()->AddPanel("Minigame", nullptr);
    // A ref and not a plain pointer, since the scene destroys itself during the run below and is
    // asked about afterwards.
    ref<PaneObject> scene(Panels()->AddPanel("ch1_Sub", nullptr));
    scene->SetParent(frame, false);
    frame->Release();
    ASSERT_TRUE(scene.IsValid());
    EXPECT_EQ(scene->GetParent(), TransformNode::GetSceneRoot());
    EXPECT_FALSE(scene->IsVisible(false));
    EXPECT_TRUE(scene->IsClosing());
    Run(1.0f);
    EXPECT_FALSE(scene.IsValid());
    // An empty frame dies quietly.
    Panels()->AddPanel("Minigame", nullptr)->Release();
}

// The name carries the target: in "TE3_Koridor1" the 3 is the chapter and the part after the
// underscore the scene. "TE1" names no scene, so the click starts no fade and leaves the starting
// pause at 1.
TEST_F(FrontEndTest, TestHOEntersTheSceneItsNameGives) {
    // The scene is stored as the player's location: there is a player.
    PlayerAt(1);
    PaneObject* buttons = Panels()->AddPanel("Buttons", nullptr);
    ClickAction(buttons, "TE1");
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    ClickAction(buttons, "TE3_Koridor1");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    // The starting pause released, the fade's own raised.
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    // Lets the fade end, which enters the level and drops the fade's pause, taking the count from
    // 1 to 0.
    Run(0.35f);
    ASSERT_NE(app_->GetCurrentLevel(), nullptr);
    EXPECT_EQ(app_->GetCurrentLevel()->GetSceneName(), "Koridor1");
    // Chapter 3 comes from the button's name; the player's saved chapter was 1.
    EXPECT_EQ(app_->GetCurrentLevel()->GetChapter(), 3);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

// The order of the cases matters: "back" is clicked while the size is still 1280 by 1024, so
// finding 800 by 600 shows that it was restored.
TEST_F(FrontEndTest, TheWalkthroughBookRendersLargerUntilBackInTheGame) {
    PaneObject* buttons = Panels()->AddPanel("Buttons", nullptr);
    const struct {
        const char* button;
        int32_t w, h;
    } cases[] = {{"walk", 1280, 1024}, {"back", 800, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Hidden before each click, so that a visible cursor afterwards is the action's doing.
        Gfx::Instance()->HideCursor();
        ClickAction(buttons, c.button);
        int32_t w = 0, h = 0;
        Gfx::Instance()->GetRenderSize(&w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    }
}

}  // namespace
}  // namespace gametest
