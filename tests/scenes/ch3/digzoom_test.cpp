// The dig close up (scenes.ch3.DigZoom.*): in the dark the lamps, the hole,
// the battery and the cable answer with texts and hints; "Wire" lights the
// lamp; the camera in the dark is refused and kept, in the light it ends
// the chapter a second later; an end broken off by the main menu keeps
// the camera, so the photo is taken again.
#include <gtest/gtest.h>

#include <string>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "scenes/ch3/DigZoom.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

class DigZoom : public Ch3Test {
protected:
    qhAdvCh3_DigZoom* Enter(bool lit) {
        LeaveScenes();
        Run(0.1f, 0.05f);
        SetGlobalFlag("ch3_Dig_light_on", lit ? 1 : -1);
        return Go<qhAdvCh3_DigZoom>("DigZoom");
    }
    // A fresh look: the text popup gone, so the next one shows.
    static void Look(qhAdvCh3_DigZoom* zoom) { zoom->CloseTutorialText(); }
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // The item taken from the bar and used on the close-up's zone.
    bool UseOnScene(qhAdvCh3_DigZoom* zoom, const char* item) {
        TransformNode* held = HoldFromBar(zoom, item);
        EXPECT_NE(held, nullptr) << item;
        StandInCalls().clear();
        return held && zoom->OnZoneClick(zoom->FindNode("zone_all"), held);
    }
};

TEST_F(DigZoom, LooksInTheDarkAndInTheLight) {
    // The cable shines until it is looked at, then for good no more.
    auto* zoom = Enter(false);
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(HighlightOf(zoom, "zone_provod"), nullptr);
    ASSERT_TRUE(Click(zoom, "zone_provod"));
    EXPECT_EQ(HighlightOf(zoom, "zone_provod"), nullptr);
    zoom = Enter(false);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(HighlightOf(zoom, "zone_provod"), nullptr);

    const struct {
        bool lit;
        const char* zone;
        bool handled;
        const char* text;  // shown, or empty
    } cases[] = {
        {false, "zone_lamps", true, "$ID_CH3_DIG_LAMP"},
        {false, "zone_hole", true, "$ID_CH3_DIG_HOLE_0"},
        {false, "zone_provod", true, "$ID_CH3_DIG_Cable"},
        {true, "zone_lamps", false, ""},
        {true, "zone_hole", true, "$ID_CH3_DIG_HOLE_light_0"},
        {true, "zone_provod", false, ""},
        {true, "zone_battery", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + (c.lit ? " lit" : " dark"));
        Inv()->Clear();
        zoom = Enter(c.lit);
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->IsLightOn(), c.lit);
        EXPECT_EQ(Visible(zoom, "bg_light_on"), c.lit);
        EXPECT_FALSE(Visible(zoom, "zone_all"));
        EXPECT_EQ(zoom->GetStage(), 0);
        EXPECT_EQ(Click(zoom, c.zone), c.handled);
        EXPECT_EQ(zoom->GetShownText(), c.text);
        // Only the lit hole asks for the camera.
        EXPECT_EQ(Needed("Photocamera"), c.lit && c.handled);
    }
}

TEST_F(DigZoom, TheBatteryAsksForTheWireThatLightsTheLamp) {
    auto* zoom = Enter(false);
    ASSERT_NE(zoom, nullptr);
    // The camera in the dark: refused, kept in hand.
    ASSERT_TRUE(UseOnScene(zoom, "Photocamera"));
    EXPECT_EQ(zoom->GetShownText(), "$ID_CH3_DIG_DARK_0");
    EXPECT_EQ(HeldName(zoom), "Photocamera");
    EXPECT_FALSE(zoom->IsInputLocked());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    zoom->ReleaseHeldItem(true);
    Inv()->Clear();
    Run(0.5f, 0.05f);

    Look(zoom);
    ASSERT_TRUE(Click(zoom, "zone_battery"));
    EXPECT_EQ(zoom->GetShownText(), "$ID_CH3_DIG_BATTERY");
    EXPECT_EQ(GetGlobalFlag("ch3_battery_finded"), 1);
    EXPECT_EQ(Clue(9), kOpen);
    EXPECT_TRUE(Needed("Wire"));

    // The wire, found, used up on the lamp.
    ASSERT_TRUE(Inv()->AddFromCenter("Wire", false));
    ASSERT_TRUE(UseOnScene(zoom, "Wire"));
    EXPECT_TRUE(zoom->IsLightOn());
    EXPECT_EQ(GetGlobalFlag("ch3_Dig_light_on"), 1);
    EXPECT_EQ(Clue(9), kSettled);
    EXPECT_FALSE(Inv()->IsComplete("Wire"));
    EXPECT_EQ(zoom->GetHeldItem(), nullptr);
    EXPECT_EQ(Played(Calls(), "ch3_fix"), 1u);
    EXPECT_TRUE(Visible(zoom, "bg_light_on"));
    Run(1.1f, 0.05f);
    EXPECT_EQ(Alpha(zoom, "bg_light_on"), 255u);

    // Lit, the battery and another wire are done with.
    Look(zoom);
    EXPECT_FALSE(Click(zoom, "zone_battery"));
    EXPECT_EQ(zoom->GetShownText(), "");
    Inv()->Clear();
    EXPECT_FALSE(UseOnScene(zoom, "Wire"));
    EXPECT_EQ(HeldName(zoom), "Wire");
}

TEST_F(DigZoom, ThePhotoEndsTheChapterASecondLater) {
    auto* zoom = Enter(true);
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(UseOnScene(zoom, "Photocamera"));
    ASSERT_TRUE(Inv()->AddFromCenter("Wire", false));
    EXPECT_EQ(zoom->GetHeldItem(), nullptr);
    EXPECT_TRUE(Inv()->IsComplete("Photocamera")) << "back in the bar until the end";
    EXPECT_EQ(Played(Calls(), "ch3_photo"), 1u);
    EXPECT_TRUE(zoom->IsInputLocked());
    EXPECT_NEAR(zoom->GetUnlockCountdown(), 1.5f, 0.01f);
    const std::string before = Location();

    Run(0.96f, 0.02f);
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_TRUE(Has("Photocamera"));
    EXPECT_EQ(Location(), before);

    Run(0.06f, 0.02f);
    EXPECT_TRUE(Inv()->GetRecords().empty()) << "the whole inventory goes";
    EXPECT_EQ(FadeCommand(), "StartMovie Main_Daughter Vamp 3 skip");
    EXPECT_EQ(Location(), "Entrance/7");
}

TEST_F(DigZoom, AnInterruptedEndKeepsTheCamera) {
    auto* zoom = Enter(true);
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(UseOnScene(zoom, "Photocamera"));
    const std::string before = Location();
    Run(0.5f, 0.02f);
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "the end went with the close-up";
    EXPECT_TRUE(Inv()->IsComplete("Photocamera"));
    EXPECT_EQ(Location(), before);

    // A continued game: the photo is taken again.
    zoom = Enter(true);
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(UseOnScene(zoom, "Photocamera"));
    Run(1.02f, 0.02f);
    EXPECT_FALSE(Has("Photocamera"));
    EXPECT_EQ(FadeCommand(), "StartMovie Main_Daughter Vamp 3 skip");
    EXPECT_EQ(Location(), "Entrance/7");
}

}  // namespace
}  // namespace ch3test
