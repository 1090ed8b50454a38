// The demo's items in process with the real game and data: the key shown as
// needed at the locked hatch, picked up in the hall and used on the hatch;
// the gear assembled from its three parts; the way through the open hatch
// into the search and what both searches give; the bar, the flags and the
// diary's clues through leaving the scene and a save and load of the player;
// the close-up's own close button. All played by node names through the walk
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/demo/qhDemoRoom.h"
#include "game/demo/qhDemoSearch.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "player/Saver.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PanelManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

class FlowItems : public testutil::FlowWalkTest {
protected:
    static qhInventory* Inv() { return qhInventory::Instance(); }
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
    // The states of the room's clue and the search's.
    static std::vector<int32_t> Clues() {
        const qhDiaryNS& diary = qhDiary::Instance()->GetState();
        return {diary.clues[qhDemoRoom::kClue], diary.clues[qhDemoSearch::kClue]};
    }
    // From the main menu through its chapter select's "Demo room".
    void EnterTheRoom() {
        Step("click MainMenu/chapters");
        Step("click ChapterSelect/TE1_DemoRoom");
    }
};

TEST_F(FlowItems, TheKeyNeededPickedAndUsedTheGearAssembledAndTheBarKept) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoRoom");
    ASSERT_EQ(Inv()->GetSlotButtons().size(), 6u);
    EXPECT_FALSE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());

    // The hatch without the key: the key is needed, grey with its mark.
    Step("click ch1_DemoRoom/zone_hatch");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 0/1 @0"}));
    EXPECT_EQ(OnSlot(0), "DemoKey");
    EXPECT_EQ(Inv()->FindItemNode("DemoKey"), nullptr) << "a needed item is not there to take";
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), -1);

    // The room's part: grey, "1/3".
    Step("click ch1_DemoRoom/item_DemoGear_index1_3");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 0/1 @0", "DemoGear 1/3 @1"}));
    EXPECT_EQ(OnSlot(1), "DemoGear");

    // The hall: the key replaces the needed one; the second part.
    Step("click ch1_DemoRoom/zone_goto_DemoHall");
    ASSERT_EQ(SceneName(), "DemoHall");
    Step("click ch1_DemoHall/item_DemoKey");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoKey 1/1 @0", "DemoGear 1/3 @1"}));
    ASSERT_NE(Inv()->FindItemNode("DemoKey"), nullptr);
    EXPECT_EQ(Inv()->FindItemNode("DemoKey")->GetParent(), Inv()->GetSlotButtons()[0].Get());
    Step("click ch1_DemoHall/item_DemoGear_index2_3");
    ASSERT_EQ(Bar().size(), 2u);
    EXPECT_EQ(Bar()[1], "DemoGear 2/3 @1");
    EXPECT_EQ(Inv()->FindItemNode("DemoGear"), nullptr) << "incomplete";

    // The close-up's part completes the gear.
    Step("click ch1_DemoHall/zone_gomini_DemoBox");
    ASSERT_EQ(SceneName(), "DemoBox");
    Step("click ch1_DemoBox/item_DemoGear_index3_3");
    ASSERT_EQ(Bar().size(), 2u);
    EXPECT_EQ(Bar()[1], "DemoGear 3/3 @1");
    EXPECT_NE(Inv()->FindItemNode("DemoGear"), nullptr);

    // Out through the main menu and back: the bar is rebuilt from the records.
    Step("click Inventory/Menu");
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_EQ(OnSlot(0), "DemoKey");
    EXPECT_EQ(OnSlot(1), "DemoGear");
    EXPECT_FALSE(Scene()->FindNode("item_DemoGear_index1_3")->IsOwnVisible());

    // The key in hand, then on the hatch: used up, the hatch open, the gear
    // slides into the first slot.
    Step("click Inventory/btn_0");
    EXPECT_EQ(Held(), "DemoKey");
    Step("click ch1_DemoRoom/zone_hatch");
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoGear 3/3 @0"}));
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_TRUE(Scene()->FindNode("bg_hatch_open")->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), 1);

    // The gear taken and dropped on the bare wall, where nothing wants it: it
    // goes home.
    Step("click Inventory/btn_0");
    EXPECT_EQ(Held(), "DemoGear");
    Step("click 380 330");
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_EQ(Bar(), (std::vector<std::string>{"DemoGear 3/3 @0"}));

    // At the menu's chapter select: the player saved and loaded back.
    Step("click Inventory/Menu");
    Step("click MainMenu/chapters");
    ASSERT_NE(Open("MainMenu"), nullptr);
    ASSERT_NE(Open("ChapterSelect"), nullptr);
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
    Step("click ChapterSelect/TE1_DemoRoom");
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_TRUE(Scene()->FindNode("bg_hatch_open")->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_FALSE(Scene()->FindNode("item_DemoGear_index1_3")->IsOwnVisible());
    EXPECT_EQ(OnSlot(0), "DemoGear");
    EXPECT_NE(Inv()->FindItemNode("DemoGear"), nullptr);
}

// The road through the hatch: the key needed, picked, used; into the search,
// its list, the shelf's silhouettes; the room's clue settled when it is lit,
// the search's from its entry until both searches are done.
TEST_F(FlowItems, ThroughTheHatchIntoTheSearchBothSearchesAndTheCluesKept) {
    using Ints = std::vector<int32_t>;
    using Names = std::vector<std::string>;
    // A seed whose draws make the coin the list's spare and the lamp and the
    // clock the shelf's silhouettes: the road below clicks them by name.
    walk::Options seeded;
    seeded.seed = 26;
    StartWalk(seeded);
    ASSERT_FALSE(HasFatalFailure());
    EnterTheRoom();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_EQ(Clues(), (Ints{1, 0})) << "the room's clue is learned on entering";

    // The hatch without the key.
    Step("click ch1_DemoRoom/zone_hatch");
    EXPECT_EQ(Bar(), (Names{"DemoKey 0/1 @0"}));
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), -1);

    // The hall's key replaces the needed one.
    Step("click ch1_DemoRoom/zone_goto_DemoHall");
    ASSERT_EQ(SceneName(), "DemoHall");
    Step("click ch1_DemoHall/item_DemoKey");
    EXPECT_EQ(Bar(), (Names{"DemoKey 1/1 @0"}));
    ASSERT_NE(Inv()->FindItemNode("DemoKey"), nullptr);
    EXPECT_EQ(Clues(), (Ints{1, 0}));

    // Back in the room, the plug into the socket: lit, its clue done.
    Step("click ch1_DemoHall/zone_goto_DemoRoom");
    ASSERT_EQ(SceneName(), "DemoRoom");
    Step("click ch1_DemoRoom/plug_Parts");
    EXPECT_EQ(Held(), "plug_Parts");
    Step("click ch1_DemoRoom/zone_socket");
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    EXPECT_EQ(Clues(), (Ints{3, 0}));
    EXPECT_EQ(Flag("DemoRoom", "m_lamp_on"), 1);

    // The key on the hatch: used up, the way down shown.
    Step("click Inventory/btn_0");
    EXPECT_EQ(Held(), "DemoKey");
    Step("click ch1_DemoRoom/zone_hatch");
    EXPECT_EQ(Held(), "");
    EXPECT_TRUE(Bar().empty());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), 1);
    EXPECT_EQ(Clues(), (Ints{3, 0}));

    // Through the hatch: the list search on "Gameplay", the search's clue learned.
    Step("click ch1_DemoRoom/zone_goto_DemoSearch");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoSearch");
    qhAdventure* scene = Scene();
    EXPECT_EQ(scene->GetHudPanel(), Open("Gameplay"));
    EXPECT_EQ(Open("Inventory"), nullptr);
    ASSERT_EQ(scene->GetEntries().size(), 4u);
    EXPECT_EQ(scene->GetSpareEntryCount(), 1);
    EXPECT_EQ(scene->GetEntries().back().key, "coin") << "the road finds the spare last";
    EXPECT_EQ(scene->UpdateItemCounter(), 6);
    EXPECT_EQ(scene->GetStage(), 0);
    EXPECT_EQ(Clues(), (Ints{3, 1}));

    // The pen, then the cups one by one: the counter goes down with each.
    const struct {
        const char* thing;
        int left;
    } list[] = {{"pen", 5}, {"cup", 4}, {"cup_1", 3}, {"cup_2", 2}};
    for (const auto& found : list) {
        SCOPED_TRACE(found.thing);
        Step(std::string("click ch1_DemoSearch/") + found.thing);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(scene->UpdateItemCounter(), found.left);
    }
    EXPECT_TRUE(scene->IsListSearchOn());

    // The bell and the coin: the list is done, the medal comes, the shelf opens.
    Step("click ch1_DemoSearch/bell");
    Step("click ch1_DemoSearch/coin");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(scene->IsSearching());
    EXPECT_EQ(scene->GetStage(), 1);
    EXPECT_TRUE(scene->FindNode("zone_shelf")->IsOwnVisible());
    EXPECT_EQ(Bar(), (Names{"DemoMedal 1/1 @0"}));
    EXPECT_NE(Inv()->FindItemNode("DemoMedal"), nullptr);
    EXPECT_EQ(scene->GetHudPanel(), Open("Inventory"));
    EXPECT_EQ(Clues(), (Ints{3, 1})) << "the search's clue waits for the silhouettes";

    // The shelf: two silhouettes, the lamp and the clock (seeded; the road clicks them).
    Step("click ch1_DemoSearch/zone_shelf");
    EXPECT_EQ(scene->GetStage(), 2);
    EXPECT_FALSE(scene->FindNode("zone_shelf")->IsOwnVisible());
    ASSERT_EQ(scene->GetActiveShapes().size(), 2u);
    Names shapes;
    for (const auto* shape : scene->GetActiveShapes())
        shapes.push_back(shape->object.IsValid() ? shape->object->GetName() : "");
    std::sort(shapes.begin(), shapes.end());
    EXPECT_EQ(shapes, (Names{"clock", "lamp"}));
    EXPECT_EQ(scene->GetHudPanel(), Open("Gameplay"));
    EXPECT_EQ(Clues(), (Ints{3, 1}));

    // Both found: the gem from the screen's centre, the search's clue done.
    Step("click ch1_DemoSearch/lamp");
    Step("click ch1_DemoSearch/clock");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(scene->IsSearching());
    EXPECT_EQ(scene->GetStage(), 3);
    EXPECT_EQ(Bar(), (Names{"DemoMedal 1/1 @0", "DemoGem 1/1 @1"}));
    EXPECT_EQ(OnSlot(1), "DemoGem");
    EXPECT_EQ(scene->GetHudPanel(), Open("Inventory"));
    EXPECT_EQ(Clues(), (Ints{3, 3}));

    // At the menu's chapter select: the player saved and loaded back.
    Step("click Inventory/Menu");
    Step("click MainMenu/chapters");
    ASSERT_NE(Open("MainMenu"), nullptr);
    ASSERT_NE(Open("ChapterSelect"), nullptr);
    EXPECT_EQ(Flag("DemoSearch", "$m_stage"), 3);
    qhUnique* player = qhUnique::Current();
    ASSERT_NE(player, nullptr);
    Saver writer;
    writer.OpenWriteMemory();
    ASSERT_TRUE(player->Save(writer));
    player->Reset();
    ASSERT_TRUE(Bar().empty());
    ASSERT_EQ(Clues(), (Ints{0, 0}));
    Saver reader;
    reader.OpenReadBytes(writer.GetBytes());
    ASSERT_TRUE(player->Load(reader));
    EXPECT_EQ(Bar(), (Names{"DemoMedal 1/1 @0", "DemoGem 1/1 @1"}));
    EXPECT_EQ(Clues(), (Ints{3, 3}));
    EXPECT_EQ(Flag("DemoRoom", "m_hatch_open"), 1);
    EXPECT_EQ(Flag("DemoRoom", "m_lamp_on"), 1);
    EXPECT_EQ(Flag("DemoHall", "item_DemoKey"), 2);
    EXPECT_EQ(Flag("DemoSearch", "$m_stage"), 3);
    for (const char* name : {"cup", "cup_1", "cup_2", "pen", "bell", "coin"})
        EXPECT_EQ(Flag("DemoSearch", name), 0) << name;

    // The room again: lit, the hatch open; entering keeps the settled clue.
    Step("click ChapterSelect/TE1_DemoRoom");
    ASSERT_EQ(SceneName(), "DemoRoom");
    EXPECT_TRUE(Scene()->FindNode("bg_lit")->IsOwnVisible());
    EXPECT_TRUE(Scene()->FindNode("zone_goto_DemoSearch")->IsOwnVisible());
    EXPECT_EQ(OnSlot(0), "DemoMedal");
    EXPECT_EQ(OnSlot(1), "DemoGem");
    EXPECT_EQ(Clues(), (Ints{3, 3}));

    // Down the hatch once more: nothing left to find, the shelf shut.
    Step("click ch1_DemoRoom/zone_goto_DemoSearch");
    ASSERT_EQ(SceneName(), "DemoSearch");
    EXPECT_FALSE(Scene()->IsSearching());
    EXPECT_TRUE(Scene()->GetEntries().empty());
    EXPECT_FALSE(Scene()->FindNode("zone_shelf")->IsOwnVisible());
    EXPECT_EQ(Scene()->GetHudPanel(), Open("Inventory"));
    EXPECT_EQ(Clues(), (Ints{3, 3}));
}

// The close-up's frame is placed at its panel's position, its controls
// relative to it: its close button is on screen and ends the close-up.
TEST_F(FlowItems, TheCloseUpsOwnButtonClosesIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("start DemoHall 1");
    Step("click ch1_DemoHall/zone_gomini_DemoBox");
    Step("expect level DemoBox 1");
    ASSERT_FALSE(HasFatalFailure());
    PaneObject* frame = Open("Minigame");
    ASSERT_NE(frame, nullptr);
    auto* close = frame->FindChild<PanelControl>("close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetWorldPosition().x, 636.0f);
    EXPECT_EQ(close->GetWorldPosition().y, 92.0f);
    EXPECT_EQ(frame->FindChild<PanelControl>("frame")->GetWorldPosition().x, 120.0f);
    Step("click Minigame/close");
    EXPECT_EQ(Open("Minigame"), nullptr) << "the close button did not close the close-up";
    EXPECT_EQ(Open("ch1_DemoBox"), nullptr);
    EXPECT_NE(Open("ch1_DemoHall"), nullptr);
}

}  // namespace
