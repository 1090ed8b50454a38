// "Koridor1" (chapter 3): the mine's first corridor, where the chapter
// begins. The vent grate hangs on the wall (it lies on the floor once the
// vent is opened from the other side), the fan turns until the crowbar jams
// it, a live cable hangs by the wall until the wire cutters cut it for its
// wire, and the worker stands here once he works. Its ways lead to the
// corridor that is searched twice, to the lift and to the worker's
// corridors; that last way leads to "Koridor2" once it has been entered.
//
// The stage is 0 on every entry; the cut cable stays cut ("m_kabel_off").
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Koridor1 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsCableOff() const { return cableOff_; }

private:
    bool CutCable(TransformNode* zone);

    bool grateOff_ = false;
    bool crowbarOn_ = false;
    bool koridor2On_ = false;
    bool cableOff_ = false;
};
