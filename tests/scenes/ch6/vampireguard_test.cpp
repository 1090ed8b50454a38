// Chapter 6's vampire guard (scenes.ch6.VampireGuard.*): the vampire at its
// glass, drinking every 8 to 13 s while the armour stands; the stone
// topples the armour and the vampire rises once its drink is over, then
// hovers and drinks no more; with holy water in its glass the next entry
// holds the player while it comes down, drinks and dies; dead, its key is
// taken once; the blood writing translated at the end of the prisoner's
// dialog. The vampire's panels come back through the game's handler, which
// reaches only a guard on show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "app/Application.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scene/AnimationManager.h"
#include "scenes/ch6/VampireGuard.h"
#include "tests/scenes/ch6/Ch6Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace ch6test {
namespace {

class VampireGuard : public Ch6Test {
protected:
    qhAdvCh6_VampireGuard* Enter() { return Go<qhAdvCh6_VampireGuard>("VampireGuard"); }
    static std::string Showing(qhAdvCh6_VampireGuard* guard) {
        PaneObject* panel = guard->GetAnimationPanel();
        return panel ? panel->GetName() : "<none>";
    }
    // Frames of 0.05 s until the guard opens a new animation panel of that
    // name; the seconds it took, or -1 when none came within the limit.
    float UntilShowing(qhAdvCh6_VampireGuard* guard, const char* name, float limit) {
        // Held weakly: a released panel's memory may hold the next one.
        ref<PaneObject> before(guard->GetAnimationPanel());
        for (float t = 0.0f; t < limit; t += 0.05f) {
            Run(0.05f, 0.05f);
            const bool replaced = !before.IsValid() || guard->GetAnimationPanel() != before.Get();
            if (replaced && Showing(guard) == name) return t + 0.05f;
        }
        return -1.0f;
    }
    void Topple(qhAdvCh6_VampireGuard* guard) {
        TransformNode* stone = HoldFromBar(guard, "ch6stone");
        ASSERT_NE(stone, nullptr);
        Calls();
        ASSERT_TRUE(guard->OnZoneClick(guard->FindNode("zone_armor"), stone));
    }
};

TEST_F(VampireGuard, WhileTheArmourStandsTheVampireDrinksEveryEightToThirteenSeconds) {
    for (uint32_t seed : {1u, 7u, 4242u}) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        auto* guard = Enter();
        ASSERT_NE(guard, nullptr);
        ASSERT_EQ(Showing(guard), "Main_drink");
        // Still at entry: its animation does not run until a drink is due.
        Run(2.0f, 0.05f);
        EXPECT_FLOAT_EQ(guard->GetAnimationPanel()->GetTime(), 0.0f);
        EXPECT_FALSE(guard->IsDrinking());

        // The entry's frames and the two seconds above count toward the first.
        const float first = UntilShowing(guard, "Main_drink", 14.0f) + 2.8f;
        EXPECT_GE(first, 8.0f - 0.1f);
        EXPECT_LE(first, 13.0f + 0.1f);
        EXPECT_TRUE(guard->IsDrinking());
        Run(3.1f, 0.05f);
        EXPECT_FALSE(guard->IsDrinking()) << "the drink's end";
        const float second = UntilShowing(guard, "Main_drink", 14.0f) + 3.1f;
        EXPECT_GE(second, 8.0f - 0.1f);
        EXPECT_LE(second, 13.0f + 0.1f);
    }
}

TEST_F(VampireGuard, TheArmourLooksThenFallsToTheStoneAndTheVampireRisesWhenItsDrinkIsOver) {
    for (bool drinking : {false, true}) {
        SCOPED_TRACE(drinking ? "while drinking" : "while still");
        platform::Srand(3);
        SetGlobalFlag("ch6ArmorFallen", -1);
        SetFlagOf("VampireGuard", "zone_armor_highlight", -1);
        Inv()->Clear();
        auto* guard = Enter();
        ASSERT_NE(guard, nullptr);
        EXPECT_TRUE(Visible(guard, "bg_Knight"));
        EXPECT_FALSE(Visible(guard, "bg_KnightBroken"));
        EXPECT_NE(HighlightOf(guard, "zone_armor"), nullptr);
        if (drinking) {
            ASSERT_GT(UntilShowing(guard, "Main_drink", 14.0f), 0.0f);
            Run(1.0f, 0.05f);
            ASSERT_TRUE(guard->IsDrinking());
        } else {
            ASSERT_TRUE(Click(guard, "zone_armor"));
            EXPECT_EQ(guard->GetShownText(), "$ID_CH6_VampG_Armor_0");
            EXPECT_EQ(Clue(8), kOpen);
            EXPECT_EQ(HighlightOf(guard, "zone_armor"), nullptr);
        }

        Topple(guard);
        EXPECT_TRUE(guard->IsArmourFallen());
        EXPECT_EQ(GetGlobalFlag("ch6ArmorFallen"), 1);
        EXPECT_FALSE(Has("ch6stone")) << "used up";
        EXPECT_EQ(guard->GetHeldItem(), nullptr);
        EXPECT_EQ(Clue(8), kSettled);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Played(calls, "ch6_stone"), 1u);
        EXPECT_EQ(Played(calls, "ch6_armor_1"), 1u);
        EXPECT_TRUE(Visible(guard, "bg_KnightBroken"));
        // Nothing answers, nor outlines itself on hover, where it stood.
        EXPECT_FALSE(Visible(guard, "zone_armor")) << "the standing armour's zone";

        Run(0.1f, 0.05f);
        if (drinking) {
            EXPECT_EQ(Showing(guard), "Main_drink") << "the drink goes on";
            EXPECT_EQ(guard->PendingWork(), "levitation");
            EXPECT_GT(UntilShowing(guard, "Main_levitation_to", 2.5f), 0.0f);
        } else {
            EXPECT_EQ(Showing(guard), "Main_levitation_to") << "at once";
        }
        EXPECT_GT(UntilShowing(guard, "Main_levitation_wait", 2.5f), 0.0f);
        EXPECT_EQ(guard->PendingWork(), "");
        // Hovering, it drinks no more.
        Run(15.0f, 0.05f);
        EXPECT_EQ(Showing(guard), "Main_levitation_wait");
        EXPECT_FALSE(guard->IsDrinking());
        EXPECT_EQ(PanelManager::Instance()->FindPanels("Main_*").size(), 1u) << "one vampire";
    }
}

TEST_F(VampireGuard, HolyWaterInItsGlassKillsItOnTheNextEntryWhileThePlayerIsHeld) {
    SetGlobalFlag("ch6ArmorFallen", 1);
    SetGlobalFlag("ch6SntWhaterOn", 1);
    auto* guard = Enter();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(Showing(guard), "Main_levitation_back");
    EXPECT_GT(manager_->GetInputBlockTimer(), 19.0f);
    EXPECT_TRUE(guard->IsInputLocked());
    Calls();

    EXPECT_GT(UntilShowing(guard, "Main_drink_dead", 2.5f), 0.0f);
    EXPECT_EQ(Played(Calls(), "ch6_vampire_burn"), 0u);
    Run(2.6f, 0.05f);
    EXPECT_EQ(Played(Calls(), "ch6_vampire_burn"), 1u) << "2.55 s after the descent";

    // The death's 8 s: held to its end, then released well before 20.5 s.
    Run(5.0f, 0.05f);
    EXPECT_FALSE(guard->IsVampireDead());
    EXPECT_GT(manager_->GetInputBlockTimer(), 0.0f);
    EXPECT_TRUE(guard->IsInputLocked());
    EXPECT_FALSE(Visible(guard, "zone_goto_BloodMG"));
    Run(0.5f, 0.05f);
    EXPECT_TRUE(guard->IsVampireDead());
    EXPECT_EQ(GetGlobalFlag("ch6VampireDead"), 1);
    EXPECT_EQ(Played(Calls(), "ch6_vompire_burn"), 1u);
    EXPECT_TRUE(Visible(guard, "zone_goto_BloodMG"));
    EXPECT_FALSE(Visible(guard, "bg_Hero")) << "the dead vampire's shadow on the wall";
    EXPECT_LE(manager_->GetInputBlockTimer(), 0.0f);
    EXPECT_FALSE(guard->IsInputLocked());
    EXPECT_EQ(ValueOf(guard, "zone_goto_GuardCloseup"), 3);
}

TEST_F(VampireGuard, DeadItLiesFallenAndGivesItsKeyOnce) {
    SetGlobalFlag("ch6ArmorFallen", 1);
    SetGlobalFlag("ch6SntWhaterOn", 1);
    SetGlobalFlag("ch6VampireDead", 1);
    auto* guard = Enter();
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(Showing(guard), "Main_drink_dead");
    // From 7.08 s of its 8: the entry's frames have run on from there.
    EXPECT_GE(guard->GetAnimationPanel()->GetTime(), 7.08f);
    EXPECT_LE(manager_->GetInputBlockTimer(), 0.0f) << "no second death";
    EXPECT_FALSE(Visible(guard, "bg_Hero"));
    EXPECT_TRUE(Visible(guard, "zone_goto_BloodMG"));
    EXPECT_EQ(ValueOf(guard, "zone_goto_GuardCloseup"), 3);
    Calls();
    Run(1.0f, 0.05f);
    EXPECT_EQ(Played(Calls(), "ch6_vompire_burn"), 0u);

    ASSERT_TRUE(Click(guard, "zone_goto_GuardCloseup"));
    EXPECT_EQ(SceneFlag("VampireGuard", "m_key_finded"), 1);
    EXPECT_FALSE(Visible(guard, "zone_goto_GuardCloseup"));
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Has("ch6key"));
    Inv()->Clear();
    // Taken, the zone is only the way to the close-up again.
    Click(guard, "zone_goto_GuardCloseup");
    Run(1.0f, 0.05f);
    EXPECT_FALSE(Has("ch6key"));
    guard = Enter();
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(Visible(guard, "zone_goto_GuardCloseup"));
}

TEST_F(VampireGuard, TheWritingIsTranslatedAtTheEndOfThePrisonersDialog) {
    SetGlobalFlag("ch6_Blood_Translated", 0);
    auto* guard = Enter();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetTutorialNames(), std::vector<std::string>{"dialog_ch6_1"});
    EXPECT_FALSE(Visible(guard, "bg_close list"));
    // The dialog holds the scene past the entry's fade, to its end.
    EXPECT_TRUE(guard->IsInputLocked());
    EXPECT_LT(guard->GetUnlockCountdown(), 0.0f);
    EndDialog();
    EXPECT_EQ(guard->GetBloodState(), 1);
    EXPECT_EQ(GetGlobalFlag("ch6_Blood_Translated"), 1);
    EXPECT_TRUE(Visible(guard, "bg_close list"));
    Run(0.5f, 0.05f);
    EXPECT_FALSE(guard->IsInputLocked());

    // Translated, no dialog; solved, neither the list nor the letters.
    guard = Enter();
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->GetTutorialNames().empty());
    EXPECT_TRUE(Visible(guard, "bg_close list"));
    SetGlobalFlag("ch6_vampire_puzzle_complete", 1);
    SetGlobalFlag("ch6VampireDead", 1);
    guard = Enter();
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(Visible(guard, "bg_close list"));
    EXPECT_FALSE(Visible(guard, "bg_close"));
    EXPECT_FALSE(Visible(guard, "zone_goto_BloodMG"));
    EXPECT_TRUE(Visible(guard, "zone_goto_EntranceHall"));
}

TEST_F(VampireGuard, ThePanelsReachNoOtherScene) {
    PanelFunction handler = InstalledGamePanelFunction("ch6_Vamp_anim", CallbackTable::PanelAnimComplete);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(Go<qhAdventure>("GuardCloseup"), nullptr);
    // A rise ending over another scene asks nothing of it.
    ASSERT_NE(PanelManager::Instance()->AddPanel("Main_levitation_to", nullptr), nullptr);
    Run(2.5f, 0.05f);
    EXPECT_EQ(PanelManager::Instance()->FindPanel("Main_levitation_wait"), nullptr);
    EXPECT_EQ(CurrentScene(), "GuardCloseup");
}

}  // namespace
}  // namespace ch6test
