// The software device's replay: a flush runs the recorded commands in bands
// of rows, skips a repeat of a flush it replayed before, and replays only the
// rows that can differ from one over what that flush left.
#include "platform/d3d/sw/Device.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/d3d/sw/DeviceInternal.h"
#include "platform/sys/Thread.h"

namespace platform::d3d::sw {

// ---- replay ----

namespace {

constexpr int kBandRows = 32;  // rows a band replays at a turn

}  // namespace

int SwDevice::GetBandCount() {
    if (bandSetting_ > 0) return bandSetting_;
    const int asked = DefaultBandCount();
    // One band per core the process may use, at most 8.
    return asked > 0 ? asked : std::clamp(UsableCores(), 1, 8);
}

void SwDevice::SetBandCount(int bands) {
    Flush();
    bandSetting_ = std::clamp(bands, 0, 8);
}

void SwDevice::SetFastPaths(bool enabled) {
    Flush();
    fastPaths_ = enabled;
    replayed_.clear();
}

namespace {

// Where a flush uses a store: whether it writes it, and whether its first use
// overwrites all it holds (a whole clear of its colour or depth).
struct StoreUse {
    PixelStore* store;
    bool written, wholeFirst;
};

std::vector<StoreUse> UsesOf(const std::vector<Command>& commands) {
    std::vector<StoreUse> uses;
    auto use = [&uses](const StorePtr& s, bool writes, bool whole) {
        if (!s) return;
        for (StoreUse& u : uses) {
            if (u.store == s.get()) {
                u.written |= writes;
                return;
            }
        }
        uses.push_back({s.get(), writes, whole});
    };
    for (const Command& c : commands) {
        if (c.kind == Command::Kind::Clear) {
            const ClearRect& r = c.rects.front();
            for (const StorePtr* s : {&c.clearColour, &c.clearDepth}) {
                bool whole = *s && c.rects.size() == 1 && r.x0 <= 0 && r.y0 <= 0 && r.x1 >= (*s)->width &&
                             r.y1 >= (*s)->height;
                use(*s, true, whole);
            }
            continue;
        }
        for (int k = 0; k < c.state.numStages; ++k) use(c.state.stages[k].texture, false, false);
        use(c.state.target, true, false);
        // A test against a store of one value reads nothing of it (the value is in the state).
        if (c.state.zWrite || !c.state.depthUniform) use(c.state.depth, c.state.zWrite, false);
    }
    return uses;
}

// The rows of its stores a command may write.
Rows WrittenRows(const Command& c) {
    Rows rows;
    switch (c.kind) {
        case Command::Kind::Clear:
            for (const ClearRect& r : c.rects) rows.Add(Rows{r.y0, r.y1});
            return rows;
        case Command::Kind::Triangles:
            for (const TriSetup& t : c.tris) rows.Add(Rows{t.rowMin, t.rowMax + 1});
            break;
        case Command::Kind::Lines:
            if (!c.lines.empty()) rows = Rows{c.state.clipY0, c.state.clipY1};
            break;
    }
    return rows.Within(c.state.clipY0, c.state.clipY1);
}

// The texel row the addressing fetches for a row just outside the texture (-1 or h).
int AddressedRow(uint32_t mode, int row, int h) {
    if (mode == D3DTADDRESS_MIRROR || mode == D3DTADDRESS_CLAMP) return row < 0 ? 0 : h - 1;
    return row < 0 ? h - 1 : 0;  // WRAP, and the invalid values that act as it
}

// The rows of a draw's target where it may read texel rows `texels` of what
// stage s samples. A sample at v reads rows floor(v) and floor(v) + 1; a row
// more either side covers the fixed-point steps. A triangle whose v changes
// along a row, or that reaches past the texture's edge rows (the addressing
// repeats it), may read them anywhere.
Rows SampledRows(const Command& c, int s, Rows texels) {
    const StageSetup& stage = c.state.stages[s];
    if (stage.attr < 0 || !stage.texture || texels.Empty()) return {};
    if (c.kind != Command::Kind::Triangles) return WrittenRows(c);
    const int h = stage.texture->height;
    double lo = texels.y0, hi = texels.y1 - 1;
    if (texels.Holds(AddressedRow(stage.addressV, -1, h))) lo = -1;
    if (texels.Holds(AddressedRow(stage.addressV, h, h))) hi = h;
    const double vLo = lo - 2.0, vHi = hi + 2.0;
    Rows rows;
    for (const TriSetup& t : c.tris) {
        const Rows tri = Rows{t.rowMin, t.rowMax + 1}.Within(c.state.clipY0, c.state.clipY1);
        if (tri.Empty()) continue;
        const double* v = c.attrs.data() + t.attrBase + 3 * (stage.attr + 1);  // at (ox, oy), d/dx, d/dy
        const double top = v[0] + v[2] * (tri.y0 - t.oy), bottom = v[0] + v[2] * (tri.y1 - 1 - t.oy);
        if (!(v[1] == 0.0 && std::isfinite(top) && std::isfinite(bottom) && std::min(top, bottom) >= -1.0 &&
              std::max(top, bottom) <= h)) {
            rows.Add(tri);
            continue;
        }
        if (v[2] == 0.0) {
            if (top >= vLo && top <= vHi) rows.Add(tri);
            continue;
        }
        // The rows whose centres y have v(y) in [vLo, vHi], and one more either side.
        double ya = t.oy + (vLo - v[0]) / v[2], yb = t.oy + (vHi - v[0]) / v[2];
        if (ya > yb) std::swap(ya, yb);
        ya = std::clamp(ya, tri.y0 - 2.0, tri.y1 + 2.0);
        yb = std::clamp(yb, tri.y0 - 2.0, tri.y1 + 2.0);
        rows.Add(Rows{static_cast<int>(std::floor(ya)) - 1, static_cast<int>(std::ceil(yb)) + 2}.Within(tri.y0, tri.y1));
    }
    return rows;
}

}  // namespace

bool SwDevice::DamageSince(const Replayed& base, Rows* damage) const {
    if (base.commands.size() != pending_.size()) return false;
    auto versionIn = [&base](const PixelStore* store, uint64_t* version) {
        for (const auto& [s, v] : base.versions) {
            if (s != store) continue;
            *version = v;
            return true;
        }
        return false;
    };
    const std::vector<StoreUse> uses = UsesOf(pending_), baseUses = UsesOf(base.commands);
    for (const StoreUse& u : uses) {
        if (!u.written) continue;
        // Rows left alone must hold what the base left, and nothing that came before it.
        uint64_t version = 0;
        const bool baseWrote = std::any_of(baseUses.begin(), baseUses.end(),
                                           [&u](const StoreUse& b) { return b.store == u.store && b.written; });
        if (!u.wholeFirst || !baseWrote || !versionIn(u.store, &version) ||
            version != u.store->version.load(std::memory_order_acquire))
            return false;
    }
    // A draw that samples what the flush writes may read rows that change anywhere.
    for (const Command& c : pending_)
        for (int s = 0; s < c.state.numStages; ++s)
            for (const StoreUse& u : uses)
                if (u.written && u.store == c.state.stages[s].texture.get()) return false;
    Rows rows;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Command& c = pending_[i];
        if (!SameCommand(c, base.commands[i])) {
            rows.Add(WrittenRows(c));
            rows.Add(WrittenRows(base.commands[i]));
            continue;
        }
        // The same draw over a store that changed since: the rows that read the change.
        for (int s = 0; s < c.state.numStages; ++s) {
            const PixelStore* texture = c.state.stages[s].texture.get();
            uint64_t version = 0;
            if (!texture || !versionIn(texture, &version)) continue;
            const uint64_t now = texture->version.load(std::memory_order_acquire);
            if (now == version) continue;
            if (now == version + 1 && texture->changedFrom.load(std::memory_order_acquire) == version)
                rows.Add(SampledRows(c, s, Rows{texture->changedY0, texture->changedY1}));
            else
                rows.Add(WrittenRows(c));
        }
        const PixelStore* depth = c.state.depth.get();
        uint64_t version = 0;
        if (depth && !c.state.zWrite && versionIn(depth, &version) &&
            version != depth->version.load(std::memory_order_acquire))
            rows.Add(WrittenRows(c));
    }
    *damage = rows;
    return true;
}

bool SwDevice::SkipRepeat() {
    for (Replayed& r : replayed_) {
        if (r.commands.size() != pending_.size()) continue;
        bool same = true;
        for (const auto& [store, version] : r.versions)
            same = same && store->version.load(std::memory_order_acquire) == version;
        for (size_t i = 0; same && i < pending_.size(); ++i) same = SameCommand(pending_[i], r.commands[i]);
        if (!same) continue;
        r.lastUse = ++flushes_;
        stats_.pixels += r.pixels;
        return true;
    }
    return false;
}

void SwDevice::KeepReplayed(std::vector<Command>&& commands, uint64_t pixels) {
    const std::vector<StoreUse> uses = UsesOf(commands);
    Replayed kept;
    for (const StoreUse& u : uses) {
        // A store read before the flush overwrote it: what it held before is not known.
        if (u.written && !u.wholeFirst) return;
        kept.versions.emplace_back(u.store, u.store->version.load(std::memory_order_acquire));
    }
    kept.commands = std::move(commands);
    kept.pixels = pixels;
    kept.lastUse = ++flushes_;
    if (replayed_.size() < kReplayedKept) {
        replayed_.push_back(std::move(kept));
        return;
    }
    auto oldest = std::min_element(replayed_.begin(), replayed_.end(),
                                   [](const Replayed& a, const Replayed& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(kept);
}

void SwDevice::ForgetReplayed(const PixelStore* store) {
    // Every store a kept replay's commands hold is among its versions.
    const auto uses = [store](const Replayed& r) {
        return std::any_of(r.versions.begin(), r.versions.end(),
                           [store](const auto& version) { return version.first == store; });
    };
    replayed_.erase(std::remove_if(replayed_.begin(), replayed_.end(), uses), replayed_.end());
}

bool SwDevice::OnlyFrameStores() const {
    // A depth buffer is never sampled: what a skipped frame leaves in one
    // matters only to a frame that tests against it without clearing it.
    const PixelStore* colour = backBuffer_ ? backBuffer_->Store().get() : nullptr;
    for (const StoreUse& u : UsesOf(pending_))
        if (u.written && u.store != colour && !u.store->IsDepth()) return false;
    return true;
}

void ReleaseUses(const std::vector<Command>& commands) {
    auto done = [](const StorePtr& s) {
        if (s) s->pendingUses.fetch_sub(1, std::memory_order_acq_rel);
    };
    for (const Command& c : commands) {
        done(c.clearColour);
        done(c.clearDepth);
        done(c.state.target);
        done(c.state.depth);
        for (int s = 0; s < c.state.numStages; ++s) done(c.state.stages[s].texture);
    }
}

void SwDevice::Flush() {
    // Whole layouts that locks off this thread left while a replay may have
    // been reading the stores' parts: none runs now.
    registry_->TakeLayoutMoves();
    if (!waiting_.empty()) ReplayWaiting();
    Replay();
}

void SwDevice::Replay() {
    const std::vector<uint64_t> tags = std::move(pendingTags_);
    pendingTags_.clear();
    if (pending_.empty()) return;
    const bool picking = IsPickRecording();
    auto release = [](const std::vector<Command>& commands) { ReleaseUses(commands); };
    if (const uint64_t generation = RasterGeneration(); generation != rasterGeneration_) {
        rasterGeneration_ = generation;
        replayed_.clear();
    }
    if ((!IsRasterEnabled() && OnlyFrameStores()) || (fastPaths_ && !picking && SkipRepeat())) {
        release(pending_);
        pending_.clear();
        return;
    }
    if (!IsRasterEnabled() && !picking) {
        release(TakeFrameOnlyCommands());
        if (pending_.empty()) return;
    }
    int height = 0, width = 0;
    for (const Command& c : pending_) {
        for (const StorePtr* s : {&c.clearColour, &c.clearDepth, &c.state.target}) {
            if (!*s) continue;
            height = std::max(height, (*s)->height);
            width = std::max(width, (*s)->width);
        }
    }
    // A flush like one replayed before, over what that one left, replays
    // only the rows where the two can differ (the rest already hold what it
    // would write there): those of the commands that differ and those that
    // read what changed in a store since.
    Rows replay{0, height};
    bool partial = false;
    if (fastPaths_ && !picking) {
        Replayed* base = nullptr;
        Rows damage;
        for (Replayed& r : replayed_) {
            Rows d;
            if (DamageSince(r, &d) && (!base || d.Size() < damage.Size())) {
                base = &r;
                damage = d;
            }
        }
        damage = damage.Within(0, height);
        if (base && damage.Empty()) {
            // Nothing it writes would change: a repeat, kept over the stores' new versions.
            const uint64_t pixels = base->pixels;
            stats_.pixels += pixels;
            replayed_.erase(replayed_.begin() + (base - replayed_.data()));
            release(pending_);
            KeepReplayed(std::move(pending_), pixels);
            pending_.clear();
            return;
        }
        if (base) {
            partial = true;
            replay = damage;
        }
    }
    Rows footprint;  // what the flush may change
    for (const Command& c : pending_) footprint.Add(WrittenRows(c));
    if (partial) footprint = replay;
    // A back buffer whose colour went to its presented frame gets it back,
    // unless the first command that uses it clears it whole (and is replayed whole).
    for (const Command& c : pending_) {
        auto use = [&c, partial](const StorePtr& s) {
            if (!s || !s->colourStale) return;
            const ClearRect* r = c.rects.empty() ? nullptr : &c.rects.front();
            bool whole = c.kind == Command::Kind::Clear && c.clearColour == s && c.rects.size() == 1 && r->x0 <= 0 &&
                         r->y0 <= 0 && r->x1 >= s->width && r->y1 >= s->height;
            if (whole && !partial)
                s->FreshColour();
            else
                s->RefreshColour();
        };
        use(c.clearColour);
        use(c.state.target);
        for (int s = 0; s < c.state.numStages; ++s) use(c.state.stages[s].texture);
    }
    // A colour clear that the next command using its store overwrites whole,
    // without reading it, is dead (the general path fills it all the same).
    for (size_t i = 0; fastPaths_ && i < pending_.size(); ++i) {
        Command& c = pending_[i];
        if (c.kind != Command::Kind::Clear || !c.clearColour) continue;
        const PixelStore* s = c.clearColour.get();
        for (size_t j = i + 1; j < pending_.size(); ++j) {
            const Command& next = pending_[j];
            bool uses = next.clearColour.get() == s || next.state.target.get() == s;
            for (int k = 0; k < next.state.numStages; ++k) uses |= next.state.stages[k].texture.get() == s;
            if (!uses) continue;
            if (next.state.target.get() == s) {
                c.colourDead = true;
                for (const ClearRect& r : c.rects) c.colourDead = c.colourDead && OverwritesRect(next, r);
            }
            break;
        }
    }
    // A whole depth clear that is the only use of its store's values in this
    // flush waits in the store; the first later command that reads or writes
    // them fills it first (nothing before that command in its flush touches
    // them). A draw that tests against a store of one value reads none.
    std::vector<std::pair<const PixelStore*, int>> depthUses;
    auto countUse = [&depthUses](const StorePtr& s) {
        if (!s) return;
        for (auto& u : depthUses)
            if (u.first == s.get()) {
                ++u.second;
                return;
            }
        depthUses.emplace_back(s.get(), 1);
    };
    for (const Command& c : pending_) {
        countUse(c.clearDepth);
        if (!c.state.depthUniform) countUse(c.state.depth);
    }
    for (Command& c : pending_) {
        if (c.state.depth && !c.state.depthUniform) c.state.depth->FillPendingDepth();
        if (!c.clearDepth) continue;
        PixelStore& d = *c.clearDepth;
        const ClearRect& r = c.rects.front();
        bool whole = c.rects.size() == 1 && r.x0 <= 0 && r.y0 <= 0 && r.x1 >= d.width && r.y1 >= d.height;
        int uses = 0;
        for (auto& u : depthUses)
            if (u.first == &d) uses = u.second;
        if (whole && uses == 1) {
            c.deferDepth = true;
            d.depthFillPending = true;
            d.depthFillValue = c.depthValue;
        } else {
            d.FillPendingDepth();
        }
    }
    // Bands share runs of kBandRows rows: no more bands than runs.
    int bands = std::max(1, std::min(GetBandCount(), (replay.Size() + kBandRows - 1) / kBandRows));
    // A draw that samples a store this flush writes reads rows other bands
    // are writing at the same time: such a flush runs as one band, so its
    // picture is the same whatever the band count.
    std::vector<const PixelStore*> written;  // a flush writes one target or very few
    for (const Command& c : pending_)
        for (const PixelStore* w : {c.state.target.get(), c.clearColour.get()})
            if (w && std::find(written.begin(), written.end(), w) == written.end()) written.push_back(w);
    bool samplesWritten = false;
    for (const Command& c : pending_)
        for (int s = 0; s < c.state.numStages; ++s)
            if (std::find(written.begin(), written.end(), c.state.stages[s].texture.get()) != written.end())
                samplesWritten = true;
    if (samplesWritten || picking) bands = 1;
    if (static_cast<int>(scratch_.size()) < bands) scratch_.resize(bands);
    for (int b = 0; b < bands; ++b) {
        if (static_cast<int>(scratch_[b].src.size()) < width) {
            scratch_[b].src.resize(width);
            scratch_[b].mask.resize(width);
        }
        // Nothing this flush samples changes while it replays: copies made
        // from texels serve every command of it (not those of an earlier flush).
        scratch_[b].texelsFixed = !samplesWritten;
        scratch_[b].rows.Reset();
        scratch_[b].padded.Reset();
    }
    std::vector<uint64_t> pixels(bands, 0);
    const bool fast = fastPaths_;
    // Bands take turns at runs of kBandRows rows, so that a frame whose work
    // sits in one part of the target still shares it out evenly. A pixel's
    // value depends only on the commands and what they left there, so the
    // order in which the runs replay does not change it.
    if (picking) {
        ReplayPicking(tags, replay.y0, replay.y1, fast);
        bands = 0;
    }
    pool_.Run(bands, [&](int b) {
        if (bands == 1) {
            for (const Command& c : pending_) pixels[b] += RunCommand(c, replay.y0, replay.y1, fast, scratch_[b]);
            return;
        }
        for (int y0 = replay.y0 + b * kBandRows; y0 < replay.y1; y0 += bands * kBandRows) {
            const int y1 = std::min(replay.y1, y0 + kBandRows);
            for (const Command& c : pending_) pixels[b] += RunCommand(c, y0, y1, fast, scratch_[b]);
        }
    });
    uint64_t total = 0;
    for (uint64_t p : pixels) total += p;
    stats_.pixels += total;
    for (const StoreUse& u : UsesOf(pending_)) {
        if (!u.written) continue;
        const Rows changed = footprint.Within(0, u.store->height);
        u.store->changedY0 = changed.y0;
        u.store->changedY1 = changed.y1;
        u.store->changedFrom.store(u.store->version.load(std::memory_order_acquire), std::memory_order_release);
        u.store->version.fetch_add(1, std::memory_order_acq_rel);
    }
    release(pending_);
    if (fastPaths_ && !picking) KeepReplayed(std::move(pending_), total);
    pending_.clear();
}

}  // namespace platform::d3d::sw
