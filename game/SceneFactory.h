// The scene factory's extra rows: scene classes that demo and test code
// register before main (a static SceneRegistration), asked by name and
// chapter before the scene table. Until the scene table exists every other
// scene is a plain qhAdventure (qhGameManager::CreateScene). No minigame name
// is known yet (qhGameManager::MakeMinigame).
#pragma once

#include <cstdint>
#include <string>

class qhAdventure;

using SceneMaker = qhAdventure* (*)();

struct ExtraSceneRow {
    const char* name;
    int32_t chapter;
    SceneMaker make;
};

// Adds a row; a later row of the same name and chapter is never asked.
void RegisterExtraScene(const ExtraSceneRow& row);
// The first row of that name and chapter; null when none.
const ExtraSceneRow* FindExtraScene(const std::string& name, int32_t chapter);

// At namespace scope: static SceneRegistration reg("Room", 1, &MakeRoom);
struct SceneRegistration {
    SceneRegistration(const char* name, int32_t chapter, SceneMaker make) {
        RegisterExtraScene({name, chapter, make});
    }
};
