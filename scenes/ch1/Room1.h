// "Room1" (chapter 1): the living room behind the corridor. For now a plain
// scene of the adventure base (its ways come from its panel data).
#pragma once

#include "game/qhAdventure.h"

class qhAdvCh1_Room1 : public qhAdventure {};
