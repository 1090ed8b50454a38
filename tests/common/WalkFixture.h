// The demo game with the player "Player" played by node names through the
// walk driver, in a HOME of its own: its clicks land on a point of the node
// that passes the node's hit test, its steps settle the game, so no frame is
// counted. Shared by every folder whose tests play the game this way.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "tests/common/TempDir.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace testutil {

class FlowWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) oldHome_ = home;
        std::filesystem::create_directories(home_.path() / "Documents");
        setenv("HOME", home_.str().c_str(), 1);
        setenv("QH_PLAYER", "Player", 1);
    }
    void TearDown() override {
        walk_.reset();
        unsetenv("QH_PLAYER");
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }
    // The demo game at its settled main menu. Options without a run folder
    // take the build's; a test that asserts what was drawn gives a seed.
    void StartWalk(walk::Options options = {}) {
        if (options.runDir.empty()) options.runDir = std::string(QH_BINARY_DIR) + "/game";
        walk_ = std::make_unique<walk::Walk>(options);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    void Step(const std::string& line) { ASSERT_TRUE(walk_->Step(line)) << walk_->Failure(); }
    static PaneObject* Open(const char* panel) { return PanelManager::Instance()->FindPanel(panel); }
    static qhAdventure* Scene() {
        return dynamic_cast<qhAdventure*>(qhApplication::Instance()->GetCurrentLevel());
    }
    static std::string SceneName() { return Scene() ? Scene()->GetSceneName() : std::string(); }
    // The log lines of one kind ("cmd", "dbg", ...) of the last step that
    // was no expectation, without their frame and kind.
    std::vector<std::string> StepLines(const std::string& kind) const {
        std::vector<std::string> lines;
        for (const std::string& line : walk_->StepLog()) {
            const std::string what = line.substr(line.find(' ') + 1);
            if (what.compare(0, kind.size() + 1, kind + " ") == 0) lines.push_back(what.substr(kind.size() + 1));
        }
        return lines;
    }

    TempDir home_;
    std::optional<std::string> oldHome_;
    std::unique_ptr<walk::Walk> walk_;
};

}  // namespace testutil
