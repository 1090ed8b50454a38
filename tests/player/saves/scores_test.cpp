// The local score tables: order, limits, places, and what is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/ProfileScores.h"
#include "tests/common/PlayerStore.h"

namespace {

class ScoresTest : public testutil::PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        for (const char16_t* name : {u"A", u"B", u"C"}) Store()->Add(name);
    }
    ProfileScores* Tables() { return Store()->GetCommon()->GetScores(); }
    // The current player becomes the one at index and adds a score.
    void AddAs(int index, int32_t score, const char* key = "m0") {
        ASSERT_EQ(Store()->Select(index), Profile::RESULT_OK);
        EXPECT_TRUE(Store()->GetCommon()->AddScore(key, score));
    }
};

TEST_F(ScoresTest, TheGameDeclaresThreeTables) {
    EXPECT_EQ(Tables()->GetTableCount(), 3u);
    EXPECT_FALSE(Tables()->IsOnline("adv"));
    EXPECT_TRUE(Tables()->IsOnline("m0"));
    EXPECT_TRUE(Tables()->IsOnline("m1"));
    EXPECT_EQ(Tables()->GetCount("adv"), 0);
    EXPECT_EQ(Tables()->GetCount("M0"), -1);  // keys compare exactly
    EXPECT_EQ(Tables()->FindTable("none"), nullptr);
    EXPECT_TRUE(Tables()->GetScores("none").empty());
    EXPECT_EQ(Tables()->GetPlayerPlace("none"), -1);
    EXPECT_FALSE(Tables()->AddScore("none", 5));
    EXPECT_EQ(Tables()->InsertScore("none", u"x", 5), -1);
}

TEST_F(ScoresTest, EqualScoresKeepTheirOrder) {
    AddAs(0, 50);
    AddAs(1, 70);
    AddAs(2, 70);
    EXPECT_EQ(Tables()->GetScores("m0"), (std::vector<int32_t>{70, 70, 50}));
    EXPECT_EQ(Tables()->GetNames("m0"), (std::vector<std::u16string>{u"B", u"C", u"A"}));
    // The current player (C) is second; A third.
    EXPECT_EQ(Tables()->GetPlayerPlace("m0"), 1);
    ASSERT_EQ(Store()->Select(0), Profile::RESULT_OK);
    EXPECT_EQ(Tables()->GetPlayerPlace("m0"), 2);
    // A lower score of a player changes nothing; a higher one moves it up.
    AddAs(0, 10);
    EXPECT_EQ(Tables()->GetScores("m0"), (std::vector<int32_t>{70, 70, 50}));
    AddAs(0, 80);
    EXPECT_EQ(Tables()->GetNames("m0").front(), u"A");
    EXPECT_EQ(Tables()->GetCount("m0"), 3);  // one entry per player
}

TEST_F(ScoresTest, ASteadyTableHolds99Entries) {
    for (int i = 0; i < 99; ++i) EXPECT_EQ(Tables()->InsertScore("adv", u"n", 1000 - i), i < 99 ? std::min(i + 1, 99) : 99);
    EXPECT_EQ(Tables()->GetCount("adv"), 99);
    EXPECT_EQ(Tables()->InsertScore("adv", u"low", 1), 99);  // sorted last, removed again
    EXPECT_EQ(Tables()->GetScores("adv").back(), 1000 - 98);
    EXPECT_EQ(Tables()->InsertScore("adv", u"high", 5000), 99);
    EXPECT_EQ(Tables()->GetScores("adv").front(), 5000);
}

TEST_F(ScoresTest, AZeroScoreIsKeptButNotShown) {
    AddAs(0, 40);
    AddAs(1, 30);
    AddAs(2, 0);
    EXPECT_EQ(Tables()->GetScores("m0"), (std::vector<int32_t>{40, 30}));
    EXPECT_EQ(Tables()->GetCount("m0"), 3);
    EXPECT_EQ(Tables()->GetPlayerPlace("m0"), 2);  // behind the two positive ones
    ASSERT_TRUE(Store()->Save());
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Tables()->GetCount("m0"), 3);  // stored: its id is above 0
}

TEST_F(ScoresTest, EntriesOfNoPlayerAreNeverStored) {
    Tables()->InsertScore("m1", u"guest", 500);
    AddAs(1, 20, "m1");
    AddAs(2, 30, "adv");
    ASSERT_TRUE(Store()->Save());
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Tables()->GetNames("m1"), std::vector<std::u16string>{u"B"});
    EXPECT_EQ(Tables()->GetNames("adv"), std::vector<std::u16string>{u"C"});
    EXPECT_EQ(Tables()->GetCount("m0"), 0);
}

TEST_F(ScoresTest, LoadingAppendsWithoutALimit) {
    Saver out;
    out.OpenWriteMemory();
    out.WriteInt(150);
    for (int i = 0; i < 150; ++i) {
        out.WriteWString(u"p");
        out.WriteInt(i);
        out.WriteInt(i + 1);
    }
    out.WriteInt(0);
    out.WriteInt(0);
    Tables()->InsertScore("adv", u"here", 75);
    Saver in;
    in.OpenReadBytes(out.GetBytes());
    EXPECT_TRUE(Tables()->Load(in));
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(Tables()->GetCount("adv"), 151);
    const std::vector<int32_t> shown = Tables()->GetScores("adv");
    EXPECT_EQ(shown.front(), 149);
    // The entry that was there stays before the loaded 75 (a stable sort).
    EXPECT_EQ(Tables()->FindTable("adv")->at(149 - 75).name, u"here");
}

TEST(ScoresAloneTest, AddScoreNeedsAPlayer) {
    testutil::SingletonScope singletons;
    ProfileScores tables;
    tables.AddTable("m0", true);
    EXPECT_FALSE(tables.AddScore("m0", 5));
    EXPECT_EQ(tables.GetPlayerPlace("m0"), -1);
    Profile::Instance();  // a store without players
    EXPECT_FALSE(tables.AddScore("m0", 5));
}

}  // namespace
