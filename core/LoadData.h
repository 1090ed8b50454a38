// Context objects a caller attaches to a definition document
// (IDocumentLoad::SetData) for its loaders to read.
#pragma once

#include <string>

#include "core/Loader.h"

// The file name of an animation file being walked: its chains are registered
// under a name derived from it.
class AnimationNameData : public IData {
public:
    explicit AnimationNameData(const char* name) : name_(name ? name : "") {}
    const char* GetName() const { return name_.c_str(); }

private:
    std::string name_;
};
