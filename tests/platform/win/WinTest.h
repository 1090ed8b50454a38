// A headless window layer for one test, and a window procedure that records
// what it receives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace wintest {

using namespace platform::win;

struct Received {
    WindowHandle window;
    uint32_t message;
    WParam wParam;
    LParam lParam;
    uint64_t frame;  // FrameCount() when it arrived
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForTests();
        auto backend = std::make_unique<HeadlessBackend>();
        headless = backend.get();
        SetBackend(std::move(backend));
        received.clear();
        handler = nullptr;
    }
    void TearDown() override {
        handler = nullptr;
        ResetForTests();
        SetBackend(nullptr);
    }

    // The test's window procedure: records, then lets `handler` answer, else
    // paints (validating) and leaves the rest to DefWindowProc.
    static LResult Proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        received.push_back(Received{window, message, wParam, lParam, FrameCount()});
        if (handler) {
            LResult result = 0;
            if (handler(window, message, wParam, lParam, &result)) return result;
        }
        if (message == WM_PAINT) {
            PaintStruct ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    WindowHandle Create(uint32_t classStyle = CS_DBLCLKS, uint32_t style = WS_POPUP | WS_VISIBLE, int x = 0,
                        int y = 0, int width = 640, int height = 480, const char* title = "Test",
                        uint32_t exStyle = 0) {
        WindowClass cls;
        cls.style = classStyle;
        cls.proc = &Proc;
        cls.name = "TestClass";
        RegisterClass(cls);  // false when already registered by an earlier window of the test
        return CreateWindowEx(exStyle, "TestClass", title, style, x, y, width, height, nullptr);
    }

    // One turn of the application loop: takes every waiting message (translated
    // when asked) and dispatches it; returns them. Stops at the empty queue,
    // which counts one frame, or at WM_QUIT.
    std::vector<Message> RunToIdle(bool translate = false) {
        std::vector<Message> taken;
        Message msg;
        for (int guard = 0; guard < 10000; ++guard) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return taken;
            taken.push_back(msg);
            if (msg.message == WM_QUIT) return taken;
            if (translate) TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ADD_FAILURE() << "the queue never became empty";
        return taken;
    }

    // RunToIdle for several frames: every message taken, in order.
    std::vector<Message> RunFrames(int frames, bool translate = false) {
        std::vector<Message> taken;
        for (int i = 0; i < frames; ++i) {
            const std::vector<Message> frame = RunToIdle(translate);
            taken.insert(taken.end(), frame.begin(), frame.end());
        }
        return taken;
    }

    // Messages the procedure received, of the given kinds (all when empty).
    static std::vector<Received> Of(std::initializer_list<uint32_t> kinds) {
        std::vector<Received> out;
        for (const Received& r : received)
            if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), r.message) != kinds.end()) out.push_back(r);
        return out;
    }

    static std::vector<uint32_t> Ids(const std::vector<Message>& messages) {
        std::vector<uint32_t> ids;
        for (const Message& m : messages) ids.push_back(m.message);
        return ids;
    }

    HeadlessBackend* headless = nullptr;
    static inline std::vector<Received> received;
    static inline std::function<bool(WindowHandle, uint32_t, WParam, LParam, LResult*)> handler;
};

}  // namespace wintest
