// A render size other than the screen's: the game's space of that size fills
// the window, as the pointer's mapping and the sprites' on-screen test take it.
#include "tests/common/RendererFixture.h"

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

}  // namespace
}  // namespace gfxtest
