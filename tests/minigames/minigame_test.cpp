// The minigame base: the hover zones and the pointer, a press closing the
// instructions, instructions once per profile, each minigame's own skip
// timer flag, the HUD's "MGMenu" buttons, the reward's "prisonmine", a skip
// that stays off, and one Complete however the minigame ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/SceneFactory.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

// A minigame on the panel "MGTest" that records its hooks.
class ProbeGame : public qhMinigame {
public:
    void Enter(std::string name, int32_t chapter, std::string) override {
        SetSceneName(name);
        SetChapter(chapter);
        PaneObject* panel = PanelManager::Instance()->AddPanel("MGTest", this);
        SetMainPane(panel);
        BindHudZones(panel);
    }
    bool Update(float dt) override {
        const bool on = qhMinigame::Update(dt);
        if (on && Mouse::Instance()->IsButtonPressed(0)) calls.push_back("press");
        return on;
    }
    void OnEnterBackZone() override {
        calls.push_back("back");
        qhMinigame::OnEnterBackZone();
    }
    void OnEnterButtonsZone() override {
        calls.push_back("buttons");
        qhMinigame::OnEnterButtonsZone();
    }
    void OnLeaveZones() override {
        calls.push_back("leave");
        qhMinigame::OnLeaveZones();
    }
    void ShowInstructions() override {
        calls.push_back("instructions");
        ShowTextId("$ID_PROBE");
    }
    void OnBack(PanelControl*) override { MarkLeft(); }

    int completes = 0;
    std::vector<std::string> calls;

protected:
    void Complete() override { ++completes; }
};

class base : public MinigameTest {
protected:
    // The HUD, then the minigame entered and made current.
    ProbeGame* StartProbe() {
        Panels()->AddPanel("MinigameMenu", nullptr);
        auto* game = new ProbeGame();
        app_->AddLevel(game);
        game->Enter("Probe", 1, "");
        return game;
    }
    void Away() { MoveTo(150, 100); }
};

TEST_F(base, HoverStepsReportEachZoneChangeOnceAndSetThePointer) {
    // Where the pointer goes, frame after frame, and what the minigame hears.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> path;
        std::vector<std::string> calls;
        int32_t cursor;
    } cases[] = {
        {"first frame away resets the pointer once", {{150, 100}, {160, 100}}, {"leave"}, 0},
        {"back zone then away", {{304, 24}, {304, 24}, {150, 100}}, {"back", "leave"}, 0},
        {"back zone straight onto the buttons", {{304, 24}, {304, 104}}, {"back", "buttons"}, 0},
        {"buttons then back", {{304, 104}, {304, 24}}, {"buttons", "back"}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeGame* game = StartProbe();
        EXPECT_EQ(game->GetHoverState(), -1);
        manager_->SetCursor(3);
        for (const auto& [x, y] : c.path) {
            MoveTo(x, y);
            Frame();
        }
        EXPECT_EQ(game->calls, c.calls);
        EXPECT_EQ(manager_->GetRequestedCursor(), c.cursor);
        Open("MGTest")->Release();
        Open("MinigameMenu")->Release();
    }
}

TEST_F(base, AMissingZoneIsNeverHit) {
    ProbeGame* game = StartProbe();
    ASSERT_NE(game->GetBackZone(), nullptr);
    Control("MGTest", "mini_back")->Release();
    EXPECT_EQ(game->GetBackZone(), nullptr);
    MoveTo(304, 24);
    Frame();
    EXPECT_EQ(game->calls, std::vector<std::string>{"leave"});
}

TEST_F(base, APressClosesTheInstructionsAndStillReachesTheMinigame) {
    ProbeGame* game = StartProbe();
    Away();
    Frame();
    game->ShowInstructions();
    ASSERT_EQ(game->GetShownText(), "$ID_PROBE");
    game->calls.clear();
    Press(true);
    Frame();
    Press(false);
    EXPECT_EQ(game->GetShownText(), "");
    EXPECT_EQ(game->calls, std::vector<std::string>{"press"});
}

TEST_F(base, InstructionsShowByThemselvesOnlyOnTheFirstEntryOfAProfile) {
    const struct {
        int32_t stored;  // -1: never stored
        bool shown;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) SetGlobalFlag("ID_MG_PROBE", c.stored);
        ProbeGame* game = StartProbe();
        game->ShowInstructionsOnce("ID_MG_PROBE");
        EXPECT_EQ(!game->calls.empty(), c.shown);
        EXPECT_EQ(GetGlobalFlag("ID_MG_PROBE"), 1);
        Open("MGTest")->Release();
        Open("MinigameMenu")->Release();
        if (PaneObject* popup = Open("AdvTutorial")) popup->Release();
    }
    // The HUD's "Instr" shows them at any time.
    ProbeGame* game = StartProbe();
    game->ShowInstructionsOnce("ID_MG_PROBE");
    EXPECT_TRUE(game->calls.empty());
    Act("MGMenu", Control("MinigameMenu", "Instr"));
    EXPECT_EQ(game->calls, std::vector<std::string>{"instructions"});
}

TEST_F(base, EachMinigameKeepsItsOwnSkipTime) {
    // The flag under the minigame's suffix before entering -> the time left
    // afterwards; an absent or spent flag starts the whole recharge (the HUD's
    // "light" says 30000 ms).
    const struct {
        int32_t stored;  // -2: absent
        int32_t flag;
        float remaining;
    } cases[] = {{-2, 30000, 30.0f}, {-1, 30000, 30.0f}, {12000, 12000, 12.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored != -2) SetGlobalFlag("mg_skip_pr", c.stored);
        ProbeGame* game = StartProbe();
        game->SelectSkipTimerFlag("_pr");
        qhHintSkipTimer* timer = SkipTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->GetFlagName(), "mg_skip_pr");
        EXPECT_EQ(GetGlobalFlag("mg_skip_pr"), c.flag);
        EXPECT_TRUE(timer->IsRecharging());
        EXPECT_FLOAT_EQ(timer->GetRemaining(), c.remaining);
        EXPECT_FALSE(Control("MinigameMenu", "MG_skip_button")->IsOwnVisible());
        Open("MGTest")->Release();
        // Closing the HUD stores the time left under the minigame's own flag.
        Open("MinigameMenu")->Release();
        EXPECT_EQ(GetGlobalFlag("mg_skip_pr"), c.flag);
        SetGlobalFlag("mg_skip_pr", -1);
    }
    EXPECT_EQ(GetGlobalFlag("mg_skip"), -1);
}

TEST_F(base, MenuButtonOverASceneOrNoLevelDoesNothing) {
    PaneObject* hud = Panels()->AddPanel("MinigameMenu", nullptr);
    ASSERT_NE(hud, nullptr);
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    Act("MGMenu", Control("MinigameMenu", "Instr"));
    gametest::TestLevel* scene = NewLevel("scene");
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    Act("MGMenu", Control("MinigameMenu", "Instr"));
    Act("MGMenu", nullptr);
    EXPECT_EQ(Open("AdvTutorial"), nullptr);
    EXPECT_EQ(LogText().find("not built yet"), std::string::npos);
    EXPECT_EQ(app_->GetCurrentLevel(), scene);
    delete scene;
}

TEST_F(base, ARechargeEndingAfterTheSkipWasDisabledLeavesItDisabled) {
    ProbeGame* game = StartProbe();
    game->SelectSkipTimerFlag("_pr");
    qhHintSkipTimer* timer = SkipTimer();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->GetLight()->IsOwnVisible());
    game->DisableSkip();
    PanelControl* skip = Control("MinigameMenu", "MG_skip_button");
    PanelControl* waiting = Control("MinigameMenu", "MG_disabled_button");
    PanelControl* progress = Control("MinigameMenu", "Progress");
    const auto expectDisabled = [&] {
        EXPECT_TRUE(skip->IsOwnVisible());
        EXPECT_FALSE(skip->IsEnabled());
        EXPECT_FALSE(waiting->IsEnabled());
        EXPECT_FALSE(progress->IsOwnVisible());
    };
    expectDisabled();
    // The light fades out and is then hidden.
    for (int i = 0; i < 10; ++i) Tick(0.05f);
    EXPECT_FALSE(timer->GetLight()->IsOwnVisible());
    // 30 s later the recharge has run out; the skip stays off.
    for (int i = 0; i < 31; ++i) Tick(1.0f);
    EXPECT_FALSE(timer->IsRecharging());
    expectDisabled();
    // Also when a later use would restart it.
    timer->Restart();
    Tick(0.05f);
    expectDisabled();
}

TEST_F(base, OneCompleteHoweverTheMinigameEnds) {
    // Ways of ending, in order -> Complete runs.
    const struct {
        const char* name;
        std::vector<const char*> steps;  // "win", "skip", "back"
        int completes;
    } cases[] = {
        {"win", {"win"}, 1},
        {"skip", {"skip"}, 1},
        {"skip after a win", {"win", "skip"}, 1},
        {"win after a skip", {"skip", "win"}, 1},
        {"skip twice", {"skip", "skip"}, 1},
        {"back, then the win lands", {"back", "win"}, 0},
        {"back, then skip", {"back", "skip"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeGame* game = StartProbe();
        for (const std::string step : c.steps) {
            if (step == "win") game->CompleteOnce();
            if (step == "skip") Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
            if (step == "back") Act("MGBack", Control("MGTest", "mini_back"));
        }
        EXPECT_EQ(game->completes, c.completes);
        EXPECT_TRUE(game->IsFinished());
        Open("MGTest")->Release();
        Open("MinigameMenu")->Release();
    }
}

// A minigame class replaced for one test by a stand-in (none: not built);
// the class's own maker, when it has one, comes back however the test ends.
class ReplacedClass {
public:
    ReplacedClass(const char* className, MinigameMaker standIn)
        : className_(className), own_(FindMinigameClass(className)) {
        UnregisterMinigameClass(className_);
        if (standIn) RegisterMinigameClass(className_, standIn);
    }
    ~ReplacedClass() {
        UnregisterMinigameClass(className_);
        if (own_) RegisterMinigameClass(className_, own_);
    }
    ReplacedClass(const ReplacedClass&) = delete;
    ReplacedClass& operator=(const ReplacedClass&) = delete;

private:
    const char* className_;
    MinigameMaker own_;
};

// A minigame whose panel the data lacks, standing in for the torn paper's class.
class PanelLessGame : public ProbeGame {
public:
    void Enter(std::string name, int32_t chapter, std::string) override {
        SetSceneName(name);
        SetChapter(chapter);
        if (PaneObject* panel = OpenMainPanel("MGMissing")) BindHudZones(panel);
    }
};
qhLevel* MakePanelLess() { return new PanelLessGame(); }

// Logged and released as it enters (a minigame nothing deleted would stay
// current, and the leak check of the sanitizer build names it); the player
// goes back to the scene the minigame was started from, or to the menu.
TEST_F(base, AMinigameWithoutItsPanelIsReleasedAndThePlayerGoesBack) {
    const ReplacedClass paper("qhPaperCracked", &MakePanelLess);
    ASSERT_EQ(FindMinigameClass("qhPaperCracked"), &MakePanelLess);
    const struct {
        const char* from;  // the scene the minigame starts from ("" none)
    } cases[] = {{""}, {"Hall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
        if (*c.from) LevelOnPanel("scene", "MGTest")->Enter(c.from, 1, "");
        ClearLog();
        EXPECT_EQ(manager_->StartMinigame("PaperCracked", 1, false), nullptr);
        const std::string log = LogText();
        const size_t logged = log.find("panel not found:MGMissing\n");
        EXPECT_NE(logged, std::string::npos);
        EXPECT_EQ(log.find("panel not found:MGMissing\n", logged + 1), std::string::npos);
        EXPECT_EQ(app_->GetCurrentLevel(), nullptr);
        EXPECT_EQ(PendingScene(), c.from);
        EXPECT_EQ(Open("MainMenu") != nullptr, !*c.from);
    }
}

TEST_F(base, DisableBackZoneDisablesTheBackControl) {
    ProbeGame* game = StartProbe();
    PanelControl* back = Control("MGTest", "mini_back");
    ASSERT_TRUE(back->IsEnabled());
    game->DisableBackZone();
    EXPECT_FALSE(back->IsEnabled());
}

TEST_F(base, TheRewardOnPrisonmineCompletesItsMinigameOnceAndEndsTheSkip) {
    // Which control is pressed, and whether the minigame owning its panel completes.
    const struct {
        const char* control;
        int completes;
    } cases[] = {{"item", 1}, {"icon0", 0}, {"mini_back", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ProbeGame* game = StartProbe();
        qhHintSkipTimer* timer = SkipTimer();
        ASSERT_NE(timer, nullptr);
        ASSERT_FALSE(timer->IsDisabled());
        Act("prisonmine", Control("MGTest", c.control));
        Act("prisonmine", Control("MGTest", c.control));
        EXPECT_EQ(game->completes, c.completes);
        EXPECT_EQ(timer->IsDisabled(), c.completes == 1);
        Open("MGTest")->Release();
        Open("MinigameMenu")->Release();
    }
    // The reward of a panel no minigame owns, and no control: nothing.
    Panels()->AddPanel("MGTest", nullptr);
    Act("prisonmine", Control("MGTest", "item"));
    Act("prisonmine", nullptr);
    EXPECT_EQ(LogText().find("not built yet"), std::string::npos);
}

TEST_F(base, WithoutAnInstalledBodyTheActionsAreStandIns) {
    const char* const names[] = {"MGMenu", "lockbox", "prisonmine"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ActionFunction body = InstalledGameAction(name);
        ASSERT_NE(body, nullptr);
        InstallGameAction(name, nullptr);
        Act(name, nullptr);
        InstallGameAction(name, body);
        Act(name, nullptr);
        const std::string log = LogText();
        EXPECT_NE(log.find(std::string("callback ") + name + ": not built yet"), std::string::npos);
    }
    // Only the rows that take an installed body take one.
    InstallGameAction("HOHint", InstalledGameAction("MGMenu"));
    EXPECT_EQ(InstalledGameAction("HOHint"), nullptr);
}

}  // namespace
}  // namespace mgtest
