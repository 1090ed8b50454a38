#include "scenes/ch2/Inside_zoom2.h"

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "scenes/ch2/Chapter2.h"

namespace {

qhAdventure* MakePortraitZoom2() { return new qhAdvCh2_Portrait_zoom2(); }

SceneClassRegistration s_qhAdvCh2_Portrait_zoom2("qhAdvCh2_Portrait_zoom2", &MakePortraitZoom2);

constexpr const char* kKit = "3in1";
// The kit's parts, each asked for while the kit is not made.
constexpr const char* kParts[] = {"Gloves", "miska_full", "mochalka"};
// What the wall refuses: the parts alone, and the bowl still empty.
constexpr const char* kWrong[] = {"miska_full", "miska", "Gloves", "mochalka"};

bool Owns(const char* item) { return qhInventory::Instance()->FindItemNode(item) != nullptr; }

void OpenWallClues() {
    ch2::Clue(9);
    ch2::Clue(10);
}

}  // namespace

void qhAdvCh2_Portrait_zoom2::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    // The yard's tank shines from now on: its oil is part of the kit.
    SetGlobalFlag("ch2_painting_explored", 1);
}

bool qhAdvCh2_Portrait_zoom2::LookAtWall() {
    OpenWallClues();
    const bool kit = Owns(kKit);
    if (!kit) {
        for (const char* part : kParts) qhInventory::Instance()->AddNeeded(part);
    }
    // The window leads to the yard, where the oil is.
    if (!kit && !Owns("miska_full")) SetGlobalFlag("ch2_highlight_window", 1);
    ShowHintText("$ID_CH2_Wall_Painting", 3, true);
    return true;
}

bool qhAdvCh2_Portrait_zoom2::OnZoneClick(TransformNode* zone, TransformNode* held) {
    const bool wall = ch2::Named(zone, "zone_wall");
    if (!held) return wall ? LookAtWall() : qhAdventure::OnZoneClick(zone, held);
    OpenWallClues();
    SetGlobalFlag("ch2_highlight_window", 1);
    if (wall && ch2::Named(held, kKit)) {
        // The kit takes the paint off: both of the wall's clues are settled.
        ch2::ClueDone(9);
        ch2::ClueDone(10);
        // Back to the bar, not used up: until the end empties the
        // inventory, a game left meanwhile still has the kit.
        ReleaseHeldItem(true);
        ResetHover();
        OnResume();
        PlaySoundEffect("ch2_clear", -1.0f);
        return true;
    }
    if (wall) {
        for (const char* wrong : kWrong) {
            if (!ch2::Named(held, wrong)) continue;
            ShowTutorialText("$ID_CH2_Wall_Wrong");
            return true;
        }
    }
    return qhAdventure::OnZoneClick(zone, held);
}

void qhAdvCh2_Portrait_zoom2::OnResume() {
    LockInputFor(1.5f);
    qhGameManager::Instance()->CallLater(1.0f, 0, &qhAdvCh2_Portrait_zoom2::FinishChapter, this);
}

void qhAdvCh2_Portrait_zoom2::FinishChapter(int32_t) {
    qhInventory::Instance()->Clear();
    // The movie's end plays the rest of the story's chain into chapter 4's
    // "Corridor" (the game manager's story order).
    qhGameManager::Instance()->StartMovie("Main_White_Paint", GetChapter(), true, true);
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Corridor", 4);
}
