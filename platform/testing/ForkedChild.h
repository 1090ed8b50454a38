// A forked copy of the test process that runs one function, for tests of what
// only a whole process shows (termination signals, exit codes). The child
// talks to the test in lines; no wait is timed: the guards only end a test
// that would otherwise hang.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

class ForkedChild {
public:
    // Forks; the child runs body and ends with its result as exit code (no
    // exit handlers run in it). Call from a test with no other threads, or
    // while none holds a lock the child may take (a process whose other
    // threads sleep on the fixed-step clock or wait in idle pools: the walk
    // driver's probes, tools/qhwalk/WalkAnswers.cpp).
    //
    // Kin::Own: the child leads a process group of its own, is killed with
    // its group (so whatever it forked into that group goes with it), and
    // ends when its parent does (a copy the parent cannot guard any more
    // would be left running).
    //
    // Every file the parent has open for reading is the child's own before
    // body runs (its reads move no position of the parent's); a child that
    // cannot make one its own ends at once with kSharedFiles.
    enum class Kin { Shared, Own };
    static constexpr int kSharedFiles = 125;
    explicit ForkedChild(const std::function<int(ForkedChild&)>& body, Kin kin = Kin::Shared);
    // A child still running is killed and reaped.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool Started() const { return pid_ > 0; }

    // In the child: one line to the test.
    void Tell(const std::string& line);
    // In the test: the child's next line; false when the child ended without
    // one (or after guardMs, a hang).
    bool Hear(std::string* line, int guardMs = 60000);
    // In the test.
    void Signal(int signalNumber);
    // In the test: waits for the end. The exit code, 128 + the signal that
    // ended it, or -1 after guardMs (the child is then killed).
    int Wait(int guardMs = 60000);

    // In a child: blocks until a signal ends the process (a stand-in for a
    // process that never ends by itself).
    [[noreturn]] static void BlockForever();

    // The CPU time (user and system) of this process's ended and reaped
    // children, and theirs in turn, in nanoseconds.
    static int64_t ReapedChildrenCpuNs();
    // Makes this process the reaper of its descendants' orphans (on), or
    // stops it (off); false where the system refuses.
    static bool AdoptOrphans(bool on);
    // This process's children still running, by pid: ended ones are reaped
    // first, and a killed one is given a moment to end.
    static std::vector<std::string> LiveChildren();

private:
    void Kill();

    int pid_ = -1;
    Kin kin_ = Kin::Shared;
    int toTest_ = -1;   // the test reads lines here
    int toChild_ = -1;  // the child writes lines here
    std::string buffered_;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace platform::testing
