// The attic's search (scenes.ch4.AtticHO.*): the first visit's list of
// twenty with the magnet, the bottle and the towel, the bottle and the towel
// asking for their deeds; the box's lid lifted once the towel is asked for;
// the corkscrew uncorking the bottle, which is found at once and silently;
// leaving mid-search and coming back asks again for what is still closed;
// the end gives the magnet and goes back to the stairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "platform/base/Crt.h"
#include "scenes/ch4/AtticHO.h"
#include "tests/scenes/ch4/Ch4Fixture.h"

namespace ch4test {
namespace {

using Strings = std::vector<std::string>;

// Plays a hidden object search whose list is drawn at random, pressing its zones and checking what
// then shows, sounds and is saved. Fresh wipes the search's saved flags, seeds the generator and
// creates the scene, so a seed settles the draw; FreshWhere tries draws until one has the wanted
// entry on show. Tests that leave the room or finish the search enter it through Go instead,
// keeping the saved flags so that a second visit builds on the first. The flags in the scene's
// store and the global ones link one visit to the next.
class AtticHO : public Ch4Test {
protected:
    void LoadData() override {
        Ch4Test::LoadData();
        // With this flag at 0 the scene comes up with no list search, so nearly all the tests rest
        // on it. Forget leaves it alone.
        SetGlobalFlag("ch1_AtticHO1_unloked", 1);
        Difficulty(1);
    }
    // The search as before the first visit: the scene gone, its flags cleared.
    void Forget() {
        LeaveScenes();
        // A flag at -1 counts as never set: after this the scene starts at stage 0 with box and
        // bottle closed.
        for (const char* name : {"$m_stage", "m_box_opened", "m_bottle_opened", "Magnet", "buttleclose", "Towel"})
            SetFlagOf("AtticHO", name, -1);
        // Seventeen decoys and the three named entries above make up the twenty of the list.
        for (int i = 1; i <= 17; ++i) SetFlagOf("AtticHO", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    // The seed is set last before the scene is created, so that nothing done while clearing up can
    // shift the draw. The cast gives null for a scene of another type, hence the callers' null
    // checks.
    qhAdvCh4_AtticHO* Fresh(uint32_t seed) {
        Forget();
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh4_AtticHO*>(manager_->CreateScene("AtticHO", 4, "", -1));
    }
    // Each try goes through Fresh and so leaves the scene before it; a pointer from an earlier
    // call must not be used afterwards.
    qhAdvCh4_AtticHO* FreshWhere(const std::function<bool(qhAdvCh4_AtticHO*)>& wanted) {
        return FirstDrawWhere<qhAdvCh4_AtticHO>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
};

TEST_F(AtticHO, TheFirstVisitListsTwentyAndAsksForTheBoxAndTheBottle) {
    int towelShown = 0, bottleShown = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh4_AtticHO* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        // Eight labels for twenty entries leave twelve waiting, so the towel or the bottle may not
        // be asked for at first.
        EXPECT_EQ(search->GetLabelSlots().size(), 8u);
        // A set drops repeats, so twenty keys in it prove that no entry was listed twice.
        std::set<std::string> keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        EXPECT_EQ(keys.size(), 20u);
        for (const char* key : {"Magnet", "buttleclose", "Towel"}) EXPECT_EQ(keys.count(key), 1u) << key;
        EXPECT_FALSE(NeedsAction(search, "Magnet"));
        EXPECT_TRUE(NeedsAction(search, "buttleclose"));
        EXPECT_TRUE(NeedsAction(search, "Towel"));
        EXPECT_EQ(TargetsOf(search, "buttleclose"), (std::set<std::string>{"bg_Corkscrew", "buttleclose"}));
        EXPECT_EQ(TargetsOf(search, "Towel"), (std::set<std::string>{"zone_box"}));
        EXPECT_TRUE(Visible(search, "bg_doorclose"));
        EXPECT_FALSE(Visible(search, "bg_dooropen"));
        // The zones come with the entries that ask for them.
        const bool towel = OnShow(search, "Towel"), bottle = OnShow(search, "buttleclose");
        EXPECT_EQ(Visible(search, "zone_box"), towel);
        EXPECT_EQ(search->IsBoxActive(), towel);
        EXPECT_EQ(Visible(search, "zone_corcscrew"), bottle);
        EXPECT_EQ(Visible(search, "zone_bottle"), bottle);
        EXPECT_EQ(search->IsBottleActive(), bottle);
        towelShown += towel ? 1 : 0;
        bottleShown += bottle ? 1 : 0;
    }
    // Each count must lie strictly between 0 and 30, which proves that the seeds covered both
    // cases, entry on show and entry waiting, for the towel and the bottle alike.
    for (int shown : {towelShown, bottleShown}) {
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 30);
    }

    // Before the attic is open the room shows without its list.
    SetGlobalFlag("ch1_AtticHO1_unloked", 0);
    qhAdvCh4_AtticHO* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_FALSE(Visible(search, "zone_box"));
}

TEST_F(AtticHO, TheBoxOpensOnlyOnceTheTowelIsAskedFor) {
    // A draw without the towel keeps the box's zone hidden, so the press there counts as a wrong
    // one.
    qhAdvCh4_AtticHO* search = FreshWhere([](qhAdvCh4_AtticHO* s) { return !OnShow(s, "Towel"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    Calls();
    ClickZone(search, "zone_box");
    EXPECT_EQ(Played(Calls(), "ho_wrong"), 1u);
    EXPECT_FALSE(search->IsBoxOpen());

    search = FreshWhere([](qhAdvCh4_AtticHO* s) { return OnShow(s, "Towel"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    Calls();
    ClickZone(search, "zone_box");
    // Reading the calls also empties the record, so they are kept for both counts; a second read
    // would find no wrong sound whatever had happened.
    const Strings calls = Calls();
    EXPECT_EQ(Played(calls, "ch4_box"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_TRUE(search->IsBoxOpen());
    EXPECT_EQ(SceneFlag("AtticHO", "m_box_opened"), 1);
    EXPECT_FALSE(NeedsAction(search, "Towel"));
    EXPECT_FALSE(Visible(search, "zone_box"));
    EXPECT_TRUE(Visible(search, "bg_dooropen"));
    // Thirty steps of 0.02 s, enough for the shut door to reach alpha 0; the flag and the open
    // door are already checked before it.
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(search, "bg_doorclose"), 0u);
    EXPECT_EQ(ValueOf(search, "Towel"), 1) << "findable now";
}

TEST_F(AtticHO, TheCorkscrewUncorksTheBottleWhichIsFoundAtOnceAndSilently) {
    qhAdvCh4_AtticHO* search = FreshWhere([](qhAdvCh4_AtticHO* s) { return OnShow(s, "buttleclose"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_bottle");
    EXPECT_EQ(search->GetShownText(), "$ID_CH4_HO_CORK");
    EXPECT_FALSE(search->IsBottleOpen());
    Run(1.0f, 0.02f);

    ClickZone(search, "zone_corcscrew");
    // The press on the bottle below uncorks it only with the corkscrew in hand; without it the
    // same press gave just the hint.
    ASSERT_EQ(HeldName(search), "bg_Corkscrew");
    Calls();
    ClickZone(search, "zone_bottle");
    const Strings calls = Calls();
    EXPECT_EQ(Played(calls, "ch4_bottle"), 1u);
    EXPECT_EQ(Played(calls, "finditem"), 0u) << "found silently";
    EXPECT_TRUE(search->IsBottleOpen());
    EXPECT_EQ(SceneFlag("AtticHO", "m_bottle_opened"), 1);
    EXPECT_EQ(HeldName(search), "") << "the corkscrew is put away";
    EXPECT_FALSE(Visible(search, "bg_Corkscrew"));
    EXPECT_FALSE(Visible(search, "zone_corcscrew"));
    EXPECT_FALSE(Visible(search, "zone_bottle"));
    EXPECT_FALSE(NeedsAction(search, "buttleclose"));
    // With no sound to tell of the find, the entry's unfound count at 0 is what proves it.
    EXPECT_EQ(search->GetEntries()[static_cast<size_t>(EntryOf(search, "buttleclose"))].unfound, 0);
    EXPECT_FALSE(search->IsBoxOpen()) << "the box has nothing to do with it";
}

TEST_F(AtticHO, ComingBackMidSearchAsksAgainForWhatIsStillClosed) {
    qhAdvCh4_AtticHO* search = FreshWhere([](qhAdvCh4_AtticHO* s) { return OnShow(s, "Towel"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_box");
    ASSERT_TRUE(search->IsBoxOpen());

    // Any scene type will do here, since only leaving the attic matters. The old search pointer is
    // replaced right after.
    ASSERT_NE(Go<qhAdventure>("Stairs"), nullptr);
    ASSERT_EQ(CurrentScene(), "Stairs");
    // Entered without Forget, so the saved box flag brings the lid back open while the bottle,
    // never uncorked, still wants its corkscrew.
    search = Go<qhAdvCh4_AtticHO>("AtticHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_TRUE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_TRUE(search->IsBoxOpen());
    EXPECT_TRUE(Visible(search, "bg_dooropen"));
    EXPECT_FALSE(Visible(search, "bg_doorclose"));
    EXPECT_FALSE(NeedsAction(search, "Towel"));
    EXPECT_TRUE(NeedsAction(search, "buttleclose"));
    EXPECT_EQ(TargetsOf(search, "buttleclose"), (std::set<std::string>{"bg_Corkscrew", "buttleclose"}));
}

TEST_F(AtticHO, TheEndGivesTheMagnetAndGoesBackToTheStairs) {
    Forget();
    // Both deeds are marked done before the scene is entered, so no entry waits for an action and
    // FindAll can go through the whole list.
    SetFlagOf("AtticHO", "m_box_opened", 1);
    SetFlagOf("AtticHO", "m_bottle_opened", 1);
    platform::Srand(1);
    auto* search = Go<qhAdvCh4_AtticHO>("AtticHO");
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(NeedsAction(search, "buttleclose"));
    EXPECT_FALSE(NeedsAction(search, "Towel"));
    FindAll(search);
    Run(3.0f, 0.02f);
    EXPECT_TRUE(Has("ch4magnet"));
    EXPECT_EQ(GetGlobalFlag("ch1_AtticHO1_finished"), 1);
    EXPECT_EQ(CurrentScene(), "Stairs");
    // The stage is read from the saved flag, as the player is already on the stairs; the next
    // entry takes its stage 1 from it.
    EXPECT_EQ(SceneFlag("AtticHO", "$m_stage"), 1);

    // Done: a later visit starts no search.
    search = Go<qhAdvCh4_AtticHO>("AtticHO");
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetStage(), 1);
}

}  // namespace
}  // namespace ch4test
