/*
 * Keeps the list of failed lookups behind one mutex: Record appends, Take empties it, and
 * SetEnabled clears it before storing the flag that Note reads without the lock.
 */
#include "core/Misses.h"

#include <mutex>

namespace misses {

namespace detail {
std::atomic<bool> g_on{false};
}

namespace {
// Loading threads look names up too.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::string>& Kept() {
    static std::vector<std::string> kept;
    return kept;
}
}  // namespace

void detail::Record(const char* kind, const char* name) {
    std::lock_guard<std::mutex> hold(Lock());
    Kept().push_back(std::string(kind ? kind : "") + " " + (name ? name : ""));
}

void SetEnabled(bool on) {
    std::lock_guard<std::mutex> hold(Lock());
    Kept().clear();
    detail::g_on.store(on);
}

bool IsEnabled() { return detail::g_on.load(); }

std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(Lock());
    std::vector<std::string> out;
    // Swapping under the lock means each miss is handed out once and none is dropped.
    out.swap(Kept());
    return out;
}

}  // namespace misses
