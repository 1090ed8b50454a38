// qhprofile: player files as text and back. Every fixture round-trips
// through both directions; a value that cannot be read ends the dump with
// its offset; text that is not a value names its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/common/ShellQuote.h"
#include "tests/common/TempDir.h"

namespace {

using testutil::Quote;

// Drives the tool through the shell in both directions, text to binary with "write" and binary to
// text with "dump", and compares the results byte for byte. Run sends stdout and stderr to two
// files that the next Run overwrites, so a test has to copy Out before it runs the tool again.
// Text for "write" goes to input.txt and reaches the tool on standard input.
class QhProfileTest : public ::testing::Test {
protected:
    // Runs qhprofile; its exit code.
    int Run(const std::string& args, const std::string& input = "") {
        std::string command = Quote(QHPROFILE_EXE) + " " + args + " >" + Quote(out_) + " 2>" + Quote(err_);
        // An empty input adds no redirection, so the tool then inherits the test's own standard
        // input.
        if (!input.empty()) command += " <" + Quote(dir_.Write("input.txt", input));
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return testutil::ReadFile(out_); }
    std::string Err() const { return testutil::ReadFile(err_); }
    std::string Bytes(const std::string& name) const { return testutil::ReadFile(dir_ / name); }

    testutil::TempDir dir_;
    // Built from dir_, so dir_ has to stay declared above: members are initialised in order of
    // declaration.
    std::string out_ = dir_ / "stdout.txt";
    std::string err_ = dir_ / "stderr.txt";
};

TEST_F(QhProfileTest, EveryFixtureRoundTrips) {
    for (const char* name : {"common-windowed", "common-anna", "anna.prf"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string(QH_SOURCE_DIR) + "/tests/fixtures/player/" + name + ".txt";
        std::string built = std::string(QH_BINARY_DIR) + "/fixtures/player/" + name;
        // A name without a dot gets the suffix: common-anna becomes common-anna.dat, while
        // anna.prf stays as it is.
        if (std::string(name).find('.') == std::string::npos) built += ".dat";
        // The text given on standard input writes the build's fixture bytes.
        ASSERT_EQ(Run("write " + Quote(dir_ / "a"), testutil::ReadFile(text)), 0) << Err();
        EXPECT_EQ(Bytes("a"), testutil::ReadFile(built));
        // Dumped and written again: the same bytes.
        ASSERT_EQ(Run("dump " + Quote(dir_ / "a")), 0) << Out();
        // Copied before the next Run empties stdout.txt.
        const std::string dumped = Out();
        ASSERT_EQ(Run("write " + Quote(dir_ / "b"), dumped), 0) << Err();
        EXPECT_EQ(Bytes("b"), Bytes("a"));
    }
}

TEST_F(QhProfileTest, EveryKindOfValueRoundTrips) {
    // Doubled backslashes are escapes for the tool to read, while \xc3\xa9 and the like are raw
    // UTF-8 bytes in the input.
    const std::string text =
        "int -5\nint 0x80000000\nuint 0x56415253\nuint 7\nbool 0\nbool 1\nbool 7\n"
        "float 0.75\nfloat -0\nfloat 1e-45\nfloat inf\nfloat bits 0x7FC00001\n"
        "byte 0x00\nbyte 0xFF\nblob\nblob 00FF10\n"
        "str \"\"\nstr \"a\\\"b\\\\c\\x00\\xC3\\xA9 # not a comment\"\n"
        "wstr \"\\u00e9t\\u00E9 \\uD800 \\\" \\\\ \\u0001\"  # a comment\n"
        "wstr \"\xc3\xa9t\xc3\xa9 \xf0\x9f\x99\x82\"\n";
    ASSERT_EQ(Run("write " + Quote(dir_ / "a"), text), 0) << Err();
    // The message prints Out, not Err, because a dump reports a bad value on standard output.
    ASSERT_EQ(Run("dump " + Quote(dir_ / "a")), 0) << Out();
    const std::string dumped = Out();
    // 0x80000000 was given as a bit pattern and comes back as the signed decimal for the same 32
    // bits.
    EXPECT_NE(dumped.find("int -2147483648\n"), std::string::npos) << dumped;
    // The stored number is kept; folding it to 1 would change the bytes on the second write.
    EXPECT_NE(dumped.find("bool 7\n"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("float -0\n"), std::string::npos) << dumped;
    // This is a NaN with an extra bit set, which a plain "nan" could not carry.
    EXPECT_NE(dumped.find("float bits 0x7FC00001\n"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("blob 00FF10\n"), std::string::npos) << dumped;
    // In a str the bytes C3 A9 stay escaped, unlike in a wstr, and the # inside the quotes starts
    // no comment.
    EXPECT_NE(dumped.find("str \"a\\\"b\\\\c\\x00\\xC3\\xA9 # not a comment\"\n"), std::string::npos) << dumped;
    // Escaped units that are plain text come back as UTF-8; a lone surrogate
    // and a control unit stay escaped.
    EXPECT_NE(dumped.find("wstr \"\xc3\xa9t\xc3\xa9 \\uD800 \\\" \\\\ \\u0001\"\n"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("wstr \"\xc3\xa9t\xc3\xa9 \xf0\x9f\x99\x82\"\n"), std::string::npos) << dumped;
    ASSERT_EQ(Run("write " + Quote(dir_ / "b"), dumped), 0) << Err();
    // The dump may spell a value differently from the input, so the round trip is judged on bytes.
    EXPECT_EQ(Bytes("b"), Bytes("a"));
}

TEST_F(QhProfileTest, TheDumpStopsAtAValueItCannotRead) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // A value is a tag byte and its payload: 02 05 00 00 00 is int 5, five bytes, so the next
    // value starts at 5. The offset reported is where the bad value starts, not where the bytes
    // ran out. The cut string claims 9 bytes and has 2; its literal is split before "ab" because
    // \x00ab would read as one escape. Explicit lengths keep the zero bytes.
    const Case cases[] = {
        {std::string("\x02\x05\x00\x00\x00\x09", 6), "int 5\n# error at byte 5\n"},                 // unknown tag
        {std::string("\x02\x05\x00\x00\x00\x03\x09\x00\x00\x00" "ab", 12), "int 5\n# error at byte 5\n"},  // cut string
        {std::string("\x06\x00\x00", 3), "# error at byte 0\n"},                                    // cut float
        {std::string("\x05\x01\x00\x00", 4), "# error at byte 0\n"},                                // cut bool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        dir_.Write("bad", c.bytes);
        EXPECT_EQ(Run("dump " + Quote(dir_ / "bad")), 1);
        EXPECT_EQ(Out(), c.expected);
    }
}

TEST_F(QhProfileTest, TextThatIsNoValueNamesItsLine) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"int 1\nnumber 5\n", ":2: unknown value kind 'number'"},
        {"int 2147483648\n", ":1: an int expected"},
        {"uint -1\n", ":1: an unsigned int expected"},
        {"uint 0x100000000\n", ":1: an unsigned int expected"},
        {"# c\n\nbyte 0x100\n", ":3: a byte expected (0xHH)"},
        {"blob 0\n", ":1: a blob needs pairs of hexadecimal digits"},
        {"str \"abc\n", ":1: the text has no closing quote"},
        {"str \"\\q\"\n", ":1: unknown escape \\q"},
        {"wstr \"\xff\"\n", ":1: bad UTF-8"},
        {"int 1 2\n", ":1: text after the value"},
        {"float x\n", ":1: a float expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Run("write " + Quote(dir_ / "x"), c.text), 1);
        // The whole of stderr is compared, so a second message would fail the row as well.
        EXPECT_EQ(Err(), "<stdin>" + c.line + "\n");
        // Nothing may be written even when good values come first, as with the "int 1" in the
        // first row.
        EXPECT_FALSE(testutil::ReadFile(dir_ / "x").size());
    }
    // A missing argument gives 2, while a named file that does not exist gives 1.
    EXPECT_EQ(Run("dump"), 2);
    EXPECT_EQ(Run("dump " + Quote(dir_ / "missing")), 1);
}

}  // namespace
