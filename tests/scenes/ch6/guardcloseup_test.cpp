// Chapter 6's close-up of the vampire guard (scenes.ch6.GuardCloseup.*):
// the cross, the bottle and the bare hand on the guard and the glass with
// the armour standing or fallen; the holy water poured into the glass, then
// the way back to the guard with the input block ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/GuardCloseup.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

class GuardCloseup : public Ch6Test {
protected:
    void SetUp() override {
        Ch6Test::SetUp();
        // The guard's own scene is another's: its start is seen as it goes ahead.
        RecordCommands();
    }
    qhAdvCh6_GuardCloseup* Enter(int32_t armourFallen) {
        SetGlobalFlag("ch6ArmorFallen", armourFallen);
        return Go<qhAdvCh6_GuardCloseup>("GuardCloseup");
    }
};

TEST_F(GuardCloseup, TheGuardAndTheGlassAnswerPerHeldThingAndArmour) {
    const struct {
        const char* zone;
        const char* held;
        int32_t fallen;
        bool handled;
        std::string text;
        bool glassClue;
    } cases[] = {
        {"zone_guard", "ch6cross", -1, true, "$ID_CH6_VampG_Cross", false},
        {"zone_guard", nullptr, -1, true, "$ID_CH6_VampG_Vamp", false},
        {"zone_glass", "ch6bottle_full", -1, false, "$ID_CH6_VampG_Whater", false},
        {"zone_guard", "ch6cross", 1, false, "", false},
        {"zone_guard", nullptr, 1, false, "", false},
        {"zone_glass", nullptr, 1, false, "", false},
        // Last: the clue it opens stays open.
        {"zone_glass", nullptr, -1, true, "$ID_CH6_VampG_Bottle", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << (c.held ? c.held : "-") << " " << c.fallen);
        auto* scene = Enter(c.fallen);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Visible(scene, "bg_vamp"), c.fallen < 0);
        // Risen from its seat, the guard leaves no zone to outline on hover there.
        EXPECT_EQ(Visible(scene, "zone_guard"), c.fallen < 0);
        TransformNode* held = c.held ? HoldFromBar(scene, c.held) : nullptr;
        if (c.held) { ASSERT_NE(held, nullptr); }
        EXPECT_EQ(scene->OnZoneClick(scene->FindNode(c.zone), held), c.handled);
        EXPECT_EQ(scene->GetShownText().rfind(c.text, 0) == 0 && !scene->GetShownText().empty(), !c.text.empty())
            << scene->GetShownText();
        EXPECT_EQ(Clue(7) == kOpen, c.glassClue);
        EXPECT_EQ(GetGlobalFlag("ch6SntWhaterOn"), -1);
        if (c.held) { EXPECT_TRUE(Has(c.held)) << "kept"; }
        Inv()->Clear();
        Run(0.5f, 0.05f);
    }
}

TEST_F(GuardCloseup, HolyWaterInTheGlassLeadsBackToTheGuardWithTheBlockEnded) {
    auto* scene = Enter(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "bg_glass_empty"));
    EXPECT_FALSE(Visible(scene, "bg_glass_ful"));
    TransformNode* bottle = HoldFromBar(scene, "ch6bottle_full");
    ASSERT_NE(bottle, nullptr);
    Calls();
    ClearCommands();
    EXPECT_TRUE(scene->OnZoneClick(scene->FindNode("zone_glass"), bottle));
    EXPECT_EQ(GetGlobalFlag("ch6SntWhaterOn"), 1);
    EXPECT_EQ(SceneFlag("GuardCloseup", "m_glas_full"), 1);
    EXPECT_FALSE(Has("ch6bottle_full")) << "used up";
    EXPECT_EQ(Clue(7), kSettled);
    EXPECT_EQ(Played(Calls(), "ch3_water"), 1u);
    EXPECT_TRUE(Visible(scene, "bg_glass_ful"));
    EXPECT_GT(manager_->GetInputBlockTimer(), 1.5f);

    Run(0.8f, 0.05f);
    EXPECT_FALSE(Started("StartAdventure VampireGuard 6")) << "not before 1.0 s";
    // At 1.0 s the block (2.0 s) would refuse the start, had it not ended;
    // the start itself goes ahead behind its fade, into the guard that
    // drinks the water under a block of its own.
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Started("StartAdventure VampireGuard 6"));
    EXPECT_EQ(CurrentScene(), "VampireGuard");
    EXPECT_GT(manager_->GetInputBlockTimer(), 19.0f);
}

TEST_F(GuardCloseup, AFullGlassShowsFullOnReEntryAndTakesNoMoreWater) {
    SetFlagOf("GuardCloseup", "m_glas_full", 1);
    auto* scene = Enter(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "bg_glass_ful"));
    EXPECT_FALSE(Visible(scene, "bg_glass_empty"));
    EXPECT_FALSE(Visible(scene, "bg_vamp")) << "the armour fell";
    TransformNode* bottle = HoldFromBar(scene, "ch6bottle_full");
    ASSERT_NE(bottle, nullptr);
    EXPECT_FALSE(scene->OnZoneClick(scene->FindNode("zone_glass"), bottle));
    EXPECT_EQ(GetGlobalFlag("ch6SntWhaterOn"), -1);
    EXPECT_TRUE(Has("ch6bottle_full"));
}

}  // namespace
}  // namespace ch6test
