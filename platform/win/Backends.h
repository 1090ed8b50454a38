// The table of window backends that QH_VIDEO chooses from. The window layer
// owns it and names only its own headless backend (the queue's fallback);
// each backend's folder (win/headless, win/sdl) adds its row before main by a
// static registration, so a build without SDL simply lacks that row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Backend.h"

namespace platform::win {

struct WindowBackendRow {
    std::string name;  // as QH_VIDEO names it
    // The backend QH_VIDEO picks when unset or unknown (at most one row);
    // without one, the headless row.
    bool isDefault = false;
    // Main thread, at start-up. Null when there is no usable display; the
    // displays that were named but did not answer go to unanswered.
    std::function<std::unique_ptr<IWindowBackend>(std::vector<std::string>* unanswered)> make;
    // At shut-down, after every backend is gone: ends what make started. May be null.
    std::function<void()> quit;
};

// Adds a row; a second row of the same name replaces the first.
void RegisterWindowBackend(WindowBackendRow row);
// The row of that name, or null. Rows live until exit.
const WindowBackendRow* FindWindowBackend(std::string_view name);
// The default row, else the headless one.
const WindowBackendRow* DefaultWindowBackend();
// The names, the default first, then the others in alphabetical order.
std::vector<std::string> WindowBackendNames();
// Every row's quit (at shut-down).
void QuitWindowBackends();

}  // namespace platform::win
