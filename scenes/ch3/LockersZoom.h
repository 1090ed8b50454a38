// "LockersZoom" (chapter 3): a locker's four-ring code lock close up, opened
// inside the close-ups' frame "Minigame" from "Lockers". Each ring shows a
// digit and turns one on per click (9 to 0); the rings refuse to turn until
// "Koridor2"'s dialog unlocked the lock ("ch3_unlock_code"). The number the
// rings show is checked after every turn: at "ch3_code" the cover fades out
// and the frame closes, "Lockers" resumes with the lock open
// ("ch3_code_solved").
//
// A fresh lock shows four random digits; the digits are stored as they stand
// ("vint1".."vint4", the close-up's own flags) when the close-up closes, and
// shown again on the next look.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class qhAdvCh3_LockersZoom : public qhAdventure {
public:
    static constexpr int32_t kRings = 4;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnPaneDestroy() override;

    // The digit ring i (1..kRings) shows; -1 for no such ring.
    int32_t GetDigit(int32_t ring) const;
    // The code the lock opens on ("ch3_code" as entered).
    int32_t GetCode() const { return code_; }
    bool IsCodeUnlocked() const { return codeUnlocked_; }

private:
    bool TurnRing(int32_t ring);
    void ShowDigit(int32_t ring);
    void OnLockOpened(TransformNode*);

    std::array<int32_t, kRings> digit_{};
    std::array<ref<PanelControl>, kRings> digits_;
    std::array<ref<PanelControl>, kRings> rings_;
    int32_t code_ = -1;
    bool codeUnlocked_ = false;
};
