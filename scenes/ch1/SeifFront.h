// "SeifFront" (chapter 1): the safe's front, a combination lock of two
// dials, each over a ring of the digits 1 to 9. A click on a dial turns it
// 40 degrees further, always the same way; a dial keeps turning until it
// reaches the sum of its clicks, and its target is stored at once
// ("m_angle_0", "m_angle_1"), as is the start a fresh dial draws. Once
// both rest on the digits the torn paper shows ("ch1_Seif_number1",
// "ch1_Seif_number2") the safe opens and the player goes back to "Seif1".
// The lower dial needs the safe's handle ("ch1_Seif") first
// ("ch1_handle_on").
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class qhAdvCh1_SeifFront : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool Update(float dt) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // "dial turning" while a dial has not reached its target.
    std::string PendingWork() const override;

    // The digit a dial shows at its target angle (degrees, a multiple of 40).
    static int32_t Digit(int32_t angle);

    bool IsHandleOn() const { return handleOn_; }
    bool IsTurning(int32_t i) const { return turning_[i]; }
    int32_t GetAngle(int32_t i) const { return angle_[i]; }
    float GetShownAngle(int32_t i) const { return shownAngle_[i]; }
    bool IsOpened() const { return opened_; }

private:
    // One click on dial i (0 the top, 1 the bottom).
    void TurnDial(int32_t i);
    void ShowAngle(int32_t i);
    // Keeps dial i's target angle in the player's file.
    void StoreAngle(int32_t i);
    bool PutHandleOn();

    bool handleOn_ = false;
    bool turning_[2] = {};
    int32_t angle_[2] = {};
    float shownAngle_[2] = {};
    ref<TransformNode> dial_[2];
    ref<TransformNode> numbers_[2];
    int32_t number_[2] = {};
    bool opened_ = false;
};
