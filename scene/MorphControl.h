// Morph controls drive morph sprites (cloth and rope). Placeholder: the two
// factories the built-in registrations name.
#pragma once

#include <cstdint>

#include "core/Update.h"

class MorphControl : public IUpdate {
public:
    MorphControl() : IUpdate(false) {}
    bool Update(float) override { return true; }
};

using MorphFactory = MorphControl* (*)(uint32_t data);

MorphControl* CreateClothMC(uint32_t data);
MorphControl* CreateTugMC(uint32_t data);
