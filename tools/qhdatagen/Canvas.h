// The drawing surface of a picture recipe: 8-bit ARGB pixels and the shapes the
// recipes name. All arithmetic is integer so that every machine makes the same
// bytes; anti-aliased edges come from a fixed 16 x 16 grid of samples per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qhdatagen {

enum class Blend {
    Normal,  // source over destination
    Copy,    // the source replaces the destination (in proportion to coverage)
};

struct Point {
    int x = 0;
    int y = 0;
};

class Canvas {
public:
    Canvas(int width, int height);  // clear: every pixel 0x00000000

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }  // row-major 0xAARRGGBB
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    void SetBlend(Blend blend) { blend_ = blend; }

    // Combines one pixel with argb at coverage 0..255 (255: the whole pixel).
    // Pixels outside the canvas are left alone.
    void Put(int x, int y, uint32_t argb, int coverage);

    // Shapes. Coordinates are pixel edges: pixel (i, j) spans [i, i+1) x [j, j+1).
    // Everything is clipped to the canvas.
    void Rect(int x, int y, int w, int h, uint32_t argb);
    // The outline of the rectangle, `thickness` pixels wide, inside it.
    void Frame(int x, int y, int w, int h, int thickness, uint32_t argb);
    void Circle(int cx, int cy, int r, uint32_t argb);
    // Filled with the even-odd rule; the last point joins the first.
    void Polygon(const std::vector<Point>& points, uint32_t argb);
    // Linear gradient from `from` to `to` (every channel, alpha included), left
    // to right (horizontal) or top to bottom; the end columns/rows are exact.
    void Ramp(int x, int y, int w, int h, uint32_t from, uint32_t to, bool horizontal);

private:
    int width_;
    int height_;
    Blend blend_ = Blend::Normal;
    std::vector<uint32_t> pixels_;
};

}  // namespace qhdatagen
