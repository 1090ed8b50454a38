// Device contract: adapter, defaults, references, locks, Reset and loss.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "DeviceFixture.h"
#include "platform/d3d/sw/Store.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Pages.h"
#include "platform/win/Headless.h"
#include "platform/win/Pacing.h"
#include "platform/win/Window.h"

namespace d3dtest {
namespace {

// ---- adapter and presentation ----

class AdapterTest : public ::testing::Test {
protected:
    // Adapter description and present callback are set through free functions and outlast a
    // device, so they are put back even when a failed ASSERT leaves a test early.
    void TearDown() override {
        SetAdapterInfo(HeadlessAdapterInfo());
        SetPresentCallback(nullptr);
    }
};

TEST_F(AdapterTest, HeadlessModesListDesktopAndStandardSizesInBothFormats) {
    SetAdapterInfo(HeadlessAdapterInfo(1280, 1024));
    Ptr<Direct3D> d3d(Direct3DCreate8(0));
    DisplayMode desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), platform::S_OK);
    EXPECT_EQ(desktop.width, 1280u);
    EXPECT_EQ(desktop.height, 1024u);
    EXPECT_EQ(desktop.format, D3DFMT_X8R8G8B8);
    std::vector<std::string> modes;
    for (uint32_t i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
        DisplayMode m;
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), platform::S_OK);
        modes.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) +
                        (m.format == D3DFMT_X8R8G8B8 ? "/32"
                         : m.format == D3DFMT_R5G6B5 ? "/16"
                                                     : "/?"));
    }
    // Four sizes in two formats give eight modes, 32-bit before 16-bit, with the desktop size
    // last. Valid indexes are therefore 0 to 7, and index 8 below is the first one refused.
    EXPECT_EQ(modes, (std::vector<std::string>{"640x480/32", "640x480/16", "800x600/32", "800x600/16", "1024x768/32",
                                               "1024x768/16", "1280x1024/32", "1280x1024/16"}));
    DisplayMode none;
    EXPECT_EQ(d3d->EnumAdapterModes(0, 8, &none), D3DERR_INVALIDCALL);
}

// A window's presents are paced like the display's; full screen unless the interval is IMMEDIATE.
TEST_F(AdapterTest, FullScreenNeedsAListedModeAndPresentsWithVsyncUnlessImmediate) {
    // One set of presentation parameters with the expected result of creation; vsync matters only
    // where creation succeeds.
    struct Case {
        bool windowed;
        uint32_t w, h;
        Format format;
        uint32_t interval;
        Result created;
        bool vsync;
    };
    // The windowed case passes with 300x200, a size in no mode list. Of the refused full-screen
    // cases, 1280x720 is not a listed size, while 800x600 is listed but not in A8R8G8B8.
    const Case cases[] = {
        {true, 300, 200, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_DEFAULT, platform::S_OK, true},
        {false, 800, 600, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_ONE, platform::S_OK, true},
        {false, 1024, 768, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE, platform::S_OK, false},
        {false, 1280, 720, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_ONE, D3DERR_INVALIDCALL, false},
        {false, 800, 600, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_ONE, D3DERR_INVALIDCALL, false},
    };
    // An invented handle: the test only compares it with the one the callback receives.
    auto* window = reinterpret_cast<WindowHandle>(uintptr_t(0x1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.windowed ? " windowed" : " full"));
        DebugCapture debug;
        Ptr<Direct3D> d3d(Direct3DCreate8(D3D_SDK_VERSION));
        PresentParams pp;
        pp.windowed = c.windowed;
        pp.backBufferWidth = c.w;
        pp.backBufferHeight = c.h;
        pp.backBufferFormat = c.format;
        pp.fullScreenPresentationInterval = c.interval;
        pp.deviceWindow = window;
        Ptr<Device> dev;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.Out()), c.created);
        // A refused creation leaves the pointer null, so there is nothing to present; the debug
        // output must give the reason instead.
        if (!dev) {
            EXPECT_NE(debug.Text().find("presentation parameters refused"), std::string::npos);
            continue;
        }
        int calls = 0;
        // Starts as the opposite of the expected value, so a callback that does not run cannot
        // pass the check.
        bool vsync = !c.vsync;
        WindowHandle seen = nullptr;
        SetPresentCallback([&](WindowHandle w, const uint32_t* argb, int width, int height, int pitch, bool v,
                               const platform::win::Picture&) {
            ++calls;
            vsync = v;
            seen = w;
            EXPECT_EQ(width, int(c.w));
            EXPECT_EQ(height, int(c.h));
            EXPECT_EQ(pitch, width * 4);
            // Green 0x82 is 32 in six bits and widens to 32 * 4 + 32 / 16 = 130, which is 0x82
            // again. Blue 0x84 is 16 in five bits and widens to 16 * 8 + 16 / 4 = 132. The same
            // value therefore holds for the 16-bit case, with alpha read as opaque.
            EXPECT_EQ(argb[0], 0xFFFF8284u);
        });
        // Alpha 0: the back buffer has none. The colour is one a 16-bit format keeps exactly.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF8284, 1.0f, 0);
        ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(vsync, c.vsync);
        EXPECT_EQ(seen, window);
        Image last = dev->LastPresented();
        ASSERT_EQ(last.width, int(c.w));
        EXPECT_EQ(last.At(int(c.w) - 1, int(c.h) - 1), 0xFFFF8284u);
        // The callback refers to locals of this pass, so it must be gone before they are.
        SetPresentCallback(nullptr);
    }
}

// The whole present path of the running program: the device hands its frame
// to the window layer, which paces presents with vertical sync to the
// display's refresh (50 Hz here) on the layer's clock.
TEST_F(AdapterTest, PresentsOfAVsyncDeviceAreOneRefreshApart) {
    namespace win = platform::win;
    // At 50 Hz a refresh lasts 20 ms. The first present does not wait, and each later one ends a
    // refresh after the one before, which gives 0, 20, 40. An immediate interval leaves the clock
    // at 0 throughout.
    struct Case {
        const char* name;
        bool windowed;
        uint32_t interval;
        std::vector<int64_t> ms;  // the clock after each present
    } cases[] = {
        {"windowed", true, D3DPRESENT_INTERVAL_DEFAULT, {0, 20, 40}},
        {"full screen, interval one", false, D3DPRESENT_INTERVAL_ONE, {0, 20, 40}},
        {"full screen, immediate", false, D3DPRESENT_INTERVAL_IMMEDIATE, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets up backend, class, window and pacing anew, so nothing of the pacing of
        // the case before may carry over into its times.
        win::ResetForTests();
        auto backend = std::make_unique<win::HeadlessBackend>();
        backend->SetRefreshRate(50);
        win::SetBackend(std::move(backend));
        win::WindowClass cls;
        cls.name = "PacedDevice";
        cls.proc = [](WindowHandle w, uint32_t m, win::WParam wp, win::LParam lp) {
            return win::DefWindowProc(w, m, wp, lp);
        };
        win::RegisterClass(cls);
        WindowHandle window = win::CreateWindowEx(0, "PacedDevice", "Paced", win::WS_POPUP, 0, 0, 800, 600, nullptr);
        ASSERT_NE(window, nullptr);
        SetAdapterInfo(HeadlessAdapterInfo(800, 600));
        // Joins the two layers: the device's vsync decision goes unchanged to the window layer,
        // which does the waiting.
        SetPresentCallback([](WindowHandle w, const uint32_t* argb, int width, int height, int pitch, bool vsync,
                              const win::Picture& picture) {
            win::PresentPixels(w, argb, width, height, pitch, vsync, picture);
        });
        // Waits move this clock instead of taking real time, so the recorded times are exact. It
        // is declared before the device and so outlives it.
        platform::ScopedFakeClock clock;
        win::SetPresentPacing(true);

        Ptr<Direct3D> d3d(Direct3DCreate8(D3D_SDK_VERSION));
        PresentParams pp;
        pp.windowed = c.windowed;
        pp.backBufferWidth = 800;
        pp.backBufferHeight = 600;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.fullScreenPresentationInterval = c.interval;
        pp.deviceWindow = window;
        Ptr<Device> dev;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &pp, dev.Out()), platform::S_OK);
        std::vector<int64_t> ms;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
            // Read after Present returns, so the wait is included; nanoseconds are cut down to
            // milliseconds.
            ms.push_back(clock->Now() / 1000000);
        }
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(win::LastPresented().width, 800);
    }
    // Puts away the last case's window and backend, so that later tests do not meet them.
    win::ResetForTests();
    win::SetBackend(nullptr);
}

// ---- defaults and Reset ----

using DeviceState = DeviceTest;

// Compares the full list of defaults twice, on a new device and after a Reset that follows changed
// states.
TEST_F(DeviceState, DefaultsFollowDirect3D8AndResetRestoresThem) {
    // An ASSERT that fails in here returns from the lambda only; the test itself goes on.
    auto expectDefaults = [&] {
        uint32_t v;
        struct RS {
            RenderState s;
            uint32_t v;
        };
        for (RS rs :
             {RS{D3DRS_LIGHTING, 1}, RS{D3DRS_CULLMODE, D3DCULL_CCW}, RS{D3DRS_ZENABLE, D3DZB_TRUE},
              RS{D3DRS_ZWRITEENABLE, 1}, RS{D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, RS{D3DRS_ALPHABLENDENABLE, 0},
              RS{D3DRS_ALPHATESTENABLE, 0}, RS{D3DRS_SRCBLEND, D3DBLEND_ONE}, RS{D3DRS_DESTBLEND, D3DBLEND_ZERO}}) {
            ASSERT_EQ(dev()->GetRenderState(rs.s, &v), platform::S_OK);
            EXPECT_EQ(v, rs.v) << "render state " << rs.s;
        }
        // Of the eight stages only stage 0 is active by default: it modulates colour and takes
        // alpha from the texture alone. The others are disabled, but their arguments, addressing
        // and filters must still have the same defaults.
        for (uint32_t s = 0; s < 8; ++s) {
            struct TS {
                TextureStageState t;
                uint32_t v;
            };
            for (TS ts : {TS{D3DTSS_COLOROP, s == 0 ? uint32_t(D3DTOP_MODULATE) : uint32_t(D3DTOP_DISABLE)},
                          TS{D3DTSS_COLORARG1, D3DTA_TEXTURE}, TS{D3DTSS_COLORARG2, D3DTA_CURRENT},
                          TS{D3DTSS_ALPHAOP, s == 0 ? uint32_t(D3DTOP_SELECTARG1) : uint32_t(D3DTOP_DISABLE)},
                          TS{D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, TS{D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
                          TS{D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, TS{D3DTSS_MAGFILTER, D3DTEXF_POINT},
                          TS{D3DTSS_MINFILTER, D3DTEXF_POINT}}) {
                ASSERT_EQ(dev()->GetTextureStageState(s, ts.t, &v), platform::S_OK);
                EXPECT_EQ(v, ts.v) << "stage " << s << " state " << ts.t;
            }
        }
    };
    expectDefaults();
    RendererStates();
    // RendererStates touches stages 0 and 1 only, so a higher stage is changed too, to show that
    // Reset reaches beyond them.
    dev()->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
    ASSERT_EQ(dev()->Reset(&params_), platform::S_OK);
    expectDefaults();
}

// The process-wide default serves every device whose own count is 0, made
// before or after it changes; a count set on the device wins. Test programs
// set the default to one band, and put it back here.
TEST_F(DeviceState, ADeviceWithoutItsOwnBandCountTakesTheDefault) {
    EXPECT_EQ(dev()->GetBandCount(), 1);
    SetDefaultBandCount(3);
    EXPECT_EQ(dev()->GetBandCount(), 3);
    dev()->SetBandCount(2);
    EXPECT_EQ(dev()->GetBandCount(), 2);
    // The device's own count of 2 still hides this default. Setting that count to 0 exposes it,
    // and 20 comes back as 8, the upper limit.
    SetDefaultBandCount(20);
    dev()->SetBandCount(0);
    EXPECT_EQ(dev()->GetBandCount(), 8);
    // A default of 0 as well leaves the count to be derived from the processor affinity.
    SetDefaultBandCount(0);
    // One band per core the process may use: two of them here, whatever the machine has.
    cpu_set_t saved, two;
    // The old mask is kept for two uses: choosing cores the process may really run on, and undoing
    // the change afterwards.
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    CPU_ZERO(&two);
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < 2; ++core) {
        if (!CPU_ISSET(core, &saved)) continue;
        CPU_SET(core, &two);
        ++taken;
    }
    // Process id 0 means the calling thread. The device already exists at this point, so the
    // expected count can only come out right if the affinity is looked up when the count is asked
    // for.
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    // With a single permitted core the loop finds only that one, and the expected count is 1.
    EXPECT_EQ(dev()->GetBandCount(), std::min(2, CPU_COUNT(&saved)));
    // The mask is restored before the default goes back to one band, so later tests run on all
    // their former cores.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    SetDefaultBandCount(1);
    EXPECT_EQ(dev()->GetBandCount(), 1);
}

// Follows one back buffer reference through a refused Reset, a change to another target and the
// return, checking the viewport after each change of target.
TEST_F(DeviceState, GetRenderTargetAddsReferenceAndSetRenderTargetResetsViewport) {
    Ptr<Surface> back;
    ASSERT_EQ(dev()->GetRenderTarget(back.Out()), platform::S_OK);
    {
        // One reference held here: Reset refuses while it lives.
        DebugCapture debug;
        EXPECT_EQ(dev()->Reset(&params_), D3DERR_INVALIDCALL);
        EXPECT_NE(debug.Text().find("implicit back buffer"), std::string::npos) << debug.Text();
    }
    Target t = MakeTarget(40, 30);
    Viewport vp;
    ASSERT_EQ(dev()->GetViewport(&vp), platform::S_OK);
    EXPECT_EQ(vp.width, 40u);
    EXPECT_EQ(vp.height, 30u);
    // A small, shifted viewport makes the next check meaningful: returning to the back buffer must
    // move x from 5 to 0 and widen it to the full 128, not keep what was set.
    Viewport small{5, 5, 10, 10, 0.0f, 1.0f};
    ASSERT_EQ(dev()->SetViewport(&small), platform::S_OK);
    ASSERT_EQ(dev()->SetRenderTarget(back.get(), nullptr), platform::S_OK);
    ASSERT_EQ(dev()->GetViewport(&vp), platform::S_OK);
    EXPECT_EQ(vp.x, 0u);
    EXPECT_EQ(vp.width, 128u);
    EXPECT_EQ(vp.height, 128u);
    Ptr<Surface> depth;
    EXPECT_EQ(dev()->GetDepthStencilSurface(depth.Out()), D3DERR_NOTFOUND);  // the target was set without one
}

// Locks textures and a vertex buffer repeatedly, checking addresses, pitch and the refusal of
// ranges that run past the end.
TEST_F(DeviceState, LockPitchIsWidthTimesFourAndDiscardKeepsMemory) {
    for (Format f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        Ptr<Texture> t;
        ASSERT_EQ(dev()->CreateTexture(37, 5, 1, 0, f, D3DPOOL_MANAGED, t.Out()), platform::S_OK);
        LockedRect lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), platform::S_OK);
        // The pitch is 148 bytes even for R5G6B5, so a lock hands out four bytes per texel
        // whatever the format. Code that fills a texture must write 32-bit pixels.
        EXPECT_EQ(lr.pitch, 37 * 4);
        void* first = lr.bits;
        t->UnlockRect(0);
        Rect r{3, 2, 10, 4};
        ASSERT_EQ(t->LockRect(0, &lr, &r, D3DLOCK_DISCARD), platform::S_OK);
        EXPECT_EQ(lr.pitch, 37 * 4);
        // The rectangle starts at column 3, row 2, so its bits lie 2 * 148 + 3 * 4 = 308 bytes
        // after the first texel. Matching the earlier address also shows that the discard gave no
        // new memory.
        EXPECT_EQ(lr.bits, static_cast<uint8_t*>(first) + 2 * 37 * 4 + 3 * 4);
        t->UnlockRect(0);
        // The right edge 38 is one past the width of 37; the lock is refused, not clipped.
        Rect outside{30, 0, 38, 1};
        EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    }
    Ptr<VertexBuffer> vb;
    ASSERT_EQ(dev()->CreateVertexBuffer(4096, D3DUSAGE_DYNAMIC, kQuadFvf, D3DPOOL_DEFAULT, vb.Out()), platform::S_OK);
    uint8_t *a = nullptr, *b = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &a, D3DLOCK_DISCARD), platform::S_OK);
    vb->Unlock();
    ASSERT_EQ(vb->Lock(0, 0, &b, D3DLOCK_DISCARD), platform::S_OK);
    vb->Unlock();
    EXPECT_EQ(a, b);
    // 4000 + 200 = 4200 bytes, past the end of the 4096-byte buffer.
    EXPECT_EQ(vb->Lock(4000, 200, &a, 0), D3DERR_INVALIDCALL);
}

// Stores the same value once through a lock and once through a clear, and expects both ways to
// convert it alike.
TEST_F(DeviceState, SurfacesWithoutAlphaStoreOpaqueAndSixteenBitFormatsQuantize) {
    struct Case {
        Format format;
        uint32_t written, read;
    };
    // In R5G6B5, green 0x80 is 32 in six bits and reads back as 0x82, while blue 0x01 falls to 0.
    // In A1R5G5B5, alpha 0x7F becomes 0 and 0x80 becomes 0xFF; blue 0x20 is 4 in five bits and
    // widens to 32 + 1 = 0x21.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x12345678, 0x12345678}, {D3DFMT_X8R8G8B8, 0x12345678, 0xFF345678},
        {D3DFMT_R5G6B5, 0x00FF8001, 0xFFFF8200},   {D3DFMT_A1R5G5B5, 0x7F10FF20, 0x0010FF21},
        {D3DFMT_A1R5G5B5, 0x80000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Written through a lock ...
        Ptr<Texture> tex;
        ASSERT_EQ(dev()->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, tex.Out()), platform::S_OK);
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), platform::S_OK);
        static_cast<uint32_t*>(lr.bits)[0] = c.written;
        tex->UnlockRect(0);
        Ptr<Surface> s;
        ASSERT_EQ(tex->GetSurfaceLevel(0, s.Out()), platform::S_OK);
        // Only the first texel was written, so only that one may be compared.
        EXPECT_EQ(Read(s.get()).At(0, 0), c.read);
        // ... and by a clear of a render target.
        Target t;
        ASSERT_EQ(dev()->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, t.texture.Out()),
                  platform::S_OK);
        t.texture->GetSurfaceLevel(0, t.surface.Out());
        ASSERT_EQ(dev()->SetRenderTarget(t.surface.get(), nullptr), platform::S_OK);
        ASSERT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, c.written, 1.0f, 0), platform::S_OK);
        EXPECT_EQ(ReadTarget(t).At(3, 3), c.read);
        // Makes the back buffer current again before this pass releases its own target.
        Ptr<Surface> back;
        dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out());
        dev()->SetRenderTarget(back.get(), nullptr);
    }
}

TEST_F(DeviceState, PrivateDataIsKeptPerIdAndReportsSize) {
    const platform::Guid id1{0x78500EC4, 0x37D2, 0x4B70, {0xB7, 0x8F, 0xAE, 0x4D, 0x62, 0x0B, 0xAC, 0x38}};
    // Differs from id1 in the last byte only, so a lookup that compares less than the whole id
    // would fail below.
    const platform::Guid id2{0x78500EC4, 0x37D2, 0x4B70, {0xB7, 0x8F, 0xAE, 0x4D, 0x62, 0x0B, 0xAC, 0x39}};
    Ptr<Texture> t;
    ASSERT_EQ(dev()->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out()), platform::S_OK);
    uint32_t hash = 0x4DA0ADB7, out = 0, size = 4;
    EXPECT_EQ(t->GetPrivateData(id1, &out, &size), D3DERR_NOTFOUND);
    ASSERT_EQ(t->SetPrivateData(id1, &hash, 4, 0), platform::S_OK);
    EXPECT_EQ(t->GetPrivateData(id2, &out, &size), D3DERR_NOTFOUND);
    uint16_t small = 0;
    // The size goes in as the room available and comes out as the room needed. Two bytes are too
    // few for the stored four, so the call reports 4, which then serves as the right size for the
    // full read.
    size = 2;
    EXPECT_EQ(t->GetPrivateData(id1, &small, &size), D3DERR_MOREDATA);
    EXPECT_EQ(size, 4u);
    ASSERT_EQ(t->GetPrivateData(id1, &out, &size), platform::S_OK);
    EXPECT_EQ(out, hash);
}

TEST_F(DeviceState, QueryInterfaceAnswersTextureAndRefusesOthers) {
    Ptr<Texture> t;
    ASSERT_EQ(dev()->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out()), platform::S_OK);
    void* out = nullptr;
    // A successful query adds a reference that the caller must release, hence the Release below
    // that leaves one.
    ASSERT_EQ(t->QueryInterface(IID_Texture, &out), platform::S_OK);
    EXPECT_EQ(out, t.get());
    EXPECT_EQ(t->Release(), 1u);  // the query's reference
    EXPECT_EQ(t->QueryInterface(IID_VertexBuffer, &out), platform::E_NOINTERFACE);
    // A refused query also clears the pointer, which still held the texture from the query before.
    EXPECT_EQ(out, nullptr);

    // A level surface keeps its texture alive.
    Surface* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), platform::S_OK);
    Texture* raw = t.get();
    // Taken before the texture has an id: asking for one adds a live entry, and asking again
    // returns the same id without adding another.
    const size_t liveBefore = platform::HandleTable::LiveCount();
    int32_t id = platform::HandleTable::IdOf(raw);
    EXPECT_GT(id, 0);
    EXPECT_EQ(platform::HandleTable::Lookup(id), raw);
    EXPECT_EQ(platform::HandleTable::LiveCount(), liveBefore + 1);
    EXPECT_EQ(platform::HandleTable::IdOf(raw), id);
    EXPECT_EQ(platform::HandleTable::LiveCount(), liveBefore + 1) << "an id is given once";
    // The extra reference lets the count be read after the owner is gone. Owner and surface make
    // two, this makes three; t.Reset leaves two, and the Release below leaves one.
    raw->AddRef();
    t.Reset();
    EXPECT_EQ(raw->Release(), 1u);  // only the surface's reference is left
    EXPECT_EQ(platform::HandleTable::Lookup(id), raw);
    // Drops the last reference and with it the texture. From here raw must not be used, so the
    // checks go through the id.
    level->Release();
    EXPECT_EQ(platform::HandleTable::Lookup(id), nullptr);
    EXPECT_EQ(platform::HandleTable::LiveCount(), liveBefore) << "a gone object's id is not counted";
}

// Releases the blocking buffers one at a time and reads the debug output after each refusal to see
// which ones still count.
TEST_F(DeviceState, ResetRefusesWhileDefaultPoolResourcesLiveAndManagedTexturesKeepTheirPixels) {
    // Red follows x and blue follows y in steps of 8, at most 31 * 8 = 248, so every pixel differs
    // and a shifted or swapped row would show.
    Image pattern =
        MakeImage(32, 32, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8); });
    Ptr<Texture> managed = MakeTexture(pattern);
    Ptr<VertexBuffer> quads;
    ASSERT_EQ(dev()->CreateVertexBuffer(3145728, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_DEFAULT,
                                        quads.Out()),
              platform::S_OK);
    Ptr<IndexBuffer> indices;
    ASSERT_EQ(dev()->CreateIndexBuffer(393216, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, indices.Out()),
              platform::S_OK);
    // All three are bound so that the test can tell a caller's reference, which blocks a reset,
    // from a mere binding, which does not.
    dev()->SetIndices(indices.get(), 0);
    dev()->SetStreamSource(0, quads.get(), sizeof(QuadVertex));
    dev()->SetTexture(0, managed.get());
    {
        DebugCapture debug;
        EXPECT_EQ(dev()->Reset(&params_), D3DERR_INVALIDCALL);
        EXPECT_NE(debug.Text().find("vertex buffer of 3145728 bytes"), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find("index buffer of 393216 bytes"), std::string::npos) << debug.Text();
        EXPECT_EQ(debug.Text().find("texture"), std::string::npos) << "managed textures do not block a reset";
    }
    indices.Reset();  // still bound: the binding alone does not count
    {
        DebugCapture debug;
        EXPECT_EQ(dev()->Reset(&params_), D3DERR_INVALIDCALL);
        EXPECT_EQ(debug.Text().find("index buffer"), std::string::npos) << debug.Text();
        EXPECT_NE(debug.Text().find("vertex buffer"), std::string::npos);
    }
    quads.Reset();
    ASSERT_EQ(dev()->Reset(&params_), platform::S_OK);
    // Expected to stay null, so there is no reference to release.
    Texture* bound = nullptr;
    dev()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr) << "a reset unbinds";

    Ptr<Surface> s;
    managed->GetSurfaceLevel(0, s.Out());
    EXPECT_EQ(Read(s.get()).pixels, pattern.pixels);
}

// Walks the device through its states: lost, then restorable, then working again. Reset fails
// while the device is lost and succeeds only once it reports DEVICENOTRESET.
TEST_F(DeviceState, LossIsSimulatedAndResetRecovers) {
    EXPECT_EQ(dev()->TestCooperativeLevel(), platform::S_OK);
    dev()->SimulateLoss();
    EXPECT_EQ(dev()->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dev()->Reset(&params_), D3DERR_DEVICELOST);
    EXPECT_EQ(dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), platform::S_OK);  // dropped
    dev()->SimulateRestorable();
    EXPECT_EQ(dev()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(dev()->Reset(&params_), platform::S_OK);
    EXPECT_EQ(dev()->TestCooperativeLevel(), platform::S_OK);
    EXPECT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    // The dropped clear was white, while the frame presented after the reset is opaque black.
    EXPECT_EQ(dev()->LastPresented().At(0, 0), 0xFF000000u) << "the clear while lost was dropped";
}

// Feeds unknown blend, operation and argument values to the device and checks the pixel drawn, the
// number of log lines and the value stored.
TEST_F(DeviceState, InvalidDataValuesAreLoggedOnceAndActAsDocumented) {
    DebugCapture debug;
    // A white texel-aligned quad over a cleared grey target, through each broken state.
    Image white = MakeImage(8, 8, [](int, int) { return 0x80FFFFFFu; });
    Ptr<Texture> tex = MakeTexture(white);
    // Becomes the current target, so the clears and draws below land here and not on the back
    // buffer.
    Target t = MakeTarget(8, 8);
    RendererStates();
    dev()->SetTexture(0, tex.get());
    struct Case {
        const char* what;
        std::function<void()> apply;
        uint32_t expected;
    };
    // The order matters, as each case starts from the states left by the one before: "op" first
    // puts valid blend factors back, and "arg" restores the stage program but relies on the
    // factors set by "op". Alpha 0x20 is texture times diffuse, 128 * 64 / 255 = 32; the white
    // texture leaves the diffuse colour 0x102030 unchanged.
    const Case cases[] = {
        // Source factor 99 blends as ONE, destination 0 as ZERO: a copy of texture * diffuse.
        {"blend",
         [&] {
             ApplyBlend({"", 99, 0});
         },
         0x20102030},
        // Colour op 0 disables stage 0: the diffuse colour (and alpha) alone.
        {"op",
         [&] {
             ApplyBlend({"", D3DBLEND_ONE, D3DBLEND_ZERO});
             dev()->SetTextureStageState(0, D3DTSS_COLOROP, 0);
         },
         0x40102030},
        // Argument 9 reads CURRENT (the diffuse colour at stage 0): texture alpha * diffuse alpha, diffuse colour.
        {"arg",
         [&] {
             StandardProgram();
             dev()->SetTextureStageState(0, D3DTSS_COLORARG1, 9);
             dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         },
         0x20102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        // Each value is set three times and drawn with twice, which gives a repeated log line
        // every chance to appear before the counts below.
        for (int twice = 0; twice < 2; ++twice) {
            // The grey background would show in the result if the destination factor let any of it
            // through.
            dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
            Quad q = AlignedQuad(0, 0, 8, 8);
            for (uint32_t& col : q.colours) col = 0x40102030;
            DrawQuad(q);
            EXPECT_EQ(ReadTarget(t).At(3, 3), c.expected);
            c.apply();  // the same values again: no second log line
        }
    }
    EXPECT_EQ(debug.Count("SRCBLEND value 99"), 1) << debug.Text();
    EXPECT_EQ(debug.Count("DESTBLEND value 0"), 1);
    EXPECT_EQ(debug.Count("COLOROP value 0"), 1);
    EXPECT_EQ(debug.Count("texture argument value 9"), 1);
    uint32_t stored = 0;
    dev()->SetRenderState(D3DRS_SRCBLEND, 99);
    dev()->GetRenderState(D3DRS_SRCBLEND, &stored);
    EXPECT_EQ(stored, 99u) << "an invalid value is stored as given";
}

// Draws two quads of known size and compares the running statistics, those of the finished frame
// and the call log.
TEST_F(DeviceState, CallLogAndStatsCountWhatTheDeviceReceived) {
    CallLog log;
    dev()->SetCallLog(&log);
    RendererStates();
    dev()->BeginScene();
    DrawQuad(AlignedQuad(0, 0, 10, 10));
    DrawQuad(AlignedQuad(20, 0, 5, 5));
    dev()->EndScene();
    FrameStats now = dev()->GetStats();
    // Each quad is one draw of two triangles, and the pixels are 10 * 10 + 5 * 5 = 125.
    EXPECT_EQ(now.drawCalls, 2u);
    EXPECT_EQ(now.primitives, 4u);
    EXPECT_EQ(now.pixels, 125u);
    dev()->Present(nullptr, nullptr, nullptr, nullptr);
    // Present closes the frame: its totals move to the last-frame statistics and the running ones
    // start again at zero.
    EXPECT_EQ(dev()->GetLastFrameStats().pixels, 125u);
    EXPECT_EQ(dev()->GetStats().drawCalls, 0u);
    // The log is a local of this test while the device lives until TearDown, so it must be
    // detached before the test returns.
    dev()->SetCallLog(nullptr);
    EXPECT_EQ(log.Count(Call::DrawPrimitive), 2u);
    EXPECT_EQ(log.Count(Call::Present), 1u);
    ASSERT_FALSE(log.entries.empty());
    // The statistics were read after Present, so those reads add no entries to the log.
    EXPECT_EQ(log.entries.back().call, Call::Present);
    EXPECT_STREQ(CallName(log.entries.front().call), "SetRenderState");
}

// Textures may be made, filled and released on a loading thread while frames render.
TEST_F(DeviceState, ManagedTexturesFromAnotherThreadWhileRendering) {
    // A loader thread makes, fills, checks and releases textures while this thread draws one made
    // beforehand. The threads share the device and the atomics, and results are judged only after
    // the join.
    RendererStates();
    ApplyBlend({"", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
    // x ^ y is at most 63, and 63 * 3 = 189 fits a byte, so no channel spills into the next. Alpha
    // is 0xFF, so blending replaces the background.
    Image img = MakeImage(64, 64, [](int x, int y) { return 0xFF000000u | uint32_t(x ^ y) * 0x010203u; });
    Ptr<Texture> shown = MakeTexture(img);
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::atomic<bool> failed{false};
    std::atomic<int> wrong{0};  // textures that did not read back what was written
    std::thread loader([&] {
        // Runs until the frames are done and at least 50 textures are made, so quick rendering
        // cannot cut the test short.
        while (!stop.load() || made.load() < 50) {
            Texture* t = nullptr;
            if (dev()->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != platform::S_OK) {
                failed = true;
                break;
            }
            LockedRect lr;
            t->LockRect(0, &lr, nullptr, 0);
            for (int i = 0; i < 64 * 32; ++i) static_cast<uint32_t*>(lr.bits)[i] = 0xFF00FF00u + uint32_t(i);
            t->UnlockRect(0);
            // Only this thread changes the counter, so each texture gets its own number and data
            // left from an earlier one would be noticed.
            const uint32_t hash = uint32_t(made.load());
            t->SetPrivateData(platform::IID_Unknown, &hash, 4, 0);
            // Read back while the main thread renders.
            t->LockRect(0, &lr, nullptr, 0);
            const auto* words = static_cast<const uint32_t*>(lr.bits);
            const bool pixelsKept = words[0] == 0xFF00FF00u && words[64 * 32 - 1] == 0xFF00FF00u + 64 * 32 - 1;
            t->UnlockRect(0);
            uint32_t stored = 0, size = sizeof stored;
            const bool dataKept = t->GetPrivateData(platform::IID_Unknown, &stored, &size) == platform::S_OK &&
                                  stored == hash;
            if (!pixelsKept || !dataKept) ++wrong;
            t->Release();
            ++made;
        }
    });
    for (int frame = 0; frame < 30; ++frame) {
        dev()->BeginScene();
        dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        dev()->SetTexture(0, shown.get());
        // The quad moves one pixel a frame; at frame 29 it ends at 29 + 64 = 93, still inside the
        // 128-pixel back buffer.
        DrawQuad(AlignedQuad(frame, frame, 64, 64));
        dev()->EndScene();
        dev()->Present(nullptr, nullptr, nullptr, nullptr);
    }
    stop = true;
    // The loader uses the device and these locals, so it must have ended before they are checked
    // or destroyed.
    loader.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(wrong.load(), 0);
    // The last quad starts at (29, 29), so screen pixel (34, 36) shows texel (5, 7). As 5 ^ 7 is
    // 2, that is 0xFF020406.
    EXPECT_EQ(dev()->LastPresented().At(29 + 5, 29 + 7), img.At(5, 7));
}

}  // namespace
}  // namespace d3dtest

// A large store's pages made resident ahead of a write: those asked for and
// no others, their words still zero.
TEST(StoreMemory, PagesMadeResidentAheadAreTheOnesAskedFor) {
    const size_t page = platform::PageSize();
    const size_t bytes = 64 * page;
    void* memory = platform::d3d::sw::AllocateStoreMemory(bytes);
    ASSERT_NE(memory, nullptr);
    auto* base = static_cast<uint8_t*>(memory);
    // The baseline for the counts below: no page of the new block is resident before anything
    // touches it.
    EXPECT_EQ(platform::ResidentPagesIn(base, bytes), 0u);
    // The range starts 8 bytes into page 3 and ends 8 bytes before the end of page 7. It covers
    // the two outer pages only in part, yet they must be made resident too, which makes five.
    if (!platform::MakeResident(base + 3 * page + 8, 5 * page - 16)) {
        // GTEST_SKIP returns from the test, so the memory has to be freed first.
        platform::d3d::sw::FreeStoreMemory(memory, bytes);
        GTEST_SKIP() << "the system makes no pages resident ahead";
    }
    EXPECT_EQ(platform::ResidentPagesIn(base, bytes), 5u);
    // The same count over pages 3 to 7 alone shows that the five resident pages are exactly these.
    EXPECT_EQ(platform::ResidentPagesIn(base + 3 * page, 5 * page), 5u);
    // Reads every byte, which can itself bring pages in, so it has to follow the residency counts.
    EXPECT_TRUE(std::all_of(base, base + bytes, [](uint8_t b) { return b == 0; }));
    platform::d3d::sw::FreeStoreMemory(memory, bytes);
}
