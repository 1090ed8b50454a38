// The extras' pages played from the program's start by input scripts
// (tests/fixtures/game/scripts/) at 40 ms a frame (the program's
// QH_FIXED_STEP_MS=40), each picture before the script's last line ("close")
// an exact golden:
// - wallpaper.txt: the main menu's "Extras", "Wallpapers", three steps right
//   (the fourth wallpaper, "1280_04.jpg"), the large size and "Yes"; the
//   desktop is given the large file;
// - comix.txt: "Comics" and two pages on (page 3);
// - soundtrack.txt: "Soundtrack" and the first track's button.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/Extras.h"
#include "game/WalktroughManager.h"
#include "platform/sys/Fs.h"
#include "platform/testing/Golden.h"
#include "platform/win/Window.h"
#include "tests/common/GameRun.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

constexpr double kFrameMs = 40.0;

std::string Script(const char* name) {
    return std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/" + name;
}

// The frame of the script's "close" line.
int CloseFrame(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && line.compare(blank + 1, std::string::npos, "close") == 0)
            return std::stoi(line.substr(0, blank));
    }
    return -1;
}

class periphery_script : public testutil::ScreenRunTest {
protected:
    // The program's folder, where its wallpapers lie.
    void SetUp() override {
        ScreenRunTest::SetUp();
        platform::SetModulePathOverride(std::string(QH_BINARY_DIR) + "/game/quillhart");
    }
    void TearDown() override {
        platform::SetModulePathOverride("");
        ScreenRunTest::TearDown();
    }
    // The game from its start with the script, up to the frame before its "close".
    void PlayToClose(const char* name) {
        SetStepMs(kFrameMs);
        StartGame();
        const std::string script = Script(name);
        const int close = CloseFrame(script);
        ASSERT_GT(close, 0);
        ASSERT_TRUE(driver_->Load(script));
        // The script's frames count from the program's start, as QH_INPUT_SCRIPT's do.
        BeginScript();
        RunFrames(close);
    }
};

TEST_F(periphery_script, TheWallpaperPreviewAtIndexThree) {
    PlayToClose("wallpaper.txt");

    WalktroughManager* book = WalktroughManager::Instance();
    EXPECT_EQ(book->wallpaperIndex, 3);
    EXPECT_TRUE(book->wallpaperLarge);
    const std::string folder = std::string(QH_BINARY_DIR) + "/game";
    EXPECT_EQ(shell_->WallpaperCalls(),
              (std::vector<std::string>{"SetWallpaper " + folder + "/wallpapers/1920_04.jpg", "ApplyChanges 7"}));
    EXPECT_TRUE(shell_->Calls().empty());
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/periphery_wallpaper.png");
}

TEST_F(periphery_script, TheComicsThirdPage) {
    ::extras::ResetComicPage();
    PlayToClose("comix.txt");
    EXPECT_EQ(::extras::GetComicPage(), 3);
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/periphery_comix.png");
}

TEST_F(periphery_script, TheSoundtrackPageAfterItsFirstTrack) {
    PlayToClose("soundtrack.txt");
    // The tracks asked for since the start: the menu's silent one, then the button's.
    std::vector<std::string> asked;
    for (const std::string& call : TakeTrace())
        if (call.rfind("mus ", 0) == 0) asked.push_back(call);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "mus qh_dream");
    platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), "tests/golden/game/periphery_soundtrack.png");
}

}  // namespace
