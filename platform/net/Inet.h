// HTTP in the shape the score client's worker was written for: a session, a
// connection to "host[:port]", a request, one exchange, then the buffered
// reply read in pieces. Opening and connecting cause no traffic; SendRequest
// performs the whole exchange through the installed transport. Nothing here
// blocks a frame: only the client's worker thread calls SendRequest, and
// Cancel (any thread) makes a running SendRequest fail promptly.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::inet {

using Handle = struct InetObject*;

// Session: the user agent every request of it sends. Null on failure (an
// agent with control characters). Handles are never reused: a closed or
// unknown one is refused by every call.
Handle Open(const char* agent);
// Connection: the host, where "host:port" overrides the given port (0: 80).
// No traffic. Null for a host IsValidHost refuses.
Handle Connect(Handle session, const char* host, uint16_t port);
// Request: verb ("GET" or "POST") and path (IsValidPath). No traffic. Null
// otherwise.
Handle OpenRequest(Handle connection, const char* verb, const char* path);
// The exchange: the extra header lines ("Name: value", CRLF between several)
// and the body. True when a complete reply arrived, whatever its status;
// false on no reply (connection, timeout, cancel, a transfer over the cap)
// and for header lines that are not "Name: value" in printable ASCII.
bool SendRequest(Handle request, const char* headers, uint32_t headersLength, const void* body,
                 uint32_t bodyLength);
// The reply's HTTP status; 0 before a reply and after a failed send.
int QueryStatus(Handle request);
// Reads up to size bytes of the buffered body; true with *read == 0 at the
// end; false (with *read == 0) without a reply.
bool ReadFile(Handle request, void* buffer, uint32_t size, uint32_t* read);
// Closes a session, connection or request and what it holds; an exchange
// running under it fails promptly.
bool CloseHandle(Handle handle);
// A running SendRequest under this handle (a session, connection or request)
// fails promptly; later ones fail at once.
void Cancel(Handle handle);

struct HttpRequest {
    std::string host;  // checked: letters, digits, '.', '-'
    uint16_t port = 80;
    std::string verb, path, agent, headers, body;
};
struct HttpReply {
    bool ok = false;  // a complete reply arrived
    int status = 0;
    std::string body;
};

class ITransport {
public:
    virtual ~ITransport() = default;
    virtual HttpReply Exchange(const HttpRequest& request, const std::atomic<bool>& cancel) = 0;
    // Called (any thread) after cancel was set for an Exchange that may be
    // running with that flag: a transport that blocks wakes that Exchange so
    // it fails promptly. The Exchange may already have ended.
    virtual void Wake(const std::atomic<bool>& cancel) { (void)cancel; }
};

// Answers from a function (unit tests); the function may run on any thread.
class FakeTransport : public ITransport {
public:
    using Answer = std::function<HttpReply(const HttpRequest&)>;
    explicit FakeTransport(Answer answer) : answer_(std::move(answer)) {}
    HttpReply Exchange(const HttpRequest& request, const std::atomic<bool>& cancel) override;

private:
    Answer answer_;
};

// The transport every later exchange uses; null restores the default (the
// transports' table's default row, Transports.h; without one, a transport
// that fails every exchange).
void SetTransport(std::unique_ptr<ITransport> transport);

// The reply body cap: a longer body fails the exchange.
constexpr size_t kMaxReplyBytes = 256 * 1024;

// True when the text is a host name of letters, digits, '.' and '-' (1 to 253
// of them), optionally followed by ":port" with a port of 1 to 65535 in
// decimal digits. On success *host gets the name and *port the written port
// (left alone when none is written); either may be null.
bool IsValidHost(std::string_view hostWithPort, std::string* host, uint16_t* port);

// True when the text is a request path: '/' and then printable ASCII without
// space or '#'.
bool IsValidPath(std::string_view path);

}  // namespace platform::inet
