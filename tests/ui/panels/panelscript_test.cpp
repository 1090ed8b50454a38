// The scripted run: an application on the headless window backend and device
// opens "Menu" from the definition files, and an input script hovers and
// clicks its button (which opens the modal "Dialog") and presses keys, one
// fixed 16 ms frame step (update, then render) per script frame. The signal,
// sound, music and action trace is compared with menu_dialog.trace beside the
// script, and three frames with goldens. On a mismatch the actual trace and
// pictures go to <build>/test-artifacts/ui/.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Png.h"
#include "platform/win/InputScript.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

namespace win = platform::win;
using platform::testing::Image;

constexpr int kFrames = 23;
constexpr double kStepMs = 16.0;

class ScriptApp : public Application {
public:
    ScriptApp() {
        width_ = 320;
        height_ = 240;
        windowed_ = true;
    }
    void OnClose() override {}
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ArtifactDir() { return std::string(QH_BINARY_DIR) + "/test-artifacts/ui"; }

class panelscript : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        win::ResetForTests();
        auto backend = std::make_unique<win::HeadlessBackend>();
        input_ = backend.get();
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

    // The script's events of one frame, through the backend's input calls.
    void Feed(const win::ScriptEvent& e) {
        switch (e.kind) {
            case win::ScriptEvent::Kind::Move:
                input_->MoveMouse(e.x, e.y);
                break;
            case win::ScriptEvent::Kind::Down:
                input_->Press(static_cast<win::MouseButton>(e.button));
                break;
            case win::ScriptEvent::Kind::Up:
                input_->Release(static_cast<win::MouseButton>(e.button));
                break;
            case win::ScriptEvent::Kind::KeyDown:
                input_->KeyDown(static_cast<uint8_t>(e.vk), e.text);
                break;
            case win::ScriptEvent::Kind::KeyUp:
                input_->KeyUp(static_cast<uint8_t>(e.vk));
                break;
            default:
                FAIL() << "the run uses no event of line " << e.line;
        }
    }
    static void Pump() {
        win::Message m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
    }

    testutil::SingletonScope singletons_;
    testutil::TempDir home_;
    win::HeadlessBackend* input_ = nullptr;
    std::string startDir_;
    std::unique_ptr<ScriptApp> app_;
    std::unique_ptr<SignalTrace> trace_;
};

TEST_F(panelscript, MenuDialog) {
    platform::ScopedFakeClock clock;
    clock->SetSleepMovesTime(false);
    app_ = std::make_unique<ScriptApp>();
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
    std::vector<win::ScriptEvent> events;
    std::string message;
    ASSERT_TRUE(win::LoadInputScript(scripts + "menu_dialog.txt", &events, &message)) << message;

    std::string actual;
    Image frames[kFrames];
    size_t next = 0;
    StandInCalls().clear();
    for (int frame = 0; frame < kFrames; ++frame) {
        for (; next < events.size() && events[next].frame == static_cast<uint64_t>(frame); ++next) Feed(events[next]);
        Pump();
        if (frame == 0) {
            ASSERT_NE(PanelManager::Instance()->AddPanel("Menu", nullptr), nullptr);
        }
        app_->OnIdle();
        for (const std::string& line : TraceOf(StandInCalls())) actual += std::to_string(frame) + " " + line + "\n";
        StandInCalls().clear();
        frames[frame] = win::LastPresented();
        clock->AdvanceMs(kStepMs);
    }
    ASSERT_EQ(next, events.size()) << "events after the last frame";

    const std::string expected = ReadText(scripts + "menu_dialog.trace");
    EXPECT_EQ(actual, expected);
    if (actual != expected) {
        std::filesystem::create_directories(ArtifactDir());
        std::ofstream(ArtifactDir() + "/menu_dialog.trace.actual", std::ios::binary) << actual;
        ADD_FAILURE() << "actual trace: " << ArtifactDir() << "/menu_dialog.trace.actual";
    }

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
