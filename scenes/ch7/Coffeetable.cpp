/*
 * Runs a table where pillows and magazines are moved aside to uncover parts of the lamp and the
 * wire. Two global flags gate it: the lamp flag frees the pillows, the wire flag the magazines.
 * Enter reads those flags and the scene's own record of what was moved, then sets nodes, parts and
 * highlights to match. A click with an empty hand goes by its zone's name to a move, which updates
 * the flag, the array and the nodes together, so that a later entry rebuilds the same table.
 */
#include "scenes/ch7/Coffeetable.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/Math.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch7/Chapter7.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCoffeetable() { return new qhAdvCh7_Coffeetable(); }

SceneClassRegistration s_qhAdvCh7_Coffeetable("qhAdvCh7_Coffeetable", &MakeCoffeetable);

constexpr const char* kLampWay = "zone_gomini_Lamp";
constexpr const char* kPillowZone = "zone_pillow_";
constexpr const char* kMagazineZone = "zone_magazine_";
constexpr const char* kLamp1 = "item_ch7_lamp_index1_5";
constexpr const char* kLamp2 = "item_ch7_lamp_index2_5";
constexpr const char* kLamp3 = "item_ch7_lamp_index3_5";
constexpr const char* kWire3 = "item_ch7_wire_index3_5";
constexpr const char* kWire4 = "item_ch7_wire_index4_5";
constexpr const char* kBottle4 = "item_ch7_bottle_index4_5";
constexpr const char* kBottle5 = "item_ch7_bottle_index5_5";

// Where a moved magazine lies, magazine 1 to 5 (index 0 unused): clear of
// the ways' signs, which are drawn above it and would hide a part of it.
constexpr float kAside[qhAdvCh7_Coffeetable::kMagazines + 1][2] = {
    {0.0f, 0.0f}, {581.0f, 446.0f}, {507.0f, 417.0f}, {436.0f, 424.0f}, {372.0f, 396.0f}, {278.0f, 429.0f}};

// A numbered node or flag name ("bg_Pillow_2").
std::string Nth(const char* prefix, int32_t k) { return prefix + std::to_string(k); }

// Reads the table unchecked: k must be 1 to kMagazines, which both callers ensure.
math::vector2 Aside(int32_t k) { return math::vector2(kAside[k][0], kAside[k][1]); }

// The number a zone's name carries at that position (the character after
// "zone_pillow_" or "zone_magazine_"); -1 when there is no digit there.
int32_t DigitAt(const TransformNode* zone, size_t at) {
    const char* name = zone ? zone->GetName() : nullptr;
    // The length test comes first so that the read stays inside the name; the cast keeps isdigit
    // defined for negative characters.
    if (!name || std::strlen(name) <= at || !std::isdigit(static_cast<unsigned char>(name[at]))) return -1;
    // One digit only: "zone_pillow_3" read at 12, the prefix's length, gives 3. The name must
    // begin with the prefix for that position to be right.
    return name[at] - '0';
}

bool Contains(const TransformNode* node, const char* part) {
    return node && node->GetName() && std::strstr(node->GetName(), part) != nullptr;
}

// A part that can be taken now.
void Ready(qhAdventure* scene, const char* name) {
    // Undoes the -1 that NotYet sets.
    if (PanelControl* part = scene->FindNode(name)) part->SetValue(1);
}

}  // namespace

bool qhAdvCh7_Coffeetable::IsPillowOff(int32_t k) const {
    return k >= 1 && k <= kPillows && pillowOff_[static_cast<size_t>(k)];
}

bool qhAdvCh7_Coffeetable::IsMagazineOff(int32_t k) const {
    return k >= 1 && k <= kMagazines && magazineOff_[static_cast<size_t>(k)];
}

void qhAdvCh7_Coffeetable::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    wire1Cut_ = GetGlobalFlag("ch7_wire1_off") > 0;
    wire2Cut_ = GetGlobalFlag("ch7_wire2_off") > 0;
    lampsOn_ = GetGlobalFlag("ch7_lamps_on") > 0;
    wireOn_ = GetGlobalFlag("ch7_wire_on") > 0;
    ch7::ShowNode(this, "bg_wire_1", !wire1Cut_);
    ch7::ShowNode(this, "bg_wire_2", !wire2Cut_);

    for (int32_t i = 1; i <= kPillows; ++i) {
        const bool off = GetSceneFlag(Nth("m_pillow_off_", i).c_str()) > 0;
        pillowOff_[static_cast<size_t>(i)] = off;
        ch7::ShowNode(this, Nth("bg_Pillow_", i).c_str(), !off);
        // The zone needs both the lamp flag and a pillow still in place; without the flag the
        // pillow is seen but can't be clicked.
        ch7::ShowNode(this, Nth("zone_pillow_", i).c_str(), lampsOn_ && !off);
    }
    // Lamp parts 1 and 3 lie under pillows 2 and 3.
    if (!pillowOff_[2]) ch7::ShowNode(this, kLamp1, false);
    // Only the covered case is forced. Under a moved pillow the part stays as the base entry left
    // it.
    if (!pillowOff_[3]) ch7::ShowNode(this, kLamp3, false);

    for (int32_t i = 1; i <= kMagazines; ++i) {
        const bool off = GetSceneFlag(Nth("m_magazine_off_", i).c_str()) > 0;
        magazineOff_[static_cast<size_t>(i)] = off;
        // Put there at once, without the slide that MoveMagazine plays, since the move belongs to
        // an earlier visit.
        if (off)
            if (PanelControl* magazine = FindNode(Nth("bg_magazine_", i).c_str()))
                magazine->SetPosition(Aside(i));
        ch7::ShowNode(this, Nth("zone_magazine_", i).c_str(), wireOn_ && !off);
    }
    // Holds even with the wire flag set: wire part 3 may then be taken while part 4 waits for
    // magazine 4.
    if (!magazineOff_[4]) ch7::NotYet(this, kWire4);

    for (const char* part : {kLamp1, kLamp2, kLamp3, kWire3, kWire4, kBottle4, kBottle5})
        RemoveHighlight(FindNode(part), false);
    if (!wireOn_)
        for (const char* part : {kWire3, kWire4}) ch7::NotYet(this, part);
    if (!lampsOn_)
        for (const char* part : {kLamp1, kLamp2, kLamp3}) ch7::NotYet(this, part);
    if (GetGlobalFlag("ch7_fire2_off") <= 0) ch7::Loop(this, "ch7_fire", 0.3f);
    if (lampsOn_) ch7::Highlight(this, "zone_pillow_2");
    if (wireOn_) ch7::Highlight(this, "zone_magazine_1");
    // Either flag is enough for this highlight, though OpenLamp is reached only with the lamp
    // flag.
    if (lampsOn_ || wireOn_) ch7::Highlight(this, kLampWay);
}

bool qhAdvCh7_Coffeetable::PickUpItem(TransformNode* item) {
    // The base goes first, so the completeness test that follows already counts a part it has just
    // added.
    const bool picked = qhAdventure::PickUpItem(item);
    ch7::SettleWholeItems();
    return picked;
}

bool qhAdvCh7_Coffeetable::OnZoneClick(TransformNode* zone, TransformNode* held) {
    // A held item never moves anything here; such clicks, and those made before the matching flag
    // is set, fall through to the base.
    if (!held) {
        if (lampsOn_ && Contains(zone, kLampWay)) return OpenLamp(zone, held);
        if (lampsOn_ && Contains(zone, kPillowZone)) return MovePillow(zone);
        if (wireOn_ && Contains(zone, kMagazineZone)) return MoveMagazine(zone);
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Coffeetable::OpenLamp(TransformNode* zone, TransformNode* held) {
    ch7::Unhighlight(this, zone);
    // The base still handles the click itself; only the highlight is dealt with here.
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh7_Coffeetable::MovePillow(TransformNode* zone) {
    const int32_t k = DigitAt(zone, std::strlen(kPillowZone));
    // Must precede the array reads below: a name without a digit gives -1 and "zone_pillow_0"
    // gives 0, and neither names a pillow.
    if (k < 1 || k > kPillows) {
        LogPrintf("coffeetable: %s names no pillow 1..%i, nothing moves", zone->GetName(), kPillows);
        return true;
    }
    if (k == 2) ch7::Unhighlight(this, zone);
    // Already moved: the click is used up without playing the fade and sound again.
    if (pillowOff_[static_cast<size_t>(k)]) return true;
    // Pillow 3 lies on pillow 1, and pillow 4 on pillow 2 and on the lamp
    // part that pillow 2 uncovers.
    // A pillow held down says what holds it.
    if (k == 3 && !pillowOff_[1]) {
        ShowTutorialText("$ID_CH7_Coffeetable_Pillow3");
        return true;
    }
    if (k == 4) {
        PanelControl* part = FindNode(kLamp1);
        if (!pillowOff_[2]) {
            ShowTutorialText("$ID_CH7_Coffeetable_Pillow4");
            return true;
        }
        // Pillow 2 gone isn't enough. Moving it shows lamp part 1, so pillow 4 stays held until
        // that part is no longer visible: the order is 2, the part, then 4.
        if (part && part->IsOwnVisible()) {
            ShowTutorialText("$ID_CH7_Coffeetable_Pillow4_Part");
            return true;
        }
    }
    // Stored under the same name that Enter reads, so the pillow stays off on the next visit.
    ch7::SetOwnFlag(this, Nth("m_pillow_off_", k).c_str(), 1);
    pillowOff_[static_cast<size_t>(k)] = true;
    ch7::PlayOn(this, Nth("bg_Pillow_", k).c_str(), "fadeout", 0.5f);
    // Hidden at once while the picture takes its half second to fade, so the zone can't be clicked
    // meanwhile.
    ch7::ShowNode(this, Nth("zone_pillow_", k).c_str(), false);
    // Reverses the hiding done in Enter; the lamp flag is set by now, so Enter has not marked the
    // part as not yet takable.
    if (k == 2) ch7::ShowNode(this, kLamp1, true);
    if (k == 3) ch7::ShowNode(this, kLamp3, true);
    ch7::Sound("ch7_pillow");
    return true;
}

bool qhAdvCh7_Coffeetable::MoveMagazine(TransformNode* zone) {
    const int32_t k = DigitAt(zone, std::strlen(kMagazineZone));
    // Same guard as for the pillows, and it also covers the read in Aside.
    if (k < 1 || k > kMagazines) {
        LogPrintf("coffeetable: %s names no magazine 1..%i, nothing moves", zone->GetName(), kMagazines);
        return true;
    }
    if (k == 1) ch7::Unhighlight(this, zone);
    if (magazineOff_[static_cast<size_t>(k)]) return true;
    ch7::SetOwnFlag(this, Nth("m_magazine_off_", k).c_str(), 1);
    magazineOff_[static_cast<size_t>(k)] = true;
    // Slides to the very spot where Enter places a moved magazine, so the table looks the same
    // after a return.
    if (PanelControl* magazine = FindNode(Nth("bg_magazine_", k).c_str())) magazine->MoveInTime(Aside(k), 0.2f);
    ch7::ShowNode(this, Nth("zone_magazine_", k).c_str(), false);
    // Wire part 4 lay under magazine 4.
    if (k == 4) Ready(this, kWire4);
    return true;
}
