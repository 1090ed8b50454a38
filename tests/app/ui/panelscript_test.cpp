// The scripted run: an application on the headless window backend and device
// opens "Menu" from the definition files, and an input script hovers and
// clicks its button (which opens the modal "Dialog") and presses keys, one
// fixed 16 ms frame step (update, then render) per script frame. The signal,
// sound, music and action trace is compared with menu_dialog.trace beside the
// script, and three frames with goldens. On a mismatch the actual trace and
// pictures go to <build>/test-artifacts/ui/.
#include <cctype>
#include <filesystem>
#include <string>

#include "gfx/Gfx.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
#include "tests/common/AudioFixture.h"
#include "tests/common/ScriptRun.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

using platform::testing::Image;

constexpr int kFrames = 23;

std::string ArtifactDir() { return testutil::ArtifactDir("ui"); }

class PanelScriptTest : public testutil::ScriptRunTest {
protected:
    PanelScriptTest() : ScriptRunTest(FixtureDir(), std::string(QH_SOURCE_DIR) + "/tests/fixtures/ui/scripts/", "ui") {}

    // The sounds and tracks the menu plays: a modal panel's track comes back
    // when it closes.
    testutil::AudioScope audio_;

    // The application with the test action, the recorder and the menu's data.
    void StartMenuApp() {
        StartApp("QuillhartPanels");
        if (HasFatalFailure()) return;
        // The game's action is registered before the panels file names it; the
        // recorder connects after the functors.
        Functors::Instance()->AddAction("test_act", &TestAction);
        trace_ = std::make_unique<SignalTrace>();
        ASSERT_EQ(Gfx::Instance()->AddFont("box", "box.xml"), 0);
        ASSERT_TRUE(LoadModelsFile("models.xml"));
        ASSERT_TRUE(LoadSplinesFile("fade_in.xml"));
        ASSERT_TRUE(PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt"));
        ASSERT_TRUE(WalkDocument("panels.xml"));
    }
    static void OpenMenuFirst(int frame) {
        if (frame == 0) {
            ASSERT_NE(PanelManager::Instance()->AddPanel("Menu", nullptr), nullptr);
        }
    }
};

TEST_F(PanelScriptTest, MenuDialog) {
    StartMenuApp();
    if (HasFatalFailure()) return;

    Image frames[kFrames];
    RunScript("menu_dialog", kFrames, &OpenMenuFirst,
              [&frames](int frame) { frames[frame] = platform::win::LastPresented(); });
    if (HasFatalFailure()) return;

    platform::testing::ExpectMatchesGolden(frames[5], "tests/golden/ui/menu_hover.png");
    platform::testing::ExpectMatchesGolden(frames[16], "tests/golden/ui/dialog_fading.png");
    // The dialog gone, the button hovered again: the same picture as frame 5.
    const platform::testing::ImageDiff d = platform::testing::CompareImages(frames[22], frames[5]);
    EXPECT_TRUE(!d.sizeDiffers && d.pixels == 0) << d.pixels << " pixels differ from frame 5";
    if (d.sizeDiffers || d.pixels != 0) {
        std::filesystem::create_directories(ArtifactDir());
        const std::string stem = ArtifactDir() + "/menu_hover.frame22";
        platform::testing::WritePng(stem + ".actual.png", frames[22]);
        platform::testing::WritePng(stem + ".expected.png", frames[5]);
        platform::testing::WritePng(stem + ".diff.png", platform::testing::DiffImage(frames[22], frames[5]));
    }
}

// Taps: the press and its release (and for a double tap the second pair too)
// queued between the same two frames, as a touchpad or a quick click gives
// them. The button is seen pressed in one frame and released in the next,
// and its action runs once.
class PanelScriptTapsTest : public PanelScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PanelScriptTapsTest, ClickTheButtonOnce) {
    StartMenuApp();
    if (HasFatalFailure()) return;
    RunScript(GetParam(), 14, &OpenMenuFirst);
}

// The scripts' names, CamelCase: menu_double_tap -> MenuDoubleTap.
std::string ScriptCaseName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = info.param; *p; ++p) {
        if (*p == '_') {
            upper = true;
        } else {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(OneFrame, PanelScriptTapsTest, ::testing::Values("menu_tap", "menu_double_tap"),
                         &ScriptCaseName);

}  // namespace
}  // namespace uitest
