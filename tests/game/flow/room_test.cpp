// The demo room's path in process with the real game and data, played by
// node names: the hall and its key, the plug into the socket, the bell, and
// a second entry that keeps the key picked up and the room lit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhInventory.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"

namespace {

using FlowRoom = testutil::FlowWalkTest;

TEST_F(FlowRoom, TheHallsKeyThePlugAndTheBellThenASecondEntry) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("start DemoRoom 1");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_NE(Scene()->FindLoopSound("demo_hum"), nullptr);
    Step("click ch1_DemoRoom/zone_goto_DemoHall");
    ASSERT_EQ(SceneName(), "DemoHall");
    Step("click ch1_DemoHall/item_DemoKey");
    EXPECT_FALSE(Scene()->FindNode("item_DemoKey")->IsOwnVisible());
    EXPECT_NE(qhInventory::Instance()->FindRecord("DemoKey"), nullptr);
    Step("click ch1_DemoHall/zone_goto_DemoRoom");
    ASSERT_EQ(SceneName(), "DemoRoom");
    PanelControl* plug = Scene()->FindNode("plug_Parts");
    ASSERT_NE(plug, nullptr);
    Step("click ch1_DemoRoom/plug_Parts");
    EXPECT_EQ(Scene()->GetHeldItem(), plug);
    Step("click ch1_DemoRoom/zone_socket");
    EXPECT_EQ(Scene()->GetHeldItem(), nullptr);
    EXPECT_FALSE(plug->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    Step("click ch1_DemoRoom/zone_bell");
    EXPECT_EQ(Scene()->GetShownText(), "$ID_DEMO_BELL_0");
    EXPECT_NE(Open("AdvTutorial"), nullptr);
    Step("click ch1_DemoRoom/zone_goto_DemoHall");
    ASSERT_EQ(SceneName(), "DemoHall");
    EXPECT_FALSE(Scene()->FindNode("item_DemoKey")->IsOwnVisible());
    Step("click ch1_DemoHall/zone_goto_DemoRoom");
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    EXPECT_FALSE(Scene()->FindNode("plug_Parts")->IsOwnVisible());
    SelectSceneFlags("DemoRoom", 1);
    EXPECT_EQ(GetSceneFlag("m_lamp_on"), 1);
    SelectSceneFlags("DemoHall", 1);
    EXPECT_EQ(GetSceneFlag("item_DemoKey"), 2);
}

}  // namespace
