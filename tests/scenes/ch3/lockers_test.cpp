// The lockers and their code lock (scenes.ch3.Lockers.*, scenes.ch3.
// LockersZoom.*): the rings refusing to turn until the lock is unlocked; the
// lock opening on the turn that completes the code, whichever ring that is,
// 9 turning to 0, and its close-up closing; the digits stored as they stand
// when the close-up closes and shown again; a ring number beyond the four
// left to the scene; back in the lockers, the door fading in and the camera
// given at the end of the fade, once, and after a fade cut short by leaving,
// on the next close of the close-up; the storage way per search.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scene/SpriteAnim.h"
#include "scenes/ch3/Lockers.h"
#include "scenes/ch3/LockersZoom.h"
#include "tests/scenes/ch3/Ch3Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace ch3test {
namespace {

using Digits = std::array<int32_t, 4>;
constexpr int32_t kCode = 4096;

class LockersTest : public Ch3Test {
protected:
    void LoadData() override {
        Ch3Test::LoadData();
        Difficulty(1);
        SetGlobalFlag("ch3_code", kCode);
        SetGlobalFlag("ch3_unlock_code", 1);
    }
    // The digits the rings will show on the next look (-1: drawn).
    void Stored(const Digits& digits) const {
        for (int32_t i = 0; i < 4; ++i) SetFlagOf("LockersZoom", ("vint" + std::to_string(i + 1)).c_str(), digits[i]);
    }
    Digits Stored() const {
        Digits digits{};
        for (int32_t i = 0; i < 4; ++i) digits[i] = SceneFlag("LockersZoom", ("vint" + std::to_string(i + 1)).c_str());
        return digits;
    }
    // The lockers entered and the close-up opened from their lock's zone.
    qhAdvCh3_LockersZoom* Look() {
        auto* lockers = Go<qhAdvCh3_Lockers>("Lockers");
        if (!lockers) return nullptr;
        lockers->OnZoneClick(lockers->FindNode("zone_gomini_LockersZoom"), nullptr);
        Run(0.8f, 0.02f);
        return dynamic_cast<qhAdvCh3_LockersZoom*>(Current());
    }
    // The close-up's frame closed, as its close button closes it.
    void CloseFrame() {
        PaneObject* frame = PanelManager::Instance()->FindPanel("Minigame");
        ASSERT_NE(frame, nullptr);
        frame->Close(true, true);
        Run(0.8f, 0.02f);
    }
    // Frames until the close-up has closed and the lockers resumed (2 s at most).
    void BackInLockers() {
        for (int frame = 0; frame < 100 && CurrentScene() != "Lockers"; ++frame) Run(0.02f, 0.02f);
    }
    static Digits Shown(qhAdvCh3_LockersZoom* lock) {
        Digits digits{};
        for (int32_t i = 0; i < 4; ++i) digits[i] = lock->GetDigit(i + 1);
        return digits;
    }
    // The frames the digit models show.
    static Digits Frames(qhAdvCh3_LockersZoom* lock) {
        Digits frames{};
        for (int32_t i = 0; i < 4; ++i) {
            PanelControl* model = lock->FindNode(("bg_digits_" + std::to_string(i + 1)).c_str());
            auto* anim = model ? dynamic_cast<SpriteAnim*>(model->GetSprite(0)) : nullptr;
            frames[i] = anim ? anim->GetCurrentFrame() : -1;
        }
        return frames;
    }
    static void Turn(qhAdvCh3_LockersZoom* lock, int32_t ring) {
        lock->OnZoneClick(lock->FindNode(("zone_dg_" + std::to_string(ring)).c_str()), nullptr);
    }
};

class LockersZoom : public LockersTest {};
class Lockers : public LockersTest {};

TEST_F(LockersZoom, TheRingsRefuseToTurnUntilUnlockedAndANinthRingIsNone) {
    SetGlobalFlag("ch3_unlock_code", -1);
    Stored({1, 2, 3, 4});
    qhAdvCh3_LockersZoom* lock = Look();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Frames(lock), (Digits{1, 2, 3, 4}));
    Calls();
    Turn(lock, 1);
    EXPECT_EQ(lock->GetShownText(), "$ID_CH3_Lock_locked");
    EXPECT_EQ(Shown(lock), (Digits{1, 2, 3, 4}));
    EXPECT_EQ(Played(Calls(), "ch3_ring"), 0u);

    SetGlobalFlag("ch3_unlock_code", 1);
    CloseFrame();
    lock = Look();
    ASSERT_NE(lock, nullptr);
    Turn(lock, 9);
    EXPECT_NE(lock->GetShownText(), "$ID_CH3_Lock_locked");
    EXPECT_EQ(Shown(lock), (Digits{1, 2, 3, 4}));
    EXPECT_EQ(Played(Calls(), "ch3_ring"), 0u);
    Turn(lock, 4);
    EXPECT_EQ(Shown(lock), (Digits{1, 2, 3, 5}));
    EXPECT_EQ(Frames(lock), (Digits{1, 2, 3, 5}));
    EXPECT_EQ(Played(Calls(), "ch3_ring"), 1u);
}

TEST_F(LockersZoom, TheLockOpensOnTheTurnThatCompletesTheCodeWhicheverRingItIs) {
    const Digits code{4, 0, 9, 6};
    for (int32_t ring = 1; ring <= 4; ++ring) {
        SCOPED_TRACE(ring);
        SetGlobalFlag("ch3_code_solved", -1);
        // One short on this ring; ring 2's 9 turns to 0.
        Digits start = code;
        start[ring - 1] = (code[ring - 1] + 9) % 10;
        Stored(start);
        qhAdvCh3_LockersZoom* lock = Look();
        ASSERT_NE(lock, nullptr);
        // A whole round of another ring passes wrong numbers only.
        const int32_t other = ring % 4 + 1;
        for (int n = 0; n < 10; ++n) Turn(lock, other);
        EXPECT_LE(GetGlobalFlag("ch3_code_solved"), 0);
        EXPECT_EQ(Shown(lock), start);
        Calls();
        Turn(lock, ring);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Shown(lock), code);
        EXPECT_EQ(Frames(lock), code);
        EXPECT_EQ(GetGlobalFlag("ch3_code_solved"), 1);
        EXPECT_EQ(Played(calls, "ch3_lock_off"), 1u);
        EXPECT_EQ(CurrentScene(), "LockersZoom");
        Run(0.8f, 0.02f);
        EXPECT_EQ(PanelManager::Instance()->FindPanel("Minigame"), nullptr) << "the frame closes after the fade";
        EXPECT_EQ(CurrentScene(), "Lockers");
        EXPECT_EQ(Stored(), code);
    }
}

TEST_F(LockersZoom, AFreshLockDrawsItsDigitsAndTheDigitsAreStoredAsTheyStand) {
    std::set<Digits> draws;
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        SetGlobalFlag("ch3_code_solved", -1);
        Stored({-1, -1, -1, -1});
        platform::Srand(seed);
        qhAdvCh3_LockersZoom* lock = Look();
        ASSERT_NE(lock, nullptr);
        const Digits drawn = Shown(lock);
        for (int32_t digit : drawn) {
            EXPECT_GE(digit, 0);
            EXPECT_LE(digit, 9);
        }
        EXPECT_EQ(Frames(lock), drawn);
        draws.insert(drawn);
        Turn(lock, 3);
        Turn(lock, 3);
        Digits turned = drawn;
        turned[2] = (drawn[2] + 2) % 10;
        if (GetGlobalFlag("ch3_code_solved") > 0) continue;  // a draw two turns off the code
        CloseFrame();
        EXPECT_EQ(CurrentScene(), "Lockers");
        EXPECT_EQ(Stored(), turned);
        lock = Look();
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(Shown(lock), turned) << "shown again";
        EXPECT_EQ(Frames(lock), turned);
        CloseFrame();
    }
    EXPECT_GT(draws.size(), 1u);
}

TEST_F(Lockers, TheSolvedLockOpensTheDoorAndTheCameraComesAfterTheFadeOnce) {
    Stored({4, 0, 9, 5});
    auto* lockers = Go<qhAdvCh3_Lockers>("Lockers");
    ASSERT_NE(lockers, nullptr);
    EXPECT_NE(HighlightOf(lockers, "zone_gomini_LockersZoom"), nullptr) << "unlocked, it shines";
    lockers->OnZoneClick(lockers->FindNode("zone_gomini_LockersZoom"), nullptr);
    Run(0.8f, 0.02f);
    auto* lock = dynamic_cast<qhAdvCh3_LockersZoom*>(Current());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(HighlightOf(lockers, "zone_gomini_LockersZoom"), nullptr) << "looked at";
    Calls();
    Turn(lock, 4);
    BackInLockers();
    EXPECT_EQ(Current(), lockers);
    EXPECT_TRUE(lockers->IsCodeSolved());
    EXPECT_EQ(Played(Calls(), "ch3_door"), 1u);
    EXPECT_TRUE(Visible(lockers, "bg_open_door"));
    EXPECT_FALSE(Visible(lockers, "zone_gomini_LockersZoom"));
    EXPECT_FALSE(Has("Photocamera")) << "not before the door is open";
    Run(1.1f, 0.02f);
    EXPECT_TRUE(Has("Photocamera"));
    EXPECT_EQ(Open("InvInfo"), nullptr) << "without a popup";
    EXPECT_EQ(SceneFlag("Lockers", "ch3_camera_finded"), 1);

    // Again: nothing more.
    lockers->OnResume();
    Run(1.2f, 0.02f);
    EXPECT_EQ(Played(Calls(), "ch3_door"), 0u);
    EXPECT_EQ(Inv()->GetRecords().size(), 1u);
}

TEST_F(Lockers, LeavingInTheDoorsFadeGivesTheCameraOnTheNextCloseOfTheCloseUp) {
    Stored({4, 0, 9, 5});
    qhAdvCh3_LockersZoom* lock = Look();
    ASSERT_NE(lock, nullptr);
    Turn(lock, 4);
    BackInLockers();
    ASSERT_EQ(CurrentScene(), "Lockers");
    ASSERT_NE(Go<qhAdventure>("Storage"), nullptr);
    Run(1.0f, 0.02f);
    EXPECT_FALSE(Has("Photocamera"));
    EXPECT_LE(SceneFlag("Lockers", "ch3_camera_finded"), 0);

    // The open door shows, and the close-up can still be reopened.
    auto* lockers = Go<qhAdvCh3_Lockers>("Lockers");
    ASSERT_NE(lockers, nullptr);
    EXPECT_TRUE(Visible(lockers, "bg_open_door"));
    EXPECT_TRUE(Visible(lockers, "zone_gomini_LockersZoom"));
    lock = Look();
    ASSERT_NE(lock, nullptr);
    CloseFrame();
    Run(1.1f, 0.02f);
    EXPECT_TRUE(Has("Photocamera"));
    EXPECT_EQ(SceneFlag("Lockers", "ch3_camera_finded"), 1);
}

TEST_F(Lockers, TheStorageWayShinesWhileASearchWaitsAndHidesOtherwise) {
    const struct {
        int32_t koridor2, first, second;
        bool offered;
    } cases[] = {{-1, -1, -1, true}, {-1, 1, -1, false}, {1, 1, -1, true}, {1, 1, 1, false}, {1, -1, -1, true},
                 {-1, 1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.koridor2) + " " + std::to_string(c.first) + " " + std::to_string(c.second));
        SetGlobalFlag("ch3_koridor2_on", c.koridor2);
        SetGlobalFlag("ch3_Storage_HO1_Finished", c.first);
        SetGlobalFlag("ch3_Storage_HO2_Finished", c.second);
        auto* lockers = Go<qhAdvCh3_Lockers>("Lockers");
        ASSERT_NE(lockers, nullptr);
        EXPECT_EQ(Visible(lockers, "zone_goto_Storage"), c.offered);
        HighlightRecord* way = HighlightOf(lockers, "zone_goto_Storage");
        EXPECT_EQ(way != nullptr && way->priority == 1 && way->forced, c.offered);
        ASSERT_NE(Go<qhAdventure>("Storage"), nullptr);
    }
}

TEST_F(Lockers, TheLockersHintAndTheLockShinesOnlyWhileUnlockedAndShut) {
    const struct {
        int32_t unlocked, solved;
        bool shines;
    } cases[] = {{-1, -1, false}, {1, -1, true}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlocked) + " " + std::to_string(c.solved));
        SetGlobalFlag("ch3_unlock_code", c.unlocked);
        SetGlobalFlag("ch3_code_solved", c.solved);
        auto* lockers = Go<qhAdvCh3_Lockers>("Lockers");
        ASSERT_NE(lockers, nullptr);
        EXPECT_EQ(HighlightOf(lockers, "zone_gomini_LockersZoom") != nullptr, c.shines);
        EXPECT_EQ(Visible(lockers, "bg_open_door"), c.solved > 0);
        EXPECT_TRUE(Click(lockers, "zone_lockers"));
        EXPECT_EQ(lockers->GetShownText().rfind("$ID_CH3_LOKERS", 0), 0u) << lockers->GetShownText();
        ASSERT_NE(Go<qhAdventure>("Storage"), nullptr);
    }
}

}  // namespace
}  // namespace ch3test
