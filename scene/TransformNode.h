// Scene-graph node. Placeholder: a named node that weak references can point
// at; the node tree, transforms and drawing grow here with the scene.
#pragma once

#include <string>

#include "core/Ref.h"

class Animatable : public ref_object {
public:
    ~Animatable() override = default;
};

class TransformNode : public Animatable {
public:
    TransformNode() = default;
    explicit TransformNode(const char* name) { SetName(name); }
    ~TransformNode() override = default;

    void SetName(const char* name) { name_ = name ? name : ""; }
    const char* GetName() const { return name_.c_str(); }

private:
    std::string name_;
};
