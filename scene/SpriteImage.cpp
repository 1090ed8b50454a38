/*
 * Shows one still picture, set up from a record or from a texture handle, then placed by Transform
 * and queued by Draw. onScreen_ remembers the screen test: 2 means untested since the last
 * Transform, 1 visible and 0 off screen, so the test runs once per move.
 */
#include "scene/SpriteImage.h"

#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"

SpriteImage::SpriteImage(TransformNode* owner) : Sprite(owner) {}

SpriteImage::~SpriteImage() {
    if (quad_.texture != -1 && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(quad_.texture);
}

Sprite* CreateSpriteImage(TransformNode* owner) { return new SpriteImage(owner); }

void SpriteImage::Setup(const SPRITE_DESCRIPTOR& record) {
    quad_.SetZ(0.5f);
    const float left = static_cast<float>(record.dx), top = static_cast<float>(record.dy);
    bounds_ = math::rect(left, top, left + static_cast<float>(record.w), top + static_cast<float>(record.h));
    ExtendOwnerBounds(bounds_);

    Gfx* gfx = Gfx::Instance();
    quad_.texture = gfx->LoadTexture(record.texture);
    quad_.blend = record.blend;
    // For a still picture the count word holds the flags, not a repeat count.
    flags_ = record.count;

    const math::vector2 size = gfx->GetTextureSize(quad_.texture);
    const math::rect uv = record.TextureCoords(size);
    const float ax = uv.min.x, ay = uv.min.y, bx = uv.max.x, by = uv.max.y;
    quad_.SetUV(record.flipx ? bx : ax, record.flipy ? by : ay, record.flipx ? ax : bx, record.flipy ? ay : by);

    SetSort(record.sort);
    if (owner_) SetLayer(OwnerLayer());
    colour_ = record.color;
    if (owner_) owner_->MarkDirty();
    // Counts as visible until the first Transform asks for a real test.
    onScreen_ = 1;
}

void SpriteImage::SetupFromTexture(int32_t handle, int32_t textureWidth, int32_t textureHeight, int32_t w, int32_t h) {
    // Centred on the owner's origin: a width of 65 runs from -32.5 to 32.5.
    const float hw = static_cast<float>(w) / 2.0f, hh = static_cast<float>(h) / 2.0f;
    bounds_ = math::rect(-hw, -hh, hw, hh);
    quad_.SetUV(0.0f, 0.0f, static_cast<float>(w) / static_cast<float>(textureWidth),
                static_cast<float>(h) / static_cast<float>(textureHeight));
    quad_.blend = BLEND_NORMAL;
    // No reference is added, yet the destructor releases one, so the caller's reference passes to
    // the sprite.
    quad_.texture = handle;
    colour_ = 0xFFFFFFFFu;
    onScreen_ = 1;
}

void SpriteImage::Draw() {
    quad_.SetColor(ModulatedColor());
    QueueQuad();
}

void SpriteImage::Transform(const math::matrix3& world) {
    TransformQuad(world);
    onScreen_ = 2;
}

bool SpriteImage::IsOnScreen() {
    if (onScreen_ == 2) onScreen_ = TestOnScreen() ? 1 : 0;
    return onScreen_ == 1;
}
