#include "game/SceneFactory.h"

#include <map>
#include <vector>

#include "core/Misses.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/sys/Diag.h"

namespace {

// The fields point at string literals, so the class names handed out by the lookups stay valid for
// the whole run.
struct ClassRow {
    const char* scene;
    const char* className;
};

// Per chapter, in comparison order: the first match wins. Some chapter-2 and
// chapter-6 rows name chapter-3 classes; they are the classes those scenes use.
const std::vector<ClassRow> kChapterScenes[8] = {
    {
        {"HouseStairs", "qhAdvCh1_Stairs"}, {"StairsDoor", "qhAdvCh1_StairsDoor"}, {"Room1", "qhAdvCh1_Room1"},
        {"RoomDoor", "qhAdvCh1_RoomDoor"}, {"HouseDoor", "qhAdvCh1_HouseDoor"}, {"Cupboard", "qhAdvCh1_Cupboard"},
        {"Seif1", "qhAdvCh1_Seif1"}, {"SeifFront", "qhAdvCh1_SeifFront"}, {"Bath", "qhAdvCh1_Bath"},
        {"Bathroom", "qhAdvCh1_Bathroom"}, {"Entrance", "qhAdvCh1_Entrance"},
        {"EntranceHO", "qhAdvCh1_EntranceHO"}, {"LockBox", "qhAdvCh1_LockBox"},
        {"GarderobHO", "qhAdvCh1_GarderobHO"}, {"Corridor", "qhAdvCh1_Corridor"}, {"Couch", "qhAdvCh1_Couch"},
        {"Office", "qhAdvCh1_Office"},
    },
    {
        {"Workshop", "qhAdvCh2_Workshop"}, {"Back", "qhAdvCh2_Back"}, {"TankZoom", "qhAdvCh2_TankZoom"},
        {"Portrait", "qhAdvCh2_Portrait"}, {"Gate", "qhAdvCh2_Gate"}, {"Door", "qhAdvCh2_Door"},
        {"ManorFront", "qhAdvCh2_ManorFront"}, {"Side", "qhAdvCh2_Side"}, {"Basement1", "qhAdvCh2_Basement1"},
        {"Corridor1", "qhAdvCh2_Corridor1"}, {"Small1", "qhAdvCh2_Small1"}, {"EBox", "qhAdvCh2_EBox"},
        {"Corridor2", "qhAdvCh2_Corridor2"}, {"HousePipes", "qhAdvCh2_HousePipes"},
        {"Cupboard", "qhAdvCh2_Cupboard"}, {"Hall", "qhAdvCh2_Hall"}, {"BaseWorkshop", "qhAdvCh3_BaseWorkshop"},
        {"Inside_zoom1", "qhAdvCh2_Portrait_zoom1"}, {"Inside_zoom2", "qhAdvCh2_Portrait_zoom2"},
        {"ManorHO", "qhAdvCh3_ManorHO"}, {"CarHO", "qhAdvCh3_CarHO"}, {"LockZoom", "qhAdvCh2_LockZoom"},
    },
    {
        {"Lift", "qhAdvCh3_Lift"}, {"Koridor1", "qhAdvCh3_Koridor1"}, {"Koridor2", "qhAdvCh3_Koridor2"},
        {"Koridor3", "qhAdvCh3_Koridor3"}, {"Tools", "qhAdvCh3_Tools"}, {"Cooler", "qhAdvCh3_Cooler"},
        {"Dig", "qhAdvCh3_Dig"}, {"DigZoom", "qhAdvCh3_DigZoom"}, {"Koridor4ho", "qhAdvCh3_Koridor4"},
        {"Storage", "qhAdvCh3_Storage"}, {"Vent", "qhAdvCh3_Vent"}, {"LockersZoom", "qhAdvCh3_LockersZoom"},
        {"Lockers", "qhAdvCh3_Lockers"},
    },
    {
        {"Corridor", "qhAdvCh4_Corridor"}, {"Stairs", "qhAdvCh4_Stairs"}, {"AtticHO", "qhAdvCh4_AtticHO"},
        {"Storage", "qhAdvCh4_Storage"}, {"Office", "qhAdvCh4_Office"}, {"Painting", "qhAdvCh4_Painting"},
        {"Seif", "qhAdvCh4_Seif"},
    },
    {
        {"Entrance", "qhAdvCh5_Entrance"}, {"Corridor", "qhAdvCh5_Corridor"},
        {"Exposition", "qhAdvCh5_Exposition"}, {"Boardzoom", "qhAdvCh5_BoardZoom"},
        {"Storage", "qhAdvCh5_StorageHO"}, {"Office", "qhAdvCh5_Office"}, {"Hall", "qhAdvCh5_Hall"},
        {"Bathroom", "qhAdvCh5_Bathroom"}, {"TableHO", "qhAdvCh5_TableHO"},
        {"ExpositionLeft", "qhAdvCh5_ExpositionLeft"},
    },
    {
        {"Cell", "qhAdvCh6_Cell"}, {"Lock", "qhAdvCh6_Lock"}, {"CellWindow", "qhAdvCh6_CellWindow"},
        {"Prison", "qhAdvCh6_Prison"}, {"Corridor1", "qhAdvCh6_Corridor1"},
        {"Intersection", "qhAdvCh6_Intersection"}, {"IntersectionZoom", "qhAdvCh6_IntersectionZoom"},
        {"Mine", "qhAdvCh6_Mine"}, {"VampireGuard", "qhAdvCh6_VampireGuard"},
        {"GuardCloseup", "qhAdvCh6_GuardCloseup"}, {"Library", "qhAdvCh6_Library"}, {"Lab", "qhAdvCh6_Lab"},
        {"TubeLeft", "qhAdvCh6_TubeLeft"}, {"TableHO", "qhAdvCh3_TableHO"}, {"MineHO", "qhAdvCh3_MineHO"},
        {"TubeRightHO", "qhAdvCh3_TubeRightHO"}, {"BloodMG", "qhAdvCh3_BloodMG"},
        {"EntranceHall", "qhAdvCh3_EntranceHall"}, {"Temple", "qhAdvCh3_Temple"},
        {"Corridor2", "qhAdvCh6_Corridor2"},
    },
    {
        {"Entrance", "qhAdvCh7_Entrance"}, {"Coffeetable", "qhAdvCh7_Coffeetable"},
        {"Elevator", "qhAdvCh7_Elevator"}, {"Box", "qhAdvCh7_Box"}, {"Lamp", "qhAdvCh7_Lamp"},
        {"TableHO", "qhAdvCh7_TableHO"},
    },
    {
        {"Entrance", "qhAdvCh8_Entrance"}, {"Dorm", "qhAdvCh8_Dorm"}, {"CaninaHO", "qhAdvCh8_CaninaHO"},
        {"ReliquaireHO", "qhAdvCh8_ReliquaireHO"}, {"Fireplace", "qhAdvCh8_Fireplace"},
        {"Canina", "qhAdvCh8_Canina"}, {"Reliquaire", "qhAdvCh8_Reliquaire"},
        {"ReliquaireGerb", "qhAdvCh8_ReliquaireGerb"}, {"EntranceDoor", "qhAdvCh8_EntranceDoor"},
        {"Secret", "qhAdvCh8_Secret"},
    },
};

// Here the scene field holds the minigame's name.
const ClassRow kMinigames[] = {
    {"RGPuzzle", "qhRGPuzzle"},
    {"PaperCracked", "qhPaperCracked"},
    {"LockBox", "qhLockBox"},
    {"PuzzleCircle", "qhPuzzleCircle"},
    {"PrisonMine", "qhPrisonMine"},
    {"MuseumCorridor", "qhMuseumCorridor"},
    {"MuseumEntrance", "qhMuseumEntrance"},
    {"TemplePrison", "qhTemplePrison"},
    {"Lamps", "qhLamps"},
    {"GerbMG", "qhGerb"},
};

// Kept in order of registration, which is also the order FindExtraScene searches.
std::vector<ExtraSceneRow>& Rows() {
    static std::vector<ExtraSceneRow> rows;
    return rows;
}

// Filled before main by static registrations: function-local so that the
// order of those registrations does not matter.
std::map<std::string, SceneMaker>& SceneClasses() {
    static std::map<std::string, SceneMaker> classes;
    return classes;
}
// Apart from the scene map, so the same class name could stand in both without a clash.
std::map<std::string, MinigameMaker>& MinigameClasses() {
    static std::map<std::string, MinigameMaker> classes;
    return classes;
}

}  // namespace

// The chapter picks the table, so one scene name can mean several classes: "Corridor" is
// qhAdvCh1_Corridor in chapter 1 and qhAdvCh4_Corridor in chapter 4, while chapter 2 has only
// "Corridor1" and "Corridor2" and gives "qhAdventure".
const char* SceneClassFor(const std::string& scene, int32_t chapter) {
    // Chapters count from 1 and the array from 0; this check keeps chapter - 1 within 0 to 7.
    if (chapter < 1 || chapter > 8) return "qhAdventure";
    for (const ClassRow& row : kChapterScenes[chapter - 1])
        if (scene == row.scene) return row.className;
    return "qhAdventure";
}

const char* MinigameClassFor(const std::string& name) {
    for (const ClassRow& row : kMinigames)
        if (name == row.scene) return row.className;
    // MakeMinigame tests for this empty name and then leaves the registry alone.
    return "";
}

// The name is copied into the map's key, so the caller's string need not outlive the call. emplace
// leaves an existing entry as it is and reports false.
bool RegisterSceneClass(const char* className, SceneMaker make) {
    // A null name cannot become a std::string, and a null maker would look like a missing class to
    // FindSceneClass.
    if (!className || !make) return false;
    return SceneClasses().emplace(className, make).second;
}

bool RegisterMinigameClass(const char* className, MinigameMaker make) {
    if (!className || !make) return false;
    return MinigameClasses().emplace(className, make).second;
}

// Since registering never overwrites, an entry has to be erased here before another maker can take
// its name.
void UnregisterSceneClass(const char* className) {
    if (className) SceneClasses().erase(className);
}

void UnregisterMinigameClass(const char* className) {
    if (className) MinigameClasses().erase(className);
}

// Uses find and not operator[], which would insert a null maker for an unknown name and so make a
// later registration of that name fail.
SceneMaker FindSceneClass(const std::string& className) {
    auto it = SceneClasses().find(className);
    return it == SceneClasses().end() ? nullptr : it->second;
}

MinigameMaker FindMinigameClass(const std::string& className) {
    auto it = MinigameClasses().find(className);
    return it == MinigameClasses().end() ? nullptr : it->second;
}

// Only the name's pointer is stored, so the string must live as long as the rows do; a literal
// does. A row without a name or maker is dropped silently.
void RegisterExtraScene(const ExtraSceneRow& row) {
    if (row.name && row.make) Rows().push_back(row);
}

// The result points into the vector. Adding another row may move the storage, so use the pointer
// before the next registration and do not keep it.
const ExtraSceneRow* FindExtraScene(const std::string& name, int32_t chapter) {
    for (const ExtraSceneRow& row : Rows())
        if (row.chapter == chapter && name == row.name) return &row;
    return nullptr;
}

namespace {

// The scene's object; madeClass gets its class ("" for an extra row's).
qhAdventure* MakeSceneObject(const std::string& scene, int32_t chapter, std::string& madeClass) {
    // Stays empty when an extra row makes the scene, so SceneClassOf then answers with an empty
    // string.
    madeClass.clear();
    if (const ExtraSceneRow* row = FindExtraScene(scene, chapter)) {
        // A maker that returns null does not end the search; the tables get their turn.
        if (qhAdventure* made = row->make()) return made;
    }
    const std::string className = SceneClassFor(scene, chapter);
    // Set ahead of the lookup so that both ways to a plain scene report this class. It changes
    // only once a maker has really delivered an object.
    madeClass = "qhAdventure";
    // Being plain by the table is normal, so this leaves before the debug message.
    if (className == madeClass) return new qhAdventure();
    if (SceneMaker make = FindSceneClass(className)) {
        // A registered maker that returns null ends like a missing one, with the message and the
        // plain scene.
        if (qhAdventure* made = make()) {
            madeClass = className;
            return made;
        }
    }
    // The scene's own class comes with its chapter; until then the plain scene stands in.
    platform::DebugOutput(("scene class not built:" + className + "\n").c_str());
    return new qhAdventure();
}

}  // namespace

qhLevel* qhGameManager::CreateScene(const std::string& scene, int32_t chapter, const std::string& returnScene,
                                    int32_t) {
    std::string madeClass;
    // ref<> is a weak reference, so the level is asked for again after Enter instead of being kept
    // as a raw pointer. If it has died by then, the cast below gives null and no item is taken.
    ref<qhLevel> level(MakeSceneObject(scene, chapter, madeClass));
    // Recorded before Enter, so SceneClassOf can already answer for this level while it is being
    // entered.
    madeScene_ = level.Get();
    madeSceneClass_ = madeClass;
    qhApplication::Instance()->AddLevel(level.Get());
    level->Enter(scene, chapter, returnScene);
    // The item in hand when the last scene was left comes back, unless this
    // scene started a search (the held-item name stays for a later scene).
    auto* made = dynamic_cast<qhAdventure*>(level.Get());
    if (made && !heldItemName_.empty() && !made->IsListSearchOn() && !made->IsShapeSearchOn() &&
        qhInventory::Exists()) {
        // The item is looked up by name in the inventory; when no node has that name, nothing is
        // taken.
        if (qhItem* item = qhInventory::Instance()->FindItemNode(heldItemName_)) made->TakeInHand(item, false);
    }
    return level.Get();
}

// Knows only the level CreateScene made last: after scenes A and B, asking about A gives an empty
// string. The null test comes first because a null level would otherwise match an emptied
// madeScene_ and return the class of a scene that is gone.
std::string qhGameManager::SceneClassOf(const qhLevel* level) const {
    return level && madeScene_.Get() == level ? madeSceneClass_ : std::string();
}

// Unlike CreateScene, this only makes the object: it neither adds it to the application nor enters
// it.
qhLevel* qhGameManager::MakeMinigame(const std::string& name) {
    const std::string className = MinigameClassFor(name);
    // A class that has not registered yet: the caller logs the name as unknown.
    MinigameMaker make = className.empty() ? nullptr : FindMinigameClass(className);
    // Noted both for a name outside the table and for a class without a maker.
    if (!make) misses::Note("minigame", name);
    return make ? make() : nullptr;
}
