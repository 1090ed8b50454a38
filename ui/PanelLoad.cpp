/*
 * Turns the elements of panel definition files into panel records, button styles and anim states
 * held by the panel manager. Each loader reads its attributes in Begin; controls, texts, actions
 * and shortcuts then offer themselves to their parent through AddChild, while transitions and
 * states look up the parent's type themselves. A control joins the tree before its own children
 * are read, so later children extend a record already in place. What must wait for all children,
 * the order of a button's actions and the transition lists, is done in End.
 */
#include "ui/PanelLoad.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Functors.h"
#include "core/Log.h"
#include "ui/PanelHost.h"
#include "ui/PanelManager.h"

namespace {

LoaderRegistration<PanelsLoad> s_panelsLoad("Panels");
LoaderRegistration<PanelLoad> s_panelLoad("Panel");
LoaderRegistration<TransitionsLoad> s_transitionsLoad("Transitions");
LoaderRegistration<FadeInLoad> s_fadeInLoad("FadeIn");
LoaderRegistration<FadeOutLoad> s_fadeOutLoad("FadeOut");
LoaderRegistration<PanelControlLoad> s_panelControlLoad("PanelControl");
LoaderRegistration<ActionLoad> s_actionLoad("Action");
LoaderRegistration<ShortcutLoad> s_shortcutLoad("Shortcut");
LoaderRegistration<TextLoad> s_textLoad("Text");
LoaderRegistration<StylesLoad> s_stylesLoad("Styles");
LoaderRegistration<StyleLoad> s_styleLoad("Style");
LoaderRegistration<NormalLoad> s_normalLoad("Normal");
LoaderRegistration<ActiveLoad> s_activeLoad("Active");
LoaderRegistration<PressedLoad> s_pressedLoad("Pressed");
LoaderRegistration<DisabledLoad> s_disabledLoad("Disabled");
LoaderRegistration<AnimStatesLoad> s_animStatesLoad("AnimStates");
LoaderRegistration<AnimStateLoad> s_animStateLoad("AnimState");
LoaderRegistration<OpenStateLoad> s_openStateLoad("OpenState");
LoaderRegistration<CloseStateLoad> s_closeStateLoad("CloseState");
LoaderRegistration<AbsentStateLoad> s_absentStateLoad("AbsentState");

// Pi as single precision holds it, over 180: a "rot" of 90 becomes about 1.5708.
constexpr double kDegreesToRadians = 3.1415927410125732 / 180.0;

PanelManager* Panels() { return PanelManager::Instance(); }

// Meant for immediate use. A text that a record keeps goes through KeptText instead, because
// records don't own their texts.
const char* Text(IElementLoad* element, const char* name) {
    const char* out = nullptr;
    element->GetString(name, out);
    return out;
}

// A pooled copy of the attribute's text (null when absent).
const char* KeptText(IElementLoad* element, const char* name) { return Panels()->Intern(Text(element, name)); }

bool Bool(IElementLoad* element, const char* name) {
    bool out = false;
    element->GetBool(name, out);
    return out;
}

int Int(IElementLoad* element, const char* name) {
    int out = 0;
    element->GetInt(name, out);
    return out;
}

float Float(IElementLoad* element, const char* name) {
    float out = 0.0f;
    element->GetFloat(name, out);
    return out;
}

// "sx" and "sy": the C library's reading of the text; 1 when absent.
float ScaleOf(IElementLoad* element, const char* name) {
    const char* text = Text(element, name);
    return text ? static_cast<float>(std::atof(text)) : 1.0f;
}

}  // namespace

// ---- Panel ----

void PanelLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* name = Text(element, "name");
    // Both early returns leave descriptor_ null, so the controls and transitions nested in such an
    // element find no record and are dropped.
    if (!dynamic_cast<PanelsLoad*>(parent)) {
        // Outside "Panels" the element names the panel shown after loading.
        if (IPanelHost* host = GetPanelHost()) host->SetPanelAfterLoad(name);
        return;
    }
    if (!name) return;
    // The manager receives the record before it is filled; descriptor_ is only a borrowed pointer
    // for the lines below and for the child elements.
    descriptor_ = Panels()->RegisterDescriptor(name, std::make_unique<PANEL_DESCRIPTOR>());
    PANEL_DESCRIPTOR* d = descriptor_;
    Functors* functors = Functors::Instance();
    d->layer = Int(element, "layer");
    // Handlers are resolved from name to index here, so the record keeps no function names.
    d->createHandler = functors->FindPanelCreate(Text(element, "createFunc"));
    d->destroyHandler = functors->FindPanelDestroy(Text(element, "destroyFunc"));
    d->animCompleteHandler = functors->FindPanelAnimComplete(Text(element, "animFunc"));
    d->fadeable = Bool(element, "fadeable");
    d->modal = Bool(element, "modal");
    d->moveable = Bool(element, "moveable");
    d->dynamic = Bool(element, "dynamic");
    const float exposure = Float(element, "exposure");
    // An absent "exposure" and an explicit 0 are treated alike: both store -1.
    d->exposure = exposure == 0.0f ? -1.0f : exposure;
    d->music = KeptText(element, "music");
    d->position = element->GetPosition();
}

void PanelLoad::AddChild(ILoadable* child) {
    auto* control = dynamic_cast<PanelControlLoad*>(child);
    // Without a record the control isn't adopted and stays owned by its loader.
    if (!control || !descriptor_) return;
    // The chain runs from the last control to the first: built front-first,
    // the panel's children then stand in file order.
    CONTROL_DESCRIPTOR* d = control->Adopt();
    d->next = descriptor_->firstControl;
    descriptor_->firstControl = d;
}

// ---- Transitions ----

void TransitionsLoad::End(ILoadable* parent) {
    auto* panel = dynamic_cast<PanelLoad*>(parent);
    PANEL_DESCRIPTOR* d = panel ? panel->GetDescriptor() : nullptr;
    if (!d) return;
    // A non-empty list replaces the panel's list as a whole, it doesn't append to it. The two
    // directions are handled separately, so a "Transitions" with only "FadeIn" records leaves
    // fadeOut untouched.
    if (!fadeIn_.empty()) d->fadeIn = fadeIn_;
    if (!fadeOut_.empty()) d->fadeOut = fadeOut_;
}

void FadeInLoad::Begin(ILoadable* parent, IElementLoad* element) {
    auto* transitions = dynamic_cast<TransitionsLoad*>(parent);
    if (!transitions) return;
    // FadeOutLoad inherits this method and differs only in IsFadeOut, which picks the list.
    // Records are appended in file order.
    std::vector<PANELANIM_DESCRIPTOR>& list = IsFadeOut() ? transitions->FadeOuts() : transitions->FadeIns();
    PANELANIM_DESCRIPTOR& record = list.emplace_back();
    record.panel = KeptText(element, "panel");
    record.duration = Int(element, "duration");
    record.delay = Float(element, "delay");
    record.enable = Float(element, "enable");
    record.name = KeptText(element, "name");
}

// ---- PanelControl ----

void PanelControlLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const int type = element->GetControlType();
    // owned_ frees the record if no parent adopts it. descriptor_ keeps pointing to it after
    // Adopt, which lets AddChild and End go on filling it.
    owned_.reset(NewControlDescriptor(type));
    descriptor_ = owned_.get();
    CONTROL_DESCRIPTOR* d = descriptor_;

    if (auto* button = dynamic_cast<BUTTON_DESCRIPTOR*>(d)) {
        button->silence = Bool(element, "silence");
        button->press = Bool(element, "press");
        if (const char* style = Text(element, "style")) {
            button->style = Panels()->FindButtonStyle(style);
            // An unknown style is reported but the control is still built, with a null style. The
            // lookup happens now, so the style has to be known to the manager before this control
            // is read.
            if (!button->style) ReportError(StrFormat("can't find style:%s", style));
        }
    } else if (auto* editor = dynamic_cast<EDITOR_DESCRIPTOR*>(d)) {
        editor->okButton = KeptText(element, "ok_btn");
        editor->cancelButton = KeptText(element, "cancel_btn");
        const int maxLength = Int(element, "maxlen");
        // An absent, zero or negative "maxlen" keeps the record's default of 10.
        if (maxLength > 0) editor->maxLength = maxLength;
        if (const char* cursor = Text(element, "cursor")) editor->cursor = cursor[0];
    } else if (auto* slider = dynamic_cast<SLIDER_DESCRIPTOR*>(d)) {
        // This is the slider's own integer offset, which hides the float of the same name in the
        // base record. The common part below reads the same attribute again into that float, since
        // d has the base type.
        slider->offset = Int(element, "offset");
    }

    d->absolute = !Bool(element, "relative");
    d->showChilds = Bool(element, "showchilds");
    d->hide = Bool(element, "hide");
    d->position = element->GetPosition();
    // An explicit "0" stays 0 here; only an absent attribute gives 1.
    d->scale = math::vector2(ScaleOf(element, "sx"), ScaleOf(element, "sy"));
    if (Text(element, "rot")) d->rotation = static_cast<float>(Float(element, "rot") * kDegreesToRadians);
    d->modelName = KeptText(element, "mdl_idx");
    d->name = KeptText(element, "name");
    d->animation = KeptText(element, "animation");
    d->time = Float(element, "time");
    d->offset = Float(element, "offset");
    d->delay = Float(element, "delay");
    d->flags = static_cast<uint32_t>(element->GetFlags());
    d->data = Int(element, "data");
    d->sort = Int(element, "sort");
    // Done last so that the parent receives a record whose attributes are complete; its children
    // follow later.
    if (parent) parent->AddChild(this);
}

void PanelControlLoad::AddChild(ILoadable* child) {
    if (!descriptor_) return;
    if (auto* control = dynamic_cast<PanelControlLoad*>(child)) {
        CONTROL_DESCRIPTOR* d = control->Adopt();
        // Prepends, as the panel does: children read as A, B, C end up chained C, B, A from
        // firstChild.
        d->next = descriptor_->firstChild;
        descriptor_->firstChild = d;
        return;
    }
    if (auto* text = dynamic_cast<TextLoad*>(child)) {
        if (TEXT_DESCRIPTOR* t = text->Adopt()) {
            // The record owns its text, so a second "Text" element frees the first and takes its
            // place.
            delete descriptor_->text;
            descriptor_->text = t;
        }
        return;
    }
    // Actions and shortcuts belong to buttons and check boxes only.
    if (!dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_)) return;
    if (auto* action = dynamic_cast<ActionLoad*>(child)) {
        const int32_t index = Functors::Instance()->FindAction(action->GetName().c_str());
        // An unknown action is skipped before either list grows, which keeps actions_ and params_
        // the same length; End pairs them by index.
        if (index < 0) return;
        actions_.push_back(index);
        // The action loader's string doesn't outlive that loader, so the record needs the pooled
        // copy.
        params_.push_back(action->GetParam().empty() ? nullptr : Panels()->Intern(action->GetParam().c_str()));
    } else if (auto* shortcut = dynamic_cast<ShortcutLoad*>(child)) {
        keys_.push_back(shortcut->GetKey());
    }
}

void PanelControlLoad::End(ILoadable*) {
    auto* button = dynamic_cast<BUTTON_DESCRIPTOR*>(descriptor_);
    if (!button) return;
    if (!actions_.empty()) {
        // The closing actions run last, "tut_close" before "close", each once.
        Functors* functors = Functors::Instance();
        // Indexes in actions_ are never negative, so a closing action the lookup doesn't know (a
        // negative index) matches no entry below.
        const int32_t closeIndex = functors->FindAction("close");
        const int32_t tutCloseIndex = functors->FindAction("tut_close");
        bool hasTutClose = false, hasClose = false;
        const char* tutCloseParam = nullptr;
        const char* closeParam = nullptr;
        button->actions.clear();
        button->params.clear();
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (actions_[i] == tutCloseIndex) {
                // The first occurrence supplies the parameter. For example close(a), open,
                // tut_close, close(b) becomes open, tut_close, close(a).
                if (!hasTutClose) tutCloseParam = params_[i];
                hasTutClose = true;
            } else if (actions_[i] == closeIndex) {
                if (!hasClose) closeParam = params_[i];
                hasClose = true;
            } else {
                button->AddAction(actions_[i], params_[i]);
            }
        }
        if (hasTutClose) button->AddAction(tutCloseIndex, tutCloseParam);
        if (hasClose) button->AddAction(closeIndex, closeParam);
    }
    if (!keys_.empty()) button->keys = keys_;
}

void ActionLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* name = Text(element, "name");
    const char* param = Text(element, "param");
    // Absent attributes become empty strings, as a std::string can't be built from null. Both must
    // be set before AddChild, which reads them at once.
    name_ = name ? name : "";
    param_ = param ? param : "";
    if (parent) parent->AddChild(this);
}

uint8_t ShortcutLoad::KeyOf(const char* val) {
    // Case matters: "Esc" misses this test and gives 69, the byte of its "E". An "A" gives 65, an
    // empty text 0.
    if (std::strcmp(val, "ESC") == 0) return 27;
    if (std::strcmp(val, "ENTER") == 0) return 13;
    return static_cast<uint8_t>(val[0]);
}

void ShortcutLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* val = Text(element, "val");
    // Returning before AddChild means the parent never sees a shortcut without a key.
    if (!val) return;
    key_ = KeyOf(val);
    if (parent) parent->AddChild(this);
}

void TextLoad::Begin(ILoadable* parent, IElementLoad* element) {
    owned_ = std::make_unique<TEXT_DESCRIPTOR>();
    TEXT_DESCRIPTOR* t = owned_.get();
    t->text = KeptText(element, "text");
    t->font = KeptText(element, "font");
    t->color = element->GetColor();
    t->align = static_cast<uint32_t>(element->GetAlign());  // absent: 0
    t->pixels = Bool(element, "pixels");
    t->offset = element->GetPosition();
    t->flags = static_cast<uint32_t>(element->GetFlags());
    // A control with a record takes the text; under another parent it stays in owned_ and is freed
    // with this loader.
    if (parent) parent->AddChild(this);
}

// ---- Styles ----

void StyleLoad::Begin(ILoadable*, IElementLoad* element) {
    const char* name = Text(element, "name");
    // Stays null when the manager refuses the style, and the state loaders below then do nothing.
    style_ = Panels()->CreateButtonStyle(name);
    if (!style_) ReportError(StrFormat("can't add style:%s", name ? name : ""));
}

void NormalLoad::Begin(ILoadable* parent, IElementLoad* element) {
    auto* styleLoad = dynamic_cast<StyleLoad*>(parent);
    BUTTON_STYLE* style = styleLoad ? styleLoad->GetStyle() : nullptr;
    if (!style) return;
    auto state = std::make_unique<BUTTON_STATE>();
    state->font = KeptText(element, "name");
    const float scale = Float(element, "scale");
    // Unlike a control's "sx" and "sy", an explicit 0 counts as absent here and gives 1.
    state->scale = scale == 0.0f ? 1.0f : scale;
    state->offset = element->GetPosition();
    state->color = element->GetColor();
    // StateIndex is the only thing the derived loaders change: "Pressed" runs this same code and
    // fills slot 2. A repeated element replaces the earlier state and frees it.
    style->states[StateIndex()] = std::move(state);
}

// ---- AnimStates ----

void AnimStateLoad::Begin(ILoadable*, IElementLoad*) { Panels()->BeginAnimState(); }

// Closes the group opened in Begin, once the states nested in the element have been added.
void AnimStateLoad::End(ILoadable*) { Panels()->EndAnimState(); }

void OpenStateLoad::Begin(ILoadable* parent, IElementLoad* element) {
    if (!dynamic_cast<AnimStateLoad*>(parent)) return;
    // The call names no group, so it relies on BeginAnimState having run for the enclosing
    // element; the parent check guards that. An absent "anim" passes 0.
    Panels()->AddOpenState(Text(element, "panel"), Int(element, "anim"));
}

void CloseStateLoad::Begin(ILoadable* parent, IElementLoad* element) {
    // Same guard as for open states: outside an "AnimState" there is no group to add to.
    if (!dynamic_cast<AnimStateLoad*>(parent)) return;
    Panels()->AddCloseState(Text(element, "panel"), Int(element, "anim"));
}

void AbsentStateLoad::Begin(ILoadable* parent, IElementLoad* element) {
    if (!dynamic_cast<AnimStateLoad*>(parent)) return;
    // Takes the panel name alone; this kind of state has no animation number.
    Panels()->AddAbsentState(Text(element, "panel"));
}
