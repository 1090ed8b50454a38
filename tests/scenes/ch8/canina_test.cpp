// Chapter 8's canteen (scenes.ch8.Canina.*): the way into its search
// shining while a search waits (both columns of the search flags) and gone
// otherwise; its torches lit on every visit; the tables' text; the olives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch8/Canina.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

class Canina : public Ch8Test {
protected:
    qhAdvCh8_Canina* Enter() { return Go<qhAdvCh8_Canina>("Canina"); }
};

TEST_F(Canina, TheWayIntoTheSearchShinesWhileASearchWaits) {
    const struct {
        int32_t f1, u1, f2, u2;
        bool waits;
    } cases[] = {
        {-1, -1, -1, -1, false},  // before the entrance
        {-1, 1, -1, -1, true},    // the first search open
        {1, 1, -1, -1, false},    // the first done, the second not open
        {1, 1, -1, 1, true},      // the second open
        {1, 1, 1, 1, false},      // both done
        {-1, 1, -1, 1, true},     // the first still waits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.f1) + " " + std::to_string(c.u1) + " " + std::to_string(c.f2) + " " +
                     std::to_string(c.u2));
        SetGlobalFlag("ch8_CaninaHO1_finished", c.f1);
        SetGlobalFlag("ch8_CaninaHO1_unloked", c.u1);
        SetGlobalFlag("ch8_CaninaHO2_finished", c.f2);
        SetGlobalFlag("ch8_CaninaHO2_unloked", c.u2);
        auto* canteen = Enter();
        ASSERT_NE(canteen, nullptr);
        EXPECT_EQ(Visible(canteen, "zone_goto_CaninaHO"), c.waits);
        const HighlightRecord* shine = HighlightOf(canteen, "zone_goto_CaninaHO");
        EXPECT_EQ(shine != nullptr, c.waits);
        if (shine) {
            EXPECT_EQ(shine->priority, 1) << "strong";
            EXPECT_TRUE(shine->follow);
            EXPECT_TRUE(shine->forced);
        }
    }
}

TEST_F(Canina, ItsTorchesBurnAndAStrawCatchesFireThere) {
    auto* canteen = Enter();
    ASSERT_NE(canteen, nullptr);
    EXPECT_EQ(SceneFlag("Canina", "fakel1_"), 1);
    EXPECT_EQ(SceneFlag("Canina", "fakel2_"), 1);
    EXPECT_TRUE(Looping(canteen, "ch6_torch"));
    EXPECT_TRUE(Click(canteen, "zone_fakel1"));
    EXPECT_EQ(canteen->GetShownText(), "$ID_CH8_Reliq_BurningTorch_0");
    TransformNode* straw = HoldFromBar(canteen, ch8::kStraw);
    ASSERT_NE(straw, nullptr);
    EXPECT_TRUE(canteen->OnZoneClick(canteen->FindNode("zone_fakel1"), straw));
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
}

TEST_F(Canina, TheTablesHaveATextAndTheOlivesArePickedUp) {
    auto* canteen = Enter();
    ASSERT_NE(canteen, nullptr);
    EXPECT_TRUE(Click(canteen, "zone_tables"));
    EXPECT_EQ(canteen->GetShownText(), "$ID_CH8_Cantina_Tables");
    EXPECT_TRUE(canteen->PickUpItem(canteen->FindNode("item_ch8_olives")));
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Inv()->IsComplete("ch8_olives"));
}

}  // namespace
}  // namespace ch8test
