// Check boxes: the flag flips before the click's signal and actions, the
// checked and unchecked sprites follow the flag and the look, and the
// "fullscreen" box follows the display mode.
#include "scene/Sprite.h"
#include "tests/ui/controls/ControlFixture.h"

namespace ctltest {
namespace {

class CheckBoxTest : public ControlTest {};

constexpr int kSoundX = 60, kSoundY = 64;  // inside "snd_on" (48, 52, 24 x 24)

TEST_F(CheckBoxTest, TwoClicksComeBackWithOneSignalEach) {
    PaneObject* pane = Open("Options");
    auto* box = Find<PanelControlCheckBox>(pane, "snd_on");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    MoveTo(kSoundX, kSoundY);
    Step();
    Events();
    // Signal 2 and the box's action see the new state.
    const Trace clicks[] = {{"snd btn_press", "sig2 snd_on checked 1", "act test_act sound", "sig4 snd_on"},
                            {"snd btn_press", "sig2 snd_on checked 0", "act test_act sound", "sig4 snd_on"}};
    for (const Trace& expected : clicks) {
        Press(true);
        Step();
        Press(false);
        Step();
        EXPECT_EQ(Events(), expected);
        Step();  // the box takes the pointer again
        EXPECT_EQ(Events(), (Trace{"snd btn_over", "sig3 snd_on"}));
    }
    EXPECT_FALSE(box->IsChecked());
}

// A sprite that records, when the renderer's animated-sprite pass runs,
// that the draw queued it.
class QueuedSprite : public Sprite {
public:
    explicit QueuedSprite(TransformNode* owner) : Sprite(owner) {}
    static Sprite* Make(TransformNode* owner) { return new QueuedSprite(owner); }
    bool IsAnimated() override { return true; }
    void Update() override { StandInRecord("queued " + name); }
    std::string name;
};

// A box whose sprites record their queuing: one per look, the marks, a
// checked mark that also carries the pressed look, and a plain picture.
PanelControlCheckBox* RecordingBox(TransformNode* parent, BUTTON_DESCRIPTOR* d) {
    PanelControlCheckBox* box = PanelControlCheckBox::Create(parent, d);
    box->ApplyDescriptor();
    const struct {
        const char* name;
        uint32_t flags;
    } sprites[] = {{"N", PanelControlButton::B_NORMAL},
                   {"A", PanelControlButton::B_ACTIVE},
                   {"P", PanelControlButton::B_PRESSED},
                   {"D", PanelControlButton::B_DISABLED},
                   {"U", PanelControlButton::B_UNCHECKED},
                   {"C", PanelControlButton::B_CHECKED},
                   {"CP", PanelControlButton::B_CHECKED | PanelControlButton::B_PRESSED},
                   {"X", 0}};
    for (const auto& s : sprites) {
        auto* sprite = static_cast<QueuedSprite*>(box->AddSprite(&QueuedSprite::Make));
        sprite->name = s.name;
        sprite->AddFlags(s.flags);
    }
    return box;
}

// Checked marks only while checked, unchecked marks only while not; the
// button's own pass then adds the look's sprites, which takes in a mark that
// carries the look whatever the flag (CP twice when checked and pressed).
TEST_F(CheckBoxTest, DrawTable) {
    constexpr int32_t N = PanelControlButton::STATE_NORMAL;
    constexpr int32_t A = PanelControlButton::STATE_ACTIVE;
    constexpr int32_t P = PanelControlButton::STATE_PRESSED;
    const struct Case {
        bool checked;
        int32_t look;
        bool enabled;
        Trace queued;
    } cases[] = {
        {false, N, true, {"queued U", "queued N", "queued X"}},
        {false, A, true, {"queued U", "queued A", "queued X"}},
        {false, P, true, {"queued U", "queued P", "queued CP", "queued X"}},
        {false, N, false, {"queued U", "queued D", "queued X"}},
        {false, A, false, {"queued U", "queued D", "queued X"}},
        {false, P, false, {"queued U", "queued D", "queued X"}},
        {true, N, true, {"queued C", "queued CP", "queued N", "queued X"}},
        {true, A, true, {"queued C", "queued CP", "queued A", "queued X"}},
        {true, P, true, {"queued C", "queued CP", "queued P", "queued CP", "queued X"}},
        {true, N, false, {"queued C", "queued CP", "queued D", "queued X"}},
        {true, A, false, {"queued C", "queued CP", "queued D", "queued X"}},
        {true, P, false, {"queued C", "queued CP", "queued D", "queued X"}},
    };
    BUTTON_DESCRIPTOR d;
    d.controlType = CONTROL_CHECKBOX;
    PanelControlCheckBox* box = RecordingBox(root_, &d);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.checked) + " " + std::to_string(c.look) + " " + std::to_string(c.enabled));
        box->SetChecked(c.checked);
        box->SetEnabled(c.enabled);
        box->SetVisualState(c.look);
        StandInCalls().clear();
        box->Draw(gfx_);
        gfx_->UpdateAnimatedSprites();
        std::vector<std::string> queued;
        for (const std::string& line : StandInCalls())
            if (line.rfind("queued ", 0) == 0) queued.push_back(line);
        EXPECT_EQ(queued, c.queued);
    }
    box->Release();
}

// The renderer's last frame at (x, y), without alpha.
uint32_t Shown(Gfx_DX8* gfx, int x, int y) {
    gfx->Render();
    gfx->UpdateAnimatedSprites();
    return gfx->GetDevice()->LastPresented().At(x, y) & 0xFFFFFFu;
}

// SetChecked under the pointer: nothing is raised, and the next frame's
// drawing shows the other mark (the tick's green inside the box).
TEST_F(CheckBoxTest, SetCheckedUnderThePointer) {
    PaneObject* pane = Open("Options");
    auto* box = Find<PanelControlCheckBox>(pane, "snd_on");
    ASSERT_NE(box, nullptr);
    MoveTo(kSoundX, kSoundY);
    Step();
    EXPECT_EQ(box->GetVisualState(), PanelControlButton::STATE_ACTIVE);
    constexpr int kTickX = 48 + 4 + 8, kTickY = 52 + 4 + 10;
    const uint32_t unchecked = Shown(gfx_, kTickX, kTickY);
    Events();
    box->SetChecked(true);
    EXPECT_EQ(Events(), Trace{});
    EXPECT_EQ(box->GetVisualState(), PanelControlButton::STATE_ACTIVE);
    const uint32_t checked = Shown(gfx_, kTickX, kTickY);
    EXPECT_NE(checked, unchecked);
    EXPECT_EQ(checked, 0x60DF60u);  // the tick 60E060 times the white corners
    Step();
    EXPECT_EQ(Events(), Trace{});
}

// The children of a node that are check boxes, by pattern: flat, or depth
// first with each box before its descendants.
TEST_F(CheckBoxTest, FindChildren) {
    BUTTON_DESCRIPTOR d;
    CONTROL_DESCRIPTOR plain;
    PaneObject* pane = PaneObject::Create(nullptr);
    // Each new child goes in front: made last to first.
    auto named = [](PanelControl* c, const char* name) {
        c->SetName(name);
        return c;
    };
    named(PanelControlCheckBox::Create(pane, &d), "d");
    PanelControl* holder = named(PanelControl::Create(pane, &plain), "holder");
    PanelControl* b = named(PanelControlCheckBox::Create(holder, &d), "b");
    named(PanelControlCheckBox::Create(b, &d), "c");
    named(PanelControlButton::Create(holder, &d), "button");
    named(PanelControlCheckBox::Create(pane, &d), "a");
    auto names = [](const std::vector<PanelControlCheckBox*>& boxes) {
        std::string out;
        for (PanelControlCheckBox* box : boxes) out += box->GetName();
        return out;
    };
    EXPECT_EQ(names(pane->FindChildren<PanelControlCheckBox>("*", false)), "ad");
    EXPECT_EQ(names(pane->FindChildren<PanelControlCheckBox>("*", true)), "abcd");
    EXPECT_EQ(names(pane->FindChildren<PanelControlCheckBox>("?", true)), "abcd");
    EXPECT_EQ(names(pane->FindChildren<PanelControlCheckBox>("b*", true)), "b");
    pane->Release();
}

// "fullscreen": the click flips the flag, the action flips it back and asks
// the renderer for the new mode; the box shows its old state until the
// device reset, which sets every "fullscreen" box below the root.
TEST_F(CheckBoxTest, FullscreenFollowsTheRenderer) {
    PaneObject* options = Open("Options");
    auto* box = Find<PanelControlCheckBox>(options, "fullscreen");
    ASSERT_NE(box, nullptr);
    // A second panel with a nested "fullscreen" box, and a box of another name.
    auto d = std::make_unique<PANEL_DESCRIPTOR>();
    d->exposure = -1.0f;
    CONTROL_DESCRIPTOR* holder = NewControlDescriptor(CONTROL_PLAIN);
    holder->name = "holder";
    CONTROL_DESCRIPTOR* nested = NewControlDescriptor(CONTROL_CHECKBOX);
    nested->name = "fullscreen";
    CONTROL_DESCRIPTOR* other = NewControlDescriptor(CONTROL_CHECKBOX);
    other->name = "other";
    holder->firstChild = nested;
    nested->next = other;
    d->firstControl = holder;
    Panels()->RegisterDescriptor("More", std::move(d));
    PaneObject* more = Panels()->AddPanel("More", nullptr);
    auto* nestedBox = Find<PanelControlCheckBox>(more, "fullscreen");
    auto* otherBox = Find<PanelControlCheckBox>(more, "other");
    ASSERT_NE(nestedBox, nullptr);
    ASSERT_NE(otherBox, nullptr);

    ASSERT_TRUE(gfx_->IsWindowed());
    EXPECT_TRUE(box->Click());
    EXPECT_FALSE(gfx_->IsWindowed());  // asked for full screen
    EXPECT_FALSE(box->IsChecked());    // the old state until the switch
    ASSERT_TRUE(gfx_->ResetDevice());
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(nestedBox->IsChecked());
    EXPECT_FALSE(otherBox->IsChecked());

    EXPECT_TRUE(box->Click());  // and back
    EXPECT_TRUE(gfx_->IsWindowed());
    EXPECT_TRUE(box->IsChecked());
    ASSERT_TRUE(gfx_->ResetDevice());
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(nestedBox->IsChecked());
}

}  // namespace
}  // namespace ctltest
