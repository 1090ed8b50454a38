/*
 * Takes a glass from the stack, through the taps and back to the player, with glass_ as the
 * central state. Clicks start each step; the pour alone is spread over time, as Pour schedules
 * StartBubbles and OnPoured through the game manager and passes the chosen tap on in pending_.
 * glass_ and its scene flag stay at empty until OnPoured writes the result. TakeGlass then hands
 * out the item that matches glass_ and clears the place for another round.
 */
#include "scenes/ch3/Cooler.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch3/Chapter3.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeCooler() { return new qhAdvCh3_Cooler(); }

SceneClassRegistration s_qhAdvCh3_Cooler("qhAdvCh3_Cooler", &MakeCooler);

constexpr int32_t kNoGlass = -1;
// These values serve both as the tap chosen and as the glass's content, so a comparison with kHot
// or above means that there is water in it.
constexpr int32_t kHot = 1;
constexpr int32_t kCold = 2;
// The hover pointer over the glass's place while a glass stands there.
constexpr int32_t kGlassCursor = 3;
// The pour fills the glass at 3.5 s; the scene takes no click until just
// after, so the glass is never taken half full.
constexpr float kPourSeconds = 3.5f;
constexpr float kPourLock = 3.6f;

constexpr char kPlace[] = "zone_stakan";
constexpr char kStack[] = "zone_stakans";
constexpr char kHotTap[] = "zone_hot";
constexpr char kColdTap[] = "zone_cold";
constexpr char kGlass[] = "bg_Plastic_glass";

// The glass as it comes off the cooler, by what it holds (0 empty, 1 hot, 2 cold).
const char* GlassItem(int32_t glass) {
    if (glass == kHot) return "Plastic_glass_hot";
    if (glass == kCold) return "Plastic_glass_cold";
    return "Plastic_glass";
}

}  // namespace

void qhAdvCh3_Cooler::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // Raw: an absent flag reads -1, no glass.
    glass_ = GetSceneFlag("m_stakan_on");
    taken_ = GetSceneFlag("m_stakan_taken") > 0;
    // A glass value of 2 shows water without steam, 1 shows both, and 0 or -1 shows neither.
    ch3::ShowNode(this, "bg_whater", glass_ >= kHot);
    ch3::ShowNode(this, "bg_par", glass_ == kHot);
    ch3::ShowNode(this, kGlass, glass_ >= 0);
    if (PanelControl* place = FindNode(kPlace)) place->SetValue(glass_ >= 0 ? kGlassCursor : 0);
    ch3::ShowNode(this, kStack, !taken_);
    ch3::ShowNode(this, "bg_stakan_taken", !taken_);
    ch3::ShowNode(this, "bg_red_active", false);
    ch3::ShowNode(this, "bg_blue_active", false);
    SetStage(0);
}

bool qhAdvCh3_Cooler::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        if (ch3::Named(zone, kPlace) && ch3::Named(held, "Plastic_glass") && glass_ < 0) return PutGlass(zone);
        // Held to a tap, the empty glass goes where the taps pour.
        const bool atTap = ch3::Named(zone, kHotTap) || ch3::Named(zone, kColdTap);
        // The place zone is passed on, not the tap, because PutGlass sets the glass pointer on the
        // zone it is given. If the place cannot be found, the press goes to the base class.
        if (atTap && ch3::Named(held, "Plastic_glass") && glass_ < 0)
            if (PanelControl* place = FindNode(kPlace)) return PutGlass(place);
        return qhAdventure::OnZoneClick(zone, held);
    }
    const bool tap = ch3::Named(zone, kHotTap) || ch3::Named(zone, kColdTap);
    // This comes before the pour test, so a tap without a glass only explains itself.
    if (tap && glass_ < 0) {
        ShowTutorialText("$ID_CH3_COOLER_KRAN");
        return true;
    }
    if (ch3::Named(zone, kStack) && !taken_) return TakeFromStack(zone);
    // Only an empty glass can be filled: with 1 or 2 under the taps, a tap press falls through to
    // the base class.
    if (tap && glass_ == 0) return Pour(ch3::Named(zone, kHotTap) ? kHot : kCold);
    if (ch3::Named(zone, kPlace) && glass_ >= 0) return TakeGlass(zone);
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh3_Cooler::PutGlass(TransformNode* zone) {
    glass_ = 0;
    ch3::SetOwnFlag(this, "m_stakan_on", 0);
    ch3::ShowNode(this, kGlass, true);
    ch3::PlayOn(this, kGlass, "fadein", 0.2f);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch3_put_glass", -1.0f);
    zone->SetValue(kGlassCursor);
    return true;
}

bool qhAdvCh3_Cooler::TakeFromStack(TransformNode* zone) {
    ch3::PlayOn(this, "bg_stakan_taken", "fadeout", 0.5f);
    taken_ = true;
    ch3::SetOwnFlag(this, "m_stakan_taken", 1);
    GiveItemFromNode("Plastic_glass", zone, 2.5f);
    PlaySoundEffect("ch3_take_glass", -1.0f);
    // Hiding the zone goes with the saved flag: the stack gives its glass once, and Enter keeps
    // zone and picture hidden on later visits.
    zone->SetVisible(false);
    return true;
}

bool qhAdvCh3_Cooler::TakeGlass(TransformNode* zone) {
    ch3::PlayOn(this, kGlass, "fadeout", 0.2f);
    // The item is chosen from glass_, so this must run before glass_ is reset; after the reset a
    // filled glass would be handed out as an empty one.
    GiveItemFromNode(GlassItem(glass_), zone, 2.5f);
    glass_ = kNoGlass;
    ch3::SetOwnFlag(this, "m_stakan_on", kNoGlass);
    // The pouring panel stays up after the pour and is closed here, when the glass is taken. The
    // reference is empty if no pour took place or the panel could not be added.
    if (PaneObject* panel = pourPanel_.Get()) panel->Close(true, true);
    pourPanel_.Reset();
    PlaySoundEffect("ch3_take_glass", -1.0f);
    zone->SetValue(0);
    return true;
}

bool qhAdvCh3_Cooler::Pour(int32_t tap) {
    const bool hot = tap == kHot;
    const char* active = hot ? "bg_red_active" : "bg_blue_active";
    ch3::ShowNode(this, active, true);
    ch3::PlayOn(this, active, "fadein", 0.5f);
    ch3::PlayOn(this, hot ? "bg_red_default" : "bg_blue_default", "fadeout", 0.5f);
    // glass_ is still 0 for these 3.5 s, so a second tap press would match the pour test again;
    // the input lock below is what prevents it.
    qhGameManager::Instance()->CallLater(kPourSeconds, 0, &qhAdvCh3_Cooler::OnPoured, this);
    LockInputFor(kPourLock);
    const char* panel = hot ? "Main_ch3_Cooler_hotdrink" : "Main_ch3_Cooler_colddrink";
    pourPanel_ = PanelManager::Instance()->AddPanel(panel, nullptr);
    if (!pourPanel_.IsValid()) LogPrintf("cooler: no panel %s, the pour shows without it", panel);
    // OnPoured gets no tap of its own and reads this instead, so it must keep its value until the
    // pour ends.
    pending_ = tap;
    PlaySoundEffect("ch3_cooler", -1.0f);
    ResetHover();
    // The hot water takes longer to reach the bottle's bubbles.
    qhGameManager::Instance()->CallLater(hot ? 1.5f : 0.63f, 0, &qhAdvCh3_Cooler::StartBubbles, this);
    return true;
}

void qhAdvCh3_Cooler::OnPoured(int32_t) {
    const bool hot = pending_ == kHot;
    ch3::PlayOn(this, hot ? "bg_red_active" : "bg_blue_active", "fadeout", 0.5f);
    ch3::PlayOn(this, hot ? "bg_red_default" : "bg_blue_default", "fadein", 0.5f);
    glass_ = hot ? kHot : kCold;
    // Empty when StartBubbles found no background node or no emitter was made; the glass is filled
    // all the same.
    if (ParticleEmitter* bubbles = bubbles_.Get()) {
        // The last bubbles rise where they are while the scene goes on.
        bubbles->SetParent(nullptr, true);
        bubbles->StopEmitting();
        bubbles_.Reset();
    }
    // The filled state is saved only here, at the end, which is why leaving earlier keeps the
    // glass empty.
    ch3::SetOwnFlag(this, "m_stakan_on", glass_);
}

void qhAdvCh3_Cooler::StartBubbles(int32_t) {
    PanelControl* bottle = FindNode("bg_Background");
    // Without the background there is nothing to attach the bubbles to, and the pour goes on
    // without them.
    if (!bottle) return;
    const PositionTable points = bottle->GetPositions();
    if (!points.Has("bubbles"))
        LogPrintf("cooler: bg_Background has no point bubbles, the bubbles start at its corner");
    const math::vector2 at = points.GetPoint("bubbles");
    // Kept in bubbles_ so that OnPoured can detach and stop the emitter when the pour ends.
    bubbles_ = ParticleManager::Instance()->CreateEmitter(bottle, "bubbles", at.x, at.y);
    if (ParticleEmitter* bubbles = bubbles_.Get()) {
        bubbles->SetName("bubbles");
        bubbles->Start();
    }
}
