#include "game/SceneFactory.h"

#include <vector>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"

namespace {

std::vector<ExtraSceneRow>& Rows() {
    static std::vector<ExtraSceneRow> rows;
    return rows;
}

}  // namespace

void RegisterExtraScene(const ExtraSceneRow& row) {
    if (row.name && row.make) Rows().push_back(row);
}

const ExtraSceneRow* FindExtraScene(const std::string& name, int32_t chapter) {
    for (const ExtraSceneRow& row : Rows())
        if (row.chapter == chapter && name == row.name) return &row;
    return nullptr;
}

qhLevel* qhGameManager::CreateScene(const std::string& scene, int32_t chapter, const std::string& returnScene,
                                    int32_t) {
    const ExtraSceneRow* row = FindExtraScene(scene, chapter);
    qhAdventure* made = row ? row->make() : nullptr;
    ref<qhLevel> level(made ? made : new qhAdventure());
    qhApplication::Instance()->AddLevel(level.Get());
    level->Enter(scene, chapter, returnScene);
    // The held item of the previous scene comes back with the inventory bar.
    return level.Get();
}

qhLevel* qhGameManager::MakeMinigame(const std::string&) { return nullptr; }
