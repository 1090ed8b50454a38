// The rotating rings on the fixture board (tests/fixtures/game/
// mg_rings_panels.xml): the inner ring "pc_1" (its band 10..30 from the
// middle), the outer "pc_2" (30..60) and the centre "pc_0" (out to 16, over
// the inner ring's band), all at (200, 150); "pc_4", past the gap, is no
// ring. A press 20 from the middle takes the inner ring, 45 the outer,
// whatever their turns. Entered through the game manager as the exposition
// room enters it, in chapter 5, whose fixture HUD "Inventory"
// (tests/fixtures/game/ch5_panels.xml) takes the reward; the pointer is the
// player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "minigames/qhPuzzleCircle.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Circle = qhPuzzleCircle;

constexpr int kX = 200, kY = 150;
constexpr uint32_t kFree = Circle::kFreeColour;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

class rings : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        // Chapter 5's HUD with its bar, the board and its reward.
        ASSERT_NO_FATAL_FAILURE(LoadChapter5Hud());
        ASSERT_TRUE(LoadModelsFile("mg_rings_models.xml"));
        ASSERT_TRUE(LoadPanels("mg_rings_panels.xml"));
        Circle::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_pzc", 1);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        Circle::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    // Entered and one frame run (the first update); the call record is
    // cleared unless kept.
    Circle* Start(bool keepCalls = false) { return StartBoard<Circle>("PuzzleCircle", 5, keepCalls); }
    // The minigame's panel and HUD close, as the next scene's HUD closes them.
    void Leave() { CloseBoard("PuzzleCircle"); }
    // A stored board: the inner ring, then the outer.
    static void Board(float inner, int32_t innerLocked, float outer, int32_t outerLocked) {
        Circle::Records() = {{"pc_1", inner, innerLocked ? kWhite : kFree, innerLocked},
                             {"pc_2", outer, outerLocked ? kWhite : kFree, outerLocked}};
    }
    Model* Node(const char* name) const { return BoardNode("PuzzleCircle", name); }
    const Circle::Record* RecordOf(const std::string& name) const {
        for (const Circle::Record& r : Circle::Records())
            if (r.name == name) return &r;
        return nullptr;
    }
    // Press at a point off the middle, hold while the pointer visits the
    // others (a frame each), let go.
    void Drag(int dx, int dy, std::initializer_list<std::pair<int, int>> via) {
        Hover(kX + dx, kY + dy);
        Press(true);
        Frame();
        for (const auto& p : via) Hover(kX + p.first, kY + p.second);
        Press(false);
        Frame();
    }
    static bool Has(const char* item) { return qhInventory::Instance()->FindRecord(item) != nullptr; }
    static int32_t Clue(int32_t n) { return qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)]; }
    static int Count(const std::vector<std::string>& sounds, const char* name) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    // The bar's panels open (the HUD switched twice leaves one).
    static size_t Bars() { return PanelManager::Instance()->FindPanels("Inventory").size(); }
};

// A ring let go strictly within 5 degrees of upright, after whole turns
// are taken off, locks: "ch5_pzc_set", its record upright and white at
// once, the snap turning it upright and brightening it over 0.25 s, which
// a walk waits for. At exactly 5 degrees, or upside down, it stays free.
TEST_F(rings, ALetGoRingLocksOnlyStrictlyWithinFiveDegrees) {
    const struct {
        const char* what;
        float at;
        bool locks;
    } cases[] = {
        {"4.99 degrees", 4.99f * kDegree, true},
        {"exactly 0.08726647 rad", 0.08726647f, false},
        {"-4.99 degrees", -4.99f * kDegree, true},
        {"364.99 degrees", 364.99f * kDegree, true},
        {"180 degrees", kPi, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board(1.0f, 0, 1.0f, 0);
        Circle* game = Start();
        ASSERT_NE(game, nullptr);
        Model* outer = Node("pc_2");
        // Turned there: pressed and let go in place.
        outer->SetRotation(c.at);
        Drag(45, 0, {});
        EXPECT_EQ(game->GetGrabbed(), nullptr);
        EXPECT_EQ(outer->GetValue(), c.locks ? 1 : 0);
        EXPECT_EQ(Count(Sounds(), "ch5_pzc_set"), c.locks ? 1 : 0);
        const Circle::Record* record = RecordOf("pc_2");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->locked, c.locks ? 1 : 0);
        if (c.locks) {
            EXPECT_EQ(record->rotation, 0.0f);
            EXPECT_EQ(record->colour, kWhite);
            EXPECT_EQ(game->PendingWork(), "a ring's snap");
            Run(0.3f, 0.05f);
            EXPECT_EQ(outer->GetRotation(), 0.0f);
            EXPECT_EQ(outer->GetColor(), kWhite);
        } else {
            EXPECT_EQ(record->colour, kFree);
            EXPECT_LE(std::fabs(record->rotation), kPi);
            EXPECT_NEAR(std::fabs(record->rotation), std::fabs(c.at), 1e-6f);
        }
        EXPECT_EQ(game->PendingWork(), "");
        EXPECT_EQ(Node("pc_1")->GetValue(), 0) << "the other ring stays free";
        Leave();
    }
}

// The snap from an angle: the rotation (1 - t) x the angle, each colour
// channel blended from 0xFF808080 to white with each product truncated.
TEST_F(rings, TheSnapTurnsUprightWhileItBrightens) {
    Start();
    Model* ring = Node("pc_1");
    ASSERT_NE(ring, nullptr);
    const float angle = -0.07f;
    RotAnim snap(angle);
    const struct {
        float t;
        float rotation;
        uint32_t colour;
    } cases[] = {{0.0f, angle, 0xFF808080u}, {0.5f, angle / 2.0f, 0xFEBFBFBFu}, {1.0f, 0.0f, kWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        snap.Apply(c.t, ring);
        EXPECT_FLOAT_EQ(ring->GetRotation(), c.rotation);
        EXPECT_EQ(ring->GetColor(), c.colour);
    }
}

// Held, a ring turns by the angle between the pointer's vector at the
// grab and now (about the ring's position), signed by the side of the grab
// it lies on; the pointer on the ring's position turns nothing and gives
// no NaN; let go, the record keeps where it stopped.
TEST_F(rings, AHeldRingFollowsThePointerAboutItsPosition) {
    Board(1.0f, 0, 0.4f, 0);
    Circle* game = Start();
    Model* outer = Node("pc_2");
    // About 30 degrees below and above the grab at (45, 0).
    const float turn = std::atan2(26.0f, 45.0f);
    ASSERT_NEAR(turn, 30.0f * kDegree, 1e-3f);
    Hover(kX + 45, kY);
    Press(true);
    Frame();
    ASSERT_EQ(game->GetGrabbed(), outer);
    Hover(kX + 45, kY + 26);
    EXPECT_NEAR(outer->GetRotation(), 0.4f + turn, 1e-4f);
    Hover(kX + 45, kY - 26);
    EXPECT_NEAR(outer->GetRotation(), 0.4f - turn, 1e-4f);
    Hover(kX, kY);
    EXPECT_TRUE(std::isfinite(outer->GetRotation()));
    EXPECT_NEAR(outer->GetRotation(), 0.4f - turn, 1e-4f);
    Press(false);
    Frame();
    EXPECT_EQ(game->GetGrabbed(), nullptr);
    EXPECT_EQ(outer->GetValue(), 0);
    ASSERT_NE(RecordOf("pc_2"), nullptr);
    EXPECT_TRUE(std::isfinite(RecordOf("pc_2")->rotation));
    EXPECT_NEAR(RecordOf("pc_2")->rotation, 0.4f - turn, 1e-4f);
    EXPECT_NEAR(Node("pc_1")->GetRotation(), 1.0f, 1e-6f) << "the other ring stays";
}

// The centre takes a press that also lies on the inner ring's band, and a
// locked ring is never grabbed: nothing turns while the pointer moves.
TEST_F(rings, TheCentreAndALockedRingAreNeverGrabbed) {
    Board(0.0f, 0, 0.0f, 1);
    Circle* game = Start();
    Model* inner = Node("pc_1");
    Model* outer = Node("pc_2");
    ASSERT_TRUE(inner->HitTest(math::vector2(kX + 13, kY)));
    Hover(kX + 13, kY);
    Press(true);
    Frame();
    EXPECT_EQ(game->GetGrabbed(), nullptr);
    Hover(kX + 10, kY + 10);
    EXPECT_EQ(inner->GetRotation(), 0.0f);
    Press(false);
    Frame();

    Drag(45, 0, {{40, 20}, {35, 35}});
    EXPECT_EQ(game->GetGrabbed(), nullptr);
    EXPECT_EQ(outer->GetRotation(), 0.0f);
    EXPECT_EQ(outer->GetValue(), 1);
    EXPECT_EQ(Count(Sounds(), "ch5_pzc_set"), 0);

    // Off the centre the inner ring is taken.
    Hover(kX + 20, kY);
    Press(true);
    Frame();
    EXPECT_EQ(game->GetGrabbed(), inner);
    Press(false);
    Frame();
}

// A ring dragged upright and let go locks; the last one wins in the same
// update: the HUD's bar, "ch5knife" flying in from the screen's middle, clue
// 7 done, the flag, the win sound, the skip over and the back zone off, and
// the arrival time plus 0.8 s later the way back to "Exposition".
TEST_F(rings, TurnedUprightTheLastRingWins) {
    Board(0.0f, 1, 0.5f, 0);
    Circle* game = Start();
    Model* outer = Node("pc_2");
    ASSERT_EQ(Clue(7), 0);
    // From (45, 0) to it turned by -0.5 rad: (39.49, -21.57).
    Drag(45, 0, {{44, -10}, {39, -22}});
    EXPECT_EQ(outer->GetValue(), 1);
    EXPECT_LT(std::fabs(outer->GetRotation()), 0.08726647f);
    EXPECT_EQ(GetGlobalFlag("ch5_Vigvam_complete"), 1);
    EXPECT_FALSE(game->IsActive());
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(Count(sounds, "ch5_pzc_set"), 1);
    EXPECT_EQ(Count(sounds, "cmn_mg_win"), 1);
    EXPECT_TRUE(Has("ch5knife"));
    EXPECT_EQ(Clue(7), 3);
    EXPECT_EQ(Bars(), 1u);
    EXPECT_TRUE(SkipTimer() == nullptr || SkipTimer()->IsDisabled());
    EXPECT_FALSE(Control("PuzzleCircle", "mini_back")->IsEnabled());
    qhItem* reward = qhInventory::Instance()->FindItemNode("ch5knife");
    ASSERT_NE(reward, nullptr);
    EXPECT_NEAR(reward->GetWorldPosition().x, 160.0f, 6.0f);
    EXPECT_NEAR(reward->GetWorldPosition().y, 120.0f, 6.0f);

    const float back = qhInventory::Instance()->GetArrivalTime() + 0.8f;
    Run(back - 0.1f, 0.05f);
    EXPECT_EQ(PendingScene(), "");
    Run(0.15f, 0.05f);
    EXPECT_EQ(PendingScene(), "Exposition");
    EXPECT_EQ(Bars(), 1u);
}

// Every ring locked in the records: the first update wins, as a last lock
// does, with one bar left of the two switches.
TEST_F(rings, EveryRingLockedInTheRecordsWinsInTheFirstUpdate) {
    Board(0.0f, 1, 0.0f, 1);
    Circle* game = Start(true);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsActive());
    EXPECT_EQ(GetGlobalFlag("ch5_Vigvam_complete"), 1);
    EXPECT_TRUE(Has("ch5knife"));
    EXPECT_EQ(Clue(7), 3);
    EXPECT_EQ(Count(Sounds(), "cmn_mg_win"), 1);
    EXPECT_EQ(Bars(), 1u);
    EXPECT_EQ(Node("pc_1")->GetColor(), kWhite);
    Run(qhInventory::Instance()->GetArrivalTime() + 0.85f, 0.05f);
    EXPECT_EQ(PendingScene(), "Exposition");
}

// A lock from the player file is taken only with an angle a release would
// lock: the ring then stands upright. Stored locked at any other angle, it
// is free where it stands, in the free colour, with a line naming it; a
// board of such rings is not won on entry.
TEST_F(rings, AStoredLockIsTakenOnlyWithAnUprightAngle) {
    const struct {
        float angle;
        bool locked;
    } cases[] = {{0.0f, true},         {4.9f * kDegree, true}, {-4.9f * kDegree, true},
                 {6.2831855f, true},   {Circle::kLockAngle, false}, {1.0f, false},
                 {-kPi, false},        {1.0e9f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Board(c.angle, 1, 0.5f, 0);
        ClearLog();
        Circle* game = Start();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->IsActive());
        const bool named = LogText().find("rotating rings: ring pc_1 stored locked at") != std::string::npos;
        EXPECT_EQ(named, !c.locked) << LogText();
        const float stands = c.locked ? 0.0f : Circle::Normalised(c.angle);
        EXPECT_EQ(Node("pc_1")->GetValue(), c.locked ? 1 : 0);
        EXPECT_EQ(Node("pc_1")->GetRotation(), stands);
        EXPECT_EQ(Node("pc_1")->GetColor(), c.locked ? kWhite : kFree);
        ASSERT_NE(RecordOf("pc_1"), nullptr);
        EXPECT_EQ(RecordOf("pc_1")->locked, c.locked ? 1 : 0);
        EXPECT_EQ(RecordOf("pc_1")->rotation, stands);
        Leave();
    }

    // Every ring stored locked askew: nothing is won, both still turn.
    Board(1.0f, 1, -2.0f, 1);
    Circle* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsActive());
    EXPECT_NE(GetGlobalFlag("ch5_Vigvam_complete"), 1);
    EXPECT_FALSE(Has("ch5knife"));
    Node("pc_1")->SetRotation(0.01f);
    Drag(20, 0, {});
    EXPECT_EQ(Node("pc_1")->GetValue(), 1);
    EXPECT_TRUE(game->IsActive());
}

// A skip completes at once and ends the play: a ring let go upright after
// it neither locks nor sounds, and nothing completes again. A ring may
// start within 5 degrees of upright; it locks only once let go.
TEST_F(rings, AfterASkipNoRingLocksAndTheWinComesOnce) {
    Board(0.0f, 1, 0.04f, 0);
    Circle* game = Start();
    // Within 5 degrees from the start, still free until let go.
    ASSERT_EQ(Node("pc_2")->GetValue(), 0);
    ASSERT_TRUE(game->IsActive());
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_FALSE(game->IsActive());
    EXPECT_EQ(GetGlobalFlag("ch5_Vigvam_complete"), 1);
    Frame();
    Drag(45, 0, {});
    EXPECT_EQ(Node("pc_2")->GetValue(), 0);
    EXPECT_EQ(RecordOf("pc_2")->locked, 0);
    Run(0.5f, 0.05f);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(Count(sounds, "ch5_pzc_set"), 0);
    EXPECT_EQ(Count(sounds, "cmn_mg_win"), 1);
    const qhInventory::Record* reward = qhInventory::Instance()->FindRecord("ch5knife");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->count, 1);
    EXPECT_EQ(Bars(), 1u);
    Run(qhInventory::Instance()->GetArrivalTime() + 0.4f, 0.05f);
    EXPECT_EQ(PendingScene(), "Exposition");
}

// Records from the player file: one naming no ring (a node that is none,
// the centre, a node past the gap, nothing) is passed over, and so is one
// whose angle is no number: that ring is dealt anew, as one without a
// record is. A huge angle comes back within half a turn. The others are
// laid out, and the board still plays.
TEST_F(rings, RecordsNamingNoRingOrNoAngleArePassedOver) {
    Circle::Records() = {{"back", 0.3f, kWhite, 1},
                         {"pc_0", 0.5f, kWhite, 1},
                         {"pc_4", 0.6f, kWhite, 1},
                         {"", 0.2f, kWhite, 1},
                         {"pc_1", std::numeric_limits<float>::quiet_NaN(), kWhite, 1},
                         {"pc_2", 1.0e9f, kFree, 0}};
    Circle* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetRings().size(), 2u);
    EXPECT_TRUE(game->IsActive()) << "a record of no ring locks nothing";
    for (const char* name : {"back", "pc_0", "pc_4"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Node(name)->GetRotation(), 0.0f);
        EXPECT_EQ(Node(name)->GetValue(), 0);
    }
    EXPECT_EQ(Node("pc_1")->GetValue(), 0);
    EXPECT_EQ(Node("pc_1")->GetColor(), kFree);
    const float dealt = Node("pc_1")->GetRotation();
    EXPECT_GE(dealt, -1.5097f);
    EXPECT_LT(dealt, 1.5097f);
    ASSERT_NE(RecordOf("pc_1"), nullptr);
    EXPECT_EQ(RecordOf("pc_1")->rotation, dealt);
    EXPECT_EQ(RecordOf("pc_1")->locked, 0);
    const float outer = Node("pc_2")->GetRotation();
    EXPECT_LE(std::fabs(outer), kPi);
    // Whole turns of the game's own 2 pi.
    EXPECT_NEAR(outer, std::remainder(1.0e9, static_cast<double>(6.2831855f)), 1e-3);
    const std::string log = LogText();
    for (const char* line : {"rotating rings: no ring back", "rotating rings: no ring pc_0",
                             "rotating rings: no ring pc_4", "rotating rings: ring pc_1 has no angle",
                             "rotating rings: ring pc_1 dealt anew"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Both rings still turn and lock.
    Node("pc_1")->SetRotation(0.01f);
    Drag(20, 0, {});
    Node("pc_2")->SetRotation(0.01f);
    Drag(45, 0, {});
    EXPECT_FALSE(game->IsActive());
    EXPECT_EQ(GetGlobalFlag("ch5_Vigvam_complete"), 1);
}

// A stored board without a ring's record (one of fewer rings) deals that
// ring and records it; the recorded ring keeps its place.
TEST_F(rings, ARingWithoutARecordIsDealtAndRecorded) {
    Circle::Records() = {{"pc_2", 0.3f, kFree, 0}};
    Circle* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(Node("pc_2")->GetRotation(), 0.3f);
    const float dealt = Node("pc_1")->GetRotation();
    EXPECT_GE(dealt, -1.5097f);
    EXPECT_LT(dealt, 1.5097f);
    EXPECT_NE(dealt, 0.0f);
    EXPECT_EQ(Node("pc_1")->GetColor(), kFree);
    ASSERT_EQ(Circle::Records().size(), 2u);
    ASSERT_NE(RecordOf("pc_1"), nullptr);
    EXPECT_EQ(RecordOf("pc_1")->rotation, dealt);
    EXPECT_NE(LogText().find("rotating rings: ring pc_1 dealt anew"), std::string::npos) << LogText();
}

// A new board deals each ring NextCentered x 3.0194197: within
// [-1.5097, 1.5097), free and grey, and records it; the seeds deal apart.
TEST_F(rings, ANewBoardDealsEveryRingWithinItsSpread) {
    std::set<float> angles;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Circle::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(seed);
        Circle* game = Start();
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(Circle::Records().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const Model* ring = game->GetRings()[i].Get();
            const float angle = ring->GetRotation();
            EXPECT_GE(angle, -1.5097f) << seed;
            EXPECT_LT(angle, 1.5097f) << seed;
            EXPECT_EQ(ring->GetColor(), kFree);
            EXPECT_EQ(ring->GetValue(), 0);
            EXPECT_EQ(Circle::Records()[i].name, ring->GetName());
            EXPECT_EQ(Circle::Records()[i].rotation, angle);
            EXPECT_EQ(Circle::Records()[i].colour, kFree);
            EXPECT_EQ(Circle::Records()[i].locked, 0);
            angles.insert(angle);
        }
        Leave();
        Frame();
    }
    EXPECT_GT(angles.size(), 300u);
}

// The rings' turns and locks outlive leaving, saving and loading.
TEST_F(rings, TheRingsOutliveLeavingSavingAndLoading) {
    Board(0.02f, 0, 0.9f, 0);
    Circle* game = Start();
    Drag(20, 0, {});
    Drag(45, 0, {{45, 26}});
    Run(0.3f, 0.05f);
    Act("MGBack", Control("PuzzleCircle", "mini_back"));
    EXPECT_EQ(PendingScene(), "Exposition");
    const auto board = [this] {
        std::vector<std::tuple<float, uint32_t, int32_t>> out;
        for (const char* name : {"pc_1", "pc_2"})
            out.emplace_back(Node(name)->GetRotation(), Node(name)->GetColor(), Node(name)->GetValue());
        return out;
    };
    const auto before = board();
    ASSERT_EQ(Node("pc_1")->GetValue(), 1);
    ASSERT_NEAR(std::get<0>(before[1]), 0.9f + std::atan2(26.0f, 45.0f), 1e-4f);
    Leave();
    Run(0.5f, 0.05f);
    Leave();

    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(board(), before);
    Leave();

    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(Circle::Records().empty());
        SetGlobalFlag("mg_pzc", 1);
    }));
    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(board(), before);
    EXPECT_TRUE(game->IsActive());
}

// Leaving by the back control ends the play at once: the last ring let go
// upright on the way out neither locks nor wins, and the bar stays shut.
TEST_F(rings, OnTheWayOutNoRingLocksAndNothingWins) {
    Board(0.0f, 1, 0.02f, 0);
    Circle* game = Start();
    Act("MGBack", Control("PuzzleCircle", "mini_back"));
    EXPECT_EQ(PendingScene(), "Exposition");
    EXPECT_FALSE(game->IsActive());
    Drag(45, 0, {});
    EXPECT_EQ(Node("pc_2")->GetValue(), 0);
    EXPECT_EQ(Count(Sounds(), "ch5_pzc_set"), 0);
    EXPECT_EQ(Bars(), 0u);
    EXPECT_EQ(GetGlobalFlag("ch5_Vigvam_complete"), -1);
    EXPECT_FALSE(Has("ch5knife"));
}

TEST_F(rings, TheFactoryMakesTheRings) {
    EXPECT_STREQ(MinigameClassFor("PuzzleCircle"), "qhPuzzleCircle");
    qhLevel* made = manager_->MakeMinigame("PuzzleCircle");
    EXPECT_NE(dynamic_cast<Circle*>(made), nullptr);
    delete made;
}

}  // namespace
}  // namespace mgtest
