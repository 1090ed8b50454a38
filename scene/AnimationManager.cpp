/*
 * Plays animations on scene nodes and keeps the id table that the chains come from. A request to
 * animate replaces the node's Animator and binds the animation to it; the manager's Update then
 * advances the node clocks, lets Animators apply the values for the progress reached, and deletes
 * those that report they are done. Chains enter the table ready made through RegisterAnimation, or
 * as a name and file offset through RegisterObject, whose record is read on the first
 * GetAnimation. The table and its names are used under lock_, while the Animator list is not, so
 * that list belongs to the thread that calls Update.
 */
#include "scene/AnimationManager.h"

#include <cstring>

#include "core/Log.h"
#include "core/Signal.h"
#include "scene/Mover.h"

// ---- Animator ----

Animator::Animator(TransformNode* node) : node_(node) {}

Animator::~Animator() {
    // No longer the node's Animator: a listener of the last values' events
    // that plays on the node makes a new one instead of deleting this again.
    node_.Reset();
    // The list is emptied before anything is applied, so code reached from the calls below finds
    // no entries here to apply or release a second time.
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (Entry& entry : entries) {
        if (!entry.animation) continue;
        if (entry.targets) {
            auto* chain = static_cast<Animation*>(entry.animation);
            // The last values need the targets still bound, so ApplyChain precedes DetachChain,
            // and Release comes last because both calls run on the animation.
            chain->ApplyChain(1.0f, *entry.targets);
            chain->DetachChain(*entry.targets);
            entry.targets.reset();
        }
        entry.animation->Release();
    }
}

// Null entries and loops do not count, and neither does an Animator whose node has gone, since no
// end would ever be reported for them.
bool Animator::IsAwaited() const {
    if (paused_ || !IsSet() || !node_.Get()) return false;
    for (const Entry& entry : entries_)
        if (entry.animation && !entry.animation->IsLoop()) return true;
    return false;
}

void Animator::AddAnimation(IAnimation* animation) {
    Entry entry{animation, nullptr};
    if (animation) {
        animation->AddRef();
        // The targets mark the entry as a chain: the other methods take the ApplyChain path when
        // they are set and plain Apply on the node otherwise.
        if (auto* chain = dynamic_cast<Animation*>(animation)) entry.targets = chain->BindTargets(node_.Get());
        else animation->SetOwner(this);
    }
    entries_.push_back(std::move(entry));
}

void Animator::AddAnimationById(int32_t id) { AddAnimation(AnimationManager::Instance()->GetAnimation(id)); }

void Animator::AddAnimationByName(const char* name) {
    // An unknown name gives id -1, which GetAnimation turns into the shared empty animation, so
    // the Animator still gets an entry that can end. GetAnimationByName differs: it gives null for
    // the same name.
    AddAnimationById(AnimationManager::Instance()->FindAnimationId(name));
}

void Animator::AdvanceClock() {
    if (paused_) return;
    if (TransformNode* node = node_.Get()) node->AdvanceTime();
}

void Animator::ApplyAll(float t) {
    TransformNode* node = node_.Get();
    for (Entry& entry : entries_) {
        if (entry.targets) static_cast<Animation*>(entry.animation)->ApplyChain(t, *entry.targets);
        else if (entry.animation) entry.animation->Apply(t, node);
    }
}

void Animator::Start() {
    ApplyAll(0.0f);
    started_ = true;
}

void Animator::ApplyStart() { ApplyAll(0.0f); }

bool Animator::Update() {
    // Reporting true while paused keeps the manager from deleting an Animator that is only
    // waiting; a lost node reports false.
    if (paused_) return true;
    TransformNode* node = node_.Get();
    if (!node) return false;
    const float p = node->GetProgress();
    if (p >= 1.0f) {
        // Final values.
        for (Entry& entry : entries_) {
            IAnimation* animation = entry.animation;
            if (!animation) continue;
            // A loop ending only rewinds the clock and its new values follow with the next Update.
            // A Mover gets the unclamped progress, while the others stop exactly at the end: with
            // p = 1.25 a Mover is applied at 1.25 and a chain at 1.
            if (animation->IsLoop()) node->WrapTime();
            else if (dynamic_cast<Mover*>(animation)) animation->Apply(p, node);
            else if (entry.targets) static_cast<Animation*>(animation)->ApplyChain(1.0f, *entry.targets);
            else animation->Apply(1.0f, node);
        }
        // Everything that ends is removed; a Mover lives on until after the
        // completion callback, so the node keeps its frozen clock meanwhile.
        ref<Mover> mover;
        bool removed = false;
        // The index moves only past entries that stay, because erase shifts the next one into
        // place i. Loops and null entries stay, and as long as the list holds one of them Update
        // goes on returning true.
        for (size_t i = 0; i < entries_.size();) {
            IAnimation* animation = entries_[i].animation;
            if (!animation || animation->IsLoop()) {
                ++i;
                continue;
            }
            // The targets are moved out first, since erasing the entry would destroy them before
            // DetachChain could use them.
            std::unique_ptr<AnimationTargets> targets = std::move(entries_[i].targets);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            if (targets) {
                static_cast<Animation*>(animation)->DetachChain(*targets);
                targets.reset();
                animation->Release();
            } else if (auto* asMover = dynamic_cast<Mover*>(animation)) {
                mover = asMover;
            } else {
                animation->Release();
            }
        }
        // A pass that only rewinds loops removes nothing and so raises neither the signal nor the
        // callback.
        if (removed) {
            // Listeners and the callback may replace this Animator or end the
            // node: from here on only these references are read.
            ref<TransformNode> finished(node);
            ref<Animator> self(this);
            if (finished.IsValid()) AnimationManager::RaiseAnimationComplete(finished);
            // A listener may have deleted this Animator, and its callback with it, so Invoke is
            // reached only while it lives.
            if (!self.IsValid()) return false;
            if (finished.IsValid()) Invoke(finished.Get());
            // The Mover is released before the second check, so its reference is given back even
            // when the callback has deleted this Animator. Past that check entries_ can be read
            // again.
            if (Mover* m = mover.Get()) static_cast<IAnimation*>(m)->Release();
            if (!self.IsValid()) return false;
        }
    } else if (p >= 0.0f) {
        ApplyAll(p);
    }
    return !entries_.empty();
}

// ---- AnimationManager ----

AnimationManager::AnimationManager() = default;

AnimationManager::~AnimationManager() {
    // Animators go first because their destructors still apply and release the animations deleted
    // below. Each is taken off the list before it dies, and the list is tested anew each turn, so
    // one created meanwhile is deleted too.
    while (!animators_.empty()) {
        ref<Animator> animator = animators_.back();
        animators_.pop_back();
        animator.DeleteTarget();
    }
    for (Animation* animation : animations_) delete animation;
    animations_.clear();
    dropped_.clear();
}

Animation* AnimationManager::GetAnimation(int32_t id) {
    if (id == -1) return GetEmptyAnimation();
    platform::CsLock hold(lock_);
    // The cast makes the other negative ids huge, so one comparison covers both ends: -2 becomes
    // 4294967294 and gives null.
    if (static_cast<uint32_t>(id) >= animations_.size()) return nullptr;
    if (Animation* animation = animations_[static_cast<size_t>(id)]) return animation;
    return LoadSlot(id);
}

// Takes no lock itself: GetAnimation calls it with lock_ held, which keeps two threads from
// loading one slot twice.
Animation* AnimationManager::LoadSlot(int32_t id) {
    const std::string* name = slotNames_[static_cast<size_t>(id)];
    if (!name) return nullptr;
    auto it = names_.find(*name);
    // A name registered again from a file map points to its newest id only. If "walk" was given id
    // 3 and later id 7, its entry says 7, so slot 3 finds a mismatch and is not filled with the
    // other record.
    if (it == names_.end() || it->second.id != id) return nullptr;
    FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
    // An error left from an earlier read would make LoadObject reject a good record.
    reader->ClearError();
    IFileMapperObject* object = LoadObject(reader, it->second.offset);
    auto* animation = dynamic_cast<Animation*>(object);
    if (!animation) {
        delete object;
        return nullptr;
    }
    animations_[static_cast<size_t>(id)] = animation;
    return animation;
}

Animation* AnimationManager::GetAnimationByName(const char* name) {
    const int32_t id = FindAnimationId(name);
    return id < 0 ? nullptr : GetAnimation(id);
}

int32_t AnimationManager::FindAnimationId(const char* name) {
    if (!name) return -1;
    platform::CsLock hold(lock_);
    auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second.id;
}

const char* AnimationManager::GetAnimationName(int32_t id) {
    platform::CsLock hold(lock_);
    if (id < 0 || static_cast<size_t>(id) >= animations_.size()) return nullptr;
    Animation* animation = animations_[static_cast<size_t>(id)];
    return animation ? animation->GetName() : nullptr;
}

int32_t AnimationManager::RegisterAnimation(Animation* animation) {
    if (!animation) return -1;
    const char* name = animation->GetName();
    // A chain without a name is filed under the empty string, so a second nameless chain replaces
    // the first.
    const std::string key = name ? name : "";
    platform::CsLock hold(lock_);
    auto it = names_.find(key);
    if (it != names_.end()) {
        Animation*& slot = animations_[static_cast<size_t>(it->second.id)];
        // The one there may still be playing: it stays alive until the manager dies.
        if (slot && slot != animation) dropped_.emplace_back(slot);
        slot = animation;
        return it->second.id;
    }
    const auto id = static_cast<int32_t>(animations_.size());
    animations_.push_back(animation);
    auto added = names_.emplace(key, NameEntry{kFileMapNull, id}).first;
    // The pointer to the key stays valid because std::map never moves its nodes. slotNames_ and
    // animations_ must grow together, as both are indexed by id.
    slotNames_.push_back(&added->first);
    return id;
}

int32_t AnimationManager::GetAnimationCount() {
    platform::CsLock hold(lock_);
    return static_cast<int32_t>(animations_.size());
}

int32_t AnimationManager::FindEventId(const char* eventName, const char* fileName) {
    platform::CsLock hold(lock_);
    if (events_ && eventName)
        for (const AnimationEvent* e = events_; e->name; ++e)
            if (std::strcmp(e->name, eventName) == 0) return e->id;
    LogPrintf("Animation event:%s not defined in file:%s", eventName ? eventName : "", fileName ? fileName : "");
    return 0;
}

void AnimationManager::RaiseEvent(int32_t id) { GetSignal(SIGNAL_ANIMATION_EVENT)->Emit(id); }

void AnimationManager::RaiseAnimationComplete(ref<TransformNode> node) {
    GetSignal(SIGNAL_ANIMATION_COMPLETE)->EmitRef<TransformNode>(node.Get());
}

Animator* AnimationManager::CreateAnimator(TransformNode* node) {
    // The old Animator's destructor applies its final values here, before the new one exists, and
    // clears its node reference so that FindAnimator no longer matches it.
    delete FindAnimator(node);
    auto* animator = new Animator(node);
    animators_.emplace_back(animator);
    return animator;
}

Animator* AnimationManager::FindAnimator(TransformNode* node) {
    if (!node) return nullptr;
    for (ref<Animator>& entry : animators_) {
        Animator* animator = entry.Get();
        if (animator && animator->GetNode() == node) return animator;
    }
    return nullptr;
}

void AnimationManager::RemoveAnimator(TransformNode* node) { delete FindAnimator(node); }

Animator* AnimationManager::Animate(int32_t id, TransformNode* node, const Callback& done) {
    Animator* animator = CreateAnimator(node);
    animator->Assign(done);
    animator->AddAnimation(GetAnimation(id));
    return animator;
}

Animator* AnimationManager::AnimateObject(IAnimation* animation, TransformNode* node, const Callback& done) {
    Animator* animator = CreateAnimator(node);
    animator->Assign(done);
    animator->AddAnimation(animation);
    return animator;
}

size_t AnimationManager::GetAwaitedCount() const {
    size_t count = 0;
    for (const ref<Animator>& entry : animators_)
        if (const Animator* animator = entry.Get(); animator && animator->IsAwaited()) ++count;
    return count;
}

// All clocks move before the first value is applied, so a handler that looks at another node sees
// this frame's time. An Animator made during the update pass is not in the copy and gets only its
// t = 0 pose this frame.
void AnimationManager::Update() {
    // Clock pass.
    for (size_t i = 0; i < animators_.size();) {
        Animator* animator = animators_[i].Get();
        if (animator && animator->GetNode()) {
            animator->AdvanceClock();
            ++i;
        } else {
            animators_.erase(animators_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Update pass over a copy: handlers and callbacks may create and delete
    // Animators meanwhile. One that died inside its own update is not
    // deleted again.
    std::vector<ref<Animator>> current(animators_);
    for (ref<Animator>& entry : current) {
        Animator* animator = entry.Get();
        if (!animator) continue;
        if (!animator->Update() && entry.IsValid()) entry.DeleteTarget();
    }
    // Start pass: the frame is drawn with the new Animators' t = 0 pose.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* animator = animators_[i].Get();
        if (animator && !animator->IsStarted()) animator->Start();
    }
}

// ---- file map ----

uint32_t AnimationManager::GetObjectCount(uint32_t) {
    platform::CsLock hold(lock_);
    return static_cast<uint32_t>(animations_.size());
}

void AnimationManager::GetObjectName(const char*& name, uint32_t, uint32_t index) {
    platform::CsLock hold(lock_);
    name = nullptr;
    if (index >= animations_.size()) return;
    Animation* animation = animations_[index];
    if (animation && animation->GetName()) name = animation->GetName();
    else if (slotNames_[index]) name = slotNames_[index]->c_str();
}

IFileMapperObject* AnimationManager::GetObject(uint32_t, uint32_t index) {
    platform::CsLock hold(lock_);
    if (index >= animations_.size()) return nullptr;
    return animations_[index];
}

void AnimationManager::RegisterObject(uint32_t, const char* name, uint32_t offset) {
    platform::CsLock hold(lock_);
    // Only the offset is noted and the slot stays null until GetAnimation asks for it. Each call
    // takes a new id, even for a known name.
    const auto id = static_cast<int32_t>(animations_.size());
    animations_.push_back(nullptr);
    auto& entry = names_[name ? name : ""];
    entry = NameEntry{offset, id};
    slotNames_.push_back(&names_.find(name ? name : "")->first);
}

IFileMapperObject* AnimationManager::LoadObject(IFileMapperLoader* loader, uint32_t offset) {
    if (offset == kFileMapNull) return nullptr;
    loader->PushPosition();
    // Records are written head first, so each member's next lies behind it;
    // the chain is built in one loop.
    Animation* head = nullptr;
    Animation* tail = nullptr;
    bool ok = true;
    uint32_t at = offset;
    for (size_t members = 0;; ++members) {
        // A chain of exactly 1024 members passes; the 1025th record is refused before it is read.
        if (members >= kMaxChainLength) {
            ok = false;
            break;
        }
        loader->SetPosition(at);
        const uint32_t typeId = loader->ReadUInt();
        Animation* member = loader->HasError() ? nullptr : CreateAnimation(typeId, nullptr);
        if (!member) {
            ok = false;
            break;
        }
        // The member is linked before its data is read, so if LoadMember fails it already hangs on
        // head and is covered by the cleanup below.
        if (tail) tail->InsertAfter(member);
        else head = member;
        tail = member;
        uint32_t next = kFileMapNull;
        if (!member->LoadMember(loader, next)) {
            ok = false;
            break;
        }
        if (next == kFileMapNull) break;
        // Offsets must rise, which rules out a cycle: from a record at 400, a next of 400 or 120
        // marks the chain as damaged.
        if (next <= at) {
            ok = false;
            break;
        }
        at = next;
    }
    // The reader's position is restored on success and failure alike, so the caller can go on
    // reading where it was.
    loader->PopPosition();
    if (!ok) {
        LogPrintf("Damaged animation record at %u", offset);
        delete head;
        return nullptr;
    }
    return head;
}

// The file-map reader hands 'ANMS' entries to the manager from the start.
namespace {
IFileMapper* AnimationMapper() { return AnimationManager::Instance(); }
struct RegisterAnimationMapper {
    // The function is handed over rather than the object, so this initialiser does not itself call
    // Instance().
    RegisterAnimationMapper() { SetFileMapperManager(kFileMapAnimations, &AnimationMapper); }
} s_registerAnimationMapper;
}  // namespace
