// "Office" (chapter 4): the office behind the corridor's locked door. Scrapes
// on the floor in front of a locker tell that it was moved before; oiled
// with the can from the storage room, they let the locker slide aside and
// uncover the way to the wall safe ("Seif"). The painting ("Painting", a
// close-up) tells the safe's bottom number, the bird count drawn here on
// the first visit. Coming back with the safe open ends the chapter: 1.0 s
// after entering, the chapter's movie, and chapter 3's "Koridor1" becomes
// the stored place.
//
// The end is the game manager's delayed call, dropped when the scene dies
// first; the next entry schedules it again.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_Office : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsLockerMoved() const { return lockerMoved_; }
    bool IsOilOn() const { return oilOn_; }
    bool IsMoveNeeded() const { return needMove_; }
    bool IsOilNeeded() const { return needOil_; }
    bool IsSafeVisited() const { return safeVisited_; }
    bool IsSafeOpen() const { return safeOpen_; }

private:
    bool HasHighlight(const TransformNode* node) const;
    bool AskForOil();
    bool MoveLocker();
    bool LookAtScrapes();
    bool OilScrapes(TransformNode* zone);
    // The chapter's end (the argument is unused).
    void EndChapter(int32_t);

    bool lockerMoved_ = false;
    bool oilOn_ = false;
    bool needMove_ = false;
    bool needOil_ = false;
    bool safeVisited_ = false;
    bool safeOpen_ = false;
};
