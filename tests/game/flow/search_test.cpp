// The demo's hidden-object scene in process with the real game and data,
// reached directly from the main menu (before any way leads there): its
// first picture (golden), the list search played out, the shelf's
// silhouettes, what each gives, and a second entry that keeps the stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/testing/Golden.h"
#include "platform/win/Window.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {

class FlowSearch : public testutil::PlayerRunTest {
protected:
    void Enter(const char* scene) {
        // A flight to the bar blocks the manager's input, scene changes too.
        ASSERT_TRUE(RunUntil([] { return qhGameManager::Instance()->GetInputBlockTimer() <= 0.0f; }, 600));
        qhGameManager::Instance()->StartAdventure(scene, 1, true);
        ASSERT_TRUE(RunUntil([&] { return SceneName() == scene; }, 400)) << scene;
        RunFrames(60);  // the fade and the HUD's swap end
    }
    // Every findable object (list or silhouette) is found until nothing is left.
    void FindAll(bool shapes) {
        for (int guard = 0; guard < 20 && Scene()->IsSearching(); ++guard) {
            qhAdventure* scene = Scene();
            TransformNode* next = nullptr;
            if (shapes) {
                for (const auto* shape : scene->GetActiveShapes())
                    if (shape->object.IsValid() && shape->object->GetValue() == 1) next = shape->object.Get();
            } else {
                for (const ref<TransformNode>& object : scene->GetListObjects())
                    if (!next && object.IsValid() && object->GetValue() == 1) next = object.Get();
            }
            ASSERT_NE(next, nullptr) << "nothing findable while the search runs";
            scene->FindObject(next, shapes, true);
            RunFrames(125);  // the flight, the eraser and its wait, the input block: 2 s
        }
        EXPECT_FALSE(Scene()->IsSearching());
    }
};

TEST_F(FlowSearch, TheListThenTheShelfsSilhouettesThenASecondEntry) {
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 3000)) << "no main menu";
    Enter("DemoSearch");
    qhAdventure* scene = Scene();
    // Four entries on three labels (one spare); the shelf's three are kept for later.
    ASSERT_EQ(scene->GetEntries().size(), 4u);
    EXPECT_EQ(scene->GetLabelSlots().size(), 3u);
    EXPECT_EQ(scene->GetSpareEntryCount(), 1);
    for (const auto& entry : scene->GetEntries())
        EXPECT_TRUE(entry.key == "cup" || entry.key == "pen" || entry.key == "bell" || entry.key == "coin")
            << entry.key;
    EXPECT_EQ(scene->UpdateItemCounter(), 6);
    EXPECT_EQ(scene->GetHudPanel(), FindPanelNode("Gameplay"));
    EXPECT_EQ(FindPanelNode("Inventory"), nullptr);
    EXPECT_FALSE(scene->FindNode("zone_shelf")->IsOwnVisible());
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/demo_search_direct.png");

    FindAll(false);
    EXPECT_EQ(scene->GetStage(), 1);
    ASSERT_NE(qhInventory::Instance()->FindRecord("DemoMedal"), nullptr);
    EXPECT_TRUE(scene->FindNode("zone_shelf")->IsOwnVisible());
    RunFrames(40);
    EXPECT_NE(FindPanelNode("Inventory"), nullptr);
    EXPECT_EQ(FindPanelNode("Gameplay"), nullptr);

    // The shelf: two of its three silhouettes.
    ASSERT_TRUE(scene->OnZoneClick(scene->FindNode("zone_shelf"), nullptr));
    EXPECT_EQ(scene->GetStage(), 2);
    EXPECT_FALSE(scene->FindNode("zone_shelf")->IsOwnVisible());
    ASSERT_EQ(scene->GetActiveShapes().size(), 2u);
    RunFrames(40);
    EXPECT_EQ(scene->GetHudPanel(), FindPanelNode("Gameplay"));
    FindAll(true);
    EXPECT_EQ(scene->GetStage(), 3);
    EXPECT_NE(qhInventory::Instance()->FindRecord("DemoGem"), nullptr);

    // Away and back: the stage holds, nothing to find is left, the shelf stays shut.
    Enter("DemoRoom");
    SelectSceneFlags("DemoSearch", 1);
    EXPECT_EQ(GetSceneFlag("$m_stage"), 3);
    for (const char* name : {"cup", "cup_1", "cup_2", "pen", "bell", "coin"}) EXPECT_EQ(GetSceneFlag(name), 0) << name;
    Enter("DemoSearch");
    EXPECT_FALSE(Scene()->IsSearching());
    EXPECT_TRUE(Scene()->GetEntries().empty());
    EXPECT_FALSE(Scene()->FindNode("zone_shelf")->IsOwnVisible());
}

TEST_F(FlowSearch, AListSearchLeftHalfWayIsRestoredOnTheNextEntry) {
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 3000)) << "no main menu";
    Enter("DemoSearch");
    qhAdventure* scene = Scene();
    // One object of the first entry found and arrived.
    TransformNode* first = scene->GetEntries()[0].objects[0].Get();
    const std::string key = scene->GetEntries()[0].key;
    const std::string name = first->GetName();
    scene->FindObject(first, false, true);
    RunFrames(150);
    Enter("DemoRoom");
    Enter("DemoSearch");
    scene = Scene();
    EXPECT_TRUE(scene->IsListSearchOn());
    EXPECT_EQ(scene->GetStage(), 0);
    EXPECT_FALSE(scene->FindNode(name.c_str())->IsOwnVisible());
    EXPECT_EQ(scene->UpdateItemCounter(), 5);
    EXPECT_EQ(scene->GetEntries().size() + (key == "cup" ? 0u : 1u), 4u);
}

}  // namespace
