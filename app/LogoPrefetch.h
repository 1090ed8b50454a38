// The next logo's pictures, loaded one a frame while the logo before it is
// on screen. A logo's first frame then finds its pictures loaded: decoding
// them all in that frame (two full-screen pictures for a panel logo) took
// more than a frame's budget. Each picture's reference is given back once
// its logo is neither on screen nor next; the logo's own sprites hold theirs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LogoPrefetch {
public:
    using PictureList = std::function<std::vector<std::string>()>;

    LogoPrefetch() = default;
    LogoPrefetch(const LogoPrefetch&) = delete;
    LogoPrefetch& operator=(const LogoPrefetch&) = delete;
    // Gives back what it holds while the renderer is there.
    ~LogoPrefetch() { Clear(); }

    // One frame's step. shown and next are the queue's first two logos ("" for
    // none); picturesOfNext lists next's pictures and is asked once per logo.
    // References of any other logo are given back; then one more picture of
    // next is loaded, unless shown has just come on screen (its frame is
    // busy building it).
    void Step(const std::string& shown, const std::string& next, const PictureList& picturesOfNext);
    // Gives every reference back and forgets the pending pictures.
    void Clear();

    size_t HeldCount() const { return held_.size(); }
    size_t PendingCount() const { return pending_.size(); }

private:
    std::string lastShown_;
    std::string pendingFor_;
    std::deque<std::string> pending_;
    std::vector<std::pair<std::string, int32_t>> held_;  // logo, texture handle
};
