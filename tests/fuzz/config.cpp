// The configuration: the bytes as a loose "data/config.xml" over the demo
// pack (qh.dat and the loose Branding/ of <build>/game, linked into the
// private folder), and the game's application from its start-up: at most
// 150 frames of 100 ms on the fixed-step clock (the logos and the menu; more
// takes over a minute per input in the instrumented build), then the closing sequence
// (the window closed as a player closes it).
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Pack.h"
#include "core/Singleton.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/fuzz/Offline.h"
#include "tests/fuzz/HarnessGfx.h"

#ifndef QH_FUZZ_RUN_DIR
#error "QH_FUZZ_RUN_DIR names the game's run folder"
#endif

namespace {
void CreateRenderer() { Gfx::Instance(); }

// The run folder's pack and loose pictures beside the input.
void LinkRunFolder() {
    std::error_code ec;
    const std::filesystem::path run(QH_FUZZ_RUN_DIR);
    std::filesystem::create_symlink(run / "qh.dat", fuzz::Folder() + "/qh.dat", ec);
    std::filesystem::create_directory_symlink(run / "Branding", fuzz::Folder() + "/Branding", ec);
}

// The window layer's state goes with the input: windows, classes, the clock.
struct WindowLayer {
    WindowLayer() {
        fuzz::Folder();  // its first call installs a backend of its own
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        platform::win::FrameHooks hooks;
        hooks.exitAfterFrames = 150;
        hooks.fixedStepMs = 100;
        platform::win::SetFrameHooks(hooks);
    }
    ~WindowLayer() {
        platform::win::SetFrameHooks(platform::win::FrameHooks{});
        platform::win::ResetForTests();
    }
};

// The pack closes after the input's singletons are gone.
struct ClosePackAtEnd {
    ~ClosePackAtEnd() { file::ClosePack(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClosePackAtEnd pack;
    WindowLayer layer;
    fuzz::Input input;
    fuzz::KeepOffline();
    LinkRunFolder();
    fuzz::WriteInput("data/config.xml", data, size);
    file::OpenPack("qh.dat");
    {
        qhApplication* app = qhApplication::Instance();
        if (app->Create("Quillhart", "Quillhart", &CreateRenderer, nullptr)) {
            fuzz::Accept();
            fuzz::OneBand(Gfx::Instance());
            qhGameManager::Instance()->LoadCursors();
            app->Run();
        }
        WaitForLoadingThreads();
    }
    return 0;
}
