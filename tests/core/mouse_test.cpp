/*
 * Feeds Win32 mouse messages straight into a WinMouse and checks what it answers within a frame
 * and after it. Messages change the state at once, while EndFrame closes the frame: it drops
 * clicks and edges, keeps a held button, and turns a double click into a hold. Queries about a
 * frame must therefore come before its EndFrame. The later tests cover the mapping between window
 * and screen coordinates and the limits of both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Mouse.h"

using namespace platform::win;

namespace {

class MouseTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no button or transform carries over.
    WinMouse mouse;
    // The flags argument is always 0, so button state can come only from the message itself.
    void Send(uint32_t message, int x = 0, int y = 0) { mouse.HandleMessage(nullptr, message, 0, MakeMouseLParam(x, y)); }
};

}  // namespace

TEST_F(MouseTest, PressAndReleaseBetweenTwoFramesClick) {
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    // The click is remembered although the button is already up again; polling the held state
    // alone would miss so short a press.
    EXPECT_TRUE(mouse.IsClicked(0));
    EXPECT_FALSE(mouse.IsButtonDown(0));
    EXPECT_FALSE(mouse.IsButtonPressed(0));
    mouse.EndFrame();
    EXPECT_FALSE(mouse.IsClicked(0));
}

TEST_F(MouseTest, EdgesOfAHeldButton) {
    Send(WM_RBUTTONDOWN);
    // The pressed edge lasts until EndFrame, while the held state survives it.
    EXPECT_TRUE(mouse.IsButtonPressed(1));
    mouse.EndFrame();
    EXPECT_FALSE(mouse.IsButtonPressed(1));
    EXPECT_TRUE(mouse.IsButtonDown(1));
    mouse.EndFrame();
    Send(WM_RBUTTONUP);
    EXPECT_TRUE(mouse.IsButtonReleased(1));
    // A click is reported in the frame of the release, even though the press came two frames
    // earlier.
    EXPECT_TRUE(mouse.IsClicked(1));
    EXPECT_TRUE(mouse.IsButtonUp(1));
    mouse.EndFrame();
    EXPECT_FALSE(mouse.IsButtonReleased(1));
}

TEST_F(MouseTest, ReleaseWithoutARecordedPressDoesNotClick) {
    Send(WM_MBUTTONUP);
    EXPECT_FALSE(mouse.IsClicked(2));
}

TEST_F(MouseTest, DoubleClickIsHeldFromTheNextFrameWithoutAPressedEdge) {
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    mouse.EndFrame();
    // Windows sends this message in place of the second button-down, so it has to start the hold
    // as well. The hold appears only after EndFrame.
    Send(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(mouse.IsDoubleClicked(0));
    EXPECT_FALSE(mouse.IsButtonDown(0));
    mouse.EndFrame();
    EXPECT_TRUE(mouse.IsButtonDown(0));
    EXPECT_FALSE(mouse.IsButtonPressed(0));
    Send(WM_LBUTTONUP);  // released in the next frame: a click on release
    EXPECT_TRUE(mouse.IsClicked(0));
    mouse.EndFrame();
    EXPECT_FALSE(mouse.IsButtonDown(0));
}

TEST_F(MouseTest, DownUpDoubleUpInOneFrameLeavesTheButtonReleased) {
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    // The hold that the double click would start at EndFrame must be cancelled by the release that
    // follows in the same frame.
    Send(WM_LBUTTONDBLCLK);
    Send(WM_LBUTTONUP);
    EXPECT_TRUE(mouse.IsClicked(0));
    EXPECT_TRUE(mouse.IsDoubleClicked(0));
    mouse.EndFrame();
    EXPECT_FALSE(mouse.IsButtonDown(0));  // not stuck held
    EXPECT_FALSE(mouse.IsButtonReleased(0));
}

TEST_F(MouseTest, InvalidButtonsAnswerFalse) {
    Send(WM_LBUTTONDOWN);
    // Even IsButtonUp answers false for these, so "not up" does not mean "down" unless the index
    // is 0 to 3.
    for (int b : {-1, 4, 100}) {
        EXPECT_FALSE(mouse.IsButtonDown(b));
        EXPECT_FALSE(mouse.IsButtonUp(b));
        EXPECT_FALSE(mouse.IsClicked(b));
        EXPECT_FALSE(mouse.IsButtonPressed(b));
        EXPECT_FALSE(mouse.IsButtonReleased(b));
        EXPECT_FALSE(mouse.IsDoubleClicked(b));
    }
    EXPECT_TRUE(mouse.IsButtonUp(3));  // index 3 exists but is never set
}

// A point off the window, or no number, lands on the nearest edge of what a
// mouse message carries when no window is the pointer's.
TEST_F(MouseTest, ToWindowClampsAPointOffTheWindow) {
    // With scale 1 and no offset, only the clamping can change a value. It has to happen before
    // the conversion, because casting a NaN or an out-of-range float to an integer is undefined in
    // C++.
    mouse.SetScreenTransform(1.0f, 1.0f, 0.0f, 0.0f);
    const struct {
        float x, y;
        int32_t wx, wy;
    } cases[] = {{-1e30f, 5.0f, 0, 5},
                 {1e30f, 5.0f, 0xFFFF, 5},
                 {5.0f, 3e38f, 5, 0xFFFF},
                 {std::nanf(""), -std::numeric_limits<float>::infinity(), 0, 0},
                 {70000.0f, 65535.0f, 0xFFFF, 0xFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const Point p = mouse.ToWindow(math::vector2(c.x, c.y));
        EXPECT_EQ(p.x, c.wx);
        EXPECT_EQ(p.y, c.wy);
    }
}

TEST_F(MouseTest, ScreenTransformAndAllowedAreas) {
    mouse.SetScreenTransform(2.0f, 2.0f, 10.0f, 0.0f);
    Send(WM_MOUSEMOVE, 60, 40);
    // The offset is taken off before scaling: (60 - 10) * 2 = 100. ToWindow goes back with 100 / 2
    // + 10 = 60.
    EXPECT_FLOAT_EQ(mouse.GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(mouse.GetPosition().y, 80.0f);
    Point back = mouse.ToWindow(math::vector2(100.0f, 80.0f));
    EXPECT_EQ(back.x, 60);
    EXPECT_EQ(back.y, 40);

    // The pointer at (100, 80) lies outside the only allowed area, so GetPosition answers 0 while
    // the raw position is kept.
    mouse.AddAllowedArea(math::rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(mouse.GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(mouse.GetRawPosition().x, 100.0f);
    EXPECT_EQ(mouse.PointerInRect(math::rect(90.0f, 70.0f, 110.0f, 90.0f)), -1);  // tests (0, 0)
    // A hit is 0 and a miss is -1, so the result must not be used as a truth value.
    EXPECT_EQ(mouse.PointerInRect(math::rect(-1.0f, -1.0f, 1.0f, 1.0f)), 0);
    mouse.ClearAllowedAreas();
    EXPECT_EQ(mouse.PointerInRect(math::rect(90.0f, 70.0f, 110.0f, 90.0f)), 0);
}

TEST_F(MouseTest, MoveReadsBothHalvesUnsignedAndDisabledMouseHandlesNothing) {
    // The low 16 bits of -2 are 0xFFFE, which reads as 65534 without a sign.
    mouse.HandleMessage(nullptr, WM_MOUSEMOVE, 0, MakeMouseLParam(-2, 5));
    EXPECT_FLOAT_EQ(mouse.GetRawPosition().x, 65534.0f);
    mouse.SetEnabled(false);
    // The return value is true both for a disabled mouse and for a message of another kind; only
    // the button state shows that the press was ignored.
    EXPECT_TRUE(mouse.HandleMessage(nullptr, WM_LBUTTONDOWN, 0, 0));
    EXPECT_FALSE(mouse.IsButtonDown(0));
    mouse.SetEnabled(true);
    EXPECT_TRUE(mouse.HandleMessage(nullptr, WM_KEYDOWN, 65, 0));  // not a mouse message
}
