// The vent (scenes.ch3.Vent.*): the four screws with the screwdriver in any
// order (the grate falls with the fourth different one, the screwdriver used
// up then), a screw already out (its zone gone with it, taking no press,
// on the next entry too), the screws and the fan without their tools,
// the crowbar before and after the grate (the fan stopped, its overlay, the
// way back 2.6 s later), and a zone numbered past the screws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Vent.h"
#include "tests/scenes/ch3/Ch3Fixture.h"
#include "ui/PanelManager.h"

namespace ch3test {
namespace {

class Vent : public Ch3Test {
protected:
    // Besides the chapter's fixture: the screws' turn (0.6 s).
    void LoadData() override {
        Ch3Test::LoadData();
        ASSERT_TRUE(LoadSplinesFile("roll_screw.xml"));
    }
    qhAdvCh3_Vent* Enter() { return Go<qhAdvCh3_Vent>("Vent"); }
    static std::string ScrewZone(int32_t screw) { return "zone_vint" + std::to_string(screw); }
    static bool StoppedOpen() { return PanelManager::Instance()->FindPanel("Main_ch3_Vent_stopped") != nullptr; }
};

TEST_F(Vent, TheGrateFallsWithTheFourthDifferentScrewInAnyOrder) {
    // Eight orders, each with one screw turned twice on the way.
    std::array<int32_t, 4> order = {1, 2, 3, 4};
    for (int round = 0; round < 8; ++round) {
        std::next_permutation(order.begin(), order.end());
        if (round % 3 == 0) std::next_permutation(order.begin(), order.end());
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                     std::to_string(order[3]));
        LeaveScenes();
        for (int32_t i = 1; i <= 4; ++i) SetFlagOf("Vent", ("vint" + std::to_string(i)).c_str(), -1);
        SetGlobalFlag("ch3_reshetka_off", -1);
        Inv()->RemoveByName("Screw-driver");
        auto* vent = Enter();
        ASSERT_NE(vent, nullptr);
        TransformNode* driver = HoldFromBar(vent, "Screw-driver");
        ASSERT_NE(driver, nullptr);
        for (size_t k = 0; k < order.size(); ++k) {
            const int32_t screw = order[k];
            Calls();
            ASSERT_TRUE(vent->OnZoneClick(vent->FindNode(ScrewZone(screw).c_str()), driver));
            EXPECT_EQ(Played(Calls(), "ch3_screwdriver"), 1u);
            EXPECT_TRUE(vent->IsScrewOut(screw));
            EXPECT_FALSE(Visible(vent, ScrewZone(screw).c_str())) << "its zone goes with it";
            EXPECT_EQ(SceneFlag("Vent", ("vint" + std::to_string(screw)).c_str()), 1);
            const bool last = k + 1 == order.size();
            EXPECT_EQ(vent->IsGrateOff(), last);
            EXPECT_EQ(GetGlobalFlag("ch3_reshetka_off"), last ? 1 : -1);
            EXPECT_EQ(vent->GetHeldItem() == nullptr, last) << "the screwdriver goes with the last screw";
            if (k == 1) {
                // The first screw's place again: its hidden zone takes no
                // press, with the screwdriver or without.
                const int32_t again = order[0];
                EXPECT_FALSE(vent->OnZoneClick(vent->FindNode(ScrewZone(again).c_str()), driver));
                EXPECT_FALSE(Click(vent, ScrewZone(again).c_str()));
                EXPECT_EQ(Played(Calls(), "ch3_screwdriver"), 0u);
                EXPECT_EQ(vent->GetShownText(), "");
                EXPECT_FALSE(vent->IsGrateOff());
                EXPECT_NE(vent->GetHeldItem(), nullptr);
            }
        }
        EXPECT_FALSE(Has("Screw-driver")) << "used up";
        EXPECT_EQ(Clue(7), kOpen);
        EXPECT_TRUE(Visible(vent, ("bg_vint" + std::to_string(order[3])).c_str())) << "still turning out";
        Run(1.0f, 0.02f);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_FALSE(Visible(vent, ("bg_vint" + std::to_string(i)).c_str())) << i;
        EXPECT_TRUE(Visible(vent, "bg_reshetka_on_floor"));
        EXPECT_EQ(Alpha(vent, "bg_reshetka"), 0u);
    }
    // The next entry shows it as left.
    auto* vent = Enter();
    ASSERT_NE(vent, nullptr);
    EXPECT_FALSE(Visible(vent, "bg_reshetka"));
    EXPECT_TRUE(Visible(vent, "bg_reshetka_on_floor"));
    EXPECT_FALSE(Visible(vent, "bg_vint3"));
    EXPECT_FALSE(Visible(vent, "zone_vint3"));
}

TEST_F(Vent, WithoutTheirToolsTheScrewsAndTheFanAskForThem) {
    Difficulty(1);
    auto* vent = Enter();
    ASSERT_NE(vent, nullptr);
    EXPECT_TRUE(Looping(vent, "ch3_vent"));
    EXPECT_TRUE(Visible(vent, "bg_vent_anim"));
    EXPECT_FALSE(Visible(vent, "bg_propeller"));
    for (int32_t i = 1; i <= 4; ++i) EXPECT_TRUE(Visible(vent, ScrewZone(i).c_str())) << i;

    // The crowbar before the grate is off: the base's.
    TransformNode* crowbar = HoldFromBar(vent, "fomka");
    ASSERT_NE(crowbar, nullptr);
    vent->OnZoneClick(vent->FindNode("zone_vent"), crowbar);
    Run(0.5f, 0.02f);
    EXPECT_FALSE(vent->IsCrowbarOn());
    EXPECT_EQ(GetGlobalFlag("ch3_lom_on"), -1);
    EXPECT_TRUE(Has("fomka")) << "back in the bar";

    EXPECT_TRUE(Click(vent, "zone_vent"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_GRID");
    EXPECT_EQ(Clue(6), kOpen);

    vent->CloseTutorialText();
    EXPECT_TRUE(Click(vent, "zone_vint2"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_VINT_0");
    ASSERT_NE(Inv()->FindRecord("Screw-driver"), nullptr);
    EXPECT_EQ(Inv()->FindRecord("Screw-driver")->count, 0) << "its silhouette";
    EXPECT_EQ(GetGlobalFlag("ch3_vint_hint_on"), 1);

    vent->CloseTutorialText();
    EXPECT_TRUE(Click(vent, "zone_inout"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_INOUT_0");

    // The grate off: the fan asks for the crowbar.
    Run(0.6f, 0.02f);
    LeaveScenes();
    SetGlobalFlag("ch3_reshetka_off", 1);
    vent = Enter();
    ASSERT_NE(vent, nullptr);
    EXPECT_TRUE(Click(vent, "zone_vent"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_VENT_0");
    EXPECT_NE(Inv()->FindRecord("fomka"), nullptr);
}

TEST_F(Vent, TheCrowbarJamsTheFanAndTheCorridorFollows) {
    SetGlobalFlag("ch3_reshetka_off", 1);
    auto* vent = Enter();
    ASSERT_NE(vent, nullptr);
    TransformNode* crowbar = HoldFromBar(vent, "fomka");
    ASSERT_NE(crowbar, nullptr);
    Calls();
    ASSERT_TRUE(vent->OnZoneClick(vent->FindNode("zone_vent"), crowbar));
    EXPECT_TRUE(vent->IsCrowbarOn());
    EXPECT_EQ(GetGlobalFlag("ch3_lom_on"), 1);
    EXPECT_EQ(Clue(7), kSettled);
    EXPECT_FALSE(Has("fomka"));
    EXPECT_FALSE(Visible(vent, "bg_vent_anim"));
    EXPECT_TRUE(StoppedOpen());
    EXPECT_EQ(Played(Calls(), "ch3_lom"), 1u);
    EXPECT_FALSE(Looping(vent, "ch3_vent"));
    EXPECT_TRUE(vent->IsInputLocked());
    EXPECT_NEAR(vent->GetUnlockCountdown(), 2.6f, 0.01f);
    EXPECT_TRUE(Click(vent, "zone_vent")) << "jammed: taken";
    Run(2.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Vent");
    Run(1.2f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor2");

    // Back in the vent: the stopped fan, the crowbar in it, no hum.
    vent = Enter();
    ASSERT_NE(vent, nullptr);
    EXPECT_TRUE(Visible(vent, "bg_propeller"));
    EXPECT_TRUE(Visible(vent, "bg_lom"));
    EXPECT_FALSE(Visible(vent, "bg_vent_anim"));
    EXPECT_FALSE(Visible(vent, "bg_out_active"));
    EXPECT_FALSE(Looping(vent, "ch3_vent"));
    // The jammed fan and the still air duct each say so.
    EXPECT_TRUE(Click(vent, "zone_vent"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_JAMMED");
    vent->CloseTutorialText();
    EXPECT_TRUE(Click(vent, "zone_inout"));
    EXPECT_EQ(vent->GetShownText(), "$ID_CH3_VENT_INOUT_STILL");
}

TEST_F(Vent, AZoneNumberedPastTheScrewsIsNoScrew) {
    auto* vent = Enter();
    ASSERT_NE(vent, nullptr);
    TransformNode* driver = HoldFromBar(vent, "Screw-driver");
    ASSERT_NE(driver, nullptr);
    Calls();
    EXPECT_FALSE(vent->OnZoneClick(vent->FindNode("zone_vint7"), driver)) << "the base's";
    EXPECT_EQ(Played(Calls(), "ch3_screwdriver"), 0u);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_FALSE(vent->IsScrewOut(i));
    Run(0.5f, 0.02f);
    EXPECT_FALSE(Click(vent, "zone_vint7"));
    EXPECT_EQ(GetGlobalFlag("ch3_vint_hint_on"), -1);
}

}  // namespace
}  // namespace ch3test
