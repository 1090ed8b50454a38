// "Entrance" (chapter 8): the entrance hall, where the bonus chapter
// begins. The door is locked with its key in the lock on the far side: the
// close-up ("EntranceDoor") pushes it out, it falls behind the ventilation
// grate, the rake pulls it out and it opens the door, behind which lies the
// secret room. Every entry opens the first canteen search.
//
// Stages ("$m_stage"): -1 never entered, 0 entered (the chapter's music
// started). The key's place is the global flag "ch8_key_pulled": -1 in the
// lock, 0 behind the grate, 1 pulled out. Once the key has left the lock,
// the close-up's zone is renamed "zone_Lock" on every refresh: from then on
// it is the lock, and the close-up cannot be opened again.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Entrance : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDoorOpened() const { return doorOpened_; }
    int32_t GetKeyState() const { return keyState_; }

private:
    void Refresh();
    bool OnBareClick(TransformNode* zone);
    bool OnItemClick(TransformNode* zone, TransformNode* held);

    bool doorOpened_ = false;
    int32_t keyState_ = -1;
    // The close-up's zone under whichever name it has now.
    ref<PanelControl> doorZone_;
};
