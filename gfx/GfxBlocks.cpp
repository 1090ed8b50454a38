// Texture blocks and background texture loading (gfx/Gfx.h).
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/Loading.h"
#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "gfx/LoadingBar.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Pages.h"

namespace {
constexpr int32_t kMaxLoadingHelpers = 8;
std::atomic<int32_t> g_loadingHelpers{0};

void ShowOnBar(ILoadingBar* bar, float value) {
    if (bar) bar->SetProgress(value);
}
}  // namespace

void Gfx::InsertTextureBlock(const char* name, uint32_t mask) {
    if (!name) return;
    platform::CsLock hold(textureBlockLock_);
    textureBlocks_.emplace(name, mask);
}

std::vector<std::pair<std::string, uint32_t>> Gfx::GetTextureBlocks() const {
    platform::CsLock hold(textureBlockLock_);
    return {textureBlocks_.begin(), textureBlocks_.end()};
}

void Gfx::SetLoadingBar(ILoadingBar* bar) {
    loadingBar_ = bar;
    loadingBarObject_ = bar ? bar->GetBarObject() : nullptr;
}

void Gfx::BeginLoading(uint32_t mask, TransformNode*, ILoadingBar* bar, LoadingCallback callback, void* receiver) {
    loadingCallback_ = callback;
    loadingReceiver_ = receiver;
    SetLoadingBar(bar);
    LoadTextureBlocks(mask);
}

void Gfx::ReleaseBlocksOutside(uint32_t mask) {
    // Each entry gives back exactly the reference it holds: a texture that a
    // sprite loaded under the same name meanwhile keeps the sprite's.
    for (auto it = loadedBlocks_.begin(); it != loadedBlocks_.end();) {
        if (it->mask & mask) {
            ++it;
            continue;
        }
        if (it->handle != -1) ReleaseTexture(it->handle);
        loadingQueue_.erase(std::remove(loadingQueue_.begin(), loadingQueue_.end(), it->name), loadingQueue_.end());
        it = loadedBlocks_.erase(it);
    }
}

void Gfx::LoadTextureBlocks(uint32_t mask) {
    loadingState_ = 1;
    ReleaseBlocksOutside(mask);
    for (const auto& entry : GetTextureBlocks()) {
        const std::string& name = entry.first;
        const uint32_t blocks = entry.second;
        if (!(blocks & mask)) continue;
        const bool held = std::any_of(loadedBlocks_.begin(), loadedBlocks_.end(),
                                      [&](const LoadedBlock& b) { return b.name == name; });
        if (held) continue;
        loadingQueue_.push_back(name);
        loadedBlocks_.push_back(LoadedBlock{name, blocks, -1});
    }
    // Names still queued from an earlier switch count too, so the bar's share
    // runs from 0 to 1 over everything left to load.
    loadingTotal_ = static_cast<int32_t>(loadingQueue_.size());
    loadingState_ = 1;
    Render();
}

void Gfx::SetLoadingHelpers(int32_t count) {
    count = std::clamp(count, 0, kMaxLoadingHelpers);
    // Their pictures' buffers come from the one heap, which hands its free
    // pages back after a load, not from heaps of their own that keep them.
    if (count > 0) platform::KeepOneHeap();
    g_loadingHelpers.store(count);
}

int32_t Gfx::GetLoadingHelpers() { return g_loadingHelpers.load(); }

std::vector<int32_t> Gfx::LoadTextures(const std::vector<std::string>& names) {
    std::vector<int32_t> handles(names.size(), -1);
    std::atomic<size_t> next{0};
    auto work = [&](int) {
        for (size_t i; (i = next.fetch_add(1)) < names.size();) {
            int32_t handle = FindTexture(names[i].c_str());
            if (handle == -1) handle = LoadTexture(names[i].c_str());
            handles[i] = handle;
        }
    };
    // The main thread's share and one for each helper, no more than names.
    const size_t shares = std::min(names.size(), static_cast<size_t>(GetLoadingHelpers()) + 1);
    loadingHelpers_.Run(static_cast<int>(shares), work);
    return handles;
}

void Gfx::ProcessLoadingQueue() {
    if (loadingState_ != 1) return;
    double spent = 0.0;
    StopWatch watch;
    watch.Start();
    for (;;) {
        if (loadingQueue_.empty()) {
            if (GetLoadingThreadCount() > 0 || IsConfigurationPassRunning()) {
                ShowOnBar(GetLoadingBar(), (GetLoadingProgress() + 1.0f) / 2.0f);
                return;
            }
            LoadingCallback callback = loadingCallback_;
            void* receiver = loadingReceiver_;
            loadingState_ = 0;
            SetLoadingBar(nullptr);
            loadingCallback_ = nullptr;
            loadingReceiver_ = nullptr;
            // The blocks let go before this loading and what decoding them
            // took are free now: the heap hands its free pages back.
            platform::ReturnFreeMemory();
            if (callback && receiver) callback(receiver, 0);
            Timer::Instance()->Reset();
            SetLoadingThreadCount(-1);
            return;
        }
        // The next names, one for the main thread and one for each helper.
        std::vector<std::string> names;
        const size_t batch = static_cast<size_t>(GetLoadingHelpers()) + 1;
        while (!loadingQueue_.empty() && names.size() < batch) {
            names.push_back(std::move(loadingQueue_.front()));
            loadingQueue_.pop_front();
        }
        const std::vector<int32_t> handles = LoadTextures(names);
        for (size_t i = 0; i < names.size(); ++i) {
            for (LoadedBlock& block : loadedBlocks_) {
                if (block.name == names[i]) {
                    block.handle = handles[i];
                    break;
                }
            }
        }
        if (GetLoadingBar()) {
            float p = loadingTotal_ > 0
                          ? 1.0f - static_cast<float>(loadingQueue_.size()) / static_cast<float>(loadingTotal_)
                          : 1.0f;
            p = (GetLoadingProgress() + p) / 2.0f;
            ShowOnBar(GetLoadingBar(), p);
        }
        spent += watch.GetElapsed();
        if (spent >= kLoadingBudget) return;
    }
}

void Gfx::SetLoadingProgress(float value) {
    ShowOnBar(GetLoadingBar(), value);
    loadingValue_ = value;
    loadingState_ = 0;
    Render();
}

int32_t Gfx::ReleaseBlockTextures(uint32_t a, uint32_t b) {
    if (a == b) return 0;
    int32_t added = 0;
    for (const auto& entry : GetTextureBlocks()) {
        const std::string& name = entry.first;
        const uint32_t blocks = entry.second;
        if ((blocks & b) && !(blocks & a)) ++added;
        if (!(blocks & a) || b != 0) continue;
        auto it = std::find_if(loadedBlocks_.begin(), loadedBlocks_.end(),
                               [&](const LoadedBlock& block) { return block.name == name; });
        if (it == loadedBlocks_.end()) continue;
        if (it->handle != -1) ReleaseTexture(it->handle);
        loadingQueue_.erase(std::remove(loadingQueue_.begin(), loadingQueue_.end(), name), loadingQueue_.end());
        loadedBlocks_.erase(it);
    }
    if (b == 0 && a != 0) platform::ReturnFreeMemory();
    return added;
}
