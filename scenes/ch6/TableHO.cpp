#include "scenes/ch6/TableHO.h"

#include <cstring>
#include <string>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"

namespace {

qhAdventure* MakeTableHO() { return new qhAdvCh3_TableHO(); }

SceneClassRegistration s_qhAdvCh3_TableHO("qhAdvCh3_TableHO", &MakeTableHO);

constexpr int32_t kFirst = 0;
constexpr int32_t kFirstDone = 1;
constexpr int32_t kSecond = 2;
constexpr int32_t kSecondDone = 3;

constexpr const char* kTooth = "tooth";
constexpr const char* kCandle = "candle";
constexpr const char* kHelmet = "helmet";
constexpr const char* kCutters = "bg_wire-cutters";
constexpr const char* kLighter = "bg_lighter";
constexpr const char* kFire = "bg_cnd_fire";
// The hidden feathers' names: the prefix, then the feather's digit.
constexpr const char* kHiddenFeather = "bg_feather_hidden%i";
constexpr size_t kFeatherDigitAt = 17;

}  // namespace

void qhAdvCh3_TableHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool firstOpen = GetGlobalFlag("ch6_TableHO1_unloked") > 0;
    skullCracked_ = GetSceneFlag("m_skull_cracked") > 0;
    candleOn_ = GetSceneFlag("m_candle_on") > 0;
    // Never stored: the list's entries on show set them again on every entry.
    toothActive_ = false;
    candleActive_ = false;
    helmetActive_ = false;
    for (int32_t i = 0; i < kFeathers; ++i) {
        featherAdded_[i] = GetSceneFlag(StrFormat("m_feather_added%i", i)) > 0;
        ch6::ShowNode(this, StrFormat("bg_feather_hidden%i", i), !featherAdded_[i]);
        ch6::ShowNode(this, StrFormat("bg_feather_%i", i), featherAdded_[i]);
        ch6::ShowNode(this, StrFormat("zone_feather%i", i), false);
    }
    for (const char* zone : {"zone_skull", "zone_pliers", "zone_lighter", "zone_candle", "zone_helmet"})
        ch6::ShowNode(this, zone, false);
    // A tool used up on its thing is gone from the table for good.
    ch6::ShowNode(this, kCutters, !skullCracked_);
    ch6::ShowNode(this, kLighter, !candleOn_);

    // The first entry after the laboratory's first burning starts the second search.
    if (GetGlobalFlag("ch6_TableHO2_unloked") > 0 && GetStage() == kFirstDone) {
        AddListObject(FindNode("log_1"));
        RefillList(1, 0);
        ShowHintText("$ID_CH6_TableHO_SHint", 1, false);
        SetStage(kSecond);
    }
    // Never set up (or a stage no search has): the first search's list. The
    // logs lie about from the start, but only the second search asks for them.
    if (GetStage() < kFirst || GetStage() > kSecondDone) {
        for (const char* name : {kTooth, kHelmet, kCandle}) AddListObject(FindNode(name));
        GetExcludedKeys().emplace_back("log");
        RefillList(20, 0);
        SetStage(kFirst);
    }
    // A candle or helmet found (in a search left before its end, or the
    // first search done) takes its flame or feathers with it.
    if (GetStage() > kFirst || WasFound(kCandle)) HideWhatWentWith(kCandle);
    if (GetStage() > kFirst || WasFound(kHelmet)) HideWhatWentWith(kHelmet);
    if (GetStage() == kSecond) {
        StartListSearch("label_ho2_*");
    } else if (firstOpen && GetStage() == kFirst) {
        StartListSearch("label_ho1_*");
        if (!self.IsValid()) return;
        AddActions();
    }
}

bool qhAdvCh3_TableHO::WasFound(const char* thing) {
    // A found thing's stored value is 0 (never stored: -1, still to find: above 0).
    TransformNode* node = FindNode(thing);
    return node && node->GetValue() == 0;
}

void qhAdvCh3_TableHO::HideWhatWentWith(const char* thing) {
    if (std::strcmp(thing, kCandle) == 0) ch6::ShowNode(this, kFire, false);
    if (std::strcmp(thing, kHelmet) == 0)
        for (int32_t i = 0; i < kFeathers; ++i) ch6::ShowNode(this, StrFormat("bg_feather_%i", i), false);
}

void qhAdvCh3_TableHO::OnObjectCollected(TransformNode* object) {
    const bool candle = ch6::Named(object, kCandle), helmet = ch6::Named(object, kHelmet);
    ref<qhLevel> self(this);
    qhAdvCh6::OnObjectCollected(object);
    if (!self.IsValid()) return;
    if (candle) HideWhatWentWith(kCandle);
    if (helmet) HideWhatWentWith(kHelmet);
}

void qhAdvCh3_TableHO::AddActions() {
    if (!skullCracked_) AddEntryAction(FindNode(kTooth), true, kCutters, "bg_skull");
    if (!candleOn_) {
        AddEntryAction(FindNode(kCandle), true, kLighter, kCandle);
        ch6::ShowNode(this, kFire, false);
    }
    if (AllFeathersAdded()) return;
    // The hint then points at the hidden feathers as well as at the helmet.
    AddEntryAction(FindNode(kHelmet), true, "bg_feather_hidden0", "bg_feather_hidden1");
    AddEntryAction(FindNode(kHelmet), true, "bg_feather_hidden2", kHelmet);
}

bool qhAdvCh3_TableHO::AllFeathersAdded() const {
    for (bool added : featherAdded_)
        if (!added) return false;
    return true;
}

void qhAdvCh3_TableHO::ShowListEntry(int32_t index) {
    if (GetStage() != kSecond) {
        qhAdvCh6::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH6_TableHO_log");
}

void qhAdvCh3_TableHO::OnEntryObjectActivated(TransformNode* object) {
    if (!skullCracked_ && ch6::Named(object, kTooth)) {
        ch6::ShowNode(this, "zone_skull", true);
        ch6::ShowNode(this, "zone_pliers", true);
        toothActive_ = true;
    }
    if (!candleOn_ && ch6::Named(object, kCandle)) {
        ch6::ShowNode(this, "zone_candle", true);
        ch6::ShowNode(this, "zone_lighter", true);
        candleActive_ = true;
    }
    // A helmet with its feathers back is an ordinary thing: its zones would
    // only stand in the way of finding it.
    if (!AllFeathersAdded() && ch6::Named(object, kHelmet)) {
        ch6::ShowNode(this, "zone_helmet", true);
        for (int32_t i = 0; i < kFeathers; ++i) ch6::ShowNode(this, StrFormat("zone_feather%i", i), true);
        helmetActive_ = true;
    }
}

bool qhAdvCh3_TableHO::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (ClickEmptyHanded(zone)) return true;
    } else if (ch6::Named(zone, "zone_candle") && ch6::Named(held, kLighter) && candleActive_ && !candleOn_) {
        return LightCandle();
    } else if (ch6::Named(zone, "zone_skull") && ch6::Named(held, kCutters) && toothActive_ && !skullCracked_) {
        return CrackSkull();
    } else if (ch6::Named(zone, "zone_helmet") && held->GetName() &&
               std::strstr(held->GetName(), std::string(kHiddenFeather, kFeatherDigitAt).c_str()) && helmetActive_) {
        return AddFeather(held);
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh3_TableHO::ClickEmptyHanded(TransformNode* zone) {
    if (ch6::Named(zone, "zone_pliers") && toothActive_ && !skullCracked_) {
        TakeInHand(FindNode(kCutters), false);
        return true;
    }
    for (int32_t i = 0; i < kFeathers; ++i) {
        if (ch6::Named(zone, StrFormat("zone_feather%i", i)) && helmetActive_ && !featherAdded_[i]) {
            TakeInHand(FindNode(StrFormat("bg_feather_hidden%i", i)), false);
            return true;
        }
    }
    if (ch6::Named(zone, "zone_lighter") && candleActive_ && !candleOn_) {
        TakeInHand(FindNode(kLighter), false);
        return true;
    }
    if (ch6::Named(zone, "zone_skull") && toothActive_ && !skullCracked_) {
        ShowTutorialText("$ID_CH6_TableHO_Scull_click");
        return true;
    }
    if (ch6::Named(zone, "zone_helmet") && helmetActive_ && !AllFeathersAdded()) {
        ShowTutorialText("$ID_CH6_TableHO_Helmet_click");
        return true;
    }
    if (ch6::Named(zone, "zone_candle") && candleActive_ && !candleOn_) {
        ShowTutorialText("$ID_CH6_TableHO_candle_notb");
        return true;
    }
    return false;
}

// Handled here: the candle's zone is hidden now, and the base would refuse
// the press and count it as a wrong click.
bool qhAdvCh3_TableHO::LightCandle() {
    candleOn_ = true;
    ch6::SetOwnFlag(this, "m_candle_on", 1);
    ch6::ShowNode(this, kFire, true);
    ch6::PlayOn(this, kFire, "fadeins", 0.5f);
    MarkEntry(FindNode(kCandle), false);
    // The lighter is used up.
    ReleaseHeldItem(false);
    ch6::ShowNode(this, "zone_lighter", false);
    ch6::ShowNode(this, "zone_candle", false);
    PlaySoundEffect("ch6_lighter", -1.0f);
    return true;
}

// Handled for the same reason as the candle.
bool qhAdvCh3_TableHO::CrackSkull() {
    skullCracked_ = true;
    ch6::SetOwnFlag(this, "m_skull_cracked", 1);
    MarkEntry(FindNode(kTooth), false);
    // The cutters are used up; the tooth is found at once, without a
    // silhouette or a sound.
    ReleaseHeldItem(false);
    ref<qhLevel> self(this);
    FindObject(FindNode(kTooth), false, false);
    if (!self.IsValid()) return true;
    ch6::ShowNode(this, "zone_skull", false);
    ch6::ShowNode(this, "zone_pliers", false);
    PlaySoundEffect("ch1_radio", -1.0f);
    return true;
}

bool qhAdvCh3_TableHO::AddFeather(TransformNode* feather) {
    // Only the three feathers name one; any other node of the kind is
    // refused and stays in hand.
    const char* name = feather->GetName();
    const size_t at = kFeatherDigitAt;
    if (std::strlen(name) != at + 1 || name[at] < '0' || name[at] >= '0' + kFeathers) {
        LogPrintf("tableho: %s in hand names no feather 0..%i of the helmet, nothing changes", name, kFeathers - 1);
        return true;
    }
    const int32_t k = name[at] - '0';
    if (!featherAdded_[k]) {
        featherAdded_[k] = true;
        ch6::SetOwnFlag(this, StrFormat("m_feather_added%i", k), 1);
        const std::string shown = StrFormat("bg_feather_%i", k);
        ch6::ShowNode(this, shown.c_str(), true);
        ch6::PlayOn(this, shown.c_str(), "fadeins", 0.2f);
        ReleaseHeldItem(false);
        PlaySoundEffect("ch3_mg_take", -1.0f);
    }
    if (AllFeathersAdded()) {
        for (int32_t i = 0; i < kFeathers; ++i) ch6::ShowNode(this, StrFormat("zone_feather%i", i), false);
        MarkEntry(FindNode(kHelmet), false);
        ch6::ShowNode(this, "zone_helmet", false);
    }
    return true;
}

void qhAdvCh3_TableHO::OnSearchComplete() {
    qhAdvCh6::OnSearchComplete();
    if (GetStage() == kFirst) {
        GiveInventoryItem("ch6probirka_yellow", true);
        SetGlobalFlag("ch6_TableHO1_finished", 1);
        SetStage(kFirstDone);
    } else if (GetStage() == kSecond) {
        GiveInventoryItem("ch6wood", true);
        SetGlobalFlag("ch6_TableHO2_finished", 1);
        // Done for good: a later entry starts no search (and gives no second wood).
        SetStage(kSecondDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Prison");
}
