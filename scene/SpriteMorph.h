// A picture cut into a grid of cells whose corner points can be moved one by
// one (morph animation keys write them through the owner model). This holds
// the grid the model writes to; drawing the cells, their texture and the
// cloth and rope controls come with the morph sprites themselves, until then
// the sprite draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/Sprite.h"

struct MORPH_DESCRIPTOR;

class SpriteMorph : public Sprite {
public:
    explicit SpriteMorph(TransformNode* owner) : Sprite(owner) {}

    void Draw() override {}
    bool IsOnScreen() override { return false; }

    // Columns x rows cells from the record's grid size, the points spread over
    // the picture's rectangle (row by row), flags, colour, sort and layer.
    void SetupMorph(const MORPH_DESCRIPTOR& record);

    std::vector<math::vector2>& GetPoints() { return points_; }
    int32_t GetColumns() const { return columns_; }
    int32_t GetRows() const { return rows_; }

private:
    std::vector<math::vector2> points_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
};

Sprite* CreateSpriteMorph(TransformNode* owner);
