// The tools room (scenes.ch3.Tools.*): the locked door (hidden, still
// taking clicks) that answers without the key and opens for good with it,
// and the way to the cooler by the worker and the lift puzzle.
#include <gtest/gtest.h>

#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Tools.h"
#include "tests/scenes/ch3/Ch3Fixture.h"
#include "ui/PanelControl.h"

namespace ch3test {
namespace {

class Tools : public Ch3Test {};

TEST_F(Tools, TheLockedDoorAnswersAndTheKeyOpensItForGood) {
    auto* tools = Go<qhAdvCh3_Tools>("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->IsToolsOpened());
    EXPECT_FALSE(Visible(tools, "zone_goto_Lockers"));
    EXPECT_FALSE(Visible(tools, "bg_door"));

    // The hidden way takes the press: the hint and the locked door's sound.
    StandInCalls().clear();
    ClickZone(tools, "zone_goto_Lockers");
    EXPECT_EQ(tools->GetShownText(), "$ID_CH3_TOOLS_DOOR_0");
    EXPECT_EQ(Played(Calls(), "ch3_doorclose"), 1u);
    EXPECT_EQ(CurrentScene(), "Tools");

    TransformNode* key = HoldFromBar(tools, "ToolsKey");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(tools->OnZoneClick(tools->FindNode("zone_goto_Lockers"), key));
    EXPECT_TRUE(tools->IsToolsOpened());
    EXPECT_EQ(GetGlobalFlag("ch3_tools_opened"), 1);
    EXPECT_EQ(tools->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ToolsKey")) << "used up";
    EXPECT_TRUE(Visible(tools, "zone_goto_Lockers"));
    EXPECT_TRUE(Visible(tools, "bg_door"));
    EXPECT_EQ(Played(Calls(), "ch3_key"), 1u);
    EXPECT_EQ(CurrentScene(), "Tools") << "the door opens, nobody goes yet";
    Frame(0.05f);
    EXPECT_LT(Alpha(tools, "bg_door"), 255u) << "the door fades in";
    EXPECT_TRUE(Visible(tools, "bg_door_shut")) << "over the shut door, which stays under it while it fades";
    Run(1.0f, 0.05f);
    EXPECT_EQ(Alpha(tools, "bg_door"), 255u);
    EXPECT_FALSE(Visible(tools, "bg_door_shut"));

    // Open on every later entry, and no longer answering.
    tools = Go<qhAdvCh3_Tools>("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->IsToolsOpened());
    EXPECT_TRUE(Visible(tools, "zone_goto_Lockers"));
    EXPECT_TRUE(Visible(tools, "bg_door"));
    tools->CloseTutorialText();
    tools->OnZoneClick(tools->FindNode("zone_goto_Lockers"), nullptr);
    EXPECT_EQ(Played(Calls(), "ch3_doorclose"), 0u);
    EXPECT_EQ(tools->GetShownText(), "");
}

TEST_F(Tools, TheCoolerIsOfferedUntilTheWorkerDrinks) {
    // Highlight kinds: 0 none (the way hidden), 2 middle, 3 plain.
    const struct {
        bool workerOn, won;
        int32_t highlight;
    } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 2}, {false, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "worker " << c.workerOn << " won " << c.won);
        SetGlobalFlag("ch3_worker_on", c.workerOn ? 1 : 0);
        SetGlobalFlag("LiftPuzzleComplete", c.won ? 1 : 0);
        auto* tools = Go<qhAdvCh3_Tools>("Tools");
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(Visible(tools, "zone_goto_Cooler"), !c.workerOn);
        HighlightRecord* record = HighlightOf(tools, "zone_goto_Cooler");
        ASSERT_EQ(record != nullptr, c.highlight != 0);
        if (record) {
            EXPECT_EQ(record->priority, c.highlight);
        }
    }

    // Taken, the way's highlight goes for good and the cooler comes.
    auto* tools = Go<qhAdvCh3_Tools>("Tools");
    ASSERT_NE(tools, nullptr);
    Run(0.5f, 0.05f);
    ClickZone(tools, "zone_goto_Cooler");
    EXPECT_EQ(SceneFlag("Tools", "zone_goto_Cooler_highlight"), 1);
    Run(1.0f, 0.05f);
    EXPECT_EQ(CurrentScene(), "Cooler");
    tools = Go<qhAdvCh3_Tools>("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(HighlightOf(tools, "zone_goto_Cooler"), nullptr);
}

}  // namespace
}  // namespace ch3test
