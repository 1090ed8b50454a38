/*
 * Pins down the text helpers and the log writer by their results: parsed numbers, prefix tests,
 * null-safe compares, and lines cut to a fixed length. The log tests create a LogCapture first,
 * print through LogPrintf, then compare the whole captured text, so an extra or missing newline
 * also fails. The last two tests run other threads and join them before reading any result.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "tests/common/Capture.h"

using testutil::LogCapture;

// Text without leading digits gives -1, so that answer cannot be told from a parsed "-1". A lone
// "-" gives 1, which is that -1 negated, and "--3" gives 3 because the signs cancel. Leading
// blanks are not skipped, and parsing stops at the first non-digit, so "12ab" is 12.
TEST(StrToInt, ParsesAsTheEngineExpects) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {nullptr, -1}, {"-5", -5}, {"-", 1},  {"--3", 3}, {"12ab", 12},
        {"ab", -1},    {"", -1},   {" 7", -1}, {"007", 7}, {"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(StrToInt(c.text), c.expected);
        // The null row has no wide twin here because there is no text to convert; the next test
        // covers it.
        if (c.text) {
            std::u16string wide = platform::FromUtf8(c.text);
            EXPECT_EQ(WStrToInt(wide.c_str()), c.expected);
        }
    }
}

TEST(StrToInt, WideNullLogsCantAtoi) {
    LogCapture log;
    EXPECT_EQ(WStrToInt(nullptr), -1);
    EXPECT_EQ(log.Text(), "Can't atoi\n");
}

TEST(TextHelpers, PrefixTests) {
    EXPECT_FALSE(StrStartsWith(nullptr, "a"));
    EXPECT_TRUE(StrStartsWith("abc", ""));
    EXPECT_TRUE(StrStartsWith("abc", "ab"));
    EXPECT_FALSE(StrStartsWith("ab", "abc"));  // text ends first
    EXPECT_FALSE(StrStartsWith("abc", "aB"));
    EXPECT_FALSE(WStrStartsWith(nullptr, u"a"));
    EXPECT_TRUE(WStrStartsWith(u"zone_door", u""));
    EXPECT_TRUE(WStrStartsWith(u"zone_door", u"zone_"));
    EXPECT_FALSE(WStrStartsWith(u"zo", u"zone_"));
}

TEST(TextHelpers, NullSafeCompares) {
    EXPECT_EQ(SafeStrCmp(nullptr, nullptr), 0);
    EXPECT_EQ(SafeStrCmp("a", nullptr), 1);
    EXPECT_EQ(SafeStrCmp(nullptr, "a"), -1);
    EXPECT_LT(SafeStrCmp("a", "b"), 0);
    EXPECT_EQ(SafeStrICmp("MainMenu", "mainmenu"), 0);
    EXPECT_EQ(SafeStrICmp(nullptr, nullptr), 0);
    EXPECT_EQ(SafeStrICmp("a", nullptr), 1);
    EXPECT_EQ(SafeStrICmp(nullptr, "a"), -1);
    EXPECT_LT(SafeStrICmp("_", "A"), 0);  // folded to lower case: '_' < 'a'
}

TEST(Log, LinesAreCutAt511CharactersAndWrittenAsFormatted) {
    LogCapture log;
    // The newline comes on top of the 511 characters, so a cut line still ends properly and the
    // next one starts on its own.
    LogPrintf("%s", std::string(600, 'x').c_str());
    LogPrintf("Loading:%s...", "data/%%/server.xml");
    EXPECT_EQ(log.Text(), std::string(511, 'x') + "\nLoading:data/%%/server.xml...\n");
}

TEST(Log, NothingIsWrittenBeforeThePathIsSet) {
    SetLogPath("");
    LogPrintf("lost %d", 1);  // must not fail
    LogCapture log;
    LogPrintf("kept");
    EXPECT_EQ(log.Text(), "kept\n");
}

TEST(Log, LinesOfSeveralThreadsNeverInterleave) {
    LogCapture log;
    const int kLines = 1000;
    // The lambda may use kLines without capturing it, since it is a const int with a constant
    // initializer.
    auto writer = [](char c) {
        std::string text(100, c);
        for (int i = 0; i < kLines; ++i) LogPrintf("%s", text.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::string contents = log.Text();
    int count[2] = {0, 0};
    size_t pos = 0;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = contents.substr(pos, end - pos);
        ASSERT_TRUE(line == std::string(100, 'a') || line == std::string(100, 'b')) << line;
        // The assertion above guarantees that the first character is 'a' or 'b', so the index is 0
        // or 1.
        ++count[line[0] - 'a'];
        pos = end + 1;
    }
    EXPECT_EQ(count[0], kLines);
    EXPECT_EQ(count[1], kLines);
}

TEST(Formatters, ResultsArePerThreadAndCut) {
    EXPECT_STREQ(StrFormat("%s:%i", "a", 5), "a:5");
    EXPECT_EQ(std::string(StrFormat("%s", std::string(700, 'y').c_str())), std::string(511, 'y'));
    EXPECT_STREQ(DebugFormat("state:%i", 3), "state:3");

    EXPECT_EQ(std::u16string(WStrFormat(u"%s (%i)", u"Keys", 3)), u"Keys (3)");
    EXPECT_EQ(std::u16string(WStrFormat(u"%04i", 42)), u"0042");
    std::u16string longText(2000, u'w');
    EXPECT_EQ(std::u16string(WStrFormat(u"%s", longText.c_str())), std::u16string(1023, u'w'));

    // Another thread's call does not overwrite this thread's result.
    const char* mine = StrFormat("main");
    // Joining at once makes the worker's call finish before mine is read again.
    std::thread([] { StrFormat("worker"); }).join();
    EXPECT_STREQ(mine, "main");
}
