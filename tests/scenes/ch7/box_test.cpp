// The box by the lift (scenes.ch7.Box.*): closed, it opens the first table
// search and asks for the key; the key opens it, switches the lamps and the
// wire on and starts the wiring when the lid is up; entered open it goes
// straight into the wiring. Every start leaves the game's pause as it found
// it, a start refused under an input block too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch7/Box.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

// The wiring entered from the box.
constexpr char kLampsEntered[] = "level lamps enter Lamps 7 Box";

class Box : public Ch7Test {
protected:
    qhAdvCh7_Box* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh7_Box>("Box");
    }
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // The key taken from the bar and used on the lock.
    bool UseKey(qhAdvCh7_Box* box) {
        TransformNode* held = HoldFromBar(box, "ch7_key");
        EXPECT_NE(held, nullptr);
        StandInCalls().clear();
        return held && box->OnZoneClick(box->FindNode("zone_lock"), held);
    }
};

TEST_F(Box, ClosedItOpensTheFirstSearchAndAsksForTheKey) {
    auto* box = Enter();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsBoxOpened());
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(GetGlobalFlag("ch7_TableHO1_unloked"), 1);
    EXPECT_EQ(Clue(1), kOpen);
    EXPECT_FALSE(Visible(box, "bg_open"));
    ASSERT_TRUE(Click(box, "zone_lock"));
    EXPECT_EQ(box->GetShownText(), "$ID_CH7_Box_Lock_0");
    EXPECT_TRUE(Needed("ch7_key"));
    EXPECT_FALSE(box->IsBoxOpened());
    EXPECT_EQ(GetGlobalFlag("ch7_Box_opened"), -1);
    // Another item is not the key: the base puts it back.
    Inv()->Clear();
    TransformNode* held = HoldFromBar(box, "ch7_bottle");
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(box->OnZoneClick(box->FindNode("zone_lock"), held));
    EXPECT_FALSE(box->IsBoxOpened());
    // Every closed entry opens the search again (a reset flag comes back).
    SetGlobalFlag("ch7_TableHO1_unloked", -1);
    ASSERT_NE(Enter(), nullptr);
    EXPECT_EQ(GetGlobalFlag("ch7_TableHO1_unloked"), 1);
}

TEST_F(Box, TheKeyOpensTheBoxSwitchesTheLightsOnAndStartsTheWiringWhenTheLidIsUp) {
    SetGlobalFlag("ch7_fire2_off", 1);
    auto* box = Enter();
    ASSERT_NE(box, nullptr);
    Calls();
    ASSERT_TRUE(UseKey(box));
    EXPECT_TRUE(box->IsBoxOpened());
    for (const char* flag : {"ch7_lamps_on", "ch7_wire_on", "ch7_Box_opened"})
        EXPECT_EQ(GetGlobalFlag(flag), 1) << flag;
    EXPECT_EQ(box->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch7_key")) << "used up";
    EXPECT_EQ(Played(StandInCalls(), "ch7_lock"), 1u);
    EXPECT_EQ(Clue(3), kSettled);
    EXPECT_EQ(Clue(4), kOpen);
    EXPECT_EQ(Clue(5), kOpen);
    EXPECT_TRUE(Visible(box, "bg_open"));
    // Open, the lock takes no more clicks of its own.
    EXPECT_FALSE(Click(box, "zone_lock"));
    EXPECT_EQ(box->GetShownText(), "");

    Run(0.4f, 0.02f);
    EXPECT_FALSE(Saw(kLampsEntered)) << "the lid still rises";
    Run(0.2f, 0.02f);
    EXPECT_TRUE(Saw(kLampsEntered));
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    delete Current();
}

TEST_F(Box, EnteredOpenItGoesStraightIntoTheWiringEveryTime) {
    SetGlobalFlag("ch7_Box_opened", 1);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        SetGlobalFlag("ch7_TableHO1_unloked", -1);
        LeaveScenes();
        Run(0.1f, 0.05f);
        Trace();
        manager_->StartAdventure("Box", 7, true);
        Run(0.4f, 0.02f);
        EXPECT_TRUE(Saw(kLampsEntered));
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(GetGlobalFlag("ch7_TableHO1_unloked"), -1) << "open, the search is not opened again";
        delete Current();
        Run(0.5f, 0.02f);
    }
}

TEST_F(Box, AStartRefusedUnderAnInputBlockLeavesNoPauseBehind) {
    // Entered open.
    SetGlobalFlag("ch7_Box_opened", 1);
    manager_->BlockInput(5.0f);
    ClearLog();
    ASSERT_NE(dynamic_cast<qhAdvCh7_Box*>(manager_->CreateScene("Box", 7, "", -1)), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_NE(LogText().find("input blocked, box not left:Lamps\n"), std::string::npos);
    manager_->UnblockInput();

    // The lid's end.
    SetGlobalFlag("ch7_Box_opened", -1);
    auto* box = Enter();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(UseKey(box));
    manager_->BlockInput(5.0f);
    ClearLog();
    Run(0.6f, 0.02f);
    EXPECT_FALSE(Saw(kLampsEntered));
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_NE(LogText().find("input blocked, box not left:Lamps\n"), std::string::npos);
}

}  // namespace
}  // namespace ch7test
