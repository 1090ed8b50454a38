/*
 * Keeps a tree of nodes, each with a local scale, rotation and position, and derives world
 * matrices, visibility and the drawing walk from it. Setters store the local value and mark the
 * subtree dirty; the matrix is rebuilt when it is next asked for or drawn, taking the parent's
 * matrix first. Tree links are raw pointers, and a dying parent deletes its children. Animations
 * and moves go through the AnimationManager, which supplies the Animator that works on the node.
 * Wildcard matching, string splitting and lookups in named point tables serve the searches by
 * name.
 */
#include "scene/TransformNode.h"

#include <cstring>

#include "core/Log.h"
#include "core/Misses.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "gfx/ModelDescriptor.h"
#include "scene/AnimationManager.h"
#include "scene/Mover.h"

namespace {
// Not owned: nothing here counts a reference to it or deletes it. It is null until SetSceneRoot is
// called.
TransformNode* g_sceneRoot = nullptr;
}

// ---- Animatable ----

Animatable::~Animatable() = default;

void Animatable::SetTimeSource(const char* name) { clockId_ = Timer::GetClockId(name); }

void Animatable::AdvanceTime() { time_ = Timer::Instance()->AdvanceClock(clockId_, time_); }

void Animatable::WrapTime() {
    // Without this exit a duration of 0 or less would keep the loop running for ever. With
    // duration 1, a time of 2.5 becomes 0.5, while 2.0 becomes 1.0 and stays there.
    if (!(duration_ > 0.0f)) return;
    while (duration_ < time_) time_ -= duration_;
}

void* Animatable::CreateAnimState(const void* key, size_t size) {
    // Dropping the old block first keeps one block per key; pointers to that old block end here.
    DeleteAnimState(key);
    // The trailing () zeroes the bytes. Each block is its own allocation, so a pointer handed out
    // stays valid when states_ grows.
    states_.push_back({key, std::unique_ptr<unsigned char[]>(new unsigned char[size ? size : 1]())});
    return states_.back().block.get();
}

void* Animatable::GetAnimState(const void* key) const {
    for (const StateBlock& s : states_)
        if (s.key == key) return s.block.get();
    return nullptr;
}

void Animatable::DeleteAnimState(const void* key) {
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        if (it->key == key) {
            // The erase invalidates the iterator, hence the return at once; one entry per key is
            // all there can be.
            states_.erase(it);
            return;
        }
    }
}

// ---- TransformNode: tree and naming ----

TransformNode::~TransformNode() {
    // The manager is not created here. Its Animator's last application reaches
    // only this class's operations: the derived parts are gone already.
    if (AnimationManager::Exists()) AnimationManager::Instance()->RemoveAnimator(this);
    Unlink();
    // Children die with their parent, whatever their reference count.
    while (firstChild_) delete firstChild_;
    // A Mover set aside by a finishing Animator (whose completion callback is
    // releasing this node) is let go here.
    if (Mover* mover = mover_.Get()) static_cast<IAnimation*>(mover)->Release();
}

// Leaves the reference count alone and may be called on a node without a parent. The destructor's
// loop over the children ends because each deleted child passes through here and moves its
// parent's firstChild_ on.
void TransformNode::Unlink() {
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    if (parent_ && parent_->firstChild_ == this) parent_->firstChild_ = next_;
    prev_ = next_ = nullptr;
    parent_ = nullptr;
}

void TransformNode::SetName(const char* name) { name_ = name ? name : ""; }

// For the name "abc", 2 gives "c" and 3 gives null. The pointer looks into name_ and does not
// survive a SetName.
const char* TransformNode::GetNameTail(int32_t i) const {
    if (i < 0 || i >= GetNameLength()) return nullptr;
    return name_.c_str() + i;
}

void TransformNode::AddChild(TransformNode* node) {
    if (!node) return;
    // A node sits in one child list at a time, so it leaves the old one before its links are
    // overwritten.
    node->Unlink();
    // New children go to the front: after adding A then B the list reads B, A. Neither the dirty
    // mark nor a check for loops happens here; SetParent does both.
    node->next_ = firstChild_;
    if (firstChild_) firstChild_->prev_ = node;
    firstChild_ = node;
    node->parent_ = this;
}

TransformNode* TransformNode::GetLastChild() const {
    TransformNode* c = firstChild_;
    while (c && c->next_) c = c->next_;
    return c;
}

bool TransformNode::IsDescendantOf(const TransformNode* node) const {
    for (const TransformNode* p = parent_; p; p = p->parent_) {
        // Compared before the root test, so the scene root itself counts as an ancestor, but
        // nothing above it does.
        if (p == node) return true;
        if (p == g_sceneRoot) return false;
    }
    return false;
}

int32_t TransformNode::Release() {
    if (--refCount_ == 0) {
        delete this;
        // The object is gone here, so the count cannot be read from the member any more.
        return 0;
    }
    return refCount_;
}

void ReleaseNodeCallback(TransformNode* node) {
    if (node) node->Release();
}

void HideNodeCallback(TransformNode* node) {
    if (node) node->SetVisible(false);
}

TransformNode* TransformNode::GetSceneRoot() { return g_sceneRoot; }

void TransformNode::SetSceneRoot(TransformNode* root) { g_sceneRoot = root; }

void TransformNode::SetParent(TransformNode* parent, bool keepWorld) {
    // With no parent and no scene root the target is null: the node then keeps its present place
    // in the tree.
    TransformNode* target = parent ? parent : g_sceneRoot;
    // A node under itself would close a loop every walk of the tree follows
    // for ever (marking, drawing, deleting): the move is refused.
    for (const TransformNode* p = target; p; p = p->parent_) {
        if (p != this) continue;
        LogPrintf("node %s not moved under %s: that is the node itself or lies below it", GetName(),
                  target->GetName());
        return;
    }
    if (keepWorld) {
        // Must be read before the move, as the same local position means another world position
        // under the new parent. Only the position is kept; scale and rotation stay as local
        // values.
        const math::vector2 world = GetWorldPosition();
        if (target) target->AddChild(this);
        SetWorldPosition(world);
    } else {
        if (target) target->AddChild(this);
        MarkDirty();
    }
    // Uses the parent argument and not the target, so a node moved to the scene root by a null
    // parent gets layer 0.
    SetLayer(parent ? parent->GetLayer() : 0, true);
}

void TransformNode::SetLayer(int32_t layer, bool recursive) {
    // The base node stores no layer and only passes the value down to nodes that override this.
    if (!recursive) return;
    for (TransformNode* c = firstChild_; c; c = c->next_) c->SetLayer(layer, true);
}

// ---- transform ----

void TransformNode::SetPosition(const math::vector2& v) {
    position_ = v;
    MarkDirty();
}

void TransformNode::SetScale(const math::vector2& v) {
    scale_ = v;
    MarkDirty();
    // RebuildWorld skips scale and rotation while this bit is off. It stays set even if the scale
    // returns to 1, until ClearScaleRotation.
    flags_ |= FLAG_SCALE_ROTATION;
}

void TransformNode::SetRotation(float radians) {
    rotation_ = radians;
    MarkDirty();
    flags_ |= FLAG_SCALE_ROTATION;
}

void TransformNode::RebuildWorld(bool clearParent) {
    math::matrix3 m(true);
    if (flags_ & FLAG_SCALE_ROTATION) {
        m.Scale(scale_);
        math::matrix3 r(true);
        r.SetRotation(rotation_);
        m *= r;
    }
    // Set after scale and rotation so that they do not act on the node's own position: with scale
    // 2 and position (10, 0), the local point (1, 0) lands on (12, 0).
    m.SetTranslation(position_);
    if (parent_) {
        const math::matrix3& pw = parent_->GetWorldMatrixForChild(clearParent);
        m *= pw;
        // Read after the matrix call above, because rebuilding the parent can set this bit on it
        // from the grandparent.
        if (parent_->flags_ & FLAG_SCALE_ROTATION) flags_ |= FLAG_SCALE_ROTATION;
    }
    world_ = m;
}

// Climbs through dirty ancestors and stops at the first clean one. With clear false their dirty
// bits remain, so each ancestor still gets its own ClearDirty after its Draw.
const math::matrix3& TransformNode::GetWorldMatrixForChild(bool clear) {
    if (!IsDirty()) return world_;
    RebuildWorld(clear);
    if (clear) ClearDirty();
    return world_;
}

const math::matrix3& TransformNode::GetWorldMatrix() {
    if (!IsDirty()) return world_;
    RebuildWorld(true);
    ClearDirty();
    return world_;
}

void TransformNode::UpdateWorld() {
    // The dirty bit stays on here; Render clears it once Draw has succeeded.
    if (IsDirty()) RebuildWorld(false);
    if (flags_ & FLAG_COLOR_INHERIT) UpdateInheritedColor();
}

void TransformNode::SetWorldPosition(const math::vector2& w) {
    if (parent_) {
        // A copy, since Invert works in place and must not touch the parent's own matrix. Under an
        // unscaled, unrotated parent at (100, 50), world (110, 70) becomes local (10, 20).
        math::matrix3 inverse = parent_->GetWorldMatrix();
        inverse.Invert();
        position_ = w.Transform(inverse);
    } else {
        position_ = w;
    }
    MarkDirty();
}

void TransformNode::SetPositionIn(const math::vector2& p, TransformNode* space) {
    math::vector2 world = p;
    // A null space means p is already a world position. Otherwise (5, 0) in a plain space at (20,
    // 0) becomes world (25, 0) before it is turned into the local position.
    if (space) world = p.Transform(space->GetWorldMatrix());
    SetWorldPosition(world);
}

math::vector2 TransformNode::GetPositionIn(TransformNode* space) {
    math::vector2 world = GetWorldPosition();
    if (!space) return world;
    math::matrix3 inverse = space->GetWorldMatrix();
    inverse.Invert();
    return world.Transform(inverse);
}

void TransformNode::MarkDirty() {
    // The subtree of a dirty node is taken to be marked already, so several setter calls in a row
    // cost one walk.
    if (IsDirty()) return;
    for (TransformNode* c = firstChild_; c; c = c->next_) c->MarkDirty();
    flags_ |= FLAG_DIRTY;
}

void TransformNode::ClearDirty() {
    if (!IsDirty()) return;
    // Cleared before the hook runs, so an override of OnTransformChanged can ask for the world
    // matrix without starting another rebuild.
    flags_ &= ~FLAG_DIRTY;
    OnTransformChanged();
}

void TransformNode::ClearScaleRotation() {
    // The stored scale and rotation keep their values, and the node is not marked dirty: the
    // present world matrix stands until the next rebuild.
    flags_ &= ~FLAG_SCALE_ROTATION;
    OnScaleRotationCleared();
}

// ---- flags ----

void TransformNode::SetVisible(bool on) {
    if (on) flags_ |= FLAG_VISIBLE;
    else flags_ &= ~FLAG_VISIBLE;
    GetSignal(SIGNAL_NODE_VISIBILITY)->Emit(this);
}

bool TransformNode::IsVisible(bool withAlpha) const {
    if (!(flags_ & FLAG_VISIBLE)) return false;
    if (!parent_) return true;
    // Ends the climb: under such a parent the node's own flag decides, even if the parent or
    // something above it is hidden, and alpha is not asked.
    if (parent_->flags_ & FLAG_SHOW_CHILDS) return true;
    const bool parentVisible = parent_->IsVisible(false);
    // Alpha is tested for this node alone, as the climb passes false to its ancestors.
    return withAlpha ? parentVisible && HasVisibleAlpha() : parentVisible;
}

void TransformNode::SetShowChilds(bool on) {
    if (on) flags_ |= FLAG_SHOW_CHILDS;
    else flags_ &= ~FLAG_SHOW_CHILDS;
}

void TransformNode::SetColorInherit(bool on, bool recursive) {
    if (on) flags_ |= FLAG_COLOR_INHERIT;
    else flags_ &= ~FLAG_COLOR_INHERIT;
    if (recursive)
        for (TransformNode* c = firstChild_; c; c = c->next_) c->SetColorInherit(on, true);
}

void TransformNode::SetDynamic(bool on, bool recursive) {
    // An unchanged node ends the call, recursion included, so children with another setting keep
    // it.
    if (IsDynamic() == on) return;
    if (on) flags_ |= FLAG_DYNAMIC;
    else flags_ &= ~FLAG_DYNAMIC;
    if (recursive)
        for (TransformNode* c = firstChild_; c; c = c->next_) c->SetDynamic(on, true);
    MarkDirty();
}

// ---- animation ----

bool TransformNode::PrepareAnimation(int32_t id, float duration) {
    AnimationManager* manager = AnimationManager::Instance();
    Animation* animation = manager->GetAnimation(id);
    // Tested before anything is touched, so an unknown id leaves the running Animator and the
    // clock as they are.
    if (!animation) return false;
    if (duration <= 0.0f) duration = animation->GetDuration();
    // Removal may apply the old Animator a last time, so it comes before the new duration and time
    // are set.
    manager->RemoveAnimator(this);
    SetColorInherit(true, true);
    SetDuration(duration);
    SetTime(0.0f);
    return true;
}

bool TransformNode::PrepareAnimationObject(IAnimation* animation, float duration) {
    if (!animation) return false;
    AnimationManager::Instance()->RemoveAnimator(this);
    SetColorInherit(true, true);
    SetDuration(duration);
    SetTime(0.0f);
    return true;
}

Animator* TransformNode::PlayAnimationId(int32_t id, float duration) {
    return PlayAnimationIdNotify(id, duration, Callback());
}

Animator* TransformNode::PlayAnimation(const char* name, float duration) {
    return PlayAnimationNotify(name, duration, Callback());
}

Animator* TransformNode::PlayAnimationIdNotify(int32_t id, float duration, const Callback& done) {
    if (!PrepareAnimation(id, duration)) return nullptr;
    return AnimationManager::Instance()->Animate(id, this, done);
}

Animator* TransformNode::PlayAnimationNotify(const char* name, float duration, const Callback& done) {
    const int32_t id = AnimationManager::Instance()->FindAnimationId(name);
    // The miss is only noted: the negative id goes on to PrepareAnimation, which decides whether
    // something plays.
    if (id < 0 && name) misses::Note("animation", name);
    return PlayAnimationIdNotify(id, duration, done);
}

Animator* TransformNode::PlayAnimationObject(IAnimation* animation, float duration) {
    return PlayAnimationObjectNotify(animation, duration, Callback());
}

Animator* TransformNode::PlayAnimationObjectNotify(IAnimation* animation, float duration, const Callback& done) {
    if (!PrepareAnimationObject(animation, duration)) return nullptr;
    return AnimationManager::Instance()->AnimateObject(animation, this, done);
}

namespace {

// Holds a PlayAnimationObjectThen call for exactly the life of its Animator:
// it watches the Animator and goes with it, whether the animation ended or
// the node died first.
class ThenHolder : public ref<Animator> {
public:
    explicit ThenHolder(std::unique_ptr<TransformNode::ThenCall> call) : call_(std::move(call)) {}

    // The Animator's completion. The call may end the Animator (and this
    // holder with it), so it runs from the stack.
    void Fire(TransformNode* node) {
        // Taking the call out also means that a second Fire finds nothing to run.
        std::unique_ptr<TransformNode::ThenCall> call = std::move(call_);
        if (call) call->Fire(node);
    }

protected:
    void OnTargetDestroyed() override {
        ref<Animator>::OnTargetDestroyed();
        // Has to come last, since no member may be used after it.
        delete this;
    }

private:
    std::unique_ptr<TransformNode::ThenCall> call_;
};

}  // namespace

Animator* TransformNode::PlayAnimationObjectGuarded(IAnimation* animation, float seconds,
                                                    std::unique_ptr<ThenCall> call) {
    if (!PrepareAnimationObject(animation, seconds)) return nullptr;
    auto* holder = new ThenHolder(std::move(call));
    Callback done;
    done.SetMember(&ThenHolder::Fire, holder);
    Animator* animator = AnimationManager::Instance()->AnimateObject(animation, this, done);
    if (!animator) {
        // Not yet attached to an Animator, the holder has nobody else to delete it. After Set
        // below it deletes itself along with the Animator.
        delete holder;
        return nullptr;
    }
    holder->Set(animator);
    return animator;
}

Animator* TransformNode::MoveAtSpeed(const math::vector2& target, float speed) {
    return MoveAtSpeedNotify(target, speed, Callback());
}

Animator* TransformNode::MoveAtSpeedNotify(const math::vector2& target, float speed, const Callback& done) {
    Animator* animator = AnimationManager::Instance()->CreateAnimator(this);
    animator->Assign(done);
    // The -1 marks the time as not given, so StartMover goes by the speed.
    return StartMover(animator, target, speed, -1.0f);
}

Animator* TransformNode::MoveInTime(const math::vector2& target, float time) {
    return MoveInTimeNotify(target, time, Callback());
}

Animator* TransformNode::MoveInTimeNotify(const math::vector2& target, float time, const Callback& done) {
    Animator* animator = AnimationManager::Instance()->CreateAnimator(this);
    animator->Assign(done);
    return StartMover(animator, target, -1.0f, time);
}

Animator* TransformNode::StartMover(Animator* animator, const math::vector2& target, float speed, float time) {
    // The animator is owned by this call from here on, so a refused move deletes it, and its
    // completion with it. If both values are positive, the speed wins.
    if (time <= 0.0f && speed <= 0.0f) {
        delete animator;
        return nullptr;
    }
    if (!animator) return nullptr;
    auto* mover = new Mover(this);
    mover_ = mover;
    if (speed > 0.0f) {
        // A result under 0.001, as for a target very close by, is replaced by a timed move so that
        // the move has a minimum length.
        if (mover->MoveAtSpeed(target, speed) < 0.001f) mover->MoveInTime(target, 0.001f);
    } else {
        mover->MoveInTime(target, time <= 0.001f ? 0.001f : time);
    }
    animator->AddAnimation(mover);
    return animator;
}

float TransformNode::ClampMoveSpeed(const math::vector2& target, float speed, float minTime, float maxTime) const {
    // Measured from the local position, so the target must be in the parent's space. For a
    // distance of 100 at speed 50 the time is 2: a minimum of 4 gives speed 25, a maximum of 1
    // gives 100. The minimum is tested first and wins if the limits contradict each other.
    const float distance = (target - position_).Length();
    const float time = distance / speed;
    if (minTime > 0.0f && minTime > time) return distance / minTime;
    if (maxTime > 0.0f && time > maxTime) return distance / maxTime;
    return speed;
}

ref<Mover> TransformNode::GetMover() const { return mover_; }

void TransformNode::SetMoverOffset(const math::vector2& offset) {
    if (Mover* mover = mover_.Get()) mover->SetPositionInFrame(offset);
}

void TransformNode::SetAnimationsPaused(bool paused) {
    if (Animator* animator = AnimationManager::Instance()->FindAnimator(this)) animator->SetPaused(paused);
    for (TransformNode* c = firstChild_; c; c = c->next_) c->SetAnimationsPaused(paused);
}

// ---- render traversal ----

bool TransformNode::Render(Gfx* renderer) {
    if (IsVisible(false)) {
        // Comes before the children, whose matrices and inherited colours build on this node's.
        UpdateWorld();
        RenderSiblings(renderer);
        RenderChildren(renderer);
        // When Draw returns false the dirty bit stays, and the matrix is rebuilt on the next pass.
        if (Draw(renderer)) ClearDirty();
        return true;
    }
    if (flags_ & FLAG_SHOW_CHILDS) RenderChildren(renderer);
    // A hidden node still passes the walk on; otherwise the rest of the sibling list would vanish
    // with it.
    RenderSiblings(renderer);
    return false;
}

void TransformNode::RenderSiblings(Gfx* renderer) {
    // Recursion, one level per sibling, so the end of the list reaches Draw first. As AddChild
    // inserts at the front, visible siblings are drawn in the order they were added, each after
    // its own children.
    if (next_) next_->Render(renderer);
}

void TransformNode::RenderChildren(Gfx* renderer) {
    if (firstChild_) firstChild_->Render(renderer);
}

// ---- name matching ----

bool Wildcard::Match(const char* name) const {
    const char* p = pattern_;
    const char* s = name;
    if (!p && !s) return true;
    if (!p || !s) return false;
    size_t i = 0, j = 0;
    bool inStar = false;
    long star = -1;
    char c = 0;
    for (;;) {
        if (p[j] == '\0') return s[i] == '\0';
        if (!inStar) {
            c = p[j];
            if (c == '*') {
                // Tested before the end of the name, so "ab*" also matches "ab".
                if (p[j + 1] == '\0') return true;
                star = static_cast<long>(j);
                c = p[j + 1];
                inStar = true;
            }
        }
        if (s[i] == '\0') return false;
        if (c == '?' || c == s[i]) {
            // Behind a star j still points at the star, so a hit steps over both the star and the
            // character after it.
            j += inStar ? 2 : 1;
            inStar = false;
            ++i;
        } else if (inStar) {
            ++i;
        } else if (star < 0) {
            return false;
        } else {
            // Goes back to the latest star but leaves i alone. "*ab" on "aab": the first 'a'
            // matches, 'b' fails on the second 'a', the star takes up again there, and "ab" then
            // matches.
            j = static_cast<size_t>(star);
            inStar = false;
        }
    }
}

std::vector<std::string> SplitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string current;
    for (char ch : text) {
        if (ch == separator) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    // "a//b" gives "a", "" and "b"; "a/" gives just "a", and an empty text gives no pieces.
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

// ---- PositionTable ----

namespace {
// Exact, case-sensitive comparison; the first of several equal names wins.
int32_t FindPoint(const POINT_DESCRIPTOR* table, const char* name) {
    if (!table || !name) return -1;
    const uint32_t n = table->GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        const char* entry = table->NameAt(i);
        if (entry && std::strcmp(entry, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}
}  // namespace

math::vector2 PositionTable::GetPoint(const char* name) const {
    const int32_t i = FindPoint(points_, name);
    // A missing name gives a default vector; Has tells it from a stored point of that value.
    return i < 0 ? math::vector2() : points_->points[static_cast<size_t>(i)];
}

int32_t PositionTable::GetSortOf(const char* name, bool subtractY) const {
    const int32_t i = FindPoint(points_, name);
    if (i < 0) return 0;
    const auto at = static_cast<size_t>(i);
    // The sort list may be shorter than the point list; points beyond its end count as 0.
    int32_t sort = at < points_->sorts.size() ? points_->sorts[at] : 0;
    if (subtractY) {
        // Truncation toward zero; a y outside the int range counts as 0.
        const float y = points_->points[at].y;
        // Sort 100 with y 20.7 gives 80, with y -20.7 it gives 120. The range test keeps the cast
        // defined and also fails for NaN; the unsigned subtraction wraps where a signed one could
        // overflow.
        if (y > -2147483648.0f && y < 2147483648.0f)
            sort = static_cast<int32_t>(static_cast<uint32_t>(sort) - static_cast<uint32_t>(static_cast<int32_t>(y)));
    }
    return sort;
}

bool PositionTable::Has(const char* name) const { return FindPoint(points_, name) >= 0; }

math::vector2 PositionTable::GetPointAt(int32_t i) const {
    if (!points_ || i < 0 || static_cast<uint32_t>(i) >= points_->GetCount()) return math::vector2();
    return points_->points[static_cast<size_t>(i)];
}

int32_t PositionTable::GetIntAt(int32_t i) const {
    // Bounded by the sort list and not by GetCount, so a valid point index without a sort gives 0.
    if (!points_ || i < 0 || static_cast<size_t>(i) >= points_->sorts.size()) return 0;
    return points_->sorts[static_cast<size_t>(i)];
}

int32_t PositionTable::GetCount() const { return points_ ? static_cast<int32_t>(points_->GetCount()) : 0; }
