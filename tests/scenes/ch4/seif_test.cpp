// The office's wall safe (scenes.ch4.Seif.*): the digit of each angle, the
// fresh dials that never start on their digits and keep their start, the turning (one loop for
// quick clicks, snapping to the target, the sound until both rest), the
// opening on 2 and the bird count only once both rest, and the bottom
// handle that is always on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scene/SpriteText.h"
#include "scenes/ch4/Seif.h"
#include "tests/scenes/SafeDials.h"
#include "tests/scenes/ch4/Ch4Fixture.h"
#include "ui/PanelControl.h"

namespace ch4test {
namespace {

class Seif : public Ch4Test {
protected:
    // The safe on the bird count and its dials' stored angles (-1: never
    // turned), entered as the scene factory enters it.
    qhAdvCh4_Seif* Safe(int32_t birds, int32_t angle0, int32_t angle1) {
        LeaveScenes();
        SetGlobalFlag("ch4_birds", birds);
        SetFlagOf("Seif", "m_angle_0", angle0);
        SetFlagOf("Seif", "m_angle_1", angle1);
        return dynamic_cast<qhAdvCh4_Seif*>(manager_->CreateScene("Seif", 4, "", -1));
    }
};

TEST_F(Seif, TheDigitOfAnAngle) {
    const struct {
        int32_t angle, digit;
    } cases[] = {{0, 8}, {40, 9}, {80, 1}, {120, 2}, {320, 7}, {360, 8}};
    for (const auto& c : cases) EXPECT_EQ(qhAdvCh4_Seif::Position(c.angle), c.digit) << c.angle;
}

TEST_F(Seif, AFreshDialNeverStartsOnItsDigitATurnedOneKeepsItsAngle) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        platform::Srand(seed);
        const int32_t birds = 4 + static_cast<int32_t>(seed % 5);
        auto* safe = Safe(birds, -1, -1);
        ASSERT_NE(safe, nullptr);
        ASSERT_EQ(safe->GetTarget(0), 2);
        ASSERT_EQ(safe->GetTarget(1), birds);
        for (int32_t i = 0; i < 2; ++i) {
            ASSERT_NE(safe->GetShownPosition(i), safe->GetTarget(i)) << "seed " << seed << " dial " << i;
            ASSERT_EQ(safe->GetAngle(i) % 40, 0);
            ASSERT_FLOAT_EQ(safe->GetRotation(i), Radians(safe->GetAngle(i)));
        }
    }
    // Past a whole turn (nine steps) the angle is taken within it: the same look.
    auto* safe = Safe(6, 120, 440);
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->GetAngle(0), 120);
    EXPECT_EQ(safe->GetAngle(1), 80);
    EXPECT_EQ(safe->GetShownPosition(1), qhAdvCh4_Seif::Position(440));
    EXPECT_NEAR(Rotation(safe, "bg_BottomRuchka"), Radians(80), 1e-5f);
    EXPECT_NEAR(Rotation(safe, "bg_BottomNumbers"), -Radians(80), 1e-5f);
    EXPECT_NEAR(Rotation(safe, "bg_TopRuchka"), Radians(120), 1e-5f);
}

// A dial left alone shows the same digit whenever the safe is seen again,
// whatever the generator draws in between.
TEST_F(Seif, ADialNeverTurnedShowsTheSameDigitOnTheNextVisit) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        auto* safe = Safe(6, -1, -1);
        ASSERT_NE(safe, nullptr);
        const int32_t shown[2] = {safe->GetShownPosition(0), safe->GetShownPosition(1)};
        LeaveScenes();
        platform::Srand(seed + 1000);
        auto* again = dynamic_cast<qhAdvCh4_Seif*>(manager_->CreateScene("Seif", 4, "", -1));
        ASSERT_NE(again, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(again->GetShownPosition(i), shown[i]) << "dial " << i;
            EXPECT_NE(again->GetShownPosition(i), again->GetTarget(i)) << "dial " << i;
        }
    }
}

// A stored angle at the int's end (a damaged player file) is taken within
// one turn (tests/scenes/SafeDials.h): here turning the bottom dial.
TEST_F(Seif, AStoredAngleIsTakenWithinATurn) {
    qhAdvCh4_Seif* safe = nullptr;
    scenetest::ExpectStoredAnglesTakenWithinATurn({
        [&](int32_t stored) { return safe = Safe(6, stored, stored); },
        [&](int32_t dial) { return safe->GetShownPosition(dial); },
        [&](qhAdventure* scene) {
            EXPECT_TRUE(Click(scene, "zone_down"));
            Run(0.5f, 0.02f);
        },
        [&] { return SceneFlag("Seif", "m_angle_1"); },
    });
}

TEST_F(Seif, TheBottomHandleIsAlwaysOnAndTheSignsAnswer) {
    Difficulty(1);
    SetGlobalFlag("ch4_birds", 6);
    auto* safe = Go<qhAdvCh4_Seif>("Seif");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(Clue(3), 1) << "learned on entering";
    EXPECT_TRUE(safe->IsHandleOn());
    EXPECT_EQ(SceneFlag("Seif", "m_handle_on"), -1);
    for (const char* name : {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"})
        EXPECT_TRUE(Visible(safe, name)) << name;
    for (const char* name : {"bg_Dogs", "bg_Birds"}) {
        PanelControl* sign = safe->FindNode(name);
        ASSERT_NE(sign, nullptr);
        ASSERT_NE(sign->FindTextSprite(), nullptr) << name;
        EXPECT_EQ(sign->FindTextSprite()->GetBlend(), 0x090C0008u) << name;
    }
    // A handle brought anyway is not taken: the bottom dial has one.
    TransformNode* handle = HoldFromBar(safe, "ch1_Seif");
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(safe->OnZoneClick(safe->FindNode("zone_down"), handle));
    EXPECT_EQ(SceneFlag("Seif", "m_handle_on"), -1);
    EXPECT_FALSE(safe->IsTurning(1));

    EXPECT_TRUE(Click(safe, "zone_Dogs"));
    EXPECT_EQ(safe->GetShownText(), "$ID_CH4_SEIF_DOGS_0");
    Run(5.5f, 0.05f);
    EXPECT_TRUE(Click(safe, "zone_Birds"));
    EXPECT_EQ(safe->GetShownText(), "$ID_CH4_SEIF_BIRDS_0");
}

TEST_F(Seif, QuickClicksMakeOneTurnThatLoopsItsSoundUntilBothRest) {
    auto* safe = Safe(6, 0, 0);
    ASSERT_NE(safe, nullptr);
    StandInCalls().clear();
    for (int click = 0; click < 3; ++click) EXPECT_TRUE(Click(safe, "zone_up"));
    EXPECT_EQ(safe->GetAngle(0), 120);
    EXPECT_EQ(SceneFlag("Seif", "m_angle_0"), 120) << "stored at once";
    EXPECT_EQ(Lines("PlaySoundEffect ch1_turn").size(), 1u) << "one loop for the clicks";
    EXPECT_TRUE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "dial turning");
    // 120 degrees at 2.147 radians a second: 0.975 s.
    Run(0.5f, 0.02f);
    EXPECT_NEAR(safe->GetRotation(0), 0.5f * 2.147f, 0.03f);
    EXPECT_NEAR(Rotation(safe, "bg_TopRuchka"), safe->GetRotation(0), 1e-5f);
    EXPECT_NEAR(Rotation(safe, "bg_TopNumbers"), -safe->GetRotation(0), 1e-5f);
    // The bottom dial, clicked at 0.8 s, turns 40 degrees until 1.125 s:
    // the loop goes on until it rests too.
    Run(0.3f, 0.02f);
    EXPECT_TRUE(Click(safe, "zone_down"));
    EXPECT_EQ(Lines("PlaySoundEffect ch1_turn").size(), 0u);
    Run(0.16f, 0.02f);
    EXPECT_TRUE(safe->IsTurning(0));
    Run(0.04f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(0));
    EXPECT_FLOAT_EQ(safe->GetRotation(0), Radians(120)) << "snapped to its angle";
    EXPECT_TRUE(safe->IsTurning(1));
    EXPECT_TRUE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "dial turning");
    Run(0.14f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(1));
    EXPECT_FALSE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "");
    EXPECT_FALSE(safe->IsSolved()) << "top on 2, the bottom on 9 for six birds";
    EXPECT_EQ(GetGlobalFlag("ch4_seif_open"), -1);
}

TEST_F(Seif, OpensOnTwoAndTheBirdsOnceBothRestWithNoBaseUpdateThatFrame) {
    // Top 80 (1) goes to 120 (2), the bottom 200 (4) to 240 (5).
    auto* safe = Safe(5, 80, 200);
    ASSERT_NE(safe, nullptr);
    StandInCalls().clear();
    EXPECT_TRUE(Click(safe, "zone_up"));
    Run(0.2f, 0.02f);
    EXPECT_TRUE(Click(safe, "zone_down"));
    Run(0.2f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(0));
    EXPECT_TRUE(safe->IsTurning(1));
    EXPECT_FALSE(safe->IsSolved()) << "the bottom still turns";
    // The base's countdowns step in every frame but the opening one.
    safe->LockInputFor(5.0f);
    float before = safe->GetUnlockCountdown();
    for (int frame = 0; frame < 20 && !safe->IsSolved(); ++frame) {
        before = safe->GetUnlockCountdown();
        Run(0.02f, 0.02f);
        if (!safe->IsSolved()) {
            EXPECT_LT(safe->GetUnlockCountdown(), before);
        }
    }
    ASSERT_TRUE(safe->IsSolved());
    EXPECT_FLOAT_EQ(safe->GetUnlockCountdown(), before);
    EXPECT_EQ(GetGlobalFlag("ch4_seif_open"), 1);
    EXPECT_EQ(GetGlobalFlag("ch4_complete"), 1);
    EXPECT_EQ(Lines("PlaySoundEffect ch4_open_seif").size(), 1u);
    const GameCommand* way = manager_->GetFadeCommand();
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->name, "StartAdventure");
    EXPECT_EQ(way->argument, "Office");
    // Clicks after the opening go to the base.
    EXPECT_FALSE(Click(safe, "zone_up"));
    EXPECT_FALSE(Click(safe, "zone_down"));
    EXPECT_EQ(safe->GetAngle(0), 120);
    Run(0.8f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Office");
}

TEST_F(Seif, ADialPassingItsDigitWhileTheOtherTurnsOpensNothing) {
    // The bottom 200 (4) goes to 240 (5) and rests at 0.33 s; the top
    // passes 120 (2) then, on its way from 80 to 160 (3).
    auto* safe = Safe(5, 80, 200);
    ASSERT_NE(safe, nullptr);
    EXPECT_TRUE(Click(safe, "zone_up"));
    EXPECT_TRUE(Click(safe, "zone_up"));
    EXPECT_TRUE(Click(safe, "zone_down"));
    Run(0.36f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(1));
    EXPECT_TRUE(safe->IsTurning(0));
    EXPECT_GT(safe->GetRotation(0), Radians(120)) << "past its digit";
    Run(0.4f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(0));
    EXPECT_FALSE(safe->IsSolved());
    EXPECT_EQ(GetGlobalFlag("ch4_seif_open"), -1);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(CurrentScene(), "Seif");
}

}  // namespace
}  // namespace ch4test
