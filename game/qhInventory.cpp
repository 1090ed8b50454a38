/*
 * Keeps the list of owned and needed items and shows it as a row of nodes on a bar panel. The
 * records are the truth and the nodes are built from them: Load fills the records, and BindPanel
 * makes a node for each, so a bar can come and go. Adding goes through AddPart and PlaceItem, then
 * a flight whose landing calls OnArrival, while RetireNode removes the node replaced. UseItem
 * takes an item out and closes the gap. Layout puts nodes on slot buttons from their slot plus
 * pageOffset_, so it must run after either changes.
 */
#include "game/qhInventory.h"

#include <algorithm>
#include <cstring>

#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Timer.h"
#include "game/PlayAnimationThen.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "player/Saver.h"
#include "scene/AnimationManager.h"
#include "scene/Sprite.h"
#include "scene/SpriteText.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// Distance per second. The same constant goes to the move and to TravelTime, so that the input
// block lasts as long as the flight.
constexpr float kSlotSpeed = 1200.0f;
constexpr float kFlySpeed = 520.0f;
constexpr float kCenterSpeed = 250.0f;
constexpr float kInfoSpeed = 500.0f;
// Seconds added to an input block so that it ends just after the landing: a flight of 0.5 s blocks
// for 0.55 s.
constexpr float kBlockMargin = 0.05f;

bool StartsWith(const char* name, const char* prefix) {
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The travel time of a move from where the node stands to target at speed.
float TravelTime(TransformNode* node, const math::vector2& target, float speed) {
    // The target is in the parent's coordinates, like the node's position, so the node must have
    // its final parent and start point before this call. 600 units at 1200 take 0.5 s.
    const float time = (target - node->GetPosition()).Length() / speed;
    // Never 0, even for a node already at the target: AddFromCenter reads a flight of 0 as "did
    // not fly" and would call OnArrival a second time.
    return time < 0.001f ? 0.001f : time;
}

void BlockInput(float seconds) { qhGameManager::Instance()->BlockInput(seconds); }

// An item just put under its slot button: a shown one flies to the slot's
// centre with input blocked meanwhile, a hidden one is placed there.
void SettleInSlot(TransformNode* item) {
    // The slot's centre is the button's origin, so the target is the zero vector.
    if (item->IsVisible(false)) {
        const float flight = TravelTime(item, math::vector2(), kSlotSpeed);
        item->MoveAtSpeed(math::vector2(), kSlotSpeed);
        BlockInput(flight + kBlockMargin);
    } else {
        item->SetPosition(math::vector2());
    }
}

// The bar's click guard: while it lives, a click on a slot takes nothing
// (the row under the pointer has just changed).
void GuardClicks(PaneObject* bar) {
    // The node is its own clock: it is released after 0.15 s, and OnSlotClicked only looks for its
    // name under the bar.
    Model* guard = Model::Create(bar);
    guard->SetName("gnuso");
    guard->PlayAnimationIdNotify(-1, 0.15f, &ReleaseNodeCallback);
}

// Whether node lies below ancestor.
bool IsBelow(const TransformNode* node, const TransformNode* ancestor) {
    // Starts at the parent, so a node does not count as below itself; a null node gives false.
    for (const TransformNode* n = node ? node->GetParent() : nullptr; n; n = n->GetParent())
        if (n == ancestor) return true;
    return false;
}

// The item on a slot button: its first qhItem child.
qhItem* ItemOn(TransformNode* button) { return button ? button->GetChild<qhItem>("*") : nullptr; }

// A wait of seconds as an animation completion on node.
void WaitOn(TransformNode* node, float seconds, std::function<void(TransformNode*)> then) {
    // Without a node there is no wait, and then is not called at all.
    if (!node) return;
    WhenAnimatorEnds(node->PlayAnimationId(-1, seconds), std::move(then));
}

}  // namespace

// ---- qhItem ----

qhItem::qhItem(const std::string& name) { SetName(name.c_str()); }

qhItem::~qhItem() {
    // The vapour is a single node shared through the inventory's vapour_. Moved out of the dying
    // item and hidden, it stays available for SetUpItem to hang on the next one.
    if (auto* vapour = GetChild<qhGlassVapor>("*")) {
        vapour->SetParent(nullptr, true);
        vapour->SetVisible(false);
    }
}

// ---- qhScaleAnim ----

qhScaleAnim::qhScaleAnim(float start, float end) : start_(start), end_(end) {
    // Without the curve, or with an animation of another kind, the cast gives null and ScaleAt
    // uses the plain line from start to end.
    curve_ = dynamic_cast<AnimRotation*>(AnimationManager::Instance()->GetAnimationByName("_s8"));
}

float qhScaleAnim::ScaleAt(float t) const {
    const float s = t < 0.0f ? start_ : start_ + t * (end_ - start_);
    // The added 1 - t fades out along the way, so at the end the curve alone sets the factor. From
    // 2 to 1 at t = 0.5 the line gives 1.5, multiplied by the curve's value plus 0.5.
    const float c = curve_ ? curve_->Evaluate(t) + (1.0f - t) : 1.0f;
    return s * c;
}

void qhScaleAnim::Apply(float t, TransformNode* node) {
    if (!node) return;
    const float scale = ScaleAt(t);
    node->SetScale(math::vector2(scale, scale));
}

// ---- qhGlassVapor ----

bool qhGlassVapor::Render(Gfx* renderer) {
    const math::vector2 at = GetWorldPosition();
    // The first frame has no earlier position; taking the current one makes the first movement
    // zero instead of a jump from the origin.
    if (!started_) {
        last_ = at;
        started_ = true;
    }
    const float dt = Timer::Instance()->GetDelta();
    clock_ += dt;
    // Steps of 0.01 s, with the rest carried over: a frame of 0.025 s makes two steps and leaves
    // 0.005 s. Only the first step sees the frame's movement, as last_ is then set to the current
    // position and the others add zero.
    while (clock_ > 0.01f) {
        clock_ -= 0.01f;
        samples_[next_] = math::vector2((at.x - last_.x) * dt, (at.y - last_.y) * dt);
        next_ = (next_ + 1) % 30;
        math::vector2 mean;
        // Averaging the last 30 samples makes the shape lag behind the movement and settle slowly
        // after it stops.
        for (const math::vector2& s : samples_) mean += s;
        mean = (1.0f / 30.0f) * mean;
        // At rest the mean is 0 and the two terms cancel, so the vapour stands upright; the height
        // is then 0.05 * 4 + 0.85 = 1.05.
        SetRotation(0.34906587f - (mean.x + 0.1f) * 3.4906586f);
        SetScale(math::vector2(1.0f, (mean.y + 0.05f) * 3.9999997f + 0.85f));
        last_ = at;
    }
    return Model::Render(renderer);
}

// ---- RemoveItem ----

void RemoveItem::Run() {
    qhInventory* inventory = qhInventory::Instance();
    PaneObject* bar = inventory->GetPanel();
    const char* names[] = {"Gloves", "mochalka", "miska_full"};
    std::vector<qhItem*> nodes;
    for (const char* name : names) {
        // All three must be complete, so the first one missing settles it and the size test below
        // ends the run.
        if (!inventory->IsComplete(name)) break;
        if (qhItem* node = inventory->FindItemNode(name)) nodes.push_back(node);
    }
    if (!bar || nodes.size() != 3) {
        Release();
        return;
    }
    const math::vector2 centre(400.0f, 300.0f);
    // The nodes become children of the bar, so the meeting point has to be relative to it: with
    // the bar at (100, 500) the target is (300, -200).
    const math::vector2 target = centre - bar->GetWorldPosition();
    // The callbacks hold a ref and not a bare this, since the bar may go, and this node with it,
    // before the moves end.
    ref<RemoveItem> self(this);
    for (qhItem* node : nodes) {
        node->SetParent(bar, true);
        // A move still running, such as the flight that has just brought a part in, would compete
        // with the new one.
        AnimationManager::Instance()->RemoveAnimator(node);
        Animator* animator = node->MoveInTimeNotify(target, 0.5f, Callback());
        if (animator) animator->AddAnimationByName("fadeout");
        WhenAnimatorEnds(animator, [self](TransformNode*) {
            if (RemoveItem* remove = self.Get()) remove->OnPartArrived();
        });
    }
    BlockInput(0.5f + kBlockMargin);
}

void RemoveItem::OnPartArrived() {
    // Each of the three moves reports here, and only the last one makes the exchange.
    if (--counter_ > 0) return;
    qhInventory* inventory = qhInventory::Instance();
    // The parts go before the new item comes. AddFromCenter ends in OnArrival, which starts
    // another RemoveItem; that one finds the parts gone and releases itself.
    for (const char* name : {"Gloves", "mochalka", "miska_full"})
        if (qhItem* node = inventory->FindItemNode(name)) inventory->UseItem(node);
    inventory->AddFromCenter("3in1", true);
    Release();
}

// ---- qhInventory: stored state ----

qhInventory::qhInventory() = default;

qhInventory::~qhInventory() {
    // The handlers are bound to this object and must not be called once it is gone.
    hoverEnter_.Disconnect();
    hoverLeave_.Disconnect();
    destroyConnection_.Disconnect();
}

void qhInventory::Save(Saver& writer) {
    // Load reads in this same order: the number of records, then name, slot, count and total for
    // each. A change here needs the same change there.
    writer.WriteInt(static_cast<int32_t>(records_.size()));
    for (const Record& record : records_) {
        writer.WriteString(record.name);
        writer.WriteInt(record.slot);
        writer.WriteInt(record.count);
        writer.WriteInt(record.total);
    }
}

void qhInventory::Load(Saver& reader) {
    int32_t count;
    reader.ReadInt(count);
    // Tested before the loop, so that a count the data cannot hold adds no records.
    if (!reader.FitsCount(count, kRecordSize)) return;
    for (int32_t i = 0; i < count; ++i) {
        Record record;
        bool ok = reader.ReadString(record.name);
        // The read stands before "&& ok" so that it happens even after a failed field. All four
        // fields are consumed, and only this record is dropped.
        ok = reader.ReadInt(record.slot) && ok;
        ok = reader.ReadInt(record.count) && ok;
        ok = reader.ReadInt(record.total) && ok;
        // Records are appended to those already held; nothing is cleared first.
        if (ok) records_.push_back(std::move(record));
    }
}

void qhInventory::Clear() {
    records_.clear();
    // The bar shows the records: a node left on it would keep showing an
    // item no longer owned, and would take in a new one of its name without
    // a record.
    PaneObject* bar = panel_.Get();
    if (!bar) return;
    // Held by refs because releasing one item may take others with it; those then read as null.
    std::vector<ref<qhItem>> shown;
    for (qhItem* item : bar->FindChildren<qhItem>("*", true)) shown.emplace_back(item);
    for (ref<qhItem>& item : shown)
        if (qhItem* node = item.Get()) node->Release();
    pageOffset_ = 0;
    Layout();
}

qhInventory::Record* qhInventory::FindRecord(const std::string& name) {
    for (Record& record : records_)
        if (record.name == name) return &record;
    return nullptr;
}

qhInventory::ParsedName qhInventory::ParseItemName(const std::string& name) {
    ParsedName parsed;
    const size_t index = name.find("_index");
    // "rope_index2_3" gives the base "rope" and the total 3. The part's own number, 2, is not
    // read, so parts are counted and not told apart. Without "_index" the find returns npos and
    // the whole name is the base.
    parsed.base = name.substr(0, index);
    if (index != std::string::npos) {
        const size_t last = name.rfind('_');
        const int32_t total = last == std::string::npos ? -1 : StrToInt(name.c_str() + last + 1);
        if (total >= 1) parsed.total = total;
        else LogPrintf("bad item part name:%s", name.c_str());
    }
    // The count is filled in only from an existing record; callers take a negative count to mean
    // that there is none, and 0 to mean needed but not yet owned.
    if (const Record* record = FindRecord(parsed.base)) parsed.count = record->count;
    return parsed;
}

bool qhInventory::IsComplete(const std::string& name) {
    const Record* record = FindRecord(name);
    // A needed item has a record too, with a count of 0, so a record alone does not mean that the
    // item is owned.
    return record && record->count == record->total;
}

qhItem* qhInventory::FindItemNode(const std::string& name) {
    PaneObject* bar = panel_.Get();
    // Null for an item still lacking parts, even though a grey node of it is on the bar.
    if (!bar || !IsComplete(name)) return nullptr;
    // The search goes below the slot buttons and also finds the hidden nodes of other pages, which
    // hang on the bar itself.
    for (qhItem* item : bar->FindChildren<qhItem>("*", true))
        if (name == item->GetName()) return item;
    return nullptr;
}

// ---- the bar ----

PanelControl* qhInventory::SlotButton(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return nullptr;
    return slots_[static_cast<size_t>(index)].Get();
}

void qhInventory::BindPanel(PaneObject* panel) {
    if (!panel) return;
    hoverEnter_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_ENTER), &qhInventory::OnHoverEnter, this);
    hoverLeave_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_LEAVE), &qhInventory::OnHoverLeave, this);
    destroyConnection_.Connect(GetSignal(SIGNAL_PANEL_DESTROYED), &qhInventory::OnPanelDestroyed, this);
    panel_ = panel;
    next_ = panel->FindChild<PanelControl>("b_next");
    prev_ = panel->FindChild<PanelControl>("b_prev");
    slots_.clear();
    // Buttons are taken from "btn_0" upward until the first number missing, so a gap in the
    // numbering would cut the row short there.
    for (int32_t a = 0;; ++a) {
        auto* button = panel->FindChild<PanelControlButton>(StrFormat("btn_%i", a));
        if (!button) break;
        slots_.emplace_back(button);
    }
    buttonCount_ = static_cast<int32_t>(slots_.size()) + 1;
    // The nodes start on the bar itself with their stored slots; the Layout at the end spreads
    // them over the buttons.
    for (const Record& record : records_) {
        auto* item = new qhItem(record.name);
        item->SetParent(panel, false);
        item->slot = record.slot;
        SetUpItem(item, record.count, record.total);
    }
    // Above the items, which SetUpItem sorts at 1000.
    for (Model* text : panel->FindChildren<Model>("text_*", true)) text->SetSort(1002, true, false);
    Model* holder = Model::Create(panel);
    holder_ = holder;
    // Must be on before Layout, whose call of UpdateCounters does nothing while it is off.
    countersOn_ = true;
    Layout();
}

void qhInventory::SetUpItem(qhItem* item, int32_t count, int32_t total) {
    if (!item->Load(item->GetName())) LogPrintf("model not found:%s", item->GetName());
    if (count < total) {
        if (Sprite* sprite = item->GetSprite(0)) {
            Gfx* gfx = Gfx::Instance();
            const int32_t old = sprite->GetTexture();
            const math::rect rect = sprite->GetTextureRect();
            // A negative texture number, before or after the conversion, leaves the sprite in
            // colour.
            const int32_t grey = old >= 0 ? gfx->CreateGrayscaleTexture(old, rect, 1.0f) : -1;
            if (grey >= 0) {
                // The grey copy holds just the sprite's cut of the old texture, so its rectangle
                // starts at 0: a cut from (64, 32) to (128, 96) becomes (0, 0) to (64, 64).
                const math::rect whole(0.0f, 0.0f, rect.max.x - rect.min.x, rect.max.y - rect.min.y);
                sprite->SetTexture(grey, &whole);
                gfx->ReleaseTexture(old);
                gfx->ReleaseTexture(grey);
            }
        }
        Model* mark = Model::Create(item);
        // The question mark is for an item needed whole; one counted in parts shows its "1/3"
        // counter instead.
        if (total == 1) {
            if (!mark->Load("Question")) LogPrintf("model not found:%s", "Question");
            mark->SetSort(1002, true, false);
        }
    }
    item->SetSort(1000, true, false);
    if (std::strcmp(item->GetName(), "Plastic_glass_hot") == 0) {
        // Made once and then moved from node to node. When a new node replaces an old one of the
        // same name, this takes the vapour off the old one before that is released.
        if (!vapour_.IsValid()) {
            auto* vapour = new qhGlassVapor();
            vapour->SetParent(nullptr, false);
            if (!vapour->Load("vapor")) LogPrintf("model not found:%s", "vapor");
            vapour->SetSort(1002, true, false);
            vapour->SetName("vapor");
            vapour_ = vapour;
        }
        qhGlassVapor* vapour = vapour_.Get();
        vapour->SetParent(item, true);
        vapour->SetVisible(true);
        // A position in the item's coordinates, so it is set after the item has become the parent.
        vapour->SetPosition(item->GetPositions().GetPoint("smokie"));
        vapour->SetColor(0xFFFFFFFFu, 0);
    }
}

void qhInventory::Layout() {
    PaneObject* bar = panel_.Get();
    if (!bar) return;
    // The buttons start disabled and are switched on again below by the items found, so an empty
    // slot and an arrow with nothing beyond it stay off.
    if (PanelControl* next = next_.Get()) next->SetEnabled(false);
    if (PanelControl* prev = prev_.Get()) prev->SetEnabled(false);
    for (ref<PanelControl>& slot : slots_)
        if (PanelControl* button = slot.Get()) button->SetEnabled(false);
    for (qhItem* item : bar->FindChildren<qhItem>("*", true)) {
        // pageOffset_ is 0 or less once the row has moved on. With 5 buttons, 7 items and an
        // offset of -1, slot 0 gives -1 and lies before the row, slots 1 to 5 fill the buttons,
        // and slot 6 gives 5 and lies after it.
        const int32_t a = item->slot + pageOffset_;
        PanelControl* button = a >= 0 ? SlotButton(a) : nullptr;
        if (a < 0) {
            if (PanelControl* prev = prev_.GetChecked()) prev->SetEnabled(true);
            item->SetParent(bar, false);
            item->SetVisible(false);
        } else if (button) {
            // An item away from its parent's origin is still flying in: it keeps its place on the
            // screen through the change of parent, where one at rest goes straight to the new
            // button.
            const bool onItsWay = item->GetPosition().LengthSq() > 0.0001f;
            item->SetParent(button, onItsWay);
            item->SetVisible(true);
            button->SetEnabled(true);
        } else {
            if (PanelControl* next = next_.GetChecked()) next->SetEnabled(true);
            item->SetParent(bar, false);
            item->SetVisible(false);
        }
    }
    UpdateCounters();
}

void qhInventory::UpdateCounters() {
    PaneObject* bar = panel_.Get();
    // While a part is on its way the texts keep the old number; OnArrival switches them on again
    // and calls this.
    if (!bar || !countersOn_) return;
    const std::vector<Model*> texts = bar->FindChildren<Model>("text_*", true);
    for (Model* text : texts) text->SetVisible(false);
    for (ref<PanelControl>& slot : slots_) {
        PanelControl* button = slot.Get();
        qhItem* item = button ? button->FindByPath<qhItem>("*") : nullptr;
        const Record* record = item ? FindRecord(item->GetName()) : nullptr;
        // An item that comes whole has a total of 1 and needs no number.
        if (!record || record->total < 2) continue;
        const char* name = button->GetName();
        // The number comes from the button's name after "btn_": "btn_3" uses the fourth text
        // found. The texts must therefore be found in the order of the buttons.
        const int32_t n = std::strlen(name) > 4 ? StrToInt(name + 4) : -1;
        if (n < 0 || static_cast<size_t>(n) >= texts.size()) {
            LogPrintf("no counter for:%s", name);
            continue;
        }
        Model* text = texts[static_cast<size_t>(n)];
        text->SetVisible(true);
        // A complete item shows just its total, "3", and one under way "2/3".
        if (record->count >= record->total) text->SetText(StrFormat("%i", record->total));
        else text->SetText(StrFormat("%i/%i", record->count, record->total));
    }
}

bool qhInventory::PlaceItem(qhItem* item, qhItem** existing, int32_t count, int32_t total) {
    if (existing) *existing = nullptr;
    const std::string name = item->GetName();
    // A needed item is stored with 0.
    const int32_t owned = count > 0 ? count : 0;
    PaneObject* bar = panel_.Get();
    if (!bar) {
        // No bar: the record is kept, the node goes.
        if (Record* record = FindRecord(name)) Recount(*record, owned, total);
        else records_.push_back({name, static_cast<int32_t>(records_.size()), owned, total});
        item->Release();
        return false;
    }
    // A record on another page: the page moves toward it, at most one
    // sweep over the records' range (a bar without slot buttons never shows it).
    const size_t sweep = records_.size() + slots_.size() + 1;
    for (size_t turn = 0;; ++turn) {
        for (ref<PanelControl>& slot : slots_) {
            PanelControl* button = slot.Get();
            qhItem* on = ItemOn(button);
            if (!on || name != on->GetName()) continue;
            // The old node stays on the button next to the new one. The caller gets it here and
            // hands it to RetireNode, which times its going to the landing.
            if (existing) *existing = on;
            item->slot = on->slot;
            item->SetParent(button, true);
            if (Record* record = FindRecord(name)) Recount(*record, owned, total);
            UpdateCounters();
            SettleInSlot(item);
            return true;
        }
        Record* record = FindRecord(name);
        // Without a record the item is new, and no page can show it yet.
        if (!record) break;
        // Ends the search when no turn of the page brings the record to a button. The item is
        // kept, hidden on the bar.
        if (turn >= sweep) {
            LogPrintf("no slot shows item:%s", name.c_str());
            Recount(*record, owned, total);
            item->slot = record->slot;
            item->SetParent(bar, true);
            item->SetVisible(false);
            return true;
        }
        // One step toward the record, whose slot may lie before or after the row. With 5 buttons,
        // slot 7 and an offset of 0, three steps of -1 bring it to button 4.
        pageOffset_ += record->slot + pageOffset_ < 0 ? 1 : -1;
        Layout();
    }
    // A new record at the end of the row.
    const auto slot = static_cast<int32_t>(records_.size());
    records_.push_back({name, slot, owned, total});
    item->slot = slot;
    item->SetParent(bar, true);
    if (!slots_.empty()) {
        // Moves the row only as far as the new item needs: slot 7 with 5 buttons gives an offset
        // of -3, which puts it on the last button.
        const auto last = static_cast<int32_t>(slots_.size()) - 1;
        while (slot + pageOffset_ > last) --pageOffset_;
    }
    UpdateCounters();
    Layout();
    // Comes after Layout, as only that puts the item under its button and shows it. Callers with
    // their own flight then set a new start point and replace this move.
    SettleInSlot(item);
    return true;
}

void qhInventory::Recount(Record& record, int32_t count, int32_t total) {
    // A record needed whole, 0 of 1, that receives the first of three parts becomes 1 of 3; a call
    // with a total of 1 leaves a larger total alone.
    record.count = count;
    // The parts say how many make the item: a need for the whole (one) that
    // a part meets becomes a count of its parts.
    if (total > 1) record.total = total;
}

// ---- adding ----

qhItem* qhInventory::AddPart(const std::string& name, qhItem** existing) {
    const ParsedName parsed = ParseItemName(name);
    int32_t total = parsed.total;
    // A first part makes the count 1, and so does an item that was needed with 0. With 1 of 3
    // stored, "rope_index2_3" gives 2 of 3.
    int32_t count = parsed.count < 0 ? 1 : parsed.count + 1;
    const Record* record = FindRecord(parsed.base);
    if (record && record->total > 1 && name == parsed.base) {
        // Given whole, an item counted in parts is complete, however many
        // of them had come.
        if (record->count >= record->total) return nullptr;
        total = record->total;
        count = total;
    }
    // Already complete: nothing is added and the caller reports false.
    if (count > total) return nullptr;
    // The number must not change before the part lands. The flight's end, or the failure just
    // below, switches the counters on again.
    if (total > 1) countersOn_ = false;
    auto* item = new qhItem(parsed.base);
    if (PaneObject* bar = panel_.Get()) item->SetParent(bar, false);
    else item->SetParent(nullptr, false);
    SetUpItem(item, count, total);
    // Watches the node through PlaceItem, which releases it when there is no bar.
    ref<qhItem> placed(item);
    // The null returned here does not mean refused: without a bar the record has been updated all
    // the same.
    if (!PlaceItem(item, existing, count, total)) {
        countersOn_ = true;
        return nullptr;
    }
    return placed.Get();
}

void qhInventory::RetireNode(qhItem* old, bool complete, float flight) {
    // Nothing was replaced; the counters are then switched on by OnArrival alone.
    if (!old) return;
    auto done = [](TransformNode* node) {
        if (node) node->Release();
        qhInventory* inventory = qhInventory::Instance();
        inventory->countersOn_ = true;
        inventory->UpdateCounters();
    };
    if (complete) {
        // Ends 0.1 s after the new item lands; a negative start is a delay.
        Animator* animator = old->PlayAnimation("bw_dis", 0.5f);
        // Starting late shortens the animation: a flight of 0.3 s starts it at 0.1 s and leaves
        // 0.4 s to run. A flight of 1 s starts it at -0.6 s, so that it begins 0.6 s from now.
        old->SetTime(0.5f - (flight + 0.1f));
        WhenAnimatorEnds(animator, done);
    } else {
        // Still incomplete, the old grey node goes just before the same picture lands on it: 0.25
        // s after the start of a 0.3 s flight.
        const float wait = flight - 0.05f;
        WhenAnimatorEnds(old->PlayAnimationId(-1, wait > 0.001f ? wait : 0.001f), done);
    }
}

float qhInventory::FlyToSlot(qhItem* item, float speed, const char* animation, float startScale) {
    // Measured before the move starts, so the caller must already have put the item at its start
    // point.
    const float flight = TravelTime(item, math::vector2(), speed);
    Animator* animator = item->MoveAtSpeedNotify(math::vector2(), speed, Callback());
    if (animator) {
        animator->AddAnimationByName(animation);
        // A negative startScale means no scaling.
        if (startScale > 0.0f) animator->AddAnimation(new qhScaleAnim(startScale, 1.0f));
    }
    WhenAnimatorEnds(animator, [](TransformNode*) { qhInventory::Instance()->OnArrival(); });
    BlockInput(flight + kBlockMargin);
    return flight;
}

void qhInventory::OnArrival() {
    countersOn_ = true;
    UpdateCounters();
    PaneObject* bar = panel_.Get();
    if (!bar) return;
    // Any arrival may complete the set, so the check runs after each one; when parts are missing
    // it releases itself at once.
    auto* remove = new RemoveItem();
    remove->SetName("RemoveItem");
    remove->SetParent(bar, false);
    remove->Run();
}

bool qhInventory::AddFlyFrom(const std::string& name, const math::vector2& start, float startScale) {
    qhItem* old = nullptr;
    qhItem* item = AddPart(name, &old);
    if (!item) return false;
    // Read after AddPart, when the record already counts the new part, so it tells how the
    // replaced node is to go.
    const bool complete = IsComplete(item->GetName());
    if (item->IsVisible(false)) {
        // The item is already under its slot button; only its place on the screen changes, and the
        // flight leads back to the button's origin.
        item->SetWorldPosition(start);
        const float flight = FlyToSlot(item, kFlySpeed, "ad_fly", startScale);
        arrivalTime_ = flight + kBlockMargin;
        RetireNode(old, complete, flight);
    } else {
        arrivalTime_ = 0.0f;
        RetireNode(old, complete, 0.0f);
        // No flight will report the landing, so the arrival is handled here.
        OnArrival();
    }
    return true;
}

bool qhInventory::AddFromCenter(const std::string& name, bool animate) {
    qhItem* old = nullptr;
    qhItem* item = AddPart(name, &old);
    if (!item) return false;
    const bool complete = IsComplete(item->GetName());
    float flight = 0.0f;
    if (animate && item->IsVisible(false)) {
        int32_t width = 0, height = 0;
        Gfx::Instance()->GetScreenSize(&width, &height);
        item->SetWorldPosition(math::vector2(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f));
        // A startScale of -1 leaves the size to the animation.
        flight = FlyToSlot(item, kCenterSpeed, "item_center", -1.0f);
        arrivalTime_ = flight + kBlockMargin;
    } else {
        arrivalTime_ = 0.0f;
    }
    RetireNode(old, complete, flight);
    PlaySoundEffect("additem", -1.0f);
    // Only without a flight; otherwise the end of the move calls it.
    if (flight <= 0.0f) OnArrival();
    return true;
}

bool qhInventory::AddWithInfo(const std::string& name) {
    qhItem* old = nullptr;
    qhItem* item = AddPart(name, &old);
    if (!item) return false;
    const bool complete = IsComplete(item->GetName());
    arrivalTime_ = 6.0f;
    // Covers the hold of 1.65 s before the item flies off; FlyToSlot then asks for a block of its
    // own.
    BlockInput(2.35f);
    PaneObject* info = PanelManager::Instance()->AddPanel("InvInfo", nullptr);
    TransformNode* spot = info ? info->FindChild<TransformNode>("item") : nullptr;
    if (!info) LogPrintf("panel not found:%s", "InvInfo");
    else if (!spot) LogPrintf("node not found:%s", "item");
    math::vector2 at;
    if (spot) {
        at = spot->GetWorldPosition();
    } else {
        int32_t width = 0, height = 0;
        Gfx::Instance()->GetScreenSize(&width, &height);
        at = math::vector2(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f);
    }
    item->SetWorldPosition(at);
    item->PlayAnimation("fadein", 0.25f);
    // The item stays a node of the bar, whose layer lies under the panel's:
    // while it sits on the panel its sort is lifted past the panel's whole
    // layer, or the panel's frame would hide the very thing it presents.
    const int32_t barLayer = panel_.Get() ? panel_.Get()->GetLayer() : 0;
    // With the panel on layer 5 and the bar on layer 2 the lift is 4 layers' worth of sorts. A
    // panel well below the bar gives 0, and no lift is made or taken back.
    const int32_t lift = info ? std::max(0, info->GetLayer() + 1 - barLayer) * Sprite::kSortsPerLayer : 0;
    if (lift) item->OffsetSort(lift, true);
    // The hold lasts over a second and a half, in which either node may go; the callback then
    // finds an empty ref and passes over it.
    ref<qhItem> itemRef(item);
    ref<qhItem> oldRef(old);
    auto fly = [itemRef, oldRef, complete, lift](TransformNode*) {
        qhInventory* inventory = qhInventory::Instance();
        qhItem* flying = itemRef.Get();
        float flight = 0.0f;
        if (flying && flying->IsVisible(false)) {
            flight = inventory->FlyToSlot(flying, kInfoSpeed, "item_panel", -1.0f);
            // Over the panel's fade-out and the flight: down among the bar's
            // nodes once it lands.
            PaneObject* bar = inventory->panel_.Get();
            // The lift has to be taken back exactly once for an item that still lives: at the
            // landing here, or at once where there is no bar to wait on or no flight.
            if (lift && bar) {
                Model* landing = Model::Create(bar);
                landing->SetName("wait");
                WaitOn(landing, std::max(flight, 0.001f), [itemRef, lift](TransformNode* clock) {
                    if (qhItem* landed = itemRef.Get()) landed->OffsetSort(-lift, true);
                    clock->Release();
                });
            } else if (lift) {
                flying->OffsetSort(-lift, true);
            }
        } else if (flying) {
            if (lift) flying->OffsetSort(-lift, true);
            // Hidden by a page turn during the hold, the item goes straight to its slot, and the
            // arrival is handled without a flight.
            flying->SetPosition(math::vector2());
            inventory->OnArrival();
        }
        inventory->RetireNode(oldRef.Get(), complete, flight);
        PlaySoundEffect("additem", -1.0f);
    };
    if (!info) {
        // The rest runs without the panel: the same hold on the item itself.
        WaitOn(item, 0.15f + 1.5f, fly);
        return true;
    }
    info->PlayAnimation("fadein", 0.15f);
    ref<PaneObject> infoRef(info);
    // The hold is a wait on a node of the info panel: it ends with the panel.
    Model* clock = Model::Create(info);
    clock->SetName("wait");
    WaitOn(clock, 0.15f + 1.5f, [infoRef, fly](TransformNode* node) {
        // Only the panel fades here. The item is a node of the bar and flies on by itself.
        if (PaneObject* panel = infoRef.Get()) PlayAnimationByNameThen(panel, "fadeout", 0.15f, &ReleaseNodeCallback);
        fly(node);
    });
    return true;
}

bool qhInventory::AddNeeded(const std::string& name) {
    const ParsedName parsed = ParseItemName(name);
    // Any record will do, even one with a count of 0, so asking for the same item again changes
    // nothing.
    if (parsed.count >= 0) return false;
    auto* item = new qhItem(parsed.base);
    if (PaneObject* bar = panel_.Get()) item->SetParent(bar, false);
    else item->SetParent(nullptr, false);
    SetUpItem(item, 0, parsed.total);
    ref<qhItem> placed(item);
    // Still true without a bar: the need has been recorded, there is just no node to animate.
    if (!PlaceItem(item, nullptr, 0, parsed.total)) return true;
    if (qhItem* shown = placed.Get()) shown->PlayAnimation("bw_app", 0.5f);
    return true;
}

// ---- taking and giving back ----

void qhInventory::OnSlotClicked(PanelControl* button) {
    PaneObject* bar = panel_.Get();
    if (!bar || !button || bar->FindChild<TransformNode>("gnuso")) return;
    qhItem* item = ItemOn(button);
    if (!item) return;
    qhLevel* level = qhApplication::Instance()->GetCurrentLevel();
    // A grey item cannot be taken; the click asks the scene to explain what is missing.
    if (!IsComplete(item->GetName())) {
        if (auto* scene = dynamic_cast<qhAdventure*>(level)) scene->ShowItemHelp(item->GetName());
        return;
    }
    if (level) level->TakeItem(item);
}

void qhInventory::ReturnToSlot(qhItem* item) {
    PaneObject* bar = panel_.Get();
    if (!item) return;
    const Record* record = FindRecord(item->GetName());
    // The record decides: a node without one must not come back to the bar, where it would show an
    // item that nothing counts.
    if (!bar || !record) {
        // Nothing shows it, or it is no longer owned.
        item->Release();
        return;
    }
    // While the item was in hand the bar was laid out without it (an item
    // added meanwhile turns the page and switches the buttons over again)
    // and the row may have closed up: its slot is its record's now, and the
    // layout runs again with it on the bar, so that its button takes the
    // pointer and names it, and the arrows count it.
    item->slot = record->slot;
    item->SetParent(bar, true);
    Layout();
    SettleInSlot(item);
    // The click that put the item back must not take it again at once.
    GuardClicks(bar);
}

void qhInventory::UseItem(qhItem* item) {
    if (!item) return;
    // A copy, since the item is released before the work is done.
    const std::string name = item->GetName();
    // An item used up from the bar itself (not from the hand: a straw gone
    // out) may leave under a click on its slot, where the next item slides:
    // that click takes nothing.
    const bool fromTheBar = IsBelow(item, panel_.Get());
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->name == name) {
            records_.erase(it);
            break;
        }
    }
    PaneObject* bar = panel_.Get();
    std::vector<qhItem*> nodes = bar ? bar->FindChildren<qhItem>("*", true) : std::vector<qhItem*>();
    for (size_t i = 0; i < records_.size(); ++i) {
        // Slots are numbered anew from the order of the records, and the nodes left on the bar get
        // the same numbers, so that Layout closes the gap.
        records_[i].slot = static_cast<int32_t>(i);
        for (qhItem* node : nodes)
            if (node != item && records_[i].name == node->GetName()) node->slot = static_cast<int32_t>(i);
    }
    item->Release();
    if (!bar) return;
    if (fromTheBar) GuardClicks(bar);
    Layout();
    // The row slides back so that no slot stays empty.
    for (size_t guard = 0; guard <= records_.size(); ++guard) {
        PanelControl* next = next_.Get();
        PanelControl* prev = prev_.Get();
        // Sliding back helps only at the end of the row with items hidden before it. The arrows
        // tell both, as Layout has just set them, which is why it runs again after each step.
        if (!next || !prev || next->IsEnabled() || !prev->IsEnabled()) break;
        bool empty = false;
        for (ref<PanelControl>& slot : slots_)
            if (slot.Get() && !ItemOn(slot.Get())) empty = true;
        if (!empty) break;
        ++pageOffset_;
        Layout();
    }
}

void qhInventory::RemoveByName(const std::string& name) {
    if (name.empty()) return;
    if (panel_.IsValid()) {
        // With a bar, an item still lacking parts gives a null node here and keeps its record.
        UseItem(FindItemNode(name));
        return;
    }
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->name != name) continue;
        const int32_t slot = it->slot;
        records_.erase(it);
        // Closes the gap by hand, as no Layout runs without a bar: of slots 0 to 3, removing 1
        // turns 2 and 3 into 1 and 2. The iterator is no longer valid after the erase, hence the
        // return.
        for (Record& record : records_)
            if (record.slot > slot) --record.slot;
        return;
    }
}

void qhInventory::TurnPage(int32_t step) {
    // Not clamped here: the limit is that Layout enables an arrow only while items lie beyond that
    // end.
    pageOffset_ += step;
    Layout();
}

void qhInventory::DragStep(float) {
    if (IsGlobalPaused()) return;
    // The holder follows the pointer, and stays where it is during a pause.
    if (TransformNode* holder = holder_.Get()) holder->SetWorldPosition(Mouse::Instance()->GetPosition());
}

// ---- tooltips ----

std::u16string qhInventory::Label(const std::string& name) {
    PanelManager* panels = PanelManager::Instance();
    // A text the table lacks says nothing (never its key).
    auto text = [panels](const std::string& key) -> std::u16string {
        const char16_t* value = panels->HasLocalisation(key.c_str()) ? panels->GetLocalisation(key.c_str()) : nullptr;
        return value ? value : u"";
    };
    const std::u16string own = text("ID_" + name);
    const Record* record = FindRecord(name);
    // The plain name for a complete item, and also for one without a record.
    if (!record || record->count >= record->total) return own;
    std::u16string label = text("ID_DISABLED");
    // Needed whole, so there is no number of parts to give.
    if (record->total < 2) return label + own;
    // The parts the record lacks are not told apart: the first part's name
    // that the texts give stands for them, with how many are missing.
    std::u16string part;
    // For "rope" with 1 of 3 this tries "ID_rope_index1_3", then index2 and index3, and stops at
    // the first that has a text. The label ends in " (2)".
    for (int32_t i = 1; i <= record->total && part.empty(); ++i)
        part = text(StrFormat("ID_%s_index%i_%i", name.c_str(), i, record->total));
    label += part.empty() ? own : part;
    label += u" (";
    // Decimal digits have the same code in UTF-16, so each char can be widened as it is.
    for (char c : std::to_string(record->total - record->count)) label += static_cast<char16_t>(c);
    label += u")";
    return label;
}

void qhInventory::OnHoverEnter(PanelControl* control) {
    PaneObject* bar = panel_.Get();
    // The signal reports buttons of other panels too, so the control's panel is compared with the
    // bar.
    if (!bar || !control || control->GetPanel() != bar || StartsWith(control->GetName(), "d")) return;
    qhItem* item = ItemOn(control);
    TransformNode* parent = control->GetParent();
    // The text hangs beside the buttons under their common parent, not under the button pointed
    // at.
    Model* text = parent ? parent->FindByPath<Model>("text") : nullptr;
    if (!item || !text) return;
    text->SetVisible(true);
    text->SetTextW(Label(item->GetName()).c_str());
}

void qhInventory::OnHoverLeave(PanelControl* control) {
    PaneObject* bar = panel_.Get();
    if (!bar || !control || control->GetPanel() != bar || StartsWith(control->GetName(), "d")) return;
    TransformNode* parent = control->GetParent();
    if (Model* text = parent ? parent->FindByPath<Model>("text") : nullptr) text->SetVisible(false);
}

void qhInventory::OnPanelDestroyed(PaneObject* panel) {
    // Sent for other panels as well; only the end of the bound bar cuts the connections, and the
    // next BindPanel makes them again.
    if (!panel || panel != panel_.Get()) return;
    hoverEnter_.Disconnect();
    hoverLeave_.Disconnect();
    destroyConnection_.Disconnect();
}

// ---- the named callbacks ----

void InventoryPanelCreated(PaneObject* panel) {
    // Guards against the panel going away while it is being bound.
    ref<PaneObject> pane(panel);
    qhInventory::Instance()->BindPanel(panel);
    // After BindPanel, so that the scene finds the bar with its slots and items in place.
    if (auto* scene = dynamic_cast<qhAdventure*>(qhApplication::Instance()->GetCurrentLevel())) {
        if (pane.IsValid()) scene->OnInventoryPanelCreated(pane.Get());
    }
}

void InventoryAction(PanelControl* control) {
    if (!control) return;
    const char* name = control->GetName();
    // The page buttons are "b_next" and "b_prev": the name from its third
    // character on; a shorter name is a slot.
    const char* tail = std::strlen(name) > 2 ? name + 2 : "";
    qhInventory* inventory = qhInventory::Instance();
    // "Next" lowers the offset, which moves the row back and brings later slots onto the buttons.
    // A slot such as "btn_3" leaves the tail "n_3", which matches neither word.
    if (StartsWith(tail, "next")) inventory->TurnPage(-1);
    else if (StartsWith(tail, "prev")) inventory->TurnPage(1);
    else inventory->OnSlotClicked(control);
}
