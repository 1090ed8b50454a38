// "VampireGuard" (chapter 6): the vampire that guards the way to the
// temple, drinking from its glass behind a knight's armour, with its
// writing in blood on a closed list. The stone topples the armour and the
// vampire rises and hovers; holy water in its glass (poured in the close-up)
// kills it on the next entry, input held until it dies. Its key opens the
// prison's camera door, after which the writing is translated here and the
// letters (BloodMG) open the way to the entrance hall.
//
// The vampire is played by five panels of its own, one open at a time (the
// animation panel); the end of each one's opening animation comes back
// through the game's "ch6_Vamp_anim" handler.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "scenes/ch6/Chapter6.h"

class PaneObject;

class qhAdvCh6_VampireGuard : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool Update(float dt) override;
    void OnDialogEnd() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The levitation waiting for the drink to end and the rise that leads to
    // the hover are the scene's own work still to come.
    std::string PendingWork() const override;

    // The end of one of the vampire's panel animations.
    void OnPanelAnimComplete(PaneObject* panel);
    // A delayed call: the second burn, as the vampire falls.
    void PlayBurnSound(int32_t);

    bool IsArmourFallen() const { return armourFallen_; }
    bool IsVampireDead() const { return vampireDead_; }
    bool IsDrinking() const { return drinking_; }
    float GetDrinkTimer() const { return drinkTimer_; }
    int32_t GetBloodState() const { return bloodState_; }
    PaneObject* GetAnimationPanel() const { return animPanel_.Get(); }

private:
    void ShowStoryState();
    // The animation panel released and the named one opened in its place.
    PaneObject* OpenAnimationPanel(const char* name);
    bool DescribeArmour(TransformNode* zone);
    bool ToppleArmour(TransformNode* zone);
    bool TakeKey(TransformNode* zone);

    bool armourFallen_ = false;
    bool vampireDead_ = false;
    bool holyWaterOn_ = false;
    bool puzzleDone_ = false;
    bool keyFound_ = false;
    int32_t bloodState_ = 0;
    ref<PaneObject> animPanel_;
    float drinkTimer_ = -2.0f;
    bool drinking_ = false;
    bool levitationRequested_ = false;
};
