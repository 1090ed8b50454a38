// The HTTP transport of real builds: one libcurl transfer per exchange, driven
// by a multi handle on the calling thread, woken at once when the exchange is
// cancelled. Plain http only (redirects too, at most three); no proxy for
// loopback hosts; the reply body capped at kMaxReplyBytes, its headers at
// kMaxHeaderBytes. Built only with QH_WITH_CURL.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/net/Inet.h"

namespace platform::inet {

class CurlTransport : public ITransport {
public:
    static constexpr uint32_t kConnectTimeoutMs = 10000;
    static constexpr uint32_t kTotalTimeoutMs = 30000;
    static constexpr long kMaxRedirects = 3;
    // The reply headers of one exchange (redirects included) beyond which it fails.
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;

    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpReply Exchange(const HttpRequest& request, const std::atomic<bool>& cancel) override;
    void Wake(const std::atomic<bool>& cancel) override;

    // Tests shorten the limits (a server that trickles its reply).
    void SetTimeoutsForTest(uint32_t connectMs, uint32_t totalMs);

private:
    struct Running;  // the exchanges in progress, under a lock, for Wake
    std::atomic<uint32_t> connectMs_{kConnectTimeoutMs};
    std::atomic<uint32_t> totalMs_{kTotalTimeoutMs};
    std::unique_ptr<Running> running_;
};

}  // namespace platform::inet
