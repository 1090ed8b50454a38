// The demo game with the player "Player" played by node names through the
// walk driver, in a HOME of its own: its clicks land on a point of the node
// that passes the node's hit test, its steps settle the game, so no frame is
// counted. Shared by every folder whose tests play the game this way.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
#include "scene/AnimationManager.h"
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
    // The demo game at its settled main menu; options without a run folder
    // take the build's, without a shots folder the HOME's "shots", without
    // manifest folders the source's data/scenes (a test may
    // pass a run folder of its own, and one that asserts what was drawn a
    // seed). Without the player the game starts as on a first run, with
    // none, for the roads that make one.
    // Frames are not drawn (a shot draws the last one all the same), unless
    // the test reads the presented frame itself (drawEveryFrame_).
    void StartWalk(walk::Options options = {}, bool withPlayer = true) {
        if (!withPlayer) unsetenv("QH_PLAYER");
        options.noRaster = !drawEveryFrame_;
        if (options.runDir.empty()) options.runDir = std::string(QH_BINARY_DIR) + "/game";
        if (options.shotsDir.empty()) options.shotsDir = (home_.path() / "shots").string();
        if (options.sceneDirs.empty()) options.sceneDirs = {std::string(QH_SOURCE_DIR) + "/data/scenes"};
        shotsDir_ = options.shotsDir;
        walk_ = std::make_unique<walk::Walk>(options);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    void Step(const std::string& line) { ASSERT_TRUE(walk_->Step(line)) << walk_->Failure(); }
    // Steps in order, up to the first that fails (the caller checks
    // HasFatalFailure()).
    void Steps(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            SCOPED_TRACE(line);
            Step(line);
            if (HasFatalFailure()) return;
        }
    }
    // Frames until neither the panel nor a node below it is animated. The
    // walk takes a modal page as waiting for the player once it takes input,
    // which it does while its fades still play; a picture of it waits for
    // them to run out.
    void UntilStill(const char* panel) {
        PaneObject* pane = Open(panel);
        ASSERT_NE(pane, nullptr) << panel;
        auto animated = [pane] {
            AnimationManager* animations = AnimationManager::Instance();
            if (animations->FindAnimator(pane)) return true;
            for (TransformNode* node : pane->FindChildren<TransformNode>("*", true))
                if (animations->FindAnimator(node)) return true;
            return false;
        };
        for (int guard = 0; guard < 600 && animated(); ++guard) ASSERT_TRUE(walk_->Frames(1));
        ASSERT_FALSE(animated()) << panel << " still animated";
    }
    // The walk's shot of its last frame against a golden, exactly
    // (QH_UPDATE_GOLDEN=1 writes it).
    void ExpectShotMatches(const std::string& name, const std::string& golden) {
        Step("shot " + name);
        if (HasFatalFailure()) return;
        platform::testing::Image shot;
        std::string error;
        const std::string path = (std::filesystem::path(shotsDir_) / (name + ".png")).string();
        ASSERT_TRUE(platform::testing::ReadPng(path, &shot, &error)) << path << ": " << error;
        platform::testing::ExpectMatchesGolden(shot, golden);
    }
    static PaneObject* Open(const char* panel) { return PanelManager::Instance()->FindPanel(panel); }
    static qhAdventure* Scene() {
        return dynamic_cast<qhAdventure*>(qhApplication::Instance()->GetCurrentLevel());
    }
    static std::string SceneName() { return Scene() ? Scene()->GetSceneName() : std::string(); }
    // The name of the item the scene has in hand; empty when none.
    static std::string Held() {
        TransformNode* held = Scene() ? Scene()->GetHeldItem() : nullptr;
        return held ? held->GetName() : std::string();
    }

    // The game's folder of player files and its log in this HOME.
    std::filesystem::path DataFolder() const { return home_.path() / "Documents/Brass Otter/Quillhart"; }
    std::string GameLog() const {
        std::ifstream in(DataFolder() / "Quillhart_log.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // How often the walk logged the debugger line `line`, from entry `from` of its log on.
    size_t DebuggerLines(const std::string& line, size_t from = 0) const {
        const std::vector<std::string>& log = walk_->Log();
        size_t count = 0;
        for (size_t i = from; i < log.size(); ++i) count += log[i].substr(log[i].find(' ') + 1) == "dbg " + line;
        return count;
    }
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
    std::string shotsDir_;
    bool drawEveryFrame_ = false;
};

}  // namespace testutil
