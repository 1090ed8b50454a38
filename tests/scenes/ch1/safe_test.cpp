// Chapter 1's office and safe (scenes.ch1.*): the office's clock, paper and
// handle; the safe's digit table, its fresh dials, the handle for the lower
// dial, the dials turning and the check waiting for both; the safe's niche
// ending the chapter, or not when it is left first; and the ambience of the
// bathroom, the bath, the office and the safe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Office.h"
#include "scenes/ch1/Seif1.h"
#include "scenes/ch1/SeifFront.h"
#include "tests/scenes/SafeDials.h"
#include "tests/scenes/ch1/Ch1Fixture.h"

namespace ch1test {
namespace {

// Adds nothing to Ch1Test; the separate fixture types only give each scene's tests their own suite
// name.
class Office : public Ch1Test {};
class Seif1 : public Ch1Test {};

// Tests of the dials start either through Safe, which writes every flag the scene's state rests
// on, or through Go, which enters with whatever the flags already hold. The second way is needed
// wherever stored dial angles are themselves under test.
class SeifFront : public Ch1Test {
protected:
    // The base data must be loaded first, or it could replace the stage set here. A test that
    // wants the first visit's text sets the stage back to -1 itself.
    void LoadData() override {
        Ch1Test::LoadData();
        // Past the first visit's text, unless a test asks for it.
        SetFlagOf("SeifFront", "$m_stage", 0);
    }
    // The safe with its digits, its dials' stored targets (-1: none) and
    // the handle on or not, entered as the scene factory enters it.
    qhAdvCh1_SeifFront* Safe(int32_t number1, int32_t number2, int32_t angle0, int32_t angle1, bool handle) {
        // The open scene goes before any flag is written, so that nothing it stores on closing can
        // replace the values set below.
        LeaveScenes();
        SetGlobalFlag("ch1_Seif_number1", number1);
        SetGlobalFlag("ch1_Seif_number2", number2);
        // The flag holds -1, not 0, for a handle that is not on, the same value the other tests
        // use for unset flags.
        SetGlobalFlag("ch1_handle_on", handle ? 1 : -1);
        SetFlagOf("SeifFront", "m_angle_0", angle0);
        SetFlagOf("SeifFront", "m_angle_1", angle1);
        // The cast gives null when the factory makes no scene or one of another type, so callers
        // check the pointer before using it.
        return dynamic_cast<qhAdvCh1_SeifFront*>(manager_->CreateScene("SeifFront", 1, "", -1));
    }
};

TEST_F(Office, TheClockTheTornPaperAndTheHandleOnTheSafe) {
    // The two flags are independent: the paper's highlight depends only on the paper flag and the
    // valve only on the handle flag, so all four combinations are tried.
    const struct {
        int32_t paper, handle;
        bool paperShines, valve;
    } cases[] = {
        {-1, -1, true, false},
        {1, -1, false, false},
        {-1, 1, true, true},
        {1, 1, false, true},
    };
    // Difficulty 2 is Nightmare, which hides ordinary highlights. That is what separates the
    // paper's forced highlight from the safe's, whose record exists but is not shown.
    Difficulty(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.paper) + " " + std::to_string(c.handle));
        SetGlobalFlag("ch1_PaperCracked_complete", c.paper);
        SetGlobalFlag("ch1_handle_on", c.handle);
        LeaveScenes();
        auto* office = dynamic_cast<qhAdvCh1_Office*>(manager_->CreateScene("Office", 1, "", -1));
        ASSERT_NE(office, nullptr);
        EXPECT_EQ(Visible(office, "bg_valve1"), c.valve);
        const HighlightRecord* paper = HighlightOf(office, "zone_gomg_PaperCracked");
        // Stops the test on a mismatch, so the block below looks at the record only in the cases
        // that expect one.
        ASSERT_EQ(paper != nullptr, c.paperShines);
        if (paper) {
            EXPECT_TRUE(paper->forced);
            EXPECT_TRUE(paper->shown) << "in Nightmare too";
            EXPECT_EQ(paper->priority, 2);
        }
        const HighlightRecord* safe = HighlightOf(office, "zone_goto_Seif1");
        ASSERT_NE(safe, nullptr);
        EXPECT_FALSE(safe->shown) << "not forced: hidden in Nightmare";
        // The zone is clicked directly with no held item. True means the office handled the click
        // itself, and the scene check below shows that the clock only gives a text and leads
        // nowhere.
        EXPECT_TRUE(office->OnZoneClick(office->FindNode("zone_clock"), nullptr));
        EXPECT_EQ(office->GetShownText(), "$ID_CH1_OFFICE_CLOCK");
        EXPECT_EQ(CurrentScene(), "Office");
    }
}

// Nine digits at 40 degrees each fill a turn. The digit is (angle / 40 + 7) % 9 + 1: 80 degrees is
// 2 clicks, 9 % 9 + 1 = 1, and 0 degrees is 7 + 1 = 8.
TEST_F(SeifFront, TheDigitADialShowsAtEachAngle) {
    // Counting clicks of 40 degrees from 0: 8, 9, 1, 2 ... 7, then 8 again.
    const int32_t byClick[] = {8, 9, 1, 2, 3, 4, 5, 6, 7};
    // Thirty clicks reach 1160 degrees, more than three turns, so angles beyond 360 are shown to
    // wrap as well.
    for (int32_t click = 0; click < 30; ++click) {
        SCOPED_TRACE(click);
        EXPECT_EQ(qhAdvCh1_SeifFront::Digit(click * 40), byClick[click % 9]);
    }
    const std::pair<int32_t, int32_t> named[] = {{0, 8}, {40, 9}, {80, 1}, {320, 7}, {360, 8}};
    for (const auto& [angle, digit] : named) EXPECT_EQ(qhAdvCh1_SeifFront::Digit(angle), digit) << angle;
}

// Both angles are stored as -1, which makes the scene draw a start for each dial. Many seeds are
// needed because a single draw could miss the safe's digit by luck.
TEST_F(SeifFront, AFreshSafeNeverShowsItsOwnDigits) {
    Difficulty(1);
    int32_t showsTheOthers = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        const int32_t number1 = static_cast<int32_t>(seed % 9) + 1;
        // The offset from number1 grows by one every nine seeds, so the digits pair up in varied
        // ways: seed 1 gives 2 and 3, seed 9 gives 1 and 3. For seeds 72 to 80 and 153 to 161 the
        // two digits are equal, and those seeds cannot raise the count below.
        const int32_t number2 = static_cast<int32_t>((seed / 9 + 1 + seed) % 9) + 1;
        // The generator is seeded before the scene is made, since the starts are drawn while it is
        // being created.
        platform::Srand(seed);
        auto* safe = Safe(number1, number2, -1, -1, true);
        ASSERT_NE(safe, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t angle = safe->GetAngle(i);
            EXPECT_EQ(angle % 40, 0);
            EXPECT_GE(angle, 0);
            // The bound is 400 and not 360: a start of 360 is allowed and shows 8, just as 0 does.
            EXPECT_LT(angle, 400);
            EXPECT_NE(qhAdvCh1_SeifFront::Digit(angle), i == 0 ? number1 : number2);
            EXPECT_FALSE(safe->IsTurning(i));
        }
        EXPECT_NEAR(Rotation(safe, "bg_TopRuchka"), Radians(safe->GetAngle(0)), 1e-5f);
        // The ring of numbers turns against the handle by the same angle, hence the minus sign.
        EXPECT_NEAR(Rotation(safe, "bg_TopNumbers"), -Radians(safe->GetAngle(0)), 1e-5f);
        EXPECT_NEAR(Rotation(safe, "bg_BottomRuchka"), Radians(safe->GetAngle(1)), 1e-5f);
        EXPECT_NEAR(Rotation(safe, "bg_BottomNumbers"), -Radians(safe->GetAngle(1)), 1e-5f);
        // Each dial avoids only its own digit. With digits 2 and 3, the top dial may start on 3
        // and the lower one on 2.
        if (qhAdvCh1_SeifFront::Digit(safe->GetAngle(0)) == number2 ||
            qhAdvCh1_SeifFront::Digit(safe->GetAngle(1)) == number1)
            ++showsTheOthers;
        // The drawn start is kept at once, as a turn's target is.
        EXPECT_EQ(SceneFlag("SeifFront", "m_angle_0"), safe->GetAngle(0));
        EXPECT_EQ(SceneFlag("SeifFront", "m_angle_1"), safe->GetAngle(1));
    }
    // Checked over all seeds together, as no single seed has to produce such a start. A count of
    // zero would mean the draw excludes both digits from both dials.
    EXPECT_GT(showsTheOthers, 0) << "the other dial's digit may show";
}

// A dial the player left alone (the lower one, without its handle) or
// turned shows the same digit on the next visit, however the generator
// runs meanwhile.
TEST_F(SeifFront, EveryDialShowsOnTheNextVisitWhatItShowedWhenLeft) {
    Difficulty(1);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        auto* safe = Safe(2, 5, -1, -1, false);
        ASSERT_NE(safe, nullptr);
        EXPECT_TRUE(Click(safe, "zone_up"));
        // One click is 40 degrees, about 0.33 s of turning, so a second is ample for the top dial
        // to come to rest.
        Run(1.0f, 0.02f);
        ASSERT_FALSE(safe->IsTurning(0));
        // Digits are compared rather than angles, because the same position may come back a whole
        // turn apart.
        const int32_t left[2] = {qhAdvCh1_SeifFront::Digit(safe->GetAngle(0)),
                                 qhAdvCh1_SeifFront::Digit(safe->GetAngle(1))};
        const float lower = Rotation(safe, "bg_BottomNumbers");
        LeaveScenes();
        // A different seed puts the generator elsewhere, so a dial that was drawn afresh instead
        // of restored would show another digit for at least some of the seeds.
        platform::Srand(seed * 7919u + 3u);
        // Safe would write -1 over the stored angles and cause a new draw, so the second visit has
        // to go through Go.
        auto* again = Go<qhAdvCh1_SeifFront>("SeifFront");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(qhAdvCh1_SeifFront::Digit(again->GetAngle(0)), left[0]);
        EXPECT_EQ(qhAdvCh1_SeifFront::Digit(again->GetAngle(1)), left[1]) << "the dial left alone";
        // The same ring position, a whole turn apart or not.
        EXPECT_NEAR(std::remainder(Rotation(again, "bg_BottomNumbers") - lower, 2.0 * M_PI), 0.0, 1e-4);
    }
}

TEST_F(SeifFront, TheFirstVisitWithoutThePaperSaysSo) {
    // A paper flag of 0 counts as not having the paper, the same as -1; only 1 keeps the first
    // visit silent.
    const struct {
        int32_t paper;
        const char* text;
    } cases[] = {{-1, "$ID_CH1_Safe_First"}, {0, "$ID_CH1_Safe_First"}, {1, ""}};
    Difficulty(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        SetGlobalFlag("ch1_PaperCracked_complete", c.paper);
        // (A scene still open would store its stage as it goes.)
        LeaveScenes();
        SetFlagOf("SeifFront", "$m_stage", -1);
        // The stage is set to -1 once, before both visits. The first visit moves it to 0 and the
        // second finds it there, so the text appears once at most.
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit);
            auto* safe = Safe(2, 5, 0, 0, false);
            ASSERT_NE(safe, nullptr);
            EXPECT_EQ(safe->GetShownText(), visit == 0 ? c.text : "");
            EXPECT_EQ(safe->GetStage(), 0);
        }
    }
}

TEST_F(SeifFront, TheLowerDialAsksForTheHandle) {
    Difficulty(1);
    auto* safe = Safe(2, 5, 0, 40, false);
    ASSERT_NE(safe, nullptr);
    // Without the handle these three parts are hidden, but the ring of numbers stays, so the lower
    // dial's digit can still be read.
    for (const char* name : {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"})
        EXPECT_FALSE(Visible(safe, name)) << name;
    EXPECT_TRUE(Visible(safe, "bg_BottomNumbers"));
    // Three hints take turns; the fourth click is there to show that the first one comes round
    // again.
    for (const char* hint : {"$ID_CH1_SAFE_HANDLE_0", "$ID_CH1_SAFE_HANDLE_1", "$ID_CH1_SAFE_HANDLE_2",
                             "$ID_CH1_SAFE_HANDLE_0"}) {
        SCOPED_TRACE(hint);
        EXPECT_TRUE(Click(safe, "zone_down"));
        EXPECT_EQ(safe->GetShownText(), hint);
        safe->CloseTutorialText();
        Run(0.5f, 0.05f);
    }
    // Clicking without the handle leaves a record with a count of 0, an item known to be needed
    // but not owned. A missing record and an empty one are therefore different states.
    const qhInventory::Record* needed = Inv()->FindRecord("ch1_Seif");
    ASSERT_NE(needed, nullptr) << "its silhouette is on the bar";
    EXPECT_EQ(needed->count, 0);
    // Four clicks would have added 160 degrees; the target still being 40 shows that a refused
    // click does not count towards a later turn.
    EXPECT_EQ(safe->GetAngle(1), 40);
    EXPECT_FALSE(safe->IsTurning(1));
    // The top dial turns without it.
    EXPECT_TRUE(Click(safe, "zone_up"));
    EXPECT_TRUE(safe->IsTurning(0));
}

TEST_F(SeifFront, TheHandleGoesOnTheLowerDial) {
    Difficulty(1);
    auto* safe = Go<qhAdvCh1_SeifFront>("SeifFront");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(Clue(4), 1) << "learned on entering";
    TransformNode* handle = HoldFromBar(safe, "ch1_Seif");
    ASSERT_NE(handle, nullptr);
    // Emptied so that the sound counted below can only come from placing the handle.
    StandInCalls().clear();
    // The handle is passed as the held item, which is what sets this apart from the plain clicks
    // that only bring up a hint.
    ASSERT_TRUE(safe->OnZoneClick(safe->FindNode("zone_down"), handle));
    EXPECT_TRUE(safe->IsHandleOn());
    // The scene's own state and the global flag must change together: the office and the niche
    // read the flag to show their valves.
    EXPECT_EQ(GetGlobalFlag("ch1_handle_on"), 1);
    EXPECT_EQ(safe->GetHeldItem(), nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect ch1_set_handle2").size(), 1u);
    // Halfway through the 0.2 s fade the alpha is near 0x80, well under the limit of 0xE0. The
    // next run brings the time to 0.24 s, past the end.
    Run(0.1f, 0.02f);
    for (const char* name : {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Visible(safe, name));
        EXPECT_LT(Alpha(safe, name), 0xE0u) << "fading in over 0.2 s";
    }
    Run(0.14f, 0.02f);
    for (const char* name : {"bg_BottomMultiply", "bg_BottomRuchka", "bg_BottomShadow"})
        EXPECT_EQ(Alpha(safe, name), 0xFFu) << name;
    // The hand is empty at once, but the item's absence from the inventory is checked only after
    // this further second.
    Run(1.0f, 0.05f);
    EXPECT_FALSE(Has("ch1_Seif")) << "used up";
    // Now the lower dial turns.
    EXPECT_TRUE(Click(safe, "zone_down"));
    EXPECT_TRUE(safe->IsTurning(1));
}

TEST_F(SeifFront, QuickClicksMakeOneTurnThatLoopsItsSoundUntilBothRest) {
    Difficulty(1);
    auto* safe = Safe(2, 5, 0, 0, true);
    ASSERT_NE(safe, nullptr);
    StandInCalls().clear();
    // All three clicks land before any time passes, so they add up to one target, 3 * 40 = 120
    // degrees, rather than three turns in a row.
    for (int click = 0; click < 3; ++click) EXPECT_TRUE(Click(safe, "zone_up"));
    EXPECT_EQ(safe->GetAngle(0), 120);
    EXPECT_EQ(SceneFlag("SeifFront", "m_angle_0"), 120) << "stored at once";
    EXPECT_EQ(Lines("PlaySoundEffect ch1_turn").size(), 1u) << "one loop for the clicks";
    EXPECT_TRUE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "dial turning");
    // 120 degrees at 2.147 radians a second: 0.975 s.
    Run(0.5f, 0.02f);
    // GetAngle gives the target at once, while GetShownAngle follows over time: 0.5 * 2.147 is
    // about 1.07 radians, or 61 degrees. One 0.02 s step moves the dial 0.043, so the tolerance of
    // 0.03 catches a step too many or too few.
    EXPECT_NEAR(safe->GetShownAngle(0), 0.5f * 2.147f, 0.03f);
    EXPECT_NEAR(Rotation(safe, "bg_TopRuchka"), safe->GetShownAngle(0), 1e-5f);
    EXPECT_NEAR(Rotation(safe, "bg_TopNumbers"), -safe->GetShownAngle(0), 1e-5f);
    // The lower dial, clicked at 0.8 s, turns 40 degrees until 1.125 s: the
    // loop goes on until it rests too.
    Run(0.3f, 0.02f);
    EXPECT_TRUE(Click(safe, "zone_down"));
    // The earlier sound is no longer in the trace, so zero means that the second dial joined the
    // running loop without starting another.
    EXPECT_EQ(Lines("PlaySoundEffect ch1_turn").size(), 0u);
    // This brings the time to 0.96 s, just short of the top dial's 0.975 s; the next run, to 1.0
    // s, passes it.
    Run(0.16f, 0.02f);
    EXPECT_TRUE(safe->IsTurning(0));
    Run(0.04f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(0));
    // The last step would carry the dial past 120 degrees, so it has to stop exactly on the target
    // for the digit and the drawing to agree.
    EXPECT_FLOAT_EQ(safe->GetShownAngle(0), Radians(120));
    EXPECT_TRUE(safe->IsTurning(1));
    EXPECT_TRUE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "dial turning");
    // At 1.14 s the lower dial has passed its 1.125 s as well, and only now do the loop and the
    // pending work end.
    Run(0.14f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(1));
    EXPECT_FALSE(Looping(safe, "ch1_turn"));
    EXPECT_EQ(safe->PendingWork(), "");
    EXPECT_EQ(safe->GetAngle(1), 40);
    EXPECT_FALSE(safe->IsOpened()) << "the top shows its 2, the lower dial a 9 for 5";
    // One matching digit is not enough, even with both dials at rest, so the flag keeps its unset
    // value.
    EXPECT_EQ(GetGlobalFlag("ch1_seif_open"), -1);
    EXPECT_EQ(CurrentScene(), "SeifFront");
}

TEST_F(SeifFront, TheSafeOpensOnlyOnceBothDialsRestOnTheDigits) {
    Difficulty(1);
    // Top 80 (1) goes to 120 (2), the lower dial 200 (4) to 240 (5).
    auto* safe = Safe(2, 5, 80, 200, true);
    ASSERT_NE(safe, nullptr);
    StandInCalls().clear();
    EXPECT_TRUE(Click(safe, "zone_up"));
    Run(0.2f, 0.02f);
    // Clicked 0.2 s after the top dial, the lower one rests at about 0.53 s. The checks at 0.4 s
    // and 0.6 s fall on either side of that.
    EXPECT_TRUE(Click(safe, "zone_down"));
    // The top dial rests on its digit at about 0.33 s, the lower still turns.
    Run(0.2f, 0.02f);
    EXPECT_FALSE(safe->IsTurning(0));
    EXPECT_TRUE(safe->IsTurning(1));
    // The lower dial's target is already the right digit, so a check of targets alone would open
    // the safe here. The opening has to wait for the turning to finish.
    EXPECT_FALSE(safe->IsOpened());
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    Run(0.2f, 0.02f);
    EXPECT_TRUE(safe->IsOpened());
    EXPECT_EQ(GetGlobalFlag("ch1_seif_open"), 1);
    EXPECT_EQ(Lines("PlaySoundEffect ch1_open_seif").size(), 1u);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Seif1");
    // Clicks after the opening go to the base.
    EXPECT_FALSE(Click(safe, "zone_up"));
    EXPECT_FALSE(Click(safe, "zone_down"));
    EXPECT_EQ(safe->GetAngle(0), 120);
    EXPECT_EQ(safe->GetAngle(1), 240);
    Run(0.8f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Seif1");
    // The dials keep their places.
    LeaveScenes();
    // Set back by hand so that the dials are looked at on a safe that counts as shut. Go then
    // reads the angles the scene stored, which Safe would have overwritten.
    SetGlobalFlag("ch1_seif_open", -1);
    auto* again = Go<qhAdvCh1_SeifFront>("SeifFront");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAngle(0), 120);
    EXPECT_EQ(again->GetAngle(1), 240);
    EXPECT_NEAR(Rotation(again, "bg_BottomRuchka"), Radians(240), 1e-5f);
}

// A stored angle at the int's end (a damaged player file) is taken within
// one turn (tests/scenes/SafeDials.h): here turning the top dial.
TEST_F(SeifFront, AStoredAngleIsTakenWithinATurn) {
    Difficulty(1);
    // Shared by the callbacks below: the first one enters the safe and keeps the pointer here, and
    // the second reads the digit from it, so entering has to come first.
    qhAdvCh1_SeifFront* safe = nullptr;
    scenetest::ExpectStoredAnglesTakenWithinATurn({
        [&](int32_t stored) { return safe = Safe(2, 5, stored, stored, true); },
        [&](int32_t dial) { return qhAdvCh1_SeifFront::Digit(safe->GetAngle(dial)); },
        [&](qhAdventure* scene) {
            EXPECT_TRUE(Click(scene, "zone_up"));
            // Half a second covers the single 40 degree turn of about 0.33 s, so the dial is at
            // rest when the stored flag is read back.
            Run(0.5f, 0.02f);
        },
        [&] { return SceneFlag("SeifFront", "m_angle_0"); },
    });
}

TEST_F(Seif1, TheSecondValveShowsWithTheHandle) {
    // Only a value above 0 counts as the handle being on, so 0 must hide the valve just as -1
    // does.
    for (const int32_t handle : {-1, 0, 1}) {
        SCOPED_TRACE(handle);
        SetGlobalFlag("ch1_handle_on", handle);
        LeaveScenes();
        auto* niche = dynamic_cast<qhAdvCh1_Seif1*>(manager_->CreateScene("Seif1", 1, "", -1));
        ASSERT_NE(niche, nullptr);
        EXPECT_EQ(Visible(niche, "valveB"), handle > 0);
        EXPECT_FALSE(niche->IsSafeOpen());
        EXPECT_FALSE(niche->IsInputLocked());
        // Longer than the second or so after which an open safe starts the ending, so the missing
        // fade shows that a shut safe never schedules it.
        Run(1.2f, 0.05f);
        EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    }
}

TEST_F(Seif1, TheOpenSafeEndsTheChapter) {
    SetGlobalFlag("ch1_handle_on", 1);
    SetGlobalFlag("ch1_seif_open", 1);
    const std::string before = qhUnique::Current()->GetLocationScene();
    // The location must start somewhere other than "Hall", or the later check for "Hall" would
    // pass without any change.
    ASSERT_NE(before, "Hall");
    auto* niche = dynamic_cast<qhAdvCh1_Seif1*>(manager_->CreateScene("Seif1", 1, "", -1));
    ASSERT_NE(niche, nullptr);
    EXPECT_TRUE(niche->IsSafeOpen());
    EXPECT_TRUE(niche->IsInputLocked());
    EXPECT_FLOAT_EQ(niche->GetUnlockCountdown(), 1.5f);
    // Halfway through the fade the alpha should be near 0x80; the limits 0x60 and 0xA0 leave room
    // for the size of the time steps.
    Run(0.5f, 0.02f);
    for (const char* name : {"bg_safeclosed", "valveA", "valveB"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(Alpha(niche, name), 0x60u) << "fading over 1.0 s";
        EXPECT_LT(Alpha(niche, name), 0xA0u);
    }
    // Time reaches 0.96 s here and 1.02 s after the next run, which pins the ending to the
    // one-second mark. The movie and the new location must both appear in that gap, neither of
    // them sooner.
    Run(0.46f, 0.02f);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), before) << "not yet";
    Run(0.06f, 0.02f);
    const GameCommand* movie = manager_->GetFadeCommand();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->name, "StartMovie");
    EXPECT_EQ(movie->argument, "Main_Photos of QH");
    EXPECT_EQ(movie->second, "skip");
    // The location moves on as the movie is asked for, not once it is over, so it already names
    // chapter 5's scene while the movie is still to come.
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Hall");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 5);
    for (const char* name : {"bg_safeclosed", "valveA", "valveB"}) EXPECT_EQ(Alpha(niche, name), 0u) << name;
    EXPECT_TRUE(niche->IsInputLocked());
    Run(0.6f, 0.02f);
    // The story order goes on to "Main_P1" and chapter 5's "Hall".
    ASSERT_NE(Open("Main_Photos of QH"), nullptr);
    // Runs what follows the movie directly, without playing it through, to see where the story
    // goes next.
    manager_->RunAfterMovie(Open("Main_Photos of QH"));
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Main_P1");
}

TEST_F(Seif1, ANicheLeftBeforeTheEndKeepsTheOpenSafeForTheNextEntry) {
    SetGlobalFlag("ch1_seif_open", 1);
    const std::string before = qhUnique::Current()->GetLocationScene();
    ASSERT_NE(manager_->CreateScene("Seif1", 1, "", -1), nullptr);
    // Leaving at 0.8 s falls before the ending is due at about 1.0 s. The further second after
    // leaving goes well past that point, so a delayed call that outlived its scene would show up.
    Run(0.8f, 0.02f);
    LeaveScenes();
    Run(1.0f, 0.02f);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), before);
    // The open safe is not used up by an unfinished visit. The chapter can therefore still be
    // ended by coming back, which starts the full wait again.
    EXPECT_EQ(GetGlobalFlag("ch1_seif_open"), 1);
    // The next entry ends the chapter.
    ASSERT_NE(manager_->CreateScene("Seif1", 1, "", -1), nullptr);
    Run(1.02f, 0.02f);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Main_Photos of QH");
}

class Ambience : public Ch1Test {};

TEST_F(Ambience, OfTheBathroomTheBathTheOfficeAndTheSafe) {
    using Loops = std::vector<std::pair<std::string, float>>;  // name, volume
    struct Every {
        std::string name;
        float interval, volume;
    };
    // Thunder is 0.1 louder than lightning in the same scene: 0.4 gives 0.5, and 0.3 gives 0.4.
    const auto storm = [](float v) {
        return std::vector<Every>{{"lighting1", 60.0f, v},        {"lighting2", 30.0f, v},
                                  {"lighting3", 30.0f, v},        {"thunder1", 10.0f, v + 0.1f},
                                  {"thunder2", 10.0f, v + 0.1f}, {"thunder3", 30.0f, v + 0.1f}};
    };
    const std::vector<Every> bathroom{{"bgr_voice", 60.0f, 0.5f}, {"bgr_kids", 60.0f, 0.3f},
                                      {"bgr_ScratchFloor", 60.0f, -1.0f}};
    const std::vector<Every> rooms{{"bgr_rustle", 30.0f, 0.7f}, {"bgr_kids", 60.0f, 0.3f},
                                   {"bgr_ScratchFloor", 30.0f, -1.0f}};
    const struct {
        const char* scene;
        Loops loops;
        std::vector<Every> every;
        float storm;
    } cases[] = {
        {"Bathroom", {{"rain_wind", 0.5f}, {"bgr_water_kap kap", -1.0f}}, bathroom, 0.4f},
        {"Bath", {{"rain_wind", 0.5f}, {"bgr_water_kap kap", -1.0f}}, bathroom, 0.4f},
        {"Office", {{"rain_wind", 0.5f}}, rooms, 0.4f},
        {"SeifFront", {{"rain_wind", 0.3f}}, rooms, 0.3f},
        {"Seif1", {{"rain_wind", 0.3f}}, rooms, 0.3f},
    };
    Difficulty(1);
    // This suite does not have the SeifFront fixture's data step, so the stage is put past the
    // first visit here.
    SetFlagOf("SeifFront", "$m_stage", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        LeaveScenes();
        // Emptied after the old scene has gone and before the new one is made, so the trace holds
        // only what entering starts.
        StandInCalls().clear();
        auto* scene = dynamic_cast<qhAdventure*>(manager_->CreateScene(c.scene, 1, "", -1));
        ASSERT_NE(scene, nullptr);
        // Fetched once and kept, because every loop sound below is searched for in the same list.
        const std::vector<std::string> played = Lines("PlaySoundEffect ");
        const auto& loops = scene->GetLoopSounds();
        // A size mismatch has to stop the test here, since the expected list is indexed alongside
        // the real one.
        ASSERT_EQ(loops.size(), c.loops.size());
        for (size_t i = 0; i < loops.size(); ++i) {
            EXPECT_EQ(loops[i].name, c.loops[i].first);
            // The trace gives the volume asked for with three decimals.
            char volume[32];
            // The spaces on both sides end the name and the number, so "rain_wind 0.500 " cannot
            // match a longer name or another volume. A volume of -1 is expected in the trace
            // unchanged, as -1.000.
            std::snprintf(volume, sizeof volume, " %.3f ", static_cast<double>(c.loops[i].second));
            const std::string line = "PlaySoundEffect " + c.loops[i].first + volume;
            size_t count = 0;
            // Searching backwards from position 0 can only match at the start, so this counts the
            // lines that begin with the expected text.
            for (const std::string& p : played) count += p.rfind(line, 0) == 0 ? 1 : 0;
            EXPECT_EQ(count, 1u) << line;
        }
        std::vector<Every> expected = c.every;
        // Order matters, as the lists are compared by index: the scene's own sounds come first,
        // then the six of the storm.
        for (const auto& s : storm(c.storm)) expected.push_back(s);
        const auto& got = scene->GetAmbientSounds();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(got[i].name, expected[i].name);
            // Each interval is spread by a fifth either way: 60 s becomes 48 to 72, and 10 s
            // becomes 8 to 12.
            EXPECT_NEAR(got[i].minInterval, 0.8f * expected[i].interval, 1e-4f);
            EXPECT_NEAR(got[i].maxInterval, 1.2f * expected[i].interval, 1e-4f);
            EXPECT_NEAR(got[i].volume, expected[i].volume, 1e-5f);
            EXPECT_FALSE(got[i].playOnce);
        }
    }
}

}  // namespace
}  // namespace ch1test
