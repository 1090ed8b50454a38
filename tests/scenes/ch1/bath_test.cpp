// Chapter 1's bathroom and bath (scenes.ch1.*): the bathroom as the water's
// and the handle's flags say; the plug chain's movie and the bath drained
// on the way back; the doll's scare on its timetable, once, and dropped
// whole with the bath when the scene goes first; the handle picked up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/qhGameManager.h"
#include "scene/SpriteAnim.h"
#include "scenes/ch1/Bath.h"
#include "scenes/ch1/Bathroom.h"
#include "tests/scenes/ch1/Ch1Fixture.h"
#include "ui/PaneObject.h"

namespace ch1test {
namespace {

// The highlight record of the scene's node of that name, null when none.
class Bathroom : public Ch1Test {};

// The helpers take the bath as a parameter and look its nodes up on each call, so after a re-entry
// a test must pass the new scene, not the pointer it held before.
class Bath : public Ch1Test {
protected:
    // A lightning picture of the bath's "Main_" panel.
    std::pair<float, float> Lightning(qhAdvCh1_Bath* bath, const char* name) {
        // The search is kept to the main panel. A missing panel or picture gives (-1, -1), which
        // matches neither of the positions the tests expect, so the comparison fails without a
        // null being read.
        PaneObject* main = bath->GetMainPanel();
        PanelControl* node = main ? bath->FindNode(name, main) : nullptr;
        const math::vector2 at = node ? node->GetPosition() : math::vector2(-1.0f, -1.0f);
        return {at.x, at.y};
    }
    // Only the head's first animation is asked. A missing head or one without animations also
    // answers false, so a false answer means something only beside a check that the head is
    // visible.
    bool DollFramesPlaying(qhAdvCh1_Bath* bath) {
        PanelControl* head = bath->FindNode("bg_doll_head");
        const auto anims = head ? head->GetSpriteAnims() : std::vector<SpriteAnim*>{};
        return !anims.empty() && anims.front()->IsPlaying();
    }
    // The drained bath, entered as the way from the bathroom enters it.
    qhAdvCh1_Bath* Drained() {
        // The flag has to be set before the entry: with it at 1 and no movie behind it, the bath
        // comes up already drained, with the head's zone showing.
        SetGlobalFlag("ch1_water_off", 1);
        return Go<qhAdvCh1_Bath>("Bath");
    }
};

// The last row pins that a stored 0 counts like the -1 of a flag never set: the water goes only at
// 1, and the way's highlight goes only once the bath is complete.
TEST_F(Bathroom, TheWaterAndTheWayToTheBathFollowTheTwoFlags) {
    const struct {
        int32_t waterOff, bathComplete;
        bool water, wayHighlighted;
    } cases[] = {
        {-1, -1, true, true},
        {1, -1, false, true},
        {1, 1, false, false},
        {0, 0, true, true},
    };
    Difficulty(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.waterOff) + " " + std::to_string(c.bathComplete));
        SetGlobalFlag("ch1_water_off", c.waterOff);
        SetGlobalFlag("ch1_bath_complete", c.bathComplete);
        // The room of the row before is left first, so that each row looks at a room created under
        // its own two flags.
        LeaveScenes();
        auto* room = dynamic_cast<qhAdvCh1_Bathroom*>(manager_->CreateScene("Bathroom", 1, "", -1));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(Visible(room, "bg_water"), c.water);
        const HighlightRecord* way = HighlightOf(room, "zone_goto_Bath");
        // Stops the test when the record's presence is wrong. The null test below is for the third
        // row, where no record is the right result.
        ASSERT_EQ(way != nullptr, c.wayHighlighted);
        if (way) {
            EXPECT_TRUE(way->forced) << "shown in Nightmare too";
            EXPECT_TRUE(way->shown);
            EXPECT_EQ(way->priority, 2);
        }
    }
}

// Follows one round trip: the click stores m_after_movie and opens the movie, the command left for
// the movie's end starts Bath again, and that entry finds the mark, sets ch1_water_off and clears
// the mark.
TEST_F(Bath, ThePlugChainPlaysTheMovieAndTheWayBackDrainsTheBath) {
    Difficulty(1);
    auto* bath = Go<qhAdvCh1_Bath>("Bath");
    ASSERT_NE(bath, nullptr);
    EXPECT_FALSE(bath->IsWaterOff());
    EXPECT_TRUE(Visible(bath, "bg_water"));
    EXPECT_TRUE(Visible(bath, "zone_cep"));
    EXPECT_FALSE(Visible(bath, "zone_head"));
    EXPECT_FALSE(Visible(bath, "item_ch1_Handle"));
    EXPECT_EQ(HighlightOf(bath, "item_ch1_Handle"), nullptr);
    EXPECT_NE(HighlightOf(bath, "zone_cep"), nullptr);
    // A picture in use lies at (0, 0) and one out of use is moved away to (1000, 1000); after the
    // draining the two have changed places.
    EXPECT_EQ(Lightning(bath, "7_lightningwater_on.png"), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(Lightning(bath, "8_lightningwater_off.png"), std::make_pair(1000.0f, 1000.0f));

    ASSERT_TRUE(bath->OnZoneClick(bath->FindNode("zone_cep"), nullptr));
    EXPECT_EQ(SceneFlag("Bath", "m_after_movie"), 1);
    PaneObject* movie = Open("Main_Bath");
    ASSERT_NE(movie, nullptr) << "no fade before the movie";
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    const GameCommand* then = manager_->GetPendingAfterMovie();
    ASSERT_NE(then, nullptr);
    // Name, argument and chapter are joined so that one comparison covers all three and a failure
    // prints them together.
    EXPECT_EQ(then->name + " " + then->argument + " " + std::to_string(then->chapter), "StartAdventure Bath 1");
    EXPECT_EQ(then->kind, GameCommand::KIND_NONE) << "back without a fade";
    EXPECT_EQ(GetGlobalFlag("ch1_water_off"), -1) << "only the way back drains it";

    // Cleared before the return, so that the ch1_bath count below holds only what the draining
    // entry plays.
    StandInCalls().clear();
    manager_->RunAfterMovie(movie);
    Frame(0.02f);
    // The command has started the scene anew, so the bath is fetched again and the pointer from
    // before the movie is not used any more.
    bath = dynamic_cast<qhAdvCh1_Bath*>(Current());
    ASSERT_NE(bath, nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_TRUE(bath->IsWaterOff());
    EXPECT_EQ(GetGlobalFlag("ch1_water_off"), 1);
    EXPECT_EQ(SceneFlag("Bath", "m_after_movie"), 0);
    EXPECT_EQ(Lines("PlaySoundEffect ch1_bath").size(), 1u);
    EXPECT_TRUE(Visible(bath, "item_ch1_Handle"));
    EXPECT_NE(HighlightOf(bath, "item_ch1_Handle"), nullptr);
    EXPECT_NE(HighlightOf(bath, "zone_head"), nullptr);
    EXPECT_EQ(HighlightOf(bath, "zone_cep"), nullptr);
    EXPECT_EQ(SceneFlag("Bath", "zone_cep_highlight"), 1) << "switched off for good";
    EXPECT_FALSE(Visible(bath, "zone_cep"));
    EXPECT_FALSE(Visible(bath, "zone_head")) << "hidden on the draining entry";
    EXPECT_EQ(Lightning(bath, "7_lightningwater_on.png"), std::make_pair(1000.0f, 1000.0f));
    EXPECT_EQ(Lightning(bath, "8_lightningwater_off.png"), std::make_pair(0.0f, 0.0f));
    // The water fades over 1.0 s.
    Run(0.48f, 0.02f);
    EXPECT_GT(Alpha(bath, "bg_water"), 0x60u);
    EXPECT_LT(Alpha(bath, "bg_water"), 0xA0u);
    // 0.48 and 0.56 make 1.04 s, just past the fade's end.
    Run(0.56f, 0.02f);
    EXPECT_EQ(Alpha(bath, "bg_water"), 0u);

    // The hidden head still starts the scare.
    ASSERT_TRUE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr));
    EXPECT_TRUE(bath->IsHeadOff());
    EXPECT_EQ(SceneFlag("Bath", "m_head_off"), 1);

    // The next entry shows the head's zone and drains nothing again.
    Run(5.0f, 0.05f);
    // The click above stored the scare as seen, which would keep the head's zone hidden on the
    // next entry, so the mark is taken back first.
    SetFlagOf("Bath", "m_head_off", -1);
    StandInCalls().clear();
    bath = Go<qhAdvCh1_Bath>("Bath");
    ASSERT_NE(bath, nullptr);
    EXPECT_TRUE(Visible(bath, "zone_head"));
    EXPECT_FALSE(Visible(bath, "bg_water"));
    EXPECT_TRUE(Lines("PlaySoundEffect ch1_bath").empty());
}

// Each change is caught between two neighbouring rows. The frames and the scream start between
// 1.96 and 2.06 s, the flash between 2.96 and 3.08 s, and the doll gives way to the text between
// 3.46 and 3.64 s.
TEST_F(Bath, TheScareRunsOnItsTimetable) {
    Difficulty(1);
    auto* bath = Drained();
    ASSERT_NE(bath, nullptr);
    ASSERT_TRUE(Visible(bath, "zone_head"));
    EXPECT_FALSE(Visible(bath, "bg_doll_head"));
    EXPECT_FALSE(Visible(bath, "bg_White_screen"));
    StandInCalls().clear();
    ASSERT_TRUE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr));
    EXPECT_EQ(SceneFlag("Bath", "m_head_off"), 1) << "stored at the click";
    EXPECT_EQ(SceneFlag("Bath", "zone_head_highlight"), 1);
    EXPECT_EQ(HighlightOf(bath, "zone_head"), nullptr);
    EXPECT_TRUE(bath->IsInputLocked());
    // Two holds on the input run side by side: the bath's own lock ends after 2.5 s and the
    // manager's block after 4.5 s, so in between only the block is left. The table's last two
    // columns follow them separately.
    EXPECT_FLOAT_EQ(bath->GetUnlockCountdown(), 2.5f);
    EXPECT_FLOAT_EQ(manager_->GetInputBlockTimer(), 4.5f);
    EXPECT_TRUE(Visible(bath, "bg_doll_head"));
    EXPECT_TRUE(Visible(bath, "bg_doll_bg"));
    EXPECT_FALSE(DollFramesPlaying(bath));

    // Each step: the time since the click, and what shows by then.
    const struct {
        float at;
        bool frames, scream, flash, doll, text, locked, blocked;
    } steps[] = {
        {1.96f, false, false, false, true, false, true, true},
        {2.06f, true, true, false, true, false, true, true},
        {2.96f, true, true, false, true, false, false, true},
        {3.08f, true, true, true, true, false, false, true},
        {3.46f, true, true, true, true, false, false, true},
        {3.64f, true, true, true, false, true, false, true},
        {4.46f, true, true, true, false, true, false, true},
        {4.54f, true, true, true, false, true, false, false},
    };
    float now = 0.0f;
    int32_t screams = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        // The rows count from the click, so only the difference is run: from 1.96 to 2.06 that is
        // 0.10 s, or five frames.
        Run(s.at - now, 0.02f);
        now = s.at;
        screams += static_cast<int32_t>(Lines("PlaySoundEffect Scrip1").size());
        // The count is carried over the rows, so a second scream in a later row would fail here
        // too.
        EXPECT_EQ(screams, s.scream ? 1 : 0);
        // The animation is checked only while the doll shows; whether it goes on once hidden is
        // left open.
        if (s.doll) { EXPECT_EQ(DollFramesPlaying(bath), s.frames); }
        EXPECT_EQ(Visible(bath, "bg_White_screen"), s.flash);
        EXPECT_EQ(Visible(bath, "bg_doll_head"), s.doll);
        EXPECT_EQ(Visible(bath, "bg_doll_bg"), s.doll);
        EXPECT_EQ(bath->GetShownText() == "$ID_SCARY_CH1_KUKLA", s.text);
        EXPECT_EQ(bath->IsInputLocked(), s.locked);
        // The block counts as on down to a timer of exactly 0, so an ended block must leave the
        // timer negative.
        EXPECT_EQ(manager_->GetInputBlockTimer() >= 0.0f, s.blocked);
    }
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Bath, TheScareComesOnce) {
    Difficulty(1);
    auto* bath = Drained();
    ASSERT_NE(bath, nullptr);
    ASSERT_TRUE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr));
    // A second click while it runs, and the next visit, start nothing.
    EXPECT_FALSE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr));
    // Outlasts the 4.5 s block, so nothing of the first scare is still running at the next entry.
    Run(5.0f, 0.05f);
    StandInCalls().clear();
    bath = Go<qhAdvCh1_Bath>("Bath");
    ASSERT_NE(bath, nullptr);
    EXPECT_TRUE(bath->IsHeadOff());
    EXPECT_FALSE(Visible(bath, "zone_head"));
    EXPECT_EQ(HighlightOf(bath, "zone_head"), nullptr);
    EXPECT_FALSE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr)) << "the base refuses the hidden zone";
    // Runs past the scream's moment, about 2 s in, so a scare started by the entry or by the
    // refused click would be heard.
    Run(4.0f, 0.05f);
    EXPECT_TRUE(Lines("PlaySoundEffect Scrip1").empty());
    EXPECT_FALSE(Visible(bath, "bg_doll_head"));
}

// The times leave different steps outstanding: at 1.0 s the scream is still to come, at 2.5 s it
// has sounded but the flash has not come, and at 3.1 and 3.3 s the flash is up with the doll still
// showing.
TEST_F(Bath, ABathGoneInTheMiddleOfTheScareTakesItsStepsWithIt) {
    Difficulty(1);
    for (const float leaveAt : {1.0f, 2.5f, 3.1f, 3.3f}) {
        SCOPED_TRACE(leaveAt);
        // The round before left the flag at 1, and with it the zone would be hidden and the click
        // refused.
        SetFlagOf("Bath", "m_head_off", -1);
        auto* bath = Drained();
        ASSERT_NE(bath, nullptr);
        ASSERT_TRUE(bath->OnZoneClick(bath->FindNode("zone_head"), nullptr));
        Run(leaveAt, 0.02f);
        LeaveScenes();
        // The block is held by the manager, not by the bath, so the test ends it here instead of
        // waiting it out.
        manager_->UnblockInput();
        // Drops the scream that the later leaving times have already let sound, so the check at
        // the end hears only what comes after the bath is gone.
        StandInCalls().clear();
        // Even after the earliest leaving, at 1.0 s, this reaches 5.0 s from the click, past the
        // last step of the timetable.
        Run(4.0f, 0.02f);
        EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
        EXPECT_EQ(SceneFlag("Bath", "m_head_off"), 1) << "the scare stays seen";
        bath = Go<qhAdvCh1_Bath>("Bath");
        ASSERT_NE(bath, nullptr);
        EXPECT_FALSE(Visible(bath, "zone_head"));
        EXPECT_FALSE(Visible(bath, "bg_doll_head"));
        EXPECT_FALSE(Visible(bath, "bg_White_screen"));
        EXPECT_TRUE(Lines("PlaySoundEffect Scrip1").empty());
    }
}

TEST_F(Bath, TheHandlePickedUpCompletesTheBath) {
    Difficulty(1);
    auto* bath = Drained();
    ASSERT_NE(bath, nullptr);
    ASSERT_TRUE(Visible(bath, "item_ch1_Handle"));
    ClickZone(bath, "item_ch1_Handle");
    Run(1.0f, 0.02f);
    // This is the flag that takes the highlight off the bathroom's way to the bath.
    EXPECT_EQ(GetGlobalFlag("ch1_bath_complete"), 1);
    EXPECT_TRUE(Has("ch1_Handle"));
    EXPECT_FALSE(Visible(bath, "item_ch1_Handle"));
    EXPECT_FALSE(bath->IsHeadOff()) << "the handle is no scare";
}

}  // namespace
}  // namespace ch1test
