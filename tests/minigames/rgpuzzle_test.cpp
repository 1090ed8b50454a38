// The lift puzzle on the fixture board (tests/fixtures/game/mg_panels.xml):
// twelve 16 x 16 tiles "rgpz_<row>_<column>" whose homes lie 70 apart
// (x = 420 + 70 column, y = 40 + 70 row) inside the board area (400, 20) to
// (600, 270); twelve start places left of it. Every tile on its home wins:
// the green line runs down column 0, the red one from (0, 2) down to (2, 2),
// left to (2, 1) and down to (3, 1). Entered through the game manager as the
// lift enters it, in chapter 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Math.h"
#include "game/GameFlags.h"
#include "minigames/qhRGPuzzle.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Puzzle = qhRGPuzzle;

math::vector2 Home(int row, int column) { return math::vector2(420.0f + 70.0f * column, 40.0f + 70.0f * row); }
float Apart(const math::vector2& a, const math::vector2& b) { return (a - b).Length(); }
std::string PuzzleTileName(int row, int column) { return "rgpz_" + std::to_string(row) + "_" + std::to_string(column); }

class rgpuzzle : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_rg", 1);
        qhMinigame::SetSeedForTests(1u);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        MinigameTest::TearDown();
    }

    Puzzle* Start() { return game_ = StartBoard<Puzzle>("RGPuzzle", 3); }
    void Leave() { CloseBoard("RGPuzzle"); }
    TransformNode* Tile(int row, int column) const {
        PaneObject* pane = Open("RGPuzzle");
        return pane ? pane->FindChild<TransformNode>(PuzzleTileName(row, column).c_str()) : nullptr;
    }
    const Puzzle::Entry& EntryOf(int row, int column) const { return *game_->FindEntry(Tile(row, column)); }
    bool Overlay(int row, int column, const char* name) const {
        TransformNode* overlay = Tile(row, column)->FindByPath<TransformNode>(name);
        return overlay && overlay->IsVisible(false);
    }
    // Frames until nothing flies (at most 3 s); a win stops at once.
    void Settle() {
        for (int i = 0; i < 300 && !game_->IsWon() && !game_->PendingWork().empty(); ++i) Frame(0.01f);
    }
    // A press where the pointer is (the pointer moved there first).
    void PressAt(math::vector2 at) {
        MoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
        Frame();
        Press(true);
        Frame();
        Press(false);
        Frame();
    }
    // Picks the tile up by its middle and lets it reach the pointer.
    void Take(int row, int column) {
        PressAt(Tile(row, column)->GetWorldPosition() + math::vector2(8.0f, 8.0f));
        ASSERT_EQ(game_->GetHeld(), Tile(row, column));
        Settle();
    }
    // The held tile let go with its corner at the point; frames until it rests.
    void DropAt(math::vector2 at) {
        PressAt(at);
        Settle();
    }
    void Put(int row, int column, int cellRow, int cellColumn) {
        ASSERT_NO_FATAL_FAILURE(Take(row, column));
        DropAt(Home(cellRow, cellColumn));
    }

    Puzzle* game_ = nullptr;
};

TEST_F(rgpuzzle, EveryTileOnItsHomeWinsOnTheLastLandingAndCompletesASecondLater) {
    ASSERT_NE(Start(), nullptr);
    std::vector<std::pair<int, int>> order;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!(row == 3 && column == 1)) order.push_back({row, column});
    for (const auto& [row, column] : order) {
        SCOPED_TRACE(PuzzleTileName(row, column));
        ASSERT_NO_FATAL_FAILURE(Put(row, column, row, column));
        EXPECT_TRUE(EntryOf(row, column).onBoard);
        EXPECT_FALSE(game_->IsWon());
    }
    // Lit as far as the lines reach without the last red tile.
    EXPECT_EQ(EntryOf(3, 0).lit, Puzzle::kGreenLit);
    EXPECT_TRUE(Overlay(3, 0, "green"));
    EXPECT_EQ(EntryOf(2, 1).lit, Puzzle::kRedLit);
    EXPECT_TRUE(Overlay(2, 1, "red"));
    EXPECT_EQ(EntryOf(0, 1).lit, 0);

    ASSERT_NO_FATAL_FAILURE(Take(3, 1));
    Sounds();
    // 14 from the home: the flight at 220 u/s takes longer than the press's frames.
    PressAt(Home(3, 1) + math::vector2(10.0f, 10.0f));
    EXPECT_TRUE(EntryOf(3, 1).onBoard);
    EXPECT_FALSE(game_->IsWon()) << "won before the tile landed";
    EXPECT_EQ(game_->PendingWork(), "a tile in flight");
    for (int i = 0; i < 100 && !game_->IsWon(); ++i) Frame(0.01f);
    ASSERT_TRUE(game_->IsWon());
    EXPECT_EQ(EntryOf(3, 1).lit, Puzzle::kRedLit);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), 1);
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    EXPECT_FALSE(Control("RGPuzzle", "mini_back")->IsEnabled());
    for (int i = 0; i < 90; ++i) Frame(0.01f);
    EXPECT_NE(GetGlobalFlag("LiftPuzzleComplete"), 1) << "completed before the second was up";
    EXPECT_EQ(game_->PendingWork(), "the win's second");
    for (int i = 0; i < 20; ++i) Frame(0.01f);
    EXPECT_EQ(GetGlobalFlag("LiftPuzzleComplete"), 1);
    EXPECT_TRUE(game_->IsFinished());
    EXPECT_EQ(PendingScene(), "Lift");
}

// A tile placed closer than 35 to a free home: it flies there at 220 u/s
// and takes that cell; from 35 on it is no drop on that cell.
TEST_F(rgpuzzle, ATileDroppedBelow35FromAFreeHomeTakesThatCell) {
    const struct {
        const char* what;
        math::vector2 offset;
        bool placed;
    } cases[] = {{"34.93 away", {14.0f, 32.0f}, true}, {"35.0 away", {21.0f, 28.0f}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Start(), nullptr);
        const math::vector2 start = Tile(0, 1)->GetPosition();
        ASSERT_NO_FATAL_FAILURE(Take(0, 1));
        Sounds();
        PressAt(Home(1, 1) + c.offset);
        const math::vector2 before = Tile(0, 1)->GetPosition();
        Frame(0.05f);
        const float moved = (Tile(0, 1)->GetPosition() - before).Length();
        Settle();
        const Puzzle::Entry& entry = EntryOf(0, 1);
        EXPECT_EQ(entry.onBoard, c.placed);
        const std::vector<std::string> sounds = Sounds();
        if (c.placed) {
            EXPECT_NEAR(moved, 220.0f * 0.05f, 0.5f);
            EXPECT_EQ(sounds, std::vector<std::string>{"ch3_rg_put"});
            EXPECT_LT((Tile(0, 1)->GetPosition() - Home(1, 1)).Length(), 0.01f);
            EXPECT_EQ(entry.row, 1);
            EXPECT_EQ(entry.column, 1);
            EXPECT_EQ(game_->FindTileAt(1, 1), &entry);
        } else {
            EXPECT_EQ(sounds, std::vector<std::string>{"ch3_rg_wrong"});
            EXPECT_LT((Tile(0, 1)->GetPosition() - start).Length(), 0.01f);
            EXPECT_EQ(game_->FindTileAt(1, 1), nullptr);
        }
        Leave();
    }
}

// A drop near a home another tile rests on: a tile from a cell goes back onto
// it quietly; one from a start place flies back there with the wrong sound.
TEST_F(rgpuzzle, ADropNearATakenHomeSendsTheTileBackWhereItRested) {
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Put(0, 0, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Put(1, 0, 1, 0));
    ASSERT_TRUE(EntryOf(1, 0).lit & Puzzle::kGreenLit);

    ASSERT_NO_FATAL_FAILURE(Take(1, 0));
    Sounds();
    DropAt(Home(0, 0) + math::vector2(5.0f, 5.0f));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch3_rg_put"});
    EXPECT_TRUE(EntryOf(1, 0).onBoard);
    EXPECT_LT((Tile(1, 0)->GetPosition() - Home(1, 0)).Length(), 0.01f);
    EXPECT_EQ(game_->FindTileAt(0, 1), &EntryOf(1, 0));
    EXPECT_TRUE(EntryOf(1, 0).lit & Puzzle::kGreenLit) << "relit on landing";
    EXPECT_EQ(Tile(1, 0)->GetParent()->GetName(), std::string("back"));

    const math::vector2 start = Tile(2, 0)->GetPosition();
    ASSERT_NO_FATAL_FAILURE(Take(2, 0));
    Sounds();
    PressAt(Home(0, 0) + math::vector2(5.0f, 5.0f));
    // The flight back carries the named wobble beside its mover.
    Animator* flight = AnimationManager::Instance()->FindAnimator(Tile(2, 0));
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->GetEntryCount(), 2u);
    Settle();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch3_rg_wrong"});
    EXPECT_FALSE(EntryOf(2, 0).onBoard);
    EXPECT_LT((Tile(2, 0)->GetPosition() - start).Length(), 0.01f);
    EXPECT_EQ(game_->FindTileAt(0, 0), &EntryOf(0, 0));
    EXPECT_EQ(game_->GetHeld(), nullptr);
}

// Beside the board a tile stays where it is let go; the board area's edge
// is on the board, where a drop away from every cell is refused.
TEST_F(rgpuzzle, ATileStaysBesideTheBoardAndTheAreaEdgeCountsAsTheBoard) {
    ASSERT_NE(Start(), nullptr);
    const math::rect& area = game_->GetBoardArea();
    ASSERT_LT(Apart(area.Min(), {400.0f, 20.0f}), 0.01f);
    ASSERT_LT(Apart(area.Max(), {600.0f, 270.0f}), 0.01f);

    ASSERT_NO_FATAL_FAILURE(Take(0, 1));
    Sounds();
    DropAt(math::vector2(399.0f, 150.0f));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch3_rg_put"});
    EXPECT_LT(Apart(Tile(0, 1)->GetPosition(), {399.0f, 150.0f}), 0.01f);
    EXPECT_FALSE(EntryOf(0, 1).onBoard);

    ASSERT_NO_FATAL_FAILURE(Take(0, 1));
    Sounds();
    DropAt(math::vector2(400.0f, 150.0f));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch3_rg_wrong"});
    EXPECT_LT((Tile(0, 1)->GetPosition() - math::vector2(399.0f, 150.0f)).Length(), 0.01f) << "back to where it lay";
    EXPECT_FALSE(EntryOf(0, 1).onBoard);
}

// Lights spread only through matching conduit pairs of one colour, and a
// line cut in the middle goes dark beyond the gap at once.
TEST_F(rgpuzzle, LightsFollowMatchingConduitsOfTheirColourOnly) {
    struct Put {
        int row, column;          // the tile
        int cellRow, cellColumn;  // where it goes
    };
    struct Lit {
        int row, column;  // the tile
        int32_t lit;
    };
    const int32_t G = Puzzle::kGreenLit, R = Puzzle::kRedLit;
    const struct {
        const char* what;
        std::vector<Put> puts;
        std::vector<Lit> expect;
    } cases[] = {
        {"up and down", {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}},
         {{0, 0, G}, {1, 0, G}, {2, 0, G}, {3, 0, G}}},
        {"down, then left and right", {{0, 2, 0, 2}, {1, 2, 1, 2}, {2, 2, 2, 2}, {2, 1, 2, 1}},
         {{0, 2, R}, {1, 2, R}, {2, 2, R}, {2, 1, R}}},
        {"green left and right under a green down", {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 0, 2, 0}},
         {{0, 0, G}, {1, 1, 0}, {2, 0, 0}}},
        {"red up and down in the green line", {{0, 0, 0, 0}, {3, 1, 1, 0}, {2, 0, 2, 0}},
         {{0, 0, G}, {3, 1, 0}, {2, 0, 0}}},
        {"no source: the red line from its second cell", {{1, 2, 1, 2}, {2, 2, 2, 2}}, {{1, 2, 0}, {2, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Start(), nullptr);
        for (const Put& put : c.puts)
            ASSERT_NO_FATAL_FAILURE(this->Put(put.row, put.column, put.cellRow, put.cellColumn));
        for (const Lit& lit : c.expect) {
            SCOPED_TRACE(PuzzleTileName(lit.row, lit.column));
            EXPECT_EQ(EntryOf(lit.row, lit.column).lit, lit.lit);
            EXPECT_EQ(Overlay(lit.row, lit.column, "green"), (lit.lit & G) != 0);
            EXPECT_EQ(Overlay(lit.row, lit.column, "red"), (lit.lit & R) != 0);
        }
        Leave();
    }
}

TEST_F(rgpuzzle, LiftingATileMidLineDarkensTheLineBeyondItAtOnce) {
    ASSERT_NE(Start(), nullptr);
    for (int row = 0; row < 4; ++row) ASSERT_NO_FATAL_FAILURE(Put(row, 0, row, 0));
    ASSERT_EQ(EntryOf(3, 0).lit, Puzzle::kGreenLit);
    PressAt(Home(1, 0) + math::vector2(8.0f, 8.0f));
    ASSERT_EQ(game_->GetHeld(), Tile(1, 0));
    EXPECT_EQ(EntryOf(0, 0).lit, Puzzle::kGreenLit);
    for (int row = 1; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(EntryOf(row, 0).lit, 0);
        EXPECT_FALSE(Overlay(row, 0, "green"));
    }
}

// The skip completes silently; the back control leaves without the flag
// before a win and is off from the win on, so the win still completes. Each
// case from a fresh game: the way back's fade stays pending.
class rgpuzzleEnd : public rgpuzzle {
protected:
    void Check(bool win, bool skip, int32_t flag) {
        ASSERT_NE(Start(), nullptr);
        if (win) {
            // The red line's last tile last: it wins.
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 3; ++column)
                    if (row != 3 || column != 1) {
                        ASSERT_NO_FATAL_FAILURE(Put(row, column, row, column));
                    }
            ASSERT_NO_FATAL_FAILURE(Put(3, 1, 3, 1));
            for (int i = 0; i < 5 && !game_->IsWon(); ++i) Frame(0.01f);
            ASSERT_TRUE(game_->IsWon());
        }
        Sounds();
        if (skip) Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
        else PressAt(Control("RGPuzzle", "mini_back")->GetWorldPosition() + math::vector2(8.0f, 8.0f));
        if (win) {
            ASSERT_EQ(PendingScene(), "") << "the back press was taken";
            ASSERT_FALSE(game_->IsFinished());
            for (int i = 0; i < 110; ++i) Frame(0.01f);
        }
        EXPECT_EQ(GetGlobalFlag("LiftPuzzleComplete"), flag);
        EXPECT_EQ(PendingScene(), "Lift");
        EXPECT_TRUE(game_->IsFinished());
        const std::vector<std::string> sounds = Sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), 0);
    }
};

TEST_F(rgpuzzleEnd, ASkipSetsTheFlagAndReturnsWithoutTheWinSound) { Check(false, true, 1); }
TEST_F(rgpuzzleEnd, BackBeforeAWinReturnsWithoutTheFlag) { Check(false, false, -1); }
TEST_F(rgpuzzleEnd, BackAfterAWinIsIgnoredAndTheWinCompletes) { Check(true, false, 1); }

// The start place a tile lies on (within the ±5 jitter), as its index in
// the fixture's grid; -1 when none.
int PlaceOf(const math::vector2& at, int places) {
    for (int i = 0; i < places; ++i) {
        const math::vector2 place = places == 12 ? math::vector2(40.0f + 40.0f * (i % 4), 300.0f + 40.0f * (i / 4))
                                                 : math::vector2(40.0f + 40.0f * i, 300.0f);
        if (std::fabs(at.x - place.x) <= 5.0f && std::fabs(at.y - place.y) <= 5.0f) return i;
    }
    return -1;
}

// Every entry deals anew: each tile off the board on a start place of its
// own, jittered by at most 5 each way.
TEST_F(rgpuzzle, EachEntryDealsTheTilesOntoDistinctStartPlaces) {
    std::set<std::vector<int>> deals;
    bool jittered = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        qhMinigame::SetSeedForTests(seed);
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(game_->GetEntries().size(), 12u);
        std::vector<int> deal;
        for (const Puzzle::Entry& entry : game_->GetEntries()) {
            const math::vector2 at = entry.tile->GetWorldPosition();
            EXPECT_FALSE(entry.onBoard);
            EXPECT_FALSE(game_->GetBoardArea().Contains(at));
            EXPECT_LT(Apart(entry.rest, entry.tile->GetPosition()), 0.001f);
            deal.push_back(PlaceOf(at, 12));
            jittered = jittered || std::fmod(at.x, 40.0f) != 0.0f || std::fmod(at.y, 40.0f) != 0.0f;
        }
        EXPECT_EQ(std::set<int>(deal.begin(), deal.end()).size(), 12u);
        EXPECT_EQ(std::count(deal.begin(), deal.end(), -1), 0);
        deals.insert(deal);
        Leave();
    }
    EXPECT_GT(deals.size(), 30u);
    EXPECT_TRUE(jittered);
}

// A tile's name gives its home cell: row from index 5, column from index 7;
// a name too short, or no digit there, gives -1.
TEST_F(rgpuzzle, TheCellComesFromTheNameAndShortNamesGiveMinusOne) {
    const struct {
        const char* name;
        int32_t row, column;
    } cases[] = {{"rgpz_3_1", 3, 1}, {"rgpz_12_0", 12, -1}, {"rgpz_", -1, -1}, {"rgpz_7", 7, -1}, {"", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Puzzle::NumberAt(c.name, 5), c.row);
        EXPECT_EQ(Puzzle::NumberAt(c.name, 7), c.column);
    }
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(EntryOf(2, 1).cellRow, 2);
    EXPECT_EQ(EntryOf(2, 1).cellColumn, 1);
}

// Fewer start places than tiles: tile i lies on place i mod count.
TEST_F(rgpuzzle, TilesShareStartPlacesWhenThereAreFewerPlaces) {
    ASSERT_TRUE(LoadPanels("mg_odd_panels.xml"));
    ASSERT_NE(Start(), nullptr);
    const std::vector<Puzzle::Entry>& entries = game_->GetEntries();
    ASSERT_EQ(entries.size(), 12u);
    std::vector<int> place;
    for (const Puzzle::Entry& entry : entries) place.push_back(PlaceOf(entry.tile->GetWorldPosition(), 5));
    EXPECT_EQ(std::set<int>(place.begin(), place.begin() + 5).size(), 5u);
    for (size_t i = 0; i < place.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(place[i], -1);
        EXPECT_EQ(place[i], place[i % 5]);
    }
}

// No start places at all: the tiles stay where the board holds them, off
// the board (nothing lights, nothing is won), and they can still be taken.
TEST_F(rgpuzzle, WithoutStartPlacesTheTilesStayWhereLoaded) {
    ASSERT_TRUE(LoadPanels("mg_bare_panels.xml"));
    ASSERT_NE(Start(), nullptr);
    const std::vector<Puzzle::Entry>& entries = game_->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    for (const Puzzle::Entry& entry : entries) {
        SCOPED_TRACE(entry.tile->GetName());
        EXPECT_FLOAT_EQ(entry.tile->GetPosition().x, entry.home.x);
        EXPECT_FLOAT_EQ(entry.tile->GetPosition().y, entry.home.y);
        EXPECT_FALSE(entry.onBoard);
        EXPECT_EQ(entry.lit, 0);
    }
    EXPECT_FALSE(game_->IsWon());
}

// The topmost of two tiles under the pointer is taken and goes on top of
// all; the tiles above its old sort sink by one step.
TEST_F(rgpuzzle, APressTakesTheTopmostTileAndRestacksTheOthers) {
    ASSERT_NE(Start(), nullptr);
    std::vector<int32_t> sorts;
    for (const Puzzle::Entry& entry : game_->GetEntries()) sorts.push_back(entry.sort);
    for (size_t i = 0; i < sorts.size(); ++i) EXPECT_EQ(sorts[i], 1 + 4 * static_cast<int32_t>(i));

    // Index 3 taken: it gets 4 * 12 + 1; 4..11 sink by 4, 0..2 keep theirs.
    ASSERT_NO_FATAL_FAILURE(Take(1, 0));
    const std::vector<Puzzle::Entry>& entries = game_->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t expect = i == 3 ? 49 : i < 3 ? sorts[i] : sorts[i] - 4;
        EXPECT_EQ(entries[i].sort, expect);
        EXPECT_EQ(static_cast<Model*>(entries[i].tile.Get())->GetSort(true, false), expect);
    }
    DropAt(math::vector2(300.0f, 500.0f));
    // The first tile found goes down, then a later one over it.
    ASSERT_NO_FATAL_FAILURE(Take(0, 0));
    DropAt(math::vector2(246.0f, 446.0f));
    ASSERT_NO_FATAL_FAILURE(Take(1, 0));
    DropAt(math::vector2(250.0f, 450.0f));
    PressAt(math::vector2(255.0f, 455.0f));
    EXPECT_EQ(game_->GetHeld(), Tile(1, 0));
}

// Lifted from a cell the shadow turns to its lifted look; on landing back
// the lifted look fades first and the lying one follows 0.15 s later.
TEST_F(rgpuzzle, TheShadowLiftsWithTheTileAndSettlesAfterItsLanding) {
    AnimationManager* animations = AnimationManager::Instance();
    ASSERT_NE(Start(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Put(0, 0, 0, 0));
    for (int i = 0; i < 30; ++i) Frame(0.01f);
    TransformNode* out = Tile(0, 0)->FindByPath<TransformNode>("sh_out");
    TransformNode* in = Tile(0, 0)->FindByPath<TransformNode>("sh_in");
    ASSERT_EQ(animations->FindAnimator(out), nullptr);
    ASSERT_EQ(animations->FindAnimator(in), nullptr);
    PressAt(Home(0, 0) + math::vector2(8.0f, 8.0f));
    EXPECT_NE(animations->FindAnimator(out), nullptr);
    EXPECT_NE(animations->FindAnimator(in), nullptr);
    Settle();
    for (int i = 0; i < 30; ++i) Frame(0.01f);
    PressAt(Home(0, 0));
    for (int i = 0; i < 3 && !EntryOf(0, 0).onBoard; ++i) Frame(0.01f);
    EXPECT_NE(animations->FindAnimator(out), nullptr);
    EXPECT_EQ(animations->FindAnimator(in), nullptr);
    for (int i = 0; i < 16; ++i) Frame(0.01f);
    EXPECT_NE(animations->FindAnimator(in), nullptr);
}

}  // namespace
}  // namespace mgtest
