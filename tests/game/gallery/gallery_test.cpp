// The menu's front pages as a player uses them, on the demo game in process:
// each of the cut-scene gallery's buttons plays its movie (or its pair) and
// comes back to the gallery over the main menu, with no loading screen, no
// new-player prompt and nothing written to the player's files; the chapter
// select on its own page, whose reset leaves a game that goes on when
// played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/FrontEnd.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

namespace fs = std::filesystem;

// Every file below a folder, by its path from there, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

// The walk's own fixture: a HOME of its own, the player chosen, the game
// at its settled main menu.
using GalleryTest = testutil::FlowWalkTest;

// A player with a game under way (the demo room, saved) and the whole
// story finished, so that every button of the gallery is open to them.
TEST_F(GalleryTest, EveryButtonPlaysBackToTheGalleryAndLeavesThePlayerAlone) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("start DemoRoom 1");
    Step("given flag GameComplete 1");
    Step("menu");
    Step("save-reload");
    ASSERT_NE(Open("MainMenu"), nullptr);
    const fs::path profiles = home_.path() / "Documents";
    const std::map<std::string, std::string> before = Files(profiles);
    ASSERT_FALSE(before.empty()) << "the player was never saved";

    // The gallery's buttons as the data has them, "Ok" aside.
    Step("click MainMenu/gallery");
    ASSERT_NE(Open("SelMovies"), nullptr);
    std::vector<std::string> buttons;
    for (PanelControlButton* button : CollectButtons(Open("SelMovies"), "*", true))
        if (std::string(button->GetName()) != "Ok") buttons.push_back(button->GetName());
    ASSERT_GE(buttons.size(), 2u);
    Step("click SelMovies/Ok");

    for (const std::string& button : buttons) {
        SCOPED_TRACE(button);
        Step("click MainMenu/gallery");
        ASSERT_NE(Open("SelMovies"), nullptr);
        Step("click \"SelMovies/" + button + "\"");
        // Back at the menu with the gallery over it, once: the flag is spent.
        EXPECT_NE(Open("MainMenu"), nullptr);
        EXPECT_NE(Open("SelMovies"), nullptr);
        EXPECT_FALSE(qhGameManager::Instance()->GetReturnToGallery());
        EXPECT_EQ(Open("NewProfile"), nullptr);
        // Movies and the way back only: no chapter, no scene, no loading screen.
        std::vector<std::string> movies;
        for (const std::string& command : StepLines("cmd")) {
            EXPECT_TRUE(command.rfind("StartMovie ", 0) == 0 || command == "NewPanel MainMenu -1") << command;
            if (command.rfind("StartMovie ", 0) == 0) movies.push_back(command.substr(11));
        }
        // The pairs' two movies, each once, as the game pairs them.
        const std::vector<GalleryPair>& pairs = GalleryPairs();
        const bool paired = button.rfind("sm_", 0) == 0;
        const size_t pair = paired ? std::stoul(button.substr(3)) : 0;
        if (paired) ASSERT_LT(pair, pairs.size()) << "a pair button the game has no pair for";
        if (button == "sm_0") {
            // The intro's pair, then its last movie under the rain.
            EXPECT_EQ(movies, (std::vector<std::string>{std::string(pairs[0].first) + " -1",
                                                        std::string(pairs[0].second) + " -1", "Main_Intro4 -1"}));
        } else if (paired) {
            EXPECT_EQ(movies, (std::vector<std::string>{std::string(pairs[pair].first) + " -1",
                                                        std::string(pairs[pair].second) + " -1"}));
        } else {
            EXPECT_EQ(movies, std::vector<std::string>{button + " -1"});
        }
        EXPECT_EQ(qhGameManager::Instance()->GetRainHandle(), -1);
        Step("click SelMovies/Ok");
        EXPECT_EQ(Open("SelMovies"), nullptr);
    }
    // A later return to the menu does not bring the gallery back.
    Step("click MainMenu/about");
    Step("key ESC");
    EXPECT_EQ(Open("SelMovies"), nullptr);
    walk_->End();
    EXPECT_EQ(Files(profiles), before);
}

// The chapter select's page: "Reset game" takes a pause as its start
// button released one, the page closes, and "Play" enters a scene that
// runs (no pause left over).
TEST_F(GalleryTest, TheChapterSelectsResetLeavesAGameThatPlays) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("start DemoRoom 1");
    Step("menu");
    Step("expect pause 1");
    EXPECT_EQ(walk_->Find("MainMenu/StartMG_Reset"), nullptr);
    Step("click MainMenu/chapters");
    ASSERT_NE(Open("ChapterSelect"), nullptr);
    Step("click ChapterSelect/StartMG_Reset");
    Step("expect pause 1");
    Step("key ESC");
    EXPECT_EQ(Open("ChapterSelect"), nullptr);
    Step("click MainMenu/mm_Start");
    EXPECT_NE(qhApplication::Instance()->GetCurrentLevel(), nullptr);
    Step("expect pause 0");
}

}  // namespace
