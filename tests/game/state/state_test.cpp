// The game's block of the player file: the fixture's state saves to the
// fixture's bytes and loads back; the audio switches, the cursor option, the
// defaults of a new player and what a reset keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "minigames/qhGerb.h"
#include "minigames/qhLamps.h"
#include "minigames/qhLockBox.h"
#include "minigames/qhMuseumCorridor.h"
#include "minigames/qhMuseumEntrance.h"
#include "minigames/qhPaperCracked.h"
#include "minigames/qhPrisonMine.h"
#include "minigames/qhPuzzleCircle.h"
#include "minigames/qhTemplePrison.h"
#include "tests/common/PlayerStore.h"
#include "tools/qhprofile/ProfileText.h"

namespace {

using testutil::Bytes;
using testutil::FixtureBytes;

// MakeAnna builds by hand the state that the fixture files hold. One test saves it and compares
// bytes, another loads the files and checks single values, so a value changed here needs the same
// change in the fixtures and in the load test.
class StateTest : public testutil::PlayerStoreTest {
protected:
    // Anna as the fixtures describe her (tests/fixtures/player/*.txt).
    void MakeAnna() {
        // A failed ASSERT in this helper leaves only the helper; the calling test carries on with
        // a half-built state.
        SoundManager::Instance()->SetVolume(0.5f);
        MusicManager::Instance()->SetVolume(0.25f);
        // The player must exist before the flags and location below are set, since flags set
        // without a current player are dropped.
        ASSERT_EQ(Store()->Add(u"Anna"), Profile::RESULT_OK);
        ASSERT_TRUE(Store()->GetCommon()->AddScore("m0", 120));
        auto& items = qhInventory::Instance()->GetRecords();
        items.push_back({"key", 0, 1, 1});
        // The numbers are slot, count and total. They differ from one another, so that fields
        // swapped on saving or loading would show.
        items.push_back({"lamp", 1, 2, 3});
        // The minigame records are static to their classes, not members of the player, yet they
        // are saved in the player's file. The pair here covers both an empty and a named parent.
        qhLockBox::Records() = {{"s1", "", 2, true}, {"el1", "z_1", 2, true}};
        qhPaperCracked::Records() = {{"pp_3", 8, -12.5f, 40.25f, true, 0xFFBBBBBB}};
        qhPrisonMine::Records() = {{0, -3}};
        qhPuzzleCircle::Records() = {{"pc_2", -0.785398185f, 0xFFA0A0A0, 0}};
        qhMuseumCorridor::Records() = {{"3spot_1", 4}};
        qhMuseumEntrance::Records() = {{"me_box", 12, 100.0f, -20.5f}};
        qhTemplePrison::Records() = {{"bh2", 122.0f, 61.0f}};
        // Gives each lamp a rotation from 0 to 3 by its place. Row 6, column 7 gives (18 + 7) % 4
        // = 1, so swapped rows and columns would mostly show.
        for (int c = 0; c < qhLamps::kColumns; ++c)
            for (int r = 0; r < qhLamps::kRows; ++r) qhLamps::Rotation(r, c) = (r * 3 + c) % 4;
        qhGerb::Records() = {{"oskolki_0", 400.0f, 300.0f, 1, {{"oskolki_1", -35.5f, 12.0f}}}};
        qhDiaryNS& diary = qhDiary::Instance()->GetState();
        diary.chapter = 1;
        diary.clues[4] = 1;
        diary.clues[5] = 3;
        diary.story[1] = {1, 3};
        SetGlobalFlag("ch1_door", 2);
        // No flag is set for this by hand: saving turns the switch into the "music_volume" flag.
        MusicManager::Instance()->Disable();
        // Scene flags go to the selected record, so the scene must be chosen before they are set.
        SelectSceneFlags("Entrance", 1);
        SetSceneFlag("m_key", 1);
        SetSceneFlag("$m_stage", 2);
        qhUnique* anna = qhUnique::Current();
        anna->SetLocation("Entrance", 1);
        anna->SetDifficulty(1);
        anna->SetSeenCount("hint", 4);
    }
};

TEST_F(StateTest, TheFixtureStateSavesToTheFixtureBytes) {
    MakeAnna();
    ASSERT_TRUE(Store()->Save());
    // Comparing whole files also catches changes in field order or width that a save followed by a
    // load would hide.
    EXPECT_EQ(Get("e9e30472.prf"), FixtureBytes("anna.prf"));
    EXPECT_EQ(Get("common.dat"), FixtureBytes("common-anna.dat"));
}

TEST_F(StateTest, TheFixtureLoadsBack) {
    Store();
    // The state is not built in this test; the files are put in place and Restart reads them, so
    // the values checked below can only come from the fixtures.
    Put("common.dat", FixtureBytes("common-anna.dat"));
    Put("e9e30472.prf", FixtureBytes("anna.prf"));
    ASSERT_TRUE(Restart());
    const qhUnique* anna = qhUnique::Current();
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->GetId(), 1);
    const auto& items = qhInventory::Instance()->GetRecords();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "lamp");
    EXPECT_EQ(items[1].slot, 1);
    EXPECT_EQ(items[1].count, 2);
    EXPECT_EQ(items[1].total, 3);
    ASSERT_EQ(qhLockBox::Records().size(), 2u);
    EXPECT_EQ(qhLockBox::Records()[0].parent, "");
    EXPECT_EQ(qhLockBox::Records()[1].parent, "z_1");
    ASSERT_EQ(qhPaperCracked::Records().size(), 1u);
    EXPECT_EQ(qhPaperCracked::Records()[0].x, -12.5f);
    EXPECT_EQ(qhPaperCracked::Records()[0].colour, 0xFFBBBBBBu);
    EXPECT_EQ(qhPrisonMine::Records()[0].step, -3);
    // Compared exactly, without tolerance, because a stored float has to come back unchanged.
    EXPECT_EQ(qhPuzzleCircle::Records()[0].rotation, -0.785398185f);
    EXPECT_EQ(qhMuseumCorridor::Records()[0].index, 4);
    EXPECT_EQ(qhMuseumEntrance::Records()[0].y, -20.5f);
    EXPECT_EQ(qhTemplePrison::Records()[0].x, 122.0f);
    // The same formula as in MakeAnna, giving 25 % 4 = 1 here. A lamp left at 0 would fail.
    EXPECT_EQ(qhLamps::Rotation(6, 7), (6 * 3 + 7) % 4);
    ASSERT_EQ(qhGerb::Records().size(), 1u);
    ASSERT_EQ(qhGerb::Records()[0].parts.size(), 1u);
    EXPECT_EQ(qhGerb::Records()[0].parts[0].x, -35.5f);
    const qhDiaryNS& diary = qhDiary::Instance()->GetState();
    EXPECT_EQ(diary.chapter, 1);
    EXPECT_EQ(diary.clues[5], 3);
    EXPECT_EQ(diary.story[1], (std::vector<int32_t>{1, 3}));
    // MakeAnna does not set this field; it is expected to be 1 after a load, like the chapter.
    EXPECT_EQ(diary.storyChapter, 1);
    EXPECT_EQ(GetGlobalFlag("ch1_door"), 2);
    EXPECT_EQ(GetGlobalFlag("music_volume"), 1);
    EXPECT_EQ(anna->GetSceneRecords().size(), 1u);
    EXPECT_EQ(anna->GetCurrentSceneRecord(), nullptr);  // none current after a load
    // The record was loaded but is not selected, so a scene flag read before this call would give
    // -1.
    SelectSceneFlags("Entrance", 1);
    EXPECT_EQ(GetSceneFlag("$m_stage"), 2);
    EXPECT_EQ(anna->GetLocationScene(), "Entrance");
    EXPECT_EQ(anna->GetLocationChapter(), 1);
    EXPECT_EQ(anna->GetDifficulty(), 1);
    EXPECT_FALSE(anna->IsSystemCursor());
    // MakeAnna sets this count to 4, but loading does not bring it back: the hint reads as never
    // counted.
    EXPECT_EQ(GetSeenCount("hint"), -1);
    // The loaded flags drive the managers: 1 in "music_volume" switches music off, and -1 in
    // "sound_volume" leaves sound on.
    EXPECT_FALSE(MusicManager::Instance()->IsEnabled());
    EXPECT_TRUE(SoundManager::Instance()->IsEnabled());
}

// The audio switches travel in two flags: -1 on, 1 off; an absent flag is on.
TEST_F(StateTest, TheAudioSwitchesFollowThePlayer) {
    Store()->Add(u"Anna");
    MusicManager::Instance()->Disable();
    ASSERT_TRUE(Store()->Save());
    // The test sets no flag itself; the save wrote both from the managers' switches.
    EXPECT_EQ(GetGlobalFlag("music_volume"), 1);
    EXPECT_EQ(GetGlobalFlag("sound_volume"), -1);
    ASSERT_TRUE(Restart());
    EXPECT_FALSE(MusicManager::Instance()->IsEnabled());
    EXPECT_TRUE(SoundManager::Instance()->IsEnabled());

    // A file without the two flags switches both on.
    std::string text = testutil::ReadFile(std::string(QH_SOURCE_DIR) + "/tests/fixtures/player/anna.prf.txt");
    // The leading "int 3" is the number of flags that follow. It must drop to 1 together with the
    // two removed entries, or the reader would take the fields after them for flags.
    const std::string flags = "int 3\nstr \"ch1_door\"\nint 2\nstr \"music_volume\"\nint 1\nstr \"sound_volume\"\nint -1\n";
    const size_t at = text.find(flags);
    // Stops the test if the fixture's text no longer holds this block, since a replace at npos
    // would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, flags.size(), "int 1\nstr \"ch1_door\"\nint 2\n");
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(profiletext::FromText(text, bytes, error)) << error;
    Put("common.dat", FixtureBytes("common-anna.dat"));
    Put("e9e30472.prf", bytes);
    // Music is still off from the first half, and sound is switched off here, so both must be
    // turned on by the load itself for the checks below to pass.
    SoundManager::Instance()->Disable();
    ASSERT_TRUE(Restart());
    EXPECT_TRUE(MusicManager::Instance()->IsEnabled());
    EXPECT_TRUE(SoundManager::Instance()->IsEnabled());
    EXPECT_EQ(GetGlobalFlag("music_volume"), -1);
}

TEST_F(StateTest, ANewPlayerStartsAtTheHouse) {
    Store()->Add(u"New");
    const qhUnique* player = qhUnique::Current();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetLocationScene(), "HouseStairs");
    EXPECT_EQ(player->GetLocationChapter(), 1);
    // A new player has difficulty -1, not 0, so code that uses the difficulty has to expect a
    // negative value.
    EXPECT_EQ(player->GetDifficulty(), -1);
    EXPECT_FALSE(player->IsSystemCursor());
}

TEST_F(StateTest, AResetKeepsLocationDifficultyAndCursor) {
    Store()->Add(u"Anna");
    qhUnique* player = qhUnique::Current();
    // Location, difficulty and cursor all differ from a new player's defaults, so a reset that put
    // the defaults back would be noticed.
    player->SetLocation("Cell", 6);
    player->SetDifficulty(2);
    player->SetSystemCursor(true);
    SetGlobalFlag("a", 1);
    SetSeenCount("b", 2);
    SelectSceneFlags("Gate", 2);
    // Inventory, lamps and diary live in shared objects outside the player. Reset has to clear
    // them as well, or the old game's progress would leak into the new one.
    qhInventory::Instance()->GetRecords().push_back({"key", 0, 1, 1});
    qhLamps::SetValid(true);
    qhLamps::Rotation(0, 0) = 3;
    qhDiary::Instance()->GetState().view = 1;
    player->Reset();
    EXPECT_EQ(GetGlobalFlag("a"), -1);
    EXPECT_EQ(GetSeenCount("b"), -1);
    // The records are emptied, so the current one must be cleared too; a pointer kept to it would
    // dangle.
    EXPECT_EQ(player->GetCurrentSceneRecord(), nullptr);
    EXPECT_TRUE(player->GetSceneRecords().empty());
    EXPECT_TRUE(qhInventory::Instance()->GetRecords().empty());
    EXPECT_FALSE(qhLamps::IsValid());
    // The rotation itself goes back to 0; marking the lamps as not valid is not enough.
    EXPECT_EQ(qhLamps::Rotation(0, 0), 0);
    EXPECT_EQ(qhDiary::Instance()->GetState().view, 0);
    EXPECT_EQ(player->GetLocationScene(), "Cell");
    EXPECT_EQ(player->GetLocationChapter(), 6);
    EXPECT_EQ(player->GetDifficulty(), 2);
    EXPECT_TRUE(player->IsSystemCursor());
}

// With a renderer the stored cursor option is the renderer's, and the window
// mode is the renderer's too.
TEST_F(StateTest, TheRendererGivesTheCursorOptionAndWindowMode) {
    Store()->Add(u"Anna");
    Gfx::Instance()->SetSystemCursor(true);
    ASSERT_TRUE(Store()->Save());
    // The player's own option was never set here, so true can only have been copied from the
    // renderer during the save.
    EXPECT_TRUE(qhUnique::Current()->IsSystemCursor());
    Saver common;
    ASSERT_TRUE(common.OpenRead(Store()->GetCommonPath().c_str()));
    int32_t version, fullScreen;
    uint32_t pairs;
    float volume;
    // The fields have no names in the file, so they must be read in exactly the order they were
    // written. The values before fullScreen are read only to reach it, and the second volume
    // overwrites the first.
    common.ReadInt(version);
    common.ReadUInt(pairs);
    common.ReadFloat(volume);
    common.ReadFloat(volume);
    common.ReadInt(fullScreen);
    // The stored value is the reverse of the renderer's: 0 for a window, 1 for full screen.
    EXPECT_EQ(fullScreen, Gfx::Instance()->IsWindowed() ? 0 : 1);
    // The single reads are not checked, so this is what tells a real value from a failed read.
    EXPECT_FALSE(common.HasError());
}

TEST_F(StateTest, TheCommonBlockDeclaresTheScoreTables) {
    ProfileScores* tables = Store()->GetCommon()->GetScores();
    ASSERT_EQ(tables->GetTableCount(), 3u);
    EXPECT_EQ(std::string(qhCommon::kScoreModes[0].textId), "$ID_ADVENTURE");
    // No player or score is added in this test, so the tables have to exist and be empty from the
    // start.
    EXPECT_EQ(tables->GetCount("adv"), 0);
    EXPECT_EQ(tables->GetCount("m1"), 0);
}

}  // namespace
