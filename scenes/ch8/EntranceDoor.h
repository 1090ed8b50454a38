// "EntranceDoor" (chapter 8): the close-up of the entrance door, opened
// from "Entrance" while the key is in its lock. The knife (kept: it is
// needed again at the emblem) pushes the key out of the lock; it falls and
// is heard landing behind the grate half a second later.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_EntranceDoor : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // The key lands behind the grate (a delayed call: dropped when the
    // close-up is closed first).
    void OnKeyDropped(int32_t unused);

    int32_t GetKeyState() const { return keyState_; }

private:
    // The global flag "ch8_key_pulled": -1 the key in the lock.
    int32_t keyState_ = -1;
};
