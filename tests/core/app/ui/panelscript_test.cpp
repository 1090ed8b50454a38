// The scripted run: an application on the headless window backend and device
// opens "Menu" from the definition files, and an input script hovers and
// clicks its button (which opens the modal "Dialog") and presses keys, one
// fixed 16 ms frame step (update, then render) per script frame. The signal,
// sound, music and action trace is compared with menu_dialog.trace beside the
// script, and three frames with goldens. On a mismatch the actual trace and
// pictures go to <build>/test-artifacts/ui/.
#include <filesystem>
#include <string>

#include "gfx/Gfx.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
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
};

TEST_F(PanelScriptTest, MenuDialog) {
    StartApp("QuillhartPanels");
    if (HasFatalFailure()) return;
    Gfx* gfx = Gfx::Instance();

    // The game's action is registered before the panels file names it; the
    // recorder connects after the functors.
    Functors::Instance()->AddAction("test_act", &TestAction);
    trace_ = std::make_unique<SignalTrace>();
    ASSERT_EQ(gfx->AddFont("box", "box.xml"), 0);
    ASSERT_TRUE(LoadModelsFile("models.xml"));
    ASSERT_TRUE(LoadSplinesFile("fade_in.xml"));
    ASSERT_TRUE(PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt"));
    ASSERT_TRUE(WalkDocument("panels.xml"));

    Image frames[kFrames];
    RunScript(
        "menu_dialog", kFrames,
        [](int frame) {
            if (frame == 0) {
                ASSERT_NE(PanelManager::Instance()->AddPanel("Menu", nullptr), nullptr);
            }
        },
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

}  // namespace
}  // namespace uitest
