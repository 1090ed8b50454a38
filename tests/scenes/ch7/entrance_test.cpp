// Chapter 7's entrance (scenes.ch7.Entrance.*): the first visit's track and
// the fires' clue; the flames and their loop while the fires burn; the
// parts waiting for the cupboard and the live wire; the cupboard opening
// once; the bottle's five parts, here and at the coffee table, joining one
// record; its second part, lying here and in the elevator, taken once; the
// way to the table searches shining while a search waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch7/Entrance.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

// Drives the entrance scene from outside: a test writes flags or clicks a node, then compares
// nodes, highlights, sound loops and inventory with what it expects. The tests read progress from
// persistent flags, where -1 stands for not yet and 1 for done. Flags are set before Enter, since
// the checks are about what a fresh entry makes of them. Each Enter hands out the scene to use
// from then on, so the pointer is fetched again after every entry.
class Entrance : public Ch7Test {
protected:
    qhAdvCh7_Entrance* Enter() { return Go<qhAdvCh7_Entrance>("Entrance"); }
    static Model* Node(qhAdventure* scene, const char* name) { return scene->FindNode(name); }
};

TEST_F(Entrance, TheFirstVisitStartsTheTrackAndEveryVisitOpensTheFiresClue) {
    // Reading the requests also empties them. This first read drops whatever was asked for before
    // the entry, and the read after the first Enter leaves nothing over to be mistaken for the
    // second visit's.
    MusicAsked();
    auto* entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_FALSE(MusicAsked().empty());
    EXPECT_EQ(entrance->GetStage(), 0);
    EXPECT_EQ(Clue(0), 1);
    ASSERT_NE(Enter(), nullptr);
    EXPECT_TRUE(MusicAsked().empty()) << "only the first visit";
}

TEST_F(Entrance, FlamesBurnAndCrackleUntilTheirFiresAreOut) {
    // The middle row is the state between the fires: with fire1 at 1 and fire2 at -1 the first
    // flames are gone, while the second flames and the loop go on.
    const struct {
        int32_t fire1, fire2, extinguisher;
        bool flames1, flames2, shownExtinguisher;
    } cases[] = {
        {-1, -1, -1, true, true, true},
        {1, -1, 1, false, true, false},
        {1, 1, 1, false, false, false},
    };
    // Every row writes all three flags, so no row depends on what the one before it left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fire1) + " " + std::to_string(c.fire2));
        SetGlobalFlag("ch7_fire1_off", c.fire1);
        SetGlobalFlag("ch7_fire2_off", c.fire2);
        SetGlobalFlag("ch7_fire_extinguisher_finded", c.extinguisher);
        auto* entrance = Enter();
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->IsFire1Out(), c.fire1 > 0);
        EXPECT_EQ(entrance->IsFire2Out(), c.fire2 > 0);
        EXPECT_EQ(Looks(Node(entrance, "bg_fire1"), "ch7_entrance_ctl_0"), c.flames1);
        EXPECT_EQ(Looks(Node(entrance, "bg_fire2"), "ch7_entrance_ctl"), c.flames2);
        EXPECT_EQ(Looping(entrance, "ch7_fire"), c.flames2) << "the loop lasts while the last fire burns";
        EXPECT_EQ(Visible(entrance, "bg_fire_extinguisher"), c.shownExtinguisher);
    }
}

TEST_F(Entrance, PartsWaitForTheLiveWireAndTheFirstLiesInTheClosedCupboard) {
    // wirePart is the value expected on the wire part's node: -1 while it can only be looked at, 1
    // once it can be taken. The part is visible in both rows, so visibility alone would not tell
    // them apart.
    const struct {
        int32_t wire;
        int32_t wirePart;
    } cases[] = {{-1, -1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        SetGlobalFlag("ch7_wire_on", c.wire);
        auto* entrance = Enter();
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->IsWireOn(), c.wire > 0);
        EXPECT_EQ(ValueOf(entrance, "item_ch7_wire_index5_5"), c.wirePart);
        EXPECT_TRUE(Visible(entrance, "item_ch7_wire_index5_5")) << "seen, not yet taken";
        // Nothing here clicks the cupboard, so its part stays hidden whether the wire is live or
        // not.
        EXPECT_FALSE(Visible(entrance, "item_ch7_bottle_index1_5")) << "inside the cupboard";
        for (const char* part : {"item_ch7_bottle_index2_5", "item_ch7_bottle_index3_5"}) {
            EXPECT_TRUE(Visible(entrance, part)) << part;
            EXPECT_EQ(ValueOf(entrance, part), 1) << part;
        }
        // The parts lie there without a highlight; on this list's entries the cupboard is the one
        // expected to shine.
        for (const char* part : {"item_ch7_bottle_index1_5", "item_ch7_bottle_index2_5", "item_ch7_bottle_index3_5",
                                 "item_ch7_wire_index5_5"})
            EXPECT_EQ(HighlightOf(entrance, part), nullptr) << part;
        ASSERT_NE(HighlightOf(entrance, "zone_shkaf"), nullptr);
    }
}

TEST_F(Entrance, TheCupboardOpensOnceAndShowsTheFirstPart) {
    auto* entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_FALSE(Visible(entrance, "bg_shkaf open"));
    EXPECT_TRUE(Click(entrance, "zone_shkaf"));
    EXPECT_TRUE(entrance->IsCupboardOpen());
    EXPECT_EQ(SceneFlag("Entrance", "m_shkaf_open"), 1);
    EXPECT_EQ(SceneFlag("Entrance", "zone_shkaf_highlight"), 1) << "its highlight never comes back";
    EXPECT_TRUE(Visible(entrance, "bg_shkaf open"));
    EXPECT_TRUE(Visible(entrance, "item_ch7_bottle_index1_5"));
    EXPECT_FALSE(Visible(entrance, "zone_shkaf"));

    // The second entry makes no click, so the open cupboard and its visible part have to come from
    // what the first visit saved.
    entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->IsCupboardOpen());
    EXPECT_TRUE(Visible(entrance, "bg_shkaf open"));
    EXPECT_FALSE(Visible(entrance, "zone_shkaf"));
    EXPECT_TRUE(Visible(entrance, "item_ch7_bottle_index1_5"));
    EXPECT_EQ(HighlightOf(entrance, "zone_shkaf"), nullptr);
}

TEST_F(Entrance, FivePartsInAnyOrderMakeOneBottle) {
    auto* entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    // The first part is hidden until the cupboard is open, so this has to come before the parts
    // are taken.
    ASSERT_TRUE(Click(entrance, "zone_shkaf"));
    int32_t count = 0;
    // Clicks a part, gives the pickup two seconds to finish, then checks the record. The counter
    // is captured by reference and runs on across both scenes: 1 to 3 here, 4 and 5 at the coffee
    // table, against a total of 5. A failed ASSERT leaves only the lambda, before the record is
    // indexed, and the next part is still tried.
    auto take = [&](qhAdventure* scene, const char* part) {
        SCOPED_TRACE(part);
        ClickZone(scene, part);
        Run(2.0f, 0.05f);
        ++count;
        EXPECT_FALSE(Visible(scene, part));
        ASSERT_EQ(Inv()->GetRecords().size(), 1u) << "one record for every part";
        EXPECT_EQ(Inv()->GetRecords()[0].name, "ch7_bottle");
        EXPECT_EQ(Inv()->GetRecords()[0].count, count);
        EXPECT_EQ(Inv()->GetRecords()[0].total, 5);
    };
    for (const char* part : {"item_ch7_bottle_index3_5", "item_ch7_bottle_index1_5", "item_ch7_bottle_index2_5"})
        take(entrance, part);
    auto* table = Go<qhAdventure>("Coffeetable");
    ASSERT_NE(table, nullptr);
    for (const char* part : {"item_ch7_bottle_index5_5", "item_ch7_bottle_index4_5"}) take(table, part);
    EXPECT_NE(Inv()->FindItemNode("ch7_bottle"), nullptr) << "complete, it can be taken";
}

// The second part lies here and in the elevator: taking it in either scene
// leaves it in neither.
TEST_F(Entrance, TheBottlesSecondPartTakenInOneSceneIsGoneFromTheOther) {
    auto* entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(Visible(entrance, "item_ch7_bottle_index2_5"));
    ClickZone(entrance, "item_ch7_bottle_index2_5");
    // Checked before any time runs, so the flag must be set by the click itself and not at the end
    // of the pickup.
    EXPECT_EQ(GetGlobalFlag("ch7_bottle2_finded"), 1) << "what the elevator reads";
    Run(2.0f, 0.05f);

    // Taken in the elevator: its flag alone hides it here.
    LeaveScenes();
    // The pickup above marked this scene's own item flag too. Unless it is cleared, the part could
    // stay hidden because of that flag, and the check would say nothing about the shared one.
    SetFlagOf("Entrance", "item_ch7_bottle_index2_5", -1);
    SetGlobalFlag("ch7_bottle2_finded", -1);
    // With both flags cleared the part must be back. Only the shared flag changes before the next
    // entry, so the part's absence there is due to it.
    entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(Visible(entrance, "item_ch7_bottle_index2_5"));
    SetGlobalFlag("ch7_bottle2_finded", 1);
    entrance = Enter();
    ASSERT_NE(entrance, nullptr);
    EXPECT_FALSE(Visible(entrance, "item_ch7_bottle_index2_5"));
}

TEST_F(Entrance, TheWayToTheSearchesShinesWhileASearchWaits) {
    // The way shows when either search is unlocked and not finished. Row four, 1 1 1 -1, has the
    // first search done and the second waiting, so it shows; row three, 1 1 -1 -1, has nothing
    // left to do yet and hides it.
    const struct {
        int32_t unlocked1, finished1, unlocked2, finished2;
        bool shown;
    } cases[] = {
        {-1, -1, -1, -1, false}, {1, -1, -1, -1, true}, {1, 1, -1, -1, false},
        {1, 1, 1, -1, true},     {1, 1, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlocked1) + " " + std::to_string(c.finished1) + " " +
                     std::to_string(c.unlocked2) + " " + std::to_string(c.finished2));
        // The flag names are lookup keys, so their spelling has to stay exactly as the scenes use
        // it.
        SetGlobalFlag("ch7_TableHO1_unloked", c.unlocked1);
        SetGlobalFlag("ch7_TableHO1_finished", c.finished1);
        SetGlobalFlag("ch7_TableHO2_unloked", c.unlocked2);
        SetGlobalFlag("ch7_TableHO2_finished", c.finished2);
        auto* entrance = Enter();
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(Visible(entrance, "zone_goto_TableHO"), c.shown);
        EXPECT_EQ(HighlightOf(entrance, "zone_goto_TableHO") != nullptr, c.shown);
    }
}

TEST_F(Entrance, TheOpenedBoxShowsItsLid) {
    // The same flag takes away the closed box picture in the elevator, so both scenes follow one
    // state.
    for (int32_t opened : {-1, 1}) {
        SCOPED_TRACE(opened);
        SetGlobalFlag("ch7_Box_opened", opened);
        auto* entrance = Enter();
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(entrance->IsBoxOpened(), opened > 0);
        EXPECT_EQ(Visible(entrance, "bg_box open"), opened > 0);
    }
}

}  // namespace
}  // namespace ch7test
