// Names the engine looked up and did not find: a panel, model, animation,
// sound, music track, text id, tutorial or particle definition, a scene node,
// a minigame, an empty reference followed. A test-only sink: off unless a
// test or a test tool switches it on; while off a miss costs one flag read.
// Each miss is kept as "<kind> <name>" ("panel Difficulty"). Any layer may
// call it (this is the lowest one).
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace misses {

namespace detail {
extern std::atomic<bool> g_on;
void Record(const char* kind, const char* name);
}  // namespace detail

inline void Note(const char* kind, const char* name) {
    if (detail::g_on.load(std::memory_order_relaxed)) detail::Record(kind, name);
}
inline void Note(const char* kind, const std::string& name) { Note(kind, name.c_str()); }

// Switching on or off forgets what was kept.
void SetEnabled(bool on);
bool IsEnabled();
// The misses kept since the last call, oldest first; the sink is emptied.
std::vector<std::string> Take();

}  // namespace misses
