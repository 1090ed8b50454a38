// Particle manager. Placeholder: the per-frame step.
#pragma once

#include "core/Singleton.h"

class ParticleManager : public Singleton<ParticleManager> {
public:
    virtual ~ParticleManager() = default;
    void Update(float dt);
};
