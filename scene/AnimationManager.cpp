#include "scene/AnimationManager.h"

#include "core/StandIn.h"

void AnimationManager::Update() { StandInRecord("AnimationManager::Update"); }
