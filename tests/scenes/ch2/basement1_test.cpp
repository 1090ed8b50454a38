// The cable's room (scenes.ch2.Basement1.*): the cable taped in the dark, the
// tape refused in the light, the dark door's answers and the overlays the
// light and the cable choose.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Basement1.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PanelManager.h"

namespace ch2test {
namespace {

// Checks how the light's flag and the cable's flag together decide what the room shows and how its
// zones answer. Each test enters through a chosen pair of flags, then clicks zones and reads back
// texts, flags, clues and the inventory. The overlays are panels of their own, held by the
// PanelManager and not nodes of the room, so they are looked up there by name, and a test that
// enters the room repeatedly has to mind those left open.
class Basement1 : public Ch2Test {
protected:
    // Both flags are written before Go because the room picks its overlays on entering. Passing -1
    // puts a flag back to its unset value, so a case does not inherit the one before it. The
    // result can be null, which callers check first.
    qhAdvCh2_Basement1* Enter(int32_t light, int32_t wire) {
        SetGlobalFlag("ch2_Basement_Light_on", light);
        SetGlobalFlag("ch2_wire_on", wire);
        return Go<qhAdvCh2_Basement1>("Basement1");
    }
    static bool Open(const char* panel) { return PanelManager::Instance()->FindPanel(panel) != nullptr; }
    // Searching backwards from position 0 can match only at the very start. The hints are compared
    // by their beginning because the ending is left open, and the underscore matters:
    // "$ID_CH2_Basement_Door2_" does not start with "$ID_CH2_Basement_Door_".
    static bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
};

TEST_F(Basement1, TheLightAndTheCableChooseTheOverlays) {
    // A bare cable has exactly one overlay, the live one in the light or the dark one without it.
    // Once taped, as in {1, 1}, it has neither, and the room's own bg_wire2 shows it instead.
    const struct {
        int32_t light, wire;
        bool lit, liveWire, darkWire;
    } cases[] = {{1, -1, true, true, false}, {0, -1, false, false, true}, {1, 1, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.light) + " " + std::to_string(c.wire));
        auto* room = Enter(c.light, c.wire);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(Open("Main_ch2_Basement_light"), c.lit);
        EXPECT_EQ(Open("Main_wire"), c.liveWire);
        EXPECT_EQ(Open("Main_wire_dark"), c.darkWire);
        EXPECT_EQ(Visible(room, "bg_background_dark"), c.light != 1);
        EXPECT_EQ(Visible(room, "zone_goto_Corridor2"), c.wire == 1);
        EXPECT_EQ(Visible(room, "zone_provod"), c.wire != 1);
        EXPECT_EQ(Visible(room, "bg_wire2"), c.wire == 1);
        // The bare cable shows through its overlay only, never as the room's own node.
        ASSERT_NE(room->FindNode("bg_wire1"), nullptr);
        EXPECT_FALSE(Visible(room, "bg_wire1"));
        // The next case starts with none open, as after leaving the room.
        for (const char* panel : {"Main_ch2_Basement_light", "Main_wire", "Main_wire_dark"})
            if (PaneObject* open = PanelManager::Instance()->FindPanel(panel)) open->Release();
    }
}

// The bare click comes first, since it alone must give the hint, set the box's highlight and bring
// clues 4 and 5 to 1; the taping then moves both on to 3 and clue 6 to 1.
TEST_F(Basement1, TheCableIsTapedInTheDark) {
    auto* room = Enter(0, -1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_provod"), nullptr));
    EXPECT_TRUE(StartsWith(room->GetShownText(), "$ID_CH2_Basement_DCable_"));
    EXPECT_EQ(GetGlobalFlag("ch2_Side_EBox_highlight"), 1);
    EXPECT_EQ(Clue(4), 1);
    EXPECT_EQ(Clue(5), 1);

    ASSERT_TRUE(Inv()->AddFromCenter("skotch", false));
    ASSERT_NE(HoldFromBar(room, "skotch"), nullptr);
    Lines("PlaySoundEffect ch2_isolate");
    ClickZone(room, "zone_provod");
    EXPECT_EQ(GetGlobalFlag("ch2_wire_on"), 1);
    // Hiding the room's zone would not remove this picture, because the overlay is a separate
    // panel and has to be released by itself.
    EXPECT_FALSE(Open("Main_wire_dark")) << "the dark cable's overlay released";
    EXPECT_EQ(Clue(4), 3);
    EXPECT_EQ(Clue(5), 3);
    EXPECT_EQ(Clue(6), 1);
    EXPECT_EQ(room->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("skotch")) << "used up";
    EXPECT_TRUE(Visible(room, "zone_goto_Corridor2"));
    EXPECT_FALSE(Visible(room, "zone_provod"));
    EXPECT_TRUE(Visible(room, "bg_wire2"));
    EXPECT_EQ(Lines("PlaySoundEffect ch2_isolate").size(), 1u);
}

TEST_F(Basement1, TheTapeIsRefusedInTheLight) {
    auto* room = Enter(1, -1);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(HoldFromBar(room, "skotch"), nullptr);
    ClickZone(room, "zone_provod");
    EXPECT_TRUE(StartsWith(room->GetShownText(), "$ID_CH2_Basement_LCable_")) << room->GetShownText();
    EXPECT_EQ(GetGlobalFlag("ch2_wire_on"), -1);
    // The refused tape sets the box's highlight just as the bare click in the dark does.
    EXPECT_EQ(GetGlobalFlag("ch2_Side_EBox_highlight"), 1);
    // An empty hand alone would also fit a used tape; only together with the tape still being
    // owned does it prove the refusal.
    EXPECT_EQ(room->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("skotch")) << "back on the bar";
    EXPECT_TRUE(Visible(room, "zone_provod"));
    room = Enter(1, -1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_water"), nullptr));
    EXPECT_TRUE(StartsWith(room->GetShownText(), "$ID_CH2_Basement_Whater_"));
}

// Leading on takes both the light and the taped cable. In the dark even a taped cable gets only a
// hint, though a different one from the bare cable's.
TEST_F(Basement1, TheDarkDoorAnswersInsteadOfLeading) {
    const struct {
        int32_t wire;
        const char* hint;
    } cases[] = {{-1, "$ID_CH2_Basement_Door_"}, {1, "$ID_CH2_Basement_Door2_"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        auto* room = Enter(0, c.wire);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_Corridor2"), nullptr));
        EXPECT_TRUE(StartsWith(room->GetShownText(), c.hint)) << room->GetShownText();
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), "Basement1");
    }
    auto* room = Enter(1, 1);
    ASSERT_NE(room, nullptr);
    // The handler returns true for the hint and for the way through alike, so only the scene after
    // the run tells them apart.
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_Corridor2"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor2");
}

// The overlays belong to the visit: going on to another room leaves none of
// them over it (the new room's HUD opens as a new panel, which closes every
// open one), and coming back opens them once.
TEST_F(Basement1, LeavingClosesTheVisitsOverlays) {
    ASSERT_NE(Enter(1, -1), nullptr);
    ASSERT_TRUE(Open("Main_ch2_Basement_light"));
    ASSERT_TRUE(Open("Main_wire"));
    ASSERT_NE(Go<qhAdventure>("Corridor1"), nullptr);
    EXPECT_FALSE(Open("Main_ch2_Basement_light"));
    EXPECT_FALSE(Open("Main_wire"));
    EXPECT_FALSE(Open("ch2_Basement1")) << "the room itself is gone";
    // Go is used without Enter because the flags from the first visit still hold, so the same two
    // overlays are due again.
    ASSERT_NE(Go<qhAdvCh2_Basement1>("Basement1"), nullptr);
    // Counting all panels of the name catches a second copy, which FindPanel's single result would
    // not reveal.
    EXPECT_EQ(PanelManager::Instance()->FindPanels("Main_wire").size(), 1u);
}

}  // namespace
}  // namespace ch2test
