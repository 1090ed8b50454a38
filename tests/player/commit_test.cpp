// Saving a file: the bytes are committed by Close with an atomic replacement.
// A fault at any step leaves the old file byte for byte, no temporary, one
// log line and a false answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/sys/Fs.h"
#include "platform/testing/WriteFaults.h"
#include "player/Saver.h"
#include "tests/common/TempDir.h"

namespace {

using platform::WriteStep;
using platform::testing::WriteFault;

// Each test gets its own temporary folder with the target and the log in it. The target starts as
// "old bytes", so a test can tell an untouched file from a replaced one.
class CommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogPath(dir_ / "log.txt");
        target_ = dir_.Write("f.dat", "old bytes");
    }
    // Faults and the log path are set through free functions and would outlast the test, so both
    // are put back here, while dir_ and the log in it still exist.
    void TearDown() override {
        platform::testing::ClearWriteFaults();
        SetLogPath("");
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::istringstream log(testutil::ReadFile(dir_ / "log.txt"));
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }
    // Opens the target, writes one value and closes: Close's answer.
    bool Save(const std::string& path) {
        Saver s;
        if (!s.OpenWrite(path.c_str())) return false;
        s.WriteString("new bytes");
        return s.Close();
    }
    // A string is stored as the byte 3, its length in four bytes, low byte first, and its
    // characters: 1 + 4 + 9 = 14. The explicit 14 is needed because the text holds zero bytes;
    // without it the string would end after two.
    std::string NewBytes() const { return std::string("\x03\x09\x00\x00\x00new bytes", 14); }

    testutil::TempDir dir_;
    std::string target_;
};

TEST_F(CommitTest, ReplacesTheFileAndLeavesNothingElse) {
    platform::testing::InjectWriteFault(0, WriteFault::Fail);  // count only
    EXPECT_TRUE(Save(target_));
    EXPECT_EQ(testutil::ReadFile(target_), NewBytes());
    EXPECT_FALSE(std::filesystem::exists(target_ + ".tmp"));
    EXPECT_TRUE(Log().empty());
    const std::vector<std::string> steps = platform::testing::WriteStepsRecorded();
    // Seven are the six steps listed in the next test and the sync of the folder. The recorded
    // names carry the target's path, not the temporary's.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps.front(), "create " + target_);
    EXPECT_EQ(steps.back(), "sync folder " + target_);
}

TEST_F(CommitTest, AFaultAtAnyStepKeepsTheOldFile) {
    // SyncFolder is left out: it comes after the rename, when the new file is already in place,
    // and has its own test below.
    const WriteStep steps[] = {WriteStep::Create, WriteStep::Write, WriteStep::Flush,
                               WriteStep::Sync,   WriteStep::Close, WriteStep::Rename};
    for (WriteStep step : steps) {
        SCOPED_TRACE(platform::WriteStepName(step));
        // The log gathers lines over the rounds; if it stayed, the second round would find two
        // lines and fail the comparison.
        std::filesystem::remove(dir_ / "log.txt");
        platform::testing::InjectWriteFault(static_cast<int>(step), WriteFault::Fail);
        EXPECT_FALSE(Save(target_));
        EXPECT_EQ(testutil::ReadFile(target_), "old bytes");
        EXPECT_FALSE(std::filesystem::exists(target_ + ".tmp"));
        EXPECT_EQ(Log(), std::vector<std::string>{"can't save profile:" + target_});
    }
}

TEST_F(CommitTest, AFolderThatCannotBeSyncedIsOnlyLogged) {
    platform::testing::InjectWriteFault(static_cast<int>(WriteStep::SyncFolder), WriteFault::Fail);
    EXPECT_TRUE(Save(target_));
    EXPECT_EQ(testutil::ReadFile(target_), NewBytes());
    EXPECT_EQ(Log(), std::vector<std::string>{"can't sync profile folder:" + target_});
}

TEST_F(CommitTest, AStaleTemporaryIsReplacedNeverFollowed) {
    dir_.Write("f.dat.tmp", "stale half-written save");
    EXPECT_TRUE(Save(target_));
    EXPECT_EQ(testutil::ReadFile(target_), NewBytes());
    EXPECT_FALSE(std::filesystem::exists(target_ + ".tmp"));

    // A link planted as the temporary is removed, not written through.
    const std::string other = dir_.Write("other.txt", "untouched");
    // Writing through the link would change other.txt, and renaming the link itself would turn the
    // target into a link; the checks below cover both.
    std::filesystem::create_symlink(other, target_ + ".tmp");
    EXPECT_TRUE(Save(target_));
    EXPECT_EQ(testutil::ReadFile(other), "untouched");
    EXPECT_EQ(testutil::ReadFile(target_), NewBytes());
    EXPECT_FALSE(std::filesystem::is_symlink(target_));
}

TEST_F(CommitTest, AStreamDestroyedOpenCommitsNothing) {
    {
        // The inner scope runs the destructor before the checks. Without Close the written value
        // is dropped, and that is not logged as a failure.
        Saver s;
        ASSERT_TRUE(s.OpenWrite(target_.c_str()));
        s.WriteInt(1);
    }
    EXPECT_EQ(testutil::ReadFile(target_), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(target_ + ".tmp"));
    EXPECT_TRUE(Log().empty());
}

TEST_F(CommitTest, OpeningAgainCommitsTheOpenStreamFirst) {
    Saver s;
    ASSERT_TRUE(s.OpenWrite(target_.c_str()));
    s.WriteString("new bytes");
    const std::string second = dir_ / "g.dat";
    ASSERT_TRUE(s.OpenWrite(second.c_str()));
    // Checked before Close is called, so it is the second OpenWrite that must have committed the
    // first file.
    EXPECT_EQ(testutil::ReadFile(target_), NewBytes());
    s.WriteInt(2);
    EXPECT_TRUE(s.Close());
    // An int is the byte 2 and four bytes, low byte first, five in all; nothing of the first
    // stream may show up here.
    EXPECT_EQ(testutil::ReadFile(second), std::string("\x02\x02\x00\x00\x00", 5));
}

TEST_F(CommitTest, NoFolderOrAFolderInTheWayFails) {
    const std::string missing = dir_ / "nowhere/f.dat";
    EXPECT_FALSE(Save(missing));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
    const std::string folder = dir_ / "folder.dat";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(Save(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"can't save profile:" + missing, "can't save profile:" + folder}));
}

TEST_F(CommitTest, ANewFileIsMadeInTheResolvedFolder) {
    // Windows path rules: '\' separates, a folder spelled in another case is found.
    std::filesystem::create_directory(dir_ / "Saves");
    const std::string path = dir_.str() + "\\SAVES\\n.dat";
    EXPECT_TRUE(Save(path));
    // Read back by the folder's real spelling: the file must lie in the existing folder, not in a
    // new one named SAVES.
    EXPECT_EQ(testutil::ReadFile(dir_ / "Saves/n.dat"), NewBytes());
}

}  // namespace
