// Keyframe animation manager. Placeholder: the per-frame step and the event
// table; animations grow here with the scene.
#pragma once

#include <cstdint>

#include "core/Singleton.h"

struct AnimationEvent {
    const char* name;  // a null name ends the table
    int32_t id;
};

class AnimationManager : public Singleton<AnimationManager> {
public:
    virtual ~AnimationManager() = default;
    void Update();
    void SetEventTable(const AnimationEvent* table) { events_ = table; }
    const AnimationEvent* GetEventTable() const { return events_; }

private:
    const AnimationEvent* events_ = nullptr;
};
