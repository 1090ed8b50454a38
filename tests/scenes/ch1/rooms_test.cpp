// Chapter 1's living room and the rooms off it (scenes.ch1.*): the ways the
// living room and the office wall show and their highlights, the couch's
// handle, magazines and texts, the cupboard's key (where the draw puts it,
// what a later visit shows, the key taken), the office door's key, handle
// and turn, and the sounds all five play.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/qhDiary.h"
#include "scene/SpriteAnim.h"
#include "scenes/ch1/Couch.h"
#include "scenes/ch1/Cupboard.h"
#include "scenes/ch1/HouseDoor.h"
#include "scenes/ch1/Room1.h"
#include "scenes/ch1/RoomDoor.h"
#include "tests/scenes/ch1/Ch1Fixture.h"

namespace ch1test {
namespace {

using Strings = std::vector<std::string>;

// Shared ground for the five rooms: difficulty 1 unless a test changes it, lookups in a scene's
// highlight records, and the scene's own sounds read from the call record.
class Rooms : public Ch1Test {
protected:
    void LoadData() override {
        Ch1Test::LoadData();
        Difficulty(1);
    }
    // The scene's highlight record on its node of that name, null when none.
    static const HighlightRecord* HighlightOn(qhAdventure* scene, const char* name) {
        // A record's target can be gone, hence the null check before its name is read. The pointer
        // returned still belongs to the scene and must not be used once the highlight or the scene
        // has gone.
        for (const auto& record : scene->GetHighlights())
            if (TransformNode* target = record->target.Get(); target && std::string(target->GetName()) == name)
                return record.get();
        return nullptr;
    }
    // Looks for the node itself instead of its name. The cupboard's six keys all have the same
    // name, so a search by name could find the wrong one. A null node gives null.
    static const HighlightRecord* HighlightOn(qhAdventure* scene, TransformNode* node) {
        for (const auto& record : scene->GetHighlights())
            if (node && record->target.Is(node)) return record.get();
        return nullptr;
    }
    // The names of the scene's own sounds ("ch1_...": not the ambience,
    // which may come at any time) played since the call record was last read.
    Strings Sounds() {
        Strings out;
        for (const std::string& line : Lines("PlaySoundEffect ch1_")) {
            // "PlaySoundEffect " is 16 characters long, so the rest starts with the sound's name,
            // which ends at the next space: "PlaySoundEffect ch1_key2 1.000" would give
            // "ch1_key2".
            const std::string rest = line.substr(16);
            out.push_back(rest.substr(0, rest.find(' ')));
        }
        return out;
    }
};

// Empty fixtures that give each room a test suite of its own, since GoogleTest names a suite after
// its fixture class.
class Room1 : public Rooms {};
class RoomDoor : public Rooms {};
class Couch : public Rooms {};
// The door's tests follow the handle's turn frame by frame, so they need the sprite animation
// itself and not just the node's visibility.
class HouseDoor : public Rooms {
protected:
    // The handle's frame animation ("bg_handle"'s first).
    static SpriteAnim* Turn(qhAdvCh1_HouseDoor* door) {
        PanelControl* handle = door->FindNode("bg_handle");
        // Checked before front() is called, which is undefined on an empty list.
        if (!handle || handle->GetSpriteAnims().empty()) return nullptr;
        return handle->GetSpriteAnims().front();
    }
};

// Helpers for the six compartments, numbered 0 to 5. The same number k appears in the zone
// "zone_cb_k", the pane "bg_k" and the flag "m_key" followed by k.
class Cupboard : public Rooms {
protected:
    // The cupboard as before its first visit.
    void Forget() {
        // The scenes go first because a scene stores its items as it goes: flags cleared earlier
        // would be written again.
        LeaveScenes();
        // "m_key" holds the number of the compartment with the key, and "m_key0" to "m_key5" tell
        // which ones are open. The value -1 makes each flag read as never set.
        for (const char* name : {"m_key", "m_key0", "m_key1", "m_key2", "m_key3", "m_key4", "m_key5",
                                 "item_ch1_OfficeKey", "zone_cb_5_highlight"})
            SetFlagOf("Cupboard", name, -1);
        SetGlobalFlag("ch1_key_found", -1);
    }
    // The path goes through the compartment's own pane, as the key's name alone would fit all six.
    // Without a main pane the result is null.
    static PanelControl* Key(qhAdvCh1_Cupboard* cupboard, int32_t k) {
        PaneObject* pane = cupboard->GetMainPane();
        const std::string path = "bg_" + std::to_string(k) + "/item_ch1_OfficeKey";
        return pane ? pane->FindByPath<PanelControl>(path.c_str()) : nullptr;
    }
    // Calls the handler directly, without the mouse. The result is the state afterwards, so it is
    // true for a compartment that was open before the call as well.
    static bool OpenCompartment(qhAdvCh1_Cupboard* cupboard, int32_t k) {
        const std::string zone = "zone_cb_" + std::to_string(k);
        cupboard->OnZoneClick(cupboard->FindNode(zone.c_str()), nullptr);
        return cupboard->IsOpened(k);
    }
    // A press on the key of compartment k (which only an open compartment lets through).
    void ClickKey(qhAdvCh1_Cupboard* cupboard, int32_t k) {
        PanelControl* key = Key(cupboard, k);
        // A failed ASSERT leaves only this method, and the calling test runs on.
        ASSERT_NE(key, nullptr);
        const math::vector2 at = key->GetWorldPosition();
        // The press is aimed 10 units right of and below the key's world position, so that it
        // falls on the key and not on its corner. Going through the mouse lets a closed door in
        // front catch it, which a direct call to the handler would miss.
        Click(static_cast<int>(at.x) + 10, static_cast<int>(at.y) + 10);
        Run(0.3f, 0.02f);
    }
};

// ---- all five: the rain, the wind, the house's noises and the storm ----

TEST_F(Rooms, EachRoomPlaysItsLoopsHouseNoisesAndStorm) {
    // The volumes expected in each room. Four rooms share one set, while the cupboard is louder in
    // all three.
    const struct {
        const char* scene;
        float rain, wind, storm;
    } cases[] = {
        {"Room1", 0.5f, 0.5f, 0.4f},    {"RoomDoor", 0.5f, 0.5f, 0.4f}, {"HouseDoor", 0.5f, 0.5f, 0.4f},
        {"Couch", 0.5f, 0.5f, 0.4f},    {"Cupboard", 0.7f, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        LeaveScenes();
        // Reading the record empties it, so the two loops counted below can only come from the
        // scene made next.
        Lines("");
        auto* scene = dynamic_cast<qhAdventure*>(manager_->CreateScene(c.scene, 1, "", -1));
        ASSERT_NE(scene, nullptr);
        Strings loops;
        for (const auto& loop : scene->GetLoopSounds()) loops.push_back(loop.name);
        EXPECT_EQ(loops, (Strings{"rain_wind", "bgr_windnbrunch"}));
        const Strings played = Lines("PlaySoundEffect ");
        char rain[64], wind[64];
        // The volume is matched as text with three decimals, so 0.5 becomes "rain_wind 0.500 ".
        // The closing space makes sure that the number ends there.
        std::snprintf(rain, sizeof rain, "PlaySoundEffect rain_wind %.3f ", static_cast<double>(c.rain));
        std::snprintf(wind, sizeof wind, "PlaySoundEffect bgr_windnbrunch %.3f ", static_cast<double>(c.wind));
        ASSERT_EQ(played.size(), 2u);
        EXPECT_EQ(played[0].rfind(rain, 0), 0u) << played[0];
        EXPECT_EQ(played[1].rfind(wind, 0), 0u) << played[1];

        // Each "every" sound comes 0.8 to 1.2 times its interval apart.
        const float thunder = c.storm + 0.1f;
        // Each entry holds the mean interval in seconds and the volume. With 30 s the sound must
        // come between 24 and 36 s after the last one.
        const std::map<std::string, std::pair<float, float>> every = {
            {"bgr_rustle", {30.0f, -1.0f}},  {"bgr_kids", {60.0f, 0.4f}},  {"bgr_ScratchFloor", {30.0f, -1.0f}},
            {"lighting1", {60.0f, c.storm}}, {"lighting2", {30.0f, c.storm}}, {"lighting3", {30.0f, c.storm}},
            {"thunder1", {10.0f, thunder}},  {"thunder2", {10.0f, thunder}},  {"thunder3", {30.0f, thunder}},
        };
        std::map<std::string, qhAdventure::AmbientSound> got;
        for (const auto& sound : scene->GetAmbientSounds()) got[sound.name] = sound;
        // Equal sizes, together with each expected name being found below, leave no room for a
        // sound that the table does not list.
        EXPECT_EQ(got.size(), every.size());
        for (const auto& [name, want] : every) {
            SCOPED_TRACE(name);
            ASSERT_EQ(got.count(name), 1u);
            const qhAdventure::AmbientSound& sound = got[name];
            EXPECT_NEAR(sound.minInterval, 0.8f * want.first, 1e-4f);
            EXPECT_NEAR(sound.maxInterval, 1.2f * want.first, 1e-4f);
            EXPECT_NEAR(sound.volume, want.second, 1e-5f);
            EXPECT_FALSE(sound.playOnce);
        }
    }
}

// ---- the living room ----

TEST_F(Room1, TheOpenOfficeTakesTheWallsPlaceWithAForcedMiddleHighlight) {
    // Both -1 and 0 count as a closed office. The last case repeats the open one at difficulty 2,
    // where only a forced highlight is shown.
    const struct {
        int32_t office;
        int32_t difficulty;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.office) + " difficulty " + std::to_string(c.difficulty));
        Difficulty(c.difficulty);
        SetGlobalFlag("ch1_office_opened", c.office);
        // The old scene is dropped after the flag and the difficulty are set, so the new one is
        // built with both in place.
        LeaveScenes();
        auto* room = dynamic_cast<qhAdvCh1_Room1*>(manager_->CreateScene("Room1", 1, "", -1));
        ASSERT_NE(room, nullptr);
        const bool open = c.office > 0;
        // The wall's way and the office's way exclude each other: exactly one of them is visible,
        // and the open door's picture goes with the office.
        EXPECT_EQ(Visible(room, "zone_goto_RoomDoor"), !open);
        EXPECT_EQ(Visible(room, "zone_goto_Office"), open);
        EXPECT_EQ(Visible(room, "bg_door_open"), open);
        const HighlightRecord* office = HighlightOn(room, "zone_goto_Office");
        ASSERT_EQ(office != nullptr, open);
        // With the office closed, the missing highlight was all there was to check.
        if (!office) continue;
        EXPECT_EQ(office->priority, 2) << "a middle highlight";
        EXPECT_TRUE(office->forced);
        EXPECT_TRUE(office->shown) << "in Nightmare too";
    }
}

// Follows the living room through several visits, because a highlight's flag only shows its effect
// when the scene is built again. The couch's way depends on a global flag instead of one of its
// own.
TEST_F(Room1, TheCouchShinesUntilItsItemIsTakenAndTheOtherWaysLoseTheirsForGood) {
    auto* room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(HighlightOn(room, "zone_goto_Couch"), nullptr);
    EXPECT_EQ(HighlightOn(room, "zone_goto_Couch")->priority, 3);

    // The couch's way: its highlight stays, and no flag is stored.
    ClickZone(room, "zone_goto_Couch");
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Couch");
    // The flag must still read -1, never set: if it were stored, the couch would stop shining
    // after the first look, with its item still there.
    EXPECT_EQ(SceneFlag("Room1", "zone_goto_Couch_highlight"), -1);
    room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    EXPECT_NE(HighlightOn(room, "zone_goto_Couch"), nullptr);

    // Every other way stores its flag.
    ClickZone(room, "zone_goto_Corridor");
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor");
    EXPECT_EQ(SceneFlag("Room1", "zone_goto_Corridor_highlight"), 1);
    room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    ClickZone(room, "zone_goto_RoomDoor");
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "RoomDoor");
    EXPECT_EQ(SceneFlag("Room1", "zone_goto_RoomDoor_highlight"), 1);

    // Once the couch's item is taken, its way no longer shines.
    SetGlobalFlag("ch1_couch_complete", 1);
    room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(HighlightOn(room, "zone_goto_Couch"), nullptr);

    // The open office's way: its highlight goes for good.
    SetGlobalFlag("ch1_office_opened", 1);
    room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(HighlightOn(room, "zone_goto_Office"), nullptr);
    // The handler is called directly, and its effect is checked before any time passes: the
    // highlight goes and its flag is stored with the click itself, not with the change of scene.
    room->OnZoneClick(room->FindNode("zone_goto_Office"), nullptr);
    EXPECT_EQ(HighlightOn(room, "zone_goto_Office"), nullptr);
    EXPECT_EQ(SceneFlag("Room1", "zone_goto_Office_highlight"), 1);
    // (The office has no panel here: its scene goes again.)
    Run(1.0f, 0.02f);
    room = Go<qhAdvCh1_Room1>("Room1");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(HighlightOn(room, "zone_goto_Office"), nullptr);
}

// ---- the office wall ----

TEST_F(RoomDoor, TheCupboardsWayGoesWithTheKeyAndEachWaysHighlightWithItsClick) {
    // Only a key that was found, value 1, hides the cupboard's way. Both -1 and 0 leave it open,
    // and the door's way is there in all three cases.
    const struct {
        int32_t keyFound;
        bool cupboard;
    } cases[] = {{-1, true}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyFound);
        SetGlobalFlag("ch1_key_found", c.keyFound);
        LeaveScenes();
        auto* wall = dynamic_cast<qhAdvCh1_RoomDoor*>(manager_->CreateScene("RoomDoor", 1, "", -1));
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(Visible(wall, "zone_goto_Cupboard"), c.cupboard);
        EXPECT_TRUE(Visible(wall, "zone_goto_HouseDoor"));
    }

    // The loop above ended with the key found, which would keep the cupboard's way hidden and its
    // highlight untested.
    SetGlobalFlag("ch1_key_found", -1);
    auto* wall = Go<qhAdvCh1_RoomDoor>("RoomDoor");
    ASSERT_NE(wall, nullptr);
    const HighlightRecord* cupboard = HighlightOn(wall, "zone_goto_Cupboard");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_EQ(cupboard->priority, 2);
    const HighlightRecord* door = HighlightOn(wall, "zone_goto_HouseDoor");
    ASSERT_NE(door, nullptr);
    // The door's highlight is drawn from its model, unlike a plain record, so the flag is checked
    // on its own.
    EXPECT_TRUE(door->useModel);
    // Each way gets a fresh visit, a click and a second visit: the first proves that the highlight
    // goes at once, the second that the stored flag keeps it away.
    for (const char* way : {"zone_goto_Cupboard", "zone_goto_HouseDoor"}) {
        SCOPED_TRACE(way);
        wall = Go<qhAdvCh1_RoomDoor>("RoomDoor");
        ASSERT_NE(wall, nullptr);
        wall->OnZoneClick(wall->FindNode(way), nullptr);
        EXPECT_EQ(HighlightOn(wall, way), nullptr);
        EXPECT_EQ(SceneFlag("RoomDoor", (std::string(way) + "_highlight").c_str()), 1);
        wall = Go<qhAdvCh1_RoomDoor>("RoomDoor");
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(HighlightOn(wall, way), nullptr) << "not again";
    }
}

// ---- the couch ----

TEST_F(Couch, InNightmareOnlyTheHandleShines) {
    // The records of both highlights exist at both difficulties and only "shown" differs. At
    // difficulty 2 the forced handle still shines, while the magazines' record is there but not
    // shown.
    const struct {
        int32_t difficulty;
        bool magazines;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        Difficulty(c.difficulty);
        LeaveScenes();
        auto* couch = dynamic_cast<qhAdvCh1_Couch*>(manager_->CreateScene("Couch", 1, "", -1));
        ASSERT_NE(couch, nullptr);
        const HighlightRecord* handle = HighlightOn(couch, "item_ch1_Seif");
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(handle->forced);
        EXPECT_TRUE(handle->shown);
        const HighlightRecord* magazines = HighlightOn(couch, "zone_magazines");
        ASSERT_NE(magazines, nullptr);
        EXPECT_FALSE(magazines->forced);
        EXPECT_EQ(magazines->shown, c.magazines);
    }
}

TEST_F(Couch, TheMagazinesOpenTheCuttingUnderOnePauseThatItsCloseReleases) {
    auto* couch = Go<qhAdvCh1_Couch>("Couch");
    ASSERT_NE(couch, nullptr);
    // The count has to start at 0, or the 1 seen after the click would not prove that the cutting
    // took exactly one pause.
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    ClickZone(couch, "zone_magazines");
    EXPECT_NE(Open("Info_Press"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(HighlightOn(couch, "zone_magazines"), nullptr);
    EXPECT_EQ(SceneFlag("Couch", "zone_magazines_highlight"), 1);
    // This press closes the cutting. Its pause must go with it, as a count left at 1 would keep
    // the room frozen after the pane is gone.
    Click(10, 130);
    Run(0.5f, 0.02f);
    EXPECT_EQ(Open("Info_Press"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(CurrentScene(), "Couch");

    couch = Go<qhAdvCh1_Couch>("Couch");
    ASSERT_NE(couch, nullptr);
    EXPECT_EQ(HighlightOn(couch, "zone_magazines"), nullptr) << "not again";
}

TEST_F(Couch, TheWasteBasketAndTheCouchHaveTheirTexts) {
    auto* couch = Go<qhAdvCh1_Couch>("Couch");
    ASSERT_NE(couch, nullptr);
    ClickZone(couch, "zone_trash");
    EXPECT_EQ(couch->GetShownText(), "$ID_CH1_COUCH_TRASH");
    Strings shown;
    // Three clicks for two texts: the third shows the first text again, so the texts go round and
    // do not stop at the last. The half second before each click keeps the clicks apart.
    for (int i = 0; i < 3; ++i) {
        Run(0.5f, 0.02f);
        ClickZone(couch, "zone_couch");
        shown.push_back(couch->GetShownText());
    }
    EXPECT_EQ(shown, (Strings{"$ID_CH1_COUCH_0", "$ID_CH1_COUCH_1", "$ID_CH1_COUCH_0"}));
    EXPECT_EQ(GetGlobalPauseCount(), 0);
}

TEST_F(Couch, TakingTheHandleCompletesTheCouchAndSettlesTheSafeHandlesClue) {
    // Clue 4 ends at 3 when it was learned before the handle is taken, and at 2 when the handle
    // comes first.
    const struct {
        bool learned;
        int32_t clue;
    } cases[] = {{false, 2}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learned);
        // The scene stores its item when it goes: it goes first.
        LeaveScenes();
        qhDiary::Instance()->Reset();
        SetGlobalFlag("ch1_couch_complete", -1);
        // Without this the second case would find the handle already taken and have nothing to
        // click.
        SetFlagOf("Couch", "item_ch1_Seif", -1);
        Inv()->Clear();
        auto* couch = Go<qhAdvCh1_Couch>("Couch");
        ASSERT_NE(couch, nullptr);
        // Learned only after the diary was reset and the scene entered, so that this call alone
        // makes the difference between the two cases.
        if (c.learned) qhDiary::Instance()->ActivateClue(4);
        ClickZone(couch, "item_ch1_Seif");
        Run(1.0f, 0.02f);
        EXPECT_TRUE(Has("ch1_Seif"));
        EXPECT_EQ(GetGlobalFlag("ch1_couch_complete"), 1);
        EXPECT_EQ(Clue(4), c.clue) << "done (before it was learned: early)";
        EXPECT_FALSE(Visible(couch, "item_ch1_Seif"));
    }
}

// ---- the cupboard ----

TEST_F(Cupboard, AZoneNameOpensACompartmentOnlyByADigitFromZeroToFive) {
    // The slash and the colon stand right before '0' and right after '9' in ASCII, so a digit test
    // that is off by one would let them through. "xzone_cb_3" shows that the name must start with
    // the prefix, not just contain it.
    const struct {
        const char* name;
        int32_t compartment;
    } cases[] = {
        {"zone_cb_0", 0},  {"zone_cb_5", 5},  {"zone_cb_6", -1}, {"zone_cb_7", -1}, {"zone_cb_", -1},
        {"zone_cb_/", -1}, {"zone_cb_:", -1}, {"zone_cb_-1", -1}, {"xzone_cb_3", -1}, {"zone_door", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(qhAdvCh1_Cupboard::CompartmentOfZone(c.name), c.compartment);
    }
}

// The key's place is drawn when the first compartment is opened, not on entry, and the draw leaves
// that compartment out. Many seeds are tried, since a single draw could miss the first compartment
// by chance.
TEST_F(Cupboard, TheKeyIsNeverInTheFirstCompartmentOpenedAndShinesInItsOwn) {
    std::set<int32_t> drawn;
    std::set<std::pair<int32_t, int32_t>> pairs;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        Forget();
        // Seeding before the scene is made ties the draw to the number in the trace, so a failing
        // case can be repeated from it alone.
        platform::Srand(seed);
        auto* cupboard = dynamic_cast<qhAdvCh1_Cupboard*>(manager_->CreateScene("Cupboard", 1, "", -1));
        ASSERT_NE(cupboard, nullptr);
        EXPECT_EQ(cupboard->GetKeyCompartment(), -1);
        // The first compartment goes round with the seed: 200 seeds give each of the six at least
        // 33 draws, enough to meet each of its five possible partners.
        const int32_t first = static_cast<int32_t>(seed % 6);
        ASSERT_TRUE(OpenCompartment(cupboard, first));
        const int32_t k = cupboard->GetKeyCompartment();
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 6);
        EXPECT_NE(k, first);
        EXPECT_EQ(SceneFlag("Cupboard", "m_key"), k);
        drawn.insert(k);
        pairs.insert({first, k});
        // All six compartments have a key node. The draw makes just one of them visible and worth
        // 1, and the others must stay hidden with the value 0, or more than one key could be
        // taken.
        for (int32_t i = 0; i < 6; ++i) {
            PanelControl* key = Key(cupboard, i);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->IsOwnVisible(), i == k) << i;
            EXPECT_EQ(key->GetValue(), i == k ? 1 : 0) << i;
        }
        // Behind its closed door the key cannot be seen yet, nor does it
        // shine: its door does, so the ring leads to the key, not to an
        // empty compartment.
        EXPECT_FALSE(Key(cupboard, k)->IsVisible(false));
        EXPECT_EQ(HighlightOn(cupboard, Key(cupboard, k)), nullptr);
        const std::string door = "zone_cb_" + std::to_string(k);
        EXPECT_NE(HighlightOn(cupboard, door.c_str()), nullptr);
        // Opening the right door moves the highlight from the door to the key, and must not draw
        // the key's place a second time.
        ASSERT_TRUE(OpenCompartment(cupboard, k));
        EXPECT_TRUE(Key(cupboard, k)->IsVisible(false));
        EXPECT_NE(HighlightOn(cupboard, Key(cupboard, k)), nullptr);
        EXPECT_EQ(HighlightOn(cupboard, door.c_str()), nullptr);
        EXPECT_EQ(cupboard->GetKeyCompartment(), k) << "drawn once";
    }
    EXPECT_EQ(drawn.size(), 6u);
    // Six first compartments with five others each make 30 pairs. Fewer would mean that some place
    // can never be drawn after a certain first choice.
    EXPECT_EQ(pairs.size(), 30u) << "every other compartment, whichever is opened first";
}

TEST_F(Cupboard, CompartmentsTwoAndThreeCreakTheOthersSqueak) {
    auto* cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    ASSERT_NE(HighlightOn(cupboard, "zone_cb_5"), nullptr);
    const char* const sounds[6] = {"ch1_door2", "ch1_door2", "ch1_door3", "ch1_door3", "ch1_door2", "ch1_door2"};
    // Compartment 5 is opened first, so the key is drawn into one of the others and the highlight
    // on its door is the one that a first visit shows.
    for (int32_t d : {5, 0, 1, 2, 3, 4}) {
        SCOPED_TRACE(d);
        Lines("");
        ClickZone(cupboard, ("zone_cb_" + std::to_string(d)).c_str());
        EXPECT_TRUE(cupboard->IsOpened(d));
        // Counts only the expected sound, and so does not depend on what else the scene may play
        // on the same click.
        EXPECT_EQ(Count(Sounds(), sounds[d]), 1u);
        EXPECT_EQ(SceneFlag("Cupboard", ("m_key" + std::to_string(d)).c_str()), 1);
        EXPECT_TRUE(Visible(cupboard, ("bg_" + std::to_string(d)).c_str()));
        EXPECT_FALSE(Visible(cupboard, ("zone_cb_" + std::to_string(d)).c_str()));
    }
    EXPECT_EQ(cupboard->GetOpenedCount(), 6);
    EXPECT_EQ(HighlightOn(cupboard, "zone_cb_5"), nullptr);
    EXPECT_EQ(SceneFlag("Cupboard", "zone_cb_5_highlight"), 1);
    // An open compartment's hidden zone opens nothing again.
    Lines("");
    // The zone is hidden by now, so the handler is called directly to reach the check for an open
    // compartment.
    cupboard->OnZoneClick(cupboard->FindNode("zone_cb_2"), nullptr);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(cupboard->GetOpenedCount(), 6);
}

TEST_F(Cupboard, ZonesOfNoCompartmentGoToTheBase) {
    auto* cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    for (const char* name : {"zone_cb_7", "zone_cb_"}) {
        SCOPED_TRACE(name);
        Lines("");
        // Tried twice: the direct call shows that the cupboard leaves the click to the base, and
        // the real click shows that the base does nothing with it that opens a compartment or
        // changes the scene.
        EXPECT_FALSE(cupboard->OnZoneClick(cupboard->FindNode(name), nullptr));
        ClickZone(cupboard, name);
        EXPECT_TRUE(Sounds().empty());
        EXPECT_EQ(cupboard->GetOpenedCount(), 0);
        // The draw belongs to the first compartment opened, so a click that opens none must leave
        // the key without a place and its flag unset.
        EXPECT_EQ(cupboard->GetKeyCompartment(), -1);
        EXPECT_EQ(SceneFlag("Cupboard", "m_key"), -1);
        EXPECT_EQ(CurrentScene(), "Cupboard");
    }
    for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(cupboard->IsOpened(i)) << i;
}

TEST_F(Cupboard, ALaterVisitKeepsTheCompartmentsAndTheKeyWithoutItsHighlight) {
    // A fixed seed makes the draw the same on each run. Whatever k it gives, it is not 0, as
    // compartment 0 is opened first, so two different compartments end up open.
    platform::Srand(7);
    auto* cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    ASSERT_TRUE(OpenCompartment(cupboard, 0));
    const int32_t k = cupboard->GetKeyCompartment();
    ASSERT_TRUE(OpenCompartment(cupboard, k));
    ASSERT_NE(HighlightOn(cupboard, Key(cupboard, k)), nullptr);

    // A visit to another scene in between, so the cupboard is built anew from its stored flags.
    ASSERT_NE(Go<qhAdventure>("RoomDoor"), nullptr);
    cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
    ASSERT_NE(cupboard, nullptr);
    EXPECT_EQ(cupboard->GetKeyCompartment(), k);
    EXPECT_EQ(cupboard->GetOpenedCount(), 2);
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool open = i == 0 || i == k;
        EXPECT_EQ(cupboard->IsOpened(i), open);
        EXPECT_EQ(Visible(cupboard, ("bg_" + std::to_string(i)).c_str()), open);
        EXPECT_EQ(Visible(cupboard, ("zone_cb_" + std::to_string(i)).c_str()), !open);
        EXPECT_EQ(Key(cupboard, i)->IsOwnVisible(), i == k);
        EXPECT_EQ(Key(cupboard, i)->GetValue(), i == k ? 1 : 0);
        // The key shone when its compartment was opened, as checked above. A later visit leaves it
        // in sight, but neither it nor the five hidden ones get a highlight.
        EXPECT_EQ(HighlightOn(cupboard, Key(cupboard, i)), nullptr);
    }
    EXPECT_TRUE(Key(cupboard, k)->IsVisible(false));
}

TEST_F(Cupboard, TakingTheKeyFindsItForGoodAndLaterVisitsOfferItNoMore) {
    // Each compartment holds the key once; the one stored last differs.
    for (int32_t want = 0; want < 6; ++want) {
        SCOPED_TRACE(want);
        Forget();
        qhDiary::Instance()->Reset();
        Inv()->Clear();
        auto* cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
        ASSERT_NE(cupboard, nullptr);
        // The key lies where the flag says once a compartment was opened.
        SetFlagOf("Cupboard", "m_key", want);
        cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
        ASSERT_NE(cupboard, nullptr);
        ASSERT_EQ(cupboard->GetKeyCompartment(), want);
        // The clue has to be learned before the key is taken to end at 3, as with the couch's
        // handle.
        qhDiary::Instance()->ActivateClue(3);
        ASSERT_TRUE(OpenCompartment(cupboard, want));
        ClickKey(cupboard, want);
        Run(1.0f, 0.02f);
        EXPECT_TRUE(Has("ch1_OfficeKey"));
        EXPECT_EQ(GetGlobalFlag("ch1_key_found"), 1);
        EXPECT_EQ(Clue(3), 3) << "done";

        // Back later (or in a game continued here): no key to take again.
        ASSERT_NE(Go<qhAdventure>("RoomDoor"), nullptr);
        // Emptied so that a key found in the inventory at the end could only come from the second
        // press.
        Inv()->Clear();
        cupboard = Go<qhAdvCh1_Cupboard>("Cupboard");
        ASSERT_NE(cupboard, nullptr);
        for (int32_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(Key(cupboard, i)->IsOwnVisible());
            EXPECT_EQ(Key(cupboard, i)->GetValue(), 0);
        }
        // The same spot is pressed again with the compartment still open: the key must not just be
        // hidden, it must not answer a click either.
        ClickKey(cupboard, want);
        Run(1.0f, 0.02f);
        EXPECT_FALSE(Has("ch1_OfficeKey"));
    }
}

// ---- the office door ----

TEST_F(HouseDoor, EnteringLearnsTheDoorsTwoClues) {
    // Entry alone brings both clues to 1, with no click.
    ASSERT_NE(Go<qhAdvCh1_HouseDoor>("HouseDoor"), nullptr);
    EXPECT_EQ(Clue(2), 1);
    EXPECT_EQ(Clue(3), 1);
}

TEST_F(HouseDoor, TheLockAndTheHandleAskForWhatTheyMiss) {
    const struct {
        const char* zone;
        const char* item;
        const char* text;
    } cases[] = {
        {"zone_lock", "ch1_OfficeKey", "$ID_CH1_HOUSEDOOR_KEYHOLE_0"},
        {"zone_handle", "ch1_Handle", "$ID_CH1_HOUSEDOOR_HANDLE_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Each case starts with an empty bar, so the silhouette found below was put there by this
        // click.
        Inv()->Clear();
        auto* door = Go<qhAdvCh1_HouseDoor>("HouseDoor");
        ASSERT_NE(door, nullptr);
        Lines("");
        ClickZone(door, c.zone);
        const qhInventory::Record* needed = Inv()->FindRecord(c.item);
        ASSERT_NE(needed, nullptr) << "its silhouette is on the bar";
        EXPECT_EQ(needed->count, 0);
        EXPECT_EQ(door->GetShownText(), c.text);
        // Compared as a whole list: the refusal plays this one sound of the scene and no other.
        EXPECT_EQ(Sounds(), (Strings{"ch1_door_dis"}));
        EXPECT_EQ(CurrentScene(), "HouseDoor");
    }
}

TEST_F(HouseDoor, TheKeyAndTheHandleGoOnAndAreUsedUp) {
    auto* door = Go<qhAdvCh1_HouseDoor>("HouseDoor");
    ASSERT_NE(door, nullptr);
    // Nothing is on the door at first, so what is seen later was put there by the clicks.
    EXPECT_FALSE(Visible(door, "bg_key_0"));
    EXPECT_FALSE(Visible(door, "bg_key_1"));
    EXPECT_FALSE(Visible(door, "bg_handle"));
    ASSERT_NE(HoldFromBar(door, "ch1_OfficeKey"), nullptr);
    Lines("");
    ClickZone(door, "zone_lock");
    EXPECT_TRUE(door->IsKeyOn());
    EXPECT_EQ(SceneFlag("HouseDoor", "m_key_on"), 1);
    EXPECT_EQ(door->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch1_OfficeKey")) << "used up";
    EXPECT_EQ(Count(Sounds(), "ch1_key2"), 1u);
    EXPECT_TRUE(Visible(door, "bg_key_1"));

    // The key in, the handle still missing.
    Run(0.5f, 0.02f);
    // The same zone as before, now with an empty hand: as the key is in, the text asks for the
    // handle and no longer for the key.
    ClickZone(door, "zone_lock");
    EXPECT_EQ(door->GetShownText(), "$ID_CH1_HOUSEDOOR_NEEDHANDLE_0");
    EXPECT_EQ(Sounds(), (Strings{"ch1_door_dis"}));

    Run(0.5f, 0.02f);
    ASSERT_NE(HoldFromBar(door, "ch1_Handle"), nullptr);
    ClickZone(door, "zone_handle");
    EXPECT_TRUE(door->IsHandleOn());
    EXPECT_EQ(SceneFlag("HouseDoor", "m_handle_on"), 1);
    EXPECT_FALSE(Has("ch1_Handle")) << "used up";
    EXPECT_TRUE(Visible(door, "bg_handle"));
    EXPECT_EQ(Count(Sounds(), "ch1_set_handle"), 1u);

    // Both on: the lock has nothing more to do, and the game says so.
    Run(0.5f, 0.02f);
    // The lock's answer depends on both parts, so it changes a third time here and comes without
    // the scene's door sound.
    ClickZone(door, "zone_lock");
    EXPECT_EQ(door->GetShownText(), "$ID_ZONE_NOTHING");
    EXPECT_TRUE(Sounds().empty());

    // The next visit shows both.
    ASSERT_NE(Go<qhAdventure>("RoomDoor"), nullptr);
    // Entered again from another room: both parts now come from the stored flags and no longer
    // from the clicks.
    door = Go<qhAdvCh1_HouseDoor>("HouseDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsKeyOn());
    EXPECT_TRUE(door->IsHandleOn());
    EXPECT_TRUE(Visible(door, "bg_key_1"));
    EXPECT_FALSE(Visible(door, "bg_key_0"));
    EXPECT_TRUE(Visible(door, "bg_handle"));
}

TEST_F(HouseDoor, WithoutTheKeyTheHandleTurnsAndSpringsBack) {
    // The handle is put on by its flag before entry, which spares the test from fetching and using
    // the item.
    SetFlagOf("HouseDoor", "m_handle_on", 1);
    auto* door = Go<qhAdvCh1_HouseDoor>("HouseDoor");
    ASSERT_NE(door, nullptr);
    SpriteAnim* turn = Turn(door);
    ASSERT_NE(turn, nullptr);
    EXPECT_FALSE(turn->IsPlaying()) << "still until clicked";
    Lines("");
    ClickZone(door, "zone_handle");
    EXPECT_EQ(Sounds(), (Strings{"ch1_handle"}));
    // The turn is caught on its way: after 0.3 s it is past the first frame and still running
    // forward, and by 0.65 s it has ended. The text, the sound and the way back all hang on that
    // end.
    Play(0.3f);
    const int32_t midway = turn->GetCurrentFrame();
    EXPECT_GT(midway, 0);
    EXPECT_FALSE(turn->IsReverse());
    EXPECT_TRUE(Sounds().empty()) << "nothing before the turn's end";
    Play(0.35f);
    EXPECT_TRUE(turn->IsReverse()) << "back";
    EXPECT_EQ(door->GetShownText(), "$ID_CH1_HOUSEDOOR_NEEDKEY_0");
    EXPECT_EQ(Sounds(), (Strings{"ch1_handle_back"}));
    // Time enough to come back to frame 0. Reaching it must not be reported like the first end, or
    // the handle would ask for the key and swing again without a click.
    Play(0.7f);
    EXPECT_EQ(turn->GetCurrentFrame(), 0);
    EXPECT_TRUE(Sounds().empty()) << "the way back calls nothing";
    EXPECT_EQ(GetGlobalFlag("ch1_office_opened"), -1);
    EXPECT_EQ(CurrentScene(), "HouseDoor");
}

TEST_F(HouseDoor, WithTheKeyTheTurnsEndOpensTheOfficeAndLeadsToTheLivingRoom) {
    // Both flags are set before entry, so a single click on the handle is all that is left to do.
    SetFlagOf("HouseDoor", "m_handle_on", 1);
    SetFlagOf("HouseDoor", "m_key_on", 1);
    auto* door = Go<qhAdvCh1_HouseDoor>("HouseDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Clue(2), 1);
    ClickZone(door, "zone_handle");
    Play(0.3f);
    EXPECT_EQ(GetGlobalFlag("ch1_office_opened"), -1) << "not before the turn's end";
    Lines("");
    // The turn's end does three things at once: it sets the office's flag, plays the door's sound
    // and brings clue 2 from 1 to 3.
    Play(0.35f);
    EXPECT_EQ(GetGlobalFlag("ch1_office_opened"), 1);
    EXPECT_EQ(Count(Sounds(), "ch1_door3"), 1u);
    EXPECT_EQ(Clue(2), 3) << "done";
    // Time for the change of scene. The living room is then built with the flag already set, so it
    // shows the office's way and the open door.
    Run(0.8f, 0.02f);
    auto* room = dynamic_cast<qhAdvCh1_Room1*>(Current());
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(Visible(room, "zone_goto_Office"));
    EXPECT_TRUE(Visible(room, "bg_door_open"));
}

}  // namespace
}  // namespace ch1test
