#include "scenes/ch4/Office.h"

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "platform/base/Crt.h"
#include "scenes/ch4/Chapter4.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeOffice() { return new qhAdvCh4_Office(); }

SceneClassRegistration s_qhAdvCh4_Office("qhAdvCh4_Office", &MakeOffice);

qhGameManager* Manager() { return qhGameManager::Instance(); }

// The diary: the locker (learned here, settled when it moves) and the
// scrapes (learned at their first look, settled when they are oiled).
constexpr int32_t kLockerClue = 1;
constexpr int32_t kScrapesClue = 2;

constexpr char kLocker[] = "bg_Locker";
// Where the locker stands until it is moved (the manifest draws it there,
// over the zone that is clicked to move it), and where it slides to, as
// every later visit shows it.
const math::vector2 kLockerHome(101.0f, 295.0f);
const math::vector2 kLockerAside(214.0f, 285.0f);
constexpr float kSlide = 2.0f;
// The look at the unmoved locker on each entry.
constexpr float kEntryLock = 1.5f;
constexpr float kEndAfter = 1.0f;

}  // namespace

bool qhAdvCh4_Office::HasHighlight(const TransformNode* node) const {
    for (const auto& record : GetHighlights())
        if (node && record->target.Get() == node) return true;
    return false;
}

void qhAdvCh4_Office::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    ch4::Clue(kLockerClue);
    if (ch4::IsSet("ch4_complete")) Manager()->CallLater(kEndAfter, 0, &qhAdvCh4_Office::EndChapter, this);
    lockerMoved_ = ch4::IsSceneSet("m_locker_moved");
    oilOn_ = ch4::IsSceneSet("m_oil_on");
    needMove_ = ch4::IsSceneSet("m_need_move");
    needOil_ = ch4::IsSceneSet("m_need_oil");
    safeVisited_ = ch4::IsSceneSet("m_seif_visited");
    safeOpen_ = ch4::IsSet("ch4_seif_open");
    if (PanelControl* locker = FindNode(kLocker))
        locker->SetPosition(lockerMoved_ ? kLockerAside : kLockerHome);
    else
        LogPrintf("office: no node %s, the locker stays unseen", kLocker);
    if (!lockerMoved_) LockInputFor(kEntryLock);
    ch4::ShowNode(this, "zone_locker", !lockerMoved_);
    ch4::ShowNode(this, "zone_goto_Seif", lockerMoved_);
    ch4::ShowNode(this, "bg_oilspot", oilOn_);
    // The painting's number is drawn once a game.
    if (GetGlobalFlag("ch4_birds") < 0) SetGlobalFlag("ch4_birds", platform::Rand() % 5 + 4);
    if ((!needMove_ || needOil_) && !oilOn_) HighlightMiddle(FindNode("zone_scrapes"), true, false, false);
    if ((needMove_ || oilOn_) && !lockerMoved_) HighlightObject(FindNode("zone_locker"), false, false, false);
    if (lockerMoved_ && !safeOpen_) HighlightObject(FindNode("zone_goto_Seif"), false, false, false);
    if (safeVisited_ && !safeOpen_) HighlightObject(FindNode("zone_gomini_Painting"), false, false, false);
}

bool qhAdvCh4_Office::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        if (ch4::Named(zone, "zone_scrapes") && !oilOn_ && ch4::Named(held, "ch4OilCan"))
            return OilScrapes(zone);
        return qhAdventure::OnZoneClick(zone, held);
    }
    if (ch4::Named(zone, "zone_locker") && !lockerMoved_) return oilOn_ ? MoveLocker() : AskForOil();
    if (ch4::Named(zone, "zone_scrapes") && !lockerMoved_ && !oilOn_) return LookAtScrapes();
    // Hidden until the locker moves, the way lies under the locker's zone
    // and is still hit there: only the open way marks the safe as seen.
    if (ch4::Named(zone, "zone_goto_Seif") && lockerMoved_) {
        ch4::SetOwnFlag(this, "m_seif_visited", 1);
        safeVisited_ = true;
    } else if (ch4::Named(zone, "zone_fire")) {
        ShowTutorialText("$ID_CH4_OFFICE_FIRE");
        return true;
    } else if (ch4::Named(zone, "zone_books")) {
        ShowTutorialText("$ID_CH4_OFFICE_BOOKS");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh4_Office::AskForOil() {
    if (!needOil_) {
        needMove_ = needOil_ = true;
        RemoveHighlight(FindNode("zone_locker"), false);
        // A fresh office shines on the scrapes already: a second highlight
        // would outlast the one the oiling takes away.
        if (!HasHighlight(FindNode("zone_scrapes"))) HighlightMiddle(FindNode("zone_scrapes"), true, false, false);
        ch4::SetOwnFlag(this, "m_need_oil", 1);
        ch4::SetOwnFlag(this, "m_need_move", 1);
    }
    ShowHintText("$ID_CH4_OFFICE_CB", 2, true);
    qhInventory::Instance()->AddNeeded("ch4OilCan");
    return true;
}

bool qhAdvCh4_Office::MoveLocker() {
    ch4::ClueDone(kLockerClue);
    RemoveHighlight(FindNode("zone_scrapes"), false);
    RemoveHighlight(FindNode("zone_locker"), false);
    if (PanelControl* locker = FindNode(kLocker)) locker->MoveInTime(kLockerAside, kSlide);
    LockInputFor(kSlide);
    lockerMoved_ = true;
    ch4::SetOwnFlag(this, "m_locker_moved", 1);
    ch4::ShowNode(this, "zone_locker", false);
    ch4::ShowNode(this, "zone_goto_Seif", true);
    HighlightObject(FindNode("zone_goto_Seif"), false, false, false);
    PlaySoundEffect("ch4_move", -1.0f);
    return true;
}

bool qhAdvCh4_Office::LookAtScrapes() {
    ch4::Clue(kScrapesClue);
    if (!needMove_) {
        needMove_ = true;
        RemoveHighlight(FindNode("zone_scrapes"), false);
        HighlightObject(FindNode("zone_locker"), false, false, false);
        ch4::SetOwnFlag(this, "m_need_move", 1);
    }
    ShowHintText("$ID_CH4_OFFICE_SCRATCH", 3, true);
    return true;
}

bool qhAdvCh4_Office::OilScrapes(TransformNode* zone) {
    ch4::ClueDone(kScrapesClue);
    RemoveHighlight(zone, false);
    oilOn_ = true;
    ch4::SetOwnFlag(this, "m_oil_on", 1);
    ch4::ShowNode(this, "bg_oilspot", true);
    ch4::PlayOn(this, "bg_oilspot", "fadein", 1.0f);
    ReleaseHeldItem(false);
    PlaySoundEffect("ch4_oil", -1.0f);
    // The base has its say on the same press, the can already used up.
    return qhAdventure::OnZoneClick(zone, GetHeldItem());
}

void qhAdvCh4_Office::EndChapter(int32_t) {
    // What follows the movie is the story's order: chapter 3's movies, then
    // its first scene.
    Manager()->StartMovie("Main_death certificate", GetChapter(), true, true);
    if (qhUnique* player = qhUnique::Current()) player->SetLocation("Koridor1", 3);
}
