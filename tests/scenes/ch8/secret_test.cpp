// The secret room (scenes.ch8.Secret.*), the end of the bonus chapter: each
// item on each dish state; one oil for both dishes; the web swept, the text
// read; the finale a second after the last of the two dishes and the
// emblem, scheduled once; a finale dropped with the scene scheduled again
// on entering; the finale itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch8/Secret.h"
#include "tests/scenes/ch8/Ch8Fixture.h"
#include "ui/PanelManager.h"

namespace ch8test {
namespace {

class Secret : public Ch8Test {
protected:
    void LoadData() override {
        Ch8Test::LoadData();
        ASSERT_TRUE(LoadModelsFile("menu_models.xml"));
        ASSERT_TRUE(LoadPanels("menu_panels.xml"));
    }
    // The room with its dishes (-1 empty, 0 oil, 1 burning), the web swept
    // and the emblem placed or not.
    qhAdvCh8_Secret* Enter(int32_t dish1, int32_t dish2, bool emblem = false, bool swept = true) {
        SetFlagOf("Secret", "m_dish_oil1", dish1);
        SetFlagOf("Secret", "m_dish_oil2", dish2);
        SetFlagOf("Secret", "fakel1_", dish1 == 1 ? 1 : -1);
        SetFlagOf("Secret", "fakel2_", dish2 == 1 ? 1 : -1);
        SetFlagOf("Secret", "m_gerb_on", emblem ? 1 : -1);
        SetFlagOf("Secret", "m_web_cleaned", swept ? 1 : -1);
        return Go<qhAdvCh8_Secret>("Secret");
    }
    // The item taken from the bar onto the zone: whether the scene took it.
    bool Use(qhAdvCh8_Secret* secret, const char* item, const char* zone) {
        TransformNode* held = HoldFromBar(secret, item);
        EXPECT_NE(held, nullptr) << item;
        return held && secret->OnZoneClick(secret->FindNode(zone), held);
    }
    // The burning straw lit at a torch, as the player carries it in.
    bool UseBurning(qhAdvCh8_Secret* secret, const char* zone) {
        ch8::SetStrawClock(0.0f, 0);
        return Use(secret, ch8::kBurningStraw, zone);
    }
    // Where the dish's flames stand (their fixture place is (x, 100)).
    static float FlameY(qhAdvCh8_Secret* secret, const char* prefix) {
        std::vector<PanelControl*> flames = secret->FindMainNodes(prefix);
        return flames.empty() ? -1.0f : flames[0]->GetPosition().y;
    }
    std::string MovieAfter() const {
        const GameCommand* next = manager_->GetPendingAfterMovie();
        return next ? next->name + " " + next->argument : "";
    }
};

TEST_F(Secret, EachItemOnEachDishState) {
    struct Case {
        const char* item;
        int32_t dish;
        bool handled;
        int32_t after;         // dish 1 afterwards
        const char* text;      // shown by the click ("" none)
        bool stillHeld;        // the item in hand afterwards
        bool burningInBar;     // a burning straw in the bar afterwards
    };
    const Case cases[] = {
        // Oil fills an empty dish and stays in hand for the other one.
        {"ch8_oil", -1, true, 0, "", true, false},
        // Whatever goes to the base stays in hand.
        {"ch8_oil", 0, false, 0, "", true, false},
        {"ch8_oil", 1, false, 1, "", true, false},
        // The burning straw lights only oil; it stays in hand otherwise.
        {ch8::kBurningStraw, -1, true, -1, "$ID_CH8_Secr_EmptyDishFire", true, true},
        {ch8::kBurningStraw, 0, true, 1, "", false, false},
        {ch8::kBurningStraw, 1, true, 1, "", true, true},
        // A burning dish lights a plain straw.
        {ch8::kStraw, -1, false, -1, "", true, false},
        {ch8::kStraw, 0, false, 0, "", true, false},
        {ch8::kStraw, 1, true, 1, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + std::to_string(c.dish));
        LeaveScenes();
        Inv()->Clear();
        auto* secret = Enter(c.dish, -1);
        ASSERT_NE(secret, nullptr);
        if (c.item == std::string(ch8::kStraw)) ch8::SetStrawClock(5.0f, 1);
        const bool handled = c.item == std::string(ch8::kBurningStraw) ? UseBurning(secret, "zone_statue1")
                                                                       : Use(secret, c.item, "zone_statue1");
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(secret->GetDish(1), c.after);
        EXPECT_EQ(secret->GetDish(2), -1) << "the other dish";
        EXPECT_EQ(SceneFlag("Secret", "m_dish_oil1"), c.after);
        EXPECT_EQ(secret->GetShownText(), c.text);
        EXPECT_EQ(HeldName(secret), c.stillHeld ? c.item : "");
        Run(1.2f, 0.02f);
        EXPECT_EQ(Inv()->IsComplete(ch8::kBurningStraw), c.burningInBar);
        EXPECT_FALSE(secret->IsFinalePending());
    }
}

TEST_F(Secret, TheBurningStrawLightsTheOilAndItsFlamesComeBack) {
    auto* secret = Enter(0, 0);
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(Visible(secret, "bg_dishoil1"));
    EXPECT_FLOAT_EQ(FlameY(secret, "fakel1_"), -4900.0f) << "out of sight while unlit";
    Calls();
    ASSERT_TRUE(UseBurning(secret, "zone_statue1"));
    EXPECT_EQ(SceneFlag("Secret", "fakel1_"), 1);
    EXPECT_FLOAT_EQ(FlameY(secret, "fakel1_"), 100.0f);
    EXPECT_FLOAT_EQ(FlameY(secret, "fakel2_"), -4900.0f);
    EXPECT_EQ(HighlightOf(secret, "zone_statue1"), nullptr);
    EXPECT_NE(HighlightOf(secret, "zone_statue2"), nullptr);
    EXPECT_EQ(Played(Calls(), "ch6_wood_burn"), 1u);
    EXPECT_FALSE(Has(ch8::kBurningStraw)) << "used up";

    // Entered again, the burning dish shows its flames, not its oil.
    secret = Enter(1, 0);
    ASSERT_NE(secret, nullptr);
    EXPECT_FALSE(Visible(secret, "bg_dishoil1"));
    EXPECT_TRUE(Visible(secret, "bg_dishoil2"));
    EXPECT_FLOAT_EQ(FlameY(secret, "fakel1_"), 100.0f);
    EXPECT_EQ(HighlightOf(secret, "zone_statue1"), nullptr);
}

TEST_F(Secret, OneOilFillsBothDishes) {
    auto* secret = Enter(-1, -1);
    ASSERT_NE(secret, nullptr);
    ASSERT_TRUE(Use(secret, "ch8_oil", "zone_statue2"));
    EXPECT_EQ(secret->GetDish(2), 0);
    EXPECT_EQ(HeldName(secret), "ch8_oil");
    EXPECT_NE(Clue(ch8::kClueDishes), kSettled);
    ASSERT_TRUE(secret->OnZoneClick(secret->FindNode("zone_statue1"), secret->GetHeldItem()));
    EXPECT_EQ(secret->GetDish(1), 0);
    EXPECT_EQ(HeldName(secret), "");
    Run(0.5f, 0.02f);
    EXPECT_FALSE(Has("ch8_oil")) << "used up by the second dish";
    EXPECT_EQ(Clue(ch8::kClueDishes), kSettled);
    EXPECT_EQ(SceneFlag("Secret", "m_dish_oil1"), 0);
    EXPECT_EQ(SceneFlag("Secret", "m_dish_oil2"), 0);
}

TEST_F(Secret, OnlyStatuesOneAndTwoHaveADish) {
    auto* secret = Enter(-1, -1);
    ASSERT_NE(secret, nullptr);
    for (const char* zone : {"zone_statue1", "zone_statue2"}) {
        ASSERT_TRUE(Click(secret, zone)) << zone;
        EXPECT_EQ(secret->GetShownText(), "$ID_CH8_Secr_EmptyDish");
        Run(0.5f, 0.02f);
    }
    // A statue of any other number is no dish of the room: it is the
    // chapter base's, which has nothing for it.
    PanelControl* stray = secret->FindNode("zone_statue1");
    ASSERT_NE(stray, nullptr);
    for (const char* name : {"zone_statue3", "zone_statue0", "zone_statue"}) {
        SCOPED_TRACE(name);
        stray->SetName(name);
        secret->CloseTutorialText();
        EXPECT_FALSE(secret->OnZoneClick(stray, nullptr));
        EXPECT_EQ(secret->GetDish(1), -1);
        EXPECT_EQ(secret->GetDish(3), -2);
    }
}

TEST_F(Secret, TheBroomSweepsTheWebAndTheTextBehindItOpensTheSecondSearch) {
    auto* secret = Enter(-1, -1, false, false);
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(Visible(secret, "bg_net"));
    EXPECT_TRUE(Visible(secret, "zone_web"));
    EXPECT_FALSE(Visible(secret, "zone_text"));
    EXPECT_FALSE(Visible(secret, "zone_gerb"));
    EXPECT_NE(HighlightOf(secret, "zone_web"), nullptr);
    ASSERT_TRUE(Click(secret, "zone_web"));
    EXPECT_EQ(secret->GetShownText(), "$ID_CH8_Secr_SpiderWeb_0");
    EXPECT_TRUE(Needed("ch8_broom"));
    Run(0.5f, 0.02f);

    Calls();
    ASSERT_TRUE(Inv()->AddFromCenter("ch8_broom", false));
    ASSERT_TRUE(Use(secret, "ch8_broom", "zone_web"));
    EXPECT_TRUE(secret->IsWebCleaned());
    EXPECT_EQ(SceneFlag("Secret", "m_web_cleaned"), 1);
    EXPECT_FALSE(Visible(secret, "zone_web"));
    EXPECT_TRUE(Visible(secret, "zone_text"));
    EXPECT_TRUE(Visible(secret, "zone_gerb"));
    EXPECT_EQ(Clue(ch8::kClueWeb), kSettled);
    EXPECT_EQ(Clue(ch8::kClueBehindWeb), kOpen);
    EXPECT_EQ(Played(Calls(), "ch8_dust"), 1u);
    Run(1.2f, 0.02f);
    EXPECT_FALSE(Has("ch8_broom"));

    EXPECT_EQ(GetGlobalFlag("ch8_ReliquaireHO2_unloked"), -1);
    Click(secret, "zone_text");
    EXPECT_EQ(secret->GetShownText(), "$ID_CH8_Secr_Text");
    EXPECT_TRUE(secret->IsSecretRead());
    EXPECT_EQ(GetGlobalFlag("ch8_secret_readed"), 1);
    EXPECT_EQ(GetGlobalFlag("ch8_ReliquaireHO2_unloked"), 1);
    EXPECT_NE(HighlightOf(secret, "zone_gerb"), nullptr) << "the emblem's place is next";
    Run(0.5f, 0.02f);
    ASSERT_TRUE(Click(secret, "zone_gerb"));
    EXPECT_EQ(secret->GetShownText(), "$ID_CH8_Secr_EmptySpot");
}

// Each order of the three deeds that end the chapter: the finale comes a
// second after the last, once, also when a burning straw is held to a
// burning dish meanwhile.
TEST_F(Secret, TheFinaleComesOnceASecondAfterTheLastDeedInEachOrder) {
    const std::vector<std::vector<std::string>> orders = {
        {"dish1", "dish2", "emblem"}, {"dish1", "emblem", "dish2"}, {"emblem", "dish2", "dish1"},
        {"dish2", "emblem", "dish1"}, {"emblem", "dish1", "dish2"}, {"dish2", "dish1", "emblem"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
        LeaveScenes();
        Run(0.1f, 0.05f);
        Inv()->Clear();
        SetGlobalFlag("HarloweComplete", -1);
        auto* secret = Enter(0, 0);
        ASSERT_NE(secret, nullptr);
        for (size_t step = 0; step < order.size(); ++step) {
            EXPECT_FALSE(secret->IsFinalePending()) << "before " << order[step];
            if (order[step] == "emblem") {
                ASSERT_TRUE(Use(secret, "ch8_emblem", "zone_gerb"));
            } else {
                ASSERT_TRUE(UseBurning(secret, order[step] == "dish1" ? "zone_statue1" : "zone_statue2"));
            }
            if (step + 1 < order.size()) Run(0.3f, 0.02f);
        }
        EXPECT_TRUE(secret->IsFinalePending());
        EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);
        EXPECT_GT(manager_->GetInputBlockTimer(), 0.0f);
        // Once the block is over, a burning straw on a burning dish asked
        // for a second finale.
        ASSERT_TRUE(Inv()->AddFromCenter(ch8::kBurningStraw, false));
        Run(0.86f, 0.02f);
        EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
        ASSERT_TRUE(secret->OnZoneClick(secret->FindNode("zone_statue1"), Inv()->FindItemNode(ch8::kBurningStraw)));
        EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);
        EXPECT_EQ(GetGlobalFlag("HarloweComplete"), -1);
        Run(0.15f, 0.02f);
        EXPECT_EQ(GetGlobalFlag("HarloweComplete"), 1);
        EXPECT_EQ(FadeCommand(), "StartMovie Main_HR02 8 skip");
        EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    }
}

TEST_F(Secret, TheFinaleSetsTheFlagPlaysItsMovieThenFadesToTheMenu) {
    auto* secret = Enter(1, 1, true);
    ASSERT_NE(secret, nullptr);
    ASSERT_TRUE(secret->IsFinalePending()) << "entered with all three done";
    for (int frame = 0; frame < 100 && GetGlobalFlag("HarloweComplete") != 1; ++frame) Run(0.02f, 0.02f);
    EXPECT_EQ(GetGlobalFlag("HarloweComplete"), 1);
    EXPECT_EQ(FadeCommand(), "StartMovie Main_HR02 8 skip");
    const GameCommand* menu = manager_->GetPendingAfterMovie();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "NewPanel");
    EXPECT_EQ(menu->argument, "MainMenu");
    EXPECT_EQ(menu->second, "");
    EXPECT_FLOAT_EQ(menu->duration, 0.5f);
    EXPECT_LT(menu->delay, 0.0f);
    EXPECT_EQ(menu->kind, GameCommand::KIND_FADE);
    EXPECT_FALSE(menu->lockWhenQueued);
    EXPECT_FALSE(menu->lockAtStart);

    Run(1.0f, 0.02f);
    PaneObject* movie = Open("Main_HR02");
    ASSERT_NE(movie, nullptr);
    manager_->RunAfterMovie(movie);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_NE(Open("MainMenu"), nullptr);

    // Finished, the room starts no finale again.
    secret = Enter(1, 1, true);
    ASSERT_NE(secret, nullptr);
    EXPECT_FALSE(secret->IsFinalePending());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Secret, AFinaleDroppedWithTheSceneRunsOnTheNextEntry) {
    auto* secret = Enter(1, 0, true);
    ASSERT_NE(secret, nullptr);
    EXPECT_FALSE(secret->IsFinalePending());
    ASSERT_TRUE(UseBurning(secret, "zone_statue2"));
    ASSERT_TRUE(secret->IsFinalePending());
    // The menu in the finale's last moment.
    Run(0.85f, 0.02f);
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "the finale went with the room";
    EXPECT_EQ(GetGlobalFlag("HarloweComplete"), -1);

    secret = Go<qhAdvCh8_Secret>("Secret");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->GetDish(2), 1) << "stored";
    EXPECT_TRUE(secret->IsFinalePending());
    Run(1.1f, 0.02f);
    EXPECT_EQ(GetGlobalFlag("HarloweComplete"), 1);
    EXPECT_EQ(MovieAfter(), "NewPanel MainMenu");
}

TEST_F(Secret, EnteringLearnsTheRoomsCluesAndHighlightsWhatIsLeft) {
    struct Case {
        bool read, emblem;
        bool webLit, placeLit;
    };
    for (const Case& c : {Case{false, false, true, false}, Case{true, false, false, true},
                          Case{true, true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.read) + std::to_string(c.emblem));
        LeaveScenes();
        Run(0.1f, 0.05f);
        SetGlobalFlag("ch8_secret_readed", c.read ? 1 : -1);
        auto* secret = Enter(-1, 1, c.emblem, c.read);
        ASSERT_NE(secret, nullptr);
        EXPECT_EQ(HighlightOf(secret, "zone_web") != nullptr, c.webLit);
        EXPECT_EQ(HighlightOf(secret, "zone_gerb") != nullptr, c.placeLit);
        EXPECT_NE(HighlightOf(secret, "zone_statue1"), nullptr);
        EXPECT_EQ(HighlightOf(secret, "zone_statue2"), nullptr);
        EXPECT_EQ(Visible(secret, "bg_gerb"), c.emblem);
        for (int32_t clue : {ch8::kClueEmblemPlace, ch8::kClueWeb, ch8::kClueDishes, ch8::kClueSecretOil})
            EXPECT_NE(Clue(clue), 0) << clue;
    }
}

}  // namespace
}  // namespace ch8test
