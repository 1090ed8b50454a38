#include "game/GameMain.h"

#include "core/Loading.h"
#include "core/Log.h"
#include "core/Pack.h"
#include "core/Singleton.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "platform/sys/Diag.h"
#include "platform/win/Window.h"

namespace {
void CreateRenderer() { Gfx::Instance(); }
}  // namespace

int RunGame(bool generationMode, const std::function<void()>& beforeFrame, const std::function<void()>& afterLoop) {
    qhApplication::SetGenerationMode(generationMode);
    qhApplication* app = qhApplication::Instance();
    if (!file::OpenExePack()) file::OpenPack("qh.dat");
    int result = 0;
    if (app->Create("Quillhart", "Quillhart", &CreateRenderer, nullptr)) {
        LogPrintf("Version:%i.%i", 1, 0);
        qhGameManager::Instance()->LoadCursors();
        app->SetIdleHook(beforeFrame);
        app->Run();
        if (afterLoop) afterLoop();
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
    return result;
}
