// The temple (scenes.ch6.Temple.*), the end of the main story: every entry
// marks the temple seen; the dynamite goes on the stalactite, the torch
// lights it only once it is there, and a second later the destruction's
// movie starts with "GameComplete" set in the same step, the torch used up
// only then; the closing movies, skipped, lead to the main menu with the
// bonus chapter's button. Leaving while the fuse burns keeps the torch and
// the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/Temple.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

class Temple : public Ch6Test {
protected:
    // The main menu as the game makes it (its bonus chapter's button).
    void LoadData() override {
        Ch6Test::LoadData();
        ASSERT_TRUE(LoadModelsFile("menu_models.xml"));
        ASSERT_TRUE(LoadPanels("menu_panels.xml"));
    }
    qhAdvCh3_Temple* Enter() { return Go<qhAdvCh3_Temple>("Temple"); }
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // The item taken from the bar onto the stalactite: whether the scene
    // took the click.
    bool UseOnStalactite(qhAdvCh3_Temple* temple, const char* item) {
        TransformNode* held = HoldFromBar(temple, item);
        EXPECT_NE(held, nullptr) << item;
        return held && temple->OnZoneClick(temple->FindNode("zone_stalactite"), held);
    }
    qhAdvCh3_Temple* EnterWithDynamitePlaced() {
        auto* temple = Enter();
        if (!temple || !UseOnStalactite(temple, "ch6dinamit")) return nullptr;
        Run(0.6f, 0.02f);
        return temple;
    }
    static const char* kDestruction;
};

const char* Temple::kDestruction = "StartMovie Main_Temple_destruction 6 skip";

TEST_F(Temple, EveryEntryMarksTheTempleSeenAndShowsThePlacedDynamite) {
    for (int32_t placed : {-1, 1}) {
        SCOPED_TRACE(placed);
        SetGlobalFlag("ch6_TempleVisited", -1);
        SetFlagOf("Temple", "m_tnt_on", placed);
        auto* temple = Enter();
        ASSERT_NE(temple, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch6_TempleVisited"), 1);
        EXPECT_EQ(temple->IsDynamitePlaced(), placed > 0);
        EXPECT_EQ(Visible(temple, "bg_tnt"), placed > 0);
        const HighlightRecord* record = HighlightOf(temple, "zone_stalactite");
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->forced);
    }
}

TEST_F(Temple, WithNothingHeldTheStalactiteAsksForDynamiteThenForFire) {
    auto* temple = Enter();
    ASSERT_NE(temple, nullptr);
    ASSERT_TRUE(Click(temple, "zone_stalactite"));
    EXPECT_EQ(temple->GetShownText(), "$ID_CH6_Balk_Stalaktite_0");
    EXPECT_TRUE(Needed("ch6dinamit"));
    EXPECT_EQ(SceneFlag("Temple", "zone_stalactite_highlight"), 1);
    Run(0.5f, 0.02f);
    ASSERT_TRUE(Click(temple, "zone_vampires"));
    EXPECT_EQ(temple->GetShownText(), "$ID_CH6_Balk_Vamp_0");
    Run(0.5f, 0.02f);

    Inv()->Clear();
    ASSERT_TRUE(UseOnStalactite(temple, "ch6dinamit"));
    EXPECT_TRUE(temple->IsDynamitePlaced());
    EXPECT_EQ(SceneFlag("Temple", "m_tnt_on"), 1);
    EXPECT_EQ(temple->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch6dinamit")) << "used up";
    EXPECT_TRUE(Visible(temple, "bg_tnt"));
    Run(0.1f, 0.02f);
    EXPECT_LT(Alpha(temple, "bg_tnt"), 255u) << "it fades in";
    Run(0.5f, 0.02f);
    EXPECT_EQ(Alpha(temple, "bg_tnt"), 255u);
    ASSERT_TRUE(Click(temple, "zone_stalactite"));
    EXPECT_EQ(temple->GetShownText(), "$ID_CH6_Temple_StalFire");
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Temple, TheTorchWithoutTheDynamiteAsksForItAndStaysInTheBar) {
    auto* temple = Enter();
    ASSERT_NE(temple, nullptr);
    ASSERT_TRUE(UseOnStalactite(temple, "ch6Torch"));
    EXPECT_EQ(temple->GetShownText(), "$ID_CH6_Balk_Stalaktite_0");
    EXPECT_TRUE(Needed("ch6dinamit"));
    EXPECT_EQ(temple->GetHeldItem(), nullptr);
    Run(1.5f, 0.05f);
    EXPECT_TRUE(Has("ch6Torch"));
    EXPECT_FALSE(temple->IsEndingPending());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_EQ(GetGlobalFlag("GameComplete"), -1);
}

TEST_F(Temple, TheTorchOnTheDynamiteStartsTheEndASecondLater) {
    auto* temple = EnterWithDynamitePlaced();
    ASSERT_NE(temple, nullptr);
    // Lit, the press goes on to the chapter base, which has nothing to add.
    EXPECT_FALSE(UseOnStalactite(temple, "ch6Torch"));
    EXPECT_TRUE(temple->IsEndingPending());
    EXPECT_EQ(temple->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("ch6Torch")) << "back in the bar until the end";
    EXPECT_TRUE(temple->IsInputLocked());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);
    // A second torch while the fuse burns is the base's: no second end.
    EXPECT_FALSE(temple->OnZoneClick(temple->FindNode("zone_stalactite"), Inv()->FindItemNode("ch6Torch")));
    EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);

    Run(0.96f, 0.02f);
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_EQ(GetGlobalFlag("GameComplete"), -1);
    EXPECT_TRUE(Has("ch6Torch"));
    Run(0.06f, 0.02f);
    EXPECT_EQ(FadeCommand(), kDestruction);
    EXPECT_EQ(GetGlobalFlag("GameComplete"), 1) << "set with the movie's start";
    EXPECT_FALSE(Has("ch6Torch")) << "used up";
    EXPECT_EQ(Location(), "Temple/6") << "no location of its own";
}

TEST_F(Temple, TheClosingMoviesSkippedLeadToTheMenuWithTheBonusChapter) {
    auto* temple = EnterWithDynamitePlaced();
    ASSERT_NE(temple, nullptr);
    UseOnStalactite(temple, "ch6Torch");
    Run(1.02f, 0.02f);
    ASSERT_EQ(FadeCommand(), kDestruction);
    Run(1.0f, 0.02f);
    const char* const chain[][2] = {{"Main_Temple_destruction", "StartMovie Main_Happy_end 6 skip"},
                                    {"Main_Happy_end", "StartMovie Main_Vampire_queen 6 skip"},
                                    {"Main_Vampire_queen", "StartMovie Main_Credits 6 skip"},
                                    {"Main_Credits", "NewPanel MainMenu -1 "}};
    for (const auto& step : chain) {
        SCOPED_TRACE(step[0]);
        PaneObject* movie = Open(step[0]);
        ASSERT_NE(movie, nullptr);
        manager_->RunAfterMovie(movie);
        EXPECT_EQ(FadeCommand(), step[1]);
        Run(1.0f, 0.02f);
    }
    EXPECT_EQ(Current(), nullptr);
    PaneObject* menu = Open("MainMenu");
    ASSERT_NE(menu, nullptr);
    auto* bonus = menu->FindChild<PanelControl>("HRbutton");
    auto* denied = menu->FindChild<PanelControl>("HRbutton_disabled");
    ASSERT_NE(bonus, nullptr);
    ASSERT_NE(denied, nullptr);
    EXPECT_TRUE(bonus->IsOwnVisible());
    EXPECT_FALSE(denied->IsOwnVisible());
    EXPECT_EQ(GetGlobalFlag("GameComplete"), 1);
    EXPECT_EQ(Location(), "Temple/6") << "the last scene start decides it";
}

TEST_F(Temple, LeavingWhileTheFuseBurnsKeepsTheTorchAndTheEnd) {
    auto* temple = EnterWithDynamitePlaced();
    ASSERT_NE(temple, nullptr);
    UseOnStalactite(temple, "ch6Torch");
    ASSERT_TRUE(temple->IsEndingPending());
    Run(0.6f, 0.02f);
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "the end went with the temple";
    EXPECT_TRUE(Has("ch6Torch"));
    EXPECT_EQ(GetGlobalFlag("GameComplete"), -1);
    EXPECT_EQ(FadeCommand(), "");

    // A continued game: the dynamite is still there and the torch ends it.
    temple = Enter();
    ASSERT_NE(temple, nullptr);
    EXPECT_TRUE(temple->IsDynamitePlaced());
    EXPECT_FALSE(temple->IsEndingPending());
    UseOnStalactite(temple, "ch6Torch");
    ASSERT_TRUE(temple->IsEndingPending());
    Run(1.02f, 0.02f);
    EXPECT_EQ(FadeCommand(), kDestruction);
    EXPECT_EQ(GetGlobalFlag("GameComplete"), 1);
    EXPECT_FALSE(Has("ch6Torch"));
}

}  // namespace
}  // namespace ch6test
