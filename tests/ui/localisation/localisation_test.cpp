/*
 * Checks how PanelManager loads a UTF-16 text table, answers lookups by key and replaces single
 * texts. The tests build a file's bytes in memory, write them to a temporary folder, load them and
 * compare what the manager then returns. The table lives in a singleton, so it carries over from
 * one load to the next until Destroy, which ends each test and also separates loads inside some of
 * them. Log output goes to a file in the same folder, which lets a test demand either silence or
 * an exact line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "tests/common/TempDir.h"
#include "ui/PanelManager.h"

namespace {

// Little-endian UTF-16 bytes of text behind a first unit (normally the
// byte-order mark).
std::string Utf16(const std::u16string& text, char16_t first = 0xFEFF) {
    std::string bytes;
    // Writes the low byte first whatever the host's byte order: U+0416 becomes 16 04.
    auto put = [&bytes](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    put(first);
    for (char16_t unit : text) put(unit);
    return bytes;
}

// Building a std::u16string from a null pointer is undefined, so null becomes a visible "(null)"
// and fails a comparison normally.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : u"(null)"; }

// Fresh table and a fresh log file for every test.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogPath(log_); }
    void TearDown() override {
        // The log path is cleared while the temporary folder still exists, because the fixture's
        // members are destroyed only after TearDown.
        SetLogPath("");
        PanelManager::Destroy();
    }

    // Asks for the instance on each call; a stored reference would dangle after the Destroy calls
    // made in the middle of some tests.
    PanelManager& Pm() { return *PanelManager::Instance(); }
    // Writes bytes to a file and loads it.
    bool LoadBytes(const std::string& name, const std::string& bytes) {
        return Pm().LoadLocalisation(dir_.Write(name, bytes).c_str());
    }
    std::string Log() const { return testutil::ReadFile(log_); }

    // Must stay declared before log_, whose initialiser uses it.
    testutil::TempDir dir_;
    std::string log_ = dir_ / "log.txt";
};

TEST_F(LocalisationTest, LoadsTheBuiltFixture) {
    const std::string path = std::string(QH_BINARY_DIR) + "/fixtures/text/text.txt";
    ASSERT_TRUE(Pm().LoadLocalisation(path.c_str()));
    struct Case {
        const char* key;
        const char16_t* text;
    } cases[] = {
        {"ID_HELLO", u"Hello $ID_NAME$!\nPrice 5$$"},  // '|' is a line break; '$' is kept for models
        {"ID_NAME", u"Caf\u00E9 \u0416\u0430\u0440"},
        {"A", u"bc"},     // every ';' after the first is dropped
        {"NOSEMI", u""},  // no ';': the whole line is the key of an empty text
        {"ID_LAST", u"kept"},  // the last line has no line feed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Pm().HasLocalisation(c.key));
        EXPECT_EQ(Text(Pm().GetLocalisation(c.key)), c.text);
    }
    // Carriage returns never reach a key or a text.
    EXPECT_FALSE(Pm().HasLocalisation("NOSEMI\r"));
    // The separating ';' must not end up in the key.
    EXPECT_FALSE(Pm().HasLocalisation("ID_HELLO;"));
    EXPECT_EQ(Log(), "");
}

// Each case loads one small file and looks up one key. For "key keeps the low byte", U+0141 is cut
// to 0x41, which is 'A', so the key reads "AB". For "odd last byte ignored", the mark and three
// units make 8 bytes, and the ninth is half a unit that must not spoil the text "v".
TEST_F(LocalisationTest, LineRules) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* key;
        const char16_t* text;
    } cases[] = {
        {"bar is a line break", Utf16(u"MENU_START;Start|Game\n"), "MENU_START", u"Start\nGame"},
        {"later semicolons dropped", Utf16(u"A;b;c\n"), "A", u"bc"},
        {"no semicolon", Utf16(u"JUST A LINE\n"), "JUST A LINE", u""},
        {"empty text", Utf16(u"E;\n"), "E", u""},
        {"CRLF", Utf16(u"K;v\r\nL;w\r\n"), "L", u"w"},
        {"tabs and control units ignored", Utf16(u"K\tE\x01Y;a\tb\x1F\n"), "KEY", u"ab"},
        {"key keeps the low byte", Utf16(u"\u0141B;x\n"), "AB", u"x"},
        {"first unit skipped, mark or not", Utf16(u"K;v\n", u'Z'), "K", u"v"},
        {"first unit skipped even as a line feed", Utf16(u"K;v\n", u'\n'), "K", u"v"},
        {"odd last byte ignored", Utf16(u"K;v") + "x", "K", u"v"},
        {"last line without line feed", Utf16(u"X;1\nY;2"), "Y", u"2"},
        {"last line without line feed, after CR", Utf16(u"X;1\r\nY;2\r"), "Y", u"2"},
        {"last line without semicolon or line feed", Utf16(u"X;1\nTAIL"), "TAIL", u""},
        {"repeated key in one file: the later line", Utf16(u"K;one\nK;two\n"), "K", u"two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share the key "K" and the text "v"; without an empty table, a leftover
        // entry could make a broken load pass.
        PanelManager::Destroy();
        ASSERT_TRUE(LoadBytes("case.txt", c.bytes));
        EXPECT_TRUE(Pm().HasLocalisation(c.key));
        EXPECT_EQ(Text(Pm().GetLocalisation(c.key)), c.text);
    }
}

TEST_F(LocalisationTest, CarriageReturnsLoadLikeBareLineFeeds) {
    const std::u16string lines[] = {u"ONE;first|line\n", u"TWO;x;y\n", u"THREE\n", u"FOUR;last"};
    std::u16string lf, crlf;
    for (const std::u16string& line : lines) {
        lf += line;
        // Only lines ending in a line feed gain a carriage return, so "FOUR;last" stays
        // unterminated in both versions. back() needs every sample line to be non-empty.
        crlf += line.back() == u'\n' ? line.substr(0, line.size() - 1) + u"\r\n" : line;
    }
    ASSERT_TRUE(LoadBytes("lf.txt", Utf16(lf)));
    std::vector<std::u16string> fromLf;
    // The texts are copied out before Destroy, so the later comparison never reads storage of a
    // destroyed manager.
    for (const char* key : {"ONE", "TWO", "THREE", "FOUR"}) fromLf.push_back(Text(Pm().GetLocalisation(key)));
    PanelManager::Destroy();
    ASSERT_TRUE(LoadBytes("crlf.txt", Utf16(crlf)));
    std::vector<std::u16string> fromCrlf;
    for (const char* key : {"ONE", "TWO", "THREE", "FOUR"}) fromCrlf.push_back(Text(Pm().GetLocalisation(key)));
    // Spelling out the expected texts catches the case where both files load alike but wrongly.
    EXPECT_EQ(fromLf, (std::vector<std::u16string>{u"first\nline", u"xy", u"", u"last"}));
    EXPECT_EQ(fromCrlf, fromLf);
}

TEST_F(LocalisationTest, AnUnreadableFileChangesNothing) {
    ASSERT_TRUE(LoadBytes("a.txt", Utf16(u"K;v\n")));
    EXPECT_FALSE(Pm().LoadLocalisation((dir_ / "missing.txt").c_str()));
    EXPECT_FALSE(Pm().LoadLocalisation(dir_.str().c_str()));  // a folder
    EXPECT_FALSE(Pm().LoadLocalisation(nullptr));
    EXPECT_EQ(Text(Pm().GetLocalisation("K")), u"v");
    // An empty file is readable and holds nothing.
    EXPECT_TRUE(LoadBytes("empty.txt", ""));
    EXPECT_EQ(Text(Pm().GetLocalisation("K")), u"v");
}

TEST_F(LocalisationTest, PathTakesTheLanguageCode) {
    // Without an application the language code is "EN".
    dir_.Write("text_EN.txt", Utf16(u"K;english\n"));
    // The "%%" in the path is replaced by the code, so "text_%%.txt" opens "text_EN.txt".
    EXPECT_TRUE(Pm().LoadLocalisation((dir_ / "text_%%.txt").c_str()));
    EXPECT_EQ(Text(Pm().GetLocalisation("K")), u"english");
}

TEST_F(LocalisationTest, LaterFilesReplaceEarlierTexts) {
    ASSERT_TRUE(LoadBytes("first.txt", Utf16(u"K;one\nONLY_FIRST;a\n")));
    // The raw pointer is kept, not a copy, because the last check compares addresses.
    const char16_t* before = Pm().GetLocalisation("ONLY_FIRST");
    ASSERT_TRUE(LoadBytes("second.txt", Utf16(u"K;two\nONLY_SECOND;b")));
    EXPECT_EQ(Text(Pm().GetLocalisation("K")), u"two");
    EXPECT_EQ(Text(Pm().GetLocalisation("ONLY_FIRST")), u"a");
    EXPECT_EQ(Text(Pm().GetLocalisation("ONLY_SECOND")), u"b");
    // An entry the second file does not touch keeps its storage.
    EXPECT_EQ(Pm().GetLocalisation("ONLY_FIRST"), before);
}

TEST_F(LocalisationTest, NullAndEmptyKeys) {
    // The line ";no key" has an empty key. The load still succeeds, but asking for "" gives null,
    // not that text.
    ASSERT_TRUE(LoadBytes("a.txt", Utf16(u"K;v\n;no key\n")));
    EXPECT_EQ(Pm().GetLocalisation(nullptr), nullptr);
    EXPECT_EQ(Pm().GetLocalisation(""), nullptr);
    EXPECT_FALSE(Pm().HasLocalisation(nullptr));
    EXPECT_FALSE(Pm().HasLocalisation(""));
    EXPECT_EQ(Log(), "");
}

TEST_F(LocalisationTest, UnknownKeysAnswerWithTheKeyAndKeepEveryAnswer) {
    ASSERT_TRUE(LoadBytes("a.txt", Utf16(u"K;v\n")));
    const char16_t* first = Pm().GetLocalisation("ID_A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first), u"ID_A");
    EXPECT_FALSE(Pm().HasLocalisation("ID_A"));  // asking adds nothing

    // A caller holding the first answer while it asks for more (as nested
    // names do) still reads it unchanged.
    const char16_t* second = Pm().GetLocalisation("ID_B");
    EXPECT_EQ(Text(second), u"ID_B");
    EXPECT_EQ(Text(first), u"ID_A");
    // Asking again returns the same pointer, so a repeated miss reuses its stored answer.
    EXPECT_EQ(Pm().GetLocalisation("ID_A"), first);
    // A hundred further misses make the store of answers grow; a shared buffer, or a container
    // that moves its strings, would break the two pointers held here.
    for (int i = 0; i < 100; ++i) Pm().GetLocalisation(("ID_MORE_" + std::to_string(i)).c_str());
    EXPECT_EQ(Text(first), u"ID_A");
    EXPECT_EQ(Text(second), u"ID_B");

    // Bytes are widened one to one, not read as UTF-8.
    EXPECT_EQ(Text(Pm().GetLocalisation("caf\xE9")), u"caf\u00E9");

    // Once the key is loaded the table answers; the old answer stays readable.
    ASSERT_TRUE(LoadBytes("b.txt", Utf16(u"ID_A;found\n")));
    EXPECT_EQ(Text(Pm().GetLocalisation("ID_A")), u"found");
    EXPECT_EQ(Text(first), u"ID_A");
    EXPECT_EQ(Log(), "");
}

TEST_F(LocalisationTest, SetReplacesKnownTextsOnly) {
    ASSERT_TRUE(LoadBytes("a.txt", Utf16(u"PLAYER;nobody\n")));
    std::u16string name = u"Ada";
    Pm().SetLocalisation("PLAYER", name.c_str());
    name[0] = u'X';  // the table keeps its own copy
    EXPECT_EQ(Text(Pm().GetLocalisation("PLAYER")), u"Ada");
    EXPECT_EQ(Log(), "");

    // A null or empty key and a null text share one general message, while an unknown key is named
    // in its own.
    struct Case {
        const char* key;
        const char16_t* text;
        const char* log;
    } cases[] = {
        {nullptr, u"x", "localisation error\n"},
        {"", u"x", "localisation error\n"},
        {"PLAYER", nullptr, "localisation error\n"},
        {"NOPE", u"x", "can't find localisation:NOPE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // Emptying the log first means each comparison sees only this case's line.
        dir_.Write("log.txt", "");
        Pm().SetLocalisation(c.key, c.text);
        EXPECT_EQ(Log(), c.log);
        // No rejected call may touch the existing entry; in particular, a null text does not clear
        // it.
        EXPECT_EQ(Text(Pm().GetLocalisation("PLAYER")), u"Ada");
    }
    // The refused call must not have added the key, so the lookup below still answers with the key
    // itself.
    EXPECT_FALSE(Pm().HasLocalisation("NOPE"));
    EXPECT_EQ(Text(Pm().GetLocalisation("NOPE")), u"NOPE");
}

}  // namespace
