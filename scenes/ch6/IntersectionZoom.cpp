#include "scenes/ch6/IntersectionZoom.h"

#include <algorithm>
#include <cstdint>

#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeIntersectionZoom() { return new qhAdvCh6_IntersectionZoom(); }

SceneClassRegistration s_qhAdvCh6_IntersectionZoom("qhAdvCh6_IntersectionZoom", &MakeIntersectionZoom);

constexpr const char* kBrick = "zone_brick";
constexpr const char* kLegend = "zone_legend";

// The diary: the legend paper, learned when it is taken.
constexpr int32_t kLegendClue = 10;

// The opened brick is gone once its fade ends, as the next entry shows it
// (the paper behind it is what a person sees and takes then).
void HideWhenFaded(TransformNode* brick) {
    if (brick) brick->SetVisible(false);
}

}  // namespace

void qhAdvCh6_IntersectionZoom::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    brickOpen_ = GetGlobalFlag("ch6IntZoom_brick_open") > 0;
    brickClicks_ = std::max(GetSceneFlag("m_brick_clicks"), 0);
    legendOff_ = GetGlobalFlag("ch6IntZoom_legend_off") > 0;
    ch6::ShowNode(this, "bg_close", !brickOpen_);
    ch6::ShowNode(this, kBrick, !brickOpen_);
    ch6::ShowNode(this, "bg_papir", !legendOff_);
    // The paper is reached only once the brick is out.
    ch6::ShowNode(this, kLegend, brickOpen_ && !legendOff_);
}

bool qhAdvCh6_IntersectionZoom::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!brickOpen_ && ch6::Named(zone, kBrick)) return OpenBrick(zone);
        if (brickOpen_ && !legendOff_ && ch6::Named(zone, kLegend)) return TakeLegend(zone);
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh6_IntersectionZoom::OpenBrick(TransformNode* zone) {
    // Counted, though one click is all the brick takes.
    // A count from the player file may stand at the int's end already.
    if (brickClicks_ < INT32_MAX) ++brickClicks_;
    ch6::SetOwnFlag(this, "m_brick_clicks", brickClicks_);
    brickOpen_ = true;
    SetGlobalFlag("ch6IntZoom_brick_open", 1);
    PanelControl* brick = FindNode("bg_close");
    if (brick && !PlayAnimationByNameThen(brick, "fadeout", 0.5f, &HideWhenFaded)) HideWhenFaded(brick);
    zone->SetVisible(false);
    ch6::ShowNode(this, kLegend, !legendOff_);
    ch6::Sound("ch6_secret_stone");
    return true;
}

bool qhAdvCh6_IntersectionZoom::TakeLegend(TransformNode* zone) {
    legendOff_ = true;
    SetGlobalFlag("ch6IntZoom_legend_off", 1);
    ch6::PlayOn(this, "bg_papir", "fadeout", 0.5f);
    zone->SetVisible(false);
    // The intersection's own view reads the paper gone under its own flag.
    SetGlobalFlag("m_legend_off", 1);
    ch6::Clue(kLegendClue);
    qhGameManager::Instance()->StartAdventure("Intersection", GetChapter(), true);
    return true;
}
