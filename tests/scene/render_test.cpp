// Whole scenes of models from the definition file, rendered headless.
#include "platform/d3d/D3D.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Image.h"
#include "tests/scene/SceneCases.h"
#include "tests/scene/SceneFixture.h"

namespace scenetest {
namespace {

class RenderTest : public SceneTest {};

// Draw keys and last x, hidden nodes with and without show-children, flips,
// frame animations and DYNAMIC keys, all in one frame. The second frame is the
// one compared: the first records every sprite's x.
TEST_F(RenderTest, SpritesGolden) {
    ASSERT_TRUE(LoadModels());
    gfx_->SetClearColor(0xFF000000u);
    scenecases::BuildSprites(root_);
    Frame();
    Frame();
    const platform::testing::Image shown = gfx_->GetDevice()->LastPresented();
    ASSERT_EQ(shown.width, 160);
    ASSERT_EQ(shown.height, 120);
    platform::testing::ExpectMatchesGolden(shown, "tests/golden/scene/sprites.png");

    // A white texel times the corner colour 254 (white sprite on a white
    // model: 255 * 255 / 256) is 254.
    struct Probe {
        int x, y;
        uint32_t rgb;
        const char* why;
    } probes[] = {
        {12, 12, 0xFE0000, "a: sort 1"},
        {21, 21, 0x00FE00, "b (sort 2) over a"},
        {29, 29, 0x0000FE, "c: layer 1 over b"},
        {66, 52, 0x00FE00, "e alone"},
        {74, 52, 0x00FE00, "e drawn after d: same key, smaller x"},
        {82, 52, 0xFE0000, "d alone"},
        {121, 12, 0x00FEFE, "flag flipped: cyan on the left"},
        {133, 12, 0xFEFE00, "flag flipped: yellow on the right"},
        {102, 52, 0x0000FE, "g under a hidden node that shows its children"},
        {122, 52, 0x000000, "m under a hidden node"},
        {12, 82, 0x0000FE, "strip at half its length: frame 2"},
        {42, 92, 0x00FE00, "y: DYNAMIC"},
    };
    for (const Probe& p : probes) EXPECT_EQ(shown.At(p.x, p.y) & 0xFFFFFFu, p.rgb) << p.why;
}

}  // namespace
}  // namespace scenetest
