// "StairsDoor" (chapter 1): the front door. The first entry asks for the
// difficulty; every entry draws the safe's two digits anew. The house key
// goes into the lock ("m_key_on"), then the door opens and the entrance hall
// follows a second later. A held item that a click here refuses goes back to
// the bar, as in every scene: the tutorial asks for the key from the bar.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh1_StairsDoor : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // The first application of a chosen difficulty offers "Tutorial1"
    // (not in "Nightmare").
    void ApplyDifficulty() override;
    // Both tell the data-driven tutorial (signal 13 with 1) first.
    bool PickUpItem(TransformNode* item) override;
    bool TakeInHand(TransformNode* node, bool animate) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsKeyOn() const { return keyOn_; }

private:
    bool ClickBell();
    bool ClickWindow();
    bool ClickDoor();
    bool PutKeyIn(TransformNode* zone);
    // The delayed step of the opened door (dropped when the scene is gone first).
    void GoInside(int32_t chapter);
    // The safe's digits: two different ones of 1 to 9.
    static void DrawSafeDigits();

    bool keyOn_ = false;
};
