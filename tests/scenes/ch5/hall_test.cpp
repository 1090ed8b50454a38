// The museum's hall (scenes.ch5.Hall.*): the first visit's track and opening
// dialog, the table search's way shining until the search is done, the
// paints and the diary's clue of paints and brush, the welcome board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/ch5/Hall.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;

// Most tests here skip the opening dialog through EnterAgain, as it hides the highlights and locks
// the input; the first test enters with Go and lets the dialog run.
class Hall : public Ch5Test {
protected:
    // The hall entered after its opening dialog was once started.
    qhAdvCh5_Hall* EnterAgain() {
        SetFlagOf("Hall", "bnot_first", 1);
        return Go<qhAdvCh5_Hall>("Hall");
    }
    // Writes the state straight into the diary, so a test can also put a clue back to 0. The index
    // is not checked here.
    static void SetClue(int32_t n, int32_t state) {
        qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)] = state;
    }
};

TEST_F(Hall, TheFirstVisitForcesTheChaptersTrackAndStartsTheOpeningDialogOnce) {
    Difficulty(1);
    // Called for its side effect: it hands over the tracks asked for so far and forgets them, so
    // the next call reports those of the entry alone.
    MusicAsked();
    auto* hall = Go<qhAdvCh5_Hall>("Hall");
    ASSERT_NE(hall, nullptr);
    const Strings music = MusicAsked();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), "qh_twilight") << "the chapter's first track, whatever the entry drew";
    EXPECT_EQ(hall->GetStage(), 0);
    EXPECT_EQ(hall->GetTutorialNames(), Strings{"dialog_ch5_0"});
    // Already stored while the dialog is still open, so leaving in the middle of it does not bring
    // it back.
    EXPECT_EQ(SceneFlag("Hall", "bnot_first"), 1);
    HighlightRecord* way = HighlightOf(hall, "zone_goto_TableHO");
    ASSERT_NE(way, nullptr);
    EXPECT_FALSE(way->shown) << "hidden while the dialog runs";
    EXPECT_EQ(Clue(0), 0);

    // Ends the dialog by hand. The clue and the highlight wait for this call, and the highlight
    // record found before it must still be the valid one afterwards.
    hall->OnDialogEnd();
    EXPECT_EQ(Clue(0), 1) << "the curator's office, learned";
    EXPECT_TRUE(way->shown);
    Run(0.5f, 0.02f);
    EXPECT_FALSE(hall->IsInputLocked());

    // Every later visit: no dialog, no forced track.
    for (int visit = 1; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        hall = Go<qhAdvCh5_Hall>("Hall");
        ASSERT_NE(hall, nullptr);
        EXPECT_TRUE(hall->GetTutorialNames().empty());
        EXPECT_FALSE(hall->IsInputLocked());
        EXPECT_TRUE(MusicAsked().empty());
        EXPECT_EQ(hall->GetStage(), 0);
    }
}

TEST_F(Hall, TheTablesWayShinesStronglyUntilItsSearchIsDoneThenGoes) {
    const struct {
        bool finished;
        int32_t difficulty;
        bool way, shown;
    } cases[] = {
        {false, 1, true, true},
        {false, 2, true, true},  // forced: "Nightmare" shows it too
        {true, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.finished) + " " + std::to_string(c.difficulty));
        Difficulty(c.difficulty);
        // Put back to -1 in each round, so the 1 found below was written by this entry and not by
        // an earlier one.
        SetGlobalFlag("ch5_TableHO1_unloked", -1);
        SetGlobalFlag("ch5_TableHO1_finished", c.finished ? 1 : -1);
        auto* hall = EnterAgain();
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch5_TableHO1_unloked"), 1) << "set on every entry";
        EXPECT_EQ(Visible(hall, "zone_goto_TableHO"), c.way);
        HighlightRecord* way = HighlightOf(hall, "zone_goto_TableHO");
        ASSERT_EQ(way != nullptr, c.shown);
        if (!way) continue;
        EXPECT_EQ(way->priority, 1) << "strong";
        EXPECT_TRUE(way->forced);
        EXPECT_TRUE(way->follow);
        EXPECT_TRUE(way->shown);
    }
}

// Settling adds 2 to a clue's state: a learned clue goes from 1 to 3, one not yet learned from 0
// to 2. Without the brush the paints leave the state as it was.
TEST_F(Hall, ThePaintsSettleTheirClueOnlyOnceTheBrushIsFound) {
    Difficulty(1);
    const struct {
        bool brush;
        int32_t clueBefore, clueAfter;
    } cases[] = {
        {false, 1, 1},
        {false, 0, 0},
        {true, 1, 3},
        {true, 0, 2},  // settled before the cleaner told of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.brush) + " " + std::to_string(c.clueBefore));
        LeaveScenes();
        // Three traces of the paints are wiped, the scene's, the inventory's and the global one;
        // otherwise the next round would find them already taken and have nothing to click.
        SetFlagOf("Hall", "item_ch5colors", -1);
        Inv()->RemoveByName("ch5colors");
        SetGlobalFlag("ch5_colors_finded", -1);
        SetGlobalFlag("ch5_brush_finded", c.brush ? 1 : -1);
        SetClue(5, c.clueBefore);
        auto* hall = EnterAgain();
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(hall->IsBrushFound(), c.brush);
        EXPECT_FALSE(hall->AreColoursFound());
        EXPECT_EQ(Clue(5), c.clueBefore) << "nothing on entering without the paints";
        ClickZone(hall, "item_ch5colors");
        EXPECT_TRUE(hall->AreColoursFound());
        EXPECT_EQ(GetGlobalFlag("ch5_colors_finded"), 1);
        EXPECT_FALSE(Visible(hall, "item_ch5colors"));
        // Gives the paints time to reach the bar; the flags above are set by the click itself.
        Run(1.0f, 0.02f);
        EXPECT_TRUE(Has("ch5colors"));
        EXPECT_EQ(Clue(5), c.clueAfter);
    }

    // With both found before, the entry settles it.
    SetClue(5, 1);
    // The last round left both found flags at 1, so this entry has no paints to take and settles
    // the clue from 1 to 3 by the flags alone.
    ASSERT_NE(EnterAgain(), nullptr);
    EXPECT_EQ(Clue(5), 3);
}

TEST_F(Hall, TheWelcomeBoardAnswersWithItsTwoTextsInTurn) {
    Difficulty(1);
    auto* hall = EnterAgain();
    ASSERT_NE(hall, nullptr);
    // The third click starts over with the first text, so the two texts repeat in a circle.
    for (const char* text : {"$ID_CH5_Hall_Wellcome_0", "$ID_CH5_Hall_Wellcome_1", "$ID_CH5_Hall_Wellcome_0"}) {
        ClickZone(hall, "zone_welcome");
        EXPECT_EQ(hall->GetShownText(), text);
        Run(0.5f, 0.02f);
    }
    EXPECT_EQ(Current(), hall);
}

}  // namespace
}  // namespace ch5test
