/*
 * Plays a list of prepared frame quads through the sprite's single quad. Setup and SetupFrames
 * turn a definition's pictures into frames_, and SetFrame copies one of them into the bounds,
 * texture, coordinates and colour that are drawn. Update moves time_ on and asks GetFrameAtTime
 * which frame is due. Transform and SetFrame only mark the corners stale; IsOnScreen works them
 * out, so it must run before Draw for the quad to be in its current place.
 */
#include "scene/SpriteAnim.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"

namespace {

// Frame numbers and path segments from a float: NaN, negative values and
// values beyond the unsigned range give 0.
uint32_t ToIndex(float value) {
    // Every comparison with NaN is false, so the negated test catches it too. Converting an
    // out-of-range float to unsigned is undefined, so this check must come before the cast.
    if (!(value >= 0.0f && value < 4294967296.0f)) return 0;
    return static_cast<uint32_t>(value);
}

}  // namespace

SpriteAnim::SpriteAnim(TransformNode* owner) : Sprite(owner) {}

SpriteAnim::~SpriteAnim() {
    if (Gfx::Exists()) Gfx::Instance()->RemoveAnimatedSprite(this);
    ReleaseFrameTextures();
}

Sprite* CreateSpriteAnim(TransformNode* owner) { return new SpriteAnim(owner); }

void SpriteAnim::ReleaseFrameTextures() {
    if (!Gfx::Exists()) return;
    Gfx* gfx = Gfx::Instance();
    // The handles stay in frames_ after their references are given back, so the caller must
    // replace or destroy the frames right away; a second call would release them twice.
    for (const GfxQuad& frame : frames_)
        if (frame.texture != -1) gfx->ReleaseTexture(frame.texture);
}

void SpriteAnim::AllocateFrames(uint32_t n) {
    ReleaseFrameTextures();
    frames_.assign(n, GfxQuad());
    frameCount_ = n;
}

uint32_t SpriteAnim::GetFrameCount() { return frameCount_; }

void SpriteAnim::FillFrame(GfxQuad& frame, const SPRITE_DESCRIPTOR& record, bool flipx, bool flipy) {
    const float left = static_cast<float>(record.dx), top = static_cast<float>(record.dy);
    const float right = static_cast<float>(record.dx) + static_cast<float>(record.w);
    const float bottom = static_cast<float>(record.dy) + static_cast<float>(record.h);
    frame.v[0].x = left, frame.v[0].y = top;
    frame.v[1].x = right, frame.v[1].y = bottom;
    frame.v[0].colour = record.color;
    Gfx* gfx = Gfx::Instance();
    // SetupFrames refills frames that already hold a texture; giving that one back first keeps one
    // reference per frame.
    if (frame.texture != -1) gfx->ReleaseTexture(frame.texture);
    frame.texture = gfx->LoadTexture(record.texture);
    const math::vector2 size = gfx->GetTextureSize(frame.texture);
    const math::rect uv = record.TextureCoords(size);
    const float ax = uv.min.x, ay = uv.min.y, bx = uv.max.x, by = uv.max.y;
    // A flip swaps the ends of one axis: u from 0.25 to 0.5 becomes 0.5 to 0.25, which mirrors the
    // picture inside an unchanged rectangle.
    frame.SetUV(flipx ? bx : ax, flipy ? by : ay, flipx ? ax : bx, flipy ? ay : by);
    ExtendOwnerBounds(math::rect(left, top, right, bottom));
}

bool SpriteAnim::Setup(const ANIM_DESCRIPTOR& record) {
    // Only the address is kept, and the array kind reads the record again at each row change, so
    // the record must outlive the sprite's use.
    definition_ = &record;
    modelDefinition_ = GetModel() ? GetModel()->GetDescriptor() : nullptr;

    // Summed in 64 bits: a few large repeat counts wrapped a 32-bit total
    // below the frames the fill writes.
    uint64_t wanted = 0;
    // A count of 0 still gives one frame: counts 0, 3 and 1 make 5 frames.
    for (const SPRITE_DESCRIPTOR& picture : record.frames) wanted += picture.count ? picture.count : 1;
    uint32_t total = static_cast<uint32_t>(std::min<uint64_t>(wanted, kMaxFrames));
    if (wanted > kMaxFrames)
        LogPrintf("animation frames %llu clamped to %u", static_cast<unsigned long long>(wanted), kMaxFrames);
    AllocateFrames(total);

    bool flipx = false, flipy = false;
    if (!record.frames.empty()) {
        const SPRITE_DESCRIPTOR& first = record.frames.front();
        colour_ = first.color;
        quad_.blend = first.blend;
        flipx = first.flipx;
        flipy = first.flipy;
    }
    quad_.SetZ(0.5f);
    flags_ = record.flags;
    playOnce_ = (record.flags & SPRITE_A_ONCE) != 0;
    rewindAtEnd_ = (record.flags & SPRITE_A_RESET) != 0;
    if (!record.frames.empty()) {
        SetSort(record.frames.front().sort);
        if (owner_) SetLayer(OwnerLayer());
    }

    // The first picture's flips apply to every frame.
    size_t next = 0;
    for (const SPRITE_DESCRIPTOR& picture : record.frames) {
        const uint32_t repeat = picture.count ? picture.count : 1;
        // Each repeat is a full frame with its own texture reference. The bound on next stops the
        // fill at the clamped total.
        for (uint32_t r = 0; r < repeat && next < total; ++r) FillFrame(frames_[next++], picture, flipx, flipy);
    }
    SetFps(record.fps);
    SetFrame(0);
    return true;
}

bool SpriteAnim::SetupFrames(const ANIM_DESCRIPTOR& record) {
    definition_ = &record;
    bool flipx = false, flipy = false;
    if (!record.frames.empty()) {
        const SPRITE_DESCRIPTOR& first = record.frames.front();
        colour_ = first.color;
        quad_.blend = first.blend;
        flipx = first.flipx;
        flipy = first.flipy;
        flags_ = first.count;
        SetSort(first.sort);
        if (owner_) SetLayer(OwnerLayer());
    }
    quad_.SetZ(0.5f);
    // Surplus pictures are ignored and surplus frames keep their old contents.
    const size_t n = record.frames.size() < frames_.size() ? record.frames.size() : frames_.size();
    for (size_t i = 0; i < n; ++i) FillFrame(frames_[i], record.frames[i], flipx, flipy);
    SetFps(record.fps);
    return true;
}

// 25 fps gives 0.04 seconds. With an infinite frame time every finite time falls in frame 0, and a
// play-once animation never reaches its end.
void SpriteAnim::SetFps(float fps) { frameTime_ = fps != 0.0f ? 1.0f / fps : INFINITY; }

void SpriteAnim::SetTime(float seconds) {
    time_ = seconds;
    SetFrame(GetFrameAtTime());
}

float SpriteAnim::GetLength() {
    // Without this, no frames at 0 fps would multiply 0 by infinity and give NaN.
    if (frameCount_ == 0) return 0.0f;
    return static_cast<float>(frameCount_) * frameTime_;
}

void SpriteAnim::SetReverse(bool reverse) { reverse_ = reverse; }

void SpriteAnim::SetFrame(uint32_t index) {
    // current_ is -1 until a frame is chosen; comparing in 64 bits keeps index 4294967295 from
    // matching it.
    if (static_cast<int64_t>(index) == current_) return;
    current_ = static_cast<int32_t>(index);
    cornersStale_ = true;
    if (index >= frames_.size()) return;
    const GfxQuad& frame = frames_[index];
    bounds_ = math::rect(frame.v[0].x, frame.v[0].y, frame.v[1].x, frame.v[1].y);
    quad_.texture = frame.texture;
    for (int k = 0; k < 4; ++k) {
        quad_.v[k].u = frame.v[k].u;
        quad_.v[k].v = frame.v[k].v;
    }
    // Each change of frame replaces a colour set through SetColor.
    colour_ = frame.v[0].colour;
}

uint32_t SpriteAnim::GetFrameAtTime() const {
    const uint32_t count = frameCount_;
    if (count == 0) return 0;
    // Before the start, and frame numbers that are no number or beyond the
    // unsigned range, are frame 0 whichever the direction.
    const float n = time_ / frameTime_;
    if (!(time_ >= 0.0f) || !(n < 4294967296.0f)) return 0;
    const uint32_t r = static_cast<uint32_t>(n) % count;
    // With 10 frames of 0.04 seconds, time 0.5 is frame number 12, which wraps to 2, or to 7 in
    // reverse.
    return reverse_ ? count - 1 - r : r;
}

namespace {
// The count belongs to the pass numbered here. The first waiting sprite of a new pass restarts it,
// and a pass without any leaves the old number, by which AwaitedInLastPass knows to answer 0.
uint64_t g_awaitedPass = 0;
size_t g_awaited = 0;
}  // namespace

size_t SpriteAnim::AwaitedInLastPass() {
    return Gfx::Exists() && Gfx::Instance()->GetSpriteUpdateCount() == g_awaitedPass ? g_awaited : 0;
}

void SpriteAnim::Update() {
    // Without frames there is nothing to step through.
    if (frameCount_ == 0) return;
    const float count = static_cast<float>(frameCount_);
    // The end is tested before the time moves, so it is noticed one update after the time passes
    // it. With 10 frames of 0.04 seconds, a step to 0.41 wraps to frame 0, the guard below keeps
    // frame 9, and the next update finishes.
    if (playOnce_ && playing_ && time_ >= count * frameTime_) {
        if (rewindAtEnd_) SetTime(0.0f);
        playing_ = false;
        finished_ = true;
    } else if (playing_) {
        time_ += Timer::Instance()->GetGameDelta();
        const auto f = static_cast<int64_t>(GetFrameAtTime());
        // Played once, the frame never steps back after the time wrapped past the end.
        if (!playOnce_ || (reverse_ ? f < current_ : f > current_)) SetFrame(static_cast<uint32_t>(f));
    }
    // Still running after this step: its end is yet to come.
    if (playOnce_ && playing_ && IsSet() && Gfx::Exists()) {
        const uint64_t pass = Gfx::Instance()->GetSpriteUpdateCount();
        if (pass != g_awaitedPass) {
            g_awaitedPass = pass;
            g_awaited = 0;
        }
        ++g_awaited;
    }
    if (finished_) {
        finished_ = false;
        // The callback may destroy the owner and with it this sprite: nothing
        // of the sprite is touched after it.
        ref<TransformNode> owner(owner_);
        TransformNode* node = owner_;
        // The sprite is itself the Callback, so the call goes through a local one that is still
        // there if the sprite is destroyed during Invoke. The ref then tells whether the owner
        // survived.
        Callback done;
        done.Assign(*this);
        done.Invoke(node);
        if (owner.IsValid()) AnimationManager::RaiseAnimationComplete(owner);
    }
}

void SpriteAnim::Transform(const math::matrix3& world) {
    UpdateDrawKey(world);
    // The matrix is not copied: it must stay alive and in place until the next Transform, because
    // IsOnScreen reads it later.
    world_ = &world;
    cornersStale_ = true;
}

bool SpriteAnim::IsOnScreen() {
    if (cornersStale_ && world_) {
        cornersStale_ = false;
        TransformQuad(*world_);
    }
    return TestOnScreen();
}

void SpriteAnim::Draw() {
    if (frames_.empty()) return;
    quad_.SetColor(ModulatedColor());
    QueueQuad();
}

math::vector2 SpriteAnim::GetPathPosition() {
    const POINT_DESCRIPTOR* path =
        modelDefinition_ && modelDefinition_->positions ? &*modelDefinition_->positions : nullptr;
    const uint32_t points = path ? path->GetCount() : 0;
    if (points == 0) return math::vector2();
    const math::matrix3& world = owner_ ? owner_->GetWorldMatrix() : math::matrix3(true);
    auto at = [&](uint32_t i) { return path->points[i].Transform(world); };
    if (points == 1) return at(0);
    const uint32_t n = points - 1;
    const float length = GetLength();
    // An animation without frames has length 0 and, from time 0 on, leaves here before the
    // divisions by a zero length.
    if (time_ >= length) return at(n);
    const float segment = length / static_cast<float>(n);
    const float q = time_ / segment;
    const uint32_t step = ToIndex(q) % n;
    const float fraction = q - std::floor(q);
    // Five points make 4 segments. With a length of 0.4, time 0.25 gives q = 2.5: halfway from
    // point 2 to point 3, or from point 2 to point 1 in reverse.
    const uint32_t from = reverse_ ? n - step : step;
    const uint32_t to = reverse_ ? from - 1 : from + 1;
    const math::vector2 a = at(from);
    if (to > n) return a;
    const math::vector2 b = at(to);
    return a + (b - a) * fraction;
}
