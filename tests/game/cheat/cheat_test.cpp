// The cheat codes as the player types them: released keys go through the
// application to the four watchers; the game manager applies a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CheatWatcher.h"
#include "game/GameFlags.h"
#include "game/qhHintSkipTimer.h"
#include "game/qhInventory.h"
#include "player/Profile.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace {

// Types whole codes into the application and checks which watcher they switch and what that
// changes in the inventory, the global flags, the bonus menu and the hint and skip timers of the
// two HUDs. The watchers keep their state for as long as they exist, so a test that tries several
// codes calls CreateCheatWatchers() before each to start with all of them off. A timer can get its
// state in two ways, when its HUD is made or when a code is typed while it is on screen, and the
// order of OpenHud() and Type() picks the way under test.
class cheat : public gametest::GameTest {
protected:
    void LoadData() override {
        GameTest::LoadData();
        ASSERT_TRUE(LoadPanels("cheat_panels.xml"));
        app_->CreateCheatWatchers();
    }

    // Each letter pressed and released, as the window delivers them.
    void Type(const std::string& letters) {
        // The characters go in as key codes unchanged, which works because the virtual key of a
        // letter equals its upper-case character.
        for (char c : letters) {
            app_->HandleKeyDown(static_cast<uint8_t>(c));
            app_->HandleKeyUp(static_cast<uint8_t>(c));
        }
    }
    bool On(const char* name) const { return app_->IsCheatActive(name); }

    // Gives null when the panel does not open or has no "hs" child, so callers assert on it. The
    // timer belongs to its HUD: a test closes the HUD through the timer's parent.
    qhHintSkipTimer* OpenHud(const char* name) {
        PaneObject* hud = Panels()->AddPanel(name, nullptr);
        return hud ? hud->GetChild<qhHintSkipTimer>("hs") : nullptr;
    }
};

TEST_F(cheat, TheWatchersAreMadeInOrderAndAllStartOff) {
    std::vector<std::string> names;
    for (const auto& watcher : app_->GetCheatWatchers()) {
        names.push_back(watcher->GetName());
        EXPECT_FALSE(watcher->IsActive()) << watcher->GetName();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VELTZ", "ANZgwmr", "MGCheat", "HRCheat"}));
    EXPECT_EQ(app_->FindCheatWatcher("MGCheat"), app_->GetCheatWatchers()[2].get());
    EXPECT_EQ(app_->FindCheatWatcher("mgcheat"), nullptr);  // names compare exactly
    EXPECT_EQ(app_->FindCheatWatcher(nullptr), nullptr);
    EXPECT_FALSE(app_->IsCheatActive("nothing"));
}

TEST_F(cheat, TypedSequences) {
    struct Case {
        const char* typed;
        const char* watcher;
        bool on;
    };
    // In "VEXVELTZ" the X sets the count back to 0 and the five letters after it match in full. In
    // "VEVELTZ" V and E count to 2, then the second V sets the count to 0 without counting as a
    // first letter, so the E after it meets an expected V and the code never completes.
    const Case cases[] = {
        {"VELTZ", "VELTZ", true},
        {"VELTZVELTZ", "VELTZ", false},     // the general code toggles
        {"VELTZVELTZVELTZ", "VELTZ", true},
        {"BRUMO", "ANZgwmr", true},
        {"BRUMOBRUMO", "ANZgwmr", true},    // the others stay on
        {"TRASKO", "MGCheat", true},
        {"WOLP", "HRCheat", true},
        {"VEXVELTZ", "VELTZ", true},        // a wrong key, then the whole code
        {"VEVELTZ", "VELTZ", false},        // the repeated V broke the count and does not restart it
        {"BRBRUMO", "ANZgwmr", false},
        {"VELT", "VELTZ", false},
        {"veltz", "VELTZ", false},          // virtual keys of letters are upper case
        {"BRUMO", "VELTZ", false},          // one code switches no other watcher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without new watchers the cases would add up: "VELTZ" left on by the first case and
        // toggled twice by the second would end on, where off is expected.
        app_->CreateCheatWatchers();
        Type(c.typed);
        EXPECT_EQ(On(c.watcher), c.on);
    }
}

TEST_F(cheat, KeyDownsAloneFeedNoWatcher) {
    // All four codes in a row, but no key is released, so even the match counts must stay at 0.
    for (char c : std::string("VELTZBRUMOTRASKOWOLP")) app_->HandleKeyDown(static_cast<uint8_t>(c));
    for (const auto& watcher : app_->GetCheatWatchers()) {
        EXPECT_FALSE(watcher->IsActive()) << watcher->GetName();
        EXPECT_EQ(watcher->GetMatchCount(), 0u) << watcher->GetName();
    }
}

TEST_F(cheat, WolpCompletesTheStoryOnce) {
    app_->SetUpProfiles();
    ASSERT_EQ(Profile::Instance()->Add(u"Anna"), Profile::RESULT_OK);
    // A record to lose: completing the story empties the inventory, which shows that the cheat was
    // applied.
    qhInventory::Instance()->GetRecords().push_back({"key", 0, 1, 1});
    PaneObject* menu = Panels()->AddPanel("BonusButtons", nullptr);
    ASSERT_NE(menu, nullptr);
    auto* open = menu->FindChild<PanelControl>("HRbutton");
    auto* locked = menu->FindChild<PanelControl>("HRbutton_disabled");
    ASSERT_FALSE(open->IsOwnVisible());

    Type("WOLP");
    EXPECT_TRUE(On("HRCheat"));
    EXPECT_TRUE(qhInventory::Instance()->GetRecords().empty());
    EXPECT_EQ(GetGlobalFlag("GameComplete"), 1);
    EXPECT_TRUE(open->IsOwnVisible());
    EXPECT_FALSE(locked->IsOwnVisible());

    // Typed again: the watcher stays on, nothing changes, nothing is applied.
    qhInventory::Instance()->GetRecords().push_back({"coin", 0, 1, 1});
    // The button is hidden by hand and a record put back, so a second application would show
    // itself by undoing either one.
    open->SetVisible(false);
    Type("WOLP");
    EXPECT_EQ(qhInventory::Instance()->GetRecords().size(), 1u);
    EXPECT_FALSE(open->IsOwnVisible());
}

TEST_F(cheat, WolpOnAFinishedStoryOrWithoutAPlayerDoesNothing) {
    qhInventory::Instance()->GetRecords().push_back({"key", 0, 1, 1});
    PaneObject* menu = Panels()->AddPanel("BonusButtons", nullptr);
    ASSERT_NE(menu, nullptr);
    auto* open = menu->FindChild<PanelControl>("HRbutton");

    // The watcher switches on even so; only its effect on the story is held back.
    Type("WOLP");  // no player
    EXPECT_TRUE(On("HRCheat"));
    EXPECT_EQ(qhInventory::Instance()->GetRecords().size(), 1u);
    EXPECT_FALSE(open->IsOwnVisible());

    app_->SetUpProfiles();
    ASSERT_EQ(Profile::Instance()->Add(u"Anna"), Profile::RESULT_OK);
    SetGlobalFlag("GameComplete", 1);
    ASSERT_EQ(qhInventory::Instance()->GetRecords().size(), 0u);  // a new player starts empty
    qhInventory::Instance()->GetRecords().push_back({"key", 0, 1, 1});
    // HRCheat is still on from the first half, and typing its code again would change nothing. New
    // watchers make the code count as a change, so that the finished story is what stops it.
    app_->CreateCheatWatchers();
    Type("WOLP");  // the first time, but the story is complete already
    EXPECT_TRUE(On("HRCheat"));
    EXPECT_EQ(qhInventory::Instance()->GetRecords().size(), 1u);
    EXPECT_FALSE(open->IsOwnVisible());
}

TEST_F(cheat, EachCodeReachesOnlyItsHudsTimer) {
    struct Case {
        const char* hud;
        const char* typed;
        bool instant;
    };
    // The search HUD answers to BRUMO alone. The minigame HUD answers to TRASKO and to the general
    // code, which typed twice takes the instant state away again.
    const Case cases[] = {
        {"GameplayCheat", "BRUMO", true},
        {"GameplayCheat", "TRASKO", false},
        {"GameplayCheat", "VELTZ", false},
        {"MinigameMenuCheat", "TRASKO", true},
        {"MinigameMenuCheat", "VELTZ", true},
        {"MinigameMenuCheat", "VELTZVELTZ", false},
        {"MinigameMenuCheat", "BRUMO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hud) + " " + c.typed);
        app_->CreateCheatWatchers();
        qhHintSkipTimer* timer = OpenHud(c.hud);
        ASSERT_NE(timer, nullptr);
        ASSERT_FALSE(timer->IsInstant());
        Type(c.typed);
        EXPECT_EQ(timer->IsInstant(), c.instant);
        // The HUD goes before the next pass opens its own, so a code meets one timer at a time.
        timer->GetParent()->Release();
        Step();
    }
}

TEST_F(cheat, NewTimersTakeTheStateWhenTheyAreMade) {
    Type("BRUMO");
    Type("TRASKO");
    // Both codes were typed before any HUD was open, so this timer can have its instant state only
    // from the moment it was made.
    qhHintSkipTimer* search = OpenHud("GameplayCheat");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsInstant());
    // The minigame skip cheat reaches only a timer on screen when typed.
    qhHintSkipTimer* skip = OpenHud("MinigameMenuCheat");
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(skip->IsInstant());
    skip->GetParent()->Release();
    Step();
    // No minigame HUD is open now, so the one made next must read the general code's state for
    // itself.
    Type("VELTZ");
    skip = OpenHud("MinigameMenuCheat");
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->IsInstant());
}

TEST_F(cheat, ForcingACheatSetsItsWatcher) {
    qhApplication::ForceCheatForTest("ANZgwmr", true);
    EXPECT_TRUE(app_->FindCheatWatcher("ANZgwmr")->IsActive());
    // Forcing works in both directions, unlike typing, which cannot switch this watcher off.
    qhApplication::ForceCheatForTest("ANZgwmr", false);
    EXPECT_FALSE(On("ANZgwmr"));
}

}  // namespace
