/*
 * Shows the portrait's room with its window open or shut and leads on to three close-ups and out
 * through the window. Enter reads the window's state from global flags; the first empty-handed
 * click on the window opens it, and a later one goes to the base as a way out. The window's
 * highlight follows one rule in HighlightWindow, applied on entry and again on return.
 */
#include "scenes/ch2/Portrait.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakePortrait() { return new qhAdvCh2_Portrait(); }

SceneClassRegistration s_qhAdvCh2_Portrait("qhAdvCh2_Portrait", &MakePortrait);

constexpr const char* kWindow = "zone_goto_Back";
constexpr const char* kShutLight = "2_light_close_level1";
constexpr const char* kOpenLight = "1_light_open_level1";
// Out of sight.
constexpr float kAway = 10000.0f;

bool IsCloseupWay(const TransformNode* zone) {
    return ch2::Named(zone, "zone_gomini_LockZoom") || ch2::Named(zone, "zone_gomini_Inside_zoom1") ||
           ch2::Named(zone, "zone_gomini_Inside_zoom2");
}

}  // namespace

void qhAdvCh2_Portrait::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // ManorHO reads this on entry and starts its second search if its first one is done.
    SetGlobalFlag("ch2_ManorHO2_unloked", 1);
    HighlightMiddle(FindNode("zone_gomini_Inside_zoom1"), true, true, false);
    HighlightMiddle(FindNode("zone_gomini_Inside_zoom2"), true, true, false);
    HighlightObject(FindNode("zone_gomini_LockZoom"), false, true, false);
    windowOpen_ = ch2::IsSet("ch2_wnd_open");
    windowHighlight_ = ch2::IsSet("ch2_highlight_window");
    // A light is switched off by moving it out of sight. With the window open it is the shut light
    // that goes to (10000, 10000); the other one is left where it stands.
    PlaceLight(windowOpen_ ? kShutLight : kOpenLight, kAway, kAway);
    ch2::ShowNode(this, kWindow, windowOpen_);
    ch2::ShowNode(this, "bg_winclose", !windowOpen_);
    ch2::ShowNode(this, "bg_foreground_01", !windowOpen_);
    HighlightWindow();
}

void qhAdvCh2_Portrait::OnResume() {
    qhAdventure::OnResume();
    // Read again because the wall's close-up, Inside_zoom2, can set this flag.
    windowHighlight_ = ch2::IsSet("ch2_highlight_window");
    // Drawn again from the rule, never twice.
    RemoveHighlight(FindNode(kWindow), false);
    HighlightWindow();
}

// Draws the highlight only if it was asked for and the gloves or the full bowl are still missing;
// owning just one of them keeps it.
void qhAdvCh2_Portrait::HighlightWindow() {
    if (!windowHighlight_) return;
    qhInventory* inventory = qhInventory::Instance();
    if (!inventory->FindItemNode("Gloves") || !inventory->FindItemNode("miska_full"))
        HighlightMiddle(FindNode(kWindow), true, true, false);
}

void qhAdvCh2_Portrait::PlaceLight(const char* name, float x, float y) {
    if (PanelControl* light = FindNode(name, GetMainPanel()))
        light->SetPosition(math::vector2(x, y));
    else
        LogPrintf("portrait: no light node %s", name);
}

bool qhAdvCh2_Portrait::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) return qhAdventure::OnZoneClick(zone, held);
    if (ch2::Named(zone, kWindow)) {
        // The opening click is used up here, so the player does not leave through the window with
        // that same click.
        if (!windowOpen_) {
            OpenWindow(zone);
            return true;
        }
        RemoveHighlight(zone, true);
    } else if (ch2::Named(zone, "zone_banka")) {
        ShowHintText("$ID_CH2_Room_Vedro", 3, true);
        return true;
    } else if (IsCloseupWay(zone)) {
        // Only the highlight is handled here; the click still goes on to the base below.
        RemoveHighlight(zone, true);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhAdvCh2_Portrait::OpenWindow(TransformNode* zone) {
    windowOpen_ = true;
    SetGlobalFlag("ch2_wnd_open", 1);
    if (zone) zone->SetVisible(true);
    ch2::PlayOn(this, "bg_winclose", "fadeout", 0.5f);
    ch2::PlayOn(this, "bg_foreground_01", "fadeout", 0.5f);
    PlaceLight(kShutLight, kAway, kAway);
    // The open light may have been moved away by Enter, so it is put back at (0, 0) while the shut
    // one goes.
    PlaceLight(kOpenLight, 0.0f, 0.0f);
    if (windowHighlight_) RemoveHighlight(zone, true);
    PlaySoundEffect("ch1_entrance", -1.0f);
}
