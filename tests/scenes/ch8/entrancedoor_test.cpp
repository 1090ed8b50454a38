// Chapter 8's door close-up (scenes.ch8.EntranceDoor.*), opened from the
// entrance as its way opens it: the key in the lock (its picture, its
// highlight, its clue); the key zone by the key's place and the item held;
// the knife pushing the key out and staying in the bar; the key heard
// landing half a second later, unless the frame was closed first; the
// entrance's zone renamed the lock once the close-up has closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch8/Entrance.h"
#include "scenes/ch8/EntranceDoor.h"
#include "tests/scenes/ch8/Ch8Fixture.h"
#include "ui/PanelManager.h"

namespace ch8test {
namespace {

class EntranceDoor : public Ch8Test {
protected:
    // The entrance entered with the key at its place, and the close-up
    // opened from its way.
    qhAdvCh8_EntranceDoor* Look(int32_t key = -1) {
        SetGlobalFlag("ch8_key_pulled", key);
        auto* entrance = Go<qhAdvCh8_Entrance>("Entrance");
        if (!entrance) return nullptr;
        Run(1.0f, 0.05f);
        entrance->OnZoneClick(entrance->FindNode("zone_gomini_EntranceDoor"), nullptr);
        Run(0.8f, 0.02f);
        return dynamic_cast<qhAdvCh8_EntranceDoor*>(Current());
    }
    // The close-up's frame closed, as its close button closes it.
    void CloseFrame() {
        PaneObject* frame = PanelManager::Instance()->FindPanel("Minigame");
        ASSERT_NE(frame, nullptr);
        frame->Close(true, true);
    }
    // Frames until the close-up has closed and the entrance resumed (2 s at most).
    void BackInEntrance() {
        for (int frame = 0; frame < 100 && CurrentScene() != "Entrance"; ++frame) Run(0.02f, 0.02f);
    }
};

TEST_F(EntranceDoor, TheKeyInTheLockShowsShinesAndOpensItsClue) {
    auto* door = Look();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetKeyState(), -1);
    EXPECT_TRUE(Visible(door, "bg_key"));
    EXPECT_NE(HighlightOf(door, "zone_key"), nullptr);
    EXPECT_EQ(Clue(ch8::kClueKeyInLock), kOpen);
}

TEST_F(EntranceDoor, TheKeyZoneByTheKeysPlaceAndTheItemHeld) {
    const struct {
        int32_t key;
        const char* item;  // held, or null for bare hands
        bool handled;
        int32_t keyAfter;
        const char* text;  // shown, or empty
        bool needKnife;
    } cases[] = {
        {-1, nullptr, true, -1, "$ID_CH8_EntD_Key_0", true},
        {-1, "ch8_knife", true, 0, "", false},
        {-1, "ch8_rake", false, -1, "", false},
        // Out of the lock: the close-up can only be met here, entered
        // directly (the entrance no longer opens it).
        {0, nullptr, false, 0, "", false},
        {0, "ch8_knife", false, 0, "", false},
        {1, "ch8_knife", false, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + (c.item ? c.item : "nothing"));
        Run(1.0f, 0.05f);
        Inv()->Clear();
        SetGlobalFlag("ch8_key_pulled", c.key);
        auto* door = Go<qhAdvCh8_EntranceDoor>("EntranceDoor");
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->GetKeyState(), c.key);
        EXPECT_EQ(Visible(door, "bg_key"), c.key == -1);
        EXPECT_EQ(HighlightOf(door, "zone_key") != nullptr, c.key == -1);
        TransformNode* held = c.item ? HoldFromBar(door, c.item) : nullptr;
        if (c.item) { ASSERT_NE(held, nullptr); }
        EXPECT_EQ(door->OnZoneClick(door->FindNode("zone_key"), held), c.handled);
        Run(0.2f, 0.02f);
        EXPECT_EQ(door->GetKeyState(), c.keyAfter);
        EXPECT_EQ(GetGlobalFlag("ch8_key_pulled"), c.keyAfter);
        EXPECT_EQ(door->GetShownText(), c.text);
        EXPECT_EQ(Needed("ch8_knife"), c.needKnife);
        if (c.item) { EXPECT_TRUE(Has(c.item)) << "the knife is kept, a refused item put back"; }
    }
}

TEST_F(EntranceDoor, TheKnifePushesTheKeyOutAndItLandsHalfASecondLater) {
    auto* door = Look();
    ASSERT_NE(door, nullptr);
    TransformNode* knife = HoldFromBar(door, "ch8_knife");
    ASSERT_NE(knife, nullptr);
    Calls();
    EXPECT_TRUE(door->OnZoneClick(door->FindNode("zone_key"), knife));
    EXPECT_EQ(Played(Calls(), "ch1_radio"), 1u);
    EXPECT_EQ(Clue(ch8::kClueKeyInLock), kSettled);
    EXPECT_EQ(Clue(ch8::kClueKeyBehindGrate), kOpen);
    Run(0.4f, 0.02f);
    EXPECT_EQ(Played(Calls(), "ch8_key_drop-00"), 0u);
    Run(0.2f, 0.02f);
    EXPECT_EQ(Played(Calls(), "ch8_key_drop-00"), 1u);
    EXPECT_TRUE(Inv()->IsComplete("ch8_knife")) << "back in the bar";
    EXPECT_EQ(HeldName(door), "");

    // Closed: the entrance's close-up zone is the lock now.
    CloseFrame();
    BackInEntrance();
    auto* entrance = dynamic_cast<qhAdvCh8_Entrance*>(Current());
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->GetKeyState(), 0);
    EXPECT_NE(entrance->FindNode("zone_Lock"), nullptr);
    EXPECT_EQ(entrance->FindNode("zone_gomini_EntranceDoor"), nullptr);
    EXPECT_NE(HighlightOf(entrance, "zone_reshetka"), nullptr);
}

TEST_F(EntranceDoor, AFrameClosedBeforeTheKeyLandsDropsTheSound) {
    auto* door = Look();
    ASSERT_NE(door, nullptr);
    TransformNode* knife = HoldFromBar(door, "ch8_knife");
    ASSERT_NE(knife, nullptr);
    EXPECT_TRUE(door->OnZoneClick(door->FindNode("zone_key"), knife));
    Calls();
    CloseFrame();
    BackInEntrance();
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Entrance");
    EXPECT_EQ(Played(Calls(), "ch8_key_drop-00"), 0u);
    EXPECT_EQ(GetGlobalFlag("ch8_key_pulled"), 0) << "the key is out all the same";
}

}  // namespace
}  // namespace ch8test
