// "Koridor4ho" (chapter 3): a side corridor of the mine, searched twice.
// First a list of twenty, the fuel can among them; the grenade lies behind
// a lattice that the screwdriver lying beside it unscrews, once the
// grenade's entry is on show. The list gives the fuel can "tank". The
// second search, once the crowbar has jammed the fan, is a search for six
// silhouettes, the wire cutters among them, chosen on the first visit and
// kept across visits by the scene base; it gives "Kusachki". Both return to
// "Koridor1".
//
// Stages ("$m_stage"): -1 never entered, 0 the list, 1 the list done, 2 the
// silhouettes, 3 both done. The opened lattice stays open ("m_lattice_off").
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Koridor4 : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsLatticeOff() const { return latticeOff_; }
    bool IsGrenadeUnlocked() const { return grenadeUnlocked_; }

private:
    bool OpenLattice();

    bool latticeOff_ = false;
    bool grenadeUnlocked_ = false;
};
