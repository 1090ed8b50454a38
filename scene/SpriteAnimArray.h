// A frame animation whose every frame shows several pictures at once: a row of
// cells. The animation record's pictures are the frames of SpriteAnim; its
// index lists are the rows, each naming the pictures its cells show. The
// frame count, time, play-once and reverse rules of SpriteAnim act on rows.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/SpriteAnim.h"

class SpriteAnimArray : public SpriteAnim {
public:
    explicit SpriteAnimArray(TransformNode* owner);
    // Gives back the cells' texture references, then the frames'.
    ~SpriteAnimArray() override;

    // Every row is queued: the cells are not tested against the screen.
    bool IsOnScreen() override { return true; }
    void Draw() override;

    // Cells for the widest row, then the frames from the pictures (as a
    // frame animation), then one frame per index list; row 0 is shown.
    bool Setup(const ANIM_DESCRIPTOR& record) override;
    // The same on the cells already allocated.
    bool SetupFrames(const ANIM_DESCRIPTOR& record) override;
    // Fills the cells of row r (again also when r is the current row); an
    // index at or past the row count is only recorded. An entry that names no
    // picture or no frame is skipped (logged once per sprite).
    void SetFrame(uint32_t row) override;

    // The cells the current row uses.
    uint32_t GetCellCount() const { return cellCount_; }
    const GfxQuad& GetCell(uint32_t i) const { return cells_[i]; }
    const math::rect& GetCellRect(uint32_t i) const { return cellRects_[i]; }
    uint32_t GetCellCapacity() const { return static_cast<uint32_t>(cells_.size()); }

private:
    void ReleaseCellTextures();

    std::vector<GfxQuad> cells_;
    std::vector<math::rect> cellRects_;
    uint32_t cellCount_ = 0;
    uint32_t rows_ = 0;
    bool badEntryLogged_ = false;
};

// An animation-array sprite for an owner (the model's factory for animation
// records with index lists).
Sprite* CreateSpriteAnimArray(TransformNode* owner);
