// Chapter 5's corridor (scenes.ch5.Corridor.*): the office door, the mask
// and the stand as their flags say; the storage way's highlight while a
// storage search is open; the locked door asking for the key and the key
// opening it; the cleaner's second talk once a run; the key talk when the
// stand is full, on entry or when the stand's close-up closes (he and his
// zone gone once the key is given); a weapon newly on the stand fading in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch5/Corridor.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;


class Corridor : public Ch5Test {
protected:
    qhAdvCh5_Corridor* Enter() { return Go<qhAdvCh5_Corridor>("Corridor"); }
    // The corridor's stored stage, once the scene on show has gone (its
    // leaving stores its own).
    void StoreStage(int32_t stage) {
        LeaveScenes();
        SetFlagOf("Corridor", "$m_stage", stage);
    }
    static void FillStand(int32_t count) {
        for (int32_t i = 0; i < 5; ++i) SetGlobalFlag(kWeaponFlags[i], i < count ? 1 : -1);
        SetGlobalFlag("ch5_stand_complete", count == 5 ? 1 : -1);
    }
};

TEST_F(Corridor, TheDoorTheMaskAndTheStandFollowTheirFlags) {
    for (int32_t mask = 0; mask < 2; ++mask)
        for (int32_t door = 0; door < 2; ++door)
            for (int32_t stand = 0; stand < 2; ++stand) {
                SCOPED_TRACE(std::to_string(mask) + std::to_string(door) + std::to_string(stand));
                SetGlobalFlag("ch5_Mask_Painted", mask ? 1 : -1);
                SetGlobalFlag("ch5_door_opened", door ? 1 : 0);
                SetGlobalFlag("ch5_stand_complete", stand ? 1 : -1);
                StoreStage(2);
                auto* corridor = Enter();
                ASSERT_NE(corridor, nullptr);
                EXPECT_EQ(corridor->IsMaskPainted(), mask == 1);
                EXPECT_EQ(corridor->IsDoorOpened(), door == 1);
                EXPECT_EQ(corridor->IsStandComplete(), stand == 1);
                EXPECT_EQ(Visible(corridor, "bg_closeright"), !door);
                EXPECT_EQ(Visible(corridor, "zone_goto_Office"), door == 1);
                EXPECT_EQ(corridor->FindNode("zone_goto_Office")->GetValue() == 12, door == 1);
                EXPECT_EQ(Visible(corridor, "bg_masck_crash"), !mask);
                EXPECT_EQ(Visible(corridor, "zone_gomini_Boardzoom"), !stand);
                EXPECT_EQ(Visible(corridor, "zone_gomg_MuseumCorridor"), !mask);
                EXPECT_EQ(HighlightOf(corridor, "zone_gomg_MuseumCorridor") != nullptr, !mask);
            }
}

TEST_F(Corridor, TheStorageWayShinesStronglyWhileASearchIsOpenAndTheEntranceWasSeen) {
    // Each case: the first search finished, the second open, the second
    // finished, the entrance seen; then the way's highlight and visibility.
    const struct {
        int32_t firstDone, secondOpen, secondDone, entranceSeen;
        bool strong, shown;
    } cases[] = {
        {-1, -1, -1, 1, true, true},   {-1, -1, -1, -1, false, true}, {1, -1, -1, 1, false, false},
        {1, 1, -1, 1, true, true},     {1, 1, -1, -1, false, true},   {1, 1, 1, 1, false, false},
        {0, -1, -1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstDone) + " " + std::to_string(c.secondOpen) + " " +
                     std::to_string(c.secondDone) + " " + std::to_string(c.entranceSeen));
        SetGlobalFlag("ch1_StorageHO1_unloked", -1);
        SetGlobalFlag("ch1_StorageHO1_finished", c.firstDone);
        SetGlobalFlag("ch1_StorageHO2_unloked", c.secondOpen);
        SetGlobalFlag("ch1_StorageHO2_finished", c.secondDone);
        SetGlobalFlag("ch1_StorageHO1_highlight", c.entranceSeen);
        auto* corridor = Enter();
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch1_StorageHO1_unloked"), 1) << "opened on every entry";
        const HighlightRecord* way = HighlightOf(corridor, "zone_goto_Storage");
        ASSERT_EQ(way != nullptr, c.strong);
        if (way) {
            EXPECT_EQ(way->priority, 1);
            EXPECT_TRUE(way->follow);
            EXPECT_TRUE(way->forced);
        }
        EXPECT_EQ(Visible(corridor, "zone_goto_Storage"), c.shown);
    }
}

TEST_F(Corridor, TheLockedOfficeDoorAsksForTheKeyWhichOpensIt) {
    Difficulty(1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ASSERT_FALSE(Visible(corridor, "zone_goto_Office"));
    ASSERT_NE(HighlightOf(corridor, "zone_goto_Office"), nullptr);
    StandInCalls().clear();
    // The hidden door still takes the click.
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH5_Entrance_Door_0");
    EXPECT_EQ(Lines("PlaySoundEffect ch3_doorclose").size(), 1u);
    const qhInventory::Record* needed = Inv()->FindRecord("ch5key");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_EQ(HighlightOf(corridor, "zone_goto_Office"), nullptr);
    EXPECT_EQ(SceneFlag("Corridor", "zone_goto_Office_highlight"), 1);
    EXPECT_EQ(GetGlobalFlag("ch5_door_opened"), -1);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);

    // A second knock shows the other text; the door stays shut.
    Run(5.0f, 0.05f);
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH5_Entrance_Door_1");
    Run(5.0f, 0.05f);

    qhDiary::Instance()->ActivateClue(0);
    ASSERT_TRUE(Inv()->AddFromCenter("ch5key", false));
    TransformNode* key = HoldFromBar(corridor, "ch5key");
    ASSERT_NE(key, nullptr);
    StandInCalls().clear();
    ClickZone(corridor, "zone_goto_Office");
    EXPECT_TRUE(corridor->IsDoorOpened());
    EXPECT_EQ(GetGlobalFlag("ch5_door_opened"), 1);
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch5key")) << "used up";
    EXPECT_EQ(Lines("PlaySoundEffect ch4_").size(), 2u);
    EXPECT_TRUE(Visible(corridor, "zone_goto_Office"));
    EXPECT_EQ(corridor->FindNode("zone_goto_Office")->GetValue(), 12);
    EXPECT_EQ(Clue(0), 3) << "done";
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "opening is not going through";
    EXPECT_EQ(CurrentScene(), "Corridor");
    Run(0.5f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_closeright"), 0u);

    // The open door: its cursor on hover, and the base's way through.
    HoverZone(corridor, "zone_goto_Office");
    EXPECT_EQ(Cursor(), 12);
    ClickZone(corridor, "zone_goto_Office");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->name + " " + manager_->GetFadeCommand()->argument, "StartAdventure Office");
}

TEST_F(Corridor, AnotherItemOnTheLockedDoorGoesBack) {
    Difficulty(1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ASSERT_TRUE(Inv()->AddFromCenter("Key", false));
    ASSERT_NE(HoldFromBar(corridor, "Key"), nullptr);
    ClickZone(corridor, "zone_goto_Office");
    Run(0.5f, 0.02f);
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("Key")) << "back in the bar";
    EXPECT_FALSE(corridor->IsDoorOpened());
    EXPECT_EQ(GetGlobalFlag("ch5_door_opened"), -1);
}

TEST_F(Corridor, TheCleanersSecondTalkComesOnceARun) {
    Difficulty(1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    ASSERT_EQ(corridor->GetStage(), -1);
    EXPECT_TRUE(Visible(corridor, "bg_cleaner_big"));
    EXPECT_TRUE(Visible(corridor, "zone_cleaner"));
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
    EXPECT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch5_2"});
    EXPECT_EQ(corridor->GetStage(), 0);
    EXPECT_EQ(GetSeenCount("dialog_ch5_2"), 1);
    Run(0.4f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_cleaner_big"), 0u);
    // He comes back after it.
    EndDialog();
    Run(0.4f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_cleaner_big"), 0xFFu);
    EXPECT_EQ(corridor->GetStage(), 0);
    EXPECT_FALSE(Has("ch5key"));

    // Again, and on the next visit: nothing, but the click is taken.
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
    EXPECT_TRUE(corridor->GetTutorialNames().empty());
    EXPECT_EQ(GetSeenCount("dialog_ch5_2"), 1);

    // A new run forgets the count: he says it again.
    SetSeenCount("dialog_ch5_2", -1);
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
    EXPECT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch5_2"});
    EndDialog();

    // Once the key talk has begun he says nothing, and the count is left alone.
    StoreStage(2);
    SetSeenCount("dialog_ch5_2", -1);
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(Visible(corridor, "bg_cleaner_big"));
    EXPECT_FALSE(Visible(corridor, "zone_cleaner")) << "gone with him";
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
    EXPECT_TRUE(corridor->GetTutorialNames().empty());
    EXPECT_EQ(GetSeenCount("dialog_ch5_2"), -1);
}

TEST_F(Corridor, AFullStandOnEntryBringsTheKeyTalkWhoseEndGivesTheKey) {
    Difficulty(1);
    for (const int32_t stage : {-1, 0}) {
        SCOPED_TRACE(stage);
        Inv()->RemoveByName("ch5key");
        StoreStage(stage);
        FillStand(5);
        auto* corridor = Enter();
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch5_3"});
        EXPECT_EQ(corridor->GetStage(), 1);
        EXPECT_FALSE(Visible(corridor, "zone_gomini_Boardzoom"));
        for (const char* picture : kWeaponPictures) EXPECT_TRUE(Visible(corridor, picture)) << picture;
        Run(0.4f, 0.02f);
        EXPECT_EQ(Alpha(corridor, "bg_cleaner_big"), 0u);
        // A click on him meanwhile says nothing more.
        EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_cleaner"), nullptr));
        EXPECT_EQ(corridor->GetTutorialNames().size(), 1u);

        EXPECT_TRUE(Visible(corridor, "zone_cleaner"));
        EndDialog();
        EXPECT_EQ(corridor->GetStage(), 2);
        EXPECT_FALSE(Visible(corridor, "zone_cleaner")) << "he goes with the key";
        Run(1.0f, 0.02f);
        EXPECT_TRUE(Has("ch5key"));
        EXPECT_EQ(Clue(1), 3);
        EXPECT_EQ(Clue(2), 3);
        EXPECT_EQ(Alpha(corridor, "bg_cleaner_big"), 0u) << "he has gone";

        // Given once: the next visit has no talk and no cleaner.
        corridor = Enter();
        ASSERT_NE(corridor, nullptr);
        EXPECT_TRUE(corridor->GetTutorialNames().empty());
        EXPECT_FALSE(Visible(corridor, "bg_cleaner_big"));
        EXPECT_FALSE(Visible(corridor, "zone_cleaner"));
        EXPECT_EQ(corridor->GetStage(), 2);
    }
}

TEST_F(Corridor, TheStandsCloseUpClosingShowsTheNewWeaponAndAFullStandBringsTheKeyTalk) {
    Difficulty(1);
    FillStand(3);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Visible(corridor, kWeaponPictures[i]), i < 3) << i;
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_mask"), 0xFFu);

    // The fourth goes up in the close-up: back in the corridor it fades in.
    ClickZone(corridor, "zone_gomini_Boardzoom");
    ASSERT_EQ(CurrentScene(), "Boardzoom");
    FillStand(4);
    Open("Minigame")->Close(true, true);
    Run(0.26f, 0.02f);
    ASSERT_EQ(Current(), corridor);
    EXPECT_TRUE(Visible(corridor, "bg_axe"));
    EXPECT_GT(Alpha(corridor, "bg_axe"), 0x20u);
    EXPECT_LT(Alpha(corridor, "bg_axe"), 0xE0u);
    EXPECT_EQ(Alpha(corridor, "bg_mask"), 0xFFu) << "already there";
    EXPECT_FALSE(Visible(corridor, "bg_arch"));
    EXPECT_TRUE(corridor->GetTutorialNames().empty());
    EXPECT_TRUE(Visible(corridor, "zone_gomini_Boardzoom"));
    Run(0.4f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_axe"), 0xFFu);

    // The fifth: the stand is full, the cleaner talks.
    ClickZone(corridor, "zone_gomini_Boardzoom");
    ASSERT_EQ(CurrentScene(), "Boardzoom");
    FillStand(5);
    Open("Minigame")->Close(true, true);
    Run(1.0f, 0.02f);
    ASSERT_EQ(Current(), corridor);
    EXPECT_TRUE(corridor->IsStandComplete());
    EXPECT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch5_3"});
    EXPECT_EQ(corridor->GetStage(), 1);
    EXPECT_TRUE(Visible(corridor, "bg_arch"));
    EXPECT_FALSE(Visible(corridor, "zone_gomini_Boardzoom"));
    EndDialog();
    Run(1.0f, 0.02f);
    EXPECT_TRUE(Has("ch5key"));
    EXPECT_EQ(corridor->GetStage(), 2);
}

}  // namespace
}  // namespace ch5test
