// The front-end screens in process, played by node names through the walk
// driver, each ending on an exact golden of the walk's shot: the options
// after the music slider is dragged, the player list's second page of nine
// players, and a hint shown in "DemoSearch" with its recharge half way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio/MusicManager.h"
#include "game/qhHintParticle.h"
#include "game/qhHintSkipTimer.h"
#include "player/Profile.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControlSliderHor.h"

namespace {

// The nodes below root that carry a hint's particle.
int HintsBelow(TransformNode* root) {
    int n = 0;
    for (TransformNode* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (c->GetChild<qhHintParticle>("hint")) ++n;
        n += HintsBelow(c);
    }
    return n;
}

using FrontScreens = testutil::FlowWalkTest;

TEST_F(FrontScreens, OptionsAfterTheMusicSliderIsDragged) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    Step("click MainMenu/options");
    ASSERT_FALSE(HasFatalFailure());
    UntilStill("Options");
    ASSERT_FALSE(HasFatalFailure());
    PaneObject* options = Open("Options");
    ASSERT_NE(options, nullptr);
    auto* music = options->FindChild<PanelControlSliderHor>("mus");
    ASSERT_NE(music, nullptr);
    // Dropped a quarter along its 200-unit track (its knob's centre runs
    // 342..542): the knob and the music's volume.
    Step("drag Options/mus 392 166");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(music->GetValue(), 0.25f, 0.01f);
    EXPECT_NEAR(MusicManager::Instance()->GetVolume(), 0.25f, 0.01f);
    // The pointer out of the way, so that no control shows its hover.
    Step("move 700 550");
    ExpectShotMatches("options", "tests/golden/game/frontscreens_options.png");
}

TEST_F(FrontScreens, ThePlayerListsSecondPageOfNinePlayers) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    // Nine players stored before the menu is built (they come back with the
    // next start); the first is current, so the list opens on its first
    // page and "Next" shows the ninth alone.
    Profile* profile = Profile::Instance();
    ASSERT_EQ(profile->GetCount(), 0);
    for (const char16_t* name : {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Felix", u"Greta", u"Hugo", u"Ivy"})
        ASSERT_EQ(profile->Add(name), Profile::RESULT_OK);
    profile->Select(0);
    Step("save-reload");
    ASSERT_FALSE(HasFatalFailure());
    profile = Profile::Instance();
    ASSERT_EQ(profile->GetCount(), 9);
    Step("click MainMenu/profiles");
    ASSERT_FALSE(HasFatalFailure());
    UntilStill("SelProfile");
    ASSERT_FALSE(HasFatalFailure());
    Step("click SelProfile/Next");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Open("SelProfile"), nullptr);
    EXPECT_EQ(profile->GetCount(), 9);
    EXPECT_EQ(profile->GetCurrentIndex(), 0);
    Step("move 700 550");
    ExpectShotMatches("profiles", "tests/golden/game/frontscreens_profiles.png");
}

TEST_F(FrontScreens, AHintInTheSearchAtHalfItsRecharge) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    // Straight into the search, the menu's pause released as its start
    // buttons release it: the recharge counts only while the game runs.
    Step("start DemoSearch 1");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "DemoSearch");
    ASSERT_EQ(GetGlobalPauseCount(), 0);
    PaneObject* hud = Open("Gameplay");
    ASSERT_NE(hud, nullptr);
    auto* timer = hud->GetChild<qhHintSkipTimer>("hs");
    ASSERT_NE(timer, nullptr);
    ASSERT_FLOAT_EQ(timer->GetTotal(), 30.0f);
    EXPECT_FALSE(timer->IsRecharging());

    // The click on the hint button: a particle over an object, the recharge.
    // Not settled: the half of the recharge is counted from the click.
    Step("click Gameplay/GM_hint_button &");
    ASSERT_FALSE(HasFatalFailure());
    const uint64_t clicked = walk_->FrameNumber();
    EXPECT_GT(HintsBelow(TransformNode::GetSceneRoot()), 0);
    EXPECT_TRUE(timer->IsRecharging());
    // The pointer out of the way (the button's tip goes), then 15 s after
    // the click: half the bar, the glow.
    Step("move 780 16 &");
    ASSERT_FALSE(HasFatalFailure());
    const double spent = static_cast<double>(walk_->FrameNumber() - clicked) * walk::Options().stepMs / 1000.0;
    Step("wait " + std::to_string(15.0 - spent));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(timer->GetRemaining(), 15.0f, 0.05f);
    EXPECT_TRUE(timer->IsRecharging());
    EXPECT_FALSE(timer->GetReadyButton()->IsOwnVisible());
    ExpectShotMatches("hint", "tests/golden/game/frontscreens_hint.png");
}

}  // namespace
