/*
 * Draws a picture as a grid of quads whose shared corner points can be moved one by one.
 * SetupMorph sizes and fills the points, point colours and cells; afterwards other code changes
 * points and colours through the references handed out, and Draw reads them afresh. Transform only
 * stores the world matrix, so the points stay in the owner's space. The arrays must keep the sizes
 * SetupMorph gave them, because Draw computes its indices from columns_ and rows_.
 */
#include "scene/SpriteMorph.h"

#include "core/Functors.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "scene/MorphControl.h"
#include "scene/TransformNode.h"

SpriteMorph::SpriteMorph(TransformNode* owner) : Sprite(owner) {}

SpriteMorph::~SpriteMorph() {
    // The control goes first, while the points and the texture it was attached to still exist.
    control_.reset();
    if (texture_ != -1 && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(texture_);
}

Sprite* CreateSpriteMorph(TransformNode* owner) { return new SpriteMorph(owner); }

bool SpriteMorph::IsValidGrid(const MORPH_DESCRIPTOR& record) {
    if (record.gridX < 1 || record.gridY < 1) return false;
    // Widened before adding and multiplying, so huge sizes cannot overflow. 255 x 255 cells give
    // 256 * 256 = 65536 points and pass; 255 x 256 give 65792 and are refused.
    const int64_t points = (static_cast<int64_t>(record.gridX) + 1) * (static_cast<int64_t>(record.gridY) + 1);
    return points <= kMaxPoints;
}

bool SpriteMorph::SetupMorph(const MORPH_DESCRIPTOR& record) {
    const SPRITE_DESCRIPTOR& picture = record.sprite;
    // Checked before any member changes, so a refused record leaves an earlier grid as it was.
    if (!IsValidGrid(record)) {
        LogPrintf("bad morph grid:%s", picture.texture ? picture.texture : "");
        return false;
    }
    columns_ = record.gridX;
    rows_ = record.gridY;
    const size_t pointCount = (static_cast<size_t>(columns_) + 1) * (static_cast<size_t>(rows_) + 1);
    points_.assign(pointCount, math::vector2());
    GfxQuad fresh;
    fresh.SetZ(0.5f);
    cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), fresh);

    const float left = static_cast<float>(picture.dx), top = static_cast<float>(picture.dy);
    const float w = static_cast<float>(picture.w), h = static_cast<float>(picture.h);
    ExtendOwnerBounds(math::rect(left, top, left + w, top + h));
    flags_ = picture.count;
    colour_ = picture.color;
    colours_.assign(pointCount, picture.color);
    SetSort(picture.sort);
    if (owner_) SetLayer(OwnerLayer());

    // One texture reference for the whole grid; the record's flips do not apply.
    Gfx* gfx = Gfx::Instance();
    // A repeated set-up gives back the earlier reference, so the sprite holds one at most.
    if (texture_ != -1) gfx->ReleaseTexture(texture_);
    texture_ = gfx->LoadTexture(picture.texture);
    quad_.texture = texture_;
    quad_.blend = picture.blend;
    const math::vector2 size = gfx->GetTextureSize(texture_);
    const math::rect uv = picture.TextureCoords(size);
    const float ax = uv.min.x, ay = uv.min.y, bx = uv.max.x, by = uv.max.y;
    const float columns = static_cast<float>(columns_), rows = static_cast<float>(rows_);
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            GfxQuad& cell = cells_[static_cast<size_t>(GetCellIndex(c, r))];
            cell.texture = texture_;
            cell.blend = picture.blend;
            // Each cell takes an equal share of the picture's coordinates: from 0 to 0.5 over four
            // columns, column 1 covers 0.125 to 0.25.
            const float u0 = ax + (bx - ax) * static_cast<float>(c) / columns;
            const float v0 = ay + (by - ay) * static_cast<float>(r) / rows;
            cell.SetUV(u0, v0, u0 + (bx - ax) / columns, v0 + (by - ay) / rows);
        }
    }
    // Runs to rows_ and columns_ inclusive, as there is one more point than cells each way. A
    // picture at x 10, 100 wide, in four columns gets points at 10, 35, 60, 85 and 110.
    for (int32_t r = 0; r <= rows_; ++r)
        for (int32_t c = 0; c <= columns_; ++c)
            points_[static_cast<size_t>(r) * (static_cast<size_t>(columns_) + 1) + static_cast<size_t>(c)] =
                math::vector2(left + static_cast<float>(c) * w / columns, top + static_cast<float>(r) * h / rows);

    // Last, so that the control is attached to a grid that is already complete. The class may
    // yield no control, and the grid then has none.
    control_.reset(Functors::Instance()->CreateMorphClass(record.className, record.data));
    if (control_) control_->Attach(this);
    if (owner_) owner_->MarkDirty();
    return true;
}

// Mapping waits for Draw, so points moved after this call are still shown in their new places.
void SpriteMorph::Transform(const math::matrix3& world) { world_ = world; }

void SpriteMorph::Draw() {
    Gfx* gfx = Gfx::Instance();
    const size_t stride = static_cast<size_t>(columns_) + 1;
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            GfxQuad& cell = cells_[static_cast<size_t>(GetCellIndex(c, r))];
            // Top left, top right, bottom left, bottom right. With four columns the stride is 5,
            // and cell (2, 1) uses points 7, 8, 12 and 13. Neighbours read the same points, so no
            // gap opens between them.
            const size_t corners[4] = {static_cast<size_t>(r) * stride + static_cast<size_t>(c),
                                       static_cast<size_t>(r) * stride + static_cast<size_t>(c) + 1,
                                       (static_cast<size_t>(r) + 1) * stride + static_cast<size_t>(c),
                                       (static_cast<size_t>(r) + 1) * stride + static_cast<size_t>(c) + 1};
            for (int k = 0; k < 4; ++k) {
                const math::vector2 p = points_[corners[k]].Transform(world_);
                cell.v[k].x = p.x;
                cell.v[k].y = p.y;
                cell.v[k].colour = colours_[corners[k]];
            }
            gfx->AddQuad(&cell);
        }
    }
    // There are no cells until a set-up has succeeded.
    if (!cells_.empty()) lastX_ = cells_[0].v[0].x;
}
