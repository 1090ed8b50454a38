/*
 * Keeps the window backends as named rows in one shared table, filled by registration and then
 * searched by name or walked at shut-down.
 */
#include "platform/win/Backends.h"

#include <utility>

#include "platform/base/Rows.h"

namespace platform::win {

using WindowBackends = BackendRows<WindowBackendRow>;

void RegisterWindowBackend(WindowBackendRow row) { WindowBackends::Add(std::move(row)); }

const WindowBackendRow* FindWindowBackend(std::string_view name) { return WindowBackends::Find(name); }

const WindowBackendRow* DefaultWindowBackend() {
    // A table without a default row falls back to headless, and to null when that is not
    // registered either.
    if (const WindowBackendRow* row = WindowBackends::Default()) return row;
    return WindowBackends::Find("headless");
}

std::vector<std::string> WindowBackendNames() { return WindowBackends::Names(DefaultWindowBackend()); }

void QuitWindowBackends() {
    for (const WindowBackendRow* row : WindowBackends::All())
        if (row->quit) row->quit();
}

}  // namespace platform::win
