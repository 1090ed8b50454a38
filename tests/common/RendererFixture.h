// Shared helpers of the renderer and texture tests: a device renderer on the headless window
// backend, a game window to attach, textures filled from pictures, a custom draw
// that counts what the renderer asks of it, and the captured log file. Sprites
// that record their drawing are the scene's (tests/common/SpriteFixture.h).
#pragma once

#include <gtest/gtest.h>

#include "tests/common/SingletonScope.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/RenderTarget.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Diag.h"
#include "platform/testing/Image.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/common/TempDir.h"

namespace gfxtest {

namespace d3d = platform::d3d;
namespace win = platform::win;
using platform::testing::Image;

class RendererTest : public ::testing::Test {
protected:
    testutil::SingletonScope singletons_;
    void SetUp() override {
        StandInCalls().clear();
        win::ResetForTests();
        win::SetBackend(std::make_unique<win::HeadlessBackend>());
        SetLogPath(log_ / "renderer_log.txt");
    }

    void TearDown() override {
        singletons_.Reset();
        SetLogPath("");
        win::ResetForTests();
        d3d::SetAdapterInfo(d3d::HeadlessAdapterInfo());
        d3d::SetPresentCallback(nullptr);
        StandInCalls().clear();
    }

    // A window of the game's class and title, attached with the application's
    // kind of rectangles and styles.
    win::WindowHandle AttachWindow(Gfx* gfx) {
        win::WindowClass cls;
        cls.name = "QuillhartTest";
        cls.proc = [](win::WindowHandle w, uint32_t m, win::WParam wp, win::LParam lp) {
            return win::DefWindowProc(w, m, wp, lp);
        };
        win::RegisterClass(cls);
        window_ = win::CreateWindowEx(0, "QuillhartTest", "Quillhart", kWindowedStyle, 0, 0, 806, 625, nullptr);
        win::Rect desktop;
        win::GetWindowRect(win::GetDesktopWindow(), &desktop);
        fullscreenRect_ = win::Rect{0, 0, desktop.right, desktop.bottom};
        gfx->AttachWindow(window_, &windowedRect_, &fullscreenRect_, kWindowedStyle, kFullscreenStyle);
        return window_;
    }

    // The renderer singleton, initialised (windowed 800x600 unless asked otherwise).
    Gfx_DX8* MakeRenderer(bool windowed = true, bool attach = false, int32_t w = 800, int32_t h = 600,
                          bool verticalSync = false) {
        auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
        if (attach) AttachWindow(gfx);
        EXPECT_TRUE(gfx->Init(w, h, windowed, 32, verticalSync, true));
        return gfx;
    }

    // A texture holding the picture in its top-left corner.
    static int32_t MakeTexture(Gfx* gfx, const Image& img, int32_t w = 0, int32_t h = 0) {
        const int32_t handle = gfx->CreateTexture(w ? w : img.width, h ? h : img.height, 0);
        int32_t pitch = 0;
        auto* bits = static_cast<uint8_t*>(gfx->LockTexture(handle, &pitch));
        EXPECT_NE(bits, nullptr);
        if (!bits) return handle;
        for (int y = 0; y < img.height; ++y)
            std::memcpy(bits + y * pitch, &img.pixels[size_t(y) * img.width], size_t(img.width) * 4);
        gfx->UnlockTexture(handle);
        return handle;
    }

    static GfxQuad QuadAt(float x, float y, float w, float h, int32_t texture = -1, uint32_t blend = BLEND_NORMAL) {
        GfxQuad q;
        q.texture = texture;
        q.blend = blend;
        q.SetRect(math::rect(x, y, x + w, y + h));
        q.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
        return q;
    }

    std::string LogText() const { return testutil::ReadFile(log_ / "renderer_log.txt"); }
    void ClearLog() const { std::filesystem::remove(log_ / "renderer_log.txt"); }

    static constexpr uint32_t kWindowedStyle = 0x96CA0000u;
    static constexpr uint32_t kFullscreenStyle = win::WS_POPUP | win::WS_VISIBLE;

    testutil::TempDir log_;
    win::WindowHandle window_ = nullptr;
    win::Rect windowedRect_{100, 50, 906, 675};  // outer rectangle of an 800x600 client
    win::Rect fullscreenRect_;
};

// A renderer made for every test (windowed 800 x 600); the textures handed to
// Keep are released before the renderer goes.
class RendererWithTexturesTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gfx_ = MakeRenderer();
    }
    void TearDown() override {
        for (int32_t t : textures_) gfx_->ReleaseTexture(t);
        RendererTest::TearDown();
    }
    int32_t Keep(int32_t texture) {
        textures_.push_back(texture);
        return texture;
    }

    Gfx_DX8* gfx_ = nullptr;

private:
    std::vector<int32_t> textures_;
};

// A test double of a mesh sprite: counts device notices and custom draws. It
// is told about resets while it lives, as mesh sprites are.
class FakeCustomDraw : public GfxCustomDraw {
public:
    explicit FakeCustomDraw(std::vector<std::string>* record = nullptr) : record_(record) {
        if (Gfx::Exists()) Gfx::Instance()->RegisterSprite3D(this);
    }
    ~FakeCustomDraw() {
        if (Gfx::Exists()) Gfx::Instance()->UnregisterSprite3D(this);
    }
    FakeCustomDraw(const FakeCustomDraw&) = delete;
    FakeCustomDraw& operator=(const FakeCustomDraw&) = delete;
    void DrawCustom(Gfx*) override {
        ++draws;
        if (record_) record_->push_back("custom");
    }
    void OnDeviceLost(Gfx*) override { ++lost; }
    void OnDeviceReset(Gfx*) override { ++reset; }
    int draws = 0, lost = 0, reset = 0;

private:
    std::vector<std::string>* record_;
};

}  // namespace gfxtest
