/*
 * Runs one slide of the walkthrough book by reading instructions out of its controls' names.
 * Attach collects the step texts, adds the extra panels and lays the steps out; SelectStep then
 * works out, from the first step up to the chosen one, which panel shows and which parts are
 * visible. A panel with a hidden-object list adds page captions that act as further steps, and
 * picking a row on such a page starts sparkles that Update stops after a while. The methods share
 * the shown panel, the list of added panels and the step list, so the shown panel has to be set
 * before AddPanels runs.
 */
#include "game/WalktroughLocation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/Math.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// Where the close-up frame stands under the holder, and the close-up in it.
const math::vector2 kMiniFramePlace(400.0f, 280.0f);
const math::vector2 kMiniPanelPlace(-266.0f, -199.0f);
constexpr int32_t kMiniFrameSort = 2000;

bool Contains(const std::string& name, const std::string& text) { return name.find(text) != std::string::npos; }

std::string Formatted(const char* format, int32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The pane a node belongs to (itself when it is one).
PaneObject* PaneOf(TransformNode* node) {
    for (; node; node = node->GetParent())
        if (auto* pane = dynamic_cast<PaneObject*>(node)) return pane;
    return nullptr;
}

// Covers ASCII and Latin-1 only, for instance 0xE9 becomes 0xC9; other characters come back
// unchanged. An empty caption gives a question mark, so a page caption still has a character at
// each end.
char16_t UpperFirst(const std::u16string& text) {
    if (text.empty()) return u'?';
    const char16_t c = text[0];
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    // Latin-1's small letters, but the division sign and the y with diaeresis.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

// The name parts that are no hidden object of the list.
const char* const kNotObjects[] = {"label_",   "zone_",     "item_",     "Shape_",  "bg_",
                                   "shadow_",  "_Parts",    "_show",     "_hide",   "_visible",
                                   "_addpanel", "_setpanel", "_setmini", "text_",   "_addHO"};

}  // namespace

namespace walkthrough {

// A node with no pane above it counts as open.
bool OnOpenPanel(TransformNode* node) {
    PaneObject* pane = PaneOf(node);
    return !pane || !pane->IsClosing();
}

PanelControl* FindOpenControl(const char* name) {
    TransformNode* root = TransformNode::GetSceneRoot();
    if (!root) return nullptr;
    for (PanelControl* control : root->FindChildren<PanelControl>(name, true))
        if (OnOpenPanel(control)) return control;
    return nullptr;
}

}  // namespace walkthrough

// ---- attaching ----

void WalktroughLocation::Attach(PaneObject* panel, Model* holder) {
    holder_ = holder;
    slidePanel_ = panel;
    // Set before AddPanels below, because BuildObjectList collects its objects from the shown
    // panel.
    shownPanel_ = panel;
    shownName_ = panel ? panel->GetName() : "";
    steps_.clear();
    step_ = 0;
    if (!panel) return;

    // Step texts must be numbered from 1 without a gap: with "text_1", "text_2" and "text_4" the
    // search stops at 3 and the slide has two steps.
    for (int32_t k = 1;; ++k) {
        auto* text = panel->FindChild<PanelControl>(Formatted("text_%i", k).c_str());
        if (!text) break;
        steps_.emplace_back(text);
    }

    // Comes before the layout, so that page captions appended by the object list are placed in the
    // same column as the step texts.
    AddPanels(panel);

    // Stacks the texts downwards by the height of their first sprite plus the gap: a first text 30
    // high at 244 puts the second at 284. A text without sprites adds only the gap.
    math::vector2 point(kStepsLeft, kStepsTop);
    for (ref<PanelControl>& r : steps_) {
        PanelControl* text = r.Get();
        if (!text) continue;
        text->SetWorldPosition(point);
        float height = 0.0f;
        if (text->GetSpriteCount() > 0) height = text->GetSprite(0)->GetBounds().Height();
        point.y += height + kStepGap;
        text->SetSort(kStepSort, true, true);
    }
}

void WalktroughLocation::AddPanels(TransformNode* node) {
    if (!node) return;
    AddNamedPanels(node);
    // Six characters make up "_addHO"; what follows is the scene part of the caption IDs, so
    // "_addHOAttic" builds the list for "Attic". Only one such control is taken per node.
    if (auto* list = node->FindChild<PanelControl>("_addHO*")) BuildObjectList(std::string(list->GetName()).substr(6));
}

void WalktroughLocation::AddNamedPanels(TransformNode* node) {
    PanelManager* panels = PanelManager::Instance();
    static const std::string kAddPanel = "_addpanel_";
    for (PanelControl* control : node->FindChildren<PanelControl>("_addpanel_*", true)) {
        // The rest of the control's name is the panel's name. A panel that can't be added is
        // logged and the others still follow.
        const std::string name = std::string(control->GetName()).substr(kAddPanel.size());
        PaneObject* added = panels->AddPanel(name.c_str(), nullptr);
        if (!added) {
            LogPrintf("panel not found:%s", name.c_str());
            continue;
        }
        Adopt(added);
    }
}

void WalktroughLocation::Adopt(PaneObject* panel) {
    // Without a holder the panel keeps its parent, but it is still recorded, so ReleaseAddedPanels
    // closes it too.
    if (Model* holder = holder_.Get()) panel->SetParent(holder, false);
    added_.emplace_back(panel);
}

void WalktroughLocation::ReleaseAddedPanels() {
    // A recorded panel may be gone or closing already by now; both cases are passed over, and the
    // whole record is dropped afterwards.
    for (ref<PaneObject>& r : added_)
        if (PaneObject* pane = r.Get(); pane && !pane->IsClosing()) pane->Close(false, true);
    added_.clear();
}

// ---- steps ----

PanelControl* WalktroughLocation::GetStepControl(int32_t i) const {
    return i >= 0 && i < GetStepCount() ? steps_[static_cast<size_t>(i)].Get() : nullptr;
}

bool WalktroughLocation::NextStep() {
    // False tells the manager's Next to go on to another slide; PrevStep does the same for Prev.
    if (step_ + 1 >= GetStepCount()) return false;
    SelectStep(step_ + 1, true);
    return true;
}

bool WalktroughLocation::PrevStep() {
    if (step_ < 1) return false;
    SelectStep(step_ - 1, true);
    return true;
}

void WalktroughLocation::SelectStep(int32_t step, bool animate) {
    // Step 0 is the slide as it first shows, step texts or none; a later
    // step needs its text.
    if (step < 0 || (step > 0 && step >= GetStepCount())) return;
    // Stored before any panel changes, since SelectedPage further down reads the page from the
    // step selected here.
    step_ = step;
    for (int32_t i = 0; i < GetStepCount(); ++i)
        if (PanelControl* text = GetStepControl(i)) text->SetColor(i == step ? kSelectedColour : kStepColour, 0);

    // The last step up to this one that names a panel wins; with none, the
    // slide's own picture shows (back before the first such step).
    PaneObject* slide = slidePanel_.Get();
    std::string panelName;
    bool mini = false, found = false;
    // Names count steps from one, hence the step + 1. With only "_setpanel2_Attic" on the slide,
    // step 0 shows the slide's picture, and step 1 and later ones show "Attic". Searching from the
    // start each time makes stepping back give the same picture as stepping forward. If one step
    // names both kinds, "_setpanel" wins because the inner loop ends there.
    for (int32_t k = 1; slide && k <= step + 1; ++k) {
        const std::pair<const char*, bool> kinds[] = {{"_setpanel%i_", false}, {"_setmini%i_", true}};
        for (const auto& [format, isMini] : kinds) {
            const std::string prefix = Formatted(format, k);
            if (auto* control = slide->FindChild<PanelControl>((prefix + "*").c_str())) {
                panelName = std::string(control->GetName()).substr(prefix.size());
                mini = isMini;
                found = true;
                break;
            }
        }
    }
    // A panel that has just been put up takes its parts' state at once; fades are for changes
    // within a picture that was already showing. SetPanel returns false when nothing changed,
    // which leaves the animation on.
    if (found && SetPanel(panelName, mini)) animate = false;
    if (!found && ShowSlidePicture()) animate = false;

    const int32_t page = SelectedPage();
    if (page >= 0) ShowObjectPage(page);

    // The slide's own parts follow the steps too while another panel shows
    // (around a close-up's frame the slide's picture still shows).
    ApplyVisibility(shownPanel_.Get(), step, animate);
    if (slide && slide != shownPanel_.Get()) ApplyVisibility(slide, step, animate);
}

int32_t WalktroughLocation::SelectedPage() const {
    // Reads the page back from the name BuildObjectList gives a page caption: "text_5_ho_1" is
    // page 1. An ordinary step text has no "ho_" and gives -1.
    PanelControl* selected = GetStepControl(step_);
    if (!selected) return -1;
    const std::string name = selected->GetName();
    const size_t at = name.find("ho_");
    // One digit: the page.
    if (at == std::string::npos || at + 3 >= name.size() || name[at + 3] < '0' || name[at + 3] > '9') return -1;
    return name[at + 3] - '0';
}

void WalktroughLocation::ApplyVisibility(PaneObject* shown, int32_t step, bool animate) {
    if (!shown) return;
    const std::vector<PanelControl*> controls = shown->FindChildren<PanelControl>("*", true);
    for (PanelControl* control : controls) {
        const std::string name = control->GetName();
        // The decision is 0 for hidden, 1 for shown and -1 when no rule has applied yet. A name
        // with "_visible" starts hidden and appears only by a rule that fits.
        int32_t decision = Contains(name, "_visible") ? 0 : -1;
        // Later steps override earlier ones, and a hide beats a show of the same number. A part
        // named "lamp_hide2_show4" has no decision at step 0, is hidden at steps 1 and 2, and
        // returns at step 3.
        for (int32_t d = 1; d <= step + 1; ++d) {
            if (Contains(name, Formatted("_show%i", d))) decision = 1;
            if (Contains(name, Formatted("_hide%i", d))) decision = 0;
        }
        // Tested after the loop, so it outranks the show and hide rules, but for this one step
        // only: "_visible3" counts at step 2 and no longer at step 3.
        if (Contains(name, Formatted("_visible%i", step + 1))) decision = 1;
        // The control's own value carries the decision over to the second loop, so whatever value
        // it held before is overwritten.
        control->SetValue(decision);
    }
    for (PanelControl* control : controls) {
        const bool visible = control->IsVisible(true);
        // Only 0 hides. Both 1 and -1 bring a hidden part back, so a part without any rule is
        // shown at every step.
        if (control->GetValue() == 0) {
            if (!visible) continue;
            if (animate)
                control->PlayAnimation("fadeout", kFadeTime);
            else
                control->SetVisible(false);
        } else if (!visible) {
            control->SetVisible(true);
            if (animate) {
                control->PlayAnimation("fadeins", kFadeTime);
            } else {
                // A part faded out earlier keeps its clear alpha otherwise.
                control->SetColor(0xFF000000u, 2);
            }
        }
    }
}

// ---- panels ----

bool WalktroughLocation::SetPanel(const std::string& name, bool mini) {
    // Stepping between steps that share a panel leaves it alone instead of closing and adding it
    // again.
    if (name == shownName_) return false;
    // A full panel replaces everything added so far. A close-up leaves those panels up, as the
    // slide's picture stays visible around its frame.
    if (!mini) ReleaseAddedPanels();
    PanelManager* panels = PanelManager::Instance();
    PaneObject* panel = panels->AddPanel(name.c_str(), nullptr);
    if (!panel) {
        LogPrintf("panel not found:%s", name.c_str());
        return false;
    }
    if (mini) {
        PaneObject* frame = panels->AddPanel("wMinigame", nullptr);
        if (frame) {
            Adopt(frame);
            frame->SetPosition(kMiniFramePlace);
            frame->SetSort(kMiniFrameSort, true, true);
            // The close-up hangs from the frame, so its place is relative to the frame and only
            // the frame is recorded as added.
            panel->SetParent(frame, false);
            panel->SetPosition(kMiniPanelPlace);
        } else {
            // Without its frame the close-up still shows, where the frame would be.
            LogPrintf("panel not found:%s", "wMinigame");
            Adopt(panel);
            // The two places add up to (134, 81) under the holder, as there is no frame to carry
            // the first of them.
            panel->SetPosition(kMiniFramePlace + kMiniPanelPlace);
        }
    } else {
        Adopt(panel);
    }
    // Has to precede AddPanels, which may build the object list from the shown panel.
    shownPanel_ = panel;
    shownName_ = name;
    AddPanels(panel);
    return true;
}

bool WalktroughLocation::ShowSlidePicture() {
    PaneObject* slide = slidePanel_.Get();
    // Also false when the slide's panel is gone, so SelectStep keeps its animation setting.
    if (!slide || shownPanel_.Get() == slide) return false;
    // The panels shown in place of the picture go, the slide's own come back.
    ReleaseAddedPanels();
    // Not AddPanels: that would build the slide's object list again and append its page captions
    // to the steps a second time.
    AddNamedPanels(slide);
    shownPanel_ = slide;
    shownName_ = slide->GetName();
    return true;
}

// ---- the hidden-object list ----

void WalktroughLocation::BuildObjectList(const std::string& scene) {
    groups_.clear();
    rows_.clear();
    PaneObject* shown = shownPanel_.Get();
    if (!shown) return;

    for (PanelControl* control : shown->FindChildren<PanelControl>("*", true)) {
        const std::string name = control->GetName();
        bool object = true;
        // One of these parts anywhere in the name rules the control out, so only plainly named
        // pictures are left as objects.
        for (const char* part : kNotObjects) object = object && !Contains(name, part);
        if (!object) continue;
        const size_t underscore = name.find('_');
        // Objects are grouped by the text before the first underscore: "apple_1" and "apple_2"
        // both go under "apple". A name without an underscore, or starting with one, is its own
        // key.
        const std::string key = underscore == std::string::npos || underscore == 0 ? name : name.substr(0, underscore);
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const ObjectGroup& g) { return g.key == key; });
        if (group == groups_.end()) {
            groups_.push_back(ObjectGroup{{}, key, {}});
            group = groups_.end() - 1;
        }
        const bool listed = std::any_of(group->nodes.begin(), group->nodes.end(),
                                        [&](const ref<TransformNode>& n) { return n.Get() == control; });
        if (!listed) group->nodes.emplace_back(control);
    }

    PanelManager* panels = PanelManager::Instance();
    for (ObjectGroup& group : groups_) {
        std::string id = "ID_" + scene + "_" + group.key;
        // The count selects a text of its own for several objects: two apples in scene "Attic"
        // look up "ID_Attic_apple_2", a single one "ID_Attic_apple".
        if (group.nodes.size() > 1) id += "_" + std::to_string(group.nodes.size());
        const char16_t* text = panels->GetLocalisation(id.c_str());
        // A missing text leaves the caption empty; the group stays in the list and sorts to the
        // front.
        group.caption = text ? text : u"";
    }
    // Pages are cut from this order, so it must be settled before the page captions below take
    // their first and last letters. Groups with equal captions keep the order in which they were
    // found.
    std::stable_sort(groups_.begin(), groups_.end(),
                     [](const ObjectGroup& a, const ObjectGroup& b) { return a.caption < b.caption; });

    // The rows belong to the open panels, not to ones closing behind them.
    std::vector<PanelControl*> rows;
    if (TransformNode* root = TransformNode::GetSceneRoot())
        for (PanelControl* row : root->FindChildren<PanelControl>("hoitem_*", true))
            if (walkthrough::OnOpenPanel(row)) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](PanelControl* a, PanelControl* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    for (PanelControl* row : rows) rows_.emplace_back(row);

    auto* sample = shown->FindChild<PanelControl>("bg_SampleText");
    // Without the sample there are no page captions, though the groups and rows found above stay.
    if (!sample) return;
    const int32_t pages = GetPageCount();
    const int32_t rowCount = GetRowCount();
    const char16_t* objects = panels->GetLocalisation("ID_OBJECTS");
    for (int32_t p = 0; p < pages; ++p) {
        TransformNode* copy = sample->Clone();
        auto* caption = dynamic_cast<PanelControl*>(copy);
        if (!caption) {
            LogPrintf("can't copy:%s", "bg_SampleText");
            // A copy of the wrong type is not kept anywhere, so it is released here.
            if (copy) copy->Release();
            return;
        }
        char name[64];
        // The first number is the caption's own step, which SlideSelectAction reads; the second is
        // the page. The step count grows with every caption, so after three step texts come
        // "text_4_ho_0" and "text_5_ho_1".
        std::snprintf(name, sizeof name, "text_%i_ho_%i", GetStepCount() + 1, p);
        caption->SetName(name);
        const size_t first = static_cast<size_t>(p) * static_cast<size_t>(rowCount);
        // The last page may be partly filled: with 25 groups and 10 rows, page 2 runs from 20 to
        // 24, not 29. The subtraction can't wrap, since without groups there are no pages and the
        // loop doesn't run.
        const size_t last = std::min(static_cast<size_t>(rowCount) * static_cast<size_t>(p + 1) - 1, groups_.size() - 1);
        std::u16string text = objects ? objects : u"";
        text += u' ';
        text += UpperFirst(groups_[first].caption);
        text += u"..";
        text += UpperFirst(groups_[last].caption);
        caption->SetTextW(text.c_str());
        steps_.emplace_back(caption);
    }
}

int32_t WalktroughLocation::GetPageCount() const {
    // Guards the division below, which rounds up: 25 groups in 10 rows give 34 / 10, so 3 pages.
    if (rows_.empty()) return 0;
    const auto groups = static_cast<int32_t>(groups_.size());
    return (groups + GetRowCount() - 1) / GetRowCount();
}

PanelControl* WalktroughLocation::GetRow(int32_t i) const {
    return i >= 0 && i < GetRowCount() ? rows_[static_cast<size_t>(i)].Get() : nullptr;
}

void WalktroughLocation::ShowObjectPage(int32_t page) {
    if (rows_.empty()) return;
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        PanelControl* row = GetRow(i);
        if (!row) continue;
        // Worked out in 64 bits so that a large page number can't overflow. Page 2 with 10 rows
        // shows group 24 in row 4 and, of 25 groups, hides rows 5 to 9.
        const int64_t group = static_cast<int64_t>(page) * GetRowCount() + i;
        if (page >= 0 && group < static_cast<int64_t>(groups_.size())) {
            row->SetTextW(groups_[static_cast<size_t>(group)].caption.c_str());
            row->SetVisible(true);
        } else {
            row->SetVisible(false);
        }
    }
}

void WalktroughLocation::SelectObjectRow(int32_t row) {
    const int32_t page = SelectedPage();
    if (page < 0) return;
    if (row < 0 || row >= GetRowCount()) return;
    const int64_t index = static_cast<int64_t>(page) * GetRowCount() + row;
    // An unfilled row of the last page has no group; leaving here keeps the sparkles of the
    // previous pick running.
    if (index >= static_cast<int64_t>(groups_.size())) return;

    // The old emitters must be stopped before their references are dropped, as Update reaches only
    // those in the list.
    for (ref<ParticleEmitter>& r : sparkles_)
        if (ParticleEmitter* emitter = r.Get()) emitter->StopEmitting();
    sparkles_.clear();
    for (ref<TransformNode>& r : groups_[static_cast<size_t>(index)].nodes) {
        TransformNode* node = r.Get();
        if (!node) continue;
        ParticleEmitter* flow = ParticleManager::Instance()->CreateEmitter(node, "flow", 0.0f, 0.0f);
        if (!flow) {
            LogPrintf("particles not found:%s", "flow");
            break;
        }
        // The cast gives null for a node that is not a Model, and the emitter then gets no area
        // from it.
        flow->SetEmissionArea(dynamic_cast<Model*>(node));
        flow->Start();
        sparkles_.emplace_back(flow);
    }
    // Every valid pick starts the full two seconds afresh, whatever was left from the one before.
    timer_ = kSparkleTime;
}

std::vector<ParticleEmitter*> WalktroughLocation::GetSparkles() const {
    std::vector<ParticleEmitter*> out;
    // Emitters that no longer exist are left out, so the result can be shorter than the stored
    // list.
    for (const ref<ParticleEmitter>& r : sparkles_)
        if (ParticleEmitter* emitter = r.Get()) out.push_back(emitter);
    return out;
}

void WalktroughLocation::Update(float dt) {
    // A timer at or below zero means idle, so the stop below runs once per pick: with 0.01 left
    // and a step of 0.016 it falls to -0.006, the emitters stop, and the next call returns here.
    // The references stay in the list until the next pick.
    if (timer_ <= 0.0f) return;
    timer_ -= dt;
    if (timer_ > 0.0f) return;
    for (ref<ParticleEmitter>& r : sparkles_)
        if (ParticleEmitter* emitter = r.Get()) emitter->StopEmitting();
}
