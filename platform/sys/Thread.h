// Threads and recursive locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Lock ranks: a lock may be taken only while every ranked lock held ranks
// below it. No two rank-1 locks are held together; the renderer's locks sit
// between them and the file lock, which is the innermost but for the
// singleton list, under which nothing is taken.
enum LockRank : int {
    kRankNone = 0,         // not checked
    kRankApplication = 1,
    kRankSound = 1,
    kRankMusic = 1,
    kRankOnline = 1,
    kRankFonts = 2,          // the renderer's font list (a font's texture is given back inside it)
    kRankModels = 2,         // the renderer's model registry and its pending references
    kRankSoundTable = 2,     // the sound definitions (found and added; nothing taken inside)
    kRankTrackTable = 2,     // the music tracks (found and added; nothing taken inside)
    kRankDuck = 2,           // the music's duck timer and factor (written under the sound lock)
    kRankTextures = 3,       // the renderer's texture table, name counters and reference counts
    kRankTextureBlocks = 3,  // the renderer's texture-block table
    kRankInet = 3,           // the HTTP layer's handle table (nothing taken inside)
    kRankFile = 4,
    kRankSingletons = 5,     // the singleton teardown list
};

// A recursive lock. In debug builds each thread keeps the locks it holds:
// re-entering a held lock is fine; taking a ranked lock whose rank is not above
// every other ranked lock held aborts, naming both locks.
class CriticalSection {
public:
    explicit CriticalSection(int rank = kRankNone, const char* name = nullptr);
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();

    int Rank() const { return rank_; }
    const char* Name() const { return name_; }

private:
    std::recursive_mutex mutex_;
    int rank_;
    const char* name_;
};

class CsLock {
public:
    explicit CsLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~CsLock() { cs_.Leave(); }
    CsLock(const CsLock&) = delete;
    CsLock& operator=(const CsLock&) = delete;

private:
    CriticalSection& cs_;
};

class StopToken {
public:
    StopToken() = default;
    explicit StopToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    bool StopRequested() const;
    // Sleeps up to ms; returns false at once when a stop is or becomes requested,
    // true after a full sleep. Thread::RequestStop wakes the sleeper at once (a
    // flag set directly is seen at the end of the sleep). With a clock source
    // installed the sleep goes to the source (a FakeClock takes no real time;
    // on a worker thread it waits for the clock's advances or the stop).
    bool SleepFor(uint32_t ms) const;

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// A worker thread that stops cooperatively: no thread is ever killed, so none
// dies holding a lock.
class Thread {
public:
    static std::unique_ptr<Thread> Start(std::function<uint32_t(const StopToken&)> body, const char* name);
    // Starts a thread nobody joins (loading threads).
    static void StartDetached(std::function<void()> body, const char* name);

    ~Thread();  // Terminate(), unless the thread was joined or detached already
    void RequestStop();
    bool Join(uint32_t ms);          // true when the thread has ended within ms
    bool Running() const;
    uint32_t ExitCode() const;       // the body's result once it has ended, 0 before
    // Requests the stop and joins; a thread that does not end within ms is
    // detached and logged to the debug output. Returns true when it ended.
    bool Terminate(uint32_t ms = 2000);

private:
    struct State;
    explicit Thread(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// A system thread running body, named name where the system shows thread
// names. Throws std::system_error when the system refuses a thread (a
// container's process limit) or the start hook below refuses it.
std::thread StartSystemThread(std::function<void()> body, const char* name);

// Test seam: called with the thread's name before each thread start; false
// refuses the start as the system would. Null (the default) lets every start
// through.
using ThreadStartHook = bool (*)(const char* name);
void SetThreadStartHook(ThreadStartHook hook);

// The cores this process may run on: its affinity mask, which taskset or a
// container's cpuset makes smaller than the machine's count. At least 1.
int UsableCores();

}  // namespace platform
