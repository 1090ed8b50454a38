// The in-process game run with the player "Player" chosen, and what every
// flow test asks of it: whether the menu is up, and the scene being played.
// (The same game played by node names through the walk driver:
// tests/common/WalkFixture.h.)
#pragma once

#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "tests/common/GameRun.h"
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

}  // namespace testutil
