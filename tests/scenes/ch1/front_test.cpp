// Chapter 1 at the front of the house (scenes.ch1.*): the stairs, the front
// door with its difficulty choice, bell, key and safe digits, the corridor
// and the living room stub, and the ambience and storm they share with the
// wardrobe search.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scenes/ch1/Chapter1.h"
#include "scenes/ch1/Corridor.h"
#include "scenes/ch1/HouseStairs.h"
#include "scenes/ch1/Room1.h"
#include "scenes/ch1/StairsDoor.h"
#include "tests/scenes/ch1/Ch1Fixture.h"

namespace ch1test {
namespace {

using Strings = std::vector<std::string>;

// The front door's tests and the other front scenes' tests run on the same unchanged base; the two
// empty classes only give them separate suite names. gtest builds a new fixture object for each
// test, so state carries over only between the rounds of a loop inside one test.
class StairsDoor : public Ch1Test {};
class Front : public Ch1Test {};

// Both answers are played through in one test, so each round has to undo what it stored before the
// next can count as a first visit.
TEST_F(StairsDoor, WithoutADifficultyTheChoiceOpensUnderOnePauseAndTheFirstChoiceOffersTheTutorial) {
    const struct {
        const char* button;
        int32_t difficulty;
        Strings tutorials;
    } cases[] = {{"Piece of Cake", 1, {"Tutorial1"}}, {"Nightmare", 2, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
        ASSERT_NE(door, nullptr);
        PaneObject* choice = Open("Difficulty");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(GetGlobalPauseCount(), 1);
        // The button is looked up only to prove that it is on the panel. The click goes by
        // position: x 10 for "Piece of Cake", x 110 for "Nightmare", both at y 130.
        ASSERT_NE(choice->FindChild<PanelControl>(c.button), nullptr);
        // The choice's action, then its close (the panel's "resume" releases the pause).
        Click(c.difficulty == 1 ? 10 : 110, 130);
        Run(0.5f, 0.02f);
        EXPECT_EQ(Open("Difficulty"), nullptr);
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(manager_->GetDifficulty(), c.difficulty);
        EXPECT_EQ(door->GetTutorialNames(), c.tutorials) << "offered once, though the choice applies twice";
        EXPECT_EQ(SceneFlag("StairsDoor", "bFirstTime"), 1);

        // Later entries neither ask again nor offer the tutorial again.
        ASSERT_NE(Go<qhAdvCh1_Stairs>("HouseStairs"), nullptr);
        door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(Open("Difficulty"), nullptr);
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        // Applying the difficulty by hand on a later entry must leave the list empty even at
        // difficulty 1, which did offer "Tutorial1" the first time. The stored bFirstTime, by now
        // 1, is what tells the two entries apart.
        door->ApplyDifficulty();
        EXPECT_TRUE(door->GetTutorialNames().empty());

        // The next case starts with a new player's state.
        qhUnique::Current()->SetDifficulty(-1);
        // Both values go back to -1, unset. With the difficulty still set the choice would not
        // open in the second round, and with bFirstTime still 1 the entry would not pass for a
        // first one.
        SetFlagOf("StairsDoor", "bFirstTime", -1);
    }
}

TEST_F(StairsDoor, TheBellCyclesItsTwoHintsAndTheWindowHasItsText) {
    Difficulty(1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    Strings shown;
    // Three clicks for two hints: the third has to come round to the first text again, which two
    // clicks could not show. Each text is read straight after its click, before time runs on.
    for (int i = 0; i < 3; ++i) {
        ClickZone(door, "zone_bell");
        shown.push_back(door->GetShownText());
        Run(0.5f, 0.02f);
    }
    EXPECT_EQ(shown, (Strings{"$ID_CH1_DOOR_BELL_0", "$ID_CH1_DOOR_BELL_1", "$ID_CH1_DOOR_BELL_0"}));
    ClickZone(door, "zone_window");
    EXPECT_EQ(door->GetShownText(), "$ID_CH1_DOOR_WINDOW");
    EXPECT_EQ(CurrentScene(), "StairsDoor");
}

TEST_F(StairsDoor, TheKeyGoesIntoTheLockAndIsUsedUp) {
    Difficulty(1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    // The tutorial is started by hand, so that the later check for an empty list has something to
    // see removed; the next line makes sure it is really there.
    door->StartTutorial("Tutorial1");
    EXPECT_TRUE(door->GetTutorialNames() == Strings{"Tutorial1"});
    // Without the key the door only hints.
    ClickZone(door, "zone_door");
    EXPECT_EQ(door->GetShownText(), "$ID_CH1_DOOR_DOOR_0");
    EXPECT_EQ(SceneFlag("StairsDoor", "zone_lock_highlight"), 1);
    Run(0.5f, 0.02f);

    TransformNode* key = HoldFromBar(door, "ch1_Housekey");
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->GetName(), "ch1_Housekey");
    // The recorded calls are dropped here, so the count of key sounds below covers the click with
    // the key alone and not the earlier hint or the pick from the bar.
    StandInCalls().clear();
    ClickZone(door, "zone_door");
    EXPECT_EQ(door->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch1_Housekey")) << "the key's record is gone";
    EXPECT_TRUE(door->IsKeyOn());
    EXPECT_EQ(SceneFlag("StairsDoor", "m_key_on"), 1);
    EXPECT_EQ(door->FindNode("zone_door")->GetValue(), 3);
    EXPECT_TRUE(door->GetTutorialNames().empty()) << "the tutorials stop";
    EXPECT_EQ(Lines("PlaySoundEffect ch1_key2").size(), 1u);
    EXPECT_EQ(CurrentScene(), "StairsDoor");

    // The key stays in the lock on later entries.
    ASSERT_NE(Go<qhAdvCh1_Stairs>("HouseStairs"), nullptr);
    // The old pointer belongs to the entry that was left, so the door is fetched anew. That
    // IsKeyOn() holds on this new scene shows that the state came from the stored m_key_on flag.
    door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsKeyOn());
}

TEST_F(StairsDoor, TheRingedLockTakesTheKeyAndTheRingedHandleOpensTheDoor) {
    Difficulty(1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    // The hint rings the lock first: the key held over it goes in.
    ASSERT_NE(HoldFromBar(door, "ch1_Housekey"), nullptr);
    ClickZone(door, "zone_lock");
    EXPECT_EQ(door->GetHeldItem(), nullptr);
    EXPECT_TRUE(door->IsKeyOn());
    EXPECT_EQ(SceneFlag("StairsDoor", "m_key_on"), 1);
    // Then the handle: a click on it opens the door and leads inside.
    ClickZone(door, "zone_Handle");
    EXPECT_TRUE(Visible(door, "bg_open"));
    // The way in takes 1.0 s of delay and 0.3 s of fade, so 1.4 s leaves 0.1 s to spare.
    Run(1.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Entrance");
}

TEST_F(StairsDoor, TheOpenedDoorLeadsInsideASecondLaterAndASecondClickCannotComeFirst) {
    Difficulty(1);
    // The flag is set before the scene is entered, because the door takes over its key state on
    // entry. This starts the test with the key already in the lock, without playing the steps that
    // put it there.
    SetFlagOf("StairsDoor", "m_key_on", 1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(Visible(door, "bg_open"));
    StandInCalls().clear();
    // The handler is called directly and not through a simulated click, so the lock's countdown
    // can be read below at its full length, before Run has moved the time on.
    ASSERT_TRUE(door->OnZoneClick(door->FindNode("zone_door"), nullptr));
    EXPECT_TRUE(Visible(door, "bg_open"));
    EXPECT_TRUE(door->IsInputLocked());
    // The lock on input outlasts the 1.0 s delay by 0.2 s. That overlap keeps a second click from
    // getting in between the opening and the scene change; a lock shorter than the delay would
    // leave a gap.
    EXPECT_NEAR(door->GetUnlockCountdown(), 1.2f, 1e-4f);
    EXPECT_EQ(Lines("PlaySoundEffect ch1_key2").size(), 1u);
    // At 0.02 s a frame this is 49 frames, one short of the full second. The 0.4 s run further
    // down brings the total to 1.38 s, past the 1.3 s at which the hall is due.
    Run(0.98f, 0.02f);
    EXPECT_EQ(Current(), door) << "still at the door at 0.98 s";
    EXPECT_TRUE(door->IsInputLocked());
    // The call comes in the first frame past 1.0 s, the fade takes 0.3 s more.
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Entrance") << "the hall at 1.3 s";
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

TEST_F(StairsDoor, TheDelayedWayInDiesWithTheScene) {
    Difficulty(1);
    SetFlagOf("StairsDoor", "m_key_on", 1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->OnZoneClick(door->FindNode("zone_door"), nullptr));
    // The click has queued exactly one call, the way inside. Without this check the count of zero
    // at the end could also mean that nothing had ever been queued.
    EXPECT_EQ(manager_->GetDelayedCallCount(), 1u);
    // The scene goes before its second is up.
    LeaveScenes();
    manager_->CreateScene("HouseStairs", 1, "", -1);
    // The trace is read and dropped, so that the loop at the end looks only at lines written after
    // the stairs were created.
    Trace();
    // Two seconds is twice the delay, so a call that had outlived its scene would have come by now
    // and led from the stairs into the hall.
    Run(2.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "HouseStairs");
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    for (const std::string& line : Trace()) EXPECT_EQ(line.find("StartAdventure pause:true"), std::string::npos);
}

TEST_F(StairsDoor, APutBackWorksHereAndTheNextSceneHandsTheKeyBack) {
    Difficulty(1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    TransformNode* key = HoldFromBar(door, "ch1_Housekey");
    ASSERT_NE(key, nullptr);
    // The scene's own put-back returns the key to the bar, as in every scene.
    EXPECT_TRUE(door->ReleaseHeldItem(true));
    EXPECT_EQ(door->GetHeldItem(), nullptr);
    Run(1.0f, 0.02f);
    // One node and one record together mean that the key is neither lost nor doubled: a copy left
    // in the hand beside the one on the bar would make two.
    EXPECT_EQ(NodesNamed("ch1_Housekey"), 1u);
    EXPECT_TRUE(Has("ch1_Housekey"));
    key = HoldFromBar(door, "ch1_Housekey");
    ASSERT_NE(key, nullptr);
    // Left with the key in hand: the game manager puts it back and
    // remembers it, and it is in hand in the next scene, once.
    ClickZone(door, "zone_goto_HouseStairs");
    Run(0.6f, 0.02f);
    EXPECT_EQ(manager_->GetHeldItemName(), "ch1_Housekey");
    auto* stairs = dynamic_cast<qhAdvCh1_Stairs*>(Current());
    ASSERT_NE(stairs, nullptr);
    // The extra second lets the hand-over finish before anything is counted. The key must then be
    // in the new scene's hand, still have its record, and exist as a single node.
    Run(1.0f, 0.02f);
    TransformNode* held = stairs->GetHeldItem();
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held->GetName(), "ch1_Housekey");
    EXPECT_EQ(NodesNamed("ch1_Housekey"), 1u);
    EXPECT_TRUE(Has("ch1_Housekey"));
    EXPECT_TRUE(stairs->ReleaseHeldItem(true));
    Run(1.0f, 0.02f);
    EXPECT_EQ(NodesNamed("ch1_Housekey"), 1u);
}

TEST_F(StairsDoor, EveryEntryDrawsTwoDifferentSafeDigits) {
    Difficulty(1);
    std::set<std::pair<int32_t, int32_t>> drawn;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each draw repeatable, and it is set before the scene is created
        // because the digits are drawn on entry. Leaving first makes sure that a new door is built
        // for every seed.
        platform::Srand(seed);
        LeaveScenes();
        ASSERT_NE(dynamic_cast<qhAdvCh1_StairsDoor*>(manager_->CreateScene("StairsDoor", 1, "", -1)), nullptr);
        const int32_t a = GetGlobalFlag("ch1_Seif_number1");
        const int32_t b = GetGlobalFlag("ch1_Seif_number2");
        EXPECT_GE(a, 1);
        EXPECT_LE(a, 9);
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 9);
        EXPECT_NE(a, b);
        drawn.insert({a, b});
    }
    // Two different digits from 1 to 9 give 9 * 8 = 72 ordered pairs. Asking for more than 20 of
    // them in 60 entries allows for repeats, but fails if the digits stay the same or hardly vary.
    EXPECT_GT(drawn.size(), 20u) << "the digits are drawn on every entry";
}

TEST_F(StairsDoor, TheTutorialHearsPickingUpAndTakingInHand) {
    Difficulty(1);
    auto* door = Go<qhAdvCh1_StairsDoor>("StairsDoor");
    ASSERT_NE(door, nullptr);
    std::vector<int32_t> events;
    // The listener writes into a vector of this test through a pointer, so the connection is cut
    // at the end, before either of them goes out of scope.
    struct Listener {
        std::vector<int32_t>* out;
        void On(int32_t event) { out->push_back(event); }
    } listener{&events};
    Signal connection;
    connection.Connect(GetSignal(SIGNAL_TUTORIAL_EVENT), &Listener::On, &listener);
    ASSERT_NE(HoldFromBar(door, "ch1_Housekey"), nullptr);
    // The whole vector is compared, so a second event or another number fails as well as a missing
    // one.
    EXPECT_EQ(events, (std::vector<int32_t>{1}));
    connection.Disconnect();
}

TEST_F(Front, TheStairsShowTheFirstTextAndHoldTheMusicOff) {
    auto* stairs = Go<qhAdvCh1_Stairs>("HouseStairs");
    ASSERT_NE(stairs, nullptr);
    EXPECT_EQ(stairs->GetShownText(), "$ID_CH1_First");
    EXPECT_TRUE(manager_->IsMusicHeld());
    ASSERT_EQ(stairs->GetLoopSounds().size(), 1u);
    EXPECT_EQ(stairs->GetLoopSounds()[0].name, "rain_wind");
}

// The ambience of the front scenes, the corridor and the wardrobe search: the
// scene's own every-sounds and the storm's six, with intervals and volumes.
TEST_F(Front, EachSceneHasItsAmbienceAndStorm) {
    struct Every {
        std::string name;
        float interval, volume;
    };
    // Builds the six storm sounds from one base volume, with the thunder 0.1 louder than the
    // lightning: 0.3 gives 0.3 and 0.4. The order counts, because the lists are compared place by
    // place.
    const auto storm = [](float v) {
        return std::vector<Every>{{"lighting1", 60.0f, v},        {"lighting2", 30.0f, v},
                                  {"lighting3", 30.0f, v},        {"thunder1", 10.0f, v + 0.1f},
                                  {"thunder2", 10.0f, v + 0.1f}, {"thunder3", 30.0f, v + 0.1f}};
    };
    const struct {
        const char* scene;
        std::vector<std::string> loops;
        std::vector<Every> own;
        float storm;
    } cases[] = {
        {"HouseStairs", {"rain_wind"}, {{"bgr_rustle", 30.0f, -1.0f}}, 0.8f},
        {"StairsDoor", {"rain_wind"}, {{"bgr_rustle", 30.0f, -1.0f}}, 0.8f},
        {"Entrance",
         {"rain_wind"},
         {{"bgr_rustle", 30.0f, -1.0f}, {"bgr_kids", 60.0f, 0.3f}, {"bgr_ScratchFloor", 30.0f, -1.0f}},
         0.3f},
        {"LockBox",
         {"rain_wind"},
         {{"bgr_rustle", 30.0f, 0.5f}, {"bgr_kids", 60.0f, 0.3f}, {"bgr_ScratchFloor", 30.0f, 0.5f}},
         0.3f},
        // The corridor's child voice comes once at random (its own test below).
        {"Corridor", {"rain_wind"}, {{"bgr_rustle", 30.0f, 0.7f}, {"bgr_ScratchFloor", 30.0f, -1.0f}}, 0.3f},
        {"GarderobHO",
         {},
         {{"bgr_rustle", 60.0f, 0.5f}, {"bgr_voice", 60.0f, 0.5f}, {"bgr_ScratchFloor", 30.0f, -1.0f}},
         0.2f},
    };
    // A difficulty is set beforehand because the front door would otherwise open its choice panel
    // on entry.
    Difficulty(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        LeaveScenes();
        auto* scene = dynamic_cast<qhAdventure*>(manager_->CreateScene(c.scene, 1, "", -1));
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> loops;
        for (const auto& loop : scene->GetLoopSounds()) loops.push_back(loop.name);
        EXPECT_EQ(loops, c.loops);
        // A scene's own sounds are expected first and the storm's six after them, so a scene that
        // adds them the other way round fails here.
        std::vector<Every> expected = c.own;
        for (const auto& s : storm(c.storm)) expected.push_back(s);
        std::vector<qhAdventure::AmbientSound> got;
        for (const auto& sound : scene->GetAmbientSounds()) {
            // Sounds that play once are left out. The corridor's child voice is there on some
            // entries only, and would make the number of sounds depend on the draw.
            if (!sound.playOnce) got.push_back(sound);
        }
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(got[i].name, expected[i].name);
            // A sound's interval is spread by a fifth either way: 30 s becomes 24 to 36 s, and 60
            // s becomes 48 to 72 s.
            EXPECT_NEAR(got[i].minInterval, 0.8f * expected[i].interval, 1e-4f);
            EXPECT_NEAR(got[i].maxInterval, 1.2f * expected[i].interval, 1e-4f);
            EXPECT_NEAR(got[i].volume, expected[i].volume, 1e-5f);
        }
    }
}

// Twenty seeded entries are sorted by whether the voice was added. At least four of each kind are
// asked for, which proves that both happen without demanding an even split.
TEST_F(Front, TheCorridorsChildVoiceComesOnAboutEveryOtherEntryWithinThreeSeconds) {
    int32_t with = 0;
    int32_t without = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        LeaveScenes();
        auto* corridor = dynamic_cast<qhAdvCh1_Corridor*>(manager_->CreateScene("Corridor", 1, "", -1));
        ASSERT_NE(corridor, nullptr);
        bool kids = false;
        for (const auto& sound : corridor->GetAmbientSounds()) {
            if (sound.name != "bgr_kids") continue;
            kids = true;
            EXPECT_TRUE(sound.playOnce);
            EXPECT_LE(sound.countdown, 3.0f);
            EXPECT_NEAR(sound.volume, 0.5f, 1e-5f);
        }
        (kids ? with : without) += 1;
        EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_mirror"), nullptr));
        EXPECT_EQ(corridor->GetShownText(), "$ID_CH1_CORRIDOR_MIRROR");
        corridor->CloseTutorialText();
    }
    EXPECT_GT(with, 3);
    EXPECT_GT(without, 3);
}

TEST_F(Front, TheLivingRoomIsItsOwnClassWithTheBasesWays) {
    auto* room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    // The typed pointer would also accept a class derived from this one; the name pins down the
    // exact class behind the scene.
    EXPECT_EQ(manager_->SceneClassOf(room), "qhAdvCh1_Room1");
    ClickZone(room, "zone_goto_Corridor");
    Run(0.4f, 0.02f);
    EXPECT_NE(dynamic_cast<qhAdvCh1_Corridor*>(Current()), nullptr);
}

}  // namespace
}  // namespace ch1test
