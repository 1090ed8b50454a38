/*
 * Follows input scripts from text to effect. The first tests parse scripts, print them back and
 * check the reason given for each malformed one; the later ones install frame hooks (a script, an
 * exit count, a fixed clock step) and run an application loop against them. A frame ends with an
 * idle turn, a look that finds the queue empty, and the events of a frame are handled before that
 * turn. The fixture's received list keeps the frame number of each message, which is how the
 * timing is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../common/TempDir.h"
#include "WinTest.h"
#include "platform/sys/Clock.h"
#include "platform/win/InputScript.h"
#include "platform/win/Keys.h"

namespace {

using namespace wintest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = ScriptEvent::Kind;

TEST(InputScript, ParsesEveryEventKind) {
    // The lines also vary in form: one ends in CR LF, one starts with blanks, key codes are
    // hexadecimal or decimal, one key text is two bytes of UTF-8, and the last line has no
    // newline.
    const std::string text =
        "# a comment\n"
        "\n"
        "0 move 400 -3\r\n"
        "0 down left\n"
        "  1 up right\n"
        "1 dblclk middle\n"
        "2 keydown 0x41 a b\n"
        "2 keydown 233 \xC3\xA9\n"
        "2 keyup 65\n"
        "3 altenter\n"
        "3 focus off\n"
        "3 focus on\n"
        "4 minimize\n"
        "4 restore\n"
        "9 close";
    std::vector<ScriptEvent> events;
    ScriptError error;
    ASSERT_TRUE(ParseInputScript(text, &events, &error)) << error.line << ": " << error.reason;
    // Fifteen lines less the comment and the blank one.
    ASSERT_EQ(events.size(), 13u);
    EXPECT_EQ(events[0].kind, Kind::Move);
    EXPECT_EQ(events[0].x, 400);
    EXPECT_EQ(events[0].y, -3);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].kind, Kind::Down);
    // Buttons are numbered left 0, right 1, middle 2.
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[2].kind, Kind::Up);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[3].kind, Kind::DoubleClick);
    EXPECT_EQ(events[3].button, 2);
    EXPECT_EQ(events[4].kind, Kind::KeyDown);
    EXPECT_EQ(events[4].vk, 0x41);
    // The key text is the rest of the line, inner blank included, converted from UTF-8 to UTF-16.
    EXPECT_EQ(events[4].text, u"a b");
    EXPECT_EQ(events[5].vk, 233);
    EXPECT_EQ(events[5].text, u"é");
    EXPECT_EQ(events[6].kind, Kind::KeyUp);
    EXPECT_TRUE(events[6].text.empty());
    EXPECT_EQ(events[7].kind, Kind::AltEnter);
    EXPECT_EQ(events[8].kind, Kind::Focus);
    EXPECT_FALSE(events[8].on);
    EXPECT_TRUE(events[9].on);
    EXPECT_EQ(events[10].kind, Kind::Minimize);
    EXPECT_EQ(events[11].kind, Kind::Restore);
    EXPECT_EQ(events[12].kind, Kind::Close);
    EXPECT_EQ(events[12].frame, 9u);
}

// Printed events parse back to the same events: every kind, every button,
// key texts with blanks inside and around them and non-ASCII text, frames
// far apart.
TEST(InputScript, FormatRoundTripsEveryEventKind) {
    auto make = [](uint64_t frame, Kind kind) {
        ScriptEvent e;
        e.frame = frame;
        e.kind = kind;
        return e;
    };
    std::vector<ScriptEvent> events;
    ScriptEvent move = make(0, Kind::Move);
    move.x = -5;
    // The largest signed 16-bit value; the error cases below show 40000 being refused.
    move.y = 32767;
    events.push_back(move);
    // Nine events share frame 1: frame numbers may repeat, they only may not go back.
    for (int button = 0; button < 3; ++button)
        for (Kind kind : {Kind::Down, Kind::Up, Kind::DoubleClick}) {
            ScriptEvent e = make(1, kind);
            e.button = button;
            events.push_back(e);
        }
    // The hard texts for a line format: none at all, blanks at either end or nothing else, a
    // character that needs a surrogate pair, and a CR at the end. The parser drops the CR of a CR
    // LF line ending, so a CR that belongs to the text must be printed in a way that keeps it.
    for (const std::u16string& text : {std::u16string(), std::u16string(u"a b"), std::u16string(u" lead"),
                                       std::u16string(u"trail "), std::u16string(u"  "), std::u16string(u"\u00e9\u4e2d\U0001F600"),
                                       std::u16string(u"cr\r"), std::u16string(u"\r\r")}) {
        ScriptEvent e = make(2, Kind::KeyDown);
        e.vk = 0x41;
        e.text = text;
        events.push_back(e);
    }
    ScriptEvent up = make(2, Kind::KeyUp);
    // The top of the key code range, 0 to 255.
    up.vk = 255;
    events.push_back(up);
    events.push_back(make(3, Kind::AltEnter));
    ScriptEvent focus = make(3, Kind::Focus);
    events.push_back(focus);
    focus.on = true;
    events.push_back(focus);
    events.push_back(make(4, Kind::Minimize));
    events.push_back(make(4, Kind::Restore));
    // Too large for 32 bits, so a frame number cut to that size on either way would show.
    events.push_back(make(123456789012ull, Kind::Close));

    const std::string printed = FormatInputScript(events);
    std::vector<ScriptEvent> back;
    ScriptError error;
    ASSERT_TRUE(ParseInputScript(printed, &back, &error)) << error.line << ": " << error.reason << "\n" << printed;
    ASSERT_EQ(back.size(), events.size()) << printed;
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i << ": " << printed);
        const ScriptEvent& a = events[i];
        const ScriptEvent& b = back[i];
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.line, static_cast<int>(i + 1)) << "the printed lines are the source lines";
        // Only the fields that the kind uses are compared, as a line of the script carries no
        // others.
        switch (a.kind) {
            case Kind::Move: EXPECT_EQ(b.x, a.x); EXPECT_EQ(b.y, a.y); break;
            case Kind::Down: case Kind::Up: case Kind::DoubleClick: EXPECT_EQ(b.button, a.button); break;
            case Kind::KeyDown: EXPECT_EQ(b.vk, a.vk); EXPECT_TRUE(b.text == a.text); break;
            case Kind::KeyUp: EXPECT_EQ(b.vk, a.vk); break;
            case Kind::Focus: EXPECT_EQ(b.on, a.on); break;
            default: break;
        }
    }
    // Printing the parsed events must give the same text, which would also show a difference in a
    // field the switch does not compare.
    EXPECT_EQ(FormatInputScript(back), printed);
}

// A malformed script with the line and the reason its error must name. The reason is looked for as
// a part of the message, so a case may give only its beginning.
struct BadScript {
    const char* name;
    std::string text;
    int line;
    const char* reason;
};

// Makes a failing case show its name in place of the raw bytes of the struct.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheLineAndTheReason) {
    const BadScript& c = GetParam();
    std::vector<ScriptEvent> events;
    ScriptError error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_THAT(error.reason, HasSubstr(c.reason));
    // In most cases the altenter of kHead has parsed well before the bad line is reached; a
    // failure must not hand back such a partial script.
    EXPECT_TRUE(events.empty());
}

const std::string kHead = "0 altenter\n# then\n";  // the bad line is line 3

// The cases follow a line from left to right: frame number, event name, arguments, leftovers.
// FrameGoesBack brings its own text because it needs an earlier event with a higher frame. The
// huge frame has 20 digits and exceeds 64 bits, and in BadUtf8 the byte C3 opens a two-byte
// sequence that "(" cannot complete. The names become parts of test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptErrors,
    ::testing::Values(BadScript{"NoFrame", kHead + "move 1 2", 3, "expected a frame number, got 'move'"},
                      BadScript{"NegativeFrame", kHead + "-1 close", 3, "expected a frame number"},
                      BadScript{"HugeFrame", kHead + "99999999999999999999 close", 3, "expected a frame number"},
                      BadScript{"FrameGoesBack", "5 close\n4 close\n", 2, "frame 4 comes after frame 5"},
                      BadScript{"NoEvent", kHead + "3", 3, "missing event"},
                      BadScript{"UnknownEvent", kHead + "1 jump", 3, "unknown event 'jump'"},
                      BadScript{"MissingCoordinate", kHead + "3 move 1", 3, "missing argument: move <x> <y>"},
                      BadScript{"BadCoordinate", kHead + "3 move 1x 2", 3, "bad number '1x'"},
                      BadScript{"CoordinateTooBig", kHead + "3 move 40000 2", 3, "coordinate out of range"},
                      BadScript{"ExtraArgument", kHead + "3 move 1 2 3", 3, "unexpected '3' after the event"},
                      BadScript{"UnknownButton", kHead + "3 down left2", 3, "unknown button 'left2'"},
                      BadScript{"MissingButton", kHead + "3 up", 3, "missing argument"},
                      BadScript{"KeyTooBig", kHead + "3 keydown 256", 3, "key code out of range (0-255)"},
                      BadScript{"BadHexKey", kHead + "3 keyup 0xZZ", 3, "bad key code '0xZZ'"},
                      BadScript{"MissingKey", kHead + "3 keyup", 3, "missing argument: keyup <vk>"},
                      BadScript{"BadFocus", kHead + "3 focus maybe", 3, "expected on or off, got 'maybe'"},
                      BadScript{"BadUtf8", kHead + "3 keydown 65 \xC3(", 3, "not valid UTF-8"},
                      BadScript{"TrailingWord", kHead + "3 close now", 3, "unexpected 'now'"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(InputScript, FileErrorsReadFileColonLineColonReason) {
    testutil::TempDir dir;
    std::vector<ScriptEvent> events;
    std::string message;
    const std::string bad = dir.Write("in.txt", "2 keydown 0x41 a\n1 jump\n");
    EXPECT_FALSE(LoadInputScript(bad, &events, &message));
    EXPECT_EQ(message, bad + ":2: unknown event 'jump' (move, down, up, dblclk, keydown, keyup, altenter, focus, "
                             "minimize, restore, close)");
    const std::string missing = dir / "missing.txt";
    EXPECT_FALSE(LoadInputScript(missing, &events, &message));
    // With no file there is no line to name, so the path is followed directly by the reason.
    EXPECT_EQ(message, missing + ": cannot open the input script");
}

// The application's loop: messages first, one idle turn when none waits.
class FrameHooksTest : public WindowTest {
protected:
    void TearDown() override {
        // The base class goes first because the check is about what its teardown leaves behind: a
        // clock still installed would carry over into the next test.
        WindowTest::TearDown();
        EXPECT_EQ(platform::GetClockSource(), nullptr) << "the fixed-step clock is removed with the hooks";
    }

    // Returns the number of idle turns until WM_QUIT (or maxIdle).
    int RunApp(int maxIdle, const std::function<void()>& onIdle = nullptr) {
        int idles = 0;
        Message msg;
        // The limit ends runs in which nothing closes the window; without it they would loop for
        // ever.
        while (idles < maxIdle) {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) break;
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            } else {
                // Runs after the look that found the queue empty, so whatever that look did, such
                // as moving the fixed clock, can already be seen here.
                if (onIdle) onIdle();
                ++idles;
            }
        }
        return idles;
    }
};

TEST_F(FrameHooksTest, ExitAfterNFramesPostsCloseOnceAfterTheNthFrame) {
    FrameHooks hooks;
    hooks.exitAfterFrames = 3;
    ASSERT_TRUE(SetFrameHooks(hooks));
    Create();
    EXPECT_EQ(RunApp(100), 3) << "frames 0, 1 and 2 ran, then the normal close";
    const std::vector<Received> closes = Of({WM_CLOSE});
    ASSERT_EQ(closes.size(), 1u);
    // Frames count from 0, so after three of them the close arrives in frame 3.
    EXPECT_EQ(closes[0].frame, 3u);
}

TEST_F(FrameHooksTest, ExitAfterNFramesDoesNotRepeatWhenTheWindowStays) {
    FrameHooks hooks;
    // Zero is a real count, not "no limit": the close comes before the first idle turn.
    hooks.exitAfterFrames = 0;
    ASSERT_TRUE(SetFrameHooks(hooks));
    // Swallows WM_CLOSE, so the window stays and the loop runs to its limit of 20. A hook that
    // posted again on later frames would show as more than one close.
    handler = [](WindowHandle, uint32_t message, WParam, LParam, LResult*) { return message == WM_CLOSE; };
    Create();
    EXPECT_EQ(RunApp(20), 20);
    EXPECT_EQ(Of({WM_CLOSE}).size(), 1u);
    EXPECT_EQ(Of({WM_CLOSE})[0].frame, 0u) << "no frame ran before it";
}

TEST_F(FrameHooksTest, FixedStepMovesTheClockExactlyNMillisecondsPerFrame) {
    FrameHooks hooks;
    hooks.fixedStepMs = 16;
    ASSERT_TRUE(SetFrameHooks(hooks));
    Create();
    std::vector<uint32_t> times;
    std::vector<int64_t> counters;
    RunApp(4, [&] {
        times.push_back(platform::Milliseconds());
        counters.push_back(platform::PerformanceCounter());
        platform::Sleep(10);  // returns at once and moves nothing
        // Leaves the difference between two readings within one idle turn. Zero means the counter
        // stood still, even across the Sleep.
        counters.back() -= platform::PerformanceCounter();
    });
    // The clock has made its first step by the first idle turn, hence 16 and not 0, and four turns
    // end at 4 * 16 = 64.
    EXPECT_THAT(times, ElementsAre(16u, 32u, 48u, 64u));
    EXPECT_THAT(counters, ElementsAre(0, 0, 0, 0));
}

TEST_F(FrameHooksTest, ScriptEventsAreHandledBeforeTheirFramesIdleTurn) {
    testutil::TempDir dir;
    FrameHooks hooks;
    hooks.inputScript = dir.Write("in.txt",
                                  "1 move 10 20\n1 down left\n2 up left\n2 keydown 0x41 a\n2 keyup 0x41\n"
                                  "3 altenter\n4 close\n");
    // Far beyond the script's end, so the close at frame 4 can only come from the script.
    hooks.exitAfterFrames = 100000;
    ASSERT_TRUE(SetFrameHooks(hooks));
    Create();
    std::vector<size_t> seenAtIdle;
    // Frames 0 to 3 each have their idle turn; the close of frame 4 is handled before a fifth.
    EXPECT_EQ(RunApp(1000, [&] { seenAtIdle.push_back(received.size()); }), 4) << "closed at frame 4";

    // Gives the frame of the first message that matches both id and wParam, or -1 for none, which
    // no check below expects.
    auto frameOf = [](uint32_t message, WParam wParam) -> int64_t {
        for (const Received& r : received)
            if (r.message == message && r.wParam == wParam) return static_cast<int64_t>(r.frame);
        return -1;
    };
    // For mouse messages wParam holds the buttons still down: the left one after the press, none
    // after the release.
    EXPECT_EQ(frameOf(WM_LBUTTONDOWN, MK_LBUTTON), 1);
    EXPECT_EQ(frameOf(WM_LBUTTONUP, 0), 2);
    EXPECT_EQ(frameOf(WM_KEYDOWN, 'A'), 2);
    EXPECT_EQ(frameOf(WM_CHAR, 'a'), 2);
    EXPECT_EQ(frameOf(WM_KEYUP, 'A'), 2);
    // Enter with Alt held arrives as a system key, not as WM_KEYDOWN.
    EXPECT_EQ(frameOf(WM_SYSKEYDOWN, VK_RETURN), 3);
    EXPECT_EQ(frameOf(WM_CLOSE, 0), 4);
}

// The in-process drivers' hook runs each frame after the script's events of
// that frame; what it feeds is handled in the same frame, after them.
TEST_F(FrameHooksTest, TheInputHookFeedsAfterTheScriptInTheSameFrame) {
    testutil::TempDir dir;
    FrameHooks hooks;
    hooks.inputScript = dir.Write("in.txt", "1 keydown 0x41 a\n1 keyup 0x41\n");
    ASSERT_TRUE(SetFrameHooks(hooks));
    std::vector<uint64_t> calls;
    SetFrameInputHook([&calls](uint64_t frame) {
        calls.push_back(frame);
        // Frame 1 also has a key from the script, which tests the order of the two sources; frame
        // 3 has none, which tests the hook alone.
        if (frame == 1 || frame == 3) {
            ScriptEvent key;
            key.kind = ScriptEvent::Kind::KeyDown;
            key.vk = 'B';
            // The event's own frame is left unset. It is handled in the frame in which the hook
            // runs, as the frames 1 and 3 below show.
            FeedInput(key);
            key.kind = ScriptEvent::Kind::KeyUp;
            FeedInput(key);
        }
    });
    Create();
    RunApp(5);
    // One call for each frame, including those for which the script has no events.
    EXPECT_THAT(calls, ElementsAre(0u, 1u, 2u, 3u, 4u));
    std::vector<std::pair<uint64_t, WParam>> downs;
    for (const Received& r : received)
        if (r.message == WM_KEYDOWN) downs.emplace_back(r.frame, r.wParam);
    // In frame 1 the script's A comes before the hook's B.
    EXPECT_THAT(downs, ElementsAre(std::make_pair(uint64_t{1}, WParam{'A'}), std::make_pair(uint64_t{1}, WParam{'B'}),
                                   std::make_pair(uint64_t{3}, WParam{'B'})));
    // The hooks' reset forgets it.
    ResetForTests();
    // Cleared after the reset, so that an entry found below could only come from a hook that
    // outlived it.
    calls.clear();
    Create();
    RunApp(2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameHooksTest, AMalformedScriptIsRefusedWithFileAndLine) {
    testutil::TempDir dir;
    FrameHooks hooks;
    hooks.inputScript = dir.Write("bad.txt", "0 move 1 2\n1 jump\n");
    ::testing::internal::CaptureStderr();
    // The refusal comes when the hooks are set, before there is a window or a frame, and its
    // reason goes to stderr.
    EXPECT_FALSE(SetFrameHooks(hooks));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(hooks.inputScript + ":2: unknown event 'jump'"));
}

}  // namespace
