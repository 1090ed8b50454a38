// A child process for tests that must outlive or kill a program: it runs with
// its own argument list and environment, its standard output comes back line
// by line through a pipe, and it can be killed with SIGKILL and waited for.
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

class ChildProcess {
public:
    struct Status {
        bool exited = false;  // ended through exit (code is valid)
        int code = -1;
        int signal = 0;  // the signal that ended it, else 0
    };

    ChildProcess() = default;
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) with these arguments. Each entry of environment
    // is "NAME=VALUE" (added, or replacing the inherited value) or "NAME"
    // (removed from the inherited environment). Standard error is shared with
    // this process. False when the program could not be started.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    // The next line the child wrote (without its line break); waits until the
    // child writes it or closes its output. False once the output has ended.
    bool ReadLine(std::string& line);
    // SIGKILL to a running child.
    void Kill();
    // Waits for the child's end (reading and keeping its remaining output)
    // and tells how it ended. A second call answers the same.
    Status Wait();
    bool IsRunning() const { return pid_ > 0 && !reaped_; }

private:
    bool FillBuffer();

    int pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    Status status_;
    std::string buffer_;
};

}  // namespace platform::testing
