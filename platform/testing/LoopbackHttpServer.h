// A small HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients: an
// ephemeral port, its own thread, one connection at a time. It records every
// request it reads (method, path, headers, body) and answers each with what a
// handler returns: a plain reply, or one of the shapes a broken or hostile
// server takes (a lying Content-Length, a garbage status line, a flood of
// headers, an endless chunked body, a reply trickled byte by byte, a
// connection closed without an answer, a reply held until the test releases
// it). Every reply closes its connection.
//
// The server stops by itself after the requests it was told to answer, and
// in any case after a safety limit of time and requests, so a test whose
// client misbehaves ends instead of hanging. Waits it offers are bounded by a
// condition (a request arrived, the server stopped), with a generous limit
// only as a guard against hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform::testing {

struct HttpRecord {
    size_t index = 0;  // order of arrival, from 0
    std::string method, path, version;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
    std::string body;

    // The value of the first header of that name (any letter case); empty when missing.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct HttpAnswer {
    int status = 200;
    std::string reason;  // empty: a usual phrase for the status
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The shapes of a broken or hostile server.
    std::optional<size_t> claimedLength;  // Content-Length written instead of the body's size
    std::string statusLine;               // non-empty: written instead of "HTTP/1.1 <status> <reason>"
    size_t paddingHeaderBytes = 0;        // extra header lines "X-Padding-N: xxx..." of about this many bytes
    size_t paddingLineBytes = 1024;       // the length of each of those lines
    size_t chunkedBytes = 0;              // > 0: instead of the body, this many 'x' sent in chunks
    uint32_t trickleMs = 0;               // > 0: the whole reply sent one byte at a time, this far apart
    bool hold = false;                    // answered only once Release (or Stop) is called
    bool closeWithoutAnswer = false;      // the connection closed as soon as the request is read

    static HttpAnswer Ok(std::string body, std::string contentType = "text/plain");
    static HttpAnswer WithStatus(int status, std::string body);
    static HttpAnswer Redirect(int status, std::string location);
};

struct HttpServerLimits {
    size_t requests = 0;           // stop after answering this many (0: only the safety limits)
    uint32_t safetyMs = 60000;     // stop after this long, whatever happens
    size_t safetyRequests = 1000;  // and after this many requests
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRecord& request)>;

    using Limits = HttpServerLimits;

    // Listens at once; the handler runs on the server's thread.
    explicit LoopbackHttpServer(Handler handler, Limits limits = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when no listening socket could be made (the reason on stderr).
    bool Listening() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>", the form a client's host accepts.
    std::string HostWithPort() const;

    // The requests read so far.
    std::vector<HttpRecord> Requests() const;
    // Until at least count requests were read (true), or the server stopped
    // or limitMs passed first (false).
    bool WaitForRequests(size_t count, uint32_t limitMs = 30000) const;
    // Until the server stopped by itself (true) or limitMs passed (false).
    bool WaitUntilStopped(uint32_t limitMs = 30000) const;

    // Held replies, those waiting now and any later one, go out.
    void Release();
    // Stops serving: held replies and trickles end, the thread is joined. The
    // port is closed afterwards.
    void Stop();

private:
    void Serve();
    void ServeConnection(int fd);
    bool ReadRequest(int fd, HttpRecord* record);
    bool SendAll(int fd, std::string_view bytes);
    bool SendAnswer(int fd, const HttpAnswer& answer);
    // Waits for the socket (events) or the stop; false on stop, error or the safety limit.
    bool WaitSocket(int fd, short events);
    // Sleeps up to ms unless stopping; false when stopping.
    bool Pause(uint32_t ms);
    bool Stopping() const;

    Handler handler_;
    Limits limits_;
    std::chrono::steady_clock::time_point deadline_;
    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;  // a pipe made readable by Stop
    uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<HttpRecord> requests_;
    bool released_ = false;
    bool stopping_ = false;
    bool stopped_ = false;  // the server's thread has ended
};

}  // namespace platform::testing
