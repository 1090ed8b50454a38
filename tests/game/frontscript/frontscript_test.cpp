// The front-end screens in process, driven by the input scripts
// tests/fixtures/game/scripts/frontscript_*.txt at 40 ms a frame (the
// program's QH_FIXED_STEP_MS=40), each ending on an exact golden: the options
// after the music slider is dragged, the player list's second page of nine
// players, and a hint shown in "DemoSearch" with its recharge half way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/MusicManager.h"
#include "app/Application.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhHintParticle.h"
#include "game/qhHintSkipTimer.h"
#include "platform/testing/Golden.h"
#include "platform/win/Window.h"
#include "player/Profile.h"
#include "tests/common/GameRun.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControlSliderHor.h"

namespace {

constexpr double kFrameMs = 40.0;

std::string Script(const char* name) {
    return std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/" + name;
}

// The nodes below root that carry a hint's particle.
int HintsBelow(TransformNode* root) {
    int n = 0;
    for (TransformNode* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->GetChild<qhHintParticle>("hint")) ++n;
        n += HintsBelow(c);
    }
    return n;
}

class frontscript : public testutil::ScreenRunTest {
protected:
    // The game up to its main menu, then the script from the next frame.
    void StartToMenu() {
        SetStepMs(kFrameMs);
        StartGame();
        ASSERT_TRUE(RunUntil(&MenuUp, 2000)) << "no main menu";
    }
    void Play(const char* script, int frames) {
        ASSERT_TRUE(driver_->Load(Script(script)));
        BeginScript();
        RunFrames(frames);
        EXPECT_TRUE(driver_->AllFed());
    }
};

TEST_F(frontscript, OptionsAfterTheMusicSliderIsDragged) {
    StartToMenu();
    Play("frontscript_options.txt", 90);
    PaneObject* options = FindPanelNode("Options");
    ASSERT_NE(options, nullptr);
    auto* music = options->FindChild<PanelControlSliderHor>("mus");
    ASSERT_NE(music, nullptr);
    // Dropped a quarter along its track: the knob and the music's volume.
    EXPECT_NEAR(music->GetValue(), 0.25f, 0.01f);
    EXPECT_NEAR(MusicManager::Instance()->GetVolume(), 0.25f, 0.01f);
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/frontscript_options.png");
}

TEST_F(frontscript, ThePlayerListsSecondPageOfNinePlayers) {
    SetStepMs(kFrameMs);
    StartGame();
    // Nine players before the menu is built; the first is current, so the
    // list opens on its first page and "Next" shows the ninth alone.
    Profile* profile = Profile::Instance();
    ASSERT_EQ(profile->GetCount(), 0);
    for (const char16_t* name : {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Felix", u"Greta", u"Hugo", u"Ivy"})
        ASSERT_EQ(profile->Add(name), Profile::RESULT_OK);
    profile->Select(0);
    ASSERT_TRUE(RunUntil(&MenuUp, 2000)) << "no main menu";
    Play("frontscript_profiles.txt", 70);
    PaneObject* list = FindPanelNode("SelProfile");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(profile->GetCount(), 9);
    EXPECT_EQ(profile->GetCurrentIndex(), 0);
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/frontscript_profiles.png");
}

TEST_F(frontscript, AHintInTheSearchAtHalfItsRecharge) {
    setenv("QH_PLAYER", "Player", 1);
    StartToMenu();
    // Straight into the search (the way there is the demo's own script),
    // the menu's pause released as its start buttons release it: the
    // recharge counts only while the game runs.
    ASSERT_TRUE(RunUntil([] { return qhGameManager::Instance()->GetInputBlockTimer() <= 0.0f; }, 600));
    qhGameManager::Instance()->StartAdventure("DemoSearch", 1, true);
    SetGlobalPause(false);
    ASSERT_TRUE(RunUntil([] { return SceneName() == "DemoSearch"; }, 600));
    RunFrames(30);  // the fade and the HUD's swap end
    ASSERT_EQ(GetGlobalPauseCount(), 0);
    PaneObject* hud = FindPanelNode("Gameplay");
    ASSERT_NE(hud, nullptr);
    auto* timer = hud->GetChild<qhHintSkipTimer>("hs");
    ASSERT_NE(timer, nullptr);
    ASSERT_FLOAT_EQ(timer->GetTotal(), 30.0f);
    EXPECT_FALSE(timer->IsRecharging());

    // The click on the hint button: a particle over an object, the recharge.
    ASSERT_TRUE(driver_->Load(Script("frontscript_hint.txt")));
    BeginScript();
    RunFrames(8);
    EXPECT_GT(HintsBelow(TransformNode::GetSceneRoot()), 0);
    EXPECT_TRUE(timer->IsRecharging());
    // 15 s after the click (375 frames of 40 ms): half the bar, the glow.
    RunFrames(3 + 375 - 8);
    EXPECT_TRUE(driver_->AllFed());
    EXPECT_NEAR(timer->GetRemaining(), 15.0f, 0.05f);
    EXPECT_TRUE(timer->IsRecharging());
    EXPECT_FALSE(timer->GetReadyButton()->IsOwnVisible());
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/frontscript_hint.png");
}

}  // namespace
