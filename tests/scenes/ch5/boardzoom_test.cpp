// Chapter 5's weapon stand close up (scenes.ch5.Boardzoom.*): the weapons
// and the slots' cursors as the flags say; each slot taking its own weapon
// and no other (another slot's weapon goes back to the bar, told what
// belongs there; anything held over a full slot, told it is taken); an
// empty hand told what belongs in an empty slot, and told the stand is done
// anywhere else, even before it is; the fifth weapon completing the stand.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "scenes/ch5/Boardzoom.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

// The stand's rows, in its order.
struct Row {
    const char* flag;
    const char* picture;
    const char* zone;
    const char* item;
    const char* text;
};
const Row kRows[5] = {
    {"ch5_bmask", "bg_mask", "zone_mask", "ch5mask", "$ID_CH5_Stand_mask"},
    {"ch5_bknife", "bg_knife", "zone_knife", "ch5knife", "$ID_CH5_Stand_knife"},
    {"ch5_bspear", "bg_spear", "zone_spear", "ch5spear", "$ID_CH5_Stand_spear"},
    {"ch5_baxe", "bg_axe", "zone_axe", "ch5axe", "$ID_CH5_Stand_axe"},
    {"ch5_barch", "bg_arch", "zone_arch", "ch5arch", "$ID_CH5_Stand_arch"},
};

class Boardzoom : public Ch5Test {
protected:
    // The close-up opened from the corridor, as the player opens it.
    qhAdvCh5_BoardZoom* OpenStand() {
        auto* corridor = Go<qhAdventure>("Corridor");
        if (!corridor) return nullptr;
        ClickZone(corridor, "zone_gomini_Boardzoom");
        auto* stand = dynamic_cast<qhAdvCh5_BoardZoom*>(Current());
        // The game puts the close-up inside the frame, off the fixture's
        // small screen: back at the frame's corner, its slots take the
        // pointer where the panel places them.
        if (stand && stand->GetMainPane()) stand->GetMainPane()->SetPosition(math::vector2(0.0f, 0.0f));
        return stand;
    }
    void CloseStand() {
        if (PaneObject* frame = Open("Minigame")) frame->Close(true, true);
        Run(0.5f, 0.02f);
    }
    static void Hang(const std::vector<bool>& placed) {
        for (size_t i = 0; i < 5; ++i) SetGlobalFlag(kRows[i].flag, placed[i] ? 1 : -1);
    }
};

TEST_F(Boardzoom, TheWeaponsAndTheSlotsCursorsFollowTheFlags) {
    Difficulty(1);
    for (const std::vector<bool>& placed :
         {std::vector<bool>{false, false, false, false, false}, std::vector<bool>{true, false, true, false, true},
          std::vector<bool>{false, true, false, true, false}}) {
        Hang(placed);
        auto* stand = OpenStand();
        ASSERT_NE(stand, nullptr);
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(kRows[i].zone);
            EXPECT_EQ(stand->IsPlaced(i), placed[i]);
            EXPECT_EQ(Visible(stand, kRows[i].picture), placed[i]);
            EXPECT_EQ(stand->FindNode(kRows[i].zone)->GetValue(), placed[i] ? 0 : 1);
        }
        CloseStand();
    }
}

TEST_F(Boardzoom, EachSlotTakesItsOwnWeaponAndTheFifthCompletesTheStand) {
    Difficulty(1);
    ASSERT_EQ(Clue(3), 0);
    auto* stand = OpenStand();
    ASSERT_NE(stand, nullptr);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(kRows[i].zone);
        ASSERT_NE(HoldFromBar(stand, kRows[i].item), nullptr);
        StandInCalls().clear();
        ClickZone(stand, kRows[i].zone);
        EXPECT_TRUE(stand->IsPlaced(i));
        EXPECT_EQ(GetGlobalFlag(kRows[i].flag), 1);
        EXPECT_EQ(stand->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has(kRows[i].item)) << "used up";
        EXPECT_EQ(Lines("PlaySoundEffect ch2_tryaxe").size(), 1u);
        EXPECT_TRUE(Visible(stand, kRows[i].picture));
        Run(0.1f, 0.02f);
        EXPECT_EQ(Alpha(stand, kRows[i].picture), 0xFFu) << "faded in within 0.2 s";
        EXPECT_EQ(stand->FindNode(kRows[i].zone)->GetValue(), 0);
        EXPECT_EQ(SceneFlag("Boardzoom", (std::string(kRows[i].zone) + "_highlight").c_str()), 1);
        EXPECT_EQ(GetGlobalFlag("ch5_stand_complete"), i == 4 ? 1 : -1);
        EXPECT_EQ(Clue(3), i == 4 ? 2 : 0) << "settled without being learned first";
    }
    EXPECT_EQ(CurrentScene(), "Boardzoom") << "left only through the frame's close";
}

TEST_F(Boardzoom, AWrongWeaponGoesBackToTheBarToldWhatBelongsThere) {
    Difficulty(1);
    // The mask alone hangs.
    Hang({true, false, false, false, false});
    auto* stand = OpenStand();
    ASSERT_NE(stand, nullptr);
    // A weapon held over a slot not its own: over an empty slot it hears
    // what belongs there; over the mask's, that the place is taken.
    const struct {
        const char* item;
        const char* zone;
        const char* text;
    } cases[] = {
        {"ch5knife", "zone_spear", "$ID_CH5_Stand_spear"},
        {"ch5arch", "zone_axe", "$ID_CH5_Stand_axe"},
        {"ch5axe", "zone_mask", "$ID_CH5_Stand_taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + c.zone);
        ASSERT_NE(HoldFromBar(stand, c.item), nullptr);
        ClickZone(stand, c.zone);
        EXPECT_EQ(stand->GetShownText(), c.text);
        Run(0.5f, 0.02f);
        EXPECT_EQ(stand->GetHeldItem(), nullptr);
        EXPECT_TRUE(Has(c.item)) << "back in the bar";
        for (size_t i = 1; i < 5; ++i) {
            EXPECT_FALSE(stand->IsPlaced(i)) << kRows[i].zone;
            EXPECT_EQ(GetGlobalFlag(kRows[i].flag), -1) << kRows[i].zone;
            EXPECT_FALSE(Visible(stand, kRows[i].picture)) << kRows[i].zone;
        }
        EXPECT_TRUE(stand->IsPlaced(0));
        stand->CloseTutorialText();
        // The bar emptied (silhouettes too), so the next item held is the first.
        Inv()->Clear();
        Run(5.0f, 0.05f);
    }
    EXPECT_EQ(CurrentScene(), "Boardzoom");
}

TEST_F(Boardzoom, AnEmptyHandHearsWhatBelongsInAnEmptySlotAndElseThatTheStandIsDone) {
    Difficulty(1);
    // The mask alone hangs: its slot answers as a full stand would.
    Hang({true, false, false, false, false});
    auto* stand = OpenStand();
    ASSERT_NE(stand, nullptr);
    for (size_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(kRows[i].zone);
        ClickZone(stand, kRows[i].zone);
        EXPECT_EQ(stand->GetShownText(), kRows[i].text);
        const qhInventory::Record* needed = Inv()->FindRecord(kRows[i].item);
        ASSERT_NE(needed, nullptr);
        EXPECT_EQ(needed->count, 0) << "its silhouette";
        EXPECT_FALSE(stand->IsPlaced(i));
        Run(5.0f, 0.05f);
    }
    ClickZone(stand, "zone_mask");
    EXPECT_EQ(stand->GetShownText(), "$ID_CH5_Stand_completed_0");
    EXPECT_EQ(GetGlobalFlag("ch5_stand_complete"), -1);
    EXPECT_EQ(CurrentScene(), "Boardzoom");
}

}  // namespace
}  // namespace ch5test
