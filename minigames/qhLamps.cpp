#include "minigames/qhLamps.h"

#include "player/Saver.h"

namespace {
bool g_valid = false;
}  // namespace

std::array<int32_t, qhLamps::kTiles>& qhLamps::Rotations() {
    static std::array<int32_t, kTiles> rotations{};
    return rotations;
}

bool qhLamps::IsValid() { return g_valid; }

void qhLamps::SetValid(bool valid) { g_valid = valid; }

void qhLamps::SaveState(Saver& stream) {
    for (int32_t rotation : Rotations()) stream.WriteInt(rotation);
}

void qhLamps::LoadState(Saver& stream) {
    for (int32_t& rotation : Rotations()) {
        int32_t value;
        if (stream.ReadInt(value)) rotation = value;
    }
}

void qhLamps::RestoreState(std::nullptr_t) {
    g_valid = false;
    Rotations().fill(0);
}
