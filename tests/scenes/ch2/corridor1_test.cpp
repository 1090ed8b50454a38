// The basement's first corridor (scenes.ch2.Corridor1.*): the basement light
// created on the first entry and kept after, the dark where only the way back
// up works without the flashlight, the fuse box's zone and the search's way.
#include <gtest/gtest.h>

#include <string>

#include "gfx/Gfx.h"
#include "scenes/ch2/Corridor1.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PanelManager.h"

namespace ch2test {
namespace {

// Checks how the corridor's pictures, zones and highlights follow global flags that are read on
// entering. A test sets the flags, enters with Go, and enters again after each change, since the
// pointer from an earlier entry belongs to an earlier visit. Clicks go straight to OnZoneClick,
// whose result tells whether the click was accepted; the scene change itself needs Run afterwards.
// Darkness shows in two places, the lamp's panel and the black screen on the cursor node, and the
// helpers read one each.
class Corridor1 : public Ch2Test {
protected:
    static Model* Darkness() { return Gfx::Instance()->GetCursorNode()->GetChild<Model>("Black_Screen"); }
    static bool Lit() { return PanelManager::Instance()->FindPanel("Main_ch2_Corridor1_light") != nullptr; }
    // True only for an item that has a record with a count of 0, that is, one known to the
    // inventory but not owned. An item without a record gives false, so the null check must come
    // first.
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
};

TEST_F(Corridor1, TheFirstEntryTurnsTheLightOnAndLaterEntriesKeepTheSwitch) {
    auto* corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    // The test sets neither flag, so both values come from entering.
    EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 1);
    EXPECT_EQ(GetGlobalFlag("ch2_BaseWorkshop_HO1_unloked"), 1);
    EXPECT_FALSE(Visible(corridor, "bg_background_01"));
    EXPECT_TRUE(Lit());
    EXPECT_EQ(Darkness(), nullptr);

    // 0 is a light switched off, unlike the -1 of a flag not yet set. Entering turns unset into 1
    // but must leave 0 alone, or the fuse box's switch would be undone on the way back.
    SetGlobalFlag("ch2_Basement_Light_on", 0);
    corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(GetGlobalFlag("ch2_Basement_Light_on"), 0);
    EXPECT_TRUE(Visible(corridor, "bg_background_01"));
    EXPECT_NE(Darkness(), nullptr);
}

TEST_F(Corridor1, TheBoxPicturesFollowItsFlags) {
    // The rows follow the order of play: untouched, padlock off, door open, then switched off with
    // the wire on. -1 stands for a flag not yet set.
    const struct {
        int32_t lockOff, opened, off, wire;
    } cases[] = {{-1, -1, -1, -1}, {1, -1, -1, -1}, {1, 1, -1, -1}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lockOff) + " " + std::to_string(c.opened) + " " + std::to_string(c.off));
        // All four flags are written on every pass, because they outlast the scene and would
        // otherwise carry over from the row before.
        SetGlobalFlag("ch2_EBox_lock_off", c.lockOff);
        SetGlobalFlag("ch2_EBox_opened", c.opened);
        SetGlobalFlag("ch2_EBox_off", c.off);
        SetGlobalFlag("ch2_wire_on", c.wire);
        auto* corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
        ASSERT_NE(corridor, nullptr);
        // Only 1 counts as done, so -1 draws the untouched state. In the second row the lock is
        // gone, the door is still shut and the zone to the box remains.
        EXPECT_EQ(Visible(corridor, "bg_lock"), c.lockOff != 1);
        EXPECT_EQ(Visible(corridor, "bg_open"), c.opened == 1);
        EXPECT_EQ(Visible(corridor, "zone_goto_EBox"), c.off != 1);
        EXPECT_EQ(Visible(corridor, "bg_wireclose"), c.wire == 1);
    }
}

TEST_F(Corridor1, InTheDarkWithoutTheFlashlightOnlyTheWayUpWorks) {
    Difficulty(1);
    SetGlobalFlag("ch2_Basement_Light_on", 0);
    auto* corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    for (const char* zone : {"zone_goto_EBox", "zone_goto_Basement1", "zone_goto_Small1"}) {
        SCOPED_TRACE(zone);
        EXPECT_FALSE(corridor->OnZoneClick(corridor->FindNode(zone), nullptr)) << "refused";
        // rfind with position 0 finds the text only at the very start, so this is a prefix check:
        // the line must belong to the dark, whichever one the zone gives.
        EXPECT_EQ(corridor->GetShownText().rfind("$ID_CH2_Corridor1_Dark_", 0), 0u) << corridor->GetShownText();
        EXPECT_TRUE(Needed("fonarik"));
        // The same second is enough for the accepted click below to reach Side, so still being
        // here means that no change was under way.
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), "Corridor1");
    }
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Side"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Side");

}

TEST_F(Corridor1, WithTheFlashlightTheDarkCorridorIsWalked) {
    ASSERT_NE(Go<qhAdvCh2_Corridor1>("Corridor1"), nullptr);
    // The flashlight is given time to arrive and its node on the bar is asserted before the light
    // goes out. Without it the walk below would be refused as in the test above.
    ASSERT_TRUE(Inv()->AddFromCenter("fonarik", false));
    Run(1.0f, 0.02f);
    ASSERT_NE(Inv()->FindItemNode("fonarik"), nullptr);
    SetGlobalFlag("ch2_Basement_Light_on", 0);
    auto* corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Basement1"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Basement1");
}

TEST_F(Corridor1, TheBoxShinesUntilClickedAndTheSearchWhileItWaits) {
    SetGlobalFlag("ch2_Side_EBox_highlight", 1);
    auto* corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    HighlightRecord* box = HighlightOf(corridor, "zone_goto_EBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->priority, 2);
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_Small1"), nullptr) << "the first search not yet pointed at";
    // The highlight must go with the click itself, before the scene changes, and stay away on the
    // next entry.
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_EBox"), nullptr));
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_EBox"), nullptr);
    Run(1.0f, 0.02f);
    ASSERT_EQ(CurrentScene(), "EBox");
    corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_EBox"), nullptr) << "looked at once, it shines no more";

    // The way shines while the first search is pointed at and not done, or, with the first done,
    // while the second is open and not done. In the last row an open second search is not enough
    // by itself, as the first was neither pointed at nor finished.
    const struct {
        int32_t highlight1, done1, open2, done2;
        bool shines;
    } cases[] = {{1, -1, -1, -1, true}, {1, 1, -1, -1, false}, {1, 1, 1, -1, true}, {1, 1, 1, 1, false},
                 {-1, -1, 1, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.highlight1) + " " + std::to_string(c.done1) + " " + std::to_string(c.open2) +
                     " " + std::to_string(c.done2));
        SetGlobalFlag("ch2_BaseWorkshop_HO1_highlight", c.highlight1);
        SetGlobalFlag("ch2_BaseWorkshop_HO1_Finished", c.done1);
        SetGlobalFlag("ch2_BaseWorkshop_HO2_unloked", c.open2);
        SetGlobalFlag("ch2_BaseWorkshop_HO2_Finished", c.done2);
        corridor = Go<qhAdvCh2_Corridor1>("Corridor1");
        ASSERT_NE(corridor, nullptr);
        HighlightRecord* way = HighlightOf(corridor, "zone_goto_Small1");
        // Folds three conditions into one boolean. Without a highlight the null check stops the
        // expression before the record is read, which counts as not shining.
        EXPECT_EQ(way != nullptr && way->priority == 1 && way->forced, c.shines);
    }
}

}  // namespace
}  // namespace ch2test
