#include "core/Loading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Log.h"
#include "platform/sys/Clock.h"

namespace {
DataLoader* g_loader = nullptr;

// Loading state (under the application lock).
int32_t g_loadingThreads = 0;
// Loading threads alive, whatever the phase: the count above reads -1 + 1 = 0
// for a thread started after the phase ended.
int32_t g_threadsAlive = 0;
int32_t g_progressTotal = 0;
int32_t g_progressDone = 0;
// Nesting depth of full configuration passes (main thread).
int32_t g_configPass = 0;

class LoadingLock {
public:
    LoadingLock() { EnterLoadingLock(); }
    ~LoadingLock() { LeaveLoadingLock(); }
    LoadingLock(const LoadingLock&) = delete;
    LoadingLock& operator=(const LoadingLock&) = delete;
};

// Documents being walked on this thread, outermost first. A data file may
// name further data files: one already being walked (a cycle, which would
// also multiply with every file a level names twice) or one past this depth
// is not opened.
constexpr size_t kMaxDataNesting = 16;
thread_local std::vector<std::string> t_walking;
thread_local bool t_loadingThread = false;

class NestedWalk {
public:
    explicit NestedWalk(const char* path) {
        const std::string name = path ? path : "";
        ok_ = t_walking.size() < kMaxDataNesting &&
              std::find(t_walking.begin(), t_walking.end(), name) == t_walking.end();
        if (ok_)
            t_walking.push_back(name);
        else
            LogPrintf("data file nesting:%s", name.c_str());
    }
    ~NestedWalk() {
        if (ok_) t_walking.pop_back();
    }
    NestedWalk(const NestedWalk&) = delete;
    NestedWalk& operator=(const NestedWalk&) = delete;
    bool Allowed() const { return ok_; }

private:
    bool ok_ = false;
};

// A document walked on a loading thread: the thread is counted already. It
// goes on with the chain of files its starter was walking, so that a file
// whose thread walk names itself again (through a "Thread" element each time)
// is refused like any cycle instead of starting threads without end.
void LoadingThreadProc(IDocumentLoad* walker, const std::string& path, std::vector<std::string> chain) {
    t_walking = std::move(chain);
    t_loadingThread = true;
    {
        NestedWalk nesting(path.c_str());
        const bool ok = nesting.Allowed() && walker->Load(path.c_str(), true) && !walker->IsAborted();
        // Nobody waits for the thread's answer: its failure goes to the log here.
        if (nesting.Allowed() && !ok) LogPrintf("can't load data:%s", path.c_str());
    }
    t_walking.clear();
    delete walker;
    LoadingLock hold;
    --g_loadingThreads;
    --g_threadsAlive;
}
}  // namespace

DataLoader* GetDataLoader() { return g_loader; }

bool IsLoadingThread() { return t_loadingThread; }

void SetDataLoader(DataLoader* loader) { g_loader = loader; }

bool LoadDataFile(const char* path, IData* data) {
    if (DataLoader* loader = GetDataLoader()) return loader->LoadDocument(path, data, false);
    NestedWalk nesting(path);
    return nesting.Allowed() && WalkDocument(path, data);
}

void DataLoader::AddLoadingFile(const char* name, int32_t weight) {
    if (!name) return;
    platform::CsLock hold(lock_);
    loadingFiles_.push_back(LoadingFile{name, weight});
}

std::vector<LoadingFile> DataLoader::GetLoadingFiles() {
    platform::CsLock hold(lock_);
    return loadingFiles_;
}

bool DataLoader::LoadDocument(const char* path, IData* data, bool background) {
    bool threaded = false;
    {
        LoadingLock hold;
        if (g_progressTotal == 0)
            for (const LoadingFile& file : loadingFiles_) g_progressTotal += file.weight;
        if (path) {
            for (auto it = loadingFiles_.begin(); it != loadingFiles_.end(); ++it) {
                if (it->name == path) {
                    threaded = true;
                    loadingFiles_.erase(it);
                    break;
                }
            }
        }
    }
    if (!path) {
        LogPrintf("can't load data:%s", "");
        return false;
    }
    IDocumentLoad* walker = CreateDocumentLoad(path);
    walker->SetData(data);
    if (threaded) {
        {
            // Counted before the thread exists: no frame may take the phase
            // for finished between its creation and its first step.
            LoadingLock hold;
            ++g_loadingThreads;
            ++g_threadsAlive;
        }
        std::string copy = path;
        std::vector<std::string> chain = t_walking;
        platform::Thread::StartDetached([walker, copy, chain] { LoadingThreadProc(walker, copy, chain); }, "loading");
        return true;
    }
    NestedWalk nesting(path);
    if (!nesting.Allowed()) {
        delete walker;
        return false;
    }
    const bool ok = walker->Load(path, background) && !walker->IsAborted();
    delete walker;
    if (!ok) LogPrintf("can't load data:%s", path);
    return ok;
}

void EnterLoadingLock() {
    if (DataLoader* loader = GetDataLoader()) loader->GetLock().Enter();
}

void LeaveLoadingLock() {
    if (DataLoader* loader = GetDataLoader()) loader->GetLock().Leave();
}

int32_t GetLoadingThreadCount() {
    LoadingLock hold;
    if (g_loadingThreads == 0) g_progressDone = g_progressTotal;
    return g_loadingThreads;
}

void SetLoadingThreadCount(int32_t count) {
    LoadingLock hold;
    g_loadingThreads = count;
}

float GetLoadingProgress() {
    LoadingLock hold;
    if (g_progressTotal <= 0) return 1.0f;
    const float p = static_cast<float>(g_progressDone) / static_cast<float>(g_progressTotal);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

void AdvanceLoadingProgress() {
    LoadingLock hold;
    ++g_progressDone;
}

bool IsConfigurationPassRunning() { return g_configPass > 0; }

void BeginConfigurationPass() { ++g_configPass; }

void EndConfigurationPass() { --g_configPass; }

void WaitForLoadingThreads() {
    // A short poll: the tests and the fuzz targets wait here after every
    // case, and a walk usually ends within a few milliseconds.
    // Every thread, also one started after the loading phase ended.
    for (;;) {
        {
            LoadingLock hold;
            if (g_threadsAlive <= 0) break;
        }
        platform::Sleep(2);
    }
    GetLoadingThreadCount();  // completes the progress, as before
}

void ResetLoadingState() {
    LoadingLock hold;
    g_loadingThreads = 0;
    g_threadsAlive = 0;
    g_progressTotal = 0;
    g_progressDone = 0;
    g_configPass = 0;
}
