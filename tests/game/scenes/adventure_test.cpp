// The adventure scene base on the kit scene (game.adventure.*): sorting and
// restoring the nodes, presses in their order, navigation, taking in hand,
// hover, storing, resuming and the scene's end.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "scene/AnimationManager.h"
#include "scene/Mover.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {

// Dead refs are skipped and the names sorted, so the comparisons don't depend on the order in
// which the scene collected its nodes. An expected list must therefore be in plain character
// order: "obj13" stands before "obj4", and "label_6" before "label_x7".
std::vector<std::string> Names(const std::vector<ref<TransformNode>>& nodes) {
    std::vector<std::string> out;
    for (const ref<TransformNode>& node : nodes)
        if (node.Get()) out.push_back(node->GetName());
    std::sort(out.begin(), out.end());
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

class adventure : public KitTest {};

// A name can fit more than one test: "xzone_item_y" contains both "zone_" and "item_", yet it is
// expected among the zones and not among the items. The lists are compared whole, so a node that
// lands in a second list fails there too.
TEST_F(adventure, EnterSortsTheNodesByTheFirstNameTestThatHolds) {
    KitScene* scene = EnterKit();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(app_->GetCurrentLevel(), scene);
    EXPECT_EQ(Names(scene->GetZones()), (Strings{"xzone_item_y", "zone_bell", "zone_gomg_LockBox",
                                                 "zone_gomini_DemoBox", "zone_goto_DemoHall", "zone_order"}));
    EXPECT_EQ(Names(scene->GetItems()), (Strings{"item_k", "item_o"}));
    EXPECT_EQ(Names(scene->GetParts()), (Strings{"o_Parts", "plug_Parts"}));
    EXPECT_EQ(Names(scene->GetLabels()), (Strings{"label_1", "label_2", "label_3", "label_4", "label_5", "label_6",
                                                  "label_x7", "label_x8"}));
    EXPECT_EQ(Names(scene->GetObjects()), (Strings{"clock", "coin", "cup", "cup_1", "cup_2", "jar", "lamp", "obj0",
                                                   "obj13", "obj4", "pen", "ring", "vase"}));
    // Each "Shape_" node registers its silhouette, hidden until a search shows it.
    ASSERT_EQ(scene->GetShapes().size(), 3u);
    // A silhouette is a node apart from its object: the object is found under the shape's own
    // name, while the silhouette has to start hidden.
    for (const auto& shape : scene->GetShapes()) {
        SCOPED_TRACE(shape->name);
        ASSERT_TRUE(shape->object.IsValid());
        EXPECT_EQ(std::string(shape->object->GetName()), shape->name);
        EXPECT_FALSE(shape->silhouette->IsOwnVisible());
    }
    // The label moved into the HUD, hidden; zones are see-through but draw their children.
    TransformNode* label = scene->GetLabels()[0].Get();
    EXPECT_EQ(label->GetParent(), Open("Inventory"));
    EXPECT_FALSE(label->IsOwnVisible());
    PanelControl* zone = Node(scene, "zone_bell");
    EXPECT_EQ(zone->GetColor() >> 24, 0u);
    EXPECT_TRUE(zone->IsShowChilds());
    EXPECT_EQ(scene->GetMainPanel(), Open("Main_ch1_Kit"));
    EXPECT_EQ(scene->GetMainPane(), Open("ch1_Kit"));
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(scene->GetStage(), -1);
}

// Each case stores one flag, enters the scene anew and compares the node's value, its visibility
// and its place in the search or highlights. A flag that was never stored gives an item the value
// 1 but leaves an object at -1. The lamp's stored 13 comes back as value 3, with the lamp among
// the active shapes.
TEST_F(adventure, StoredFlagsRestoreItemsAndObjects) {
    // The highlights, the list and the active shapes are checked in every case, so GLOWS, LISTED
    // and TARGET also demand absence from the other two, and NOTHING demands absence from all
    // three.
    enum Then { NOTHING, GLOWS, LISTED, TARGET };
    struct Case {
        const char* name;
        int32_t flag;  // -1: never stored
        int32_t state;
        bool visible;
        Then then;  // what the search or the highlights make of it
    };
    const Case cases[] = {
        {"item_k", -1, 1, true, GLOWS},   {"item_k", 0, 0, true, GLOWS}, {"item_k", 1, 1, true, GLOWS},
        {"item_k", 2, 2, false, NOTHING}, {"item_k", 3, 3, false, NOTHING}, {"obj4", -1, -1, true, NOTHING},
        {"obj4", 0, 0, false, NOTHING},   {"obj4", 4, 4, true, LISTED},  {"lamp", 13, 3, true, TARGET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flag));
        // The flag has to be in place before EnterKit, because the scene reads it while it is
        // being entered.
        if (c.flag >= 0) SetKitFlag(c.name, c.flag);
        KitScene* scene = EnterKit();
        ASSERT_NE(scene, nullptr);
        PanelControl* node = Node(scene, c.name);
        EXPECT_EQ(node->GetValue(), c.state);
        EXPECT_EQ(node->IsOwnVisible(), c.visible);
        bool glows = false;
        for (const auto& record : scene->GetHighlights()) glows = glows || record->target.Is(node);
        EXPECT_EQ(glows, c.then == GLOWS);
        const auto& listed = scene->GetListObjects();
        EXPECT_EQ(std::any_of(listed.begin(), listed.end(), [&](const ref<TransformNode>& o) { return o.Is(node); }),
                  c.then == LISTED);
        const auto& active = scene->GetActiveShapes();
        EXPECT_EQ(std::any_of(active.begin(), active.end(), [&](const auto* shape) { return shape->object.Is(node); }),
                  c.then == TARGET);
        // The order matters here. Releasing the pane ends the scene, which writes its nodes'
        // values into the flags, so the flag is put back to -1 only afterwards; done earlier, it
        // would be overwritten and the next case would start from a stored value.
        Open("ch1_Kit")->Release();
        Open("Main_ch1_Kit")->Release();
        SetKitFlag(c.name, -1);
        qhUnique::Current()->Reset();
        Frame();
    }
}

// Both flags are stored before the scene is entered. A 0 for "vase" hides the vase, and
// "shadow_vase", which has no flag set here, has to go with it.
TEST_F(adventure, TheStageAndShadowsComeFromTheFlags) {
    SetKitFlag("$m_stage", 7);
    SetKitFlag("vase", 0);
    KitScene* scene = EnterKit();
    EXPECT_EQ(scene->GetStage(), 7);
    EXPECT_FALSE(Node(scene, "vase")->IsOwnVisible());
    EXPECT_FALSE(Node(scene, "shadow_vase")->IsOwnVisible());
    EXPECT_TRUE(Node(scene, "part")->IsOwnVisible());  // a part of its parent, left alone
}

// The item, the part and the zone lie under the same point, (10, 160), so three equal clicks show
// the order: the first picks up "item_o", the second takes "o_Parts" in hand, and only the third,
// with the part held, reaches "zone_order". The callback notes what it is offered and returns
// false, which leaves the decision to the base class.
TEST_F(adventure, PressesTryItemsThenPartsThenZonesAndAHeldNodeOnlyZones) {
    KitScene* scene = EnterKit();
    Strings zones;
    scene->onZone = [&](TransformNode* zone, TransformNode* held, bool&) {
        zones.push_back(std::string(zone->GetName()) + (held ? std::string(" ") + held->GetName() : ""));
        return false;
    };
    PanelControl* item = Node(scene, "item_o");
    PanelControl* part = Node(scene, "o_Parts");
    Click(10, 160);
    EXPECT_EQ(item->GetValue(), 2);
    EXPECT_FALSE(item->IsOwnVisible());
    // The inventory knows the item by its name without the "item_" prefix.
    ASSERT_NE(qhInventory::Instance()->FindRecord("o"), nullptr);
    EXPECT_EQ(scene->GetHeldItem(), nullptr);
    EXPECT_TRUE(zones.empty());
    Run(0.2f);
    Click(10, 160);
    EXPECT_EQ(scene->GetHeldItem(), part);
    EXPECT_TRUE(zones.empty());
    // Taking a node in hand locks the input with a countdown of 0.1 s, so the next click has to
    // wait until that has run out.
    Run(0.2f);
    Click(10, 160);
    EXPECT_EQ(zones, (Strings{"zone_order o_Parts"}));
    EXPECT_EQ(scene->GetHeldItem(), nullptr);  // nothing took it: back home
    EXPECT_EQ(part->GetParent(), scene->GetMainPane());
}

// The text after "zone_goto_" becomes the argument of the fade command. The click only sets the
// command; the current level changes once the fade has run, which is why the scene name is checked
// after another second.
TEST_F(adventure, NavigationZonesLeadByTheirNames) {
    {
        KitScene* scene = EnterKit();
        Click(10, 10);
        ASSERT_NE(manager_->GetFadeCommand(), nullptr);
        EXPECT_EQ(manager_->GetFadeCommand()->name, "StartAdventure");
        EXPECT_EQ(manager_->GetFadeCommand()->argument, "DemoHall");
        EXPECT_EQ(manager_->GetFadeCommand()->chapter, 1);
        (void)scene;
    }
    Run(1.0f);
    EXPECT_EQ(app_->GetCurrentLevel()->GetSceneName(), "DemoHall");
}

TEST_F(adventure, AMiniSceneOpensInTheFrameAndAMinigameZoneRefusesAHeldNode) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    const math::vector2 home = plug->GetPosition();
    Click(60, 60);
    ASSERT_EQ(scene->GetHeldItem(), plug);
    Run(0.2f);
    Click(110, 10);  // "zone_gomg_LockBox" with the plug: not handled, the plug goes home
    EXPECT_EQ(scene->GetHeldItem(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    // The refused plug travels home rather than jumping there, so its position is compared only
    // after the trip has had time to end.
    Run(0.4f);
    EXPECT_VEC2(plug->GetPosition(), home.x, home.y);
    Click(60, 10);  // "zone_gomini_DemoBox"
    // Unlike a "zone_goto_" zone, this one makes its scene current without the wait for a fade.
    // The kit scene stays alive underneath with its input locked, so its pointer can still be used
    // below.
    ASSERT_NE(app_->GetCurrentLevel(), scene);
    EXPECT_EQ(app_->GetCurrentLevel()->GetSceneName(), "DemoBox");
    EXPECT_NE(Open("Minigame"), nullptr);
    EXPECT_TRUE(scene->IsInputLocked());
    // The frame's close ends the sub-scene: the kit is current, unlocked and resumed.
    Open("Minigame")->Close(true, true);
    Run(1.0f);
    EXPECT_EQ(app_->GetCurrentLevel(), scene);
    EXPECT_FALSE(scene->IsInputLocked());
}

// Both zones are hidden, and both clicks still reach OnZoneClick. For the first the callback
// declines, so the base decides and starts no fade; for the second the callback sets handled and
// returns true, so the base is not asked.
TEST_F(adventure, HiddenZonesTakeClicksButTheBaseRefusesNavigation) {
    KitScene* scene = EnterKit();
    Strings seen;
    scene->onZone = [&](TransformNode* zone, TransformNode*, bool& handled) {
        seen.push_back(zone->GetName());
        if (std::string(zone->GetName()) != "zone_bell") return false;
        handled = true;
        return true;
    };
    Node(scene, "zone_goto_DemoHall")->SetVisible(false);
    Node(scene, "zone_bell")->SetVisible(false);
    Click(10, 10);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    Click(160, 10);
    EXPECT_EQ(seen, (Strings{"zone_goto_DemoHall", "zone_bell"}));
}

// The refusals are tried one at a time: no node, locked input, another node already held, and a
// release in the same frame. Each obstacle is removed before the next is tried, so that a false
// answer has a single cause.
TEST_F(adventure, TakeInHandPutsThePointOnThePointerAndRefusesWhenItMust) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    PanelControl* other = Node(scene, "o_Parts");
    TransformNode* pointer = gfx_->GetCursorNode();
    ASSERT_NE(pointer, nullptr);
    EXPECT_FALSE(scene->TakeInHand(nullptr, false));
    scene->SetInputLock(true);
    EXPECT_FALSE(scene->TakeInHand(plug, false));
    scene->SetInputLock(false);
    const int32_t sort = plug->GetSort(true, true);
    const math::vector2 home = plug->GetPosition();
    ASSERT_TRUE(scene->TakeInHand(plug, false));
    EXPECT_EQ(plug->GetParent(), pointer);
    // The plug is now a child of the pointer, so its position is an offset from it: (-5, -6)
    // shifts the plug until its own point lies on the pointer. The added 15000 in the sort order
    // is taken off again on release.
    EXPECT_VEC2(plug->GetPosition(), -5, -6);
    EXPECT_EQ(plug->GetSort(true, true), sort + 15000);
    EXPECT_VEC2(scene->GetHomePosition(), home.x, home.y);
    EXPECT_TRUE(scene->IsInputLocked());
    EXPECT_FLOAT_EQ(scene->GetUnlockCountdown(), 0.1f);
    // The lock from the successful take is lifted by hand; otherwise the next refusal could come
    // from the lock and not from the plug in hand.
    scene->SetInputLock(false);
    EXPECT_FALSE(scene->TakeInHand(other, false));  // one at a time
    // Put back: home under the scene panel at 500 u/s, between 0.01 and 0.3 s.
    ASSERT_TRUE(scene->ReleaseHeldItem(true));
    EXPECT_FALSE(scene->TakeInHand(other, false));  // not in the frame it was released
    EXPECT_EQ(plug->GetParent(), scene->GetMainPane());
    EXPECT_EQ(plug->GetSort(true, true), sort);
    ref<Mover> mover = plug->GetMover();
    EXPECT_TRUE(mover.IsValid());
    Frame();
    EXPECT_TRUE(scene->TakeInHand(other, false));
    // Used: hidden, under the scene panel.
    ASSERT_TRUE(scene->ReleaseHeldItem(false));
    EXPECT_FALSE(other->IsOwnVisible());
    EXPECT_EQ(other->GetParent(), scene->GetMainPane());
    EXPECT_FALSE(scene->ReleaseHeldItem(true));
    // The plug was still on its way while the other node was taken and used, and it has to arrive
    // all the same. Waiting the longest trip time covers any distance.
    Run(0.3f);
    EXPECT_VEC2(plug->GetPosition(), home.x, home.y);
}

TEST_F(adventure, APressOnTheHudPutsTheHeldNodeBack) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    Click(60, 60);
    ASSERT_EQ(scene->GetHeldItem(), plug);
    Run(0.2f);
    // The callback is set only after the plug is in hand, so from here on any call to it means
    // that the press at (290, 210) went through the HUD to a zone.
    scene->onZone = [](TransformNode*, TransformNode*, bool&) {
        ADD_FAILURE() << "a HUD press reached a zone";
        return false;
    };
    Click(290, 210);
    EXPECT_EQ(scene->GetHeldItem(), nullptr);
    EXPECT_EQ(plug->GetParent(), scene->GetMainPane());
}

// The kind asked for depends on the node under the pointer: a navigation zone of value 0 gives 10,
// a zone with a value of its own gives that value, a clickable item gives 3 and empty ground gives
// 0.
TEST_F(adventure, HoverAsksForTheCursorKindAndFadesZones) {
    KitScene* scene = EnterKit();
    struct Case {
        const char* what;
        int x, y;
        int32_t kind;
    };
    const Case cases[] = {
        {"navigation zone of value 0", 10, 10, 10},
        {"zone of value 5", 160, 10, 5},
        {"clickable item", 10, 60, 3},
        {"nothing", 300, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hover(c.x, c.y);
        EXPECT_EQ(Cursor(), c.kind);
    }
    // Leaving a zone fades it out, entering fades it in.
    Hover(160, 10);
    PanelControl* bell = Node(scene, "zone_bell");
    EXPECT_EQ(scene->GetHoveredNode(), bell);
    Run(0.3f);
    // The top byte of the colour is its alpha, so shifting by 24 leaves 0xFF for a fully drawn
    // zone and 0 for a see-through one. The fade takes time, hence the run before each check.
    EXPECT_EQ(bell->GetColor() >> 24, 0xFFu);
    Hover(300, 120);
    EXPECT_FALSE(scene->IsHoverActive());
    Run(0.3f);
    EXPECT_EQ(bell->GetColor() >> 24, 0u);
}

// A way's sign, "bg_way_<way>" beside its zone "zone_<way>", is drawn at all
// times though its zone is see-through, takes its zone's visibility when the
// scene opens and follows it whoever shows or hides the zone; the zone's
// hover fades the zone alone.
TEST_F(adventure, AWaysSignIsDrawnAtAllTimesAndShowsWithItsZone) {
    KitScene* scene = EnterKit();
    PanelControl* hall = Node(scene, "zone_goto_DemoHall");
    PanelControl* sign = Node(scene, "bg_way_goto_DemoHall");
    PanelControl* lockSign = Node(scene, "bg_way_gomg_LockBox");
    EXPECT_EQ(scene->GetWaySign(hall), sign);
    EXPECT_EQ(scene->GetWaySign(Node(scene, "zone_gomg_LockBox")), lockSign);
    EXPECT_EQ(scene->GetWaySign(Node(scene, "zone_gomini_DemoBox")), nullptr) << "it has no sign";
    EXPECT_EQ(scene->GetWaySign(Node(scene, "zone_bell")), nullptr);
    EXPECT_EQ(hall->GetColor() >> 24, 0u);
    EXPECT_EQ(sign->GetColor() >> 24, 0xFFu);
    EXPECT_TRUE(sign->IsOwnVisible());
    EXPECT_TRUE(lockSign->IsOwnVisible()) << "shown with its zone";
    hall->SetVisible(false);
    EXPECT_FALSE(sign->IsOwnVisible());
    // With both zones hidden and then only the hall shown again, a sign tied to the wrong zone, or
    // one switch shared by both signs, would fail one of the checks.
    Node(scene, "zone_gomg_LockBox")->SetVisible(false);
    EXPECT_FALSE(lockSign->IsOwnVisible());
    EXPECT_FALSE(sign->IsOwnVisible()) << "each follows its own zone";
    hall->SetVisible(true);
    EXPECT_TRUE(sign->IsOwnVisible());
    EXPECT_FALSE(lockSign->IsOwnVisible());
    // The hover fades the zone in and out; the sign stays as it is drawn.
    Hover(10, 10);
    Run(0.3f);
    EXPECT_EQ(hall->GetColor() >> 24, 0xFFu);
    EXPECT_EQ(sign->GetColor() >> 24, 0xFFu);
    Hover(300, 120);
    Run(0.3f);
    EXPECT_EQ(hall->GetColor() >> 24, 0u);
    EXPECT_EQ(sign->GetColor() >> 24, 0xFFu);
    EXPECT_TRUE(sign->IsOwnVisible());
}

TEST_F(adventure, LeavingStoresTheSceneAndStopsWhatItStarted) {
    KitScene* scene = EnterKit();
    scene->SetStage(4);
    Click(10, 60);  // picks "item_k" up
    scene->PlayLoopSound("hum", -1.0f);
    // The handle is copied while the scene exists, because the scene and its loop record are gone
    // once the pane is released.
    const int32_t handle = scene->FindLoopSound("hum")->handle;
    scene->SetDarkness(true, false);
    scene->StartTutorial("NoSuchTutorial");
    manager_->SetCursor(5);
    Lines("");
    Open("ch1_Kit")->Release();
    EXPECT_EQ(app_->GetCurrentLevel(), nullptr);
    // Scene flags are read from the selected map, so the kit's map is chosen before the checks.
    // "item_k" was picked up and is stored as 2; "item_o" was never touched and is stored as 1 all
    // the same.
    SelectSceneFlags("Kit", 1);
    EXPECT_EQ(GetSceneFlag("$m_stage"), 4);
    EXPECT_EQ(GetSceneFlag("item_k"), 2);
    EXPECT_EQ(GetSceneFlag("item_o"), 1);
    EXPECT_FALSE(SoundManager::Instance()->IsPlaying(handle));
    // A node on the cursor is not below the released pane, so it disappears only if the ending
    // scene removes it itself.
    EXPECT_EQ(gfx_->GetCursorNode()->GetChild<TransformNode>("Black_Screen"), nullptr);
    EXPECT_EQ(Cursor(), 0);
    // A second entry reads them back.
    KitScene* again = EnterKit();
    EXPECT_EQ(again->GetStage(), 4);
    EXPECT_FALSE(Node(again, "item_k")->IsOwnVisible());
}

TEST_F(adventure, ResumingTakesTheHudBackAndClearsTheMeter) {
    KitScene* scene = EnterKit();
    Click(300, 120);  // nothing there: the meter grows
    EXPECT_GT(scene->GetWrongClicks(), 0.9f);
    manager_->SetCursor(3);
    // Another scene's flag map is selected on purpose: "m_x", set after OnResume, can be read from
    // the kit's map only if the resume switched back to it.
    SelectSceneFlags("Other", 2);
    scene->OnResume();
    EXPECT_EQ(scene->GetHudPanel(), Open("Inventory"));
    EXPECT_EQ(scene->GetWrongClicks(), 0.0f);
    EXPECT_EQ(Cursor(), 0);
    SetSceneFlag("m_x", 3);
    SelectSceneFlags("Kit", 1);
    EXPECT_EQ(GetSceneFlag("m_x"), 3);  // the resume selected the kit's map
}

// The block lasts 0.2 s and the run 0.3 s, so the run passes its end. The stored name is emptied
// as the scene leaves, so it cannot send the player off a second time.
TEST_F(adventure, TheEndOfAnInputBlockLeavesForTheReturnScene) {
    KitScene* scene = EnterKit();
    scene->SetReturnScene("DemoHall");
    manager_->BlockInput(0.2f);
    Run(0.3f);
    EXPECT_EQ(scene->GetReturnScene(), "");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "DemoHall");
}

TEST_F(adventure, TheGeneralCheatEndsTheUpdateOutsideASearch) {
    KitScene* scene = EnterKit();
    qhApplication::ForceCheatForTest("VELTZ", true);
    Click(10, 60);
    // The cheat is forced through a static call and not through the scene, so it has to be
    // switched off here by hand.
    qhApplication::ForceCheatForTest("VELTZ", false);
    // The press itself picked the item; the release's frame found nothing to do.
    EXPECT_EQ(Node(scene, "item_k")->GetValue(), 2);
}

// The fixture has already released the starting pause, which leaves the counter at 0; one more
// release takes it to -1, and the next frame brings it back to 0.
TEST_F(adventure, ANegativePauseCounterIsRepaired) {
    EnterKit();
    SetGlobalPause(false);
    ASSERT_EQ(GetGlobalPauseCount(), -1);
    Frame();
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

TEST_F(adventure, TheMainMenuWithANodeInHandLeavesNothingOnThePointer) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    // While held, the plug is a child of the pointer and not of the scene's panel, so removing the
    // panel alone would leave it behind. The ref tells whether the node was destroyed; the plain
    // pointer must not be used after the menu has opened.
    ref<PanelControl> alive(plug);
    Click(60, 60);
    ASSERT_EQ(scene->GetHeldItem(), plug);
    EXPECT_FALSE(gfx_->IsCursorShown());
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f);
    EXPECT_EQ(app_->GetCurrentLevel(), nullptr);
    EXPECT_FALSE(alive.IsValid());
    EXPECT_EQ(gfx_->GetCursorNode()->GetChild<TransformNode>("plug_Parts"), nullptr);
    EXPECT_TRUE(gfx_->IsCursorShown());
}

}  // namespace kittest
