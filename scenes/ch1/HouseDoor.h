// "HouseDoor" (chapter 1): the close-up of the office door, its lock and the
// place of its missing handle. Entering learns the diary's two clues of the
// door (its key and its handle). The office key goes into the lock
// ("m_key_on"), the bath's handle onto the door ("m_handle_on"); each is
// asked for while missing. A click on the handle turns it (its frame
// animation "bg_handle", on every click): with the key in, the office
// opens at the end of the turn ("ch1_office_opened") and the living room
// follows; without it the handle springs back.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_HouseDoor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The end of the handle's turn (node: "bg_handle").
    void OnHandleTurned(TransformNode* node);

    bool IsKeyOn() const { return keyOn_; }
    bool IsHandleOn() const { return handleOn_; }

private:
    bool ClickLock();
    bool ClickHandle();
    // Both use the held item up, then ask the base (which has nothing to do there).
    bool PutKeyIn(TransformNode* zone);
    bool PutHandleOn(TransformNode* zone);
    // The handle's frame animation from its start, forwards or back; the
    // end calls OnHandleTurned when asked.
    void TurnHandle(bool reverse, bool notify);

    bool keyOn_ = false;
    bool handleOn_ = false;
};
