#include "scene/MorphControl.h"

MorphControl* CreateClothMC(uint32_t) { return new MorphControl(); }
MorphControl* CreateTugMC(uint32_t) { return new MorphControl(); }
