// "CarHO" (chapter 2): the old car at the gate, searched once for the
// flashlight. The revolver lies open with its bullet beside it: loaded, it
// counts as found. Five tools lie in the locked dashboard tray, hidden until
// the tray is opened, which one of them on the list allows.
//
// The loaded revolver and the open tray stay across visits ("m_gun_loaded",
// "m_verh_opened"); whether an entry on show asks for them does not, and is
// set again as the entries come on show.
//
// Stages ("$m_stage"): -1 never entered, 0 searching, 1 done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh3_CarHO : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;
    void OnEntryObjectActivated(TransformNode* object) override;

    bool IsTrayOpen() const { return trayOpen_; }
    bool IsGunLoaded() const { return gunLoaded_; }

private:
    bool OpenTray();
    bool LoadGun(TransformNode* zone);

    bool trayOpen_ = false;
    bool gunLoaded_ = false;
    bool trayActive_ = false;
    bool gunActive_ = false;
};
