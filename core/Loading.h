// Data files and the loading threads. Every data file of the program is walked
// through the data loader the application installs (app/Application.h
// owns one): XML, or binary for a name ending in ".xmlb". A file named by a
// "Thread" configuration element is walked on a loading thread of its own.
//
// The loader's lock is the application lock: it guards the loading counters,
// the list of thread files and the document walkers (core/Document.h). The
// counters below are process-wide, so that the renderer's loading step, the
// element loaders and the walkers reach them from any library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/Thread.h"

class IData;

// A data file to be walked on a loading thread, with its weight in the progress.
struct LoadingFile {
    std::string name;
    int32_t weight = 0;
};

class DataLoader {
public:
    DataLoader() = default;
    DataLoader(const DataLoader&) = delete;
    DataLoader& operator=(const DataLoader&) = delete;

    // Walks the file with data attached. A file on the thread list leaves the
    // list and is walked on a loading thread of its own (true at once); the
    // next load of the same name runs on the calling thread. False, with
    // "can't load data:<path>" logged, when the file cannot be read. A file
    // asked for while it is being walked on this thread, or while 16 files
    // are, is not opened: "data file nesting:<path>" is logged, false. A
    // loading thread counts the files its starter was walking as its own.
    bool LoadDocument(const char* path, IData* data, bool background);
    // Under the lock.
    void AddLoadingFile(const char* name, int32_t weight);
    std::vector<LoadingFile> GetLoadingFiles();

    platform::CriticalSection& GetLock() { return lock_; }

private:
    std::vector<LoadingFile> loadingFiles_;
    platform::CriticalSection lock_{platform::kRankApplication, "application"};
};

// The installed loader (the live application's), or null.
DataLoader* GetDataLoader();
void SetDataLoader(DataLoader* loader);

// Walks a data file through the installed loader; without one, directly on
// the calling thread (WalkDocument), with the same nesting rule.
bool LoadDataFile(const char* path, IData* data);

// The application lock; nothing happens without an installed loader.
void EnterLoadingLock();
void LeaveLoadingLock();
// Loading state, read and written under the application lock.
// Loading threads running: a thread is counted from just before it is made
// until its walk has ended; -1 once the loading phase has ended (a later
// thread raises it to 0 and lowers it back). Reading 0 completes the progress.
int32_t GetLoadingThreadCount();
void SetLoadingThreadCount(int32_t count);
// True on a thread that walks a data file in the background.
bool IsLoadingThread();
// Elements walked on loading threads / the sum of the threads' weights,
// limited to 0..1; 1 while the total is 0.
float GetLoadingProgress();
// One more element walked on a loading thread.
void AdvanceLoadingProgress();
// True while the configuration's full pass is walked: the loading phase
// never ends in the middle of it. Begin and End nest.
bool IsConfigurationPassRunning();
void BeginConfigurationPass();
void EndConfigurationPass();
// Waits in short steps while a loading thread runs (before the teardown).
void WaitForLoadingThreads();
// Thread count, progress and pass back to their initial values (tests).
void ResetLoadingState();
