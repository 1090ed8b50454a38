// Input scripts replayed into the scripted-run fixtures: the bytes (less the
// mode byte at the end) parsed as a QH_INPUT_SCRIPT and fed, one fixed 16 ms
// step per frame (at most 2,000, and 10 past the last event), to an
// application on the headless backend and device (320 x 240) over the
// fixtures' definition files. The mode picks the scene:
//   0 the menu of tests/fixtures/ui ("Menu", its modal "Dialog")
//   1 the controls' "Options"    3 "NameEntry"    5 the tutorial "tut_intro"
// A "close" event closes the window and ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Document.h"
#include "core/Functors.h"
#include "app/Application.h"
#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/InputScript.h"
#include "platform/win/Window.h"
#include "scene/AnimationLoad.h"
#include "scene/ModelLoad.h"
#include "tests/fuzz/HarnessGfx.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

#ifndef QH_FUZZ_FIXTURES
#error "QH_FUZZ_FIXTURES names the built fixtures' folder"
#endif

namespace {

constexpr uint64_t kMaxFrames = 2000;
const char* const kControlAnimations[] = {"fade_in", "fade_out", "fill", "text_in", "text_out", "obj_in", "blink", "obj_out"};

class FuzzApp : public Application {
public:
    FuzzApp() {
        width_ = 320;
        height_ = 240;
        windowed_ = true;
    }
    void OnClose() override {}
};

void NoAction(PanelControl*) {}

// The window layer, the working folder and the clock go with the input.
struct Scene {
    Scene() {
        fuzz::Folder();  // its first call installs a backend of its own
        platform::win::ResetForTests();
        auto backend = std::make_unique<platform::win::HeadlessBackend>();
        input = backend.get();
        platform::win::SetBackend(std::move(backend));
        std::error_code ec;
        startDir = std::filesystem::current_path(ec).string();
        clock = std::make_unique<platform::ScopedFakeClock>();
        (*clock)->SetSleepMovesTime(false);
    }
    ~Scene() {
        clock.reset();
        platform::SetWorkingDir(startDir);
        platform::win::ResetForTests();
    }
    platform::win::HeadlessBackend* input = nullptr;
    std::string startDir;
    std::unique_ptr<platform::ScopedFakeClock> clock;
};

bool LoadMenu() {
    Functors::Instance()->AddAction("test_act", &NoAction);
    Gfx::Instance()->AddFont("box", "box.xml");
    LoadModelsFile("models.xml");
    LoadSplinesFile("fade_in.xml");
    PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt");
    return WalkDocument("panels.xml") && PanelManager::Instance()->AddPanel("Menu", nullptr);
}

bool LoadControls(uint8_t mode) {
    Functors* functors = Functors::Instance();
    functors->AddAction("test_act", &NoAction);
    functors->AddAction("name_ok", &NoAction);
    Gfx::Instance()->AddFont("sans", "data/fonts/sans.xml");
    LoadModelsFile("models.xml");
    for (const char* name : kControlAnimations) LoadSplinesFile(("anims/" + std::string(name) + ".xml").c_str());
    PanelManager::Instance()->LoadLocalisation("data/%%/ui.txt");
    if (!WalkDocument("panels.xml") || !WalkDocument("tut.xml")) return false;
    switch ((mode >> 1) % 3) {
        case 0: return PanelManager::Instance()->AddPanel("Options", nullptr) != nullptr;
        case 1: return PanelManager::Instance()->AddPanel("NameEntry", nullptr) != nullptr;
        default: return TutorialManager::Instance()->StartTutorial("tut_intro");
    }
}

// One frame's events through the backend; false once the window is closed.
bool Feed(platform::win::HeadlessBackend* input, const platform::win::ScriptEvent& e) {
    namespace win = platform::win;
    using Kind = win::ScriptEvent::Kind;
    switch (e.kind) {
        case Kind::Move: input->MoveMouse(e.x, e.y); break;
        case Kind::Down: input->Press(static_cast<win::MouseButton>(e.button)); break;
        case Kind::Up: input->Release(static_cast<win::MouseButton>(e.button)); break;
        case Kind::DoubleClick: input->DoubleClick(static_cast<win::MouseButton>(e.button)); break;
        case Kind::KeyDown: input->KeyDown(static_cast<uint8_t>(e.vk), e.text); break;
        case Kind::KeyUp: input->KeyUp(static_cast<uint8_t>(e.vk)); break;
        case Kind::AltEnter: input->AltEnter(); break;
        case Kind::Focus: input->Focus(e.on); break;
        case Kind::Minimize: input->Minimize(); break;
        case Kind::Restore: input->Restore(); break;
        case Kind::Close: input->Close(); return false;
    }
    return true;
}

// The window messages, as the application's loop handles them.
void Pump() {
    namespace win = platform::win;
    win::Message m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (Application* app = Application::Get(); app && !app->GetEditBoxes().empty()) win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    std::vector<platform::win::ScriptEvent> events;
    platform::win::ScriptError error;
    if (!platform::win::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &events, &error))
        return 0;
    Scene scene;
    fuzz::Input input;
    const bool controls = mode & 1;
    if (!platform::SetWorkingDir(std::string(QH_FUZZ_FIXTURES) + (controls ? "/controls" : "/ui"))) {
        std::fprintf(stderr, "scripted_ui: no fixtures in %s\n", QH_FUZZ_FIXTURES);
        std::abort();
    }
    FuzzApp app;
    fuzz::WaitForLoadingAtEnd loading;
    app.SetDataFolder(fuzz::Folder().c_str());
    if (!app.Create("QuillhartFuzz", "QuillhartFuzz", nullptr, nullptr)) return 0;
    Gfx::Instance()->SetClearColor(0xFF000000u);
    fuzz::OneBand(Gfx::Instance());
    if (!(controls ? LoadControls(mode) : LoadMenu())) return 0;
    fuzz::Accept();
    const uint64_t frames = std::min<uint64_t>(kMaxFrames, events.empty() ? 10 : events.back().frame + 10);
    size_t next = 0;
    bool open = true;
    for (uint64_t frame = 0; frame < frames && open; ++frame) {
        for (; next < events.size() && events[next].frame == frame && open; ++next) open = Feed(scene.input, events[next]);
        Pump();
        if (open) app.OnIdle();
        (*scene.clock)->AdvanceMs(16.0);
    }
    return 0;
}
