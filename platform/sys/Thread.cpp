#include "platform/sys/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Parking.h"

namespace platform {

namespace {

#ifndef NDEBUG
// Ranked locks this thread holds, one entry per Enter. Plain storage without
// a destructor: locks are still taken while the process exits, after the
// main thread's thread-local objects have been destroyed.
struct HeldLocks {
    static constexpr int kCapacity = 256;
    const CriticalSection* locks[kCapacity];
    int count;

    const CriticalSection* const* begin() const { return locks; }
    const CriticalSection* const* end() const { return locks + count; }
};
thread_local HeldLocks t_heldLocks;

const char* NameOf(const CriticalSection& cs) { return cs.Name() ? cs.Name() : "(unnamed)"; }

void CheckLockOrder(const CriticalSection& cs) {
    if (cs.Rank() == kRankNone) return;
    if (std::find(t_heldLocks.begin(), t_heldLocks.end(), &cs) != t_heldLocks.end()) return;  // re-entry
    for (const CriticalSection* held : t_heldLocks) {
        if (held->Rank() >= cs.Rank()) {
            std::fprintf(stderr, "Lock order violation: taking \"%s\" (rank %d) while holding \"%s\" (rank %d)\n",
                         NameOf(cs), cs.Rank(), NameOf(*held), held->Rank());
            std::abort();
        }
    }
}

void NoteEntered(const CriticalSection& cs) {
    if (cs.Rank() == kRankNone) return;
    if (t_heldLocks.count == HeldLocks::kCapacity) {
        std::fprintf(stderr, "Lock order check: more than %d ranked locks held (taking \"%s\")\n",
                     HeldLocks::kCapacity, NameOf(cs));
        std::abort();
    }
    t_heldLocks.locks[t_heldLocks.count++] = &cs;
}

void NoteLeft(const CriticalSection& cs) {
    if (cs.Rank() == kRankNone) return;
    // The latest entry of this lock goes; the ones after it move down.
    for (int i = t_heldLocks.count - 1; i >= 0; --i) {
        if (t_heldLocks.locks[i] != &cs) continue;
        std::copy(t_heldLocks.locks + i + 1, t_heldLocks.locks + t_heldLocks.count, t_heldLocks.locks + i);
        --t_heldLocks.count;
        return;
    }
}
#else
void CheckLockOrder(const CriticalSection&) {}
void NoteEntered(const CriticalSection&) {}
void NoteLeft(const CriticalSection&) {}
#endif

// Wakes sleeping stop tokens when any thread is asked to stop; each sleeper
// checks its own flag.
std::mutex g_stopMutex;
std::condition_variable g_stopWake;

void NameThisThread(const std::string& name) {
    // The kernel keeps at most 15 characters.
    if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::atomic<ThreadStartHook> g_startHook{nullptr};

}  // namespace

std::thread StartSystemThread(std::function<void()> body, const char* name) {
    const std::string threadName = name ? name : "";
    if (ThreadStartHook hook = g_startHook.load(); hook && !hook(threadName.c_str()))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread start refused");
    // The termination signals go to the thread that runs the game and shows
    // its boxes, never to a system thread: one may wait in a call for long,
    // and the thread sanitizer holds a signal for a thread asleep in a call
    // until the call returns, so a signal sent there would not close an open
    // box. The new thread takes the mask it is started under.
    sigset_t termination, previous;
    sigemptyset(&termination);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &termination, &previous);
    try {
        std::thread thread([body = std::move(body), threadName] {
            NameThisThread(threadName);
            body();
        });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

void SetThreadStartHook(ThreadStartHook hook) { g_startHook.store(hook); }

int UsableCores() {
    // A mask large enough for the machine: the fixed cpu_set_t covers 1024
    // cores, and the call fails on a machine with more.
    for (int cores = CPU_SETSIZE; cores <= (1 << 16); cores *= 2) {
        const size_t bytes = CPU_ALLOC_SIZE(cores);
        std::vector<unsigned long> mask((bytes + sizeof(unsigned long) - 1) / sizeof(unsigned long));
        auto* set = reinterpret_cast<cpu_set_t*>(mask.data());
        if (sched_getaffinity(0, bytes, set) == 0) return std::max(1, CPU_COUNT_S(bytes, set));
        if (errno != EINVAL) break;
    }
    // No mask to be had: the machine's count.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Every build: a thread waiting for work while it holds one is not parked
// (platform/sys/Parking.h).
thread_local int t_enteredSections = 0;

int HeldCriticalSections() { return t_enteredSections; }

CriticalSection::CriticalSection(int rank, const char* name) : rank_(rank), name_(name) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter() {
    CheckLockOrder(*this);
    mutex_.lock();
    NoteEntered(*this);
    ++t_enteredSections;
}

void CriticalSection::Leave() {
    NoteLeft(*this);
    --t_enteredSections;
    mutex_.unlock();
}

bool CriticalSection::TryEnter() {
    CheckLockOrder(*this);
    if (!mutex_.try_lock()) return false;
    NoteEntered(*this);
    ++t_enteredSections;
    return true;
}

bool StopToken::StopRequested() const { return flag_ && flag_->load(); }

bool StopToken::SleepFor(uint32_t ms) const {
    if (StopRequested()) return false;
    if (IClockSource* source = GetClockSource()) {
        if (!flag_) {
            source->Sleep(ms);
            return true;
        }
        return source->SleepUnlessStopped(ms, *flag_);
    }
    if (!flag_) {
        Sleep(ms);
        return true;
    }
    std::unique_lock<std::mutex> lock(g_stopMutex);
    return !g_stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return flag_->load(); });
}

struct Thread::State {
    std::string name;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    uint32_t exitCode = 0;
    std::thread thread;
};

Thread::Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Thread> Thread::Start(std::function<uint32_t(const StopToken&)> body, const char* name) {
    auto state = std::make_shared<State>();
    state->name = name ? name : "";
    // The thread owns a reference to its state, so a detached thread never
    // touches freed memory.
    state->thread = StartSystemThread(
        [state, body = std::move(body)] {
            const uint32_t code = body(StopToken(state->stop));
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->exitCode = code;
                state->done = true;
            }
            state->ended.notify_all();
        },
        name);
    return std::unique_ptr<Thread>(new Thread(std::move(state)));
}

void Thread::StartDetached(std::function<void()> body, const char* name) {
    StartSystemThread(std::move(body), name).detach();
}

Thread::~Thread() {
    bool joinable;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        joinable = state_->thread.joinable();
    }
    // A thread joined or given up on before needs no second wait.
    if (joinable)
        Terminate();
    else
        RequestStop();
}

void Thread::RequestStop() {
    state_->stop->store(true);
    { std::lock_guard<std::mutex> lock(g_stopMutex); }
    g_stopWake.notify_all();
    // A sleep in virtual time waits on its clock instead.
    if (IClockSource* source = GetClockSource()) source->WakeStopped();
}

bool Thread::Join(uint32_t ms) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->thread.joinable() && state_->thread.get_id() == std::this_thread::get_id())
        return false;  // a thread never sees itself end
    if (!state_->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return state_->done; }))
        return false;
    // The body has returned; only the thread's exit is left.
    if (state_->thread.joinable()) state_->thread.join();
    return true;
}

bool Thread::Running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->done;
}

uint32_t Thread::ExitCode() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->exitCode;
}

bool Thread::Terminate(uint32_t ms) {
    RequestStop();
    if (Join(ms)) return true;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->thread.joinable()) return false;  // detached before
        state_->thread.detach();
    }
    const std::string text =
        "Thread \"" + state_->name + "\" did not stop within " + std::to_string(ms) + " ms; left running detached\n";
    DebugOutput(text.c_str());
    return false;
}

}  // namespace platform
