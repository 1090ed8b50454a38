// "Storage" (chapter 3): the storage room behind the lockers, searched twice.
// The first search lists twenty things with the elephant buried in a hole and
// the wire mesh among them, and gives "Toolbox": the shovel digs the elephant
// out, the pliers cut the mesh (which then counts as found at once). The
// screwdriver lies about the room from the start, but only the second search,
// started on the first entry after the first, asks for it; it gives
// "Screw-driver". Both return to "Lockers".
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search done,
// 2 second search, 3 second search done. The dug hole ("m_lopata_off") and the
// cut mesh ("m_ticks_off") stay so across visits.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_Storage : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The second search: the screwdriver's text with the count left in
    // brackets, or nothing once none are left. Else the base.
    void ShowListEntry(int32_t index) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsShovelUsed() const { return shovelUsed_; }
    bool IsPliersUsed() const { return pliersUsed_; }
    bool IsElephantUnlocked() const { return elephantUnlocked_; }
    bool IsMeshUnlocked() const { return meshUnlocked_; }

private:
    bool DigHole();
    bool CutMesh();

    bool elephantUnlocked_ = false;
    bool shovelUsed_ = false;
    bool meshUnlocked_ = false;
    bool pliersUsed_ = false;
};
