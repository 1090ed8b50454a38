// The scene and minigame factories (game.factory.*): which name makes which
// class, the extra rows asked first, the class registry, the plain scene
// standing in for a class not built yet, and the held item given back.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "tests/game/chapter/ChapterFixture.h"

namespace chaptertest {
namespace {

using kittest::KitScene;

// The three empty classes add nothing but a type of their own, by which dynamic_cast can tell
// which maker was called. ElevatorExtra and ElevatorScene are siblings, so a cast to one fails for
// the other.
class LampScene : public qhAdventure {};
class ElevatorExtra : public qhAdventure {};
class ElevatorScene : public qhAdventure {};

// A kit scene that starts a search of one kind as it enters.
class SearchingKit : public KitScene {
public:
    explicit SearchingKit(bool list) : list_(list) {}
    // The name asked for is dropped and "Kit" handed to the base, so "KitList" and "KitShape"
    // enter as the kit scene does. The base enters first and the search is switched on before
    // Enter returns, so it is already running when the held item would be given back.
    void Enter(std::string, int32_t chapter, std::string extra) override {
        KitScene::Enter("Kit", chapter, extra);
        if (list_) SetListSearch(true);
        else SetShapeSearch(true);
    }

private:
    bool list_;
};

// The registries take plain function pointers, which cannot carry a value. That is why each kind
// of search has a maker of its own with the flag fixed inside. Every maker returns a new object.
qhAdventure* MakeKit() { return new KitScene(); }
qhAdventure* MakeListKit() { return new SearchingKit(true); }
qhAdventure* MakeShapeKit() { return new SearchingKit(false); }
qhAdventure* MakeLamp() { return new LampScene(); }
qhAdventure* MakeElevatorExtra() { return new ElevatorExtra(); }
qhAdventure* MakeElevator() { return new ElevatorScene(); }
qhLevel* MakeGame() { return new gametest::TestLevel("paper"); }

// Objects at namespace scope are constructed as the program starts, so these rows hold for every
// test in the binary and not just for this fixture. The Elevator row deliberately covers a name
// and chapter that the table also knows.
SceneRegistration kitRow("Kit", 1, &MakeKit);
SceneRegistration listRow("KitList", 1, &MakeListKit);
SceneRegistration shapeRow("KitShape", 1, &MakeShapeKit);
SceneRegistration elevatorRow("Elevator", 7, &MakeElevatorExtra);

class factory : public ChapterTest {
protected:
    // The base loads first; the inventory models and panels on top are what HoldingKey needs for
    // its "InvBar" panel and "Key" item.
    void LoadData() override {
        ChapterTest::LoadData();
        ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
        ASSERT_TRUE(LoadPanels("inv_panels.xml"));
    }
    void TearDown() override {
        UnregisterSceneClass("qhAdvCh7_Lamp");
        UnregisterSceneClass("qhAdvCh7_Elevator");
        // A minigame class a test took away comes back.
        for (const auto& [className, maker] : replaced_) {
            UnregisterMinigameClass(className.c_str());
            if (maker) RegisterMinigameClass(className.c_str(), maker);
        }
        ChapterTest::TearDown();
    }
    // The kit scene holding the bar's "Key".
    KitScene* HoldingKey() {
        KitScene* scene = EnterKit();
        if (!scene || !Panels()->AddPanel("InvBar", nullptr)) return nullptr;
        qhInventory* inv = qhInventory::Instance();
        if (!inv->AddFromCenter("Key", false)) return nullptr;
        Run(1.0f);
        PaneObject* bar = inv->GetPanel();
        inv->OnSlotClicked(bar ? bar->FindChild<PanelControl>("btn_0") : nullptr);
        // The click itself reports nothing, so the scene is asked whether it now holds an item.
        return scene->GetHeldItem() ? scene : nullptr;
    }
    // The minigame class taken away for the test, as when it is not built.
    void Unbuilt(const char* className) {
        // The maker is fetched before the class is unregistered; afterwards the lookup would no
        // longer find it and TearDown would have nothing to put back.
        replaced_.emplace_back(className, FindMinigameClass(className));
        UnregisterMinigameClass(className);
    }

    // Class name and former maker of each minigame class taken away, in the order taken. Filled by
    // Unbuilt, read by TearDown.
    std::vector<std::pair<std::string, MinigameMaker>> replaced_;
};

TEST_F(factory, TheChapterDecidesTheClassOfANameSeveralChaptersShare) {
    // The class cannot be composed from chapter and name. "TableHO" in chapter 6 gives
    // qhAdvCh3_TableHO, with another chapter's number, and "Storage" in chapter 5 gives
    // qhAdvCh5_StorageHO, with another name. Case counts too: "housestairs" finds no row. Whatever
    // has no row, including chapters -1, 0 and 9 and the empty name, is a qhAdventure.
    const struct {
        const char* scene;
        int32_t chapter;
        const char* expected;
    } cases[] = {
        {"Entrance", 1, "qhAdvCh1_Entrance"},   {"Entrance", 5, "qhAdvCh5_Entrance"},
        {"Entrance", 7, "qhAdvCh7_Entrance"},   {"Entrance", 8, "qhAdvCh8_Entrance"},
        {"Entrance", 2, "qhAdventure"},         {"Entrance", 3, "qhAdventure"},
        {"HouseStairs", 1, "qhAdvCh1_Stairs"},  {"housestairs", 1, "qhAdventure"},
        {"HouseStairs", 0, "qhAdventure"},      {"HouseStairs", 9, "qhAdventure"},
        {"HouseStairs", -1, "qhAdventure"},     {"HouseStairs", 2, "qhAdventure"},
        {"TableHO", 5, "qhAdvCh5_TableHO"},     {"TableHO", 6, "qhAdvCh3_TableHO"},
        {"TableHO", 7, "qhAdvCh7_TableHO"},     {"TableHO", 1, "qhAdventure"},
        {"Storage", 3, "qhAdvCh3_Storage"},     {"Storage", 4, "qhAdvCh4_Storage"},
        {"Storage", 5, "qhAdvCh5_StorageHO"},   {"Corridor", 1, "qhAdvCh1_Corridor"},
        {"Corridor", 4, "qhAdvCh4_Corridor"},   {"Corridor", 5, "qhAdvCh5_Corridor"},
        {"Office", 1, "qhAdvCh1_Office"},       {"Office", 4, "qhAdvCh4_Office"},
        {"Office", 5, "qhAdvCh5_Office"},       {"Cupboard", 1, "qhAdvCh1_Cupboard"},
        {"Cupboard", 2, "qhAdvCh2_Cupboard"},   {"Hall", 2, "qhAdvCh2_Hall"},
        {"Hall", 5, "qhAdvCh5_Hall"},           {"Bathroom", 1, "qhAdvCh1_Bathroom"},
        {"Bathroom", 5, "qhAdvCh5_Bathroom"},   {"Bath", 1, "qhAdvCh1_Bath"},
        {"Corridor1", 2, "qhAdvCh2_Corridor1"}, {"Corridor1", 6, "qhAdvCh6_Corridor1"},
        {"Corridor2", 2, "qhAdvCh2_Corridor2"}, {"Corridor2", 6, "qhAdvCh6_Corridor2"},
        {"BaseWorkshop", 2, "qhAdvCh3_BaseWorkshop"}, {"Inside_zoom2", 2, "qhAdvCh2_Portrait_zoom2"},
        {"Koridor4ho", 3, "qhAdvCh3_Koridor4"}, {"Boardzoom", 5, "qhAdvCh5_BoardZoom"},
        {"Temple", 6, "qhAdvCh3_Temple"},       {"Lamp", 7, "qhAdvCh7_Lamp"},
        {"Secret", 8, "qhAdvCh8_Secret"},       {"LockZoom", 2, "qhAdvCh2_LockZoom"},
        {"Seif", 4, "qhAdvCh4_Seif"},           {"Lockers", 3, "qhAdvCh3_Lockers"},
        {"", 1, "qhAdventure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.chapter));
        // Compares the text; EXPECT_EQ on two char pointers would compare addresses. Only the name
        // of the class is asked for here and no scene is made.
        EXPECT_STREQ(SceneClassFor(c.scene, c.chapter), c.expected);
    }
}

TEST_F(factory, MinigameNamesAreComparedExactly) {
    // An unknown minigame gives an empty string, where an unknown scene gives the plain class. A
    // trailing space or another case is enough to miss, and so is "Gerb", since that row is named
    // "GerbMG".
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"RGPuzzle", "qhRGPuzzle"},   {"PaperCracked", "qhPaperCracked"}, {"LockBox", "qhLockBox"},
        {"PuzzleCircle", "qhPuzzleCircle"}, {"PrisonMine", "qhPrisonMine"}, {"MuseumCorridor", "qhMuseumCorridor"},
        {"MuseumEntrance", "qhMuseumEntrance"}, {"TemplePrison", "qhTemplePrison"}, {"Lamps", "qhLamps"},
        {"GerbMG", "qhGerb"},         {"lockbox", ""}, {"Gerb", ""}, {"LockBox ", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(MinigameClassFor(c.name), c.expected);
    }
}


TEST_F(factory, ARowWhoseClassIsNotBuiltMakesAPlainSceneAndSaysSo) {
    // The game's own lamp close-up is linked in: out of the way for the test.
    const SceneMaker built = FindSceneClass("qhAdvCh7_Lamp");
    UnregisterSceneClass("qhAdvCh7_Lamp");
    Trace();
    qhLevel* plain = manager_->CreateScene("Lamp", 7, "", -1);
    ASSERT_NE(plain, nullptr);
    // typeid of the dereferenced pointer is the type of the object itself and has to match
    // exactly. A dynamic_cast to qhAdventure would also accept a LampScene, which derives from it.
    EXPECT_EQ(typeid(*plain), typeid(qhAdventure));
    EXPECT_TRUE(Saw("dbg scene class not built:qhAdvCh7_Lamp"));
    // The answer is the class that was really made, not the one the row names.
    EXPECT_EQ(manager_->SceneClassOf(plain), "qhAdventure");

    // Registered, the row's class is made, and nothing is said.
    LeaveScenes();
    ASSERT_TRUE(RegisterSceneClass("qhAdvCh7_Lamp", &MakeLamp));
    // The refusal has to leave the first maker in place: the scene made next must be a LampScene,
    // not an ElevatorScene.
    EXPECT_FALSE(RegisterSceneClass("qhAdvCh7_Lamp", &MakeElevator)) << "the first registration stays";
    qhLevel* lamp = manager_->CreateScene("Lamp", 7, "", -1);
    EXPECT_NE(dynamic_cast<LampScene*>(lamp), nullptr);
    EXPECT_EQ(manager_->SceneClassOf(lamp), "qhAdvCh7_Lamp");
    EXPECT_EQ(manager_->SceneClassOf(nullptr), "");
    for (const std::string& line : Trace()) EXPECT_EQ(line.find("not built"), std::string::npos) << line;

    // A name outside its chapter's rows is a plain scene without a word.
    LeaveScenes();
    // "Lamp" has a row in chapter 7 but none in chapter 6. The first case above had a row without
    // a class and was reported; here there is no row, so there is nothing to report.
    qhLevel* other = manager_->CreateScene("Lamp", 6, "", -1);
    EXPECT_EQ(typeid(*other), typeid(qhAdventure));
    for (const std::string& line : Trace()) EXPECT_EQ(line.find("not built"), std::string::npos) << line;
    UnregisterSceneClass("qhAdvCh7_Lamp");
    if (built) RegisterSceneClass("qhAdvCh7_Lamp", built);
}

TEST_F(factory, AnExtraRowIsAskedBeforeTheTable) {
    // The game's own elevator is linked in: a stand-in takes its place.
    const SceneMaker built = FindSceneClass("qhAdvCh7_Elevator");
    UnregisterSceneClass("qhAdvCh7_Elevator");
    ASSERT_TRUE(RegisterSceneClass("qhAdvCh7_Elevator", &MakeElevator));
    EXPECT_NE(dynamic_cast<ElevatorExtra*>(manager_->CreateScene("Elevator", 7, "", -1)), nullptr);
    // A scene from an extra row has no class name, as the row gives only a maker. The scene is
    // reached as the current level because the line above did not keep its pointer.
    EXPECT_EQ(manager_->SceneClassOf(app_->GetCurrentLevel()), "");
    UnregisterSceneClass("qhAdvCh7_Elevator");
    if (built) RegisterSceneClass("qhAdvCh7_Elevator", built);
}

TEST_F(factory, AMinigameWhoseClassIsNotBuiltIsAnUnknownName) {
    Unbuilt("qhPaperCracked");
    EXPECT_EQ(manager_->MakeMinigame("PaperCracked"), nullptr);
    EXPECT_EQ(manager_->StartMinigame("PaperCracked", -1, false), nullptr);
    // Two calls have failed by now, but the log must hold exactly one line.
    EXPECT_EQ(LogText(), "unknown minigame:PaperCracked\n");

    ASSERT_TRUE(RegisterMinigameClass("qhPaperCracked", &MakeGame));
    // The class is registered by now, so only the lower-case spelling can make this call fail.
    EXPECT_EQ(manager_->StartMinigame("papercracked", -1, false), nullptr);
    qhLevel* game = manager_->StartMinigame("PaperCracked", -1, false);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(app_->GetCurrentLevel(), game);
    EXPECT_TRUE(Saw("level paper enter PaperCracked -1 "));
    delete game;
}

TEST_F(factory, TheHeldItemComesBackUnlessTheSceneStartsASearch) {
    ASSERT_NE(HoldingKey(), nullptr);
    manager_->ReleaseHeldItem();
    // Releasing takes the item out of the scene but keeps its name, and that name is what the
    // following scenes go by.
    EXPECT_EQ(manager_->GetHeldItemName(), "Key");
    // Scenes entered one after the other; the name is never cleared, so the
    // item comes back in the first scene without a search.
    const struct {
        const char* next;
        bool back;
    } cases[] = {{"KitList", false}, {"KitShape", false}, {"Kit", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        LeaveScenes();
        // SearchingKit derives from KitScene, so this one cast serves all three rows.
        auto* next = dynamic_cast<KitScene*>(manager_->CreateScene(c.next, 1, "Kit", 1));
        ASSERT_NE(next, nullptr);
        TransformNode* held = next->GetHeldItem();
        EXPECT_EQ(held != nullptr, c.back);
        if (held) {
            EXPECT_STREQ(held->GetName(), "Key");
        }
        // Holds in the last row as well: giving the item back does not use up its name.
        EXPECT_EQ(manager_->GetHeldItemName(), "Key");
    }
}

}  // namespace
}  // namespace chaptertest
