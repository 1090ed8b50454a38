#include "scenes/ch5/Chapter5.h"

#include "game/qhAdventure.h"

namespace ch5 {

void BeginDialogEnd(qhAdventure* scene) {
    if (!scene) return;
    scene->LockInputFor(0.4f);
    // The base's own dialog end, not the scene's override that calls this.
    scene->qhAdventure::OnDialogEnd();
}

}  // namespace ch5
