// The demo's items in process with the real game and data: the key shown as
// needed at the locked hatch, picked up in the hall and used on the hatch;
// the gear assembled from its three parts; the bar and the flags through
// leaving the scene and a save and load of the player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/Application.h"
#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "player/Saver.h"
#include "tests/common/GameRun.h"
#include "ui/PanelManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

class FlowItems : public testutil::GameRunTest {
protected:
    void SetUp() override {
        setenv("QH_PLAYER", "Player", 1);
        GameRunTest::SetUp();
    }
    void TearDown() override {
        GameRunTest::TearDown();
        unsetenv("QH_PLAYER");
    }
    static bool MenuUp() {
        PaneObject* menu = FindPanelNode("MainMenu");
        return menu && menu->IsInteractive(true) && !menu->IsClosing();
    }
    static qhAdventure* Scene() {
        return dynamic_cast<qhAdventure*>(qhApplication::Instance()->GetCurrentLevel());
    }
    static std::string SceneName() { return Scene() ? Scene()->GetSceneName() : std::string(); }
    static qhInventory* Inv() { return qhInventory::Instance(); }
    static std::string Held() {
        TransformNode* held = Scene() ? Scene()->GetHeldItem() : nullptr;
        return held ? held->GetName() : std::string();
    }
    // The bar as records: name count/total, in slot order.
    static std::vector<std::string> Bar() {
        std::vector<std::string> out;
        for (const qhInventory::Record& r : Inv()->GetRecords())
            out.push_back(r.name + " " + std::to_string(r.count) + "/" + std::to_string(r.total) + " @" +
                          std::to_string(r.slot));
        return out;
    }
    // The name of the item on slot button n, "" when none.
    static std::string OnSlot(size_t n) {
        const auto& slots = Inv()->GetSlotButtons();
        PanelControl* button = n < slots.size() ? slots[n].Get() : nullptr;
        qhItem* item = button ? button->FindByPath<qhItem>("*") : nullptr;
        return item ? item->GetName() : std::string();
    }
    static int32_t Flag(const char* scene, const char* name) {
        SelectSceneFlags(scene, 1);
        return GetSceneFlag(name);
    }
    void RunTo(int frame) {
        RunFrames(frame - done_);
        done_ = frame;
    }
    int done_ = 0;
};

TEST_F(FlowItems, TheKeyNeededPickedAndUsedTheGearAssembledAndTheBarKept) {
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 3000)) << "no main menu";
    ASSERT_TRUE(driver_->Load(std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/flow_items.txt"));
    BeginScript();
    RunTo(58);
    ASSERT_EQ(SceneName(), "DemoRoom");
    ASSERT_EQ(Inv()->GetSlotButtons().size(), 6u);
    EXPECT_FALSE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());

    // The hatch without the key: the key is needed, grey with its mark.
    RunTo(80);
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 0/1 @0"}));
    EXPECT_EQ(OnSlot(0), "DemoKey");
    EXPECT_EQ(Inv()->FindItemNode("DemoKey"), nullptr) << "a needed item is not there to take";
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), -1);

    // The room's part: grey, "1/3".
    RunTo(138);
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 0/1 @0", "DemoGear 1/3 @1"}));
    EXPECT_EQ(OnSlot(1), "DemoGear");

    // The hall: the key replaces the needed one; the second part.
    RunTo(190);
    ASSERT_EQ(SceneName(), "DemoHall");
    RunTo(235);
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 1/1 @0", "DemoGear 1/3 @1"}));
    ASSERT_NE(Inv()->FindItemNode("DemoKey"), nullptr);
    EXPECT_EQ(Inv()->FindItemNode("DemoKey")->GetParent(), Inv()->GetSlotButtons()[0].Get());
    RunTo(285);
    EXPECT_EQ(Bar()[1], "DemoGear 2/3 @1");
    EXPECT_EQ(Inv()->FindItemNode("DemoGear"), nullptr) << "incomplete";

    // The close-up's part completes the gear.
    RunTo(338);
    ASSERT_EQ(SceneName(), "DemoBox");
    RunTo(392);
    EXPECT_EQ(Bar()[1], "DemoGear 3/3 @1");
    EXPECT_NE(Inv()->FindItemNode("DemoGear"), nullptr);

    // Out through the main menu and back: the bar is rebuilt from the records.
    RunTo(538);
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_EQ(OnSlot(0), "DemoKey");
    EXPECT_EQ(OnSlot(1), "DemoGear");
    EXPECT_FALSE(Scene()->FindNode("item_DemoGear_index1_3")->IsOwnVisible());

    // The key in hand, then on the hatch: used up, the hatch open, the gear
    // slides into the first slot.
    RunTo(555);
    EXPECT_EQ(Held(), "DemoKey");
    RunTo(580);
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoGear 3/3 @0"}));
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_TRUE(Scene()->FindNode("bg_hatch_open")->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), 1);

    // The gear taken and dropped where nothing wants it: it goes home.
    RunTo(600);
    EXPECT_EQ(Held(), "DemoGear");
    RunTo(650);
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoGear 3/3 @0"}));

    // At the menu: the player saved and loaded back.
    RunTo(735);
    ASSERT_TRUE(MenuUp());
    EXPECT_EQ(Flag("DemoBox", "item_DemoGear_index3_3"), 2);
    EXPECT_EQ(Flag("DemoHall", "item_DemoGear_index2_3"), 2);
    EXPECT_EQ(Flag("DemoHall", "item_DemoKey"), 2);
    EXPECT_EQ(Flag("DemoRoom", "item_DemoGear_index1_3"), 2);
    qhUnique* player = qhUnique::Current();
    ASSERT_NE(player, nullptr);
    Saver writer;
    writer.OpenWriteMemory();
    ASSERT_TRUE(player->Save(writer));
    player->Reset();
    ASSERT_TRUE(Bar().empty());
    Saver reader;
    reader.OpenReadBytes(writer.GetBytes());
    ASSERT_TRUE(player->Load(reader));
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoGear 3/3 @0"}));
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), 1);

    // The room again: the hatch stays open, the gear is on the bar.
    RunTo(800);
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_TRUE(Scene()->FindNode("bg_hatch_open")->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_FALSE(Scene()->FindNode("item_DemoGear_index1_3")->IsOwnVisible());
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_NE(Inv()->FindItemNode("DemoGear"), nullptr);
    EXPECT_TRUE(driver_->AllFed());
}


// The close-up's frame is placed at its panel's position, its controls
// relative to it: its close button is on screen and ends the close-up.
TEST_F(FlowItems, TheCloseUpsOwnButtonClosesIt) {
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 3000)) << "no main menu";
    ASSERT_TRUE(driver_->Load(std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/flow_closeup.txt"));
    BeginScript();
    RunTo(170);
    ASSERT_EQ(SceneName(), "DemoBox");
    PaneObject* frame = FindPanelNode("Minigame");
    ASSERT_NE(frame, nullptr);
    auto* close = frame->FindChild<PanelControl>("close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetWorldPosition().x, 636.0f);
    EXPECT_EQ(close->GetWorldPosition().y, 92.0f);
    EXPECT_EQ(frame->FindChild<PanelControl>("frame")->GetWorldPosition().x, 120.0f);
    RunTo(260);
    EXPECT_EQ(FindPanelNode("Minigame"), nullptr) << "the close button did not close the close-up";
    EXPECT_EQ(FindPanelNode("ch1_DemoBox"), nullptr);
    EXPECT_NE(FindPanelNode("ch1_DemoHall"), nullptr);
    EXPECT_TRUE(driver_->AllFed());
}

}  // namespace
