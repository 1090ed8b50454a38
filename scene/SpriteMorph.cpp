#include "scene/SpriteMorph.h"

#include "scene/ModelDescriptor.h"
#include "scene/TransformNode.h"

Sprite* CreateSpriteMorph(TransformNode* owner) { return new SpriteMorph(owner); }

void SpriteMorph::SetupMorph(const MORPH_DESCRIPTOR& record) {
    // A grid that cannot have cells has no points either.
    columns_ = record.gridX > 0 ? record.gridX : 0;
    rows_ = record.gridY > 0 ? record.gridY : 0;
    const SPRITE_DESCRIPTOR& picture = record.sprite;
    const float left = static_cast<float>(picture.dx), top = static_cast<float>(picture.dy);
    const float w = static_cast<float>(picture.w), h = static_cast<float>(picture.h);
    ExtendOwnerBounds(math::rect(left, top, left + w, top + h));
    flags_ = picture.count;
    colour_ = picture.color;
    SetSort(picture.sort);
    if (owner_) SetLayer(OwnerLayer());
    points_.clear();
    if (columns_ > 0 && rows_ > 0) {
        points_.reserve((static_cast<size_t>(columns_) + 1) * (static_cast<size_t>(rows_) + 1));
        for (int64_t r = 0; r <= rows_; ++r)
            for (int64_t c = 0; c <= columns_; ++c)
                points_.emplace_back(left + static_cast<float>(c) * w / static_cast<float>(columns_),
                                     top + static_cast<float>(r) * h / static_cast<float>(rows_));
    }
    if (owner_) owner_->MarkDirty();
}
