// The fuse box (scenes.ch2.EBox.*): the padlock and the crowbar, the door, both
// switches drawn as their lights stand, the yard light's switch, and the
// basement light's switch that darkens the basement and takes the player
// back to the corridor.
#include <gtest/gtest.h>

#include <string>

#include "gfx/Gfx.h"
#include "scenes/ch2/EBox.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Works the fuse box from its padlock to its two switches and checks that each light's flag, its
// drawing and the darkness agree. The first tests go through lock and door by clicks; the switch
// tests use EnterOpen, which sets the flags first and enters a box already open. A switch click
// changes its flag at once. Putting the basement out also starts a delayed return to the corridor,
// so those checks run time in two steps to catch the scene before and after the change.
class EBox : public Ch2Test {
protected:
    // All four flags are set before Go because the scene draws the door and both switches from
    // them on entering. Callers choose the lights; lock and door are always out of the way.
    qhAdvCh2_EBox* EnterOpen(int32_t yard, int32_t basement) {
        SetGlobalFlag("ch2_EBox_lock_off", 1);
        SetGlobalFlag("ch2_EBox_opened", 1);
        SetGlobalFlag("ch2_Side_Light_on", yard);
        SetGlobalFlag("ch2_Basement_Light_on", basement);
        return Go<qhAdvCh2_EBox>("EBox");
    }
    // A switch drawn on: its off picture clear, its on picture and lamp shown.
    static bool DrawnOn(qhAdventure* box, const std::string& side) {
        // All three pictures must be fully at their end values. A switch caught in the middle of a
        // fade is neither drawn on nor drawn off, which is why the tests ask both questions.
        return Alpha(box, ("bg_switch_off_" + side).c_str()) == 0 &&
               Alpha(box, ("bg_switch_on_" + side).c_str()) == 0xFF && Alpha(box, ("bg_ind_on_" + side).c_str()) == 0xFF;
    }
    static bool DrawnOff(qhAdventure* box, const std::string& side) {
        return Alpha(box, ("bg_switch_off_" + side).c_str()) == 0xFF &&
               Alpha(box, ("bg_switch_on_" + side).c_str()) == 0 && Alpha(box, ("bg_ind_on_" + side).c_str()) == 0;
    }
    static Model* Darkness() { return Gfx::Instance()->GetCursorNode()->GetChild<Model>("Black_Screen"); }
};

TEST_F(EBox, ThePadlockHintsWithoutTheCrowbarAndBreaksWithIt) {
    Difficulty(1);
    auto* box = Go<qhAdvCh2_EBox>("EBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Visible(box, "bg_lock"));
    EXPECT_TRUE(Visible(box, "bg_close"));
    EXPECT_TRUE(box->OnZoneClick(box->FindNode("zone_lock"), nullptr));
    EXPECT_EQ(box->GetShownText(), "$ID_CH2_EBox_Lock_0");
    // With the padlock on, the door click is refused and its flag stays unset. The same click is
    // accepted below once the lock is broken.
    EXPECT_FALSE(box->OnZoneClick(box->FindNode("zone_door"), nullptr)) << "locked: no row";
    EXPECT_EQ(GetGlobalFlag("ch2_EBox_opened"), -1);

    ASSERT_NE(HoldFromBar(box, "lom"), nullptr);
    Lines("PlaySoundEffect ch2_lom_lock");
    ClickZone(box, "zone_lock");
    EXPECT_EQ(GetGlobalFlag("ch2_EBox_lock_off"), 1);
    EXPECT_EQ(box->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("lom")) << "back on the bar";
    EXPECT_EQ(Lines("PlaySoundEffect ch2_lom_lock").size(), 1u);

    EXPECT_TRUE(box->OnZoneClick(box->FindNode("zone_door"), nullptr));
    EXPECT_EQ(GetGlobalFlag("ch2_EBox_opened"), 1);
    // While the door fades it still covers the switches: they take no
    // click until it is gone.
    Run(0.2f, 0.02f);
    // Sampled 0.2 s after the click with the door still fading, and again at 0.7 s when it is
    // gone. The zones must come between the two, not with the click that opens the door.
    EXPECT_FALSE(Visible(box, "zone_left")) << "the door half faded over it";
    EXPECT_FALSE(Visible(box, "zone_right"));
    Run(0.5f, 0.02f);
    EXPECT_TRUE(Visible(box, "zone_left")) << "the door gone";
    EXPECT_TRUE(Visible(box, "zone_right"));
    // The next visit, once the door has faded: lock and door gone.
    Run(0.3f, 0.02f);
    box = Go<qhAdvCh2_EBox>("EBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Visible(box, "bg_lock"));
    EXPECT_FALSE(Visible(box, "bg_close"));
}

TEST_F(EBox, ClosedItsSwitchesDoNothing) {
    // Only the lock is off; the door's flag is left unset, so the switches are still behind it.
    SetGlobalFlag("ch2_EBox_lock_off", 1);
    auto* box = Go<qhAdvCh2_EBox>("EBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->OnZoneClick(box->FindNode("zone_left"), nullptr));
    EXPECT_FALSE(box->OnZoneClick(box->FindNode("zone_right"), nullptr));
    // A click let through would have turned one of these to 0, as the switch tests show for an
    // open box.
    EXPECT_EQ(GetGlobalFlag("ch2_Side_Light_on"), 1);
    EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 1);
}

TEST_F(EBox, EnteringDrawsBothSwitchesAsTheirLightsStand) {
    // Only 0 means off. The last row has both flags at -1, and both switches must be drawn on.
    const struct {
        int32_t yard, basement;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.yard) + " " + std::to_string(c.basement));
        auto* box = EnterOpen(c.yard, c.basement);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(DrawnOn(box, "left"), c.yard != 0);
        EXPECT_EQ(DrawnOff(box, "left"), c.yard == 0);
        EXPECT_EQ(DrawnOn(box, "right"), c.basement != 0);
        EXPECT_EQ(DrawnOff(box, "right"), c.basement == 0);
        EXPECT_EQ(Visible(box, "bg_Background_01"), c.basement == 0);
        // The darkness follows the basement light alone: in the row {0, 1} the yard is out and
        // there is still no black screen.
        EXPECT_EQ(Darkness() != nullptr, c.basement == 0);
    }
}

TEST_F(EBox, TheLeftSwitchTurnsTheYardLight) {
    auto* box = EnterOpen(1, 1);
    ASSERT_NE(box, nullptr);
    Lines("PlaySoundEffect ch2_rubilnik");
    // The light starts at 1, so three clicks give 0, 1, 0: each one turns the flag over, and each
    // one sounds once.
    for (int32_t expected : {0, 1, 0}) {
        EXPECT_TRUE(box->OnZoneClick(box->FindNode("zone_left"), nullptr));
        EXPECT_EQ(GetGlobalFlag("ch2_Side_Light_on"), expected);
    }
    EXPECT_EQ(Lines("PlaySoundEffect ch2_rubilnik").size(), 3u);
    EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 1);
    EXPECT_EQ(CurrentScene(), "EBox");
}

TEST_F(EBox, TheRightSwitchPutsTheBasementOutAndTakesThePlayerBackToTheCorridor) {
    for (int32_t wire : {-1, 1}) {
        SCOPED_TRACE(wire);
        SetGlobalFlag("ch2_wire_on", wire);
        // Reset on every pass, since the pass before has set it to 1 and the check below would
        // hold without the click doing anything.
        SetGlobalFlag("ch2_BaseWorkshop_HO1_highlight", -1);
        // The clue is put in the state that goes with the wire: 1 with the wire on, which the
        // switch turns into 3, and 0 without it, which must stay 0.
        qhDiary::Instance()->GetState().clues[6] = wire == 1 ? 1 : 0;
        auto* box = EnterOpen(1, 1);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->OnZoneClick(box->FindNode("zone_right"), nullptr));
        EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 0);
        EXPECT_EQ(GetGlobalFlag("ch2_BaseWorkshop_HO1_highlight"), 1);
        EXPECT_TRUE(Visible(box, "bg_Background_01"));
        EXPECT_NE(Darkness(), nullptr);
        EXPECT_EQ(Clue(6), wire == 1 ? 3 : 0);
        // At 0.3 s the player is still at the box; by 1.3 s the corridor has taken over. The box
        // pointer is not used after this.
        Run(0.3f, 0.02f);
        EXPECT_EQ(CurrentScene(), "EBox") << "for half a second";
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), "Corridor1");
    }

    // In the dark the switch brings the light back, and the player stays.
    auto* box = EnterOpen(1, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->OnZoneClick(box->FindNode("zone_right"), nullptr));
    EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 1);
    EXPECT_EQ(Darkness(), nullptr);
    // The wire flag is still 1 and the clue still 3 from the last pass, and switching the light on
    // again must not set the clue back.
    EXPECT_EQ(Clue(6), 3) << "the cable is taped: settled each time";
    // Longer than the 1.3 s in which the other direction left the box, so a return started by
    // mistake would show.
    Run(1.5f, 0.02f);
    EXPECT_EQ(CurrentScene(), "EBox");
}

}  // namespace
}  // namespace ch2test
