// The tagged value stream: exact bytes of each value, the presets and the
// sticky error flag, values cut anywhere, and lengths and counts the data
// cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "player/Saver.h"
#include "tests/common/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(Saver&)>& write) {
    Saver s;
    s.OpenWriteMemory();
    write(s);
    return s.GetBytes();
}

TEST(StreamTest, ValuesHaveTheirBytes) {
    struct Case {
        const char* what;
        std::function<void(Saver&)> write;
        Bytes bytes;
    };
    const Case cases[] = {
        {"int 5", [](Saver& s) { s.WriteInt(5); }, {0x02, 0x05, 0, 0, 0}},
        {"int -2", [](Saver& s) { s.WriteInt(-2); }, {0x02, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"true", [](Saver& s) { s.WriteBool(true); }, {0x05, 0x01, 0, 0, 0}},
        {"false", [](Saver& s) { s.WriteBool(false); }, {0x05, 0, 0, 0, 0}},
        {"string abc", [](Saver& s) { s.WriteString("abc"); }, {0x03, 0x03, 0, 0, 0, 0x61, 0x62, 0x63}},
        {"wide abc", [](Saver& s) { s.WriteWString(u"abc"); },
         {0x04, 0x03, 0, 0, 0, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
        {"empty string", [](Saver& s) { s.WriteString(""); }, {0x03, 0, 0, 0, 0}},
        {"0.75f", [](Saver& s) { s.WriteFloat(0.75f); }, {0x06, 0x00, 0x00, 0x40, 0x3F}},
        {"'VARS'", [](Saver& s) { s.WriteUInt(0x56415253); }, {0x01, 0x53, 0x52, 0x41, 0x56}},
        {"byte", [](Saver& s) { s.WriteChar(0xAB); }, {0x07, 0xAB}},
        {"null blob", [](Saver& s) { s.WriteBlob(nullptr); }, {0x08, 0, 0, 0, 0}},
        {"blob hi", [](Saver& s) { s.WriteBlob("hi"); }, {0x08, 0x02, 0, 0, 0, 'h', 'i'}},
        {"raw", [](Saver& s) { s.WriteRaw("xy", 2); }, {0x02, 0, 0, 0, 'x', 'y'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Written(c.write), c.bytes);
    }
}

TEST(StreamTest, ValuesReadBack) {
    const Bytes bytes = Written([](Saver& s) {
        s.WriteUInt(0xFFFFFFFF);
        s.WriteInt(std::numeric_limits<int32_t>::min());
        s.WriteString(std::string("a\0b", 3));
        s.WriteWString(u"\u00c9va\xd800");
        s.WriteBool(true);
        s.WriteFloat(-0.0f);
        s.WriteChar(0);
        s.WriteBlob("xyz");
    });
    Saver s;
    s.OpenReadBytes(bytes);
    uint32_t u;
    int32_t i;
    std::string str;
    std::u16string wide;
    bool b;
    float f;
    uint8_t c;
    Bytes blob;
    EXPECT_TRUE(s.ReadUInt(u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_TRUE(s.ReadInt(i));
    EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(s.ReadString(str));
    EXPECT_EQ(str, std::string("a\0b", 3));
    EXPECT_TRUE(s.ReadWString(wide));
    EXPECT_EQ(wide, u"\u00c9va\xd800");
    EXPECT_TRUE(s.ReadBool(b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(s.ReadFloat(f));
    EXPECT_TRUE(std::signbit(f));
    EXPECT_TRUE(s.ReadChar(c));
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(s.ReadBlob(blob));
    EXPECT_EQ(blob, (Bytes{'x', 'y', 'z'}));
    EXPECT_FALSE(s.HasError());
    EXPECT_EQ(s.GetRemaining(), 0u);
    // The end of the data reads as a wrong tag.
    EXPECT_FALSE(s.ReadInt(i));
    EXPECT_TRUE(s.HasError());
}

TEST(StreamTest, AnyNonZeroIntIsTrue) {
    Saver s;
    s.OpenReadBytes({0x05, 0x00, 0x01, 0x00, 0x00});
    bool b = false;
    EXPECT_TRUE(s.ReadBool(b));
    EXPECT_TRUE(b);
}

TEST(StreamTest, AWrongTagIsStickyAndLeavesPresets) {
    Saver s;
    s.OpenReadBytes(Written([](Saver& w) {
        w.WriteFloat(1.5f);
        w.WriteInt(7);
    }));
    int32_t i = 99;
    EXPECT_FALSE(s.ReadInt(i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(s.HasError());
    // Every later read fails without reading, the right type included.
    float f = 3.0f;
    EXPECT_FALSE(s.ReadFloat(f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(s.ReadInt(i));
    // Only the tag was taken.
    EXPECT_EQ(s.GetPosition(), 1u);
}

TEST(StreamTest, PresetsOnAClosedStream) {
    Saver s;
    uint8_t c = 0;
    EXPECT_FALSE(s.ReadChar(c));
    EXPECT_EQ(c, ' ');
    bool b = true;
    EXPECT_FALSE(s.ReadBool(b));
    EXPECT_FALSE(b);
    std::string str = "old";
    EXPECT_FALSE(s.ReadString(str));
    EXPECT_TRUE(str.empty());
    std::u16string wide = u"old";
    EXPECT_FALSE(s.ReadWString(wide));
    EXPECT_TRUE(wide.empty());
    Bytes blob{1, 2};
    EXPECT_FALSE(s.ReadBlob(blob));
    EXPECT_TRUE(blob.empty());
    // Nothing was read, so nothing failed: the flag stays clear.
    EXPECT_FALSE(s.HasError());
    EXPECT_FALSE(s.WriteInt(1));
    EXPECT_FALSE(s.Close());
}

TEST(StreamTest, ANullBlobReadsAsAnEmptyOne) {
    Saver s;
    s.OpenReadBytes(Written([](Saver& w) { w.WriteBlob(nullptr); }));
    Bytes blob{9};
    EXPECT_TRUE(s.ReadBlob(blob));
    EXPECT_TRUE(blob.empty());
}

TEST(StreamTest, OpeningClearsTheErrorAndWritesNeverSetIt) {
    testutil::TempDir dir;
    const std::string path = dir.Write("v.dat", std::string("\x02\x07\x00\x00\x00", 5));
    Saver s;
    s.OpenReadBytes({0x06, 0, 0, 0, 0});
    int32_t i;
    EXPECT_FALSE(s.ReadInt(i));
    EXPECT_TRUE(s.HasError());
    s.Close();
    EXPECT_TRUE(s.HasError());  // closing keeps the flag
    ASSERT_TRUE(s.OpenRead(path.c_str()));
    EXPECT_FALSE(s.HasError());
    EXPECT_TRUE(s.ReadInt(i));
    EXPECT_EQ(i, 7);

    s.OpenWriteMemory();
    EXPECT_FALSE(s.ReadInt(i));  // a write stream reads nothing
    EXPECT_TRUE(s.WriteString(std::string(1000, 'x')));
    EXPECT_FALSE(s.HasError());
    // A failed open leaves the stream closed.
    EXPECT_FALSE(s.OpenRead((dir / "missing.dat").c_str()));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.OpenRead(dir.str().c_str()));  // a folder is no file
}

// Every value of every type, cut after each of its bytes (the tag kept):
// the read fails with its preset and sets the flag.
TEST(StreamTest, EveryValueCutAtEveryPayloadByteFails) {
    struct Case {
        const char* what;
        std::function<void(Saver&)> write;
        std::function<bool(Saver&)> read;  // true when the read failed with its preset
    };
    const Case cases[] = {
        {"uint", [](Saver& s) { s.WriteUInt(0x12345678); },
         [](Saver& s) { uint32_t v = 1; return !s.ReadUInt(v) && v == 0; }},
        {"int", [](Saver& s) { s.WriteInt(-9); }, [](Saver& s) { int32_t v = 1; return !s.ReadInt(v) && v == 0; }},
        {"bool", [](Saver& s) { s.WriteBool(true); }, [](Saver& s) { bool v = true; return !s.ReadBool(v) && !v; }},
        {"float", [](Saver& s) { s.WriteFloat(2.5f); },
         [](Saver& s) { float v = 1; return !s.ReadFloat(v) && v == 0.0f; }},
        {"byte", [](Saver& s) { s.WriteChar('q'); }, [](Saver& s) { uint8_t v = 0; return !s.ReadChar(v) && v == ' '; }},
        {"string", [](Saver& s) { s.WriteString("hello"); },
         [](Saver& s) { std::string v = "x"; return !s.ReadString(v) && v.empty(); }},
        {"wide", [](Saver& s) { s.WriteWString(u"hey"); },
         [](Saver& s) { std::u16string v = u"x"; return !s.ReadWString(v) && v.empty(); }},
        {"blob", [](Saver& s) { s.WriteBlob("abcd"); },
         [](Saver& s) { Bytes v{1}; return !s.ReadBlob(v) && v.empty(); }},
    };
    for (const Case& c : cases) {
        const Bytes whole = Written(c.write);
        for (size_t keep = 1; keep < whole.size(); ++keep) {
            SCOPED_TRACE(std::string(c.what) + " cut to " + std::to_string(keep) + " bytes");
            Saver s;
            s.OpenReadBytes(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
            EXPECT_TRUE(c.read(s));
            EXPECT_TRUE(s.HasError());
        }
    }
}

// A length of 0xFFFFFFFF in a file of 20 bytes is a cut value: nothing is
// allocated for it (the damaged-file tests run with a 64 MB allocation cap).
TEST(StreamTest, LengthsBeyondTheDataFail) {
    const Bytes tags = {Saver::TAG_STRING, Saver::TAG_WSTRING, Saver::TAG_BLOB};
    for (uint8_t tag : tags) {
        SCOPED_TRACE(static_cast<int>(tag));
        Bytes file(20, 'z');
        file[0] = tag;
        file[1] = file[2] = file[3] = file[4] = 0xFF;
        Saver s;
        s.OpenReadBytes(file);
        std::string str;
        std::u16string wide;
        Bytes blob;
        const bool read = tag == Saver::TAG_STRING ? s.ReadString(str)
                          : tag == Saver::TAG_WSTRING ? s.ReadWString(wide)
                                                      : s.ReadBlob(blob);
        EXPECT_FALSE(read);
        EXPECT_TRUE(s.HasError());
        EXPECT_TRUE(str.empty() && wide.empty() && blob.empty());
    }
    // A wide length of half the rest plus one unit does not fit either.
    Saver s;
    s.OpenReadBytes({Saver::TAG_WSTRING, 2, 0, 0, 0, 'a', 0, 'b'});
    std::u16string wide;
    EXPECT_FALSE(s.ReadWString(wide));
}

TEST(StreamTest, CountsAreCheckedAgainstTheBytesLeft) {
    Saver s;
    s.OpenReadBytes(Bytes(40, 0));
    EXPECT_TRUE(s.FitsCount(0, 10));
    EXPECT_TRUE(s.FitsCount(-5, 10));  // a negative count loops zero times
    EXPECT_TRUE(s.FitsCount(4, 10));
    EXPECT_FALSE(s.HasError());
    EXPECT_FALSE(s.FitsCount(5, 10));
    EXPECT_TRUE(s.HasError());
    s.OpenReadBytes(Bytes(40, 0));
    EXPECT_FALSE(s.FitsCount(0x7FFFFFFF, 5));
    EXPECT_FALSE(s.FitsCount(INT64_C(0xFFFFFFFF) * 20, 20));
    // A failed stream fits nothing more.
    EXPECT_FALSE(s.FitsCount(1, 1));
}

}  // namespace
