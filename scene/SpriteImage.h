// SpriteImage: one still picture cut out of a texture. The model builds one per
// picture record of its definition, and through the factories below a video
// sprite (scene/SpriteVideo.h) for ".ogv" pictures and an animation array
// (scene/SpriteAnimArray.h) for animation records with index lists.
#pragma once

#include <cstdint>

#include "scene/Sprite.h"

class SpriteImage : public Sprite {
public:
    explicit SpriteImage(TransformNode* owner);
    // Gives back the texture reference.
    ~SpriteImage() override;

    // Rectangle (dx, dy)-(dx + w, dy + h) in the owner's space, the named
    // texture (one reference), blend, flags, flipped texture coordinates,
    // sort, the owner's layer and the colour.
    void Setup(const SPRITE_DESCRIPTOR& record) override;
    void Draw() override;
    void Transform(const math::matrix3& world) override;
    // Tested once per transform and remembered.
    bool IsOnScreen() override;

    // A picture of w x h in the top-left corner of a W x H texture, centred on
    // the owner's origin; the handle is used without adding a reference.
    void SetupFromTexture(int32_t handle, int32_t textureWidth, int32_t textureHeight, int32_t w, int32_t h);

    // 2 not tested since the last transform, 1 on screen, 0 off screen.
    int32_t GetOnScreenState() const { return onScreen_; }

private:
    int32_t onScreen_ = 2;
};

Sprite* CreateSpriteImage(TransformNode* owner);
// A picture fed by a video (scene/SpriteVideo.h).
Sprite* CreateSpriteVideo(TransformNode* owner);
// A frame animation drawing several pictures per frame (scene/SpriteAnimArray.h).
Sprite* CreateSpriteAnimArray(TransformNode* owner);
