// The level base's texts, popup, update and pause cursor (game.level.*).
#include <gtest/gtest.h>

#include "game/SceneFactory.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {

// Runs a bare level on a HUD panel through the game's frames and checks how it counts hint texts,
// times and fades its popup, takes presses and behaves under pause. NewProbe sets the level up;
// the tests then show texts, move and press the mouse or pause, let time pass, and read the popup,
// its countdown and the update's last answer. The function here and the row below it register the
// kit scene under its name and chapter.
qhAdventure* MakeKit() { return new KitScene(); }
SceneRegistration kitRow("Kit", 1, &MakeKit);

// A level on the "KitHud" panel (its owner) that keeps its update's answer.
class ProbeLevel : public qhLevel {
public:
    bool Update(float dt) override {
        last = qhLevel::Update(dt);
        return last;
    }
    void Start() {
        SetChapter(1);
        SetSceneName("Probe");
    }
    // False after a frame in which the game was paused or the back node took the press. It starts
    // true, so only a frame can turn it false.
    bool last = true;
};

}  // namespace

class level : public KitTest {
protected:
    // The chapter and name are set before the level is added, and the panel comes last because it
    // needs the level as its owner. Tests do not delete the returned pointer.
    ProbeLevel* NewProbe() {
        auto* probe = new ProbeLevel();
        probe->Start();
        app_->AddLevel(probe);
        probe->SetMainPane(Panels()->AddPanel("KitHud", probe));
        return probe;
    }
};

TEST_F(level, HintTextsCountPerPlayerAndWrapOnlyWithCycle) {
    ProbeLevel* probe = NewProbe();
    struct Case {
        const char* id;
        int32_t variants;
        bool cycle;
        std::vector<std::string> shown;  // per call; "" = nothing shown
        int32_t count;                   // the seen count afterwards
    };
    // Each call steps the count from -1, and the count picks the suffix; a single variant has
    // none. With three variants the fourth call reaches 3: cycling wraps it to 0 and shows "_0"
    // again, otherwise nothing is shown and 3 stays. "$ID_NONE" shows nothing, yet its calls still
    // count.
    const Case cases[] = {
        {"$ID_ONE", 1, false, {"$ID_ONE", ""}, 1},
        {"$ID_CYC", 3, true, {"$ID_CYC_0", "$ID_CYC_1", "$ID_CYC_2", "$ID_CYC_0"}, 0},
        {"$ID_CYC", 3, false, {"$ID_CYC_0", "$ID_CYC_1", "$ID_CYC_2", ""}, 3},
        {"$ID_NONE", 2, false, {"", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.cycle ? " cycle" : ""));
        // "$ID_CYC" is used by two cases; without the reset the second would start from the first
        // one's count of 0 and show "_1".
        SetSeenCount(c.id, -1);
        for (const std::string& expected : c.shown) {
            probe->ShowHintText(c.id, c.variants, c.cycle);
            EXPECT_EQ(probe->GetShownText(), expected);
            EXPECT_EQ(probe->GetPopup() != nullptr, !expected.empty());
            // Closed after each call, so that a call expected to show nothing is not judged by the
            // previous popup.
            probe->CloseTutorialText();
        }
        EXPECT_EQ(GetSeenCount(c.id), c.count);
    }
}

TEST_F(level, TheSameTextKeepsThePopupAndAnotherCrossFadesIt) {
    ProbeLevel* probe = NewProbe();
    probe->ShowTutorialText("$ID_ONE");
    PaneObject* popup = probe->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(probe->IsTextAnimating());
    EXPECT_EQ(probe->GetShownText(), "$ID_ONE");
    Run(0.5f);
    EXPECT_FALSE(probe->IsTextAnimating());  // the popup's opening ended
    const float left = probe->GetPopupCountdown();
    EXPECT_NEAR(left, 4.5f, 0.06f);
    probe->ShowTutorialText("$ID_ONE");
    EXPECT_FLOAT_EQ(probe->GetPopupCountdown(), left);
    EXPECT_FALSE(probe->IsTextAnimating());

    probe->ShowTutorialText("$ID_OTHER");
    EXPECT_EQ(probe->GetPopup(), popup);
    EXPECT_TRUE(probe->IsTextAnimating());
    // The old text lives on under this name while it fades out, beside the new "Text"; it is still
    // there after 0.2 s and gone after 0.3 s.
    ASSERT_NE(popup->FindChild<PanelControl>("__del__"), nullptr);
    EXPECT_EQ(probe->GetShownText(), "$ID_OTHER");
    EXPECT_NE(popup->FindChild<PanelControl>("Text"), nullptr);
    Run(0.2f);
    EXPECT_NE(popup->FindChild<PanelControl>("__del__"), nullptr);
    Run(0.1f);
    EXPECT_EQ(popup->FindChild<PanelControl>("__del__"), nullptr);
    EXPECT_FALSE(probe->IsTextAnimating());
    // Another text starts the five seconds afresh: 4.7 is left, where the old countdown would have
    // given about 4.2.
    EXPECT_FLOAT_EQ(probe->GetPopupCountdown(), 5.0f - 0.3f);
}

TEST_F(level, ThePopupClosesFiveSecondsAfterTheLastText) {
    ProbeLevel* probe = NewProbe();
    probe->ShowTutorialText("$ID_ONE");
    Run(4.9f);
    EXPECT_NE(probe->GetPopup(), nullptr);
    Run(0.15f);
    EXPECT_EQ(probe->GetPopup(), nullptr);
    EXPECT_EQ(probe->GetShownText(), "");
    EXPECT_EQ(probe->GetBackNode(), nullptr);
}

TEST_F(level, APressOnBackClosesThePopupAndGoesNoFurther) {
    ProbeLevel* probe = NewProbe();
    probe->ShowTutorialText("$ID_ONE");
    Run(0.5f);
    ASSERT_NE(probe->GetBackNode(), nullptr);
    Trace();
    MoveTo(210, 210);
    Frame();
    // Hovering over the back node does not hold the update up; only the press does.
    EXPECT_TRUE(probe->last);
    Press(true);
    Frame();
    EXPECT_FALSE(probe->last);
    EXPECT_EQ(probe->GetPopup(), nullptr);
    Press(false);
    Frame();
    // A press elsewhere goes on; every press asks for the chapter music.
    MoveTo(10, 10);
    Press(true);
    Frame();
    EXPECT_TRUE(probe->last);
    Press(false);
    Frame();
    // No sound device here: each ask draws a chapter-1 track and none plays.
    int asks = 0;
    for (const std::string& line : StandInCalls())
        if (line.rfind("PlayMusic ", 0) == 0 && line != "PlayMusic null") ++asks;
    StandInCalls().clear();
    // One ask for each of the two presses, so the one that closed the popup asked as well.
    EXPECT_EQ(asks, 2);
}

TEST_F(level, BackDuringAFadeDoesNotBlockTheNextText) {
    ProbeLevel* probe = NewProbe();
    for (const char* when : {"opening", "cross-fade"}) {
        SCOPED_TRACE(when);
        probe->ShowTutorialText("$ID_ONE");
        if (std::string(when) == "cross-fade") {
            // Lets the opening end first, so that the second text starts a cross-fade.
            Run(0.5f);
            probe->ShowTutorialText("$ID_OTHER");
        }
        ASSERT_TRUE(probe->IsTextAnimating());
        Frame();
        MoveTo(210, 210);
        Press(true);
        Frame();
        Press(false);
        Frame();
        EXPECT_EQ(probe->GetPopup(), nullptr);
        probe->ShowTutorialText("$ID_CYC_1");
        EXPECT_EQ(probe->GetShownText(), "$ID_CYC_1");
        EXPECT_NE(probe->GetPopup(), nullptr);
        probe->CloseTutorialText();
        Run(0.5f);
    }
}

TEST_F(level, WhilePausedTheUpdateStopsAndNoCountdownRuns) {
    ProbeLevel* probe = NewProbe();
    probe->LockInputFor(0.2f);
    probe->ShowTutorialText("$ID_ONE");
    SetGlobalPause(true);
    Run(1.0f);
    EXPECT_FALSE(probe->last);
    // A whole second passed, five times the lock's length, and neither countdown moved.
    EXPECT_FLOAT_EQ(probe->GetUnlockCountdown(), 0.2f);
    EXPECT_FLOAT_EQ(probe->GetPopupCountdown(), 5.0f);
    SetGlobalPause(false);
    Run(0.3f);
    EXPECT_TRUE(probe->last);
    EXPECT_FALSE(probe->IsInputLocked());
}

TEST_F(level, ThePauseRemembersTheCursorKindAndAsksForItAgain) {
    NewProbe();
    manager_->SetCursor(7);
    SetGlobalPause(true);
    // Changed during the pause, so the 7 found afterwards can only come from what was remembered
    // when the pause began.
    manager_->SetCursor(0);
    Trace();
    SetGlobalPause(false);
    EXPECT_EQ(Cursor(), 7);
    EXPECT_EQ(manager_->GetRequestedCursor(), 7);
}

}  // namespace kittest
