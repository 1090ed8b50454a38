// The material sorting on the fixture board (tests/fixtures/game/mg_panels.xml):
// the table "back", a square of 100 at (0, 0), holds the pliers "item"
// (40 x 20 at (30, 40), sort 10) and three 20 x 20 pieces: "me_a" (plastic,
// at (35, 35), sort 11) and "me_b" (metal, at (55, 45), sort 12) on the
// pliers, "me_c" (wood, at (10, 10), sort 8) below everything; the
// picture "bg_back" covers (0..800, 0..500), the HUD's strip below it. Entered
// through the game manager as the exposition's left room enters it, in
// chapter 5, whose fixture HUD "Inventory" takes the reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "minigames/qhMuseumEntrance.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Sorting = qhMuseumEntrance;

// Where a press lands on each thing with nothing above it there; a spot of
// free floor; a spot of the table clear of the pile.
const std::map<std::string, std::pair<int, int>> kAt = {
    {"item", {32, 50}}, {"me_a", {40, 37}}, {"me_b", {70, 62}}, {"me_c", {15, 15}},
    {"floor", {200, 150}}, {"floor2", {240, 150}}, {"table", {85, 20}},
};
const char* const kPieces[] = {"me_a", "me_b", "me_c", "item"};

class sorting : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        ASSERT_NO_FATAL_FAILURE(LoadChapter5Hud());
        Sorting::RestoreState(nullptr);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_me", 1);
    }
    void TearDown() override {
        Sorting::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    Sorting* Start() { return StartBoard<Sorting>("MuseumEntrance", 5); }
    void Leave() { CloseBoard("MuseumEntrance"); }
    Model* Node(const char* name) const { return BoardNode("MuseumEntrance", name); }
    void At(const char* where) {
        const auto& p = kAt.at(where);
        Hover(p.first, p.second);
    }
    // Pressed on one place, let go on the other.
    void DragTo(const char* from, const char* to) {
        At(from);
        Press(true);
        Frame();
        At(to);
        Press(false);
        Frame();
    }
    void PressOn(const char* where) {
        const auto& p = kAt.at(where);
        Click(p.first, p.second);
    }
    static const Sorting::Record* RecordOf(const std::string& name) {
        for (const Sorting::Record& r : Sorting::Records())
            if (r.name == name) return &r;
        return nullptr;
    }
    // What the player sees of each piece: its parent, local position and sort.
    struct Seen {
        std::string parent;
        float x, y;
        int32_t sort;
        bool operator==(const Seen& o) const {
            return parent == o.parent && x == o.x && y == o.y && sort == o.sort;
        }
    };
    std::map<std::string, Seen> Board() const {
        std::map<std::string, Seen> out;
        for (const char* name : kPieces) {
            Model* m = Node(name);
            out[name] = {m->GetParent()->GetName(), m->GetPosition().x, m->GetPosition().y, m->GetSort(true, false)};
        }
        return out;
    }
    static int32_t Clue(int32_t n) { return qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)]; }
    static int Count(const std::vector<std::string>& lines, const std::string& what) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), what));
    }
    int Starts() {
        int starts = 0;
        for (const std::string& line : Trace()) starts += line == "dbg qhGameManager::StartAdventure pause:true";
        return starts;
    }
};

// The pliers answer a press only with at most one piece on them, and are
// never taken up into the hand.
TEST_F(sorting, ThePliersComeWithAtMostOnePieceOnThem) {
    struct Case {
        const char* what;
        std::vector<const char*> cleared;  // pieces dragged to the floor first
        bool wins;
    };
    // The one win that starts the way back comes last.
    const Case cases[] = {
        {"two on them", {}, false},
        {"one on them", {"me_b"}, true},
        {"none on them", {"me_b", "me_a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sorting::RestoreState(nullptr);
        SetGlobalFlag("ch5_MuseumEntrance", -1);
        Sorting* game = Start();
        ASSERT_NE(game, nullptr);
        const char* floors[] = {"floor", "floor2"};
        for (size_t i = 0; i < c.cleared.size(); ++i) DragTo(c.cleared[i], floors[i]);
        EXPECT_EQ(game->CountOnItem(), 2 - static_cast<int32_t>(c.cleared.size()));
        Sounds();
        PressOn("item");
        EXPECT_EQ(game->IsDone(), c.wins);
        EXPECT_EQ(GetGlobalFlag("ch5_MuseumEntrance"), c.wins ? 1 : -1);
        EXPECT_EQ(Count(Sounds(), "cmn_mg_win"), c.wins ? 1 : 0);
        EXPECT_EQ(game->GetDragged(), nullptr);
        EXPECT_EQ(Node("item")->GetParent(), Node("back"));
        if (c.wins) break;
        EXPECT_EQ(Open("Inventory"), nullptr);
        Leave();
    }
}

// The win: done at once, the pliers fade over 0.8 s, the bar is back with
// "ch5pilers" flying from the middle, the flag, clue 8 settled without
// being raised first, the win sound; the way back to "ExpositionLeft" when
// the reward has arrived and 0.25 s more.
TEST_F(sorting, TheWinPlaysOutToTheWayBack) {
    Sorting* game = Start();
    DragTo("me_b", "floor");
    Sounds();
    Trace();
    PressOn("item");
    ASSERT_TRUE(game->IsDone());
    EXPECT_EQ(GetGlobalFlag("ch5_MuseumEntrance"), 1);
    EXPECT_EQ(Count(Sounds(), "cmn_mg_win"), 1);
    EXPECT_EQ(Clue(8), 2) << "settled without being raised";
    EXPECT_NE(Open("Inventory"), nullptr);
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    EXPECT_FALSE(Control("MuseumEntrance", "mini_back")->IsEnabled());
    qhItem* reward = qhInventory::Instance()->FindItemNode("ch5pilers");
    ASSERT_NE(reward, nullptr);
    // From the middle of the screen, one frame of its flight ago.
    EXPECT_LT((reward->GetWorldPosition() - math::vector2(160.0f, 120.0f)).Length(), 16.0f);
    EXPECT_NE(game->PendingWork(), "");
    // The pliers fade over 0.8 s.
    const uint32_t start = Node("item")->GetColor() >> 24;
    Run(0.4f, 0.05f);
    const uint32_t half = Node("item")->GetColor() >> 24;
    EXPECT_LT(half, start);
    EXPECT_GT(half, 0u);
    // Pieces stay where they are from now on.
    DragTo("me_a", "floor2");
    EXPECT_EQ(Node("me_a")->GetPosition().x, 35.0f);
    const float wait = qhInventory::Instance()->GetArrivalTime() + Sorting::kReturnWait;
    ASSERT_GT(wait, 0.6f);
    Run(wait - 0.6f, 0.05f);
    EXPECT_EQ(PendingScene(), "");
    Run(0.3f, 0.05f);
    EXPECT_EQ(PendingScene(), "ExpositionLeft");
    EXPECT_EQ(game->PendingWork(), "");
    EXPECT_EQ(Starts(), 1);
}

// A held button takes the piece it comes over; let go on free floor the
// piece stays and sounds its material; let go touching the table it flies
// back at 1800 units a second to where it was taken, and its record holds
// that place all the while.
TEST_F(sorting, APieceLetGoOnTheFloorStaysAndOnTheTableFliesBack) {
    Sorting* game = Start();
    ASSERT_NE(game, nullptr);
    // Held down off the pile, then moved over "me_a": taken without a fresh press.
    At("floor");
    Press(true);
    Frame();
    EXPECT_EQ(game->GetDragged(), nullptr);
    At("me_a");
    ASSERT_EQ(game->GetDragged(), Node("me_a"));
    EXPECT_EQ(game->GetPickPosition().x, 35.0f);
    EXPECT_EQ(game->GetPickPosition().y, 35.0f);
    EXPECT_EQ(RecordOf("me_a")->x, 35.0f) << "in the hand: the pick position";
    At("floor");
    EXPECT_EQ(RecordOf("me_a")->x, 35.0f);
    Sounds();
    Press(false);
    Frame();
    EXPECT_EQ(game->GetDragged(), nullptr);
    EXPECT_EQ(Node("me_a")->GetParent(), Node("back"));
    EXPECT_EQ(Node("me_a")->GetPosition().x, 195.0f);
    EXPECT_EQ(Node("me_a")->GetPosition().y, 148.0f);
    EXPECT_EQ(RecordOf("me_a")->x, 195.0f);
    EXPECT_EQ(RecordOf("me_a")->y, 148.0f);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch5_me_plastic"});
    Run(0.5f, 0.05f);
    EXPECT_EQ(Node("me_a")->GetPosition().x, 195.0f);

    // Taken again from the floor and let go on the table: back to the floor spot.
    At("floor");
    Press(true);
    Frame();
    ASSERT_EQ(game->GetDragged(), Node("me_a"));
    At("table");
    Press(false);
    Frame(0.0f);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(game->IsFlyingBack(Node("me_a")));
    EXPECT_NE(game->PendingWork(), "");
    EXPECT_EQ(RecordOf("me_a")->x, 195.0f) << "flying back: the pick position";
    EXPECT_EQ(RecordOf("me_a")->y, 148.0f);
    const math::vector2 dropped = Node("me_a")->GetPosition();
    Frame(0.01f);
    EXPECT_NEAR((Node("me_a")->GetPosition() - dropped).Length(), 18.0f, 0.5f);
    Run(0.2f, 0.01f);
    EXPECT_EQ(Node("me_a")->GetPosition().x, 195.0f);
    EXPECT_EQ(Node("me_a")->GetPosition().y, 148.0f);
    EXPECT_FALSE(game->IsFlyingBack(Node("me_a")));
    EXPECT_EQ(game->PendingWork(), "");
}

// A piece caught on its way back is taken from where it flew from: let go
// on the floor it stays there, and no flight pulls it on.
TEST_F(sorting, APieceCaughtInFlightIsTakenFromWhereItFlewFrom) {
    Sorting* game = Start();
    // Let go on the table's far corner: a flight of 82 units.
    At("me_a");
    Press(true);
    Frame();
    MoveTo(95, 95);
    Press(false);
    Frame(0.0f);
    ASSERT_TRUE(game->IsFlyingBack(Node("me_a")));
    Frame(0.01f);
    const math::vector2 there = Node("me_a")->GetWorldPosition() + math::vector2(5.0f, 5.0f);
    MoveTo(static_cast<int>(there.x), static_cast<int>(there.y));
    Press(true);
    Frame();
    ASSERT_EQ(game->GetDragged(), Node("me_a"));
    EXPECT_FALSE(game->IsFlyingBack(Node("me_a")));
    EXPECT_EQ(game->GetPickPosition().x, 35.0f);
    EXPECT_EQ(game->GetPickPosition().y, 35.0f);
    EXPECT_EQ(RecordOf("me_a")->x, 35.0f);
    At("floor");
    Press(false);
    Frame();
    const math::vector2 dropped = Node("me_a")->GetPosition();
    Run(0.3f, 0.05f);
    EXPECT_EQ(Node("me_a")->GetPosition().x, dropped.x);
    EXPECT_EQ(Node("me_a")->GetPosition().y, dropped.y);
    EXPECT_EQ(RecordOf("me_a")->x, dropped.x);
    EXPECT_EQ(game->PendingWork(), "");
}

// The taken piece draws at 44; the pieces at or above its old sort sink by
// 2 (the pliers too), those below keep theirs; the records follow.
TEST_F(sorting, TheTakenPieceGoesOnTopAndThoseAboveItsPlaceSink) {
    Start();
    At("me_c");
    Press(true);
    Frame();
    const std::map<std::string, int32_t> expected = {{"me_c", 44}, {"item", 8}, {"me_a", 9}, {"me_b", 10}};
    for (const auto& [name, sort] : expected) {
        EXPECT_EQ(Node(name.c_str())->GetSort(true, false), sort) << name;
        EXPECT_EQ(RecordOf(name)->sort, sort) << name;
    }
    // Taking "me_a" (9) next: "me_b" (10) and "me_c" (44) sink, the pliers (8) stay.
    At("floor");
    Press(false);
    Frame();
    At("me_a");
    Press(true);
    Frame();
    const std::map<std::string, int32_t> next = {{"me_a", 44}, {"item", 8}, {"me_b", 8}, {"me_c", 42}};
    for (const auto& [name, sort] : next) EXPECT_EQ(Node(name.c_str())->GetSort(true, false), sort) << name;
}

// A skip completes once; the board is still from then on, and a press on
// the pliers with one piece on them asks for nothing more.
TEST_F(sorting, ASkipWinsOnceAndStillsTheBoard) {
    Sorting* game = Start();
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(GetGlobalFlag("ch5_MuseumEntrance"), 1);
    const std::vector<Sorting::Record> records = Sorting::Records();
    DragTo("me_b", "floor");
    EXPECT_EQ(game->GetDragged(), nullptr);
    EXPECT_EQ(Node("me_b")->GetPosition().x, 55.0f);
    PressOn("item");
    Run(2.0f, 0.05f);
    // The calls since the skip: one win, one way back.
    int wins = 0, starts = 0;
    for (const std::string& line : StandInCalls()) {
        wins += line.rfind("PlaySoundEffect cmn_mg_win ", 0) == 0;
        starts += line == "dbg qhGameManager::StartAdventure pause:true";
    }
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Sorting::Records().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(Sorting::Records()[i].x, records[i].x);
}

// Positions and sorts come back after leaving and through the player file;
// a piece in the hand as the game is saved comes back where it was taken.
TEST_F(sorting, TheBoardOutlivesLeavingSavingAndLoading) {
    Sorting* game = Start();
    DragTo("me_b", "floor");
    DragTo("me_c", "table");
    Run(0.3f, 0.05f);
    const std::map<std::string, Seen> before = Board();
    ASSERT_EQ(before.at("me_b").x, 185.0f);
    // Taken up again, still in the hand as the player leaves.
    At("me_a");
    Press(true);
    Frame();
    ASSERT_EQ(game->GetDragged(), Node("me_a"));
    Leave();
    Press(false);

    game = Start();
    ASSERT_NE(game, nullptr);
    std::map<std::string, Seen> expected = before;
    expected["me_a"].sort = 44;  // the hand's sort, at its pick position
    expected["me_c"].sort -= 2;  // sank below "me_a"'s old sort
    expected["me_b"].sort -= 2;
    EXPECT_EQ(Board(), expected);
    Leave();

    const std::vector<Sorting::Record> saved = Sorting::Records();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(Sorting::Records().empty());
        SetGlobalFlag("mg_me", 1);
    }));
    ASSERT_EQ(Sorting::Records().size(), saved.size());
    Start();
    EXPECT_EQ(Board(), expected);
}

// A piece let go with nothing of it on the picture (in the HUD's strip
// below 500) would be dealt anew by the next entry: it flies back as from
// the table; one let go with a few units on the picture stays. Left so,
// saved and loaded, the board comes back as it lay.
TEST_F(sorting, APieceLetGoOffThePictureFliesBackAndTheBoardComesBackAsLeft) {
    Sorting* game = Start();
    ASSERT_NE(game, nullptr);
    DragTo("me_b", "floor");
    // "me_a" taken 5, 2 from its corner and let go with its corner at (295, 588).
    Hover(40, 37);
    Press(true);
    Frame();
    ASSERT_EQ(game->GetDragged(), Node("me_a"));
    Hover(300, 590);
    Press(false);
    Frame(0.0f);
    EXPECT_TRUE(game->IsFlyingBack(Node("me_a")));
    // "me_c" taken 5, 5 from its corner and let go with its corner at (395, 495): 5 units on the picture.
    Hover(15, 15);
    Press(true);
    Frame();
    ASSERT_EQ(game->GetDragged(), Node("me_c"));
    Hover(400, 500);
    Press(false);
    Frame();
    Run(0.5f, 0.05f);
    EXPECT_EQ(Node("me_a")->GetPosition().x, 35.0f);
    EXPECT_EQ(Node("me_a")->GetPosition().y, 35.0f);
    EXPECT_EQ(Node("me_c")->GetPosition().x, 395.0f);
    EXPECT_EQ(Node("me_c")->GetPosition().y, 495.0f);
    const std::map<std::string, Seen> left = Board();
    Leave();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(Sorting::Records().empty());
        SetGlobalFlag("mg_me", 1);
    }));
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(LogText().find("material sorting:"), std::string::npos) << LogText();
    EXPECT_EQ(Board(), left);
}

// A piece stored where no number or nothing of the board is (the screen
// with a margin of 200), or with a sort far past any the board gives: it
// stays where the panel puts it, with a line naming it, and what is written
// back is what the board shows.
TEST_F(sorting, AStoredPlaceOffTheBoardIsDealtAnewWithALineNamingIt) {
    Start();
    const std::map<std::string, Seen> dealt = Board();
    Leave();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y;
        int32_t sort;
    } cases[] = {{std::nanf(""), 10.0f, 20}, {10.0f, -inf, 20}, {3e38f, 10.0f, 20},
                 {1400.0f, 10.0f, 20},       {10.0f, 10.0f, INT32_MIN + 1}, {10.0f, 10.0f, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.sort));
        Sorting::Records() = {{"me_a", c.sort, c.x, c.y}, {"me_b", 21, 190.0f, 160.0f}};
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        EXPECT_NE(LogText().find("material sorting: me_a stored at ("), std::string::npos) << LogText();
        std::map<std::string, Seen> expected = dealt;
        expected["me_b"] = {"back", 190.0f, 160.0f, 21};
        EXPECT_EQ(Board(), expected);
        ASSERT_EQ(Sorting::Records().size(), 4u);
        EXPECT_EQ(RecordOf("me_a")->x, dealt.at("me_a").x);
        EXPECT_EQ(RecordOf("me_a")->sort, dealt.at("me_a").sort);
        Leave();
    }
    // The board still plays: the piece is taken from where it was dealt.
    Sorting* game = Start();
    DragTo("me_a", "floor");
    EXPECT_EQ(game->GetDragged(), nullptr);
    EXPECT_EQ(Node("me_a")->GetSort(true, false), 44);
}

// A record from the player file that names no piece is passed over; the
// others are laid out.
TEST_F(sorting, RecordsThatNameNoPieceArePassedOver) {
    Sorting::Records() = {
        {"me_a", 20, 150.0f, 160.0f},
        {"nothing", 3, 1.0f, 1.0f},
        {"mini_back", 3, 250.0f, 200.0f},  // a node, but no piece
        {"", 3, 1.0f, 1.0f},
        {"me_b", 21, 190.0f, 160.0f},
    };
    Sorting* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Node("me_a")->GetPosition().x, 150.0f);
    EXPECT_EQ(Node("me_a")->GetSort(true, false), 20);
    EXPECT_EQ(Node("me_b")->GetPosition().x, 190.0f);
    EXPECT_EQ(Node("me_c")->GetPosition().x, 10.0f);
    EXPECT_EQ(Control("MuseumEntrance", "mini_back")->GetPosition().x, 300.0f);
    // Nothing on the pliers now: they come at a press.
    EXPECT_EQ(game->CountOnItem(), 0);
    PressOn("item");
    EXPECT_TRUE(game->IsDone());
}

TEST_F(sorting, TheFactoryMakesTheSorting) {
    EXPECT_STREQ(MinigameClassFor("MuseumEntrance"), "qhMuseumEntrance");
    qhLevel* made = manager_->MakeMinigame("MuseumEntrance");
    EXPECT_NE(dynamic_cast<Sorting*>(made), nullptr);
    delete made;
}

}  // namespace
}  // namespace mgtest
