// The elevator's fires (scenes.ch7.Elevator.*): the bottle, the
// extinguisher and bare hands on each state of the three fires, also where
// the lamp parts lie in the last one; what the entry shows of the fires, the
// parts and the way to the box; the bottle's second part shared with the
// entrance through its flag; and the won wiring ending the chapter with the
// talisman movie.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "scenes/ch7/Elevator.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

// How many fires are out: none, the first, the first two, all three.
enum Fires { kBurning = 0, kFirstOut = 1, kSecondOut = 2, kAllOut = 3 };

class Elevator : public Ch7Test {
protected:
    qhAdvCh7_Elevator* Enter(Fires out, bool lampsOn = false) {
        LeaveScenes();
        Run(0.1f, 0.05f);
        SetGlobalFlag("ch7_fire1_off", out >= kFirstOut ? 1 : -1);
        SetFlagOf("Elevator", "m_fire2_off", out >= kSecondOut ? 1 : -1);
        SetGlobalFlag("ch7_fire2_off", out >= kAllOut ? 1 : -1);
        SetGlobalFlag("ch7_lamps_on", lampsOn ? 1 : -1);
        return Go<qhAdvCh7_Elevator>("Elevator");
    }
    // The item taken from the bar and used on the fire (or on its zone).
    bool UseOnFire(qhAdvCh7_Elevator* scene, const char* item, const char* zone = "zone_fire") {
        TransformNode* held = HoldFromBar(scene, item);
        EXPECT_NE(held, nullptr) << item;
        Calls();
        return held && scene->OnZoneClick(scene->FindNode(zone), held);
    }
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
};

TEST_F(Elevator, EachItemOnEachFireState) {
    const struct {
        Fires before;
        const char* item;  // used on the fire, or null for bare hands
        bool handled;
        Fires after;
        const char* held;   // in hand afterwards
        const char* sound;  // played, or null
        const char* text;   // shown, or empty
        const char* need;   // the silhouette added, or null
    } cases[] = {
        {kBurning, "ch7_bottle", true, kFirstOut, "", "ch7_fire_water", "", nullptr},
        {kBurning, "ch7_fire_extinguisher", false, kBurning, "ch7_fire_extinguisher", nullptr, "", nullptr},
        {kBurning, nullptr, true, kBurning, "", nullptr, "$ID_CH7_Elevator_Fire1_0", "ch7_bottle"},
        {kFirstOut, "ch7_bottle", false, kFirstOut, "ch7_bottle", nullptr, "", nullptr},
        {kFirstOut, "ch7_fire_extinguisher", true, kSecondOut, "ch7_fire_extinguisher", "ch7_fire_extinguisher", "",
         nullptr},
        {kFirstOut, nullptr, true, kFirstOut, "", nullptr, "$ID_CH7_Elevator_Fire2_0", "ch7_fire_extinguisher"},
        {kSecondOut, "ch7_bottle", false, kSecondOut, "ch7_bottle", nullptr, "", nullptr},
        {kSecondOut, "ch7_fire_extinguisher", true, kAllOut, "", "ch7_fire_extinguisher", "", nullptr},
        {kSecondOut, nullptr, false, kSecondOut, "", nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + (c.item ? c.item : "nothing"));
        Inv()->Clear();
        auto* scene = Enter(c.before);
        ASSERT_NE(scene, nullptr);
        Calls();
        const bool handled = c.item ? UseOnFire(scene, c.item) : Click(scene, "zone_fire");
        EXPECT_EQ(handled, c.handled);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(scene->IsFire1Out(), c.after >= kFirstOut);
        EXPECT_EQ(scene->IsSecondFireOut(), c.after >= kSecondOut);
        EXPECT_EQ(scene->IsFire2Out(), c.after >= kAllOut);
        EXPECT_EQ(GetGlobalFlag("ch7_fire1_off") > 0, c.after >= kFirstOut);
        EXPECT_EQ(SceneFlag("Elevator", "m_fire2_off") > 0, c.after >= kSecondOut);
        EXPECT_EQ(GetGlobalFlag("ch7_fire2_off") > 0, c.after >= kAllOut);
        // A refused item stays in hand until the click's end puts it back.
        EXPECT_EQ(HeldName(scene), c.held);
        if (c.sound) { EXPECT_EQ(Played(calls, c.sound), 1u); }
        EXPECT_EQ(scene->GetShownText(), c.text);
        if (c.need) { EXPECT_TRUE(Needed(c.need)) << c.need; }
        if (c.after != c.before) {
            EXPECT_TRUE(scene->IsInputLocked());
            EXPECT_NEAR(scene->GetUnlockCountdown(), 1.0f, 0.01f);
        }
        if (c.item && std::string(c.item) == "ch7_bottle" && c.handled) {
            EXPECT_FALSE(Has("ch7_bottle")) << "used up";
            EXPECT_EQ(ValueOf(scene, "item_ch7_fire_extinguisher"), 1) << "clickable now";
        }
    }
}

TEST_F(Elevator, TheLastFireOpensTheWayToTheBoxAndSettlesTheFiresClues) {
    auto* scene = Enter(kSecondOut);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Looping(scene, "ch7_fire"));
    EXPECT_FALSE(Visible(scene, "zone_goto_Box"));
    EXPECT_EQ(Clue(2), kOpen);
    ASSERT_TRUE(UseOnFire(scene, "ch7_fire_extinguisher"));
    EXPECT_FALSE(Has("ch7_fire_extinguisher")) << "used up on the last fire";
    EXPECT_FALSE(Visible(scene, "zone_fire"));
    EXPECT_FALSE(Visible(scene, "zone_parts"));
    EXPECT_TRUE(Visible(scene, "zone_goto_Box"));
    EXPECT_NE(HighlightOf(scene, "zone_goto_Box"), nullptr);
    EXPECT_FALSE(Looping(scene, "ch7_fire"));
    EXPECT_EQ(Clue(0), kSettled);
    EXPECT_EQ(Clue(2), kSettled);
    EXPECT_EQ(Clue(3), kOpen);
    Run(1.2f, 0.02f);

    // The way's highlight goes for good when it is taken.
    ASSERT_TRUE(Click(scene, "zone_goto_Box"));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Box");
    scene = Go<qhAdvCh7_Elevator>("Elevator");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "zone_goto_Box"));
    EXPECT_EQ(HighlightOf(scene, "zone_goto_Box"), nullptr);
}

TEST_F(Elevator, TheEntryShowsTheFiresThePartsAndTheWays) {
    const struct {
        Fires out;
        bool lampsOn;
    } cases[] = {{kBurning, false}, {kFirstOut, false}, {kSecondOut, true}, {kAllOut, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.out) + (c.lampsOn ? " lamps on" : " lamps off"));
        auto* scene = Enter(c.out, c.lampsOn);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Visible(scene, "bg_fire1"), c.out < kFirstOut);
        EXPECT_EQ(Visible(scene, "bg_fire2"), c.out < kSecondOut);
        EXPECT_EQ(Visible(scene, "bg_fire3"), c.out < kAllOut);
        EXPECT_EQ(Visible(scene, "zone_extinguisher"), c.out < kFirstOut);
        EXPECT_EQ(Visible(scene, "zone_corridor"), c.out >= kSecondOut);
        EXPECT_EQ(Visible(scene, "zone_fire"), c.out < kAllOut);
        EXPECT_EQ(Visible(scene, "zone_parts"), c.out < kAllOut);
        EXPECT_EQ(Visible(scene, "zone_goto_Box"), c.out >= kAllOut);
        EXPECT_EQ(Looping(scene, "ch7_fire"), c.out < kAllOut);
        EXPECT_TRUE(Visible(scene, "bg_close box"));
        // Behind the first fire the extinguisher is seen but not taken.
        EXPECT_EQ(ValueOf(scene, "item_ch7_fire_extinguisher"), c.out < kFirstOut ? -1 : 1);
        EXPECT_EQ(HighlightOf(scene, "item_ch7_fire_extinguisher") != nullptr, c.out >= kFirstOut);
        for (const char* part : {"item_ch7_lamp_index4_5", "item_ch7_lamp_index5_5"}) {
            EXPECT_EQ(ValueOf(scene, part), c.lampsOn ? 1 : -1) << part;
            EXPECT_EQ(HighlightOf(scene, part) != nullptr, c.lampsOn) << part;
        }
        EXPECT_EQ(HighlightOf(scene, "item_ch7_bottle_index2_5"), nullptr);
    }
    SetGlobalFlag("ch7_Box_opened", 1);
    auto* scene = Enter(kAllOut, true);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(Visible(scene, "bg_close box"));
}

TEST_F(Elevator, LooksAtTheCorridorTheExtinguisherTheLiftAndThePartsInTheFire) {
    const struct {
        Fires out;
        const char* zone;
        bool handled;
        const char* text;
    } cases[] = {
        {kBurning, "zone_extinguisher", true, "$ID_CH7_Elevator_Extinguisher_0"},
        {kFirstOut, "zone_extinguisher", false, ""},
        {kBurning, "zone_lift", true, "$ID_CH7_Elevator_LiftFire_0"},
        {kAllOut, "zone_lift", true, "$ID_CH7_Elevator_Lift_0"},
        {kSecondOut, "zone_corridor", true, "$ID_CH7_Elevator_Fire2_0"},
        {kAllOut, "zone_corridor", true, "$ID_CH7_Elevator_Corridor_0"},
        // The lamp parts lie in the last fire: until it is out a tap on them
        // says it is in the way (the next tap its next line), whichever fire
        // still burns.
        {kBurning, "zone_parts", true, "$ID_CH7_Elevator_Parts_0"},
        {kSecondOut, "zone_parts", true, "$ID_CH7_Elevator_Parts_1"},
        {kAllOut, "zone_parts", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.out));
        auto* scene = Enter(c.out);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Click(scene, c.zone), c.handled);
        EXPECT_EQ(scene->GetShownText(), c.text);
    }
}

// Where the lamp parts lie the flames burn too: the bottle and the
// extinguisher used there put out the fire that burns first, and the last
// one out hides the parts' zone with the fire's.
TEST_F(Elevator, WhatIsUsedOnThePartsGoesOnTheFire) {
    const struct {
        Fires before;
        const char* item;
        bool handled;
        Fires after;
    } cases[] = {
        {kBurning, "ch7_bottle", true, kFirstOut},
        {kBurning, "ch7_fire_extinguisher", false, kBurning},
        {kFirstOut, "ch7_fire_extinguisher", true, kSecondOut},
        {kSecondOut, "ch7_fire_extinguisher", true, kAllOut},
        {kAllOut, "ch7_fire_extinguisher", false, kAllOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + c.item);
        Inv()->Clear();
        auto* scene = Enter(c.before);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(UseOnFire(scene, c.item, "zone_parts"), c.handled);
        EXPECT_EQ(scene->IsFire1Out(), c.after >= kFirstOut);
        EXPECT_EQ(scene->IsSecondFireOut(), c.after >= kSecondOut);
        EXPECT_EQ(scene->IsFire2Out(), c.after >= kAllOut);
        EXPECT_EQ(Visible(scene, "zone_fire"), c.after < kAllOut);
        EXPECT_EQ(Visible(scene, "zone_parts"), c.after < kAllOut);
        EXPECT_EQ(scene->GetShownText(), "");
    }
}

TEST_F(Elevator, TheBottlesSecondPartTakenHereOrAtTheEntranceIsGoneFromBoth) {
    auto* scene = Enter(kBurning);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "item_ch7_bottle_index2_5"));
    ASSERT_TRUE(scene->PickUpItem(scene->FindNode("item_ch7_bottle_index2_5")));
    EXPECT_EQ(GetGlobalFlag("ch7_bottle2_finded"), 1) << "the entrance hides its own by this";
    ASSERT_TRUE(scene->PickUpItem(scene->FindNode("item_ch7_fire_extinguisher")));
    EXPECT_EQ(GetGlobalFlag("ch7_fire_extinguisher_finded"), 1);
    Run(3.0f, 0.05f);
    EXPECT_TRUE(Has("ch7_bottle"));

    // Taken at the entrance instead: the flag alone hides this one.
    LeaveScenes();
    Run(0.1f, 0.05f);
    SetFlagOf("Elevator", "item_ch7_bottle_index2_5", -1);
    SetGlobalFlag("ch7_bottle2_finded", 1);
    scene = Go<qhAdvCh7_Elevator>("Elevator");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(Visible(scene, "item_ch7_bottle_index2_5"));
    LeaveScenes();
    Run(0.1f, 0.05f);
    SetFlagOf("Elevator", "item_ch7_bottle_index2_5", -1);
    SetGlobalFlag("ch7_bottle2_finded", -1);
    scene = Go<qhAdvCh7_Elevator>("Elevator");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "item_ch7_bottle_index2_5"));
}

TEST_F(Elevator, TheWonWiringEndsTheChapterWithTheTalismanASecondLater) {
    ASSERT_NE(Enter(kBurning), nullptr);
    LeaveScenes();
    Run(0.1f, 0.05f);
    SetGlobalFlag("ch7_Lamps_finished", 1);
    const std::string before = Location();
    // Whatever the fires: here they still burn. Frames up to the entry.
    manager_->StartAdventure("Elevator", 7, true);
    qhAdvCh7_Elevator* scene = nullptr;
    for (int frame = 0; frame < 100 && !scene; ++frame) {
        Run(0.02f, 0.02f);
        scene = dynamic_cast<qhAdvCh7_Elevator*>(Current());
    }
    ASSERT_NE(scene, nullptr);
    EXPECT_NEAR(manager_->GetInputBlockTimer(), 1.5f, 0.05f);
    EXPECT_TRUE(scene->IsInputLocked());
    EXPECT_NEAR(scene->GetUnlockCountdown(), 1.5f, 0.05f);

    Run(0.9f, 0.02f);
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_EQ(Location(), before);
    Run(0.12f, 0.02f);
    EXPECT_EQ(FadeCommand(), "StartMovie Main_talisman 7 skip");
    EXPECT_LE(manager_->GetInputBlockTimer(), 0.0f) << "released for the movie";
    EXPECT_EQ(Location(), "Cell/6");
}

}  // namespace
}  // namespace ch7test
