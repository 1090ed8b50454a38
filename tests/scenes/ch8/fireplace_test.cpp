// Chapter 8's fireplace (scenes.ch8.Fireplace.*): its two fires lit on
// every visit, for good on the first (the flames where the panel puts
// them, the loop, the straw's clock stopped); a plain straw catching fire
// there; the rake and the stone leaving the dormitory's view when taken;
// the grate's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch8/Fireplace.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

class Fireplace : public Ch8Test {
protected:
    qhAdvCh8_Fireplace* Enter() { return Go<qhAdvCh8_Fireplace>("Fireplace"); }
    static float FlameX(qhAdventureCh8* scene, const char* prefix) {
        const auto flames = scene->FindMainNodes(prefix);
        return flames.empty() ? -1.0f : flames.front()->GetPosition().x;
    }
};

TEST_F(Fireplace, BothFiresBurnFromTheFirstVisitOn) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        auto* fireplace = Enter();
        ASSERT_NE(fireplace, nullptr);
        EXPECT_EQ(SceneFlag("Fireplace", "fakel1_"), 1);
        EXPECT_EQ(SceneFlag("Fireplace", "fakel2_"), 1);
        // The fixture's flames lie at x 0 and 20 of the "Main_" panel.
        EXPECT_FLOAT_EQ(FlameX(fireplace, "fakel1_"), 0.0f);
        EXPECT_FLOAT_EQ(FlameX(fireplace, "fakel2_"), 20.0f);
        EXPECT_TRUE(Looping(fireplace, "ch6_torch"));
    }
}

TEST_F(Fireplace, AStrawCatchesFireHereAndTheFirstVisitStopsItsClock) {
    // A straw lit elsewhere, carried in on the fireplace's first visit.
    auto* fireplace = Enter();
    ASSERT_NE(fireplace, nullptr);
    TransformNode* straw = HoldFromBar(fireplace, ch8::kStraw);
    ASSERT_NE(straw, nullptr);
    EXPECT_TRUE(fireplace->OnZoneClick(fireplace->FindNode("zone_fakel2"), straw));
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
    EXPECT_TRUE(fireplace->IsStrawBurning()) << "lit torches do not stop a clock started after them";

    SetFlagOf("Fireplace", "fakel1_", -1);
    SetFlagOf("Fireplace", "fakel2_", -1);
    ch8::SetStrawClock(0.0f, 0);
    fireplace = Enter();
    ASSERT_NE(fireplace, nullptr);
    EXPECT_FALSE(fireplace->IsStrawBurning()) << "lighting its fires stopped the clock";
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
}

TEST_F(Fireplace, TheRakeAndTheStoneAreMarkedTakenForTheDormitory) {
    const struct {
        const char* node;
        const char* flag;
        const char* item;
    } cases[] = {{"item_ch8_rake", "ch8_rake_taken", "ch8_rake"}, {"item_ch8_stone", "ch8_stone_taken", "ch8_stone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        auto* fireplace = Enter();
        ASSERT_NE(fireplace, nullptr);
        EXPECT_EQ(GetGlobalFlag(c.flag), -1);
        EXPECT_TRUE(fireplace->PickUpItem(fireplace->FindNode(c.node)));
        Run(1.0f, 0.05f);
        EXPECT_EQ(GetGlobalFlag(c.flag), 1);
        EXPECT_TRUE(Inv()->IsComplete(c.item));
    }
}

TEST_F(Fireplace, TheGrateHasAText) {
    auto* fireplace = Enter();
    ASSERT_NE(fireplace, nullptr);
    EXPECT_TRUE(Click(fireplace, "zone_grid"));
    EXPECT_EQ(fireplace->GetShownText(), "$ID_CH8_Fireplace_Ventilation");
}

}  // namespace
}  // namespace ch8test
