// The table of sound outputs that QH_AUDIO chooses from. The device layer owns
// the table and names no output; each output's folder (dsound/null,
// dsound/sdl) adds its row before main by a static registration, so a build
// without an output's library simply lacks that row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dsound/DSound.h"

namespace platform::dsound {

struct OutputBackend {
    std::string name;   // as QH_AUDIO names it
    std::string label;  // as log lines name it ("<label> could not start")
    // The output QH_AUDIO picks when unset or unknown (at most one row).
    bool isDefault = false;
    // Takes QH_AUDIO_WAV's path (the others ignore it, and a line says so).
    bool writesCapture = false;
    // Main thread, at start-up: starts what the output needs; false, with the
    // reason, when it cannot (then no device opens). Null: nothing to start.
    std::function<bool(std::string* error)> start;
    std::function<void()> stop;  // undoes a successful start; may be null
    // One output per device opening; capture is QH_AUDIO_WAV's path or empty.
    std::function<std::unique_ptr<IAudioOutput>(const std::string& capture)> make;
};

// Adds a row; a second row of the same name replaces the first.
void RegisterOutputBackend(OutputBackend backend);
// The row of that name, or null. Rows live until exit.
const OutputBackend* FindOutputBackend(std::string_view name);
// The default row, or null when this build has none.
const OutputBackend* DefaultOutputBackend();
// The names, the default first, then the others in alphabetical order.
std::vector<std::string> OutputBackendNames();

}  // namespace platform::dsound
