// A picture whose texture a Theora video player feeds (gfx/Video.h). The model
// builds one for every picture record whose texture name contains ".ogv". The
// texture, of power-of-two size and named "tmpvid_<n>", is allocated once and
// the frames are uploaded into it in place; the player advances after every
// frame in which the owner was drawn. At the end of a video that does not loop
// (flag 0x1000 clear) the completion callback runs with the owner, then signal
// 7 is raised for it; the last frame stays shown. The player pauses while the
// application is inactive.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Signal.h"
#include "core/Update.h"
#include "gfx/Video.h"
#include "scene/Sprite.h"

class SpriteVideo : public Sprite, public Callback {
public:
    explicit SpriteVideo(TransformNode* owner);
    // Deletes the player, leaves the animated-sprite list, gives back the
    // texture and disconnects from signals 11 and 17.
    ~SpriteVideo() override;

    // Bounds, blend and flags from the record; a texture the picture's size
    // rounded up to powers of two; the video opened and its first frame
    // uploaded; sort, layer and colour; the texture named "tmpvid_<n>".
    void Setup(const SPRITE_DESCRIPTOR& record) override;
    void Draw() override;
    // Advances the player by the measured frame time.
    void Update() override;
    void Transform(const math::matrix3& world) override;
    bool IsAnimated() override { return true; }

    // A new player for the record's file, looping by the record's flag, fed
    // into the texture and advanced by 0 s; then the music track of the same
    // name. A file that cannot be opened logs "can't open video:<path>" and
    // leaves a player that never shows a frame nor ends.
    void OpenVideo();
    // Deletes the player.
    void ReleaseVideo();
    void PauseVideo();
    void ResumeVideo();

    gfxVideo* GetPlayer() const { return player_.get(); }
    // The counter behind the texture names (process-wide, never reset).
    static int32_t GetNameCounter();

private:
    void OnApplicationActivated(bool active);
    void OnNodeVisibilityChanged(TransformNode* node);

    Signal visibilityConnection_;
    Signal activationConnection_;
    std::unique_ptr<gfxVideo> player_;
    const SPRITE_DESCRIPTOR* record_ = nullptr;
};

// A video sprite for an owner (the model's factory for ".ogv" pictures).
Sprite* CreateSpriteVideo(TransformNode* owner);
