#include "platform/sys/WorkerPool.h"

#include <algorithm>
#include <system_error>

#include "platform/sys/Diag.h"
#include "platform/sys/Thread.h"

namespace platform {

WorkerPool::WorkerPool(const char* name) : name_(name ? name : "") {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    for (auto& wake : wakes_) wake->notify_one();
    for (std::thread& t : threads_) t.join();
}

int WorkerPool::Threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(threads_.size());
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    int helpers = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!refused_ && static_cast<int>(threads_.size()) < count - 1) {
            const int index = static_cast<int>(threads_.size()) + 1;
            wakes_.push_back(std::make_unique<std::condition_variable>());
            try {
                threads_.push_back(StartSystemThread([this, index] { Worker(index); }, name_.c_str()));
            } catch (const std::system_error& e) {
                // Asking again at every run would cost a failed start each
                // time for the same answer.
                wakes_.pop_back();
                refused_ = true;
                DebugOutput(("Thread \"" + name_ + "\" " + std::to_string(index) + " could not start (" + e.what() +
                             "); its share runs on the calling thread\n")
                                .c_str());
            }
        }
        helpers = std::min(static_cast<int>(threads_.size()), count - 1);
        if (helpers > 0) {
            job_ = &job;
            count_ = helpers + 1;
            remaining_ = helpers;
            ++generation_;
        }
    }
    for (int i = 1; i <= helpers; ++i) wakes_[static_cast<size_t>(i) - 1]->notify_one();
    auto waitForThreads = [&] {
        if (helpers == 0) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return remaining_ == 0; });
        job_ = nullptr;
    };
    try {
        job(0);
        for (int i = helpers + 1; i < count; ++i) job(i);
    } catch (...) {
        // The threads still run the job, and what it refers to lives on the
        // caller's stack: they finish before it unwinds.
        waitForThreads();
        throw;
    }
    waitForThreads();
}

void WorkerPool::Worker(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    std::condition_variable& wake = *wakes_[static_cast<size_t>(index) - 1];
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

}  // namespace platform
