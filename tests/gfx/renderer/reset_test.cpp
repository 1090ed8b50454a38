// Device resets: window placement for each mode, recovery from a lost device
// and a refused reset. (Alt+Enter through the application: tests/app.)
#include "tests/common/RendererFixture.h"
#include "gfx/GfxHost.h"
#include "platform/sys/Clock.h"

namespace gfxtest {
namespace {

// A host that counts the resets the renderer reports to it, installed while it lives.
class CountingHost : public IGfxHost {
public:
    // The destructor installs null rather than whatever host was set before, so two of these
    // cannot be nested: the inner one's end would silence the outer one.
    CountingHost() { SetGfxHost(this); }
    ~CountingHost() { SetGfxHost(nullptr); }
    // A copy's destructor would clear the host while the original still counts.
    CountingHost(const CountingHost&) = delete;
    CountingHost& operator=(const CountingHost&) = delete;
    void AdjustViewSize(float*, float*, float*, float*) override {}
    void AdjustViewScale(float*, float*, float*, float*) override {}
    void OnDeviceReset() override { ++resets; }
    bool SetErrorText(const char*) override { return false; }
    int resets = 0;
};

class ResetTest : public RendererTest {};

TEST_F(ResetTest, AWindowedResetCentresTheWindowThenMovesItToTheApplicationsRectangle) {
    // The set-up steps are spelled out so that the call record can be cleared between attaching
    // the window and Init; the lists below then hold just the calls Init makes.
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    AttachWindow(gfx);
    win::Headless()->ClearCalls();
    // The centred position is (1024 - 806) / 2 = 109 and (768 - 625) / 2 = 71.5, cut to 71.
    // Comparing whole lists also fixes the number and order of the calls.
    ASSERT_TRUE(gfx->Init(800, 600, true, 32, false, true));
    // 800 + 2 x 3 by 600 + 2 x 3 + 19, centred on the 1024 x 768 desktop.
    EXPECT_EQ(win::Headless()->CallTexts("SetWindowPos"),
              (std::vector<std::string>{"SetWindowPos(Quillhart, HWND_NOTOPMOST, 109, 71, 806, 625, 0x20)",
                                        "SetWindowPos(Quillhart, HWND_NOTOPMOST, 100, 50, 806, 625, 0x20)"}));
    EXPECT_EQ(static_cast<uint32_t>(win::GetWindowLong(window_, win::GWL_STYLE)), kWindowedStyle | win::WS_VISIBLE);
    EXPECT_FALSE(static_cast<uint32_t>(win::GetWindowLong(window_, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST);
    // A null rectangle lifts any confinement of the pointer; full screen confines it to the
    // desktop instead.
    EXPECT_EQ(win::Headless()->CallTexts("ClipCursor"), std::vector<std::string>{"ClipCursor(null)"});
}

TEST_F(ResetTest, AFullScreenResetMakesATopmostPopupOverTheDesktop) {
    auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
    AttachWindow(gfx);
    win::Headless()->ClearCalls();
    ASSERT_TRUE(gfx->Init(800, 600, false, 32, false, true));
    // A list of one entry also rules out a centring step, and its size is the desktop's, not the
    // 800 x 600 asked for.
    EXPECT_EQ(win::Headless()->CallTexts("SetWindowPos"),
              std::vector<std::string>{"SetWindowPos(Quillhart, HWND_TOPMOST, 0, 0, 1024, 768, 0x100)"});
    EXPECT_EQ(static_cast<uint32_t>(win::GetWindowLong(window_, win::GWL_STYLE)), kFullscreenStyle);
    EXPECT_TRUE(static_cast<uint32_t>(win::GetWindowLong(window_, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST);
    EXPECT_EQ(win::Headless()->CallTexts("ClipCursor"), std::vector<std::string>{"ClipCursor(0, 0, 1024, 768)"});
    // The 800 x 600 picture fills the desktop-sized back buffer.
    gfx->Render();
    const d3d::Image shown = gfx->GetDevice()->LastPresented();
    EXPECT_EQ(shown.width, 1024);
    EXPECT_EQ(shown.height, 768);
}

TEST_F(ResetTest, ALostDeviceSleepsSkipsFramesAndResetsOnceWhenItCan) {
    // The fake clock counts the sleeps of the lost frames, 100 ms each.
    platform::ScopedFakeClock clock;
    CountingHost app;
    Gfx_DX8* gfx = MakeRenderer(true, true);
    FakeCustomDraw mesh;
    const int32_t picture = MakeTexture(gfx, Image(32, 32, 0xFF123456u));
    const int32_t target = gfx->GetOffscreenTarget();
    ASSERT_NE(target, -1);
    // Creating the renderer may report resets of its own, so only the difference from here on is
    // judged.
    const int resetsAtStart = app.resets;
    d3d::Device* dev = gfx->GetDevice();
    // The log is a local that dies before the fixture's renderer, so it is detached after the last
    // counted frame. No ASSERT may stand in between, since its early return would leave the device
    // with a dangling pointer.
    d3d::CallLog log;
    dev->SetCallLog(&log);

    gfx->Render();
    EXPECT_EQ(log.Count(d3d::Call::Present), 1u);

    dev->SimulateLoss();
    gfx->Render();  // the loss is found at presentation
    EXPECT_TRUE(gfx->IsDeviceLost());
    EXPECT_EQ(clock->SleptMs(), 0u);
    // Two frames on a device known to be lost sleep 2 x 100 ms; the frame that found the loss had
    // not slept.
    gfx->Render();
    gfx->Render();
    EXPECT_EQ(clock->SleptMs(), 200u);
    EXPECT_EQ(log.Count(d3d::Call::Present), 1u) << "lost frames are not presented";
    EXPECT_EQ(log.Count(d3d::Call::Reset), 0u);

    dev->SimulateRestorable();
    // This frame still sleeps once, making 300 ms, then resets and presents within the same call,
    // which brings the presents to two.
    gfx->Render();
    dev->SetCallLog(nullptr);
    EXPECT_EQ(clock->SleptMs(), 300u);
    EXPECT_FALSE(gfx->IsDeviceLost());
    EXPECT_EQ(log.Count(d3d::Call::Reset), 1u);
    EXPECT_EQ(log.Count(d3d::Call::Present), 2u);
    EXPECT_EQ(app.resets - resetsAtStart, 1);
    EXPECT_EQ(mesh.lost, 1);
    EXPECT_EQ(mesh.reset, 1);
    // The off-screen target keeps its handle and size; managed pixels survive.
    EXPECT_EQ(gfx->GetOffscreenTarget(), target);
    RenderTargetDescriptor* rt = gfx->GetRenderTarget(target);
    ASSERT_NE(rt, nullptr);
    d3d::SurfaceDesc desc;
    ASSERT_EQ(rt->GetSurface()->GetDesc(&desc), platform::S_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);
    int32_t pitch = 0;
    const auto* pixels = static_cast<const uint32_t*>(gfx->LockTexture(picture, &pitch));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF123456u);
    gfx->UnlockTexture(picture);
    gfx->ReleaseTexture(picture);
}

TEST_F(ResetTest, ARefusedResetIsLoggedKeepsTheDeviceLostAndTheNextFrameRetries) {
    Gfx_DX8* gfx = MakeRenderer(true, true);
    ClearLog();
    d3d::Surface* held = nullptr;
    // Direct3D refuses a reset while a reference to the back buffer is held, which is how the
    // failure is provoked.
    ASSERT_EQ(gfx->GetDevice()->GetBackBuffer(0, d3d::D3DBACKBUFFER_TYPE_MONO, &held), platform::S_OK);
    EXPECT_FALSE(gfx->ResetDevice());
    EXPECT_TRUE(gfx->IsDeviceLost());
    EXPECT_EQ(LogText(), "can't reset device:" + std::to_string(d3d::D3DERR_INVALIDCALL) + "\n");
    // The reference must go before the next frame, or its retry would be refused as well.
    held->Release();
    platform::ScopedFakeClock clock;
    gfx->Render();
    EXPECT_FALSE(gfx->IsDeviceLost());
    EXPECT_EQ(clock->SleptMs(), 100u);
    EXPECT_EQ(gfx->GetDevice()->LastPresented().width, 800);
}

}  // namespace
}  // namespace gfxtest
