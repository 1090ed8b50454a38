// "Seif" (chapter 4): the wall safe behind the office's locker, a lock of
// two dials over rings of the digits 1 to 9. A click turns a dial 40
// degrees further, always the same way; the dial keeps turning until it
// reaches the sum of its clicks, and that angle is stored at once
// ("m_angle_0", "m_angle_1"). Once both rest, the top on 2 and the bottom
// on the painting's bird count ("ch4_birds"), the safe opens, the chapter's
// task is done and the player goes back to the office.
//
// The bottom dial's handle is there on every entry; putting a handle
// ("ch1_Seif") on it is still answered, should it ever be missing.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class qhAdvCh4_Seif : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool Update(float dt) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // "dial turning" while a dial has not reached its angle.
    std::string PendingWork() const override;

    // The digit under a dial's mark at an angle (degrees, a multiple of 40):
    // 0 shows 8, 40 shows 9, 80 shows 1, and so on round.
    static int32_t Position(int32_t angle);

    static constexpr int32_t kDials = 2;
    // Dial 0 is the top one, 1 the bottom one.
    int32_t GetAngle(int32_t i) const { return angle_[i]; }
    // The digit the dial shows once it rests (where its clicks take it).
    int32_t GetShownPosition(int32_t i) const { return Position(angle_[i]); }
    int32_t GetTarget(int32_t i) const { return target_[i]; }
    float GetRotation(int32_t i) const { return rotation_[i]; }
    bool IsTurning(int32_t i) const { return turning_[i]; }
    bool IsHandleOn() const { return handle_; }
    bool IsSolved() const { return solved_; }

private:
    void TurnDial(int32_t i);
    void ShowRotation(int32_t i);
    bool PutHandleOn();

    bool handle_ = false;
    bool turning_[kDials] = {};
    int32_t angle_[kDials] = {};
    float rotation_[kDials] = {};
    ref<TransformNode> dial_[kDials];
    ref<TransformNode> numbers_[kDials];
    int32_t target_[kDials] = {};
    bool solved_ = false;
};
