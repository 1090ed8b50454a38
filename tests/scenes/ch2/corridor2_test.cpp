// The second corridor (scenes.ch2.Corridor2.*): the axe's pulls counted
// across visits, the hot water's hints, and the way up once it is off.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scenes/ch2/Corridor2.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace ch2test {
namespace {

class Corridor2 : public Ch2Test {};

TEST_F(Corridor2, TheAxeComesFreeOnTheThirdPullAcrossVisits) {
    auto* corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(GetGlobalFlag("ch2_EBox_off"), 1);
    EXPECT_EQ(Clue(8), 1);
    Lines("PlaySoundEffect ch2_tryaxe");
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
    EXPECT_EQ(SceneFlag("Corridor2", "m_topor_counter"), 0);
    EXPECT_FALSE(Has("topor"));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH2_Hallway_axe_0") << "a pull that does not free it says so";
    Run(1.0f, 0.02f);

    corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
    EXPECT_FALSE(Has("topor"));
    EXPECT_EQ(Lines("PlaySoundEffect ch2_tryaxe").size(), 2u);
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH2_Hallway_axe_1");
    Run(1.0f, 0.02f);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
    EXPECT_EQ(SceneFlag("Corridor2", "m_topor_off"), 1);
    EXPECT_FALSE(Visible(corridor, "zone_topor"));
    EXPECT_TRUE(Visible(corridor, "bg_crash"));
    Run(4.0f, 0.02f);
    EXPECT_TRUE(Has("topor"));

    corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(Visible(corridor, "zone_topor"));
    EXPECT_TRUE(Visible(corridor, "bg_crash"));
}

// A pull count from a damaged player file at the int's end counts as the
// pulls that free the axe: the next pull frees it.
TEST_F(Corridor2, AStoredPullCountAtTheIntsEndFreesTheAxeOnTheNextPull) {
    SetFlagOf("Corridor2", "m_topor_counter", INT32_MAX);
    auto* corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
    EXPECT_EQ(SceneFlag("Corridor2", "m_topor_off"), 1);
    EXPECT_EQ(SceneFlag("Corridor2", "m_topor_counter"), 3);
}

// A pull count below "no pull yet" from a damaged player file is refused
// with a line saying so: the axe comes free on the third pull, as on a
// first visit, not after the int's whole range of pulls.
TEST_F(Corridor2, AStoredPullCountBelowNoPullIsRefusedAndTheThirdPullFreesTheAxe) {
    for (const int32_t stored : {-2, -1000, INT32_MIN}) {
        SCOPED_TRACE(stored);
        SetFlagOf("Corridor2", "m_topor_off", 0);
        SetFlagOf("Corridor2", "m_topor_counter", stored);
        ClearLog();
        auto* corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
        ASSERT_NE(corridor, nullptr);
        EXPECT_NE(LogText().find("Corridor2: the axe's pull count " + std::to_string(stored) +
                                 " from the player file is below -1, taken as no pull yet"),
                  std::string::npos)
            << LogText();
        for (int32_t pull = 0; pull < 2; ++pull) {
            EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
            EXPECT_EQ(SceneFlag("Corridor2", "m_topor_counter"), pull);
            EXPECT_NE(SceneFlag("Corridor2", "m_topor_off"), 1);
            Run(1.0f, 0.02f);
        }
        EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_topor"), nullptr));
        EXPECT_EQ(SceneFlag("Corridor2", "m_topor_off"), 1);
        EXPECT_EQ(SceneFlag("Corridor2", "m_topor_counter"), 2);
        Run(4.0f, 0.02f);
        EXPECT_TRUE(Has("topor"));
    }
    // Absent, or a count a player leaves, says nothing.
    for (const int32_t stored : {-1, 0, 1}) {
        SCOPED_TRACE(stored);
        SetFlagOf("Corridor2", "m_topor_counter", stored);
        SetFlagOf("Corridor2", "m_topor_off", 0);
        ClearLog();
        ASSERT_NE(Go<qhAdvCh2_Corridor2>("Corridor2"), nullptr);
        EXPECT_EQ(LogText().find("pull count"), std::string::npos) << LogText();
    }
}

TEST_F(Corridor2, TheHotWaterBarsTheWayUpUntilItIsOff) {
    Difficulty(1);
    auto* corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(Visible(corridor, "bg_luza"));
    EXPECT_FALSE(Visible(corridor, "zone_goto_Hall"));
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_water"), nullptr));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH2_Hallway_water_0");
    corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_tube"), nullptr));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH2_Hallway_tube_0");
    PanelControl* pipe = corridor->FindNode("2_waterpipe_[00-07].tga", corridor->GetMainPanel());
    ASSERT_NE(pipe, nullptr);
    EXPECT_NE(pipe->GetPosition().x, 5000.0f);

    SetGlobalFlag("ch2_Corridor2_water_off", 1);
    corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(Visible(corridor, "bg_luza"));
    EXPECT_TRUE(Visible(corridor, "zone_goto_Hall"));
    pipe = corridor->FindNode("2_waterpipe_[00-07].tga", corridor->GetMainPanel());
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->GetPosition().x, 5000.0f);
    EXPECT_EQ(pipe->GetPosition().y, 5000.0f);
}

}  // namespace
}  // namespace ch2test
