#include "platform/sys/WorkerPool.h"

#include <algorithm>
#include <system_error>

#include "platform/sys/Diag.h"
#include "platform/sys/Parking.h"
#include "platform/sys/Thread.h"

namespace platform {

namespace {

// Runs job(i) for every i in [from, to) on this thread, each whatever the one
// before threw; the first exception (the lowest share's) is kept in *error
// with its share in *errorShare, unless a lower share's is there already.
void RunHere(int from, int to, const std::function<void(int)>& job, std::exception_ptr* error, int* errorShare) {
    for (int i = from; i < to; ++i) {
        try {
            job(i);
        } catch (...) {
            if (i < *errorShare) {
                *error = std::current_exception();
                *errorShare = i;
            }
        }
    }
}

}  // namespace

WorkerPool::WorkerPool(const char* name) : name_(name ? name : "") {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        for (auto& wake : wakes_) wake->notify_one();
    }
    for (std::thread& t : threads_) t.join();
}

int WorkerPool::Threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(threads_.size());
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    std::exception_ptr error;
    int errorShare = count;
    int helpers = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            // Another run holds the pool's threads and its job state: this
            // one cannot wait for them (they may be what called it), so it
            // does its shares itself.
            helpers = -1;
        } else {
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
                    DebugOutput(("Thread \"" + name_ + "\" " + std::to_string(index) + " could not start (" +
                                 e.what() + "); its share runs on the calling thread\n")
                                    .c_str());
                }
            }
            helpers = std::min(static_cast<int>(threads_.size()), count - 1);
            running_ = true;
            if (helpers > 0) {
                job_ = &job;
                count_ = helpers + 1;
                remaining_ = helpers;
                error_ = nullptr;
                errorShare_ = count;
                ++generation_;
                for (int i = 1; i <= helpers; ++i) wakes_[static_cast<size_t>(i) - 1]->notify_one();
            }
        }
    }
    if (helpers < 0) {
        RunHere(0, count, job, &error, &errorShare);
        if (error) std::rethrow_exception(error);
        return;
    }
    // Share 0, then those of the threads that did not start: the threads take
    // [1, helpers].
    RunHere(0, 1, job, &error, &errorShare);
    RunHere(helpers + 1, count, job, &error, &errorShare);
    {
        // The threads' shares use what the job refers to, on the caller's
        // stack: Run returns or throws only once they are done.
        std::unique_lock<std::mutex> lock(mutex_);
        if (helpers > 0) {
            done_.wait(lock, [this] { return remaining_ == 0; });
            job_ = nullptr;
            if (error_ && errorShare_ < errorShare) {
                error = error_;
                errorShare = errorShare_;
            }
            error_ = nullptr;
        }
        running_ = false;
    }
    if (error) std::rethrow_exception(error);
}

void WorkerPool::Worker(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    std::condition_variable& wake = *wakes_[static_cast<size_t>(index) - 1];
    // Idle, the thread waits parked for a run.
    ParkSite site(mutex_, name_.c_str());
    for (;;) {
        // A run that needs fewer threads neither wakes nor waits for this one.
        site.Wait(lock, wake, [&] { return quit_ || (generation_ != seen && index < count_); });
        if (quit_) return;
        seen = generation_;
        const std::function<void(int)>* job = job_;
        lock.unlock();
        // Carried to the caller: an exception leaving a thread would end the
        // process.
        std::exception_ptr error;
        try {
            (*job)(index);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && index < errorShare_) {
            error_ = error;
            errorShare_ = index;
        }
        if (--remaining_ == 0) done_.notify_one();
    }
}

}  // namespace platform
