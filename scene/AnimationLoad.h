// Loaders of animation definition files: a "Splines" root defines one chain,
// each "Spline" one member, each "Point" one key ("Vertex2" groups the keys of
// one morph vertex). When a file has been walked its chain is registered with
// the AnimationManager under the file's name (or the "aniname").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/AnimCurve.h"
#include "core/Loader.h"

class Animation;
class AnimMorph;
class SplineLoad;

class SplinesLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* parent) override;
    void AddChild(ILoadable* child) override;

    const std::string& GetAniName() const { return aniName_; }
    bool IsLoop() const { return loop_; }

private:
    std::vector<SplineLoad*> children_;
    std::vector<SplinesLoad*> nested_;
    std::string aniName_;
    bool loop_ = false;
};

class SplineLoad : public ILoadable {
public:
    SplineLoad();
    ~SplineLoad() override;
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* parent) override;

    // The member being read; null when its "type" was unknown.
    Animation* GetAnimation() const { return animation_; }
    // Hands the member over to its chain (the loader no longer frees it).
    Animation* TakeAnimation();
    void SetFrameTimed() { frameTimed_ = true; }
    bool IsFrameTimed() const { return frameTimed_; }
    const std::string& GetTargetName() const { return name_; }

private:
    int num_ = 0;
    std::string name_;
    float time_ = 1.0f;
    Animation* animation_ = nullptr;
    bool owned_ = false;
    bool frameTimed_ = false;
    std::string fileName_;
};

class PointLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

class Vertex2Load : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddPoint(IElementLoad* element);

private:
    AnimMorph* morph_ = nullptr;
    int vertex_ = 0;
};

// The time of a key element: the frame number "f" when it is present and not
// negative (the parent "Spline" is then frame-timed), else "t".
float ReadKeyTime(ILoadable* parent, IElementLoad* element);

// Inserts the inner keys of a rotation animation used as an easing shape
// between the curve's last key and the key (t, value) about to be added.
void ApplyShape(math::animCurve<math::vector2>& curve, float t, const math::vector2& value, const char* shape);
void ApplyShape(math::animCurve<float>& curve, float t, float value, const char* shape);
void ApplyShape(math::animCurve<uint32_t>& curve, float t, uint32_t value, const char* shape);

// A chain's name from its file's path: the text after the last '\' or '/',
// cut at its first '.'.
std::string AnimationChainName(const std::string& path);

// Walks a splines file (XML, or binary for ".xmlb") with the file name
// attached, registering its chain; false when it could not be read.
bool LoadSplinesFile(const char* path);
