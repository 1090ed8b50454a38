/*
 * Runs two puzzles and the wall texts that go with them. At the press, olives and bucket go in,
 * the stone presses them and a bare click takes the oil; at the emblem, the fall, the jigsaw and
 * the eggs follow one another. Progress lives in scene flags, or in global ones where other scenes
 * share it, and is copied into members on entry. RefreshEmblem runs again on resume, because a
 * close-up or the jigsaw may have changed the emblem. Click handlers update member, flag and
 * picture together.
 */
#include "scenes/ch8/Reliquaire.h"

#include <cstring>

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeReliquaire() { return new qhAdvCh8_Reliquaire(); }

SceneClassRegistration s_qhAdvCh8_Reliquaire("qhAdvCh8_Reliquaire", &MakeReliquaire);

constexpr const char* kPress = "zone_davilka";
constexpr const char* kText1 = "zone_text1";
constexpr const char* kText2 = "zone_text2";
constexpr const char* kReliquaireCloseup = "zone_gomini_ReliquaireGerb";
constexpr const char* kJigsaw = "zone_gomg_GerbMG";
// The fallen emblem once the jigsaw is won: it takes the eggs.
constexpr const char* kFallenEmblem = "zone_emblem";
constexpr const char* kSearchWay = "zone_goto_ReliquaireHO";
constexpr const char* kEmblemWall = "bg_gerb wall";
constexpr const char* kEmblemFloor = "bg_gerb floor";
constexpr const char* kStream = "bg_struya";
constexpr const char* kOilInBucket = "bg_oil vedro";
constexpr const char* kOilDrops = "bg_oil 00";
constexpr const char* kOlives = "bg_olivki";
constexpr const char* kBucket = "bg_vedro";
constexpr const char* kFallPanel = "Main_ch8_gerb";

// One length for both the input block and the delay of the text, so the text comes as the player
// gets control back.
constexpr float kFallBlock = 2.0f;
// Longer than the 1.5 s of the stream, so that the oil cannot be taken before OnOilPoured has run.
constexpr float kPressLock = 2.0f;
constexpr float kOilStream = 1.5f;

bool Contains(const TransformNode* node, const char* part) {
    return node && std::strstr(node->GetName(), part) != nullptr;
}

// The chapter's plain highlight: no particle, no stored mark, not forced.
void Highlight(qhAdventure* scene, const char* node) { ch8::HO(scene, node, false, false, false); }

}  // namespace

void qhAdvCh8_Reliquaire::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    for (int32_t clue : {ch8::kClueOil, ch8::kClueEmblemOnWall, ch8::kClueWallText, ch8::kCluePress})
        ch8::Clue(clue);

    // Olives: -1 none, 0 in the press, 1 pressed. The bucket: -1 none, 0 under the press, 1 taken
    // away with the oil.
    olives_ = GetSceneFlag("m_olives");
    bucket_ = GetSceneFlag("m_vedro");
    emblemGlued_ = GetSceneFlag("m_gerb_clued") > 0;
    // After the base's entry, which has moved an unlit torch's flames away. From the first visit
    // on, this torch burns.
    LightTorch("fakel1_", false);

    // An unset flag reads -1, so the text after the jigsaw is shown on one visit and then marked
    // as seen.
    if (GetGlobalFlag("ch8_EmblemMG_Complete") > 0 && GetSceneFlag("m_mg_complete_hint") == -1) {
        ch8::Text(this, "$ID_CH8_Reliq_AfterMG");
        ch8::SetOwnFlag(this, "m_mg_complete_hint", 1);
    }
    textRead_ = GetGlobalFlag("ch8_text_readed") > 0;
    secretRead_ = GetGlobalFlag("ch8_secret_readed") > 0;
    RefreshEmblem(false);

    ch8::ShowNode(this, kStream, false);
    ShowPress();
    ShowSearchWay();

    if (!textRead_) {
        Highlight(this, kText1);
        Highlight(this, kText2);
    }
    if (bucket_ != 1) Highlight(this, kPress);
}

void qhAdvCh8_Reliquaire::ShowPress() {
    // With olives 1 and bucket 0 the oil stands ready; once it is taken the bucket is 1, and oil,
    // drops and bucket are all hidden.
    ch8::ShowNode(this, kOilInBucket, olives_ == 1 && bucket_ == 0);
    ch8::ShowNode(this, kOilDrops, olives_ == 1 && bucket_ == 0);
    ch8::ShowNode(this, kOlives, olives_ == 0);
    ch8::ShowNode(this, kBucket, bucket_ == 0);
}

// The way shines while a search waits for the player and is gone otherwise.
void qhAdvCh8_Reliquaire::ShowSearchWay() {
    const bool firstDone = GetGlobalFlag("ch8_ReliquaireHO1_finished") > 0;
    const bool firstOpen = GetGlobalFlag("ch8_ReliquaireHO1_unloked") > 0;
    const bool secondDone = GetGlobalFlag("ch8_ReliquaireHO2_finished") > 0;
    const bool secondOpen = GetGlobalFlag("ch8_ReliquaireHO2_unloked") > 0;
    // The second search counts only after the first is finished: with the second open but the
    // first neither open nor done, the way stays hidden.
    const bool waits = (!firstDone && firstOpen) || (firstDone && !secondDone && secondOpen);
    ch8::ShowNode(this, kSearchWay, waits);
    if (waits) ch8::HS(this, kSearchWay, true, false, true);
}

void qhAdvCh8_Reliquaire::RefreshEmblem(bool animate) {
    // Kept from the last refresh, so that an animated one can tell whether the emblem fell in
    // between.
    const bool before = emblemOnFloor_;
    emblemOnFloor_ = GetGlobalFlag("ch8_gerb_on_floor") > 0;
    emblemTaken_ = GetGlobalFlag("ch8_gerb_taken") > 0;
    // Read with the rest of the emblem's state, so that whatever way the
    // scene comes back after the jigsaw, the emblem takes the eggs at once.
    emblemGameWon_ = GetGlobalFlag("ch8_EmblemMG_Complete") > 0;
    bool fallSeen = true;
    if (emblemOnFloor_) {
        // Read before the flag is set below: the first refresh with the emblem down gets false and
        // plays the fall, later ones get true.
        fallSeen = GetSceneFlag("bgerb_fall") > 0;
        if (!fallSeen) {
            // A missing panel is only logged; the block and the delayed text follow all the same.
            if (!PanelManager::Instance()->AddPanel(kFallPanel, nullptr)) LogPrintf("panel not found:%s", kFallPanel);
            qhGameManager::Instance()->CallLater(kFallBlock, 0, &qhAdvCh8_Reliquaire::OnEmblemFallen, this);
            // Input waits while the fall plays; once it has been seen, a
            // visit takes the player's first click (the eggs on the emblem).
            qhGameManager::Instance()->BlockInput(kFallBlock);
            LockInputFor(kFallBlock);
        }
        ch8::SetOwnFlag(this, "bgerb_fall", 1);
    }
    // Once the emblem is taken, both this and onFloor are false and every emblem zone and picture
    // is hidden.
    const bool onWall = !emblemOnFloor_ && !emblemTaken_;
    const bool onFloor = emblemOnFloor_ && !emblemTaken_;
    if (onWall) Highlight(this, kReliquaireCloseup);
    ch8::ShowNode(this, kReliquaireCloseup, onWall);
    // The jigsaw's way until it is won; then the emblem, which the eggs glue.
    if (onFloor) Highlight(this, emblemGameWon_ ? kFallenEmblem : kJigsaw);
    ch8::ShowNode(this, kJigsaw, onFloor && !emblemGameWon_);
    ch8::ShowNode(this, kFallenEmblem, onFloor && emblemGameWon_);
    ch8::ShowNode(this, kEmblemWall, onWall);
    // Hidden during the refresh that starts the fall, which has its own panel; the next refresh
    // shows it.
    ch8::ShowNode(this, kEmblemFloor, onFloor && fallSeen);
    if (animate && emblemOnFloor_ != before) {
        if (emblemOnFloor_) ch8::PlayOn(this, kEmblemWall, "fadeout", 0.5f);
        // "fadeeins" is the data's name for the floor's fade-in; without
        // such an animation the engine plays its empty one.
        ch8::PlayOn(this, kEmblemFloor, emblemOnFloor_ ? "fadeeins" : "fadeout", 0.5f);
    }
}

void qhAdvCh8_Reliquaire::OnEmblemFallen(int32_t) { ch8::Text(this, "$ID_CH8_Reliq_Broke_emblem"); }

// Second half of the pressing: the stream ends and the drops fade in while the player's input is
// still locked.
void qhAdvCh8_Reliquaire::OnOilPoured(int32_t) {
    ch8::PlayOn(this, kStream, "fadeout", 0.5f);
    ch8::PlayOn(this, kOilDrops, "fadeins", 0.3f);
}

void qhAdvCh8_Reliquaire::OnResume() {
    qhAdventureCh8::OnResume();
    // All three possible highlights are cleared, since the emblem may have moved on a step;
    // RefreshEmblem then marks the zone that now counts.
    ch8::Unhighlight(this, kReliquaireCloseup, false);
    ch8::Unhighlight(this, kJigsaw, false);
    ch8::Unhighlight(this, kFallenEmblem, false);
    RefreshEmblem(true);
}

bool qhAdvCh8_Reliquaire::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (held) {
        // The press comes first and its answer is final: UseOnPress itself hands refused items to
        // the base.
        if (ch8::Named(zone, kPress)) return UseOnPress(zone, held);
        if (ch8::Named(held, "ch8_mirror") && ch8::Named(zone, kText1)) return ReadFirstText(zone);
        if (ch8::Named(held, "ch8_mirror") && ch8::Named(zone, kText2)) return ReadSecondText(zone);
        // Eggs used before the jigsaw is won, or after the gluing, go to the base as an ordinary
        // use.
        if (ch8::Named(held, "ch8_eggs") && ch8::Named(zone, kFallenEmblem) && !emblemGlued_ && emblemGameWon_)
            return GlueEmblem(zone);
        return qhAdventureCh8::OnZoneClick(zone, held);
    }
    if (ch8::Named(zone, kPress)) return ClickPress(zone);
    // Matches part of the name, so both texts arrive here and ClickText tells them apart.
    if (Contains(zone, "zone_text")) return ClickText(zone);
    if (Contains(zone, "zone_books")) {
        ch8::Text(this, GetGlobalFlag("ch8_oil_in_pots") > 0 ? "$ID_CH8_Reliq_BooksFire" : "$ID_CH8_Reliq_Books");
        return true;
    }
    if (ch8::Named(zone, kFallenEmblem) && emblemGameWon_ && !emblemGlued_) {
        ch8::Hint(this, "$ID_CH8_Reliq_EmblemGlue");
        return true;
    }
    // The torch, the ways, and the jigsaw until it is won.
    return qhAdventureCh8::OnZoneClick(zone, held);
}

bool qhAdvCh8_Reliquaire::ClickPress(TransformNode* zone) {
    // The members together choose the answer. Pairs without a branch, such as 0 and 0 (both in,
    // not pressed) or a bucket at 1, do nothing, but the click is still used up.
    if (bucket_ == -1 && olives_ == -1) {
        ch8::Hint(this, "$ID_CH8_Reliq_Bowl");
    } else if (bucket_ == -1 && olives_ == 0) {
        ch8::Text(this, "$ID_CH8_Reliq_OlivesInBowl");
    } else if (bucket_ == 0 && olives_ == -1) {
        ch8::Text(this, "$ID_CH8_Reliq_BowlWithBucket");
    } else if (bucket_ == 0 && olives_ == 1) {
        GiveItemFromNode("ch8_oil", zone, 1.0f);
        // With the bucket at 1 no branch gives oil again, in this visit or, through the flag, in a
        // later one.
        bucket_ = 1;
        ch8::SetOwnFlag(this, "m_vedro", 1);
        ch8::PlayOn(this, kOilInBucket, "fadeout", 0.2f);
        ch8::PlayOn(this, kBucket, "fadeout", 0.2f);
        for (int32_t clue : {ch8::kClueOil, ch8::kCluePress, ch8::kClueSecretOil}) ch8::ClueDone(clue);
        RemoveHighlight(zone, false);
        ch8::Sound("finditem");
    }
    return true;
}

// Olives and bucket in either order; the stone presses only with both.
bool qhAdvCh8_Reliquaire::UseOnPress(TransformNode* zone, TransformNode* held) {
    if (ch8::Named(held, "ch8_stone")) {
        // The stone is used up only when it presses. Without the bucket the player gets the hint
        // and keeps it; without olives, or after the pressing, nothing happens.
        if (olives_ == 0 && bucket_ == -1) {
            ch8::Need("ch8_bucket");
            ch8::Hint(this, "$ID_CH8_Reliq_StoneWithoutBucket");
        } else if (olives_ == 0 && bucket_ == 0) {
            // Changed before the animations start: from here ClickPress sees olives 1 and bucket 0
            // and would give the oil, so the input lock follows at once.
            olives_ = 1;
            ch8::SetOwnFlag(this, "m_olives", 1);
            LockInputFor(kPressLock);
            ch8::ShowNode(this, kStream, true);
            ch8::PlayOn(this, kStream, "fadeins", 0.2f);
            ch8::ShowNode(this, kOilInBucket, true);
            ch8::PlayOn(this, kOilInBucket, "fadeins", 2.0f);
            ch8::ShowNode(this, kOilDrops, true);
            ch8::PlayOn(this, kOilDrops, "fadeins", 0.5f);
            ch8::PlayOn(this, kOlives, "fadeout", 1.0f);
            qhGameManager::Instance()->CallLater(kOilStream, 0, &qhAdvCh8_Reliquaire::OnOilPoured, this);
            ReleaseHeldItem(false);
            ch8::Sound("ch8_melt");
            ch8::Sound("ch8_pour");
        }
        return true;
    }
    // Taken only while the olives are at -1, whatever the bucket's state, which is what lets the
    // two go in either order.
    if (ch8::Named(held, "ch8_olives") && olives_ == -1) {
        olives_ = 0;
        ch8::SetOwnFlag(this, "m_olives", 0);
        ch8::ShowNode(this, kOlives, true);
        ch8::PlayOn(this, kOlives, "fadeins", 0.5f);
        ReleaseHeldItem(false);
        ch8::Sound("ch2_clear");
        return true;
    }
    if (ch8::Named(held, "ch8_bucket") && bucket_ == -1) {
        bucket_ = 0;
        ch8::SetOwnFlag(this, "m_vedro", 0);
        ch8::ShowNode(this, kBucket, true);
        ch8::PlayOn(this, kBucket, "fadeins", 0.5f);
        ReleaseHeldItem(false);
        ch8::Sound("ch1_set_handle");
        return true;
    }
    return qhAdventureCh8::OnZoneClick(zone, held);
}

bool qhAdvCh8_Reliquaire::ClickText(TransformNode* zone) {
    // A close-up may have read its own flags since this scene's entry.
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    // Set by reading the second text with the mirror. Until then a bare click on either text asks
    // for the mirror, even if the first was already read with it.
    if (GetSceneFlag("mirror_used") <= 0) {
        ch8::Need("ch8_mirror");
        ch8::Clue(ch8::kClueUnreadText);
        ch8::Hint(this, "$ID_CH8_Reliq_TextMirrored");
        return true;
    }
    if (ch8::Named(zone, kText1)) {
        ShowHintText("$ID_CH8_Reliq_Text1", 3, true);
        RemoveHighlight(zone, false);
    } else if (ch8::Named(zone, kText2)) {
        ch8::Text(this, "$ID_CH8_Reliq_Text2");
        RemoveHighlight(zone, false);
    }
    return true;
}

// Read as often as wished: the mirror stays in hand.
bool qhAdvCh8_Reliquaire::ReadFirstText(TransformNode* zone) {
    // Kept as the second text's is: what settles the texts' clues.
    ch8::SetOwnFlag(this, "m_text1_read", 1);
    // Either text settles these two clues; the second text also opens a clue of its own.
    ch8::ClueDone(ch8::kClueWallText);
    ch8::ClueDone(ch8::kClueUnreadText);
    ShowHintText("$ID_CH8_Reliq_Text1", 3, true);
    RemoveHighlight(zone, false);
    return true;
}

bool qhAdvCh8_Reliquaire::ReadSecondText(TransformNode* zone) {
    ch8::Clue(ch8::kClueSecondText);
    ch8::ClueDone(ch8::kClueWallText);
    ch8::ClueDone(ch8::kClueUnreadText);
    // Keeps both texts from being highlighted on later entries.
    textRead_ = true;
    SetGlobalFlag("ch8_text_readed", 1);
    ch8::Text(this, "$ID_CH8_Reliq_Text2");
    RemoveHighlight(zone, false);
    // The mirror is used up here, so "mirror_used" must be set with it: from then on ClickText
    // shows both texts to a bare click, and the first stays readable.
    ReleaseHeldItem(false);
    ch8::SetOwnFlag(this, "mirror_used", 1);
    return true;
}

bool qhAdvCh8_Reliquaire::GlueEmblem(TransformNode* zone) {
    // emblemTaken_ makes later refreshes hide the emblem everywhere, and emblemGlued_ stops a
    // second gluing; both are stored so that the next entry agrees.
    emblemTaken_ = true;
    emblemGlued_ = true;
    ch8::SetOwnFlag(this, "m_gerb_clued", 1);
    SetGlobalFlag("ch8_gerb_taken", 1);
    ch8::PlayOn(this, kEmblemFloor, "fadeout", 0.2f);
    GiveItemFromNode("ch8_emblem", zone, 0.5f);
    // The eggs are used up, while the whole emblem flies to the bar from the zone.
    ReleaseHeldItem(false);
    // Hidden by hand, as RefreshEmblem does not run again until the scene resumes or is entered.
    zone->SetVisible(false);
    ch8::ClueDone(ch8::kClueGlue);
    ch8::ClueDone(ch8::kClueWholeEmblem);
    RemoveHighlight(zone, false);
    ch8::Sound("finditem");
    return true;
}
