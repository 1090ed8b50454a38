// Parked threads: a thread that waits for work (an idle pool thread, a
// sleeper on the fixed-step clock) counts itself parked at its wait's site
// while it waits holding no lock but the site's, which the wait releases.
// A process that forks a copy of itself that goes on running (the walk's
// probes, tools/qhwalk/WalkAnswers.cpp) forks only while every other thread
// is parked, with every site's lock held across the fork: the copy, which
// has none of the other threads, then finds no lock taken by one of them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The CriticalSections this thread has entered and not yet left (each
// Enter counts, a recursive one too).
int HeldCriticalSections();

class ParkSite {
public:
    // mutex: the lock the waiters hold around their condition, and release
    // while they wait on it. name: the site in a failure's line.
    ParkSite(std::mutex& mutex, const char* name);
    ~ParkSite();
    ParkSite(const ParkSite&) = delete;
    ParkSite& operator=(const ParkSite&) = delete;

    // lock holds the site's mutex: waits on cv until done() (checked with
    // the lock held), parked meanwhile unless the thread holds a
    // CriticalSection (a lock a copy of the process might want).
    template <class Done>
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Done done) {
        while (!done()) {
            const int park = HeldCriticalSections() == 0 ? 1 : 0;
            parked_ += park;
            cv.wait(lock);
            parked_ -= park;
        }
    }

private:
    friend class OthersParked;
    std::mutex& mutex_;
    const char* name_;
    int parked_ = 0;  // under mutex_
};

// Holds, for as long as it lives or until Release, every site's lock, once
// every thread of the process but the calling one is parked at a site
// (waiting a little, in real time, for threads about to park); else holds
// nothing and says why (Why()). Fork while it holds them; then Release in
// the parent, and ReleaseInCopy first thing in the copy.
class OthersParked {
public:
    OthersParked();
    ~OthersParked();
    OthersParked(const OthersParked&) = delete;
    OthersParked& operator=(const OthersParked&) = delete;

    bool Held() const { return held_; }
    // "" when held; else "2 of 3 other threads parked (threads: audio, music, bands)".
    const std::string& Why() const { return why_; }
    void Release();
    // In the forked copy: the locks let go, and the sites' parked threads
    // (which the copy does not have) forgotten.
    void ReleaseInCopy();

private:
    bool held_ = false;
    std::string why_;
    std::vector<ParkSite*> sites_;
    std::vector<std::mutex*> locked_;  // each site's, once
};

}  // namespace platform
