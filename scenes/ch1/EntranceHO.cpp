/*
 * Runs a one-entry object search for the lock box. The list is filled only while the stage is -1;
 * at stage 0, which nothing here moves on from, each entry starts the search again. Completion
 * sets the finished flag that entry had cleared and names the lock box as the scene to return to.
 */
#include "scenes/ch1/EntranceHO.h"

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "scene/Model.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeEntranceHO() { return new qhAdvCh1_EntranceHO(); }

SceneClassRegistration s_qhAdvCh1_EntranceHO("qhAdvCh1_EntranceHO", &MakeEntranceHO);

}  // namespace

void qhAdvCh1_EntranceHO::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    SetGlobalFlag("ch1_EntranceHO1_finished", 0);
    if (GetStage() == -1) {
        AddListObject(FindNode("resist_1"));
        RefillList(1, 0);
        SetStage(0);
    }
    if (GetStage() == 0) {
        StartListSearch("label_ho1_*");
        // Starting the search can end this scene too, hence a second check.
        if (!self.IsValid()) return;
        ShowHintText("$ID_CH1_EntranceHO_SHint", 1, false);
    }
}

void qhAdvCh1_EntranceHO::ShowListEntry(int32_t index) {
    if (GetStage() != 0) {
        qhAdventure::ShowListEntry(index);
        return;
    }
    ShowCountedListEntry(index, "ID_CH1_EntranceHO_resist");
}

void qhAdvCh1_EntranceHO::OnSearchComplete() {
    qhAdventure::OnSearchComplete();
    SetGlobalFlag("ch1_EntranceHO1_finished", 1);
    // The lock box then starts its minigame in the puzzle mode.
    SetReturnScene("LockBox");
}
