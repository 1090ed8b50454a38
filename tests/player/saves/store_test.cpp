// The profile store: names and their files, adding, selecting and deleting
// players, the values of "common.dat", pruning, the copy number and the
// profile list panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "platform/testing/WriteFaults.h"
#include "scene/SpriteText.h"
#include "tests/common/PlayerStore.h"
#include "ui/PanelControl.h"

namespace {

using testutil::Bytes;
using testutil::FixtureBytes;

// Checks the player store from outside, through its answers and the files it leaves in a temporary
// data folder. A typical test adds players, which makes each new one current, changes some state,
// saves, calls Restart() and compares what comes back. Sound, music and window settings live in
// objects outside the store, so tests read them there to see whether loaded values were applied. A
// Profile pointer is fetched again with Store() after a restart. Positions in the list (from 0)
// and player ids (from 1) are different numbers: deleting shifts positions but leaves ids alone.
class StoreTest : public testutil::PlayerStoreTest {};

TEST(StoreNamesTest, HashesNameTheFiles) {
    struct Case {
        std::u16string name;
        uint32_t hash;
        const char* stem;
    };
    // The stem is the hash in lower-case hex without leading zeros, so "A" gives seven digits, not
    // eight, and the empty name gives "0".
    const Case cases[] = {
        {u"", 0, "0"},
        {u"A", 0x3efa043, "3efa043"},
        {u"Anna", 0xe9e30472, "e9e30472"},
        {u"Player", 0x90660651, "90660651"},
        {u"\u00c9va", 0xab5e2cf2, "ab5e2cf2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stem));
        EXPECT_EQ(Profile::HashName(c.name), c.hash);
        EXPECT_EQ(Profile::HashStem(c.hash), c.stem);
    }
}

TEST_F(StoreTest, LivesInTheDataFolder) {
    // Strings are compared exactly: the folder is joined with a backslash, the files inside it
    // with a forward slash.
    EXPECT_EQ(Folder(), dir_.str() + "\\Profiles");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Profiles"));
    EXPECT_EQ(Store()->GetCommonPath(), Folder() + "/common.dat");
    // An empty name is a name like any other: its file is "0.prf".
    EXPECT_EQ(Store()->Add(u""), Profile::RESULT_OK);
    // GetProfilePath takes a position in the list. The 0 in "0.prf" is the hash of the empty name,
    // not that position.
    EXPECT_EQ(Store()->GetProfilePath(0), Folder() + "/0.prf");
    EXPECT_TRUE(Has("0.prf"));
}

TEST(StoreFolderTest, WithoutAnApplicationTheFallbackIsUsed) {
    testutil::SingletonScope singletons;
    Profile* profile = Profile::Instance();
    // Init fails here but still leaves a folder set: its second argument, unchanged.
    EXPECT_FALSE(profile->Init("somedata", "not used"));  // no common factory
    EXPECT_EQ(profile->GetFolder(), "not used");
}

TEST_F(StoreTest, AddSelectAndDeleteAnswerAsDocumented) {
    Profile* p = Store();
    EXPECT_EQ(p->Add(u"Anna"), Profile::RESULT_OK);
    EXPECT_EQ(p->GetCurrentId(), 1);
    EXPECT_EQ(p->Add(u"Ben"), Profile::RESULT_OK);
    EXPECT_EQ(p->GetCurrentId(), 2);
    // Ids 1 and 2 are used up, so the next player would get 3.
    EXPECT_EQ(Profile::GetNextId(), 3);
    EXPECT_TRUE(Has("e9e30472.prf"));
    EXPECT_TRUE(Has("common.dat"));

    // Adding a listed name selects that player; the list does not grow.
    EXPECT_EQ(p->Add(u"Anna"), Profile::RESULT_EXISTS);
    EXPECT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->GetCurrentIndex(), 0);
    EXPECT_EQ(p->GetCurrentId(), 1);

    // With two players the valid positions are 0 and 1; 2 and -1 lie just outside on either side.
    EXPECT_EQ(p->Select(2), Profile::RESULT_FAILED);
    EXPECT_EQ(p->Select(-1), Profile::RESULT_FAILED);
    EXPECT_EQ(p->Select(1), Profile::RESULT_OK);
    EXPECT_EQ(p->GetCurrentId(), 2);

    // A player whose file went away cannot be selected; the index stays.
    platform::Remove(Store()->GetProfilePath(0));
    EXPECT_EQ(p->Select(0), Profile::RESULT_FAILED);
    // Position 1 was current before the failed call, so 0 shows that Select moves the index to the
    // requested player even when the file cannot be loaded.
    EXPECT_EQ(p->GetCurrentIndex(), 0);

    EXPECT_EQ(p->Delete(5), Profile::RESULT_FAILED);
    // The failed Select left Anna at the current position, so she is the one deleted, although her
    // file is already gone.
    EXPECT_EQ(p->DeleteCurrent(), Profile::RESULT_RELOADED);  // Ben moves into index 0
    EXPECT_EQ(p->GetCurrentIndex(), 0);
    EXPECT_EQ(std::u16string(p->GetCurrentName()), u"Ben");
    EXPECT_EQ(p->GetCurrentId(), 2);
    EXPECT_EQ(p->DeleteCurrent(), Profile::RESULT_EMPTY);
    EXPECT_EQ(p->GetCurrentIndex(), -1);
    EXPECT_EQ(p->GetCurrentId(), -1);
    // Null marks "no player"; an empty string could not, because it is a valid player name.
    EXPECT_EQ(p->GetCurrentName(), nullptr);
    EXPECT_FALSE(Has(Profile::HashStem(Profile::HashName(u"Ben")) + ".prf"));
    EXPECT_FALSE(p->Save());  // no player
}

TEST_F(StoreTest, DeletingTheLastOfSeveralMakesTheNewLastCurrent) {
    Profile* p = Store();
    // Each Add selects the player it adds, so C at position 2 is current without a call to Select.
    for (const char16_t* name : {u"A", u"B", u"C"}) p->Add(name);
    EXPECT_EQ(p->GetCurrentIndex(), 2);
    // Two names remain, so position 2 no longer exists and the index falls back to 1.
    // RESULT_RELOADED tells the caller that a different player is now current.
    EXPECT_EQ(p->Delete(2), Profile::RESULT_RELOADED);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_EQ(std::u16string(p->GetCurrentName()), u"B");
}

TEST_F(StoreTest, DeletingAPlayerBelowTheCurrentKeepsTheCurrentPlayer) {
    Profile* p = Store();
    for (const char16_t* name : {u"A", u"B", u"C"}) p->Add(name);
    ASSERT_EQ(p->Select(2), Profile::RESULT_OK);
    // C slides from position 2 to 1 and keeps id 3. The answer is RESULT_OK, not RESULT_RELOADED,
    // because the current player is still the same one.
    EXPECT_EQ(p->Delete(0), Profile::RESULT_OK);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_EQ(std::u16string(p->GetCurrentName()), u"C");
    EXPECT_EQ(p->GetCurrentId(), 3);
    // A player after the current one: nothing moves.
    ASSERT_EQ(p->Select(0), Profile::RESULT_OK);
    // The list is now B, C with B current, so this removes C.
    EXPECT_EQ(p->Delete(1), Profile::RESULT_OK);
    EXPECT_EQ(std::u16string(p->GetCurrentName()), u"B");
    // "common.dat" is not written by a delete: a restart still lists them,
    // and the missing files are pruned then.
    EXPECT_TRUE(Restart());
    EXPECT_EQ(Store()->GetCount(), 1);
}

TEST_F(StoreTest, PlayersAndTheirStateSurviveARestart) {
    Profile* p = Store();
    p->Add(u"Anna");
    p->Add(u"\u00c9va");
    SetGlobalFlag("ch1_door", 2);
    SelectSceneFlags("Gate", 2);
    SetSceneFlag("m_open", 1);
    // Differs from the 0.75 that holds when no file is applied, so finding 0.5 after the restart
    // proves it was read back.
    SoundManager::Instance()->SetVolume(0.5f);
    ASSERT_TRUE(p->Save());

    ASSERT_TRUE(Restart());
    p = Store();
    EXPECT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    EXPECT_EQ(std::u16string(p->GetCurrentName()), u"\u00c9va");
    EXPECT_EQ(p->GetCurrentId(), 2);
    // The counter is stored as well, so a player added after a restart does not get an id already
    // given out.
    EXPECT_EQ(Profile::GetNextId(), 3);
    EXPECT_EQ(SoundManager::Instance()->GetVolume(), 0.5f);
    EXPECT_EQ(GetGlobalFlag("ch1_door"), 2);
    EXPECT_EQ(GetSceneFlag("m_open"), -1);  // no scene selected after a load
    // The flag was loaded with the player, but it can be read only once its scene is selected
    // again.
    SelectSceneFlags("Gate", 2);
    EXPECT_EQ(GetSceneFlag("m_open"), 1);
    EXPECT_TRUE(ProfileLog().empty());
}

TEST_F(StoreTest, UnchangedFilesAreWrittenBackByteForByte) {
    Put("common.dat", FixtureBytes("common-anna.dat"));
    // The name must be the hash of "Anna", since the store finds a player's file by hashing the
    // name listed in "common.dat".
    Put("e9e30472.prf", FixtureBytes("anna.prf"));
    ASSERT_TRUE(Store()->Load());
    EXPECT_EQ(Store()->GetCurrentId(), 1);
    // The stored values are applied: volumes, window mode, the music switch.
    EXPECT_EQ(SoundManager::Instance()->GetVolume(), 0.5f);
    EXPECT_EQ(MusicManager::Instance()->GetVolume(), 0.25f);
    EXPECT_FALSE(app_->IsWindowed());
    EXPECT_FALSE(MusicManager::Instance()->IsEnabled());
    EXPECT_TRUE(SoundManager::Instance()->IsEnabled());
    // Nothing was changed since the load, so a value that is read but written back differently, or
    // in another order, shows up as a byte difference.
    ASSERT_TRUE(Store()->Save());
    EXPECT_EQ(Get("common.dat"), FixtureBytes("common-anna.dat"));
    EXPECT_EQ(Get("e9e30472.prf"), FixtureBytes("anna.prf"));
    EXPECT_TRUE(ProfileLog().empty());
}

TEST_F(StoreTest, PairsAreKeptAsRead) {
    Saver s;
    s.OpenWriteMemory();
    // The file is built by hand in the order the store reads it: version, number of pairs, the
    // pairs, two volumes, then plain integers.
    s.WriteInt(22);
    s.WriteUInt(2);
    s.WriteInt(7);
    s.WriteWString(u"seven");
    s.WriteInt(-1);
    s.WriteWString(u"");
    for (float v : {0.75f, 0.75f}) s.WriteFloat(v);
    // The first six are full screen 1, wide 0, next id 1, copy number 0, current index -1 and no
    // names. With no names, the last three values follow at once.
    for (int v : {1, 0, 1, 0, -1, 0, 0, 0, 0}) s.WriteInt(v);
    Put("common.dat", s.GetBytes());
    EXPECT_FALSE(Store()->Load());  // no player
    ASSERT_EQ(Store()->GetPairs().size(), 2u);
    EXPECT_EQ(Store()->GetPairs()[0].text, u"seven");
    // SaveCommon works without a player, whereas Save would answer false here.
    ASSERT_TRUE(Store()->SaveCommon());
    EXPECT_EQ(Get("common.dat"), s.GetBytes());
}

TEST_F(StoreTest, MissingPlayerFilesArePrunedAndTheListRewritten) {
    Profile* p = Store();
    for (const char16_t* name : {u"A", u"B", u"C"}) p->Add(name);
    ASSERT_EQ(p->Select(2), Profile::RESULT_OK);
    ASSERT_TRUE(p->Save());
    platform::Remove(p->GetProfilePath(0));
    // B's file is a folder now: kept, logged, and not loaded.
    const std::string b = p->GetProfilePath(1);
    platform::Remove(b);
    // Something still exists at B's path, so B is not pruned as missing, yet a folder cannot be
    // read as a player file.
    platform::MakeDir(b);

    // With A pruned, the stored index 2 lies beyond the two names left.
    EXPECT_FALSE(Restart());  // the current index becomes 0: B, which does not load
    p = Store();
    ASSERT_EQ(p->GetCount(), 2);
    EXPECT_EQ(std::u16string(p->GetName(0)), u"B");
    EXPECT_EQ(std::u16string(p->GetName(1)), u"C");
    // A failed load leaves no current player even though the list is not empty. The file checked
    // below holds 0 instead.
    EXPECT_EQ(p->GetCurrentIndex(), -1);
    EXPECT_TRUE(platform::IsDirectory(b));
    EXPECT_FALSE(platform::Exists(b + ".bad"));
    // Without this check an empty log would pass, because the loop below would have nothing to
    // compare.
    EXPECT_FALSE(ProfileLog().empty());
    for (const std::string& line : ProfileLog())
        EXPECT_EQ(line, "can't load profile:" + LoggedPath(b.substr(b.rfind('/') + 1)));

    // The rewritten list: index 0 of two names.
    Saver s;
    ASSERT_TRUE(s.OpenRead(p->GetCommonPath().c_str()));
    int32_t version, value, current, names;
    uint32_t pairs;
    float volume;
    s.ReadInt(version);
    // The volumes follow directly only because no pairs are stored. With pairs in between, the
    // next ReadFloat would meet an integer's tag and set the error flag.
    s.ReadUInt(pairs);
    s.ReadFloat(volume);
    s.ReadFloat(volume);
    for (int i = 0; i < 4; ++i) s.ReadInt(value);  // full screen, wide, next id, copy number
    s.ReadInt(current);
    s.ReadInt(names);
    // The error flag is sticky, so one check covers all the reads above.
    EXPECT_FALSE(s.HasError());
    EXPECT_EQ(current, 0);
    EXPECT_EQ(names, 2);
}

TEST_F(StoreTest, AnotherVersionIsIgnoredEntirely) {
    Bytes old = FixtureBytes("common-anna.dat");
    // Byte 0 is the integer's type tag and byte 1 the lowest byte of its value, so this turns
    // version 22 into 21.
    old[1] = 21;
    Put("common.dat", old);
    // The player file is present and valid, so an empty list cannot be the result of pruning.
    Put("e9e30472.prf", FixtureBytes("anna.prf"));
    EXPECT_FALSE(Store()->Load());
    EXPECT_EQ(Store()->GetCount(), 0);
    EXPECT_EQ(SoundManager::Instance()->GetVolume(), 0.75f);
    EXPECT_EQ(MusicManager::Instance()->GetVolume(), 0.75f);
    EXPECT_TRUE(app_->IsWindowed());
    // Kept aside, then overwritten by the next save.
    EXPECT_EQ(Get("common.dat.bad"), old);
    // The logged position is where the version value starts, at its tag, not the byte that was
    // changed.
    EXPECT_EQ(ProfileLog(), std::vector<std::string>{"can't load profile:" + LoggedPath("common.dat") +
                                                     ": version 21 at byte 0, this game reads 22"});
    // Re-adding the name reaches its file again, which is overwritten.
    EXPECT_EQ(Store()->Add(u"Anna"), Profile::RESULT_OK);
    EXPECT_NE(Get("e9e30472.prf"), FixtureBytes("anna.prf"));
}

TEST_F(StoreTest, SaveIsTrueOnlyWhenBothFilesWereWritten) {
    Profile* p = Store();
    p->Add(u"Anna");
    const Bytes playerBefore = Get("e9e30472.prf");
    // Makes the next player file differ from the last one, so a comparison of bytes tells whether
    // it was written.
    SetGlobalFlag("changed", 1);
    // Step 1 is the creation of "common.dat"'s temporary.
    platform::testing::InjectWriteFault(1, platform::testing::WriteFault::Fail);
    EXPECT_FALSE(p->Save());
    EXPECT_NE(Get("e9e30472.prf"), playerBefore);  // the player file was still written
    EXPECT_EQ(ProfileLog(), std::vector<std::string>{"can't save profile:" + LoggedPath("common.dat")});
    // The other way round.
    platform::testing::InjectWriteFault(8, platform::testing::WriteFault::Fail);
    SetGlobalFlag("changed", 2);
    const Bytes playerNow = Get("e9e30472.prf");
    EXPECT_FALSE(p->Save());
    EXPECT_EQ(Get("e9e30472.prf"), playerNow);
    platform::testing::ClearWriteFaults();
    EXPECT_TRUE(p->Save());
}

TEST_F(StoreTest, AFailedFirstSaveStillAddsThePlayer) {
    platform::testing::InjectWriteFault(1, platform::testing::WriteFault::Fail);
    // The answer is RESULT_OK although no player file exists, so the result alone does not tell a
    // caller that the first save failed.
    EXPECT_EQ(Store()->Add(u"Anna"), Profile::RESULT_OK);
    EXPECT_EQ(Store()->GetCount(), 1);
    EXPECT_FALSE(Has("e9e30472.prf"));
    platform::testing::ClearWriteFaults();
    EXPECT_TRUE(Store()->Save());  // the next save writes it
    EXPECT_TRUE(Has("e9e30472.prf"));
}

TEST_F(StoreTest, TheCopyNumberIsStoredOnce) {
    Profile* p = Store();
    p->Add(u"Anna");
    // Zero and negative numbers are ignored, so 0 keeps meaning that no number has been stored;
    // the first positive one then stays.
    p->SetCopyNumber(0);
    p->SetCopyNumber(-3);
    EXPECT_EQ(Profile::GetCopyNumber(), 0);
    p->SetCopyNumber(5);
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    p->SetCopyNumber(9);
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    ASSERT_TRUE(Restart());  // saved with it
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    EXPECT_EQ(Store()->ReadStoredValue(0), 0);
}

TEST_F(StoreTest, TheVariableStoreNeedsAPlayer) {
    Profile* p = Store();
    // Without a player the value is dropped, and reading it gives -1, the answer for an unknown
    // variable.
    p->SetGlobalInt("g", 4);
    EXPECT_EQ(p->GetGlobalInt("g"), -1);
    p->Add(u"Anna");
    p->SetGlobalInt("g", 4);
    p->SetTransientInt("t", 5);
    p->SetSceneInt("s", 1);  // no scene yet
    p->SetScene("Hall");
    p->SetSceneInt("s", 6);
    EXPECT_EQ(p->GetSceneInt("s"), 6);
    ASSERT_TRUE(p->Save());
    ASSERT_TRUE(Restart());
    p = Store();
    EXPECT_EQ(p->GetGlobalInt("g"), 4);
    EXPECT_EQ(p->GetTransientInt("t"), -1);  // never saved
    // No SetScene is needed after the restart, unlike the scene flags, which must be selected
    // again.
    EXPECT_EQ(p->GetSceneInt("s"), 6);        // the current scene is stored too
}

TEST_F(StoreTest, TheModeNameAndAddOn) {
    EXPECT_STREQ(Store()->GetModeName(3), "Mode3");
    EXPECT_EQ(Store()->GetAddOnName(nullptr), nullptr);
}

// Seven names in three rows: three pages; the last page fills one row.
TEST_F(StoreTest, TheListShowsAPageOfNames) {
    Profile* p = Store();
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E", u"F", u"G"}) p->Add(name);
    ASSERT_EQ(p->Select(1), Profile::RESULT_OK);
    // Rows are held by pointer so that one can be destroyed later while the others stay in use.
    std::vector<std::unique_ptr<PanelControlButton>> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(std::make_unique<PanelControlButton>());
    PanelControlButton next, previous;
    // Three rows to a page: seven names need 7 / 3 rounded up, so three pages, numbered 0 to 2.
    p->SetListControls(&next, &previous, 3);
    for (int i = 0; i < 3; ++i) p->SetRowControl(i, rows[i].get());

    p->RefreshList(true);
    EXPECT_EQ(p->GetPageCount(), 3);
    EXPECT_EQ(p->GetPage(), 0);
    EXPECT_FALSE(previous.IsEnabled());
    EXPECT_TRUE(next.IsEnabled());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i]->IsEnabled());
        EXPECT_EQ(rows[i]->GetValue(), i);
        ASSERT_NE(rows[i]->GetTextCopyW(), nullptr);
        const uint32_t colour = rows[i]->FindTextSprite()->GetColor();
        // Row 1 shows B, the current player, and is the only one in the highlight colour.
        EXPECT_EQ(colour, i == 1 ? 0xFFC00000u : 0xFF000000u);
    }
    // The label counts from 1: position 1 is shown as "2", followed by the name.
    EXPECT_EQ(*rows[1]->GetTextCopyW(), u"2 B");

    p->SetPage(2);
    p->RefreshList(false);
    EXPECT_TRUE(previous.IsEnabled());
    EXPECT_FALSE(next.IsEnabled());
    EXPECT_TRUE(rows[0]->IsEnabled());
    // Page 2 starts at position 2 * 3 = 6, which is G, labelled 7.
    EXPECT_EQ(*rows[0]->GetTextCopyW(), u"7 G");
    EXPECT_FALSE(rows[1]->IsEnabled());
    // Rows past the end are emptied as well as disabled, so no name from an earlier page stays
    // visible.
    EXPECT_EQ(*rows[1]->GetTextCopyW(), u"");
    // A row's value is page * rows + row, here 2 * 3 + 2 = 8, and is set even where no player has
    // that position.
    EXPECT_EQ(rows[2]->GetValue(), 8);

    p->NextPage();  // no page 3
    EXPECT_EQ(p->GetPage(), 2);
    p->PrevPage();
    EXPECT_EQ(p->GetPage(), 1);

    // Picking a row makes its player current without loading it.
    p->PickRow(rows[0].get());
    // PrevPage changed the page without a refresh, so the row still holds 6 from page 2. PickRow
    // goes by that value, not by the page now set.
    EXPECT_EQ(p->GetCurrentIndex(), 6);
    rows[0]->SetValue(4);
    p->PickRow(rows[0].get());
    EXPECT_EQ(p->GetCurrentIndex(), 4);
    EXPECT_EQ(p->GetCurrentId(), 2);  // still B's object until SelectCurrent
    EXPECT_EQ(p->SelectCurrent(), Profile::RESULT_OK);
    // E was the fifth player added: position 4, id 5.
    EXPECT_EQ(p->GetCurrentId(), 5);
    // A row control that is gone is skipped.
    rows[2].reset();
    p->RefreshList(true);
    // Position 4 belongs to page 1, which covers positions 3 to 5.
    EXPECT_EQ(p->GetPage(), 1);
}

}  // namespace
