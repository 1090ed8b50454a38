// The storage room searched twice (scenes.ch3.Storage.*): the first visit's
// list with the buried elephant and the wire mesh, never a screwdriver; the
// hole and the mesh explaining themselves until the shovel and the pliers
// are used on them; the toolbox at the end of the first search; the second
// search on the next entry, counting the four screwdrivers on its one label,
// and the screwdriver with the vent's clue settled; each back to the lockers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "scenes/ch3/Storage.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

// Each name is both a scene flag cleared by Forget and an object whose value the tests read. The
// list itself has one entry, "screwdriver", for all four.
const char* const kScrewdrivers[] = {"screwdriver_00", "screwdriver_01", "screwdriver_02", "screwdriver_03"};

// The storage's state lives in scene flags that outlast a visit, so a test wanting another first
// visit goes through Fresh, while a plain Go carries on from where the search stood.
class Storage : public Ch3Test {
protected:
    void LoadData() override {
        Ch3Test::LoadData();
        Difficulty(1);
    }
    // The search as before the first visit: its scene gone, its flags cleared.
    void Forget() {
        // Leaving comes before the clearing, so that nothing a scene might write on its way out
        // can replace the -1s below.
        LeaveScenes();
        // With "$m_stage" back at -1 the next entry reads as stage 0, the first search.
        for (const char* name : {"$m_stage", "m_lopata_off", "m_ticks_off", "elefant", "rabitza", "screwdriver"})
            SetFlagOf("Storage", name, -1);
        for (const char* name : kScrewdrivers) SetFlagOf("Storage", name, -1);
        // The 18 decoys with "elefant" and "rabitza" make 20, the size the first visit's list must
        // have.
        for (int i = 1; i <= 18; ++i) SetFlagOf("Storage", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    // Seeding comes last before the entry, so the draw follows from the seed. Any search pointer
    // from an earlier call is stale afterwards, since Forget leaves that scene.
    qhAdvCh3_Storage* Fresh(uint32_t seed) {
        Forget();
        platform::Srand(seed);
        return Go<qhAdvCh3_Storage>("Storage");
    }
    // Tries fresh first visits until one satisfies the predicate. Callers must check the result
    // for null before using it.
    qhAdvCh3_Storage* FreshWhere(const std::function<bool(qhAdvCh3_Storage*)>& wanted) {
        return FirstDrawWhere<qhAdvCh3_Storage>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    // The tools and the places to use them have visible zones only while their entries are on
    // show, so tests that dig and cut need a draw with both.
    static bool BothOnShow(qhAdvCh3_Storage* search) { return OnShow(search, "elefant") && OnShow(search, "rabitza"); }
};

TEST_F(Storage, TheFirstVisitListsTheElephantAndTheMeshAndNeverAScrewdriver) {
    // Counts the seeds whose draw puts the elephant on show, for the check after the loop.
    int shown = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh3_Storage* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        // EntryOf gives an index, or -1 for a key that is not in the list, so 0 already counts as
        // present.
        EXPECT_GE(EntryOf(search, "elefant"), 0);
        EXPECT_GE(EntryOf(search, "rabitza"), 0);
        EXPECT_EQ(EntryOf(search, "screwdriver"), -1);
        // Searching backwards from position 0 can match only at the start, so npos means the key
        // does not begin with "screwdriver"; "screwdriver_02" would be caught too.
        for (const auto& entry : search->GetEntries()) EXPECT_EQ(entry.key.rfind("screwdriver", 0), std::string::npos);
        for (const char* name : kScrewdrivers) EXPECT_NE(ValueOf(search, name), 1) << name << " findable";
        EXPECT_TRUE(NeedsAction(search, "elefant"));
        EXPECT_TRUE(NeedsAction(search, "rabitza"));
        EXPECT_FALSE(Visible(search, "elefant")) << "buried";
        EXPECT_FALSE(Visible(search, "bg_Hole_open"));
        EXPECT_TRUE(Visible(search, "bg_lopata"));
        EXPECT_TRUE(Visible(search, "bg_Ticks"));
        // The hole's and the mesh's zones come with their entries.
        const bool elephant = OnShow(search, "elefant");
        // Being in the list is not being on show: both entries are among the 20 on each seed, but
        // the zones follow only what is shown now.
        const bool mesh = OnShow(search, "rabitza");
        EXPECT_EQ(search->IsElephantUnlocked(), elephant);
        EXPECT_EQ(Visible(search, "zone_hole_selekt"), elephant);
        EXPECT_EQ(Visible(search, "zone_lopata"), elephant);
        EXPECT_EQ(search->IsMeshUnlocked(), mesh);
        EXPECT_EQ(Visible(search, "zone_rabitsa"), mesh);
        EXPECT_EQ(Visible(search, "zone_ticks"), mesh);
        shown += elephant ? 1 : 0;
    }
    // Strictly between 0 and 20, so the elephant's comparisons above ran with both true and false;
    // a draw that never varied would fail here.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 20);
}

TEST_F(Storage, TheShovelDigsOutTheElephantAndThePliersCutTheMeshFoundAtOnce) {
    qhAdvCh3_Storage* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Bare hands: the hole and the mesh explain themselves.
    ClickZone(search, "zone_hole_selekt");
    EXPECT_EQ(search->GetShownText(), "$ID_CH3_Storage_earth");
    Run(1.0f, 0.02f);
    ClickZone(search, "zone_rabitsa");
    EXPECT_EQ(search->GetShownText(), "$ID_CH3_Storage_reshetka");
    EXPECT_FALSE(search->IsShovelUsed());
    EXPECT_FALSE(search->IsPliersUsed());

    ClickZone(search, "zone_lopata");
    EXPECT_EQ(HeldName(search), "bg_lopata");
    // Calls hands over what was recorded and starts anew, so this drops the earlier calls and the
    // next count covers the digging click alone.
    Calls();
    ClickZone(search, "zone_hole_selekt");
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Played(calls, "ch3_earth"), 1u);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_FALSE(Visible(search, "bg_lopata")) << "used up";
    EXPECT_TRUE(search->IsShovelUsed());
    EXPECT_EQ(SceneFlag("Storage", "m_lopata_off"), 1);
    EXPECT_TRUE(Visible(search, "bg_Hole_open"));
    EXPECT_TRUE(Visible(search, "elefant"));
    EXPECT_FALSE(NeedsAction(search, "elefant"));
    // The shovel only uncovers the elephant, which still has to be found; the mesh below loses its
    // value of 1 with the cutting click itself.
    EXPECT_EQ(ValueOf(search, "elefant"), 1) << "to be found now";
    EXPECT_FALSE(Visible(search, "zone_hole_selekt"));
    EXPECT_FALSE(Visible(search, "zone_lopata"));

    ClickZone(search, "zone_ticks");
    EXPECT_EQ(HeldName(search), "bg_Ticks");
    ClickZone(search, "zone_rabitsa");
    calls = Calls();
    EXPECT_EQ(Played(calls, "ch3_lattice"), 1u);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_FALSE(Visible(search, "bg_Ticks")) << "used up";
    EXPECT_TRUE(search->IsPliersUsed());
    EXPECT_EQ(SceneFlag("Storage", "m_ticks_off"), 1);
    EXPECT_NE(ValueOf(search, "rabitza"), 1) << "found at once";
    EXPECT_FALSE(Visible(search, "zone_rabitsa"));
    EXPECT_FALSE(Visible(search, "zone_ticks"));

    Play(2.0f);
    // Dug and cut they stay: the next visit shows the open hole, the elephant
    // and neither tool, and asks for no deed.
    ASSERT_NE(Go<qhAdventure>("Lockers"), nullptr);
    // Entered with Go and not Fresh, so the flags set by the two deeds are kept and decide what is
    // visible.
    search = Go<qhAdvCh3_Storage>("Storage");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(Visible(search, "bg_Hole_open"));
    EXPECT_TRUE(Visible(search, "elefant"));
    EXPECT_FALSE(Visible(search, "bg_lopata"));
    EXPECT_FALSE(Visible(search, "bg_Ticks"));
    EXPECT_FALSE(NeedsAction(search, "elefant"));
    // False though the elephant is visible: this goes with the hole's zone, which has nothing left
    // to offer once the digging is done.
    EXPECT_FALSE(search->IsElephantUnlocked());
}

TEST_F(Storage, TheFirstSearchGivesTheToolboxAndTheNextEntryCountsTheScrewdriversForTheScrewDriver) {
    qhAdvCh3_Storage* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_lopata");
    ClickZone(search, "zone_hole_selekt");
    ClickZone(search, "zone_ticks");
    ClickZone(search, "zone_rabitsa");
    // The reference tells whether the scene outlived FindAll; without that check the raw pointer
    // could be read after the scene is gone.
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("Toolbox"));
    EXPECT_FALSE(Has("Screw-driver"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch3_Storage_HO1_Finished"), 1);
    EXPECT_LE(GetGlobalFlag("ch3_Storage_HO2_Finished"), 0);
    // The stage runs 0 in the first search, 1 once it is finished, 2 in the second and 3 when that
    // is finished too.
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Lockers");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Lockers");

    // The next entry starts the second search, with no other condition.
    search = Go<qhAdvCh3_Storage>("Storage");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsListSearchOn());
    // Four objects share this one entry and label, so the number left stands in the label's text,
    // "Screwdrivers (4)" at the start.
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].key, "screwdriver");
    ASSERT_EQ(search->GetLabelSlots().size(), 1u);
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_ho2_1");
    EXPECT_EQ(search->GetShownText(), "$ID_CH3_StorageHO_SHint");
    EXPECT_EQ(Label("label_ho2_1"), "Screwdrivers (4)");
    for (const char* name : kScrewdrivers) EXPECT_EQ(ValueOf(search, name), 1) << name;

    // Pointed at the new scene, as the old reference still follows the search that was left for
    // the lockers.
    alive = ref<qhLevel>(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("Screw-driver"));
    EXPECT_EQ(GetGlobalFlag("ch3_Storage_HO2_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(Clue(6), 2) << "the vent's clue settled without being opened here";
    EXPECT_EQ(search->GetReturnScene(), "Lockers");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Lockers");

    // Done stays done.
    search = Go<qhAdvCh3_Storage>("Storage");
    ASSERT_NE(search, nullptr);
    // Entry moves the stage on from 1 to 2 but leaves 3 alone, so a finished storage starts no
    // third search.
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
}

}  // namespace
}  // namespace ch3test
