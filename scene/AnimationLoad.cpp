/*
 * Turns the spline elements of an animation definition into linked Animation chains and hands them
 * to the AnimationManager. A Spline creates one member through the type table, its Point and
 * Vertex2 children feed keys into that member, and on closing it finishes the member and joins its
 * Splines parent. When the Splines element closes, it numbers the target slots, links the members
 * and registers the head, so children must have ended first. The key helpers below read key times
 * and insert extra keys that bend a segment after a named rotation animation.
 */
#include "scene/AnimationLoad.h"

#include <map>

#include "core/Document.h"
#include "core/LoadData.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "platform/sys/Diag.h"
#include "scene/Animation.h"
#include "scene/AnimationManager.h"

// ---- Splines ----

void SplinesLoad::Begin(ILoadable*, IElementLoad* element) {
    loop_ = element->Attribute("loop").AsBool();
    aniName_ = element->Attribute("aniname").AsStdString();
    if (!aniName_.empty()) platform::DebugOutput((aniName_ + "\n").c_str());
}

// Children are borrowed pointers, so the loaders must live until End. SplineLoad::End adds itself
// only when it holds an animation, which is why End can use GetAnimation() without a null check.
void SplinesLoad::AddChild(ILoadable* child) {
    if (auto* spline = dynamic_cast<SplineLoad*>(child)) children_.push_back(spline);
    else if (auto* nested = dynamic_cast<SplinesLoad*>(child)) nested_.push_back(nested);
}

void SplinesLoad::End(ILoadable* parent) {
    if (auto* outer = dynamic_cast<SplinesLoad*>(parent)) outer->AddChild(this);
    for (SplineLoad* child : children_) child->GetAnimation()->SetLoop(loop_);
    // Members with the same target name share a binding slot, numbered in
    // order of first appearance.
    std::map<std::string, int32_t> indices;
    for (SplineLoad* child : children_) {
        // The size is taken before the insertion, and emplace keeps an existing entry: targets
        // "a", "b", "a" get slots 0, 1, 0. Members without a name share a slot too.
        auto it = indices.emplace(child->GetTargetName(), static_cast<int32_t>(indices.size())).first;
        child->GetAnimation()->SetTargetIndex(it->second);
    }
    if (children_.empty()) return;
    // The chain is linked before it is published to the manager.
    Animation* head = children_.front()->TakeAnimation();
    Animation* tail = head;
    for (size_t i = 1; i < children_.size(); ++i) {
        Animation* member = children_[i]->TakeAnimation();
        // InsertAfter links directly behind the given member, so moving the tail along keeps
        // document order; inserting behind the head each time would reverse the later members.
        tail->InsertAfter(member);
        tail = member;
    }
    AnimationManager::Instance()->RegisterAnimation(head);
}

// ---- Spline ----

SplineLoad::SplineLoad() = default;

SplineLoad::~SplineLoad() {
    // A member that never reached a chain (a "Spline" outside "Splines").
    if (owned_) delete animation_;
}

Animation* SplineLoad::TakeAnimation() {
    // The pointer stays readable, but the destructor no longer deletes the member; the caller now
    // has to see to its lifetime.
    owned_ = false;
    return animation_;
}

void SplineLoad::Begin(ILoadable* parent, IElementLoad* element) {
    auto* splines = dynamic_cast<SplinesLoad*>(parent);
    IDocumentLoad* document = element->GetDocument();
    // A name supplied with the document wins over the parent's aniname here, yet End uses
    // fileName_ only when there is no parent aniname.
    if (auto* data = dynamic_cast<AnimationNameData*>(document ? document->GetData() : nullptr))
        fileName_ = data->GetName();
    else if (splines) fileName_ = splines->GetAniName();
    frameTimed_ = false;
    num_ = element->Attribute("num").AsInt();
    name_ = element->Attribute("name").AsStdString();
    time_ = element->Attribute("time").AsFloat();
    if (time_ == 0.0f) time_ = 1.0f;
    const char* type = element->Attribute("type").AsString();
    const AnimationType* row = FindAnimationType(type);
    if (!row) {
        // With no animation, the points and End skip this spline, and its siblings still form a
        // chain.
        LogPrintf("can't create animation:%s", type ? type : "unknown");
        return;
    }
    animation_ = row->make(element);
    owned_ = true;
}

void SplineLoad::End(ILoadable* parent) {
    if (!animation_) return;
    // Runs after all points have been read. Passing this asks for normalised key times, needed
    // when they are frame numbers instead of progress.
    animation_->End(frameTimed_ ? this : nullptr);
    auto* splines = dynamic_cast<SplinesLoad*>(parent);
    if (splines && !splines->GetAniName().empty()) animation_->SetName(splines->GetAniName().c_str());
    else animation_->SetName(AnimationChainName(fileName_).c_str());
    animation_->SetTarget(name_.empty() ? nullptr : name_.c_str());
    animation_->SetDuration(time_);
    if (splines) splines->AddChild(this);
}

// ---- Point and Vertex2 ----

void PointLoad::Begin(ILoadable* parent, IElementLoad* element) {
    if (auto* spline = dynamic_cast<SplineLoad*>(parent)) {
        if (Animation* animation = spline->GetAnimation()) animation->Begin(spline, element);
    } else if (auto* vertex = dynamic_cast<Vertex2Load*>(parent)) {
        vertex->AddPoint(element);
    }
}

void Vertex2Load::Begin(ILoadable* parent, IElementLoad* element) {
    auto* spline = dynamic_cast<SplineLoad*>(parent);
    morph_ = spline ? dynamic_cast<AnimMorph*>(spline->GetAnimation()) : nullptr;
    vertex_ = element->Attribute("id").AsInt();
}

void Vertex2Load::AddPoint(IElementLoad* element) {
    // The vertex count has to be set before points arrive, since keys for vertices outside it are
    // dropped.
    if (!morph_ || vertex_ < 0 || vertex_ >= morph_->GetVertexCount()) return;
    const float t = element->Attribute("t").AsFloat();
    morph_->AddVertexKey(t, vertex_, element->GetPosition());
}

namespace {
LoaderRegistration<SplinesLoad> s_splinesLoad("Splines");
LoaderRegistration<SplineLoad> s_splineLoad("Spline");
LoaderRegistration<PointLoad> s_pointLoad("Point");
LoaderRegistration<Vertex2Load> s_vertex2Load("Vertex2");
}  // namespace

// ---- keys ----

float ReadKeyTime(ILoadable* parent, IElementLoad* element) {
    const char* frame = element->Attribute("f").AsString();
    if (frame) {
        const int32_t number = StrToInt(frame);
        // A negative frame falls back to "t". A single accepted frame marks the whole spline for
        // normalising, so its keys need to share one unit.
        if (number >= 0) {
            if (auto* spline = dynamic_cast<SplineLoad*>(parent)) spline->SetFrameTimed();
            return static_cast<float>(number);
        }
    }
    return element->Attribute("t").AsFloat();
}

namespace {

// Colours are shaped channel by channel in [0, 1].
struct ColorF {
    float r, g, b, a;

    static ColorF FromARGB(uint32_t c) {
        return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
    }
    static uint32_t Channel(float v) {
        // Written negated so that NaN also becomes 0, as converting NaN to an integer is
        // undefined. The final conversion truncates: 0.5 gives 127.
        if (!(v > 0.0f)) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        return static_cast<uint32_t>(v * 255.0f);
    }
    uint32_t ToARGB() const { return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b); }
    ColorF operator+(const ColorF& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    ColorF operator-(const ColorF& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    ColorF operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
};

// The inner keys of the named shape, or null when it cannot serve.
const std::vector<math::animKey<float>>* ShapeKeys(const char* shape) {
    if (!shape) return nullptr;
    AnimationManager* manager = AnimationManager::Instance();
    const int32_t id = manager->FindAnimationId(shape);
    if (id == -1) return nullptr;
    auto* rotation = dynamic_cast<AnimRotation*>(manager->GetAnimation(id));
    // Three keys are the minimum because Shape skips the first and last. The returned pointer
    // refers to the animation's own keys and holds only while they stay unchanged.
    if (!rotation || rotation->GetKeyCount() < 3) return nullptr;
    return &rotation->GetKeys();
}

template <class T, class Mix>
void Shape(math::animCurve<T>& curve, float t, const char* shape, Mix mix) {
    // The segment starts at the last key already present, so shaping must come before the new key
    // is added, and a first key has nothing to shape.
    if (!curve.HasKeys()) return;
    const std::vector<math::animKey<float>>* keys = ShapeKeys(shape);
    if (!keys) return;
    // A copy, because AddKey may reallocate the vector and leave a reference dangling.
    const math::animKey<T> previous = curve.GetKeys().back();
    const float dt = t - previous.t;
    for (size_t i = 1; i + 1 < keys->size(); ++i) {
        const math::animKey<float>& k = (*keys)[i];
        // From time 0.2, value 10 towards time 0.6, value 20, a shape key of 0.5 at 0.25 adds
        // value 15 at time 0.3.
        curve.AddKey(previous.t + dt * k.t, mix(previous.value, k.value));
    }
}

}  // namespace

void ApplyShape(math::animCurve<math::vector2>& curve, float t, const math::vector2& value, const char* shape) {
    Shape(curve, t, shape, [&value](const math::vector2& from, float s) { return from + (value - from) * s; });
}

void ApplyShape(math::animCurve<float>& curve, float t, float value, const char* shape) {
    Shape(curve, t, shape, [value](float from, float s) { return from + (value - from) * s; });
}

void ApplyShape(math::animCurve<uint32_t>& curve, float t, uint32_t value, const char* shape) {
    // Mixing the packed words directly would carry between channels. Halfway from 0xFF000000 to
    // 0xFFFFFFFF this yields 0xFF7F7F7F.
    Shape(curve, t, shape, [value](uint32_t from, float s) {
        const ColorF a = ColorF::FromARGB(from);
        return (a + (ColorF::FromARGB(value) - a) * s).ToARGB();
    });
}

// ---- files ----

std::string AnimationChainName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot after the folder part, so "anim/door.open.xml" becomes "door".
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

bool LoadSplinesFile(const char* path) {
    if (!path) return false;
    // Lives on the stack for this call only; SplineLoad::Begin picks it up as the document's data
    // to name chains that have no aniname.
    AnimationNameData name(path);
    return LoadDataFile(path, &name);
}
