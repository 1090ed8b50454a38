// The hidden-object search and the highlights of the adventure scene base.
//
// List search: entries (objects sharing a key) are shown by label slots on
// the "Gameplay" HUD; the entries beyond the slots wait as spares and move up
// when a shown entry is finished. Silhouette search: silhouettes of chosen
// objects lie along the bottom of the screen. A found object flies to its
// label or silhouette; the last of an entry is wiped off its label by the
// eraser; "Items_left" counts down and at 0 the scene's OnSearchComplete runs.
//
// Object states (node values): list objects 1 findable, 2 waiting, 5 needing
// an action, 0 found, -1 - i clicked and on its way into entry i; silhouette
// objects 2 chosen, 1 findable, 0 found.
//
// Highlights: sparkles or a glow model on things the player can use, kept in
// order of priority, then id; "Nightmare" shows only the forced ones.
//
// Hints: particles over an unfound object of a shown entry (entries that can
// be found now before those needing an action, whose hint goes to the nodes
// to use first), or, with the list done, over a silhouette's object.
#include <algorithm>
#include <cstring>
#include <string>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/qhAdventure.h"
#include "game/qhGameManager.h"
#include "game/qhHintParticle.h"
#include "platform/base/Crt.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scene/SpriteAnim.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhGameManager* SearchManager() { return qhGameManager::Instance(); }

// rand() % count for a count known to be above 0.
size_t Pick(size_t count) { return static_cast<size_t>(platform::Rand()) % count; }

// Tells a part from a free object: a found node whose parent is a control belongs to a whole, and
// FindObject and OnObjectCollected treat it apart from the search. A null node casts to null and
// so counts as no control.
bool IsControl(TransformNode* node) { return dynamic_cast<PanelControl*>(node) != nullptr; }

// The HUD's list: the strip between its "Menu" button and its counter,
// where the labels and the silhouettes show what is left to find. A
// silhouette is centred on the row.
constexpr float kSearchListLeft = 116.0f;
// The strip runs from x 116 to 576; StartShapeSearch divides this width among the active
// silhouettes.
constexpr float kSearchListWidth = 460.0f;
constexpr float kSearchListRowY = 569.0f;
constexpr float kSearchListHeight = 56.0f;
// Taken off each column before a silhouette is fitted into it, so that neighbours scaled to their
// full width still stand 6 apart.
constexpr float kSearchListGap = 6.0f;

// Where the node would have to stand, in the object's parent's space, to be
// on top of the target (labels live in the HUD, objects in the scene).
math::vector2 TargetFor(TransformNode* object, TransformNode* target) {
    return target->GetPositionIn(object->GetParent());
}

}  // namespace

// "cup_1" and "cup_red_2" both give "cup"; "cup" and "_cup" come back whole. A null name gives an
// empty key.
std::string ObjectKey(const char* name) {
    if (!name) return std::string();
    const char* underscore = std::strchr(name, '_');
    if (!underscore || underscore == name) return std::string(name);
    return std::string(name, static_cast<size_t>(underscore - name));
}

// Compares whole keys, not prefixes: "cupboard_1" does not match "cup".
bool KeyMatches(const char* name, const std::string& key) { return ObjectKey(name) == key; }

// ---- lookups ----

int32_t qhAdventure::FindEntry(TransformNode* object) const {
    // Searches the spare entries as well as those on show, so a caller must compare the result
    // with the number of label slots before it uses the result as a slot index.
    if (!object) return -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (KeyMatches(object->GetName(), entries_[i].key)) return static_cast<int32_t>(i);
    return -1;
}

qhAdventure::ShapeRecord* qhAdventure::FindActiveShape(TransformNode* object) const {
    // Matches the node itself and not its key, so two objects that share a key keep separate
    // silhouettes.
    for (ShapeRecord* shape : activeShapes_)
        if (shape->object.Is(object)) return shape;
    return nullptr;
}

// ---- the list ----

bool qhAdventure::AddListObject(TransformNode* object) {
    // True only when a new entry was made. An object whose key is listed already joins that entry
    // and gives false, and RefillList relies on this to know that its pick added no new line to
    // the list.
    if (!object) return false;
    const int32_t at = FindEntry(object);
    if (at >= 0) {
        ListEntry& entry = entries_[static_cast<size_t>(at)];
        const bool already = std::any_of(entry.objects.begin(), entry.objects.end(),
                                         [&](const ref<TransformNode>& o) { return o.Is(object); });
        // The same node must not be entered twice: it would be counted twice but could be found
        // only once, and the search would never reach 0.
        if (!already) {
            entry.objects.emplace_back(object);
            listObjects_.emplace_back(object);
            ++entry.unfound;
            entry.remaining = entry.unfound;
        }
        return false;
    }
    ListEntry entry;
    entry.key = ObjectKey(object->GetName());
    bool hasSelf = false;
    // A new entry takes in every live object of the scene with its key, not just the one passed
    // in: adding "cup_1" also brings "cup_2" and "cup_3", and the label then asks for three.
    for (ref<TransformNode>& candidate : objects_) {
        TransformNode* node = candidate.Get();
        if (!node || !KeyMatches(node->GetName(), entry.key)) continue;
        // Value 0 means found, so such a node stays out of the count. The object asked for is
        // taken whatever its value.
        if (node != object && node->GetValue() == 0) continue;
        hasSelf = hasSelf || node == object;
        entry.objects.emplace_back(node);
    }
    // A node the scene's object list does not hold (a scene may offer any) still heads its entry.
    if (!hasSelf) entry.objects.insert(entry.objects.begin(), ref<TransformNode>(object));
    // listObjects_ holds the objects of all entries and keeps the found ones; UpdateItemCounter
    // takes the search's total from its size.
    for (ref<TransformNode>& node : entry.objects) listObjects_.push_back(node);
    entry.unfound = static_cast<int32_t>(entry.objects.size());
    entry.remaining = entry.unfound;
    entries_.push_back(std::move(entry));
    return true;
}

// Both numbers are totals to reach, not amounts to add: with 5 entries present, asking for 12
// makes 7 more. The silhouettes are chosen first, because their value 2 then keeps their objects
// out of the list's candidates.
void qhAdventure::RefillList(int32_t entries, int32_t silhouettes) {
    if (silhouettes > 0) {
        std::vector<ShapeRecord*> candidates;
        for (std::unique_ptr<ShapeRecord>& shape : shapes_) {
            // A shape already active is no candidate, which keeps each one in the active list
            // once.
            if (std::find(activeShapes_.begin(), activeShapes_.end(), shape.get()) != activeShapes_.end()) continue;
            TransformNode* object = shape->object.Get();
            const bool listed = object && std::any_of(entries_.begin(), entries_.end(), [&](const ListEntry& e) {
                                    return KeyMatches(object->GetName(), e.key);
                                });
            // An object whose key stands in the list is not offered as a silhouette, since a click
            // on it could then belong to either search.
            if (!listed) candidates.push_back(shape.get());
        }
        // Silhouettes chosen earlier get their mark again, so that the list's pass below skips
        // their objects too.
        for (ShapeRecord* shape : activeShapes_)
            if (TransformNode* object = shape->object.Get()) object->SetValue(2);
        while (static_cast<int32_t>(activeShapes_.size()) < silhouettes) {
            if (candidates.empty()) {
                LogPrintf("RefillList: %i silhouettes asked, %i registered", silhouettes,
                          static_cast<int32_t>(activeShapes_.size()));
                break;
            }
            const size_t at = Pick(candidates.size());
            ShapeRecord* shape = candidates[at];
            activeShapes_.push_back(shape);
            if (TransformNode* object = shape->object.Get()) object->SetValue(2);
            // Drawing without putting back keeps the picks distinct and makes the loop end at the
            // latest when the candidates run out.
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    if (entries > 0) {
        std::vector<ref<TransformNode>> candidates;
        for (ref<TransformNode>& candidate : objects_) {
            TransformNode* node = candidate.Get();
            // Leaves out found objects (0) and those set aside as silhouettes (2).
            if (!node || node->GetValue() == 0 || node->GetValue() == 2) continue;
            const bool excluded = std::any_of(excludedKeys_.begin(), excludedKeys_.end(),
                                              [&](const std::string& key) { return KeyMatches(node->GetName(), key); });
            if (!excluded) candidates.push_back(candidate);
        }
        const size_t before = entries_.size();
        const int32_t missing = entries - static_cast<int32_t>(before);
        for (int32_t n = 0; n < missing; ++n) {
            bool made = false;
            // A random pick often hits a key that is listed already, and AddListObject then
            // returns false. The draw is repeated up to 1001 times, which bounds the loop when
            // fewer distinct keys are left than entries were asked for.
            for (int32_t attempt = 0; attempt < 1001 && !made; ++attempt) {
                // Emptied candidates (a scene released a node) leave; with none left the refill stops short.
                candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                                [](const ref<TransformNode>& c) { return !c.IsValid(); }),
                                 candidates.end());
                if (candidates.empty()) break;
                made = AddListObject(candidates[Pick(candidates.size())].Get());
            }
            if (!made) {
                LogPrintf("RefillList: %i entries asked, %i made", entries, static_cast<int32_t>(entries_.size()));
                break;
            }
        }
        // Mixes the older entries with the new ones, which were appended behind them; otherwise
        // the older ones would keep the first label slots and the new ones would tend to wait as
        // spares. With no older entries nothing is swapped, as the new ones were drawn in random
        // order.
        for (size_t i = 0; i < before; ++i) std::swap(entries_[i], entries_[Pick(entries_.size())]);
    }
    // Exclusions hold for one refill only; a scene that wants them again must add them before the
    // next call.
    excludedKeys_.clear();
}

// Expects the entries to be there already (RefillList or AddListObject). It matches slots to
// entries, sets the objects' values, lets the scene dress the objects on show, and only then turns
// the search on and brings up the HUD.
void qhAdventure::StartListSearch(const char* labelPattern) {
    ReleaseHeldItem(true);
    // The slots are gathered on the first start only. A later start keeps the slots it has, and
    // the pattern is then not looked at.
    if (labelSlots_.empty()) {
        Wildcard pattern(labelPattern ? labelPattern : "");
        for (ref<TransformNode>& label : labels_) {
            TransformNode* node = label.Get();
            if (!node || !pattern.Match(node->GetName())) continue;
            labelSlots_.push_back(label);
            node->SetVisible(true);
        }
    }
    // With fewer entries than labels, random labels are hidden and dropped until the numbers
    // agree: 12 labels and 9 entries leave 9 slots, spread unevenly over the list. Slots are never
    // left without an entry after this.
    while (labelSlots_.size() > entries_.size()) {
        const size_t at = Pick(labelSlots_.size());
        if (TransformNode* slot = labelSlots_[at].Get()) slot->SetVisible(false);
        labelSlots_.erase(labelSlots_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Must follow the trimming of the slots, since an entry's position against the slot count
    // decides whether its objects become findable or wait.
    ResetList();
    // Entries beyond the slots are the spares, kept at the end of entries_: 12 entries on 9 slots
    // give 3 spares, at positions 9 to 11.
    spareEntryCount_ = static_cast<int32_t>(entries_.size()) - static_cast<int32_t>(labelSlots_.size());
    // OnEntryObjectActivated is virtual and may lead to the scene's release, so the weak reference
    // is tested before members are touched again.
    ref<qhLevel> self(this);
    for (size_t i = 0; i < labelSlots_.size() && i < entries_.size(); ++i) {
        // By index: a scene's dressing may not change the list, but stay safe against it.
        for (size_t k = 0; k < entries_[i].objects.size(); ++k)
            if (TransformNode* object = entries_[i].objects[k].Get()) OnEntryObjectActivated(object);
        if (!self.IsValid()) return;
    }
    for (ref<TransformNode>& object : listObjects_)
        if (auto* model = dynamic_cast<Model*>(object.Get())) model->LoadMask(nullptr);
    // Set before the counter is updated: an empty list completes at once in there, and
    // OnSearchComplete has to be the one that clears the flag last.
    listSearchOn_ = true;
    SearchManager()->SwitchHud("Inventory", "Gameplay", 0.5f, false);
    // The labels are moved after the switch, so that they land on the panel that is the HUD from
    // now on. All labels go along, not only the slots in use.
    if (PaneObject* hud = GetHudPanel()) {
        for (ref<TransformNode>& label : labels_)
            if (TransformNode* node = label.Get()) node->SetParent(hud, false);
    }
    // Comes last because it may call OnSearchComplete, which a scene can override freely.
    UpdateItemCounter();
}

// Gives every listed object a fresh value by its entry's position, over whatever value it had: 1
// with a label slot, 2 as a spare. The labels are then written from the entries' remaining counts.
void qhAdventure::ResetList() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int32_t state = i < labelSlots_.size() ? 1 : 2;
        for (ref<TransformNode>& object : entries_[i].objects)
            if (TransformNode* node = object.Get()) node->SetValue(state);
    }
    for (size_t i = 0; i < labelSlots_.size(); ++i) ShowListEntry(static_cast<int32_t>(i));
}

// Writes what is still to collect into the label. For chapter 3, scene "Cooler" and key "cup", one
// left gives "$ID_CH3_Cooler_cup" and three give "$ID_CH3_Cooler_cup_3", so the texts need an id
// for every number above 1 that can occur. With none left the label is blank.
void qhAdventure::ShowListEntry(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= labelSlots_.size()) return;
    auto* slot = dynamic_cast<Model*>(labelSlots_[static_cast<size_t>(index)].Get());
    if (!slot) return;
    const int32_t r =
        static_cast<size_t>(index) < entries_.size() ? entries_[static_cast<size_t>(index)].remaining : 0;
    const char* key = static_cast<size_t>(index) < entries_.size() ? entries_[static_cast<size_t>(index)].key.c_str()
                                                                    : "";
    std::string text;
    if (r == 1) text = StrFormat("$ID_CH%i_%s_%s", GetChapter(), GetSceneName().c_str(), key);
    else if (r > 1) text = StrFormat("$ID_CH%i_%s_%s_%i", GetChapter(), GetSceneName().c_str(), key, r);
    slot->SetText(text.c_str());
    slot->PlayAnimation("fadein", 0.15f);
}

// Takes remaining and not unfound, so the number drops when an object arrives and not when it is
// clicked.
void qhAdventure::ShowCountedListEntry(int32_t index, const char* textId) {
    if (index < 0 || static_cast<size_t>(index) >= labelSlots_.size()) return;
    auto* slot = dynamic_cast<Model*>(labelSlots_[static_cast<size_t>(index)].Get());
    if (!slot) return;
    const int32_t left =
        static_cast<size_t>(index) < entries_.size() ? entries_[static_cast<size_t>(index)].remaining : 0;
    if (left <= 0) {
        slot->SetTextW(u"");
        return;
    }
    const char16_t* text = PanelManager::Instance()->GetLocalisation(textId);
    // A missing text counts as empty, so the number is still shown.
    slot->SetTextW(WStrFormat(u"%s (%i)", text ? text : u"", left));
}

// Makes an entry's objects live: 1 when they can be found now, 5 when an action must come first.
// It is also the step that brings a spare entry into play after OnObjectCollected has moved it
// into a slot.
void qhAdventure::ActivateEntry(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
    ref<qhLevel> self(this);
    const bool action = entries_[static_cast<size_t>(index)].needsAction;
    // The entry is looked up anew by index on each pass, because the overridden call below could
    // change the vectors and leave a held reference dangling.
    for (size_t k = 0; k < entries_[static_cast<size_t>(index)].objects.size(); ++k) {
        TransformNode* object = entries_[static_cast<size_t>(index)].objects[k].Get();
        if (!object) continue;
        object->SetValue(action ? 5 : 1);
        OnEntryObjectActivated(object);
        if (!self.IsValid()) return;
    }
    // The label's colour tells the player which entries need an action first; only an entry on
    // show has a label to colour.
    if (static_cast<size_t>(index) < labelSlots_.size()) {
        if (TransformNode* slot = labelSlots_[static_cast<size_t>(index)].Get())
            slot->SetColor(action ? 0xFFFFAA00u : 0xFFFFFFFFu, 3);
    }
}

// Turns an entry's need for an action on or off and returns its position, or -1 when the object's
// key is not listed. The flag belongs to the entry, so marking one object marks all that share its
// key.
int32_t qhAdventure::MarkEntry(TransformNode* object, bool needsAction) {
    const int32_t at = FindEntry(object);
    if (at < 0) return -1;
    ListEntry& entry = entries_[static_cast<size_t>(at)];
    entry.needsAction = needsAction;
    const bool onShow = static_cast<size_t>(at) < labelSlots_.size();
    if (!needsAction) {
        // With the need gone, the objects fall back to plain values: findable when the entry has a
        // slot, waiting when it is a spare.
        for (ref<TransformNode>& o : entry.objects)
            if (TransformNode* node = o.Get()) node->SetValue(onShow ? 1 : 2);
        if (onShow) {
            if (TransformNode* slot = labelSlots_[static_cast<size_t>(at)].Get()) slot->SetColor(0xFFFFFFFFu, 3);
        }
    } else {
        // The 4 is added to the value that is there: 1 becomes 5 and a waiting 2 becomes 6. A
        // spare keeps the 6 until it moves up, when ActivateEntry sets 5.
        for (ref<TransformNode>& o : entry.objects)
            if (TransformNode* node = o.Get()) node->SetValue(node->GetValue() | 4);
        if (onShow) ActivateEntry(at);
    }
    return at;
}

// Marks the entry and remembers which nodes a hint should point at meanwhile. Targets add up over
// repeated calls. The result is 0 on success and not the entry's position, unlike MarkEntry's, and
// -1 when the object is not listed.
int32_t qhAdventure::AddEntryAction(TransformNode* object, bool needsAction, const char* target,
                                    const char* extraTarget) {
    const int32_t at = MarkEntry(object, needsAction);
    if (at < 0) return -1;
    ListEntry& entry = entries_[static_cast<size_t>(at)];
    // A name that matches no node leaves an empty target, which hints skip.
    entry.actionTargets.emplace_back(target ? FindNode(target) : nullptr);
    if (extraTarget && *extraTarget) entry.actionTargets.emplace_back(FindNode(extraTarget));
    return 0;
}

// ---- silhouettes ----

void qhAdventure::RegisterShape(TransformNode* silhouette) {
    if (!silhouette) return;
    const char* underscore = std::strchr(silhouette->GetName(), '_');
    const std::string name = underscore ? std::string(underscore + 1) : std::string();
    // One record for each name; registering the same silhouette again changes nothing.
    for (std::unique_ptr<ShapeRecord>& shape : shapes_)
        if (shape->name == name) return;
    auto record = std::make_unique<ShapeRecord>();
    record->name = name;
    record->object = FindNode(name.c_str());
    const std::string shapeName = StrFormat("Shape_%s", name.c_str());
    record->silhouette = FindNode(shapeName.c_str());
    // Silhouettes stay hidden until StartShapeSearch, and their visibility is later what
    // UpdateItemCounter counts.
    if (TransformNode* node = record->silhouette.Get()) node->SetVisible(false);
    shapes_.push_back(std::move(record));
}

// Chooses a particular object for the next silhouette search, where RefillList would choose at
// random. The result is true even when no registered shape has the object, so it does not tell
// whether one was added.
bool qhAdventure::AddShapeTarget(TransformNode* object) {
    for (std::unique_ptr<ShapeRecord>& shape : shapes_) {
        if (!shape->object.Is(object) || !object) continue;
        if (std::find(activeShapes_.begin(), activeShapes_.end(), shape.get()) == activeShapes_.end())
            activeShapes_.push_back(shape.get());
    }
    return true;
}

void qhAdventure::StartShapeSearch() {
    ReleaseHeldItem(true);
    // The silhouettes share the HUD's list in equal columns, each shrunk
    // where it is wider than its column or taller than the strip allows.
    const float column = kSearchListWidth / static_cast<float>(std::max<size_t>(1, activeShapes_.size()));
    for (size_t i = 0; i < activeShapes_.size(); ++i) {
        ShapeRecord* shape = activeShapes_[i];
        if (TransformNode* silhouette = shape->silhouette.Get()) {
            silhouette->SetVisible(true);
            silhouette->SetPosition(
                math::vector2(kSearchListLeft + column * (static_cast<float>(i) + 0.5f), kSearchListRowY));
            // One factor for both axes keeps the proportions, and starting from 1 means a small
            // silhouette is never enlarged. In a column of 115, a shape of 200 by 100 gets min(109
            // / 200, 56 / 100) = 0.545.
            float scale = 1.0f;
            if (auto* model = dynamic_cast<Model*>(silhouette)) {
                const math::rect& box = model->GetLocalBounds();
                const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
                if (w > column - kSearchListGap) scale = std::min(scale, (column - kSearchListGap) / w);
                if (h > kSearchListHeight) scale = std::min(scale, kSearchListHeight / h);
            }
            silhouette->SetScale(math::vector2(scale, scale));
            silhouette->SetSort(10001, true, false);
        }
        // From chosen (2) to findable (1).
        if (TransformNode* object = shape->object.Get()) object->SetValue(1);
    }
    // Needed before the counter is updated, which counts silhouettes only while this flag is on;
    // without it the search could be taken for finished at its start.
    shapeSearchOn_ = true;
    SearchManager()->SwitchHud("Inventory", "Gameplay", 0.5f, false);
    UpdateItemCounter();
}

// ---- finding ----

bool qhAdventure::FindObject(TransformNode* object, bool silhouette, bool withSound) {
    // Starts a found object's way: it is marked at once so that it no longer counts as unfound,
    // then flies to its label, silhouette or place in the whole. The rest happens at the end of
    // the flight, in StartEraser or OnFindAnimationDone.
    if (!object) return false;
    // A real find wipes out the wrong clicks gathered so far towards the crazy cursor.
    wrongClicks_ = 0.0f;
    bool erase = false;
    math::vector2 target;
    if (IsControl(object->GetParent())) {
        // A part flies into its place in the whole.
        object->SetValue(0);
    } else if (const int32_t at = silhouette ? -1 : FindEntry(object); at >= 0) {
        ListEntry& entry = entries_[static_cast<size_t>(at)];
        // The offset by 1 keeps entry 0 apart from the found value 0: entry 0 gives -1, entry 3
        // gives -4. Any value of 0 or below counts as found in FoundThisVisit.
        object->SetValue(-1 - at);
        // Only unfound falls here; remaining follows on arrival in OnObjectCollected. In between,
        // the label still shows the old number while hints already leave this object out.
        --entry.unfound;
        SetShadowsVisible(object, false);
        if (static_cast<size_t>(at) < labelSlots_.size()) {
            if (TransformNode* slot = labelSlots_[static_cast<size_t>(at)].Get()) target = TargetFor(object, slot);
        }
        // Only the last object of an entry brings the eraser. With three cups the first two just
        // lower the label's number.
        erase = entry.unfound == 0;
    } else if (ShapeRecord* shape = FindActiveShape(object)) {
        object->SetValue(0);
        if (TransformNode* node = shape->silhouette.Get()) target = TargetFor(object, node);
    }

    object->SetSort(12000, true, true);
    AnimationManager* animations = AnimationManager::Instance();
    Animator* flight = animations->CreateAnimator(object);
    // The callback is fixed before the flight begins: the eraser path delays the collecting until
    // the label is wiped, the other path collects on arrival.
    if (erase) SetAnimatorThen(flight, &qhAdventure::StartEraser, this);
    else SetAnimatorThen(flight, &qhAdventure::OnFindAnimationDone, this);
    const float speed = object->ClampMoveSpeed(target, 200.0f, 0.5f, 1.0f);
    float travel = 0.5f;
    if (speed > 0.0f) {
        // The time follows from distance and speed, for example 300 units at 400 a second take
        // 0.75 s. It is needed below for the length of the input block.
        travel = (target - object->GetPosition()).Length() / speed;
        flight = object->StartMover(flight, target, speed, -1.0f);
    } else {
        // Already in place: the flight still takes its shortest time.
        flight = object->StartMover(flight, target, -1.0f, travel);
    }
    if (flight) flight->AddAnimationByName("fd_fly");
    // The block outlasts the flight by 0.8 s, which covers the 0.3 s fade that begins on arrival;
    // a flight of 0.75 s blocks for 1.55 s.
    SearchManager()->BlockInput(travel + 0.8f);
    if (ParticleEmitter* sparkles = ParticleManager::Instance()->CreateEmitter(object, "HO_find_item", 0.0f, 0.0f)) {
        // The name matters: the steps after the flight find the emitter under the object by
        // "particle" in order to stop it.
        sparkles->SetName("particle");
        sparkles->SetEmissionArea(dynamic_cast<Model*>(object));
    }
    if (withSound) PlaySoundEffect("finditem", -1.0f);
    return true;
}

// The end of a flight that finishes no entry. The object is collected while its picture is still
// fading out, so the label's number changes at the moment of arrival.
void qhAdventure::OnFindAnimationDone(TransformNode* object) {
    if (!object) return;
    if (auto* sparkles = object->FindByPath<ParticleEmitter>("particle")) sparkles->StopEmitting();
    object->PlayAnimation("fadeout2", 0.3f);
    OnObjectCollected(object);
}

void qhAdventure::StartEraser(TransformNode* object) {
    if (!object) return;
    // Looked up again by key and not read from the object's value, so it is the entry's position
    // at the end of the flight that counts.
    const int32_t at = FindEntry(object);
    TransformNode* slot = at >= 0 && static_cast<size_t>(at) < labelSlots_.size()
                              ? labelSlots_[static_cast<size_t>(at)].Get()
                              : nullptr;
    if (auto* sparkles = object->FindByPath<ParticleEmitter>("particle")) sparkles->StopEmitting();
    object->PlayAnimation("fadeout2", 0.3f);
    if (!slot) {
        // No label to wipe: the object is collected as any other.
        OnObjectCollected(object);
        return;
    }
    // No pointer is kept to the eraser: it hangs under the slot and releases itself at the end of
    // End. When it cannot start, End is called directly, so that the object is collected all the
    // same.
    auto* eraser = new SearchEraser(this, object);
    if (!eraser->Start(slot)) eraser->End(eraser);
}

void qhAdventure::OnEraserDone(TransformNode* object) {
    if (object) OnObjectCollected(object);
}

SearchEraser::SearchEraser(qhAdventure* scene, TransformNode* object) : scene_(scene), object_(object) {
    SetName("eraser");
}

bool SearchEraser::Start(TransformNode* slot) {
    SetParent(slot, false);
    if (!Load("eraser")) LogPrintf("model not found:%s", "eraser");
    SetSort(20000, true, false);
    const std::vector<SpriteAnim*> anims = GetSpriteAnims();
    // Without an animation nothing would ever call End, so the caller has to be told.
    if (anims.empty()) return false;
    SpriteAnim* wipe = anims.front();
    // The wipe must run once and from its start, as its end is what triggers End.
    wipe->SetPlayOnce(true);
    wipe->SetTime(0.0f);
    wipe->SetPlaying(true);
    Callback done;
    done.SetMember(&SearchEraser::End, this);
    wipe->Assign(done);
    return true;
}

void SearchEraser::End(TransformNode*) {
    // Collecting twice would take two off the entry's remaining count for a single object, so the
    // second call does nothing.
    if (ended_) return;
    ended_ = true;
    if (TransformNode* slot = GetParent()) slot->PlayAnimation("fadeout", 0.2f);
    // The object's own empty animation times the wait, so that it ends with
    // the object; the scene is held weakly by it.
    TransformNode* object = object_.Get();
    if (qhAdventure* scene = scene_.Get(); scene && object)
        PlayAnimationThen(object, -1, 0.2f, &qhAdventure::OnEraserDone, scene);
    PlayAnimationByNameThen(this, "fadeout", 0.2f, &ReleaseNodeCallback);
}

// The one place where a found object is settled: a part shows its place in the whole, a silhouette
// disappears, a list entry counts down and may give its slot to a spare. The last two then update
// the counter, which may complete the search.
void qhAdventure::OnObjectCollected(TransformNode* object) {
    if (!object) return;
    TransformNode* parent = object->GetParent();
    if (IsControl(parent)) {
        parent->SetVisible(true);
        parent->PlayAnimation("fadein", 0.5f);
        TransformNode* whole = parent->GetParent();
        if (IsControl(whole)) {
            // The whole gets value 1 once each of its children is itself switched on, that is,
            // when the last part has arrived. Parts are no objects of the search, so the counter
            // is left alone.
            bool all = true;
            for (TransformNode* c = whole->GetFirstChild(); c && all; c = c->GetNextSibling())
                all = c->IsOwnVisible();
            if (all) whole->SetValue(1);
        }
        return;
    }
    // The value decides between the two searches: a silhouette's object was set to 0 when clicked,
    // while an object on its way into a list entry carries a negative value.
    ShapeRecord* shape = object->GetValue() == 0 ? FindActiveShape(object) : nullptr;
    if (shape) {
        if (auto* sparkles = object->FindByPath<ParticleEmitter>("particle")) sparkles->StopEmitting();
        object->PlayAnimation("fadeout2", 0.3f);
        // This is what lowers the count, as UpdateItemCounter counts the silhouettes still
        // visible.
        if (TransformNode* silhouette = shape->silhouette.Get()) silhouette->SetVisible(false);
    } else if (const int32_t i = FindEntry(object); i >= 0) {
        ListEntry& entry = entries_[static_cast<size_t>(i)];
        --entry.remaining;
        if (entry.remaining <= 0 && spareEntryCount_ > 0) {
            // The first spare stands right behind the entries on show. With 12 entries and 3
            // spares that is position 9; the finished entry is swapped to 9, the spare count
            // becomes 2, and the next spare is at 10. Finished entries thus gather between the
            // shown ones and the spares.
            const size_t spare = entries_.size() - static_cast<size_t>(spareEntryCount_);
            std::swap(entries_[static_cast<size_t>(i)], entries_[spare]);
            --spareEntryCount_;
            // ActivateEntry calls into the scene's overrides, which may release the scene.
            ref<qhLevel> self(this);
            ActivateEntry(i);
            if (!self.IsValid()) return;
        }
        // After a swap this writes the new entry's text into the same slot; without one it shows
        // the lower number, or a blank label at 0.
        ShowListEntry(i);
    }
    UpdateItemCounter();
}

// Counts afresh on every call, so it can be called after any change. For example, 3 found earlier
// and 12 list objects of which 4 are collected show 8 left of 15.
int32_t qhAdventure::UpdateItemCounter() {
    int32_t left = 0;
    if (shapeSearchOn_) {
        for (ShapeRecord* shape : activeShapes_)
            if (TransformNode* silhouette = shape->silhouette.Get(); silhouette && silhouette->IsVisible(false)) ++left;
    }
    // Spare entries count too, so the search does not end while some still wait for a slot.
    for (const ListEntry& entry : entries_) left += entry.remaining;
    // What the running search holds: the silhouettes chosen ahead for a later
    // search are no part of a list search's count.
    objectTotal_ = foundBefore_ + static_cast<int32_t>(listObjects_.size()) +
                   (shapeSearchOn_ ? static_cast<int32_t>(activeShapes_.size()) : 0);
    if (PaneObject* hud = GetHudPanel()) {
        if (auto* text = hud->FindChild<PanelControl>("Items_left")) text->SetText(StrFormat("%i", left));
        if (auto* text = hud->FindChild<PanelControl>("Items_total")) text->SetText(StrFormat("%i", objectTotal_));
    }
    // Runs on every call that finds nothing left, also when no search was set up. No member is
    // used after it, as an override may do anything to the scene, and the count returned is a
    // local one.
    if (left == 0) OnSearchComplete();
    return left;
}

// Works from the objects' values, so a clicked object counts before it arrives. The flags choose
// which lists are read, and after OnSearchComplete has cleared them the result is 0.
int32_t qhAdventure::FoundThisVisit() const {
    int32_t found = 0;
    if (listSearchOn_) {
        for (const ref<TransformNode>& object : listObjects_)
            if (TransformNode* node = object.Get(); node && node->GetValue() <= 0) ++found;
    }
    if (shapeSearchOn_) {
        for (ShapeRecord* shape : activeShapes_)
            if (TransformNode* node = shape->object.Get(); node && node->GetValue() == 0) ++found;
    }
    return found;
}

// The base ends both searches and gives the HUD back to the inventory. An override that does not
// call it leaves IsSearching true and the "Gameplay" HUD up. The entries and shapes themselves are
// not cleared.
void qhAdventure::OnSearchComplete() {
    listSearchOn_ = false;
    shapeSearchOn_ = false;
    foundBefore_ = 0;
    SearchManager()->SwitchHud("Gameplay", "Inventory", 0.5f, false);
}

// ---- highlights ----

void qhAdventure::InsertHighlight(std::unique_ptr<HighlightRecord> record) {
    // The plain pointer stays good through the sort, which moves only the owning pointers and not
    // the records.
    HighlightRecord* added = record.get();
    highlights_.push_back(std::move(record));
    std::stable_sort(highlights_.begin(), highlights_.end(),
                     [](const std::unique_ptr<HighlightRecord>& a, const std::unique_ptr<HighlightRecord>& b) {
                         return a->priority != b->priority ? a->priority < b->priority : a->id < b->id;
                     });
    ShowHighlight(added);
}

void qhAdventure::AddHighlight(TransformNode* node, const std::string& effect, bool follow, int32_t priority,
                               bool checkFlag, bool forced) {
    if (!node) return;
    // The flag is the one RemoveHighlight sets, so a highlight the player has used up does not
    // come back on a later visit.
    if (checkFlag && GetSceneFlag(StrFormat("%s_highlight", node->GetName())) > 0) return;
    auto record = std::make_unique<HighlightRecord>();
    record->target = node;
    record->effect = effect;
    record->follow = follow;
    record->forced = forced;
    // The rising id keeps highlights of the same priority in the order they were added.
    record->id = ++highlightCounter_;
    record->priority = priority;
    InsertHighlight(std::move(record));
}

void qhAdventure::HighlightObject(TransformNode* node, bool particle, bool checkFlag, bool forced) {
    if (particle) {
        AddHighlight(node, "Highlight_object", true, 3, checkFlag, forced);
        return;
    }
    // The glow model takes the same checks, counter and priority as the sparkles, but needs a
    // record of its own because AddHighlight makes particle highlights only.
    if (!node) return;
    if (checkFlag && GetSceneFlag(StrFormat("%s_highlight", node->GetName())) > 0) return;
    auto record = std::make_unique<HighlightRecord>();
    record->target = node;
    record->effect = "highlightMain_selectMain_select1";
    record->useModel = true;
    record->forced = forced;
    record->id = ++highlightCounter_;
    record->priority = 3;
    InsertHighlight(std::move(record));
}

void qhAdventure::HighlightMiddle(TransformNode* node, bool follow, bool checkFlag, bool forced) {
    AddHighlight(node, "Middle_Highlight_object", follow, 2, checkFlag, forced);
}

void qhAdventure::HighlightStrong(TransformNode* node, bool follow, bool checkFlag, bool forced) {
    AddHighlight(node, "Strong_Highlight_object", follow, 1, checkFlag, forced);
}

void qhAdventure::ShowHighlight(HighlightRecord* record) {
    if (!record || record->shown) return;
    // Returns before the record is marked as shown, so that a later ShowHighlights(true) can still
    // show it once the difficulty is lower.
    if (!record->forced && SearchManager()->GetDifficulty() == 2) return;
    record->shown = true;
    TransformNode* target = record->target.Get();
    if (!target) return;
    const math::vector2 p = target->GetPositions().GetPoint("Highlight");
    const math::vector2 world = target->GetWorldPosition();
    const std::string name = StrFormat("%s_highlight", target->GetName());
    if (record->useModel) {
        Model* glow = Model::Create(nullptr);
        glow->SetName(name.c_str());
        if (!glow->Load(record->effect.c_str())) LogPrintf("model not found:%s", record->effect.c_str());
        // The glow has no parent, so its position is the target's world position plus the offset
        // of its "Highlight" point. It is set once and does not follow a target that moves.
        glow->SetPosition(math::vector2(world.x + p.x, world.y + p.y));
        glow->PlayAnimation("highlightmain_select_anim", 0.0f);
        // A random start between 0 and 0.999 s keeps several glows from pulsing in step.
        glow->SetTime(static_cast<float>(platform::Rand() % 1000) / 1000.0f);
        record->model = glow;
        return;
    }
    if (ParticleEmitter* running = record->emitter.Get()) running->StopEmitting();
    record->emitter.Reset();
    ParticleEmitter* sparkles =
        ParticleManager::Instance()->CreateEmitter(GetMainPane(), record->effect.c_str(), p.x, p.y);
    if (!sparkles) return;  // an unknown effect: shown, with nothing drawn
    if (record->follow) sparkles->SetEmissionArea(dynamic_cast<Model*>(target));
    else sparkles->SetWorldPosition(math::vector2(world.x + p.x, world.y + p.y));
    sparkles->SetName(name.c_str());
    sparkles->Start();
    record->emitter = sparkles;
}

// The record stays in the list with shown cleared, so ShowHighlight can start it again later.
void qhAdventure::HideHighlight(HighlightRecord* record) {
    if (!record || !record->shown) return;
    record->shown = false;
    // Its particles die out by themselves.
    if (ParticleEmitter* sparkles = record->emitter.Get()) sparkles->StopEmitting();
    record->emitter.Reset();
    if (Model* glow = record->model.Get()) {
        // The reference is emptied before the release, so the record never points at a model that
        // is going.
        record->model.Reset();
        glow->Release();
    }
}

void qhAdventure::ShowHighlights(bool on) {
    for (size_t i = 0; i < highlights_.size(); ++i) {
        if (on) ShowHighlight(highlights_[i].get());
        else HideHighlight(highlights_[i].get());
    }
}

// Takes away the first record of the node, which by the sorting is its strongest; another
// highlight on the same node stays. The flag is set even when the node has no highlight now.
void qhAdventure::RemoveHighlight(TransformNode* node, bool setFlag) {
    if (!node) return;
    if (setFlag) SetSceneFlag(StrFormat("%s_highlight", node->GetName()), 1);
    for (auto it = highlights_.begin(); it != highlights_.end(); ++it) {
        if (!(*it)->target.Is(node)) continue;
        // Moved out before the erase, which would otherwise destroy the record that HideHighlight
        // still has to work on.
        std::unique_ptr<HighlightRecord> record = std::move(*it);
        highlights_.erase(it);
        HideHighlight(record.get());
        return;
    }
}

void qhAdventure::DropHighlights() {
    // Unlike HideHighlight this does not look at shown: whatever effect a record still holds is
    // ended, and the records go too.
    for (std::unique_ptr<HighlightRecord>& record : highlights_) {
        if (ParticleEmitter* sparkles = record->emitter.Get()) sparkles->StopEmitting();
        record->emitter.Reset();
        if (Model* glow = record->model.Get()) {
            record->model.Reset();
            glow->Release();
        }
    }
    highlights_.clear();
}

// ---- hints ----

void qhAdventure::ShowHint() {
    const bool listLeft =
        std::any_of(entries_.begin(), entries_.end(), [](const ListEntry& e) { return e.remaining > 0; });
    if (!listLeft) {
        std::vector<TransformNode*> findable;
        for (ShapeRecord* shape : activeShapes_)
            if (TransformNode* object = shape->object.Get(); object && object->GetValue() > 0)
                findable.push_back(object);
        if (!findable.empty()) new qhHintParticle(findable[Pick(findable.size())]);
        return;
    }
    if (labelSlots_.empty()) return;
    const size_t onShow = std::min(labelSlots_.size(), entries_.size());
    bool anyUnfound = false;
    bool anyWithoutAction = false;
    for (size_t i = 0; i < onShow; ++i) {
        // An entry whose last object is still flying has remaining above 0 but unfound at 0, and
        // there is nothing left in it to point at.
        if (entries_[i].unfound <= 0) continue;
        anyUnfound = true;
        anyWithoutAction = anyWithoutAction || !entries_[i].needsAction;
    }
    if (!anyUnfound) return;
    // What can be found now comes before what needs an action first.
    const auto candidate = [&](size_t i) {
        return i < onShow && entries_[i].unfound > 0 && !(anyWithoutAction && entries_[i].needsAction);
    };
    size_t index = 0;
    // Ends because a fitting entry is known to exist: if some unfound entry needs no action, that
    // one qualifies, otherwise every unfound one does. The return on anyUnfound above is what
    // guarantees this.
    do {
        index = Pick(labelSlots_.size());
    } while (!candidate(index));
    const ListEntry& entry = entries_[index];
    // Drawn below unfound, so the check below that at least that many objects are there also keeps
    // the index in range.
    const size_t n = Pick(static_cast<size_t>(entry.unfound));
    std::vector<TransformNode*> findable;
    for (const ref<TransformNode>& object : entry.objects)
        if (TransformNode* node = object.Get(); node && node->GetValue() > 0) findable.push_back(node);
    // The entry counts more objects than are there to find (a scene took one
    // away): no hint rather than one at a node that does not exist.
    if (findable.size() < static_cast<size_t>(entry.unfound)) {
        LogPrintf("hint: entry %s counts %i objects to find, %i are there", entry.key.c_str(), entry.unfound,
                  static_cast<int32_t>(findable.size()));
        return;
    }
    ShowHintParticle(findable[n], static_cast<int32_t>(index));
}

// Points at the object itself, or for an entry that needs an action at each of its live targets at
// once. If such an entry has no live target, no hint appears. An entry of -1 means a plain hint.
void qhAdventure::ShowHintParticle(TransformNode* object, int32_t entry) {
    if (!object) return;
    const bool action = entry >= 0 && static_cast<size_t>(entry) < entries_.size() &&
                        entries_[static_cast<size_t>(entry)].needsAction;
    if (!action) {
        new qhHintParticle(object);
        return;
    }
    // Empty targets (names that matched no node) are skipped.
    for (const ref<TransformNode>& target : entries_[static_cast<size_t>(entry)].actionTargets)
        if (TransformNode* node = target.Get()) new qhHintParticle(node);
}

// ---- the parts of another part of the game ----

void qhAdventure::RegisterParts(TransformNode*, int32_t) {}
