// A fixed pool of threads that replays a flush band by band.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::d3d::sw {

class BandPool {
public:
    BandPool() = default;
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // Runs job(i) for every i in [0, count): 0 on the calling thread, the others on
    // the pool's threads (started when first needed); returns when all are done.
    void Run(int count, const std::function<void(int)>& job);

    // min(hardware threads, 8), at least 1.
    static int DefaultBands();

private:
    void Worker(int index);

    std::mutex mutex_;
    // One per thread: a run wakes only the threads it needs (a small run on a
    // machine with many threads leaves the rest asleep).
    std::vector<std::unique_ptr<std::condition_variable>> wakes_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int remaining_ = 0;
    uint64_t generation_ = 0;
    bool quit_ = false;
};

}  // namespace platform::d3d::sw
