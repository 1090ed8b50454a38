// The program's entry point.
#include <string>

#include "core/app/Application.h"
#include "core/Log.h"
#include "core/Pack.h"
#include "core/Singleton.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "platform/Platform.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"

namespace {
void CreateRenderer() { Gfx::Instance(); }
}  // namespace

int main(int argc, char** argv) {
    // Test hooks and the display come before anything else: a malformed hook
    // or no display stops here.
    if (!platform::Init()) return platform::InitFailureCode();

    const std::string module = platform::ModulePath();
    const size_t sep = platform::LastSeparator(module);
    if (sep != std::string::npos) platform::SetWorkingDir(module.substr(0, sep));
    qhApplication::SetGenerationMode(platform::CommandLineTail(argc, argv) == "-GenFileMap");

    qhApplication* app = qhApplication::Instance();
    if (!file::OpenExePack()) file::OpenPack("qh.dat");
    int result = 0;
    if (app->Create("Quillhart", "Quillhart", &CreateRenderer, nullptr)) {
        LogPrintf("Version:%i.%i", 1, 0);
        qhGameManager::Instance()->LoadCursors();
        app->Run();
        // The generation mode ends the program with its own code.
        if (qhApplication::GetGenerationExitCode() != -1) result = qhApplication::GetGenerationExitCode();
    } else {
        platform::win::MessageBox(nullptr, app->GetErrorText(), "Error", platform::win::MB_OK);
        result = -1;
    }
    // Nothing is torn down under a loading thread still walking its file.
    WaitForLoadingThreads();
    SingletonDestroyList::Global()->RunAll();
    platform::DebugOutput("Out app\n");
    file::ClosePack();
    platform::Shutdown();
    return result;
}
