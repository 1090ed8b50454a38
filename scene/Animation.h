// Keyframe animations. An Animation is a chain of members; each member drives
// one property of one target node (found by a name pattern below the node that
// plays the chain) from a key curve, at the node's progress t in [0, 1].
// Animations are loaded once and shared: whatever differs per node lives in
// the node's state blocks (Animatable::CreateAnimState), keyed by the member.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AnimCurve.h"
#include "core/FileMap.h"
#include "core/Loader.h"
#include "core/Ref.h"
#include "scene/TransformNode.h"

class Animator;
class ParticleEmitter;

// Four-character ids, first character in the high byte ('POS_' = 0x504F535F).
constexpr uint32_t AnimTypeId(const char (&id)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(id[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(id[3]));
}

namespace animtype {
constexpr uint32_t kPosition = AnimTypeId("POS_");
constexpr uint32_t kModPosition = AnimTypeId("MDPS");
constexpr uint32_t kRotation = AnimTypeId("ROT_");
constexpr uint32_t kScale = AnimTypeId("SCL_");
constexpr uint32_t kColor = AnimTypeId("CLR_");
constexpr uint32_t kAlpha = AnimTypeId("ALPH");
constexpr uint32_t kParticle = AnimTypeId("PART");
constexpr uint32_t kSort = AnimTypeId("SORT");
constexpr uint32_t kEvent = AnimTypeId("EVNT");
constexpr uint32_t kAlphaRef = AnimTypeId("AREF");
constexpr uint32_t kMorph = AnimTypeId("MRPH");
constexpr uint32_t kSpecial = AnimTypeId("SPCL");
constexpr uint32_t kShow = AnimTypeId("SHOW");
constexpr uint32_t kSound = AnimTypeId("SND_");
constexpr uint32_t kEmpty = AnimTypeId("UNKN");
}  // namespace animtype
static_assert(animtype::kPosition == 0x504F535F, "ids are stored with the first character high");

// Node flag: rotation keys are scaled by the node's value / 1000.
constexpr uint32_t A_ROTATION = 0x10000;

// Everything an Animator plays: applied at a progress t, with a loop flag and
// an intrusive reference count.
class IAnimation {
public:
    IAnimation() = default;
    IAnimation(const IAnimation&) = delete;
    IAnimation& operator=(const IAnimation&) = delete;
    virtual ~IAnimation();

    virtual void Apply(float t, TransformNode* node) = 0;

    void SetLoop(bool loop) { loop_ = loop ? 1 : 0; }
    bool IsLoop() const { return loop_ != 0; }
    int32_t AddRef() { return ++refCount_; }
    // At 0 the object is deleted; the new count.
    int32_t Release();
    int32_t GetRefCount() const { return refCount_; }
    // The Animator playing a non-Animation (a Mover); empty once it died.
    void SetOwner(Animator* owner);
    Animator* GetOwner() const { return owner_.Get(); }

protected:
    explicit IAnimation(int32_t references) : refCount_(references) {}

private:
    int32_t loop_ = 0;
    int32_t refCount_ = 0;
    ref<Animator> owner_;
};

// The slots of a chain's targets on one node, indexed by the members' target
// indices; owned by the Animator that bound them.
using AnimationTargets = std::vector<ref<TransformNode>>;

class Animation : public ILoadable, public IAnimation, public IFileMapperObject {
public:
    // Starts with one reference: the hold of the manager's table or the maker.
    Animation();
    // Destroys the rest of the chain too.
    ~Animation() override;

    // ---- loading (the key elements of a definition file) ----
    // Reads one key element.
    void Begin(ILoadable* parent, IElementLoad* element) override;
    // Sorts the keys; a non-null argument also normalises their times.
    void End(ILoadable* finish) override;

    // ---- the member's own operations ----
    virtual uint32_t GetTypeId() const = 0;
    // Sets the member's property on node for progress t.
    virtual void ApplyAt(float t, TransformNode* node) = 0;
    // Creates the member's state block on node.
    virtual void Attach(TransformNode* node);
    // Removes it.
    virtual void Detach(TransformNode* node);
    // The key part of the file-map record.
    virtual void SaveKeys(IFileMapperSaver* saver);
    // False when the record is damaged.
    virtual bool LoadKeys(IFileMapperLoader* loader);

    // The whole chain on node, every member on node itself (no binding).
    void Apply(float t, TransformNode* node) override;

    // ---- file map: one member's record ----
    void Save(IFileMapperSaver* saver) override;
    // Reads this member's record (its next member is not built).
    bool Load(IFileMapperLoader* loader) override;
    // The same, handing out the next member's offset.
    bool LoadMember(IFileMapperLoader* loader, uint32_t& next);

    // ---- chain ----
    Animation* GetNext() const { return next_; }
    // Links member (with any members behind it) directly behind this one.
    void InsertAfter(Animation* member);
    size_t GetChainLength() const;

    // Binds the chain's targets below node and attaches every bound member.
    std::unique_ptr<AnimationTargets> BindTargets(TransformNode* node);
    void ApplyChain(float t, const AnimationTargets& targets);
    void AttachChain(const AnimationTargets& targets);
    void DetachChain(const AnimationTargets& targets);

    // ---- fields ----
    void SetName(const char* name);
    const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
    // Null targets the playing node itself.
    void SetTarget(const char* pattern);
    const char* GetTarget() const { return target_ ? target_->c_str() : nullptr; }
    void SetTargetIndex(int32_t index) { targetIndex_ = index; }
    int32_t GetTargetIndex() const { return targetIndex_; }
    void SetDuration(float seconds) { duration_ = seconds; }
    float GetDuration() const { return duration_; }
    // 0 linear; any other value (1 step, 2 bezier) evaluates as steps.
    void SetInterpolation(int32_t interpolation) { interpolation_ = interpolation; }
    int32_t GetInterpolation() const { return interpolation_; }

private:
    TransformNode* SlotTarget(const AnimationTargets& targets) const;

    std::optional<std::string> name_;
    Animation* next_ = nullptr;
    std::optional<std::string> target_;
    int32_t targetIndex_ = 0;
    float duration_ = 1.0f;
    int32_t interpolation_ = 0;
};

// A member driven by one key curve; a dynamic_cast to math::animCurve<T>
// tells the key type.
template <class T>
class CurveAnimation : public Animation, public math::animCurve<T> {
public:
    void End(ILoadable* finish) override { this->Finish(finish != nullptr); }
    void SaveKeys(IFileMapperSaver* saver) override;
    bool LoadKeys(IFileMapperLoader* loader) override;

protected:
    // Step evaluation for a non-zero interpolation, else linear.
    T Value(float t) const { return GetInterpolation() != 0 ? this->EvaluateStep(t) : this->Evaluate(t); }
};

extern template class CurveAnimation<math::vector2>;
extern template class CurveAnimation<float>;
extern template class CurveAnimation<uint32_t>;
extern template class CurveAnimation<int32_t>;

class AnimPosition : public CurveAnimation<math::vector2> {
public:
    uint32_t GetTypeId() const override { return animtype::kPosition; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

// Places the node in the frame of its Mover's path: x along, y across.
class AnimModulatePosition : public CurveAnimation<math::vector2> {
public:
    uint32_t GetTypeId() const override { return animtype::kModPosition; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

class AnimRotation : public CurveAnimation<float> {
public:
    uint32_t GetTypeId() const override { return animtype::kRotation; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

class AnimScale : public CurveAnimation<math::vector2> {
public:
    uint32_t GetTypeId() const override { return animtype::kScale; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

class AnimColor : public CurveAnimation<uint32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kColor; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
    void SaveKeys(IFileMapperSaver* saver) override;
    bool LoadKeys(IFileMapperLoader* loader) override;
    // 1 RGB only, 2 alpha only, anything else the whole word.
    void SetColorMode(int32_t mode) { colorMode_ = mode; }
    int32_t GetColorMode() const { return colorMode_; }

private:
    int32_t colorMode_ = -1;
};

// Writes the key's alpha with RGB 0 (the whole word): fades use "color" keys
// with the alpha colour mode.
class AnimAlpha : public CurveAnimation<uint32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kAlpha; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

// Records the key value per node; a negative value stops the emitter its
// state holds. Nothing hands an emitter to the state: the key only records.
class AnimParticle : public CurveAnimation<int32_t> {
public:
    struct State {
        ParticleEmitter* emitter;
        int32_t last;
    };
    uint32_t GetTypeId() const override { return animtype::kParticle; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
    void Attach(TransformNode* node) override;
};

class AnimSort : public CurveAnimation<int32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kSort; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
    void Attach(TransformNode* node) override;
};

// Raises signal 9 with the value of every key reached since the last application.
class AnimEvent : public CurveAnimation<int32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kEvent; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
    void Attach(TransformNode* node) override;
    // 0 below t = 0, the key count above 1, else the last key whose time is
    // <= t (0 when none is: the first key counts as reached at once).
    int32_t KeyIndexAt(float t) const;

protected:
    // The keys [first, end) newly reached at t on node; the node's last index
    // is updated. False without a state block or when nothing changed.
    bool Advance(float t, TransformNode* node, int32_t& first, int32_t& end) const;
};

class AnimAlphaRef : public CurveAnimation<int32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kAlphaRef; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

class AnimMorph : public Animation {
public:
    uint32_t GetTypeId() const override { return animtype::kMorph; }
    void End(ILoadable*) override {}
    void ApplyAt(float t, TransformNode* node) override;
    void SaveKeys(IFileMapperSaver* saver) override;
    bool LoadKeys(IFileMapperLoader* loader) override;
    // n empty vertex curves (none for n <= 0).
    void SetVertexCount(int32_t n);
    int32_t GetVertexCount() const { return static_cast<int32_t>(vertices_.size()); }
    // Appended as given: morph keys are neither sorted nor normalised.
    void AddVertexKey(float t, int32_t vertex, const math::vector2& value);
    const math::animCurve<math::vector2>& GetVertexCurve(int32_t i) const { return vertices_[static_cast<size_t>(i)]; }

private:
    std::vector<math::animCurve<math::vector2>> vertices_;
};

class AnimSpecial : public Animation {
public:
    uint32_t GetTypeId() const override { return animtype::kSpecial; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* finish) override;
    void ApplyAt(float t, TransformNode* node) override;
    void SetSpecialType(int32_t type) { specialType_ = type; }
    int32_t GetSpecialType() const { return specialType_; }
    const math::animCurve<float>* GetCurve() const { return curve_.get(); }

private:
    std::unique_ptr<math::animCurve<float>> curve_;
    int32_t specialType_ = -1;
};

class AnimShow : public CurveAnimation<int32_t> {
public:
    uint32_t GetTypeId() const override { return animtype::kShow; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
};

// Plays the sound of every key reached before the end; the sounds it started
// on a node stop when it is detached from that node.
class AnimSound : public AnimEvent {
public:
    uint32_t GetTypeId() const override { return animtype::kSound; }
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void ApplyAt(float t, TransformNode* node) override;
    void Attach(TransformNode* node) override;
    void Detach(TransformNode* node) override;
    void SaveKeys(IFileMapperSaver* saver) override;
    bool LoadKeys(IFileMapperLoader* loader) override;
    // The index of the new entry.
    int32_t AddSound(const char* name, float volume);
    const std::vector<std::string>& GetSoundNames() const { return names_; }
    const std::vector<float>& GetVolumes() const { return volumes_; }

private:
    std::vector<std::string> names_;
    std::vector<float> volumes_;
};

// Nothing at all; the shared empty animation is one.
class AnimEmpty : public Animation {
public:
    uint32_t GetTypeId() const override { return animtype::kEmpty; }
    void End(ILoadable*) override {}
    void ApplyAt(float, TransformNode*) override {}
    void Attach(TransformNode*) override {}
    void Detach(TransformNode*) override {}
};

// The shared empty animation (id -1): a node told to play an unknown name
// waits out the duration.
Animation* GetEmptyAnimation();

// The type table: id, "type" word of the definition files, factory (element
// null when building from the file map).
struct AnimationType {
    uint32_t id;
    const char* word;
    Animation* (*make)(IElementLoad* element);
};
// Exact, case-sensitive; null for an unknown or null word.
const AnimationType* FindAnimationType(const char* word);
// Null for an unknown id and for the empty type.
Animation* CreateAnimation(uint32_t typeId, IElementLoad* element);
