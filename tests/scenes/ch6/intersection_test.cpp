// Chapter 6's intersection and its wall (scenes.ch6.Intersection.*,
// scenes.ch6.IntersectionZoom.*): the brick shown open from either flag,
// the wall's way shining until the legend is taken, the knight's page on
// the first entry after that only, the right tube's search opened on every
// entry with its way shining until done; the brick opening at one click
// and the legend taken behind it leading back to the intersection.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "scenes/ch6/Intersection.h"
#include "scenes/ch6/IntersectionZoom.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Sets global flags, enters the intersection or its wall close-up and checks what the entry shows,
// then plays the brick and the legend through by clicks. The two scenes share state through global
// flags: the close-up stores the open brick and the taken legend, and the intersection reads them
// to show the opening, stop the wall's shine and open the knight's page. Flags must be in place
// before an entry, since the entry reads them. An open page holds a pause, so the loops close it
// before going on.
class Intersection : public Ch6Test {
protected:
    qhAdvCh6_Intersection* Enter() { return Go<qhAdvCh6_Intersection>("Intersection"); }
};

TEST_F(Intersection, TheBrickShowsOpenByEitherFlagAndTheWaysShineUntilTheirDeedsAreDone) {
    // The last row shows that a stored 0 counts as not done, the same as -1. In the third row the
    // close-up's flag alone opens the brick, in the second the intersection's own does.
    const struct {
        int32_t ownBrick, zoomBrick, legendOff, tubeDone;
        bool open, wallShines, tubeShown;
    } cases[] = {
        {-1, -1, -1, -1, false, true, true},
        {1, -1, -1, -1, true, true, true},
        {-1, 1, 1, 1, true, false, false},
        {0, 0, 0, 0, false, true, true},
    };
    for (const auto& c : cases) {
        // The four values are joined without separators, so the third case reads "-1111".
        SCOPED_TRACE(testing::Message() << c.ownBrick << c.zoomBrick << c.legendOff << c.tubeDone);
        SetGlobalFlag("m_brick_open", c.ownBrick);
        SetGlobalFlag("ch6IntZoom_brick_open", c.zoomBrick);
        SetGlobalFlag("m_legend_off", c.legendOff);
        // Put back to -1 before each entry; otherwise the 1 stored by the case before would
        // satisfy the check below.
        SetGlobalFlag("ch6_TubeRightHO1_unloked", -1);
        SetGlobalFlag("ch6_TubeRightHO1_finished", c.tubeDone);
        auto* scene = Enter();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Visible(scene, "bg_open"), c.open);
        EXPECT_EQ(scene->IsBrickOpen(), c.open);
        const HighlightRecord* wall = HighlightOf(scene, "zone_gomini_IntersectionZoom");
        EXPECT_EQ(wall != nullptr, c.wallShines);
        // No record exists once the legend is taken, so the pointer is tested before use.
        if (wall) { EXPECT_TRUE(wall->forced); }
        EXPECT_EQ(GetGlobalFlag("ch6_TubeRightHO1_unloked"), 1);
        EXPECT_EQ(Visible(scene, "zone_goto_TubeRightHO"), c.tubeShown);
        const HighlightRecord* tube = HighlightOf(scene, "zone_goto_TubeRightHO");
        EXPECT_EQ(tube != nullptr, c.tubeShown);
        if (tube) {
            EXPECT_EQ(tube->priority, 1) << "strong";
            EXPECT_TRUE(tube->forced);
        }
        // The knight's page is the next test's; close it for the next case.
        if (Open("Info_Knight")) {
            Click(10, 130);
            Run(0.3f, 0.02f);
        }
    }
}

TEST_F(Intersection, TheKnightsPageOpensOnceUnderAPauseItsCloseReleases) {
    auto* scene = Enter();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Open("Info_Knight"), nullptr) << "the legend still lies behind the brick";

    SetGlobalFlag("m_legend_off", 1);
    // The visit to the wall makes the next entry a return from it, the way the page is reached in
    // play.
    ASSERT_NE(Go<qhAdvCh6_IntersectionZoom>("IntersectionZoom"), nullptr);
    scene = Enter();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(Open("Info_Knight"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    Click(10, 130);
    Run(0.5f, 0.02f);
    EXPECT_EQ(Open("Info_Knight"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);

    ASSERT_NE(Go<qhAdvCh6_IntersectionZoom>("IntersectionZoom"), nullptr);
    ASSERT_NE(Enter(), nullptr);
    // The legend flag is still 1 here, so that flag alone must not be enough to open the page a
    // second time.
    EXPECT_EQ(Open("Info_Knight"), nullptr) << "once only";
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

class IntersectionZoom : public Ch6Test {
protected:
    qhAdvCh6_IntersectionZoom* Enter() { return Go<qhAdvCh6_IntersectionZoom>("IntersectionZoom"); }
};

// A click count from a damaged player file at the int's end: the click
// still opens the brick, and the count stays at that end.
TEST_F(IntersectionZoom, AStoredClickCountAtTheIntsEndStillOpensTheBrick) {
    // One more than INT32_MAX overflows a signed int, which C++ leaves undefined, so the scene
    // must not simply add the click. The count is expected to stay at 2147483647 rather than turn
    // negative, and the brick must open all the same.
    SetFlagOf("IntersectionZoom", "m_brick_clicks", INT32_MAX);
    auto* zoom = Enter();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(Click(zoom, "zone_brick"));
    EXPECT_EQ(GetGlobalFlag("ch6IntZoom_brick_open"), 1);
    EXPECT_EQ(SceneFlag("IntersectionZoom", "m_brick_clicks"), INT32_MAX);
}

TEST_F(IntersectionZoom, TheBrickOpensAtOneClickAndTheLegendBehindItLeadsBack) {
    auto* zoom = Enter();
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(Click(zoom, "zone_legend")) << "behind the closed brick";
    EXPECT_EQ(GetGlobalFlag("ch6IntZoom_legend_off"), -1);

    // Called to drop the sounds logged so far, so exactly one stone sound can be counted for the
    // click.
    Calls();
    EXPECT_TRUE(Click(zoom, "zone_brick"));
    EXPECT_EQ(GetGlobalFlag("ch6IntZoom_brick_open"), 1);
    EXPECT_EQ(SceneFlag("IntersectionZoom", "m_brick_clicks"), 1);
    // The zone goes at the press, before the brick's picture has faded, so no second click can
    // land on it meanwhile.
    EXPECT_FALSE(Visible(zoom, "zone_brick"));
    EXPECT_EQ(Played(Calls(), "ch6_secret_stone"), 1u);
    Run(1.0f, 0.05f);
    // Below 16 of 255 passes as faded; visibility is checked apart, since a node can be almost
    // transparent and still count as visible.
    EXPECT_LT(Alpha(zoom, "bg_close"), 0x10u) << "faded out";
    EXPECT_FALSE(Visible(zoom, "bg_close")) << "gone once faded, the paper behind it in sight";
    EXPECT_EQ(CurrentScene(), "IntersectionZoom");

    EXPECT_TRUE(Click(zoom, "zone_legend"));
    // Two flags are stored at one press: the close-up's own, and the one the intersection reads
    // for its wall highlight and the knight's page.
    EXPECT_EQ(GetGlobalFlag("ch6IntZoom_legend_off"), 1);
    EXPECT_EQ(GetGlobalFlag("m_legend_off"), 1);
    EXPECT_EQ(Clue(10), kOpen);
    Run(1.5f, 0.05f);
    EXPECT_EQ(CurrentScene(), "Intersection");
    EXPECT_NE(Open("Info_Knight"), nullptr);
}

TEST_F(IntersectionZoom, ReEntriesShowWhatIsLeftAndTheStoredCountNeverGoesNegative) {
    // A stored count of -5 is read as 0, while 1 and 3 are kept as they are. The brick and the
    // legend are independent flags, so the middle row has the brick out and the paper still there.
    const struct {
        int32_t brick, legend, clicks;
        bool closed, paper;
        int32_t count;
    } cases[] = {
        {-1, -1, -5, true, true, 0},
        {1, -1, 1, false, true, 1},
        {1, 1, 3, false, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brick << c.legend << c.clicks);
        SetGlobalFlag("ch6IntZoom_brick_open", c.brick);
        SetGlobalFlag("ch6IntZoom_legend_off", c.legend);
        SetFlagOf("IntersectionZoom", "m_brick_clicks", c.clicks);
        // Goes by way of the intersection so that the close-up is entered anew; if that opens the
        // knight's page, it is closed first to let its pause go.
        ASSERT_NE(Go<qhAdvCh6_Intersection>("Intersection"), nullptr);
        if (Open("Info_Knight")) {
            Click(10, 130);
            Run(0.3f, 0.02f);
        }
        auto* zoom = Enter();
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->GetBrickClicks(), c.count);
        EXPECT_EQ(Visible(zoom, "bg_close"), c.closed);
        EXPECT_EQ(Visible(zoom, "zone_brick"), c.closed);
        EXPECT_EQ(Visible(zoom, "bg_papir"), c.paper);
        EXPECT_EQ(Visible(zoom, "zone_legend"), c.paper && !c.closed) << "reached only once the brick is out";
    }
}

}  // namespace
}  // namespace ch6test
