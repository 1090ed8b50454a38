// The scripted runs of the controls: an application on the headless window
// backend and device, the definition files of tests/fixtures/controls, and
// an input script per scenario, one fixed 16 ms step (update, then render)
// per script frame. The trace (signals, sounds, actions, debugger lines) is
// compared with the .trace file beside the script, and chosen frames with
// goldens. On a mismatch the actual trace and pictures go to
// <build>/test-artifacts/ui/.
#include <functional>
#include <map>
#include <string>

#include "gfx/Gfx.h"
#include "platform/testing/Golden.h"
#include "tests/common/ScriptRun.h"
#include "tests/common/AudioFixture.h"
#include "tests/ui/controls/ControlFixture.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace ctltest {
namespace {

using platform::testing::Image;

class ControlScriptTest : public testutil::ScriptRunTest {
protected:
    ControlScriptTest()
        : ScriptRunTest(FixtureDir(), std::string(QH_SOURCE_DIR) + "/tests/fixtures/controls/scripts/", "ui") {}

    // The buttons' sounds.
    testutil::AudioScope audio_;

    // Runs the script with the definition files loaded; the frames named in
    // goldens are compared.
    void Run(const std::string& script, int frames, const FrameHook& hook, const std::map<int, std::string>& goldens) {
        StartApp("QuillhartControls");
        if (HasFatalFailure()) return;
        // The tests' actions come before the panels file names them; the
        // recorder connects after the functors.
        LoadControlData(Gfx::Instance());
        trace_ = std::make_unique<ControlTrace>();
        ASSERT_TRUE(WalkDocument("panels.xml"));
        ASSERT_TRUE(WalkDocument("tut.xml"));

        std::map<int, Image> shown;
        RunScript(script, frames, hook, [&](int frame) {
            if (goldens.count(frame)) shown[frame] = platform::win::LastPresented();
        });
        if (HasFatalFailure()) return;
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
};

// Signal 6 follows the knob in every held frame, 6 and 5 come with the
// release; the picture shows the knob at 75 % (and the bar at 0.5).
TEST_F(ControlScriptTest, OptionsSlider) {
    Run("options_slider", 14, &OpenOptions, {{12, "options_slider.png"}});
    auto* vol = PanelManager::Instance()->FindPanel("Options")->FindChild<PanelControlSliderHor>("vol");
    ASSERT_NE(vol, nullptr);
    EXPECT_FLOAT_EQ(vol->GetCommittedValue(), 0.75f);
}

// Hover, press, release: the click checks the box before its signal.
TEST_F(ControlScriptTest, OptionsCheckBox) { Run("options_checked", 11, &OpenOptions, {{10, "options_checked.png"}}); }

// The keys reach the box through the edit-box stack; Enter clicks OK,
// whose action reads the text.
TEST_F(ControlScriptTest, NameEntry) { Run("name_entry", 19, OpenAtStart("NameEntry"), {{14, "name_cb.png"}}); }

// Each state after a click on "click_1"; "ok_1" after the last ends the
// tutorial and the panel fades out.
TEST_F(ControlScriptTest, TutIntro) {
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
