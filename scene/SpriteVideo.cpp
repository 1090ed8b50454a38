/*
 * Plays a video on a quad. Setup makes the texture and its UVs first, because OpenVideo then hands
 * that texture to a new player. Update drives the player by the timer's real delta until it
 * reports the end, then drops it and reports completion. Draw only tints and queues the quad, so
 * it needs no player, and pausing, resuming and updating do nothing without one.
 */
#include "scene/SpriteVideo.h"

#include <cstdio>

#include "audio/MusicManager.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "gfx/ImageDecoders.h"
#include "scene/AnimationManager.h"
#include "gfx/ModelDescriptor.h"
#include "scene/TransformNode.h"

namespace {

// "tmpvid_<n>": one number per video sprite set up in the process.
int32_t g_videoNameCounter = 0;

}  // namespace

SpriteVideo::SpriteVideo(TransformNode* owner) : Sprite(owner) {
    visibilityConnection_.Connect(GetSignal(SIGNAL_NODE_VISIBILITY), &SpriteVideo::OnNodeVisibilityChanged, this);
    activationConnection_.Connect(GetSignal(SIGNAL_APP_ACTIVATE), &SpriteVideo::OnApplicationActivated, this);
}

SpriteVideo::~SpriteVideo() {
    // The player was given the texture's id, so it goes before the texture is released.
    player_.reset();
    if (Gfx::Exists()) {
        Gfx::Instance()->RemoveAnimatedSprite(this);
        if (quad_.texture != -1) Gfx::Instance()->ReleaseTexture(quad_.texture);
    }
    visibilityConnection_.Disconnect();
    activationConnection_.Disconnect();
}

Sprite* CreateSpriteVideo(TransformNode* owner) { return new SpriteVideo(owner); }

int32_t SpriteVideo::GetNameCounter() { return g_videoNameCounter; }

void SpriteVideo::Setup(const SPRITE_DESCRIPTOR& record) {
    record_ = &record;
    quad_.SetZ(0.5f);
    const float left = static_cast<float>(record.dx), top = static_cast<float>(record.dy);
    bounds_ = math::rect(left, top, left + static_cast<float>(record.w), top + static_cast<float>(record.h));
    ExtendOwnerBounds(bounds_);
    quad_.blend = record.blend;
    flags_ = record.count;

    Gfx* gfx = Gfx::Instance();
    // A model setting its sprites up again has given back the old texture.
    quad_.texture = gfx->CreateTexture(RoundUpToPowerOfTwo(record.w), RoundUpToPowerOfTwo(record.h), 0);
    // The UVs come from the real texture size, since rounding up leaves unused space: a 320 by 240
    // picture sits in a 512 by 256 texture. A flip swaps the two edges of its axis.
    const math::vector2 size = gfx->GetTextureSize(quad_.texture);
    const math::rect uv = record.TextureCoords(size);
    const float ax = uv.min.x, ay = uv.min.y, bx = uv.max.x, by = uv.max.y;
    quad_.SetUV(record.flipx ? bx : ax, record.flipy ? by : ay, record.flipx ? ax : bx, record.flipy ? ay : by);

    OpenVideo();

    SetSort(record.sort);
    if (owner_) SetLayer(OwnerLayer());
    colour_ = record.color;
    if (owner_) owner_->MarkDirty();

    char name[32];
    std::snprintf(name, sizeof name, "tmpvid_%i", g_videoNameCounter);
    // Adding as unsigned makes the counter wrap at its maximum, where signed overflow would be
    // undefined.
    g_videoNameCounter = static_cast<int32_t>(static_cast<uint32_t>(g_videoNameCounter) + 1u);
    gfx->SetTextureName(quad_.texture, name);
}

void SpriteVideo::OpenVideo() {
    player_.reset();
    if (!record_) return;
    const char* path = record_->texture ? record_->texture : "";
    player_ = std::make_unique<gfxVideo>();
    if (!player_->Open(path, record_->w, record_->h, (record_->count & SPRITE_VIDEO_LOOP) != 0))
        LogPrintf("can't open video:%s", path);
    player_->SetTexture(quad_.texture);
    player_->Update(0.0f);
    PlayMusic(path, -1.0f);
}

void SpriteVideo::ReleaseVideo() { player_.reset(); }

void SpriteVideo::PauseVideo() {
    if (player_) player_->Pause();
}

void SpriteVideo::ResumeVideo() {
    if (player_) player_->Resume();
}

void SpriteVideo::OnApplicationActivated(bool active) {
    if (active)
        ResumeVideo();
    else
        PauseVideo();
}

void SpriteVideo::OnNodeVisibilityChanged(TransformNode*) {}

void SpriteVideo::Update() {
    if (!player_) return;
    if (player_->Update(Timer::Instance()->GetRealDelta())) return;
    // With the player gone first, a later Update returns at its first line, so one video reports
    // its end once.
    player_.reset();
    // The callback may destroy the owner and with it this sprite: nothing of
    // the sprite is touched after it.
    ref<TransformNode> owner(owner_);
    TransformNode* node = owner_;
    // A local callback is invoked instead of the sprite's own Callback base, which may be
    // destroyed during the call.
    Callback done;
    done.Assign(*this);
    done.Invoke(node);
    if (owner.IsValid()) AnimationManager::RaiseAnimationComplete(owner);
}

void SpriteVideo::Transform(const math::matrix3& world) { TransformQuad(world); }

void SpriteVideo::Draw() {
    quad_.SetColor(ModulatedColor());
    QueueQuad();
}
