#include "game/qhGameManager.h"

void qhGameManager::Tick(float) {}
