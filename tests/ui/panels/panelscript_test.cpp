// The scripted run: an application on the headless window backend and device
// opens "Menu" from the definition files, and an input script hovers and
// clicks its button (which opens the modal "Dialog") and presses keys, one
// fixed 16 ms frame step (update, then render) per script frame. The signal,
// sound, music and action trace is compared with menu_dialog.trace beside the
// script, and three frames with goldens. On a mismatch the actual trace and
// pictures go to <build>/test-artifacts/ui/.
#include <filesystem>
#include <fstream>

#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
#include "tests/common/ScriptDriver.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

namespace win = platform::win;
using platform::testing::Image;

constexpr int kFrames = 23;
constexpr double kStepMs = 16.0;

std::string ArtifactDir() { return testutil::ArtifactDir("ui"); }

class panelscript : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        win::ResetForTests();
        auto backend = std::make_unique<win::HeadlessBackend>();
        driver_ = std::make_unique<testutil::ScriptDriver>(backend.get());
        win::SetBackend(std::move(backend));
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(FixtureDir())) << FixtureDir();
    }
    void TearDown() override {
        trace_.reset();
        app_.reset();
        singletons_.Reset();
        PanelControl::SetMouseOwner(nullptr);
        SetLogPath("");
        platform::SetWorkingDir(startDir_);
        win::ResetForTests();
        StandInCalls().clear();
    }

    testutil::SingletonScope singletons_;
    testutil::TempDir home_;
    std::unique_ptr<testutil::ScriptDriver> driver_;
    std::string startDir_;
    std::unique_ptr<testutil::ScriptApp> app_;
    std::unique_ptr<SignalTrace> trace_;
};

TEST_F(panelscript, MenuDialog) {
    platform::ScopedFakeClock clock;
    clock->SetSleepMovesTime(false);
    app_ = std::make_unique<testutil::ScriptApp>(320, 240);
    app_->SetDataFolder(home_.str().c_str());
    ASSERT_TRUE(app_->Create("QuillhartPanels", "QuillhartPanels", nullptr, nullptr));
    Gfx* gfx = Gfx::Instance();
    gfx->SetClearColor(0xFF000000u);

    // The game's action is registered before the panels file names it; the
    // recorder connects after the functors.
    Functors::Instance()->AddAction("test_act", &TestAction);
    trace_ = std::make_unique<SignalTrace>();
    ASSERT_EQ(gfx->AddFont("box", "box.xml"), 0);
    ASSERT_TRUE(LoadModelsFile("models.xml"));
    ASSERT_TRUE(LoadSplinesFile("fade_in.xml"));
    ASSERT_TRUE(PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt"));
    ASSERT_TRUE(WalkDocument("panels.xml"));

    const std::string scripts = std::string(QH_SOURCE_DIR) + "/tests/fixtures/ui/scripts/";
    ASSERT_TRUE(driver_->Load(scripts + "menu_dialog.txt"));

    std::string actual;
    Image frames[kFrames];
    StandInCalls().clear();
    for (int frame = 0; frame < kFrames; ++frame) {
        driver_->Feed(static_cast<uint64_t>(frame));
        testutil::ScriptDriver::Pump();
        if (frame == 0) {
            ASSERT_NE(PanelManager::Instance()->AddPanel("Menu", nullptr), nullptr);
        }
        app_->OnIdle();
        actual += testutil::ScriptDriver::TakeTrace(frame);
        frames[frame] = win::LastPresented();
        clock->AdvanceMs(kStepMs);
    }
    ASSERT_TRUE(driver_->AllFed()) << "events after the last frame";
    testutil::ExpectTrace(actual, scripts + "menu_dialog.trace", "ui", "menu_dialog.trace");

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
