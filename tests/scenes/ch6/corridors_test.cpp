// The first corridor (scenes.ch6.Corridor1.*), the second (Corridor2) and
// the library (Library): the shield down, then the scroll read under a
// pause its close releases, a scroll left unread offered again; the torch
// taken, its flame fading and gone on the next entry; the tomb's text; the
// book's panel and clue.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch6/Corridor1.h"
#include "scenes/ch6/Corridor2.h"
#include "scenes/ch6/Library.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Drives the two corridors and the library through zone clicks and checks pictures, flags, clues,
// sounds, panels and the global pause count. In the first corridor one zone serves two deeds in a
// fixed order, the shield and then the scroll, and the stored flags decide which picture and which
// deed the next entry offers. Panels that open under a pause are closed by a press at a screen
// point, after which the count must be back at zero. Checks made before Run see the immediate
// effect, those after it see fades and closings finished.
class Corridor1 : public Ch6Test {
protected:
    qhAdvCh6_Corridor1* Enter() { return Go<qhAdvCh6_Corridor1>("Corridor1"); }
    // What the shield's corner shows, in the order of the pictures.
    static std::string Pictures(qhAdventure* scene) {
        // One digit for each layer, 1 when visible: "0110" means the shield is off and the knight
        // still holds the scroll, "0101" that the scroll has been read.
        std::string shown;
        for (const char* name : {"bg_Default", "bg_Opened_Shield", "bg_Opened_Knight", "bg_Clear_Knight"})
            shown += Visible(scene, name) ? "1" : "0";
        return shown;
    }
};
class Corridor2 : public Ch6Test {};
class Library : public Ch6Test {};

TEST_F(Corridor1, TheShieldComesDownThenTheScrollIsReadUnderAPause) {
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(Pictures(corridor), "1000");
    EXPECT_NE(HighlightOf(corridor, "zone_shield"), nullptr);

    // Empties the call log, so the sound counted below can come from this click alone.
    StandInCalls().clear();
    ASSERT_TRUE(Click(corridor, "zone_shield"));
    EXPECT_TRUE(corridor->IsShieldOff());
    EXPECT_FALSE(corridor->IsScrollTaken());
    EXPECT_EQ(SceneFlag("Corridor1", "m_shield_off"), 1);
    EXPECT_EQ(SceneFlag("Corridor1", "zone_shield_highlight"), 1);
    EXPECT_EQ(HighlightOf(corridor, "zone_shield"), nullptr);
    EXPECT_EQ(Played(Calls(), "ch1_set_handle"), 1u);
    Run(0.3f, 0.02f);
    // A faded picture is judged by its alpha, which has to reach zero within 0.3 s, while the
    // knight behind it stands at full 0xFF.
    EXPECT_EQ(Alpha(corridor, "bg_Default"), 0u) << "faded out";
    EXPECT_EQ(Alpha(corridor, "bg_Opened_Knight"), 0xFFu);
    // Taking the shield down pauses nothing, so the count of 1 further down belongs to the
    // scroll's panel.
    EXPECT_EQ(GetGlobalPauseCount(), 0);

    ASSERT_TRUE(Click(corridor, "zone_shield"));
    EXPECT_TRUE(corridor->IsScrollTaken());
    EXPECT_EQ(SceneFlag("Corridor1", "m_scroll_taken"), 1);
    EXPECT_EQ(GetGlobalFlag("ch6_legend_read"), 1);
    EXPECT_EQ(Clue(2), kOpen);
    EXPECT_EQ(Played(Calls(), "ch2_jaket"), 1u);
    EXPECT_NE(Open("Info_Scroll"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    // Presses a point on the screen rather than a zone, which closes the panel; the count falling
    // from 1 to 0 shows that the one pause was released.
    Click(10, 130);
    Run(0.5f, 0.02f);
    EXPECT_EQ(Open("Info_Scroll"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_TRUE(Visible(corridor, "bg_Clear_Knight"));

    // Read, the empty armour leaves the click to its own line.
    EXPECT_FALSE(Click(corridor, "zone_shield"));
    EXPECT_EQ(Open("Info_Scroll"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

TEST_F(Corridor1, EachEntryShowsTheShieldAndTheScrollAsLeft) {
    // The zone stays visible in all three states, even with the scroll read; what changes is
    // whether a click on it is handled.
    const struct {
        int32_t shieldOff, scrollTaken;
        const char* pictures;
        bool zone;
    } cases[] = {{-1, -1, "1000", true}, {1, -1, "0110", true}, {1, 1, "0101", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shieldOff) + " " + std::to_string(c.scrollTaken));
        // Both flags are written before the entry, because the entry is what turns them into
        // pictures.
        SetFlagOf("Corridor1", "m_shield_off", c.shieldOff);
        SetFlagOf("Corridor1", "m_scroll_taken", c.scrollTaken);
        auto* corridor = Enter();
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(Pictures(corridor), c.pictures);
        EXPECT_EQ(Visible(corridor, "zone_shield"), c.zone);
    }
    // Left with the shield off and the scroll unread: the scroll is offered again.
    SetFlagOf("Corridor1", "m_scroll_taken", -1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    // With the shield already off, the first click goes straight to the scroll instead of needing
    // two.
    ASSERT_TRUE(Click(corridor, "zone_shield"));
    EXPECT_TRUE(corridor->IsScrollTaken());
    EXPECT_NE(Open("Info_Scroll"), nullptr);
}

TEST_F(Corridor1, TheTorchTakenFadesItsFlameWhichIsGoneOnTheNextEntry) {
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(corridor->IsTorchTaken());
    EXPECT_TRUE(Visible(corridor, "6_torch"));
    ClickZone(corridor, "item_ch6Torch");
    // The taken state is set at the press, while the flame has yet to fade and the item is looked
    // for in the bar only after 2.0 s in all.
    EXPECT_TRUE(corridor->IsTorchTaken());
    Run(0.5f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "6_torch"), 0u);
    Run(1.5f, 0.05f);
    EXPECT_TRUE(Has("ch6Torch"));

    // No flag is written by the test here: the torch's absence must come from what the click
    // itself stored.
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->IsTorchTaken());
    EXPECT_FALSE(Visible(corridor, "6_torch"));
    EXPECT_FALSE(Visible(corridor, "item_ch6Torch"));
}

TEST_F(Corridor2, TheTombTellsOfItself) {
    auto* corridor = Go<qhAdvCh6_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    ASSERT_TRUE(Click(corridor, "zone_tomb"));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH6_Corridor2_Tomb");
    EXPECT_EQ(SceneFlag("Corridor2", "zone_tomb_highlight"), 1);
    // Held, an item is the base's.
    TransformNode* torch = HoldFromBar(corridor, "ch6Torch");
    ASSERT_NE(torch, nullptr);
    // The handler is called directly with the held item, so its own answer is seen; false means
    // the scene did not handle the press.
    EXPECT_FALSE(corridor->OnZoneClick(corridor->FindNode("zone_tomb"), torch));
}

TEST_F(Library, TheBookOpensUnderAPauseAndOpensItsClue) {
    auto* library = Go<qhAdvCh6_Library>("Library");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(HighlightOf(library, "zone_book"), nullptr);
    ClickZone(library, "zone_book");
    EXPECT_NE(Open("Info_ABook"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Clue(6), kOpen);
    EXPECT_EQ(HighlightOf(library, "zone_book"), nullptr);
    // This stored mark is what keeps the book from shining on the later entry.
    EXPECT_EQ(SceneFlag("Library", "zone_book_highlight"), 1);
    Click(10, 130);
    Run(0.5f, 0.02f);
    EXPECT_EQ(Open("Info_ABook"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    library = Go<qhAdvCh6_Library>("Library");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(HighlightOf(library, "zone_book"), nullptr) << "never again";
}

}  // namespace
}  // namespace ch6test
