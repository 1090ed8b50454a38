/*
 * Tests what a look at the message queue returns and in what order, when WM_PAINT is made up, and
 * which messages go straight to the window procedure. A test creates a window through the fixture,
 * posts or sends to it, then takes messages with PeekMessage, where a null window and the range 0,
 * 0 mean no filter. What reaches the procedure is read back from the fixture's received list, and
 * a test can answer messages itself by setting handler.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WinTest.h"

namespace {

using namespace wintest;
using ::testing::ElementsAre;

// Ids from WM_USER up are private to the application, so these cannot clash with the WM_ messages
// the tests wait for.
constexpr uint32_t kA = WM_USER + 1, kB = WM_USER + 2, kC = WM_USER + 3;

using Queue = WindowTest;

TEST_F(Queue, PostedMessagesArriveInOrderAndQuitOnlyAfterAllOfThem) {
    WindowHandle w = Create(0, WS_POPUP);  // hidden: no paint in the way
    ASSERT_NE(w, nullptr);
    PostMessage(w, kA, 1, 0);
    // Quit is asked for before kB and kC are posted. Were it queued like any other message, the
    // order would be kA, WM_QUIT, kB, kC.
    PostQuitMessage(7);
    PostMessage(w, kB, 2, 0);
    PostMessage(nullptr, kC, 3, 0);  // a message for the thread, not a window

    Message msg;
    std::vector<uint32_t> order;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        // If WM_QUIT never came, the empty look would end the loop instead and the order check
        // below would fail.
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 7u);
            break;
        }
    }
    EXPECT_THAT(order, ElementsAre(kA, kB, kC, WM_QUIT));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is taken once";
}

TEST_F(Queue, PeekWithoutRemoveLeavesTheMessageAndFiltersByRange) {
    WindowHandle w = Create(0, WS_POPUP);
    PostMessage(w, kA, 0, 0);
    PostMessage(w, kB, 0, 0);
    Message msg;
    // The range from kB to kB skips kA at the head of the queue. PM_NOREMOVE leaves kB in its
    // place, so the two removing looks below still give kA, then kB.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kB, kB, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kB);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kA);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kB);
}

TEST_F(Queue, PaintIsMadeUpOnlyWhenTheQueueIsEmptyAndTheWindowInvalid) {
    WindowHandle w = Create(0, WS_POPUP | WS_VISIBLE);  // a new visible window needs painting
    PostMessage(w, kA, 0, 0);
    Message msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kA);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // Taking WM_PAINT does not validate: it comes again until painted.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // The window is still invalid here, so a message and a paint are both due at the next look.
    PostMessage(w, kB, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kB) << "posted messages come before paint";

    PaintStruct ps;
    // BeginPaint is what validates the window. The rectangle it reports covers the full 640 by
    // 480, and the next look then finds nothing.
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    EXPECT_EQ(ps.paint.right, 640);
    EXPECT_EQ(ps.paint.bottom, 480);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    InvalidateRect(w, nullptr, false);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DefWindowProc(w, WM_PAINT, 0, 0);  // validates as BeginPaint does
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, false);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "hidden windows are not painted";
}

TEST_F(Queue, CreateSendsWmCreateBeforeReturningAndDestroySendsWmDestroyInside) {
    int param = 42;
    WindowHandle seenInCreate = nullptr;
    bool validInCreate = false;
    // Runs inside CreateWindowEx, before w below is assigned, so the handle is noted here and
    // compared afterwards.
    handler = [&](WindowHandle window, uint32_t message, WParam, LParam lParam, LResult*) {
        if (message == WM_CREATE) {
            seenInCreate = window;
            validInCreate = IsWindow(window);
            // lParam is the creation parameter itself, not a pointer to a CREATESTRUCT as on
            // Windows.
            EXPECT_EQ(reinterpret_cast<int*>(lParam), &param);
        }
        return false;
    };
    WindowClass cls;
    cls.proc = &WindowTest::Proc;
    cls.name = "Created";
    ASSERT_TRUE(RegisterClass(cls));
    EXPECT_FALSE(RegisterClass(cls)) << "a class is registered once";
    WindowHandle w = CreateWindowEx(0, "Created", "Title", WS_POPUP, 0, 0, 10, 10, &param);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seenInCreate, w);
    EXPECT_TRUE(validInCreate);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_CREATE);

    // Left in the queue on purpose, so that destroying the window has a message to drop.
    PostMessage(w, kA, 0, 0);
    EXPECT_FALSE(UnregisterClass("Created")) << "a class with windows stays";
    bool validInDestroy = false;
    handler = [&](WindowHandle window, uint32_t message, WParam, LParam, LResult*) {
        if (message == WM_DESTROY) validInDestroy = IsWindow(window);
        return true;
    };
    // Forgets WM_CREATE, so the count of one below is about destruction alone.
    received.clear();
    ASSERT_TRUE(DestroyWindow(w));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_DESTROY);
    // The handle is still good while WM_DESTROY is handled and stops being so by the time
    // DestroyWindow returns.
    EXPECT_TRUE(validInDestroy);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    Message msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "a destroyed window's messages are dropped";
    EXPECT_FALSE(PostMessage(w, kA, 0, 0));
    EXPECT_TRUE(UnregisterClass("Created"));
}

TEST_F(Queue, CreateFailsWhenWmCreateAnswersMinusOneOrTheClassIsUnknown) {
    // Answering true makes -1 the result of WM_CREATE, which refuses the window.
    handler = [](WindowHandle, uint32_t message, WParam, LParam, LResult* result) {
        *result = -1;
        return message == WM_CREATE;
    };
    EXPECT_EQ(Create(), nullptr);
    // A refused window still gets WM_DESTROY, so a procedure can release there what it set up in
    // WM_CREATE.
    EXPECT_EQ(Of({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 1, 1, nullptr), nullptr);
}

TEST_F(Queue, SentMessagesBypassTheQueue) {
    WindowHandle w = Create(0, WS_POPUP);
    received.clear();
    PostMessage(w, kA, 0, 0);
    // The procedure has run by the time SendMessage returns, with kA still waiting in the queue.
    EXPECT_EQ(SendMessage(w, kB, 5, 6), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kB);
    EXPECT_EQ(received[0].wParam, 5u);
    Message msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kA);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, DefaultProcessingClosesOnWmCloseAndAltF4) {
    WindowHandle w = Create(0, WS_POPUP);
    PostMessage(w, WM_CLOSE, 0, 0);
    // WM_DESTROY is missing from this list because it is sent to the procedure and not taken from
    // the queue.
    EXPECT_THAT(Ids(RunToIdle()), ElementsAre(WM_CLOSE, WM_QUIT));
    EXPECT_FALSE(IsWindow(w));

    WindowHandle v = Create(0, WS_POPUP);
    // 115 is the key code of F4 and the 1 in lParam is the repeat count. The two calls differ only
    // in the Alt bit.
    EXPECT_EQ(DefWindowProc(v, WM_SYSKEYDOWN, 115, 1), 0);
    EXPECT_TRUE(IsWindow(v)) << "F4 without Alt";
    DefWindowProc(v, WM_SYSKEYDOWN, 115, 1 | kAltDownBit);
    EXPECT_FALSE(IsWindow(v));
}

TEST_F(Queue, EachEmptyLookCountsOneFrame) {
    WindowHandle w = Create(0, WS_POPUP);
    EXPECT_EQ(FrameCount(), 0u);
    RunToIdle();
    EXPECT_EQ(FrameCount(), 1u);
    PostMessage(w, kA, 0, 0);
    PostMessage(w, kB, 0, 0);
    // Two messages and one empty look: the count goes from 1 to 2, not to 4.
    EXPECT_EQ(RunToIdle().size(), 2u);
    EXPECT_EQ(FrameCount(), 2u) << "messages do not count frames";
}

}  // namespace
