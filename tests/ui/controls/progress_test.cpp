// The progress bar: the value clamped and stored, the ALPHAREF threshold,
// signal 8 on every call, and the bar's animation applied in the same frame.
#include <limits>

#include "platform/testing/Golden.h"
#include "scene/Sprite.h"
#include "scene/SpriteText.h"
#include "tests/ui/controls/ControlFixture.h"

namespace ctltest {
namespace {

class ProgressTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        pane_ = Open("Options");
        bar_ = Find<PanelControlProgress>(pane_, "bar");
        ASSERT_NE(bar_, nullptr);
        Events();
    }
    uint32_t Threshold() const { return bar_->GetSprite(0)->GetBlend() >> 24; }
    PaneObject* pane_ = nullptr;
    PanelControlProgress* bar_ = nullptr;
};

TEST_F(ProgressTest, ValueAndThreshold) {
    // Built empty: only alpha 0 shows.
    EXPECT_FLOAT_EQ(bar_->GetProgress(), 0.0f);
    EXPECT_EQ(bar_->GetSprite(0)->GetBlend(), static_cast<uint32_t>(BLEND_ALPHAREF));
    const struct Case {
        float value;
        float stored;
        uint32_t threshold;
        const char* signal;
    } cases[] = {
        {1.5f, 1.0f, 253, "sig8 bar 1"},
        {-0.2f, 0.0f, 0, "sig8 bar 0"},
        {0.5f, 0.5f, 126, "sig8 bar 0.5"},  // 126.5 truncated
        {0.25f, 0.25f, 63, "sig8 bar 0.25"},
        {1.0f, 1.0f, 253, "sig8 bar 1"},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, "sig8 bar 0"},
        {0.0f, 0.0f, 0, "sig8 bar 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bar_->SetProgress(c.value);
        EXPECT_FLOAT_EQ(bar_->GetProgress(), c.stored);
        EXPECT_EQ(Threshold(), c.threshold);
        EXPECT_EQ(bar_->GetSprite(0)->GetBlend() & 0xFFu, static_cast<uint32_t>(BLEND_ALPHAREF));
        EXPECT_FLOAT_EQ(bar_->GetTime(), c.stored);
        EXPECT_EQ(Events(), (Trace{c.signal}));
    }
    // The same value again: signal 8 again.
    bar_->SetProgress(0.0f);
    EXPECT_EQ(Events(), (Trace{"sig8 bar 0"}));
}

// Only ALPHAREF sprites take the threshold: the bar's text keeps its blend.
TEST_F(ProgressTest, OtherSpritesKeepTheirBlend) {
    SpriteText* text = bar_->SetText("x");
    bar_->SetProgress(0.5f);
    EXPECT_EQ(text->GetBlend(), static_cast<uint32_t>(BLEND_NORMAL));
    EXPECT_EQ(Threshold(), 126u);
}

// An animation whose keys run over one second shows its pose at 0.25 s
// right after SetProgress (0.25), before any frame; the clock stays frozen.
TEST_F(ProgressTest, AnimationFollowsInTheSameFrame) {
    ASSERT_NE(bar_->PlayAnimation("fill", 0.0f), nullptr);
    bar_->SetProgress(0.25f);
    EXPECT_VEC2(bar_->GetPosition(), 25, 10);
    bar_->SetProgress(0.5f);
    EXPECT_VEC2(bar_->GetPosition(), 50, 20);
    Step(0.3f);
    EXPECT_FLOAT_EQ(bar_->GetTime(), 0.5f);
    EXPECT_VEC2(bar_->GetPosition(), 50, 20);
}

// The bar alone at 0.5: the columns of alpha up to 126, its left half, show.
TEST_F(ProgressTest, HalfFullGolden) {
    pane_->Release();
    auto d = std::make_unique<PANEL_DESCRIPTOR>();
    d->exposure = -1.0f;
    CONTROL_DESCRIPTOR* c = NewControlDescriptor(CONTROL_PROGRESS);
    c->name = "bar";
    c->modelName = "bar";
    c->position = math::vector2(33, 112);
    d->firstControl = c;
    Panels()->RegisterDescriptor("Bar", std::move(d));
    auto* bar = Find<PanelControlProgress>(Panels()->AddPanel("Bar", nullptr), "bar");
    ASSERT_NE(bar, nullptr);
    bar->SetProgress(0.5f);
    gfx_->Render();
    const platform::testing::Image shown = gfx_->GetDevice()->LastPresented();
    ASSERT_EQ(shown.width, 320);
    EXPECT_NE(shown.At(33 + 125, 120) & 0xFFFFFFu, 0u);  // alpha 126: shown
    EXPECT_EQ(shown.At(33 + 126, 120) & 0xFFFFFFu, 0u);  // alpha 127: not
    platform::testing::ExpectMatchesGolden(shown, "tests/golden/ui/progress_half.png");
}

}  // namespace
}  // namespace ctltest
