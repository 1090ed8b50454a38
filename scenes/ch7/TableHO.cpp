#include "scenes/ch7/TableHO.h"

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scenes/ch7/Chapter7.h"

namespace {

qhAdventure* MakeTableHO() { return new qhAdvCh7_TableHO(); }

SceneClassRegistration s_qhAdvCh7_TableHO("qhAdvCh7_TableHO", &MakeTableHO);

constexpr int32_t kFirst = 0;
constexpr int32_t kFirstDone = 1;
constexpr int32_t kSecond = 2;
constexpr int32_t kSecondDone = 3;

}  // namespace

void qhAdvCh7_TableHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool firstOpen = GetGlobalFlag("ch7_TableHO1_unloked") > 0;

    // The first entry after the lamp opened the second search starts it.
    if (ch7::IsSet("ch7_TableHO2_unloked") && GetStage() == kFirstDone) {
        AddListObject(FindNode("scissors"));
        RefillList(20, 0);
        SetStage(kSecond);
    }
    // Never set up (or a stage no search has): the first search's list.
    if (GetStage() < kFirst || GetStage() > kSecondDone) {
        AddListObject(FindNode("key"));
        GetExcludedKeys().emplace_back("scissors");
        RefillList(20, 0);
        SetStage(kFirst);
    }
    if (GetStage() == kSecond) StartListSearch("label_ho2_*");
    else if (firstOpen && GetStage() == kFirst) StartListSearch("label_ho1_*");
    if (!self.IsValid()) return;
    if (GetGlobalFlag("ch7_fire2_off") <= 0) ch7::Loop(this, "ch7_fire", 0.3f);
}

void qhAdvCh7_TableHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    if (GetStage() == kFirst) {
        GiveInventoryItem("ch7_key", true);
        SetGlobalFlag("ch7_TableHO1_finished", 1);
        SetStage(kFirstDone);
    } else if (GetStage() == kSecond) {
        GiveInventoryItem("ch7_scissors", true);
        SetGlobalFlag("ch7_TableHO2_finished", 1);
        SetStage(kSecondDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene("Entrance");
}
