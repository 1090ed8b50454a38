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
// still there), then one frame: the skip is over while the HUD shows, and
// the game then goes on.
TEST_F(FlowMinigames, AWonBoardsSkipIsOver) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("new-game");
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        int chapter;
        std::vector<std::string> given;
    } boards[] = {
        // First, dealt as its own walk deals it (its solver joins what that deal lays out).
        {"GerbMG", 8, {}},
        {"LockBox", 1, {"given flag ch1_EntranceHO1_finished 1"}},
        {"PaperCracked", 1, {}},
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
        PaneObject* hud = Open("MinigameMenu");
        auto* timer = hud ? hud->FindChild<qhHintSkipTimer>("hs") : nullptr;
        if (timer && hud->IsVisible(false)) {
            EXPECT_TRUE(timer->IsDisabled()) << "the skip still offered on the won board";
            PanelControlButton* skip = timer->GetReadyButton();
            ASSERT_NE(skip, nullptr);
            EXPECT_TRUE(skip->IsVisible(false) && !skip->IsEnabled()) << "not shown dim and crossed out";
        }
        Step("settle");
        ASSERT_FALSE(HasFatalFailure());
        // The rotating icons wait for their fork to be taken.
        if (std::string(board.name) == "PrisonMine") Step("click PrisonMine/item");
        ASSERT_FALSE(HasFatalFailure());
    }
}

}  // namespace
