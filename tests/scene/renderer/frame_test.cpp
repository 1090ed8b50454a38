// Whole frames: a scene of sprites drawn into the off-screen target, copied to
// the back buffer and presented; the animated-sprite list; the pointer node;
// the debug text.
#include <cmath>
#include <functional>

#include "tests/common/SpriteFixture.h"
#include "core/Mouse.h"
#include "platform/Platform.h"
#include "platform/d3dx/Math.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"

namespace gfxtest {
namespace {

using platform::testing::ExpectMatchesGolden;

// A sprite whose quad the test sets; fadeable ones go through AddQuadFaded.
class QuadSprite : public Sprite {
public:
    QuadSprite(TransformNode* owner, const GfxQuad& q, int32_t sort, bool faded = false)
        : Sprite(owner), faded_(faded) {
        quad_ = q;
        SetSort(sort);
    }
    void Draw() override {
        if (!faded_) {
            QueueQuad();
            return;
        }
        Gfx::Instance()->AddQuadFaded(&quad_);
        lastX_ = quad_.v[0].x;
    }

private:
    bool faded_;
};

// Hands its sprites over and adds a few lines of its own.
class SceneNode : public SpriteNode {
public:
    bool Draw(Gfx* renderer) override {
        SpriteNode::Draw(renderer);
        renderer->DrawCross(math::vector2(700.0f, 520.0f), 0xFFFFFF00u, 41);
        for (int i = 0; i < 8; ++i) {
            double s = 0.0, c = 0.0;
            platform::d3dx::SinCos(i * 0.39269908169872414, &s, &c);
            renderer->AddLine(math::vector2(620.0f, 120.0f),
                              math::vector2(620.0f + float(70.0 * c), 120.0f + float(70.0 * s)),
                              0xFF000000u | uint32_t(i * 32) << 16 | 0xFFu);
        }
        return true;
    }
};

Image Checker(int size, int cell, uint32_t a, uint32_t b) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.At(x, y) = ((x / cell + y / cell) % 2) ? a : b;
    return img;
}

// A disc with a soft edge: alpha falls from 255 to 0 over the outer 8 pixels.
Image Disc(int size, uint32_t rgb) {
    Image img(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::sqrt((x + 0.5 - r) * (x + 0.5 - r) + (y + 0.5 - r) * (y + 0.5 - r));
            const double t = std::max(0.0, std::min(1.0, (r - d) / 8.0));
            const auto alpha = static_cast<uint32_t>(t * 255.0 + 0.5);
            img.At(x, y) = alpha << 24 | ((rgb & 0xFFFFFFu) ^ uint32_t((x * 3) & 0x3F));
        }
    }
    return img;
}

Image Gradient(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) = 0xFF000000u | uint32_t(x * 255 / (w - 1)) << 16 | uint32_t(y * 200 / (h - 1)) << 8 | 0x40u;
    return img;
}

class FrameTest : public RendererTest {};

TEST_F(FrameTest, ASceneOfSpritesMatchesTheGoldenAndThePresentedFrameIsTheTarget) {
    Gfx_DX8* gfx = MakeRenderer(true, true);
    gfx->SetClearColor(0xFF203040u);
    const int32_t background = MakeTexture(gfx, Gradient(64, 64));
    const int32_t checker = MakeTexture(gfx, Checker(64, 8, 0xFFFFFFFFu, 0xFF3060C0u));
    const int32_t disc = MakeTexture(gfx, Disc(64, 0xE04020u));

    auto* node = new SceneNode();
    node->SetParent(gfx->GetRootNode(), false);
    std::vector<std::unique_ptr<Sprite>> sprites;
    auto add = [&](GfxQuad q, int32_t sort, bool faded = false) {
        sprites.push_back(std::make_unique<QuadSprite>(node, q, sort, faded));
        node->sprites.push_back(sprites.back().get());
    };
    // Background: 64 x 64 gradient stretched over the left half, bilinear.
    add(QuadAt(0, 0, 400, 600, background, BLEND_COPY), 0);
    // Checker 1:1 (texel-aligned) and scaled up.
    add(QuadAt(420, 20, 64, 64, checker), 1);
    add(QuadAt(420, 220, 160, 100, checker), 1);
    // Discs in every fixed blend word, in a row.
    const uint32_t words[] = {BLEND_NORMAL,       BLEND_ADDITIVE,
                              BLEND_WHITECOLOR,   BLEND_COLOR,
                              BLEND_BLACKCOLOR,   MakeAlphaRefBlend(128),
                              BLEND_SRCALPHA_ONE, MakeCommonBlend(d3d::D3DBLEND_DESTCOLOR, d3d::D3DBLEND_ZERO)};
    for (int i = 0; i < 8; ++i) add(QuadAt(20.0f + i * 70.0f, 360, 64, 64, disc, words[i]), 2);
    // A tinted disc with per-corner colours and one rotated by 30 degrees.
    GfxQuad tinted = QuadAt(20, 460, 96, 96, disc);
    tinted.v[0].colour = 0xFFFF8080u;
    tinted.v[1].colour = 0xC080FF80u;
    tinted.v[2].colour = 0x808080FFu;
    tinted.v[3].colour = 0xFFFFFFFFu;
    add(tinted, 3);
    GfxQuad rotated;
    rotated.texture = checker;
    rotated.SetUV(0, 0, 1, 1);
    // 30 degrees, from our own sine so that every build computes the same corners.
    double sine = 0.0, cosine = 0.0;
    platform::d3dx::SinCos(0.52359877559829887, &sine, &cosine);
    math::matrix3 m(true);
    m.m00 = m.m11 = float(cosine);
    m.m01 = float(sine);
    m.m10 = -float(sine);
    m.SetTranslation(math::vector2(200.0f, 480.0f));
    rotated.SetRectTransformed(math::rect(-40.0f, -40.0f, 40.0f, 40.0f), m);
    add(rotated, 3);
    // Untextured gradient quad, a faded quad (dimmed), and a stage-0 program:
    // colour from the vertex (SELECTARG2 of DIFFUSE), alpha from the texture.
    GfxQuad plain = QuadAt(300, 20, 100, 100);
    plain.v[0].colour = 0xFFFF0000u;
    plain.v[1].colour = 0xFF00FF00u;
    plain.v[2].colour = 0xFF0000FFu;
    plain.v[3].colour = 0x80FFFFFFu;
    add(plain, 4);
    GfxQuad faded = QuadAt(300, 140, 100, 60, checker);
    faded.SetColor(0xFFFFFFFFu);
    add(faded, 4, true);
    GfxQuad program = QuadAt(620, 360, 64, 64, disc, (4u << 28) | (1u << 20) | 9u);
    program.SetColor(0xFF30FF30u);
    add(program, 4);
    gfx->DimNow();

    gfx->Render();

    d3d::Device* dev = gfx->GetDevice();
    const Image shown = dev->LastPresented();
    ExpectMatchesGolden(shown, "tests/golden/gfx/frame_800x600.png");
    // The window showed that frame.
    const win::Image inWindow = win::LastPresented();
    EXPECT_EQ(inWindow.width, 800);
    EXPECT_EQ(inWindow.pixels, shown.pixels);
    // Windowed at the render size, the copy is exact (the back buffer stores no alpha).
    Image target = dev->ReadSurface(gfx->GetRenderTarget(gfx->GetOffscreenTarget())->GetSurface());
    for (uint32_t& p : target.pixels) p |= 0xFF000000u;
    EXPECT_EQ(target.pixels, shown.pixels);

    for (int32_t t : {background, checker, disc}) gfx->ReleaseTexture(t);
}

TEST_F(FrameTest, AnimatedSpritesUpdateOncePerQueueingAndOffScreenOnesAreNotDrawn) {
    Gfx_DX8* gfx = MakeRenderer();
    std::vector<std::string> record;
    auto* node = new SpriteNode();
    node->SetParent(gfx->GetRootNode(), false);
    RecordingSprite twice("twice", &record), away("away", &record), still("still", &record);
    auto* gone = new RecordingSprite("gone", &record);
    twice.SetAnimated(true);
    away.SetAnimated(true);
    away.SetOnScreen(false);
    gone->SetAnimated(true);
    node->sprites = {&twice, &away, &still, &twice, gone};
    gfx->Render();
    EXPECT_EQ(record, (std::vector<std::string>{"gone", "still", "twice", "twice"})) << "drawn, not updated";
    record.clear();
    delete gone;  // after queueing: its entry is emptied
    gfx->UpdateAnimatedSprites();
    EXPECT_EQ(record, (std::vector<std::string>{"update twice", "update away", "update twice"}));
    record.clear();
    gfx->UpdateAnimatedSprites();
    EXPECT_TRUE(record.empty()) << "the list is emptied after each update";
}

TEST_F(FrameTest, ThePointerNodeFollowsTheMouseAndTheClearColourFillsTheFrame) {
    Gfx_DX8* gfx = MakeRenderer(true, true);
    TransformNode* pointer = gfx->GetCursorNode();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetParent(), gfx->GetRootNode());
    EXPECT_STREQ(gfx->GetRootNode()->GetName(), "root");
    EXPECT_EQ(TransformNode::GetSceneRoot(), gfx->GetRootNode());
    win::Headless()->MoveMouse(123, 45);
    win::Message m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        GetWinMouse()->HandleMessage(m.window, m.message, m.wParam, m.lParam);
        win::DispatchMessage(&m);
    }
    gfx->SetClearColor(0xFF336699u);
    gfx->Render();
    EXPECT_EQ(pointer->GetPosition().x, 123.0f);
    EXPECT_EQ(pointer->GetPosition().y, 45.0f);
    const d3d::Image shown = gfx->GetDevice()->LastPresented();
    EXPECT_EQ(shown.At(0, 0), 0xFF336699u);
    EXPECT_EQ(shown.At(799, 599), 0xFF336699u);
}

// A sprite drawn where the pointer node is, as a cursor drawn by the renderer.
class PointerSprite : public Sprite {
public:
    explicit PointerSprite(TransformNode* owner) : Sprite(owner) { SetSort(1); }  // above the scene, whatever x
    void Draw() override {
        const math::vector2 at = Gfx::Instance()->GetCursorNode()->GetPosition();
        quad_.texture = -1;
        quad_.SetRect(math::rect(at.x, at.y, at.x + 16.0f, at.y + 16.0f));
        quad_.SetColor(0xFFFFFFFFu);
        QueueQuad();
    }
};

// A frame whose picture did not change is not presented again: the window
// keeps it, until a change in the picture or in the window; a change in a
// few rows shows those rows.
TEST_F(FrameTest, AStillFrameIsPresentedOnceUntilThePictureOrTheWindowChanges) {
    Gfx_DX8* gfx = MakeRenderer(true, true);
    win::HeadlessBackend* headless = win::Headless();
    auto* node = new SpriteNode();
    node->SetParent(gfx->GetRootNode(), false);
    // Textured, so that it is drawn apart from the pointer's quad.
    const int32_t checker = MakeTexture(gfx, Checker(16, 4, 0xFFFFFFFFu, 0xFF3060C0u));
    QuadSprite fading(node, QuadAt(100, 100, 200, 150, checker), 0);
    PointerSprite pointer(node);
    node->sprites = {&fading, &pointer};
    auto takeMessages = [] {
        win::Message m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            GetWinMouse()->HandleMessage(m.window, m.message, m.wParam, m.lParam);
            win::DispatchMessage(&m);
        }
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool presents;
        std::pair<int, int> rows = {0, 600};  // the rows shown at most
    };
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"the same frame", [] {}, false},
        {"the same frame after a frame's messages", takeMessages, false},
        // The quad covers rows 100 to 249; the filtering's margin a few more.
        {"a fade step", [&] { fading.GetQuad().SetColor(0xC0FFFFFFu); }, true, {94, 256}},
        {"still after the fade step", [] {}, false},
        {"the pointer moved",
         [&] {
             headless->MoveMouse(300, 240);
             takeMessages();
         },
         true, {0, 262}},  // from the top-left corner to rows 240 to 255
        {"the pointer where it was", takeMessages, false},
        {"an expose", [&] { win::input::Expose(window_); }, true},
        {"a resize", [&] { win::input::ClientResized(window_, 700, 500); }, true},
        {"still after the resize", [] {}, false},
        {"full screen", [&] { gfx->SetFullscreen(true); }, true, {0, 768}},
        {"still in full screen", [] {}, false},
        {"a window again", [&] { gfx->SetFullscreen(false); }, true},
        {"still in a window", [] {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const int before = headless->PresentCount();
        for (int i = 0; i < 3; ++i) gfx->Render();
        EXPECT_EQ(headless->PresentCount() - before, step.presents ? 1 : 0);
        if (step.presents) {
            const auto [y0, y1] = headless->LastChangedRows();
            EXPECT_LT(y0, y1);
            EXPECT_GE(y0, step.rows.first);
            EXPECT_LE(y1, step.rows.second);
        }
        // What the window layer keeps (and QH_SCREENSHOT writes) is the device's last picture.
        EXPECT_EQ(win::LastPresented().pixels, gfx->GetDevice()->LastPresented().pixels);
    }
    gfx->ReleaseTexture(checker);
}

TEST_F(FrameTest, DebugTextIsCollectedAndEmptiedAfterAPresentedFrame) {
    Gfx_DX8* gfx = MakeRenderer();
    gfx->DebugPrint("fps %d", 60);
    gfx->DebugPrint("%s", "panels");
    gfx->AddDebugMessage(7, "watch %s", "a");
    gfx->AddDebugMessage(8, nullptr);
    EXPECT_EQ(gfx->GetDebugText(), "fps 60\npanels");
    ASSERT_EQ(gfx->GetDebugMessages().size(), 1u);
    EXPECT_EQ(gfx->GetDebugMessages()[0].first, "watch a");
    EXPECT_EQ(gfx->GetDebugMessages()[0].second, 7u);
    gfx->Render();
    EXPECT_TRUE(gfx->GetDebugText().empty());
    EXPECT_TRUE(gfx->GetDebugMessages().empty());
}

TEST_F(FrameTest, ScreenshotAtShutDownIsTheLastPresentedFrameInRgb) {
    testutil::TempDir dir;
    const std::string path = dir / "shot.png";
    setenv("QH_VIDEO", "headless", 1);
    setenv("QH_SCREENSHOT", path.c_str(), 1);
    ASSERT_TRUE(platform::Init());
    Gfx_DX8* gfx = MakeRenderer(true, true, 640, 480);
    auto* node = new SpriteNode();
    node->SetParent(gfx->GetRootNode(), false);
    QuadSprite half(node, QuadAt(0, 0, 320, 480), 0);
    node->sprites.push_back(&half);
    half.GetQuad().SetColor(0xFF0000FFu);
    gfx->Render();
    // Another picture, then frames that repeat it (not presented again): the last picture is written.
    half.GetQuad().SetColor(0x80FF8000u);  // blended: the target's alpha is not 255 there
    gfx->Render();
    gfx->Render();
    gfx->Render();
    Image expected = gfx->GetDevice()->LastPresented();
    singletons_.Reset();
    platform::Shutdown();
    Image written;
    std::string error;
    ASSERT_TRUE(platform::testing::ReadPng(path, &written, &error)) << error;
    EXPECT_EQ(written.width, 640);
    EXPECT_EQ(written.height, 480);
    EXPECT_EQ(written.pixels, expected.pixels);
    EXPECT_EQ(written.At(0, 0), 0xFF804000u) << "half orange over the black clear";

    // No frame at all: nothing is written and stderr says so.
    std::filesystem::remove(path);
    ASSERT_TRUE(platform::Init());
    ::testing::internal::CaptureStderr();
    platform::Shutdown();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("QH_SCREENSHOT: no frame was presented"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(path));
    unsetenv("QH_SCREENSHOT");
    unsetenv("QH_VIDEO");
}

}  // namespace
}  // namespace gfxtest
