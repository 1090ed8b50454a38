// The menu's front pages as a player uses them, on the demo game in process:
// each of the cut-scene gallery's buttons plays its movie (or its pair) and
// comes back to the gallery over the main menu, with no loading screen, no
// new-player prompt and nothing written to the player's files; the chapter
// select on its own page, whose reset leaves a game that goes on when
// played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/FrontEnd.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "tests/common/TempDir.h"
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

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) oldHome_ = home;
        fs::create_directories(home_.path() / "Documents");
        setenv("HOME", home_.str().c_str(), 1);
        setenv("QH_PLAYER", "Walker", 1);
    }
    void TearDown() override {
        walk_.reset();
        unsetenv("QH_PLAYER");
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }
    // The demo game at its settled main menu.
    void StartWalk() {
        walk::Options options;
        options.runDir = std::string(QH_BINARY_DIR) + "/game";
        walk_ = std::make_unique<walk::Walk>(options);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    void Step(const std::string& line) { ASSERT_TRUE(walk_->Step(line)) << walk_->Failure(); }
    static bool Open(const char* panel) { return PanelManager::Instance()->FindPanel(panel) != nullptr; }
    // The log lines of one kind ("cmd", "mus", ...) since the step before the last one.
    std::vector<std::string> StepLines(const std::string& kind) const {
        std::vector<std::string> lines;
        for (const std::string& line : walk_->StepLog()) {
            const std::string what = line.substr(line.find(' ') + 1);
            if (what.compare(0, kind.size() + 1, kind + " ") == 0) lines.push_back(what.substr(kind.size() + 1));
        }
        return lines;
    }

    testutil::TempDir home_;
    std::optional<std::string> oldHome_;
    std::unique_ptr<walk::Walk> walk_;
};

// A player with a game under way (the demo room, saved) and the whole
// story finished, so that every button of the gallery is open to them.
TEST_F(GalleryTest, EveryButtonPlaysBackToTheGalleryAndLeavesThePlayerAlone) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Step("start DemoRoom 1");
    Step("given flag GameComplete 1");
    Step("menu");
    Step("save-reload");
    ASSERT_TRUE(Open("MainMenu"));
    const fs::path profiles = home_.path() / "Documents";
    const std::map<std::string, std::string> before = Files(profiles);
    ASSERT_FALSE(before.empty()) << "the player was never saved";

    // The gallery's buttons as the data has them, "Ok" aside.
    Step("click MainMenu/gallery");
    ASSERT_TRUE(Open("SelMovies"));
    std::vector<std::string> buttons;
    for (PanelControlButton* button : CollectButtons(PanelManager::Instance()->FindPanel("SelMovies"), "*", true))
        if (std::string(button->GetName()) != "Ok") buttons.push_back(button->GetName());
    ASSERT_GE(buttons.size(), 2u);
    Step("click SelMovies/Ok");

    for (const std::string& button : buttons) {
        SCOPED_TRACE(button);
        Step("click MainMenu/gallery");
        ASSERT_TRUE(Open("SelMovies"));
        Step("click SelMovies/" + button);
        // Back at the menu with the gallery over it, once: the flag is spent.
        EXPECT_TRUE(Open("MainMenu"));
        EXPECT_TRUE(Open("SelMovies"));
        EXPECT_FALSE(qhGameManager::Instance()->GetReturnToGallery());
        EXPECT_FALSE(Open("NewProfile"));
        // Movies and the way back only: no chapter, no scene, no loading screen.
        std::vector<std::string> movies;
        for (const std::string& command : StepLines("cmd")) {
            EXPECT_TRUE(command.rfind("StartMovie ", 0) == 0 || command == "NewPanel MainMenu -1") << command;
            if (command.rfind("StartMovie ", 0) == 0) movies.push_back(command.substr(11));
        }
        if (button == "sm_0") {
            // The intro's pair, then its last movie under the rain.
            EXPECT_EQ(movies, (std::vector<std::string>{"Main_Intro1 -1", "Main_Intro2 -1", "Main_Intro4 -1"}));
        } else {
            EXPECT_EQ(movies, std::vector<std::string>{button + " -1"});
        }
        EXPECT_EQ(qhGameManager::Instance()->GetRainHandle(), -1);
        Step("click SelMovies/Ok");
        EXPECT_FALSE(Open("SelMovies"));
    }
    // A later return to the menu does not bring the gallery back.
    Step("click MainMenu/about");
    Step("key ESC");
    EXPECT_FALSE(Open("SelMovies"));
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
    ASSERT_TRUE(Open("ChapterSelect"));
    Step("click ChapterSelect/StartMG_Reset");
    Step("expect pause 1");
    Step("key ESC");
    EXPECT_FALSE(Open("ChapterSelect"));
    Step("click MainMenu/mm_Start");
    EXPECT_NE(qhApplication::Instance()->GetCurrentLevel(), nullptr);
    Step("expect pause 0");
}

}  // namespace
