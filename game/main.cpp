// The program's entry point.
#include <string>

#include "game/GameMain.h"
#include "platform/Platform.h"
#include "platform/sys/Fs.h"

int main(int argc, char** argv) {
    // Test hooks and the display come before anything else: a malformed hook
    // or no display stops here.
    if (!platform::Init()) return platform::InitFailureCode();

    const std::string module = platform::ModulePath();
    const size_t sep = platform::LastSeparator(module);
    if (sep != std::string::npos) platform::SetWorkingDir(module.substr(0, sep));
    const int result = RunGame(platform::CommandLineTail(argc, argv) == "-GenFileMap");
    platform::Shutdown();
    return result;
}
