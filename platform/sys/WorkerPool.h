// A fixed set of threads that share out a job: the software device's bands,
// the renderer's loading helpers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
public:
    // name: the threads' name, as the system shows it.
    explicit WorkerPool(const char* name);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(i) for every i in [0, count): 0 on the calling thread, the
    // others on the pool's threads (started when first needed and kept for
    // later runs); returns when all are done. A thread the system will not
    // start is logged, the pool keeps the threads it has from then on, and
    // the calling thread does the shares none of them takes, after its own:
    // a refused start never reaches the caller.
    //
    // One run at a time: a Run that comes while another run of the same pool
    // is under way (a share calling Run on its own pool, or a second thread)
    // runs inline: its calling thread does all its shares itself, in order,
    // and the pool's threads are left to the run they serve.
    //
    // Every share runs, whatever another throws: an exception thrown by a
    // share (on a pool thread or the calling one) is carried to the caller
    // and rethrown once every share has finished; when several throw, the
    // lowest share's is, the same whether the threads started or not.
    void Run(int count, const std::function<void(int)>& job);

    // The threads started so far.
    int Threads() const;

private:
    void Worker(int index);

    const std::string name_;
    mutable std::mutex mutex_;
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
    bool running_ = false;  // a run holds the threads and the job state above
    // The lowest share that threw on a pool thread in this run, and what it threw.
    std::exception_ptr error_;
    int errorShare_ = 0;
    bool refused_ = false;  // the system refused a thread: no more are started
};

}  // namespace platform
