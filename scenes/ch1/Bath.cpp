/*
 * Keeps the bath's nodes in step with stored flags, which Enter copies into waterOff_ and headOff_
 * for the click code. Pulling the plug only leaves a mark and starts the movie; the next Enter
 * finds the mark and runs Drain. The scare is a chain in which each step sets off the next, from
 * StartScare through OnDollShown, StartFlash and OnFlashShown to EndFlash.
 */
#include "scenes/ch1/Bath.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeBath() { return new qhAdvCh1_Bath(); }

SceneClassRegistration s_qhAdvCh1_Bath("qhAdvCh1_Bath", &MakeBath);

qhGameManager* Manager() { return qhGameManager::Instance(); }

// Where a picture goes to be off the screen.
const math::vector2 kOffScreen(1000.0f, 1000.0f);

}  // namespace

void qhAdvCh1_Bath::Enter(std::string scene, int32_t chapter, std::string extra) {
    // Taken before the base Enter and tested after it, so that nothing below touches members or
    // nodes once the handle is no longer valid.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    waterOff_ = GetGlobalFlag("ch1_water_off") > 0;
    headOff_ = GetSceneFlag("m_head_off") > 0;

    ch1::ShowNode(this, "zone_head", waterOff_ && !headOff_);
    // The handle is only hidden here, not shown: with the water off it stays as the base Enter
    // left it.
    if (!waterOff_) ch1::ShowNode(this, "item_ch1_Handle", false);
    ch1::ShowNode(this, "bg_water", !waterOff_);
    ch1::ShowNode(this, "zone_cep", !waterOff_);

    ch1::ShowNode(this, "bg_doll_head", false);
    ch1::ShowNode(this, "bg_doll_bg", false);
    if (PanelControl* head = FindNode("bg_doll_head")) {
        // The head is held still until OnDollShown sets its frames going.
        head->SetFrameAnimationMode(true, false);
        head->SetFrameAnimationsPlaying(false);
    }
    ch1::ShowNode(this, "bg_White_screen", false);

    HighlightObject(FindNode("zone_cep"), false, true, false);
    if (waterOff_) HighlightObject(FindNode("zone_head"), false, true, false);
    else RemoveHighlight(FindNode("item_ch1_Handle"), false);

    PlaceLightning(waterOff_);
    ch1::AddBathroomAmbience(this);

    // Must come last: the water flag is still unset after the movie, so the lines above have laid
    // out a full bath, and Drain needs "bg_water" visible to fade it out.
    if (GetSceneFlag("m_after_movie") > 0) Drain();
}

void qhAdvCh1_Bath::PlaceLightning(bool waterOff) {
    PaneObject* main = GetMainPanel();
    if (!main) return;
    PanelControl* on = FindNode("7_lightningwater_on.png", main);
    PanelControl* off = FindNode("8_lightningwater_off.png", main);
    // With the water on, the "on" picture is not moved, so a call with false does not undo one
    // with true. Within a visit the water only goes from on to off.
    if (waterOff) {
        if (on) on->SetPosition(kOffScreen);
        if (off) off->SetPosition(math::vector2(0.0f, 0.0f));
    } else if (off) {
        off->SetPosition(kOffScreen);
    }
}

void qhAdvCh1_Bath::Drain() {
    // Clearing the mark makes the draining happen once per movie; later entries go by the global
    // flag set below.
    SetSceneFlag("m_after_movie", 0);
    waterOff_ = true;
    ch1::PlayOn(this, "bg_water", "fadeout", 1.0f);
    SetGlobalFlag("ch1_water_off", 1);
    ch1::ShowNode(this, "item_ch1_Handle", true);
    // "zone_head" keeps its visibility: hidden on this entry, it shows no
    // hover yet still takes the click that starts the scare.
    HighlightObject(FindNode("zone_head"), false, true, false);
    HighlightObject(FindNode("item_ch1_Handle"), false, false, false);
    PlaceLightning(true);
    ch1::ShowNode(this, "zone_cep", false);
    PlaySoundEffect("ch1_bath", -1.0f);
    RemoveHighlight(FindNode("zone_cep"), true);
}

bool qhAdvCh1_Bath::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // With an item in hand both zones go to the base class.
    if (!held) {
        if (ch1::Named(zone, "zone_head") && waterOff_ && !headOff_) return StartScare(zone);
        if (ch1::Named(zone, "zone_cep") && !waterOff_) return PullPlug();
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_Bath::StartScare(TransformNode* zone) {
    // Stored at once: however the scare ends, it never comes again.
    headOff_ = true;
    RemoveHighlight(zone, true);
    // The map is named in full because another one may have been selected since Enter.
    SetLevelFlag("m_head_off", 1, GetSceneName().c_str(), GetChapter());
    LockInputFor(2.5f);
    // The block has to outlast the chain: 2.0 to the doll, 1.0 to the flash, 0.2 fading in and
    // 0.34 held make 3.54, and the last fade of 0.2 ends near 3.74, within 4.5. Longer steps need
    // a longer block.
    Manager()->BlockInput(4.5f);
    for (const char* name : {"bg_doll_head", "bg_doll_bg"}) {
        ch1::ShowNode(this, name, true);
        ch1::PlayOn(this, name, "fadein", 0.5f);
    }
    Manager()->CallLater(2.0f, 0, &qhAdvCh1_Bath::OnDollShown, this);
    ResetHover();
    return true;
}

bool qhAdvCh1_Bath::PullPlug() {
    // Stored before the movie starts, as the entry after it relies on this mark; waterOff_ stays
    // false until Drain.
    SetLevelFlag("m_after_movie", 1, GetSceneName().c_str(), GetChapter());
    Manager()->StartMovieThenAdventure("Main_Bath", GetChapter(), GetChapter(), "Bath", false, true);
    return true;
}

void qhAdvCh1_Bath::OnDollShown(int32_t) {
    if (PanelControl* head = FindNode("bg_doll_head")) head->SetFrameAnimationsPlaying(true);
    PlaySoundEffect("Scrip1", -1.0f);
    Manager()->CallLater(1.0f, 0, &qhAdvCh1_Bath::StartFlash, this);
}

void qhAdvCh1_Bath::StartFlash(int32_t) {
    PanelControl* flash = FindNode("bg_White_screen");
    if (!flash) return;
    flash->SetVisible(true);
    PlayAnimationByNameThen(flash, "fadein", 0.2f, &qhAdvCh1_Bath::OnFlashShown, this);
}

void qhAdvCh1_Bath::OnFlashShown(TransformNode*) { Manager()->CallLater(0.34f, 0, &qhAdvCh1_Bath::EndFlash, this); }

// The doll pictures go while the white still covers them, so their vanishing is not seen.
void qhAdvCh1_Bath::EndFlash(int32_t) {
    ch1::PlayOn(this, "bg_White_screen", "fadeout", 0.2f);
    ch1::ShowNode(this, "bg_doll_head", false);
    ch1::ShowNode(this, "bg_doll_bg", false);
    ShowTutorialText("$ID_SCARY_CH1_KUKLA");
}

bool qhAdvCh1_Bath::PickUpItem(TransformNode* item) {
    // Set for any item picked up in this scene, before the base class handles it; the bathroom
    // reads it to stop highlighting the way here.
    SetGlobalFlag("ch1_bath_complete", 1);
    return qhAdventure::PickUpItem(item);
}
