// Raster off (a walk that draws only the frames it looks at): a frame's draws
// wait instead of being replayed, those a later draw overwrites before
// anything reads them are dropped unreplayed, and a present asked for with
// raster on draws the last frame from the rest.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/d3d/sw/Device.h"

namespace platform::d3d::sw {

namespace {

bool WholeRect(const Command& c, const PixelStore& s) {
    if (c.rects.size() != 1) return false;
    const ClearRect& r = c.rects.front();
    return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= s.width && r.y1 >= s.height;
}

// Takes out of `commands` those before `limit` whose every write a later
// command overwrites whole (a whole clear of the store) before anything reads
// it. A draw reads its target (blending, a failed alpha test keeps what was
// there), what it samples and the depth it tests against.
std::vector<Command> TakeDead(std::vector<Command>& commands, size_t limit) {
    // Per store: whether, from this point on, its next use is a whole clear.
    std::map<const PixelStore*, bool> clearedNext;
    auto next = [&clearedNext](const StorePtr& s) {
        auto it = clearedNext.find(s.get());
        return it != clearedNext.end() && it->second;
    };
    std::vector<bool> dead(commands.size(), false);
    for (size_t i = commands.size(); i-- > 0;) {
        const Command& c = commands[i];
        if (c.kind == Command::Kind::Clear) {
            const bool colourDead = !c.clearColour || next(c.clearColour);
            const bool depthDead = !c.clearDepth || next(c.clearDepth);
            dead[i] = i < limit && colourDead && depthDead;
            if (dead[i]) continue;
            if (c.clearColour) clearedNext[c.clearColour.get()] = WholeRect(c, *c.clearColour);
            if (c.clearDepth) clearedNext[c.clearDepth.get()] = WholeRect(c, *c.clearDepth);
            continue;
        }
        const bool depthWritten = c.state.depth && c.state.zWrite;
        dead[i] = i < limit && c.state.target && next(c.state.target) && (!depthWritten || next(c.state.depth));
        if (dead[i]) continue;
        if (c.state.target) clearedNext[c.state.target.get()] = false;
        if (c.state.depth && (c.state.zTest || c.state.zWrite)) clearedNext[c.state.depth.get()] = false;
        for (int s = 0; s < c.state.numStages; ++s)
            if (c.state.stages[s].texture) clearedNext[c.state.stages[s].texture.get()] = false;
    }
    // The living ones close up in place: the list keeps its block from frame
    // to frame instead of growing a new one every frame.
    std::vector<Command> taken;
    taken.reserve(static_cast<size_t>(std::count(dead.begin(), dead.end(), true)));
    size_t kept = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (dead[i]) {
            taken.push_back(std::move(commands[i]));
        } else {
            if (kept != i) commands[kept] = std::move(commands[i]);
            ++kept;
        }
    }
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(kept), commands.end());
    return taken;
}

}  // namespace

std::vector<Command> SwDevice::TakeFrameOnlyCommands() {
    const PixelStore* frame = backBuffer_ ? backBuffer_->Store().get() : nullptr;
    auto frameOnly = [frame](const Command& c) {
        const PixelStore* colour = c.kind == Command::Kind::Clear ? c.clearColour.get() : c.state.target.get();
        return frame && colour == frame;
    };
    std::vector<const PixelStore*> droppedDepth;
    bool any = false;
    for (const Command& c : pending_) {
        if (!frameOnly(c)) continue;
        any = true;
        if (c.clearDepth) droppedDepth.push_back(c.clearDepth.get());
        if (c.state.depth && c.state.zWrite) droppedDepth.push_back(c.state.depth.get());
    }
    if (!any) return {};
    // A kept draw that samples the frame, or tests against depth a dropped
    // one writes, needs them drawn: then the flush runs whole.
    auto needsDropped = [&](const Command& c) {
        for (int s = 0; s < c.state.numStages; ++s)
            if (frame && c.state.stages[s].texture.get() == frame) return true;
        for (const PixelStore* d : {c.clearDepth.get(), c.state.depth.get()})
            if (d && std::find(droppedDepth.begin(), droppedDepth.end(), d) != droppedDepth.end()) return true;
        return false;
    };
    for (const Command& c : pending_)
        if (!frameOnly(c) && needsDropped(c)) return {};
    std::vector<Command> kept, dropped;
    for (Command& c : pending_) (frameOnly(c) ? dropped : kept).push_back(std::move(c));
    pending_ = std::move(kept);
    return dropped;
}

void SwDevice::FlushFrame() {
    if (IsRasterEnabled() || IsPickRecording()) {
        // Nothing new: the waiting draws keep waiting for the ones that will
        // tell which of them still count (a frame drawn again after skipped
        // ones begins with a change of target).
        if (pending_.empty()) return;
        Flush();
        return;
    }
    // The back buffer's draws wait too: a present asked for with raster on
    // and nothing new recorded draws the last frame from them (a shot after
    // undrawn frames); the next frame's whole clear of the back buffer makes
    // them dead.
    for (Command& c : pending_) waiting_.push_back(std::move(c));
    pending_.clear();
    pendingTags_.clear();
    ReleaseUses(TakeDead(waiting_, waiting_.size()));
}

bool SwDevice::GiveSampledCopy(const PixelStore& store) {
    if (IsRasterEnabled() || IsPickRecording()) return false;
    auto writes = [&store](const Command& c) {
        return c.clearColour.get() == &store || c.clearDepth.get() == &store || c.state.target.get() == &store ||
               c.state.depth.get() == &store;
    };
    for (const std::vector<Command>* commands : {&waiting_, &pending_})
        if (std::any_of(commands->begin(), commands->end(), writes)) return false;
    // The layout a lock off this thread left waits no more (as before a replay).
    registry_->TakeLayoutMoves();
    StorePtr copy;
    for (std::vector<Command>* commands : {&waiting_, &pending_})
        for (Command& c : *commands)
            for (int s = 0; s < c.state.numStages; ++s) {
                StorePtr& texture = c.state.stages[s].texture;
                if (texture.get() != &store) continue;
                if (!copy) {
                    copy = std::make_shared<PixelStore>();
                    copy->width = store.width;
                    copy->height = store.height;
                    copy->format = store.format;
                    copy->partWidth = store.partWidth;
                    copy->partHeight = store.partHeight;
                    // A new block (not written: it is zero) and one copy of the words.
                    copy->colour = ColourWords(store.colour.size());
                    std::memcpy(copy->colour.data(), store.colour.data(), store.colour.size() * sizeof(uint32_t));
                    copy->sampled.store(true, std::memory_order_release);
                }
                copy->pendingUses.fetch_add(1, std::memory_order_acq_rel);
                texture->pendingUses.fetch_sub(1, std::memory_order_acq_rel);
                texture = copy;
            }
    return copy != nullptr;
}

bool SwDevice::WaitingDrawsFrame() const {
    const PixelStore* frame = backBuffer_ ? backBuffer_->Store().get() : nullptr;
    for (const Command& c : waiting_)
        if (frame && (c.clearColour.get() == frame || c.state.target.get() == frame)) return true;
    return false;
}

void SwDevice::ReplayWaiting() {
    // The waiting draws come first; those the pending ones overwrite before
    // reading go unreplayed.
    std::vector<Command> pending = std::move(pending_);
    std::vector<uint64_t> tags = std::move(pendingTags_);
    const size_t waiting = waiting_.size();
    for (Command& c : pending) waiting_.push_back(std::move(c));
    std::vector<Command> dead = TakeDead(waiting_, waiting);
    const size_t alive = waiting_.size() - (pending.size());
    pending.assign(std::make_move_iterator(waiting_.begin() + static_cast<std::ptrdiff_t>(alive)),
                   std::make_move_iterator(waiting_.end()));
    waiting_.resize(alive);
    ReleaseUses(dead);
    pending_ = std::move(waiting_);
    waiting_.clear();
    pendingTags_.clear();
    Replay();
    pending_ = std::move(pending);
    pendingTags_ = std::move(tags);
}

}  // namespace platform::d3d::sw
