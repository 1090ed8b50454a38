/*
 * Ties the state machine to a real panel: while active, tutorial events drive Step, and the end of
 * an animation on the panel itself is sent back as the ANIM event. The panel is opened on demand
 * when a state is shown and held by a reference that can go stale, so each use tests it first.
 */
#include "ui/TutorialCD.h"

#include "platform/sys/Diag.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

TutorialCD::~TutorialCD() {
    // The back pointer is cleared only while it is still this object's, so another owner's is left
    // alone.
    if (PaneObject* panel = panel_.Get(); panel && panel->GetCustomData() == this) panel->SetCustomData(nullptr);
    eventConnection_.Disconnect();
    animConnection_.Disconnect();
}

Tutorial* TutorialCD::Create() { return new TutorialCD(); }

void TutorialCD::Activate() {
    DisableMouse();
    // Row 0 is only the starting point; nothing shows until an event reaches Step.
    SetCurrentRow(0);
    eventConnection_.Connect(GetSignal(SIGNAL_TUTORIAL_EVENT), &Tutorial::Step, static_cast<Tutorial*>(this));
    animConnection_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &TutorialCD::OnPanelAnimComplete, this);
    active_ = true;
}

void TutorialCD::Deactivate() {
    platform::DebugOutput("Deact\n");
    EnableMouse();
    // With row -1, Step ignores any event that still arrives.
    SetCurrentRow(-1);
    eventConnection_.Disconnect();
    animConnection_.Disconnect();
    active_ = false;
    PaneObject* panel = panel_.Get();
    // Transients must leave before the panel is released or faded, as they move to the scene root
    // to finish their exits.
    if (!panel) return;
    // Without any control the panel itself is searched.
    if (PanelControl* first = panel->FindChild<PanelControl>("*"))
        FadeOutTransients(first);
    else
        FadeOutTransients(panel);
    panel->SetCustomData(nullptr);
    if (GetFadeOutIndex() == -1)
        panel->Release();
    else
        panel->PlayFadeOut(GetFadeOutIndex());
}

PanelControl* TutorialCD::OpenPanel(int32_t fadeInIndex) {
    // A panel that has gone is opened again by the next state.
    if (!panel_.IsValid()) {
        if (PaneObject* panel = PanelManager::Instance()->AddPanel(GetPanelName(), nullptr)) {
            panel_ = panel;
            panel->PlayFadeIn(fadeInIndex);
            panel->SetCustomData(this);
            ShowNode("ok_*", false);
            ShowNode("click_*", false);
        }
    }
    PaneObject* panel = panel_.Get();
    return panel ? panel->FindByPath<PanelControl>("text_*") : nullptr;
}

void TutorialCD::ShowNode(const char* pattern, bool on) {
    PaneObject* panel = panel_.Get();
    if (!panel) return;
    if (TransformNode* node = panel->FindChild<TransformNode>(pattern)) node->SetVisible(on);
}

void TutorialCD::EnableClick(int32_t) { ShowNode("click_*", true); }

void TutorialCD::DisableClick() { ShowNode("click_*", false); }

void TutorialCD::ShowOk(bool on) { ShowNode("ok_*", on); }

void TutorialCD::ShowSkip(bool on) { ShowNode("skip_*", on); }

void TutorialCD::OnPanelAnimComplete(ref<TransformNode> node) {
    TransformNode* finished = node.Get();
    // Animations of the panel's children complete on the same signal and are filtered out here.
    if (finished && finished == panel_.Get()) GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(static_cast<int32_t>(EVENT_ANIM));
}
