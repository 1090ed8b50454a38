// Chapter 5's bathroom (scenes.ch5.Bathroom.*): the cleaner's talk by the
// scene's stage; every talk's end teaching the cleaner's clues, the key
// talk's end giving the office key; a full stand on entry making the key
// talk due again, also after the key was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch5/Bathroom.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;

class Bathroom : public Ch5Test {
protected:
    // Entered with that stage stored, once the scene on show has gone (its
    // leaving stores its own).
    qhAdvCh5_Bathroom* Enter(int32_t stage) {
        LeaveScenes();
        SetFlagOf("Bathroom", "$m_stage", stage);
        return Go<qhAdvCh5_Bathroom>("Bathroom");
    }
    static void FillStand(int32_t count) {
        for (int32_t i = 0; i < 5; ++i) SetGlobalFlag(kWeaponFlags[i], i < count ? 1 : -1);
    }
    bool ClickCleaner(qhAdventure* scene) { return scene->OnZoneClick(scene->FindNode("zone_cleaner"), nullptr); }
};

TEST_F(Bathroom, TheCleanerSaysWhatTheStageHolds) {
    const struct {
        int32_t stage;
        Strings dialogs;
        int32_t stageAfter, firstTalkNoted;
    } cases[] = {
        {-1, {"dialog_ch5_1"}, 0, 1},
        {0, {"dialog_ch5_2"}, 0, -1},
        {1, {"dialog_ch5_3"}, 1, -1},
        {2, {}, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        SetGlobalFlag("ch5_bdialog1", -1);
        auto* bathroom = Enter(c.stage);
        ASSERT_NE(bathroom, nullptr);
        EXPECT_TRUE(ClickCleaner(bathroom)) << "handled in every case";
        EXPECT_EQ(bathroom->GetTutorialNames(), c.dialogs);
        EXPECT_EQ(bathroom->IsInputLocked(), !c.dialogs.empty());
        EXPECT_EQ(bathroom->GetStage(), c.stageAfter);
        EXPECT_EQ(GetGlobalFlag("ch5_bdialog1"), c.firstTalkNoted);
        if (!c.dialogs.empty()) EndDialog();
        // The key's flight holds the game's input.
        Run(1.0f, 0.02f);
    }
}

// His first talk heard in the entrance, the cleaner in the bathroom tells
// what is still to do, and no more of the mask's paint once it is painted.
TEST_F(Bathroom, TheCleanerNeverRepeatsHisFirstTalkNorAsksForPaintOnceTheMaskIsPainted) {
    const struct {
        int32_t stage, firstHeard, maskPainted;
        const char* dialog;
    } cases[] = {
        {-1, 1, -1, "dialog_ch5_2"},
        {-1, 1, 1, "dialog_ch5_4"},
        {0, 1, -1, "dialog_ch5_2"},
        {0, 1, 1, "dialog_ch5_4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + (c.maskPainted > 0 ? ", mask painted" : ""));
        SetGlobalFlag("ch5_bdialog1", c.firstHeard);
        SetGlobalFlag("ch5_Mask_Painted", c.maskPainted);
        auto* bathroom = Enter(c.stage);
        ASSERT_NE(bathroom, nullptr);
        EXPECT_TRUE(ClickCleaner(bathroom));
        EXPECT_EQ(bathroom->GetTutorialNames(), Strings{c.dialog});
        EXPECT_EQ(bathroom->GetStage(), 0);
        EndDialog();
        Run(1.0f, 0.02f);
    }
    SetGlobalFlag("ch5_Mask_Painted", -1);
}

TEST_F(Bathroom, EveryTalksEndTeachesTheCluesAndOnlyTheKeyTalkGivesTheKey) {
    Difficulty(1);
    auto* bathroom = Enter(-1);
    ASSERT_NE(bathroom, nullptr);
    ClickCleaner(bathroom);
    EXPECT_EQ(Clue(2), 0) << "learned at the end";
    EndDialog();
    for (int32_t clue = 0; clue < 6; ++clue) EXPECT_EQ(Clue(clue), clue >= 2 ? 1 : 0) << clue;
    EXPECT_EQ(bathroom->GetStage(), 0);
    ClickCleaner(bathroom);
    EndDialog();
    Run(1.0f, 0.02f);
    EXPECT_FALSE(Has("ch5key"));

    bathroom = Enter(1);
    ASSERT_NE(bathroom, nullptr);
    ClickCleaner(bathroom);
    EndDialog();
    EXPECT_EQ(bathroom->GetStage(), 2);
    Run(1.0f, 0.02f);
    EXPECT_TRUE(Has("ch5key"));
    EXPECT_EQ(Clue(0), 3) << "learned first, then done";
    EXPECT_EQ(Clue(2), 3);
    for (int32_t clue : {3, 4, 5}) EXPECT_EQ(Clue(clue), 1) << clue;
    EXPECT_EQ(Clue(1), 0);
    // Nothing more to say.
    EXPECT_TRUE(ClickCleaner(bathroom));
    EXPECT_EQ(bathroom->GetTutorialNames().size(), 1u);
}

TEST_F(Bathroom, AFullStandOnEntryMakesTheKeyTalkDueWhateverTheStage) {
    // Each case: the stage stored, the weapons up; the stage after entering.
    const struct {
        int32_t stage, weapons, after;
    } cases[] = {
        {-1, 5, 1}, {0, 5, 1}, {2, 5, 1}, {-1, 4, -1}, {0, 4, 0}, {2, 4, 2}, {2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.weapons));
        FillStand(c.weapons);
        auto* bathroom = Enter(c.stage);
        ASSERT_NE(bathroom, nullptr);
        EXPECT_EQ(bathroom->GetStage(), c.after);
    }
}

TEST_F(Bathroom, TheKeyComesAgainAfterTheDoorWasOpened) {
    Difficulty(1);
    FillStand(5);
    SetGlobalFlag("ch5_door_opened", 1);
    auto* bathroom = Enter(2);
    ASSERT_NE(bathroom, nullptr);
    ClickCleaner(bathroom);
    EXPECT_EQ(bathroom->GetTutorialNames(), Strings{"dialog_ch5_3"});
    EndDialog();
    Run(1.0f, 0.02f);
    EXPECT_TRUE(Has("ch5key"));
    EXPECT_EQ(bathroom->GetStage(), 2);
}

}  // namespace
}  // namespace ch5test
