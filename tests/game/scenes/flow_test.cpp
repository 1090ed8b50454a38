// The demo room's path in process (game.flow.*): the demo's scene class on
// the kit's screen, driven by presses through the game's frame.
#include <gtest/gtest.h>


#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "game/demo/qhDemoRoom.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

class flow : public KitTest {
protected:
    qhAdventure* Current() { return dynamic_cast<qhAdventure*>(app_->GetCurrentLevel()); }
    // Through the starter's fade: the scene of that name is current afterwards.
    void Arrive(const char* scene) {
        Run(1.0f);
        ASSERT_NE(Current(), nullptr);
        ASSERT_EQ(Current()->GetSceneName(), scene);
    }
};

TEST_F(flow, TheDemoRoomsPathFromTheHallToTheLitRoom) {
    manager_->StartAdventure("DemoRoom", 1, false);
    auto* room = dynamic_cast<qhDemoRoom*>(Current());
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->FindLoopSound("demo_hum"), nullptr);
    ASSERT_EQ(room->GetAmbientSounds().size(), 1u);
    EXPECT_EQ(room->GetAmbientSounds()[0].name, "demo_drip");
    EXPECT_FLOAT_EQ(room->GetAmbientSounds()[0].minInterval, 4.8f);
    EXPECT_FLOAT_EQ(room->GetAmbientSounds()[0].maxInterval, 7.2f);

    // The door: the hall; the key; the box's close-up, closed again.
    Click(10, 10);
    Arrive("DemoHall");
    qhAdventure* hall = Current();
    Click(10, 60);
    EXPECT_FALSE(hall->FindNode("item_DemoKey")->IsOwnVisible());
    ASSERT_NE(qhInventory::Instance()->FindRecord("DemoKey"), nullptr);
    Run(0.2f);
    Click(60, 10);
    ASSERT_NE(Current(), hall);
    EXPECT_EQ(Current()->GetSceneName(), "DemoBox");
    EXPECT_TRUE(hall->IsInputLocked());
    Open("Minigame")->Close(true, true);
    Run(1.0f);
    ASSERT_EQ(Current(), hall);
    EXPECT_FALSE(hall->IsInputLocked());

    // Back in the room: the bell's two texts, cycling.
    Click(10, 10);
    Arrive("DemoRoom");
    room = dynamic_cast<qhDemoRoom*>(Current());
    ASSERT_NE(room, nullptr);
    for (const char* text : {"$ID_DEMO_BELL_0", "$ID_DEMO_BELL_1", "$ID_DEMO_BELL_0"}) {
        SCOPED_TRACE(text);
        Click(60, 10);
        EXPECT_EQ(room->GetShownText(), text);
        EXPECT_NE(Open("AdvTutorial"), nullptr);
        Run(5.2f);
        EXPECT_EQ(room->GetPopup(), nullptr);
    }

    // The lamp darkens the room with a torch, and lights it again.
    TransformNode* pointer = gfx_->GetCursorNode();
    Click(110, 10);
    EXPECT_TRUE(room->IsDark());
    auto* dark = pointer->GetChild<Model>("Black_Screen");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->GetSpriteCount(), 2);  // the torch look
    Click(110, 10);
    EXPECT_EQ(pointer->GetChild<Model>("Black_Screen"), nullptr);

    // The plug into the socket lights the room for good.
    PanelControl* plug = room->FindNode("plug_Parts");
    Click(10, 110);
    ASSERT_EQ(room->GetHeldItem(), plug);
    Run(0.2f);
    Click(160, 10);
    EXPECT_EQ(room->GetHeldItem(), nullptr);
    EXPECT_FALSE(plug->IsOwnVisible());
    EXPECT_EQ(plug->GetValue(), 0);
    EXPECT_TRUE(room->FindNode("bg_lit")->IsOwnVisible());
    SelectSceneFlags("DemoRoom", 1);
    EXPECT_EQ(GetSceneFlag("m_lamp_on"), 1);

    // The talk locks the room until the dialog's end.
    Click(210, 10);
    EXPECT_TRUE(room->IsInputLocked());
    EXPECT_EQ(room->GetTutorialNames(), (std::vector<std::string>{"DemoDialog"}));
    Functors::Instance()->RunAction(Functors::Instance()->FindAction("OnDialogEnd"), nullptr);
    EXPECT_FALSE(room->IsInputLocked());
}

TEST_F(flow, ASecondEntryKeepsTheKeyAndTheLight) {
    manager_->StartAdventure("DemoHall", 1, false);
    Click(10, 60);  // the key
    Run(0.2f);
    Click(10, 10);
    Arrive("DemoRoom");
    Click(10, 110);  // the plug
    Run(0.2f);
    Click(160, 10);  // into the socket
    const int32_t hum = Current()->FindLoopSound("demo_hum")->handle;
    // Out and in again: the hall, then the room.
    manager_->StartAdventure("DemoHall", 1, false);
    Run(1.0f);
    EXPECT_FALSE(SoundManager::Instance()->IsPlaying(hum));
    EXPECT_FALSE(Current()->FindNode("item_DemoKey")->IsOwnVisible());
    manager_->StartAdventure("DemoRoom", 1, false);
    Run(1.0f);
    qhAdventure* room = Current();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->FindNode("bg_lit")->IsOwnVisible());
    EXPECT_FALSE(room->FindNode("plug_Parts")->IsOwnVisible());
    EXPECT_EQ(room->FindNode("plug_Parts")->GetValue(), 0);
    // The plug is not taken again.
    Click(10, 110);
    EXPECT_EQ(room->GetHeldItem(), nullptr);
}

}  // namespace kittest
