// The online score client: uploads the local online score tables and asks the
// score server for one period's tables, on a worker thread of its own (a
// chain of four: Day, Week, Month, All). The main thread polls it every frame
// (Update), which hands a received copy number to the profile store and
// raises signal 16 once a chain has ended. No call made here on the main
// thread waits for the network: a running chain is cancelled and left to end
// on its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"

class OnlineWininet;

// The period codes of the requests; 5 asks for the chain of all four.
enum OnlinePeriod : int32_t {
    kOnlineUpload = 0,
    kOnlineAll = 1,
    kOnlineMonth = 2,
    kOnlineWeek = 3,
    kOnlineDay = 4,
    kOnlineChain = 5,
};

class OnlineScores : public Singleton<OnlineScores> {
public:
    OnlineScores();
    virtual ~OnlineScores();

    // Replaces the connection by a new one for the server; false (the new,
    // unusable connection stays) for an empty or malformed host or path.
    bool Configure(const char* host, const char* path, const char* portal);
    bool IsConfigured() const;
    // Drops the connection: the client is unconfigured again.
    void Close();
    // Starts a request (period 1-4) or the chain (5) on a worker of its own,
    // after cancelling a running chain and clearing the error and done
    // flags; false when no worker started (no connection, another period,
    // or an unusable address, for which the chain ends at once with the error).
    bool Request(int32_t period);

    void AddEntry(int32_t period, const char* mode, const std::u16string& name, int32_t score, int32_t id);
    int32_t GetEntryCount(int32_t period, const char* mode) const;
    // True with the entry when it exists; else false with empty name, 0, 0.
    bool GetEntry(int32_t period, const char* mode, int32_t index, std::u16string* name, int32_t* score,
                  int32_t* id) const;
    // 0 is first place; -1 when no place is known.
    int32_t GetPlayerPlace(int32_t period, const char* mode) const;
    // The same with a score mode number ("Mode%i").
    void AddEntry(int32_t period, int32_t mode, const std::u16string& name, int32_t score, int32_t id);
    int32_t GetEntryCount(int32_t period, int32_t mode) const;
    bool GetEntry(int32_t period, int32_t mode, int32_t index, std::u16string* name, int32_t* score,
                  int32_t* id) const;
    int32_t GetPlayerPlace(int32_t period, int32_t mode) const;

    // Main thread, every frame: a copy number received goes to the profile
    // store; a chain that ended raises signal 16 (argument 1).
    void Update();
    bool HasError() const;
    bool IsDone() const;
    // True while a worker of the current connection runs (tests and the
    // in-process driver wait between frames on it).
    bool IsBusy() const;
    void SetBirthmark(const char* text);

    // The connection's state (tests); null when not configured.
    std::shared_ptr<OnlineWininet> GetConnection() const { return connection_; }

private:
    struct Chain;
    struct Worker;
    // Cancels every running chain; none of them writes to any table or flag
    // afterwards, and none is waited for.
    void CancelChains();
    // Forgets the workers that have ended.
    void PruneWorkers();

    std::shared_ptr<OnlineWininet> connection_;
    // A copy number a reply handed out, waiting for the main thread's Update;
    // it outlives Close.
    std::shared_ptr<std::atomic<int32_t>> pendingCopy_;
    // The chains started and not yet known to have ended; only the
    // destructor joins them.
    std::vector<std::unique_ptr<Worker>> workers_;
};
