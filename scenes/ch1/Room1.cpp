#include "scenes/ch1/Room1.h"

#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeRoom1() { return new qhAdvCh1_Room1(); }

SceneClassRegistration registration("qhAdvCh1_Room1", &MakeRoom1);

}  // namespace
