// Screen dimming on signal 12: a ramp of 255 levels per second on the raw
// frame time, from 255 down to exactly 119 and back.
#include "tests/common/RendererFixture.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "platform/sys/Clock.h"

namespace gfxtest {
namespace {

class DimTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gfx_ = MakeRenderer();
        Timer::Instance();  // measures from the fake clock's start
    }
    // One frame that took the given time.
    void Frame(double seconds) {
        clock_->AdvanceMs(seconds * 1000.0);
        Timer::Instance()->Tick();
        gfx_->Render();
    }
    static void Signal12(bool on) { GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(on); }

    platform::ScopedFakeClock clock_;
    Gfx_DX8* gfx_ = nullptr;
};

TEST_F(DimTest, DimmingTakes136Of255SecondsAndStopsExactlyAt119) {
    Signal12(true);
    float previous = gfx_->GetBrightness();
    EXPECT_EQ(previous, 255.0f);
    for (int i = 0; i < 53; ++i) {  // 0.53 s
        Frame(0.01);
        EXPECT_LT(gfx_->GetBrightness(), previous);
        previous = gfx_->GetBrightness();
    }
    EXPECT_GT(gfx_->GetBrightness(), 119.0f);
    Frame(0.01);
    EXPECT_EQ(gfx_->GetBrightness(), 119.0f);
    Frame(0.5);
    EXPECT_EQ(gfx_->GetBrightness(), 119.0f) << "the ramp has stopped";
}

TEST_F(DimTest, TheRampUsesTheRawFrameTime) {
    // A long frame counts in full: the game's clamped frame time would give 255 - 0.08 * 255.
    Signal12(true);
    Frame(0.3);
    EXPECT_NEAR(gfx_->GetBrightness(), 255.0f - 0.3f * 255.0f, 1e-3f);
}

TEST_F(DimTest, SignalOffMidRampReversesFromTheCurrentBrightness) {
    Signal12(true);
    for (int i = 0; i < 20; ++i) Frame(0.01);
    const float reached = gfx_->GetBrightness();
    EXPECT_NEAR(reached, 255.0f - 0.2f * 255.0f, 1e-2f);
    Signal12(false);
    Frame(0.01);
    EXPECT_NEAR(gfx_->GetBrightness(), reached + 2.55f, 1e-3f);
    for (int i = 0; i < 30; ++i) Frame(0.01);
    EXPECT_EQ(gfx_->GetBrightness(), 255.0f);
}

TEST_F(DimTest, DimNowAndUndimNowJumpAndStopTheRamp) {
    Signal12(true);
    gfx_->DimNow();
    EXPECT_EQ(gfx_->GetBrightness(), 119.0f);
    Frame(0.1);
    EXPECT_EQ(gfx_->GetBrightness(), 119.0f);
    Signal12(false);
    gfx_->UndimNow();
    Frame(0.1);
    EXPECT_EQ(gfx_->GetBrightness(), 255.0f);
}

}  // namespace
}  // namespace gfxtest
