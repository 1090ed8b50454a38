// The software device's pick record (SetPickRecording): a replay that also
// notes, for every pixel of each store it writes, the tag of the draw a
// person sees there, and where the watched draws lie.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/d3d/sw/Device.h"
#include "platform/d3d/sw/DeviceInternal.h"

namespace platform::d3d::sw {

namespace {

// Columns [x0, x1) of rows [y0, y1).
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    size_t Width() const { return static_cast<size_t>(x1 - x0); }
    size_t Size() const { return Width() * static_cast<size_t>(y1 - y0); }
};

// An area of a whole store's colour (rows width apart), row after row, at
// the front of `out`. The buffer only grows: resized to each area, it was
// zero-filled again at every translucent draw after a smaller one.
void CopyOut(const PixelStore& s, const Area& a, std::vector<uint32_t>& out) {
    if (out.size() < a.Size()) out.resize(a.Size());
    for (int y = a.y0; y < a.y1; ++y)
        std::copy_n(s.colour.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * s.width + a.x0), a.Width(),
                    out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y - a.y0) * a.Width()));
}

void CopyIn(PixelStore& s, const Area& a, const std::vector<uint32_t>& in) {
    for (int y = a.y0; y < a.y1; ++y)
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y - a.y0) * a.Width()), a.Width(),
                    s.colour.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * s.width + a.x0));
}

void Fill(PixelStore& s, const Area& a, uint32_t value) {
    for (int y = a.y0; y < a.y1; ++y) {
        const auto row = s.colour.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * s.width + a.x0);
        std::fill(row, row + static_cast<std::ptrdiff_t>(a.Width()), value);
    }
}

// Where a span of a translucent draw hides what lay beneath it: over black
// and over white it gives nearly the same colour (every channel within half
// of full). There the pixel takes the draw's tag. The pick frames spend
// most of their time here: plain pointers over spans the caller bounded.
void WeighSpan(const uint32_t* black, const uint32_t* white, size_t n, uint64_t tag, uint32_t seq, uint64_t* tags,
               uint32_t* changed) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = white[i], b = black[i];
        bool hides = true;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t wc = (w >> shift) & 0xFFu, bc = (b >> shift) & 0xFFu;
            hides = hides && !(wc > bc && wc - bc >= 128);
        }
        if (hides) {
            tags[i] = tag;
            changed[i] = seq;
        }
    }
}

}  // namespace

void SwDevice::ReplayPicking(const std::vector<uint64_t>& tags, int y0, int y1, bool fast) {
    // Where a store's watched draws lie (their triangles' bounds within
    // their clip): what a look asks of that store is there, so the draws
    // over it are weighed (replayed over black and white, pixel by pixel)
    // there only. A store without watched draws is weighed whole.
    std::map<const PixelStore*, Area> looked;
    for (size_t i = 0; i < pending_.size() && i < tags.size(); ++i) {
        const Command& c = pending_[i];
        if (c.kind != Command::Kind::Triangles || !c.state.target || tags[i] == 0 || !IsWatchedTag(tags[i])) continue;
        for (const TriSetup& t : c.tris) {
            int64_t xMin = std::min({t.X[0], t.X[1], t.X[2]}), xMax = std::max({t.X[0], t.X[1], t.X[2]});
            Area a{std::max(static_cast<int>(xMin >> 8), c.state.clipX0), std::max(t.rowMin, c.state.clipY0),
                   std::min(static_cast<int>((xMax + 255) >> 8) + 1, c.state.clipX1),
                   std::min(t.rowMax + 1, c.state.clipY1)};
            if (a.Empty()) continue;
            auto it = looked.find(c.state.target.get());
            if (it == looked.end()) {
                looked.emplace(c.state.target.get(), a);
            } else {
                Area& u = it->second;
                u = Area{std::min(u.x0, a.x0), std::min(u.y0, a.y0), std::max(u.x1, a.x1), std::max(u.y1, a.y1)};
            }
        }
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Command& c = pending_[i];
        PixelStore* target = c.kind == Command::Kind::Clear ? c.clearColour.get() : c.state.target.get();
        const bool colour = target && !target->IsDepth() && target->width > 0 && target->height > 0;
        const size_t width = colour ? static_cast<size_t>(target->width) : 0;
        auto look = looked.find(target);
        // The pixels weighed: the draw's rows and clip, within where the
        // store's watched draws lie.
        Area weighed;
        if (colour && c.kind == Command::Kind::Triangles) {
            weighed = Area{std::max(c.state.clipX0, 0), y1, std::min(c.state.clipX1, target->width), y0};
            for (const TriSetup& t : c.tris) {
                weighed.y0 = std::min(weighed.y0, std::max(t.rowMin, std::max(y0, c.state.clipY0)));
                weighed.y1 = std::max(weighed.y1, std::min(t.rowMax + 1, std::min(y1, c.state.clipY1)));
            }
            weighed.y1 = std::min(weighed.y1, target->height);
            if (look != looked.end()) {
                weighed.x0 = std::max(weighed.x0, look->second.x0);
                weighed.x1 = std::min(weighed.x1, look->second.x1);
                weighed.y0 = std::max(weighed.y0, look->second.y0);
                weighed.y1 = std::min(weighed.y1, look->second.y1);
            }
            if (target->colour.size() < static_cast<size_t>(target->height) * width) weighed = Area{};
        }
        // How much of what lay beneath each pixel still shows through the
        // draw: the draw replayed over black and over white (within the
        // weighed pixels alone: its clip narrowed to them); where the two
        // results differ by half or more, the draw is translucent there (a
        // shadow, a lattice, a glow) and a person sees through it.
        // A draw that writes what it computes whatever lay beneath (no
        // blending, no alpha or depth test) hides all it covers: no replays.
        const bool opaque = c.kind == Command::Kind::Triangles &&
                            (!c.state.blendEnable ||
                             (c.state.srcBlend == D3DBLEND_ONE && c.state.dstBlend == D3DBLEND_ZERO)) &&
                            !c.state.alphaTest && !c.state.zTest;
        if (!weighed.Empty() && !opaque) {
            Command narrowed = c;
            narrowed.state.clipX0 = weighed.x0;
            narrowed.state.clipX1 = weighed.x1;
            CopyOut(*target, weighed, pickBefore_);
            Fill(*target, weighed, 0x00000000u);
            RunCommand(narrowed, weighed.y0, weighed.y1, fast, scratch_[0]);
            CopyOut(*target, weighed, pickOverBlack_);
            Fill(*target, weighed, 0xFFFFFFFFu);
            RunCommand(narrowed, weighed.y0, weighed.y1, fast, scratch_[0]);
            CopyOut(*target, weighed, pickOverWhite_);
            CopyIn(*target, weighed, pickBefore_);
        }
        stats_.pixels += RunCommand(c, y0, y1, fast, scratch_[0]);
        if (!colour) continue;
        const size_t count = width * static_cast<size_t>(target->height);
        PickRecord& rec = picks_[target];
        if (rec.tags.size() != count) {
            // Zero without a write: most of a target's pages no tagged draw covers.
            rec.tags = PickTags(count);
            rec.changed = PickWords(count);
            rec.watched.assign(WatchedGroupCount(), PickWords());
        }
        const uint32_t seq = ++rec.sequence;
        const uint64_t tag = i < tags.size() ? tags[i] : 0;
        if (c.kind == Command::Kind::Clear) {
            for (const ClearRect& r : c.rects) {
                const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, target->width);
                if (x0 >= x1) continue;
                for (int y = std::max(r.y0, y0); y < std::min({r.y1, target->height, y1}); ++y) {
                    const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x0);
                    std::fill_n(rec.tags.data() + at, x1 - x0, uint64_t{0});
                    std::fill_n(rec.changed.data() + at, x1 - x0, seq);
                }
            }
            continue;
        }
        if (tag == 0 && c.state.numStages > 0 && c.state.stages[0].texture &&
            picks_.count(c.state.stages[0].texture.get()))
            rec.copiedFrom = c.state.stages[0].texture.get();
        const std::vector<uint32_t> groups = WatchedGroupsOf(tag);
        CoveredSpans(c, y0, y1, [&](int y, int x0, int x1) {
            if (y < weighed.y0 || y >= weighed.y1) return;
            x0 = std::max(x0, weighed.x0);
            x1 = std::min(x1, weighed.x1);
            if (x0 >= x1) return;
            const size_t from = static_cast<size_t>(y) * width + static_cast<size_t>(x0);
            const size_t n = static_cast<size_t>(x1 - x0);
            if (opaque) {
                std::fill_n(rec.tags.begin() + static_cast<std::ptrdiff_t>(from), n, tag);
                std::fill_n(rec.changed.begin() + static_cast<std::ptrdiff_t>(from), n, seq);
            } else {
                const size_t at = static_cast<size_t>(y - weighed.y0) * weighed.Width() +
                                  static_cast<size_t>(x0 - weighed.x0);
                WeighSpan(pickOverBlack_.data() + at, pickOverWhite_.data() + at, n, tag, seq,
                          rec.tags.data() + from, rec.changed.data() + from);
            }
            // Where each watched node is, shown or not (a see-through way).
            for (const uint32_t g : groups)
                if (g < rec.watched.size()) {
                    PickWords& plane = rec.watched[g];
                    if (plane.empty()) plane = PickWords(count);
                    std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(from), n, seq);
                }
        });
    }
}

}  // namespace platform::d3d::sw
