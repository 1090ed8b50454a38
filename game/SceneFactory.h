// The scene and minigame factories. A scene is asked for by name and
// chapter, a minigame by name; the tables below say which class each one is.
// The objects come from a registry of class names that the scene and
// minigame classes fill by static registration (SceneClassRegistration,
// MinigameClassRegistration). A scene row whose class has not registered
// makes a plain qhAdventure ("scene class not built:<class>" on the debugger
// output); a minigame whose class has not registered is taken as an unknown
// name (qhGameManager::StartMinigame).
//
// The extra rows (demo and test scenes: SceneRegistration) are asked first,
// by name and chapter.
#pragma once

#include <cstdint>
#include <string>

class qhAdventure;
class qhLevel;

using SceneMaker = qhAdventure* (*)();
using MinigameMaker = qhLevel* (*)();

// ---- the tables ----
// The class of the chapter's first row of that name (compared exactly), or
// "qhAdventure" for any other name or a chapter outside 1 to 8.
const char* SceneClassFor(const std::string& scene, int32_t chapter);
// The minigame's class, or "" for a name the table does not know.
const char* MinigameClassFor(const std::string& name);

// ---- the class registry ----
// The first registration of a class name wins (false for a later one).
bool RegisterSceneClass(const char* className, SceneMaker make);
bool RegisterMinigameClass(const char* className, MinigameMaker make);
// Tests: a registration goes again.
void UnregisterSceneClass(const char* className);
void UnregisterMinigameClass(const char* className);
// Null when the class has not registered.
SceneMaker FindSceneClass(const std::string& className);
MinigameMaker FindMinigameClass(const std::string& className);

// At namespace scope: static SceneClassRegistration reg("qhAdvCh1_Stairs", &MakeStairs);
struct SceneClassRegistration {
    SceneClassRegistration(const char* className, SceneMaker make) { RegisterSceneClass(className, make); }
};
struct MinigameClassRegistration {
    MinigameClassRegistration(const char* className, MinigameMaker make) { RegisterMinigameClass(className, make); }
};

// ---- the extra rows ----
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
