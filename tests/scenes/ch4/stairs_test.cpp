// The attic stairs (scenes.ch4.Stairs.*): the handle and the lowered stairs
// as the flag says, the way up shining strongly while the search waits;
// the folded stairs answering the way up; the handle bringing them down,
// its picture left until the next visit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch4/Stairs.h"
#include "tests/scenes/ch4/Ch4Fixture.h"

namespace ch4test {
namespace {

class Stairs : public Ch4Test {
protected:
    qhAdvCh4_Stairs* Enter() { return Go<qhAdvCh4_Stairs>("Stairs"); }
};

TEST_F(Stairs, TheHandleTheStairsAndTheWayUpFollowTheFlags) {
    // Each case: the stairs down, the search finished; then the way up's
    // visibility (with its strong highlight).
    const struct {
        int32_t stairs, finished;
        bool way;
    } cases[] = {{-1, -1, false}, {1, -1, true}, {1, 1, false}, {0, 0, false}, {-1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stairs) + " " + std::to_string(c.finished));
        SetGlobalFlag("ch4_stair_opened", c.stairs);
        SetGlobalFlag("ch1_AtticHO1_finished", c.finished);
        SetGlobalFlag("ch1_AtticHO1_unloked", -1);
        auto* stairs = Enter();
        ASSERT_NE(stairs, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch1_AtticHO1_unloked"), 1) << "set on every entry";
        const bool down = c.stairs > 0;
        EXPECT_EQ(stairs->AreStairsDown(), down);
        EXPECT_EQ(Visible(stairs, "zone_handle"), !down);
        EXPECT_EQ(Visible(stairs, "bg_handle"), !down);
        EXPECT_EQ(Visible(stairs, "bg_stair_down"), down);
        EXPECT_EQ(Visible(stairs, "zone_goto_AtticHO"), c.way);
        const HighlightRecord* way = HighlightOf(stairs, "zone_goto_AtticHO");
        ASSERT_EQ(way != nullptr, c.way);
        if (way) {
            EXPECT_EQ(way->priority, 1);
            EXPECT_TRUE(way->forced);
        }
    }
}

TEST_F(Stairs, TheFoldedStairsAnswerTheWayUp) {
    Difficulty(1);
    auto* stairs = Enter();
    ASSERT_NE(stairs, nullptr);
    ClickZone(stairs, "zone_goto_AtticHO");
    EXPECT_EQ(stairs->GetShownText(), "$ID_CH4_CORRIDOR_ATTIC_0");
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_FALSE(stairs->AreStairsDown());
    Run(5.0f, 0.05f);
    ClickZone(stairs, "zone_goto_AtticHO");
    EXPECT_EQ(stairs->GetShownText(), "$ID_CH4_CORRIDOR_ATTIC_1");
}

// Back from the searched attic the way up is hidden: the stairs and the
// hatch under it still answer a click.
TEST_F(Stairs, TheStairsAnswerOnceTheAtticIsSearched) {
    SetGlobalFlag("ch4_stair_opened", 1);
    SetGlobalFlag("ch1_AtticHO1_finished", 1);
    auto* stairs = Enter();
    ASSERT_NE(stairs, nullptr);
    ASSERT_FALSE(Visible(stairs, "zone_goto_AtticHO"));
    ClickZone(stairs, "zone_goto_AtticHO");
    EXPECT_EQ(stairs->GetShownText(), "$ID_CH4_STAIRS_DONE");
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
}

// An item in hand on the hidden way up gets the same answer as a bare hand,
// and goes back to the bar.
TEST_F(Stairs, AnItemOnTheHiddenWayUpGoesBackWithTheStairsAnswer) {
    Difficulty(1);
    const struct {
        int32_t stairs, finished;
        const char* text;
    } cases[] = {{-1, -1, "$ID_CH4_CORRIDOR_ATTIC_0"}, {1, 1, "$ID_CH4_STAIRS_DONE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetGlobalFlag("ch4_stair_opened", c.stairs);
        SetGlobalFlag("ch1_AtticHO1_finished", c.finished);
        auto* stairs = Enter();
        ASSERT_NE(stairs, nullptr);
        ASSERT_FALSE(Visible(stairs, "zone_goto_AtticHO"));
        TransformNode* held = HoldFromBar(stairs, "ch4key");
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(stairs->OnZoneClick(stairs->FindNode("zone_goto_AtticHO"), held));
        EXPECT_EQ(stairs->GetShownText(), c.text);
        EXPECT_EQ(stairs->GetHeldItem(), nullptr) << "back to the bar";
        EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
        Run(1.0f, 0.02f);
        EXPECT_TRUE(Has("ch4key"));
    }
}

TEST_F(Stairs, TheHandleBringsTheStairsDownAndOpensTheWayUp) {
    Difficulty(1);
    auto* stairs = Enter();
    ASSERT_NE(stairs, nullptr);
    ASSERT_NE(HighlightOf(stairs, "zone_handle"), nullptr);
    Calls();
    ClickZone(stairs, "zone_handle");
    EXPECT_TRUE(stairs->AreStairsDown());
    EXPECT_EQ(GetGlobalFlag("ch4_stair_opened"), 1);
    EXPECT_EQ(Played(Calls(), "ch4_stairs"), 1u);
    EXPECT_EQ(HighlightOf(stairs, "zone_handle"), nullptr);
    EXPECT_EQ(SceneFlag("Stairs", "zone_handle_highlight"), 1);
    EXPECT_FALSE(Visible(stairs, "zone_handle"));
    EXPECT_TRUE(Visible(stairs, "bg_handle")) << "until the next visit";
    EXPECT_TRUE(Visible(stairs, "bg_stair_down"));
    EXPECT_TRUE(Visible(stairs, "zone_goto_AtticHO"));
    const HighlightRecord* way = HighlightOf(stairs, "zone_goto_AtticHO");
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->priority, 1);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    // A second press on the spot: nothing more to pull.
    Calls();
    ClickZone(stairs, "zone_handle");
    EXPECT_EQ(Played(Calls(), "ch4_stairs"), 0u);

    ClickZone(stairs, "zone_goto_AtticHO");
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "AtticHO");

    stairs = Enter();
    ASSERT_NE(stairs, nullptr);
    EXPECT_FALSE(Visible(stairs, "bg_handle"));
}

}  // namespace
}  // namespace ch4test
