// Chapter 5's entrance hall (scenes.ch5.Entrance.*): the cleaner's first
// talk a second after the first entry, behind the scene's lock and the
// game's block; his picture as the stage says; the stand, the mask and the
// office door as their flags say; the storage way's flag on every entry;
// and the talk's delayed call dropped with a scene that went first, so the
// next entry brings it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/qhGameManager.h"
#include "scenes/ch5/Entrance.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;

class Entrance : public Ch5Test {
protected:
    // Entered at once, without the fade: the cleaner's second starts now.
    qhAdvCh5_Entrance* EnterNow() {
        manager_->StartAdventure("Entrance", Chapter(), false);
        return dynamic_cast<qhAdvCh5_Entrance*>(Current());
    }
};

TEST_F(Entrance, OnTheFirstVisitTheCleanerTalksAfterASecondWhileInputWaits) {
    Difficulty(1);
    auto* entrance = EnterNow();
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->GetStage(), -1);
    EXPECT_TRUE(entrance->IsInputLocked());
    EXPECT_FLOAT_EQ(entrance->GetUnlockCountdown(), 1.1f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 1.1f);
    EXPECT_TRUE(Visible(entrance, "bg_cleaner_big"));
    EXPECT_FALSE(Visible(entrance, "bg_cleaner_small"));
    EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);

    Run(0.96f, 0.02f);
    EXPECT_TRUE(entrance->GetTutorialNames().empty());
    EXPECT_EQ(GetGlobalFlag("ch5_bdialog1"), -1);
    EXPECT_EQ(entrance->GetStage(), -1);
    for (int32_t clue = 0; clue < 6; ++clue) EXPECT_EQ(Clue(clue), 0) << clue;

    Run(0.08f, 0.02f);
    EXPECT_EQ(entrance->GetTutorialNames(), Strings{"dialog_ch5_1"});
    EXPECT_EQ(GetGlobalFlag("ch5_bdialog1"), 1);
    EXPECT_EQ(entrance->GetStage(), 0);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_GE(manager_->GetInputBlockTimer(), 0.0f) << "the block outlasts the wait";
    for (int32_t clue = 0; clue < 6; ++clue) EXPECT_EQ(Clue(clue), clue >= 2 ? 1 : 0) << clue;
    // The big one fades out over 0.3 s; the dialog holds the scene.
    Run(0.14f, 0.02f);
    EXPECT_GT(Alpha(entrance, "bg_cleaner_big"), 0x20u);
    EXPECT_LT(Alpha(entrance, "bg_cleaner_big"), 0xE0u);
    Run(0.2f, 0.02f);
    EXPECT_EQ(Alpha(entrance, "bg_cleaner_big"), 0u);
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
    EXPECT_TRUE(entrance->IsInputLocked());

    // The end: the small one fades in further back.
    EndDialog();
    EXPECT_FALSE(entrance->IsInputLocked());
    EXPECT_TRUE(Visible(entrance, "bg_cleaner_small"));
    Run(0.14f, 0.02f);
    EXPECT_GT(Alpha(entrance, "bg_cleaner_small"), 0x20u);
    EXPECT_LT(Alpha(entrance, "bg_cleaner_small"), 0xE0u);
    Run(0.2f, 0.02f);
    EXPECT_EQ(Alpha(entrance, "bg_cleaner_small"), 0xFFu);
    EXPECT_EQ(entrance->GetTutorialNames(), Strings{"dialog_ch5_1"}) << "one talk";
}

TEST_F(Entrance, LaterVisitsShowTheCleanerBackUntilTheStandIsFull) {
    const struct {
        int32_t stage, standComplete;
        bool big, small, talkDue;
    } cases[] = {
        {-1, 1, true, false, true},
        {0, -1, false, true, false},
        {0, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.standComplete));
        manager_->UnblockInput();
        SetFlagOf("Entrance", "$m_stage", c.stage);
        SetGlobalFlag("ch5_stand_complete", c.standComplete);
        auto* entrance = EnterNow();
        ASSERT_NE(entrance, nullptr);
        EXPECT_EQ(Visible(entrance, "bg_cleaner_big"), c.big);
        EXPECT_EQ(Visible(entrance, "bg_cleaner_small"), c.small);
        EXPECT_EQ(manager_->GetDelayedCallCount(), c.talkDue ? 1u : 0u);
        EXPECT_EQ(entrance->IsInputLocked(), c.talkDue);
        EXPECT_EQ(manager_->GetInputBlockTimer() >= 0.0f, c.talkDue);
        LeaveScenes();
        Run(0.1f, 0.02f);
    }
}

TEST_F(Entrance, TheStandTheMaskAndTheOfficeDoorShowAsTheirFlagsSay) {
    // Each case: the one weapon on the stand (-1 none), the mask painted, the door opened.
    const struct {
        int32_t weapon, mask, door;
    } cases[] = {{-1, -1, -1}, {0, 1, -1}, {1, -1, 1}, {2, 0, 0}, {3, 1, 1}, {4, -1, -1}};
    SetFlagOf("Entrance", "$m_stage", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon);
        for (int32_t i = 0; i < 5; ++i) SetGlobalFlag(kWeaponFlags[i], i == c.weapon ? 1 : -1);
        SetGlobalFlag("ch5_Mask_Painted", c.mask);
        SetGlobalFlag("ch5_door_opened", c.door);
        SetGlobalFlag("ch1_StorageHO1_highlight", 0);
        auto* entrance = EnterNow();
        ASSERT_NE(entrance, nullptr);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(Visible(entrance, kWeaponPictures[i]), i == c.weapon) << kWeaponPictures[i];
        EXPECT_EQ(Visible(entrance, "bg_masck_crash"), c.mask <= 0);
        EXPECT_EQ(Visible(entrance, "bg_closeright"), c.door <= 0);
        EXPECT_EQ(GetGlobalFlag("ch1_StorageHO1_highlight"), 1) << "set on every entry";
        LeaveScenes();
        Run(0.1f, 0.02f);
    }
    // All five at once.
    for (const char* weapon : kWeaponFlags) SetGlobalFlag(weapon, 1);
    auto* entrance = EnterNow();
    ASSERT_NE(entrance, nullptr);
    for (const char* picture : kWeaponPictures) EXPECT_TRUE(Visible(entrance, picture)) << picture;
}

TEST_F(Entrance, ASceneGoneBeforeTheTalkTakesItsCallAndTheNextEntryBringsTheTalk) {
    Difficulty(1);
    auto* entrance = EnterNow();
    ASSERT_NE(entrance, nullptr);
    Run(0.5f, 0.02f);
    // The window loses the focus: delayed calls stop, the block runs out.
    SetGlobalPause(true);
    Run(2.0f, 0.02f);
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);
    // The menu takes the scene away; then the pause ends.
    LeaveScenes();
    SetGlobalPause(false);
    Run(1.0f, 0.02f);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_EQ(GetGlobalFlag("ch5_bdialog1"), -1);
    EXPECT_EQ(SceneFlag("Entrance", "$m_stage"), -1) << "stored as it was";
    EXPECT_EQ(Clue(2), 0);

    entrance = EnterNow();
    ASSERT_NE(entrance, nullptr);
    Run(1.04f, 0.02f);
    EXPECT_EQ(entrance->GetTutorialNames(), Strings{"dialog_ch5_1"});
    EXPECT_EQ(GetGlobalFlag("ch5_bdialog1"), 1);
    EXPECT_EQ(entrance->GetStage(), 0);
}

}  // namespace
}  // namespace ch5test
