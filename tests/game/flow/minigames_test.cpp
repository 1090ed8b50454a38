// Every minigame with the real game and data, played by its solver through
// the walk driver: once its board is won, its HUD's skip is over (dim and
// crossed out) for as long as the HUD still shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/qhHintSkipTimer.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

class FlowMinigames : public testutil::FlowWalkTest {};

// Each board from the test buttons' start, with what its story gives it
// first; solved (the solver's last move not settled, so the won board is
// still there), then one frame (and the torn paper its note's fade-in): the HUD still shows, its skip over, on
// every board; the game then goes on.
TEST_F(FlowMinigames, AWonBoardsSkipIsOver) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("new-game");
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        int chapter;
        std::vector<std::string> given;
        // How long the board's win plays before its skip is over (the torn
        // paper's note fades in first); its HUD shows longer than that.
        const char* wait = "wait 0";
    } boards[] = {
        // First, dealt as its own walk deals it (its solver joins what that deal lays out).
        {"GerbMG", 8, {}},
        {"LockBox", 1, {"given flag ch1_EntranceHO1_finished 1"}},
        {"PaperCracked", 1, {}, "wait 0.8"},
        {"MuseumCorridor", 5, {"given flag ch5_colors_finded 1", "given flag ch5_brush_finded 1"}},
        {"MuseumEntrance", 5, {}},
        {"PuzzleCircle", 5, {}},
        {"RGPuzzle", 3, {}},
        {"TemplePrison", 6, {"given sceneflag Lock 6 m_door_opened 1"}},
        {"PrisonMine", 6, {}},
        {"Lamps", 7, {"given flag ch6_mg_lamps 1", "given flag ch7_Box_opened 1"}},
    };
    for (const auto& board : boards) {
        SCOPED_TRACE(board.name);
        // From the main menu, as its test buttons start a board.
        if (&board != &boards[0]) Step("menu");
        for (const std::string& line : board.given) Step(line);
        const std::string level = std::string(board.name) + " " + std::to_string(board.chapter);
        Steps({("start-mg " + level).c_str(), ("expect level " + level).c_str()});
        ASSERT_FALSE(HasFatalFailure());
        // The first entry's instructions, closed as a person closes them.
        if (Open("AdvTutorial")) Step("click AdvTutorial/Back");
        Step(std::string("solve ") + board.name + " &");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(walk_->Frames(1));
        Step(board.wait);
        ASSERT_FALSE(HasFatalFailure());
        // Every board is checked: a HUD or skip that is not there to look at fails its case.
        PaneObject* hud = Open("MinigameMenu");
        ASSERT_NE(hud, nullptr) << "no HUD on the won board";
        ASSERT_TRUE(hud->IsVisible(false)) << "the HUD gone before its skip could be looked at";
        auto* timer = hud->FindChild<qhHintSkipTimer>("hs");
        ASSERT_NE(timer, nullptr) << "no skip timer in the HUD";
        EXPECT_TRUE(timer->IsDisabled()) << "the skip still offered on the won board";
        PanelControlButton* skip = timer->GetReadyButton();
        ASSERT_NE(skip, nullptr);
        EXPECT_TRUE(skip->IsVisible(false) && !skip->IsEnabled()) << "not shown dim and crossed out";
        Step("settle");
        ASSERT_FALSE(HasFatalFailure());
        // The rotating icons wait for their fork to be taken.
        if (std::string(board.name) == "PrisonMine") Step("click PrisonMine/item");
        ASSERT_FALSE(HasFatalFailure());
    }
}

}  // namespace
