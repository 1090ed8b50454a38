// The scene-graph node: a name, a place in the tree, a local transform with a
// lazily rebuilt world matrix, visibility inherited down the tree, a reference
// count and the per-frame render traversal. Animatable, its base, carries the
// animation clock and the per-animation state blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Update.h"

class Animator;
class Gfx;
class IAnimation;
class Mover;
struct POINT_DESCRIPTOR;

// A completion callback bound to a plain one-argument function; animations
// and moves invoke it with the finished node.
template <class A>
Callback CompletionFunction(void (*fn)(A)) {
    Callback callback;
    if (fn) callback.SetFunction(fn);
    return callback;
}

class Animatable : public ref_object {
public:
    Animatable() = default;
    ~Animatable() override;

    float GetTime() const { return time_; }
    void SetTime(float t) { time_ = t; }
    float GetDuration() const { return duration_; }
    void SetDuration(float d) { duration_ = d; }
    float GetProgress() const { return time_ / duration_; }
    void SetProgress(float p) { time_ = p * duration_; }
    void SetTimeSource(const char* name);
    int32_t GetClockId() const { return clockId_; }
    void SetClockId(int32_t id) { clockId_ = id; }
    // Adds the smoothed frame time on clock 0 only.
    void AdvanceTime();
    // Loops the time into (0, duration]; a duration of 0 or less leaves it.
    void WrapTime();

    // Per-animation working state, owned by the node while the animation is attached.
    void* CreateAnimState(const void* key, size_t size);
    void* GetAnimState(const void* key) const;
    void DeleteAnimState(const void* key);

    void SetValue(int32_t value) { value_ = value; }
    int32_t GetValue() const { return value_; }

private:
    struct StateBlock {
        const void* key;
        std::unique_ptr<unsigned char[]> block;
    };
    float time_ = 0.0f;
    float duration_ = 1.0f;
    int32_t clockId_ = 0;
    std::vector<StateBlock> states_;
    int32_t value_ = 0;
};

// A handle on a named point set (a model's "Positions", a panel's points).
class PositionTable {
public:
    explicit PositionTable(const POINT_DESCRIPTOR* points = nullptr) : points_(points) {}
    math::vector2 GetPoint(const char* name) const;
    int32_t GetSortOf(const char* name, bool subtractY) const;
    bool Has(const char* name) const;
    math::vector2 GetPointAt(int32_t i) const;
    int32_t GetIntAt(int32_t i) const;
    int32_t GetCount() const;
    const POINT_DESCRIPTOR* Get() const { return points_; }

private:
    const POINT_DESCRIPTOR* points_;
};

class TransformNode : public Animatable {
public:
    enum : uint32_t {
        FLAG_VISIBLE = 0x1,
        FLAG_DIRTY = 0x2,
        FLAG_SCALE_ROTATION = 0x4,
        FLAG_COLOR_INHERIT = 0x8,
        FLAG_DYNAMIC = 0x10,
        FLAG_SHOW_CHILDS = 0x20,
    };

    TransformNode() = default;
    ~TransformNode() override;
    TransformNode(const TransformNode&) = delete;
    TransformNode& operator=(const TransformNode&) = delete;

    // ---- virtual operations (models and panes override most) ----
    virtual void SetColor(uint32_t argb, int32_t mode) {
        (void)argb;
        (void)mode;
    }
    virtual uint32_t GetColor() const { return 0xFFFFFFFFu; }
    virtual void SetBlend(uint32_t blend) { (void)blend; }
    virtual PositionTable GetPositions() const { return PositionTable(); }
    // Moves the node under parent (null: the scene root). A parent that is
    // the node itself or lies below it is refused with a log line naming
    // both: the node stays where it was.
    virtual void SetParent(TransformNode* parent, bool keepWorld);
    virtual void SetSort(int32_t sort, bool byLowest, bool recursive) {
        (void)sort;
        (void)byLowest;
        (void)recursive;
    }
    virtual int32_t GetSort(bool lowest, bool recursive) const {
        (void)lowest;
        (void)recursive;
        return 0;
    }
    virtual void SetLayer(int32_t layer, bool recursive);
    virtual int32_t GetLayer() const { return 0; }
    virtual void BeginMorph(int32_t arg) { (void)arg; }
    virtual void SetMorphVertex(int32_t index, const math::vector2& vertex) {
        (void)index;
        (void)vertex;
    }
    virtual void EndMorph() {}
    virtual void ApplySpecial(int32_t a, float b) {
        (void)a;
        (void)b;
    }
    virtual void UpdateInheritedColor() {}
    virtual TransformNode* Clone() const { return nullptr; }
    virtual bool HasVisibleAlpha() const { return true; }
    virtual void OnTransformChanged() {}
    virtual void OnScaleRotationCleared() {}
    // The traversal step: true when the node was visible.
    virtual bool Render(Gfx* renderer);
    // Hands the node's drawables to the renderer's draw list.
    virtual bool Draw(Gfx* renderer) {
        (void)renderer;
        return true;
    }

    // ---- tree and naming ----
    void SetName(const char* name);
    const char* GetName() const { return name_.c_str(); }
    int32_t GetNameLength() const { return static_cast<int32_t>(name_.size()); }
    const char* GetNameTail(int32_t i) const;
    void AddChild(TransformNode* node);
    TransformNode* GetParent() const { return parent_; }
    TransformNode* GetFirstChild() const { return firstChild_; }
    TransformNode* GetNextSibling() const { return next_; }
    TransformNode* GetLastChild() const;
    bool IsDescendantOf(const TransformNode* node) const;
    int32_t AddRef() { return ++refCount_; }
    int32_t Release();
    int32_t GetRefCount() const { return refCount_; }

    // The process-wide scene root (the renderer's "root"): the parent of nodes
    // attached without one.
    static TransformNode* GetSceneRoot();
    static void SetSceneRoot(TransformNode* root);

    // ---- transform ----
    void SetPosition(const math::vector2& v);
    const math::vector2& GetPosition() const { return position_; }
    void SetScale(const math::vector2& v);
    const math::vector2& GetScale() const { return scale_; }
    void SetRotation(float radians);
    float GetRotation() const { return rotation_; }
    const math::matrix3& GetWorldMatrix();
    math::vector2 GetWorldPosition() { return GetWorldMatrix().GetTranslation(); }
    void SetWorldPosition(const math::vector2& w);
    void SetPositionIn(const math::vector2& p, TransformNode* space);
    math::vector2 GetPositionIn(TransformNode* space);
    void MarkDirty();
    bool IsDirty() const { return (flags_ & FLAG_DIRTY) != 0; }
    void ClearDirty();
    bool HasScaleRotation() const { return (flags_ & FLAG_SCALE_ROTATION) != 0; }
    void SetScaleRotationFlag() { flags_ |= FLAG_SCALE_ROTATION; }
    void ClearScaleRotation();
    // Rebuilds a dirty world matrix (without clearing the parent) and refreshes
    // the inherited colour.
    void UpdateWorld();

    // ---- flags ----
    void SetVisible(bool on);  // raises signal 17 every time
    bool IsVisible(bool withAlpha) const;
    bool IsOwnVisible() const { return (flags_ & FLAG_VISIBLE) != 0; }
    void SetShowChilds(bool on);
    bool IsShowChilds() const { return (flags_ & FLAG_SHOW_CHILDS) != 0; }
    void SetColorInherit(bool on, bool recursive);
    bool IsColorInherit() const { return (flags_ & FLAG_COLOR_INHERIT) != 0; }
    void SetDynamic(bool on, bool recursive);
    bool IsDynamic() const { return (flags_ & FLAG_DYNAMIC) != 0; }
    void AddFlags(uint32_t bits) { flags_ |= bits; }
    bool HasFlag(uint32_t bits) const { return (flags_ & bits) != 0; }
    uint32_t GetFlags() const { return flags_; }

    // ---- animation (through the AnimationManager; durations in seconds) ----
    // The animation of that id (-1: the shared empty one) with duration <= 0
    // meaning its own; removes the node's Animator, turns colour inheritance on
    // for the subtree, sets duration and time 0. False, nothing changed, for
    // an unknown id.
    bool PrepareAnimation(int32_t id, float duration);
    // The same for an animation object; the duration is used as given.
    bool PrepareAnimationObject(IAnimation* animation, float duration);
    // The new Animator, or null when preparation failed. Unknown names play
    // the shared empty animation.
    Animator* PlayAnimationId(int32_t id, float duration);
    Animator* PlayAnimation(const char* name, float duration);
    Animator* PlayAnimationIdNotify(int32_t id, float duration, const Callback& done);
    Animator* PlayAnimationNotify(const char* name, float duration, const Callback& done);
    Animator* PlayAnimationIdDefaultNotify(int32_t id, const Callback& done) {
        return PlayAnimationIdNotify(id, -1.0f, done);
    }
    Animator* PlayAnimationDefaultNotify(const char* name, const Callback& done) {
        return PlayAnimationNotify(name, -1.0f, done);
    }
    Animator* PlayAnimationObject(IAnimation* animation, float duration);
    Animator* PlayAnimationObjectNotify(IAnimation* animation, float duration, const Callback& done);
    // Moves in a straight line from the present position; null when the
    // speed (or time) is not positive.
    Animator* MoveAtSpeed(const math::vector2& target, float speed);
    Animator* MoveAtSpeedNotify(const math::vector2& target, float speed, const Callback& done);
    Animator* MoveInTime(const math::vector2& target, float time);
    Animator* MoveInTimeNotify(const math::vector2& target, float time, const Callback& done);
    // Gives animator a Mover to target (speed > 0: at that speed, else within
    // time; at least 0.001 s); with neither positive the animator is deleted
    // and null returned.
    Animator* StartMover(Animator* animator, const math::vector2& target, float speed, float time);
    // The speed adjusted so that the travel time lies between the limits
    // (a limit <= 0 is none).
    float ClampMoveSpeed(const math::vector2& target, float speed, float minTime, float maxTime) const;
    ref<Mover> GetMover() const;
    // Places the node along and across its Mover's path; nothing without one.
    void SetMoverOffset(const math::vector2& offset);
    // Pauses or resumes the Animators of the node and its whole subtree.
    void SetAnimationsPaused(bool paused);

    template <class A>
    Animator* PlayAnimationIdNotify(int32_t id, float duration, void (*fn)(A)) {
        return PlayAnimationIdNotify(id, duration, CompletionFunction(fn));
    }
    template <class A>
    Animator* PlayAnimationNotify(const char* name, float duration, void (*fn)(A)) {
        return PlayAnimationNotify(name, duration, CompletionFunction(fn));
    }
    template <class A>
    Animator* PlayAnimationIdDefaultNotify(int32_t id, void (*fn)(A)) {
        return PlayAnimationIdNotify(id, -1.0f, CompletionFunction(fn));
    }
    template <class A>
    Animator* PlayAnimationDefaultNotify(const char* name, void (*fn)(A)) {
        return PlayAnimationNotify(name, -1.0f, CompletionFunction(fn));
    }
    template <class A>
    Animator* PlayAnimationObjectNotify(IAnimation* animation, float duration, void (*fn)(A)) {
        return PlayAnimationObjectNotify(animation, duration, CompletionFunction(fn));
    }
    template <class A>
    Animator* MoveAtSpeedNotify(const math::vector2& target, float speed, void (*fn)(A)) {
        return MoveAtSpeedNotify(target, speed, CompletionFunction(fn));
    }
    template <class A>
    Animator* MoveInTimeNotify(const math::vector2& target, float time, void (*fn)(A)) {
        return MoveInTimeNotify(target, time, CompletionFunction(fn));
    }
    // The named animation on the node at its own duration in a new Animator;
    // when it ends, (object->*function)(node). Null, and nothing called, for
    // a null node or an animation that cannot be prepared. The call is not
    // guarded: the object must outlive the node (a scene and a node of its
    // panel, which dies with the scene and takes its Animator along).
    template <class T>
    static Animator* PlayAnimationMemberNotify(TransformNode* node, const char* name,
                                               void (T::*function)(TransformNode*), T* object) {
        if (!node) return nullptr;
        Callback done;
        done.SetMember(function, object);
        return node->PlayAnimationNotify(name, -1.0f, done);
    }

    // The animation object on the node for seconds in a new Animator; when it
    // ends, (object->*function)(node) unless the object is gone by then: the
    // call holds it by a weak reference, so a turn that ends after its
    // minigame closed calls nothing. Null, and nothing called, when the
    // animation cannot be prepared.
    template <class T>
    Animator* PlayAnimationObjectThen(IAnimation* animation, float seconds, void (T::*function)(TransformNode*),
                                      T* object) {
        struct Call : ThenCall {
            ref<T> object;
            void (T::*function)(TransformNode*) = nullptr;
            void Fire(TransformNode* node) override {
                if (T* o = object.Get()) (o->*function)(node);
            }
        };
        auto call = std::make_unique<Call>();
        call->object = object;
        call->function = function;
        return PlayAnimationObjectGuarded(animation, seconds, std::move(call));
    }

    // ---- search (names matched with Wildcard patterns) ----
    template <class T>
    T* FindChild(const char* pattern);
    template <class T>
    std::vector<T*> FindChildren(const char* pattern, bool recursive);
    template <class T>
    T* GetChild(const std::string& pattern);
    template <class T>
    T* FindByPath(const char* path);

    // What PlayAnimationObjectThen runs at the end; it lives as long as the
    // Animator that plays the animation.
    struct ThenCall {
        virtual ~ThenCall() = default;
        virtual void Fire(TransformNode* node) = 0;
    };
    Animator* PlayAnimationObjectGuarded(IAnimation* animation, float seconds, std::unique_ptr<ThenCall> call);

protected:
    void RenderSiblings(Gfx* renderer);
    void RenderChildren(Gfx* renderer);

private:
    void RebuildWorld(bool clearParent);
    // The parent's matrix for a child's rebuild; the world-matrix query clears
    // the parent's dirty bit, the render traversal does not.
    const math::matrix3& GetWorldMatrixForChild(bool clear);
    void Unlink();

    uint32_t flags_ = FLAG_VISIBLE | FLAG_DIRTY | FLAG_COLOR_INHERIT;
    math::vector2 position_;
    math::vector2 scale_{1.0f, 1.0f};
    float rotation_ = 0.0f;
    math::matrix3 world_{true};
    TransformNode* parent_ = nullptr;
    TransformNode* firstChild_ = nullptr;
    TransformNode* next_ = nullptr;
    TransformNode* prev_ = nullptr;
    std::string name_;
    int32_t refCount_ = 1;
    ref<Mover> mover_;
};

// Stock completions for animations and moves that end by removing or hiding
// their node: ReleaseNodeCallback releases the finished node (one reference),
// HideNodeCallback hides it. A null node is ignored.
void ReleaseNodeCallback(TransformNode* node);
void HideNodeCallback(TransformNode* node);

// ---- name matching ----

// Patterns: '*' any run (also empty), '?' any one character, anything else
// itself (case-sensitive). A failed partial match behind a '*' resumes at the
// failing character, and the characters after a '*' bind to their first
// occurrence: '*b' matches "ab" but not "abb".
class Wildcard {
public:
    explicit Wildcard(const char* pattern = nullptr) : pattern_(pattern) {}
    void SetPattern(const char* pattern) { pattern_ = pattern; }
    bool Match(const char* name) const;

private:
    const char* pattern_;
};

// Every separator ends a piece; a non-empty rest is a last piece.
std::vector<std::string> SplitString(const std::string& text, char separator);

template <class T>
T* TransformNode::FindChild(const char* pattern) {
    Wildcard w(pattern);
    TransformNode* candidate = nullptr;
    for (TransformNode* c = firstChild_; c; c = c->next_) {
        if (w.Match(c->GetName())) candidate = c;
        if (T* t = dynamic_cast<T*>(candidate)) return t;
        candidate = c->FindChild<T>(pattern);
    }
    return dynamic_cast<T*>(candidate);
}

template <class T>
std::vector<T*> TransformNode::FindChildren(const char* pattern, bool recursive) {
    std::vector<T*> out;
    Wildcard w(pattern);
    for (TransformNode* c = firstChild_; c; c = c->next_) {
        T* t = dynamic_cast<T*>(c);
        if (t && w.Match(c->GetName())) out.push_back(t);
        if (recursive) {
            std::vector<T*> sub = c->FindChildren<T>(pattern, true);
            out.insert(out.end(), sub.begin(), sub.end());
        }
    }
    return out;
}

template <class T>
T* TransformNode::GetChild(const std::string& pattern) {
    Wildcard w(pattern.c_str());
    for (TransformNode* c = firstChild_; c; c = c->next_) {
        T* t = dynamic_cast<T*>(c);
        if (t && w.Match(c->GetName())) return t;
    }
    return nullptr;
}

template <class T>
T* TransformNode::FindByPath(const char* path) {
    if (!path) return nullptr;
    std::vector<std::string> pieces = SplitString(path, '/');
    if (pieces.empty()) return nullptr;
    TransformNode* node = this;
    for (const std::string& piece : pieces) {
        node = node->GetChild<T>(piece);
        if (!node) return nullptr;
    }
    return static_cast<T*>(node);
}
