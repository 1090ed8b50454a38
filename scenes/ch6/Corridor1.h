// "Corridor1" (chapter 6): the prison's first corridor, with a knight's
// shield on the wall and the torch. The shield comes down first; behind it
// the scroll is read ("ch6_legend_read"), which the left tube's chests
// need. Scene flags "m_shield_off" and "m_scroll_taken".
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Corridor1 : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool PickUpItem(TransformNode* item) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsShieldOff() const { return shieldOff_; }
    bool IsScrollTaken() const { return scrollTaken_; }
    bool IsTorchTaken() const { return torchTaken_; }

private:
    bool ClickShield(TransformNode* zone);
    void TakeShieldOff();
    void ReadScroll();

    bool shieldOff_ = false;
    bool scrollTaken_ = false;
    bool torchTaken_ = false;
};
