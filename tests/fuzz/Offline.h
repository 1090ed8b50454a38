// For the targets that run every registered element loader or the whole
// game: an input may hold a "server" element, which configures the score
// client and starts its requests. They must never reach the network, so
// every exchange fails at once (the chain then ends with its error, as with
// an unreachable server).
#pragma once

#include <memory>

#include "platform/net/Inet.h"

namespace fuzz {

inline void KeepOffline() {
    static const bool installed = [] {
        platform::inet::SetTransport(std::make_unique<platform::inet::FakeTransport>(
            [](const platform::inet::HttpRequest&) { return platform::inet::HttpReply{}; }));
        return true;
    }();
    (void)installed;
}

}  // namespace fuzz
