// A picture cut into a grid of cells whose corner points move one by one: each
// cell is drawn as its own textured quad between its four corner points, so
// the picture bends with them. Morph animation keys write the points through
// the owner model; a morph control (scene/MorphControl.h: "cloth", "tug")
// named by the definition moves them every frame.
//
// Point (c, r) has index (columns + 1) * r + c; cell (c, r) has index
// c + r * columns, its corners the points (c, r), (c + 1, r), (c, r + 1),
// (c + 1, r + 1). Cells take the point colours, not the owner's colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/Sprite.h"

class MorphControl;
struct MORPH_DESCRIPTOR;

class SpriteMorph : public Sprite {
public:
    // Grids above this many points (256 x 256) are refused: every point is
    // moved and every cell drawn each frame, and a definition or a file map
    // may ask for any size (a panel of buttons with million-point grids took
    // seconds and gigabytes to build).
    static constexpr int64_t kMaxPoints = int64_t(1) << 16;

    explicit SpriteMorph(TransformNode* owner);
    // Deletes the control (which leaves the update list), gives back the texture.
    ~SpriteMorph() override;

    // Every cell's corners are the points through the world matrix (no half
    // pixel shift), queued unfaded every drawn frame.
    void Draw() override;
    // Keeps a copy of the matrix; the draw key stays the base key.
    void Transform(const math::matrix3& world) override;

    // Columns x rows cells from the record's grid size, the points spread over
    // the picture's rectangle (row by row), flags, colour, sort and layer, the
    // texture shared by the cells, and the control of the record's class. A
    // grid with fewer than one cell either way or more than kMaxPoints points
    // logs "bad morph grid:<texture>" and is not built: false.
    bool SetupMorph(const MORPH_DESCRIPTOR& record);
    // Whether a record's grid can be built.
    static bool IsValidGrid(const MORPH_DESCRIPTOR& record);

    std::vector<math::vector2>& GetPoints() { return points_; }
    std::vector<uint32_t>& GetPointColors() { return colours_; }
    int32_t GetColumns() const { return columns_; }
    int32_t GetRows() const { return rows_; }
    const math::matrix3& GetWorldMatrix() const { return world_; }
    int32_t GetCellIndex(int32_t column, int32_t row) const { return column + row * columns_; }
    const std::vector<GfxQuad>& GetCells() const { return cells_; }
    MorphControl* GetControl() const { return control_.get(); }

private:
    std::vector<math::vector2> points_;
    std::vector<uint32_t> colours_;
    std::vector<GfxQuad> cells_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    math::matrix3 world_{true};
    std::unique_ptr<MorphControl> control_;
    int32_t texture_ = -1;
};

Sprite* CreateSpriteMorph(TransformNode* owner);
