/*
 * Turns a tree of loader objects into a Tutorial's state list and transition table. Begin makes
 * the tutorial through the manager; each state or object then reads its attributes and hands its
 * own pointer to its parent's AddChild. Nothing is copied until TutorialLoad::End, so the child
 * loaders must still be alive then. End first fills the states and collects links by name, then
 * resolves those names to rows once every name is known.
 */
#include "ui/TutorialLoad.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Random.h"
#include "scene/ModelLoad.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace {

LoaderRegistration<TutorialLoad> s_tutorialLoad("Tutorial");
LoaderRegistration<StateLoad> s_stateLoad("State");
LoaderRegistration<ObjectLoad> s_objectLoad("Object");

std::string Text(IElementLoad* element, const char* name) { return element->Attribute(name).AsStdString(); }

}  // namespace

// ---- Tutorial ----

Tutorial* TutorialLoad::CreateTutorial(const char* name) { return TutorialManager::Instance()->CreateTutorial(name); }

void TutorialLoad::Begin(ILoadable*, IElementLoad* element) {
    name_ = Text(element, "name");
    prefix_ = Text(element, "prefix");
    fadeIn_ = element->Attribute("animin").AsInt();
    fadeOut_ = element->Attribute("animout").AsInt();
    // Null when the manager refuses the name, for instance because it is taken. AddChild and End
    // test tutorial_, so the rest of the element then has no effect.
    tutorial_ = CreateTutorial(name_.c_str());
    if (!tutorial_) {
        ReportError(StrFormat("can't create tutorial:%s", name_.c_str()));
        return;
    }
    if (const char* panel = element->Attribute("panel").AsString())
        tutorial_->SetPanelName(panel);
    else
        ReportError(StrFormat("panel in:%s", name_.c_str()));
    tutorial_->SetFadeIndexes(fadeIn_, fadeOut_);
}

// The state's own attributes are read by now, but its objects and rects arrive later, so only the
// pointer is kept.
void TutorialLoad::AddChild(ILoadable* child) {
    if (!tutorial_) return;
    if (auto* state = dynamic_cast<StateLoad*>(child)) states_.push_back(state);
}

void TutorialLoad::End(ILoadable*) {
    if (!tutorial_) return;
    std::vector<TutorialState>& states = tutorial_->GetStates();
    for (const StateLoad* s : states_) {
        // The cast cannot wrap: StateLoad::Begin raises negative numbers to 0 and keeps those
        // above kMaxNumber from getting here.
        const auto n = static_cast<size_t>(s->number);
        // Numbers may come in any order and leave gaps: a first state numbered 5 makes six slots,
        // with 0 to 4 left at their defaults until a state fills them.
        if (states.size() <= n) states.resize(n + 1);
        TutorialState& state = states[n];
        // A state without text keeps an empty id; adding the prefix regardless would give it a
        // text id made of the prefix alone.
        state.textId = s->text.empty() ? std::string() : prefix_ + s->text;
        state.position = s->position;
        state.click = s->click;
        state.ok = s->ok;
        state.skip = s->skip;
        state.textOffset = math::vector2(0.0f, s->caption);
        state.textFadeIn = s->fadeIn;
        state.textFadeOut = s->fadeOut;
        state.modelName = s->model;
        for (const ObjectLoad* o : s->objects) {
            TutorialObject object;
            object.modelName = o->name;
            object.position = o->position;
            object.rotation = o->rotation;
            object.fadeIn = o->fadeIn;
            object.fadeOut = o->fadeOut;
            object.delayIn = o->delayIn;
            object.delayOut = o->delayOut;
            state.objects.push_back(std::move(object));
        }
        for (const RectLoad* r : s->rects) state.mouseRects.push_back(r->GetRect());

        // The target row is named by number, and the state stored with it is one less than that
        // number. From number 3, "plus" leads to row "4" with state 3, and "minus" to row "2" with
        // state 1.
        links_.push_back(
            {s->name, tutorial_->EventIndex(s->plus.c_str()), std::to_string(s->number + 1), s->number, s->pause});
        // Going back raises signal 14 with false: the data gives no flag for it.
        if (!s->minus.empty())
            links_.push_back({s->name, tutorial_->EventIndex(s->minus.c_str()), std::to_string(s->number - 1),
                              s->number - 2, false});
        // States with the same name share a row. Order matters: activation starts at row 0, which
        // is the first name met here.
        if (std::find(stateNames_.begin(), stateNames_.end(), s->name) == stateNames_.end())
            stateNames_.push_back(s->name);
    }

    const int32_t columns = tutorial_->EventCount();
    if (columns <= 0) return;
    // Sizes the table before any cell is fetched; it needs the final count of names.
    tutorial_->ResetTable(static_cast<int32_t>(stateNames_.size()), static_cast<uint32_t>(columns));
    // Compares whole names, while links spell their targets with to_string: a state with val "07"
    // has number 7 but is not found by a link to "7".
    auto rowOf = [this](const std::string& name) {
        auto it = std::find(stateNames_.begin(), stateNames_.end(), name);
        return it == stateNames_.end() ? -1 : static_cast<int32_t>(it - stateNames_.begin());
    };
    for (const Link& link : links_) {
        const int32_t to = rowOf(link.to);
        // A link to a name no state has ends the tutorial.
        if (TutorialTransition* cell = tutorial_->GetCell(rowOf(link.from), link.event))
            *cell = {to < 0 ? TutorialTransition::END : to, link.state, link.flag};
    }
}

// ---- State ----

int32_t StateLoad::ParseNumber(const char* text) {
    if (!text) return -1;
    const bool negative = *text == '-';
    if (negative) ++text;
    if (*text < '0' || *text > '9') return -1;
    // Growth stops once the value passes kMaxNumber, so long input cannot overflow: "99999" stops
    // at 9999, which is still large enough for Begin to reject. Text after the digits is ignored,
    // so "12b" gives 12.
    int32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= kMaxNumber) value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

void StateLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* val = element->Attribute("val").AsString();
    name = val ? val : "";
    number = ParseNumber(val);
    // A val with no leading number, or a negative one, becomes state 0 but keeps its text as the
    // row name: "intro" is row "intro", and its "plus" leads to "1".
    if (number < 0) number = 0;
    plus = Text(element, "plus");
    minus = Text(element, "minus");
    pause = element->Attribute("pause").AsBool();
    caption = element->Attribute("caption").AsFloat();
    model = Text(element, "mdl");
    position = element->GetPosition();
    click = element->Attribute("click").AsBool();
    ok = element->Attribute("ok").AsBool();
    skip = element->Attribute("skip").AsBool();
    fadeIn = Text(element, "fadein");
    fadeOut = Text(element, "fadeout");
    text = Text(element, "text");
    // One number grows the state list to that size: it must stay small.
    if (number > kMaxNumber) {
        LogPrintf("State val too large:%s", name.c_str());
        return;
    }
    if (auto* tutorial = dynamic_cast<TutorialLoad*>(parent)) tutorial->AddChild(this);
}

void StateLoad::AddChild(ILoadable* child) {
    if (auto* object = dynamic_cast<ObjectLoad*>(child))
        objects.push_back(object);
    else if (auto* rect = dynamic_cast<RectLoad*>(child))
        rects.push_back(rect);
}

// ---- Object ----

void ObjectLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* model = element->Attribute("name").AsString();
    if (!model) {
        ReportError("invalid model name in State");
        return;
    }
    name = model;
    position = element->GetPosition();
    // The data holds degrees: 90 is stored as about 1.571.
    rotation = DegreesToRadians(element->Attribute("rot").AsFloat());
    fadeIn = Text(element, "fadein");
    fadeOut = Text(element, "fadeout");
    delayIn = element->Attribute("delayin").AsFloat();
    delayOut = element->Attribute("delayout").AsFloat();
    if (auto* state = dynamic_cast<StateLoad*>(parent)) state->AddChild(this);
}
