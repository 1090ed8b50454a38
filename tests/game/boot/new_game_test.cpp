// The new game and the options from the main menu, by node names: the road
// without a player through the intro to a named player in chapter 1's first
// scene, and the music volume the options' slider sets, kept in common.dat.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "audio/MusicManager.h"
#include "player/Profile.h"
#include "tests/common/WalkFixture.h"

namespace {

using NewGameRoad = testutil::FlowWalkTest;

// "mm_Start" without a player: the loading screen and the intro's first
// three movies played out, "Anna" typed into "NewProfile" and Enter on it,
// the last movie and the fade into "HouseStairs". Her file (named for the
// hash of "Anna") is saved with her location, and nothing was looked up in vain.
TEST_F(NewGameRoad, AnnaTypedAfterTheIntroIsSavedInTheHouseStairs) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    // The intro's movies are played, not skipped: longer than a step's usual settling.
    Steps({"settle-limit 60", "click MainMenu/mm_Start"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Open("NewProfile"), nullptr);
    Steps({"type Anna", "key RETURN", "expect level HouseStairs 1"});
    ASSERT_FALSE(HasFatalFailure());
    ExpectShotMatches("new_game", "tests/golden/game/new_game.png");
    const std::string log = GameLog();
    ASSERT_FALSE(log.empty()) << "no log";
    EXPECT_EQ(log.find("can't"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;

    Step("save-reload");
    ASSERT_FALSE(HasFatalFailure());
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() / "Profiles"))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"common.dat", "e9e30472.prf"}));
    ASSERT_EQ(Profile::Instance()->GetCount(), 1);
    EXPECT_EQ(std::u16string(Profile::Instance()->GetName(0)), u"Anna");
    Step("expect saved-location HouseStairs 1");
}

// "mus" pressed a quarter along its 200-px track (knob centres 342..542 at
// y 166 of the picture); the press lands on a whole screen pixel of the
// 1024-px screen, which drops the fraction: 392.2 is at 502.016, and 502 is
// 392.1875 of the picture, 0.2509375 along. The value is saved at exit.
TEST_F(NewGameRoad, TheOptionsMusicVolumeIsKeptInCommonDat) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click MainMenu/options", "click 392.2 166", "save-reload"});
    ASSERT_FALSE(HasFatalFailure());
    // Read back from common.dat by the new start: the float's exact bits.
    const float volume = MusicManager::Instance()->GetVolume();
    uint32_t bits = 0;
    std::memcpy(&bits, &volume, sizeof bits);
    EXPECT_EQ(bits, 0x3e807ae1u) << volume;
}

}  // namespace
