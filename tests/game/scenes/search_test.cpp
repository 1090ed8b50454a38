// The hidden-object search on the kit scene (game.search.*): entries and
// their labels, refills, flights, the eraser, the counter, silhouettes,
// wrong clicks, the cheat, storing and entering again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Mouse.h"
#include "platform/base/Text.h"
#include "scene/Mover.h"
#include "scene/ParticleEmitter.h"
#include "scene/SpriteAnim.h"
#include "scene/SpriteText.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {

using Strings = std::vector<std::string>;

// What a label shows (an unknown text id shows the id itself).
std::string LabelText(TransformNode* label) {
    auto* model = dynamic_cast<Model*>(label);
    SpriteText* text = model ? model->FindTextSprite() : nullptr;
    if (!text) return "";
    const std::vector<char16_t>& codes = text->GetCharCodes();
    return platform::ToUtf8(std::u16string(codes.begin(), codes.end()));
}

std::set<std::string> Keys(const KitScene* scene, size_t from, size_t to) {
    std::set<std::string> keys;
    for (size_t i = from; i < to && i < scene->GetEntries().size(); ++i) keys.insert(scene->GetEntries()[i].key);
    return keys;
}

}  // namespace

class search : public KitTest {
protected:
    // The objects offered one by one, then the list search on the labels matching pattern.
    KitScene* StartList(const Strings& objects, const char* pattern) {
        KitScene* scene = EnterKit();
        if (!scene) return nullptr;
        for (const std::string& name : objects) scene->AddListObject(Node(scene, name.c_str()));
        scene->StartListSearch(pattern);
        return scene;
    }
    // Frames that are drawn too: frame animations (the eraser's) step only
    // when their sprites were drawn, as in the game's frame.
    void Play(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Frame(dt);
            Timer::Instance()->SetDelta(dt);  // the frame's tick measured its own
            gfx_->Render();
            gfx_->UpdateAnimatedSprites();
        }
    }
    // Found and given the time to arrive (a flight, the eraser, its wait).
    void Collect(KitScene* scene, const char* name) {
        ASSERT_TRUE(scene->FindObject(Node(scene, name), false, true));
        Play(2.0f);
    }
    PanelControl* HudText(const char* name) {
        PaneObject* hud = Open("Gameplay");
        return hud ? hud->FindChild<PanelControl>(name) : nullptr;
    }
    std::vector<TransformNode*> Slots(KitScene* scene) {
        std::vector<TransformNode*> out;
        for (const ref<TransformNode>& slot : scene->GetLabelSlots()) out.push_back(slot.Get());
        return out;
    }
};

TEST_F(search, KeysCutTheNameAtItsFirstUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"cup", "cup"}, {"cup_1", "cup"}, {"cup_big_2", "cup"}, {"_cup", "_cup"}, {"", ""}};
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ObjectKey(name), key);
        EXPECT_TRUE(KeyMatches(name, key));
    }
    EXPECT_FALSE(KeyMatches("cupboard", "cup"));
}

TEST_F(search, ObjectsSharingAKeyAreOneEntryAndTheLabelCountsThem) {
    KitScene* scene = StartList({"cup_1", "pen", "cup_2"}, "label_?");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetEntries().size(), 2u);
    const KitScene::ListEntry& cups = scene->GetEntries()[0];
    EXPECT_EQ(cups.key, "cup");
    EXPECT_EQ(cups.objects.size(), 3u);  // the scene's "cup", "cup_1", "cup_2", offered again or not
    EXPECT_EQ(cups.remaining, 3);
    EXPECT_EQ(cups.unfound, 3);
    EXPECT_EQ(scene->GetListObjects().size(), 4u);
    ASSERT_EQ(scene->GetLabelSlots().size(), 2u);
    EXPECT_EQ(LabelText(Slots(scene)[0]), "ID_CH1_Kit_cup_3");
    EXPECT_EQ(LabelText(Slots(scene)[1]), "ID_CH1_Kit_pen");
    EXPECT_TRUE(scene->IsListSearchOn());
    // The search's HUD took the labels; the counter shows what is left of all.
    EXPECT_EQ(scene->GetHudPanel(), Open("Gameplay"));
    for (TransformNode* slot : Slots(scene)) EXPECT_EQ(slot->GetParent(), Open("Gameplay"));
    EXPECT_EQ(LabelText(HudText("Items_left")), "4");
    EXPECT_EQ(LabelText(HudText("Items_total")), "4");
    // One found and arrived: two cups left.
    Collect(scene, "cup");
    EXPECT_EQ(LabelText(Slots(scene)[0]), "ID_CH1_Kit_cup_2");
    EXPECT_EQ(LabelText(HudText("Items_left")), "3");
}

TEST_F(search, SlotsBeyondTheEntriesAreHiddenAndEntriesBeyondTheSlotsWait) {
    struct Case {
        const char* what;
        int32_t entries;
        const char* pattern;
        size_t slots;
        int32_t spare;
    };
    const Case cases[] = {
        {"eight labels, five entries", 5, "label_*", 5, 0},
        {"six labels, ten entries", 10, "label_?", 6, 4},
        {"six labels, six entries", 6, "label_?", 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Srand(3);
        KitScene* scene = EnterKit();
        ASSERT_NE(scene, nullptr);
        scene->RefillList(c.entries, 0);
        ASSERT_EQ(scene->GetEntries().size(), static_cast<size_t>(c.entries));
        scene->StartListSearch(c.pattern);
        EXPECT_EQ(scene->GetLabelSlots().size(), c.slots);
        EXPECT_EQ(scene->GetSpareEntryCount(), c.spare);
        // Hidden labels left the slots; the slots keep the labels' order.
        int shown = 0;
        for (const ref<TransformNode>& label : scene->GetLabels()) shown += label->IsOwnVisible() ? 1 : 0;
        EXPECT_EQ(shown, static_cast<int>(c.slots));
        for (const ref<TransformNode>& slot : scene->GetLabelSlots()) EXPECT_TRUE(slot->IsOwnVisible());
        // Entries on show are findable, spare ones wait.
        for (size_t i = 0; i < scene->GetEntries().size(); ++i)
            for (const ref<TransformNode>& object : scene->GetEntries()[i].objects)
                EXPECT_EQ(object->GetValue(), i < c.slots ? 1 : 2) << object->GetName();
        Open("ch1_Kit")->Release();
        Open("Main_ch1_Kit")->Release();
        qhUnique::Current()->Reset();  // what the scene stored
        Run(1.0f);
        for (const char* hud : {"Gameplay", "Inventory", "KitHud"})
            if (PaneObject* pane = Open(hud)) pane->Release();
    }
}

TEST_F(search, TheSeededTrimHidesTheSameLabels) {
    std::vector<std::string> hidden[2];
    for (auto& names : hidden) {
        platform::Srand(11);
        KitScene* scene = EnterKit();
        scene->RefillList(5, 0);
        scene->StartListSearch("label_*");
        for (const ref<TransformNode>& label : scene->GetLabels())
            if (!label->IsOwnVisible()) names.push_back(label->GetName());
        Open("ch1_Kit")->Release();
        Open("Main_ch1_Kit")->Release();
        qhUnique::Current()->Reset();
        Run(1.0f);
        if (PaneObject* pane = Open("Gameplay")) pane->Release();
        if (PaneObject* pane = Open("KitHud")) pane->Release();
    }
    EXPECT_EQ(hidden[0].size(), 3u);
    EXPECT_EQ(hidden[0], hidden[1]);
}

TEST_F(search, AFinishedEntryIsErasedAndTheFirstSpareMovesUp) {
    KitScene* scene = StartList({"pen", "coin", "ring"}, "label_1");
    ASSERT_EQ(scene->GetSpareEntryCount(), 2);
    TransformNode* slot = Slots(scene)[0];
    EXPECT_EQ(Node(scene, "coin")->GetValue(), 2);
    ASSERT_TRUE(scene->FindObject(Node(scene, "pen"), false, true));
    // The flight ends within a second; then the eraser plays under the label.
    Play(1.1f);
    auto* eraser = slot->GetChild<SearchEraser>("eraser");
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(eraser->GetObject(), Node(scene, "pen"));
    EXPECT_EQ(eraser->GetSort(true, false), 20000);
    ref<SearchEraser> alive(eraser);
    ASSERT_EQ(eraser->GetSpriteAnims().size(), 1u);
    EXPECT_TRUE(eraser->GetSpriteAnims()[0]->IsPlayOnce());
    Play(1.0f);
    EXPECT_FALSE(alive.IsValid());
    // The spare "coin" took the label and is findable; "ring" still waits.
    EXPECT_EQ(scene->GetEntries()[0].key, "coin");
    EXPECT_EQ(scene->GetSpareEntryCount(), 1);
    EXPECT_EQ(Node(scene, "coin")->GetValue(), 1);
    EXPECT_EQ(Node(scene, "ring")->GetValue(), 2);
    EXPECT_EQ(LabelText(slot), "ID_CH1_Kit_coin");
    EXPECT_EQ(slot->GetColor() >> 24, 0xFFu);  // faded in again
}

TEST_F(search, TheCounterReachesZeroOnlyAtTheEndAndCompletesOnce) {
    KitScene* scene = StartList({"pen", "coin", "ring"}, "label_1");
    const Strings order{"pen", "coin", "ring"};
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(LabelText(HudText("Items_left")), std::to_string(3 - i));
        EXPECT_EQ(scene->searchCompletes, 0);
        Collect(scene, order[i].c_str());
    }
    EXPECT_EQ(scene->searchCompletes, 1);
    EXPECT_FALSE(scene->IsSearching());
    // The last label is wiped and left empty; the HUD goes back to "Inventory" in 0.5 s.
    EXPECT_EQ(LabelText(Slots(scene)[0]), "");
    Run(0.6f);
    EXPECT_EQ(Open("Gameplay"), nullptr);
    EXPECT_NE(Open("Inventory"), nullptr);
    EXPECT_EQ(scene->GetHudPanel(), Open("Inventory"));
    EXPECT_EQ(scene->searchCompletes, 1);
}

// The counter's total is the whole search on every visit: a later visit
// rebuilds the search from what is still to find, and the total still counts
// what was found before; a list search does not count the silhouettes chosen
// ahead for a later search.
TEST_F(search, TheTotalIsTheWholeSearchOnEveryVisit) {
    struct Case {
        const char* name;
        bool shapes;  // the silhouettes' search, else the list's
        Strings order;
        const char* ahead;  // silhouettes chosen for a later search (null: none)
    };
    const Case cases[] = {{"list", false, {"pen", "coin", "ring"}, "lamp"},
                          {"silhouettes", true, {"lamp", "clock", "vase"}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Strings& order = c.order;
        KitScene* scene = EnterKit();
        ASSERT_NE(scene, nullptr);
        for (const std::string& name : order) {
            if (c.shapes) scene->AddShapeTarget(Node(scene, name.c_str()));
            else scene->AddListObject(Node(scene, name.c_str()));
        }
        // Silhouettes chosen ahead are no part of a list search's count.
        if (c.ahead) scene->AddShapeTarget(Node(scene, c.ahead));
        if (c.shapes) scene->StartShapeSearch();
        else scene->StartListSearch("label_?");
        for (size_t visit = 0; visit < order.size(); ++visit) {
            SCOPED_TRACE(visit);
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(LabelText(HudText("Items_left")), std::to_string(order.size() - visit));
            EXPECT_EQ(LabelText(HudText("Items_total")), std::to_string(order.size()));
            ASSERT_TRUE(scene->FindObject(Node(scene, order[visit].c_str()), c.shapes, false));
            Play(2.0f);
            if (visit + 1 == order.size()) break;
            // Left and entered again, as a way out and back does.
            Open("ch1_Kit")->Release();
            Open("Main_ch1_Kit")->Release();
            if (PaneObject* hud = Open("KitHud")) hud->Release();
            Run(0.1f);
            scene = EnterKit();
            ASSERT_NE(scene, nullptr);
            if (c.shapes) scene->StartShapeSearch();
            else scene->StartListSearch("label_?");
        }
        EXPECT_EQ(scene->searchCompletes, 1);
        Open("ch1_Kit")->Release();
        Open("Main_ch1_Kit")->Release();
        if (PaneObject* hud = Open("KitHud")) hud->Release();
        Run(0.1f);
        SelectSceneFlags("Kit", 1);
        // A finished search leaves no count for the next one.
        EXPECT_EQ(GetSceneFlag("$m_found"), 0);
        for (const char* name : {"lamp", "clock", "vase", "pen", "coin", "ring"}) SetKitFlag(name, -1);
    }
}

TEST_F(search, AFoundObjectFliesToItsLabelAndBlocksTheInput) {
    KitScene* scene = StartList({"cup", "pen"}, "label_?");
    PanelControl* cup = Node(scene, "cup_1");
    TransformNode* slot = Slots(scene)[0];
    const math::vector2 target = slot->GetPositionIn(cup->GetParent());
    const float distance = (target - cup->GetPosition()).Length();
    ASSERT_GT(distance, 0.0f);
    Lines("");
    ASSERT_TRUE(scene->FindObject(cup, false, true));
    EXPECT_EQ(cup->GetValue(), -1);  // on its way into entry 0
    EXPECT_EQ(scene->GetEntries()[0].unfound, 2);
    EXPECT_EQ(scene->GetEntries()[0].remaining, 3);
    EXPECT_EQ(cup->GetSort(true, true), 12000);
    ASSERT_TRUE(cup->GetMover().IsValid());
    // 200 u/s, the travel held between 0.5 and 1.0 s; the input is blocked 0.8 s longer.
    const float travel = std::clamp(distance / 200.0f, 0.5f, 1.0f);
    EXPECT_NEAR(cup->GetDuration(), travel, 1e-3f);
    EXPECT_NEAR(manager_->GetInputBlockTimer(), travel + 0.8f, 1e-3f);
    auto* sparkles = cup->FindByPath<ParticleEmitter>("particle");
    ASSERT_NE(sparkles, nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect finditem").size(), 1u);
    EXPECT_EQ(scene->GetWrongClicks(), 0.0f);
    Run(travel + 0.1f);
    EXPECT_VEC2(cup->GetPosition(), target.x, target.y);
    EXPECT_EQ(scene->GetEntries()[0].remaining, 2);
    // The second entry's object holds its own position's mark.
    ASSERT_TRUE(scene->FindObject(Node(scene, "pen"), false, false));
    EXPECT_EQ(Node(scene, "pen")->GetValue(), -2);
}

TEST_F(search, APartFliesIntoItsPlaceAndTheWholeBecomesFindable) {
    KitScene* scene = EnterKit();
    PanelControl* piece = Node(scene, "top_piece");
    PanelControl* top = Node(scene, "jar_top");
    PanelControl* jar = Node(scene, "jar");
    ASSERT_FALSE(top->IsOwnVisible());
    ASSERT_TRUE(scene->FindObject(piece, false, false));
    EXPECT_EQ(piece->GetValue(), 0);
    Run(1.2f);
    EXPECT_VEC2(piece->GetPosition(), 0, 0);
    EXPECT_TRUE(top->IsOwnVisible());
    EXPECT_EQ(jar->GetValue(), 1);
}

TEST_F(search, RefillsStopWhenTheirCandidatesRunOut) {
    KitScene* scene = EnterKit();
    scene->RefillList(0, 5);  // three silhouettes registered
    EXPECT_EQ(scene->GetActiveShapes().size(), 3u);
    for (const auto* shape : scene->GetActiveShapes()) EXPECT_EQ(shape->object->GetValue(), 2);
    EXPECT_NE(LogText().find("RefillList: 5 silhouettes asked, 3 registered"), std::string::npos);
    scene->RefillList(40, 0);  // thirteen objects of eleven keys; the silhouettes' three are taken
    EXPECT_EQ(scene->GetEntries().size(), 8u);
    const std::set<std::string> keys = Keys(scene, 0, 40);
    EXPECT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys.count("lamp") + keys.count("clock") + keys.count("vase"), 0u);
    EXPECT_NE(LogText().find("RefillList: 40 entries asked, 8 made"), std::string::npos);
    // Nothing at all to take: the refill stops at once.
    for (const ref<TransformNode>& object : scene->GetObjects()) object->SetValue(0);
    scene->RefillList(12, 4);
    EXPECT_EQ(scene->GetEntries().size(), 8u);
    EXPECT_EQ(scene->GetActiveShapes().size(), 3u);
    EXPECT_NE(LogText().find("RefillList: 12 entries asked, 8 made"), std::string::npos);
}

TEST_F(search, ExcludedKeysAreSkippedOnceAndThenForgotten) {
    KitScene* scene = EnterKit();
    scene->GetExcludedKeys() = {"cup", "pen", "coin", "ring", "lamp", "clock", "jar", "obj0"};
    scene->RefillList(3, 0);
    EXPECT_EQ(Keys(scene, 0, 3), (std::set<std::string>{"obj4", "obj13", "vase"}));
    EXPECT_TRUE(scene->GetExcludedKeys().empty());
    scene->RefillList(4, 0);
    EXPECT_EQ(scene->GetEntries().size(), 4u);
}

TEST_F(search, MarkingAnEntryNeedsAnActionColoursItsLabelUntilCleared) {
    KitScene* scene = StartList({"pen", "coin"}, "label_1");
    PanelControl* pen = Node(scene, "pen");
    PanelControl* coin = Node(scene, "coin");
    TransformNode* slot = Slots(scene)[0];
    EXPECT_EQ(scene->MarkEntry(Node(scene, "ring"), true), -1);
    EXPECT_EQ(scene->AddEntryAction(Node(scene, "ring"), true, "zone_bell", nullptr), -1);
    EXPECT_EQ(scene->AddEntryAction(pen, true, "zone_bell", "item_k"), 0);
    EXPECT_EQ(pen->GetValue(), 5);
    EXPECT_EQ(slot->GetColor(), 0xFFFFAA00u);
    ASSERT_EQ(scene->GetEntries()[0].actionTargets.size(), 2u);
    EXPECT_EQ(scene->GetEntries()[0].actionTargets[0].Get(), Node(scene, "zone_bell"));
    EXPECT_EQ(scene->GetEntries()[0].actionTargets[1].Get(), Node(scene, "item_k"));
    // A spare entry only takes the mark.
    EXPECT_EQ(scene->MarkEntry(coin, true), 1);
    EXPECT_EQ(coin->GetValue(), 6);
    EXPECT_EQ(scene->MarkEntry(coin, false), 1);
    EXPECT_EQ(coin->GetValue(), 2);
    EXPECT_EQ(scene->MarkEntry(pen, false), 0);
    EXPECT_EQ(pen->GetValue(), 1);
    EXPECT_EQ(slot->GetColor(), 0xFFFFFFFFu);
}

TEST_F(search, PressesOnWaitingOrUnreadyObjectsAreWrongClicks) {
    KitScene* scene = StartList({"pen", "coin"}, "label_1");
    manager_->UnblockInput();
    Node(scene, "pen")->SetValue(5);
    Lines("");
    Click(138, 108);  // "pen", needing an action
    Click(158, 108);  // "coin", waiting
    EXPECT_EQ(Lines("PlaySoundEffect ho_wrong").size(), 2u);
    EXPECT_EQ(Node(scene, "pen")->GetValue(), 5);
    Node(scene, "pen")->SetValue(1);
    Click(138, 108);
    EXPECT_EQ(Node(scene, "pen")->GetValue(), -1);
    EXPECT_TRUE(Lines("PlaySoundEffect ho_wrong").empty());
}

TEST_F(search, SilhouettesLineUpAlongTheBottomAndCountWhileShown) {
    KitScene* scene = EnterKit();
    scene->AddShapeTarget(Node(scene, "lamp"));
    scene->AddShapeTarget(Node(scene, "clock"));
    scene->StartShapeSearch();
    ASSERT_EQ(scene->GetActiveShapes().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto* shape = scene->GetActiveShapes()[i];
        EXPECT_TRUE(shape->silhouette->IsOwnVisible());
        // Two columns of the HUD's list (116..576), each silhouette in the middle of its own.
        EXPECT_VEC2(shape->silhouette->GetPosition(), 231.0f + 230.0f * static_cast<float>(i), 569.0f);
        EXPECT_EQ(shape->silhouette->GetSort(true, false), 10001);
        EXPECT_EQ(shape->object->GetValue(), 1);
    }
    EXPECT_TRUE(scene->IsShapeSearchOn());
    EXPECT_EQ(scene->UpdateItemCounter(), 2);
    EXPECT_EQ(LabelText(HudText("Items_total")), "2");
    TransformNode* lamp = Node(scene, "lamp");
    TransformNode* silhouette = scene->GetActiveShapes()[0]->silhouette.Get();
    ASSERT_TRUE(scene->FindObject(lamp, true, true));
    EXPECT_EQ(lamp->GetValue(), 0);
    EXPECT_VEC2(lamp->GetMover()->GetTarget(), 231, 569);
    EXPECT_EQ(scene->UpdateItemCounter(), 2);  // its silhouette is still shown
    Run(1.2f);
    EXPECT_FALSE(silhouette->IsOwnVisible());
    EXPECT_EQ(LabelText(HudText("Items_left")), "1");
    Collect(scene, "clock");
    EXPECT_EQ(scene->searchCompletes, 1);
}

TEST_F(search, TheGeneralCheatFindsOneListObjectAndOneSilhouette) {
    KitScene* scene = StartList({"pen", "coin"}, "label_?");
    scene->AddShapeTarget(Node(scene, "lamp"));
    scene->StartShapeSearch();
    manager_->UnblockInput();
    qhApplication::ForceCheatForTest("VELTZ", true);
    Click(300, 230);
    qhApplication::ForceCheatForTest("VELTZ", false);
    EXPECT_EQ(Node(scene, "pen")->GetValue(), -1);
    EXPECT_EQ(Node(scene, "coin")->GetValue(), 1);
    EXPECT_EQ(Node(scene, "lamp")->GetValue(), 0);
}

TEST_F(search, TheSceneGoingWhileTheEraserRunsLeavesTheEraserNothingToCall) {
    KitScene* scene = StartList({"pen"}, "label_1");
    TransformNode* slot = Slots(scene)[0];
    ref<TransformNode> label(slot);
    ASSERT_TRUE(scene->FindObject(Node(scene, "pen"), false, false));
    Play(1.1f);
    ref<SearchEraser> eraser(slot->GetChild<SearchEraser>("eraser"));
    ASSERT_TRUE(eraser.IsValid());
    Open("ch1_Kit")->Release();
    Open("Main_ch1_Kit")->Release();
    ASSERT_EQ(app_->GetCurrentLevel(), nullptr);
    EXPECT_EQ(eraser->GetObject(), nullptr);
    Play(1.5f);  // the eraser ends, fades and goes; its object and scene are gone
    EXPECT_FALSE(eraser.IsValid());
    ASSERT_TRUE(label.IsValid());
    EXPECT_EQ(label->GetColor() >> 24, 0u);
}

TEST_F(search, LeavingStoresFoundObjectsAsZeroAndSilhouettesAboveTen) {
    KitScene* scene = StartList({"pen", "coin"}, "label_1");
    scene->AddShapeTarget(Node(scene, "lamp"));
    scene->AddShapeTarget(Node(scene, "clock"));
    scene->StartShapeSearch();
    ASSERT_TRUE(scene->FindObject(Node(scene, "pen"), false, false));  // -1, still flying
    Node(scene, "coin")->SetValue(-2);
    ASSERT_TRUE(scene->FindObject(Node(scene, "clock"), true, false));
    Open("ch1_Kit")->Release();
    SelectSceneFlags("Kit", 1);
    EXPECT_EQ(GetSceneFlag("pen"), 0);
    EXPECT_EQ(GetSceneFlag("coin"), 0);
    EXPECT_EQ(GetSceneFlag("lamp"), 11);
    EXPECT_EQ(GetSceneFlag("clock"), 0);
}

TEST_F(search, EnteringAgainRebuildsTheStoredSearch) {
    SetKitFlag("cup", 0);
    SetKitFlag("cup_1", 1);
    SetKitFlag("cup_2", 2);
    SetKitFlag("pen", 4);
    SetKitFlag("lamp", 13);
    KitScene* scene = EnterKit();
    ASSERT_EQ(scene->GetEntries().size(), 2u);
    EXPECT_EQ(scene->GetEntries()[0].key, "cup");
    EXPECT_EQ(scene->GetEntries()[0].remaining, 2);
    EXPECT_EQ(scene->GetEntries()[1].key, "pen");
    EXPECT_EQ(Node(scene, "pen")->GetValue(), 4);
    ASSERT_EQ(scene->GetActiveShapes().size(), 1u);
    EXPECT_EQ(scene->GetActiveShapes()[0]->object.Get(), Node(scene, "lamp"));
    EXPECT_EQ(Node(scene, "lamp")->GetValue(), 3);
    EXPECT_FALSE(Node(scene, "cup")->IsOwnVisible());
    scene->StartListSearch("label_?");
    EXPECT_EQ(LabelText(Slots(scene)[0]), "ID_CH1_Kit_cup_2");
}

}  // namespace kittest
