// The pieces of an in-process frame loop that the walk driver and the tests'
// game runs (tests/common/GameRun.h) share: the window messages handled as
// the application's loop handles them, and the wait for a running
// score-server chain that keeps every run on the same frames. Header only:
// the tests that include it link no more than the engine.
#pragma once

#include <chrono>
#include <thread>

#include "app/Application.h"
#include "platform/win/Window.h"
#include "player/OnlineScores.h"

namespace walk {

// Dispatches the queued window messages; characters are made from key
// presses only while an edit box wants them. False when WM_QUIT was taken;
// with stopAtQuit, as the application's loop does, the messages after it
// stay queued.
inline bool PumpMessages(bool stopAtQuit) {
    namespace win = platform::win;
    win::Message m;
    bool quit = false;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        if (m.message == win::WM_QUIT) {
            quit = true;
            if (stopAtQuit) return false;
        }
        if (Application* app = Application::Get(); app && !app->GetEditBoxes().empty()) win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    return !quit;
}

// The chain's worker ends on its own (a reply, an error or a timeout); never
// waited for inside a frame, which must not wait on the network. At most
// 10 s of real time.
inline void WaitForOnlineChain() {
    if (!OnlineScores::Exists()) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OnlineScores::Instance()->IsBusy() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace walk
