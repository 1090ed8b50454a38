// The horizontal slider of "Options" ("vol": a knob 20 wide at (48, 138),
// offset 200, so the track runs from x 58 to 258 and y 136 to 164): presses,
// drags, the end zones, commits, and the value as animation time.
#include <cmath>

#include "scene/AnimationManager.h"
#include "tests/ui/controls/ControlFixture.h"

namespace ctltest {
namespace {

constexpr int kTrackX = 58, kTrackY = 150;

class SliderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        pane_ = Open("Options");
        vol_ = Find<PanelControlSliderHor>(pane_, "vol");
        ASSERT_NE(vol_, nullptr);
        Events();
    }
    // The pointer at track start + dx (and y), the button as given, one frame.
    void Frame(int dx, int y, bool down) {
        MoveTo(kTrackX + dx, y);
        Press(down);
        Step();
    }
    PaneObject* pane_ = nullptr;
    PanelControlSliderHor* vol_ = nullptr;
};

// Built where a plain control with the descriptor would stand, the knob
// "sldr" at its origin, the track as bounds.
TEST_F(SliderTest, Placement) {
    EXPECT_VEC2(vol_->GetWorldPosition(), 48, 138);
    ASSERT_NE(vol_->GetKnob(), nullptr);
    EXPECT_STREQ(vol_->GetKnob()->GetName(), "sldr");
    EXPECT_EQ(vol_->GetKnob()->GetParent(), vol_);
    EXPECT_VEC2(vol_->GetKnob()->GetPosition(), 0, 0);
    EXPECT_VEC2(vol_->GetTrackStart(), 10, -2);
    EXPECT_VEC2(vol_->GetTrackEnd(), 210, 26);
    EXPECT_FLOAT_EQ(vol_->GetTrackLength(), 200.0f);
    EXPECT_VEC2(vol_->GetWorldBounds().min, 58, 136);
    EXPECT_VEC2(vol_->GetWorldBounds().max, 258, 164);
}

struct DragFrame {
    int dx;  // from the track start
    int y;
    bool down;
    Trace events;
    float value;      // after the frame
    float committed;  // after the frame
    bool owner;       // the slider holds the mouse
};

struct DragCase {
    const char* name;
    std::vector<DragFrame> frames;
};

const DragCase kDragCases[] = {
    // A press jumps the knob; every held frame moves it again; the release commits.
    {"PressAndRelease",
     {{50, kTrackY, true, {"sig6 vol 0.25"}, 0.25f, 0.0f, true},
      {50, kTrackY, true, {"sig6 vol 0.25"}, 0.25f, 0.0f, true},
      {50, kTrackY, false, {"sig6 vol 0.25", "sig5 vol 0.25"}, 0.25f, 0.25f, false},
      {50, kTrackY, false, {}, 0.25f, 0.25f, false}}},
    // Within 100 units past the right end the knob stays there; releasing commits 1.
    {"PastTheRightEnd",
     {{50, kTrackY, true, {"sig6 vol 0.25"}, 0.25f, 0.0f, true},
      {290, kTrackY + 40, true, {"sig6 vol 1"}, 1.0f, 0.0f, true},
      {290, kTrackY + 40, false, {"sig6 vol 1", "sig5 vol 1"}, 1.0f, 1.0f, false}}},
    {"PastTheLeftEnd",
     {{150, kTrackY, true, {"sig6 vol 0.75"}, 0.75f, 0.0f, true},
      {-40, kTrackY, true, {"sig6 vol 0"}, 0.0f, 0.0f, true},
      {-40, kTrackY, false, {"sig6 vol 0", "sig5 vol 0"}, 0.0f, 0.0f, false}}},
    // Far from the track (200 below it: pointers have no negative
    // coordinates) with the button held, the knob goes back to the
    // committed value, with signals 6 and 5 in every such frame.
    {"DraggedAway",
     {{50, kTrackY, true, {"sig6 vol 0.25"}, 0.25f, 0.0f, true},
      {50, kTrackY, false, {"sig6 vol 0.25", "sig5 vol 0.25"}, 0.25f, 0.25f, false},
      {150, kTrackY, true, {"sig6 vol 0.75"}, 0.75f, 0.25f, true},
      {150, kTrackY + 200, true, {"sig6 vol 0.25", "sig5 vol 0.25"}, 0.25f, 0.25f, true},
      {150, kTrackY + 200, true, {"sig6 vol 0.25", "sig5 vol 0.25"}, 0.25f, 0.25f, true},
      {150, kTrackY + 200, false, {}, 0.25f, 0.25f, false}}},
    // A press off the track does nothing; moving onto the track held takes it.
    {"PressOutsideThenEnter",
     {{50, kTrackY + 60, true, {}, 0.0f, 0.0f, false}, {50, kTrackY, true, {"sig6 vol 0.25"}, 0.25f, 0.0f, true}}},
};

TEST_F(SliderTest, Drags) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.name);
        vol_->SetValue(0.0f, false);
        Press(false);
        MoveTo(0, 0);
        Step();
        Events();
        int n = 0;
        for (const DragFrame& f : c.frames) {
            SCOPED_TRACE(n++);
            Frame(f.dx, f.y, f.down);
            EXPECT_EQ(Events(), f.events);
            EXPECT_FLOAT_EQ(vol_->GetValue(), f.value);
            EXPECT_FLOAT_EQ(vol_->GetCommittedValue(), f.committed);
            EXPECT_EQ(PanelControl::GetMouseOwner() == vol_, f.owner);
            EXPECT_VEC2(vol_->GetKnob()->GetPosition(), 200.0f * f.value, 0);
        }
    }
}

// SetValue without notify moves the knob and raises only signal 6; it does
// not clamp.
TEST_F(SliderTest, SetValue) {
    vol_->SetValue(0.5f, false);
    EXPECT_EQ(Events(), (Trace{"sig6 vol 0.5"}));
    EXPECT_FLOAT_EQ(vol_->GetCommittedValue(), 0.5f);
    EXPECT_VEC2(vol_->GetKnob()->GetPosition(), 100, 0);
    vol_->SetValue(1.5f, true);
    EXPECT_EQ(Events(), (Trace{"sig6 vol 1.5", "sig5 vol 1.5"}));
    EXPECT_VEC2(vol_->GetKnob()->GetPosition(), 300, 0);
}

// The slider's clock is frozen: its animation time is the value.
TEST_F(SliderTest, AnimationTimeIsTheValue) {
    vol_->PlayAnimation("fade_in", 0.0f);
    vol_->SetValue(0.3f, false);
    EXPECT_FLOAT_EQ(vol_->GetTime(), 0.3f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(vol_->GetTime(), 0.3f);
    Frame(150, kTrackY, true);
    EXPECT_FLOAT_EQ(vol_->GetTime(), 0.75f);
}

// A track without length (offset 0): a press on it gives 0, never NaN.
TEST_F(SliderTest, TrackWithoutLength) {
    auto d = std::make_unique<PANEL_DESCRIPTOR>();
    d->exposure = -1.0f;
    auto* s = static_cast<SLIDER_DESCRIPTOR*>(NewControlDescriptor(CONTROL_SLIDERHOR));
    s->name = "flat";
    s->modelName = "knob";
    s->position = math::vector2(48, 200);
    s->offset = 0;
    d->firstControl = s;
    Panels()->RegisterDescriptor("Flat", std::move(d));
    PaneObject* pane = Panels()->AddPanel("Flat", nullptr);
    auto* flat = Find<PanelControlSliderHor>(pane, "flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_FLOAT_EQ(flat->GetTrackLength(), 0.0f);
    Events();
    MoveTo(58, 210);  // the whole track is the line x = 58
    Press(true);
    Step();
    EXPECT_FALSE(std::isnan(flat->GetValue()));
    EXPECT_FLOAT_EQ(flat->GetValue(), 0.0f);
    EXPECT_EQ(EventsStarting("sig"), (Trace{"sig6 flat 0"}));
    // The line is also the edge of the right end zone: the release there commits 1.
    Press(false);
    Step();
    EXPECT_EQ(EventsStarting("sig"), (Trace{"sig6 flat 1", "sig5 flat 1"}));
    EXPECT_FLOAT_EQ(flat->GetCommittedValue(), 1.0f);
}

}  // namespace
}  // namespace ctltest
