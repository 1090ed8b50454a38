/*
 * Runs a box puzzle in which pieces are carried between start places and slots and switches are
 * clicked through their states. Clicks reach OnControlClick, which finds the level through the
 * control's panel and passes them to the handler for a slot, place or switch. The handlers set or
 * clear kSolvedMark in the value of the slot or switch, and Update polls these marks: once none is
 * missing, the win countdown starts. The static records follow each change so that a later Enter
 * can restore the board. Until a game flag is set, Enter shows the box bursting apart instead, and
 * Update then moves on to the next scene.
 */
#include "minigames/qhLockBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/PublishedValues.h"
#include "game/SceneFactory.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

// The latest element starts before 1.5 seconds (see AddElement), which leaves it about 2 seconds
// of flight before the burst ends.
constexpr float kBurstTime = 3.5f;
constexpr float kWinDelay = 1.0f;
constexpr float kStateFade = 0.15f;
constexpr float kPieceSpeed = 800.0f;
// A piece has the carried sort in the hand and during its glide, and the placed sort once it has
// landed.
constexpr int32_t kPlacedSort = 2;
constexpr int32_t kCarriedSort = 8;

// The field order is the stored format and must stay the same as in Read.
void Write(Saver& s, const qhLockBox::Record& r) {
    s.WriteString(r.name);
    s.WriteString(r.parent);
    s.WriteInt(r.number);
    s.WriteBool(r.solved);
}

bool Read(Saver& s, qhLockBox::Record& r) {
    // The read stands to the left of "&& ok" so that it runs even after an earlier failure: the
    // four fields are attempted in any case, and one failure makes the whole record fail.
    bool ok = s.ReadString(r.name);
    ok = s.ReadString(r.parent) && ok;
    ok = s.ReadInt(r.number) && ok;
    return s.ReadBool(r.solved) && ok;
}

// A draw in [0, 1): the generator's float rounds its top draws up to 1.
float UnitDraw(math::random& generator) {
    // A draw of exactly 1 becomes the largest float below 1.
    const float r = generator.NextFloat();
    return r < 1.0f ? r : std::nextafter(1.0f, 0.0f);
}

// Swaps element i with one at 0 to i, itself included, going upwards. A list of none or one takes
// no draw from the generator.
template <class T>
void Shuffle(std::vector<T>& list, math::random& generator) {
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[generator.Below(static_cast<uint32_t>(i + 1))]);
}

// The first node below root (depth first) whose name is exactly name.
TransformNode* FindNamed(TransformNode* root, const std::string& name) {
    if (!root) return nullptr;
    // A child is tested before what lies below it, and its subtree before its next sibling. The
    // root's own name is not tested.
    for (TransformNode* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (name == c->GetName()) return c;
        if (TransformNode* below = FindNamed(c, name)) return below;
    }
    return nullptr;
}

// The board's lists hold references rather than bare pointers, so that later code can ask whether
// a node is still there.
std::vector<ref<TransformNode>> Refs(const std::vector<TransformNode*>& nodes) {
    return std::vector<ref<TransformNode>>(nodes.begin(), nodes.end());
}

// A piece set down: it rests under its new parent.
void OnPieceLanded(TransformNode* piece) {
    // PutDown leaves the sort alone, so the piece glides with its carried sort and takes the lower
    // one here, at the end of the move.
    if (piece) piece->SetSort(kPlacedSort, true, false);
}

// Ties the action name "lockbox" to the static click handler, which has to find its level by
// itself.
GameActionRegistration s_action("lockbox", &qhLockBox::OnControlClick);

qhLevel* MakeLockBox() { return new qhLockBox(); }
MinigameClassRegistration s_qhLockBox("qhLockBox", &MakeLockBox);

// What the board shows, for tools and tests: the slots holding their own
// piece and the switches at their mark, while a lock box is the current level.
int32_t CountMarked(const std::vector<ref<TransformNode>>& nodes) {
    int32_t count = 0;
    for (const ref<TransformNode>& node : nodes)
        if (node.IsValid() && qhLockBox::HasMark(node.Get())) ++count;
    return count;
}
const qhLockBox* CurrentLockBox() {
    // Asks for the application's existence first, so a reader may call before there is one.
    return qhApplication::Exists() ? dynamic_cast<const qhLockBox*>(qhApplication::Instance()->GetCurrentLevel())
                                   : nullptr;
}
// The constant exists for its initialiser, which registers both readers during static
// initialisation. A reader returns false and leaves the value untouched when the current level is
// no lock box.
[[maybe_unused]] const bool kPublished = [] {
    published::Publish("lockbox.placed", [](int32_t* value) {
        const qhLockBox* box = CurrentLockBox();
        if (box) *value = CountMarked(box->GetSlots());
        return box != nullptr;
    });
    published::Publish("lockbox.switches", [](int32_t* value) {
        const qhLockBox* box = CurrentLockBox();
        if (box) *value = CountMarked(box->GetSwitches());
        return box != nullptr;
    });
    return true;
}();

}  // namespace

// ---- the burst ----

void ElementsDestroy::AddElement(TransformNode* node, math::random& generator) {
    // Three separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order, and a seeded generator would not give the same burst everywhere.
    const float r1 = UnitDraw(generator);
    const float r2 = UnitDraw(generator);
    const float r3 = UnitDraw(generator);
    Element element;
    element.node = node;
    // From 0.5 up to 1.5 seconds, so the elements come loose one after another.
    element.delay = 0.5f + r1 * 1.0f;
    const float speed = 35.0f + r2 * 30.0f;
    // Speed runs from 35 to 65 and the angle from -0.8 to 0 radians, so the elements lean to one
    // side of straight -y. Draws of 0.5 and 0.25 give speed 50 and angle -0.6.
    const float angle = -0.8f + r3 * 0.8f;
    element.velocity = math::vector2(0.0f, -speed);
    element.velocity.Rotate(angle);
    elements_.push_back(std::move(element));
}

bool ElementsDestroy::Update(float dt) {
    time_ += dt;
    for (Element& element : elements_) {
        // An element stays where it is until its own delay has passed.
        if (!(element.delay < time_)) continue;
        // One crack for the whole burst, at the first element to come loose.
        if (!crackPlayed_) {
            PlaySoundEffect("ch1_lb_crack", -1.0f);
            crackPlayed_ = true;
        }
        TransformNode* node = element.node.Get();
        if (!node) continue;
        if (!element.exploded) {
            ParticleManager::Instance()->CreateEmitter(node, "explode", 0.0f, 0.0f);
            element.exploded = true;
        }
        // The velocity changes first and the new one moves the node. speedScale_ scales the time
        // step of both, so it changes the pace and not the shape of the path.
        element.velocity += (dt * speedScale_) * gravity_;
        node->SetPosition(node->GetPosition() + (dt * speedScale_) * element.velocity);
    }
    // False once the time is up, which tells the level's Update to release the burst and change
    // the scene.
    return time_ <= kBurstTime;
}

// ---- the stored board ----

std::vector<qhLockBox::Record>& qhLockBox::Records() {
    static std::vector<Record> records;
    return records;
}

void qhLockBox::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhLockBox::LoadState(Saver& stream) {
    boards::LogDropped("lockbox", boards::LoadRecords(stream, Records(), kRecordSize, &Read,
                                                      [](const Record& r) { return r.name; }));
}

void qhLockBox::RestoreState(std::nullptr_t) { Records().clear(); }

void qhLockBox::RestoreState(qhLockBox* lockBox) {
    if (!lockBox) {
        Records().clear();
        return;
    }
    // Without a panel there are no nodes to restore to, and the records stay as they are.
    if (!lockBox->GetMainPane()) return;
    boards::PassOver passOver("lockbox");
    for (const Record& record : Records()) {
        // An empty parent marks a switch's record, whose number is the shown state. In a piece's
        // record the parent is named and the number is its sort.
        if (record.parent.empty()) {
            TransformNode* sw = Listed(lockBox->switches_, record.name);
            if (!sw) {
                passOver("lockbox: %s is none of the box's switches, its record passed over", record.name.c_str());
                continue;
            }
            lockBox->ShowSwitchState(sw, record.number);
            SetMark(sw, record.solved);
            continue;
        }
        TransformNode* piece = Listed(lockBox->pieces_, record.name);
        if (!piece) {
            passOver("lockbox: %s is none of the box's pieces, its record passed over", record.name.c_str());
            continue;
        }
        // Slots are searched before start places. The name "cr" is the hand, so a piece carried
        // when the player left is in the hand again.
        TransformNode* parent = Listed(lockBox->slots_, record.parent);
        if (!parent) parent = Listed(lockBox->places_, record.parent);
        if (!parent && record.parent == "cr") parent = lockBox->hand_.Get();
        if (!parent) {
            passOver("lockbox: %s is no slot, start place or hand of the box, %s stays where it was dealt",
                     record.parent.c_str(), record.name.c_str());
            continue;
        }
        piece->SetParent(parent, false);
        piece->SetSort(record.number, true, false);
        // The mark belongs to the node that holds the piece, not to the piece.
        SetMark(parent, record.solved);
    }
    // Replaces the records with what the board now holds: passed-over ones go, and nodes without a
    // record get one. It has to wait for the loop's end, because it clears the very list the loop
    // walks.
    lockBox->RecordBoard();
}

// ---- the level ----

qhLockBox::qhLockBox() = default;

qhLockBox::~qhLockBox() = default;

void qhLockBox::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the lock box is released here.
    PaneObject* panel = OpenMainPanel("LockBox");
    if (!panel) return;
    BindHudZones(panel);
    // While the flag is unset the box is shown bursting; afterwards the same panel is the puzzle.
    breakApart_ = GetGlobalFlag("ch1_EntranceHO1_finished") < 1;

    math::random generator;
    SeedLayout(generator);

    if (breakApart_) {
        auto* burst = new ElementsDestroy();
        // Update finds the burst under this name.
        burst->SetName("ed");
        burst->SetParent(panel, false);
        slots_ = FindUnderBackground("z_*");
        for (const ref<TransformNode>& slot : slots_) burst->AddElement(slot.Get(), generator);
        switches_ = FindUnderBackground("s*");
        for (const ref<TransformNode>& sw : switches_) ShuffleSwitch(sw.Get(), generator);
        // A box that bursts is no board to solve: its pieces are not shown
        // resting in their slots, and the HUD offers no skip, dim and crossed
        // out as a won board's would be.
        for (TransformNode* piece : panel->FindChildren<TransformNode>("el*", true)) piece->SetVisible(false);
        DisableSkip();
        HideSkip();
        // The player cannot step back out of the burst; its end changes the scene.
        if (TransformNode* back = panel->FindChild<TransformNode>("mini_back")) back->Release();
        // In this branch the places, pieces and hand stay empty and the stored records are not
        // touched.
        return;
    }

    // Tells after the instructions whether this level still exists; the rest of the setup uses
    // members and must not run if it does not.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("ID_MG_LOCKBOX");
    if (!self.IsValid()) return;
    auto* place = panel->FindChild<TransformNode>("place");
    if (place) places_ = Refs(place->FindChildren<TransformNode>("p*", true));
    else LogPrintf("node not found:%s", "place");
    // Shuffling the places is what mixes the pieces: the piece of slot i goes to place i of the
    // shuffled list.
    Shuffle(places_, generator);
    slots_ = FindUnderBackground("z_*");
    // Slots beyond the start places keep their pieces.
    for (size_t i = 0; i < slots_.size(); ++i) {
        TransformNode* slot = slots_[i].Get();
        TransformNode* piece = slot->GetFirstChild();
        if (!piece) continue;
        if (i < places_.size()) piece->SetParent(places_[i].Get(), false);
        else SetMark(slot, Unmarked(slot->GetValue()) == Unmarked(piece->GetValue()));
    }
    switches_ = FindUnderBackground("s*");
    for (const ref<TransformNode>& sw : switches_) ShuffleSwitch(sw.Get(), generator);
    // The hand is an empty node that Update moves with the mouse; the piece parented to it is the
    // carried one.
    Model* hand = Model::Create(panel);
    hand->SetName("cr");
    hand_ = hand;

    // Searched over the whole panel, because the deal has moved pieces from the slots to the start
    // places.
    pieces_ = Refs(panel->FindChildren<TransformNode>("el*", true));

    // The deal is done in either case, so that a piece without a usable record has a place to
    // stay. With no records the deal itself becomes the stored board.
    if (Records().empty()) RecordBoard();
    else RestoreState(this);
    SelectSkipTimerFlag("_lb");
}

bool qhLockBox::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    PaneObject* panel = GetMainPane();
    if (!panel) return true;
    if (breakApart_) {
        auto* burst = panel->FindByPath<ElementsDestroy>("ed");
        // The burst is released before the scene changes, which also ends the pending work
        // reported for it.
        if (burst && !burst->Update(dt)) {
            burst->Release();
            qhGameManager::Instance()->StartAdventure("EntranceHO", GetChapter(), true);
        }
        return true;
    }
    if (solved_) {
        // DisableSkip runs once, on the first frame after the win.
        if (!skipDisabled_) {
            DisableSkip();
            skipDisabled_ = true;
        }
        // When the countdown has dropped to 0 or below, this test fails from then on and
        // CompleteOnce is not reached again.
        if (winCountdown_ > 0.0f) {
            winCountdown_ -= dt;
            if (winCountdown_ <= 0.0f) CompleteOnce();
        }
        return true;
    }
    if (Model* hand = hand_.Get()) hand->SetPosition(Mouse::Instance()->GetPosition());
    bool all = true;
    // A node that has gone does not hold up the win. The marks are polled instead of checked in
    // the click handlers, so a restored board is judged in the same way.
    for (const ref<TransformNode>& slot : slots_) all = all && (!slot.IsValid() || HasMark(slot.Get()));
    for (const ref<TransformNode>& sw : switches_) all = all && (!sw.IsValid() || HasMark(sw.Get()));
    solved_ = all;
    if (solved_) {
        winCountdown_ = kWinDelay;
        PlaySoundEffect("cmn_mg_win", -1.0f);
        panel->PlayAnimationId(-1, 0.25f);
    }
    return true;
}

void qhLockBox::HideSkip() {
    PaneObject* hud = PanelManager::Instance()->FindPanel("MinigameMenu");
    if (!hud) return;
    for (const char* name : {"MG_skip_button", "MG_disabled_button"})
        if (auto* button = hud->FindChild<PanelControl>(name)) button->SetVisible(false);
}

std::string qhLockBox::PendingWork() const {
    if (breakApart_) {
        // Update releases "ed" when the burst is over, so finding it means the burst still runs.
        PaneObject* panel = GetMainPane();
        if (panel && panel->FindByPath<ElementsDestroy>("ed")) return "burst";
    } else if (solved_ && winCountdown_ > 0.0f && !IsFinished()) {
        return "win countdown";
    }
    return qhMinigame::PendingWork();
}

void qhLockBox::Complete() {
    DisableBackZone();
    SetGlobalFlag("ch1_LockBox_finished", 1);
    qhGameManager::Instance()->StartAdventure("Entrance", GetChapter(), true);
}

// A piece in the hand needs no putting back: RefreshRecords has stored it with "cr" as its parent.
void qhLockBox::OnBack(PanelControl*) {
    MarkLeft();
    qhGameManager::Instance()->StartAdventure("Entrance", GetChapter(), true);
}

void qhLockBox::ShowInstructions() { ShowTextId("$ID_MG_LOCKBOX"); }

// ---- clicks ----

void qhLockBox::OnControlClick(PanelControl* control) {
    // The handler is static, so the level comes from the panel's custom data; the cast gives null
    // when that is some other level. During the burst clicks do nothing.
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    auto* lockBox = panel ? dynamic_cast<qhLockBox*>(panel->GetCustomData()) : nullptr;
    if (!lockBox || lockBox->breakApart_) return;
    const char* name = control->GetName();
    // The first letter chooses the list and IsListed confirms the node, because an unrelated
    // control may begin with the same letter.
    switch (name[0]) {
        case 's':
            if (lockBox->IsListed(lockBox->switches_, control)) lockBox->OnSwitchClick(control);
            break;
        case 'z':
            if (lockBox->IsListed(lockBox->slots_, control)) lockBox->OnSlotClick(control);
            break;
        case 'p':
            if (lockBox->IsListed(lockBox->places_, control)) lockBox->OnPlaceClick(control);
            break;
        case 'b':
            lockBox->ReturnHeldPiece();
            break;
        default:
            break;
    }
}

void qhLockBox::OnSwitchClick(TransformNode* sw) {
    std::vector<TransformNode*> states = sw->FindChildren<TransformNode>("*", true);
    // With no state shown, the step below leads to state 0.
    int32_t current = -1;
    if (TransformNode* shown = ShownState(sw)) {
        current = shown->GetValue();
        // The old state stays visible while it fades. Listing it keeps ShownState from taking it
        // for the current one if the switch is clicked again before the fade ends.
        fading_.emplace_back(shown);
        if (sw->GetNameLength() > 1 && sw->GetName()[1] == 'f')
            shown->PlayAnimationIdNotify(-1, kStateFade, &HideNodeCallback);
        else
            shown->PlayAnimationNotify("fadeout", kStateFade, &HideNodeCallback);
    }
    // Steps through the values in order: with four states 2 leads to 3, and 3 to 4, which wraps to
    // 0.
    int32_t next = current + 1;
    if (next >= static_cast<int32_t>(states.size())) next = 0;
    bool correct = false;
    for (TransformNode* state : states) {
        if (state->GetValue() != next) continue;
        // The state coming in may still be fading out from an earlier quick click; left in the
        // list, it would not count as shown. References to nodes that are gone are cleared as
        // well.
        fading_.erase(std::remove_if(fading_.begin(), fading_.end(),
                                     [state](const ref<TransformNode>& f) { return !f.IsValid() || f.Is(state); }),
                      fading_.end());
        state->SetVisible(true);
        state->PlayAnimation("fadein", kStateFade);
        correct = Unmarked(state->GetValue()) == Unmarked(sw->GetValue());
        break;
    }
    // Must come before SetSwitchRecord, which reads the mark back from the switch.
    SetMark(sw, correct);
    PlaySoundEffect("ch1_lb_switch", -1.0f);
    SetSwitchRecord(sw, next);
}

void qhLockBox::OnSlotClick(TransformNode* slot) {
    TransformNode* carried = GetCarried();
    TransformNode* held = slot->GetFirstChild();
    // Setting down, picking up or swapping, by what hand and slot hold; with both empty nothing
    // moves. After each move the slot's mark is renewed by comparing its number with the piece's.
    if (carried && !held) {
        PutDown(carried, slot, true);
        SetMark(slot, Unmarked(slot->GetValue()) == Unmarked(carried->GetValue()));
    } else if (!carried && held) {
        PickUp(held);
        SetMark(slot, false);
    } else if (carried && held) {
        // The swap parks the carried piece on the panel first, so the hand is empty when it takes
        // the slot's piece, and the slot is empty when the parked piece goes in. GetCarried and
        // the slot handling look at the first child alone, so neither should hold two.
        carried->SetParent(GetMainPane(), true);
        PickUp(held);
        PutDown(carried, slot, true);
        SetMark(slot, Unmarked(slot->GetValue()) == Unmarked(carried->GetValue()));
    }
    RefreshRecords();
}

void qhLockBox::OnPlaceClick(TransformNode* place) {
    TransformNode* carried = GetCarried();
    TransformNode* held = place->GetFirstChild();
    // Unlike a slot, an occupied start place does not swap: a click with a full hand changes
    // nothing. Places get no mark here, as they take no part in the win.
    if (!held && carried) PutDown(carried, place, false);
    else if (held && !carried) PickUp(held);
    RefreshRecords();
}

void qhLockBox::ReturnHeldPiece() {
    // The first free start place found takes the piece. If none is free, it stays in the hand.
    if (TransformNode* carried = GetCarried()) {
        PaneObject* panel = GetMainPane();
        for (TransformNode* place : panel->FindChildren<TransformNode>("p*", true)) {
            // Only a start place (not the node that holds them) takes a piece.
            if (!IsListed(places_, place) || place->GetFirstChild()) continue;
            PutDown(carried, place, false);
            break;
        }
    }
    RefreshRecords();
}

void qhLockBox::PutDown(TransformNode* piece, TransformNode* target, bool settleAnimation) {
    // The parent changes at once and the glide to its origin follows, so marks and records can be
    // read right after the call.
    piece->SetParent(target, true);
    // The settling animation is added only if a move was started.
    if (Animator* move = piece->MoveAtSpeedNotify(math::vector2(0.0f, 0.0f), kPieceSpeed, &OnPieceLanded))
        if (settleAnimation) move->AddAnimationByName("lockbox");
    PlaySoundEffect("ch1_lb_radio", -1.0f);
}

void qhLockBox::PickUp(TransformNode* piece) {
    // The hand should be empty before this call; both click handlers see to that.
    piece->SetParent(hand_.Get(), true);
    piece->SetSort(kCarriedSort, true, false);
    PlaySoundEffect("ch1_lb_radio", -1.0f);
}

TransformNode* qhLockBox::GetCarried() const {
    Model* hand = hand_.Get();
    // No hand is created for the burst, so the answer there is null.
    return hand ? hand->GetFirstChild() : nullptr;
}

void qhLockBox::RefreshRecords() {
    PaneObject* panel = GetMainPane();
    if (!panel) return;
    for (Record& record : Records()) {
        // Switch records are kept up to date by SetSwitchRecord instead.
        if (record.parent.empty()) continue;
        // A piece may be under a slot, a start place or the hand, so it is searched by name over
        // the whole panel. A record whose piece is not found keeps its old contents.
        TransformNode* node = FindNamed(panel, record.name);
        TransformNode* parent = node ? node->GetParent() : nullptr;
        if (!parent) continue;
        record.parent = parent->GetName();
        record.number = node->GetSort(true, false);
        record.solved = HasMark(parent);
    }
}

void qhLockBox::RecordBoard() {
    std::vector<Record>& records = Records();
    // Rebuilt from nothing, switches first with an empty parent, which is how RestoreState tells
    // them from pieces.
    records.clear();
    for (const ref<TransformNode>& sw : switches_)
        if (sw.IsValid()) records.push_back({sw->GetName(), "", GetSwitchState(sw.Get()), HasMark(sw.Get())});
    for (const ref<TransformNode>& piece : pieces_) {
        if (!piece.IsValid()) continue;
        TransformNode* parent = piece->GetParent();
        records.push_back({piece->GetName(), parent ? parent->GetName() : "", piece->GetSort(true, false),
                           parent && HasMark(parent)});
    }
}

TransformNode* qhLockBox::Listed(const std::vector<ref<TransformNode>>& list, const std::string& name) {
    for (const ref<TransformNode>& node : list)
        if (node.IsValid() && name == node->GetName()) return node.Get();
    return nullptr;
}

void qhLockBox::SetSwitchRecord(TransformNode* sw, int32_t state) {
    for (Record& record : Records())
        if (record.name == sw->GetName()) {
            record.number = state;
            record.solved = HasMark(sw);
        }
}

// ---- switches ----

void qhLockBox::ShuffleSwitch(TransformNode* sw, math::random& generator) {
    // The correct state is taken out before the shuffle, so a switch with other states starts on a
    // wrong one: with states 0, 1, 2 and 1 correct, it shows 0 or 2.
    std::vector<TransformNode*> states = sw->FindChildren<TransformNode>("*", true);
    const int32_t correct = Unmarked(sw->GetValue());
    auto right = std::find_if(states.begin(), states.end(),
                              [correct](TransformNode* s) { return Unmarked(s->GetValue()) == correct; });
    // The node is copied out before the erase, which makes the iterator unusable.
    TransformNode* rightState = right == states.end() ? nullptr : *right;
    if (rightState) states.erase(right);
    Shuffle(states, generator);
    if (states.empty()) {
        // A switch with its correct state alone shows it.
        if (rightState) rightState->SetVisible(true);
        SetMark(sw, rightState != nullptr);
        return;
    }
    if (rightState) rightState->SetVisible(false);
    for (size_t i = 0; i < states.size(); ++i) states[i]->SetVisible(i == 0);
    SetMark(sw, false);
}

void qhLockBox::ShowSwitchState(TransformNode* sw, int32_t state) {
    // A number that matches no state leaves the switch with nothing shown.
    for (TransformNode* s : sw->FindChildren<TransformNode>("*", true)) s->SetVisible(s->GetValue() == state);
    // Forgets the fades of all switches, not just this one. It is called while a board is being
    // restored, where visibility has just been set outright.
    fading_.clear();
}

// The state that counts is visible and not on its way out. During a change two states can be
// visible at once.
TransformNode* qhLockBox::ShownState(TransformNode* sw) const {
    for (TransformNode* s : sw->FindChildren<TransformNode>("*", true)) {
        if (!s->IsVisible(false)) continue;
        const bool fading =
            std::any_of(fading_.begin(), fading_.end(), [s](const ref<TransformNode>& f) { return f.Is(s); });
        if (!fading) return s;
    }
    return nullptr;
}

int32_t qhLockBox::GetSwitchState(TransformNode* sw) const {
    TransformNode* shown = sw ? ShownState(sw) : nullptr;
    // Nothing shown is recorded as state 0.
    return shown ? shown->GetValue() : 0;
}

// ---- marks and lookups ----

bool qhLockBox::HasMark(const TransformNode* node) { return node && (node->GetValue() & kSolvedMark) != 0; }

void qhLockBox::SetMark(TransformNode* node, bool on) {
    if (!node) return;
    // The mark shares the value with the node's number and leaves the other bits alone. That is
    // why numbers are compared through Unmarked: a marked slot would otherwise not equal its own
    // piece.
    node->SetValue(on ? node->GetValue() | kSolvedMark : node->GetValue() & ~kSolvedMark);
}

std::vector<ref<TransformNode>> qhLockBox::FindUnderBackground(const char* pattern) const {
    PaneObject* panel = GetMainPane();
    auto* background = panel ? panel->FindChild<TransformNode>("Background") : nullptr;
    // Without the background the list is empty, and the loops over it do nothing.
    if (!background) {
        LogPrintf("node not found:%s", "Background");
        return {};
    }
    return Refs(background->FindChildren<TransformNode>(pattern, true));
}

bool qhLockBox::IsListed(const std::vector<ref<TransformNode>>& list, const TransformNode* node) const {
    // Compares the node itself and not its name, so another node of the same name does not pass.
    return std::any_of(list.begin(), list.end(), [node](const ref<TransformNode>& r) { return r.Is(node); });
}
