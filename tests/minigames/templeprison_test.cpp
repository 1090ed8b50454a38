// The sliding blocks on the fixture board "TemplePrison"
// (tests/fixtures/game/mg_panels.xml): the frame "back/matrix" at (100, 100),
// its 9 x 6 cells of 61; six bars, all dealt outside the grid. A board is
// laid out through the stored records before the entry; bars a case does
// not use are recorded where they are dealt, where they cover no cell. A
// bar is taken at its first cell's corner (its 16 x 16 model). Entered
// through the game manager, in chapter 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "minigames/qhTemplePrison.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Board = qhTemplePrison;
constexpr float kCell = 61.0f;
// Each bar's dealt cell (column, row), outside the grid.
const std::map<std::string, std::pair<int, int>> kDealt = {{"bm3", {0, 6}},  {"bv3_1", {9, 0}}, {"bh3_1", {0, -1}},
                                                           {"bv2_1", {10, 0}}, {"bh2", {0, 7}},  {"bh9", {0, -2}}};

class templeprison : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        Board::RestoreState(nullptr);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_tp", 1);
    }
    void TearDown() override {
        Board::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    Board* Start() { return game_ = StartBoard<Board>("TemplePrison", 6); }
    void Leave() { CloseBoard("TemplePrison"); }
    Model* Bar(const char* name) const { return BoardNode("TemplePrison", name); }
    // The stored board: the named bars at their cells (column, row), every
    // other bar of the fixture where it is dealt.
    static void Layout(const std::map<std::string, std::pair<int, int>>& cells) {
        Board::Records().clear();
        for (const char* name : {"bm3", "bv3_1", "bh3_1", "bv2_1", "bh2", "bh9"}) {
            const auto at = cells.find(name);
            const std::pair<int, int> cell = at == cells.end() ? kDealt.at(name) : at->second;
            Board::Records().push_back(
                {name, kCell * static_cast<float>(cell.first), kCell * static_cast<float>(cell.second)});
        }
    }
    // The stored board with one bar moved off its cell to (x, y).
    static void StoreBarAt(const char* bar, float x, float y) {
        for (Board::Record& record : Board::Records())
            if (record.name == bar) {
                record.x = x;
                record.y = y;
            }
    }
    static const Board::Record* RecordOf(const char* name) {
        for (const Board::Record& r : Board::Records())
            if (r.name == name) return &r;
        return nullptr;
    }
    // The screen point of the bar's first cell corner.
    math::vector2 Grip(const char* name) const { return Bar(name)->GetWorldPosition() + math::vector2(4.0f, 4.0f); }
    // The button pressed on the bar: taken on that frame.
    void Take(const char* name) {
        const math::vector2 at = Grip(name);
        x_ = static_cast<int>(at.x);
        y_ = static_cast<int>(at.y);
        MoveTo(x_, y_);
        Frame();
        Press(true);
        Frame();
        ASSERT_EQ(game_->GetHeld(), Bar(name)) << name;
    }
    // The pointer moved by (dx, dy) in one frame, the button held.
    void Pull(int dx, int dy) {
        x_ += dx;
        y_ += dy;
        MoveTo(x_, y_);
        Frame();
    }
    void Let() {
        Press(false);
        Frame();
    }
    void Settle() {
        for (int i = 0; i < 300 && !game_->PendingWork().empty() && !game_->IsWon(); ++i) Frame(0.01f);
    }
    // The bar dragged by (dx, dy) in one frame and let go; frames until it rests.
    void Slide(const char* name, int dx, int dy) {
        ASSERT_NO_FATAL_FAILURE(Take(name));
        Pull(dx, dy);
        Let();
        Settle();
    }
    math::vector2 At(const char* name) const { return Bar(name)->GetPosition(); }
    void WinsFrom(int column, int pull);

    Board* game_ = nullptr;
    int x_ = 0;
    int y_ = 0;
};

TEST_F(templeprison, TheFirstEntryOpensTheSceneFrameRecordsTheBoardAndShowsTheInstructionsOnce) {
    SetGlobalFlag("mg_tp", 0);
    ASSERT_NE(Start(), nullptr);
    EXPECT_NE(Open("Main_ch6_TemplePrison"), nullptr);
    EXPECT_EQ(game_->GetShownText(), "$ID_MG_TEMPLEPRISON");
    EXPECT_EQ(GetGlobalFlag("mg_tp"), 1);
    ASSERT_NE(SkipTimer(), nullptr);
    EXPECT_EQ(SkipTimer()->GetFlagName(), "mg_skip_tpr");
    // The panel's layout, bar by bar, in the order found.
    ASSERT_EQ(Board::Records().size(), 6u);
    EXPECT_EQ(Board::Records()[0].name, "bm3");
    EXPECT_EQ(Board::Records()[0].y, 366.0f);
    EXPECT_EQ(RecordOf("bv2_1")->x, 610.0f);
    // Dealt outside the grid, the bars cover no cell.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column) EXPECT_EQ(game_->BarAt(column, row), nullptr) << column << row;
    Leave();

    // Laid out by the records, the key bar covers three cells, "bv3_1" its
    // three down column 4.
    Layout({{"bm3", {0, 2}}, {"bv3_1", {4, 0}}, {"bh3_1", {3, 4}}, {"bv2_1", {7, 2}}});
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(game_->BarAt(2, 2), Bar("bm3"));
    EXPECT_EQ(game_->BarAt(3, 2), nullptr);
    EXPECT_EQ(game_->BarAt(4, 2), Bar("bv3_1"));
    EXPECT_EQ(game_->BarAt(4, 3), nullptr);
    EXPECT_EQ(game_->BarAt(7, 3), Bar("bv2_1"));
    EXPECT_EQ(game_->BarAt(5, 4), Bar("bh3_1"));
    Leave();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(game_->GetShownText(), "");
}

// The limits are taken when the bar is; a drag past them stops there.
TEST_F(templeprison, ABarSlidesBetweenItsNeighboursAndTheFrame) {
    const struct {
        const char* what;
        std::map<std::string, std::pair<int, int>> cells;
        const char* bar;
        float minimum, maximum;
    } cases[] = {
        {"a lone bar of 2 at column 3", {{"bh2", {3, 0}}}, "bh2", 0.0f, 427.0f},
        {"a lone bar of 3 at column 3", {{"bh3_1", {3, 0}}}, "bh3_1", 0.0f, 366.0f},
        {"a bar of 2 at column 1, a vertical bar at column 5", {{"bh2", {1, 2}}, {"bv2_1", {5, 1}}}, "bh2", 0.0f,
         183.0f},
        {"a vertical bar of 2 at row 1, a bar across at row 4", {{"bv2_1", {6, 1}}, {"bh2", {5, 4}}}, "bv2_1", 0.0f,
         122.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout(c.cells);
        ASSERT_NE(Start(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Take(c.bar));
        EXPECT_EQ(game_->GetMinimum(), c.minimum);
        EXPECT_EQ(game_->GetMaximum(), c.maximum);
        const bool vertical = game_->GetAxis() == Board::kVertical;
        Pull(vertical ? 0 : 400, vertical ? 400 : 0);
        EXPECT_EQ(vertical ? At(c.bar).y : At(c.bar).x, c.maximum);
        Pull(vertical ? 0 : -450, vertical ? -450 : 0);
        EXPECT_EQ(vertical ? At(c.bar).y : At(c.bar).x, c.minimum);
        Let();
        Leave();
    }
}

// The button held down off the bars and brought over one takes it where it
// is: only the pointer's moves from there on slide it.
TEST_F(templeprison, ABarReachedWithTheButtonHeldIsTakenWithoutAJump) {
    Layout({{"bh2", {3, 0}}});
    ASSERT_NE(Start(), nullptr);
    x_ = 150;
    y_ = 104;
    MoveTo(x_, y_);
    Frame();
    Press(true);
    Frame();
    EXPECT_EQ(game_->GetHeld(), nullptr);
    Pull(137, 0);
    EXPECT_EQ(game_->GetHeld(), Bar("bh2"));
    EXPECT_EQ(At("bh2").x, 183.0f);
    Pull(61, 0);
    EXPECT_EQ(At("bh2").x, 244.0f);
}

// Let go past a cell's boundary, a bar settles on the nearer cell: on to the
// next from more than half a cell, flying there; on a boundary at once.
TEST_F(templeprison, ALetGoBarSettlesOnTheNearerCell) {
    const struct {
        float past;
        float cell;
    } cases[] = {{30.4f, 183.0f}, {30.5f, 183.0f}, {30.6f, 244.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.past);
        Layout({{"bh2", {3, 0}}});
        ASSERT_NE(Start(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Take("bh2"));
        Bar("bh2")->SetPosition(math::vector2(183.0f + c.past, 0.0f));
        Frame();
        Sounds();
        Press(false);
        Frame(0.01f);
        // In flight at 1200 u/s: nothing recorded or heard yet.
        EXPECT_EQ(game_->PendingWork(), "a bar settling");
        EXPECT_EQ(RecordOf("bh2")->x, 183.0f);
        EXPECT_TRUE(Sounds().empty());
        Frame(0.01f);
        const float flown = std::abs(At("bh2").x - (183.0f + c.past));
        EXPECT_GT(flown, 0.0f);
        EXPECT_LE(flown, 24.01f);
        Settle();
        EXPECT_EQ(At("bh2").x, c.cell);
        EXPECT_EQ(RecordOf("bh2")->x, c.cell);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"ch6_tp_set"});
        EXPECT_EQ(game_->BarAt(static_cast<int32_t>(c.cell / kCell) + 1, 0), Bar("bh2"));
        Leave();
    }

    // Exactly a cell on: no flight, the sound and the records at once.
    Layout({{"bh2", {3, 0}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Take("bh2"));
    Pull(61, 0);
    Sounds();
    Let();
    EXPECT_EQ(game_->PendingWork(), "");
    EXPECT_EQ(At("bh2").x, 244.0f);
    EXPECT_EQ(RecordOf("bh2")->x, 244.0f);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch6_tp_set"});
    EXPECT_EQ(game_->BarAt(3, 0), nullptr);
    EXPECT_EQ(game_->BarAt(5, 0), Bar("bh2"));
}

// A long one-frame pull no longer slips the key bar past a bar in its way.
TEST_F(templeprison, TheKeyBarBlockedInItsRowDoesNotWinOnALongPull) {
    Layout({{"bm3", {3, 2}}, {"bv2_1", {8, 1}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Take("bm3"));
    EXPECT_EQ(game_->GetMaximum(), 305.0f);
    Pull(200, 0);
    EXPECT_FALSE(game_->IsWon());
    EXPECT_EQ(At("bm3").x, 305.0f);
}

// The key bar at that column with its way out free, pulled right in one
// frame: out it flies, and two seconds later the game goes on. The win's
// fade to "Prison" stays pending for the rest of a test: one start a test.
void templeprison::WinsFrom(int column, int pull) {
    qhDiary::Instance()->ActivateClue(0);
    Layout({{"bm3", {column, 2}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Take("bm3"));
    Sounds();
    Pull(pull, 0);
    ASSERT_TRUE(game_->IsWon());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"cmn_mg_win"});
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    Run(1.9f, 0.05f);
    EXPECT_EQ(At("bm3").x, 427.0f);
    EXPECT_EQ(At("bm3").y, 122.0f);
    EXPECT_FALSE(game_->IsFinished());
    EXPECT_EQ(game_->PendingWork(), "the win's two seconds");
    EXPECT_EQ(PendingScene(), "");
    Run(0.2f, 0.05f);
    EXPECT_TRUE(game_->IsFinished());
    EXPECT_EQ(PendingScene(), "Prison");
    EXPECT_EQ(qhDiary::Instance()->GetState().clues[0], 3);
    // The winning slide is not recorded.
    EXPECT_EQ(RecordOf("bm3")->x, 61.0f * static_cast<float>(column));
}

TEST_F(templeprison, TheKeyBarAtItsWayOutWinsOnAUnitMore) { WinsFrom(6, 1); }

TEST_F(templeprison, TheKeyBarWithItsWayFreeWinsOnALongOneFramePull) { WinsFrom(4, 150); }

TEST_F(templeprison, BackLeadsToTheCellAndASkipCompletesAtOnce) {
    ASSERT_NE(Start(), nullptr);
    Click(308, 28);
    EXPECT_EQ(PendingScene(), "Cell");
    EXPECT_TRUE(game_->IsFinished());
    Leave();

    ASSERT_NE(Start(), nullptr);
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_TRUE(game_->IsFinished());
    EXPECT_EQ(PendingScene(), "Prison");
    EXPECT_EQ(qhDiary::Instance()->GetState().clues[0], 3);
    EXPECT_FALSE(game_->IsWon());
}

TEST_F(templeprison, TheBoardComesBackFromThePlayerFileAndStrayRecordsAndCellsAreLeftAlone) {
    Layout({{"bh3_1", {3, 4}}});
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Slide("bh3_1", -183, 0));
    ASSERT_EQ(RecordOf("bh3_1")->x, 0.0f);
    Leave();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] { Board::RestoreState(nullptr); }));
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(At("bh3_1").x, 0.0f);
    EXPECT_EQ(game_->BarAt(0, 4), Bar("bh3_1"));
    EXPECT_EQ(game_->BarAt(3, 4), nullptr);
    Leave();

    // A record of no bar: passed over, the others laid out; a position no
    // number holds leaves its bar as it was. The records are then the
    // board's: the stray ones are not written back.
    Layout({{"bm3", {1, 2}}});
    Board::Records().push_back({"back", 61.0f, 61.0f});
    Board::Records().push_back({"bv2_1", std::nanf(""), 61.0f});
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(At("bm3").x, 61.0f);
    EXPECT_NE(LogText().find("no position for the bar bv2_1"), std::string::npos);
    EXPECT_EQ(At("bv2_1").x, 610.0f);
    EXPECT_EQ(At("bv2_1").y, 0.0f);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 9; ++column)
            if (column < 1 || column > 3 || row != 2) {
                EXPECT_EQ(game_->BarAt(column, row), nullptr) << column << row;
            }
    const math::vector2 back = Open("TemplePrison")->FindByPath<TransformNode>("back")->GetPosition();
    EXPECT_EQ(back.x, 0.0f);
    EXPECT_EQ(back.y, 0.0f);
    EXPECT_NE(LogText().find("no bar back"), std::string::npos);
    ASSERT_EQ(Board::Records().size(), 6u);
    EXPECT_EQ(RecordOf("back"), nullptr);
    EXPECT_EQ(RecordOf("bv2_1")->x, 610.0f);
    EXPECT_EQ(RecordOf("bv2_1")->y, 0.0f);
    Leave();

    // Dealt outside the grid, a bar marks nothing and keeps its row when
    // let go: nothing is free beside it.
    Layout({});
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Slide("bh2", 61, 0));
    EXPECT_EQ(At("bh2").x, 0.0f);
    EXPECT_EQ(At("bh2").y, 427.0f);
    for (int column = 0; column < 9; ++column) EXPECT_EQ(game_->BarAt(column, 5), nullptr) << column;
}

// A bar comes back only where a person can leave it: wholly in the frame on
// whole cells (or where the panel deals it). Anywhere else, however far
// off, its bar stays where it is dealt, with a line naming it, and the
// record written back is where the bar is.
TEST_F(templeprison, AStoredPositionOffTheFramesCellsLeavesItsBarWhereItIsDealt) {
    const struct {
        const char* bar;
        float x, y;
        bool kept;
    } cases[] = {
        {"bh2", 183.0f, 0.0f, true},      // a bar of 2 in the first row
        {"bh2", 427.0f, 305.0f, true},    // the last cells a bar of 2 takes
        {"bh2", 488.0f, 0.0f, false},     // its second cell past the frame
        {"bh2", -61.0f, 0.0f, false},     // left of the frame
        {"bh2", 0.0f, 366.0f, false},     // below it
        {"bh2", 30.5f, 0.0f, false},      // between two cells
        {"bh2", 1e30f, 0.0f, false},      // far off
        {"bh2", 0.0f, -3e38f, false},     // far above
        {"bh2", 0.0f, 427.0f, true},      // where it is dealt
        {"bv3_1", 488.0f, 183.0f, true},  // three rows down to the last
        {"bv3_1", 488.0f, 244.0f, false}, // its last cell below the frame
        {"bm3", 366.0f, 122.0f, true},    // the key bar at its way out
        {"bm3", 427.0f, 122.0f, false},   // out of the frame
        {"bh9", 0.0f, 0.0f, true},        // a bar of 9 fills a row
        {"bh9", 61.0f, 0.0f, false},      // and one cell on, out of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bar) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        Layout({});
        StoreBarAt(c.bar, c.x, c.y);
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        const bool named =
            LogText().find("sliding blocks: the bar " + std::string(c.bar) + " stored at (") != std::string::npos;
        EXPECT_EQ(named, !c.kept) << LogText();
        const std::pair<int, int> dealt = kDealt.at(c.bar);
        const math::vector2 expected = c.kept ? math::vector2(c.x, c.y)
                                              : math::vector2(kCell * static_cast<float>(dealt.first),
                                                              kCell * static_cast<float>(dealt.second));
        EXPECT_EQ(At(c.bar).x, expected.x);
        EXPECT_EQ(At(c.bar).y, expected.y);
        EXPECT_EQ(RecordOf(c.bar)->x, expected.x);
        EXPECT_EQ(RecordOf(c.bar)->y, expected.y);
        // A kept bar covers its first cell; a refused one none.
        const int column = static_cast<int>(expected.x / kCell);
        const int row = static_cast<int>(expected.y / kCell);
        EXPECT_EQ(game_->BarAt(column, row), c.kept && row < 6 ? Bar(c.bar) : nullptr);
        Leave();
    }

    // Two bars each on cells of the frame, but one across the other: the
    // whole board is dealt anew, with a line naming both.
    Layout({{"bm3", {1, 2}}, {"bh2", {3, 0}}, {"bv2_1", {4, 0}}});
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_NE(LogText().find("sliding blocks: the bars bv2_1 and bh2 stored on one cell (4, 0), the board dealt anew"),
              std::string::npos)
        << LogText();
    for (const auto& [name, cell] : kDealt) {
        SCOPED_TRACE(name);
        EXPECT_EQ(At(name.c_str()).x, kCell * static_cast<float>(cell.first));
        EXPECT_EQ(At(name.c_str()).y, kCell * static_cast<float>(cell.second));
        EXPECT_EQ(RecordOf(name.c_str())->x, kCell * static_cast<float>(cell.first));
    }
}

// A stored coordinate a float's breadth off a cell line (within 1e-3) is
// that line's cell for every rule: the bar is drawn there, the grid holds
// it there, and a bar over it there is an overlap that deals the board anew.
TEST_F(templeprison, AStoredBarJustOffACellLineLiesOnThatCellForEveryRule) {
    const float under = 0.0005f;
    // Alone, on row 2 from just above its line.
    Layout({});
    for (Board::Record& record : Board::Records())
        if (record.name == "bh2") {
            record.x = 3.0f * kCell;
            record.y = 2.0f * kCell - under;
        }
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(LogText().find("sliding blocks:"), std::string::npos) << LogText();
    EXPECT_EQ(At("bh2").x, 3.0f * kCell);
    EXPECT_EQ(At("bh2").y, 2.0f * kCell);
    EXPECT_EQ(RecordOf("bh2")->y, 2.0f * kCell);
    EXPECT_EQ(game_->BarAt(3, 2), Bar("bh2"));
    EXPECT_EQ(game_->BarAt(4, 2), Bar("bh2"));
    EXPECT_EQ(game_->BarAt(3, 1), nullptr);
    EXPECT_EQ(game_->BarAt(4, 1), nullptr);
    Leave();

    // Over another bar's cell, along either axis: two bars on one cell.
    const struct {
        const char* what;
        std::map<std::string, std::pair<int, int>> cells;
        const char* bar;
        float x, y;
        const char* line;
    } cases[] = {
        {"a row just above the key bar's", {{"bm3", {1, 2}}}, "bh2", 3.0f * kCell, 2.0f * kCell - under,
         "sliding blocks: the bars bm3 and bh2 stored on one cell (3, 2), the board dealt anew"},
        {"a column just left of a bar's second cell", {{"bh2", {3, 0}}}, "bv2_1", 4.0f * kCell - under, 0.0f,
         "stored on one cell (4, 0), the board dealt anew"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout(c.cells);
        StoreBarAt(c.bar, c.x, c.y);
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
        for (const auto& [name, cell] : kDealt) {
            EXPECT_EQ(At(name.c_str()).x, kCell * static_cast<float>(cell.first)) << name;
            EXPECT_EQ(At(name.c_str()).y, kCell * static_cast<float>(cell.second)) << name;
        }
        Leave();
    }
}

}  // namespace
}  // namespace mgtest
