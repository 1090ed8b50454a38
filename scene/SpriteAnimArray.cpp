/*
 * Shows a row of pictures at once by letting the base animation step through index lists instead
 * of pictures. SetFrame expands a row into cells that hold their own texture references, and Draw
 * places and queues those cells rather than the base quad. The cells must be sized before a row is
 * filled, so Setup allocates them first and then calls SetupFrames.
 */
#include "scene/SpriteAnimArray.h"

#include "core/Log.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"

namespace {

// The entries of an index list {n, index 1 .. index n}; a count beyond the
// list's own length reads only what is there.
uint32_t EntryCount(const std::vector<uint32_t>& list) {
    if (list.empty()) return 0;
    // The empty case has returned already, so the subtraction cannot wrap. A list {3, 7, 8} claims
    // three entries but yields 2.
    const size_t available = list.size() - 1;
    return list[0] < available ? list[0] : static_cast<uint32_t>(available);
}

}  // namespace

SpriteAnimArray::SpriteAnimArray(TransformNode* owner) : SpriteAnim(owner) {}

SpriteAnimArray::~SpriteAnimArray() { ReleaseCellTextures(); }

Sprite* CreateSpriteAnimArray(TransformNode* owner) { return new SpriteAnimArray(owner); }

void SpriteAnimArray::ReleaseCellTextures() {
    if (!Gfx::Exists()) return;
    Gfx* gfx = Gfx::Instance();
    for (GfxQuad& cell : cells_) {
        if (cell.texture != -1) gfx->ReleaseTexture(cell.texture);
        // Clearing the handle makes a repeated call harmless.
        cell.texture = -1;
    }
}

bool SpriteAnimArray::Setup(const ANIM_DESCRIPTOR& record) {
    uint32_t capacity = 0;
    for (const std::vector<uint32_t>& list : record.indexLists) {
        const uint32_t n = EntryCount(list);
        if (n > capacity) capacity = n;
    }
    ReleaseCellTextures();
    GfxQuad fresh;
    // The depth is set only here; SetFrame leaves it alone when it refills a cell.
    fresh.SetZ(0.5f);
    cells_.assign(capacity, fresh);
    cellRects_.assign(capacity, math::rect());
    cellCount_ = 0;
    return SetupFrames(record);
}

bool SpriteAnimArray::SetupFrames(const ANIM_DESCRIPTOR& record) {
    // The base set-up ends with SetFrame(0), which runs the override below and fills row 0 while
    // frameCount_ still counts pictures. The row count may replace it only afterwards.
    const bool result = SpriteAnim::Setup(record);
    rows_ = record.GetListCount();
    frameCount_ = rows_;
    return result;
}

void SpriteAnimArray::SetFrame(uint32_t row) {
    current_ = static_cast<int32_t>(row);
    // The list size is checked separately because frameCount_ is not yet the row count during
    // set-up. A rejected row leaves the previous cells showing.
    if (!definition_ || row >= frameCount_ || row >= definition_->indexLists.size()) return;
    const std::vector<uint32_t>& list = definition_->indexLists[row];
    const uint32_t n = EntryCount(list);
    Gfx* gfx = Gfx::Instance();
    uint32_t filled = 0;
    // Skipped entries leave no gap: {3, 0, 99, 2} with five pictures fills cells 0 and 1. The
    // second bound matters when SetupFrames brings a row wider than the allocated cells.
    for (uint32_t i = 0; i < n && filled < cells_.size(); ++i) {
        const uint32_t k = list[i + 1];
        // Definition files give -1 for pieces that are no number: such an
        // entry names neither a picture nor a frame.
        if (k >= definition_->frames.size() || k >= frames_.size()) {
            if (!badEntryLogged_) {
                LogPrintf("frame index %d outside the pictures", static_cast<int32_t>(k));
                badEntryLogged_ = true;
            }
            continue;
        }
        const SPRITE_DESCRIPTOR& picture = definition_->frames[k];
        const GfxQuad& frame = frames_[k];
        GfxQuad& cell = cells_[filled];
        cellRects_[filled] = math::rect(frame.v[0].x, frame.v[0].y, frame.v[1].x, frame.v[1].y);
        if (cell.texture != -1) gfx->ReleaseTexture(cell.texture);
        cell.texture = gfx->LoadTexture(picture.texture);
        cell.blend = picture.blend;
        const math::vector2 size = gfx->GetTextureSize(frame.texture);
        const math::rect uv = picture.TextureCoords(size);
        cell.SetUV(uv.min.x, uv.min.y, uv.max.x, uv.max.y);
        ++filled;
    }
    cellCount_ = filled;
    cornersStale_ = true;
}

void SpriteAnimArray::Draw() {
    const uint32_t colour = ModulatedColor();
    Gfx* gfx = Gfx::Instance();
    const bool faded = GetModel() && GetModel()->IsFadeable();
    for (uint32_t i = 0; i < cellCount_; ++i) {
        GfxQuad& cell = cells_[i];
        // IsOnScreen does no corner work in this class, so stale corners are renewed here.
        if (cornersStale_ && world_) cell.SetRectTransformed(cellRects_[i], *world_);
        cell.SetColor(colour);
        if (faded)
            gfx->AddQuadFaded(&cell);
        else
            gfx->AddQuad(&cell);
        // The first cell supplies the x used in the draw order, as QueueQuad is not called.
        if (i == 0) lastX_ = cell.v[0].x;
    }
    cornersStale_ = false;
}
