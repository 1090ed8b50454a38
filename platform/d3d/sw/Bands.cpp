/*
 * Splits a job into numbered bands: the caller runs band 0 and worker thread i runs band i, and
 * Run returns once all have finished. Threads start on demand and sleep between runs until the
 * destructor joins them.
 */
#include "platform/d3d/sw/Bands.h"

#include <algorithm>

namespace platform::d3d::sw {

BandPool::~BandPool() {
    {
        // Setting quit_ under the lock keeps a worker about to sleep from missing the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    for (auto& wake : wakes_) wake->notify_one();
    for (std::thread& t : threads_) t.join();
}

int BandPool::DefaultBands() {
    // An unknown core count is reported as 0 and becomes 1; 16 becomes 8.
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 8u));
}

// Calls must not overlap, as job_, count_ and remaining_ describe a single run.
void BandPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 1) {
        if (count == 1) job(0);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (static_cast<int>(threads_.size()) < count - 1) {
            int index = static_cast<int>(threads_.size()) + 1;
            wakes_.push_back(std::make_unique<std::condition_variable>());
            // A new worker blocks on mutex_ until the run below is published.
            threads_.emplace_back([this, index] { Worker(index); });
        }
        job_ = &job;
        count_ = count;
        remaining_ = count - 1;
        ++generation_;
    }
    for (int i = 1; i < count; ++i) wakes_[i - 1]->notify_one();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return remaining_ == 0; });
    job_ = nullptr;
}

void BandPool::Worker(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    // Stays valid when wakes_ grows, because the vector holds pointers.
    std::condition_variable& wake = *wakes_[index - 1];
    for (;;) {
        // A run that needs fewer threads neither wakes nor waits for this one.
        wake.wait(lock, [&] { return quit_ || (generation_ != seen && index < count_); });
        if (quit_) return;
        seen = generation_;
        const std::function<void(int)>* job = job_;
        lock.unlock();
        (*job)(index);
        lock.lock();
        if (--remaining_ == 0) done_.notify_one();
    }
}

}  // namespace platform::d3d::sw
