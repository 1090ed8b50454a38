// The manor's gate (scenes.ch2.Gate.*): the first visit's text and track, the
// car search's way shining until the search is done, the car's hint, and the
// flashback that only the first walk up to the manor plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/ch2/Gate.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Enters the gate through Go and reads back what the entry and the clicks left: shown text, music
// requests, visible nodes, highlights and flags. A second Go in the same test stands for a later
// visit, so whatever must outlast the first visit has to come from flags and not from the scene
// object. The walk to the manor is followed further, through the movie and its pending command,
// into the front.
class Gate : public Ch2Test {};

TEST_F(Gate, OnlyTheFirstVisitShowsTheStartTextAndForcesTheTrack) {
    Difficulty(1);
    // Reading the music requests also empties them. This call drops what came before, so the two
    // checks below each see one entry's requests.
    MusicAsked();
    auto* gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetShownText(), "$ID_CH2_Start");
    EXPECT_FALSE(MusicAsked().empty());
    EXPECT_EQ(gate->GetStage(), 0);
    EXPECT_EQ(GetGlobalFlag("ch2_CarHO1_unloked"), 1);

    // The flags are kept between the two entries; the empty text and the missing music request
    // both follow from that.
    gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetShownText(), "");
    EXPECT_TRUE(MusicAsked().empty());
    EXPECT_EQ(gate->GetStage(), 0);
}

TEST_F(Gate, TheCarSearchsWayShinesStronglyUntilTheSearchIsDoneThenGoes) {
    const struct {
        int32_t finished;
        int32_t difficulty;
        // Both -1 and 0 count as a search not yet done; 1 takes the way away. The second row
        // differs from the first in difficulty alone and expects the same strong, forced
        // highlight.
        bool way;
    } cases[] = {{-1, 1, true}, {-1, 2, true}, {0, 1, true}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.finished) + " " + std::to_string(c.difficulty));
        Difficulty(c.difficulty);
        SetGlobalFlag("ch2_CarHO1_finished", c.finished);
        auto* gate = Go<qhAdvCh2_Gate>("Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(Visible(gate, "zone_goto_CarHO"), c.way);
        HighlightRecord* way = HighlightOf(gate, "zone_goto_CarHO");
        if (c.way) {
            ASSERT_NE(way, nullptr);
            EXPECT_EQ(way->priority, 1) << "strong";
            EXPECT_TRUE(way->forced) << "shown in Nightmare too";
            EXPECT_TRUE(way->shown);
        } else {
            // No highlight record may remain for the hidden way, not even one that is switched
            // off.
            EXPECT_EQ(way, nullptr);
        }
    }
}

TEST_F(Gate, TheCarOpensOnceWithItsHintAndGivesNothing) {
    Difficulty(1);
    auto* gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    Run(5.0f, 0.05f);  // past the start text
    EXPECT_TRUE(Visible(gate, "bg_CarClosed"));
    EXPECT_FALSE(Visible(gate, "bg_CarOpened"));
    // The click returns false although it opens the car, shows the hint and sets the flag, so the
    // return value does not tell whether anything happened.
    EXPECT_FALSE(gate->OnZoneClick(gate->FindNode("zone_car"), nullptr)) << "the row answers as the base does";
    EXPECT_EQ(gate->GetShownText(), "$ID_CH2_Gate_Car_0");
    EXPECT_TRUE(Visible(gate, "bg_CarOpened"));
    EXPECT_EQ(SceneFlag("Gate", "m_car_opened"), 1);
    EXPECT_FALSE(Has("fonarik")) << "the flashlight is the car search's";

    gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(Visible(gate, "bg_CarOpened"));
    EXPECT_FALSE(Visible(gate, "bg_CarClosed"));
    Run(5.0f, 0.05f);
    gate->OnZoneClick(gate->FindNode("zone_car"), nullptr);
    // Rules out a second car hint alone; which text may stand there instead is left open.
    EXPECT_NE(gate->GetShownText(), "$ID_CH2_Gate_Car_1") << "an open car says nothing more";
    EXPECT_FALSE(Has("fonarik"));
}

TEST_F(Gate, TheFirstWalkUpPlaysTheFlashbackThenTheFrontAndLaterWalksGoStraightThere) {
    Difficulty(1);
    auto* gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->OnZoneClick(gate->FindNode("zone_goto_ManorFront"), nullptr));
    // Both flags are set by the click itself, before any frame runs and before the movie opens.
    EXPECT_EQ(SceneFlag("Gate", "m_bfirst_time"), 1);
    EXPECT_EQ(GetGlobalFlag("ch2_resume_music"), 1);
    Run(0.5f, 0.02f);  // the fade into the movie
    PaneObject* movie = Open("Main_Flashback");
    ASSERT_NE(movie, nullptr);
    // The way to the front is parked here while the movie plays; the assertion guards the reads
    // below.
    const GameCommand* then = manager_->GetPendingAfterMovie();
    ASSERT_NE(then, nullptr);
    EXPECT_EQ(then->name + " " + then->argument + " " + std::to_string(then->chapter), "StartAdventure ManorFront 2");
    EXPECT_EQ(then->kind, GameCommand::KIND_FADE);
    EXPECT_FLOAT_EQ(then->duration, 0.3f);

    // Ends the movie by hand instead of playing it out, which sends off the parked command.
    manager_->RunAfterMovie(movie);
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "ManorFront");
    EXPECT_EQ(GetGlobalFlag("ch2_resume_music"), 0) << "the front took the track back";

    gate = Go<qhAdvCh2_Gate>("Gate");
    ASSERT_NE(gate, nullptr);
    // With m_bfirst_time already 1 the same click opens no movie and parks no command.
    ASSERT_TRUE(gate->OnZoneClick(gate->FindNode("zone_goto_ManorFront"), nullptr));
    EXPECT_EQ(Open("Main_Flashback"), nullptr);
    EXPECT_EQ(manager_->GetPendingAfterMovie(), nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "ManorFront");
}

}  // namespace
}  // namespace ch2test
