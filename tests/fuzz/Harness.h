// What every fuzz target shares (tests/fuzz/<target>.cpp). A target defines
// LLVMFuzzerTestOneInput; clang's libFuzzer drives it (fuzz_<target>), and
// the replay main (Replay.cpp) feeds it each seed and regression case once
// (fuzz_replay_<target>, in every build). Usable without GoogleTest, like
// the script driver.
//
// Once per process (Setup): a private mkdtemp folder as HOME and working
// folder, standard input from /dev/null, the headless window backend, the log
// in a file of that folder. Per input (an Input object on the stack): fresh
// singletons, optionally a 320 x 240 headless device renderer, and at the end
// the loading threads waited for, every singleton made meanwhile destroyed,
// the loading state, the call record and the log emptied: nothing survives
// an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/Loading.h"
#include "core/Log.h"
#include "core/StandIn.h"
#include "platform/sys/Fs.h"
#include "platform/testing/PrivateFolder.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/common/SingletonScope.h"

namespace fuzz {

// A reader accepted the input (mounted, walked, decoded, parsed): a replay
// fails when no seed is accepted, so a harness that refuses everything shows.
inline bool& AcceptedFlag() {
    static bool accepted = false;
    return accepted;
}
inline void Accept() { AcceptedFlag() = true; }

// The private folder; made on the first call.
inline const std::string& Folder() {
    static const std::string& folder = [] () -> const std::string& {
        const std::string& made = platform::testing::EnterPrivateFolder("qh_fuzz");
        if (made.empty()) {
            std::fprintf(stderr, "fuzz: cannot make a private folder\n");
            std::abort();
        }
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(made + "/fuzz_log.txt");
        return made;
    }();
    return folder;
}

// The input's bytes as a file of the private folder (folders made as needed).
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    platform::WriteWholeFile(path, data, size);
    return path;
}
inline std::string WriteInput(const std::string& name, std::string_view bytes) {
    return WriteInput(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Removes everything in the private folder but the folder itself.
inline void ClearFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// One input's life (the renderer, when a target wants one, comes from
// HarnessGfx.h inside it).
class Input {
public:
    Input() {
        Folder();
        StandInCalls().clear();
    }
    ~Input() {
        WaitForLoadingThreads();
        singletons_.Reset();
        ResetLoadingState();
        StandInCalls().clear();
        ClearFolder();
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

private:
    testutil::SingletonScope singletons_;
};

// Declared after an application the input makes: its loading threads lock
// through the application's data loader, so they are waited for before the
// application goes, on every way out of the input.
class WaitForLoadingAtEnd {
public:
    WaitForLoadingAtEnd() = default;
    ~WaitForLoadingAtEnd() { WaitForLoadingThreads(); }
    WaitForLoadingAtEnd(const WaitForLoadingAtEnd&) = delete;
    WaitForLoadingAtEnd& operator=(const WaitForLoadingAtEnd&) = delete;
};

// A mode byte taken from the input's end (0 for an empty input); the rest is
// the reader's bytes.
inline uint8_t TakeLastByte(const uint8_t* data, size_t& size) {
    if (size == 0) return 0;
    --size;
    return data[size];
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
