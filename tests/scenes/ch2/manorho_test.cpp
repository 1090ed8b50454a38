// The manor's searches (scenes.ch2.ManorHO.*): the first visit's list of
// twenty without the gloves, its things behind the cupboard's doors and the
// flower asking for their deeds; each door opened once one of its things is
// asked for, and open on a later visit; the flower watered only with a full
// can, the can kept full across visits; the lamp at the end of the first
// search; the second search only after the first and with its unlock,
// counting the gloves down on its one label, and the gloves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "scenes/ch2/ManorHO.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

using Strings = std::vector<std::string>;

// The things behind the upper door, zone_verh. They share that one door, so any one of them on
// show is enough to bring its zone.
const char* const kShelf[] = {"bulb", "spoon", "lemon"};
// Three nodes in the room, but one list entry under the key "glove".
const char* const kGloves[] = {"glove", "glove_1", "glove_2"};

// Gives the tests three ways in. Fresh and FreshWhere start a first visit from cleared flags, with
// a given seed or with a draw that fits a condition; AtStage enters with the stage already set; a
// plain Go keeps the flags and so makes a later visit. The stage runs from 0 (first search)
// through 1 (first done) and 2 (second search) to 3 (all done).
class ManorHO : public Ch2Test {
protected:
    // The first search starts on entry only with ch2_ManorHO1_unloked set, so each test begins
    // with it at 1. Tests that need the locked room set it back themselves.
    void LoadData() override {
        Ch2Test::LoadData();
        SetGlobalFlag("ch2_ManorHO1_unloked", 1);
        Difficulty(1);
    }
    // The searches as before the first visit: the scene gone, its flags cleared.
    void Forget() {
        // The scene goes before its flags are cleared, so the next entry builds a new one from the
        // cleared values.
        LeaveScenes();
        // Stage, deeds and the things' own flags are all cleared to -1. The global unlock and
        // finished flags are left alone; a test sets those before it calls Fresh or AtStage.
        for (const char* name : {"$m_stage", "m_verh_opened", "m_niz_opened", "m_leika_full", "m_flower_on",
                                 "flower", "boots", "bulb", "spoon", "lemon", "glove", "glove_1", "glove_2"})
            SetFlagOf("ManorHO", name, -1);
        for (int i = 1; i <= 15; ++i) SetFlagOf("ManorHO", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    qhAdvCh3_ManorHO* Fresh(uint32_t seed) {
        Forget();
        // Seeded right before the scene is made, so that its draw of the list follows from the
        // seed.
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh3_ManorHO*>(manager_->CreateScene("ManorHO", 2, "", -1));
    }
    qhAdvCh3_ManorHO* FreshWhere(const std::function<bool(qhAdvCh3_ManorHO*)>& wanted) {
        // Fresh serves as the maker and is called with a seed for each try. Callers still check
        // for null before they use the result.
        return FirstDrawWhere<qhAdvCh3_ManorHO>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool AShelfThingOnShow(qhAdvCh3_ManorHO* search) {
        for (const char* key : kShelf)
            if (OnShow(search, key)) return true;
        return false;
    }
    // The scene entered with the first search at the stage given.
    qhAdvCh3_ManorHO* AtStage(int32_t stage) {
        Forget();
        // Has to follow Forget, which would put the stage back to -1.
        SetFlagOf("ManorHO", "$m_stage", stage);
        return Go<qhAdvCh3_ManorHO>("ManorHO");
    }
};

TEST_F(ManorHO, TheFirstVisitListsTwentyWithoutTheGlovesAndAsksForTheDeeds) {
    // Count in how many of the draws each thing was on show, for the check after the loop.
    int flowerShown = 0, bootsShown = 0, shelfShown = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh3_ManorHO* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        // Twenty entries share eight labels, so twelve wait off the list at first. Whether the
        // flower, the boots or a shelf thing is on show therefore changes with the seed.
        ASSERT_EQ(search->GetLabelSlots().size(), 8u);
        for (const auto& slot : search->GetLabelSlots())
            EXPECT_EQ(std::string(slot.Get()->GetName()).rfind("label_ho1_", 0), 0u) << slot.Get()->GetName();
        std::set<std::string> keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        // As many different keys as entries: nothing is listed twice.
        EXPECT_EQ(keys.size(), 20u);
        EXPECT_EQ(keys.count("glove"), 0u);
        // A negative value marks a thing that is not to be found now; found things get one too.
        for (const char* glove : kGloves) EXPECT_LT(ValueOf(search, glove), 0) << glove << " is not to find yet";
        for (const char* key : {"flower", "boots", "bulb", "spoon", "lemon"}) {
            EXPECT_EQ(keys.count(key), 1u) << key;
            EXPECT_TRUE(NeedsAction(search, key)) << key;
        }
        // What the flower's entry points at while its deed is undone: the can, the tap and the
        // bud, in place of the hidden flower.
        EXPECT_EQ(TargetsOf(search, "flower"),
                  (std::set<std::string>{"bg_leika", "bg_kran_default", "bg_flower_buton"}));
        EXPECT_EQ(TargetsOf(search, "boots"), (std::set<std::string>{"zone_niz"}));
        for (const char* key : kShelf) EXPECT_EQ(TargetsOf(search, key), (std::set<std::string>{"zone_verh"})) << key;

        EXPECT_TRUE(Visible(search, "bg_door_verh_close"));
        EXPECT_FALSE(Visible(search, "bg_door_verh_open"));
        EXPECT_TRUE(Visible(search, "bg_door_niz_close"));
        EXPECT_FALSE(Visible(search, "bg_door_niz_open"));
        EXPECT_FALSE(Visible(search, "flower"));
        EXPECT_TRUE(Visible(search, "bg_flower_buton"));
        EXPECT_TRUE(Visible(search, "bg_leika"));
        EXPECT_TRUE(Visible(search, "bg_kran_default"));
        EXPECT_FALSE(Visible(search, "bg_kran_active"));
        EXPECT_FALSE(Visible(search, "zone_kusachki"));
        // The zones come with the entries that ask for them.
        const bool flower = OnShow(search, "flower"), boots = OnShow(search, "boots"),
                   shelf = AShelfThingOnShow(search);
        EXPECT_EQ(Visible(search, "zone_leika"), flower);
        EXPECT_EQ(Visible(search, "zone_flower"), flower);
        EXPECT_EQ(Visible(search, "zone_kolonka"), flower);
        EXPECT_EQ(Visible(search, "zone_niz"), boots);
        EXPECT_EQ(Visible(search, "zone_verh"), shelf);
        flowerShown += flower ? 1 : 0;
        bootsShown += boots ? 1 : 0;
        shelfShown += shelf ? 1 : 0;
    }
    // Each thing must have been on show in some draws and off in others. At 0 or 30 the zone
    // checks above would have tried just one side.
    for (int shown : {flowerShown, bootsShown, shelfShown}) {
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 30);
    }

    // Before the manor is unlocked the room shows without its list.
    SetGlobalFlag("ch2_ManorHO1_unloked", 0);
    // Fresh clears the room's own flags but not the global one, so the unlock set to 0 above still
    // holds on this entry.
    qhAdvCh3_ManorHO* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_FALSE(Visible(search, "zone_verh"));
}

TEST_F(ManorHO, EachDoorOpensOnlyOnceOneOfItsThingsIsAskedForAndStaysOpen) {
    struct Door {
        const char* zone;
        const char* flag;
        const char* open;
        const char* closed;
        const char* sound;
        std::vector<const char*> things;
    };
    // The upper door covers three things and the lower one, but both must follow the same rules,
    // so one loop runs over the pair.
    const Door doors[] = {
        {"zone_verh", "m_verh_opened", "bg_door_verh_open", "bg_door_verh_close", "ch2_door2",
         {"bulb", "spoon", "lemon"}},
        {"zone_niz", "m_niz_opened", "bg_door_niz_open", "bg_door_niz_close", "ch2_door3", {"boots"}},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.zone);
        // One thing on show is enough; the door does not wait for all of its things.
        const auto onShow = [&](qhAdvCh3_ManorHO* s) {
            for (const char* key : door.things)
                if (OnShow(s, key)) return true;
            return false;
        };
        // With none of its things on show the door is only a wrong click.
        qhAdvCh3_ManorHO* search = FreshWhere([&](qhAdvCh3_ManorHO* s) { return !onShow(s); });
        ASSERT_NE(search, nullptr);
        Run(0.6f, 0.02f);
        // Empties the recorded calls, so that the sounds counted next are the click's alone.
        Calls();
        ClickZone(search, door.zone);
        EXPECT_EQ(Played(Calls(), "ho_wrong"), 1u);
        // A flag never set (-1) and one set to 0 both mean a shut door.
        EXPECT_LE(SceneFlag("ManorHO", door.flag), 0);
        EXPECT_FALSE(Visible(search, door.open));

        search = FreshWhere(onShow);
        ASSERT_NE(search, nullptr);
        Run(0.6f, 0.02f);
        Calls();
        ClickZone(search, door.zone);
        const Strings calls = Calls();
        EXPECT_EQ(Played(calls, door.sound), 1u);
        EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
        // The click on a door that is asked for is not charged as a wrong one. The scene is a
        // fresh one, so the wrong click above does not count here.
        EXPECT_EQ(search->GetWrongClicks(), 0.0f);
        EXPECT_EQ(SceneFlag("ManorHO", door.flag), 1);
        EXPECT_TRUE(Visible(search, door.open));
        EXPECT_FALSE(Visible(search, door.zone));
        if (door.zone == std::string("zone_niz")) {
            EXPECT_FALSE(Visible(search, "zone_kusachki"));
        }
        Run(0.6f, 0.02f);  // the doors' fades
        // The closed picture fades out in the visit of the click, hence the check of its alpha; on
        // a later visit it is simply not visible.
        EXPECT_EQ(Alpha(search, door.closed), 0u);
        for (const char* key : door.things) {
            EXPECT_FALSE(NeedsAction(search, key)) << key;
            // Once the door is open its things can be found: value 1 for those on show, 2 for
            // those still waiting for a label. With bulb on show and lemon not, bulb has 1 and
            // lemon 2.
            EXPECT_EQ(ValueOf(search, key), OnShow(search, key) ? 1 : 2) << key;
        }

        // Open it stays: a later visit asks nothing of its things.
        ASSERT_NE(Go<qhAdventure>("Back"), nullptr);
        ASSERT_EQ(CurrentScene(), "Back");
        search = Go<qhAdvCh3_ManorHO>("ManorHO");
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(Visible(search, door.open));
        EXPECT_FALSE(Visible(search, door.closed));
        EXPECT_FALSE(Visible(search, door.zone));
        for (const char* key : door.things) EXPECT_FALSE(NeedsAction(search, key)) << key;
    }
}

TEST_F(ManorHO, TheFlowerOpensWithAFullCanOnly) {
    // The can, the bud and the tap have zones only while the flower is on show, so a draw without
    // it would leave nothing to click.
    qhAdvCh3_ManorHO* search = FreshWhere([](qhAdvCh3_ManorHO* s) { return OnShow(s, "flower"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Without the can the tap and the bud only answer.
    ClickZone(search, "zone_flower");
    EXPECT_EQ(search->GetShownText(), "$ID_CH2_ManorHO_flover_click");
    Run(1.0f, 0.02f);  // the text's popup opens
    ClickZone(search, "zone_kolonka");
    EXPECT_EQ(search->GetShownText(), "$ID_CH2_ManorHO_kran");
    EXPECT_EQ(ValueOf(search, "flower"), 5) << "not findable as a bud";
    Run(1.0f, 0.02f);

    // The empty can waters nothing and stays in hand.
    ClickZone(search, "zone_leika");
    // The can is held as the scene's node bg_leika and not as an inventory item.
    EXPECT_EQ(HeldName(search), "bg_leika");
    ClickZone(search, "zone_flower");
    EXPECT_EQ(search->GetShownText(), "$ID_CH2_ManorHO_empty");
    EXPECT_EQ(HeldName(search), "bg_leika");
    EXPECT_FALSE(search->IsFlowerOn());

    Calls();
    ClickZone(search, "zone_kolonka");
    EXPECT_EQ(Played(Calls(), "ch3_water"), 1u);
    EXPECT_TRUE(search->IsCanFull());
    // Saved at the moment of filling, not when the room is left, and so the can is still full on
    // the next visit.
    EXPECT_EQ(SceneFlag("ManorHO", "m_leika_full"), 1);
    EXPECT_FALSE(Visible(search, "bg_kran_default"));
    EXPECT_EQ(HeldName(search), "bg_leika");

    // Full it stays: the can is put down, the room left, and it waters still.
    ASSERT_NE(Go<qhAdventure>("Back"), nullptr);
    ASSERT_EQ(CurrentScene(), "Back");
    search = Go<qhAdvCh3_ManorHO>("ManorHO");
    ASSERT_NE(search, nullptr);
    // The draw is kept across visits as well; without the flower on show the zones needed below
    // would be missing.
    ASSERT_TRUE(OnShow(search, "flower"));
    EXPECT_TRUE(search->IsCanFull());
    // What is in the hand is not kept: the can is back in its place, though still full.
    EXPECT_EQ(HeldName(search), "");
    EXPECT_TRUE(Visible(search, "bg_leika"));
    EXPECT_TRUE(Visible(search, "zone_flower"));
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_leika");
    ASSERT_EQ(HeldName(search), "bg_leika");
    Calls();
    ClickZone(search, "zone_flower");
    const Strings calls = Calls();
    EXPECT_EQ(Played(calls, "ch2_flower"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_TRUE(search->IsFlowerOn());
    EXPECT_EQ(SceneFlag("ManorHO", "m_flower_on"), 1);
    EXPECT_EQ(HeldName(search), "") << "the can is put away";
    EXPECT_TRUE(Visible(search, "flower"));
    for (const char* zone : {"zone_leika", "zone_flower", "zone_kolonka"}) EXPECT_FALSE(Visible(search, zone)) << zone;
    EXPECT_FALSE(NeedsAction(search, "flower"));
    // Watering takes the value from 5, a bud that cannot be found, to 1, so the flower can now be
    // found like any other thing on show.
    ASSERT_EQ(ValueOf(search, "flower"), 1);
    // Finds the flower through the scene's own call instead of a press on its picture. The value
    // turns negative at once, before the flight to the list has been played.
    search->FindObject(search->FindNode("flower"), false, true);
    EXPECT_LT(ValueOf(search, "flower"), 0);
    Play(2.0f);  // its flight to the list

    // In bloom it stays, and the can is gone.
    ASSERT_NE(Go<qhAdventure>("Back"), nullptr);
    ASSERT_EQ(CurrentScene(), "Back");
    search = Go<qhAdvCh3_ManorHO>("ManorHO");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsFlowerOn());
    EXPECT_FALSE(Visible(search, "bg_leika"));
    EXPECT_FALSE(Visible(search, "bg_flower_buton"));
    EXPECT_FALSE(Visible(search, "zone_leika"));
}

TEST_F(ManorHO, TheFirstSearchDoneGivesTheLampAndGoesBackToTheYard) {
    Forget();
    // With all three deeds done before the entry no thing asks for an action, so FindAll can go
    // through the whole list without opening doors or watering.
    for (const char* deed : {"m_verh_opened", "m_niz_opened", "m_flower_on"}) SetFlagOf("ManorHO", deed, 1);
    qhAdvCh3_ManorHO* search = Go<qhAdvCh3_ManorHO>("ManorHO");
    ASSERT_NE(search, nullptr);
    for (const char* key : {"flower", "boots", "bulb"}) EXPECT_FALSE(NeedsAction(search, key)) << key;
    // Tells whether the scene is still there after FindAll has run its frames; without that check
    // the plain pointer below could point at a scene already gone.
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("lamp"));
    EXPECT_FALSE(Has("Gloves"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch2_ManorHO1_finished"), 1);
    // The end of the first search must not mark the second as done.
    EXPECT_LE(GetGlobalFlag("ch2_ManorHO2_finished"), 0);
    EXPECT_EQ(search->GetStage(), 1);
    // The return is already set when the search ends, but the scene changes later; that is why the
    // state can still be read here before the three seconds run.
    EXPECT_EQ(search->GetReturnScene(), "Back");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Back");
    EXPECT_EQ(SceneFlag("ManorHO", "$m_stage"), 1);
}

TEST_F(ManorHO, TheSecondSearchWaitsForItsUnlockThenCountsTheGlovesDownAndGivesThem) {
    // The unlock does not cut the first search short.
    SetGlobalFlag("ch2_ManorHO2_unloked", 1);
    // A fresh room with both unlocks set: the stage decides, so the first search with its twenty
    // entries comes up and the gloves have no entry.
    qhAdvCh3_ManorHO* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_EQ(EntryOf(search, "glove"), -1);

    // After the first search, without the unlock: nothing to do here.
    SetGlobalFlag("ch2_ManorHO2_unloked", 0);
    search = AtStage(1);
    ASSERT_NE(search, nullptr);
    // The stage stays at 1 and waits; no search, no entries and no hint come up until the unlock
    // is there.
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(search->GetEntries().empty());
    EXPECT_EQ(search->GetShownText(), "");

    SetGlobalFlag("ch2_ManorHO2_unloked", 1);
    search = AtStage(1);
    ASSERT_NE(search, nullptr);
    // Entering at stage 1 with the unlock set moves the stage on to 2, and that starts the second
    // search.
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsListSearchOn());
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].key, "glove");
    ASSERT_EQ(search->GetLabelSlots().size(), 1u);
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_ho2_1");
    EXPECT_EQ(search->GetShownText(), "$ID_CH2_ManorHO_SHint");
    // The number in brackets is how many gloves are still to be found under the one entry.
    EXPECT_EQ(Label("label_ho2_1"), "Gloves (3)");

    ref<qhLevel> alive(search);
    // The label after each find: from 3 down to 2, then 1, and empty after the last, with no "(0)"
    // shown.
    const char* counts[] = {"Gloves (2)", "Gloves (1)", ""};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kGloves[i]);
        ASSERT_TRUE(alive.IsValid());
        // Each glove can be found from the start of the second search; none waits for a label of
        // its own, as further things of the first search do.
        ASSERT_EQ(ValueOf(search, kGloves[i]), 1);
        search->FindObject(search->FindNode(kGloves[i]), false, true);
        // The label is read after the glove's flight has had time to end.
        Play(2.0f);
        EXPECT_EQ(Label("label_ho2_1"), counts[i]);
    }
    // The last find does not end the search in the same moment; its frames are played until the
    // list search is off.
    PlayWhileListSearchOn(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(GetGlobalFlag("ch2_ManorHO2_finished"), 1);
    // The stage goes from 2 to 3 together with the finished flag.
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(search->GetReturnScene(), "Back");
    EXPECT_TRUE(Has("Gloves"));
    EXPECT_FALSE(Has("lamp"));
    EXPECT_EQ(Open("InvInfo"), nullptr) << "from the centre, without a popup";
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Back");

    // Done stays done: a later visit starts nothing and hints nothing.
    search = Go<qhAdvCh3_ManorHO>("ManorHO");
    // ch2_ManorHO2_unloked is still 1 on this entry, so it is stage 3 that keeps the second search
    // from starting again.
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetShownText(), "");
}

}  // namespace
}  // namespace ch2test
