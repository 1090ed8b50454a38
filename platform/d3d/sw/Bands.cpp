#include "platform/d3d/sw/Bands.h"

#include <algorithm>

namespace platform::d3d::sw {

BandPool::~BandPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int BandPool::DefaultBands() {
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 8u));
}

void BandPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 1) {
        if (count == 1) job(0);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (static_cast<int>(threads_.size()) < count - 1) {
            int index = static_cast<int>(threads_.size()) + 1;
            threads_.emplace_back([this, index] { Worker(index); });
        }
        job_ = &job;
        count_ = count;
        remaining_ = count - 1;
        ++generation_;
    }
    wake_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return remaining_ == 0; });
    job_ = nullptr;
}

void BandPool::Worker(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        if (index >= count_) continue;
        const std::function<void(int)>* job = job_;
        lock.unlock();
        (*job)(index);
        lock.lock();
        if (--remaining_ == 0) done_.notify_one();
    }
}

}  // namespace platform::d3d::sw
