/*
 * Shows the yard as the chapter's flags describe it. Enter reads them all, while OnResume reads
 * only the tank's again, through the ShowTank that both share. The window's state is kept in a
 * member from entry on, and OnZoneClick goes by that copy.
 */
#include "scenes/ch2/Back.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakeBack() { return new qhAdvCh2_Back(); }

SceneClassRegistration s_qhAdvCh2_Back("qhAdvCh2_Back", &MakeBack);

// A manor search waits: the first until it is done, then the second once
// the portrait's room opened it.
bool ManorSearchOpen() {
    // While the first search is unfinished its own unlock flag alone decides, even if the second
    // is unlocked already. With the first finished and the second unlocked the result is true
    // until the second is finished too.
    if (!ch2::IsSet("ch2_ManorHO1_finished")) return ch2::IsSet("ch2_ManorHO1_unloked");
    return !ch2::IsSet("ch2_ManorHO2_finished") && ch2::IsSet("ch2_ManorHO2_unloked");
}

}  // namespace

void qhAdvCh2_Back::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    windowOpen_ = ch2::IsSet("ch2_wnd_open");
    ShowTank();
    ch2::ShowNode(this, "bg_close_win", !windowOpen_);
    ch2::ShowNode(this, "zone_goto_Portrait", windowOpen_);
    // The painted wall asks for the tank's oil.
    if (ch2::IsSet("ch2_painting_explored")) HighlightMiddle(FindNode("zone_gomini_TankZoom"), true, true, false);
    // The way is either highlighted or hidden, so it never stays visible without a search to play.
    if (ManorSearchOpen())
        HighlightStrong(FindNode("zone_goto_ManorHO"), true, false, true);
    else
        ch2::ShowNode(this, "zone_goto_ManorHO", false);
}

void qhAdvCh2_Back::ShowTank() {
    const bool bowl = ch2::IsSet("ch2_tank_banka_set");
    const bool plugOut = ch2::IsSet("ch2_tank_probka_out");
    // Oil needs both steps: with the bowl set but the plug still in, bowl and plug show and no
    // oil; with the plug out and no bowl, none of the three shows.
    ch2::ShowNode(this, "bg_oil", bowl && plugOut);
    ch2::ShowNode(this, "bg_probka", !plugOut);
    ch2::ShowNode(this, "bg_miska", bowl);
}

void qhAdvCh2_Back::OnResume() {
    qhAdventure::OnResume();
    ShowTank();
}

bool qhAdvCh2_Back::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch2::Named(zone, "zone_gomini_TankZoom")) RemoveHighlight(zone, true);
    if (!held && !windowOpen_ && ch2::Named(zone, "zone_goto_Portrait")) {
        ShowHintText("$ID_CH2_Back_Window", 2, true);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}
