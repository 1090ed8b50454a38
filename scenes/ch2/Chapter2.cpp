/*
 * Looks the flashlight up in the inventory afresh on each call and darkens a scene to match; a
 * null scene is ignored.
 */
#include "scenes/ch2/Chapter2.h"

#include "game/qhAdventure.h"
#include "game/qhInventory.h"

namespace ch2 {

bool HasFlashlight() { return qhInventory::Instance()->FindItemNode("fonarik") != nullptr; }

void Darken(qhAdventure* scene) {
    if (scene) scene->SetDarkness(true, HasFlashlight());
}

}  // namespace ch2
