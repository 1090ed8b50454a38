// The portrait's room (scenes.ch2.Portrait.*): the second manor search
// opened on entering, the close-ups' highlights, the window that swaps the
// main panel's two lights and stays open, and the window's highlight while
// the painted wall waits for the gloves or the full bowl, drawn again on the
// way back from a close-up.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Portrait.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace ch2test {
namespace {

// These tests drive the room through its flags and clicks: a test sets global flags or items,
// enters with Go, clicks a zone, and then reads visibility, main-panel positions and highlight
// records. What must last between visits is checked by calling Go again and using the pointer it
// returns. Flags and items therefore have to be in place before Go or OnResume, the two moments at
// which the tests expect the window's highlight to follow them.
class Portrait : public Ch2Test {
protected:
    // The position is compared exactly, with no tolerance. A light that cannot be found gives
    // false, so a failed check can mean a missing node as well as a wrong place.
    static bool At(qhAdventure* room, const char* light, float x, float y) {
        PanelControl* node = room->FindNode(light, room->GetMainPanel());
        return node && node->GetPosition().x == x && node->GetPosition().y == y;
    }
    // Counting the records reveals a highlight added twice, which a lookup returning one record
    // would not show. A missing node counts as 0, so a zero proves something only where the same
    // node was seen highlighted before.
    static size_t HighlightsOf(qhAdventure* room, const char* name) {
        TransformNode* node = room->FindNode(name);
        size_t n = 0;
        for (const auto& record : room->GetHighlights()) n += node && record->target.Get() == node ? 1 : 0;
        return n;
    }
};

TEST_F(Portrait, EnteringOpensTheSecondSearchAndShowsTheShutWindow) {
    auto* room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(GetGlobalFlag("ch2_ManorHO2_unloked"), 1);
    for (const char* way : {"zone_gomini_Inside_zoom1", "zone_gomini_Inside_zoom2"}) {
        HighlightRecord* record = HighlightOf(room, way);
        ASSERT_NE(record, nullptr) << way;
        EXPECT_EQ(record->priority, 2) << way;
    }
    HighlightRecord* lock = HighlightOf(room, "zone_gomini_LockZoom");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->useModel);
    EXPECT_TRUE(At(room, "2_light_close_level1", 0.0f, 0.0f));
    // The light that is out of use is expected far off at 10000, 10000, so the test looks at its
    // position and not at its visibility.
    EXPECT_TRUE(At(room, "1_light_open_level1", 10000.0f, 10000.0f));
    // The way is invisible while the window is shut, yet its zone still answers clicks, which the
    // next test relies on.
    EXPECT_FALSE(Visible(room, "zone_goto_Back"));
    EXPECT_TRUE(Visible(room, "bg_winclose"));
    EXPECT_TRUE(Visible(room, "bg_foreground_01"));
    EXPECT_EQ(HighlightOf(room, "zone_goto_Back"), nullptr);
}

TEST_F(Portrait, TheWindowSwapsTheLightsAndStaysOpen) {
    auto* room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    // With something in hand the shut window is no way to open.
    ASSERT_NE(HoldFromBar(room, "lom"), nullptr);
    // The click with the crowbar in hand must leave the flag absent (-1) and send the crowbar back
    // to the bar.
    ClickZone(room, "zone_goto_Back");
    EXPECT_EQ(GetGlobalFlag("ch2_wnd_open"), -1);
    EXPECT_TRUE(Has("lom"));
    EXPECT_EQ(room->GetHeldItem(), nullptr);

    // Reading the lines also uses them up, so the count after the click covers that click alone.
    Lines("PlaySoundEffect ch1_entrance");
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_Back"), nullptr));
    EXPECT_EQ(GetGlobalFlag("ch2_wnd_open"), 1);
    EXPECT_TRUE(Visible(room, "zone_goto_Back"));
    EXPECT_TRUE(At(room, "2_light_close_level1", 10000.0f, 10000.0f));
    EXPECT_TRUE(At(room, "1_light_open_level1", 0.0f, 0.0f));
    EXPECT_EQ(Lines("PlaySoundEffect ch1_entrance").size(), 1u);
    // The first click only opens the window. A full second passes, long enough for a scene change
    // to show and for the shut picture to fade to alpha 0.
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Portrait");
    EXPECT_EQ(Alpha(room, "bg_winclose"), 0u) << "faded out";

    // On this visit the open state comes from ch2_wnd_open, so the shut picture is hidden from the
    // start instead of fading.
    room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(At(room, "2_light_close_level1", 10000.0f, 10000.0f));
    EXPECT_TRUE(At(room, "1_light_open_level1", 0.0f, 0.0f));
    EXPECT_TRUE(Visible(room, "zone_goto_Back"));
    EXPECT_FALSE(Visible(room, "bg_winclose"));
    EXPECT_FALSE(Visible(room, "bg_foreground_01"));
    // With the window already open, the same click now leads out to the yard.
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_Back"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Back");
}

TEST_F(Portrait, TheWindowShinesWhileTheWallLacksGlovesOrFullBowl) {
    // The items only come, never go, from one case to the next.
    const struct {
        int32_t wall;
        const char* adds;
        bool shines;
    } cases[] = {
        {-1, nullptr, false},
        {1, nullptr, true},
        {1, "miska_full", true},
        {1, "Gloves", false},
    };
    // The inventory carries over between rows. The third row holds only the full bowl and still
    // shines; the fourth adds the gloves, so both are held and the highlight goes. The first row
    // shows that without the wall's flag nothing shines.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wall) + " " + (c.adds ? c.adds : "-"));
        if (c.adds) {
            ASSERT_TRUE(Inv()->AddFromCenter(c.adds, false));
        }
        Run(0.5f, 0.05f);
        SetGlobalFlag("ch2_highlight_window", c.wall);
        auto* room = Go<qhAdvCh2_Portrait>("Portrait");
        ASSERT_NE(room, nullptr);
        HighlightRecord* window = HighlightOf(room, "zone_goto_Back");
        // Priority is part of the condition, so a row expecting false also passes if a record
        // exists with a priority other than 2.
        EXPECT_EQ(window != nullptr && window->priority == 2, c.shines);
    }
}

TEST_F(Portrait, BackFromACloseUpTheWindowHighlightIsDrawnAgain) {
    auto* room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(HighlightOf(room, "zone_goto_Back"), nullptr);

    // The painted wall asked for its things meanwhile.
    SetGlobalFlag("ch2_highlight_window", 1);
    // OnResume is called on the same room object, without a new Go, so the changed flag can only
    // take effect through the resume itself.
    room->OnResume();
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 1u);
    // Nothing has changed since the last resume, so drawing the highlight again must not leave a
    // second record beside the first.
    room->OnResume();
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 1u) << "never twice";

    ASSERT_TRUE(Inv()->AddFromCenter("Gloves", false));
    Run(0.5f, 0.05f);
    // Here the gloves come first, the reverse of the table in the test above, so between the two
    // tests each item is tried alone.
    room->OnResume();
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 1u) << "the full bowl still missing";
    ASSERT_TRUE(Inv()->AddFromCenter("miska_full", false));
    Run(0.5f, 0.05f);
    room->OnResume();
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 0u);
}

TEST_F(Portrait, OpeningTheWindowPutsItsHighlightOutForGood) {
    SetGlobalFlag("ch2_highlight_window", 1);
    auto* room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    // This has to hold first, or the zero counts below would pass without the click having done
    // anything.
    ASSERT_EQ(HighlightsOf(room, "zone_goto_Back"), 1u);
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_goto_Back"), nullptr));
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 0u);
    // The wall's flag is still 1 and neither item was added, so the open window alone must keep
    // the highlight off, on resume and on a new visit.
    room->OnResume();
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 0u);
    room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(HighlightsOf(room, "zone_goto_Back"), 0u);
}

TEST_F(Portrait, TheBucketHintsAndTheCloseUpsLoseTheirHighlight) {
    Difficulty(1);
    auto* room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_banka"), nullptr));
    EXPECT_EQ(room->GetShownText(), "$ID_CH2_Room_Vedro_0");

    for (const char* way : {"zone_gomini_Inside_zoom1", "zone_gomini_Inside_zoom2", "zone_gomini_LockZoom"}) {
        SCOPED_TRACE(way);
        SetGlobalFlag("ch2_highlight_window", -1);
        // The click in the previous pass may have led away, so each pass enters the room anew and
        // takes a new pointer.
        room = Go<qhAdvCh2_Portrait>("Portrait");
        ASSERT_NE(room, nullptr);
        ASSERT_NE(HighlightOf(room, way), nullptr);
        room->OnZoneClick(room->FindNode(way), nullptr);
        EXPECT_EQ(HighlightOf(room, way), nullptr);
        // The scene flag is the zone's name with a suffix, for example
        // zone_gomini_LockZoom_highlight. It is set by the click, and the visit after the loop
        // shows that the highlight stays off.
        EXPECT_EQ(SceneFlag("Portrait", (std::string(way) + "_highlight").c_str()), 1);
        Run(1.0f, 0.02f);
    }
    room = Go<qhAdvCh2_Portrait>("Portrait");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(HighlightOf(room, "zone_gomini_LockZoom"), nullptr);
    EXPECT_EQ(HighlightOf(room, "zone_gomini_Inside_zoom1"), nullptr);
}

}  // namespace
}  // namespace ch2test
