// Saving survives a kill at any moment: each file holds its old or its new
// bytes and the store loads. A child process (crash_child.cpp) saves; it is
// killed with SIGKILL at every write step in turn, and at random moments of
// a saving loop. The assertions hold for every kill moment, so no outcome
// depends on timing.
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/WriteFaults.h"
#include "player/Profile.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/player/crash/Generation.h"

namespace {

using platform::testing::ChildProcess;
namespace fs = std::filesystem;

constexpr int kSigKill = 9;

struct ChildRun {
    ChildProcess::Status status;
    std::vector<std::string> lines;
};

ChildRun RunChild(const std::string& folder, const std::string& mode, const std::string& fault = "") {
    ChildProcess child;
    std::vector<std::string> env = {std::string(platform::testing::kWriteFaultVariable) + "=" + fault};
    ChildRun run;
    if (!child.Start({QH_CRASH_CHILD, folder, mode}, env)) {
        ADD_FAILURE() << "cannot start " << QH_CRASH_CHILD;
        return run;
    }
    for (std::string line; child.ReadLine(line);) run.lines.push_back(line);
    run.status = child.Wait();
    return run;
}

std::vector<std::string> BadCopies(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".bad") names.push_back(entry.path().filename().string());
    return names;
}

const std::string kPlayerFile = crashtest::kPlayerFile;

// Loads the store in this process, as the game's next start would, and
// checks that its two files agree.
::testing::AssertionResult LoadsConsistently(const std::string& folder) {
    testutil::SingletonScope singletons;
    Profile::ResetStoredValues();
    Profile::SetVersion(22);
    Profile* profile = Profile::Instance();
    profile->SetCommonFactory(&qhCommon::Create);
    profile->SetUniqueFactory(&qhUnique::Create);
    profile->Init("somedata", folder.c_str());
    if (!profile->Load()) return ::testing::AssertionFailure() << "the store did not load";
    const int32_t player = crashtest::Check();
    const int32_t common = crashtest::CommonGeneration();
    Profile::ResetStoredValues();
    if (!crashtest::Consistent(player, common))
        return ::testing::AssertionFailure() << "generation " << player << " common " << common;
    return ::testing::AssertionSuccess();
}

void CopyStore(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const char* name : {"common.dat", kPlayerFile.c_str()})
        fs::copy_file(fs::path(from) / name, fs::path(to) / name, fs::copy_options::overwrite_existing);
}

// Killed at write step k = 1, 2, ... of one save (two files, seven steps
// each), until the save completes.
TEST(CrashTest, AbortAtEachStep) {
    testutil::TempDir dir;
    const std::string old = dir / "old";
    fs::create_directories(old);
    ASSERT_EQ(RunChild(old, "init").status.code, 0);
    ASSERT_TRUE(fs::exists(fs::path(old) / kPlayerFile)) << "the player file's name";
    const std::string oldCommon = testutil::ReadFile(old + "/common.dat");
    const std::string oldPlayer = testutil::ReadFile(old + "/" + kPlayerFile);

    const std::string done = dir / "new";
    CopyStore(old, done);
    ASSERT_EQ(RunChild(done, "save-once").status.code, 0);
    const std::string newCommon = testutil::ReadFile(done + "/common.dat");
    const std::string newPlayer = testutil::ReadFile(done + "/" + kPlayerFile);
    ASSERT_NE(newCommon, oldCommon);
    ASSERT_NE(newPlayer, oldPlayer);

    int killed = 0;
    for (int k = 1; k < 100; ++k) {
        SCOPED_TRACE("killed at write step " + std::to_string(k));
        const std::string folder = dir / ("k" + std::to_string(k));
        CopyStore(old, folder);
        const ChildRun run = RunChild(folder, "save-once", "kill:" + std::to_string(k));
        if (run.status.exited) {
            EXPECT_EQ(run.status.code, 0);
            EXPECT_EQ(testutil::ReadFile(folder + "/common.dat"), newCommon);
            EXPECT_EQ(testutil::ReadFile(folder + "/" + kPlayerFile), newPlayer);
            break;
        }
        ++killed;
        EXPECT_EQ(run.status.signal, kSigKill);
        const std::string common = testutil::ReadFile(folder + "/common.dat");
        const std::string player = testutil::ReadFile(folder + "/" + kPlayerFile);
        EXPECT_TRUE(common == oldCommon || common == newCommon);
        EXPECT_TRUE(player == oldPlayer || player == newPlayer);
        // A later start loads it and finds the two files agree.
        EXPECT_TRUE(LoadsConsistently(folder));
        EXPECT_TRUE(BadCopies(folder).empty());
    }
    EXPECT_EQ(killed, 14);
}

// Forty rounds: a child loads, prints its generation and saves in a loop
// until it is killed 0 to 3 ms later.
TEST(CrashTest, RandomKill) {
    const char* given = std::getenv("QH_CRASH_SEED");
    const uint32_t seed = given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                                : static_cast<uint32_t>(std::random_device{}());
    std::printf("crash.RandomKill seed %" PRIu32 " (QH_CRASH_SEED repeats the delays)\n", seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 3000);

    testutil::TempDir dir;
    const std::string folder = dir / "store";
    fs::create_directories(folder);
    ASSERT_EQ(RunChild(folder, "init").status.code, 0);

    int lastPlayer = 0, lastCommon = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ChildProcess child;
        ASSERT_TRUE(child.Start({QH_CRASH_CHILD, folder, "loop"}));
        std::string line;
        if (!child.ReadLine(line)) {
            const ChildProcess::Status status = child.Wait();
            FAIL() << "the store did not load: exit " << status.code;
        }
        int player = -1, common = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "generation %d common %d", &player, &common), 2) << line;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.Kill();
        const ChildProcess::Status status = child.Wait();
        EXPECT_EQ(status.signal, kSigKill) << "exit " << status.code;

        EXPECT_GE(player, lastPlayer);  // never back
        EXPECT_GE(common, lastCommon);
        EXPECT_TRUE(common == player || common == player + 1) << line;
        EXPECT_TRUE(BadCopies(folder).empty());
        lastPlayer = player;
        lastCommon = common;
    }
    EXPECT_TRUE(LoadsConsistently(folder));
}

}  // namespace
