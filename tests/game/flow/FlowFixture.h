// The in-process game run with the player "Player" chosen, and what every
// flow test asks of it: whether the menu is up, and the scene being played;
// and the same game played by node names through the walk driver.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Application.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
#include "scene/AnimationManager.h"
#include "tests/common/GameRun.h"
#include "tests/common/TempDir.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace testutil {

// A run of the game whose checks ask which screen is up: the main menu or
// its chapter select ready for input, or the scene being played.
class ScreenRunTest : public GameRunTest {
protected:
    void TearDown() override {
        GameRunTest::TearDown();
        unsetenv("QH_PLAYER");
    }
    static bool MenuUp() {
        PaneObject* menu = FindPanelNode("MainMenu");
        return menu && menu->IsInteractive(true) && !menu->IsClosing();
    }
    // The menu's chapter select opened (as its "Chapter select" button
    // does) and ready for input: where the scripts that start in the demo's
    // room begin, its "Demo room" under their first click.
    static bool ChapterSelectUp() {
        if (!MenuUp() && !FindPanelNode("ChapterSelect")) return false;
        PaneObject* page = FindPanelNode("ChapterSelect");
        if (!page) page = PanelManager::Instance()->AddPanel("ChapterSelect", nullptr);
        return page && page->IsInteractive(true) && !page->IsClosing();
    }
    static qhAdventure* Scene() {
        return dynamic_cast<qhAdventure*>(qhApplication::Instance()->GetCurrentLevel());
    }
    static std::string SceneName() { return Scene() ? Scene()->GetSceneName() : std::string(); }
};

// The same with the player "Player" chosen before the game starts.
class PlayerRunTest : public ScreenRunTest {
protected:
    void SetUp() override {
        setenv("QH_PLAYER", "Player", 1);
        ScreenRunTest::SetUp();
    }
};

// The demo game with the player "Player" played by node names through the
// walk driver: its clicks land on a point of the node that passes the
// node's hit test, its steps settle the game, so no frame is counted.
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
    // take the build's, without a shots folder the HOME's "shots" (a test may
    // pass a run folder of its own). Without the player the game starts as on
    // a first run, with none, for the roads that make one.
    void StartWalk(walk::Options options = {}, bool withPlayer = true) {
        if (!withPlayer) unsetenv("QH_PLAYER");
        if (options.runDir.empty()) options.runDir = std::string(QH_BINARY_DIR) + "/game";
        if (options.shotsDir.empty()) options.shotsDir = (home_.path() / "shots").string();
        shotsDir_ = options.shotsDir;
        walk_ = std::make_unique<walk::Walk>(options);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    void Step(const std::string& line) { ASSERT_TRUE(walk_->Step(line)) << walk_->Failure(); }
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

    TempDir home_;
    std::optional<std::string> oldHome_;
    std::unique_ptr<walk::Walk> walk_;
    std::string shotsDir_;
};

}  // namespace testutil
