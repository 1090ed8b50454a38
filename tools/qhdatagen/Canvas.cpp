#include "tools/qhdatagen/Canvas.h"

#include <algorithm>

namespace qhdatagen {
namespace {

// Samples per pixel along each axis. Sample k of pixel i lies at i + (2k+1)/32,
// so in units of 1/32 pixel every sample sits on an odd coordinate and every
// shape edge given in whole pixels on an even one: no sample is ever exactly
// on an integer circle or on a polygon vertex.
constexpr int kGrid = 16;
constexpr int64_t kUnit = 2 * kGrid;  // units per pixel
constexpr int kSamples = kGrid * kGrid;

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

int CoverageOf(int samples) { return (samples * 255 + kSamples / 2) / kSamples; }

// Rounds toward minus infinity (the divisor is positive).
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

void Canvas::Put(int x, int y, uint32_t argb, int coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    if (coverage > 255) coverage = 255;
    uint32_t& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
    if (blend_ == Blend::Copy) {
        if (coverage == 255) {
            pixel = argb;
            return;
        }
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t mixed =
                (Channel(pixel, shift) * (255 - coverage) + Channel(argb, shift) * coverage + 127) / 255;
            out |= mixed << shift;
        }
        pixel = out;
        return;
    }
    // Source over destination on straight (not premultiplied) colours, with
    // everything kept in 0..255 x 0..255 until the one rounding per channel.
    const uint32_t sa = (Channel(argb, 24) * coverage + 127) / 255;
    if (sa == 0) return;
    const uint32_t da = Channel(pixel, 24);
    const uint32_t weightSource = sa * 255;
    const uint32_t weightDest = da * (255 - sa);
    const uint32_t alphaSum = weightSource + weightDest;  // out alpha x 255, > 0
    uint32_t out = ((alphaSum + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint64_t sum =
            uint64_t{Channel(argb, shift)} * weightSource + uint64_t{Channel(pixel, shift)} * weightDest;
        out |= static_cast<uint32_t>((sum + alphaSum / 2) / alphaSum) << shift;
    }
    pixel = out;
}

void Canvas::Rect(int x, int y, int w, int h, uint32_t argb) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) Put(px, py, argb, 255);
}

void Canvas::Frame(int x, int y, int w, int h, int thickness, uint32_t argb) {
    if (2 * thickness >= w || 2 * thickness >= h) {
        Rect(x, y, w, h, argb);
        return;
    }
    // Four pieces that do not overlap, so a translucent outline is even.
    Rect(x, y, w, thickness, argb);
    Rect(x, y + h - thickness, w, thickness, argb);
    Rect(x, y + thickness, thickness, h - 2 * thickness, argb);
    Rect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, argb);
}

void Canvas::Circle(int cx, int cy, int r, uint32_t argb) {
    const int64_t ux = cx * kUnit, uy = cy * kUnit;
    const int64_t r2 = (r * kUnit) * (r * kUnit);
    const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, width_);
    const int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, height_);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const int64_t left = px * kUnit - ux, right = left + kUnit;
            const int64_t top = py * kUnit - uy, bottom = top + kUnit;
            // The farthest corner inside: the whole pixel is. The nearest point
            // of the pixel outside: none of it is.
            const int64_t farX = std::max(left * left, right * right), farY = std::max(top * top, bottom * bottom);
            if (farX + farY < r2) {
                Put(px, py, argb, 255);
                continue;
            }
            const int64_t nearX = left > 0 ? left : (right < 0 ? right : 0);
            const int64_t nearY = top > 0 ? top : (bottom < 0 ? bottom : 0);
            if (nearX * nearX + nearY * nearY >= r2) continue;
            int inside = 0;
            for (int j = 0; j < kGrid; ++j) {
                const int64_t dy = top + 2 * j + 1;
                for (int i = 0; i < kGrid; ++i) {
                    const int64_t dx = left + 2 * i + 1;
                    if (dx * dx + dy * dy < r2) ++inside;
                }
            }
            Put(px, py, argb, CoverageOf(inside));
        }
    }
}

void Canvas::Polygon(const std::vector<Point>& points, uint32_t argb) {
    if (points.size() < 3) return;
    int minY = points[0].y, maxY = points[0].y;
    for (const Point& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    minY = std::max(minY, 0);
    maxY = std::min(maxY, height_);
    const int64_t columns = int64_t{width_} * kGrid;  // sample columns across the canvas
    std::vector<int> samples(static_cast<size_t>(width_));
    std::vector<int64_t> crossings;
    for (int py = minY; py < maxY; ++py) {
        std::fill(samples.begin(), samples.end(), 0);
        for (int j = 0; j < kGrid; ++j) {
            const int64_t sy = py * kUnit + 2 * j + 1;
            crossings.clear();
            for (size_t e = 0; e < points.size(); ++e) {
                const Point& a = points[e];
                const Point& b = points[(e + 1) % points.size()];
                const int64_t ay = a.y * kUnit, by = b.y * kUnit;
                if ((ay < sy) == (by < sy)) continue;  // horizontal, or not across this row
                // The crossing's x as the fraction n / d (d > 0), in units;
                // the first sample column to its right is s with 2s + 1 > n / d.
                int64_t d = by - ay;
                int64_t n = a.x * kUnit * d + (sy - ay) * (int64_t{b.x} - a.x) * kUnit;
                if (d < 0) {
                    d = -d;
                    n = -n;
                }
                crossings.push_back(FloorDiv(n - d, 2 * d) + 1);
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const int64_t from = std::max<int64_t>(crossings[k], 0);
                const int64_t to = std::min<int64_t>(crossings[k + 1], columns);
                for (int64_t s = from; s < to;) {
                    // Whole runs of one pixel's samples at a time.
                    const int64_t pixel = s / kGrid;
                    const int64_t end = std::min<int64_t>((pixel + 1) * kGrid, to);
                    samples[static_cast<size_t>(pixel)] += static_cast<int>(end - s);
                    s = end;
                }
            }
        }
        for (int px = 0; px < width_; ++px)
            if (samples[static_cast<size_t>(px)] > 0) Put(px, py, argb, CoverageOf(samples[static_cast<size_t>(px)]));
    }
}

void Canvas::Ramp(int x, int y, int w, int h, uint32_t from, uint32_t to, bool horizontal) {
    const int steps = (horizontal ? w : h) - 1;
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const int t = horizontal ? px - x : py - y;
            uint32_t argb = from;
            if (steps > 0) {
                argb = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t value =
                        (Channel(from, shift) * (steps - t) + Channel(to, shift) * t + steps / 2) / steps;
                    argb |= value << shift;
                }
            }
            Put(px, py, argb, 255);
        }
    }
}

}  // namespace qhdatagen
