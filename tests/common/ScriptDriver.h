// The in-process driver of the scripted user-interface runs: an application
// on the headless window backend whose input comes from a QH_INPUT_SCRIPT
// file, one fixed step of the fake clock per script frame (the script's
// events go through the backend, the window messages are pumped, then the
// application's frame runs). The trace of each frame is compared with the
// expected trace beside the script; on a mismatch the actual trace goes to
// <build>/test-artifacts/<area>/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/StandIn.h"
#include "platform/testing/Image.h"
#include "platform/win/Headless.h"
#include "platform/win/InputScript.h"
#include "platform/win/Window.h"
#include "tests/common/UiTrace.h"

namespace testutil {

// The application of a scripted run: a small window and no closing work.
class ScriptApp : public Application {
public:
    ScriptApp(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        windowed_ = true;
    }
    void OnClose() override {}
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// <build>/test-artifacts/<area>.
inline std::string ArtifactDir(const std::string& area) {
    return std::string(QH_BINARY_DIR) + "/test-artifacts/" + area;
}

class ScriptDriver {
public:
    // The driver feeds input through this backend (installed by the caller).
    explicit ScriptDriver(platform::win::HeadlessBackend* input) : input_(input) {}

    // Reads the script; false (with a test failure) when it does not parse.
    bool Load(const std::string& path) {
        std::string message;
        if (!platform::win::LoadInputScript(path, &events_, &message)) {
            ADD_FAILURE() << message;
            return false;
        }
        next_ = 0;
        return true;
    }

    // The script's events of one frame, through the backend's input calls.
    void Feed(uint64_t frame) {
        namespace win = platform::win;
        for (; next_ < events_.size() && events_[next_].frame == frame; ++next_) {
            const win::ScriptEvent& e = events_[next_];
            switch (e.kind) {
                case win::ScriptEvent::Kind::Move:
                    input_->MoveMouse(e.x, e.y);
                    break;
                case win::ScriptEvent::Kind::Down:
                    input_->Press(static_cast<win::MouseButton>(e.button));
                    break;
                case win::ScriptEvent::Kind::Up:
                    input_->Release(static_cast<win::MouseButton>(e.button));
                    break;
                case win::ScriptEvent::Kind::KeyDown:
                    input_->KeyDown(static_cast<uint8_t>(e.vk), e.text);
                    break;
                case win::ScriptEvent::Kind::KeyUp:
                    input_->KeyUp(static_cast<uint8_t>(e.vk));
                    break;
                default:
                    ADD_FAILURE() << "the run uses no event of line " << e.line;
            }
        }
    }

    // The window messages, as the application's loop handles them: characters
    // are made from key presses only while an edit box wants them.
    static void Pump() {
        namespace win = platform::win;
        win::Message m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            if (Application* app = Application::Get(); app && !app->GetEditBoxes().empty()) win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
    }

    bool AllFed() const { return next_ == events_.size(); }

    // The trace of the call record since the last call, each line after the frame number.
    static std::string TakeTrace(int frame) {
        std::string out;
        for (const std::string& line : uitest::TraceOf(StandInCalls()))
            out += std::to_string(frame) + " " + line + "\n";
        StandInCalls().clear();
        return out;
    }

private:
    platform::win::HeadlessBackend* input_;
    std::vector<platform::win::ScriptEvent> events_;
    size_t next_ = 0;
};

// Compares a run's trace with the expected file; on a mismatch the actual
// trace is written as <artifacts>/<name>.actual.
inline void ExpectTrace(const std::string& actual, const std::string& expectedPath, const std::string& area,
                        const std::string& name) {
    const std::string expected = ReadText(expectedPath);
    EXPECT_EQ(actual, expected) << expectedPath;
    if (actual != expected) {
        std::filesystem::create_directories(ArtifactDir(area));
        const std::string path = ArtifactDir(area) + "/" + name + ".actual";
        std::ofstream(path, std::ios::binary) << actual;
        ADD_FAILURE() << "actual trace: " << path;
    }
}

}  // namespace testutil
