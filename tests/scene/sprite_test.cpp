// Sprites: draw keys, texture coordinates, the on-screen test, and frame
// animations (timing, play once, reverse, completion, path positions).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "scene/SpriteAnim.h"
#include "scene/SpriteImage.h"
#include "tests/common/Capture.h"
#include "tests/scene/SceneFixture.h"

namespace scenetest {
namespace {

math::matrix3 Translation(float x, float y) {
    math::matrix3 m(true);
    m.SetTranslation(math::vector2(x, y));
    return m;
}

// The expected values in this file divide texels by 64, so a 16 by 16 picture at (16, 16) spans
// 0.25 to 0.5 in both texture directions.
SPRITE_DESCRIPTOR Picture(int32_t tx, int32_t ty, int32_t w = 16, int32_t h = 16) {
    SPRITE_DESCRIPTOR r;
    r.texture = "tex/quads.png";
    r.tx = tx;
    r.ty = ty;
    r.w = w;
    r.h = h;
    return r;
}

// n frames of one picture each.
ANIM_DESCRIPTOR Frames(uint32_t n, float fps, uint32_t flags = 0) {
    ANIM_DESCRIPTOR a;
    // The column repeats every four pictures (0, 16, 32, 48), which keeps each one inside a row of
    // 64 texels. Tests tell frames apart by it: picture 1 starts at u 0.25.
    for (uint32_t i = 0; i < n; ++i) a.frames.push_back(Picture(static_cast<int32_t>(16 * (i % 4)), 16));
    a.fps = fps;
    a.flags = flags;
    return a;
}

class DrawKeyTest : public SceneTest {};

TEST_F(DrawKeyTest, LayerTimesTwoThousandPlusSortAndTheWorldYWhenDynamic) {
    Model* node = Model::Create(root_);
    Sprite byNode(node), byFlag(node);
    for (Sprite* s : {&byNode, &byFlag}) {
        s->SetLayer(3);
        s->SetSort(5);
        // 3 * 2000 + 5. No transform has run yet, so no world y is in the key.
        EXPECT_EQ(s->GetDrawKey(), 6005);
    }
    byFlag.AddFlags(SPRITE_DYNAMIC);
    // The fraction is there to show the cut to an integer: 120.7 adds 120, so a dynamic sprite
    // goes from 6005 to 6125.
    const math::matrix3 world = Translation(40.0f, 120.7f);
    byNode.TransformQuad(world);
    byFlag.TransformQuad(world);
    EXPECT_EQ(byNode.GetDrawKey(), 6005) << "neither the node nor the sprite is DYNAMIC";
    EXPECT_EQ(byFlag.GetDrawKey(), 6125) << "the sprite's own DYNAMIC flag";
    // The flag takes effect at the next TransformQuad, which is where the world y enters the key,
    // so the sprite is transformed again before its key is read.
    node->SetDynamic(true, false);
    byNode.TransformQuad(world);
    EXPECT_EQ(byNode.GetDrawKey(), 6125) << "a DYNAMIC node";
    // -3.9 becomes -3, giving 6002; rounding down would give 6001.
    byNode.TransformQuad(Translation(0.0f, -3.9f));
    EXPECT_EQ(byNode.GetDrawKey(), 6002) << "truncated toward zero";

    // Sorts are not clamped into their layer: a sort of a whole layer's
    // span reaches the next layer, the span that others lift sorts by.
    Sprite late(node), early(node);
    // Layer 0 with sort 2000 and layer 1 with sort 0 both give the key 2000.
    late.SetSort(Sprite::kSortsPerLayer);
    early.SetLayer(1);
    EXPECT_EQ(late.GetDrawKey(), early.GetDrawKey());
}

TEST_F(DrawKeyTest, SetTextureAddsAReferenceAndKeepsTheOldOne) {
    // Width and height differ, so dividing by the wrong one shows: 16 / 64 and 8 / 32 are both
    // 0.25, 48 / 64 and 24 / 32 both 0.75.
    const int32_t first = gfx_->CreateTexture(64, 32, 0);
    const int32_t second = gfx_->CreateTexture(64, 32, 0);
    {
        // The sprite lives in its own block so that it is destroyed before the reference counts
        // are read below.
        Sprite s(nullptr);
        const math::rect pixels(16.0f, 8.0f, 48.0f, 24.0f);
        s.SetTexture(first, &pixels);
        EXPECT_FLOAT_EQ(s.GetQuad().v[0].u, 0.25f);
        EXPECT_FLOAT_EQ(s.GetQuad().v[0].v, 0.25f);
        EXPECT_FLOAT_EQ(s.GetQuad().v[3].u, 0.75f);
        EXPECT_FLOAT_EQ(s.GetQuad().v[3].v, 0.75f);
        EXPECT_EQ(s.GetTextureRect().min.x, 16.0f);
        EXPECT_EQ(s.GetTextureRect().max.y, 24.0f);
        s.SetTexture(second, nullptr);
        EXPECT_EQ(s.GetTexture(), second);
        EXPECT_FLOAT_EQ(s.GetQuad().v[3].u, 0.75f) << "no rectangle: the coordinates stay";
    }
    // Creation + the sprite's reference each; the base sprite gives nothing back.
    EXPECT_EQ(gfx_->AddTextureRef(first), 3);
    // AddTextureRef answers the count after adding its own reference: one from creation, one from
    // the sprite, and this one make 3.
    EXPECT_EQ(gfx_->AddTextureRef(second), 3);
    // Three releases per texture pair off creation, the sprite's reference and the one the count
    // check just added.
    for (int i = 0; i < 3; ++i) {
        gfx_->ReleaseTexture(first);
        gfx_->ReleaseTexture(second);
    }
}

class SpriteImageTest : public SceneTest {};

TEST_F(SpriteImageTest, FlipsSwapTheTextureCoordinates) {
    Model* owner = Model::Create(root_);
    auto* plain = static_cast<SpriteImage*>(owner->AddSprite(&CreateSpriteImage));
    auto* flipped = static_cast<SpriteImage*>(owner->AddSprite(&CreateSpriteImage));
    // Unflipped, u runs from 10 to 30 and v from 8 to 24. Corner 0 is top left, 1 top right, 2
    // bottom left and 3 bottom right, so a horizontal flip exchanges u between corners 0 and 1 and
    // a vertical one exchanges v between 0 and 2.
    SPRITE_DESCRIPTOR r = Picture(10, 8, 20, 16);
    plain->Setup(r);
    r.flipx = r.flipy = true;
    flipped->Setup(r);
    EXPECT_FLOAT_EQ(plain->GetQuad().v[0].u, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(plain->GetQuad().v[1].u, 30.0f / 64.0f);
    EXPECT_FLOAT_EQ(flipped->GetQuad().v[0].u, 30.0f / 64.0f);
    EXPECT_FLOAT_EQ(flipped->GetQuad().v[1].u, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(flipped->GetQuad().v[0].v, 24.0f / 64.0f);
    EXPECT_FLOAT_EQ(flipped->GetQuad().v[2].v, 8.0f / 64.0f);
    // The picture's rectangle extends the model's bounds.
    EXPECT_EQ(owner->GetLocalBounds().max.x, 20.0f);
}

// A picture rectangle read from a file can lie anywhere in the 32-bit range:
// its far edge (corner + size) is taken whole, not wrapped (a file map had
// -1610612736 + -805306309).
struct FarPicture {
    int32_t corner, size;
    // Widening one operand makes the whole addition 64-bit; widening the finished sum would come
    // too late. The division by 64 turns texels into a texture coordinate, as in the code under
    // test.
    float Edge() const { return static_cast<float>(int64_t{corner} + size) / 64.0f; }
};
// The sums are -2415919045, 4294967294 and -2147483649. In 32 bits they would wrap to 1879048251,
// -2 and 2147483647, each with the wrong sign, so a wrapped edge cannot pass for the right one.
const FarPicture kFarPictures[] = {{-1610612736, -805306309}, {INT32_MAX, INT32_MAX}, {INT32_MIN, -1}};

TEST_F(SpriteImageTest, PictureEdgesPastTheIntegerRangeAreTakenWhole) {
    for (const FarPicture& c : kFarPictures) {
        SCOPED_TRACE(std::to_string(c.corner) + " + " + std::to_string(c.size));
        auto* image = static_cast<SpriteImage*>(Model::Create(root_)->AddSprite(&CreateSpriteImage));
        image->Setup(Picture(c.corner, c.corner, c.size, c.size));
        // Corner 1 carries the right edge and corner 2 the bottom one, the two values that come
        // from corner + size.
        EXPECT_FLOAT_EQ(image->GetQuad().v[1].u, c.Edge());
        EXPECT_FLOAT_EQ(image->GetQuad().v[2].v, c.Edge());
    }
}

TEST_F(SpriteImageTest, TheOnScreenTestRunsOncePerTransform) {
    Model* owner = Model::Create(root_);
    auto* s = static_cast<SpriteImage*>(owner->AddSprite(&CreateSpriteImage));
    s->Setup(Picture(0, 0));
    // State 1 means no transform has tested the sprite yet; after each Transform below the state
    // is 2 and the answer is a tested one.
    EXPECT_EQ(s->GetOnScreenState(), 1) << "set up: on screen until transformed";

    // The picture is 16 by 16 with its corner at the origin, so at x -20 even its right edge is
    // left of the screen. At x -16 the right edge lies exactly on the limit and still counts as on
    // screen, which pins the comparison as strict.
    struct Case {
        float x, y;
        bool onScreen;
        const char* why;
    } cases[] = {
        {-20.0f, 10.0f, false, "all four corners left of -0.5"},
        {170.0f, 10.0f, false, "all right of the render width + 0.5"},
        {10.0f, -17.0f, false, "all above"},
        {10.0f, 122.0f, false, "all below the render height + 0.5"},
        {-16.0f, 10.0f, true, "the right edge at -0.5 is not beyond it"},
        {150.0f, 110.0f, true, "partly on screen"},
    };
    // One sprite goes through all the cases. The off-screen ones come first, so an answer left
    // over from an earlier transform would fail at the fifth case.
    for (const Case& c : cases) {
        s->Transform(Translation(c.x, c.y));
        EXPECT_EQ(s->GetOnScreenState(), 2);
        EXPECT_EQ(s->IsOnScreen(), c.onScreen) << c.why;
    }
    // Moving the corners by hand does not change the answer until the next transform.
    s->GetQuad().SetRect(math::rect(-50.0f, -50.0f, -40.0f, -40.0f));
    // The last case left the sprite partly on screen, and that stored answer holds although the
    // corners now lie wholly outside.
    EXPECT_TRUE(s->IsOnScreen());
    s->Transform(Translation(-20.0f, 10.0f));
    EXPECT_FALSE(s->IsOnScreen());

    // Corners on both sides of the screen: on screen.
    s->GetBounds() = math::rect(-100.0f, 0.0f, 400.0f, 10.0f);
    s->Transform(Translation(0.0f, 0.0f));
    EXPECT_TRUE(s->IsOnScreen());
}

// The order of completion calls: the callback, then signal 7.
std::vector<std::string> g_calls;
// The callbacks are plain functions without a context argument, so they write to the global
// g_calls. The node's name in each entry shows which owner was passed.
void OnDone(TransformNode* node) { g_calls.push_back(std::string("done ") + (node ? node->GetName() : "-")); }
// The signal hands over a ref, which can outlive its node; a dead one is recorded as "<gone>"
// instead of being dereferenced.
void OnSignal7(ref<TransformNode> node) {
    g_calls.push_back(std::string("signal 7 ") + (node.IsValid() ? node.Get()->GetName() : "<gone>"));
}
// Destroys the node that owns the calling sprite, so the entry is recorded first and the node is
// not touched after Release.
void ReleaseOwner(TransformNode* node) {
    g_calls.push_back("release");
    node->Release();
}

// Builds animations on a named model and steps them by hand. Completion calls end up in g_calls,
// through the callback a test sets and through the listener connected here to the completion
// signal.
class FrameAnimTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // g_calls is global and outlives each test, so entries of the previous test have to be
        // dropped here.
        g_calls.clear();
        listener_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &OnSignal7);
    }
    void TearDown() override {
        // Disconnected before the base class takes the scene down, so nothing that happens there
        // reaches OnSignal7.
        listener_.Disconnect();
        SceneTest::TearDown();
    }
    // The sprite belongs to the new model, so releasing the model ends the animation too. The name
    // "owner" is the one the expected g_calls entries contain.
    SpriteAnim* MakeAnim(const ANIM_DESCRIPTOR& record, Model** ownerOut = nullptr) {
        Model* owner = Model::Create(root_);
        owner->SetName("owner");
        auto* anim = static_cast<SpriteAnim*>(owner->AddSprite(&CreateSpriteAnim));
        anim->Setup(record);
        if (ownerOut) *ownerOut = owner;
        return anim;
    }
    // Update takes no time argument and reads the shared Timer, so the pause state and the delta
    // must be set before the call. It is called directly, without a rendered frame.
    void Step(SpriteAnim* anim, float dt) {
        Timer::Instance()->SetPaused(false);
        Timer::Instance()->SetDelta(dt);
        anim->Update();
    }
    Signal listener_;
};

TEST_F(FrameAnimTest, FrameAtTimeWrapsAndCountsFromTheEndWhenReversed) {
    const ANIM_DESCRIPTOR ten = Frames(10, 10.0f);
    SpriteAnim* anim = MakeAnim(ten);
    EXPECT_FLOAT_EQ(anim->GetLength(), 1.0f);
    // At 10 frames per second, 0.25 gives 2.5 and so frame 2, and 1.05 gives 10.5, frame 10, which
    // wraps to 0. Reversed, the wrapped number is taken from 9: 0.15 gives 9 - 1 = 8. A negative
    // time gives frame 0 in both directions, not 9 when reversed. 5e8 would fit an unsigned value
    // itself, but times 10 it is 5e9, past 4294967295.
    struct Case {
        float time;
        bool reverse;
        uint32_t frame;
    } cases[] = {
        {0.0f, false, 0},
        {0.25f, false, 2},
        {1.05f, false, 0},
        {0.0f, true, 9},
        {0.15f, true, 8},
        {1.05f, true, 9},
        {-0.5f, false, 0},
        {-0.5f, true, 0},
        // Frame numbers that are no number or beyond the unsigned range: frame 0.
        {std::numeric_limits<float>::quiet_NaN(), true, 0},
        {1e30f, true, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
        {5e8f, true, 0},
    };
    for (const Case& c : cases) {
        // The direction is set first because SetTime picks the current frame, which the second
        // check compares with the one computed from the time.
        anim->SetReverse(c.reverse);
        anim->SetTime(c.time);
        EXPECT_EQ(anim->GetFrameAtTime(), c.frame) << "time " << c.time << (c.reverse ? " reversed" : "");
        EXPECT_EQ(anim->GetCurrentFrame(), static_cast<int32_t>(c.frame));
    }
}

TEST_F(FrameAnimTest, PictureEdgesPastTheIntegerRangeAreTakenWhole) {
    for (const FarPicture& c : kFarPictures) {
        SCOPED_TRACE(std::to_string(c.corner) + " + " + std::to_string(c.size));
        ANIM_DESCRIPTOR a = Frames(1, 4.0f);
        a.frames[0] = Picture(c.corner, c.corner, c.size, c.size);
        SpriteAnim* anim = MakeAnim(a);
        // The corners differ from those in the SpriteImage test: 1 holds the right edge and 3 the
        // bottom one here.
        EXPECT_FLOAT_EQ(anim->GetFrameRecord(0).v[1].u, c.Edge());
        EXPECT_FLOAT_EQ(anim->GetFrameRecord(0).v[3].v, c.Edge());
    }
}

TEST_F(FrameAnimTest, FramesCarryTheirPictureAndRepeatByTheirCount) {
    ANIM_DESCRIPTOR a = Frames(2, 4.0f);
    // The first picture fills frames 0 to 2 and the second, with its count left alone, frame 3:
    // four frames from two pictures.
    a.frames[0].count = 3;
    a.frames[0].color = 0x80102030u;
    a.frames[0].dx = 5;
    Model* owner = nullptr;
    SpriteAnim* anim = MakeAnim(a, &owner);
    ASSERT_EQ(anim->GetFrameCount(), 4u);
    for (uint32_t i = 0; i < 3; ++i) {
        const GfxQuad& f = anim->GetFrameRecord(i);
        EXPECT_EQ(f.v[0].x, 5.0f);
        // dx 5 plus the width 16. The shift moves both edges, and the model's bounds further down
        // reach the same 21.
        EXPECT_EQ(f.v[1].x, 21.0f);
        EXPECT_EQ(f.v[0].colour, 0x80102030u);
        EXPECT_FLOAT_EQ(f.v[3].u, 0.25f);
    }
    EXPECT_FLOAT_EQ(anim->GetFrameRecord(3).v[0].u, 0.25f) << "the second picture at tx 16";
    // Frame 0 shows at set-up, with the first picture's colour and sort.
    EXPECT_EQ(anim->GetCurrentFrame(), 0);
    EXPECT_EQ(anim->GetColor(), 0x80102030u);
    EXPECT_EQ(anim->GetBounds().min.x, 5.0f);
    EXPECT_EQ(owner->GetLocalBounds().max.x, 21.0f);
    anim->SetFrame(3);
    // The second picture's colour was left at its default, so opaque white shows that SetFrame
    // takes over the frame's own colour.
    EXPECT_EQ(anim->GetColor(), 0xFFFFFFFFu);
    anim->SetFrame(9);  // past the end: only recorded
    EXPECT_EQ(anim->GetCurrentFrame(), 9);
    EXPECT_EQ(anim->GetColor(), 0xFFFFFFFFu);

    // Set up again on the frames it has: one frame per picture, the flags
    // from the first picture's count word, play-once kept, no frame change.
    ANIM_DESCRIPTOR again = Frames(2, 8.0f, SPRITE_A_ONCE);
    again.frames[1].dx = 3;
    // SetupFrames reads this word as the sprite's flags and not as a repeat count, so the two
    // pictures fill just frames 0 and 1.
    again.frames[0].count = SPRITE_DYNAMIC;
    anim->SetupFrames(again);
    EXPECT_EQ(anim->GetFlags(), SPRITE_DYNAMIC);
    // The first set-up had no SPRITE_A_ONCE, and the flag in the new record does not change that.
    // The speed does change: 1 / 8 is 0.125.
    EXPECT_FALSE(anim->IsPlayOnce());
    EXPECT_FLOAT_EQ(anim->GetFrameTime(), 0.125f);
    EXPECT_EQ(anim->GetCurrentFrame(), 9);
    EXPECT_EQ(anim->GetFrameRecord(1).v[0].x, 3.0f);
    EXPECT_EQ(anim->GetFrameRecord(2).v[0].x, 5.0f) << "frames past the pictures stay";
}

// Repeat counts are any 32-bit word (a definition's "num", a file map's
// record): the total is summed in 64 bits and clamped, the fill stops there.
TEST_F(FrameAnimTest, RepeatCountsPastTheFrameLimitAreClampedWithALogLine) {
    struct Case {
        const char* name;
        std::vector<uint32_t> counts;
        uint32_t frames;
        uint32_t firstOfSecond;  // the frame the second picture starts on
    };
    const uint32_t max = SpriteAnim::kMaxFrames;
    // 0x80000000 twice is 2^32, which is 0 in 32 bits, and 0xFFFFFFFF + 3 leaves 2. A 32-bit total
    // would allocate far too few frames for the fill. Where firstOfSecond equals max, the second
    // picture gets no frame at all.
    const Case cases[] = {
        {"at the limit", {max - 1, 1}, max, max - 1},
        {"one past", {max, 1}, max, max},
        {"sum wraps 32 bits to 0", {0x80000000u, 0x80000000u}, max, max},
        {"sum wraps to 2", {0xFFFFFFFFu, 3}, max, max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a clamping line from an earlier case cannot satisfy
        // this one.
        testutil::LogCapture log;
        ANIM_DESCRIPTOR a = Frames(static_cast<int>(c.counts.size()), 4.0f);
        for (size_t i = 0; i < c.counts.size(); ++i) a.frames[i].count = c.counts[i];
        a.frames[1].dx = 7;
        SpriteAnim* anim = MakeAnim(a);
        ASSERT_EQ(anim->GetFrameCount(), c.frames);
        // dx 7 marks the second picture's frames. The last frame has it when that picture still
        // fitted, otherwise the first picture's 0.
        EXPECT_EQ(anim->GetFrameRecord(c.frames - 1).v[0].x, c.firstOfSecond < c.frames ? 7.0f : 0.0f);
        // The subtraction is unsigned, so a start of 0 would wrap to a huge index.
        if (c.firstOfSecond > 0) {
            EXPECT_EQ(anim->GetFrameRecord(c.firstOfSecond - 1).v[0].x, 0.0f);
        }
        // Summed in 64 bits like the code under test; in 32 bits the wrapping cases would look as
        // if they were below the limit.
        const bool clamped = uint64_t{c.counts[0]} + c.counts[1] > max;
        EXPECT_EQ(log.Text().find("animation frames ") != std::string::npos, clamped) << log.Text();
        // Released in each case, so that animations of up to kMaxFrames frames do not pile up
        // until the scene is taken down.
        anim->GetOwner()->Release();
    }
}

TEST_F(FrameAnimTest, AHandBuiltAnimationPlaysAt25FramesPerSecondUntilTold) {
    Model* owner = Model::Create(root_);
    SpriteAnim anim(owner);
    anim.AllocateFrames(10);
    // 0.05 * 25 is 1.25, frame 1; at 10 frames per second the same time gives 0.5, frame 0.
    anim.SetTime(0.05f);
    EXPECT_EQ(anim.GetCurrentFrame(), 1);
    anim.SetFps(10.0f);
    // The time is set again because that is what selects the frame for the new speed.
    anim.SetTime(0.05f);
    EXPECT_EQ(anim.GetCurrentFrame(), 0);
}

TEST_F(FrameAnimTest, ZeroFpsStaysOnItsFirstFrameAndNeverEnds) {
    const ANIM_DESCRIPTOR a = Frames(4, 0.0f, SPRITE_A_ONCE);
    SpriteAnim* anim = MakeAnim(a);
    // Fifty seconds in all. Time multiplied by a speed of 0 stays at frame 0, so the wrap that
    // ends a play-once animation does not come.
    for (int i = 0; i < 5; ++i) Step(anim, 10.0f);
    EXPECT_EQ(anim->GetCurrentFrame(), 0);
    EXPECT_TRUE(anim->IsPlaying()) << "played once, it never ends";
    anim->SetReverse(true);
    anim->SetTime(3.0f);
    EXPECT_EQ(anim->GetCurrentFrame(), 3) << "reversed: the last frame";
}

TEST_F(FrameAnimTest, AnAnimationWithoutFramesNeitherAdvancesNorDraws) {
    const ANIM_DESCRIPTOR none = Frames(0, 10.0f, SPRITE_A_ONCE);
    SpriteAnim* anim = MakeAnim(none);
    EXPECT_EQ(anim->GetFrameCount(), 0u);
    Step(anim, 0.5f);
    // The step of 0.5 was not added: without frames the time stands still.
    EXPECT_EQ(anim->GetTime(), 0.0f);
    EXPECT_EQ(anim->GetFrameAtTime(), 0u);
    anim->SetTime(2.0f);
    EXPECT_EQ(anim->GetFrameAtTime(), 0u);
    EXPECT_EQ(anim->GetLength(), 0.0f);
    // Drawn in a frame: nothing queued, nothing on screen.
    Frame();
    Frame();
    const platform::d3d::Image shown = gfx_->GetDevice()->LastPresented();
    // The mask drops the top byte, so only the colour has to be black, whatever the alpha is.
    for (uint32_t p : shown.pixels) ASSERT_EQ(p & 0xFFFFFFu, 0u);
}

TEST_F(FrameAnimTest, APlayOnceAnimationStopsOnItsLastFrameThenCallsBackAndSignals) {
    const ANIM_DESCRIPTOR a = Frames(4, 4.0f, SPRITE_A_ONCE);
    SpriteAnim* anim = MakeAnim(a);
    anim->SetFunction(&OnDone);
    EXPECT_TRUE(anim->IsPlayOnce());
    std::vector<int32_t> frames;
    // Four frames at 4 per second last one second. The fourth step reaches 1.2 and holds frame 3,
    // the fifth finds the time past the end and finishes, and the sixth does nothing because the
    // animation has stopped. Hence one pair of calls.
    for (int i = 0; i < 6; ++i) {
        Step(anim, 0.3f);
        frames.push_back(anim->GetCurrentFrame());
    }
    // 0.3 1, 0.6 2, 0.9 3, 1.2 wraps to frame 0: no step back; then it ends.
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 3, 3, 3}));
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"done owner", "signal 7 owner"}));

    // Restarted without a new time it is still at the end: it finishes again.
    g_calls.clear();
    anim->SetPlaying(true);
    // The time is still past the end, so a step of zero length is enough to finish again.
    Step(anim, 0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"done owner", "signal 7 owner"}));
}

// Someone waits for a play-once animation with a callback from the sprite
// pass that steps it until the pass in which it ends; for a loop, an
// animation without a callback, or one no pass stepped, nobody does.
TEST_F(FrameAnimTest, APlayOnceAnimationWithACallbackIsAwaitedUntilItEnds) {
    const ANIM_DESCRIPTOR once = Frames(4, 4.0f, SPRITE_A_ONCE);
    const ANIM_DESCRIPTOR loop = Frames(4, 4.0f, 0);
    SpriteAnim* awaited = MakeAnim(once);
    awaited->SetFunction(&OnDone);
    SpriteAnim* noCallback = MakeAnim(once);
    SpriteAnim* looping = MakeAnim(loop);
    looping->SetFunction(&OnDone);
    // UpdateAnimatedSprites begins a new pass and with it a new count. The steps that follow add
    // to that count, so it has to be read after them.
    auto pass = [&](std::initializer_list<SpriteAnim*> stepped) {
        Gfx::Instance()->UpdateAnimatedSprites();
        for (SpriteAnim* anim : stepped) Step(anim, 0.3f);
        return SpriteAnim::AwaitedInLastPass();
    };
    EXPECT_EQ(pass({noCallback, looping}), 0u);
    EXPECT_EQ(pass({awaited, noCallback, looping}), 1u);
    EXPECT_EQ(pass({}), 0u) << "not stepped: hidden, or off the screen";
    std::vector<size_t> counts;
    // The pass two lines up already brought the time to 0.3. These go on to 0.6, 0.9, 1.2 and 1.5,
    // and the animation ends in the last, which therefore counts 0.
    for (int i = 0; i < 4; ++i) counts.push_back(pass({awaited}));
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"done owner", "signal 7 owner"}));
    awaited->SetPlaying(true);
    awaited->SetTime(0.0f);
    // Back at time 0 it could play to its end again, so a count of 0 here comes from the stop
    // alone.
    awaited->SetPlaying(false);
    EXPECT_EQ(pass({awaited}), 0u) << "stopped";
}

TEST_F(FrameAnimTest, RewindAtEndReversedShowsTheLastFrame) {
    const ANIM_DESCRIPTOR a = Frames(4, 4.0f, SPRITE_A_ONCE | SPRITE_A_RESET);
    SpriteAnim* anim = MakeAnim(a);
    EXPECT_TRUE(anim->IsRewindAtEnd());
    anim->SetReverse(true);
    anim->SetTime(0.0f);
    EXPECT_EQ(anim->GetCurrentFrame(), 3);
    std::vector<int32_t> frames;
    for (int i = 0; i < 6; ++i) {
        Step(anim, 0.3f);
        frames.push_back(anim->GetCurrentFrame());
    }
    // Reversed, 0.3, 0.6 and 0.9 show frames 2, 1 and 0. At 1.2 the number would wrap to 3, so 0
    // is held. The fifth step ends the animation and rewinds it to time 0, which in reverse is
    // frame 3.
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 0, 0, 3, 3}));
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->GetTime(), 0.0f);
}

TEST_F(FrameAnimTest, ACallbackThatDestroysTheOwnerStopsTheSignal) {
    const ANIM_DESCRIPTOR a = Frames(2, 10.0f, SPRITE_A_ONCE);
    Model* owner = nullptr;
    SpriteAnim* anim = MakeAnim(a, &owner);
    anim->SetFunction(&ReleaseOwner);
    // A ref does not keep the node alive. After the frame below both owner and anim dangle, so the
    // checks use this and g_calls alone.
    ref<TransformNode> watch(owner);
    // Two frames at 10 per second last 0.2 seconds, so the very next update finds the animation
    // finished.
    anim->SetTime(5.0f);
    // Through the renderer's update list, as the shell runs it: the sprite
    // dies inside its own update.
    Frame();
    EXPECT_FALSE(watch.IsValid());
    // Not even a "signal 7 <gone>" entry: once the owner is dead the signal is not sent.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release"}));
}

TEST_F(FrameAnimTest, ThePathPositionFollowsTheModelsPoints) {
    MODEL_DESCRIPTOR path;
    path.positions.emplace();
    path.positions->points = {math::vector2(0.0f, 0.0f), math::vector2(10.0f, 0.0f), math::vector2(10.0f, 10.0f)};
    path.positions->sorts = {0, 0, 0};
    Model* owner = Model::Create(root_);
    owner->SetPosition(math::vector2(100.0f, 50.0f));
    // The model keeps using this definition instead of a copy: the changes made to path further
    // down show in GetPathPosition without another build.
    ASSERT_TRUE(owner->BuildFromDescriptor(&path));
    const ANIM_DESCRIPTOR a = Frames(4, 4.0f);  // one second
    auto* anim = static_cast<SpriteAnim*>(owner->AddSprite(&CreateSpriteAnim));
    anim->Setup(a);

    // The time's share of the one second is spread over the two segments: 0.25 is half of the
    // first, (5, 0), and 0.75 half of the second, (10, 5), each plus the owner's (100, 50). Past
    // the end the position stays on the last point, where frames would wrap. Reversed, 0.25 reads
    // as 0.75.
    struct Case {
        float time;
        bool reverse;
        float x, y;
    } cases[] = {
        {0.0f, false, 100.0f, 50.0f}, {0.25f, false, 105.0f, 50.0f}, {0.75f, false, 110.0f, 55.0f},
        {1.0f, false, 110.0f, 60.0f}, {3.0f, false, 110.0f, 60.0f},  {0.25f, true, 110.0f, 55.0f},
        {0.75f, true, 105.0f, 50.0f},
    };
    for (const Case& c : cases) {
        anim->SetReverse(c.reverse);
        anim->SetTime(c.time);
        const math::vector2 p = anim->GetPathPosition();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.time << (c.reverse ? " reversed" : "");
        EXPECT_FLOAT_EQ(p.y, c.y) << c.time << (c.reverse ? " reversed" : "");
    }

    // One point: that point, wherever the time is. No points: the zero vector.
    path.positions->points.resize(1);
    // Points and sorts are parallel lists, so they are cut to the same length.
    path.positions->sorts.resize(1);
    anim->SetTime(0.6f);
    EXPECT_FLOAT_EQ(anim->GetPathPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(anim->GetPathPosition().y, 50.0f);
    path.positions->points.clear();
    path.positions->sorts.clear();
    // 0 and not 100: without points the owner's position is not added either.
    EXPECT_FLOAT_EQ(anim->GetPathPosition().x, 0.0f);
    // Now the whole optional is empty, not just its lists, and the answer is the same zero vector.
    path.positions.reset();
    EXPECT_FLOAT_EQ(anim->GetPathPosition().y, 0.0f);
    owner->Release();  // before the definition goes
}

}  // namespace
}  // namespace scenetest
