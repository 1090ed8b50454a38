#include "game/GameMain.h"

#include <vector>

#include "core/Loading.h"
#include "core/Log.h"
#include "core/Pack.h"
#include "core/Singleton.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "platform/win/Window.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {
void CreateRenderer() { Gfx::Instance(); }

// The panels die before the singletons do: a level's destructor and its
// OnPaneDestroy then find the profile and the application alive, and no
// singleton is made again during the teardown.
void ReleasePanels() {
    if (!PanelManager::Exists()) return;
    std::vector<ref<PaneObject>> panels = PanelManager::Instance()->FindPanelRefs("*");
    for (ref<PaneObject>& pane : panels)
        if (PaneObject* p = pane.Get()) p->Release();
}
}  // namespace

bool StartGame(const std::string& runFolder, bool generationMode) {
    if (!runFolder.empty()) platform::SetWorkingDir(runFolder);
    qhApplication::SetGenerationMode(generationMode);
    qhApplication* app = qhApplication::Instance();
    if (!file::OpenExePack()) file::OpenPack("qh.dat");
    if (!app->Create("Quillhart", "Quillhart", &CreateRenderer, nullptr)) {
        platform::win::MessageBox(nullptr, app->GetErrorText(), "Error", platform::win::MB_OK);
        return false;
    }
    LogPrintf("Version:%i.%i", 1, 0);
    qhGameManager::Instance()->LoadCursors();
    return true;
}

int EndGame(bool started, size_t keepSingletons) {
    int result = started ? 0 : -1;
    // The generation mode ends the program with its own code.
    if (started && qhApplication::GetGenerationExitCode() != -1) result = qhApplication::GetGenerationExitCode();
    ReleasePanels();
    // Nothing is torn down under a loading thread still walking its file.
    WaitForLoadingThreads();
    SingletonDestroyList::Global()->RunBackTo(keepSingletons);
    platform::DebugOutput("Out app\n");
    file::ClosePack();
    return result;
}

int RunGame(bool generationMode, const std::function<void()>& beforeFrame, const std::function<void()>& afterLoop) {
    const bool started = StartGame(std::string(), generationMode);
    if (started) {
        qhApplication* app = qhApplication::Instance();
        app->SetIdleHook(beforeFrame);
        app->Run();
        app->SetIdleHook({});
        if (afterLoop) afterLoop();
    }
    return EndGame(started);
}
