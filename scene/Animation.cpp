/*
 * Plays key-framed curves onto scene nodes: position, rotation, scale, colour, sort order,
 * visibility, morph vertices, events and sounds. Animations form a linked chain owned by its head;
 * BindTargets resolves a node for each slot, and ApplyChain then hands the time to each bound
 * member's ApplyAt. Keys come from elements through Begin or from a file map through LoadKeys,
 * which must read what SaveKeys wrote in the same order. Members that remember progress keep it in
 * a state block on the node, made in Attach and dropped in Detach, so the animation itself holds
 * no per-node progress. A type table at the end maps words and ids to factories.
 */
#include "scene/Animation.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "scene/AnimationLoad.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "scene/SpriteMorph.h"

// ---- IAnimation ----

IAnimation::~IAnimation() = default;

int32_t IAnimation::Release() {
    // The count is kept in a local because the object, and refCount_ with it, is gone after the
    // delete.
    const int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
}

void IAnimation::SetOwner(Animator* owner) { owner_ = owner; }

// ---- Animation ----

Animation::Animation() : IAnimation(1) {}

Animation::~Animation() {
    // The chain is owned by its head; unlinked one by one, so a long chain
    // does not recurse.
    Animation* member = next_;
    next_ = nullptr;
    while (member) {
        Animation* following = member->next_;
        // Cleared first, so the member's own destructor finds no chain to walk. Members are
        // deleted whatever their reference count; a chain lives as long as its head.
        member->next_ = nullptr;
        delete member;
        member = following;
    }
}

void Animation::Begin(ILoadable*, IElementLoad*) {}

void Animation::End(ILoadable*) {}

void Animation::Attach(TransformNode*) {}

// The default also runs for types whose Attach made no state block. An override has to make this
// call itself, as AnimSound does.
void Animation::Detach(TransformNode* node) { node->DeleteAnimState(this); }

void Animation::SaveKeys(IFileMapperSaver*) {}

bool Animation::LoadKeys(IFileMapperLoader*) { return true; }

// Gives the whole chain one node and ignores target patterns and slots; ApplyChain is the variant
// that honours them.
void Animation::Apply(float t, TransformNode* node) {
    for (Animation* member = this; member; member = member->next_) member->ApplyAt(t, node);
}

void Animation::SetName(const char* name) {
    if (name) name_ = name;
    else name_.reset();
}

// Null removes the pattern, and BindTargets then binds the member to the node it is given.
void Animation::SetTarget(const char* pattern) {
    if (pattern) target_ = pattern;
    else target_.reset();
}

// Splices a whole chain in behind this member: with A-B and C-D, A.InsertAfter(C) gives A-C-D-B.
// The head of this chain then owns the new members. They must not be in this chain already, or the
// links would close into a loop.
void Animation::InsertAfter(Animation* member) {
    if (!member || member == this) return;
    Animation* tail = member;
    while (tail->next_) tail = tail->next_;
    tail->next_ = next_;
    next_ = member;
}

size_t Animation::GetChainLength() const {
    size_t n = 0;
    for (const Animation* m = this; m; m = m->next_) ++n;
    return n;
}

// Works in three passes: find the largest slot index, number the members if none is positive, then
// resolve a node for each slot. It ends by attaching the chain, so a caller should not attach
// again; DetachChain with the same table undoes it.
std::unique_ptr<AnimationTargets> Animation::BindTargets(TransformNode* node) {
    int32_t largest = 0;
    size_t members = 0;
    for (Animation* m = this; m; m = m->next_) {
        if (m->targetIndex_ > largest) largest = m->targetIndex_;
        ++members;
    }
    size_t size = members;
    // Three fresh members get slots 0, 1 and 2. A second bind finds largest 2, keeps the numbers
    // and again makes 3 slots, so the numbering is stable across binds.
    if (largest == 0) {
        int32_t index = 0;
        for (Animation* m = this; m; m = m->next_) m->targetIndex_ = index++;
    } else {
        // Indices that are already set may share slots or leave gaps: 0, 0 and 4 need 5 slots, of
        // which 1 to 3 belong to no member. For a shared slot the last member's target stands.
        size = static_cast<size_t>(largest) + 1;
    }
    auto targets = std::make_unique<AnimationTargets>(size);
    for (Animation* m = this; m; m = m->next_) {
        // A negative index can remain beside positive ones. Such a member gets no slot, and
        // SlotTarget makes the same test, so the later passes skip it too.
        if (m->targetIndex_ < 0 || static_cast<size_t>(m->targetIndex_) >= size) continue;
        TransformNode* target = nullptr;
        const char* pattern = m->GetTarget();
        // The node itself is tried before its children. With a null node the slots are filled with
        // null, and the passes over the chain do nothing.
        if (!pattern || (node && Wildcard(pattern).Match(node->GetName()))) target = node;
        else if (node) target = node->FindChild<TransformNode>(pattern);
        (*targets)[static_cast<size_t>(m->targetIndex_)] = target;
    }
    // Attaching waits until the table is complete, because a later member may still replace the
    // target of a shared slot.
    AttachChain(*targets);
    return targets;
}

TransformNode* Animation::SlotTarget(const AnimationTargets& targets) const {
    if (targetIndex_ < 0 || static_cast<size_t>(targetIndex_) >= targets.size()) return nullptr;
    return targets[static_cast<size_t>(targetIndex_)].Get();
}

void Animation::ApplyChain(float t, const AnimationTargets& targets) {
    for (Animation* m = this; m; m = m->next_)
        if (TransformNode* target = m->SlotTarget(targets)) m->ApplyAt(t, target);
}

void Animation::AttachChain(const AnimationTargets& targets) {
    for (Animation* m = this; m; m = m->next_)
        if (TransformNode* target = m->SlotTarget(targets)) m->Attach(target);
}

void Animation::DetachChain(const AnimationTargets& targets) {
    for (Animation* m = this; m; m = m->next_)
        if (TransformNode* target = m->SlotTarget(targets)) m->Detach(target);
}

// This order is the record layout that LoadMember reads back, so both must change together. The
// link is stored as an offset among the fixed fields; the next member itself is handed to the
// saver after this one's keys.
void Animation::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(GetTypeId());
    saver->WriteBool(IsLoop());
    saver->WriteUInt(saver->GetObjectOffset(next_));
    saver->WriteUInt(saver->GetStringOffset(GetTarget()));
    saver->WriteUInt(static_cast<uint32_t>(targetIndex_));
    saver->WriteFloat(duration_);
    saver->WriteUInt(static_cast<uint32_t>(interpolation_));
    SaveKeys(saver);
    saver->WriteObject(next_);
}

// Loads this member alone: the offset of the next one is dropped and next_ is not set. Code that
// rebuilds a chain needs LoadMember, which hands the offset out.
bool Animation::Load(IFileMapperLoader* loader) {
    uint32_t next = kFileMapNull;
    return LoadMember(loader, next);
}

// Starts at the loop value, so the type id that Save writes first must have been taken from the
// stream already. A false return leaves the member partly filled.
bool Animation::LoadMember(IFileMapperLoader* loader, uint32_t& next) {
    SetLoop(loader->ReadUInt() != 0);
    next = loader->ReadUInt();
    SetTarget(loader->GetString(loader->ReadUInt()));
    const uint32_t index = loader->ReadUInt();
    duration_ = loader->ReadFloat();
    interpolation_ = static_cast<int32_t>(loader->ReadUInt());
    if (loader->HasError()) return false;
    // Indices number the slots of a chain, which has at most this many members.
    if (index >= AnimationManager::kMaxChainLength) return false;
    // The limit also bounds BindTargets, whose table has largest + 1 slots and so at most
    // kMaxChainLength for loaded indices.
    targetIndex_ = static_cast<int32_t>(index);
    return LoadKeys(loader) && !loader->HasError();
}

// ---- key curves in the file map ----

namespace {

// These overloads let SaveCurve and LoadCurve serve each key type with one body. A new key type
// needs a writer here and a matching reader below.
void WriteKeyValue(IFileMapperSaver* s, const math::vector2& v) { s->WriteVector2(v); }
void WriteKeyValue(IFileMapperSaver* s, float v) { s->WriteFloat(v); }
void WriteKeyValue(IFileMapperSaver* s, uint32_t v) { s->WriteUInt(v); }
void WriteKeyValue(IFileMapperSaver* s, int32_t v) { s->WriteInt(v); }

void ReadKeyValue(IFileMapperLoader* r, math::vector2& v) { v = r->ReadVector2(); }
void ReadKeyValue(IFileMapperLoader* r, float& v) { v = r->ReadFloat(); }
void ReadKeyValue(IFileMapperLoader* r, uint32_t& v) { v = r->ReadUInt(); }
void ReadKeyValue(IFileMapperLoader* r, int32_t& v) { v = r->ReadInt(); }

template <class T>
void SaveCurve(IFileMapperSaver* saver, const math::animCurve<T>& curve) {
    saver->WriteUInt(static_cast<uint32_t>(curve.GetKeyCount()));
    for (const auto& key : curve.GetKeys()) {
        saver->WriteFloat(key.t);
        WriteKeyValue(saver, key.value);
    }
}

// A count is checked against the bytes left before anything is allocated.
bool CountFits(IFileMapperLoader* loader, uint64_t count, uint64_t bytesEach) {
    // The product is taken in 64 bits: a count of 0x40000000 at 8 bytes each would wrap to 0 in 32
    // bits and seem to fit.
    return count * bytesEach <= loader->GetBytesLeft();
}

template <class T>
bool LoadCurve(IFileMapperLoader* loader, math::animCurve<T>& curve) {
    const uint32_t n = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, n, sizeof(math::animKey<T>))) return false;
    // Keys are filled in place in stored order. They bypass AddKey and ApplyShape, which did their
    // work before the curve was saved.
    curve.SetKeyCount(n);
    for (auto& key : curve.GetKeys()) {
        key.t = loader->ReadFloat();
        ReadKeyValue(loader, key.value);
    }
    return !loader->HasError();
}

}  // namespace

template <class T>
void CurveAnimation<T>::SaveKeys(IFileMapperSaver* saver) {
    SaveCurve<T>(saver, *this);
}

template <class T>
bool CurveAnimation<T>::LoadKeys(IFileMapperLoader* loader) {
    // The animation is itself the curve, so *this is passed where LoadCurve expects an animCurve.
    return LoadCurve<T>(loader, *this);
}

// The template bodies live in this source file, so other files can link only against key types
// instantiated here.
template class CurveAnimation<math::vector2>;
template class CurveAnimation<float>;
template class CurveAnimation<uint32_t>;
template class CurveAnimation<int32_t>;

// ---- the classes ----

void AnimPosition::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const math::vector2 value = element->GetPosition();
    const char* shape = element->Attribute("s").AsString();
    // Runs before AddKey, so the shape is applied to a curve that does not hold the new key yet.
    ApplyShape(*this, t, value, shape);
    AddKey(t, value);
}

void AnimPosition::ApplyAt(float t, TransformNode* node) {
    // Without keys the node keeps the position it has. The other curve members make the same test
    // for the same reason.
    if (!HasKeys()) return;
    node->SetPosition(Value(t));
}

void AnimModulatePosition::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, element->GetPosition());
}

void AnimModulatePosition::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    // Goes to the mover offset, where AnimPosition sets the position, so the two members of a
    // chain use separate setters.
    node->SetMoverOffset(Value(t));
}

void AnimRotation::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const float value = element->Attribute("x").AsFloat();
    ApplyShape(*this, t, value, element->Attribute("s").AsString());
    AddKey(t, value);
}

void AnimRotation::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    float angle = Value(t);
    // The node's value scales the angle in thousandths: a key of 90 with value 500 turns it by 45,
    // and 1000 changes nothing. A value of 0 means no scaling, not an angle of 0.
    if (node->HasFlag(A_ROTATION) && node->GetValue() != 0)
        angle = angle * static_cast<float>(node->GetValue()) / 1000.0f;
    node->SetRotation(angle);
}

void AnimScale::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    math::vector2 value = element->GetPosition();
    // A y of 0 takes x, so (2, 0) becomes (2, 2) and a key cannot ask for zero height at non-zero
    // width. This precedes ApplyShape so that the shape works with the final value.
    if (value.y == 0.0f) value.y = value.x;
    ApplyShape(*this, t, value, element->Attribute("s").AsString());
    AddKey(t, value);
}

void AnimScale::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    node->SetScale(Value(t));
}

void AnimColor::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const uint32_t value = ParseHexColor(element->Attribute("x").AsString());
    ApplyShape(*this, t, value, element->Attribute("s").AsString());
    AddKey(t, value);
}

void AnimColor::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    // Inheritance is switched off on each apply, before the animated colour is set.
    node->SetColorInherit(false, false);
    node->SetColor(Value(t), colorMode_);
}

void AnimColor::SaveKeys(IFileMapperSaver* saver) {
    // The colour mode follows the curve in the record; LoadKeys depends on that order.
    CurveAnimation<uint32_t>::SaveKeys(saver);
    saver->WriteUInt(static_cast<uint32_t>(colorMode_));
}

bool AnimColor::LoadKeys(IFileMapperLoader* loader) {
    if (!CurveAnimation<uint32_t>::LoadKeys(loader)) return false;
    colorMode_ = static_cast<int32_t>(loader->ReadUInt());
    return !loader->HasError();
}

void AnimAlpha::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, static_cast<uint32_t>(element->GetHex("x")));
}

void AnimAlpha::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    // Only the top byte is used: 0x80FF1234 becomes 0x80000000, so colour digits in a key have no
    // effect.
    node->SetColor(Value(t) & 0xFF000000u, 3);
}

void AnimParticle::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, element->Attribute("x").AsInt());
}

void AnimParticle::Attach(TransformNode* node) {
    auto* state = static_cast<State*>(node->CreateAnimState(this, sizeof(State)));
    state->emitter = nullptr;
    state->last = -1;
}

void AnimParticle::ApplyAt(float t, TransformNode* node) {
    auto* state = static_cast<State*>(node->GetAnimState(this));
    if (!state || !HasKeys()) return;
    const int32_t value = EvaluateStep(t);
    // Acts on changes of the stepped value only. A first value of -1 equals the mark set by Attach
    // and returns here too.
    if (value == state->last) return;
    state->last = value;
    if (value < 0 && state->emitter) {
        state->emitter->StopEmitting();
        state->emitter = nullptr;
    }
}

void AnimSort::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, element->Attribute("x").AsInt());
}

void AnimSort::Attach(TransformNode* node) {
    // INT32_MIN stands for "nothing applied yet", so first sort values such as 0 or -1 still reach
    // SetSort.
    auto* last = static_cast<int32_t*>(node->CreateAnimState(this, sizeof(int32_t)));
    *last = INT32_MIN;
}

void AnimSort::ApplyAt(float t, TransformNode* node) {
    auto* last = static_cast<int32_t*>(node->GetAnimState(this));
    // No state block means the animation was not attached to this node, and the node is left
    // alone.
    if (!last || !HasKeys()) return;
    const int32_t value = EvaluateStep(t);
    if (value == *last) return;
    *last = value;
    node->SetSort(value, true, true);
}

void AnimEvent::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const char* name = element->Attribute("x").AsString();
    // The name is resolved to an id once, while loading; playback raises events by id without a
    // lookup.
    AddKey(t, AnimationManager::Instance()->FindEventId(name, "xx"));
}

void AnimEvent::Attach(TransformNode* node) {
    // -1 lies before the first key, so the first Advance starts its run at key 0.
    auto* last = static_cast<int32_t*>(node->CreateAnimState(this, sizeof(int32_t)));
    *last = -1;
}

// Gives the last key whose time is reached. With keys at 0, 0.5 and 0.9, t = 0.6 gives 1 and t =
// 1.1 gives 3, one past the end. It also gives 0 before the first key's time, so key 0 counts as
// reached on the first call.
int32_t AnimEvent::KeyIndexAt(float t) const {
    if (t < 0.0f) return 0;
    if (t > 1.0f) return GetKeyCount();
    int32_t index = 0;
    const auto& keys = GetKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].t <= t) index = static_cast<int32_t>(i);
    return index;
}

// Turns the step from the stored index to the current one into the half-open run [first, end).
// From 0 to 2 the run is 1 to 3, keys 1 and 2. When time jumps back from 2 to 0, first is 3 and
// end is 1: the run is empty and only the mark moves.
bool AnimEvent::Advance(float t, TransformNode* node, int32_t& first, int32_t& end) const {
    // The first word of the state block is the last key index reached.
    auto* last = static_cast<int32_t*>(node->GetAnimState(this));
    if (!last) return false;
    const int32_t index = KeyIndexAt(t);
    if (index == *last) return false;
    first = *last + 1;
    end = index + 1;
    // Stored before anything is raised: a listener may end the node's life.
    *last = index;
    if (first < 0) first = 0;
    // Past t = 1 the index equals the key count, so with 3 keys end would be 4. The clamp also
    // empties the run when there are no keys.
    if (end > GetKeyCount()) end = GetKeyCount();
    return true;
}

void AnimEvent::ApplyAt(float t, TransformNode* node) {
    int32_t first = 0, end = 0;
    if (!Advance(t, node, first, end)) return;
    // Keys passed within one call are raised in key order, so a long frame skips none of them.
    for (int32_t k = first; k < end; ++k) AnimationManager::RaiseEvent(GetKeys()[static_cast<size_t>(k)].value);
}

void AnimAlphaRef::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, element->Attribute("x").AsInt());
}

void AnimAlphaRef::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    // The value lands in the top byte: 128 gives 0x80000005. The shift is unsigned, so 128 and
    // above do not overflow a signed int, and bits above the low 8 drop out.
    node->SetBlend((static_cast<uint32_t>(Value(t)) << 24) | 5u);
}

void AnimMorph::SetVertexCount(int32_t n) {
    // Clearing first drops existing keys even when the count stays the same; resize alone would
    // keep them. A count of 0 or below leaves no vertices.
    vertices_.clear();
    if (n > 0) vertices_.resize(static_cast<size_t>(n));
}

void AnimMorph::AddVertexKey(float t, int32_t vertex, const math::vector2& value) {
    // The vertex count must be set before keys are added, since a key for a vertex outside it is
    // dropped.
    if (vertex < 0 || vertex >= GetVertexCount()) return;
    vertices_[static_cast<size_t>(vertex)].AddKey(t, value);
}

void AnimMorph::ApplyAt(float t, TransformNode* node) {
    // The full count is announced, but vertices without keys are not set between BeginMorph and
    // EndMorph.
    node->BeginMorph(GetVertexCount());
    for (size_t i = 0; i < vertices_.size(); ++i)
        if (vertices_[i].HasKeys()) node->SetMorphVertex(static_cast<int32_t>(i), vertices_[i].Evaluate(t));
    node->EndMorph();
}

void AnimMorph::SaveKeys(IFileMapperSaver* saver) {
    // A morph holds one curve per vertex, so the record is the vertex count followed by that many
    // curves, each with its own key count.
    saver->WriteInt(GetVertexCount());
    for (const auto& curve : vertices_) SaveCurve(saver, curve);
}

bool AnimMorph::LoadKeys(IFileMapperLoader* loader) {
    // Read as signed, so a negative count is refused before the cast to 64 bits could make it
    // huge. 100 vertices need at least 400 bytes.
    const int32_t count = loader->ReadInt();
    // Every vertex needs at least its key count.
    if (loader->HasError() || count < 0 || !CountFits(loader, static_cast<uint64_t>(count), 4)) return false;
    SetVertexCount(count);
    for (auto& curve : vertices_)
        if (!LoadCurve(loader, curve)) return false;
    return true;
}

void AnimSpecial::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const float value = element->Attribute("x").AsFloat();
    // Keys are kept for type 1 only, and the curve is created by its first key. The type must
    // therefore be set before keys arrive, as MakeSpecial does.
    if (specialType_ != 1) return;
    if (!curve_) curve_ = std::make_unique<math::animCurve<float>>();
    curve_->AddKey(t, value);
}

void AnimSpecial::End(ILoadable* finish) {
    if (curve_) curve_->Finish(finish != nullptr);
}

void AnimSpecial::ApplyAt(float t, TransformNode* node) {
    if (specialType_ != 1 || !curve_ || !curve_->HasKeys()) return;
    node->ApplySpecial(1, curve_->Evaluate(t));
}

void AnimShow::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    AddKey(t, element->Attribute("x").AsInt());
}

void AnimShow::ApplyAt(float t, TransformNode* node) {
    if (!HasKeys()) return;
    const int32_t value = Evaluate(t);
    // Values other than 0 and 1 leave the visibility as it is. The node is asked first, so
    // SetVisible runs only on a real change.
    if (value == 0) {
        if (node->IsVisible(false)) node->SetVisible(false);
    } else if (value == 1) {
        if (!node->IsVisible(false)) node->SetVisible(true);
    }
}

// The sound state block: the last key index, the handle count, then one
// handle per sound name. Kept inside the block, so a node that dies while
// attached frees everything with its blocks.
namespace {
constexpr size_t kSoundLast = 0;
constexpr size_t kSoundCount = 1;
constexpr size_t kSoundHandles = 2;
}  // namespace

void AnimSound::Begin(ILoadable* parent, IElementLoad* element) {
    const float t = ReadKeyTime(parent, element);
    const char* name = element->Attribute("x").AsString();
    const float val = element->Attribute("val").AsFloat();
    // The attenuation is the integer part; NaN and values past the int range
    // count as the quietest.
    const int32_t attenuation = (val > -2147483648.0f && val < 2147483648.0f) ? static_cast<int32_t>(val) : INT32_MIN;
    // The key holds the slot AddSound returns, 0 for the first sound and 1 for the next, not the
    // sound itself. A val of -600.7 is cut to -600 before it becomes a volume.
    AddKey(t, AddSound(name, AttenuationToVolume(attenuation)));
}

// Names are not merged: the same sound added twice gets two slots, each with its own volume and
// handle.
int32_t AnimSound::AddSound(const char* name, float volume) {
    names_.push_back(name ? name : "");
    volumes_.push_back(volume);
    return static_cast<int32_t>(names_.size() - 1);
}

void AnimSound::Attach(TransformNode* node) {
    const size_t count = names_.size();
    // Three sounds need 2 + 3 words, 20 bytes. The first word has to stay the last key index,
    // because the inherited Advance reads it there.
    auto* words = static_cast<int32_t*>(node->CreateAnimState(this, (kSoundHandles + count) * sizeof(int32_t)));
    words[kSoundLast] = -1;
    // The count is stored because names_ can grow after the attach; ApplyAt and Detach trust this
    // number for the size of the block.
    words[kSoundCount] = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) words[kSoundHandles + i] = -1;
}

void AnimSound::ApplyAt(float t, TransformNode* node) {
    int32_t first = 0, end = 0;
    // Advance comes first, so the mark moves even when nothing is played. From t = 1 on no sound
    // starts, so a jump from 0.4 to 1.0 passes the keys between in silence; the negated test also
    // stops a NaN time.
    if (!Advance(t, node, first, end) || !(t < 1.0f)) return;
    // Needs no null test: Advance answers true only when the block exists.
    auto* words = static_cast<int32_t*>(node->GetAnimState(this));
    for (int32_t k = first; k < end; ++k) {
        const int32_t s = GetKeys()[static_cast<size_t>(k)].value;
        // A file-map record may hold fewer volumes than names.
        if (s < 0 || static_cast<size_t>(s) >= names_.size() || static_cast<size_t>(s) >= volumes_.size()) continue;
        const int32_t handle =
            PlaySoundEffect(names_[static_cast<size_t>(s)].c_str(), volumes_[static_cast<size_t>(s)]);
        // A sound added after the attach plays, but has no room in the block, so Detach will not
        // stop it. A slot played again keeps its latest handle only.
        if (s < words[kSoundCount]) words[kSoundHandles + static_cast<size_t>(s)] = handle;
    }
}

void AnimSound::Detach(TransformNode* node) {
    if (auto* words = static_cast<int32_t*>(node->GetAnimState(this))) {
        SoundManager* sounds = SoundManager::Instance();
        // The sounds are stopped before the block is deleted, because the block holds the only
        // handles to them.
        for (int32_t i = 0; i < words[kSoundCount]; ++i) sounds->Stop(words[kSoundHandles + static_cast<size_t>(i)]);
    }
    node->DeleteAnimState(this);
}

void AnimSound::SaveKeys(IFileMapperSaver* saver) {
    AnimEvent::SaveKeys(saver);
    // Names and volumes carry separate counts after the event keys; LoadKeys reads the two lists
    // in this order.
    saver->WriteUInt(static_cast<uint32_t>(names_.size()));
    for (const std::string& name : names_) saver->WriteUInt(saver->GetStringOffset(name.c_str()));
    saver->WriteUInt(static_cast<uint32_t>(volumes_.size()));
    for (float volume : volumes_) saver->WriteFloat(volume);
}

bool AnimSound::LoadKeys(IFileMapperLoader* loader) {
    if (!AnimEvent::LoadKeys(loader)) return false;
    const uint32_t names = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, names, 4)) return false;
    names_.clear();
    for (uint32_t i = 0; i < names; ++i) {
        const char* name = loader->GetString(loader->ReadUInt());
        // A missing name becomes an empty one and still takes its slot, otherwise the key values
        // would point at the wrong sounds.
        names_.push_back(name ? name : "");
    }
    const uint32_t volumes = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, volumes, 4)) return false;
    volumes_.clear();
    for (uint32_t i = 0; i < volumes; ++i) volumes_.push_back(loader->ReadFloat());
    return !loader->HasError();
}

// ---- the shared empty animation and the type table ----

namespace {

// Made before main and never destroyed: Animators still alive when static
// destruction runs may hold it.
AnimEmpty* const g_emptyAnimation = new AnimEmpty();

// A missing or unknown word counts as 0, the mode used when an element says nothing.
int32_t ReadInterpolation(IElementLoad* element) {
    const char* ipol = element->Attribute("ipol").AsString();
    if (SafeStrICmp(ipol, "step") == 0) return 1;
    if (SafeStrICmp(ipol, "bezier") == 0) return 2;
    return 0;
}

template <class T>
Animation* MakePlain(IElementLoad*) {
    return new T();
}

template <class T>
Animation* MakeInterpolated(IElementLoad* element) {
    auto* animation = new T();
    // Without an element the animation keeps its default mode, which LoadMember can overwrite from
    // a record.
    if (element) animation->SetInterpolation(ReadInterpolation(element));
    return animation;
}

Animation* MakeColor(IElementLoad* element) {
    auto* animation = new AnimColor();
    if (!element) return animation;
    animation->SetInterpolation(ReadInterpolation(element));
    const char* type = element->Attribute("clrtype").AsString();
    // Compares the beginning only, so any word starting with "alpha" selects mode 2; a missing or
    // different word selects 3.
    if (StrStartsWith(type, "alpha")) animation->SetColorMode(2);
    else if (StrStartsWith(type, "color")) animation->SetColorMode(1);
    else animation->SetColorMode(3);
    return animation;
}

Animation* MakeMorph(IElementLoad* element) {
    auto* animation = new AnimMorph();
    if (!element) return animation;
    // No morph grid has more points than SpriteMorph::kMaxPoints: a larger
    // count would only reserve curves nothing can use (gigabytes of them).
    const int32_t count = element->Attribute("num").AsInt();
    // A count over the limit leaves no vertices at all, so AddVertexKey then drops the keys that
    // follow. A negative count passes this test and SetVertexCount treats it as none.
    if (count > SpriteMorph::kMaxPoints) LogPrintf("morph vertex count too large:%d", count);
    else animation->SetVertexCount(count);
    return animation;
}

Animation* MakeSpecial(IElementLoad* element) {
    auto* animation = new AnimSpecial();
    if (element) animation->SetSpecialType(element->Attribute("animtype").AsInt());
    return animation;
}

// Links the word in a file, the stored id and the factory, so a new type needs a row here to be
// created either way. The last row has neither word nor factory: both lookups pass over it, and
// the empty animation comes from GetEmptyAnimation.
const AnimationType kAnimationTypes[] = {
    {animtype::kPosition, "position", &MakeInterpolated<AnimPosition>},
    {animtype::kModPosition, "mod_position", &MakeInterpolated<AnimModulatePosition>},
    {animtype::kRotation, "rotation", &MakeInterpolated<AnimRotation>},
    {animtype::kScale, "scale", &MakeInterpolated<AnimScale>},
    {animtype::kColor, "color", &MakeColor},
    {animtype::kAlpha, "alpha", &MakeInterpolated<AnimAlpha>},
    {animtype::kParticle, "particle", &MakePlain<AnimParticle>},
    {animtype::kSort, "sort", &MakePlain<AnimSort>},
    {animtype::kEvent, "event", &MakePlain<AnimEvent>},
    {animtype::kAlphaRef, "alpharef", &MakeInterpolated<AnimAlphaRef>},
    {animtype::kMorph, "morph", &MakeMorph},
    {animtype::kSpecial, "special", &MakeSpecial},
    {animtype::kShow, "show", &MakePlain<AnimShow>},
    {animtype::kSound, "sound", &MakePlain<AnimSound>},
    {animtype::kEmpty, nullptr, nullptr},
};

}  // namespace

// Adds no reference, so a holder that will call Release must have taken its own first.
Animation* GetEmptyAnimation() { return g_emptyAnimation; }

// The match is exact and case-sensitive, unlike the "ipol" words: "Position" finds nothing.
const AnimationType* FindAnimationType(const char* word) {
    if (!word) return nullptr;
    for (const AnimationType& type : kAnimationTypes)
        if (type.word && std::strcmp(type.word, word) == 0) return &type;
    return nullptr;
}

// The caller gets a new animation to own, or null for an unknown id and for the empty type. The
// element may be null; the factories then skip their attributes.
Animation* CreateAnimation(uint32_t typeId, IElementLoad* element) {
    for (const AnimationType& type : kAnimationTypes)
        if (type.id == typeId && type.make) return type.make(element);
    return nullptr;
}
