/*
 * Checks conversion between UTF-8 and UTF-16 in both directions and printf-style formatting into
 * fixed buffers, wide with FormatW and narrow with Format. Bad input to a conversion becomes
 * U+FFFD and does not fail the call. Most FormatW checks go through the helper W, which also
 * compares the returned count with the text's length; the tests of cutting use their own buffers,
 * to choose the size and look past the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Text.h"

namespace {

using platform::FormatW;

struct Utf8Case {
    const char* utf8;
    std::u16string utf16;
};

// A hex escape takes in as many hex digits as follow, so "\xE2\x82" and "A" are separate literals;
// joined, the A would become part of the escape.
TEST(Text, FromUtf8DecodesAndReplacesBadSequences) {
    const Utf8Case cases[] = {
        {"Keys", u"Keys"},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},                    // U+1F600 as a surrogate pair
        {"a\xFFz", u"a\xFFFDz"},                                  // never a lead byte
        {"\x80", u"\xFFFD"},                                      // lone continuation byte
        {"\xC0\xAF", u"\xFFFD\xFFFD"},                            // overlong '/'
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},                  // encoded surrogate D800
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},        // above U+10FFFF
        {"\xE2\x82" "A", u"\xFFFD" "A"},                          // cut sequence: one replacement
        {"x\xF0\x9F\x98", u"x\xFFFD"},                            // cut at the end
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(platform::FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(Text, ToUtf8EncodesPairsAndReplacesLoneSurrogates) {
    const Utf8Case cases[] = {
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xEF\xBF\xBD" "a", std::u16string(u"\xD83D") + u"a"},           // high without low
        {"\xEF\xBF\xBD\xEF\xBF\xBD", std::u16string(u"\xDE00\xD83D")},  // pair in the wrong order
        {"a\xEF\xBF\xBD", std::u16string(u"a\xD83D")},                   // high at the end
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(platform::ToUtf8(c.utf16), c.utf8) << c.utf8;
}

template <class... Args>
std::u16string W(const char16_t* fmt, Args... args) {
    char16_t buf[256];
    // The returned count leaves out the terminator. Expected texts must stay below 256 units, or
    // they would be cut.
    const int n = FormatW(buf, 256, fmt, args...);
    EXPECT_EQ(static_cast<size_t>(n), platform::StrLen16(buf));
    return buf;
}

TEST(Text, FormatWUsesTheWideMeaningsOfConversions) {
    EXPECT_EQ(W(u"%s (%i)", u"Keys", 3), u"Keys (3)");
    EXPECT_EQ(W(u"%s", u"\xD83D\xDE00"), u"\xD83D\xDE00");
    EXPECT_EQ(W(u"%S/%S", "narrow", "\xC3\xA9"), u"narrow/\u00E9");
    EXPECT_EQ(W(u"[%c%c]", u'Z', 0x263A), u"[Z\u263A]");
    EXPECT_EQ(W(u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null)|(null)");
    EXPECT_EQ(W(u"100%%"), u"100%");
}

TEST(Text, FormatWAppliesFlagsWidthAndPrecision) {
    EXPECT_EQ(W(u"%04i|%04i", 7, -7), u"0007|-007");
    EXPECT_EQ(W(u"%d|%u", -1, 4294967295u), u"-1|4294967295");
    EXPECT_EQ(W(u"%x|%X|%08X", 255u, 0xBEEFu, 0xABu), u"ff|BEEF|000000AB");
    EXPECT_EQ(W(u"%f|%.2f|%8.3f", 1.5, 3.14159, 1.5), u"1.500000|3.14|   1.500");
    EXPECT_EQ(W(u"%-5s|%5s|%.2s", u"ab", u"ab", u"abcdef"), u"ab   |   ab|ab");
    EXPECT_EQ(W(u"%+d|% d|%+d", 5, 5, -5), u"+5| 5|-5");
    // Each star takes its number from the arguments, ahead of the value: 5 is the width for 42, 4
    // the width for 1, and 3 the precision for the text.
    EXPECT_EQ(W(u"%*d|%-*d|%.*s", 5, 42, 4, 1, 3, u"abcdef"), u"   42|1   |abc");
    EXPECT_EQ(W(u"%-3c|", u'x'), u"x  |");
}

TEST(Text, FormatWKeepsUnknownConversionsAsText) {
    // The unknown %q uses up no argument, so the 4 is still there for %i.
    EXPECT_EQ(W(u"%q %i", 4), u"%q 4");
    EXPECT_EQ(W(u"end %"), u"end %");
}

TEST(Text, FormatWCutsAtTheBufferAndAlwaysTerminates) {
    const std::u16string longText(2000, u'x');
    char16_t buf[1025];
    // A guard one unit past the size passed in; it must survive the call.
    buf[1024] = u'#';
    EXPECT_EQ(FormatW(buf, 1024, u"%s", longText.c_str()), 1023);
    EXPECT_EQ(buf[1022], u'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');

    EXPECT_EQ(FormatW(buf, 4, u"%i", 123456), 3);
    EXPECT_EQ(std::u16string(buf), u"123");

    buf[0] = u'#';
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(FormatW(buf, 0, u"abc"), 0);
    EXPECT_EQ(buf[0], u'#');
}

TEST(Text, FormatCutsAndAlwaysTerminates) {
    char buf[9];
    buf[8] = '#';
    // The full text "abcdef-1234" has 11 characters. The result is 7, the number written, where
    // snprintf would return 11.
    EXPECT_EQ(platform::Format(buf, 8, "%s-%i", "abcdef", 1234), 7);
    EXPECT_STREQ(buf, "abcdef-");
    EXPECT_EQ(buf[8], '#');
    EXPECT_EQ(platform::Format(buf, sizeof buf, "%03d", 7), 3);
    EXPECT_STREQ(buf, "007");
}

}  // namespace
