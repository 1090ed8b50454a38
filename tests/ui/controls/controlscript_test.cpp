// The scripted runs of the controls: an application on the headless window
// backend and device, the definition files of tests/fixtures/controls, and
// an input script per scenario, one fixed 16 ms step (update, then render)
// per script frame. The trace (signals, sounds, actions, debugger lines) is
// compared with the .trace file beside the script, and chosen frames with
// goldens. On a mismatch the actual trace and pictures go to
// <build>/test-artifacts/ui/.
#include <filesystem>
#include <functional>
#include <map>

#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/testing/Golden.h"
#include "tests/common/ScriptDriver.h"
#include "tests/ui/controls/ControlFixture.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace ctltest {
namespace {

namespace win = platform::win;
using platform::testing::Image;

constexpr double kStepMs = 16.0;

class controlscript : public ::testing::Test {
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

    // Runs the script's frames: before each frame's update the hook runs
    // (the driver's own steps); the frames named in goldens are compared.
    void Run(const std::string& script, int frames, const std::function<void(int)>& hook,
             const std::map<int, std::string>& goldens) {
        platform::ScopedFakeClock clock;
        clock->SetSleepMovesTime(false);
        app_ = std::make_unique<testutil::ScriptApp>(320, 240);
        app_->SetDataFolder(home_.str().c_str());
        ASSERT_TRUE(app_->Create("QuillhartControls", "QuillhartControls", nullptr, nullptr));
        Gfx* gfx = Gfx::Instance();
        gfx->SetClearColor(0xFF000000u);
        // The tests' actions come before the panels file names them; the
        // recorder connects after the functors.
        LoadControlData(gfx);
        trace_ = std::make_unique<ControlTrace>();
        ASSERT_TRUE(WalkDocument("panels.xml"));
        ASSERT_TRUE(WalkDocument("tut.xml"));

        const std::string scripts = std::string(QH_SOURCE_DIR) + "/tests/fixtures/controls/scripts/";
        ASSERT_TRUE(driver_->Load(scripts + script + ".txt"));
        std::string actual;
        std::map<int, Image> shown;
        StandInCalls().clear();
        for (int frame = 0; frame < frames; ++frame) {
            driver_->Feed(static_cast<uint64_t>(frame));
            testutil::ScriptDriver::Pump();
            hook(frame);
            app_->OnIdle();
            actual += testutil::ScriptDriver::TakeTrace(frame);
            if (goldens.count(frame)) shown[frame] = win::LastPresented();
            clock->AdvanceMs(kStepMs);
        }
        ASSERT_TRUE(driver_->AllFed()) << "events after the last frame";
        testutil::ExpectTrace(actual, scripts + script + ".trace", "ui", script + ".trace");
        for (const auto& [frame, golden] : goldens)
            platform::testing::ExpectMatchesGolden(shown[frame], "tests/golden/ui/" + golden);
    }

    static std::function<void(int)> OpenAtStart(const char* panel) {
        return [panel](int frame) {
            if (frame == 0) {
                ASSERT_NE(PanelManager::Instance()->AddPanel(panel, nullptr), nullptr);
            }
        };
    }
    // "Options" with its bar half full.
    static void OpenOptions(int frame) {
        if (frame != 0) return;
        PaneObject* options = PanelManager::Instance()->AddPanel("Options", nullptr);
        ASSERT_NE(options, nullptr);
        auto* bar = options->FindChild<PanelControlProgress>("bar");
        ASSERT_NE(bar, nullptr);
        bar->SetProgress(0.5f);
    }

    testutil::SingletonScope singletons_;
    testutil::TempDir home_;
    std::unique_ptr<testutil::ScriptDriver> driver_;
    std::string startDir_;
    std::unique_ptr<testutil::ScriptApp> app_;
    std::unique_ptr<ControlTrace> trace_;
};

// Signal 6 follows the knob in every held frame, 6 and 5 come with the
// release; the picture shows the knob at 75 % (and the bar at 0.5).
TEST_F(controlscript, OptionsSlider) {
    Run("options_slider", 14, &OpenOptions, {{12, "options_slider.png"}});
    auto* vol = PanelManager::Instance()->FindPanel("Options")->FindChild<PanelControlSliderHor>("vol");
    ASSERT_NE(vol, nullptr);
    EXPECT_FLOAT_EQ(vol->GetCommittedValue(), 0.75f);
}

// Hover, press, release: the click checks the box before its signal.
TEST_F(controlscript, OptionsCheckBox) { Run("options_checked", 11, &OpenOptions, {{10, "options_checked.png"}}); }

// The keys reach the box through the edit-box stack; Enter clicks OK,
// whose action reads the text.
TEST_F(controlscript, NameEntry) { Run("name_entry", 19, OpenAtStart("NameEntry"), {{14, "name_cb.png"}}); }

// Each state after a click on "click_1"; "ok_1" after the last ends the
// tutorial and the panel fades out.
TEST_F(controlscript, TutIntro) {
    auto start = [](int frame) {
        if (frame == 1) {
            ASSERT_TRUE(TutorialManager::Instance()->StartTutorial("tut_intro"));
        }
    };
    Run("tut_intro", 125, start, {{28, "tut_state0.png"}, {60, "tut_state1.png"}, {92, "tut_state2.png"}});
    Tutorial* t = TutorialManager::Instance()->GetTutorial("tut_intro");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(PanelManager::Instance()->FindPanel("TutPanel"), nullptr);
}

}  // namespace
}  // namespace ctltest
