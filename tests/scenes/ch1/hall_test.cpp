// Chapter 1's entrance hall and its wardrobe search (scenes.ch1.*): what the
// hall shows for the lock box's and the door's states, the boards sliding
// away, "Nightmare"; the wardrobe's apple and box, their tutorial, the drawn
// box object, the visits after, and the screwdriver at the end.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scenes/ch1/Entrance.h"
#include "scenes/ch1/GarderobHO.h"
#include "tests/scenes/ch1/Ch1Fixture.h"

namespace ch1test {
namespace {

using Strings = std::vector<std::string>;

class Entrance : public Ch1Test {};
// Every test here starts with the wardrobe unlocked. The two helpers let a test replay the first
// visit and find out which object the draw put on the list.
class GarderobHO : public Ch1Test {
protected:
    // The base loads first, so the flag is set on top of the loaded data and cannot be overwritten
    // by it.
    void LoadData() override {
        Ch1Test::LoadData();
        SetGlobalFlag("ch1_GarderobHO1_unloked", 1);
    }
    // The search as on the first visit: its scene gone, its flags cleared.
    void Forget() {
        // The scene goes first, so none is alive while its flags are being cleared. -1 stands for
        // unset, for the stage and the two deeds as well as for the objects' own flags.
        LeaveScenes();
        for (const char* name : {"$m_stage", "m_apple_half", "m_box_opened", "screwdriver", "applehalf", "decoy1",
                                 "decoy2", "decoy3", "decoy4", "decoy5"})
            SetFlagOf("GarderobHO", name, -1);
        // The names come from the scene's own table, so the clearing covers the same objects that
        // the draw chooses from.
        for (const char* name : qhAdvCh1_GarderobHO::kBoxObjects) SetFlagOf("GarderobHO", name, -1);
    }
    // The object of the box that is on the list, null when none is.
    static TransformNode* ListedBoxObject(qhAdvCh1_GarderobHO* scene) {
        TransformNode* found = nullptr;
        int listed = 0;
        for (const char* name : qhAdvCh1_GarderobHO::kBoxObjects) {
            for (const auto& entry : scene->GetEntries()) {
                if (entry.key != name) continue;
                ++listed;
                found = scene->FindNode(name);
            }
        }
        return listed == 1 ? found : nullptr;
    }
};

TEST_F(Entrance, TheHallShowsTheLockBoxAndTheDoorAsTheirFlagsSay) {
    // The rows are all eight combinations of the three flags. The corridor is open when the box is
    // finished or the door already opened; the way to the lock box goes only when the box is both
    // opened and finished; the closed box shows until it is opened; the boards stay until the door
    // is opened, and they slide when the box is finished but the door is not yet open. Row three,
    // finished only, thus has corridor, boards and sliding all true.
    const struct {
        bool lockBoxOpened, lockBoxFinished, doorOpened;
        bool corridor, lockBoxWay, closedBox, boards, sliding;
    } cases[] = {
        {false, false, false, false, true, true, true, false},
        {true, false, false, false, true, false, true, false},
        {false, true, false, true, true, true, true, true},
        {true, true, false, true, false, false, true, true},
        {false, false, true, true, true, true, false, false},
        {true, false, true, true, true, false, false, false},
        {false, true, true, true, true, true, false, false},
        {true, true, true, true, false, false, false, false},
    };
    Difficulty(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lockBoxOpened) + std::to_string(c.lockBoxFinished) +
                     std::to_string(c.doorOpened));
        SetGlobalFlag("ch1_LockBox_opened", c.lockBoxOpened ? 1 : 0);
        SetGlobalFlag("ch1_LockBox_finished", c.lockBoxFinished ? 1 : -1);
        SetFlagOf("Entrance", "m_door_opened", c.doorOpened ? 1 : -1);
        LeaveScenes();
        auto* hall = dynamic_cast<qhAdvCh1_Entrance*>(manager_->CreateScene("Entrance", 1, "", -1));
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(Visible(hall, "zone_goto_Corridor"), c.corridor);
        EXPECT_EQ(Visible(hall, "zone_goto_LockBox"), c.lockBoxWay);
        EXPECT_EQ(Visible(hall, "bg_boxclose"), c.closedBox);
        EXPECT_EQ(Visible(hall, "bg_boardA"), c.boards);
        EXPECT_EQ(Visible(hall, "bg_boardB"), c.boards);
        EXPECT_EQ(hall->IsInputLocked(), c.sliding);
        EXPECT_EQ(hall->IsDoorOpened(), c.corridor);
        // The flag is written on entry and not only read: in rows three and four it is set to -1
        // above and must be 1 here, while the boards are still on show.
        EXPECT_EQ(SceneFlag("Entrance", "m_door_opened"), c.corridor ? 1 : -1);
        EXPECT_EQ(GetGlobalFlag("ch1_GarderobHO1_unloked"), 1);
    }
}

TEST_F(Entrance, TheBoardsSlideAwayOnceAfterTheLockBoxIsSolved) {
    Difficulty(1);
    // This entry comes before the box is solved, so that the clue is seen to go from 1 to 3 and
    // the second entry is the first one with a finished box.
    ASSERT_NE(Go<qhAdvCh1_Entrance>("Entrance"), nullptr);
    EXPECT_EQ(Clue(0), 1) << "learned on entering";
    SetGlobalFlag("ch1_LockBox_opened", 1);
    SetGlobalFlag("ch1_LockBox_finished", 1);
    // Cleared after the first entry, so the sound counted below belongs to the entry on which the
    // boards slide.
    StandInCalls().clear();
    auto* hall = Go<qhAdvCh1_Entrance>("Entrance");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect ch1_entrance").size(), 1u);
    EXPECT_EQ(Clue(0), 3) << "done";
    ASSERT_TRUE(hall->IsInputLocked()) << "the fade's shorter lock does not cut it short";
    const float lock = hall->GetUnlockCountdown();
    EXPECT_GT(lock, 2.4f) << "3.0 s from the entry, less the frames since";
    EXPECT_LE(lock, 3.0f);
    // Stops 0.06 s, three frames, before the lock should end; the 0.1 s that follows ends 0.04 s
    // after it. The lock is thus held to its own countdown from both sides.
    Run(lock - 0.06f, 0.02f);
    EXPECT_TRUE(hall->IsInputLocked());
    Run(0.1f, 0.02f);
    EXPECT_FALSE(hall->IsInputLocked());
    // The positions are read as soon as the lock is off, so the boards must have reached their
    // places by the time the player can click again.
    const math::vector2 a = hall->FindNode("bg_boardA")->GetPosition();
    const math::vector2 b = hall->FindNode("bg_boardB")->GetPosition();
    EXPECT_NEAR(a.x, 325.0f, 0.01f);
    EXPECT_NEAR(a.y, 220.0f, 0.01f);
    EXPECT_NEAR(b.x, 640.0f, 0.01f);
    EXPECT_NEAR(b.y, 326.0f, 0.01f);
    EXPECT_TRUE(Visible(hall, "zone_goto_Corridor"));

    // The next entry shows the hall without them, at once.
    StandInCalls().clear();
    // The entry before has stored the door as opened, so although the lock box is still finished
    // there is nothing left to slide: no boards, no lock and no sound.
    hall = Go<qhAdvCh1_Entrance>("Entrance");
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(Visible(hall, "bg_boardA"));
    EXPECT_FALSE(hall->IsInputLocked());
    EXPECT_TRUE(Lines("PlaySoundEffect ch1_entrance").empty());
}

TEST_F(Entrance, TheFirstVisitStartsTheTutorialExceptInNightmare) {
    const struct {
        int32_t difficulty;
        Strings tutorials;
        int32_t stage;
    } cases[] = {{1, {"Tutorial3"}, 0}, {2, {}, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Difficulty(c.difficulty);
        LeaveScenes();
        // An unset stage is what makes the next entry a first visit. It is cleared once per
        // difficulty and not per visit, so the second visit meets what the first one stored.
        SetFlagOf("Entrance", "$m_stage", -1);
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit);
            auto* hall = Go<qhAdvCh1_Entrance>("Entrance");
            ASSERT_NE(hall, nullptr);
            // The stage stays the same over both visits: 0 where the tutorial was started, and
            // still -1 in "Nightmare". Only the list of tutorials differs between the visits.
            EXPECT_EQ(hall->GetStage(), c.stage);
            EXPECT_EQ(hall->GetTutorialNames(), visit == 0 ? c.tutorials : Strings{});
        }
    }
}

TEST_F(Entrance, TheBoardedDoorTheFloorAndTheCobwebAnswerWithTexts) {
    Difficulty(1);
    auto* hall = Go<qhAdvCh1_Entrance>("Entrance");
    ASSERT_NE(hall, nullptr);
    ClickZone(hall, "zone_floor");
    EXPECT_EQ(hall->GetShownText(), "$ID_CH1_ENTRANCE_FLOOR");
    Run(0.5f, 0.02f);
    ClickZone(hall, "zone_cobweb");
    EXPECT_EQ(hall->GetShownText(), "$ID_CH1_ENTRANCE_COBWEB_0");
    Run(0.5f, 0.02f);
    // Hidden while boarded up, the corridor's way still answers.
    ASSERT_FALSE(Visible(hall, "zone_goto_Corridor"));
    ClickZone(hall, "zone_goto_Corridor");
    EXPECT_EQ(hall->GetShownText(), "$ID_CH1_ENTRANCE_DOOR_0");
    EXPECT_EQ(SceneFlag("Entrance", "zone_goto_Corridor_highlight"), 1);
    Run(0.5f, 0.02f);
    // Half a second has passed, longer than the 0.4 s that the wardrobe's way needs below, so a
    // scene change set off by the click would have shown by now.
    EXPECT_EQ(Current(), hall);
    // The wardrobe's way leads on.
    ClickZone(hall, "zone_goto_GarderobHO");
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "GarderobHO");
}

TEST_F(GarderobHO, ExactlyOneThingOfTheBoxIsOnTheListAndTheDrawDecidesWhich) {
    Difficulty(1);
    std::set<std::string> drawn;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Clearing the flags forces a new draw. A later visit keeps the object drawn before, so
        // without this every seed would give the first one's result.
        Forget();
        platform::Srand(seed);
        auto* search = dynamic_cast<qhAdvCh1_GarderobHO*>(manager_->CreateScene("GarderobHO", 1, "", -1));
        ASSERT_NE(search, nullptr);
        TransformNode* listed = ListedBoxObject(search);
        ASSERT_NE(listed, nullptr);
        drawn.insert(listed->GetName());
        std::set<std::string> keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        EXPECT_EQ(keys.count("screwdriver"), 1u);
        EXPECT_EQ(keys.count("applehalf"), 1u);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
    }
    // Over the 40 seeds six different objects must have been listed, so a draw that can never
    // reach one of them fails here.
    EXPECT_EQ(drawn.size(), 6u);
}

TEST_F(GarderobHO, TheKnifeCutsTheAppleTheBoxOpensAndBothStaySoOnTheNextVisit) {
    const struct {
        int32_t difficulty;
        bool tutorial;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Difficulty(c.difficulty);
        // The second round plays the whole search again, and with the first round's flags the
        // apple would already be cut and the box open.
        Forget();
        auto* search = Go<qhAdvCh1_GarderobHO>("GarderobHO");
        ASSERT_NE(search, nullptr);
        TransformNode* boxed = ListedBoxObject(search);
        ASSERT_NE(boxed, nullptr);
        // The name is copied because the node belongs to this scene, which is left before the name
        // is needed again on the next visit.
        const std::string boxedName = boxed->GetName();
        // Both entries are on show (eight labels, eight entries): both need their deed.
        EXPECT_EQ(ValueOf(search, "applehalf"), 5);
        EXPECT_EQ(boxed->GetValue(), 5);
        EXPECT_FALSE(Visible(search, "applehalf"));
        EXPECT_TRUE(Visible(search, "zone_apple"));
        EXPECT_TRUE(Visible(search, "zone_knife"));
        EXPECT_TRUE(Visible(search, "zone_box"));
        EXPECT_TRUE(search->IsAppleUnlocked());
        EXPECT_TRUE(search->IsBoxUnlocked());
        EXPECT_EQ(Count(search->GetTutorialNames(), "Tutorial2") > 0, c.tutorial);

        // The apple without the knife has a text; the knife cuts it.
        ClickZone(search, "zone_apple");
        EXPECT_EQ(search->GetShownText(), "$ID_CH1_GARDEROB_APPLE");
        ClickZone(search, "zone_knife");
        TransformNode* knife = search->GetHeldItem();
        ASSERT_NE(knife, nullptr);
        EXPECT_STREQ(knife->GetName(), "bg_knife");
        // Cleared once for both deeds: the apple's and the box's sounds are each counted from here
        // and must have played exactly once.
        StandInCalls().clear();
        ClickZone(search, "zone_apple");
        EXPECT_EQ(search->GetHeldItem(), nullptr);
        EXPECT_TRUE(search->IsAppleHalved());
        EXPECT_EQ(SceneFlag("GarderobHO", "m_apple_half"), 1);
        EXPECT_EQ(ValueOf(search, "applehalf"), 1) << "findable";
        EXPECT_TRUE(Visible(search, "applehalf"));
        EXPECT_FALSE(Visible(search, "zone_apple"));
        EXPECT_FALSE(Visible(search, "zone_knife"));
        EXPECT_EQ(Lines("PlaySoundEffect ch1_apple").size(), 1u);

        ClickZone(search, "zone_box");
        EXPECT_TRUE(search->IsBoxOpened());
        EXPECT_EQ(SceneFlag("GarderobHO", "m_box_opened"), 1);
        EXPECT_EQ(boxed->GetValue(), 1) << "findable";
        EXPECT_FALSE(Visible(search, "zone_box"));
        EXPECT_TRUE(search->GetTutorialNames().empty());
        EXPECT_EQ(Lines("PlaySoundEffect ch1_box").size(), 1u);

        // The next visit keeps both.
        ASSERT_NE(Go<qhAdventure>("Entrance"), nullptr);
        search = Go<qhAdvCh1_GarderobHO>("GarderobHO");
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(search->IsAppleHalved());
        EXPECT_TRUE(search->IsBoxOpened());
        EXPECT_EQ(ValueOf(search, "applehalf"), 1);
        // The object is looked up by the name saved on the first visit, which also shows that the
        // second visit did not draw another one.
        EXPECT_EQ(ValueOf(search, boxedName.c_str()), 1);
        EXPECT_FALSE(Visible(search, "bg_boxclose"));
        EXPECT_FALSE(Visible(search, "bg_apple"));
        EXPECT_TRUE(Visible(search, "applehalf"));
        EXPECT_FALSE(Visible(search, "zone_box"));
        EXPECT_FALSE(Visible(search, "zone_apple"));
        EXPECT_TRUE(search->GetTutorialNames().empty());
    }
}

TEST_F(GarderobHO, CompletingTheSearchGivesTheScrewdriverAndGoesBackToTheHall) {
    Difficulty(1);
    auto* search = Go<qhAdvCh1_GarderobHO>("GarderobHO");
    ASSERT_NE(search, nullptr);
    // The knife, the apple and the box come first, because the apple half and the boxed object
    // cannot be found until their deeds are done.
    ClickZone(search, "zone_knife");
    ClickZone(search, "zone_apple");
    ClickZone(search, "zone_box");
    FindEveryListEntry(search);
    // The screwdriver's info holds the game's input; when that ends, the way back.
    Run(3.0f, 0.02f);
    EXPECT_TRUE(Has("ch1_Screwdriver"));
    EXPECT_EQ(GetGlobalFlag("ch1_GarderobHO1_finished"), 1);
    // The stage was 0 during the search; 1 is stored once it is complete, along with the global
    // flag that marks the search as finished.
    EXPECT_EQ(SceneFlag("GarderobHO", "$m_stage"), 1);
    EXPECT_EQ(Clue(1), 3) << "learned and settled";
    EXPECT_EQ(CurrentScene(), "Entrance");
}

}  // namespace
}  // namespace ch1test
