// The control base: placement, visibility, the pane above a control, the
// mouse step through plain controls, and building a control tree.
#include "scene/Model.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

class ControlTest : public UiTest {};

CONTROL_DESCRIPTOR* WithChild(CONTROL_DESCRIPTOR* parent, CONTROL_DESCRIPTOR* child) {
    child->next = parent->firstChild;
    parent->firstChild = child;
    return parent;
}

// Positions are world positions unless "relative" is set.
TEST_F(ControlTest, PositionsAreWorldPositionsUnlessRelative) {
    CONTROL_DESCRIPTOR* world = PlainAt("world", 10, 5);
    CONTROL_DESCRIPTOR* local = PlainAt("local", 10, 5);
    local->absolute = false;
    Define("P", {WithChild(WithChild(PlainAt("parent", 50, 40), world), local)});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    pane->SetPosition(math::vector2(3, 3));  // after the build: both children follow
    EXPECT_VEC2(pane->FindChild<PanelControl>("world")->GetWorldPosition(), 13, 8);
    EXPECT_VEC2(pane->FindChild<PanelControl>("local")->GetWorldPosition(), 63, 48);
}

TEST_F(ControlTest, HideHidesTheChildrenUnlessTheyAreShown) {
    struct Case {
        bool showChilds;
        bool childVisible;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        CONTROL_DESCRIPTOR* parent = PlainAt("parent", 0, 0);
        parent->hide = true;
        parent->showChilds = c.showChilds;
        const std::string name = c.showChilds ? "Shown" : "Hidden";
        Define(name.c_str(), {WithChild(parent, PlainAt("child", 0, 0))});
        PaneObject* pane = Panels()->AddPanel(name.c_str(), nullptr);
        EXPECT_FALSE(pane->FindChild<PanelControl>("parent")->IsVisible(false)) << name;
        EXPECT_EQ(pane->FindChild<PanelControl>("child")->IsVisible(false), c.childVisible) << name;
    }
}

TEST_F(ControlTest, GetPanelWalksUpThroughControlsOnly) {
    Define("P", {WithChild(PlainAt("outer", 0, 0), WithChild(PlainAt("middle", 0, 0), PlainAt("inner", 0, 0)))});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    EXPECT_EQ(pane->FindChild<PanelControl>("inner")->GetPanel(), pane);

    CONTROL_DESCRIPTOR loose;
    Model* model = Model::Create(root_);
    PanelControl* underModel = PanelControl::Create(model, &loose);
    EXPECT_EQ(underModel->GetPanel(), nullptr);
    PanelControl* underRoot = PanelControl::Create(nullptr, &loose);
    EXPECT_EQ(underRoot->GetParent(), root_);
    EXPECT_EQ(underRoot->GetPanel(), nullptr);
    underRoot->Release();
    model->Release();
}

// A plain control without model or text has no sprites, yet its child
// button gets its mouse step.
TEST_F(ControlTest, AControlWithoutModelStepsItsChildren) {
    Define("P", {WithChild(PlainAt("holder", 0, 0), ButtonAt("b", 20, 20))});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    EXPECT_EQ(pane->FindChild<PanelControl>("holder")->GetSpriteCount(), 0);
    Events();
    MoveTo(30, 30);
    Step();
    EXPECT_EQ(Events(), (Trace{"snd btn_over", "sig3 b"}));
}

// The drag area is the union of the controls' bounds taken before their
// scale and rotation are applied.
TEST_F(ControlTest, BuildBoundsComeBeforeScale) {
    CONTROL_DESCRIPTOR* bg = PlainAt("bg", 10, 10, "panel_bg");
    bg->scale = math::vector2(2, 2);
    Define("P", {bg, ButtonAt("b", 100, 150)});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    EXPECT_VEC2(pane->GetDragArea().min, 10, 10);
    EXPECT_VEC2(pane->GetDragArea().max, 164, 174);
    EXPECT_VEC2(pane->FindChild<PanelControl>("bg")->GetScale(), 2, 2);
}

// A type that builds nothing ends its sibling chain, with a log line; data
// may rely on the skip.
TEST_F(ControlTest, AnUnbuildableTypeSkipsTheRestOfItsChain) {
    struct Case {
        int32_t type;
        const char* line;
    } cases[] = {{CONTROL_PARTICLE, "can't build control:odd (type 6)\n"},
                 {CONTROL_PANEL, "can't build control:odd (type 7)\n"},
                 {42, "can't build control:odd (type 42)\n"}};
    int n = 0;
    for (const Case& c : cases) {
        CONTROL_DESCRIPTOR* odd = PlainAt("odd", 0, 0);
        odd->controlType = c.type;
        const std::string name = "P" + std::to_string(n++);
        // Chained last to first: "after" is built, then "odd" stops the chain before "before".
        Define(name.c_str(), {PlainAt("before", 0, 0), odd, PlainAt("after", 0, 0)});
        ClearLog();
        PaneObject* pane = Panels()->AddPanel(name.c_str(), nullptr);
        ASSERT_NE(pane, nullptr);
        EXPECT_NE(pane->FindChild<PanelControl>("after"), nullptr);
        EXPECT_EQ(pane->FindChild<PanelControl>("before"), nullptr);
        EXPECT_EQ(LogText(), c.line);
    }
}

// "animation" plays when the control is built: "offset" sets the progress,
// else "delay" the (negative) time; an unknown name plays nothing.
TEST_F(ControlTest, AnimationOnBuild) {
    CONTROL_DESCRIPTOR* offset = PlainAt("offset", 0, 0);
    offset->animation = "fade_in";
    offset->time = 0.5f;
    offset->offset = 0.25f;
    offset->delay = 0.3f;
    CONTROL_DESCRIPTOR* delayed = PlainAt("delayed", 0, 0);
    delayed->animation = "fade_in";
    delayed->delay = 0.3f;
    CONTROL_DESCRIPTOR* unknown = PlainAt("unknown", 0, 0);
    unknown->animation = "no_such_animation";
    Define("P", {offset, delayed, unknown});
    PaneObject* pane = Panels()->AddPanel("P", nullptr);
    AnimationManager* animations = AnimationManager::Instance();
    auto* a = pane->FindChild<PanelControl>("offset");
    auto* b = pane->FindChild<PanelControl>("delayed");
    EXPECT_NE(animations->FindAnimator(a), nullptr);
    EXPECT_FLOAT_EQ(a->GetDuration(), 0.5f);
    EXPECT_FLOAT_EQ(a->GetTime(), 0.125f);
    EXPECT_NE(animations->FindAnimator(b), nullptr);
    EXPECT_FLOAT_EQ(b->GetDuration(), 1.0f);  // the animation's own
    EXPECT_FLOAT_EQ(b->GetTime(), -0.3f);
    EXPECT_EQ(animations->FindAnimator(pane->FindChild<PanelControl>("unknown")), nullptr);
}

}  // namespace
}  // namespace uitest
