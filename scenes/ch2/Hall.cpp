#include "scenes/ch2/Hall.h"

#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeHall() { return new qhAdvCh2_Hall(); }

SceneClassRegistration s_qhAdvCh2_Hall("qhAdvCh2_Hall", &MakeHall);

constexpr const char* kCupboard = "zone_goto_Cupboard";

}  // namespace

void qhAdvCh2_Hall::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    jacketOff_ = ch2::IsSet("ch2_jaket_off");
    doorsOpen_ = ch2::IsSet("ch2_cpb_door_opened");
    // After a pick-up in the cupboard there is nothing more to go there for.
    const bool cupboardDone = ch2::IsSet("ch2_cupboard_off");
    ch2::ShowNode(this, kCupboard, !cupboardDone);
    ch2::ShowNode(this, "bg_Jacet", !jacketOff_);
    ch2::ShowNode(this, "bg_open_door", doorsOpen_);
    // The painted wall asked for the sponge that the cupboard hides.
    if (ch2::IsSet("ch2_highlight_window") && !cupboardDone) HighlightMiddle(FindNode(kCupboard), true, false, false);
}
