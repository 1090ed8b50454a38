// Every zone a player sees answers a tap (the pointer's move, its press and
// its release in one frame), in the vampire guard's room of chapter 6: the
// blood writing, which no code of the scene takes while the guard lives,
// says its own line; an item in hand on the armour, which wants only the
// stone, gets the game's refusal and flies back to the bar, from where it
// can be taken again; a tap beside every zone, or on a way still hidden,
// says nothing. The places players once found silent each say their own line,
// and so does every captioned picture and every zone a scene takes silently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhAdventure.h"
#include "game/qhInventory.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PanelControl.h"

namespace {

class ZoneLines : public testutil::FlowWalkTest {
protected:
    void StartInTheGuardsRoom() {
        walk::Options o;
        o.taps = true;
        ASSERT_NO_FATAL_FAILURE(StartWalk(o));
        Steps({"start VampireGuard 6", "expect level VampireGuard 6"});
    }
    // A tap at the point, then the frame that takes it; what the text popup shows ("" for nothing).
    std::string TapAt(float x, float y) {
        EXPECT_TRUE(walk_->TapAt(math::vector2(x, y))) << walk_->Failure();
        EXPECT_TRUE(walk_->Frames(1));
        return Scene() ? Scene()->GetShownText() : std::string();
    }
    // A point of the scene panel's node that its hit test takes, shown or not.
    math::vector2 On(const char* zone) {
        PanelControl* node = Scene() ? Scene()->FindNode(zone) : nullptr;
        math::vector2 at;
        EXPECT_TRUE(node && walk_->PointOn(node, &at)) << zone;
        return at;
    }
    std::string TapOn(const char* zone) {
        const math::vector2 at = On(zone);
        return TapAt(at.x, at.y);
    }
    void TakeFromBar(const char* item) {
        qhItem* node = qhInventory::Instance()->FindItemNode(item);
        ASSERT_NE(node, nullptr) << item;
        math::vector2 at;
        ASSERT_TRUE(walk_->PointOn(node, &at)) << item << " on the bar";
        ASSERT_TRUE(walk_->TapAt(at));
        Step("settle");
    }
};

TEST_F(ZoneLines, AShownZoneNothingTakesSaysItsOwnLine) {
    ASSERT_NO_FATAL_FAILURE(StartInTheGuardsRoom());
    ASSERT_TRUE(Scene()->FindNode("zone_writing")->IsVisible(false));
    EXPECT_EQ(TapOn("zone_writing"), "$ID_ch6_VampireGuard_zone_writing");
}

// The places players found silent, in the state where no code of their
// scene takes a click: each says the line its manifest gives it.
TEST_F(ZoneLines, ThePlacesOnceSilentSayTheirOwnLines) {
    const struct {
        const char* scene;
        const char* chapter;
        std::vector<const char*> given;
        const char* zone;
    } cases[] = {
        {"Corridor1", "6", {"given sceneflag Corridor1 6 m_shield_off 1", "given sceneflag Corridor1 6 m_scroll_taken 1"},
         "zone_shield"},
        {"VampireGuard", "6", {"given flag ch6ArmorFallen 1"}, "zone_fallen"},
        {"Koridor3", "3", {"given sceneflag Koridor3 3 $m_stage 3"}, "zone_Pult"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        walk::Options o;
        o.taps = true;
        ASSERT_NO_FATAL_FAILURE(StartWalk(o));
        for (const char* line : c.given) Step(line);
        Steps({("start " + std::string(c.scene) + " " + c.chapter).c_str()});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SceneName(), c.scene);
        ASSERT_TRUE(Scene()->FindNode(c.zone)->IsVisible(false));
        EXPECT_EQ(TapOn(c.zone), "$ID_ch" + std::string(c.chapter) + "_" + c.scene + "_" + c.zone);
        walk_.reset();
    }
}

TEST_F(ZoneLines, AnItemOnAZoneThatWantsNoneIsRefusedAndGoesBackToTheBar) {
    ASSERT_NO_FATAL_FAILURE(StartInTheGuardsRoom());
    Step("given item ch6key");
    ASSERT_NO_FATAL_FAILURE(TakeFromBar("ch6key"));
    ASSERT_EQ(Held(), "ch6key");
    EXPECT_EQ(TapOn("zone_armor"), "$ID_ZONE_NO_USE");
    Step("settle");
    EXPECT_EQ(Held(), "");
    qhItem* key = qhInventory::Instance()->FindItemNode("ch6key");
    ASSERT_NE(key, nullptr) << "back in the bar";
    EXPECT_LE(GetGlobalFlag("ch6ArmorFallen"), 0) << "the armour stands";
    ASSERT_NO_FATAL_FAILURE(TakeFromBar("ch6key"));
    EXPECT_EQ(Held(), "ch6key") << "taken again";
}

TEST_F(ZoneLines, ATapBesideEveryZoneOrOnAHiddenOneSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(StartInTheGuardsRoom());
    ASSERT_FALSE(Scene()->FindNode("zone_goto_EntranceHall")->IsVisible(false));
    const struct {
        const char* what;
        math::vector2 at;
    } cases[] = {
        {"the backdrop", math::vector2(520, 450)},
        {"the hidden way to the hall", On("zone_goto_EntranceHall")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TapAt(c.at.x, c.at.y), "");
        EXPECT_EQ(SceneName(), "VampireGuard");
    }
}

// A click on anything drawn with a caption answers it, whatever takes the
// press: a picture no zone lies on, a zone its scene takes and does nothing
// with (the line, and a held item back in the bar); the backdrop stays
// silent.
TEST_F(ZoneLines, EveryCaptionedThingAnswersATapAndTheBackdropStaysSilent) {
    const struct {
        const char* what;
        std::vector<const char*> given;  // set-up steps with the scene's start
        const char* item;                // taken from the bar first; null: nothing in hand
        const char* node;                // tapped on a point of it; null: at `at`
        math::vector2 at;
        const char* line;                // the text shown after, "" for none
    } cases[] = {
        {"a captioned picture without a zone", {"start Bathroom 1"}, nullptr, "bg_tiles", {}, "$ID_ZONE_NOTHING"},
        {"the same with an item in hand", {"start Bathroom 1", "given item ch1_Screwdriver"}, "ch1_Screwdriver",
         "bg_tiles", {}, "$ID_ZONE_NO_USE"},
        {"a zone its scene takes silently, with an item in hand",
         {"given sceneflag LockBox 1 screw1 1", "start LockBox 1", "given item ch1_Screwdriver"}, "ch1_Screwdriver",
         "zone_screw_1", {}, "$ID_ZONE_NO_USE"},
        {"a zone its scene takes silently, with nothing in hand",
         {"given sceneflag Reliquaire 8 m_vedro 1", "given sceneflag Reliquaire 8 m_olives 1", "start Reliquaire 8"},
         nullptr, "zone_davilka", {}, "$ID_ZONE_NOTHING"},
        {"a picture under a hidden zone its scene takes silently, with an item in hand",
         {"given sceneflag Side 2 m_doski_0 1", "given sceneflag Side 2 m_doski_1 1", "given sceneflag Side 2 m_doski_2 1",
          "given sceneflag Side 2 m_doski_3 1", "given sceneflag Side 2 m_door_opened 1", "start Side 2",
          "given item fonarik"},
         "fonarik", "bg_Basement_open", {}, "$ID_ZONE_NO_USE"},
        {"the backdrop", {"start Corridor 1"}, nullptr, nullptr, {400, 300}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        walk::Options o;
        o.taps = true;
        ASSERT_NO_FATAL_FAILURE(StartWalk(o));
        // A new game each: the player's file keeps what the last case gave.
        Step("new-game");
        for (const char* line : c.given) Step(line);
        ASSERT_FALSE(HasFatalFailure());
        if (c.item) ASSERT_NO_FATAL_FAILURE(TakeFromBar(c.item));
        if (c.item) ASSERT_EQ(Held(), c.item);
        const std::string scene = SceneName();
        EXPECT_EQ(c.node ? TapOn(c.node) : TapAt(c.at.x, c.at.y), c.line);
        Step("settle");
        EXPECT_EQ(SceneName(), scene);
        EXPECT_EQ(Held(), "") << "a refused item goes back to the bar";
        if (c.item) EXPECT_NE(qhInventory::Instance()->FindItemNode(c.item), nullptr) << "in the bar";
        walk_.reset();
    }
}

}  // namespace
