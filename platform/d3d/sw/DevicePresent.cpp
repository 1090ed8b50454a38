// The software device's presenting: the cooperative level, Reset, Present and
// the scene brackets, and reading back surfaces and presented frames.
#include "platform/d3d/sw/Device.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/d3d/sw/DeviceInternal.h"
#include "platform/sys/Diag.h"

namespace platform::d3d::sw {

// ---- cooperative level, reset, present ----

Result SwDevice::TestCooperativeLevel() {
    switch (coop_) {
        case Coop::Ok: return S_OK;
        case Coop::Lost: return D3DERR_DEVICELOST;
        case Coop::NotReset: return D3DERR_DEVICENOTRESET;
    }
    return S_OK;
}

void SwDevice::SimulateLoss() { coop_ = Coop::Lost; }

void SwDevice::SimulateRestorable() { coop_ = Coop::NotReset; }

uint32_t SwDevice::InternalRefs(const Tracked* t) const {
    uint32_t n = 0;
    for (SwTexture* tex : textures_) n += tex && static_cast<const Tracked*>(tex) == t;
    n += stream_ && static_cast<const Tracked*>(stream_) == t;
    n += indices_ && static_cast<const Tracked*>(indices_) == t;
    for (SwSurface* s : {target_, depthTarget_}) {
        if (!s) continue;
        if (s->Owner() ? static_cast<const Tracked*>(s->Owner()) == t : static_cast<const Tracked*>(s) == t) ++n;
    }
    return n;
}

Result SwDevice::Reset(PresentParams* params) {
    Log(Call::Reset);
    Flush();
    if (!params) return D3DERR_INVALIDCALL;
    if (coop_ == Coop::Lost) return D3DERR_DEVICELOST;

    // Everything the application still holds in the DEFAULT pool blocks the reset.
    std::vector<std::string> culprits;
    {
        std::lock_guard<std::mutex> lock(registry_->mutex);
        for (const Tracked* t : registry_->resources) {
            if (t->TrackedPool() == D3DPOOL_DEFAULT && t->TrackedRefs() > InternalRefs(t))
                culprits.push_back(t->Describe());
        }
    }
    for (SwSurface* implicit : {backBuffer_, autoDepth_}) {
        if (!implicit) continue;
        uint32_t own = 1 + (implicit == target_) + (implicit == depthTarget_);
        if (implicit->Refs() > own) {
            char text[200];
            ::platform::Format(text, sizeof text, "%s, %u extra references", implicit->Describe().c_str(),
                               implicit->Refs() - own);
            culprits.push_back(text);
        }
    }
    if (!culprits.empty()) {
        for (const std::string& c : culprits) {
            std::string line = "d3d: Reset refused: still alive: " + c + "\n";
            DebugOutput(line.c_str());
        }
        return D3DERR_INVALIDCALL;
    }

    PresentParams p = *params;
    Result r = ValidateParams(&p);
    if (Failed(r)) return r;
    *params = p;

    KeepPresentedFrame();
    picture_ = 0;       // a new back buffer: its first present is a new picture
    replayed_.clear();  // their stores go, or are the application's to change
    ReleaseBindings();
    SafeRelease(target_);
    SafeRelease(depthTarget_);
    SafeRelease(backBuffer_);
    SafeRelease(autoDepth_);
    params_ = p;
    CreateImplicitSurfaces(params_);
    SetDefaultStates();
    inScene_ = false;
    coop_ = Coop::Ok;
    return S_OK;
}

Result SwDevice::Present(const Rect*, const Rect*, WindowHandle destWindowOverride, const void*) {
    Log(Call::Present);
    // Presented again with raster on after undrawn frames: their last one is drawn now.
    if (IsRasterEnabled() && pending_.empty() && WaitingDrawsFrame())
        Flush();
    else
        FlushFrame();
    if (coop_ != Coop::Ok) return D3DERR_DEVICELOST;
    PixelStore& bb = *backBuffer_->Store();
    if (IsPickRecording()) {
        // The back buffer's record, or that of the picture an untagged draw
        // copied onto it (the renderer draws offscreen, then stretches).
        const PixelStore* from = &bb;
        for (int hops = 0; hops < 4; ++hops) {
            auto it = picks_.find(from);
            if (it == picks_.end()) break;
            const bool tagged =
                std::any_of(it->second.tags.begin(), it->second.tags.end(), [](uint64_t t) { return t != 0; });
            if (tagged || !it->second.copiedFrom) break;
            from = it->second.copiedFrom;
        }
        auto it = picks_.find(from);
        const size_t count = static_cast<size_t>(from->width) * static_cast<size_t>(from->height);
        if (it != picks_.end() && it->second.tags.size() == count) {
            const PickRecord& rec = it->second;
            std::vector<std::vector<uint8_t>> watched(rec.watched.size(), std::vector<uint8_t>(count, 0));
            for (size_t g = 0; g < rec.watched.size(); ++g) {
                const PickWords& when = rec.watched[g];
                if (when.size() != count) continue;  // no draw of the group here
                for (size_t i = 0; i < count; ++i)
                    if (when[i]) watched[g][i] = rec.changed[i] > when[i] ? 2 : 1;
            }
            KeepFrameTags(rec.tags, watched, from->width, from->height);
        }
    }
    picks_.clear();
    // The frame moves to bb.presented by a swap; with nothing drawn since the
    // last present it is there already, and keeps its id: no replay wrote the
    // back buffer (a repeat is not replayed) and no lock handed it out.
    win::Picture picture;
    if (!bb.colourStale) {
        // One change since the last present, made over it: the two frames
        // differ only in the rows it touched.
        const uint64_t version = bb.version.load(std::memory_order_acquire);
        const bool oneChange = bb.presented.size() == bb.colour.size() && version == bb.presentedVersion + 1 &&
                               bb.changedFrom.load(std::memory_order_acquire) == bb.presentedVersion;
        std::swap(bb.colour, bb.presented);
        bb.colourStale = true;
        bb.staleY0 = oneChange ? bb.changedY0 : 0;
        bb.staleY1 = oneChange ? bb.changedY1 : bb.height;
        bb.presentedVersion = version;
        if (oneChange) picture.since = picture_;
        picture.changedY0 = bb.staleY0;
        picture.changedY1 = bb.staleY1;
        picture_ = NextPictureId();
    }
    picture.id = picture_;
    backBufferPresented_ = true;
    lastStats_ = stats_;
    stats_ = FrameStats{};
    if (PresentCallback cb = CurrentPresentCallback()) {
        WindowHandle window = destWindowOverride     ? destWindowOverride
                              : params_.deviceWindow ? params_.deviceWindow
                                                     : focus_;
        // A window's presents are paced like the display's (a compositing desktop
        // does that too); full screen waits unless the interval is IMMEDIATE.
        uint32_t interval = params_.fullScreenPresentationInterval;
        bool vsync =
            params_.windowed || interval == D3DPRESENT_INTERVAL_ONE || interval == D3DPRESENT_INTERVAL_DEFAULT;
        cb(window, bb.presented.data(), bb.width, bb.height, bb.width * 4, vsync, picture);
    }
    return S_OK;
}

Result SwDevice::BeginScene() {
    Log(Call::BeginScene);
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}

Result SwDevice::EndScene() {
    Log(Call::EndScene);
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    FlushFrame();
    return S_OK;
}

// ---- diagnostics ----

Image SwDevice::ReadSurface(Surface* surface) {
    Image image;
    auto* s = dynamic_cast<SwSurface*>(surface);
    if (!s || s->Store()->IsDepth()) return image;
    Flush();
    PixelStore& store = *s->Store();
    store.RefreshColour();
    image.width = store.width;
    image.height = store.height;
    image.pixels.resize(static_cast<size_t>(store.width) * static_cast<size_t>(store.height));
    ReadWhole(store, image.pixels.data());
    return image;
}

Image SwDevice::LastPresented() {
    if (!backBufferPresented_) return lastPresented_;
    const PixelStore& bb = *backBuffer_->Store();
    Image image;
    image.width = bb.width;
    image.height = bb.height;
    image.pixels.assign(bb.presented.begin(), bb.presented.end());
    return image;
}

void SwDevice::KeepPresentedFrame() {
    if (!backBufferPresented_ || !backBuffer_) return;
    PixelStore& bb = *backBuffer_->Store();
    lastPresented_.width = bb.width;
    lastPresented_.height = bb.height;
    bb.RefreshColour();
    lastPresented_.pixels.assign(bb.presented.begin(), bb.presented.end());
    bb.presented = ColourWords();
    backBufferPresented_ = false;
}

}  // namespace platform::d3d::sw
