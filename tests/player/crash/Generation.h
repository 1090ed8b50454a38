// The generations the crash child saves and how a loaded store is checked
// against them (shared by the child and the tests). Generation g sets the
// flag "gen" to g, g % 7 + 1 flags in the scene record ("Loop", 1), g % 5 + 1
// items of count g, every lamp rotation to g, and the effects volume (kept in
// "common.dat") to g / 1000.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "minigames/qhLamps.h"

namespace crashtest {

inline void Apply(int32_t g) {
    SetGlobalFlag("gen", g);
    qhUnique* state = qhUnique::Current();
    state->SelectSceneFlags("Loop", 1);
    for (int32_t i = 0; i <= g % 7; ++i) state->SetSceneFlag("f" + std::to_string(i), g);
    auto& items = qhInventory::Instance()->GetRecords();
    items.clear();
    for (int32_t i = 0; i <= g % 5; ++i) items.push_back({"item" + std::to_string(i), i, g, g + 1});
    qhLamps::Rotations().fill(g);
    SoundManager::Instance()->SetVolume(static_cast<float>(g) * 0.001f);
}

// A fresh state for the next generation: the previous scene flags go.
inline void Next(int32_t g) {
    qhUnique::Current()->Reset();
    Apply(g);
}

// The generation of the loaded player file, -1 when its parts disagree.
inline int32_t Check() {
    const qhUnique* state = qhUnique::Current();
    if (!state) return -1;
    const int32_t g = state->GetGlobalFlag("gen");
    if (g < 0) return -1;
    const auto& records = state->GetSceneRecords();
    if (records.size() != 1 || records[0].scene != "Loop" || records[0].flags.size() != static_cast<size_t>(g % 7 + 1))
        return -1;
    for (const auto& [name, value] : records[0].flags)
        if (value != g) return -1;
    const auto& items = qhInventory::Instance()->GetRecords();
    if (items.size() != static_cast<size_t>(g % 5 + 1)) return -1;
    for (const auto& item : items)
        if (item.count != g || item.total != g + 1) return -1;
    for (int32_t rotation : qhLamps::Rotations())
        if (rotation != g) return -1;
    return g;
}

// The generation "common.dat" was written at (its effects volume).
inline int32_t CommonGeneration() {
    return static_cast<int32_t>(std::lround(SoundManager::Instance()->GetVolume() * 1000.0f));
}

// "common.dat" is written first: it may be one generation ahead, never behind.
inline bool Consistent(int32_t player, int32_t common) { return player >= 0 && (common == player || common == player + 1); }

// The player file of "Runner".
constexpr const char* kPlayerFile = "d1b70835.prf";

}  // namespace crashtest
