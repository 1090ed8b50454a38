// Chapter 7's lamp close-up (scenes.ch7.Lamp.*): entering with the wire
// live opens the second table search; the wires ask for the scissors while
// the wire is live; the scissors cut each wire once for its part, stay in
// hand after the first and are used up by the second.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch7/Lamp.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

using Strings = std::vector<std::string>;

class Lamp : public Ch7Test {
protected:
    qhAdvCh7_Lamp* Enter() { return Go<qhAdvCh7_Lamp>("Lamp"); }
};

TEST_F(Lamp, TheLiveWireOpensTheSecondSearchAndTheWiresAskForScissors) {
    const struct {
        int32_t wire;
        bool asks;
    } cases[] = {{-1, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        SetGlobalFlag("ch7_TableHO2_unloked", -1);
        SetGlobalFlag("ch7_wire_on", c.wire);
        auto* lamp = Enter();
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch7_TableHO2_unloked"), c.asks ? 1 : -1);
        EXPECT_TRUE(Visible(lamp, "zone_wire1"));
        EXPECT_TRUE(Visible(lamp, "zone_wire2"));
        const bool taken = Click(lamp, "zone_wire2");
        EXPECT_EQ(lamp->GetShownText() == "$ID_CH7_Lamp_Wire", c.asks);
        const qhInventory::Record* needed = Inv()->FindRecord("ch7_scissors");
        EXPECT_EQ(needed != nullptr, c.asks) << "the scissors' silhouette";
        if (c.asks) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(needed->count, 0);
        }
        EXPECT_FALSE(lamp->IsWire2Cut());
    }
}

TEST_F(Lamp, TheScissorsCutEachWireOnceAndAreUsedUpByTheSecond) {
    SetGlobalFlag("ch7_wire_on", 1);
    auto* lamp = Enter();
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(HoldFromBar(lamp, "ch7_scissors"), nullptr);
    const struct {
        const char* zone;
        const char* flag;
        const char* picture;
        int32_t parts;
        bool inHand;
    } wires[] = {{"zone_wire2", "ch7_wire2_off", "bg_wire2", 1, true},
                 {"zone_wire1", "ch7_wire1_off", "bg_wire1", 2, false}};
    for (const auto& w : wires) {
        SCOPED_TRACE(w.zone);
        Calls();
        ClickZone(lamp, w.zone);
        EXPECT_EQ(GetGlobalFlag(w.flag), 1);
        EXPECT_FALSE(Visible(lamp, w.zone));
        EXPECT_EQ(Played(Calls(), "ch3_cut"), 1u);
        EXPECT_EQ(HeldName(lamp) == "ch7_scissors", w.inHand);
        EXPECT_EQ(Has("ch7_scissors"), w.inHand);
        Run(2.0f, 0.05f);
        EXPECT_LT(Alpha(lamp, w.picture), 0x10u) << "faded out";
        const qhInventory::Record* wire = Inv()->FindRecord("ch7_wire");
        ASSERT_NE(wire, nullptr);
        EXPECT_EQ(wire->count, w.parts);
        EXPECT_EQ(wire->total, 5);
    }
    EXPECT_TRUE(lamp->IsWire1Cut());
    EXPECT_TRUE(lamp->IsWire2Cut());

    // Both cut: nothing asks any more, and the next look shows no wire.
    lamp = Enter();
    ASSERT_NE(lamp, nullptr);
    for (const char* node : {"zone_wire1", "zone_wire2", "bg_wire1", "bg_wire2"})
        EXPECT_FALSE(Visible(lamp, node)) << node;
}

}  // namespace
}  // namespace ch7test
