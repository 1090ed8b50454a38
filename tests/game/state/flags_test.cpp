// The flag functions: global flags, seen counts, scene flags per (scene,
// chapter), level flags, and what they do without a player or a scene.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "tests/common/PlayerStore.h"

namespace {

class FlagsTest : public testutil::PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        Store()->Add(u"Anna");
    }
};

TEST_F(FlagsTest, AnAbsentFlagReadsMinusOne) {
    EXPECT_EQ(GetGlobalFlag("ch2_gate"), -1);
    SetGlobalFlag("ch2_gate", 0);
    EXPECT_EQ(GetGlobalFlag("ch2_gate"), 0);
    EXPECT_EQ(GetGlobalFlag("CH2_GATE"), -1);  // byte for byte
    EXPECT_EQ(GetSeenCount("ch2_gate"), -1);   // seen counts are another map
    SetSeenCount("hint", 3);
    EXPECT_EQ(GetSeenCount("hint"), 3);
    SetGlobalFlag(nullptr, 5);  // the empty name
    EXPECT_EQ(GetGlobalFlag(""), 5);
}

TEST_F(FlagsTest, ScenesHaveAMapPerChapter) {
    SelectSceneFlags("Gate", 2);
    SetSceneFlag("m_open", 1);
    SelectSceneFlags("Gate", 2);
    EXPECT_EQ(qhUnique::Current()->GetSceneRecords().size(), 1u);
    SelectSceneFlags("Gate", 3);
    EXPECT_EQ(qhUnique::Current()->GetSceneRecords().size(), 2u);
    EXPECT_EQ(GetSceneFlag("m_open"), -1);
    SetSceneFlag("m_open", 7);
    SelectSceneFlags("Gate", 2);
    EXPECT_EQ(GetSceneFlag("m_open"), 1);
    EXPECT_EQ(GetGlobalFlag("m_open"), -1);  // scene flags are not global
}

TEST_F(FlagsTest, ALevelFlagSelectsTheLevelsMap) {
    SelectSceneFlags("Hall", 1);
    SetLevelFlag("m_lamp", 4, "Cellar", 5);
    EXPECT_EQ(GetSceneFlag("m_lamp"), 4);  // the level's record stays current
    EXPECT_EQ(qhUnique::Current()->GetCurrentSceneRecord()->scene, "Cellar");
    SelectSceneFlags("Hall", 1);
    EXPECT_EQ(GetSceneFlag("m_lamp"), -1);
}

TEST_F(FlagsTest, WithoutASceneSceneFlagsDoNothing) {
    SetSceneFlag("m_x", 1);
    EXPECT_EQ(GetSceneFlag("m_x"), -1);
    EXPECT_TRUE(qhUnique::Current()->GetSceneRecords().empty());
}

TEST_F(FlagsTest, WithoutAPlayerNothingIsSetOrRead) {
    SetGlobalFlag("a", 1);
    EXPECT_EQ(Store()->DeleteCurrent(), Profile::RESULT_EMPTY);
    SetGlobalFlag("a", 2);
    SetSeenCount("a", 2);
    SelectSceneFlags("Gate", 1);
    SetSceneFlag("a", 2);
    SetLevelFlag("a", 2, "Gate", 1);
    EXPECT_EQ(GetGlobalFlag("a"), -1);
    EXPECT_EQ(GetSeenCount("a"), -1);
    EXPECT_EQ(GetSceneFlag("a"), -1);
    singletons_.Reset();  // and without any store at all
    EXPECT_FALSE(Profile::Exists());
    SetGlobalFlag("a", 2);
    EXPECT_EQ(GetGlobalFlag("a"), -1);
    EXPECT_FALSE(Profile::Exists());  // the flag functions make no store
}

// Flags are stored in byte order of their names (bytes above 0x7F last).
TEST_F(FlagsTest, NamesAreOrderedByteWise) {
    for (const char* name : {"\xc3\xa9t\xc3\xa9", "b", "Z", "a", "_"}) SetGlobalFlag(name, 1);
    std::vector<std::string> names;
    for (const auto& flag : qhUnique::Current()->GetGlobalFlags()) names.push_back(flag.first);
    // The first save (by Add) stored the audio switches as flags too.
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "_", "a", "b", "music_volume", "sound_volume", "\xc3\xa9t\xc3\xa9"}));
}

}  // namespace
