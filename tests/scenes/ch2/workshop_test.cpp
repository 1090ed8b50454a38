// The workshop search (scenes.ch2.Workshop.*): the list of twenty-nine with
// the magnifier; the vacuum cleaner taken in hand and all three sawdust piles
// vacuumed in one visit through the hidden piles' zone, the cleaner put away
// after the third; the piles as left on a later visit, the magnifier marked
// again only with one pile gone; the crowbar and the way back to the yard.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch2/Workshop.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Each search is drawn at random, so the tests either try many seeds or look for a draw that suits
// them, and then check the list, the piles and the cleaner. Forget wipes the saved progress and
// Fresh seeds and creates the search, which makes it a first visit; Go instead enters with the
// flags as they are, which makes it a later one. Progress on the piles is one number, the index of
// the last pile taken, with -1 for none.
class Workshop : public Ch2Test {
protected:
    void LoadData() override {
        Ch2Test::LoadData();
        Difficulty(1);
    }
    // The scenes are left before the flags are wiped. The 28 decoys and the Magnifier together
    // match the 29 entries that a first visit lists.
    void Forget() {
        LeaveScenes();
        for (const char* name : {"$m_stage", "m_opilki_off", "Magnifier"}) SetFlagOf("Workshop", name, -1);
        for (int i = 1; i <= 28; ++i) SetFlagOf("Workshop", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    qhAdvCh2_Workshop* Fresh(uint32_t seed) {
        Forget();
        // Seeding must come right before the creation, so that the same seed leads to the same
        // draw. A scene of another type would come back as null.
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh2_Workshop*>(manager_->CreateScene("Workshop", 2, "", -1));
    }
    qhAdvCh2_Workshop* FreshWhere(const std::function<bool(qhAdvCh2_Workshop*)>& wanted) {
        return FirstDrawWhere<qhAdvCh2_Workshop>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool MagnifierOnShow(qhAdvCh2_Workshop* search) { return OnShow(search, "Magnifier"); }
    // The entry is looked up first because a negative index means it is not listed. That case also
    // reads as unmarked.
    static bool MagnifierMarked(qhAdvCh2_Workshop* search) {
        const int32_t at = EntryOf(search, "Magnifier");
        return at >= 0 && search->GetEntries()[static_cast<size_t>(at)].needsAction;
    }
};

TEST_F(Workshop, TheFirstVisitListsTwentyNineWithTheMagnifierUnderItsPiles) {
    int shown = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh2_Workshop* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        EXPECT_EQ(search->GetEntries().size(), 29u);
        EXPECT_EQ(search->GetLabelSlots().size(), 8u);
        EXPECT_GE(EntryOf(search, "Magnifier"), 0);
        EXPECT_EQ(search->GetPiles(), -1);
        // Only a later visit with one pile gone asks for the cleaner first.
        EXPECT_FALSE(MagnifierMarked(search));
        for (const char* pile : {"bg_opilki1", "bg_opilki2", "bg_opilki3", "bg_pilesos"})
            EXPECT_TRUE(Visible(search, pile)) << pile;
        // There are 29 entries but only 8 label slots, so the Magnifier may or may not be on show.
        // Both cleaner zones have to follow it either way.
        const bool on = MagnifierOnShow(search);
        EXPECT_EQ(search->IsMagnifierActive(), on);
        EXPECT_EQ(Visible(search, "zone_pilesos"), on);
        EXPECT_EQ(Visible(search, "zone_opilki"), on);
        shown += on ? 1 : 0;
    }
    // Both outcomes must turn up within the thirty seeds, or the comparisons above would have
    // tested only one side.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 30);
}

TEST_F(Workshop, AllThreePilesGoInOneVisitAndTheCleanerIsPutAway) {
    // The cleaner can be taken only while the Magnifier is on show, so a draw that has it is
    // searched for.
    qhAdvCh2_Workshop* search = FreshWhere(&MagnifierOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_pilesos");
    TransformNode* cleaner = search->GetHeldItem();
    ASSERT_NE(cleaner, nullptr);
    // What is held is the cleaner's own picture from the scene, not an item from the bar.
    EXPECT_STREQ(cleaner->GetName(), "bg_pilesos");
    const char* piles[] = {"bg_opilki1", "bg_opilki2", "bg_opilki3"};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Calls();
        ClickZone(search, "zone_opilki");
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
        // The count runs one behind the clicks: 0 after the first pile, 1 after the second and 2
        // after the third.
        EXPECT_EQ(search->GetPiles(), i);
        EXPECT_EQ(SceneFlag("Workshop", "m_opilki_off"), i);
        // The value 0 does not mark the Magnifier during the visit in which the pile was taken.
        // The next test shows that the same value does so on a later visit.
        EXPECT_FALSE(MagnifierMarked(search));
        EXPECT_FALSE(Visible(search, "zone_pilesos"));
        EXPECT_FALSE(Visible(search, "zone_opilki"));
        EXPECT_EQ(search->GetHeldItem() != nullptr, i < 2) << "the cleaner goes after the third pile";
        Run(0.6f, 0.02f);  // the pile's fade and the input block
        EXPECT_EQ(Alpha(search, piles[i]), 0u) << piles[i];
    }
    // The clicks on the hidden zone must not have counted as misses.
    EXPECT_EQ(search->GetWrongClicks(), 0.0f);
}

TEST_F(Workshop, ALaterVisitShowsThePilesAsLeft) {
    struct Case {
        int32_t piles;
        bool shown[3];
        bool cleaner;
        bool marked;
    };
    // A pile is shown when its index is above the saved number: with 0 the first is gone and two
    // remain, with 2 all are gone and the cleaner with them.
    const Case cases[] = {
        {-1, {true, true, true}, true, false},
        {0, {false, true, true}, true, true},
        {1, {false, false, true}, true, false},
        {2, {false, false, false}, false, false},
    };
    ASSERT_NE(FreshWhere(&MagnifierOnShow), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piles);
        // The search is left for the yard before the flag changes, so the next Go is a new visit
        // that starts from the new value.
        ASSERT_NE(Go<qhAdventure>("Back"), nullptr);
        SetFlagOf("Workshop", "m_opilki_off", c.piles);
        qhAdvCh2_Workshop* search = Go<qhAdvCh2_Workshop>("Workshop");
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_EQ(search->GetPiles(), c.piles);
        EXPECT_EQ(Visible(search, "bg_opilki1"), c.shown[0]);
        EXPECT_EQ(Visible(search, "bg_opilki2"), c.shown[1]);
        EXPECT_EQ(Visible(search, "bg_opilki3"), c.shown[2]);
        EXPECT_EQ(Visible(search, "bg_pilesos"), c.cleaner);
        EXPECT_EQ(MagnifierMarked(search), c.marked);
        // The cleaner's zones come with the magnifier's entry while a pile is left.
        EXPECT_EQ(Visible(search, "zone_opilki"), c.piles < 2 && MagnifierOnShow(search));
    }
}

TEST_F(Workshop, TheSearchDoneGivesTheCrowbarAndGoesBackToTheYard) {
    qhAdvCh2_Workshop* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Finding everything may set off a scene change, so this handle is checked before the raw
    // pointer is used again.
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("lom"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch2_Workshop_HO1_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Back");
    // The return is not immediate, so time has to pass before the yard is the current scene.
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Back");

    // Stage 1 was saved, so a later visit opens with the list already off instead of starting the
    // search over.
    search = Go<qhAdvCh2_Workshop>("Workshop");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());
}

}  // namespace
}  // namespace ch2test
