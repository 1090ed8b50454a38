/*
 * Resamples a rectangle of one 32-bit image into a rectangle of another with a box filter.
 * ResampleTexture locks both textures and hands their pixels to RunSquareFilter, which turns away
 * empty rectangles and sets up a SquareFilter. Run then takes each destination pixel back to its
 * source area, sums the weighted source pixels there and writes the clamped result. ComputeScale
 * has to come first, because both the area and the weights use the scale.
 */
#include "gfx/Resample.h"

#include <algorithm>
#include <cmath>

namespace {

// The tolerance absorbs rounding from the divisions in SourceArea, so 3.000001 counts as 3.
bool OnBoundary(float v) { return v - std::trunc(v) < Gfx::SquareFilter::kBoundary; }

// Weight of pixel j of the span [lo, hi), which covers pixels first .. end - 1.
float SpanWeight(int32_t j, int32_t first, int32_t end, float lo, float hi) {
    // For the span 1.25 to 3.5, pixels 1, 2 and 3 weigh 0.75, 1 and 0.5, together the span's
    // length of 2.25.
    if (j == first) return OnBoundary(lo) ? 1.0f : static_cast<float>(j + 1) - lo;
    if (j + 1 == end) return OnBoundary(hi) ? 1.0f : hi - static_cast<float>(j);
    return 1.0f;
}

int32_t SpanEnd(float hi) {
    const auto whole = static_cast<int32_t>(std::trunc(hi));
    // The end is exclusive: 3.5 gives 4, while 3.0 gives 3 so that a pixel the span merely touches
    // is left out.
    return OnBoundary(hi) ? whole : whole + 1;
}

bool PositiveSides(const math::rect& r) { return r.max.x - r.min.x > 0.0f && r.max.y - r.min.y > 0.0f; }

}  // namespace

void FilterColor::Clamp() {
    a = std::clamp(a, 0.0f, 255.0f);
    r = std::clamp(r, 0.0f, 255.0f);
    g = std::clamp(g, 0.0f, 255.0f);
    b = std::clamp(b, 0.0f, 255.0f);
}

void Gfx::Filter::SetSource(const uint32_t* pixels, const math::rect& rect, const math::vector2& size) {
    // The pixel array is borrowed, not copied, so it must stay valid until Run returns.
    source_ = pixels;
    sourceRect_ = rect;
    sourceSize_ = size;
}

void Gfx::Filter::SetDestination(uint32_t* pixels, const math::rect& rect, const math::vector2& size) {
    destination_ = pixels;
    destinationRect_ = rect;
    destinationSize_ = size;
}

void Gfx::SquareFilter::ComputeScale() {
    scale_.x = (destinationRect_.max.x - destinationRect_.min.x) / (sourceRect_.max.x - sourceRect_.min.x);
    scale_.y = (destinationRect_.max.y - destinationRect_.min.y) / (sourceRect_.max.y - sourceRect_.min.y);
}

math::rect Gfx::SquareFilter::SourceArea(int32_t col, int32_t row) const {
    const auto c = static_cast<float>(col), r = static_cast<float>(row);
    // At a scale of 0.5, column 3 covers source columns 6 to 8 past the rectangle's left edge.
    return math::rect(sourceRect_.min.x + c / scale_.x, sourceRect_.min.y + r / scale_.y,
                      sourceRect_.min.x + (c + 1.0f) / scale_.x, sourceRect_.min.y + (r + 1.0f) / scale_.y);
}

FilterColor Gfx::SquareFilter::ReadPixel(int32_t col, int32_t row) const {
    FilterColor c;
    const auto width = static_cast<int32_t>(sourceSize_.x), height = static_cast<int32_t>(sourceSize_.y);
    // Outside pixels count as zero, so an area reaching over the image's edge fades towards
    // transparent black.
    if (!source_ || col < 0 || col >= width || row < 0 || row >= height) return c;
    const uint32_t word = source_[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width)];
    c.a = static_cast<float>(word >> 24);
    c.r = static_cast<float>((word >> 16) & 0xFF);
    c.g = static_cast<float>((word >> 8) & 0xFF);
    c.b = static_cast<float>(word & 0xFF);
    return c;
}

FilterColor Gfx::SquareFilter::Accumulate(const math::rect& area) const {
    const auto firstCol = static_cast<int32_t>(std::trunc(area.min.x));
    const auto firstRow = static_cast<int32_t>(std::trunc(area.min.y));
    const int32_t endCol = SpanEnd(area.max.x);
    const int32_t endRow = SpanEnd(area.max.y);
    FilterColor sum;
    for (int32_t i = firstRow; i < endRow; ++i) {
        const float rowWeight = SpanWeight(i, firstRow, endRow, area.min.y, area.max.y) * scale_.y;
        for (int32_t j = firstCol; j < endCol; ++j) {
            FilterColor c = ReadPixel(j, i);
            // The two scales turn the sum into an average: at 0.5 per axis, four whole pixels
            // count 0.25 each.
            c.Scale(SpanWeight(j, firstCol, endCol, area.min.x, area.max.x) * scale_.x * rowWeight);
            sum.Add(c);
        }
    }
    return sum;
}

void Gfx::SquareFilter::WritePixel(int32_t col, int32_t row, const FilterColor& colour) {
    const auto width = static_cast<int32_t>(destinationSize_.x), height = static_cast<int32_t>(destinationSize_.y);
    if (!destination_ || col < 0 || col >= width || row < 0 || row >= height) return;
    FilterColor c = colour;
    // Clamping comes before packing, as a channel above 255 would spill into the one above it. The
    // casts then drop the fraction, so 254.9 is stored as 254.
    c.Clamp();
    const uint32_t word = static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                          static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
    destination_[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width)] = word;
}

void Gfx::SquareFilter::Run() {
    ComputeScale();
    const float width = destinationRect_.max.x - destinationRect_.min.x;
    const float height = destinationRect_.max.y - destinationRect_.min.y;
    const auto left = static_cast<int32_t>(std::trunc(destinationRect_.min.x));
    const auto top = static_cast<int32_t>(std::trunc(destinationRect_.min.y));
    // A fractional side still gets its last partial pixel: a height of 2.5 runs rows 0, 1 and 2.
    for (int32_t row = 0; static_cast<float>(row) < height; ++row)
        for (int32_t col = 0; static_cast<float>(col) < width; ++col)
            WritePixel(left + col, top + row, Accumulate(SourceArea(col, row)));
}

void Gfx::RunSquareFilter(const uint32_t* source, uint32_t* destination, const math::rect& sourceRect,
                          const math::rect& destinationRect, const math::vector2& sourceSize,
                          const math::vector2& destinationSize) {
    // An empty rectangle has no scale.
    if (!source || !destination || !PositiveSides(sourceRect) || !PositiveSides(destinationRect)) return;
    SquareFilter filter;
    filter.SetSource(source, sourceRect, sourceSize);
    filter.SetDestination(destination, destinationRect, destinationSize);
    filter.Run();
}

void Gfx::ResampleTexture(int32_t source, int32_t destination, const math::rect& sourceRect,
                          const math::rect& destinationRect) {
    // RunSquareFilter tests this as well; doing it here spares both locks.
    if (!PositiveSides(sourceRect) || !PositiveSides(destinationRect)) return;
    const math::vector2 sourceSize = GetTextureSize(source);
    const math::vector2 destinationSize = GetTextureSize(destination);
    // Rows are taken to be the image width apart: the pitches are not used.
    int32_t pitch = 0;
    const auto* from = static_cast<const uint32_t*>(LockTexture(source, &pitch));
    if (!from) return;
    auto* to = static_cast<uint32_t*>(LockTexture(destination, &pitch));
    // The source is already locked by now and has to be unlocked on this way out.
    if (!to) {
        UnlockTexture(source);
        return;
    }
    RunSquareFilter(from, to, sourceRect, destinationRect, sourceSize, destinationSize);
    UnlockTexture(destination);
    UnlockTexture(source);
}
