// The rotating icons on the fixture board "PrisonMine"
// (tests/fixtures/game/mg_panels.xml): five icons 60 apart along y = 60
// (x 40..280), each hit at its position whatever its turn, the reward
// "item" under the "cover". Entered through the game manager as the chapter
// select enters it, in chapter 6; chapter 5's fixture HUD "Inventory" takes
// the fork. The pointer is the player's.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "minigames/qhPrisonMine.h"
#include "platform/win/Window.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Mine = qhPrisonMine;

constexpr float kEighth = 3.1415927f / 4.0f;
constexpr int kIconX[] = {40, 100, 160, 220, 280};
constexpr int kIconY = 60;

class prisonmine : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        ASSERT_NO_FATAL_FAILURE(LoadChapter5Hud());
        // The icons' model.
        ASSERT_TRUE(LoadModelsFile("mg_rings_models.xml"));
        Mine::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
        // The instructions seen: a first click is the board's.
        SetGlobalFlag("mg_pm", 1);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        Mine::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    Mine* Start(bool keepCalls = false) { return StartBoard<Mine>("PrisonMine", 6, keepCalls); }
    void Leave() { CloseBoard("PrisonMine"); }
    Model* Icon(int i) const { return BoardNode("PrisonMine", ("icon" + std::to_string(i)).c_str()); }
    PanelControl* Item() const { return Control("PrisonMine", "item"); }
    // A stored board: icon i at steps[i].
    static void Board(const std::vector<int32_t>& steps) {
        Mine::Records().clear();
        for (size_t i = 0; i < steps.size(); ++i) Mine::Records().push_back({static_cast<int32_t>(i), steps[i]});
    }
    static const Mine::Record* RecordOf(int32_t number) {
        for (const Mine::Record& r : Mine::Records())
            if (r.number == number) return &r;
        return nullptr;
    }
    // A click on icon i with the left (forward) or the right (back) button.
    void ClickIcon(int i, bool left = true) {
        MoveTo(kIconX[i], kIconY);
        Frame();
        SendButton(left, true);
        Frame();
        SendButton(left, false);
        Frame();
    }
    static void SendButton(bool left, bool down) {
        using namespace platform::win;
        const uint32_t message = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
        GetWinMouse()->HandleMessage(nullptr, message, 0, 0);
    }
    int StartsOfAdventure() {
        int starts = 0;
        for (const std::string& line : Trace()) starts += line == "dbg qhGameManager::StartAdventure pause:true";
        return starts;
    }
    static int Count(const std::vector<std::string>& sounds, const char* name) {
        int n = 0;
        for (const std::string& s : sounds) n += s == name;
        return n;
    }
    static bool Has(const char* item) { return qhInventory::Instance()->FindRecord(item) != nullptr; }
};

// A new board never deals an icon its target, whatever the seed, and keeps
// one record per icon, numbered 0..4, each with the step its icon shows.
TEST_F(prisonmine, AFreshBoardDealsEveryIconAwayFromItsTarget) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        Mine::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(seed);
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(Mine::Records().size(), 5u);
        std::set<int32_t> numbers;
        for (const Mine::Record& r : Mine::Records()) {
            numbers.insert(r.number);
            EXPECT_GE(r.step, 0);
            EXPECT_LE(r.step, 7);
            EXPECT_NE(r.step, Mine::TargetOf(r.number));
            EXPECT_EQ(Icon(r.number)->GetValue(), r.step);
            EXPECT_FLOAT_EQ(Icon(r.number)->GetRotation(), static_cast<float>(r.step) * kEighth);
        }
        EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2, 3, 4}));
        EXPECT_FALSE(Item()->IsEnabled());
        Leave();
    }
}

// From every icon at 0, turned forward and back past a whole turn: each
// turn ends exactly at its step x pi/4 with "ch6_pm_turn"; the last one
// locks the icons and fades the cover for 0.5 s, after which the fork shows
// and can be taken, with "ch6_pm_cover".
TEST_F(prisonmine, TurnedToTheirTargetsTheIconsLockAndTheCoverFades) {
    Board({0, 0, 0, 0, 0});
    Start();
    const struct {
        int icon;
        int clicks;  // negative: right clicks
        int32_t step;
    } turns[] = {{0, 6, 6}, {1, -4, -4}, {2, -1, -1}, {3, 10, 10}, {4, 7, 7}};
    for (const auto& t : turns) {
        SCOPED_TRACE("icon" + std::to_string(t.icon));
        const int n = t.clicks < 0 ? -t.clicks : t.clicks;
        for (int i = 0; i < n; ++i) {
            ClickIcon(t.icon, t.clicks > 0);
            Run(0.25f, 0.05f);
        }
        EXPECT_EQ(Icon(t.icon)->GetValue(), t.step);
        EXPECT_FLOAT_EQ(Icon(t.icon)->GetRotation(), static_cast<float>(t.step) * kEighth);
        EXPECT_EQ(RecordOf(t.icon)->step, t.step);
        EXPECT_EQ(Count(Sounds(), "ch6_pm_turn"), n);
    }
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(static_cast<PanelControl*>(Icon(i))->IsEnabled()) << i;
    // The cover fades for 0.5 s (about 0.05 s of it gone): till then the
    // fork is neither shown nor usable.
    Run(0.35f, 0.05f);
    EXPECT_FALSE(Item()->IsVisible(false));
    EXPECT_FALSE(Item()->IsEnabled());
    EXPECT_EQ(Count(Sounds(), "ch6_pm_cover"), 0);
    Run(0.2f, 0.05f);
    EXPECT_TRUE(Item()->IsVisible(false));
    EXPECT_TRUE(Item()->IsEnabled());
    EXPECT_EQ(Count(Sounds(), "ch6_pm_cover"), 1);
    // A locked icon turns no more.
    ClickIcon(0);
    Run(0.25f, 0.05f);
    EXPECT_EQ(Icon(0)->GetValue(), 6);
}

// Clicks faster than a turn lose nothing: each finishes the running turn
// first and starts the next one from the step it reached.
TEST_F(prisonmine, QuickClicksFinishTheRunningTurnFirst) {
    Board({0, 0, 0, 0, 0});
    Start();
    for (int i = 0; i < 3; ++i) ClickIcon(1);  // 9 frames of 0.016 s
    Run(0.25f, 0.05f);
    EXPECT_EQ(Icon(1)->GetValue(), 3);
    EXPECT_FLOAT_EQ(Icon(1)->GetRotation(), 3.0f * kEighth);
    EXPECT_EQ(RecordOf(1)->step, 3);
    for (int i = 0; i < 2; ++i) ClickIcon(1, false);
    Run(0.25f, 0.05f);
    EXPECT_EQ(Icon(1)->GetValue(), 1);
    EXPECT_EQ(Count(Sounds(), "ch6_pm_turn"), 5);
}

// The fork taken from the opened board, or a skip on an unsolved one: the
// back control off, "cmn_mg_win", the item hidden, the HUD's bar, the fork
// flying in from the screen's middle, the flag; "Mine" once, when the
// flight's input block ends.
TEST_F(prisonmine, TheForkTakenOrSkippedFliesInAndTheMineFollowsItsFlight) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "item");
        Mine::RestoreState(nullptr);
        if (skip) Board({0, 0, 0, 0, 0});
        else Board({6, 4, 7, 2, 7});
        Mine* game = Start();
        ASSERT_NE(game, nullptr);
        Run(0.6f, 0.05f);
        ASSERT_EQ(Item()->IsEnabled(), !skip);
        Trace();
        if (skip) Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
        else Act("prisonmine", Item());
        EXPECT_FALSE(Control("PrisonMine", "mini_back")->IsEnabled());
        EXPECT_EQ(Count(Sounds(), "cmn_mg_win"), 1);
        EXPECT_FALSE(Item()->IsVisible(false));
        EXPECT_FALSE(Item()->IsEnabled());
        EXPECT_NE(Open("Inventory"), nullptr);
        EXPECT_TRUE(Has("ch6Tuningfork"));
        EXPECT_EQ(GetGlobalFlag("ch6PrisonMine_complete"), 1);
        qhItem* fork = qhInventory::Instance()->FindItemNode("ch6Tuningfork");
        ASSERT_NE(fork, nullptr);
        EXPECT_NEAR(fork->GetWorldPosition().x, 160.0f, 6.0f);
        EXPECT_NEAR(fork->GetWorldPosition().y, 120.0f, 6.0f);
        const float block = manager_->GetInputBlockTimer();
        ASSERT_GT(block, 0.0f);
        Run(block - 0.1f, 0.05f);
        EXPECT_EQ(PendingScene(), "");
        EXPECT_EQ(StartsOfAdventure(), 0);
        Run(0.2f, 0.05f);
        EXPECT_EQ(PendingScene(), "Mine");
        Run(0.5f, 0.05f);
        EXPECT_EQ(StartsOfAdventure(), 1);
        Leave();
        qhInventory::Instance()->Clear();
        SetGlobalFlag("ch6PrisonMine_complete", 0);
    }
}

// The fork complete already (the board played again from the chapter
// select): nothing flies and no block ends, so "Mine" comes at once.
TEST_F(prisonmine, AForkCompleteAlreadyGoesOnToTheMineAtOnce) {
    Board({6, 4, 7, 2, 7});
    Start();
    Run(0.6f, 0.05f);
    Act("prisonmine", Item());
    Run(manager_->GetInputBlockTimer() + 0.1f, 0.05f);
    ASSERT_EQ(PendingScene(), "Mine");
    Run(0.5f, 0.05f);
    Leave();
    ASSERT_TRUE(Has("ch6Tuningfork"));

    ASSERT_NE(Start(), nullptr);
    Run(0.6f, 0.05f);
    ASSERT_TRUE(Item()->IsEnabled());
    Trace();
    Act("prisonmine", Item());
    EXPECT_EQ(manager_->GetInputBlockTimer(), -1.0f);
    EXPECT_EQ(PendingScene(), "Mine");
    Run(0.5f, 0.05f);
    EXPECT_EQ(StartsOfAdventure(), 1);
}

// A turn that ends after its minigame is gone calls nothing: the icon (kept
// alive here apart from the board) ends its turn without a step change.
TEST_F(prisonmine, ATurnEndingAfterTheMinigameCallsNothing) {
    Board({0, 0, 0, 0, 0});
    ref<qhLevel> game(Start());
    ClickIcon(2);
    Model* icon = Icon(2);
    ASSERT_NE(icon, nullptr);
    icon->SetParent(nullptr, true);
    Leave();
    Frame();
    ASSERT_FALSE(game.IsValid());
    Run(0.3f, 0.05f);
    EXPECT_EQ(icon->GetValue(), 0);
    EXPECT_EQ(RecordOf(2)->step, 0);
    icon->Release();
}

// The board through the player file: the same steps come back, modulo 8
// (how they look and count), and a solved board opens again on entry.
// Records are matched by icon number: one of no icon is dropped, an icon
// without one is dealt (away from its target).
TEST_F(prisonmine, StoredBoardsComeBackByIconNumber) {
    Board({1, -3, 12, 5, 0});
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] { EXPECT_TRUE(Mine::Records().empty()); }));
    Start();
    const int32_t steps[] = {1, 5, 4, 5, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Icon(i)->GetValue(), steps[i]) << i;
        EXPECT_FLOAT_EQ(Icon(i)->GetRotation(), static_cast<float>(steps[i]) * kEighth) << i;
    }
    EXPECT_FALSE(Item()->IsEnabled());
    Leave();

    // Solved, modulo 8.
    Board({14, -4, 7, 10, -1});
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {}));
    Start();
    Run(0.6f, 0.05f);
    EXPECT_TRUE(Item()->IsVisible(false));
    EXPECT_TRUE(Item()->IsEnabled());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(static_cast<PanelControl*>(Icon(i))->IsEnabled()) << i;
    Leave();

    Mine::Records() = {{9, 3}, {0, 1}, {1, 1}, {3, 1}, {4, 1}};
    Start();
    EXPECT_EQ(RecordOf(9), nullptr);
    ASSERT_NE(RecordOf(2), nullptr);
    EXPECT_NE(RecordOf(2)->step, Mine::TargetOf(2));
    EXPECT_EQ(Icon(2)->GetValue(), RecordOf(2)->step);
    EXPECT_EQ(Mine::Records().size(), 5u);
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(Icon(i)->GetValue(), 1) << i;
}

// A step stored at either end of the int's range (a damaged file) comes
// back modulo 8, looking as it would, and turns on from there either way;
// the turn itself never passes the int's range.
TEST_F(prisonmine, AStepStoredAtTheIntsEndsIsTakenModuloEightAndTurns) {
    Board({INT32_MAX, INT32_MIN, INT32_MAX - 1, 2, 7});
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {}));
    Start();
    const int32_t wrapped[] = {7, 0, 6, 2, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Icon(i)->GetValue(), wrapped[i]) << i;
        EXPECT_FLOAT_EQ(Icon(i)->GetRotation(), static_cast<float>(wrapped[i]) * kEighth) << i;
        EXPECT_EQ(RecordOf(i)->step, wrapped[i]) << i;
    }
    ClickIcon(0);
    ClickIcon(1, false);
    Run(0.25f, 0.05f);
    EXPECT_EQ(Icon(0)->GetValue(), 8);
    EXPECT_EQ(Icon(1)->GetValue(), -1);
    EXPECT_EQ(RecordOf(0)->step, 8);
    EXPECT_EQ(RecordOf(1)->step, -1);
    EXPECT_FLOAT_EQ(Icon(1)->GetRotation(), -kEighth);
    EXPECT_EQ(Mine::Turned(INT32_MAX, 1), 8);
    EXPECT_EQ(Mine::Turned(INT32_MIN, -1), -1);
    EXPECT_EQ(Mine::Turned(5, -1), 4);
}

}  // namespace
}  // namespace mgtest
