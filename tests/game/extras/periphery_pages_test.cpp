// The extras' pages played from the main menu by node names through the walk
// driver, each ending on an exact golden of the shot its walk takes:
// - the wallpapers: "Extras", "Wallpapers", three steps right (the fourth
//   wallpaper, "1280_04.jpg"), the large size and "Yes"; the desktop is
//   given the large file;
// - the comics: "Comics" and two pages on (page 3);
// - the soundtrack: "Soundtrack" and the first track's button, left hovered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Extras.h"
#include "game/WalktroughManager.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Fs.h"
#include "tests/common/TempDir.h"
#include "tests/common/WalkFixture.h"

namespace {

class periphery_pages : public testutil::FlowWalkTest {
protected:
    // The program's folder, where its wallpapers lie.
    void SetUp() override {
        FlowWalkTest::SetUp();
        platform::SetModulePathOverride(std::string(QH_BINARY_DIR) + "/game/quillhart");
    }
    void TearDown() override {
        FlowWalkTest::TearDown();
        platform::SetModulePathOverride("");
    }
    // The menu's "Extras", then the book's button that opens the page. The
    // extras need no player; without one the game draws its own cursor.
    void OpenPage(const std::string& button) {
        StartWalk({}, /*withPlayer=*/false);
        ASSERT_FALSE(HasFatalFailure());
        Step("click MainMenu/Extras");
        ASSERT_FALSE(HasFatalFailure());
        Step("click Extras/" + button);
    }
    // The pointer off the controls, at the book's bottom right corner (the
    // book is drawn at 1280 x 1024).
    void PointerAway() { Step("move 1250 986.667"); }
};

TEST_F(periphery_pages, TheWallpaperPreviewAtIndexThree) {
    OpenPage("btn_Wallpapers");
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 3; ++i) {
        Step("click Wallpapers/rightbtn");
        ASSERT_FALSE(HasFatalFailure());
    }
    Step("click Wallpapers/SetWallpaperBig");
    ASSERT_FALSE(HasFatalFailure());
    // The question's "Yes": the large file goes to the desktop; the question closes.
    Step("click WallInstall/Yes");
    ASSERT_FALSE(HasFatalFailure());
    PointerAway();
    ASSERT_FALSE(HasFatalFailure());

    WalktroughManager* book = WalktroughManager::Instance();
    EXPECT_EQ(book->wallpaperIndex, 3);
    EXPECT_TRUE(book->wallpaperLarge);
    EXPECT_EQ(Open("WallInstall"), nullptr);
    auto* shell = dynamic_cast<platform::shell::RecordBackend*>(platform::shell::GetBackend());
    ASSERT_NE(shell, nullptr);
    const std::string folder = std::string(QH_BINARY_DIR) + "/game";
    EXPECT_EQ(shell->WallpaperCalls(),
              (std::vector<std::string>{"SetWallpaper " + folder + "/wallpapers/1920_04.jpg", "ApplyChanges 7"}));
    EXPECT_TRUE(shell->Calls().empty());
    ExpectShotMatches("page", "tests/golden/game/periphery_wallpaper.png");
}

TEST_F(periphery_pages, TheComicsThirdPage) {
    ::extras::ResetComicPage();
    OpenPage("btn_Comix");
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 2; ++i) {
        Step("click Comix/rightbtn");
        ASSERT_FALSE(HasFatalFailure());
    }
    PointerAway();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(::extras::GetComicPage(), 3);
    ExpectShotMatches("page", "tests/golden/game/periphery_comix.png");
}

TEST_F(periphery_pages, TheSoundtrackPageAfterItsFirstTrack) {
    OpenPage("btn_Soundtrack");
    ASSERT_FALSE(HasFatalFailure());
    Step("click Soundtrack/qh_dream");
    ASSERT_FALSE(HasFatalFailure());
    // The tracks asked for since the start: the menu's silent one, then the button's.
    std::vector<std::string> asked;
    for (const std::string& line : walk_->Log()) {
        const size_t at = line.find(" mus ");
        if (at != std::string::npos) asked.push_back(line.substr(at + 1));
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "mus qh_dream");
    ExpectShotMatches("page", "tests/golden/game/periphery_soundtrack.png");
}

}  // namespace
