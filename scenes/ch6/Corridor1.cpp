/*
 * Drives a suit of armour through three states: shield on, shield off with the scroll showing, and
 * scroll taken. Two scene flags hold the state; Enter turns them into visible pictures, and each
 * click on the shield zone moves one state on, storing the flag and fading between the same
 * pictures. The torch is separate: its state is read from its node and not from a flag of this
 * scene.
 */
#include "scenes/ch6/Corridor1.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scene/TransformNode.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCorridor1() { return new qhAdvCh6_Corridor1(); }

SceneClassRegistration s_qhAdvCh6_Corridor1("qhAdvCh6_Corridor1", &MakeCorridor1);

constexpr const char* kShield = "zone_shield";
constexpr const char* kTorch = "item_ch6Torch";
constexpr const char* kFlame = "6_torch";
constexpr const char* kKnight = "bg_Opened_Knight";

// The diary: the scroll's legend, learned when it is read.
constexpr int32_t kScrollClue = 2;

}  // namespace

void qhAdvCh6_Corridor1::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    shieldOff_ = GetSceneFlag("m_shield_off") > 0;
    scrollTaken_ = GetSceneFlag("m_scroll_taken") > 0;
    PanelControl* torch = FindNode(kTorch);
    // A torch node that is missing or hidden counts as taken, which also puts the flame out.
    torchTaken_ = !torch || !torch->IsVisible(false);
    // The flame burns while the torch is on the wall.
    if (PanelControl* flame = FindNode(kFlame)) flame->SetVisible(!torchTaken_);
    ch6::ShowNode(this, kKnight, shieldOff_ && !scrollTaken_);
    ch6::ShowNode(this, "bg_Opened_Shield", shieldOff_);
    ch6::ShowNode(this, "bg_Default", !shieldOff_);
    ch6::ShowNode(this, "bg_Clear_Knight", scrollTaken_);
    // The empty armour still answers a click, with the zone's own line.
    if (!scrollTaken_) ch6::Highlight(this, kShield);
}

bool qhAdvCh6_Corridor1::PickUpItem(TransformNode* item) {
    if (ch6::Named(item, kTorch)) {
        // Only the flame is dealt with here; the base still does the picking up.
        torchTaken_ = true;
        if (PanelControl* flame = FindNode(kFlame)) flame->PlayAnimation("fadeout", 0.5f);
    }
    return qhAdvCh6::PickUpItem(item);
}

bool qhAdvCh6_Corridor1::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held && ch6::Named(zone, kShield)) return ClickShield(zone);
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_Corridor1::ClickShield(TransformNode* zone) {
    // The scroll read, nothing is left to do: the armour says its line.
    if (scrollTaken_) return false;
    ch6::Unhighlight(this, zone);
    // The first click takes the shield off and the second reads the scroll, because the flag
    // changed by one click decides the next.
    if (!shieldOff_)
        TakeShieldOff();
    else
        ReadScroll();
    return true;
}

void qhAdvCh6_Corridor1::TakeShieldOff() {
    shieldOff_ = true;
    ch6::SetOwnFlag(this, "m_shield_off", 1);
    ch6::PlayOn(this, "bg_Default", "fadeout", 0.2f);
    for (const char* opened : {kKnight, "bg_Opened_Shield"}) {
        // Enter hid both pictures while the shield was on, so each has to be shown before its fade
        // can be seen.
        ch6::ShowNode(this, opened, true);
        ch6::PlayOn(this, opened, "fadein", 0.2f);
    }
    ch6::Sound("ch1_set_handle");
}

void qhAdvCh6_Corridor1::ReadScroll() {
    scrollTaken_ = true;
    ch6::SetOwnFlag(this, "m_scroll_taken", 1);
    // Global, unlike the flag above, so that other scenes can ask whether the legend was read.
    SetGlobalFlag("ch6_legend_read", 1);
    ch6::PlayOn(this, kKnight, "fadeout", 0.2f);
    ch6::ShowNode(this, "bg_Clear_Knight", true);
    ch6::PlayOn(this, "bg_Clear_Knight", "fadein", 0.2f);
    OpenPanel("Info_Scroll");
    ch6::Clue(kScrollClue);
    ch6::Sound("ch2_jaket");
}
