// Movers: straight moves at a speed or within a time, their clock, their path
// frame and how they end.
#include "tests/scene/anim/AnimTestUtil.h"

using animtest::RecNode;
using animtest::RecordDone;

// Plays moves frame by frame and checks the node's position, its clock and the recorded calls. A
// move puts a Mover on the node, which takes over the clock (id -1), turns its time into an offset
// in the path frame and that into a position, and gives the clock back (id 0) when it ends or is
// deleted. A frame steps the clock before it draws, but a move's first frame still draws the start
// pose; from the second frame on, position and clock agree.
class MoverTest : public animtest::AnimFixture {};

namespace {

void ExpectAt(const TransformNode* n, float x, float y) {
    EXPECT_FLOAT_EQ(n->GetPosition().x, x);
    EXPECT_FLOAT_EQ(n->GetPosition().y, y);
}

Mover* MoverOf(const TransformNode* n) { return n->GetMover().Get(); }

}  // namespace

TEST_F(MoverTest, SpeedAndTimeSetTheNodesClock) {
    auto* n = new RecNode("n", Root());
    // The distance is 500 (a 3-4-5 triangle), so 1000 units a second take 0.5 s; planned again
    // below, 2 s for it give a speed of 250.
    ASSERT_NE(n->MoveAtSpeed({300.0f, 400.0f}, 1000.0f), nullptr);
    Mover* m = MoverOf(n);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->GetTravelTime(), 0.5f);
    EXPECT_FLOAT_EQ(n->GetDuration(), 0.5f);
    EXPECT_FLOAT_EQ(n->GetTime(), 0.0f);
    EXPECT_EQ(n->GetClockId(), -1);  // only the Mover advances it
    EXPECT_FLOAT_EQ(m->MoveInTime({300.0f, 400.0f}, 2.0f), 250.0f);
    EXPECT_FLOAT_EQ(n->GetDuration(), 2.0f);
}

TEST_F(MoverTest, TheMoveLandsExactlyOnTheTargetAndGivesTheClockBack) {
    auto* n = new RecNode("n", Root());
    n->MoveAtSpeedNotify({300.0f, 400.0f}, 1000.0f, &RecordDone);
    // The first frame shows the start although the clock is at 0.125 s. The second shows 0.25 of
    // 0.5 s, half way, so (75, 100) is not drawn.
    const float expected[][2] = {{0, 0}, {150, 200}, {225, 300}, {300, 400}};
    for (const auto& e : expected) {
        Frame(0.125f);
        ExpectAt(n, e[0], e[1]);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
    EXPECT_FALSE(n->GetMover().IsValid());
    EXPECT_EQ(n->GetClockId(), 0);
    EXPECT_EQ(Manager()->FindAnimator(n), nullptr);
}

TEST_F(MoverTest, PositionsInThePathFrameRunAlongAndAcrossTheMove) {
    // Offsets are in units of the move: x runs along (dx, dy), y along (-dy, dx). For (60, -80)
    // and {0.5, 0.25}, (30, -40) plus 0.25 * (80, 60) gives (50, -25).
    struct Case {
        math::vector2 from, to, offset, expected;
    } cases[] = {
        {{0, 0}, {100, 0}, {1.0f, 0.0f}, {100, 0}},
        {{0, 0}, {100, 0}, {0.5f, 0.25f}, {50, 25}},
        {{0, 0}, {60, -80}, {0.5f, 0.25f}, {50, -25}},
        {{0, 0}, {-100, 0}, {0.5f, 0.25f}, {-50, -25}},  // leftward: the frame is the move itself
        {{10, 10}, {10, 30}, {0.5f, 0.5f}, {0, 20}},     // downward on screen
        {{10, 10}, {10, 10}, {0.5f, 0.5f}, {10, 10}},    // no length: no frame
    };
    for (const Case& c : cases) {
        auto* n = new RecNode("n", Root());
        n->SetPosition(c.from);
        n->MoveInTime(c.to, 1.0f);
        n->SetMoverOffset(c.offset);
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        ExpectAt(n, c.expected.x, c.expected.y);
        n->Release();
    }
    // Without a Mover nothing moves.
    RecNode still("still");
    still.SetMoverOffset({1.0f, 1.0f});
    ExpectAt(&still, 0.0f, 0.0f);
}

TEST_F(MoverTest, ModPositionKeysCurveAMove) {
    auto* n = new RecNode("n", Root());
    auto* bulge = new AnimModulatePosition();
    // Keys are fractions of the move's length and replace the straight run instead of adding to
    // it: {0.5, 0.5} is 50 along and 50 across a move of 100.
    bulge->AddKey(0.0f, {0.0f, 0.0f});
    bulge->AddKey(0.5f, {0.5f, 0.5f});
    bulge->AddKey(1.0f, {1.0f, 0.0f});
    Animator* animator = n->MoveInTime({100.0f, 0.0f}, 1.0f);
    animator->AddAnimation(bulge);
    bulge->Release();  // the Animator holds it
    Frame(0.25f);
    Frame(0.25f);
    ExpectAt(n, 50.0f, 50.0f);
    Frame(0.5f);
    ExpectAt(n, 100.0f, 0.0f);
}

TEST_F(MoverTest, PausingStopsItsClockAndResumingContinues) {
    auto* n = new RecNode("n", Root());
    n->MoveInTime({100.0f, 0.0f}, 1.0f);
    Frame(0.25f);  // the clock steps in the pre-pass; the start pose is drawn
    ExpectAt(n, 0.0f, 0.0f);
    Frame(0.25f);
    ExpectAt(n, 50.0f, 0.0f);
    n->SetAnimationsPaused(true);
    // These frames add up to 1 s, more than the 0.5 s left, so a clock that ran on would have
    // ended the move.
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetTime(), 0.5f);
    ExpectAt(n, 50.0f, 0.0f);
    n->SetAnimationsPaused(false);
    Frame(0.25f);
    ExpectAt(n, 75.0f, 0.0f);
}

TEST_F(MoverTest, ANewMoveReleasesTheOldMoverWhereItStands) {
    auto* n = new RecNode("n", Root());
    n->MoveInTimeNotify({100.0f, 0.0f}, 1.0f, &RecordDone);
    Frame(0.25f);
    Frame(0.25f);
    // This ref watches the old Mover without keeping it alive.
    ref<Mover> old = n->GetMover();
    n->MoveInTimeNotify({0.0f, 100.0f}, 1.0f, &RecordDone);
    EXPECT_FALSE(old.IsValid());
    ExpectAt(n, 50.0f, 0.0f);        // no last application
    EXPECT_EQ(n->GetClockId(), -1);  // the newer Mover keeps it frozen
    EXPECT_TRUE(Calls().empty());
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    ExpectAt(n, 0.0f, 100.0f);
    // One pair only: the replaced move does not report an end.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
}

TEST_F(MoverTest, SlowDownAndSpeedUpRampTheClock) {
    auto* n = new RecNode("n", Root());
    n->MoveInTime({100.0f, 0.0f}, 10.0f);
    Mover* m = MoverOf(n);
    // Each frame changes the scale first and steps with the new one, so the clock gains 0.125 *
    // (0.75 + 0.5 + 0.25) = 0.1875 s. The 10 s move cannot end meanwhile.
    m->SlowDown(0.5f);
    // The scale falls by 2 a second; the rate is cleared once it would go below 0.
    const float steps[][2] = {{0.75f, -2.0f}, {0.5f, -2.0f}, {0.25f, -2.0f}, {0.0f, -2.0f}, {0.0f, 0.0f}};
    float time = 0.0f;
    for (const auto& step : steps) {
        Frame(0.125f);
        time += 0.125f * step[0];
        float scale, rate;
        m->GetClock(scale, rate);
        EXPECT_FLOAT_EQ(scale, step[0]);
        EXPECT_FLOAT_EQ(rate, step[1]);
        EXPECT_FLOAT_EQ(n->GetTime(), time);
    }
    m->SpeedUp(0.25f);
    // From 0 to 1 in 0.25 s is a rate of 4, or 0.5 a frame. The third frame would reach 1.5, so
    // the scale stays at 1 and the rate is cleared.
    const float up[][2] = {{0.5f, 4.0f}, {1.0f, 4.0f}, {1.0f, 0.0f}};
    for (const auto& step : up) {
        Frame(0.125f);
        float scale, rate;
        m->GetClock(scale, rate);
        EXPECT_FLOAT_EQ(scale, step[0]);
        EXPECT_FLOAT_EQ(rate, step[1]);
    }
}

TEST_F(MoverTest, OvershootLandsBeyondTheTarget) {
    for (bool overshoot : {false, true}) {
        auto* n = new RecNode("n", Root());
        n->MoveInTime({100.0f, 0.0f}, 0.5f);
        MoverOf(n)->SetOvershoot(overshoot);
        // The clock reaches 0.6 s of 0.5 s, a fraction of 1.2: kept with overshoot (120), cut to 1
        // without (100).
        for (int i = 0; i < 3; ++i) Frame(0.2f);
        ExpectAt(n, overshoot ? 120.0f : 100.0f, 0.0f);
        n->Release();
    }
}

namespace {
// The callback gets only the node, so what it sees goes out through globals. Their first values
// differ from the expected ones, so a callback that is not called fails the test.
bool g_sawMover = false;
int32_t g_clockInCallback = 0;
void InspectDone(TransformNode* n) {
    g_sawMover = n->GetMover().IsValid();
    g_clockInCallback = n->GetClockId();
}
void ReleaseDone(TransformNode* n) { n->Release(); }
}  // namespace

TEST_F(MoverTest, TheMoverOutlivesTheCompletionCallback) {
    auto* n = new RecNode("n", Root());
    n->MoveInTimeNotify({10.0f, 0.0f}, 0.25f, &InspectDone);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_TRUE(g_sawMover);
    EXPECT_EQ(g_clockInCallback, -1);
    EXPECT_FALSE(n->GetMover().IsValid());
    EXPECT_EQ(n->GetClockId(), 0);

    // A callback that releases the node lets the Mover go with it.
    auto* gone = new RecNode("gone", Root());
    gone->MoveInTimeNotify({10.0f, 0.0f}, 0.25f, &ReleaseDone);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Root()->GetFirstChild(), n);
    Frame(0.25f);
}

TEST_F(MoverTest, WithoutAnAnimatorItsClockStillRuns) {
    auto* n = new RecNode("n", Root());
    // Made by hand, this Mover belongs to the test, and deleting it gives the clock back.
    auto* m = new Mover(n);
    m->MoveInTime({100.0f, 0.0f}, 1.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetTime(), 0.25f);
    delete m;
    EXPECT_EQ(n->GetClockId(), 0);
}

TEST_F(MoverTest, ShortAndEmptyMoves) {
    auto* n = new RecNode("n", Root());
    n->SetPosition({5.0f, 5.0f});
    EXPECT_EQ(n->MoveAtSpeed({50.0f, 5.0f}, 0.0f), nullptr);
    EXPECT_EQ(n->MoveInTime({50.0f, 5.0f}, 0.0f), nullptr);
    EXPECT_EQ(Manager()->FindAnimator(n), nullptr);
    EXPECT_FALSE(n->GetMover().IsValid());

    // Each case works out to less than 0.001 s, the shortest duration a move gets: 0.0005 s as
    // given, 0 / 100 = 0 s, and 0.0001 / 1000 = 0.0000001 s.
    struct Case {
        const char* what;
        bool atSpeed;
        math::vector2 target;
        float amount;
    } cases[] = {
        {"within 0.0005 s", false, {50.0f, 5.0f}, 0.0005f},
        {"to its own position", true, {5.0f, 5.0f}, 100.0f},
        {"a tiny distance fast", true, {5.0001f, 5.0f}, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        n->SetPosition({5.0f, 5.0f});
        if (c.atSpeed) n->MoveAtSpeedNotify(c.target, c.amount, &RecordDone);
        else n->MoveInTimeNotify(c.target, c.amount, &RecordDone);
        EXPECT_FLOAT_EQ(n->GetDuration(), 0.001f);
        Frame(0.0005f);
        // Holds in the later rounds too, because reading the calls clears them.
        EXPECT_TRUE(Calls().empty());
        Frame(0.0005f);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
        ExpectAt(n, c.target.x, c.target.y);
    }
}

TEST_F(MoverTest, ClampMoveSpeedKeepsTheTravelTimeBetweenTheLimits) {
    RecNode n("n");
    const math::vector2 target(6.0f, 8.0f);  // 10 units away
    // The travel time is 10 / speed: 0.2 s fits, 1 s is cut to 0.3 s (10 / 0.3), 0.002 s is raised
    // to 0.01 s (1000). A limit of 0 or less is no limit.
    struct Case {
        float speed, minTime, maxTime, expected;
    } cases[] = {
        {50.0f, 0.01f, 0.3f, 50.0f},     {10.0f, 0.01f, 0.3f, 10.0f / 0.3f}, {5000.0f, 0.01f, 0.3f, 1000.0f},
        {5000.0f, 0.0f, -1.0f, 5000.0f}, {1.0f, -1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(n.ClampMoveSpeed(target, c.speed, c.minTime, c.maxTime), c.expected) << c.speed;
}
