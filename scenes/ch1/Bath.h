// "Bath" (chapter 1): the bath full of water, a doll in it. The plug chain
// ("zone_cep") drains it, which happens only through the movie "Main_Bath":
// the scene notes the movie ("m_after_movie") and the entry after it lets
// the water out, uncovering the office door's handle. On the drained bath
// the doll's head ("zone_head") gives a scare, once ("m_head_off"): the
// head turns, a white flash, a line of text. The scare's later steps are
// the game manager's delayed calls, dropped when the scene is gone first.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_Bath : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    bool PickUpItem(TransformNode* item) override;

    bool IsWaterOff() const { return waterOff_; }
    bool IsHeadOff() const { return headOff_; }

private:
    // The scare's steps after the click, in order (the argument is unused).
    void OnDollShown(int32_t);
    void StartFlash(int32_t);
    void OnFlashShown(TransformNode* flash);
    void EndFlash(int32_t);
    // The bath just drained: the entry after the movie.
    void Drain();
    bool StartScare(TransformNode* zone);
    bool PullPlug();
    // Only the lightning picture that matches the water stays on screen;
    // the other goes off it.
    void PlaceLightning(bool waterOff);

    bool waterOff_ = false;
    bool headOff_ = false;
};
