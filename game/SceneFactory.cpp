#include "game/SceneFactory.h"

#include "core/Log.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

void qhStandInScene::Enter(std::string scene, int32_t chapter, std::string) {
    SetSceneName(scene);
    SetChapter(chapter);
    PanelManager* panels = PanelManager::Instance();
    const std::string main = StrFormat("ch%i_%s", chapter, scene.c_str());
    ref<qhLevel> self(this);
    PaneObject* pane = panels->AddPanel(main.c_str(), this);
    if (!pane) LogPrintf("panel not found:%s", main.c_str());
    // Opening a panel may end this level (its panel closed at once).
    if (!self.IsValid()) return;
    SetMainPane(pane);
    const std::string second = StrFormat("Main_ch%i_%s", chapter, scene.c_str());
    if (!panels->AddPanel(second.c_str(), nullptr)) LogPrintf("panel not found:%s", second.c_str());
}

qhLevel* qhGameManager::CreateScene(const std::string& scene, int32_t chapter, const std::string& returnScene,
                                    int32_t) {
    ref<qhLevel> level(new qhStandInScene());
    qhApplication::Instance()->AddLevel(level.Get());
    level->Enter(scene, chapter, returnScene);
    // The held item of the previous scene comes back with the inventory.
    return level.Get();
}

qhLevel* qhGameManager::MakeMinigame(const std::string&) { return nullptr; }
