/*
 * Runs the fuse box through steps kept in global flags: the crowbar takes the lock off, a click
 * opens the door, and then two switches turn the yard's and the basement's lights. Enter reads the
 * flags into members and sets the pictures at once, while OnZoneClick changes a member, animates
 * the pictures and stores the flag. Turning the basement light off also darkens the box and sends
 * the player back to the corridor.
 */
#include "scenes/ch2/EBox.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeEBox() { return new qhAdvCh2_EBox(); }

SceneClassRegistration s_qhAdvCh2_EBox("qhAdvCh2_EBox", &MakeEBox);

// The diary: the light to switch once the cable is taped.
constexpr int32_t kLightClue = 6;

// The two colours differ in the top byte alone, FF against 00, so a picture set to either keeps
// its tint and changes only in opacity.
constexpr uint32_t kShown = 0xFFFFFFFFu;
constexpr uint32_t kClear = 0x00FFFFFFu;

// Matches any part of the name, so a zone called "zone_door2" would count as "zone_door"; a null
// node never matches.
bool NameContains(const TransformNode* node, const char* part) {
    return node && std::strstr(node->GetName(), part) != nullptr;
}

// Both lights are on until a switch turns them; the scenes above and below
// set them so on the way in, and so does the box.
bool LightOn(const char* flag) {
    // A flag never stored reads -1 and is written as 1, so other scenes find the light on too; a
    // stored 0 is left alone.
    if (GetGlobalFlag(flag) == -1) SetGlobalFlag(flag, 1);
    return ch2::IsSet(flag);
}

}  // namespace

void qhAdvCh2_EBox::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    basementLight_ = LightOn("ch2_Basement_Light_on");
    yardLight_ = LightOn("ch2_Side_Light_on");
    lockOff_ = ch2::IsSet("ch2_EBox_lock_off");
    opened_ = ch2::IsSet("ch2_EBox_opened");
    ch2::ShowNode(this, "bg_Background_01", !basementLight_);
    ch2::ShowNode(this, "bg_lock", !lockOff_);
    ch2::ShowNode(this, "bg_close", !opened_);
    // The switches are reached only through the open door.
    ch2::ShowNode(this, "zone_left", opened_);
    ch2::ShowNode(this, "zone_right", opened_);
    // Both switches as their lights stand.
    ShowSwitch(true, yardLight_, false);
    ShowSwitch(false, basementLight_, false);
    if (!basementLight_) ch2::Darken(this);
}

void qhAdvCh2_EBox::OnDoorFaded(TransformNode*) {
    ch2::ShowNode(this, "zone_left", true);
    ch2::ShowNode(this, "zone_right", true);
}

// Builds the picture names from the side: for the left switch turned on, "bg_switch_off_left" goes
// clear while "bg_switch_on_left" and "bg_ind_on_left" show. Without animate the colours are set
// at once, as on entry; with it they fade over half a second. A missing picture is skipped.
void qhAdvCh2_EBox::ShowSwitch(bool left, bool on, bool animate) {
    const char* side = left ? "left" : "right";
    PanelControl* off = FindNode((std::string("bg_switch_off_") + side).c_str());
    PanelControl* onPicture = FindNode((std::string("bg_switch_on_") + side).c_str());
    PanelControl* indicator = FindNode((std::string("bg_ind_on_") + side).c_str());
    if (!animate) {
        if (off) off->SetColor(on ? kClear : kShown, 3);
        for (PanelControl* lit : {onPicture, indicator})
            if (lit) lit->SetColor(on ? kShown : kClear, 3);
        return;
    }
    if (off) off->PlayAnimation(on ? "fadeout" : "fadein", 0.5f);
    for (PanelControl* lit : {onPicture, indicator})
        if (lit) lit->PlayAnimation(on ? "fadein" : "fadeout", 0.5f);
}

bool qhAdvCh2_EBox::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        if (ch2::Named(held, "lom") && !lockOff_ && NameContains(zone, "zone_lock")) {
            ch2::PlayOn(this, "bg_lock", "fadeout", 0.5f);
            lockOff_ = true;
            SetGlobalFlag("ch2_EBox_lock_off", 1);
            ReleaseHeldItem(true);
            PlaySoundEffect("ch2_lom_lock", -1.0f);
            return true;
        }
        return qhAdventure::OnZoneClick(zone, held);
    }
    if (NameContains(zone, "zone_lock") && !lockOff_) {
        ShowHintText("$ID_CH2_EBox_Lock", 2, true);
        return true;
    }
    if (NameContains(zone, "zone_door") && lockOff_ && !opened_) {
        // Set at the click and not at the end of the fade, so a second click on the door cannot
        // start the opening again.
        opened_ = true;
        // The switches are reached once the door has faded from over them:
        // while it fades, a press on a switch lands on the door a player sees.
        PanelControl* door = FindNode("bg_close");
        Callback faded;
        faded.SetMember(&qhAdvCh2_EBox::OnDoorFaded, this);
        // With no door picture, or a fade that does not start, no notice would come and the
        // switches would stay out of reach, so the handler is called directly.
        if (!door || !door->PlayAnimationNotify("fadeout", 0.5f, faded)) OnDoorFaded(door);
        SetGlobalFlag("ch2_EBox_opened", 1);
        PlaySoundEffect("ch2_door4", -1.0f);
        return true;
    }
    if (NameContains(zone, "zone_left") && opened_) {
        yardLight_ = !yardLight_;
        ShowSwitch(true, yardLight_, true);
        SetGlobalFlag("ch2_Side_Light_on", yardLight_ ? 1 : 0);
        PlaySoundEffect("ch2_rubilnik", -1.0f);
        return true;
    }
    if (NameContains(zone, "zone_right") && opened_) {
        basementLight_ = !basementLight_;
        ShowSwitch(false, basementLight_, true);
        SetGlobalFlag("ch2_Basement_Light_on", basementLight_ ? 1 : 0);
        // Shown for both directions, as the dark picture has to be visible for either fade to be
        // seen.
        ch2::ShowNode(this, "bg_Background_01", true);
        ch2::PlayOn(this, "bg_Background_01", basementLight_ ? "fadeout" : "fadein", 0.2f);
        // Darken can only put the darkness on; this call must also lift it when the light returns.
        SetDarkness(!basementLight_, ch2::HasFlashlight());
        PlaySoundEffect("ch2_rubilnik", -1.0f);
        SetGlobalFlag("ch2_BaseWorkshop_HO1_highlight", 1);
        if (!basementLight_) {
            // Back to the corridor once the half second is over.
            SetReturnScene("Corridor1");
            qhGameManager::Instance()->BlockInput(0.5f);
        }
        // Taping the cable opens this clue, so the switch settles it only once that is done.
        if (ch2::IsSet("ch2_wire_on")) ch2::ClueDone(kLightClue);
        return true;
    }
    return qhAdventure::OnZoneClick(zone, nullptr);
}
