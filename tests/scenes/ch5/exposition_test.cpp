// Chapter 5's exposition rooms (scenes.ch5.Exposition.*,
// scenes.ch5.ExpositionLeft.*): the axe and the wigwam as their flags say,
// the diary's clues of the axe and the knife learned on every entry once the
// entrance hall was seen; the axe looked at without the pliers, and cut
// loose with them; the wigwam's hint; the sorting's way in the left room
// shown while the sorting is not won, shining strongly once the axe was
// looked at.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "scenes/ch5/Exposition.h"
#include "scenes/ch5/ExpositionLeft.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

// The tests write the story's flags first and enter the room afterwards, since the entry is what
// turns flags into pictures, zones, highlights and clues. Clicks are then checked both in the open
// room and in what outlives it: the diary, the inventory, the global flags and the scene's own
// stored ones. The left room is tied to this one by "ch5_entrance_mg_highlight", which a click on
// the axe sets and the left room's highlight depends on.
class Exposition : public Ch5Test {
protected:
    qhAdvCh5_Exposition* Enter() { return Go<qhAdvCh5_Exposition>("Exposition"); }
};

// Goes through all eight combinations of the three flags. With seen 1, axeOff 0 and vigvam 1, for
// example, both clues become 1, the axe is visible and highlighted, and the way to the wigwam's
// board is gone together with its highlight.
TEST_F(Exposition, TheAxeTheWigwamAndTheCluesFollowTheirFlags) {
    Difficulty(1);
    for (int32_t seen = 0; seen < 2; ++seen)
        for (int32_t axeOff = 0; axeOff < 2; ++axeOff)
            for (int32_t vigvam = 0; vigvam < 2; ++vigvam) {
                SCOPED_TRACE(std::to_string(seen) + std::to_string(axeOff) + std::to_string(vigvam));
                // The diary outlives the room. Without this reset the first round with seen 1
                // would leave both clues at 1, and the three rounds after it would pass even if
                // their entries taught nothing.
                qhDiary::Instance()->GetState().clues[6] = 0;
                qhDiary::Instance()->GetState().clues[7] = 0;
                SetGlobalFlag("ch1_StorageHO1_highlight", seen ? 1 : -1);
                SetGlobalFlag("ch5_Vigvam_complete", vigvam ? 1 : -1);
                // The room is left before its flag is written, so the new value is in place for
                // the next entry to read.
                LeaveScenes();
                SetFlagOf("Exposition", "m_axe_off", axeOff ? 1 : 0);
                auto* expo = Enter();
                ASSERT_NE(expo, nullptr);
                EXPECT_EQ(expo->IsAxeOff(), axeOff == 1);
                EXPECT_EQ(Clue(6), seen ? 1 : 0);
                EXPECT_EQ(Clue(7), seen ? 1 : 0);
                EXPECT_EQ(Visible(expo, "bg_axe"), !axeOff);
                EXPECT_EQ(Visible(expo, "zone_axe"), !axeOff);
                const HighlightRecord* axe = HighlightOf(expo, "zone_axe");
                // The axe needs both conditions to shine: the entrance hall seen and the axe still
                // on the wall. The fatal assertion settles whether a record exists before its
                // priority is read.
                ASSERT_EQ(axe != nullptr, seen && !axeOff);
                if (axe) {
                    EXPECT_EQ(axe->priority, 3);
                }
                EXPECT_EQ(Visible(expo, "zone_gomg_PuzzleCircle"), !vigvam);
                const HighlightRecord* wigwam = HighlightOf(expo, "zone_gomg_PuzzleCircle");
                // This highlight depends on the wigwam's flag alone; neither the visit to the hall
                // nor the axe changes it.
                ASSERT_EQ(wigwam != nullptr, !vigvam);
                if (wigwam) {
                    EXPECT_EQ(wigwam->priority, 2);
                    EXPECT_TRUE(wigwam->follow);
                    EXPECT_TRUE(wigwam->forced);
                }
            }
}

TEST_F(Exposition, EveryEntryLearnsTheCluesAgainButASettledOneStaysSettled) {
    Difficulty(1);
    SetGlobalFlag("ch1_StorageHO1_highlight", 1);
    ASSERT_NE(Enter(), nullptr);
    // Settling a clue that was learned takes it from 1 to 3. The entries below try to learn it
    // again, and must not bring it back to 1.
    qhDiary::Instance()->DeactivateClue(6, true);
    ASSERT_EQ(Clue(6), 3);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_NE(Enter(), nullptr);
        EXPECT_EQ(Clue(6), 3);
        EXPECT_EQ(Clue(7), 1);
    }
}

TEST_F(Exposition, TheAxeWithoutThePliersHintsAndAsksForThem) {
    Difficulty(1);
    SetGlobalFlag("ch1_StorageHO1_highlight", 1);
    auto* expo = Enter();
    ASSERT_NE(expo, nullptr);
    // Another item goes back to the bar; the axe stays, and nothing is asked.
    ASSERT_NE(HoldFromBar(expo, "Key"), nullptr);
    ClickZone(expo, "zone_axe");
    Run(0.5f, 0.02f);
    EXPECT_EQ(expo->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("Key"));
    EXPECT_FALSE(expo->IsAxeOff());
    EXPECT_EQ(Inv()->FindRecord("ch5pilers"), nullptr);
    // Fatal, because the click below is to be seen changing this flag from -1 to 1.
    ASSERT_EQ(GetGlobalFlag("ch5_entrance_mg_highlight"), -1);
    Run(5.0f, 0.05f);

    ClickZone(expo, "zone_axe");
    EXPECT_EQ(expo->GetShownText(), "$ID_CH5_Exposition_Axe_0");
    const qhInventory::Record* needed = Inv()->FindRecord("ch5pilers");
    // A record with a count of 0 marks an item that is asked for but not owned. That differs from
    // having no record, which is what the click with the key left behind.
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_EQ(GetGlobalFlag("ch5_entrance_mg_highlight"), 1);
    EXPECT_EQ(Clue(8), 1);
    EXPECT_FALSE(expo->IsAxeOff());
    EXPECT_TRUE(Visible(expo, "zone_axe"));
    EXPECT_NE(HighlightOf(expo, "zone_axe"), nullptr) << "it still shines";
    Run(5.0f, 0.05f);
    ClickZone(expo, "zone_axe");
    EXPECT_EQ(expo->GetShownText(), "$ID_CH5_Exposition_Axe_1");
}

TEST_F(Exposition, ThePliersCutTheAxeLooseAndItFliesFromTheWall) {
    Difficulty(1);
    SetGlobalFlag("ch1_StorageHO1_highlight", 1);
    auto* expo = Enter();
    ASSERT_NE(expo, nullptr);
    TransformNode* pliers = HoldFromBar(expo, "ch5pilers");
    ASSERT_NE(pliers, nullptr);
    PanelControl* zone = expo->FindNode("zone_axe");
    // Taken before the click, which hides the zone; the new item must start its flight from this
    // point.
    const math::vector2 wall = zone->GetWorldPosition();
    StandInCalls().clear();
    // The handler is called directly with the held pliers, so the checks up to the next Frame see
    // what the call itself did, before any animation has moved on.
    ASSERT_TRUE(expo->OnZoneClick(zone, pliers));
    EXPECT_TRUE(expo->IsAxeOff());
    EXPECT_EQ(SceneFlag("Exposition", "m_axe_off"), 1);
    EXPECT_EQ(expo->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch5pilers")) << "used up";
    EXPECT_FALSE(Visible(expo, "zone_axe"));
    EXPECT_EQ(HighlightOf(expo, "zone_axe"), nullptr);
    // The wigwam's click stores 1 under its own highlight flag; here the highlight goes because
    // the axe is gone, and the flag stays unwritten.
    EXPECT_EQ(SceneFlag("Exposition", "zone_axe_highlight"), -1) << "removed without its flag";
    EXPECT_EQ(Clue(6), 3);
    // The pliers teach this clue too, so a player who never clicked the axe without them still
    // gets it.
    EXPECT_EQ(Clue(8), 1);
    const std::vector<std::string> calls = StandInCalls();
    EXPECT_EQ(Played(calls, "ch2_lom_lock"), 1u);
    EXPECT_EQ(Played(calls, "ch3_cut"), 1u);
    qhItem* axe = Inv()->FindItemNode("ch5axe");
    ASSERT_NE(axe, nullptr);
    EXPECT_FLOAT_EQ(axe->GetWorldPosition().x, wall.x);
    EXPECT_FLOAT_EQ(axe->GetWorldPosition().y, wall.y);
    Frame();
    EXPECT_NEAR(axe->GetScale().x, 2.5f, 0.1f) << "two and a half times its size at first";
    Run(0.5f, 0.02f);
    EXPECT_EQ(Alpha(expo, "bg_axe"), 0u);
    // The axe is on its way until now: it counts as owned once these two seconds in all have
    // passed.
    Run(1.5f, 0.02f);
    EXPECT_TRUE(Has("ch5axe"));

    // Gone for good: the next visit shows no axe, and the clue stays settled.
    expo = Enter();
    ASSERT_NE(expo, nullptr);
    EXPECT_TRUE(expo->IsAxeOff());
    EXPECT_FALSE(Visible(expo, "bg_axe"));
    EXPECT_FALSE(Visible(expo, "zone_axe"));
    EXPECT_EQ(HighlightOf(expo, "zone_axe"), nullptr);
    EXPECT_EQ(Clue(6), 3);
}

TEST_F(Exposition, TheWigwamHintsAndStopsShining) {
    Difficulty(1);
    auto* expo = Enter();
    ASSERT_NE(expo, nullptr);
    // This zone only answers with texts and is a different one from "zone_gomg_PuzzleCircle",
    // which leads into the board; hence the check that the scene has not changed.
    ClickZone(expo, "zone_vigvam");
    EXPECT_EQ(expo->GetShownText(), "$ID_CH5_Exposition_Vigvam_0");
    EXPECT_EQ(SceneFlag("Exposition", "zone_vigvam_highlight"), 1);
    EXPECT_EQ(CurrentScene(), "Exposition");
    Run(5.0f, 0.05f);
    ClickZone(expo, "zone_vigvam");
    EXPECT_EQ(expo->GetShownText(), "$ID_CH5_Exposition_Vigvam_1");
}

class ExpositionLeft : public Ch5Test {};

TEST_F(ExpositionLeft, TheSortingShowsUntilWonAndShinesStronglyOnceTheAxeWasSeen) {
    Difficulty(1);
    for (int32_t done = 0; done < 2; ++done)
        for (int32_t marked = 0; marked < 2; ++marked) {
            SCOPED_TRACE(std::to_string(done) + std::to_string(marked));
            SetGlobalFlag("ch5_MuseumEntrance", done ? 1 : -1);
            SetGlobalFlag("ch5_entrance_mg_highlight", marked ? 1 : -1);
            auto* left = Go<qhAdvCh5_ExpositionLeft>("ExpositionLeft");
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(Visible(left, "zone_gomg_MuseumEntrance"), !done);
            const HighlightRecord* sorting = HighlightOf(left, "zone_gomg_MuseumEntrance");
            // Of the four rounds just one has a highlight, done 0 with marked 1. Without the mark
            // the way is still visible and merely does not shine.
            ASSERT_EQ(sorting != nullptr, marked && !done);
            if (sorting) {
                EXPECT_EQ(sorting->priority, 1);
                EXPECT_TRUE(sorting->follow);
                EXPECT_TRUE(sorting->forced);
            }
        }
}

}  // namespace
}  // namespace ch5test
