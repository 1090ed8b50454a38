// The manor's front (scenes.ch2.ManorFront.*) and its door (scenes.ch2.Door.*):
// the track taken back after the flashback, the way that moves from the door
// to the side once the door was tried, and the door that shows itself ajar
// in the visit of the click only.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Door.h"
#include "scenes/ch2/ManorFront.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Enters the front with the flags set by hand for each row, and plays the door through two visits.
// The two scenes meet in ch2_Door_opened: a click on the door sets it, and the front reads it on
// entry to choose which of its two ways to show.
class ManorFront : public Ch2Test {};
class Door : public Ch2Test {};

TEST_F(ManorFront, TakesTheTrackBackAfterTheFlashbackAndPointsAlongTheSideOnceTheDoorWasTried) {
    const struct {
        int32_t resume;
        int32_t door;
        // The two inputs act apart: resume decides the music, door decides the way. In row {-1, 1}
        // no track is asked for, the way to the door is hidden, the side way shows and
        // ch2_ManorHO1_unloked turns from -1 to 1.
        bool music, side;
    } cases[] = {
        {1, -1, true, false},
        {0, -1, false, false},
        {-1, 1, false, true},
        {1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.resume) + " " + std::to_string(c.door));
        SetGlobalFlag("ch2_resume_music", c.resume);
        SetGlobalFlag("ch2_Door_opened", c.door);
        // Set back for each row; otherwise the last row would find the 1 left by the third and
        // pass without the front having set it.
        SetGlobalFlag("ch2_ManorHO1_unloked", -1);
        MusicAsked();
        auto* front = Go<qhAdvCh2_ManorFront>("ManorFront");
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(!MusicAsked().empty(), c.music);
        // Entry leaves 0 whatever the flag held, -1 included, so the track is not taken back
        // twice.
        EXPECT_EQ(GetGlobalFlag("ch2_resume_music"), 0);
        EXPECT_EQ(Visible(front, "zone_goto_Door"), !c.side);
        EXPECT_EQ(Visible(front, "zone_goto_Side"), c.side);
        EXPECT_EQ(GetGlobalFlag("ch2_ManorHO1_unloked"), c.side ? 1 : -1);
    }
}

TEST_F(Door, ShowsItselfAjarOnceAVisitAndHintsEveryTime) {
    Difficulty(1);
    auto* door = Go<qhAdvCh2_Door>("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(Visible(door, "bg_door"));
    Lines("PlaySoundEffect ch1_door3");
    EXPECT_TRUE(door->OnZoneClick(door->FindNode("zone_door"), nullptr));
    EXPECT_TRUE(Visible(door, "bg_door"));
    EXPECT_EQ(GetGlobalFlag("ch2_Door_opened"), 1);
    EXPECT_EQ(door->GetShownText(), "$ID_CH2_Door_0");
    Run(5.0f, 0.05f);
    EXPECT_TRUE(door->OnZoneClick(door->FindNode("zone_door"), nullptr));
    EXPECT_EQ(door->GetShownText(), "$ID_CH2_Door_1");
    // Nothing emptied the lines between the two clicks, so the 1 covers both: the second click is
    // silent.
    EXPECT_EQ(Lines("PlaySoundEffect ch1_door3").size(), 1u) << "the door is heard once";

    door = Go<qhAdvCh2_Door>("Door");
    ASSERT_NE(door, nullptr);
    // ch2_Door_opened is still 1 here, yet the picture does not follow it.
    EXPECT_FALSE(Visible(door, "bg_door")) << "shut again on the next visit";
    EXPECT_TRUE(door->OnZoneClick(door->FindNode("zone_door"), nullptr));
    EXPECT_TRUE(Visible(door, "bg_door"));
    // The hints, unlike the picture, go on across visits: 0 and 1 in the first, 2 in this one.
    EXPECT_EQ(door->GetShownText(), "$ID_CH2_Door_2");
    // The lines were emptied by the check in the first visit, so this 1 is the new visit's own
    // sound.
    EXPECT_EQ(Lines("PlaySoundEffect ch1_door3").size(), 1u);
}

}  // namespace
}  // namespace ch2test
