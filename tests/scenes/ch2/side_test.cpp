// The manor's side (scenes.ch2.Side.*): the crowbar and the four boards, the
// basement door, the lamp and the ladder, and the doorway that leads down once
// door, lamp and ladder are in, whatever the yard light.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Side.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// These tests put the room in a chosen state through its scene flags and the global yard light,
// then click boards, lamp and doorway and read back flags, clues, pictures, sounds and the current
// scene. The doorway goes through stages in a fixed order: the boards come off, the door opens,
// lamp and ladder go in, and only then does a click lead down. Enter can start at any of these
// stages, so a test need not play the earlier ones. Flags use -1 for absent and 1 for done, and an
// item that was asked for but not found is a record with count 0.
class Side : public Ch2Test {
protected:
    // The side with its scene flags as given (absent when -1) and the yard light.
    qhAdvCh2_Side* Enter(int32_t boardsOut, int32_t doorOpened, int32_t lamp, int32_t stair, int32_t light) {
        // Each flag is written on every call, even as -1, so a case in a loop inherits nothing
        // from the one before. They must be set before Go, since the room is expected to take its
        // state from them on entry.
        SetFlagOf("Side", "m_doski_out", boardsOut);
        SetFlagOf("Side", "m_door_opened", doorOpened);
        SetFlagOf("Side", "m_lamp_on", lamp);
        SetFlagOf("Side", "m_stair_on", stair);
        // The four boards follow boardsOut together, so Enter gives either all boards or none. A
        // half-cleared doorway has to be set up by hand.
        for (int i = 0; i < 4; ++i) SetFlagOf("Side", ("m_doski_" + std::to_string(i)).c_str(), boardsOut);
        SetGlobalFlag("ch2_Side_Light_on", light);
        return Go<qhAdvCh2_Side>("Side");
    }
    // An item with no record gives false, and so does one that is held with a count above 0. Only
    // an item asked for and still missing passes.
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // text is never scanned.
    static bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
    static constexpr const char* kLightPictures[] = {"bg_Lamp_on", "bg_Lightshadow", "bg_lidht1", "bg_lidht2"};
};

TEST_F(Side, ABoardZoneNamesItsBoardOnlyByADigitZeroToThreeAtIndexEleven) {
    // The prefix zone_board_ has eleven characters, so the digit sits at index 11. zone_board_12
    // gives 1 because what follows that digit is ignored, and in xzone_board_1 everything is
    // shifted by one, so index 11 holds an underscore and the result is -1.
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"zone_board_0", 0}, {"zone_board_3", 3},  {"zone_board_12", 1}, {"zone_board_4", -1},
        {"zone_board_", -1}, {"zone_board_x", -1}, {"xzone_board_1", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(qhAdvCh2_Side::BoardIndexOf(c.name), c.index) << c.name;
}

TEST_F(Side, TheCrowbarTakesTheBoardsInAnyOrderAndGoesBackAfterTheFourth) {
    Difficulty(1);
    auto* side = Enter(-1, -1, -1, -1, -1);
    ASSERT_NE(side, nullptr);
    // The flag was passed as absent (-1), so it is entering the room that turned it to 1.
    EXPECT_EQ(GetGlobalFlag("ch2_Side_Light_on"), 1) << "the yard light starts on";
    ASSERT_NE(HoldFromBar(side, "lom"), nullptr);
    // Earlier sound lines are used up here, which lets the loop expect exactly one line after each
    // board.
    Lines("PlaySoundEffect ch2_doski");
    int taken = 0;
    // The mixed order shows that a board is chosen by its zone and not by how many are already
    // gone.
    for (int board : {2, 0, 3, 1}) {
        SCOPED_TRACE(board);
        const std::string zone = "zone_board_" + std::to_string(board);
        ClickZone(side, zone.c_str());
        ++taken;
        EXPECT_FALSE(Visible(side, zone.c_str()));
        EXPECT_EQ(SceneFlag("Side", ("m_doski_" + std::to_string(board)).c_str()), 1);
        EXPECT_EQ(Lines("PlaySoundEffect ch2_doski").size(), 1u);
        // The flag for the whole doorway must stay absent through the first three boards, or the
        // board phase would end early.
        if (taken < 4) {
            ASSERT_NE(side->GetHeldItem(), nullptr) << "the crowbar stays in hand";
            EXPECT_EQ(SceneFlag("Side", "m_doski_out"), -1);
        }
    }
    EXPECT_EQ(SceneFlag("Side", "m_doski_out"), 1);
    EXPECT_EQ(side->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("lom")) << "back on the bar";

    // The next visit, once the last board has faded, keeps them off.
    Run(1.0f, 0.02f);
    side = Go<qhAdvCh2_Side>("Side");
    ASSERT_NE(side, nullptr);
    for (int board = 0; board < 4; ++board) {
        EXPECT_FALSE(Visible(side, ("zone_board_" + std::to_string(board)).c_str()));
        // The pictures have an extra zero in their names: board 2 has the zone zone_board_2 and
        // the picture bg_board_02.
        EXPECT_FALSE(Visible(side, ("bg_board_0" + std::to_string(board)).c_str()));
    }
}

TEST_F(Side, TheCrowbarOverTheDoorwayTakesTheFirstBoardLeftAndElsewhereGoesBack) {
    Difficulty(1);
    // Boards 0 and 2 are out while m_doski_out stays absent, so the room opens in the middle of
    // the board phase.
    SetFlagOf("Side", "m_doski_0", 1);
    SetFlagOf("Side", "m_doski_2", 1);
    auto* side = Go<qhAdvCh2_Side>("Side");
    ASSERT_NE(side, nullptr);
    ASSERT_FALSE(Visible(side, "zone_goto_Corridor1")) << "the hidden doorway still takes the click";
    ASSERT_NE(HoldFromBar(side, "lom"), nullptr);
    ClickZone(side, "zone_goto_Corridor1");
    // The lowest board still in place is taken: 0 is gone, so 1 goes, and 3 stays. One board is
    // left, which is why the crowbar is still in hand.
    EXPECT_EQ(SceneFlag("Side", "m_doski_1"), 1);
    EXPECT_FALSE(Visible(side, "zone_board_1"));
    EXPECT_EQ(SceneFlag("Side", "m_doski_3"), -1);
    ASSERT_NE(side->GetHeldItem(), nullptr);

    // No board under it: nothing changes, the crowbar goes back.
    Lines("PlaySoundEffect ch2_doski");
    ClickZone(side, "zone_lamp");
    EXPECT_EQ(side->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("lom"));
    EXPECT_EQ(SceneFlag("Side", "m_doski_3"), -1);
    EXPECT_EQ(SceneFlag("Side", "m_doski_out"), -1) << "the board phase goes on";
    EXPECT_TRUE(Visible(side, "zone_board_3"));
    EXPECT_TRUE(Lines("PlaySoundEffect ch2_doski").empty());
}

TEST_F(Side, TheBoardsWithoutTheCrowbarHintAndAskForIt) {
    Difficulty(1);
    auto* side = Enter(-1, -1, -1, -1, -1);
    ASSERT_NE(side, nullptr);
    ClickZone(side, "zone_board_1");
    EXPECT_EQ(side->GetShownText(), "$ID_CH2_Side_doski_0");
    EXPECT_TRUE(Needed("lom"));
    EXPECT_EQ(Clue(0), 1);
    EXPECT_EQ(SceneFlag("Side", "m_doski_1"), -1);
}

TEST_F(Side, TheDoorwayOpensThenLeadsDownOnceLampAndLadderAreInWhateverTheLight) {
    Difficulty(1);
    auto* side = Enter(1, -1, -1, -1, 1);
    ASSERT_NE(side, nullptr);
    Lines("PlaySoundEffect ch2_door");
    // With the boards gone, the first click only opens the door, so the scene must still be the
    // side afterwards.
    ClickZone(side, "zone_goto_Corridor1");
    EXPECT_EQ(SceneFlag("Side", "m_door_opened"), 1);
    EXPECT_TRUE(Visible(side, "bg_Basement_open"));
    EXPECT_EQ(Lines("PlaySoundEffect ch2_door").size(), 1u);
    EXPECT_EQ(Clue(0), 3) << "learned and settled";
    EXPECT_EQ(Clue(2), 1);
    EXPECT_EQ(Clue(3), 1);
    EXPECT_EQ(CurrentScene(), "Side");

    // With both missing, the lamp is asked for first. With only the ladder missing, the light
    // decides the hint but not the item. The trailing underscore in each prefix matters: without
    // it, the Stair prefix would also match a StairDark text.
    const struct {
        int32_t lamp, stair, light;
        const char* hint;  // null: the way down
        const char* needed;
    } cases[] = {
        {-1, -1, 1, "$ID_CH2_Side_Dark_", "lamp"},      {-1, -1, 0, "$ID_CH2_Side_Dark_", "lamp"},
        {-1, 1, 1, "$ID_CH2_Side_StairDark_", "lamp"},  {-1, 1, 0, "$ID_CH2_Side_StairDark_", "lamp"},
        {1, -1, 1, "$ID_CH2_Side_Stair_", "stair"},     {1, -1, 0, "$ID_CH2_Side_Dark_", "stair"},
        {1, 1, 1, nullptr, nullptr},                    {1, 1, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lamp) + " " + std::to_string(c.stair) + " " + std::to_string(c.light));
        // Clearing removes the asked-for records of earlier rows. Otherwise Needed could pass on a
        // leftover, and the last two rows would still find the lamp and the ladder wanted.
        Inv()->Clear();
        side = Enter(1, 1, c.lamp, c.stair, c.light);
        ASSERT_NE(side, nullptr);
        EXPECT_TRUE(side->OnZoneClick(side->FindNode("zone_goto_Corridor1"), nullptr));
        if (c.hint) {
            EXPECT_TRUE(StartsWith(side->GetShownText(), c.hint)) << side->GetShownText();
            EXPECT_TRUE(Needed(c.needed));
            Run(1.0f, 0.02f);
            EXPECT_EQ(CurrentScene(), "Side");
        } else {
            EXPECT_EQ(side->GetShownText(), "");
            EXPECT_FALSE(Needed("lamp"));
            EXPECT_FALSE(Needed("stair"));
            Run(1.0f, 0.02f);
            EXPECT_EQ(CurrentScene(), "Corridor1");
        }
    }
}

TEST_F(Side, TheLampLightsOnlyUnderTheYardLightAndTheLadderOpensTheWay) {
    Difficulty(1);
    for (int32_t light : {1, 0}) {
        SCOPED_TRACE(light);
        Inv()->Clear();
        auto* side = Enter(1, 1, -1, -1, light);
        ASSERT_NE(side, nullptr);
        // The door starts open here, so the click that brings this clue to 1 in the doorway test
        // never happens. It is activated by hand before the lamp is expected to settle it at 3.
        qhDiary::Instance()->ActivateClue(2);
        ASSERT_NE(HoldFromBar(side, "lamp"), nullptr);
        Lines("PlaySoundEffect ch2_lamp");
        ClickZone(side, "zone_lamp");
        EXPECT_EQ(side->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has("lamp")) << "used up";
        EXPECT_EQ(SceneFlag("Side", "m_lamp_on"), 1);
        EXPECT_EQ(Clue(2), 3);
        EXPECT_TRUE(Visible(side, "bg_lamp_off"));
        // Placing the lamp counts in both passes: the flag is set and the item used up. With the
        // yard light at 0, the four light pictures stay hidden and no sound plays.
        for (const char* picture : kLightPictures) EXPECT_EQ(Visible(side, picture), light == 1) << picture;
        EXPECT_EQ(Lines("PlaySoundEffect ch2_lamp").size(), light == 1 ? 1u : 0u);

        // Anything else on the doorway stays in hand until the ladder is in.
        ASSERT_NE(HoldFromBar(side, "Key"), nullptr);
        ClickZone(side, "zone_goto_Corridor1");
        EXPECT_NE(side->GetHeldItem(), nullptr);
        EXPECT_EQ(CurrentScene(), "Side");
        // The key is let go and then removed, so that the hand is free for the ladder.
        side->ReleaseHeldItem(true);
        Inv()->RemoveByName("Key");
        Run(0.5f, 0.02f);

        ASSERT_NE(HoldFromBar(side, "stair"), nullptr);
        ClickZone(side, "zone_goto_Corridor1");
        EXPECT_EQ(side->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has("stair"));
        EXPECT_EQ(SceneFlag("Side", "m_stair_on"), 1);
        EXPECT_EQ(Clue(3), 3);
        EXPECT_TRUE(Visible(side, "zone_goto_Corridor1"));
        EXPECT_TRUE(Visible(side, "bg_stair"));
        Run(0.5f, 0.02f);
        // The click before this one only put the ladder in. It takes a second click, with an empty
        // hand, to go down.
        ClickZone(side, "zone_goto_Corridor1");
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), "Corridor1");
    }
}

TEST_F(Side, TheYardLightOffStillLeadsDown) {
    Difficulty(1);
    // The light is passed as absent, which entering turns into 1, so the visit starts with the
    // light pictures showing.
    auto* side = Enter(1, 1, 1, 1, -1);
    ASSERT_NE(side, nullptr);
    for (const char* picture : kLightPictures) EXPECT_TRUE(Visible(side, picture)) << picture;
    ClickZone(side, "zone_goto_Corridor1");
    Run(1.0f, 0.02f);
    ASSERT_EQ(CurrentScene(), "Corridor1");

    // Below, the fuse box's left switch puts the yard light out; back up.
    SetGlobalFlag("ch2_Side_Light_on", 0);
    // Only the general room interface is needed here, so the corridor's own class does not have to
    // be included.
    auto* corridor = dynamic_cast<qhAdventure*>(Current());
    ASSERT_NE(corridor, nullptr);
    ClickZone(corridor, "zone_goto_Side");
    Run(1.0f, 0.02f);
    // Coming back up is a new visit, so the pointer from before the trip must be replaced before
    // it is used.
    side = dynamic_cast<qhAdvCh2_Side*>(Current());
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(Visible(side, "bg_lamp_off"));
    for (const char* picture : kLightPictures) EXPECT_FALSE(Visible(side, picture)) << picture;
    // The bar is emptied first, so the key found at the end can only be the one that was carried
    // through the doorway.
    Inv()->Clear();
    ASSERT_NE(HoldFromBar(side, "Key"), nullptr);
    ClickZone(side, "zone_goto_Corridor1");
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor1") << "a held item does not stop the way down";
    EXPECT_TRUE(Has("Key")) << "nor is it swallowed";
}

}  // namespace
}  // namespace ch2test
