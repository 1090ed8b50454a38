// The fake clock and its virtual sleeps: worker threads that sleep on a
// FakeClock wait for its advances, so fixed-step runs and tests give the same
// interleaving of the main thread and the workers every time.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/Parking.h"

namespace platform {

namespace detail {

class VirtualSleepers;

// One per thread that has slept on a fake clock: tells that clock when the
// thread ends, so an advance waiting for the thread's turn goes on.
struct SleeperThread {
    std::shared_ptr<VirtualSleepers> clock;  // the clock it slept on last
    ~SleeperThread();
};

thread_local SleeperThread t_sleeper;

class VirtualSleepers : public std::enable_shared_from_this<VirtualSleepers> {
public:
    // On a worker thread: waits until an advance reaches now + ns (true) or
    // *stop becomes true (false). A closed clock lets every sleep end at once.
    bool Wait(const std::atomic<int64_t>& now, int64_t ns, const std::atomic<bool>* stop) {
        SleeperThread& self = t_sleeper;
        if (self.clock.get() != this) {
            if (self.clock) self.clock->TurnOver(&self);  // its turn on another clock is over
            self.clock = shared_from_this();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        EndTurnLocked(&self);
        if (stop && stop->load()) return false;
        if (closed_) return true;
        Sleeper sleeper{now.load() + ns, nextOrder_++, &self, std::this_thread::get_id()};
        waiting_.push_back(&sleeper);
        cv_.notify_all();  // for WaitUntilAsleep
        site_.Wait(lock, cv_, [&] { return sleeper.released || closed_ || (stop && stop->load()); });
        if (sleeper.released) return true;
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &sleeper));
        return !(stop && stop->load());
    }

    // Moves the clock to target, giving each sleeper due by then its turn.
    void Advance(std::atomic<int64_t>& now, int64_t target) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (running_ == &t_sleeper) {
                // A worker advancing during its own turn: the advance that woke
                // it waits for it, so this one only moves the time.
                MoveTo(now, target);
                return;
            }
        }
        std::lock_guard<std::mutex> one(advanceMutex_);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            auto next = std::min_element(waiting_.begin(), waiting_.end(), [](const Sleeper* a, const Sleeper* b) {
                return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
            });
            if (next == waiting_.end() || (*next)->deadline > target) break;
            Sleeper* due = *next;
            waiting_.erase(next);
            MoveTo(now, due->deadline);
            const SleeperThread* turn = due->thread;
            running_ = turn;
            due->released = true;
            cv_.notify_all();
            // A turn ends when the thread sleeps again or ends. One that blocks
            // on something this thread holds would never do either: after a
            // long real wait the advance goes on and says so.
            if (!cv_.wait_for(lock, std::chrono::seconds(kTurnLimitSeconds),
                              [&] { return running_ != turn || closed_; })) {
                std::fprintf(stderr,
                             "virtual clock: a woken thread neither slept again nor ended within %d s; going on\n",
                             kTurnLimitSeconds);
                running_ = nullptr;
            }
        }
        MoveTo(now, target);
    }

    bool WaitUntilAsleep(std::thread::id id) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(kTurnLimitSeconds), [&] {
            return closed_ || std::any_of(waiting_.begin(), waiting_.end(),
                                          [&](const Sleeper* s) { return s->id == id; });
        });
    }

    void WakeStopped() {
        { std::lock_guard<std::mutex> lock(mutex_); }
        cv_.notify_all();
    }

    void Close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        cv_.notify_all();
    }

    void TurnOver(const SleeperThread* thread) {
        std::lock_guard<std::mutex> lock(mutex_);
        EndTurnLocked(thread);
    }

private:
    static constexpr int kTurnLimitSeconds = 60;

    struct Sleeper {
        int64_t deadline;
        uint64_t order;
        const SleeperThread* thread;
        std::thread::id id;
        bool released = false;
    };

    static void MoveTo(std::atomic<int64_t>& now, int64_t t) {
        int64_t current = now.load();
        while (current < t && !now.compare_exchange_weak(current, t)) {
        }
    }

    void EndTurnLocked(const SleeperThread* thread) {
        if (running_ != thread) return;
        running_ = nullptr;
        cv_.notify_all();
    }

    std::mutex advanceMutex_;  // one advance at a time
    std::mutex mutex_;
    std::condition_variable cv_;
    // A sleeper waits parked (a forked copy of the process has it not).
    ParkSite site_{mutex_, "fixed-step clock"};
    std::vector<Sleeper*> waiting_;
    uint64_t nextOrder_ = 0;
    const SleeperThread* running_ = nullptr;  // the thread whose turn it is
    bool closed_ = false;
};

SleeperThread::~SleeperThread() {
    if (clock) clock->TurnOver(this);
}

}  // namespace detail

FakeClock::FakeClock(int64_t startNs)
    : now_(startNs), maker_(std::this_thread::get_id()), sleepers_(std::make_shared<detail::VirtualSleepers>()) {}

FakeClock::~FakeClock() { sleepers_->Close(); }

int64_t FakeClock::Counter() { return now_.fetch_add(step_.load()); }

void FakeClock::Advance(int64_t ns) {
    if (ns <= 0) {
        now_ += ns;
        return;
    }
    sleepers_->Advance(now_, now_.load() + ns);
}

void FakeClock::Sleep(uint32_t ms) {
    sleptMs_ += ms;
    if (OnMakerThread()) {
        if (sleepMoves_) Advance(static_cast<int64_t>(ms) * 1000000);
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    sleepers_->Wait(now_, static_cast<int64_t>(ms) * 1000000, nullptr);
}

bool FakeClock::SleepUnlessStopped(uint32_t ms, const std::atomic<bool>& stop) {
    if (stop.load()) return false;
    if (OnMakerThread() || ms == 0) {
        Sleep(ms);
        // Let a thread that is about to stop this one run.
        std::this_thread::yield();
        return !stop.load();
    }
    sleptMs_ += ms;
    return sleepers_->Wait(now_, static_cast<int64_t>(ms) * 1000000, &stop);
}

void FakeClock::WakeStopped() { sleepers_->WakeStopped(); }

bool FakeClock::WaitUntilAsleep(std::thread::id thread) { return sleepers_->WaitUntilAsleep(thread); }

void FakeClock::EndSleeps() { sleepers_->Close(); }

}  // namespace platform
