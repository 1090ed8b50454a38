// "Seif1" (chapter 1): the safe in its niche in the office. With the safe
// open ("ch1_seif_open") every entry ends the chapter: the door fades open
// and a second later the closing movie starts, the player's location
// becoming chapter 5's "Hall". The ending is a delayed call, dropped when
// the scene is gone first; the flag stays, so the next entry ends it.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Seif1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The chapter's end (the argument is the chapter).
    void EndChapter(int32_t chapter);

    bool IsSafeOpen() const { return safeOpen_; }

private:
    bool safeOpen_ = false;
};
