// The inventory bar (game.inventory.*): records and their nodes on the slot
// buttons, pages, needed items and items of several parts, flights and their
// input blocks, taking, returning and using items, tooltips, the combination
// and the bar closing under running steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Mouse.h"
#include "game/qhInventory.h"
#include "player/Saver.h"
#include "scene/AnimationManager.h"
#include "scene/Mover.h"
#include "scene/SpriteText.h"
#include "game/SceneFactory.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {
qhAdventure* MakeKit() { return new KitScene(); }
SceneRegistration kitRow("Kit", 1, &MakeKit);
}  // namespace

class inventory : public KitTest {
protected:
    void LoadData() override {
        KitTest::LoadData();
        ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
        ASSERT_TRUE(LoadPanels("inv_panels.xml"));
    }
    static qhInventory* Inv() { return qhInventory::Instance(); }
    PaneObject* OpenBar(const char* name = "InvBar") { return Panels()->AddPanel(name, nullptr); }
    static PanelControl* Control(const char* name) {
        PaneObject* bar = Inv()->GetPanel();
        return bar ? bar->FindChild<PanelControl>(name) : nullptr;
    }
    static qhItem* OnButton(int i) {
        PanelControl* button = Control(StrFormat("btn_%i", i));
        return button ? button->GetChild<qhItem>("*") : nullptr;
    }
    static std::string Shown(const char* name) {
        PanelControl* text = Control(name);
        if (!text || !text->IsOwnVisible() || !text->FindTextSprite()) return "";
        std::string out;
        for (char16_t c : text->FindTextSprite()->GetCharCodes())
            if (c) out += static_cast<char>(c);
        return out;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < 6; ++i) out.push_back(OnButton(i) ? OnButton(i)->GetName() : "-");
        return out;
    }
    // The centre of slot button i on the 320 x 240 screen.
    static int SlotX(int i) { return 40 * i + 15; }
};

// Three parts given out of order make one record; its counter reads 1/3,
// 2/3, then 3, and only a complete item can be taken.
TEST_F(inventory, PartsCountUpToTheirTotalAndOnlyThenCanBeTaken) {
    KitScene* scene = EnterKit();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(OpenBar(), nullptr);
    struct Step {
        const char* part;
        int count;
        const char* counter;
    };
    const Step steps[] = {{"k_index1_3", 1, "1/3"}, {"k_index3_3", 2, "2/3"}, {"k_index2_3", 3, "3"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.part);
        ASSERT_TRUE(Inv()->AddFlyFrom(step.part, math::vector2(100.0f, 100.0f), 2.5f));
        EXPECT_FALSE(Inv()->AreCountersOn());
        Run(1.0f);
        ASSERT_EQ(Inv()->GetRecords().size(), 1u);
        EXPECT_EQ(Inv()->GetRecords()[0].name, "k");
        EXPECT_EQ(Inv()->GetRecords()[0].count, step.count);
        EXPECT_EQ(Inv()->GetRecords()[0].total, 3);
        EXPECT_EQ(Shown("text_0"), step.counter);
        // The replaced node is gone: one item on the bar.
        EXPECT_EQ(Inv()->GetPanel()->FindChildren<qhItem>("*", true).size(), 1u);
        if (step.count < 3) {
            EXPECT_EQ(Inv()->FindItemNode("k"), nullptr);
            Inv()->OnSlotClicked(Control("btn_0"));
            EXPECT_EQ(scene->GetHeldItem(), nullptr);
            EXPECT_EQ(scene->GetShownText(), "$ID_ITEMHELP_k");
        }
    }
    EXPECT_FALSE(Inv()->AddFlyFrom("k_index1_3", math::vector2(), 1.0f)) << "past the total";
    Run(1.0f);
    Inv()->OnSlotClicked(Control("btn_0"));
    ASSERT_NE(scene->GetHeldItem(), nullptr);
    EXPECT_STREQ(scene->GetHeldItem()->GetName(), "k");
}

// What a record holds after each give, in order: a part that meets a need
// for the whole item (a game stored so) counts in parts from then on; the
// item given whole completes a record of parts, however many had come, and
// a whole item given again changes nothing.
TEST_F(inventory, APartMeetsANeedForTheWholeAndTheWholeCompletesParts) {
    ASSERT_NE(EnterKit(), nullptr);
    ASSERT_NE(OpenBar(), nullptr);
    struct Give {
        const char* name;
        bool needed;
        bool placed;
        int count;
        int total;
    };
    const Give gives[] = {
        {"k", true, true, 0, 1},  {"k_index2_4", false, true, 1, 4}, {"k_index3_4", false, true, 2, 4},
        {"k", false, true, 4, 4}, {"k", false, false, 4, 4},        {"k_index1_4", false, false, 4, 4},
    };
    for (const Give& give : gives) {
        SCOPED_TRACE(give.name);
        const bool placed = give.needed ? Inv()->AddNeeded(give.name) : Inv()->AddFromCenter(give.name, false);
        EXPECT_EQ(placed, give.placed);
        Run(1.0f);
        ASSERT_EQ(Inv()->GetRecords().size(), 1u);
        EXPECT_EQ(Inv()->GetRecords()[0].count, give.count);
        EXPECT_EQ(Inv()->GetRecords()[0].total, give.total);
        EXPECT_EQ(Inv()->IsComplete("k"), give.count == give.total && give.count > 0);
        EXPECT_EQ(Inv()->GetPanel()->FindChildren<qhItem>("*", true).size(), 1u) << "one node on the bar";
    }
}

// A needed item shows grey with the question mark; the item itself replaces
// it, the grey node dissolving; a second AddNeeded changes nothing.
TEST_F(inventory, ANeededItemIsReplacedByTheItem) {
    ASSERT_NE(EnterKit(), nullptr);
    ASSERT_NE(OpenBar(), nullptr);
    ASSERT_TRUE(Inv()->AddNeeded("Key"));
    EXPECT_FALSE(Inv()->AddNeeded("Key"));
    qhItem* grey = OnButton(0);
    ASSERT_NE(grey, nullptr);
    auto* mark = grey->GetChild<Model>("*");
    ASSERT_NE(mark, nullptr);
    EXPECT_GT(mark->GetSpriteCount(), 0) << "the question mark";
    EXPECT_EQ(Inv()->GetRecords()[0].count, 0);
    EXPECT_FALSE(Inv()->IsComplete("Key"));
    ref<qhItem> greyRef(grey);

    ASSERT_TRUE(Inv()->AddFromCenter("Key", true));
    EXPECT_TRUE(Inv()->IsComplete("Key"));
    EXPECT_EQ(Inv()->GetRecords().size(), 1u);
    Run(3.0f);
    EXPECT_FALSE(greyRef.IsValid()) << "the grey node dissolved";
    ASSERT_NE(OnButton(0), nullptr);
    EXPECT_EQ(OnButton(0)->GetChild<Model>("*"), nullptr) << "no mark on the item";
    EXPECT_EQ(Lines("PlaySoundEffect additem").size(), 1u);
}

// The grey node's dissolve ("bw_dis", 0.5 s) is timed to end 0.1 s after the
// item lands, so the slot is never empty: still there as the item lands and
// 0.08 s later, gone by 0.12 s.
TEST_F(inventory, TheGreyItemDissolvesUntilJustAfterTheItemLands) {
    ASSERT_NE(OpenBar(), nullptr);
    ASSERT_TRUE(Inv()->AddNeeded("Key"));
    ref<qhItem> grey(OnButton(0));
    ASSERT_TRUE(grey.IsValid());
    const math::vector2 slot = Control("btn_0")->GetWorldPosition();
    // 260 units at 520 u/s: a flight of 0.5 s.
    ASSERT_TRUE(Inv()->AddFlyFrom("Key", math::vector2(slot.x + 260.0f, slot.y), 1.0f));
    Run(0.5f, 0.01f);
    EXPECT_TRUE(grey.IsValid()) << "as the item lands";
    Run(0.08f, 0.01f);
    EXPECT_TRUE(grey.IsValid()) << "0.08 s after the landing";
    Run(0.04f, 0.01f);
    EXPECT_FALSE(grey.IsValid()) << "0.12 s after the landing";
}

// Six buttons and eight items: the last two wait on the next page; using an
// item on the first page slides the row so that no button stays empty.
TEST_F(inventory, PagesShowSixAtATimeAndTheRowSlidesBack) {
    KitScene* scene = EnterKit();
    ASSERT_NE(OpenBar(), nullptr);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Inv()->AddFromCenter(StrFormat("i%i", i), false));
    Run(0.5f);
    // The last arrival turned the page to show it.
    EXPECT_EQ(Inv()->GetPageOffset(), -2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"i2", "i3", "i4", "i5", "i6", "i7"}));
    EXPECT_TRUE(Control("b_prev")->IsEnabled());
    EXPECT_FALSE(Control("b_next")->IsEnabled());
    InventoryAction(Control("b_prev"));
    InventoryAction(Control("b_prev"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"i0", "i1", "i2", "i3", "i4", "i5"}));
    EXPECT_TRUE(Control("b_next")->IsEnabled());
    EXPECT_FALSE(Control("b_prev")->IsEnabled());
    EXPECT_FALSE(Inv()->FindItemNode("i7")->IsOwnVisible());
    InventoryAction(Control("b_next"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"i1", "i2", "i3", "i4", "i5", "i6"}));

    // On the last page, i2 taken and used: the row slides back, no empty button.
    InventoryAction(Control("b_next"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"i2", "i3", "i4", "i5", "i6", "i7"}));
    Inv()->OnSlotClicked(Control("btn_0"));
    ASSERT_NE(scene->GetHeldItem(), nullptr);
    scene->ReleaseHeldItem(false);
    EXPECT_EQ(Inv()->GetRecords().size(), 7u);
    EXPECT_EQ(Inv()->GetPageOffset(), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"i1", "i3", "i4", "i5", "i6", "i7"}));
    for (size_t i = 0; i < Inv()->GetRecords().size(); ++i) EXPECT_EQ(Inv()->GetRecords()[i].slot, static_cast<int>(i));
}

// Emptied (a chapter's end), the bar shows nothing and turns no page; an
// item given again is owned again.
TEST_F(inventory, ClearingEmptiesTheBar) {
    ASSERT_NE(OpenBar(), nullptr);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Inv()->AddFromCenter(StrFormat("i%i", i), false));
    Run(0.5f);
    Inv()->Clear();
    Run(0.1f);
    EXPECT_TRUE(Inv()->GetRecords().empty());
    EXPECT_TRUE(Inv()->GetPanel()->FindChildren<qhItem>("*", true).empty());
    EXPECT_FALSE(Control("b_prev")->IsEnabled());
    EXPECT_FALSE(Control("b_next")->IsEnabled());
    ASSERT_TRUE(Inv()->AddFromCenter("i7", false));
    EXPECT_TRUE(Inv()->IsComplete("i7"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"i7", "-", "-", "-", "-", "-"}));
}

// Saving and loading keeps the records; a new bar shows the same nodes.
TEST_F(inventory, SaveLoadAndBindGiveTheSameBar) {
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddNeeded("Key");
    Inv()->AddFromCenter("k_index2_3", false);
    Inv()->AddFromCenter("i0", false);
    Run(1.0f);
    const std::vector<std::string> before = Names();
    const std::string counter = Shown("text_1");
    EXPECT_EQ(counter, "1/3");
    Saver writer;
    writer.OpenWriteMemory();
    Inv()->Save(writer);
    const std::vector<qhInventory::Record> records = Inv()->GetRecords();
    Inv()->Clear();
    Saver reader;
    reader.OpenReadBytes(writer.GetBytes());
    Inv()->Load(reader);
    ASSERT_EQ(Inv()->GetRecords().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Inv()->GetRecords()[i].name, records[i].name);
        EXPECT_EQ(Inv()->GetRecords()[i].slot, records[i].slot);
        EXPECT_EQ(Inv()->GetRecords()[i].count, records[i].count);
        EXPECT_EQ(Inv()->GetRecords()[i].total, records[i].total);
    }
    Inv()->GetPanel()->Release();
    Run(0.1f);
    ASSERT_EQ(Inv()->GetPanel(), nullptr);
    ASSERT_NE(OpenBar(), nullptr);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Shown("text_1"), counter);
    EXPECT_NE(OnButton(0)->GetChild<Model>("*"), nullptr) << "still needed";
}

// A bar without slot buttons: placing ends (the record kept, the item hidden).
TEST_F(inventory, ABarWithoutSlotsEndsPlacing) {
    ASSERT_NE(OpenBar("InvBarNoSlots"), nullptr);
    ASSERT_TRUE(Inv()->AddFromCenter("i0", false));
    ASSERT_TRUE(Inv()->AddFromCenter("k_index1_2", false));
    ASSERT_TRUE(Inv()->AddFromCenter("k_index2_2", false));
    ASSERT_EQ(Inv()->GetRecords().size(), 2u);
    EXPECT_EQ(Inv()->GetRecords()[1].count, 2);
    for (qhItem* item : Inv()->GetPanel()->FindChildren<qhItem>("*", true)) EXPECT_FALSE(item->IsOwnVisible());
}

// Without a bar nothing flies; the records still change, RemoveByName
// closes the gap.
TEST_F(inventory, WithoutABarOnlyTheRecordsChange) {
    EXPECT_FALSE(Inv()->AddFromCenter("i0", true));
    EXPECT_FALSE(Inv()->AddFlyFrom("i1", math::vector2(), 2.5f));
    EXPECT_FALSE(Inv()->AddFromCenter("i2", true));
    ASSERT_EQ(Inv()->GetRecords().size(), 3u);
    Inv()->RemoveByName("i1");
    Inv()->RemoveByName("");
    ASSERT_EQ(Inv()->GetRecords().size(), 2u);
    EXPECT_EQ(Inv()->GetRecords()[1].name, "i2");
    EXPECT_EQ(Inv()->GetRecords()[1].slot, 1);
    // With a bar, an incomplete item is not removed by name.
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddNeeded("Key");
    Inv()->RemoveByName("Key");
    Inv()->RemoveByName("i0");
    ASSERT_EQ(Inv()->GetRecords().size(), 2u);
    EXPECT_EQ(Inv()->GetRecords()[0].name, "i2");
    EXPECT_EQ(Inv()->GetRecords()[1].name, "Key");
}

// A flight from a point: 520 u/s, arrival = flight + 0.05 s with the game's
// input blocked as long; the scale follows s x (curve(t) + 1 - t).
TEST_F(inventory, AFlightFromAPointBlocksInputUntilItArrives) {
    ASSERT_NE(OpenBar(), nullptr);
    const math::vector2 slot = Control("btn_0")->GetWorldPosition();
    const math::vector2 start(slot.x + 260.0f, slot.y);
    ASSERT_TRUE(Inv()->AddFlyFrom("Key", start, 2.5f));
    EXPECT_FLOAT_EQ(Inv()->GetArrivalTime(), 0.5f + 0.05f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 0.55f);
    qhItem* key = OnButton(0);
    ASSERT_NE(key, nullptr);
    EXPECT_FLOAT_EQ(key->GetWorldPosition().x, start.x);
    Frame();
    EXPECT_NEAR(key->GetScale().x, 2.5f, 0.05f) << "starts at the start scale";
    Run(0.25f);
    EXPECT_NEAR(key->GetWorldPosition().x, slot.x + 130.0f, 14.0f);
    Run(0.35f);
    EXPECT_FLOAT_EQ(key->GetWorldPosition().x, slot.x);
    EXPECT_FLOAT_EQ(key->GetScale().x, 1.0f);
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
}

TEST_F(inventory, TheScaleFollowsTheS8Curve) {
    qhScaleAnim flat(2.5f, 1.0f);
    EXPECT_FLOAT_EQ(flat.ScaleAt(0.5f), 1.75f) << "without _s8 the factor is 1";
    ASSERT_TRUE(LoadSplinesFile("_s8.xml"));
    qhScaleAnim curved(2.5f, 1.0f);
    struct Case {
        float t;
        float scale;
    };
    for (const Case& c : {Case{0.0f, 2.5f}, Case{0.5f, 1.75f * 1.3f}, Case{1.0f, 1.0f}, Case{-0.5f, 2.5f * (0.0f + 1.5f)}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(curved.ScaleAt(c.t), c.scale, 1e-5f);
    }
}

// From the screen's centre at 250 u/s with "additem".
TEST_F(inventory, FromTheCentreAt250) {
    ASSERT_NE(OpenBar(), nullptr);
    const math::vector2 slot = Control("btn_0")->GetWorldPosition();
    ASSERT_TRUE(Inv()->AddFromCenter("Key", true));
    const math::vector2 centre(160.0f, 120.0f);
    const float flight = (centre - slot).Length() / 250.0f;
    EXPECT_NEAR(Inv()->GetArrivalTime(), flight + 0.05f, 1e-4f);
    EXPECT_NEAR(manager_->GetInputBlockTimer(), flight + 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(OnButton(0)->GetWorldPosition().x, centre.x);
    EXPECT_EQ(Lines("PlaySoundEffect additem").size(), 1u);
}

// With the info panel: 2.35 s of block, arrival 6.0 s; the panel goes 1.5 s
// after its fade-in and the item flies at 500 u/s.
TEST_F(inventory, WithInfoHoldsThenFlies) {
    ASSERT_NE(OpenBar(), nullptr);
    ASSERT_TRUE(Inv()->AddWithInfo("Key"));
    EXPECT_FLOAT_EQ(Inv()->GetArrivalTime(), 6.0f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 2.35f);
    ASSERT_NE(Open("InvInfo"), nullptr);
    qhItem* key = OnButton(0);
    const math::vector2 spot = Open("InvInfo")->FindChild<TransformNode>("item")->GetWorldPosition();
    EXPECT_FLOAT_EQ(key->GetWorldPosition().x, spot.x);
    EXPECT_FLOAT_EQ(key->GetWorldPosition().y, spot.y);
    Run(1.6f);
    EXPECT_FLOAT_EQ(key->GetWorldPosition().x, spot.x) << "still held";
    EXPECT_TRUE(Lines("PlaySoundEffect additem").empty());
    Run(0.1f);
    EXPECT_EQ(Lines("PlaySoundEffect additem").size(), 1u);
    Mover* mover = key->GetMover().Get();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->GetSpeed(), 500.0f);
    Run(0.3f);
    EXPECT_EQ(PanelManager::Instance()->FindPanels("InvInfo").size(), 0u) << "released after its fade-out";
    Run(1.0f);
    EXPECT_FLOAT_EQ(key->GetPosition().x, 0.0f);
}

// The bar closing during a flight or the info hold ends every step (ASan
// catches a call on a dead node); so does the info panel closing.
TEST_F(inventory, TheBarClosingEndsFlightsAndHolds) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        ASSERT_NE(OpenBar(), nullptr);
        if (variant == 0) Inv()->AddFlyFrom("Key", math::vector2(300.0f, 10.0f), 2.5f);
        if (variant == 1) Inv()->AddWithInfo("Key");
        if (variant == 2) {
            Inv()->AddNeeded("k");
            Inv()->AddWithInfo("k");
        }
        Run(0.2f);
        Inv()->GetPanel()->Release();
        if (variant == 1) Open("InvInfo")->Release();
        Run(3.0f);
        EXPECT_EQ(Inv()->GetPanel(), nullptr);
        Inv()->Clear();
        manager_->UnblockInput();
    }
}

// A returned item's slot ignores clicks for 0.15 s.
TEST_F(inventory, AReturnedItemIgnoresClicksForAMoment) {
    KitScene* scene = EnterKit();
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddFromCenter("Key", false);
    Inv()->OnSlotClicked(Control("btn_0"));
    ASSERT_NE(scene->GetHeldItem(), nullptr);
    // The "Cursor" point lies on the pointer.
    EXPECT_FLOAT_EQ(scene->GetHeldItem()->GetPosition().x, -2.0f);
    scene->ReleaseHeldItem(true);
    EXPECT_EQ(OnButton(0)->GetName(), std::string("Key"));
    Run(0.1f);
    Inv()->OnSlotClicked(Control("btn_0"));
    EXPECT_EQ(scene->GetHeldItem(), nullptr);
    Run(0.1f);
    scene->Update(0.2f);  // the scene's own lock after taking
    Inv()->OnSlotClicked(Control("btn_0"));
    EXPECT_NE(scene->GetHeldItem(), nullptr);
}

// Tooltips: an item's name; an item still needed named after ID_DISABLED;
// for one in parts, the part that is missing by its name (the first part
// the texts name) and how many are missing. Leaving hides it.
TEST_F(inventory, TooltipsNameTheItemAndWhatIsMissing) {
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddFromCenter("Key", false);
    Inv()->AddFromCenter("k_index1_2", false);
    Inv()->AddNeeded("i0");
    Run(0.6f);
    struct Case {
        int slot;
        std::string text;
    };
    for (const Case& c : {Case{0, "A brass key"}, Case{1, "Needed: Half of the k (1)"}, Case{2, "Needed: The first"}}) {
        SCOPED_TRACE(c.slot);
        Hover(SlotX(c.slot), 215);
        Frame();
        EXPECT_EQ(Shown("text"), c.text);
        Hover(5, 5);
        Frame();
        EXPECT_EQ(Shown("text"), "");
    }
}

// Gloves, mochalka and miska_full complete: at the next arrival they fly to
// the centre and become "3in1".
TEST_F(inventory, ThreeItemsCombine) {
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddFromCenter("Gloves", false);
    Inv()->AddFromCenter("mochalka", false);
    Run(0.2f);
    EXPECT_EQ(Inv()->GetRecords().size(), 2u);
    Inv()->AddFromCenter("miska_full", false);
    Run(0.3f);
    EXPECT_GT(manager_->GetInputBlockTimer(), 0.0f);
    Run(1.5f);
    ASSERT_EQ(Inv()->GetRecords().size(), 1u);
    EXPECT_EQ(Inv()->GetRecords()[0].name, "3in1");
    EXPECT_EQ(Names()[0], "3in1");
}

// The steam follows the hot glass and leans against a steady move.
TEST_F(inventory, SteamLeansAgainstASteadyMove) {
    ASSERT_NE(OpenBar(), nullptr);
    Inv()->AddFromCenter("Plastic_glass_hot", false);
    qhItem* glass = OnButton(0);
    ASSERT_NE(glass, nullptr);
    auto* vapour = glass->GetChild<qhGlassVapor>("vapor");
    ASSERT_NE(vapour, nullptr);
    EXPECT_FLOAT_EQ(vapour->GetPosition().x, 10.0f);
    for (int i = 0; i < 20; ++i) {
        glass->SetPosition(glass->GetPosition() + math::vector2(5.0f, 0.0f));
        Frame(0.05f);
        gfx_->Render();
    }
    EXPECT_LT(vapour->GetRotation(), 0.34906587f - 0.1f * 3.4906586f);
    ref<qhGlassVapor> steam(vapour);
    glass->Release();
    ASSERT_TRUE(steam.IsValid());
    EXPECT_FALSE(steam->IsOwnVisible());
    EXPECT_EQ(steam->GetParent(), TransformNode::GetSceneRoot());
}

// The pointer holder follows the mouse unless the game is paused.
TEST_F(inventory, DragStepFollowsTheMouseUnlessPaused) {
    ASSERT_NE(OpenBar(), nullptr);
    TransformNode* holder = Inv()->GetPointerHolder();
    ASSERT_NE(holder, nullptr);
    MoveTo(50, 60);
    Inv()->DragStep(0.016f);
    EXPECT_FLOAT_EQ(holder->GetWorldPosition().x, Mouse::Instance()->GetPosition().x);
    const math::vector2 was = holder->GetWorldPosition();
    SetGlobalPause(true);
    MoveTo(150, 160);
    Inv()->DragStep(0.016f);
    EXPECT_FLOAT_EQ(holder->GetWorldPosition().x, was.x);
    SetGlobalPause(false);
    Inv()->DragStep(0.016f);
    EXPECT_FLOAT_EQ(holder->GetWorldPosition().x, Mouse::Instance()->GetPosition().x);
    EXPECT_NE(was.x, holder->GetWorldPosition().x);
}

// The page buttons by name; a short name is a slot.
TEST_F(inventory, ButtonNamesPickTheAction) {
    ASSERT_NE(OpenBar(), nullptr);
    for (int i = 0; i < 8; ++i) Inv()->AddFromCenter(StrFormat("i%i", i), false);
    const int offset = Inv()->GetPageOffset();
    InventoryAction(Control("b_prev"));
    EXPECT_EQ(Inv()->GetPageOffset(), offset + 1);
    InventoryAction(Control("b_next"));
    EXPECT_EQ(Inv()->GetPageOffset(), offset);
    PanelControl* shortName = PanelControl::Create(Inv()->GetPanel(), nullptr);
    shortName->SetName("b");
    InventoryAction(shortName);
    EXPECT_EQ(Inv()->GetPageOffset(), offset);
}

}  // namespace kittest
