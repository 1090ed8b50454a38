/*
 * Drives the secret room from two dish states and the web and emblem marks, all kept as scene
 * flags, plus the global flag for the text read. Enter loads them and rebuilds the picture;
 * OnZoneClick then sorts a click by statue first, held item second and bare zone last. Each action
 * that changes the room updates its member and its flag together, so leaving and coming back shows
 * the same state. Lighting a dish and placing the emblem both end in CheckFinale, which schedules
 * OnFinale once everything is in place.
 */
#include "scenes/ch8/Secret.h"

#include <cstring>
#include <memory>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeSecret() { return new qhAdvCh8_Secret(); }

SceneClassRegistration s_qhAdvCh8_Secret("qhAdvCh8_Secret", &MakeSecret);

constexpr const char* kStatue = "zone_statue";
constexpr const char* kWeb = "zone_web";
constexpr const char* kText = "zone_text";
constexpr const char* kEmblemPlace = "zone_gerb";
// Per dish (1 and 2): its flag, its oil surface, its fire's torch prefix.
constexpr const char* kDishFlag[] = {"m_dish_oil1", "m_dish_oil2"};
constexpr const char* kDishOil[] = {"bg_dishoil1", "bg_dishoil2"};
constexpr const char* kDishFire[] = {"fakel1_", "fakel2_"};

constexpr float kFinaleDelay = 1.0f;
constexpr float kFinaleBlock = 0.8f;
constexpr float kMenuFade = 0.5f;

// Part of a name is enough, which lets one constant match both "zone_statue1" and "zone_statue2";
// a null node matches nothing.
bool Contains(const TransformNode* node, const char* part) {
    return node && std::strstr(node->GetName(), part) != nullptr;
}

// The default highlight of this chapter: no particle, no stored mark, not
// forced.
void Highlight(qhAdventure* scene, const char* node) { ch8::HO(scene, node, false, false, false); }

}  // namespace

int32_t qhAdvCh8_Secret::GetDish(int32_t dish) const {
    return dish >= 1 && dish <= kDishes ? dish_[dish - 1] : -2;
}

void qhAdvCh8_Secret::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    for (int32_t clue : {ch8::kClueEmblemPlace, ch8::kClueWeb, ch8::kClueDishes, ch8::kClueSecretOil}) ch8::Clue(clue);

    // The dishes keep the flag's number where the marks below become booleans: -1 is empty and 0
    // is oil, and a test for > 0 would merge the two.
    dish_[0] = GetSceneFlag("m_dish_oil1");
    dish_[1] = GetSceneFlag("m_dish_oil2");
    webCleaned_ = GetSceneFlag("m_web_cleaned") > 0;
    emblemOn_ = GetSceneFlag("m_gerb_on") > 0;
    secretRead_ = GetGlobalFlag("ch8_secret_readed") > 0;

    // A burning dish shows its flames instead of its oil.
    for (int32_t d = 0; d < kDishes; ++d) ch8::ShowNode(this, kDishOil[d], dish_[d] == 0);
    ch8::ShowNode(this, "bg_gerb", emblemOn_);
    ch8::ShowNode(this, "bg_net", !webCleaned_);
    ch8::ShowNode(this, kWeb, !webCleaned_);
    ch8::ShowNode(this, kText, webCleaned_);
    ch8::ShowNode(this, kEmblemPlace, webCleaned_);
    for (int32_t d = 0; d < kDishes; ++d) {
        if (dish_[d] != 1) HideTorchNodes(kDishFire[d]);
    }

    // The emblem's place is marked only once the text has been read; ReadText makes the same step
    // during a visit.
    if (!secretRead_) {
        Highlight(this, kWeb);
    } else if (!emblemOn_) {
        Highlight(this, kEmblemPlace);
    }
    if (dish_[0] != 1) Highlight(this, "zone_statue1");
    if (dish_[1] != 1) Highlight(this, "zone_statue2");

    // A finale dropped with the scene comes back with it.
    if (GetGlobalFlag("HarloweComplete") <= 0) CheckFinale();
}

bool qhAdvCh8_Secret::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (Contains(zone, kStatue)) {
        // Only statues 1 and 2 have a dish; another digit is no statue here.
        const char digit = std::strstr(zone->GetName(), kStatue)[std::strlen(kStatue)];
        // The digit is the character right after the prefix, so "zone_statue2" passes dish 2. A
        // name that ends at the prefix yields the terminating zero and goes to the base.
        if (digit == '1' || digit == '2') return ClickStatue(zone, held, digit - '0');
        return qhAdventureCh8::OnZoneClick(zone, held);
    }
    if (held) {
        if (ch8::Named(held, "ch8_emblem") && ch8::Named(zone, kEmblemPlace) && !emblemOn_)
            return PlaceEmblem(zone);
        if (ch8::Named(held, "ch8_broom") && ch8::Named(zone, kWeb) && !webCleaned_) return SweepWeb(zone);
        return qhAdventureCh8::OnZoneClick(zone, held);
    }
    if (Contains(zone, kWeb) && !webCleaned_) {
        ch8::Hint(this, "$ID_CH8_Secr_SpiderWeb");
        ch8::Need("ch8_broom");
        return true;
    }
    if (Contains(zone, kText) && webCleaned_) {
        // Reading does not end the click: the base handler still runs and its result is returned,
        // unlike the branches around this one.
        ReadText(zone);
        return qhAdventureCh8::OnZoneClick(zone, held);
    }
    if (Contains(zone, kEmblemPlace)) {
        ch8::Text(this, emblemOn_ ? "$ID_CH8_Secr_Emblem" : "$ID_CH8_Secr_EmptySpot");
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}

// The dish number is 1 or 2, as OnZoneClick lets no other through, so dish - 1 is a valid index
// into the state and name arrays.
bool qhAdvCh8_Secret::ClickStatue(TransformNode* zone, TransformNode* held, int32_t dish) {
    const int32_t state = dish_[dish - 1];
    if (!held) return LookAtStatue(dish);
    // Oil is taken only by an empty dish; on a filled or burning one the click falls through to
    // the base with the oil still held.
    if (ch8::Named(held, "ch8_oil") && state == -1) return PourOil(dish);
    if (ch8::Named(held, ch8::kBurningStraw)) {
        if (state == -1) ch8::Text(this, "$ID_CH8_Secr_EmptyDishFire");
        if (state == 0) return LightDish(zone, dish);
        // Reached with an empty or an already burning dish. The empty one makes the check return
        // at once, the burning one schedules the finale only if all is complete and none is
        // pending.
        CheckFinale();
        return true;
    }
    if (ch8::Named(held, ch8::kStraw) && state == 1) return FetchFire(zone);
    return qhAdventureCh8::OnZoneClick(zone, held);
}

bool qhAdvCh8_Secret::LookAtStatue(int32_t dish) {
    const int32_t state = dish_[dish - 1];
    if (state < 0) {
        ch8::Text(this, "$ID_CH8_Secr_EmptyDish");
    } else if (state == 0) {
        ch8::Hint(this, "$ID_CH8_Secr_DishWithOil");
    } else {
        ch8::Text(this, "$ID_CH8_Secr_BowlsInFire");
    }
    return true;
}

// One oil fills both dishes: it stays in hand until the second is filled.
bool qhAdvCh8_Secret::PourOil(int32_t dish) {
    dish_[dish - 1] = 0;
    ch8::ShowNode(this, kDishOil[dish - 1], true);
    ch8::PlayOn(this, kDishOil[dish - 1], "fadeins", 1.0f);
    ch8::SetOwnFlag(this, kDishFlag[dish - 1], 0);
    // Any state above -1 counts as filled, so a dish already lit is included: with dish 1 burning
    // (1), pouring into dish 2 (0) passes the test and releases the oil.
    if (dish_[0] > -1 && dish_[1] > -1) {
        ReleaseHeldItem(false);
        ch8::ClueDone(ch8::kClueDishes);
    }
    ch8::Sound("ch2_flower");
    return true;
}

bool qhAdvCh8_Secret::LightDish(TransformNode* zone, int32_t dish) {
    dish_[dish - 1] = 1;
    ch8::SetOwnFlag(this, kDishFlag[dish - 1], 1);
    // Unlike the oil, the burning straw is released after a single dish.
    ReleaseHeldItem(false);
    LightTorch(kDishFire[dish - 1], true);
    RemoveHighlight(zone, false);
    ch8::Sound("ch6_wood_burn");
    // The check reads the members, so the dish's state has to be set before this call.
    CheckFinale();
    return true;
}

// A burning dish is a fire source like a torch, also while the bar holds a
// burning straw already.
bool qhAdvCh8_Secret::FetchFire(TransformNode* zone) {
    KindleStraw(zone);
    return true;
}

void qhAdvCh8_Secret::ReadText(TransformNode* zone) {
    // Must come before secretRead_ is set below, so that only the first reading marks the emblem's
    // place; later readings just repeat the text.
    if (!secretRead_) Highlight(this, kEmblemPlace);
    ch8::Text(this, "$ID_CH8_Secr_Text");
    ch8::ClueDone(ch8::kClueBehindWeb);
    secretRead_ = true;
    // The emblem's close-up in the reliquary reads this flag too, as one of the two that let the
    // emblem be knocked down.
    SetGlobalFlag("ch8_secret_readed", 1);
    SetGlobalFlag("ch8_ReliquaireHO2_unloked", 1);
    RemoveHighlight(zone, false);
}

bool qhAdvCh8_Secret::PlaceEmblem(TransformNode* zone) {
    // Set before CheckFinale, which counts the emblem as placed by this member. If both dishes
    // already burn, this is the step that starts the finale.
    emblemOn_ = true;
    ch8::SetOwnFlag(this, "m_gerb_on", 1);
    ch8::ShowNode(this, "bg_gerb", true);
    ch8::PlayOn(this, "bg_gerb", "fadeins", 0.5f);
    ReleaseHeldItem(false);
    CheckFinale();
    ch8::ClueDone(ch8::kClueEmblemPlace);
    RemoveHighlight(zone, false);
    ch8::Sound("ch8_emblem_out");
    return true;
}

bool qhAdvCh8_Secret::SweepWeb(TransformNode* zone) {
    webCleaned_ = true;
    ch8::SetOwnFlag(this, "m_web_cleaned", 1);
    // The net is only faded here; on the next entry the flag set above makes Enter hide the node
    // outright.
    ch8::PlayOn(this, "bg_net", "fadeout", 1.0f);
    ReleaseHeldItem(false);
    ch8::Clue(ch8::kClueBehindWeb);
    ch8::ClueDone(ch8::kClueWeb);
    // These two zones lie idle until the web is gone, so they are opened in the same step that
    // closes the web's own zone.
    ch8::ShowNode(this, kText, true);
    ch8::ShowNode(this, kEmblemPlace, true);
    RemoveHighlight(zone, false);
    ch8::ShowNode(this, kWeb, false);
    ch8::Sound("ch8_dust");
    return true;
}

void qhAdvCh8_Secret::CheckFinale() {
    // The dishes and the emblem may be finished in any order, since whichever comes last passes
    // this test. With the emblem placed and dish 1 lit, dish_[1] is still not 1 and nothing
    // happens until the second dish burns.
    if (finalePending_ || dish_[0] != 1 || dish_[1] != 1 || !emblemOn_) return;
    finalePending_ = true;
    qhGameManager* manager = qhGameManager::Instance();
    manager->CallLater(kFinaleDelay, 0, &qhAdvCh8_Secret::OnFinale, this);
    // The block is 0.2 shorter than the delay (1.0 against 0.8), so input returns just before
    // OnFinale is due. If the scene is left in that gap, "HarloweComplete" is still unset and
    // Enter schedules the finale again.
    manager->BlockInput(kFinaleBlock);
}

// The flag is set before the movie, so the chapter counts as finished
// however the movie ends. The menu's command locks nothing: the movie
// before it has no scene input to keep.
void qhAdvCh8_Secret::OnFinale(int32_t) {
    SetGlobalFlag("HarloweComplete", 1);
    auto menu = std::make_unique<GameCommand>("NewPanel", "MainMenu", -1, kMenuFade, -1.0f, GameCommand::KIND_FADE);
    menu->lockWhenQueued = false;
    menu->lockAtStart = false;
    // Ownership of the menu command passes on here, so its lock settings have to be made before
    // this call.
    qhGameManager::Instance()->StartMovieThen("Main_HR02", GetChapter(), std::move(menu), true, true);
}
