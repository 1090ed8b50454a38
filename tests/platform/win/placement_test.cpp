/*
 * Checks where windows are placed and which pixels are handed to the screen, on a headless desktop
 * of 1024x768 unless a test changes it. Placement tests go through the Win32-style calls and
 * compare the outer rectangle, the client area and the styles with what the backend recorded.
 * Presenting tests count the backend's presents and compare them with LastPresented, the frame the
 * layer itself keeps; the two can differ, because a picture already on the window is not presented
 * again. `headless` points into the installed backend, so a test that installs a new one has to
 * fetch the pointer again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WinTest.h"

namespace {

using namespace wintest;
using ::testing::ElementsAre;

// The bits in the order named: 0x80000000, 0x10000000, 0x06000000 for the two clip styles,
// 0x00C00000, 0x00080000 and 0x00020000.
constexpr uint32_t kWindowedStyle = 0x96CA0000u;  // popup, visible, clip, caption, system menu, minimise box
constexpr uint32_t kFullStyle = 0x90000000u;      // popup, visible

using Placement = WindowTest;

// Right and bottom are one past the last pixel, so the width is right - left. A failure is
// reported at a line in here, not at the caller's.
void ExpectRect(const Rect& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(Placement, MetricsAreTheFixedFrameAndTheBackendsDesktop) {
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    // The screen size is asked of the backend at each call, so a new desktop shows at once in the
    // metrics and in the desktop window's rectangle.
    headless->SetDesktop(1920, 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    Rect desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    ExpectRect(desktop, 0, 0, 1920, 1080);
}

TEST_F(Placement, ACaptionedWindowKeepsItsClientAreaThroughOuterRectangles) {
    // Centred as the application computes it: outer 806x625 on 1024x768.
    const int outerW = 800 + 2 * 3, outerH = 600 + 2 * 3 + 19;
    // x = (1024 - 806) / 2 = 109; y = (768 - 625) / 2 = 143 / 2, which integer division makes 71.
    const int x = (1024 - outerW) / 2, y = (768 - outerH) / 2;
    WindowHandle w = Create(43, kWindowedStyle, x, y, outerW, outerH);
    ASSERT_NE(w, nullptr);
    Rect r;
    ASSERT_TRUE(GetWindowRect(w, &r));
    ExpectRect(r, 109, 71, 109 + 806, 71 + 625);
    ASSERT_TRUE(GetClientRect(w, &r));
    ExpectRect(r, 0, 0, 800, 600);
    Point origin{0, 0};
    ClientToScreen(w, &origin);
    // The client starts inside the frame: 109 + 3 = 112 across, and 71 + 3 + 19 = 93 down, past
    // frame and caption.
    EXPECT_EQ(origin.x, 112);
    EXPECT_EQ(origin.y, 93);

    // Drops the records of creation, so that a WM_SIZE found below can come only from
    // SetWindowPos.
    received.clear();
    // The same outer rectangle with the same style must give the same client; taking the frame off
    // twice would shrink it and send a WM_SIZE.
    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, x, y, outerW, outerH, SWP_FRAMECHANGED));
    ASSERT_TRUE(GetClientRect(w, &r));
    ExpectRect(r, 0, 0, 800, 600);
    EXPECT_TRUE(Of({WM_SIZE}).empty()) << "the client did not change";
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(w, GWL_STYLE)), kWindowedStyle);
}

TEST_F(Placement, FullScreenAndBackFollowTheStyleAndTopmostOrder) {
    // Created full screen with no size; placed afterwards.
    WindowHandle w = Create(43, kFullStyle, 0, 0, 0, 0, "Test", WS_EX_TOPMOST);
    ASSERT_NE(w, nullptr);
    Rect r;
    GetClientRect(w, &r);
    ExpectRect(r, 0, 0, 0, 0);
    // From here on exactly one WM_SIZE is expected, for the growth from 0x0 to 1024x768.
    received.clear();
    ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 1024, 768, SWP_NOCOPYBITS));
    GetWindowRect(w, &r);
    ExpectRect(r, 0, 0, 1024, 768);
    ASSERT_EQ(Of({WM_SIZE}).size(), 1u);
    EXPECT_EQ(Of({WM_SIZE})[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(Of({WM_SIZE})[0].lParam, (768 << 16) | 1024);
    // This pointer is read again after the next SetWindowPos and must then show the new state, so
    // it refers to the backend's current record and not to a snapshot.
    const WindowPlacement* native = headless->NativePlacement(w);
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->Topmost());
    EXPECT_FALSE(native->Captioned());

    // To windowed: the style first (it takes effect with the next placement), then the outer rectangle.
    SetWindowLong(w, GWL_STYLE, static_cast<int32_t>(kWindowedStyle));
    // Reads the extended style and clears one bit, which leaves the others as they were.
    SetWindowLong(w, GWL_EXSTYLE, GetWindowLong(w, GWL_EXSTYLE) & ~static_cast<int32_t>(WS_EX_TOPMOST));
    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, 109, 71, 806, 625, SWP_FRAMECHANGED));
    GetClientRect(w, &r);
    ExpectRect(r, 0, 0, 800, 600);
    EXPECT_FALSE(native->Topmost());
    EXPECT_TRUE(native->Captioned());
    // The backend is given the client area, not the outer rectangle: 109 + 3 = 112 and 71 + 22 =
    // 93, then 800x600 from there.
    ExpectRect(native->client, 112, 93, 912, 693);

    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored, so only the topmost order
    // changes.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_NE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the topmost order sets the style bit";
}

TEST_F(Placement, HeadlessRecordsCursorClipPlacementFocusAndShowCalls) {
    WindowHandle w = Create(43, WS_POPUP, 0, 0, 1024, 768, "Quillhart");
    // Drops the calls made while creating the window, as the list below must match from its first
    // entry to its last.
    headless->ClearCalls();
    ShowWindow(w, SW_SHOWNORMAL);
    // A null cursor hides the pointer and the arrow brings it back, which is why CursorShown() is
    // true at the end.
    SetCursor(nullptr);
    SetCursor(ArrowCursor());
    const Rect clip{0, 0, 1024, 768};
    ClipCursor(&clip);
    ClipCursor(nullptr);
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 1024, 768, SWP_NOCOPYBITS);
    SetFocus(w);
    // Calls are recorded as text in the order made, windows by their title; the show command
    // appears as a number and the SetWindowPos flags in hex.
    EXPECT_THAT(headless->CallTexts(),
                ElementsAre("ShowWindow(Quillhart, 1)", "SetCursor(null)", "SetCursor(arrow)",
                            "ClipCursor(0, 0, 1024, 768)", "ClipCursor(null)",
                            "SetWindowPos(Quillhart, HWND_TOPMOST, 0, 0, 1024, 768, 0x100)", "SetFocus(Quillhart)"));
    EXPECT_TRUE(headless->CursorShown());
}

TEST_F(Placement, ThePointerStaysInsideTheClip) {
    const Rect clip{100, 100, 200, 150};
    ClipCursor(&clip);
    SetCursorPos(500, 20);
    Point p;
    GetCursorPos(&p);
    // The clip's right edge is exclusive, so 500 is pulled back to 199; y = 20 lies above the clip
    // and is raised to its top, 100.
    EXPECT_EQ(p.x, 199);
    EXPECT_EQ(p.y, 100);
    // A null clip frees the pointer, and the same position is now taken as given.
    ClipCursor(nullptr);
    SetCursorPos(500, 20);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 500);
    EXPECT_FALSE(headless->Clipped());
}

TEST_F(Placement, FindWindowFindsOurWindowThenAnotherInstanceWhoseProxyAsksItToShow) {
    WindowHandle w = Create(43, WS_POPUP, 0, 0, 10, 10, "Quillhart");
    EXPECT_EQ(FindWindow("TestClass", "Quillhart"), w);
    // Class and title must both match: our window has this title but another class.
    EXPECT_EQ(FindWindow("Quillhart", "Quillhart"), nullptr);

    headless->AddOtherInstance("Quillhart", "Quillhart");
    // The handle stands for a window of another instance. Showing it counts as a request to that
    // instance, while destroying it or asking for its rectangle fails.
    WindowHandle other = FindWindow("Quillhart", "Quillhart");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(IsWindow(other));
    EXPECT_EQ(headless->ShowRequests("Quillhart", "Quillhart"), 0);
    EXPECT_TRUE(ShowWindow(other, SW_SHOWNORMAL));
    EXPECT_EQ(headless->ShowRequests("Quillhart", "Quillhart"), 1);
    EXPECT_FALSE(DestroyWindow(other)) << "not ours to destroy";
    Rect r;
    EXPECT_FALSE(GetWindowRect(other, &r));
}

TEST_F(Placement, MessageBoxWritesCaptionAndTextToStderr) {
    ::testing::internal::CaptureStderr();
    // The text is passed before the caption, but the output puts the caption first.
    EXPECT_EQ(MessageBox(nullptr, "Quillhart is started", "Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Quillhart is started\n");
    EXPECT_THAT(headless->CallTexts("MessageBox"), ElementsAre("MessageBox(Error, Quillhart is started)"));
}

TEST_F(Placement, PresentKeepsTheLastFrameRowByRow) {
    WindowHandle w = Create();
    // Before the first present the kept frame is empty.
    EXPECT_EQ(LastPresented().width, 0);
    // Two rows of two pixels, each row padded to three.
    const uint32_t pixels[] = {0xFF000001, 0xFF000002, 0xDEADBEEF, 0xFF000003, 0xFF000004, 0xDEADBEEF};
    // The pitch is in bytes: 12 is three pixels of 4 bytes, of which two belong to the picture.
    // The padding value must not turn up in the kept image.
    PresentPixels(w, pixels, 2, 2, 12, true);
    Image image = LastPresented();
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_THAT(image.pixels, ElementsAre(0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u));
    EXPECT_EQ(headless->PresentCount(), 1);
    EXPECT_TRUE(headless->LastVsync());

    // Two pixels need 8 bytes a row and the pitch gives 4. Neither this call nor the one without a
    // window may change the count or the kept frame.
    PresentPixels(w, pixels, 2, 2, 4, false);  // pitch shorter than a row: refused
    PresentPixels(nullptr, pixels, 1, 1, 4, false);
    EXPECT_EQ(headless->PresentCount(), 1);
    EXPECT_EQ(LastPresented().pixels.size(), 4u);
}

// A picture the window shows already is not presented again until something
// may have spoiled it; the layer's last frame follows every picture.
TEST_F(Placement, APictureTheWindowShowsIsPresentedAgainOnlyAfterSomethingSpoilsIt) {
    // `spoil` runs between two presents of the same picture, and `presents` says whether the
    // second must reach the backend again.
    struct Case {
        const char* name;
        std::function<void(WindowHandle)> spoil;
        bool presents;  // the same picture is presented again after it
    } cases[] = {
        {"nothing", [](WindowHandle) {}, false},
        {"a frame's messages", [this](WindowHandle) { RunToIdle(); }, false},
        {"an expose", [](WindowHandle w) { input::Expose(w); }, true},
        {"a resize", [](WindowHandle w) { input::ClientResized(w, 320, 200); }, true},
        {"a switch to full screen at the same size",
         [](WindowHandle w) {
             // The window is 640x480 already, so here the change of style and topmost order alone
             // has to spoil the picture.
             SetWindowLong(w, GWL_STYLE, static_cast<int32_t>(kFullStyle));
             SetWindowPos(w, HWND_TOPMOST, 0, 0, 640, 480, SWP_NOCOPYBITS);
         },
         true},
        {"a move", [](WindowHandle w) { SetWindowPos(w, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE); }, true},
        {"minimised and restored",
         [](WindowHandle w) {
             input::SetSizeState(w, SizeState::Minimized);
             input::SetSizeState(w, SizeState::Restored);
         },
         true},
        {"hidden and shown",
         [](WindowHandle w) {
             ShowWindow(w, SW_HIDE);
             ShowWindow(w, SW_SHOW);
         },
         true},
        {"InvalidateRect", [](WindowHandle w) { InvalidateRect(w, nullptr, false); }, true},
    };
    const uint32_t a[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const uint32_t b[] = {0xFF0000B1, 0xFF0000B2, 0xFF0000B3, 0xFF0000B4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new layer and backend, so counts begin at 0 and nothing spoiled
        // by the case before carries over. The old backend is gone after SetBackend, hence the new
        // `headless`.
        ResetForTests();
        SetBackend(std::make_unique<HeadlessBackend>());
        headless = Headless();
        WindowHandle w = Create();
        // A second window, to show that the picture on screen is remembered per window.
        WindowHandle other = Create();
        PresentPixels(w, a, 2, 2, 8, true, {7});
        PresentPixels(w, a, 2, 2, 8, true, {7});
        EXPECT_EQ(headless->PresentCount(), 1) << "the window keeps picture 7";
        c.spoil(w);
        PresentPixels(w, a, 2, 2, 8, true, {7});
        EXPECT_EQ(headless->PresentCount(), c.presents ? 2 : 1);
        // The count so far depends on the case, 1 or 2, so the later checks add to it. In a case
        // that presents again, before = 2: the other window makes 3, picture 8 makes 4, picture 7
        // makes 5 and the two without an id make 7.
        const int before = headless->PresentCount();
        PresentPixels(other, a, 2, 2, 8, true, {7});
        EXPECT_EQ(headless->PresentCount(), before + 1) << "another window does not show it yet";
        PresentPixels(w, b, 2, 2, 8, true, {8});
        EXPECT_EQ(headless->PresentCount(), before + 2) << "a new picture";
        EXPECT_THAT(LastPresented().pixels, ElementsAre(0xFF0000B1u, 0xFF0000B2u, 0xFF0000B3u, 0xFF0000B4u));
        // Only the picture on the window counts, not those shown earlier: 8 has replaced 7, so 7
        // must be presented again.
        PresentPixels(w, a, 2, 2, 8, true, {7});
        EXPECT_EQ(headless->PresentCount(), before + 3) << "picture 7 again, after 8";
        EXPECT_THAT(LastPresented().pixels, ElementsAre(0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u));
        PresentPixels(w, b, 2, 2, 8, true, {0});
        PresentPixels(w, b, 2, 2, 8, true, {0});
        EXPECT_EQ(headless->PresentCount(), before + 5) << "pixels without an id are always shown";
        EXPECT_THAT(LastPresented().pixels, ElementsAre(0xFF0000B1u, 0xFF0000B2u, 0xFF0000B3u, 0xFF0000B4u));
    }
}

// A picture that differs from the one the window shows in a few rows has
// only those rows shown and kept; from any other picture, or once something
// spoiled the window, all rows are.
TEST_F(Placement, APictureChangedInAFewRowsHasOnlyThoseShown) {
    WindowHandle w = Create();
    // Four rows of one pixel: the picture's number in the high bits, the row in the low ones.
    auto pixels = [](uint32_t picture) {
        // Picture 2, row 1 gives 0x201, so a kept pixel tells which picture its row came from.
        return std::vector<uint32_t>{picture << 8 | 0, picture << 8 | 1, picture << 8 | 2, picture << 8 | 3};
    };
    struct Step {
        const char* name;
        std::function<void()> spoil;
        // In order: the picture's id, the id of the picture it was changed from, the first changed
        // row and the row after the last.
        Picture picture;
        // The rows handed to the backend, as first and one past last: {1, 3} is rows 1 and 2.
        std::pair<int, int> shownRows;
        std::vector<uint32_t> kept;  // what LastPresented holds after it
    };
    // The steps build on each other and must stay in this order: each starts from the window and
    // the kept frame that the one before left. Picture 3 names 1 as its base while the window
    // shows 2, so all its rows go out. Rows -5 to 99 are cut to 0 to 4. After the expose all four
    // rows are shown, but the kept frame takes only row 3 from picture 6, the others still being
    // those of picture 4.
    const Step steps[] = {
        {"the first", [] {}, {1, 0, 0, 0}, {0, 4}, {0x100, 0x101, 0x102, 0x103}},
        // The picture says only rows 1 and 2 changed: rows 0 and 3 stay those of picture 1.
        {"rows 1 and 2 of picture 1", [] {}, {2, 1, 1, 3}, {1, 3}, {0x100, 0x201, 0x202, 0x103}},
        {"changed since a picture not shown", [] {}, {3, 1, 0, 1}, {0, 4}, {0x300, 0x301, 0x302, 0x303}},
        {"rows out of the frame", [] {}, {4, 3, -5, 99}, {0, 4}, {0x400, 0x401, 0x402, 0x403}},
        {"no rows", [] {}, {5, 4, 2, 2}, {2, 2}, {0x400, 0x401, 0x402, 0x403}},
        {"after an expose", [w] { input::Expose(w); }, {6, 5, 3, 4}, {0, 4}, {0x400, 0x401, 0x402, 0x603}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.spoil();
        const std::vector<uint32_t> frame = pixels(static_cast<uint32_t>(step.picture.id));
        const int before = headless->PresentCount();
        PresentPixels(w, frame.data(), 1, 4, 4, true, step.picture);
        // Even a picture with no changed rows counts as a present, with the empty range {2, 2}.
        EXPECT_EQ(headless->PresentCount(), before + 1);
        EXPECT_EQ(headless->LastChangedRows(), step.shownRows);
        EXPECT_EQ(LastPresented().pixels, step.kept);
    }
}

TEST_F(Placement, HeadlessModesIncludeTheDesktop) {
    headless->SetDesktop(1280, 720);
    const std::vector<DisplayMode> modes = headless->Modes();
    // An ASSERT, as modes[3] is read below. The desktop's own size is the last of the four.
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[0].width, 640);
    EXPECT_EQ(modes[3].width, 1280);
    EXPECT_EQ(modes[3].height, 720);
    EXPECT_EQ(headless->DesktopMode().format, DisplayFormat::X8R8G8B8);
}

}  // namespace
