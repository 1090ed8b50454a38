// The hints and the hint/skip timer (game.hint.*): the recharge read from the
// HUD's "light", "Nightmare", the time left kept in the global flag across
// HUDs, the cheats, the pause, fixed frame steps landing on 0, a recharge of
// length 0, missing controls; where the hint's particles go in the kit
// scene's list and silhouette searches, and the hint node's one second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/FrontEnd.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhHintParticle.h"
#include "game/qhHintSkipTimer.h"
#include "scene/ParticleEmitter.h"
#include "tests/game/scenes/KitFixture.h"
#include "ui/PanelControlProgress.h"

namespace kittest {

namespace {

using Names = std::vector<std::string>;

qhAdventure* MakeKit() { return new KitScene(); }
SceneRegistration kitRow("Kit", 1, &MakeKit);

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The names of the nodes below root that carry a hint, depth first.
void HintedInto(TransformNode* node, Names& out) {
    for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->GetChild<qhHintParticle>("hint")) out.push_back(c->GetName());
        HintedInto(c, out);
    }
}

}  // namespace

class hint : public KitTest {
protected:
    void LoadData() override {
        KitTest::LoadData();
        ASSERT_TRUE(LoadPanels("hint_panels.xml"));
    }
    void TearDown() override {
        qhApplication::ForceCheatForTest("ANZgwmr", false);
        qhApplication::ForceCheatForTest("VELTZ", false);
        KitTest::TearDown();
    }

    // Frames that are drawn, each dt long on both of the timer's clocks (the
    // frame's own tick measured the real time passed).
    void Tick(float dt) {
        Frame(dt);
        Timer::Instance()->SetRealDelta(dt);
        Timer::Instance()->SetDelta(dt);
        gfx_->Render();
    }
    void Ticks(int count, float dt) {
        for (int i = 0; i < count; ++i) Tick(dt);
    }

    static qhHintSkipTimer* TimerOf(PaneObject* hud) { return hud ? hud->GetChild<qhHintSkipTimer>("hs") : nullptr; }
    // "HintHud" with its light's value set, and a timer attached by hand.
    qhHintSkipTimer* HandMadeTimer(int32_t lightValue) {
        PaneObject* hud = Panels()->AddPanel("HintHud", nullptr);
        if (!hud) return nullptr;
        hud->FindChild<TransformNode>("light")->SetValue(lightValue);
        auto* timer = new qhHintSkipTimer("ho_hint", false);
        timer->Attach(hud);
        return timer;
    }

    // The nodes of the whole scene tree that carry a hint, by name.
    static Names Hinted() {
        Names out;
        HintedInto(TransformNode::GetSceneRoot(), out);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The kit scene in a list search of those objects on "label_?".
    KitScene* StartList(const Names& objects) {
        KitScene* scene = EnterKit();
        if (!scene) return nullptr;
        for (const std::string& name : objects) scene->AddListObject(Node(scene, name.c_str()));
        scene->StartListSearch("label_?");
        return scene;
    }

    // The timer is waiting: ready button hidden, waiting button enabled,
    // progress and light shown.
    static void ExpectWaiting(qhHintSkipTimer* timer) {
        EXPECT_TRUE(timer->IsRecharging());
        EXPECT_FALSE(timer->GetReadyButton()->IsOwnVisible());
        EXPECT_TRUE(timer->GetWaitingButton()->IsEnabled());
        EXPECT_TRUE(timer->GetProgressControl()->IsOwnVisible());
        EXPECT_TRUE(timer->GetLight()->IsOwnVisible());
    }
    static void ExpectReady(qhHintSkipTimer* timer) {
        EXPECT_FALSE(timer->IsRecharging());
        EXPECT_FLOAT_EQ(timer->GetRemaining(), -1.0f);
        EXPECT_TRUE(timer->GetReadyButton()->IsOwnVisible());
        EXPECT_TRUE(timer->GetReadyButton()->IsEnabled());
        EXPECT_FALSE(timer->GetWaitingButton()->IsEnabled());
        EXPECT_FALSE(timer->GetProgressControl()->IsOwnVisible());
    }
};

// ---- the timer ----

TEST_F(hint, TheLightsValueIsTheRechargeInMillisecondsAndNightmareMakesItHalfAsLongAgain) {
    const struct {
        int32_t difficulty;
        float total;
    } cases[] = {{1, 60.0f}, {-1, 60.0f}, {2, 90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        qhUnique::Current()->SetDifficulty(c.difficulty);
        PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
        qhHintSkipTimer* timer = TimerOf(hud);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->GetFlagName(), "ho_hint");
        EXPECT_FALSE(timer->IsInstant());
        EXPECT_EQ(timer->GetReadyButton(), hud->FindChild<PanelControlButton>("GM_hint_button"));
        EXPECT_FLOAT_EQ(timer->GetTotal(), c.total);
        // Never used: ready, and nothing stored.
        EXPECT_FALSE(timer->IsRecharging());
        EXPECT_FALSE(hud->FindChild<PanelControl>("Hint_text")->IsOwnVisible());

        timer->Restart();
        ExpectWaiting(timer);
        EXPECT_FLOAT_EQ(timer->GetProgressControl()->GetProgress(), 0.0f);
        const int steps = static_cast<int>(c.total / 0.25f);
        Ticks(steps / 2, 0.25f);
        EXPECT_FLOAT_EQ(timer->GetRemaining(), c.total / 2.0f);
        EXPECT_FLOAT_EQ(timer->GetProgressControl()->GetProgress(), 0.5f);
        Ticks(steps / 2 - 1, 0.25f);
        ExpectWaiting(timer);
        Tick(0.25f);
        ExpectReady(timer);
        // The light fades out, then hides.
        EXPECT_TRUE(timer->GetLight()->IsOwnVisible());
        Ticks(2, 0.25f);
        EXPECT_FALSE(timer->GetLight()->IsOwnVisible());
        hud->Release();
        EXPECT_EQ(GetGlobalFlag("ho_hint"), -1);
    }
}

TEST_F(hint, TheTimeLeftOutlivesTheHudAndStandsStillWithoutOne) {
    PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
    qhHintSkipTimer* timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    timer->Restart();
    Ticks(80, 0.25f);  // 20 s of 60
    hud->Release();
    EXPECT_EQ(GetGlobalFlag("ho_hint"), 40000);
    Ticks(40, 0.25f);  // no HUD: no time passes

    hud = Panels()->AddPanel("GameplayHint", nullptr);
    timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 40.0f);
    ExpectWaiting(timer);
    EXPECT_NEAR(timer->GetProgressControl()->GetProgress(), 1.0f / 3.0f, 1e-6);
    Ticks(159, 0.25f);
    EXPECT_TRUE(timer->IsRecharging());
    Tick(0.25f);
    ExpectReady(timer);
    hud->Release();
    EXPECT_EQ(GetGlobalFlag("ho_hint"), -1);

    // The skip timer keeps its own flag; the hint's stays.
    SetGlobalFlag("mg_skip", 12500);
    hud = Panels()->AddPanel("MinigameMenuSkip", nullptr);
    timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetFlagName(), "mg_skip");
    EXPECT_EQ(timer->GetReadyButton(), hud->FindChild<PanelControlButton>("MG_skip_button"));
    EXPECT_FLOAT_EQ(timer->GetTotal(), 30.0f);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 12.5f);
    ExpectWaiting(timer);
    hud->Release();
    EXPECT_EQ(GetGlobalFlag("mg_skip"), 12500);
    EXPECT_EQ(GetGlobalFlag("ho_hint"), -1);
}

TEST_F(hint, ThePauseFreezesTheTimeLeft) {
    PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
    qhHintSkipTimer* timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    timer->Restart();
    Ticks(4, 0.25f);
    SetGlobalPause(true);
    Ticks(20, 0.25f);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 59.0f);
    SetGlobalPause(false);
    Tick(0.25f);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 58.75f);
    // The raw frame time counts, not the smoothed one.
    Frame(0.25f);
    Timer::Instance()->SetRealDelta(0.5);
    Timer::Instance()->SetDelta(0.01);
    gfx_->Render();
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 58.25f);
    hud->Release();
}

TEST_F(hint, FixedStepsLandingOnZeroEndTheRecharge) {
    // 1000 ms at 250-ms frames: exactly 0 after the fourth.
    qhHintSkipTimer* timer = HandMadeTimer(1000);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->GetTotal(), 1.0f);
    timer->Restart();
    Ticks(3, 0.25f);
    ExpectWaiting(timer);
    Tick(0.25f);
    ExpectReady(timer);
    // A ready timer stays as it is: nothing shows again while frames go by.
    timer->GetProgressControl()->SetVisible(true);
    Ticks(4, 0.25f);
    EXPECT_TRUE(timer->GetProgressControl()->IsOwnVisible());
    EXPECT_FLOAT_EQ(timer->GetRemaining(), -1.0f);
    // A second recharge runs as the first.
    timer->Restart();
    Ticks(3, 0.25f);
    EXPECT_TRUE(timer->IsRecharging());
    Tick(0.25f);
    EXPECT_FALSE(timer->IsRecharging());
}

TEST_F(hint, ARechargeOfLengthZeroIsOverAtTheNextFrame) {
    qhHintSkipTimer* timer = HandMadeTimer(0);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->GetTotal(), 0.0f);
    timer->Restart();
    ExpectWaiting(timer);
    EXPECT_FALSE(std::isnan(timer->GetProgressControl()->GetProgress()));
    Tick(0.25f);
    ExpectReady(timer);
    // A stored recharge on such a HUD ends as well, and nothing is stored after it.
    PaneObject* hud = PanelManager::Instance()->FindPanel("HintHud");
    hud->Release();
    EXPECT_EQ(GetGlobalFlag("ho_hint"), -1);
    SetGlobalFlag("ho_hint", 5000);
    timer = HandMadeTimer(0);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRecharging());
    EXPECT_FALSE(std::isnan(timer->GetProgressControl()->GetProgress()));
    Tick(0.25f);
    ExpectReady(timer);
}

TEST_F(hint, EachMissingControlIsLoggedOncePerUseAndSkipped) {
    ClearLog();
    PaneObject* hud = Panels()->AddPanel("GameplayBare", nullptr);
    qhHintSkipTimer* timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    // The light's value: the recharge stays 1 s.
    EXPECT_EQ(Count(LogText(), "Null ptr from ref\n"), 1);
    EXPECT_FLOAT_EQ(timer->GetTotal(), 1.0f);
    ClearLog();
    timer->Restart();  // ready, waiting, progress, light
    EXPECT_EQ(Count(LogText(), "Null ptr from ref\n"), 4);
    ClearLog();
    Tick(0.5f);  // the progress
    EXPECT_EQ(Count(LogText(), "Null ptr from ref\n"), 1);
    ClearLog();
    Tick(0.5f);  // running out: light, progress, ready, waiting
    EXPECT_EQ(Count(LogText(), "Null ptr from ref\n"), 4);
    EXPECT_FALSE(timer->IsRecharging());
    ClearLog();
    Ticks(3, 0.5f);  // ready: nothing is used
    EXPECT_EQ(LogText(), "");
    hud->Release();
}

// ---- hints ----

TEST_F(hint, WithTheCheatsOnTheButtonIsReadyOneFrameAfterEachUse) {
    ASSERT_TRUE(WalkDocument("hint_particles.xml"));
    qhApplication::ForceCheatForTest("ANZgwmr", true);
    KitScene* scene = StartList({"cup", "pen", "coin"});
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(app_->GetCurrentLevel(), scene);
    PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
    qhHintSkipTimer* timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsInstant());
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        // The hint button's action.
        timer->GetReadyButton()->Click();
        EXPECT_EQ(Hinted().size(), 1u);
        ExpectWaiting(timer);
        Tick(0.016f);
        ExpectReady(timer);
        Ticks(80, 0.016f);  // the hint has gone
        EXPECT_TRUE(Hinted().empty());
    }
    hud->Release();
    EXPECT_EQ(GetGlobalFlag("ho_hint"), -1);

    // The minigame HUD's skip follows the general cheat.
    qhApplication::ForceCheatForTest("VELTZ", true);
    hud = Panels()->AddPanel("MinigameMenuSkip", nullptr);
    timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsInstant());
    timer->Restart();
    Tick(0.016f);
    ExpectReady(timer);
    hud->Release();
}

TEST_F(hint, AnEntryNeedingAnActionIsHintedAtItsTargetsOnlyWhenNothingElseIsFindable) {
    ASSERT_TRUE(WalkDocument("hint_particles.xml"));
    KitScene* scene = StartList({"cup", "pen", "coin"});
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetLabelSlots().size(), 3u);
    ASSERT_EQ(scene->AddEntryAction(Node(scene, "pen"), true, "zone_bell", "lamp"), 0);
    const Names findable{"cup", "cup_1", "cup_2", "coin"};
    // The rows of each kind are drawn at random: many hints, each among the findable.
    Names seen;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        scene->ShowHint();
        const Names hinted = Hinted();
        ASSERT_EQ(hinted.size(), 1u);
        EXPECT_NE(std::find(findable.begin(), findable.end(), hinted[0]), findable.end()) << hinted[0];
        seen.push_back(hinted[0]);
        Ticks(5, 0.25f);
        ASSERT_TRUE(Hinted().empty());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), "coin"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "cup_2"), seen.end());

    // The findable ones clicked: the pen's entry points at what to use first.
    for (const std::string& name : findable) ASSERT_TRUE(scene->FindObject(Node(scene, name.c_str()), false, false));
    scene->ShowHint();
    EXPECT_EQ(Hinted(), (Names{"lamp", "zone_bell"}));
    Ticks(5, 0.25f);
    ASSERT_TRUE(Hinted().empty());
    // A hint asked for an object of that entry goes there as well.
    int32_t pen = -1;
    for (size_t i = 0; i < scene->GetEntries().size(); ++i)
        if (scene->GetEntries()[i].key == "pen") pen = static_cast<int32_t>(i);
    scene->ShowHintParticle(Node(scene, "pen"), pen);
    EXPECT_EQ(Hinted(), (Names{"lamp", "zone_bell"}));
}

TEST_F(hint, NoHintWithoutSlotsForAMiscountedEntryOrOutsideAnAdventureScene) {
    ASSERT_TRUE(WalkDocument("hint_particles.xml"));
    gametest::TestLevel* other = NewLevel("other");
    frontend::HOHint(nullptr);
    EXPECT_TRUE(Hinted().empty());
    delete other;

    PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
    qhHintSkipTimer* timer = TimerOf(hud);
    ASSERT_NE(timer, nullptr);
    // Entries but no labels to show them.
    KitScene* scene = EnterKit();
    ASSERT_NE(scene, nullptr);
    scene->AddListObject(Node(scene, "cup"));
    frontend::HOHint(nullptr);
    EXPECT_TRUE(Hinted().empty());
    EXPECT_FALSE(timer->IsRecharging());

    // The entry counts three cups to find; one was taken away behind its back.
    scene->StartListSearch("label_?");
    Node(scene, "cup_1")->SetValue(0);
    ClearLog();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        platform::Srand(seed);
        scene->ShowHint();
    }
    EXPECT_TRUE(Hinted().empty());
    EXPECT_FALSE(timer->IsRecharging());
    EXPECT_EQ(Count(LogText(), "hint: entry cup counts 3 objects to find, 2 are there\n"), 6);
    hud->Release();
}

TEST_F(hint, WithTheListDoneTheHintGoesToASilhouettesObjectStillToFind) {
    ASSERT_TRUE(WalkDocument("hint_particles.xml"));
    KitScene* scene = EnterKit();
    ASSERT_NE(scene, nullptr);
    for (const char* name : {"lamp", "clock"}) scene->AddShapeTarget(Node(scene, name));
    scene->StartShapeSearch();
    Node(scene, "lamp")->SetValue(0);  // found
    scene->ShowHint();
    EXPECT_EQ(Hinted(), (Names{"clock"}));
    Ticks(5, 0.25f);
    Node(scene, "clock")->SetValue(0);
    scene->ShowHint();
    EXPECT_TRUE(Hinted().empty());
}

TEST_F(hint, AHintLivesOneSecondWithOrWithoutItsParticlesAndRestartsTheTimer) {
    KitScene* scene = EnterKit();
    ASSERT_NE(scene, nullptr);
    PanelControl* cup = Node(scene, "cup");
    for (bool particles : {false, true}) {
        SCOPED_TRACE(particles ? "flow" : "no flow");
        if (particles) {
            ASSERT_TRUE(WalkDocument("hint_particles.xml"));
        }
        SetGlobalFlag("ho_hint", -1);
        PaneObject* hud = Panels()->AddPanel("GameplayHint", nullptr);
        qhHintSkipTimer* timer = TimerOf(hud);
        ASSERT_NE(timer, nullptr);
        ASSERT_FALSE(timer->IsRecharging());
        ClearLog();
        scene->ShowHintParticle(cup, -1);
        ref<qhHintParticle> node(cup->GetChild<qhHintParticle>("hint"));
        ASSERT_TRUE(node.IsValid());
        EXPECT_TRUE(timer->IsRecharging());
        EXPECT_EQ(LogText().find("particles not found:flow") != std::string::npos, !particles);
        ref<ParticleEmitter> flow(node->GetEmitter());
        EXPECT_EQ(flow.IsValid(), particles);
        Ticks(4, 0.25f);  // exactly one second
        EXPECT_TRUE(node.IsValid());
        Tick(0.25f);
        EXPECT_FALSE(node.IsValid());
        if (particles) {
            // The emitter stays where it was, under the scene root, no longer emitting.
            ASSERT_TRUE(flow.IsValid());
            EXPECT_EQ(flow->GetParent(), TransformNode::GetSceneRoot());
            EXPECT_VEC2(flow->GetWorldPosition(), cup->GetWorldPosition().x, cup->GetWorldPosition().y);
            EXPECT_FLOAT_EQ(flow->GetParticleSprite()->GetIntensity(), 0.0f);
            // Its particles die out, and it goes with them.
            Ticks(8, 0.25f);
            EXPECT_FALSE(flow.IsValid());
        }
        hud->Release();
    }
}

}  // namespace kittest
