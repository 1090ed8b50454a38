#include "scenes/ch6/MineHO.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"

namespace {

qhAdventure* MakeMineHO() { return new qhAdvCh3_MineHO(); }

SceneClassRegistration s_qhAdvCh3_MineHO("qhAdvCh3_MineHO", &MakeMineHO);

constexpr int32_t kFirst = 0;
constexpr int32_t kFirstDone = 1;
constexpr int32_t kSecond = 2;
constexpr int32_t kSecondDone = 3;

constexpr const char* kStickKey = "dynamite stick";

}  // namespace

void qhAdvCh3_MineHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool firstOpen = GetGlobalFlag("ch6_MineHO1_unloked") > 0;

    // The first entry after the entrance hall opened the second search starts it.
    if (GetGlobalFlag("ch6_MineHO2_unloked") > 0 && GetStage() == kFirstDone) {
        AddListObject(FindNode("dynamite stick_1"));
        RefillList(1, 0);
        ShowHintText("$ID_CH6_MineHO_SHint", 1, false);
        SetStage(kSecond);
    }
    // Never set up (or a stage no search has): the first search's list. The
    // sticks lie about from the start, but only the second search asks for them.
    if (GetStage() < kFirst || GetStage() > kSecondDone) {
        AddListObject(FindNode("faucet"));
        GetExcludedKeys().emplace_back("dynamite stick");
        RefillList(20, 0);
        SetStage(kFirst);
    }
    if (GetStage() == kSecond) StartListSearch("label_ho2_*");
    else if (firstOpen && GetStage() == kFirst) StartListSearch("label_ho1_*");
}

void qhAdvCh3_MineHO::ShowListEntry(int32_t index) {
    if (GetStage() != kSecond) {
        qhAdvCh6::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH6_MineHO_dynamite stick");
}

void qhAdvCh3_MineHO::OnObjectCollected(TransformNode* object) {
    const bool stick = GetStage() == kSecond && object && KeyMatches(object->GetName(), kStickKey);
    const math::vector2 at = object ? object->GetWorldPosition() : math::vector2();
    ref<qhLevel> self(this);
    qhAdvCh6::OnObjectCollected(object);
    if (!self.IsValid() || !stick || GetStage() != kSecond) return;
    qhInventory* inventory = qhInventory::Instance();
    const qhInventory::Record* record = inventory->FindRecord("ch6dinamit");
    const int32_t owned = record && record->total == ch6::kDynamiteSticks ? record->count : 0;
    inventory->AddFlyFrom(ch6::DynamiteStick(owned + 1), at, 1.0f);
}

void qhAdvCh3_MineHO::OnSearchComplete() {
    qhAdvCh6::OnSearchComplete();
    if (GetStage() == kFirst) {
        GiveInventoryItem("ch6valve", true);
        SetGlobalFlag("ch6_MineHO1_finished", 1);
        SetStage(kFirstDone);
    } else if (GetStage() == kSecond) {
        GiveInventoryItem("ch6dinamit", true);
        SetGlobalFlag("ch6_MineHO2_finished", 1);
        SetStage(kSecondDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Mine");
}
