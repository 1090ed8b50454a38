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
    // The demo game at its settled main menu; its shots go to the HOME's "shots".
    void StartWalk() {
        walk::Options options;
        options.runDir = std::string(QH_BINARY_DIR) + "/game";
        options.shotsDir = (home_.path() / "shots").string();
        walk_ = std::make_unique<walk::Walk>(options);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    // The same as a player meets it who has never chosen one.
    void StartWalkWithoutPlayer() {
        unsetenv("QH_PLAYER");
        StartWalk();
    }
    void Step(const std::string& line) { ASSERT_TRUE(walk_->Step(line)) << walk_->Failure(); }
    // The last frame, taken as the walk's shot NAME, equals the golden at
    // the source tree's relative path (QH_UPDATE_GOLDEN=1 writes it instead).
    void ExpectShotMatchesGolden(const std::string& name, const std::string& golden) {
        Step("shot " + name);
        if (HasFatalFailure()) return;
        platform::testing::Image shot;
        std::string error;
        ASSERT_TRUE(platform::testing::ReadPng((home_.path() / "shots" / (name + ".png")).string(), &shot, &error))
            << error;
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
};

}  // namespace testutil
