// The lamp wiring on the fixture board (tests/fixtures/game/mg_panels.xml):
// 7 x 8 tiles "l_R_cC" of 16 x 16 at x = 100 + 24 C, y = 100 + 24 R, each
// loaded with the rotation (3 R + C) mod 4; lamps at (5, 2), (3, 3), (1, 4),
// (1, 6), (3, 5) and (5, 5); "l_9_c9" lies off the board. A case lays its
// wires from a picture of seven lines of eight cells: "-" and "|" straight
// (rotations 0 and 1), corners "J" left-up, "7" left-down, "r" down-right,
// "L" right-up (rotations 0 to 3), "." no wire. Power enters (5, 0) from the
// left and leaves (0, 7) to the right. Entered through the game manager as
// the box enters it, in chapter 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "minigames/qhLamps.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Lamps = qhLamps;
using Picture = std::array<const char*, Lamps::kRows>;

constexpr float kQuarter = 1.5707964f;

// The path of four lamps: along row 5, up column 3, along row 1, out at (0, 7).
constexpr Picture kFour = {".......r",
                           "...r---J",
                           "...|....",
                           "...|....",
                           "...|....",
                           "---J....",
                           "........"};

std::string TileName(int row, int column) { return "l_" + std::to_string(row) + "_c" + std::to_string(column); }
int32_t Initial(int row, int column) { return (3 * row + column) % 4; }

class lamps : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        Lamps::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_lmps", 1);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        Lamps::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    static void GiveItem(const char* name, int32_t count) {
        qhInventory::Instance()->GetRecords().push_back({name, 0, count, 5});
    }
    // The board playable from the flag, entered and one frame run.
    Lamps* Start() {
        SetGlobalFlag("ch6_mg_lamps", 1);
        return game_ = StartBoard<Lamps>("Lamps", 7);
    }
    void Leave() { CloseBoard("Lamps"); }
    TransformNode* Tile(int row, int column) const {
        PaneObject* pane = Open("Lamps");
        return pane ? pane->FindChild<TransformNode>(TileName(row, column).c_str()) : nullptr;
    }
    TransformNode* Wire(int row, int column) const { return Tile(row, column)->FindByPath<TransformNode>("l"); }
    // The picture's wires on the board, lit as after a turn unless not to.
    void Lay(const Picture& picture, bool light = true) {
        for (int row = 0; row < Lamps::kRows; ++row)
            for (int column = 0; column < Lamps::kColumns; ++column) {
                const std::string cells = "-|J7rL";
                const size_t at = cells.find(picture[static_cast<size_t>(row)][column]);
                const int32_t kind = at == std::string::npos ? 0 : at < 2 ? Lamps::kStraight : Lamps::kCorner;
                const int32_t rotation = at == std::string::npos ? 0 : at < 2 ? static_cast<int32_t>(at)
                                                                              : static_cast<int32_t>(at) - 2;
                Wire(row, column)->SetValue(kind);
                Tile(row, column)->SetValue(rotation);
            }
        if (light) game_->UpdatePower();
    }
    bool LampOn(int row, int column) const {
        return Tile(row, column)->FindByPath<TransformNode>("lamp_on")->IsVisible(false);
    }
    // A press on the middle of the tile's 16 x 16 picture.
    void ClickTile(int row, int column) {
        const math::vector2 at = Tile(row, column)->GetWorldPosition();
        Click(static_cast<int>(at.x) + 8, static_cast<int>(at.y) + 8);
    }
    std::vector<int32_t> Values() const {
        std::vector<int32_t> values;
        for (int column = 0; column < Lamps::kColumns; ++column)
            for (int row = 0; row < Lamps::kRows; ++row) values.push_back(Tile(row, column)->GetValue());
        return values;
    }
    bool SkipOff() const { return SkipTimer() && SkipTimer()->IsDisabled(); }

    Lamps* game_ = nullptr;
};

TEST_F(lamps, AFreshDealShowsNoTileAtItsLoadedRotation) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Lamps::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(seed);
        ASSERT_NE(Start(), nullptr);
        for (int row = 0; row < Lamps::kRows; ++row)
            for (int column = 0; column < Lamps::kColumns; ++column) {
                const int32_t value = Tile(row, column)->GetValue();
                ASSERT_NE(value, Initial(row, column)) << TileName(row, column);
                ASSERT_GE(value, 0);
                ASSERT_LE(value, 3);
                ASSERT_EQ(Lamps::Rotation(row, column), value);
                ASSERT_FLOAT_EQ(Wire(row, column)->GetRotation(), value * kQuarter);
            }
        Leave();
        Frame();
    }
}

// Closed paths win only through exactly four lamps, one second later; the
// skip is over from the win on. The win comes last: its way to "Elevator"
// stays pending.
TEST_F(lamps, AClosedPathWinsThroughFourLampsOnly) {
    struct Case {
        const char* what;
        Picture picture;
        int32_t lamps;
        bool wins;
    };
    const Case cases[] = {
        {"three lamps: up at column 5 to row 0",
         {".....r--", "...r-J..", "...|....", "...|....", "...|....", "---J....", "........"}, 3, false},
        {"five lamps: by (3, 5) and back to (1, 4)",
         {".......r", "....r--J", "....L7..", "...r-J..", "...|....", "---J....", "........"}, 5, false},
        {"four lamps", kFour, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lamps::RestoreState(nullptr);
        ASSERT_NE(Start(), nullptr);
        Lay(c.picture);
        EXPECT_TRUE(game_->IsClosed());
        EXPECT_EQ(game_->GetLitLamps(), c.lamps);
        EXPECT_TRUE(LampOn(5, 2));
        EXPECT_FALSE(LampOn(5, 5));
        Sounds();
        Run(0.9f);
        EXPECT_EQ(GetGlobalFlag("ch7_Lamps_finished"), -1);
        EXPECT_EQ(SkipOff(), c.wins) << "a won board's skip is over from the win on";
        Run(0.15f);
        EXPECT_EQ(GetGlobalFlag("ch7_Lamps_finished"), c.wins ? 1 : -1);
        EXPECT_EQ(PendingScene(), c.wins ? "Elevator" : "");
        EXPECT_EQ(SkipOff(), c.wins);
        EXPECT_EQ(Control("Lamps", "mini_back")->IsEnabled(), !c.wins);
        const std::vector<std::string> sounds = Sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), c.wins ? 1 : 0);
        Leave();
        Frame();
    }
}

// Not closed: whatever touches either end glows and lights its lamps.
TEST_F(lamps, AnOpenPathLightsFromBothEnds) {
    struct Case {
        const char* what;
        Picture picture;
        std::vector<std::pair<int, int>> powered;
        std::vector<std::pair<int, int>> dark;
        int32_t lamps;
        std::pair<int, int> outOfTable{-1, -1};
    };
    const Case cases[] = {
        {"a gap on either side",
         {".......r", "......-J", "........", "........", "........", "---.....", "........"},
         {{5, 0}, {5, 2}, {0, 7}, {1, 7}, {1, 6}},
         {{5, 3}, {1, 5}},
         2},
        {"the path reaches (0, 7) from below, it opens left and right",
         {".......-", "...r---J", "...|....", "...|....", "...|....", "---J....", "........"},
         {{5, 0}, {1, 7}, {0, 7}},
         {{0, 6}},
         4},
        {"the four lamps' path, (5, 1) at a rotation outside the table: lit from the outlet",
         kFour,
         {{5, 0}, {0, 7}, {1, 6}, {3, 3}, {5, 2}},
         {{5, 1}},
         4,
         {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lamps::RestoreState(nullptr);
        ASSERT_NE(Start(), nullptr);
        Lay(c.picture, false);
        if (c.outOfTable.first >= 0) Tile(c.outOfTable.first, c.outOfTable.second)->SetValue(7);
        game_->UpdatePower();
        EXPECT_FALSE(game_->IsClosed());
        for (const auto& [row, column] : c.powered) EXPECT_TRUE(game_->WasPowered(row, column)) << row << ", " << column;
        for (const auto& [row, column] : c.dark) EXPECT_FALSE(game_->WasPowered(row, column)) << row << ", " << column;
        EXPECT_EQ(game_->GetLitLamps(), c.lamps);
        EXPECT_EQ(LampOn(5, 2), game_->WasPowered(5, 2));
        EXPECT_EQ(LampOn(1, 6), game_->WasPowered(1, 6));
        Run(1.5f);
        EXPECT_EQ(GetGlobalFlag("ch7_Lamps_finished"), -1);
        Leave();
        Frame();
    }
}

TEST_F(lamps, ACountdownLandingOnZeroCompletes) {
    ASSERT_NE(Start(), nullptr);
    Lay(kFour);
    ASSERT_FLOAT_EQ(game_->GetWinCountdown(), 1.0f);
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_LT(game_->GetWinCountdown(), 0.0f);
    EXPECT_EQ(GetGlobalFlag("ch7_Lamps_finished"), 1);
    EXPECT_EQ(PendingScene(), "Elevator");
}

TEST_F(lamps, AQuarterTurnFromThreeEndsAtZeroAndBlocksClicks) {
    ASSERT_NE(Start(), nullptr);
    Tile(2, 2)->SetValue(3);
    Wire(2, 2)->SetRotation(3 * kQuarter);
    const int32_t other = Tile(4, 6)->GetValue();
    Sounds();
    const math::vector2 at = Tile(2, 2)->GetWorldPosition();
    MoveTo(static_cast<int>(at.x) + 8, static_cast<int>(at.y) + 8);
    Frame();
    Press(true);
    Frame(0.001f);
    Press(false);
    EXPECT_TRUE(game_->IsTurning());
    EXPECT_EQ(Tile(2, 2)->GetValue(), 0);
    EXPECT_EQ(Lamps::Rotation(2, 2), 0);
    EXPECT_NEAR(Wire(2, 2)->GetRotation(), -kQuarter, 0.05f);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch7_wire"});
    EXPECT_EQ(game_->PendingWork(), "a quarter turn");
    ClickTile(4, 6);
    EXPECT_EQ(Tile(4, 6)->GetValue(), other);
    Run(0.4f);
    EXPECT_FALSE(game_->IsTurning());
    EXPECT_NEAR(Wire(2, 2)->GetRotation(), 0.0f, 1e-4f);
    ClickTile(4, 6);
    Run(0.4f);
    EXPECT_EQ(Tile(4, 6)->GetValue(), other == 3 ? 0 : other + 1);
    EXPECT_NEAR(Wire(4, 6)->GetRotation(), (other == 3 ? 0 : other + 1) * kQuarter, 1e-4f);
}

// Without the lamp and the wire the box is empty: nothing to play or skip,
// the back control the way out.
TEST_F(lamps, WithoutItsPartsTheBoxIsEmpty) {
    GiveItem("ch7_lamp", 4);
    auto* game = StartBoard<Lamps>("Lamps", 7);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetShownText(), "$ID_CH7_Box_Opened");
    EXPECT_FALSE(game->IsActive());
    EXPECT_EQ(GetGlobalFlag("ch6_mg_lamps"), -1);
    EXPECT_EQ(GetGlobalFlag("mg_lmps"), 1);
    const qhInventory::Record* wire = qhInventory::Instance()->FindRecord("ch7_wire");
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->count, 0);
    EXPECT_EQ(wire->total, 5);
    EXPECT_EQ(qhInventory::Instance()->FindRecord("ch7_lamp")->count, 4);
    for (int row = 0; row < Lamps::kRows; ++row)
        for (int column = 0; column < Lamps::kColumns; ++column) {
            EXPECT_FALSE(Wire(row, column)->IsVisible(false)) << TileName(row, column);
            EXPECT_TRUE(Tile(row, column)->IsVisible(false));
        }
    EXPECT_FALSE(Tile(3, 3)->FindByPath<TransformNode>("lamp_off")->IsVisible(false));
    EXPECT_TRUE(BoardNode("Lamps", "empty")->IsVisible(false));
    EXPECT_TRUE(SkipOff());
    EXPECT_FALSE(Lamps::IsValid());

    // A press on a tile turns nothing; a skip made ready does nothing.
    const int32_t value = Tile(5, 0)->GetValue();
    ClickTile(5, 0);
    EXPECT_EQ(Tile(5, 0)->GetValue(), value);
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_EQ(PendingScene(), "");
    EXPECT_EQ(GetGlobalFlag("ch7_Lamps_finished"), -1);
    EXPECT_TRUE(Control("Lamps", "mini_back")->IsEnabled());
    Act("MGBack", Control("Lamps", "mini_back"));
    EXPECT_EQ(PendingScene(), "Elevator");
}

TEST_F(lamps, BothPartsCompleteOpenTheBoard) {
    SetGlobalFlag("mg_lmps", -1);
    GiveItem("ch7_lamp", 5);
    GiveItem("ch7_wire", 5);
    auto* game = StartBoard<Lamps>("Lamps", 7);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsActive());
    EXPECT_EQ(qhInventory::Instance()->FindRecord("ch7_lamp"), nullptr);
    EXPECT_EQ(qhInventory::Instance()->FindRecord("ch7_wire"), nullptr);
    EXPECT_EQ(GetGlobalFlag("ch6_mg_lamps"), 1);
    const auto& clues = qhDiary::Instance()->GetState().clues;
    EXPECT_EQ(clues[1], 3);
    EXPECT_EQ(clues[5], 3);
    EXPECT_EQ(clues[2], 0);
    EXPECT_EQ(game->GetShownText(), "$ID_CH7_Box_First");
    EXPECT_EQ(GetGlobalFlag("mg_lmps"), 1);
    EXPECT_TRUE(BoardNode("Lamps", "empty") && !BoardNode("Lamps", "empty")->IsVisible(false));
    EXPECT_EQ(SkipTimer()->GetFlagName(), "mg_skip_lmps");
    Leave();
    Frame();

    // Again: the flag opens it, no instructions.
    game = StartBoard<Lamps>("Lamps", 7);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsActive());
    EXPECT_EQ(game->GetShownText(), "");
}

TEST_F(lamps, TheRotationsOutliveLeavingNotANewGameOrARestart) {
    ASSERT_NE(Start(), nullptr);
    const std::vector<int32_t> dealt = Values();
    ClickTile(0, 0);
    Run(0.4f);
    ClickTile(6, 7);
    Run(0.4f);
    const std::vector<int32_t> turned = Values();
    ASSERT_NE(turned, dealt);
    // Left as the back control leaves (its way out is tested with the empty
    // box): the panel closes under the next scene's HUD.
    Leave();
    Frame();

    // Re-entered: the same board, another seed notwithstanding.
    qhMinigame::SetSeedForTests(99u);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Values(), turned);
    Leave();
    Frame();

    // Saved and loaded: the rotations come back, the valid mark does not, so
    // the first entry deals afresh.
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_FALSE(Lamps::IsValid());
        SetGlobalFlag("mg_lmps", 1);
    }));
    EXPECT_EQ(Lamps::Rotation(0, 0), turned[0]);
    EXPECT_FALSE(Lamps::IsValid());
    qhMinigame::SetSeedForTests(1u);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Values(), dealt);

    // Turned again, then a new game: forgotten the same way.
    ClickTile(0, 0);
    Run(0.4f);
    ASSERT_NE(Values(), dealt);
    Leave();
    Frame();
    Lamps::RestoreState(nullptr);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Values(), dealt);
}

TEST_F(lamps, TilesOffTheTableCarryNothing) {
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    // "l_9_c9" is no cell: said once, it keeps its loaded value and no cell holds it.
    const std::string log = LogText();
    const std::string said = "lamps: tile l_9_c9 is off the 7 x 8 board, ignored\n";
    const size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("lamps:", at + 1), std::string::npos) << log;
    TransformNode* stray = BoardNode("Lamps", "l_9_c9");
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->GetValue(), 0);
    for (int row = 0; row < Lamps::kRows; ++row)
        for (int column = 0; column < Lamps::kColumns; ++column) ASSERT_NE(game_->GetTile(row, column), stray);
    EXPECT_EQ(game_->GetTile(9, 9), nullptr);
    EXPECT_EQ(game_->GetTile(-1, 7), nullptr);
    EXPECT_EQ(Lamps::GetOpenings(nullptr), 0);
    struct Case {
        int32_t kind, rotation, openings;
    };
    const Case cases[] = {{5, 0, 5}, {5, 1, 10}, {5, 2, 5}, {5, 3, 10}, {9, 0, 9},  {9, 1, 3},
                          {9, 2, 6}, {9, 3, 12}, {5, 7, 0}, {9, -1, 0}, {3, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Lamps::OpeningsOf(c.kind, c.rotation), c.openings) << c.kind << " at " << c.rotation;
    // The powered mark above the low byte leaves the rotation as it is.
    Wire(2, 2)->SetValue(9);
    Tile(2, 2)->SetValue(Lamps::kPoweredMark | 2);
    EXPECT_EQ(Lamps::GetOpenings(Tile(2, 2)), 6);
}

}  // namespace
}  // namespace mgtest
