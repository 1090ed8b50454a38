/*
 * Runs a six-door search in which the key's place is chosen only after the player opens a first
 * door. Entering rebuilds the doors, insides and key nodes from stored flags; a click opens a
 * door, stores that and, if no place is chosen yet, draws one among the doors still closed. The
 * array of opened doors and the key's index drive all of it, so a door must be marked as opened
 * before the draw runs.
 */
#include "scenes/ch1/Cupboard.h"

#include <cstring>
#include <string>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "platform/base/Crt.h"
#include "scenes/ch1/Chapter1.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeCupboard() { return new qhAdvCh1_Cupboard(); }

SceneClassRegistration s_qhAdvCh1_Cupboard("qhAdvCh1_Cupboard", &MakeCupboard);

const char kCompartmentZone[] = "zone_cb_";
// Where the compartment's digit stands in its zone's name.
constexpr size_t kDigitAt = 8;

}  // namespace

// The digit is read at a fixed place: "zone_cb_3" has 9 characters and gives 3, "zone_cb_" has
// only 8 and gives -1, and "zone_cb_7" gives -1 because 7 is past the last compartment.
int32_t qhAdvCh1_Cupboard::CompartmentOfZone(const char* name) {
    if (!name || !std::strstr(name, kCompartmentZone) || std::strlen(name) <= kDigitAt) return -1;
    const char digit = name[kDigitAt];
    return digit >= '0' && digit < '0' + kCompartments ? digit - '0' : -1;
}

TransformNode* qhAdvCh1_Cupboard::KeyOf(int32_t k) {
    PaneObject* pane = GetMainPane();
    if (!pane) return nullptr;
    const std::string path = StrFormat("bg_%i/item_ch1_OfficeKey", k);
    TransformNode* key = pane->FindByPath<PanelControl>(path.c_str());
    if (!key) LogPrintf("cupboard: no key node %s", path.c_str());
    return key;
}

void qhAdvCh1_Cupboard::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // From here on -1 means that no compartment has been drawn yet.
    keyCompartment_ = GetSceneFlag("m_key");
    // The value indexes opened_ later, so a stored 6, for example, must not get through. It
    // becomes -1, and the next door opened draws a new place.
    if (keyCompartment_ < -1 || keyCompartment_ >= kCompartments) {
        LogPrintf("cupboard: key compartment %i out of range, drawn again", keyCompartment_);
        keyCompartment_ = -1;
    }
    // Counted afresh from the stored flags, so entering again doesn't add to an old count.
    openedCount_ = 0;
    // The key nodes share one stored state, so after the key was taken the
    // last node's state would offer it again.
    const bool keyTaken = GetGlobalFlag("ch1_key_found") > 0;
    for (int32_t i = 0; i < kCompartments; ++i) {
        // Each name is copied: StrFormat's buffer is the next call's.
        const std::string flag = StrFormat("m_key%i", i);
        const std::string inside = StrFormat("bg_%i", i);
        const std::string door = StrFormat("zone_cb_%i", i);
        opened_[i] = GetSceneFlag(flag.c_str()) > 0;
        ch1::ShowNode(this, inside.c_str(), opened_[i]);
        ch1::ShowNode(this, door.c_str(), !opened_[i]);
        if (TransformNode* key = KeyOf(i)) {
            RemoveHighlight(key, false);
            const bool here = i == keyCompartment_ && !keyTaken;
            key->SetVisible(here);
            key->SetValue(here ? 1 : 0);
        }
        if (opened_[i]) ++openedCount_;
    }
    HighlightObject(FindNode("zone_cb_5"), false, true, false);
    // Needs opened_ and keyCompartment_ as loaded above: a door already open, or a key already
    // taken, gets no ring.
    RingKeysDoor();
    ch1::AddLivingRoomAmbience(this, 0.7f, 1.0f, 0.5f);
}

// The key is never behind the first door opened, so the ring the player
// follows moves on to the door that hides it once that door is drawn.
void qhAdvCh1_Cupboard::RingKeysDoor() {
    if (keyCompartment_ < 0 || opened_[keyCompartment_] || GetGlobalFlag("ch1_key_found") > 0) return;
    const std::string door = StrFormat("zone_cb_%i", keyCompartment_);
    HighlightObject(FindNode(door.c_str()), false, false, false);
}

void qhAdvCh1_Cupboard::ShowKey(int32_t k, bool highlight) {
    TransformNode* key = KeyOf(k);
    if (!key) return;
    const bool here = k == keyCompartment_;
    if (here && highlight) HighlightObject(key, false, false, false);
    else RemoveHighlight(key, false);
    key->SetVisible(here);
    key->SetValue(here ? 1 : 0);
}

// Draws again until a closed door comes up. If door 2 was opened first, a drawn 2 is thrown away
// and 0, 1, 3, 4 or 5 is kept. The check for a closed door comes first because with all six open
// the loop would never end.
void qhAdvCh1_Cupboard::DrawKeyCompartment() {
    bool anyClosed = false;
    for (bool open : opened_) anyClosed = anyClosed || !open;
    if (!anyClosed) {
        LogPrintf("cupboard: no closed compartment for the key");
        return;
    }
    do {
        keyCompartment_ = platform::Rand() % kCompartments;
    } while (opened_[keyCompartment_]);
    // Stored at once, so a later visit finds the key in the same place.
    SetLevelFlag("m_key", keyCompartment_, GetSceneName().c_str(), GetChapter());
    ShowKey(keyCompartment_, false);
    RingKeysDoor();
}

bool qhAdvCh1_Cupboard::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const int32_t d = held || !zone ? -1 : CompartmentOfZone(zone->GetName());
    if (d < 0) return qhAdventure::OnZoneClick(zone, held);
    // Comes before the test for an opened door, so a click on this zone ends its highlight either
    // way.
    if (d == 5) RemoveHighlight(FindNode("zone_cb_5"), true);
    // Keeps a door from being counted and stored twice.
    if (opened_[d]) return qhAdventure::OnZoneClick(zone, held);
    // Before the draw keyCompartment_ is -1 and d is at least 0, so the first door opened can't
    // match.
    if (d == keyCompartment_) {
        RemoveHighlight(zone, false);
        ShowKey(d, true);
    }
    ++openedCount_;
    opened_[d] = true;
    const std::string flag = StrFormat("m_key%i", d);
    const std::string inside = StrFormat("bg_%i", d);
    const std::string door = StrFormat("zone_cb_%i", d);
    SetLevelFlag(flag.c_str(), 1, GetSceneName().c_str(), GetChapter());
    ch1::ShowNode(this, inside.c_str(), true);
    ch1::PlayOn(this, inside.c_str(), "fadein", 0.5f);
    ch1::ShowNode(this, door.c_str(), false);
    // Must follow opened_[d] = true, or the draw could pick the door just opened.
    if (keyCompartment_ == -1) DrawKeyCompartment();
    PlaySoundEffect(d == 2 || d == 3 ? "ch1_door3" : "ch1_door2", -1.0f);
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh1_Cupboard::PickUpItem(TransformNode* item) {
    qhDiary::Instance()->DeactivateClue(3, false);
    SetGlobalFlag("ch1_key_found", 1);
    return qhAdventure::PickUpItem(item);
}
