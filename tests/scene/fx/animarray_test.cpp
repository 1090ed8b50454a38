// Animation arrays: rows of cells built from index lists, timed as rows,
// refilled on request, entries that name no picture skipped, textures given back.
#include <string>

#include "gfx/ModelRegistry.h"
#include "scene/SpriteAnimArray.h"
#include "tests/scene/fx/FxFixture.h"

namespace fxtest {
namespace {

class AnimArrayTest : public FxTest {
protected:
    SpriteAnimArray* Rows(Model* m) {
        for (int32_t i = 0; i < m->GetSpriteCount(); ++i)
            if (auto* a = dynamic_cast<SpriteAnimArray*>(m->GetSprite(i))) return a;
        return nullptr;
    }
    static uint32_t Rgb(const platform::testing::Image& img, int x, int y) { return img.At(x, y) & 0xFFFFFFu; }
};

TEST_F(AnimArrayTest, RowsShowTheirPicturesAndTheClockStepsThroughRows) {
    ASSERT_TRUE(LoadModels("models.xml"));
    Model* m = Place("rows", 10.0f, 20.0f);
    SpriteAnimArray* rows = Rows(m);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->GetFrameCount(), 2u) << "two index lists: two rows, whatever the picture count";
    EXPECT_EQ(rows->GetCellCapacity(), 2u);
    EXPECT_EQ(rows->GetCellCount(), 2u);
    EXPECT_FLOAT_EQ(rows->GetCellRect(1).min.x, 20.0f);
    EXPECT_FLOAT_EQ(rows->GetCellRect(1).max.x, 36.0f);
    EXPECT_FLOAT_EQ(rows->GetCell(1).v[3].u, 32.0f / 64.0f);

    // A white texel under a white model is 254 per channel.
    Step(0.3f);  // draws row 0; the clock reaches row 1: one additive cell
    platform::testing::Image shown = Shown();
    EXPECT_EQ(Rgb(shown, 18, 28), 0xFE0000u);
    EXPECT_EQ(Rgb(shown, 38, 28), 0x00FE00u);
    EXPECT_EQ(Rgb(shown, 58, 28), 0x000000u);
    EXPECT_EQ(rows->GetCurrentFrame(), 1);
    EXPECT_EQ(rows->GetCellCount(), 1u);
    EXPECT_EQ(rows->GetCell(0).blend, static_cast<uint32_t>(BLEND_ADDITIVE));

    Step(0.3f);  // draws row 1; 0.6 s: row 0 again, two rows wrap
    shown = Shown();
    EXPECT_EQ(Rgb(shown, 18, 28), 0x000000u);
    EXPECT_EQ(Rgb(shown, 58, 28), 0x0000FEu);
    EXPECT_EQ(rows->GetCurrentFrame(), 0);

    Step(0.3f);
    EXPECT_EQ(Rgb(Shown(), 18, 28), 0xFE0000u);
    EXPECT_EQ(rows->GetCurrentFrame(), 1) << "0.9 s: row 1";
}

TEST_F(AnimArrayTest, ARowAskedForAgainIsFilledAgain) {
    ASSERT_TRUE(LoadModels("models.xml"));
    Model* m = Place("rows");
    SpriteAnimArray* rows = Rows(m);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCurrentFrame(), 0);
    // The definition's row 0 now names picture 2 only.
    m->GetDescriptor()->animations[0].indexLists[0] = {1, 2};
    rows->SetFrame(0);
    ASSERT_EQ(rows->GetCellCount(), 1u);
    EXPECT_FLOAT_EQ(rows->GetCellRect(0).min.x, 40.0f);
    EXPECT_EQ(rows->GetCell(0).blend, static_cast<uint32_t>(BLEND_ADDITIVE));
    // Past the rows only the index is kept.
    rows->SetFrame(2);
    EXPECT_EQ(rows->GetCurrentFrame(), 2);
    EXPECT_EQ(rows->GetCellCount(), 1u);
}

TEST_F(AnimArrayTest, EntriesThatNameNoPictureAreSkippedAndLoggedOnce) {
    ASSERT_TRUE(LoadModels("models.xml"));
    Model* m = Place("badrows", 10.0f, 20.0f);
    SpriteAnimArray* rows = Rows(m);
    ASSERT_NE(rows, nullptr);
    // "0,,5": picture 0, then -1 and 5, neither of which exists.
    EXPECT_EQ(rows->GetCellCapacity(), 3u);
    EXPECT_EQ(rows->GetCellCount(), 1u);
    rows->SetFrame(0);
    rows->SetFrame(0);
    Step(0.0f);
    EXPECT_EQ(Shown().At(18, 28) & 0xFFFFFFu, 0xFE0000u);
    const std::string log = LogText();
    EXPECT_NE(log.find("frame index -1 outside the pictures\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("outside the pictures"), log.rfind("outside the pictures")) << "once per sprite";
}

TEST_F(AnimArrayTest, CellsGiveTheirTexturesBack) {
    ASSERT_TRUE(LoadModels("models.xml"));
    Model* m = Place("rows");
    ASSERT_NE(Rows(m), nullptr);
    const int32_t strip = gfx_->FindTexture("tex/strip4.png");
    ASSERT_NE(strip, -1);
    gfx_->ReleaseTexture(strip);  // FindTexture's reference
    for (int i = 0; i < 5; ++i) Rows(m)->SetFrame(static_cast<uint32_t>(i % 2));
    m->Release();
    EXPECT_EQ(gfx_->FindTexture("tex/strip4.png"), -1) << "the last reference forgets the name";
}

}  // namespace
}  // namespace fxtest
