/*
 * Connects the panel signals to the named callback tables and supplies the built-in actions that a
 * panel's buttons can run. A static object hands over the set-up function before main; when the
 * set-up runs, it connects four signals and fills the action and morph tables. From then on a
 * button click walks the button's action list and runs each entry by index, while panel signals go
 * to the handler numbers in the panel's descriptor. The shell's own actions come from one shared
 * struct, which must be filled before the set-up reads it.
 */
#include "ui/PanelActions.h"

#include "core/Ref.h"
#include "gfx/Gfx.h"
#include "scene/MorphControl.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlCheckBox.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"
#include "ui/TutorialCD.h"

namespace {
ShellActions g_shellActions;

struct InstallSetUp {
    InstallSetUp() { SetFunctorsSetUp(&SetUpPanelFunctors); }
} s_installSetUp;

// The parameter of the first action with this index in the clicked button's list.
const char* OwnActionParam(PanelControl* control, int32_t ownIndex) {
    // A null control, or one whose descriptor is not a button's, gives null, so callers need no
    // check of their own.
    auto* descriptor = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    if (!descriptor) return nullptr;
    for (int32_t i = 0; i < descriptor->ActionCount(); ++i)
        if (descriptor->ActionIndex(i) == ownIndex) return descriptor->ActionParam(i);
    return nullptr;
}
}  // namespace

// The set-up reads these pointers at the moment it registers the actions, so the shell has to call
// this before Functors::Init.
void SetShellActions(const ShellActions& actions) { g_shellActions = actions; }

void SetUpPanelFunctors(Functors* functors) {
    functors->GetClickedConnection().Connect(GetSignal(SIGNAL_BUTTON_CLICKED), &RunButtonActions, functors);
    functors->GetCreatedConnection().Connect(GetSignal(SIGNAL_PANEL_CREATED), &RunPanelCreated, functors);
    functors->GetDestroyedConnection().Connect(GetSignal(SIGNAL_PANEL_DESTROYED), &RunPanelDestroyed, functors);
    functors->GetAnimCompleteConnection().Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &RunPanelAnimComplete,
                                                  functors);

    // "addpanel" and "newpanel" find their own entry by index: keep this order.
    functors->AddAction("close", ActionClose);
    functors->AddAction("addpanel", ActionAddPanel);
    functors->AddAction("newpanel", ActionNewPanel);
    functors->AddAction("pause", g_shellActions.pause);
    functors->AddAction("resume", g_shellActions.resume);
    functors->AddAction("forceresume", g_shellActions.forceResume);
    functors->AddAction("fadein", ActionFadeIn);
    functors->AddAction("fadeout", ActionFadeOut);
    functors->AddAction("exit", g_shellActions.exit);
    functors->AddAction("fullscreen", ActionFullscreen);
    functors->AddAction("tut_close", ActionTutClose);
    functors->AddAction("tut_click", ActionTutClick);

    functors->AddMorphClass("cloth", CreateClothMC);
    functors->AddMorphClass("tug", CreateTugMC);
}

// ---- the four signals ----

void RunButtonActions(Functors* functors, PanelControl* control) {
    // Taken before any action runs, because the raw pointer cannot tell whether the button still
    // exists.
    ref<PanelControl> alive(control);
    auto* descriptor = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    auto* button = dynamic_cast<PanelControlButton*>(control);
    if (!descriptor || !button || !descriptor->HasActions()) return;
    // An action may destroy the clicked button (its panel released at once):
    // the remaining actions of the click are then not run.
    for (int32_t i = 0; i < descriptor->ActionCount() && alive.IsValid(); ++i) {
        // An entry with index -1 is skipped and the rest of the list still runs.
        int32_t index = descriptor->ActionIndex(i);
        if (index != -1) functors->RunAction(index, control);
    }
}

void RunPanelCreated(Functors* functors, PaneObject* pane) {
    // Without a pane or descriptor the handler number is -1, and the call is still made.
    PANEL_DESCRIPTOR* d = pane ? pane->GetDescriptor() : nullptr;
    functors->RunPanelCreate(d ? d->createHandler : -1, pane);
}

void RunPanelDestroyed(Functors* functors, PaneObject* pane) {
    PANEL_DESCRIPTOR* d = pane ? pane->GetDescriptor() : nullptr;
    functors->RunPanelDestroy(d ? d->destroyHandler : -1, pane);
}

void RunPanelAnimComplete(Functors* functors, ref<TransformNode> node) {
    // The signal can carry a node that is not a panel; the cast turns that into null and it is
    // ignored.
    auto* pane = dynamic_cast<PaneObject*>(node.Get());
    if (!pane) return;
    PANEL_DESCRIPTOR* d = pane->GetDescriptor();
    functors->RunPanelAnimComplete(d ? d->animCompleteHandler : -1, pane);
}

// ---- built-in actions ----

void ActionClose(PanelControl* control) {
    if (!control) return;
    // Without a timed transition the pane is released inside this call and the button may go with
    // it, so control must not be used afterwards.
    if (PaneObject* panel = control->GetPanel()) panel->Close(true, true);
}

void ActionAddPanel(PanelControl* control) {
    if (control) control->SetActionFlag(true);
    // Indexes count from 0 in registration order: "close" is 0, "addpanel" 1, "newpanel" 2.
    if (const char* name = OwnActionParam(control, 1)) PanelManager::Instance()->AddPanel(name, nullptr);
}

void ActionNewPanel(PanelControl* control) {
    if (control) control->SetActionFlag(true);
    if (const char* name = OwnActionParam(control, 2)) PanelManager::Instance()->NewPanel(name, nullptr);
}

void ActionFadeIn(PanelControl*) { GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(true); }
void ActionFadeOut(PanelControl*) { GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(false); }

void ActionFullscreen(PanelControl* control) {
    auto* box = dynamic_cast<PanelControlCheckBox*>(control);
    if (!box) return;
    // The click has just inverted the flag; the box shows its old state until
    // the renderer has switched and sets every "fullscreen" box itself.
    const bool checked = box->IsChecked();
    // For example, a box showing unchecked is clicked: checked reads true, the box goes back to
    // false, and fullscreen is requested with true.
    box->SetChecked(!checked);
    Gfx::Instance()->SetFullscreen(checked);
}

void ActionTutClose(PanelControl* control) {
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    // Panels whose owner object is not a tutorial are left alone.
    if (panel && panel->GetTutorial()) panel->GetTutorial()->Deactivate();
}

void ActionTutClick(PanelControl*) { GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(1); }
