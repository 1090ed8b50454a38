/*
 * Spreads the loading of the next logo's pictures over Step calls, holding each texture handle in
 * held_ beside the logo it was loaded for. Step first releases stale handles, then returns early
 * if shown changed or next is empty, and only after that takes one picture from pending_.
 */
#include "app/LogoPrefetch.h"

#include <algorithm>

#include "gfx/Gfx.h"

void LogoPrefetch::Step(const std::string& shown, const std::string& next, const PictureList& picturesOfNext) {
    if (!Gfx::Exists()) return;
    Gfx* gfx = Gfx::Instance();
    // remove_if calls the predicate exactly once per entry, so each dropped handle is released
    // once.
    auto gone = [&](const std::pair<std::string, int32_t>& entry) {
        if (entry.first == shown || entry.first == next) return false;
        gfx->ReleaseTexture(entry.second);
        return true;
    };
    held_.erase(std::remove_if(held_.begin(), held_.end(), gone), held_.end());
    // A frame that put a logo on screen has built it already: the next
    // logo's pictures wait for the frames after.
    if (shown != lastShown_) {
        lastShown_ = shown;
        return;
    }
    if (next.empty()) {
        pendingFor_.clear();
        pending_.clear();
        return;
    }
    if (pendingFor_ != next) {
        pendingFor_ = next;
        const std::vector<std::string> pictures = picturesOfNext ? picturesOfNext() : std::vector<std::string>{};
        pending_.assign(pictures.begin(), pictures.end());
    }
    if (pending_.empty()) return;
    const std::string picture = std::move(pending_.front());
    pending_.pop_front();
    const int32_t handle = gfx->LoadTexture(picture.c_str());
    // A failed load (-1) is not retried: its picture has already left pending_.
    if (handle != -1) held_.emplace_back(next, handle);
}

void LogoPrefetch::Clear() {
    if (Gfx::Exists())
        for (const auto& entry : held_) Gfx::Instance()->ReleaseTexture(entry.second);
    held_.clear();
    pending_.clear();
    pendingFor_.clear();
    lastShown_.clear();
}
