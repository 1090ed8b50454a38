// Buttons: the click and press machines driven frame by frame, take-over by
// sort, disabling, hiding, shortcuts and a click that ends its own panel.
// (Shortcut keys through the application: tests/app/ui.)
#include <algorithm>

#include "scene/SpriteText.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

constexpr int kInX = 40, kInY = 30;      // inside "b" (20, 20, 64 x 24)
constexpr int kOutX = 200, kOutY = 200;  // outside every button

struct Frame {
    bool inside;
    bool down;
    Trace events;
    int32_t look;  // visual state after the step
};

struct MachineCase {
    const char* name;
    bool press;
    bool silence;
    std::vector<Frame> frames;
};

constexpr int32_t N = PanelControlButton::STATE_NORMAL;
constexpr int32_t A = PanelControlButton::STATE_ACTIVE;
constexpr int32_t P = PanelControlButton::STATE_PRESSED;

const Trace kEnter{"snd btn_over", "sig3 b"};
const Trace kClick{"snd btn_press", "sig2 b", "sig4 b"};

const MachineCase kMachineCases[] = {
    {"HoverInAndOut", false, false, {{true, false, kEnter, A}, {true, false, {}, A}, {false, false, {"sig4 b"}, N}}},
    // One frame after the click the button takes the pointer again.
    {"Click",
     false,
     false,
     {{true, false, kEnter, A}, {true, true, {}, P}, {true, false, kClick, A}, {true, false, kEnter, A}}},
    {"PressInsideOutInRelease",
     false,
     false,
     {{true, false, kEnter, A},
      {true, true, {}, P},
      {false, true, {}, A},
      {true, true, {"snd btn_over"}, P},
      {true, false, kClick, A}}},
    {"PressOutsideEnterRelease",
     false,
     false,
     {{false, true, {}, N},
      {true, true, {"snd btn_over"}, A},
      {true, false, {"snd btn_over"}, A},
      {true, false, {}, A},
      {false, false, {"sig4 b"}, N}}},
    {"PressOutsideAndReleaseOutside",
     false,
     false,
     // Pressed away from the button in the frame the pointer left it: the
     // hover ends there, so that the control under the press can take it.
     {{true, false, kEnter, A}, {false, true, {"sig4 b"}, N}, {false, false, {}, N}}},
    {"Silence",
     false,
     true,
     {{true, false, {"sig3 b"}, A}, {true, true, {}, P}, {true, false, {"sig2 b", "sig4 b"}, A}}},
    // Press mode fires when the button goes down; held it stays pressed.
    {"PressModeFiresOnDown",
     true,
     false,
     {{true, false, kEnter, A},
      {true, true, kClick, P},
      {true, true, {}, P},
      {true, false, {"snd btn_over"}, A},
      {false, false, {"sig4 b"}, N}}},
    // Arriving with the button held down (a drag over it) is no press.
    {"PressModeEntersOnlyWithTheButtonUp",
     true,
     false,
     {{false, true, {}, N}, {true, true, {}, N}, {true, false, kEnter, A}}},
};

class ButtonTest : public UiTest {};

// Frame scripts through the click and press machines: the trace and the look
// after every step.
TEST_F(ButtonTest, Machines) {
    int n = 0;
    for (const MachineCase& c : kMachineCases) {
        SCOPED_TRACE(c.name);
        BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 20);
        b->press = c.press;
        b->silence = c.silence;
        const std::string name = "P" + std::to_string(n++);
        Define(name.c_str(), {b});
        PaneObject* pane = Panels()->AddPanel(name.c_str(), nullptr);
        ASSERT_NE(pane, nullptr);
        auto* control = pane->FindChild<PanelControlButton>("b");
        ASSERT_NE(control, nullptr);
        Events();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            if (f.inside)
                MoveTo(kInX, kInY);
            else
                MoveTo(kOutX, kOutY);
            Press(f.down);
            Step();
            EXPECT_EQ(Events(), f.events) << "frame " << i;
            EXPECT_EQ(control->GetVisualState(), f.look) << "frame " << i;
        }
        pane->Release();
        MoveTo(kOutX, kOutY);
        Press(false);
        Step();
        Events();
    }
}

// Sort 2 takes the overlap from sort 1; the old owner returns to normal
// without signal 4. The same in press mode (the choice made for it).
TEST_F(ButtonTest, HigherSortTakesTheOverlap) {
    for (bool press : {false, true}) {
        SCOPED_TRACE(press ? "press mode" : "click mode");
        BUTTON_DESCRIPTOR* low = ButtonAt("low", 20, 20, 1);
        BUTTON_DESCRIPTOR* high = ButtonAt("high", 60, 20, 2);
        low->press = high->press = press;
        const char* name = press ? "PressOverlap" : "ClickOverlap";
        Define(name, {low, high});
        PaneObject* pane = Panels()->AddPanel(name, nullptr);
        Events();
        MoveTo(30, 30);  // low only
        Step();
        EXPECT_EQ(Events(), (Trace{"snd btn_over", "sig3 low"}));
        MoveTo(70, 30);  // both
        Step();
        EXPECT_EQ(Events(), (Trace{"snd btn_over", "sig3 high"}));
        EXPECT_EQ(PanelControl::GetMouseOwner(), pane->FindChild<PanelControl>("high"));
        EXPECT_EQ(pane->FindChild<PanelControlButton>("low")->GetVisualState(), PanelControlButton::STATE_NORMAL);
        EXPECT_EQ(pane->FindChild<PanelControlButton>("low")->GetPhase(), PanelControlButton::PHASE_IDLE);
        MoveTo(200, 200);
        Step();
        EXPECT_EQ(Events(), (Trace{"sig4 high"}));
        pane->Release();
        Step();
    }
}

// A pressed owner keeps the pointer whatever the sorts.
TEST_F(ButtonTest, APressedOwnerIsNotTakenOver) {
    Define("P", {ButtonAt("low", 20, 20, 1), ButtonAt("high", 60, 20, 2)});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    MoveTo(30, 30);
    Step();
    Press(true);
    Step();
    Events();
    MoveTo(70, 30);
    Step();
    EXPECT_EQ(Events(), Trace{});
    EXPECT_EQ(PanelControl::GetMouseOwner(), pane->FindChild<PanelControl>("low"));
}

// A tap (the move and the press in one frame, the release in the next) on
// the overlap, with the lower button hovered before and stepped first: the
// higher one takes the press as it takes the hover, and only it clicks.
// From either side, and whether or not the lower one held the pointer.
TEST_F(ButtonTest, ATapOnTheOverlapClicksTheHigherSortWhicheverStepsFirst) {
    const struct {
        const char* name;
        bool lowFirst;      // the lower button is stepped first
        bool lowHoveredBefore;
    } cases[] = {
        {"lower stepped first, hovered before", true, true},
        {"lower stepped first, nothing hovered before", true, false},
        {"higher stepped first, lower hovered before", false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BUTTON_DESCRIPTOR* low = ButtonAt("low", 20, 20, 1);
        BUTTON_DESCRIPTOR* high = ButtonAt("high", 60, 20, 2);
        const std::string name = "Tap" + std::to_string(n++);
        if (c.lowFirst) Define(name.c_str(), {low, high});
        else Define(name.c_str(), {high, low});
        PaneObject* pane = Panels()->AddPanel(name.c_str(), nullptr);
        ASSERT_NE(pane, nullptr);
        MoveTo(c.lowHoveredBefore ? 30 : 200, c.lowHoveredBefore ? 30 : 200);  // low only, or neither
        Step();
        Events();
        MoveTo(70, 30);  // both
        Press(true);
        Step();
        Press(false);
        Step();
        const Trace events = Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "sig2 high"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "sig2 low"), 0);
        pane->Release();
        MoveTo(200, 200);
        Step();
        Events();
    }
}

// Disabled while hovered: the Disabled style and the B_DISABLED picture at
// once; the next step gives up the pointer with signal 4.
TEST_F(ButtonTest, DisabledWhileHovered) {
    BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 20);
    Define("P", {b});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    auto* control = pane->FindChild<PanelControlButton>("b");
    MoveTo(kInX, kInY);
    Step();
    Events();
    gfx_->Render();
    const uint32_t activeCell = gfx_->GetDevice()->LastPresented().At(40, 30);
    control->SetEnabled(false);
    gfx_->Render();
    const uint32_t disabledCell = gfx_->GetDevice()->LastPresented().At(40, 30);
    // The disabled picture is grey (0x50 in the atlas), the active one blue.
    EXPECT_EQ(disabledCell & 0xFF, (disabledCell >> 8) & 0xFF);
    EXPECT_EQ(disabledCell & 0xFF, (disabledCell >> 16) & 0xFF);
    EXPECT_NEAR(static_cast<int>(disabledCell & 0xFF), 0x50, 2);
    EXPECT_GT(activeCell & 0xFF, (activeCell >> 16) & 0xFF);
    EXPECT_EQ(PanelControl::GetMouseOwner(), control);
    Step();
    EXPECT_EQ(Events(), (Trace{"sig4 b"}));
    EXPECT_EQ(PanelControl::GetMouseOwner(), nullptr);
    EXPECT_EQ(control->GetVisualState(), PanelControlButton::STATE_NORMAL);
    // A disabled button's reset raises nothing.
    control->ResetState();
    EXPECT_EQ(Events(), Trace{});
}

TEST_F(ButtonTest, AHiddenButtonIgnoresThePointerAndItsShortcut) {
    BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 20);
    b->hide = true;
    b->keys = {27};
    Define("P", {b});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    auto* control = pane->FindChild<PanelControlButton>("b");
    Events();
    MoveTo(kInX, kInY);
    Step();
    Click();
    EXPECT_FALSE(control->HandleKey(27));
    EXPECT_EQ(Events(), Trace{});
    control->SetVisible(true);
    EXPECT_TRUE(control->HandleKey(27));  // the pointer may be anywhere
    EXPECT_FALSE(control->HandleKey(13));
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 b", "sig4 b"}));
}

// A tap (the pointer's move and the press in one frame) belongs to what lay
// under it when it began. A panel opened after the press came in (in the
// press's own frame: by what the press did, or by a screen that ended under
// it) does not take it: its button under the held press only enters held,
// and its release clicks nothing. The next press is the button's own.
TEST_F(ButtonTest, APressBegunBeforeItsPanelOpenedIsNoTapOfItsButtons) {
    struct Case {
        const char* name;
        bool press;         // press mode
        bool openedBefore;  // the panel opened before the press, else after it
        Trace onPress;
        Trace onRelease;
    };
    const Case cases[] = {
        {"click mode, opened before", false, true, kEnter, kClick},
        {"click mode, opened after", false, false, {"snd btn_over"}, {"snd btn_over"}},
        {"press mode, opened before", true, true,
         {"snd btn_over", "sig3 b", "snd btn_press", "sig2 b", "sig4 b"}, {"snd btn_over"}},
        {"press mode, opened after", true, false, {}, kEnter},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 20);
        b->press = c.press;
        const std::string name = "T" + std::to_string(n++);
        Define(name.c_str(), {b});
        MoveTo(kOutX, kOutY);
        Step();
        ref<PaneObject> pane;
        if (c.openedBefore) pane = Panels()->AddPanel(name.c_str(), nullptr);
        MoveTo(kInX, kInY);
        Press(true);
        if (!c.openedBefore) pane = Panels()->AddPanel(name.c_str(), nullptr);
        ASSERT_TRUE(pane.IsValid());
        Events();
        Step();
        EXPECT_EQ(Events(), c.onPress) << "the press";
        Press(false);
        Step();
        EXPECT_EQ(Events(), c.onRelease) << "the release";
        // The next tap is the button's in every case.
        MoveTo(kOutX, kOutY);
        Step();
        Events();
        MoveTo(kInX, kInY);
        Click();
        const Trace events = Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "sig2 b"), 1) << "the next tap";
        pane->Release();
        Step();
    }
}

// A button that comes up in a press's frame, or was made after the last
// frame's step (so the frame the press came in is its first), was not there
// to be aimed at when the press began: the press is held for it, never its
// tap, in both press modes. One shown while its panel took no input was
// there: the press is its tap. The next press is the button's own.
TEST_F(ButtonTest, AButtonThatComesUpInAPresssFrameTakesItAsHeld) {
    struct Case {
        const char* name;
        bool press;  // press mode
        // What brings the button up: in the press's frame, or made after the
        // step of the frame before it.
        enum { kShown, kMadeAfterTheStep, kPanelTakesInputAgain } how;
        int clicks;  // of the press begun in that frame
    };
    const Case cases[] = {
        {"click mode, shown in the press's frame", false, Case::kShown, 0},
        {"click mode, made after the last frame's step", false, Case::kMadeAfterTheStep, 0},
        {"press mode, shown in the press's frame", true, Case::kShown, 0},
        {"press mode, made after the last frame's step", true, Case::kMadeAfterTheStep, 0},
        // Shown all along while its panel took no input: there to be aimed at.
        {"click mode, its panel taking input again in the press's frame", false, Case::kPanelTakesInputAgain, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BUTTON_DESCRIPTOR* b = ButtonAt("b", 20, 20);
        b->press = c.press;
        const std::string name = "U" + std::to_string(n++);
        Define(name.c_str(), {b});
        MoveTo(kOutX, kOutY);
        ref<PaneObject> pane;
        PanelControlButton* button = nullptr;
        if (c.how != Case::kMadeAfterTheStep) {
            pane = Panels()->AddPanel(name.c_str(), nullptr);
            ASSERT_TRUE(pane.IsValid());
            button = pane->FindChild<PanelControlButton>("b");
            ASSERT_NE(button, nullptr);
            if (c.how == Case::kShown) button->SetVisible(false);
            if (c.how == Case::kPanelTakesInputAgain) pane->SetEnabled(false);
            Step();
            Step();
        } else {
            Step();
            pane = Panels()->AddPanel(name.c_str(), nullptr);
            ASSERT_TRUE(pane.IsValid());
            button = pane->FindChild<PanelControlButton>("b");
            // The frame ends without another panel step.
            GetWinMouse()->EndFrame();
        }
        MoveTo(kInX, kInY);
        Press(true);
        if (c.how == Case::kShown) button->SetVisible(true);
        if (c.how == Case::kPanelTakesInputAgain) pane->SetEnabled(true);
        Events();
        Step();
        Press(false);
        Step();
        const Trace held = Events();
        EXPECT_EQ(std::count(held.begin(), held.end(), "sig2 b"), c.clicks) << "the press of that frame";
        // The next tap is the button's in every case.
        MoveTo(kOutX, kOutY);
        Step();
        Events();
        MoveTo(kInX, kInY);
        Click();
        const Trace events = Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "sig2 b"), 1) << "the next tap";
        pane->Release();
        Step();
    }
}

// An action that releases its own panel ends the walk over the panel's
// controls: the control stepped after it is never reached.
void ReleaseOwnPanel(PanelControl* control) {
    StandInRecord("act release");
    control->GetPanel()->Release();
}

TEST_F(ButtonTest, AnActionThatReleasesItsPanelEndsTheWalk) {
    Functors::Instance()->AddAction("release_panel", &ReleaseOwnPanel);
    BUTTON_DESCRIPTOR* first = ButtonAt("first", 20, 20);
    BUTTON_DESCRIPTOR* killer = ButtonAt("killer", 20, 20);
    killer->AddAction(Functors::Instance()->FindAction("release_panel"), nullptr);
    killer->AddAction(Functors::Instance()->FindAction("test_act"), "never");
    // Over the same place: were "first" stepped after the release, it would
    // take the pointer (press mode, button up, no owner).
    first->press = true;
    // Children stand in the order given: "killer" is stepped first.
    Define("P", {killer, first});
    ref<PaneObject> pane(Panels()->AddPanel("P", nullptr));
    MoveTo(kInX, kInY);
    Step();
    Press(true);
    Step();
    Events();
    Press(false);
    Step();
    EXPECT_FALSE(pane.IsValid());
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 killer", "act release", "sig1 P"}));
    EXPECT_EQ(PanelControl::GetMouseOwner(), nullptr);
    Step();
    EXPECT_EQ(Panels()->GetPanelCount(), 0u);
}

// A button whose click releases it ends its panel's step, but the panel
// lives on: the buttons stepped after it still note that they are shown, so
// that a tap on one of them in the next frame is its tap, not a press held
// from before it came up.
void ReleaseSelf(PanelControl* control) {
    StandInRecord("act release self");
    control->Release();
}

TEST_F(ButtonTest, AButtonStepsAsShownInTheFrameAnotherOfItsPanelGoes) {
    Functors::Instance()->AddAction("release_self", &ReleaseSelf);
    BUTTON_DESCRIPTOR* gone = ButtonAt("gone", 20, 20);
    gone->AddAction(Functors::Instance()->FindAction("release_self"), nullptr);
    BUTTON_DESCRIPTOR* stay = ButtonAt("stay", 120, 20);
    // Children stand in the order given: "gone" is stepped first.
    Define("P", {gone, stay});
    ref<PaneObject> pane(Panels()->AddPanel("P", nullptr));
    MoveTo(kInX, kInY);
    Step();
    Click();
    ASSERT_TRUE(pane.IsValid());
    ASSERT_EQ(pane->FindChild<PanelControlButton>("gone"), nullptr) << "the click released its button";
    Events();
    // A tap on the other button in the very next frame.
    MoveTo(140, 30);
    Click();
    const Trace events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sig2 stay"), 1) << "the tap";
    pane->Release();
    Step();
}

// A button outside any pane (as under a particle control) clicks without a
// timer to stop, and "close" does nothing for it.
TEST_F(ButtonTest, AClickOutsideAnyPane) {
    BUTTON_DESCRIPTOR d;
    d.controlType = CONTROL_BUTTON;
    d.name = "loose";
    d.AddAction(Functors::Instance()->FindAction("close"), nullptr);
    PanelControlButton* b = PanelControlButton::Create(nullptr, &d);
    b->ApplyDescriptor();
    Events();
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 loose", "sig4 loose"}));
    b->Release();
}

struct Look {
    uint32_t color;
    float x, y;
};

Look LookOf(PanelControlButton* b) {
    SpriteText* t = b->FindTextSprite();
    return t ? Look{t->GetColor(), t->GetOffset().x, t->GetOffset().y} : Look{0, 0, 0};
}

// The style's state for the look goes onto the text sprite: its colour and
// the text record's offset plus the state's. A style without the slot uses
// its Normal slot; without Normal the text keeps its look.
TEST_F(ButtonTest, StyledTextFollowsTheLook) {
    ASSERT_TRUE(LoadPanels());
    BUTTON_STYLE* pressedOnly = Panels()->CreateButtonStyle("pressed_only");
    pressedOnly->states[BUTTON_STYLE::PRESSED] = std::make_unique<BUTTON_STATE>();
    pressedOnly->states[BUTTON_STYLE::PRESSED]->color = 0xFF00FF00u;
    struct Case {
        const char* style;
        Look normal, active, pressed, disabled;
    } cases[] = {
        {"menu", {0xFFC8D0E0u, 8, 6}, {0xFFFFE070u, 9, 6}, {0xFFFFFFFFu, 9, 7}, {0xFF909090u, 8, 6}},
        {"plain", {0xFF112233u, 10, 9}, {0xFF112233u, 10, 9}, {0xFFFFFFFFu, 8, 6}, {0xFF112233u, 10, 9}},
        {"pressed_only", {0xFF445566u, 8, 6}, {0xFF445566u, 8, 6}, {0xFF00FF00u, 8, 6}, {0xFF00FF00u, 8, 6}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        BUTTON_DESCRIPTOR* d = ButtonAt("b", 20, 20);
        d->style = Panels()->FindButtonStyle(c.style);
        d->text = new TEXT_DESCRIPTOR();
        d->text->text = "$ID_OPEN";
        d->text->font = "box";
        d->text->color = 0xFF445566u;
        d->text->offset = math::vector2(8, 6);
        const std::string name = "S" + std::to_string(n++);
        Define(name.c_str(), {d});
        PaneObject* pane = Panels()->AddPanel(name.c_str(), nullptr);
        auto* b = pane->FindChild<PanelControlButton>("b");
        auto expect = [&](const Look& l, const char* what) {
            const Look got = LookOf(b);
            EXPECT_EQ(got.color, l.color) << what;
            EXPECT_FLOAT_EQ(got.x, l.x) << what;
            EXPECT_FLOAT_EQ(got.y, l.y) << what;
        };
        expect(c.normal, "normal");
        b->SetVisualState(PanelControlButton::STATE_ACTIVE);
        expect(c.active, "active");
        b->SetVisualState(PanelControlButton::STATE_PRESSED);
        expect(c.pressed, "pressed");
        b->SetEnabled(false);
        expect(c.disabled, "disabled");
        // The text is set again after each look: the localised text stays.
        ASSERT_NE(b->GetTextCopy(), nullptr);
        EXPECT_EQ(*b->GetTextCopy(), "$ID_OPEN");
        ASSERT_NE(b->GetTextCopyW(), nullptr);
        EXPECT_EQ(*b->GetTextCopyW(), u"Open");
        EXPECT_EQ(b->FindTextSprite()->GetCharCount(), 4u);
        pane->Release();
    }
}

// A clone stands under the same parent with the same descriptor and texts.
TEST_F(ButtonTest, CloneKeepsTheTexts) {
    BUTTON_DESCRIPTOR* d = ButtonAt("b", 20, 20);
    d->keys = {27};
    Define("P", {d});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    auto* b = pane->FindChild<PanelControlButton>("b");
    b->SetTextW(u"wide");
    b->SetText("narrow");
    auto* copy = dynamic_cast<PanelControlButton*>(b->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), pane);
    EXPECT_EQ(copy->GetDescriptor(), d);
    EXPECT_EQ(*copy->GetTextCopy(), "narrow");
    EXPECT_EQ(*copy->GetTextCopyW(), u"wide");
    EXPECT_EQ(copy->GetVisualState(), PanelControlButton::STATE_NORMAL);
}

}  // namespace
}  // namespace uitest
