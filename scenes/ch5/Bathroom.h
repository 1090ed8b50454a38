// "Bathroom" (chapter 5): off the corridor, where the cleaner also keeps
// his things. Clicked, he says what his stage holds: his first talk (when
// the entrance has not had it here), the second, or, with all five weapons
// on the stand, the key talk, whose end gives the office key. Every entry
// with the stand full makes the key talk due again, also after the key.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh5_Bathroom : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnDialogEnd() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    bool TalkToCleaner();
};
