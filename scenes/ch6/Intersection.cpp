/*
 * Rebuilds the view from global flags on entry, so progress made in the wall's close-up shows
 * here. The static registration ties the class name to its factory function while statics are
 * initialised. Clicks go straight on to the chapter's base.
 */
#include "scenes/ch6/Intersection.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeIntersection() { return new qhAdvCh6_Intersection(); }

SceneClassRegistration s_qhAdvCh6_Intersection("qhAdvCh6_Intersection", &MakeIntersection);

constexpr const char* kWall = "zone_gomini_IntersectionZoom";
constexpr const char* kSearchWay = "zone_goto_TubeRightHO";

}  // namespace

void qhAdvCh6_Intersection::Enter(std::string scene, int32_t chapter, std::string extra) {
    // The handle is taken before the base Enter because that call may end this scene; members are
    // touched only while it is still valid.
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // The close-up opens the brick under its own flag; the wall here shows it
    // open either way, so the two views agree.
    brickOpen_ = GetGlobalFlag("m_brick_open") > 0 || GetGlobalFlag("ch6IntZoom_brick_open") > 0;
    legendOff_ = GetGlobalFlag("m_legend_off") > 0;
    ch6::ShowNode(this, "bg_open", brickOpen_);
    if (!legendOff_) HighlightObject(FindNode(kWall), false, false, true);
    // A stage below 0 means the page has not been shown; setting 0 then keeps this branch shut.
    if (legendOff_ && GetStage() < 0) {
        OpenPanel("Info_Knight");
        SetStage(0);
    }
    SetGlobalFlag("ch6_TubeRightHO1_unloked", 1);
    PanelControl* way = FindNode(kSearchWay);
    if (!way) return;
    const bool done = GetGlobalFlag("ch6_TubeRightHO1_finished") > 0;
    way->SetVisible(!done);
    if (!done) HighlightStrong(way, true, false, true);
}

bool qhAdvCh6_Intersection::OnZoneClick(TransformNode* zone, TransformNode* held) {
    return qhAdvCh6::OnZoneClick(zone, held);
}
