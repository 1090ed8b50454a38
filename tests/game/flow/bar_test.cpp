// The item bar in the story's scenes, played by node names through the walk
// driver with the real game and data: an item put back by a click that
// also adds a needed item stays live on the bar; the dynamite asked for in
// the temple counts its missing sticks on the name plate; the name plate
// hides the scene under it; the eggs glue the fallen emblem on a visit's
// first try; a tap on a straw going out takes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/testing/Png.h"
#include "scenes/ch8/Chapter8.h"
#include "scene/SpriteText.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

class FlowBar : public testutil::FlowWalkTest {
protected:
    static qhInventory* Inv() { return qhInventory::Instance(); }
    // The slot button the item (complete or not) is shown on; null when none.
    static PanelControl* SlotOf(const std::string& item) {
        for (const ref<PanelControl>& slot : Inv()->GetSlotButtons()) {
            PanelControl* button = slot.Get();
            qhItem* on = button ? button->FindByPath<qhItem>("*") : nullptr;
            if (on && item == on->GetName()) return button;
        }
        return nullptr;
    }
    // The items shown on the bar's slots, in slot order.
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const ref<PanelControl>& slot : Inv()->GetSlotButtons()) {
            qhItem* on = slot.Get() ? slot->FindByPath<qhItem>("*") : nullptr;
            if (on) out.push_back(on->GetName());
        }
        return out;
    }
    // What the name plate says with the pointer resting on the item's slot;
    // "" when it shows nothing.
    std::string Plate(const std::string& item) {
        PanelControl* button = SlotOf(item);
        math::vector2 at;
        if (!button || !walk_->PointOn(button, &at) || !walk_->MoveTo(at) || !walk_->Frames(2)) return "";
        auto* plate = dynamic_cast<Model*>(walk_->Find("Inventory/text"));
        if (!plate || !plate->IsVisible(false) || !plate->FindTextSprite()) return "";
        std::string out;
        for (char16_t c : plate->FindTextSprite()->GetCharCodes())
            if (c) out += static_cast<char>(c);
        return out;
    }
};

// The stand's close-up with a weapon in hand: a click on another weapon's
// empty place says what belongs there (that weapon grey on the bar, when it
// was not asked for yet) and puts the held one back. Then every item on the
// bar answers the pointer at once: its slot is live, the plate names it,
// and the weapon put back is taken again and hung in its own place.
TEST_F(FlowBar, AWeaponPutBackByAClickThatAsksForAnotherIsTakenAgainAtOnce) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch5_Mask_Painted 1", "given flag ch1_StorageHO1_highlight 1",
           "given flag ch1_StorageHO1_finished 1", "start Corridor 5", "expect level Corridor 5",
           "given item ch5knife", "given item ch5spear", "click zone_gomini_Boardzoom",
           "expect level Boardzoom 5"});
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* item;
        const char* wrong;  // another weapon's empty place
        bool asks;          // that weapon was not on the bar yet
        const char* name;   // the plate's words for the held item
        const char* own;    // its place, where it is hung after; null: not yet
        const char* flag;
    } cases[] = {
        {"ch5knife", "zone_mask", true, "Knife", nullptr, nullptr},
        {"ch5spear", "zone_mask", false, "Spear", nullptr, nullptr},
        {"ch5spear", "zone_arch", true, "Spear", "zone_spear", "ch5_bspear"},
        {"ch5knife", "zone_axe", true, "Knife", "zone_knife", "ch5_bknife"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + c.wrong);
        const size_t before = Inv()->GetRecords().size();
        Step(std::string("use ") + c.item + " " + c.wrong);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Held(), "");
        EXPECT_EQ(Inv()->GetRecords().size(), before + (c.asks ? 1u : 0u));
        ASSERT_NE(SlotOf(c.item), nullptr) << "back on the bar";
        for (const std::string& shown : Shown()) {
            SCOPED_TRACE(shown);
            EXPECT_TRUE(SlotOf(shown)->IsEnabled()) << "its slot takes the pointer";
            EXPECT_NE(Plate(shown), "") << "the plate names it";
        }
        EXPECT_EQ(Plate(c.item), c.name);
        if (!c.own) continue;
        Step(std::string("use ") + c.item + " " + c.own);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(GetGlobalFlag(c.flag), 1) << "hung in its place";
    }
}

// The dynamite is four sticks: asked for at the stalactite, the plate names
// a stick and how many are missing; each stick the mine's second search
// finds counts; the last one ends the search, which gives the dynamite
// whole, and it goes onto the stalactite.
TEST_F(FlowBar, TheDynamiteAskedForCountsTheSticksStillMissing) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "start Temple 6", "expect level Temple 6", "click zone_stalactite"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Plate("ch6dinamit"), "Missing: Dynamite stick (4)");

    // The second search, one stick found, then back to the temple.
    Steps({"given flag ch6_MineHO1_unloked 1", "given flag ch6_MineHO2_unloked 1",
           "given sceneflag MineHO 6 $m_stage 1", "start MineHO 6", "expect level MineHO 6"});
    ASSERT_FALSE(HasFatalFailure());
    qhAdventure* search = Scene();
    ASSERT_NE(search, nullptr);
    TransformNode* stick = nullptr;
    for (const ref<TransformNode>& object : search->GetListObjects())
        if (object.Get() && object->GetValue() == 1 && KeyMatches(object->GetName(), "dynamite stick"))
            stick = object.Get();
    ASSERT_NE(stick, nullptr);
    ASSERT_TRUE(walk_->ClickNode(stick));
    ASSERT_TRUE(walk_->Settle("a stick")) << walk_->Failure();
    Steps({"start Temple 6", "expect level Temple 6"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Plate("ch6dinamit"), "Missing: Dynamite stick (3)");
    EXPECT_EQ(Inv()->FindItemNode("ch6dinamit"), nullptr) << "not whole yet";

    // The rest found: the dynamite whole, on the stalactite.
    Steps({"start MineHO 6", "expect level MineHO 6", "find *", "expect level Mine 6",
           "expect item ch6dinamit", "start Temple 6", "expect level Temple 6"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Plate("ch6dinamit"), "Dynamite");
    Steps({"use ch6dinamit zone_stalactite", "expect sceneflag Temple 6 m_tnt_on 1"});
}

// The name plate over the scene's top line: what it shows is the same
// whatever lies under it (the scene drawn, then hidden), so nothing of the
// scene shows through it or its text.
TEST_F(FlowBar, TheNamePlateHidesTheSceneUnderIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch5_Mask_Painted 1", "given flag ch1_StorageHO1_highlight 1",
           "given flag ch1_StorageHO1_finished 1", "start Corridor 5", "expect level Corridor 5",
           "given item ch5knife"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Plate("ch5knife"), "Knife");
    auto* plate = dynamic_cast<Model*>(walk_->Find("Inventory/text"));
    ASSERT_NE(plate, nullptr);
    const math::rect bounds = plate->GetWorldBounds();
    auto shot = [&](const char* name, platform::testing::Image* image) {
        Step(std::string("shot ") + name);
        std::string error;
        const std::string path = shotsDir_ + "/" + name + ".png";
        ASSERT_TRUE(platform::testing::ReadPng(path, image, &error)) << path << ": " << error;
    };
    platform::testing::Image over, alone;
    shot("plate_over_scene", &over);
    ASSERT_FALSE(HasFatalFailure());
    PaneObject* scene = Scene()->GetMainPane();
    ASSERT_NE(scene, nullptr);
    scene->SetVisible(false);
    ASSERT_TRUE(walk_->Frames(1));
    shot("plate_alone", &alone);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(plate->IsVisible(false)) << "still named";
    ASSERT_EQ(over.width, alone.width);
    ASSERT_EQ(over.height, alone.height);
    // The plate's own rectangle on the picture (800 x 600 game units,
    // scaled to the window's picture), its edge pixels left out.
    const float sx = static_cast<float>(over.width) / 800.0f, sy = static_cast<float>(over.height) / 600.0f;
    const int x0 = static_cast<int>(std::ceil(bounds.min.x * sx)) + 2, x1 = static_cast<int>(bounds.max.x * sx) - 2;
    const int y0 = static_cast<int>(std::ceil(bounds.min.y * sy)) + 2, y1 = static_cast<int>(bounds.max.y * sy) - 2;
    ASSERT_GT(x1 - x0, 100);
    ASSERT_GT(y1 - y0, 10);
    int differing = 0, changedOutside = 0;
    for (int y = 0; y < over.height; ++y) {
        for (int x = 0; x < over.width; ++x) {
            const bool same = (over.At(x, y) & 0xFFFFFFu) == (alone.At(x, y) & 0xFFFFFFu);
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (inside) differing += !same;
            else changedOutside += !same;
        }
    }
    EXPECT_GT(changedOutside, 1000) << "hiding the scene changed nothing: the comparison shows nothing";
    EXPECT_EQ(differing, 0) << "pixels of the plate that show the scene under it";
}

// The reliquary entered again after the emblem's fall was seen and its
// jigsaw won: once the way's fade is over, a person's first taps (the eggs
// from the bar, then the fallen emblem) glue it.
TEST_F(FlowBar, TheEggsGlueTheFallenEmblemOnTheFirstTryOfAVisit) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch8_gerb_on_floor 1", "given flag ch8_EmblemMG_Complete 1",
           "given sceneflag Reliquaire 8 bgerb_fall 1", "given sceneflag Reliquaire 8 m_mg_complete_hint 1",
           "given item ch8_eggs", "start Entrance 8", "expect level Entrance 8", "click zone_goto_Reliquaire &"});
    ASSERT_FALSE(HasFatalFailure());
    for (int frame = 0; frame < 600 && (SceneName() != "Reliquaire" || qhGameManager::Instance()->GetFadeCommand());
         ++frame)
        ASSERT_TRUE(walk_->Frames(1));
    ASSERT_EQ(SceneName(), "Reliquaire");
    // The way's fade (0.3 s) over, a person's first look at the scene.
    ASSERT_TRUE(walk_->Frames(32));
    PanelControl* eggs = SlotOf("ch8_eggs");
    ASSERT_NE(eggs, nullptr);
    math::vector2 at;
    ASSERT_TRUE(walk_->PointOn(eggs, &at));
    ASSERT_TRUE(walk_->TapAt(at));
    ASSERT_EQ(Held(), "ch8_eggs") << "the first tap on the bar takes the eggs";
    // Onto the pointer, as the hand moves on.
    ASSERT_TRUE(walk_->Settle("the eggs in hand"));
    TransformNode* emblem = walk_->Find("zone_emblem");
    ASSERT_NE(emblem, nullptr);
    ASSERT_TRUE(walk_->PointOn(emblem, &at));
    ASSERT_TRUE(walk_->TapAt(at));
    EXPECT_EQ(GetGlobalFlag("ch8_gerb_taken"), 1) << "glued on the first try";
}

// A burning straw on the bar goes out in the frame a tap lands on its
// slot: the items after it close up, and the tap takes none of them; the
// page stays where it was.
TEST_F(FlowBar, ATapOnAStrawThatGoesOutTakesNothing) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given item ch8_knife", "given item ch8_eggs", "given item ch8_burning_straw",
           "given item ch8_broom", "given item ch8_mirror"});
    ASSERT_FALSE(HasFatalFailure());
    // Lit just now: the next scene is the straw's one scene.
    ch8::SetStrawClock(0.0f, -1);
    Steps({"start Entrance 8", "expect level Entrance 8"});
    ASSERT_FALSE(HasFatalFailure());
    PanelControl* slot = SlotOf("ch8_burning_straw");
    ASSERT_NE(slot, nullptr) << "still burning";
    const int32_t page = Inv()->GetPageOffset();
    // The straw's last moment.
    ch8::SetStrawClock(ch8::kStrawSeconds - 0.001f, 0);
    math::vector2 at;
    ASSERT_TRUE(walk_->PointOn(slot, &at));
    ASSERT_TRUE(walk_->TapAt(at));
    ASSERT_TRUE(walk_->Settle("the straw out"));
    EXPECT_EQ(Inv()->FindRecord("ch8_burning_straw"), nullptr) << "gone out";
    EXPECT_EQ(Held(), "") << "the tap took another item";
    EXPECT_EQ(Inv()->GetPageOffset(), page);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ch8_knife", "ch8_eggs", "ch8_broom", "ch8_mirror"}));
}

}  // namespace
