#include "scenes/ch8/Searches.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "ui/PanelControl.h"

void qhAdvCh8_Search::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventureCh8::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const bool first = GetGlobalFlag(values_.firstFlag) > 0;
    const bool second = GetGlobalFlag(values_.secondFlag) > 0;

    // The first entry after the second search opened sets up its list.
    if (second && GetStage() == kFirstDone) {
        AddStoryObject(values_.secondObject);
        RefillList(values_.secondRefill, 0);
        SetStage(kSecond);
    }
    // Never set up (or a stage no search has): the first search's list. A
    // list set up but never searched is not kept when the scene closes;
    // found empty, the first search would end at once with its reward.
    const bool firstListLost = GetStage() == kFirst && GetEntries().empty();
    if (GetStage() < kFirst || GetStage() > kSecondDone || firstListLost) {
        AddStoryObject(values_.firstObject);
        GetExcludedKeys().emplace_back(values_.excludedKey);
        RefillList(values_.firstRefill, 0);
        SetStage(kFirst);
    }
    if (GetStage() == kSecond) {
        StartListSearch("label_ho2_*");
    } else if (first && GetStage() == kFirst) {
        StartListSearch("label_ho1_*");
    }
}

void qhAdvCh8_Search::AddStoryObject(const char* name) {
    PanelControl* object = FindNode(name);
    if (!object || !AddListObject(object))
        LogPrintf("%s: no object %s for the list, refilled without it", GetSceneName().c_str(), name);
}

void qhAdvCh8_Search::OnSearchComplete() {
    qhAdventureCh8::OnSearchComplete();
    if (GetStage() == kFirst) {
        GiveInventoryItem(values_.firstReward, true);
        SetGlobalFlag(values_.firstDoneFlag, 1);
        SetStage(kFirstDone);
    } else {
        GiveInventoryItem(values_.secondReward, true);
        SetGlobalFlag(values_.secondDoneFlag, 1);
        SetStage(kSecondDone);
    }
    // The base leaves for it when the search's input block ends.
    SetReturnScene(values_.returnScene);
}
