/*
 * Runs a small HTTP server for tests on a thread of its own. Serve accepts connections one after
 * another, and ServeConnection takes each through reading, recording, the handler and sending.
 * Socket waits go through WaitSocket, which watches the deadline and the wake pipe as well as the
 * socket, so a silent client cannot block the thread for good. Once the thread runs, the mutex
 * guards the recorded requests and the released, stopping and stopped flags, and the condition
 * variable wakes whoever waits for them.
 */
#include "platform/testing/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Checked before each further read of up to 16 KiB, so the buffered data can pass this limit by
// one read before the request is dropped.
constexpr size_t kMaxRequestHead = 64 * 1024;
constexpr size_t kMaxRequestBody = 16 * 1024 * 1024;

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

const char* ReasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// A network namespace of its own (tests run under "unshare -n") starts with
// its loopback interface down: nothing could connect to the server. Bringing
// it up there is harmless; where it is up already nothing is done.
void EnsureLoopbackUp() {
    // The static initialiser runs this once per process. The current flags are read first so that
    // the others survive the change.
    static const bool done = [] {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        struct ifreq request;
        std::memset(&request, 0, sizeof request);
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (ioctl(fd, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP)) {
            request.ifr_flags |= IFF_UP | IFF_RUNNING;
            if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
                std::fprintf(stderr, "LoopbackHttpServer: the loopback interface is down and stays so: %s\n",
                             std::strerror(errno));
        }
        close(fd);
        return true;
    }();
    (void)done;
}

}  // namespace

std::string HttpRecord::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name)) return value;
    return {};
}

bool HttpRecord::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return EqualNoCase(h.first, name); });
}

HttpAnswer HttpAnswer::Ok(std::string body, std::string contentType) {
    HttpAnswer answer;
    answer.headers.emplace_back("Content-Type", std::move(contentType));
    answer.body = std::move(body);
    return answer;
}

HttpAnswer HttpAnswer::WithStatus(int status, std::string body) {
    HttpAnswer answer = Ok(std::move(body));
    answer.status = status;
    return answer;
}

HttpAnswer HttpAnswer::Redirect(int status, std::string location) {
    HttpAnswer answer;
    answer.status = status;
    answer.headers.emplace_back("Location", std::move(location));
    return answer;
}

// A failure returns before the thread starts, with port_ still 0 and stopped_ set, so the waits
// return at once instead of running to their limit. The thread starts last because Serve needs
// everything set up here.
LoopbackHttpServer::LoopbackHttpServer(Handler handler, Limits limits)
    : handler_(std::move(handler)), limits_(limits) {
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.safetyMs);
    EnsureLoopbackUp();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "LoopbackHttpServer: pipe: %s\n", std::strerror(errno));
        stopped_ = true;
        return;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads the choice back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "LoopbackHttpServer: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        stopped_ = true;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

// Stop joins the thread first, since WaitSocket polls wakeRead_ until then and a closed descriptor
// number could be reused.
LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

std::string LoopbackHttpServer::HostWithPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<HttpRecord> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, uint32_t limitMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(limitMs),
                      [&] { return requests_.size() >= count || stopped_; });
    // The wait also ends on a stop or a timeout, so the count alone decides the result.
    return requests_.size() >= count;
}

bool LoopbackHttpServer::WaitUntilStopped(uint32_t limitMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return stopped_; });
}

void LoopbackHttpServer::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

// The condition variable ends a pause or a held reply, the pipe byte ends a poll; both are needed
// for a quick join. The handler must not call this, because it runs on the thread being joined.
void LoopbackHttpServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        (void)!write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
}

bool LoopbackHttpServer::Stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_ || Clock::now() >= deadline_;
}

bool LoopbackHttpServer::Pause(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = std::min(Clock::now() + std::chrono::milliseconds(ms), deadline_);
    changed_.wait_until(lock, until, [&] { return stopping_; });
    return !stopping_ && Clock::now() < deadline_;
}

// The byte Stop writes is never read, so the pipe stays readable and later calls fail at once too.
bool LoopbackHttpServer::WaitSocket(int fd, short events) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{fd, events, 0}, {wakeRead_, POLLIN, 0}};
        // The remaining time may exceed what poll's int argument holds, so one wait lasts at most
        // a second and the loop works out the rest again.
        const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        if (fds[1].revents) return false;
        // A hang-up or error counts as ready, so that the caller's next socket call meets it and
        // reports the failure.
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return true;
    }
}

void LoopbackHttpServer::Serve() {
    size_t answered = 0;
    while (!Stopping()) {
        if (!WaitSocket(listenFd_, POLLIN)) break;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        ServeConnection(fd);
        close(fd);
        ++answered;
        const size_t wanted = limits_.requests ? std::min(limits_.requests, limits_.safetyRequests)
                                               : limits_.safetyRequests;
        size_t read = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            read = requests_.size();
        }
        // A connection without a usable request adds only to answered. It does not use up the
        // requested number, but enough of them still reach the safety limit.
        if (read >= wanted || answered >= limits_.safetyRequests) break;
    }
    // The port is closed before stopped_ is announced, so a test that saw WaitUntilStopped succeed
    // finds nothing listening.
    close(listenFd_);
    listenFd_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

// The request is recorded before the handler runs, so WaitForRequests can return while the answer
// is still being made or held. The handler is called without the lock, which lets it call Requests
// itself.
void LoopbackHttpServer::ServeConnection(int fd) {
    HttpRecord record;
    if (!ReadRequest(fd, &record)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        record.index = requests_.size();
        requests_.push_back(record);
        changed_.notify_all();
    }
    const HttpAnswer answer = handler_ ? handler_(record) : HttpAnswer::Ok("");
    if (answer.closeWithoutAnswer) return;
    if (answer.hold) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only Release lets the reply go; on Stop or at the deadline the connection is closed
        // without an answer.
        changed_.wait_until(lock, deadline_, [&] { return released_ || stopping_; });
        if (stopping_ || !released_) return;
    }
    SendAnswer(fd, answer);
    shutdown(fd, SHUT_WR);
}

bool LoopbackHttpServer::ReadRequest(int fd, HttpRecord* record) {
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[16 * 1024];
    auto readMore = [&] {
        if (!WaitSocket(fd, POLLIN)) return false;
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // A socket reported as ready may still have nothing to read; returning true with no data
        // added makes the caller's loop wait again.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (got <= 0) return false;
        data.append(buffer, static_cast<size_t>(got));
        return true;
    };
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxRequestHead || !readMore()) return false;
    }
    // These views point into data, which readMore may reallocate, so method, path and headers are
    // copied into the record before the rest of the body is read.
    std::string_view head(data.data(), headEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 == std::string_view::npos ? 0 : space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos) return false;
    record->method = std::string(requestLine.substr(0, space1));
    record->path = std::string(requestLine.substr(space1 + 1, space2 - space1 - 1));
    record->version = std::string(requestLine.substr(space2 + 1));
    size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            record->headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
        at = end + 2;
    }
    size_t length = 0;
    const std::string lengthText = record->Header("Content-Length");
    if (!lengthText.empty()) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(lengthText.c_str(), &end, 10);
        // Refuses an overflowing number, trailing characters as in "12abc" and a length above the
        // body limit. Without the header the length stays 0 and the recorded body is empty.
        if (errno || *end || value > kMaxRequestBody) return false;
        length = static_cast<size_t>(value);
    }
    const size_t bodyStart = headEnd + 4;
    // Part of the body may have arrived with the head, so only what is lacking is read. Bytes
    // beyond the length are dropped.
    while (data.size() - bodyStart < length)
        if (!readMore()) return false;
    record->body = data.substr(bodyStart, length);
    return true;
}

// send may take only part of the bytes, so the view shrinks by what went out. MSG_NOSIGNAL turns a
// vanished client into an error result instead of a SIGPIPE that could end the test process.
bool LoopbackHttpServer::SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (!WaitSocket(fd, POLLOUT)) return false;
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool LoopbackHttpServer::SendAnswer(int fd, const HttpAnswer& answer) {
    std::string head;
    if (!answer.statusLine.empty()) {
        head = answer.statusLine + "\r\n";
    } else {
        head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
               (answer.reason.empty() ? std::string(ReasonFor(answer.status)) : answer.reason) + "\r\n";
    }
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    // Whole lines are added until the wanted size is reached, so the total can overshoot: 3000
    // bytes at 1024 per line gives three lines, 3072 bytes. The minimum of size + 3 leaves room
    // for one x and the line end when the line length is set very small.
    for (size_t written = 0, n = 0; written < answer.paddingHeaderBytes; ++n) {
        std::string line = "X-Padding-" + std::to_string(n) + ": ";
        const size_t lineBytes = std::max(answer.paddingLineBytes, line.size() + 3);
        line.append(lineBytes - line.size() - 2, 'x');
        line += "\r\n";
        written += line.size();
        head += line;
    }
    if (answer.chunkedBytes) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        head += "Content-Length: " + std::to_string(answer.claimedLength.value_or(answer.body.size())) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";

    if (answer.trickleMs) {
        const std::string whole = head + answer.body;
        for (size_t i = 0; i < whole.size(); ++i) {
            // There is no pause before the first byte. A stop or the deadline cuts the reply off
            // in the middle.
            if (i && !Pause(answer.trickleMs)) return false;
            if (!SendAll(fd, std::string_view(whole).substr(i, 1))) return false;
        }
        return true;
    }
    if (!SendAll(fd, head)) return false;
    if (!answer.chunkedBytes) return SendAll(fd, answer.body);
    const std::string chunk(64 * 1024, 'x');
    // Each chunk is its size in hex, the data and a line end: 100000 bytes go out as chunks of
    // 10000 and 86a0 (65536 and 34464 bytes), and a chunk of size zero ends the body.
    for (size_t left = answer.chunkedBytes; left;) {
        const size_t size = std::min(left, chunk.size());
        char sizeLine[32];
        std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", size);
        if (!SendAll(fd, sizeLine) || !SendAll(fd, std::string_view(chunk).substr(0, size)) || !SendAll(fd, "\r\n"))
            return false;
        left -= size;
    }
    return SendAll(fd, "0\r\n\r\n");
}

}  // namespace platform::testing
