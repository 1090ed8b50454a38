// "Lockers" (chapter 3): the locker room behind the tools room's door, with
// the ways to the storage room and back to the tools room, and a locker's
// code lock, looked at close up ("LockersZoom"). Once "Koridor2"'s dialog
// unlocked the lock it shines until clicked; when the close-up closes with
// the lock open, the locker's door fades in and the locker gives
// "Photocamera" at the end of the fade, once ("ch3_camera_finded").
//
// The storage way shines while a storage search waits: the first until it is
// done; after it, the way is hidden until "Koridor2" has been entered, then
// shines until the second search is done, and is hidden for good.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Lockers : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The close-up has closed. The base's resume does not run.
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsCodeSolved() const { return codeSolved_; }
    bool IsCameraFound() const { return cameraFound_; }
    bool IsCodeUnlocked() const { return codeUnlocked_; }

private:
    void OnDoorOpened(TransformNode*);

    bool codeSolved_ = false;
    bool cameraFound_ = false;
    bool codeUnlocked_ = false;
};
