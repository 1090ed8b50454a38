// The animation manager owns every loaded animation (by id and by name, loading
// file-map chains on first use), resolves the game's animation-event names and
// drives every Animator once per frame. An Animator plays a set of animations
// on one node with the node's own clock; a node has at most one Animator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Ref.h"
#include "core/Singleton.h"
#include "core/Update.h"
#include "platform/sys/Thread.h"
#include "scene/Animation.h"
#include "scene/TransformNode.h"

struct AnimationEvent {
    const char* name;  // a null name ends the table
    int32_t id;
};

class Animator : public Callback, public ref_object {
public:
    explicit Animator(TransformNode* node);
    // Every Animation member takes its t = 1 values and is detached; every
    // animation is released (a Mover without a last application). No signal,
    // no completion callback.
    ~Animator() override;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Takes a reference; an Animation binds its targets below the node, any
    // other animation gets this Animator as owner. Null is appended as well.
    void AddAnimation(IAnimation* animation);
    void AddAnimationById(int32_t id);
    void AddAnimationByName(const char* name);

    // Unless paused, the node's clock advances by the frame time.
    void AdvanceClock();
    // Applies t = 0 to every entry and marks the Animator started.
    void Start();
    bool IsStarted() const { return started_; }
    // The t = 0 pose without marking it started.
    void ApplyStart();
    // One frame: false when the entry list is empty or this Animator died
    // during the call (the manager then deletes it when it still lives).
    bool Update();
    void SetPaused(bool paused) { paused_ = paused; }
    bool IsPaused() const { return paused_; }

    TransformNode* GetNode() const { return node_.Get(); }
    size_t GetEntryCount() const { return entries_.size(); }
    // Someone waits for this Animator's end: a completion callback is set,
    // it is not paused and something in it ends (a loop alone never does).
    bool IsAwaited() const;

private:
    struct Entry {
        IAnimation* animation;
        std::unique_ptr<AnimationTargets> targets;
    };
    void ApplyAll(float t);

    std::vector<Entry> entries_;
    ref<TransformNode> node_;
    bool paused_ = false;
    bool started_ = false;
};

class AnimationManager : public Singleton<AnimationManager>, public IFileMapper {
public:
    AnimationManager();
    // Deletes every live Animator, then every loaded animation whatever its
    // reference count.
    ~AnimationManager() override;

    // -1: the shared empty animation; an id out of range: null; an empty slot
    // is loaded from the file map (null when that gives nothing).
    Animation* GetAnimation(int32_t id);
    // Null for a null or unknown name.
    Animation* GetAnimationByName(const char* name);
    // -1 for a null or unknown name.
    int32_t FindAnimationId(const char* name);
    // Null for -1, ids out of range and empty slots.
    const char* GetAnimationName(int32_t id);
    // Registers a chain under its head's name: a known name keeps its id and
    // takes the new chain (the old one stays alive until the manager dies);
    // a new name gets the next id.
    int32_t RegisterAnimation(Animation* animation);
    int32_t GetAnimationCount();

    void SetEventTable(const AnimationEvent* table) { events_ = table; }
    const AnimationEvent* GetEventTable() const { return events_; }
    // The id of the first table entry of that name; unknown names are logged
    // and give 0.
    int32_t FindEventId(const char* eventName, const char* fileName);
    // Signal 9 with the event id.
    static void RaiseEvent(int32_t id);
    // Signal 7; every listener gets its own weak reference to the node.
    static void RaiseAnimationComplete(ref<TransformNode> node);

    // Deletes the node's Animator (no signal, no callback) and makes a new one.
    Animator* CreateAnimator(TransformNode* node);
    // The first live Animator of the node, in creation order.
    Animator* FindAnimator(TransformNode* node);
    void RemoveAnimator(TransformNode* node);
    // The Animators held (tests and the soak watch it for growth).
    size_t GetAnimatorCount() const { return animators_.size(); }
    // The Animators whose end someone waits for (Animator::IsAwaited): a walk
    // settles only once they have run out.
    size_t GetAwaitedCount() const;

    // A new Animator for node playing the animation, with the completion
    // callback. None of these touches the node's clock.
    Animator* Animate(int32_t id, TransformNode* node, const Callback& done = Callback());
    Animator* AnimateObject(IAnimation* animation, TransformNode* node, const Callback& done = Callback());
    template <class A>
    Animator* Animate(int32_t id, TransformNode* node, void (*fn)(A)) {
        return Animate(id, node, CompletionFunction(fn));
    }
    template <class A>
    Animator* AnimateObject(IAnimation* animation, TransformNode* node, void (*fn)(A)) {
        return AnimateObject(animation, node, CompletionFunction(fn));
    }
    template <class R, class A>
    Animator* AnimateMember(int32_t id, TransformNode* node, void (R::*method)(A), R* object) {
        Callback done;
        done.SetMember(method, object);
        return Animate(id, node, done);
    }
    template <class R, class A>
    Animator* AnimateObjectMember(IAnimation* animation, TransformNode* node, void (R::*method)(A), R* object) {
        Callback done;
        done.SetMember(method, object);
        return AnimateObject(animation, node, done);
    }

    // The per-frame step: clock pass, update pass, start pass.
    void Update();

    // ---- file map ('ANMS') ----
    uint32_t GetTypeId() override { return kFileMapAnimations; }
    uint32_t GetGroupCount() override { return 1; }
    uint32_t GetObjectCount(uint32_t group) override;
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override;
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override;
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override;
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override;

    // A chain holds at most this many members.
    static constexpr size_t kMaxChainLength = 1024;

private:
    struct NameEntry {
        uint32_t offset;
        int32_t id;
    };
    Animation* LoadSlot(int32_t id);

    // Loading threads register and look up while the main thread plays.
    platform::CriticalSection lock_;
    std::vector<Animation*> animations_;
    std::vector<const std::string*> slotNames_;  // the names entry of each id
    std::map<std::string, NameEntry> names_;
    std::vector<std::unique_ptr<Animation>> dropped_;
    std::vector<ref<Animator>> animators_;
    const AnimationEvent* events_ = nullptr;
};
