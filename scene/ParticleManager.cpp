#include "scene/ParticleManager.h"

#include "core/StandIn.h"

void ParticleManager::Update(float) { StandInRecord("ParticleManager::Update"); }
