// Panel records written out field by field, sub-records included, so that two
// records can be compared as texts. Actions print by name, styles by the name
// the manager knows them under.
#pragma once

#include <cstdio>
#include <string>

#include "core/Functors.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace uitest {

// A null pointer prints as bare null and a real string in quotes, so a missing string, an empty
// one ("") and the text "null" all stay different in the dump.
inline std::string Str(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }

// Nine significant digits tell any two different float values apart, so a change in the last bit
// still shows: 0.1f prints as 0.100000001, while 60.0f stays 60.
inline std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

inline std::string Vec(const math::vector2& v) { return "(" + Num(v.x) + "," + Num(v.y) + ")"; }

// A control without a text record prints null here, which keeps it distinct from one whose record
// is present but has null strings inside.
inline std::string DumpText(const TEXT_DESCRIPTOR* t) {
    if (!t) return "null";
    return "{text " + Str(t->text) + " font " + Str(t->font) + " color " + std::to_string(t->color) + " align " +
           std::to_string(t->align) + " pixels " + std::to_string(t->pixels) + " offset " + Vec(t->offset) + " scale " +
           Num(t->scale) + " flags " + std::to_string(t->flags) + "}";
}

// Walks the sibling chain through next and recurses into firstChild, so nesting shows as
// indentation. Controls print in stored order, which matters for comparison: the fixture's Define
// puts each control at the head, so {low, high} prints high first. A null chain gives an empty
// string.
inline std::string DumpControl(const CONTROL_DESCRIPTOR* c, const std::string& indent = "") {
    std::string out;
    for (; c; c = c->next) {
        out += indent + "control " + Str(c->name) + " type " + std::to_string(c->controlType) + " pos " +
               Vec(c->position) + " scale " + Vec(c->scale) + " rot " + Num(c->rotation) + " model " +
               Str(c->modelName) + " absolute " + std::to_string(c->absolute) + " showchilds " +
               std::to_string(c->showChilds) + " hide " + std::to_string(c->hide) + " animation " + Str(c->animation) +
               " time " + Num(c->time) + " offset " + Num(c->offset) + " delay " + Num(c->delay) + " flags " +
               std::to_string(c->flags) + " data " + std::to_string(c->data) + " sort " + std::to_string(c->sort) +
               " text " + DumpText(c->text) + "\n";
        // The extra lines follow the record's real class, not its controlType number, so a record
        // whose type and class disagree shows up in the text.
        if (auto* b = dynamic_cast<const BUTTON_DESCRIPTOR*>(c)) {
            out += indent + "  actions";
            for (int32_t i = 0; i < b->ActionCount(); ++i)
                out += std::string(" ") + Str(Functors::Instance()->GetActionName(b->ActionIndex(i))) + "/" +
                       Str(b->ActionParam(i));
            out += " keys";
            // The uint8_t is promoted to int, so key 27 prints as the digits 27 and not as a raw
            // character.
            for (uint8_t k : b->keys) out += " " + std::to_string(k);
            out += " silence " + std::to_string(b->silence) + " press " + std::to_string(b->press) + " style " +
                   Str(PanelManager::Instance()->GetButtonStyleName(b->style)) + "\n";
        }
        if (auto* e = dynamic_cast<const EDITOR_DESCRIPTOR*>(c))
            out += indent + "  editor " + Str(e->okButton) + " " + Str(e->cancelButton) + " " +
                   std::to_string(e->maxLength) + " " + std::to_string(static_cast<int>(e->cursor)) + "\n";
        if (auto* s = dynamic_cast<const SLIDER_DESCRIPTOR*>(c))
            out += indent + "  slider " + std::to_string(s->offset) + "\n";
        // Children go between their parent's lines and its next sibling, two spaces deeper.
        out += DumpControl(c->firstChild, indent + "  ");
    }
    return out;
}

// The kind leads each line, so the same entry in the fade-out and the fade-in list gives different
// text. An entry made by Transition("P", "fade_in") prints as: fadein "P" "fade_in" 0 0 0. List
// order is kept, and an empty list adds nothing.
inline std::string DumpTransitions(const char* kind, const std::vector<PANELANIM_DESCRIPTOR>& list) {
    std::string out;
    for (const PANELANIM_DESCRIPTOR& t : list)
        out += std::string(kind) + " " + Str(t.panel) + " " + Str(t.name) + " " + std::to_string(t.duration) + " " +
               Num(t.enable) + " " + Num(t.delay) + "\n";
    return out;
}

// Handlers by their name keys: indexes differ between runs.
inline std::string HandlerKeys(const PANEL_DESCRIPTOR* d) {
    // The order create, destroy, animation complete is fixed, so a handler moved to another slot
    // changes the text.
    Functors* f = Functors::Instance();
    return std::to_string(f->GetPanelCreateKey(d->createHandler)) + " " +
           std::to_string(f->GetPanelDestroyKey(d->destroyHandler)) + " " +
           std::to_string(f->GetPanelAnimCompleteKey(d->animCompleteHandler));
}

inline std::string DumpPanel(const PANEL_DESCRIPTOR* d) {
    if (!d) return "null\n";
    // For points only presence is written, 1 or 0, not the contents.
    std::string out = "panel " + Str(d->name) + " fadeable " + std::to_string(d->fadeable) + " modal " +
                      std::to_string(d->modal) + " moveable " + std::to_string(d->moveable) + " exposure " +
                      Num(d->exposure) + " handler keys " + HandlerKeys(d) + " layer " + std::to_string(d->layer) +
                      " dynamic " + std::to_string(d->dynamic) + " music " + Str(d->music) + " pos " +
                      Vec(d->position) + " points " + std::to_string(d->points != nullptr) + "\n";
    out += DumpTransitions("fadeout", d->fadeOut);
    out += DumpTransitions("fadein", d->fadeIn);
    return out + DumpControl(d->firstControl, "  ");
}

inline std::string DumpStyle(const BUTTON_STYLE* s) {
    if (!s) return "null\n";
    std::string out;
    // Each slot gets a numbered line, "none" when GetState returns null, so the states of two
    // styles line up.
    for (int32_t i = 0; i < BUTTON_STYLE::kStates; ++i) {
        const BUTTON_STATE* st = s->GetState(i);
        out += "  state " + std::to_string(i) + ": ";
        out += st ? Str(st->font) + " " + Num(st->scale) + " " + Vec(st->offset) + " " + std::to_string(st->color)
                  : std::string("none");
        out += "\n";
    }
    return out;
}

// Every registered panel (loaded on demand) and every style, in name order.
inline std::string DumpManager(PanelManager* pm, const std::vector<std::string>& styles) {
    std::string out;
    std::vector<std::string> names;
    // The names are copied out first because the lookups below can load panels, and an insertion
    // into the registry during a loop over it could upset the iteration.
    for (const auto& [name, entry] : pm->GetRegistry()) names.push_back(name);
    for (const std::string& name : names) out += DumpPanel(pm->GetPanelDescriptor(name.c_str()));
    // Styles print in the caller's order, so two dumps compare only when given the same list. A
    // null result prints null below its heading.
    for (const std::string& style : styles)
        out += "style " + style + "\n" + DumpStyle(pm->FindButtonStyle(style.c_str()));
    return out;
}

}  // namespace uitest
