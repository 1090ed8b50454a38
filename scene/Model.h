// Drawable node built from a model descriptor. Placeholder: only the hit test
// the mouse asks for; models grow here with the scene.
#pragma once

#include "core/Math.h"
#include "scene/TransformNode.h"

class Model : public TransformNode {
public:
    Model() = default;
    explicit Model(const char* name) { SetName(name); }
    virtual bool HitTest(const math::vector2& point) const {
        (void)point;
        return false;
    }
};
