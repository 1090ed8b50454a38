// The table of HTTP transports. The handle facade (Inet.h) owns it and names
// no transport; each transport's folder (net/curl) adds its row before main by
// a static registration, so a build without that library simply lacks the row
// and the facade falls back to a transport that fails every exchange.
// Transports that need more than a name to be made (the fake, which answers
// from a function) are installed with SetTransport instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/Inet.h"

namespace platform::inet {

struct TransportBackend {
    std::string name;
    // The transport every exchange uses until SetTransport installs another
    // (at most one row).
    bool isDefault = false;
    std::function<std::unique_ptr<ITransport>()> make;
};

// Adds a row; a second row of the same name replaces the first.
void RegisterTransport(TransportBackend backend);
// A new transport of that row; null when this build has no such row.
std::unique_ptr<ITransport> MakeTransport(std::string_view name);
// A new transport of the default row; null when this build has none.
std::unique_ptr<ITransport> MakeDefaultTransport();

}  // namespace platform::inet
