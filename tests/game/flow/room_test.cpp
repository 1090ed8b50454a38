// The demo room's path in process with the real game and data: the hall and
// its key, the plug into the socket, the bell, and a second entry that keeps
// the key picked up and the room lit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/app/Application.h"
#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhInventory.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"

namespace {

class FlowRoom : public testutil::PlayerRunTest {
protected:
    // Frames up to the script's frame (relative to its start).
    void RunTo(int frame) { RunFrames(frame - done_); done_ = frame; }
    int done_ = 0;
};

TEST_F(FlowRoom, TheHallsKeyThePlugAndTheBellThenASecondEntry) {
    StartGame();
    ASSERT_TRUE(RunUntil(&ChapterSelectUp, 3000)) << "no chapter select";
    ASSERT_TRUE(driver_->Load(std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/flow_room.txt"));
    BeginScript();
    RunTo(246);
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_NE(Scene()->FindLoopSound("demo_hum"), nullptr);
    RunTo(296);
    ASSERT_EQ(SceneName(), "DemoHall");
    RunTo(316);
    EXPECT_FALSE(Scene()->FindNode("item_DemoKey")->IsOwnVisible());
    EXPECT_NE(qhInventory::Instance()->FindRecord("DemoKey"), nullptr);
    RunTo(386);
    ASSERT_EQ(SceneName(), "DemoRoom");
    PanelControl* plug = Scene()->FindNode("plug_Parts");
    ASSERT_NE(plug, nullptr);
    RunTo(406);
    EXPECT_EQ(Scene()->GetHeldItem(), plug);
    RunTo(436);
    EXPECT_EQ(Scene()->GetHeldItem(), nullptr);
    EXPECT_FALSE(plug->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    RunTo(456);
    EXPECT_EQ(Scene()->GetShownText(), "$ID_DEMO_BELL_0");
    EXPECT_NE(FindPanelNode("AdvTutorial"), nullptr);
    RunTo(516);
    ASSERT_EQ(SceneName(), "DemoHall");
    EXPECT_FALSE(Scene()->FindNode("item_DemoKey")->IsOwnVisible());
    RunTo(578);
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    EXPECT_FALSE(Scene()->FindNode("plug_Parts")->IsOwnVisible());
    EXPECT_TRUE(driver_->AllFed());
    SelectSceneFlags("DemoRoom", 1);
    EXPECT_EQ(GetSceneFlag("m_lamp_on"), 1);
    SelectSceneFlags("DemoHall", 1);
    EXPECT_EQ(GetSceneFlag("item_DemoKey"), 2);
}

}  // namespace
