#include "core/Functors.h"

#include <cstring>

#include "core/app/Application.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"
#include "ui/TutorialCD.h"

Functors::Functors() = default;

Functors::~Functors() = default;  // the four connections disconnect themselves

template <class F>
void Functors::Add(Table<F>& table, const char* name, F fn) {
    for (const Entry<F>& e : table.entries) {
        if (SafeStrCmp(e.name, name) == 0) {
            LogPrintf(table.existMessage, name ? name : "");
            return;
        }
    }
    table.entries.push_back({name, fn, static_cast<int32_t>(HashName(name))});
}

template <class F>
int32_t Functors::Find(const Table<F>& table, const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < table.entries.size(); ++i)
        if (SafeStrCmp(table.entries[i].name, name) == 0) return static_cast<int32_t>(i);
    LogPrintf(table.notFoundMessage, name);
    return -1;
}

template <class F>
int32_t Functors::KeyOf(const Table<F>& table, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= table.entries.size()) return -1;
    return table.entries[static_cast<size_t>(index)].key;
}

template <class F>
int32_t Functors::FindByKey(const Table<F>& table, int32_t key) {
    for (size_t i = 0; i < table.entries.size(); ++i)
        if (table.entries[i].key == key) return static_cast<int32_t>(i);
    return -1;
}

void Functors::Init() {
    clicked_.Connect(GetSignal(SIGNAL_BUTTON_CLICKED), &Functors::OnButtonClicked, this);
    created_.Connect(GetSignal(SIGNAL_PANEL_CREATED), &Functors::OnPanelCreated, this);
    destroyed_.Connect(GetSignal(SIGNAL_PANEL_DESTROYED), &Functors::OnPanelDestroyed, this);
    animComplete_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &Functors::OnPanelAnimComplete, this);

    // "addpanel" and "newpanel" find their own entry by index: keep this order.
    AddAction("close", ActionClose);
    AddAction("addpanel", ActionAddPanel);
    AddAction("newpanel", ActionNewPanel);
    AddAction("pause", ActionPause);
    AddAction("resume", ActionResume);
    AddAction("forceresume", ActionForceResume);
    AddAction("fadein", ActionFadeIn);
    AddAction("fadeout", ActionFadeOut);
    AddAction("exit", ActionExit);
    AddAction("fullscreen", ActionFullscreen);
    AddAction("tut_close", ActionTutClose);
    AddAction("tut_click", ActionTutClick);

    AddMorphClass("cloth", CreateClothMC);
    AddMorphClass("tug", CreateTugMC);
}

void Functors::AddAction(const char* name, ActionFunction fn) { Add(actions_, name, fn); }
int32_t Functors::FindAction(const char* name) const { return Find(actions_, name); }
void Functors::AddPanelCreate(const char* name, PanelFunction fn) { Add(panelCreate_, name, fn); }
int32_t Functors::FindPanelCreate(const char* name) const { return Find(panelCreate_, name); }
void Functors::AddPanelDestroy(const char* name, PanelFunction fn) { Add(panelDestroy_, name, fn); }
int32_t Functors::FindPanelDestroy(const char* name) const { return Find(panelDestroy_, name); }
void Functors::AddPanelAnimComplete(const char* name, PanelFunction fn) { Add(panelAnimComplete_, name, fn); }
int32_t Functors::FindPanelAnimComplete(const char* name) const { return Find(panelAnimComplete_, name); }

int32_t Functors::GetActionKey(int32_t index) const { return KeyOf(actions_, index); }
int32_t Functors::FindActionByKey(int32_t key) const { return FindByKey(actions_, key); }
int32_t Functors::GetPanelCreateKey(int32_t index) const { return KeyOf(panelCreate_, index); }
int32_t Functors::FindPanelCreateByKey(int32_t key) const { return FindByKey(panelCreate_, key); }
int32_t Functors::GetPanelDestroyKey(int32_t index) const { return KeyOf(panelDestroy_, index); }
int32_t Functors::FindPanelDestroyByKey(int32_t key) const { return FindByKey(panelDestroy_, key); }
int32_t Functors::GetPanelAnimCompleteKey(int32_t index) const { return KeyOf(panelAnimComplete_, index); }
int32_t Functors::FindPanelAnimCompleteByKey(int32_t key) const { return FindByKey(panelAnimComplete_, key); }

const char* Functors::GetActionName(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= actions_.entries.size()) return nullptr;
    return actions_.entries[static_cast<size_t>(index)].name;
}

void Functors::AddMorphClass(const char* name, MorphFactory factory) {
    for (const MorphClass& m : morphClasses_) {
        if (name && m.name == name) {
            LogPrintf("Morph class exist:%s", name);
            return;
        }
    }
    morphClasses_.push_back({name ? name : "", factory});
}

void Functors::AddMorphData(const char* name, uint32_t value) {
    for (const MorphData& m : morphData_) {
        if (name && m.name == name) {
            LogPrintf("Morph data exist:%s", name);
            return;
        }
    }
    morphData_.push_back({name ? name : "", value});
}

MorphControl* Functors::CreateMorphClass(const char* className, const char* dataName) const {
    uint32_t data = 0;
    if (dataName) {
        for (const MorphData& m : morphData_)
            if (m.name == dataName) data = m.value;
    }
    MorphControl* made = nullptr;
    if (className) {
        for (const MorphClass& m : morphClasses_) {
            if (m.name == className) {
                made = m.factory ? m.factory(data) : nullptr;
                break;
            }
        }
    }
    if (!made) LogPrintf("Can't create morph_class:%s", className ? className : "(null)");
    return made;
}

void Functors::RunAction(int32_t index, PanelControl* control) const {
    if (index < 0 || static_cast<size_t>(index) >= actions_.entries.size()) return;
    if (ActionFunction fn = actions_.entries[static_cast<size_t>(index)].function) fn(control);
}

void Functors::OnButtonClicked(PanelControl* control) {
    ref<PanelControl> alive(control);
    auto* descriptor = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    auto* button = dynamic_cast<PanelControlButton*>(control);
    if (!descriptor || !button || !descriptor->HasActions()) return;
    // An action may destroy the clicked button (its panel released at once):
    // the remaining actions of the click are then not run.
    for (int32_t i = 0; i < descriptor->ActionCount() && alive.IsValid(); ++i) {
        int32_t index = descriptor->ActionIndex(i);
        if (index != -1) RunAction(index, control);
    }
}

void Functors::OnPanelCreated(PaneObject* pane) {
    PANEL_DESCRIPTOR* d = pane ? pane->GetDescriptor() : nullptr;
    int32_t index = d ? d->createHandler : -1;
    if (index < 0 || static_cast<size_t>(index) >= panelCreate_.entries.size()) return;
    if (PanelFunction fn = panelCreate_.entries[static_cast<size_t>(index)].function) fn(pane);
}

void Functors::OnPanelDestroyed(PaneObject* pane) {
    PANEL_DESCRIPTOR* d = pane ? pane->GetDescriptor() : nullptr;
    int32_t index = d ? d->destroyHandler : -1;
    if (index < 0 || static_cast<size_t>(index) >= panelDestroy_.entries.size()) return;
    if (PanelFunction fn = panelDestroy_.entries[static_cast<size_t>(index)].function) fn(pane);
}

void Functors::OnPanelAnimComplete(ref<TransformNode> node) {
    auto* pane = dynamic_cast<PaneObject*>(node.Get());
    if (!pane) return;
    PANEL_DESCRIPTOR* d = pane->GetDescriptor();
    int32_t index = d ? d->animCompleteHandler : -1;
    if (index < 0 || static_cast<size_t>(index) >= panelAnimComplete_.entries.size()) return;
    if (PanelFunction fn = panelAnimComplete_.entries[static_cast<size_t>(index)].function) fn(pane);
}

// ---- built-in actions ----

void ActionClose(PanelControl* control) {
    if (!control) return;
    if (PaneObject* panel = control->GetPanel()) panel->Close(true, true);
}

namespace {
// The parameter of the first action with this index in the clicked button's list.
const char* OwnActionParam(PanelControl* control, int32_t ownIndex) {
    auto* descriptor = control ? dynamic_cast<BUTTON_DESCRIPTOR*>(control->GetDescriptor()) : nullptr;
    if (!descriptor) return nullptr;
    for (int32_t i = 0; i < descriptor->ActionCount(); ++i)
        if (descriptor->ActionIndex(i) == ownIndex) return descriptor->ActionParam(i);
    return nullptr;
}
}  // namespace

void ActionAddPanel(PanelControl* control) {
    if (control) control->SetActionFlag(true);
    if (const char* name = OwnActionParam(control, 1)) PanelManager::Instance()->AddPanel(name, nullptr);
}

void ActionNewPanel(PanelControl* control) {
    if (control) control->SetActionFlag(true);
    if (const char* name = OwnActionParam(control, 2)) PanelManager::Instance()->NewPanel(name, nullptr);
}

void ActionPause(PanelControl*) { SetGlobalPause(true); }
void ActionResume(PanelControl*) { SetGlobalPause(false); }
void ActionForceResume(PanelControl*) { ActionResume(nullptr); }
void ActionFadeIn(PanelControl*) { GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(true); }
void ActionFadeOut(PanelControl*) { GetSignal(SIGNAL_SCREEN_DIM)->EmitBool(false); }

void ActionFullscreen(PanelControl* control) {
    auto* box = dynamic_cast<PanelControlCheckBox*>(control);
    if (!box) return;
    // The click has just inverted the flag; the box shows its old state until
    // the renderer has switched and sets every "fullscreen" box itself.
    const bool checked = box->IsChecked();
    box->SetChecked(!checked);
    Gfx::Instance()->SetFullscreen(checked);
}

void ActionTutClose(PanelControl* control) {
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    if (panel && panel->GetTutorial()) panel->GetTutorial()->Deactivate();
}

void ActionTutClick(PanelControl*) { GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(1); }
