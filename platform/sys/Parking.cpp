#include "platform/sys/Parking.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace platform {

namespace {

struct ParkRegistry {
    std::mutex mutex;
    std::vector<ParkSite*> sites;
};

ParkRegistry& Registry() {
    // Never destroyed: sites of static objects leave it during exit.
    static ParkRegistry* registry = new ParkRegistry();
    return *registry;
}

// The process's threads as the system lists them, each by its name.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string name;
        std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> name;
        names.push_back(name.empty() ? std::string(entry->d_name) : name);
    }
    ::closedir(dir);
    return names;
}

// Threads a sanitizer runs beside the program's own (the thread sanitizer's
// background thread), which park nowhere and take no lock of the program.
int SanitizerThreads() {
#if defined(__SANITIZE_THREAD__)
    return 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return 1;
#else
    return 0;
#endif
#else
    return 0;
#endif
}

// How long threads about to park (a pool thread finishing its share, a
// sleeper ending its turn) are waited for (real time).
constexpr auto kParkWait = std::chrono::seconds(2);

}  // namespace

ParkSite::ParkSite(std::mutex& mutex, const char* name) : mutex_(mutex), name_(name) {
    ParkRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.sites.push_back(this);
}

ParkSite::~ParkSite() {
    ParkRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.sites.erase(std::remove(registry.sites.begin(), registry.sites.end(), this), registry.sites.end());
}

OthersParked::OthersParked() {
    ParkRegistry& registry = Registry();
    const auto end = std::chrono::steady_clock::now() + kParkWait;
    for (;;) {
        registry.mutex.lock();
        // Every site's lock (sites may share one), or none: a thread holding
        // one is not parked there.
        size_t taken = 0;
        for (; taken < registry.sites.size(); ++taken) {
            std::mutex* mutex = &registry.sites[taken]->mutex_;
            if (std::find(locked_.begin(), locked_.end(), mutex) != locked_.end()) continue;
            if (!mutex->try_lock()) break;
            locked_.push_back(mutex);
        }
        int parked = 0;
        for (size_t i = 0; i < taken; ++i) parked += registry.sites[i]->parked_;
        const std::vector<std::string> threads = ThreadNames();
        const int others = static_cast<int>(threads.size()) - 1 - SanitizerThreads();
        if (taken == registry.sites.size() && parked == others) {
            sites_ = registry.sites;
            held_ = true;
            why_.clear();
            return;
        }
        for (std::mutex* mutex : locked_) mutex->unlock();
        locked_.clear();
        if (taken < registry.sites.size())
            why_ = std::string("the lock of \"") + registry.sites[taken]->name_ + "\" held by another thread";
        else
            why_ = std::to_string(parked) + " of " + std::to_string(others) + " other threads parked";
        std::string list;
        for (const std::string& name : threads) list += (list.empty() ? "" : ", ") + name;
        why_ += " (threads: " + list + ")";
        registry.mutex.unlock();
        if (std::chrono::steady_clock::now() >= end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

OthersParked::~OthersParked() { Release(); }

void OthersParked::Release() {
    if (!held_) return;
    held_ = false;
    for (std::mutex* mutex : locked_) mutex->unlock();
    locked_.clear();
    sites_.clear();
    Registry().mutex.unlock();
}

void OthersParked::ReleaseInCopy() {
    for (ParkSite* site : sites_) site->parked_ = 0;
    Release();
}

}  // namespace platform
