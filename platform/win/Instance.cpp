/*
 * Lets a starting program find a running instance of the same user and send it short text requests
 * over a Linux abstract socket. Both sides derive the same name from class, title, display and
 * user id; one binds it, the other connects. Each side checks the other's user id before any
 * request passes. Requests are lines ended by a line feed, and the listener collects partial ones
 * per peer across calls to Poll.
 */
#include "platform/win/Instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform::win {

namespace {

constexpr size_t kMaxPeers = 8;
// Counts the bytes before the line feed: a line of 64 is accepted, one of 65 drops its peer.
constexpr size_t kMaxRequest = 64;

bool MakeAddress(const std::string& name, sockaddr_un* address, socklen_t* length) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, then the name (no terminator).
    if (name.empty() || name.size() + 1 > sizeof address->sun_path) return false;
    // Every byte within the length is part of an abstract name, so the length covers just the NUL
    // and the name. Counting the zero padding too would make a different name.
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

// The kernel supplies these credentials, not the peer's own messages. The socket must already be
// connected.
bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    return cred.uid == geteuid();
}

// 64-bit FNV-1a; the multiplication wraps by design. Instances find each other only if they
// compute the same hash.
uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

// The 0x1f separators keep the parts apart: "ab" with "c" and "a" with "bc" hash differently. The
// result has at most 39 characters, well within a socket address.
std::string InstanceName(const std::string& className, const std::string& title, const std::string& display) {
    char name[96];
    // Class and title may be any text: a hash keeps the name short and printable.
    std::snprintf(name, sizeof name, "qh-instance.%016llx.%u",
                  static_cast<unsigned long long>(Fnv1a(className + '\x1f' + title + '\x1f' + display)),
                  static_cast<unsigned>(geteuid()));
    return name;
}

// ---- listener ----

std::unique_ptr<InstanceListener> InstanceListener::Listen(const std::string& name) {
    sockaddr_un address;
    socklen_t length;
    if (!MakeAddress(name, &address, &length)) return nullptr;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // bind fails while another socket holds the name. No file is left behind: the kernel frees the
    // name when the socket is closed.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceListener>(new InstanceListener(fd));
}

InstanceListener::~InstanceListener() {
    for (Peer& peer : peers_) close(peer.fd);
    close(fd_);
}

std::vector<std::string> InstanceListener::Poll() {
    // Asked every frame: a look at the socket first, since an accept that
    // finds nobody still makes and drops a socket in the kernel.
    pollfd waiting{fd_, POLLIN, 0};
    while (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN)) {
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!PeerIsUs(fd) || peers_.size() >= kMaxPeers) {
            close(fd);  // another user's program, or a flood: not ours to serve
            continue;
        }
        peers_.push_back(Peer{fd, {}});
    }

    std::vector<std::string> requests;
    // The index moves on only when the peer stays, because erasing one shifts the next into its
    // place.
    for (size_t i = 0; i < peers_.size();) {
        Peer& peer = peers_[i];
        bool done = false;
        char buffer[64];
        for (;;) {
            const ssize_t got = recv(peer.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                peer.pending.append(buffer, static_cast<size_t>(got));
                size_t end;
                // A line longer than any request is refused with its peer,
                // however it was cut into reads.
                while ((end = peer.pending.find('\n')) != std::string::npos && end <= kMaxRequest) {
                    requests.push_back(peer.pending.substr(0, end));
                    peer.pending.erase(0, end + 1);
                }
                // Either the next line is too long, or no line feed has come within the limit.
                // Complete lines taken before this are still returned.
                if (end != std::string::npos || peer.pending.size() > kMaxRequest) {
                    done = true;
                    break;
                }
                continue;
            }
            // Nothing more for now: the partial line stays in pending until the next Poll.
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (got < 0 && errno == EINTR) continue;
            done = true;  // closed or failed
            break;
        }
        if (done) {
            close(peer.fd);
            peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return requests;
}

// ---- peer ----

std::unique_ptr<InstancePeer> InstancePeer::Connect(const std::string& name) {
    sockaddr_un address;
    socklen_t length;
    if (!MakeAddress(name, &address, &length)) return nullptr;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // A listener that never accepts must not hang start-up.
    timeval timeout{1, 0};
    // Set before connect, since on Linux the send timeout bounds connect too.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || !PeerIsUs(fd)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstancePeer>(new InstancePeer(fd));
}

InstancePeer::~InstancePeer() { close(fd_); }

// The added line feed completes the request; without it Poll would keep waiting for the rest.
bool InstancePeer::Send(const char* request) {
    if (!request) return false;
    return SendBytes(std::string(request) + '\n');
}

bool InstancePeer::SendBytes(const std::string& line) {
    size_t sent = 0;
    while (sent < line.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // listener into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform::win
