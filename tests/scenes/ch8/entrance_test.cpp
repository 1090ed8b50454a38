// Chapter 8's entrance (scenes.ch8.Entrance.*): the first visit's track and
// text, the locked door's clue and the first canteen search opened on every
// entry; what each place of the key shows (the close-up's zone renamed the
// lock once the key is out, on every refresh); the bare-handed clicks and
// the items at the gap, the grate and the lock by the key's place; the
// door opening.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch8/Entrance.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

// Tests put the entrance into a chosen state through saved flags and then enter it, so each row of
// a table starts from a known place of the key. The key's flag reads -1 while it sticks in the
// lock, 0 once it lies behind the grate and 1 when the rake has pulled it out.
class Entrance : public Ch8Test {
protected:
    // The entrance with the key at its place and the door as told.
    qhAdvCh8_Entrance* Enter(int32_t key = -1, bool doorOpened = false) {
        // Both flags are written before Go, so the scene finds them on entry. The defaults also
        // overwrite what an earlier entry saved: a plain Enter() locks the door again and puts the
        // key back in the lock.
        SetGlobalFlag("ch8_key_pulled", key);
        SetFlagOf("Entrance", "m_door_opened", doorOpened ? 1 : -1);
        return Go<qhAdvCh8_Entrance>("Entrance");
    }
    // The name the close-up's zone has now ("" without one).
    static std::string DoorZoneName(qhAdventure* scene) {
        // The zone is one node under two possible names, so the close-up's name is tried first and
        // the lock's second. A null from both gives the empty string instead of a crash.
        PanelControl* zone = scene->FindNode("zone_gomini_EntranceDoor");
        if (!zone) zone = scene->FindNode("zone_Lock");
        return zone ? zone->GetName() : "";
    }
};

// Two entries in one test tell what happens once from what happens each time: track and text
// belong to the first, while the canteen's flag is written by both.
TEST_F(Entrance, TheFirstVisitStartsTheTrackAndEveryVisitOpensTheDoorsClueAndTheCanteenSearch) {
    // The result is thrown away, so that a track asked for before the entry does not count as the
    // entrance's own.
    MusicAsked();
    auto* entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_FALSE(MusicAsked().empty());
    EXPECT_EQ(entrance->GetShownText(), "$ID_CH8_Ent_Start");
    EXPECT_EQ(entrance->GetStage(), 0);
    EXPECT_EQ(Clue(ch8::kClueDoorLocked), kOpen);
    EXPECT_EQ(GetGlobalFlag("ch8_CaninaHO1_unloked"), 1);

    // Without this reset the 1 left by the first entry would satisfy the last check even if the
    // second entry wrote nothing.
    SetGlobalFlag("ch8_CaninaHO1_unloked", -1);
    entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(MusicAsked().empty()) << "only the first visit";
    EXPECT_EQ(entrance->GetShownText(), "");
    EXPECT_EQ(GetGlobalFlag("ch8_CaninaHO1_unloked"), 1) << "every entry";
}

// The highlight follows the next useful step: the close-up while the key is in the lock, the grate
// at 0, neither at 1. With the door opened the zone goes by its first name again but is hidden,
// and the way to the secret room shows in its place.
TEST_F(Entrance, TheKeysPlaceDecidesTheDoorZoneTheWayAndTheHighlight) {
    const struct {
        int32_t key;
        bool door;
        const char* zoneName;
        bool zoneShown, secretWay;
        const char* highlighted;  // null: neither the door zone nor the grate
    } cases[] = {
        {-1, false, "zone_gomini_EntranceDoor", true, false, "zone_gomini_EntranceDoor"},
        {0, false, "zone_Lock", true, false, "zone_reshetka"},
        {1, false, "zone_Lock", true, false, nullptr},
        {1, true, "zone_gomini_EntranceDoor", false, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.door ? " open" : " locked"));
        auto* entrance = Enter(c.key, c.door);
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->GetKeyState(), c.key);
        EXPECT_EQ(entrance->IsDoorOpened(), c.door);
        EXPECT_EQ(DoorZoneName(entrance), c.zoneName);
        EXPECT_EQ(Visible(entrance, c.zoneName), c.zoneShown);
        // The value is looked up by the lock's name, so it is checked just in the rows where the
        // zone carries that name.
        if (std::string(c.zoneName) == "zone_Lock") { EXPECT_EQ(ValueOf(entrance, "zone_Lock"), 1); }
        EXPECT_EQ(Visible(entrance, "zone_goto_Secret"), c.secretWay);
        EXPECT_EQ(Visible(entrance, "bg_door open"), c.door);
        // Both sides are booleans: a highlight exists exactly when the table names this zone. The
        // null test comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(HighlightOf(entrance, c.zoneName) != nullptr,
                  c.highlighted && std::string(c.highlighted) == c.zoneName);
        EXPECT_EQ(HighlightOf(entrance, "zone_reshetka") != nullptr,
                  c.highlighted && std::string(c.highlighted) == "zone_reshetka");
    }
}

// Here the key's place changes while the entrance is already standing, unlike the table above,
// where each state is entered afresh.
TEST_F(Entrance, TheCloseupClosedRenamesItsZoneTheLockAndItCannotBeOpenedAgain) {
    auto* entrance = Enter(-1);
    ASSERT_NE(entrance, nullptr);
    SetGlobalFlag("ch8_key_pulled", 0);  // what the close-up did
    // The resume makes the scene read the flag again; the renaming and the moved highlight are
    // expected at once, with no frames run in between.
    entrance->OnResume();
    EXPECT_EQ(DoorZoneName(entrance), "zone_Lock");
    EXPECT_EQ(HighlightOf(entrance, "zone_Lock"), nullptr) << "the close-up's highlight went";
    EXPECT_NE(HighlightOf(entrance, "zone_reshetka"), nullptr);
    RecordCommands();
    EXPECT_TRUE(Click(entrance, "zone_Lock")) << "asks for the key";
    // A second of frames gives a close-up time to start, so that the missing command and the
    // unchanged scene mean something.
    Run(1.0f, 0.02f);
    EXPECT_FALSE(Started("StartMiniAdventure EntranceDoor 8"));
    EXPECT_EQ(CurrentScene(), "Entrance");
}

// The gap has one text for each place of the key, Gap1 to Gap3 for -1, 0 and 1. The grate asks for
// the rake at 0 alone, and the lock for the key at 0 alone. Once the door is open, the gap and the
// grate no longer handle the click.
TEST_F(Entrance, BareHandsAtTheGapTheGrateAndTheLockByTheKeysPlace) {
    const struct {
        int32_t key;
        bool door;
        const char* zone;
        bool handled;
        const char* text;  // shown, or empty
        const char* need;  // the silhouette added, or null
    } cases[] = {
        {-1, false, "zone_hole", true, "$ID_CH8_Ent_Gap1", nullptr},
        {0, false, "zone_hole", true, "$ID_CH8_Ent_Gap2", nullptr},
        {1, false, "zone_hole", true, "$ID_CH8_Ent_Gap3", nullptr},
        {1, true, "zone_hole", false, "", nullptr},
        {-1, false, "zone_reshetka", true, "$ID_CH8_Ent_Ventilation_0", nullptr},
        {0, false, "zone_reshetka", true, "$ID_CH8_Ent_VentilationKey", "ch8_rake"},
        {1, false, "zone_reshetka", true, "$ID_CH8_Ent_VentilationEmpty", nullptr},
        {1, true, "zone_reshetka", false, "", nullptr},
        {0, false, "zone_Lock", true, "", "ch8_key"},
        {1, false, "zone_Lock", false, "", nullptr},
    };
    // With the stage already at 0 the entry counts as a later one, so a row that expects an empty
    // text is not met by the start text.
    SetFlagOf("Entrance", "$m_stage", 0);  // no first visit's text in the way
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.door ? " open " : " locked ") + c.zone);
        Run(1.0f, 0.05f);  // the last case's silhouette has arrived: the way is free
        // An emptied bar keeps items and silhouettes of the previous row out of this one.
        Inv()->Clear();
        auto* entrance = Enter(c.key, c.door);
        ASSERT_NE(entrance, nullptr);
        ASSERT_EQ(entrance->GetKeyState(), c.key);
        EXPECT_EQ(Click(entrance, c.zone), c.handled);
        EXPECT_EQ(entrance->GetShownText(), c.text);
        // Both items are checked in each row, so a wrong silhouette fails as well as a missing
        // one: for the grate at 0 the rake must be needed and the key must not.
        for (const char* item : {"ch8_rake", "ch8_key"})
            EXPECT_EQ(Needed(item), c.need && std::string(c.need) == item) << item;
        EXPECT_EQ(GetGlobalFlag("ch8_key_pulled"), c.key) << "nothing changes";
    }
}

// The first row is the one that works; each of the others changes one thing in it: the key's
// place, the item or the zone. That shows all three conditions are needed together.
TEST_F(Entrance, TheRakePullsTheKeyOutOfTheGrateOnlyOnceTheKeyLiesThere) {
    const struct {
        int32_t key;
        const char* item;
        const char* zone;
        bool handled;
        const char* text;  // what the refusal says; empty: the game's general line is left to the engine
    } cases[] = {
        {0, "ch8_rake", "zone_reshetka", true, ""},
        {-1, "ch8_rake", "zone_reshetka", false, "$ID_CH8_Ent_RakeNothing"},
        {0, "ch8_stone", "zone_reshetka", false, ""},
        {0, "ch8_rake", "zone_hole", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.item + " on " + c.zone);
        Inv()->Clear();
        auto* entrance = Enter(c.key);
        ASSERT_NE(entrance, nullptr);
        TransformNode* held = HoldFromBar(entrance, c.item);
        ASSERT_NE(held, nullptr);
        // Calls made while entering and taking the item are dropped here, so the sound counted
        // below comes from the click.
        Calls();
        EXPECT_EQ(entrance->OnZoneClick(entrance->FindNode(c.zone), held), c.handled);
        // A refusal's text is read before any frames run. The handled row is left out, since its
        // text column is not an expectation.
        if (!c.handled) EXPECT_EQ(entrance->GetShownText(), c.text);
        Run(1.0f, 0.02f);
        // The calls are collected after the second of frames, so a sound played during the item's
        // way to the bar is counted too.
        const std::vector<std::string> calls = Calls();
        // A handled click takes the key from 0 to 1, in the scene and in the saved flag; a refused
        // one leaves both at the row's starting value.
        EXPECT_EQ(entrance->GetKeyState(), c.handled ? 1 : c.key);
        EXPECT_EQ(GetGlobalFlag("ch8_key_pulled"), c.handled ? 1 : c.key);
        EXPECT_EQ(Has("ch8_key"), c.handled);
        EXPECT_EQ(Has(c.item), !c.handled) << "the rake is used up, a refused item put back";
        EXPECT_EQ(Played(calls, "finditem"), c.handled ? 1u : 0u);
        // After the rake the next step is the lock, so the highlight moves there from the grate.
        if (c.handled) {
            EXPECT_EQ(HighlightOf(entrance, "zone_reshetka"), nullptr);
            EXPECT_NE(HighlightOf(entrance, "zone_Lock"), nullptr);
        }
    }
}

// The key's flag is set to 1 directly and the key is put in hand by the helper, so neither the
// close-up nor the rake has run before the door is opened.
TEST_F(Entrance, TheKeyOpensTheDoorToTheSecretRoom) {
    auto* entrance = Enter(1);
    ASSERT_NE(entrance, nullptr);
    TransformNode* key = HoldFromBar(entrance, "ch8_key");
    ASSERT_NE(key, nullptr);
    Calls();
    EXPECT_TRUE(entrance->OnZoneClick(entrance->FindNode("zone_Lock"), key));
    // The key needs these frames to leave the bar before it can be checked as used up.
    Run(1.0f, 0.02f);
    EXPECT_EQ(Played(Calls(), "ch1_door3"), 1u);
    EXPECT_TRUE(entrance->IsDoorOpened());
    EXPECT_EQ(SceneFlag("Entrance", "m_door_opened"), 1);
    EXPECT_FALSE(Has("ch8_key")) << "used up";
    EXPECT_FALSE(Visible(entrance, "zone_Lock"));
    EXPECT_TRUE(Visible(entrance, "zone_goto_Secret"));
    EXPECT_TRUE(Visible(entrance, "bg_door open"));
    // The opened door also unlocks the first search of the reliquary, which that scene reads from
    // this global flag.
    EXPECT_EQ(GetGlobalFlag("ch8_ReliquaireHO1_unloked"), 1);
    EXPECT_EQ(Clue(ch8::kClueDoorLocked), kSettled);
    // Nothing in this test opened this clue, because the knife and the rake were skipped; opening
    // the door must settle it even so.
    EXPECT_EQ(Clue(ch8::kClueKeyBehindGrate), kSettled) << "settled, opened first";
    EXPECT_EQ(HighlightOf(entrance, "zone_Lock"), nullptr);

    // The opened door stays open, and the way leads into the secret room.
    entrance = Go<qhAdvCh8_Entrance>("Entrance");
    // This entry goes through Go and not Enter(), whose default would write m_door_opened back to
    // -1 and hide what the scene saved.
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->IsDoorOpened());
    EXPECT_TRUE(Visible(entrance, "zone_goto_Secret"));
    EXPECT_TRUE(entrance->OnZoneClick(entrance->FindNode("zone_goto_Secret"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Secret");
}

}  // namespace
}  // namespace ch8test
