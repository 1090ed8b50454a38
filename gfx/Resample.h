// The box filter behind Gfx::ResampleTexture: every destination pixel receives
// the source pixels under the source area it covers, each weighted by how much
// of it lies under that area.
#pragma once

#include <cstdint>

#include "core/Math.h"
#include "gfx/Gfx.h"

// Four channels of a filtered colour.
struct FilterColor {
    float a = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    void Clear() { a = r = g = b = 0.0f; }
    void Add(const FilterColor& o) {
        a += o.a;
        r += o.r;
        g += o.g;
        b += o.b;
    }
    void Scale(float factor) {
        a *= factor;
        r *= factor;
        g *= factor;
        b *= factor;
    }
    void Clamp();  // each channel to 0..255
};

// One source and one destination pixel array (0xAARRGGBB, rows the image width
// apart), each with a rectangle and an image size.
class Gfx::Filter {
public:
    virtual ~Filter() = default;
    void SetSource(const uint32_t* pixels, const math::rect& rect, const math::vector2& size);
    void SetDestination(uint32_t* pixels, const math::rect& rect, const math::vector2& size);
    virtual void Run() = 0;

protected:
    const uint32_t* source_ = nullptr;
    math::rect sourceRect_;
    math::vector2 sourceSize_;
    uint32_t* destination_ = nullptr;
    math::rect destinationRect_;
    math::vector2 destinationSize_;
};

class Gfx::SquareFilter : public Gfx::Filter {
public:
    // Under this distance above a whole number a coordinate lies on a pixel boundary.
    static constexpr float kBoundary = 0.00001f;

    SquareFilter() = default;
    void Run() override;

    // Destination size / source size of the rectangles, per axis.
    void ComputeScale();
    const math::vector2& GetScale() const { return scale_; }
    // The source area under destination pixel (col, row) of the destination rectangle.
    math::rect SourceArea(int32_t col, int32_t row) const;
    // The pixels under the area, each weighted by its covered part times the scale.
    FilterColor Accumulate(const math::rect& area) const;
    // A source pixel; transparent black outside the source image.
    FilterColor ReadPixel(int32_t col, int32_t row) const;
    // Stores a clamped colour; nothing outside the destination image.
    void WritePixel(int32_t col, int32_t row, const FilterColor& colour);

private:
    math::vector2 scale_;
};
