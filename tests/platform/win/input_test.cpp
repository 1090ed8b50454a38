/*
 * Feeds synthetic mouse, key, focus and close input through the headless backend and checks which
 * messages come out, in which order and in which frame. A test creates a window, drains what
 * creation queued, queues its own input and drains again with RunToIdle, whose end at the empty
 * queue counts one frame. Queued messages are checked in the returned lists. Messages sent
 * straight to the window procedure never enter the queue, so those are checked through the records
 * in `received`. Tests that pair presses by time hold a fake clock, so the gap between two presses
 * is exact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WinTest.h"
#include "platform/sys/Clock.h"
#include "platform/win/Keys.h"

namespace {

using namespace wintest;
using ::testing::ElementsAre;

using Input = WindowTest;

// Return goes down and up while Alt is held, so both its messages are system keys. When Alt's own
// release arrives nothing holds Alt any more, so it is a plain WM_KEYUP with the bit clear.
TEST_F(Input, AltEnterArrivesAsSystemKeysWithTheAltBit) {
    Create();
    // Drains what creating the window queued, so that the exact lists below hold the test's input
    // alone.
    RunToIdle();
    headless->AltEnter();
    const std::vector<Message> keys = RunToIdle();
    struct Expected {
        uint32_t message;
        WParam vk;
        bool alt;
    };
    const Expected expected[] = {{WM_SYSKEYDOWN, VK_MENU, true},
                                 {WM_SYSKEYDOWN, VK_RETURN, true},
                                 {WM_SYSKEYUP, VK_RETURN, true},
                                 {WM_KEYUP, VK_MENU, false}};
    // An ASSERT, because the loop indexes four messages and must not run on a shorter list.
    ASSERT_EQ(keys.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, expected[i].message);
        EXPECT_EQ(keys[i].wParam, expected[i].vk);
        EXPECT_EQ((keys[i].lParam & kAltDownBit) != 0, expected[i].alt);
    }
    EXPECT_EQ(Of({WM_KEYDOWN}).size(), 0u) << "key watchers never see Alt combinations";
}

TEST_F(Input, APressAndItsReleaseInOneFrameArriveInTwoFrames) {
    Create();
    RunToIdle();
    // Earlier drains have counted frames already, so the checks below are relative to this number.
    const uint64_t frame = FrameCount();
    headless->MoveMouse(100, 50);
    headless->Press(MouseButton::Left);
    headless->Release(MouseButton::Left);
    const std::vector<Message> first = RunToIdle();
    EXPECT_THAT(Ids(first), ElementsAre(WM_MOUSEMOVE, WM_LBUTTONDOWN));
    EXPECT_EQ(FrameCount(), frame + 1);
    ASSERT_EQ(first.size(), 2u);
    // The position is packed with y in the high word and x in the low one: (100, 50) gives 50 *
    // 65536 + 100 = 3276900.
    EXPECT_EQ(first[1].lParam, (50 << 16) | 100);
    // wParam tells which buttons are down after the event: the left one at its press, none at its
    // release in the next frame.
    EXPECT_EQ(first[1].wParam, MK_LBUTTON);
    const std::vector<Message> second = RunToIdle();
    EXPECT_THAT(Ids(second), ElementsAre(WM_LBUTTONUP)) << "at the start of the next frame";
    EXPECT_EQ(second[0].wParam, 0u);
    EXPECT_EQ(FrameCount(), frame + 2);
    // WM_SETCURSOR is sent right before the move is handed out.
    const std::vector<Received> got = Of({WM_SETCURSOR, WM_MOUSEMOVE});
    // WM_SETCURSOR shows up only here: it is sent to the procedure, not queued, so the list in
    // `first` does not have it.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_SETCURSOR);
    // The low word says where the pointer is, the high word which mouse message caused the query.
    // LParam{} widens the id before the shift.
    EXPECT_EQ(got[0].lParam, HTCLIENT | (LParam{WM_MOUSEMOVE} << 16));
}

// What each frame delivers when a button is released in the frame its press
// (or its double-click) was delivered: that release, and everything queued
// after it, waits for the next frame; nothing else waits.
struct HeldCase {
    const char* name;
    // Null when the case needs no earlier input.
    std::function<void(HeadlessBackend*)> before;  // input of an earlier frame
    std::function<void(HeadlessBackend*)> input;   // input queued between two frames
    // One inner list per frame, WM_PAINT left out; the frame after the last list must be empty.
    std::vector<std::vector<uint32_t>> frames;     // the messages of each frame after that
};

// Makes gtest print the case's name in a failure instead of the bytes of the struct.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldReleases : public WindowTest, public ::testing::WithParamInterface<HeldCase> {};

// Input from `before` is drained first, so its presses belong to an earlier frame. Then `input` is
// queued in one go, and each RunToIdle must return exactly the next list of the case.
TEST_P(HeldReleases, KeepTheOrderAndCostOneFrame) {
    const HeldCase& c = GetParam();
    platform::ScopedFakeClock clock(1000 * 1000000LL);  // every press at the same time: pairs double-click
    Create();
    // Puts the pointer inside the client, since presses outside it are not delivered.
    headless->MoveMouse(10, 10);
    if (c.before) c.before(headless);
    RunToIdle();
    c.input(headless);
    for (size_t i = 0; i < c.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        std::vector<uint32_t> ids;
        for (const Message& m : RunToIdle())
            if (m.message != WM_PAINT) ids.push_back(m.message);
        EXPECT_EQ(ids, c.frames[i]);
    }
    EXPECT_TRUE(RunToIdle().empty()) << "nothing left";
}

INSTANTIATE_TEST_SUITE_P(
    Queue, HeldReleases,
    ::testing::Values(
        HeldCase{"Tap", nullptr,
                 [](HeadlessBackend* h) {
                     h->Press(MouseButton::Left);
                     h->Release(MouseButton::Left);
                 },
                 {{WM_LBUTTONDOWN}, {WM_LBUTTONUP}}},
        HeldCase{"DoubleTap", nullptr,
                 [](HeadlessBackend* h) {
                     h->Press(MouseButton::Left);
                     h->Release(MouseButton::Left);
                     // At the same clock time and place as the first press, so it becomes a
                     // double-click. It waits behind the held release, and its own release is then
                     // held in turn, which makes three frames.
                     h->Press(MouseButton::Left);
                     h->Release(MouseButton::Left);
                 },
                 {{WM_LBUTTONDOWN}, {WM_LBUTTONUP, WM_LBUTTONDBLCLK}, {WM_LBUTTONUP}}},
        HeldCase{"ReleaseOfAnEarlierPress", [](HeadlessBackend* h) { h->Press(MouseButton::Right); },
                 [](HeadlessBackend* h) { h->Release(MouseButton::Right); }, {{WM_RBUTTONUP}}},
        HeldCase{"AnotherButtonsReleaseGoesThrough", [](HeadlessBackend* h) { h->Press(MouseButton::Right); },
                 [](HeadlessBackend* h) {
                     h->Press(MouseButton::Middle);
                     // The right button went down in an earlier frame, so this release is not
                     // held. Only the middle button's is, as its press arrives in this same frame.
                     h->Release(MouseButton::Right);
                     h->Release(MouseButton::Middle);
                 },
                 {{WM_MBUTTONDOWN, WM_RBUTTONUP}, {WM_MBUTTONUP}}},
        HeldCase{"KeysAndMovesWaitBehindIt", nullptr,
                 [](HeadlessBackend* h) {
                     h->Press(MouseButton::Left);
                     h->Release(MouseButton::Left);
                     // Neither the key nor the move has to wait for its own sake; they do so
                     // because overtaking the release would change the order of the input.
                     h->KeyDown('A');
                     h->MoveMouse(20, 20);
                 },
                 {{WM_LBUTTONDOWN}, {WM_LBUTTONUP, WM_KEYDOWN, WM_MOUSEMOVE}}},
        HeldCase{"QuitWaitsBehindIt", nullptr,
                 [](HeadlessBackend* h) {
                     h->Press(MouseButton::Left);
                     h->Release(MouseButton::Left);
                     // RunToIdle returns at WM_QUIT, so a quit that overtook the release would end
                     // the first frame before the release was seen.
                     PostQuitMessage(0);
                 },
                 {{WM_LBUTTONDOWN}, {WM_LBUTTONUP, WM_QUIT}}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST_F(Input, NothingIsDeliveredOutsideTheClient) {
    Create(CS_DBLCLKS, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    RunToIdle();
    headless->MoveMouse(10, 10);
    headless->Press(MouseButton::Right);
    // The client covers x from 0 to 639, so 640 is the first column outside.
    headless->MoveMouse(640, 10);  // one past the right edge
    headless->Release(MouseButton::Right);
    headless->Press(MouseButton::Left);
    // The list ends with the press made inside: neither the move to 640 nor the button changes
    // after it appear.
    EXPECT_THAT(Ids(RunToIdle()), ElementsAre(WM_MOUSEMOVE, WM_RBUTTONDOWN));
    Point p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 640) << "the pointer itself moved";
}

// One pair of presses: a left press at (200, 200), then `second` pressed delayMs later and moved
// by (dx, dy). `expected` is the message that the second press must arrive as.
struct DoubleClickCase {
    const char* name;
    uint32_t classStyle;
    uint32_t delayMs;
    int dx, dy;
    MouseButton second;
    uint32_t expected;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClicks : public WindowTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClicks, SecondPressOfAPair) {
    const DoubleClickCase& c = GetParam();
    platform::ScopedFakeClock clock(1000 * 1000000LL);
    Create(c.classStyle);
    headless->MoveMouse(200, 200);
    headless->Press(MouseButton::Left);
    headless->Release(MouseButton::Left);
    // Both presses are still queued when the clock moves. The gap therefore has to come from the
    // time each press was queued; taken at delivery it would be 0 ms, and the late pair would
    // wrongly count as a double-click.
    clock->AdvanceMs(c.delayMs);
    headless->MoveMouse(200 + c.dx, 200 + c.dy);
    headless->Press(c.second);
    std::vector<uint32_t> presses;
    // The first press comes in the first frame, its held release and the second press in the next.
    // With moves, paints and the left release filtered out, the two presses remain.
    for (const Message& m : RunFrames(3))
        if (m.message != WM_MOUSEMOVE && m.message != WM_PAINT && m.message != WM_LBUTTONUP) presses.push_back(m.message);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], WM_LBUTTONDOWN);
    EXPECT_EQ(presses[1], c.expected);
}

// Both limits are inclusive: 500 ms and 4 px on each axis still pair, 501 ms or 5 px do not. A
// pair also needs the same button twice and a class with CS_DBLCLKS.
INSTANTIATE_TEST_SUITE_P(
    Rules, DoubleClicks,
    ::testing::Values(DoubleClickCase{"Quick", CS_DBLCLKS, 200, 0, 0, MouseButton::Left, WM_LBUTTONDBLCLK},
                      DoubleClickCase{"At500msAnd4px", CS_DBLCLKS, 500, 4, -4, MouseButton::Left, WM_LBUTTONDBLCLK},
                      DoubleClickCase{"TooLate", CS_DBLCLKS, 501, 0, 0, MouseButton::Left, WM_LBUTTONDOWN},
                      DoubleClickCase{"TooFar", CS_DBLCLKS, 100, 5, 0, MouseButton::Left, WM_LBUTTONDOWN},
                      DoubleClickCase{"OtherButton", CS_DBLCLKS, 100, 0, 0, MouseButton::Right, WM_RBUTTONDOWN},
                      DoubleClickCase{"ClassWithout", 0, 100, 0, 0, MouseButton::Left, WM_LBUTTONDOWN}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return std::string(info.param.name); });

// Four presses 50 ms apart give down, double, down, double. The third is well within the time
// limit of the second, but a double-click ends its pair and cannot be the first half of another.
TEST_F(Input, ThePressAfterADoubleClickStartsANewPair) {
    platform::ScopedFakeClock clock(1000 * 1000000LL);
    Create();
    headless->MoveMouse(5, 5);
    for (int i = 0; i < 4; ++i) {
        headless->Press(MouseButton::Middle);
        headless->Release(MouseButton::Middle);
        clock->AdvanceMs(50);
    }
    // By pairing alone this fifth press would be a plain WM_MBUTTONDOWN; a direct request gives a
    // double-click regardless.
    headless->DoubleClick(MouseButton::Middle);  // asked for directly
    std::vector<uint32_t> presses;
    // Each held release also delays the press behind it by a frame, so the five presses need five
    // frames.
    for (const Message& m : RunFrames(6))
        if (m.message == WM_MBUTTONDOWN || m.message == WM_MBUTTONDBLCLK) presses.push_back(m.message);
    EXPECT_THAT(presses, ElementsAre(WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK,
                                     WM_MBUTTONDBLCLK));
}

TEST_F(Input, CharactersExistOnlyThroughTranslateMessage) {
    Create();
    RunToIdle();
    headless->KeyDown('A', u"a");
    headless->KeyUp('A');
    const std::vector<Message> plain = RunToIdle(false);
    EXPECT_THAT(Ids(plain), ElementsAre(WM_KEYDOWN, WM_KEYUP));
    // The key-down carries its text along; without TranslateMessage it stays there and no WM_CHAR
    // is made.
    EXPECT_EQ(plain[0].charCount, 1);
    EXPECT_EQ(plain[0].chars[0], u'a');
    EXPECT_EQ(plain[1].charCount, 0);

    headless->KeyDown('A', u"a");
    headless->KeyUp('A');
    const std::vector<Message> translated = RunToIdle(true);
    // The key-up was already waiting when the key-down was translated, so the character has to go
    // ahead of it rather than to the end of the queue.
    EXPECT_THAT(Ids(translated), ElementsAre(WM_KEYDOWN, WM_CHAR, WM_KEYUP)) << "the character follows its key";
    EXPECT_EQ(translated[1].wParam, static_cast<WParam>(u'a'));
}

TEST_F(Input, TypedTextArrivesAsUtf16Units) {
    Create();
    RunToIdle();
    headless->KeyDown('E', u"é€😀");
    RunToIdle(true);
    std::vector<WParam> chars;
    for (const Received& r : Of({WM_CHAR})) chars.push_back(r.wParam);
    // One WM_CHAR per UTF-16 unit: the first two characters take one each, while the emoji lies
    // above 0xFFFF and arrives as a surrogate pair, high half first.
    EXPECT_THAT(chars, ElementsAre(0x00E9u, 0x20ACu, 0xD83Du, 0xDE00u));
}

TEST_F(Input, LongTextAndKeylessTextFollowInOrderAndOnlyThroughTranslateMessage) {
    WindowHandle w = Create();
    RunToIdle();
    headless->KeyDown('A', u"abc😀z");  // more than one key-down carries
    input::Text(w, u"xy");              // an input method's characters
    // Clears the records of window creation; the queued input is not touched, as it reaches the
    // procedure only in the drain below.
    received.clear();
    RunToIdle(false);
    EXPECT_EQ(Of({WM_CHAR}).size(), 0u);
    // An empty list of kinds selects every record. Whatever carries the rest of the text must
    // therefore not be dispatched to the window.
    EXPECT_EQ(Of({}).size(), 1u) << "only the key-down reaches the window untranslated";

    headless->KeyDown('A', u"abc😀z");
    input::Text(w, u"xy");
    received.clear();
    RunToIdle(true);
    std::u16string typed;
    for (const Received& r : Of({WM_CHAR})) typed += static_cast<char16_t>(r.wParam);
    // Eight characters in all: six units from the key, the emoji counting as two, then the two of
    // the keyless text.
    EXPECT_EQ(typed, u"abc😀zxy");
}

TEST_F(Input, AutoRepeatRepeatsTheKeyDown) {
    Create();
    RunToIdle();
    headless->KeyDown(VK_LEFT);
    // No key-up came in between, so this is a repeat, marked by the previous-down bit that the
    // first key-down lacks.
    headless->KeyDown(VK_LEFT);
    headless->KeyUp(VK_LEFT);
    const std::vector<Message> keys = RunToIdle();
    EXPECT_THAT(Ids(keys), ElementsAre(WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP));
    EXPECT_EQ(keys[0].lParam & kPreviousDownBit, 0);
    EXPECT_NE(keys[1].lParam & kPreviousDownBit, 0);
}

TEST_F(Input, FocusAndSizeChangesAreSentAtOnceAndOnlyOnAChange) {
    // Created without WS_VISIBLE, so that ShowWindow below is what gives it the focus.
    WindowHandle w = Create(CS_DBLCLKS, WS_POPUP, 0, 0, 320, 200);
    received.clear();
    ShowWindow(w, SW_SHOWNORMAL);  // headless: the shown window gets the focus at once
    headless->Focus(true);
    headless->Focus(false);
    headless->Minimize();
    headless->Minimize();
    headless->Restore();
    const std::vector<Received> sent = Of({WM_ACTIVATEAPP, WM_SIZE});
    // Six calls, four messages: Focus(true) finds the window focused already, and the second
    // Minimize finds it minimised.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(sent[0].wParam, 1u);
    EXPECT_EQ(sent[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(sent[1].wParam, 0u);
    EXPECT_EQ(sent[2].message, WM_SIZE);
    EXPECT_EQ(sent[2].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(sent[3].wParam, SIZE_RESTORED);
    // A restore reports the client size again, height in the high word: 320x200.
    EXPECT_EQ(sent[3].lParam, (200 << 16) | 320);
    for (uint32_t id : Ids(RunToIdle())) EXPECT_TRUE(id != WM_ACTIVATEAPP && id != WM_SIZE) << "nothing was queued";
}

TEST_F(Input, CloseButtonPostsWmClose) {
    Create();
    RunToIdle();
    headless->Close();
    // Proc passes WM_CLOSE on to DefWindowProc, which destroys the window; Proc answers the
    // resulting WM_DESTROY with PostQuitMessage. WM_DESTROY itself is sent, so it is missing from
    // this list, and the quit still falls into the same drain.
    EXPECT_THAT(Ids(RunToIdle()), ElementsAre(WM_CLOSE, WM_QUIT));
}

}  // namespace
