// The SDL backend: its key map (no display needed) and a smoke run on SDL's
// display-less drivers.
#if QH_WITH_SDL

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "WinTest.h"
#include "platform/win/Sdl.h"

namespace {

using namespace wintest;

struct KeyCase {
    std::string name;  // SDL's key name
    int vk;
};

TEST(SdlKeys, MapToVirtualKeys) {
    std::vector<KeyCase> cases = {
        {"Backspace", 8},     {"Tab", 9},          {"Return", 13},       {"Keypad Enter", 13}, {"Left Shift", 16},
        {"Right Shift", 16},  {"Left Ctrl", 17},   {"Right Ctrl", 17},   {"Left Alt", 18},     {"Right Alt", 18},
        {"Pause", 19},        {"CapsLock", 20},    {"Escape", 27},       {"Space", 32},        {"PageUp", 33},
        {"PageDown", 34},     {"End", 35},         {"Home", 36},         {"Left", 37},         {"Up", 38},
        {"Right", 39},        {"Down", 40},        {"Insert", 45},       {"Delete", 46},       {"Keypad *", 106},
        {"Keypad +", 107},    {"Keypad -", 109},   {"Keypad .", 110},    {"Keypad /", 111},    {";", 186},
        {"=", 187},           {",", 188},          {"-", 189},           {".", 190},           {"/", 191},
        {"`", 192},           {"[", 219},          {"\\", 220},          {"]", 221},           {"'", 222},
        {"Numlock", 0},      {"F13", 0},
    };
    for (char c = '0'; c <= '9'; ++c) cases.push_back({std::string(1, c), c});
    for (char c = 'A'; c <= 'Z'; ++c) cases.push_back({std::string(1, c), c});
    for (int i = 0; i <= 9; ++i) cases.push_back({"Keypad " + std::to_string(i), 96 + i});
    for (int i = 1; i <= 12; ++i) cases.push_back({"F" + std::to_string(i), 111 + i});
    for (const KeyCase& c : cases) {
        const SdlKey key = SdlKeyFromName(c.name.c_str());
        EXPECT_NE(key.scancode, 0) << "SDL knows no key named " << c.name;
        EXPECT_EQ(VirtualKeyFromSdl(key.keycode, key.scancode), c.vk) << c.name;
    }
}

TEST(SdlKeys, LettersFollowTheLayoutAndPunctuationItsUsPlace) {
    // A French layout types 'm' where US has ';', and ',' where US has 'M'.
    const SdlKey m = SdlKeyFromName("M"), semicolon = SdlKeyFromName(";"), comma = SdlKeyFromName(",");
    EXPECT_EQ(VirtualKeyFromSdl(m.keycode, semicolon.scancode), 'M');
    EXPECT_EQ(VirtualKeyFromSdl(comma.keycode, m.scancode), 188);
    // A German layout types '#' where US has '\\': by place.
    EXPECT_EQ(VirtualKeyFromSdl('#', SdlKeyFromName("\\").scancode), 220);
    // The French digit row types '&' on the '1' key.
    EXPECT_EQ(VirtualKeyFromSdl('&', SdlKeyFromName("1").scancode), '1');
}

class SdlSmoke : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setenv("SDL_VIDEODRIVER", GetParam(), 1);
        auto backend = CreateSdlBackend();
        ASSERT_NE(backend, nullptr) << "the driver SDL_VIDEODRIVER names is used as asked";
        EXPECT_STREQ(backend->Name(), "sdl");
        SetBackend(std::move(backend));
        headless = nullptr;
    }
    void TearDown() override {
        WindowTest::TearDown();  // releases the SDL backend
        QuitSdl();
        unsetenv("SDL_VIDEODRIVER");
    }
};

TEST_P(SdlSmoke, CreatePlacePumpPresentDestroy) {
    // A title of our own: a test run next to this one must not answer for us.
    const std::string title = "QhSmoke " + std::to_string(std::random_device{}());
    WindowHandle w = Create(43, 0x90000000u, 0, 0, 0, 0, title.c_str(), WS_EX_TOPMOST);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    SetWindowPos(w, HWND_TOPMOST, 0, 0, width, height, SWP_NOCOPYBITS);
    RunToIdle();
    Rect r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);

    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF102030u);
    PresentPixels(w, frame.data(), width, height, width * 4, false);
    RunToIdle();
    EXPECT_EQ(LastPresented().pixels.size(), frame.size());
    // Named pictures: one shown whole, one changed in a few rows, one kept.
    PresentPixels(w, frame.data(), width, height, width * 4, false, {1});
    frame[static_cast<size_t>(12) * width + 3] = 0xFFFFFFFFu;
    PresentPixels(w, frame.data(), width, height, width * 4, false, {2, 1, 12, 13});
    PresentPixels(w, frame.data(), width, height, width * 4, false, {2, 1, 12, 13});
    EXPECT_EQ(LastPresented().pixels, frame);

    // Windowed and back.
    SetWindowLong(w, GWL_STYLE, static_cast<int32_t>(0x96CA0000u));
    SetWindowPos(w, HWND_NOTOPMOST, 10, 10, 806, 625, SWP_FRAMECHANGED);
    RunToIdle();
    PresentPixels(w, frame.data(), 800, 600, width * 4, true);
    SetCursor(nullptr);
    SetCursor(ArrowCursor());
    const Rect clip{0, 0, width, height};
    ClipCursor(&clip);
    ClipCursor(nullptr);
    EXPECT_FALSE(GetBackend()->Modes().empty());
    // Where the pointer was put is where it is, whether or not the driver can warp it.
    ASSERT_TRUE(SetCursorPos(7, 9));
    Point pointer;
    ASSERT_TRUE(GetCursorPos(&pointer));
    EXPECT_EQ(pointer.x, 7);
    EXPECT_EQ(pointer.y, 9);

    // The window listens for other instances: a second start in this process finds it.
    auto other = GetBackend()->FindOtherInstance("TestClass", title.c_str());
    ASSERT_NE(other, nullptr);
    ShowWindow(w, SW_MINIMIZE);
    received.clear();
    EXPECT_TRUE(other->Send("show"));
    RunToIdle();
    ASSERT_FALSE(Of({WM_SIZE}).empty()) << "the show request restores the window";
    EXPECT_EQ(Of({WM_SIZE}).front().wParam, SIZE_RESTORED);

    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(GetBackend()->FindOtherInstance("TestClass", title.c_str()), nullptr);
}

// Alt+Enter as one quick tap of both keys, as a remote tool or a fast hand
// sends it: the Enter arrives as a system key with Alt, whether its modifier
// state still holds Alt or the window system let Alt go before the events
// were read (its release, or no Alt at all, in the Enter's state).
TEST_P(SdlSmoke, AnAltEnterTapArrivesWithAlt) {
    WindowHandle w = Create(43, 0x90000000u, 0, 0, 0, 0, "QhChord", 0);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    RunToIdle();
    struct Key {
        const char* name;
        bool down, alt;
    };
    const Key altDown{"Left Alt", true, true}, altUp{"Left Alt", false, false};
    struct Case {
        const char* name;
        std::vector<Key> events;
    };
    const std::vector<Case> cases = {
        {"Enter with Alt in its state",
         {altDown, {"Return", true, true}, {"Return", false, true}, altUp}},
        {"Enter's state without Alt, Alt still down",
         {altDown, {"Return", true, false}, {"Return", false, false}, altUp}},
        {"Alt let go before the Enter",
         {altDown, altUp, {"Return", true, false}, {"Return", false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        for (const Key& k : c.events) ASSERT_TRUE(PushSdlKeyForTests(k.name, k.down, k.alt)) << k.name;
        RunToIdle();
        bool chord = false;
        for (const Received& r : Of({WM_SYSKEYDOWN}))
            if (r.wParam == 13 && (r.lParam & kAltDownBit)) chord = true;
        EXPECT_TRUE(chord);
    }
    // Enter alone, a frame later, is a plain key.
    received.clear();
    ASSERT_TRUE(PushSdlKeyForTests("Return", true, false));
    RunToIdle();
    EXPECT_TRUE(Of({WM_SYSKEYDOWN}).empty());
    EXPECT_EQ(Of({WM_KEYDOWN}).size(), 1u);
    EXPECT_TRUE(DestroyWindow(w));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlSmoke, ::testing::Values("dummy", "offscreen"));

}  // namespace

#endif  // QH_WITH_SDL
