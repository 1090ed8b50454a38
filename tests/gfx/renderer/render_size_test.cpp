// A render size other than the screen's: the game's space of that size fills
// the window, as the pointer's mapping and the sprites' on-screen test take it.
#include "tests/common/RendererFixture.h"

#include "core/Mouse.h"

namespace gfxtest {
namespace {

class RenderSizeTest : public RendererWithTexturesTest {};

TEST_F(RenderSizeTest, TheWholeRenderSizeIsShownScaledIntoTheScreen) {
    const int32_t white = Keep(MakeTexture(gfx_, Image(4, 4, 0xFFFFFFFFu)));
    gfx_->SetClearColor(0xFF000000u);
    const struct {
        int32_t w, h;      // render size
        float x, y, size;  // a square at the game space's bottom-right corner
        int px, py;        // a screen pixel inside it (the screen is 800 x 600)
    } cases[] = {
        {800, 600, 760.0f, 560.0f, 40.0f, 790, 590},
        {1280, 1024, 1216.0f, 960.0f, 64.0f, 790, 590},
        {800, 600, 760.0f, 560.0f, 40.0f, 790, 590},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        gfx_->SetRenderSize(c.w, c.h);
        GfxQuad quad = QuadAt(c.x, c.y, c.size, c.size, white);
        ASSERT_NE(gfx_->AddQuad(&quad), nullptr);
        gfx_->Render();
        const d3d::Image shown = gfx_->GetDevice()->LastPresented();
        ASSERT_EQ(shown.width, 800);
        EXPECT_EQ(shown.At(c.px, c.py) & 0xFFFFFFu, 0xFFFFFFu);
        // Its top-left corner is outside the square.
        EXPECT_EQ(shown.At(c.px - 50, c.py - 50) & 0xFFFFFFu, 0u);
    }
}

// The pointer maps onto the same space, in a window and on the full screen.
class RenderSizePointerTest : public RendererTest {};

TEST_F(RenderSizePointerTest, ThePointerMapsOntoTheRenderSize) {
    win::Headless()->SetDesktop(1024, 768);
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "window" : "full screen");
        Gfx_DX8* gfx = MakeRenderer(windowed, true);
        gfx->SetRenderSize(1280, 1024);
        // The client's bottom-right corner: the window's is 800 x 600, the full screen's the desktop.
        const int cw = windowed ? 800 : 1024, ch = windowed ? 600 : 768;
        GetWinMouse()->HandleMessage(window_, win::WM_MOUSEMOVE, 0,
                                     static_cast<win::LParam>(cw | (ch << 16)));
        const math::vector2 game = Mouse::Instance()->GetRawPosition();
        EXPECT_NEAR(game.x, 1280.0f, 0.01f);
        EXPECT_NEAR(game.y, 1024.0f, 0.01f);
        singletons_.Reset();
    }
}

}  // namespace
}  // namespace gfxtest
