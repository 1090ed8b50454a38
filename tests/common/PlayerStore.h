// A profile store in a temporary folder for the player-data tests: the test
// application's data folder is the test's own folder (so the store lives in
// "<folder>\Profiles"), the log goes to a file there, the game's profile
// classes are installed, and every test starts with fresh singletons, stored
// values and empty minigame boards. Fixture files come from
// <build>/fixtures/player (tests/fixtures/player, written by qhprofile).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "game/StoredBoards.h"
#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "platform/sys/Fs.h"
#include "platform/testing/WriteFaults.h"
#include "player/Profile.h"
#include "tests/common/AppFixture.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"

namespace testutil {

using Bytes = std::vector<uint8_t>;

inline Bytes FixtureBytes(const std::string& name) {
    Bytes bytes;
    const std::string path = std::string(QH_BINARY_DIR) + "/fixtures/player/" + name;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

inline Bytes FileBytes(const std::string& path) {
    Bytes bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

// Empties every stored minigame board.
inline void ClearBoards() {
    size_t count;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) boards[i].clear();
}

class PlayerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        app_ = std::make_unique<TestApp>();
        app_->SetDataFolder(dir_.str().c_str());
        SetLogPath(dir_ / "log.txt");
        ClearBoards();
    }
    void TearDown() override {
        platform::testing::ClearWriteFaults();
        singletons_.Reset();
        ClearBoards();
        app_.reset();
        SetLogPath("");
        Profile::ResetStoredValues();
    }

    // The store, set up as the game does it (without loading).
    Profile* Store() {
        if (!Profile::Exists()) {
            Profile* profile = Profile::Instance();
            profile->SetCommonFactory(&qhCommon::Create);
            profile->SetUniqueFactory(&qhUnique::Create);
            profile->Init("somedata", "not used");
        }
        return Profile::Instance();
    }
    // A second start: the store is made again and loads.
    bool Restart() {
        singletons_.Reset();
        ClearBoards();
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        return Store()->Load();
    }
    std::string Folder() { return Store()->GetFolder(); }
    std::string PathIn(const std::string& name) { return Folder() + "/" + name; }
    void Put(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(platform::WriteWholeFile(PathIn(name), bytes.data(), bytes.size()));
    }
    Bytes Get(const std::string& name) { return FileBytes(PathIn(name)); }
    bool Has(const std::string& name) { return platform::Exists(PathIn(name)); }

    // A file of the store as the file system spells it, as log lines name it
    // (the store's folder name is joined with '\\', as the game's is).
    std::string LoggedPath(const std::string& name) const { return dir_ / ("Profiles/" + name); }

    // The log lines about profile files ("can't load profile:...", "can't save profile:...").
    std::vector<std::string> ProfileLog() const {
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(dir_ / "log.txt"));
        for (std::string line; std::getline(log, line);)
            if (line.find("profile") != std::string::npos) lines.push_back(line);
        return lines;
    }
    void ClearLog() const { platform::Remove(dir_ / "log.txt"); }

    TempDir dir_;
    SingletonScope singletons_;
    std::unique_ptr<TestApp> app_;
};

}  // namespace testutil
