// "BloodMG" (chapter 6): the blood writing by the vampire guard, a row of
// letter wheels. Before the writing is translated the wheels do not turn;
// after it each click turns a wheel on by one letter, wrapping round. Every
// wheel at its first letter solves the puzzle: the list fades, the solved
// panel shows and the player goes back to the guard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_BloodMG : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    const std::vector<int32_t>& GetLetters() const { return letters_; }
    bool IsTranslated() const { return translated_; }

private:
    bool AskForTranslation();
    bool RefuseWheel();
    bool TurnWheel(TransformNode* zone);
    // The wheels from the scene's "zone_l*" controls, each at its stored
    // letter (or its marked start letter).
    void InitLetters();
    // Wheel k shows its letter v (the marked one, or the second, when v is
    // below 0; the first when v is past its last).
    void SetLetter(size_t k, int32_t v);
    void CheckSolved();
    void ShowSolvedPanel(int32_t);
    void ReturnToVampireGuard(int32_t);

    std::vector<int32_t> letters_;
    bool translated_ = false;
};
