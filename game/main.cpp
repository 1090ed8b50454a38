// The program's entry point.
#include <algorithm>
#include <string>

#include "game/GameMain.h"
#include "game/qhApplication.h"
#include "gfx/Gfx.h"
#include "platform/Platform.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Thread.h"

int main(int argc, char** argv) {
    // Test hooks and the display come before anything else: a malformed hook
    // or no display stops here.
    if (!platform::Init()) return platform::InitFailureCode();

    // A loading step's textures are decoded on up to three more of the cores the process may use.
    Gfx::SetLoadingHelpers(std::min(3, platform::UsableCores() - 1));

    const std::string module = platform::ModulePath();
    const size_t sep = platform::LastSeparator(module);
    const std::string folder = sep != std::string::npos ? module.substr(0, sep) : std::string();
    const bool started = StartGame(folder, platform::CommandLineTail(argc, argv) == "-GenFileMap");
    if (started) qhApplication::Instance()->Run();
    const int result = EndGame(started);
    platform::Shutdown();
    return result;
}
