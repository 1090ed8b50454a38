// "Corridor" (chapter 5): the bathroom, the storage, the locked office door,
// the weapon stand (its close-up "Boardzoom") and the broken mask (the mask
// painting). The cleaner stands here: his second talk comes once a run when
// he is clicked; with the stand full his third talk ends with the office
// key, which opens the door.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_Corridor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    // The stand's close-up has closed: a weapon hung there shows, and a full
    // stand brings the cleaner's key talk.
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDoorOpened() const { return doorOpened_; }
    bool IsMaskPainted() const { return maskPainted_; }
    bool IsStandComplete() const { return standComplete_; }

private:
    // The weapons on the stand (one newly there fades in) and the way to the
    // stand while it is not full.
    void RefreshStand();
    // With the stand full and the key not yet given: the key talk.
    void StartKeyDialogWhenDue();
    void ShowStorageWay();
    bool KnockOnOfficeDoor(TransformNode* zone);
    bool OpenOfficeDoor(TransformNode* zone);
    bool TalkToCleaner();

    bool doorOpened_ = false;
    bool maskPainted_ = false;
    bool standComplete_ = false;
};
