// The frame-animation sprite: a list of frames (each a texture, a rectangle in
// the owner's space, a colour and four texture coordinates) shown one after
// the other at a fixed rate, looping or once, forwards or backwards. When a
// play-once animation ends it calls its completion callback with the owner
// node and then raises signal 7 (animation complete) for the owner, unless
// the callback destroyed it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Update.h"
#include "scene/Sprite.h"

struct ANIM_DESCRIPTOR;
struct MODEL_DESCRIPTOR;

class SpriteAnim : public Sprite, public Callback {
public:
    explicit SpriteAnim(TransformNode* owner);
    // Leaves the animated-sprite list and gives back one texture reference per frame.
    ~SpriteAnim() override;

    void Draw() override;
    void Update() override;
    void Transform(const math::matrix3& world) override;
    // Frame time = 1 / fps (0 fps: an endless frame).
    void SetFps(float fps) override;
    bool IsAnimated() override { return true; }
    bool IsOnScreen() override;

    // ---- own virtual operations ----
    using Sprite::Setup;
    // Frames at most (over two minutes at 30 fps): a repeat count from a
    // definition or a file map may be any 32-bit number, and each frame loads
    // its texture by name (a missing one is looked for on disk every time).
    static constexpr uint32_t kMaxFrames = 4096;

    // Frames from the definition's pictures (each repeated by its count; the
    // total clamped to kMaxFrames with a log line), colour, blend, flips,
    // sort, layer, play-once and rewind flags, fps; shows frame 0.
    virtual bool Setup(const ANIM_DESCRIPTOR& record);
    // n fresh frames (the textures of the old ones are given back).
    virtual void AllocateFrames(uint32_t n);
    // Set-up again on the frames already allocated: one frame per picture,
    // the flags from the first picture's count word, play-once and rewind
    // left as they are, no frame change.
    virtual bool SetupFrames(const ANIM_DESCRIPTOR& record);
    // The time, and the frame at that time.
    virtual void SetTime(float seconds);
    // Frame count times frame time.
    virtual float GetLength();
    virtual void SetReverse(bool reverse);
    // Shows frame i (an index at or past the frame count is only recorded);
    // nothing when i is the current frame.
    virtual void SetFrame(uint32_t index);
    virtual uint32_t GetFrameCount();

    // The play-once animations with a completion callback that the last
    // sprite pass stepped and that have not ended: someone waits for them.
    // (Only a drawn sprite is stepped; a hidden one waits for nobody.)
    static size_t AwaitedInLastPass();

    void SetPlaying(bool on) { playing_ = on; }
    bool IsPlaying() const { return playing_; }
    void SetPlayOnce(bool on) { playOnce_ = on; }
    bool IsPlayOnce() const { return playOnce_; }
    void SetRewindAtEnd(bool on) { rewindAtEnd_ = on; }
    bool IsRewindAtEnd() const { return rewindAtEnd_; }
    bool IsReverse() const { return reverse_; }

    int32_t GetCurrentFrame() const { return current_; }
    float GetTime() const { return time_; }
    float GetFrameTime() const { return frameTime_; }
    // The frame shown at the present time: 0 before 0, the frame count
    // wrapped (counted from the end when reversed). A time whose frame number
    // is not a number, or beyond the integer range, and an animation without
    // frames give frame 0.
    uint32_t GetFrameAtTime() const;
    // A place along the owner definition's "Positions" at the present time,
    // in world space: the zero vector without points, the one point when
    // there is only one, else the line between two points.
    math::vector2 GetPathPosition();

    // Frame i's record: texture, rectangle (left and top in corner 0, right
    // and bottom in corner 1), colour (corner 0) and the four texture coordinates.
    const GfxQuad& GetFrameRecord(uint32_t i) const { return frames_[i]; }

protected:
    // Texture, rectangle, colour and texture coordinates of one frame.
    void FillFrame(GfxQuad& frame, const SPRITE_DESCRIPTOR& record, bool flipx, bool flipy);
    void ReleaseFrameTextures();

    const ANIM_DESCRIPTOR* definition_ = nullptr;
    const MODEL_DESCRIPTOR* modelDefinition_ = nullptr;
    bool cornersStale_ = false;
    std::vector<GfxQuad> frames_;
    // What the timing steps through: the frame records here, the rows of an
    // animation array (scene/SpriteAnimArray.h).
    uint32_t frameCount_ = 0;
    const math::matrix3* world_ = nullptr;
    int32_t current_ = -1;
    float time_ = 0.0f;
    float frameTime_ = 0.04f;
    bool playing_ = true;
    bool playOnce_ = false;
    bool rewindAtEnd_ = false;
    bool finished_ = false;
    bool reverse_ = false;
};

// A frame animation for an owner (the model's factory for animation records).
Sprite* CreateSpriteAnim(TransformNode* owner);
