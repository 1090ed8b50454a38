// Finding another running instance: while its window exists, an instance
// listens on an abstract local socket whose name is made from the window's
// class and title, the display and the user id. Abstract names carry no
// permissions, so both sides check that the peer runs as the same user and
// ignore it otherwise (start-up then goes on as if nobody listened).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Backend.h"

namespace platform::win {

// The socket name (without the leading NUL of abstract names) for this user.
std::string InstanceName(const std::string& className, const std::string& title, const std::string& display);

class InstanceListener {
public:
    // Null when the name is taken (by another instance or another user) or sockets fail.
    static std::unique_ptr<InstanceListener> Listen(const std::string& name);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Never blocks: takes waiting peers of our user and returns the requests
    // (one line each, e.g. "show") that have fully arrived.
    std::vector<std::string> Poll();

private:
    struct Peer {
        int fd = -1;
        std::string pending;
    };
    explicit InstanceListener(int fd) : fd_(fd) {}

    int fd_;
    std::vector<Peer> peers_;
};

class InstancePeer final : public IInstanceProxy {
public:
    // Null unless an instance of our user listens on the name.
    static std::unique_ptr<InstancePeer> Connect(const std::string& name);
    ~InstancePeer() override;
    InstancePeer(const InstancePeer&) = delete;
    InstancePeer& operator=(const InstancePeer&) = delete;

    bool Send(const char* request) override;
    // The bytes as they stand, no line end added (tests: partial and damaged requests).
    bool SendBytes(const std::string& bytes);

private:
    explicit InstancePeer(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform::win
