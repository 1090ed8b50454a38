/*
 * Pins down how data file text becomes numbers and how element names find their loaders. The
 * vocabulary tests feed tables of text and expected value through CheckTable, with absent, empty
 * and unknown text among the cases. The registry tests use ScopedLoader objects on the shared
 * NodeRegistrator, where the end of a scope brings back what was registered before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "tests/data/DataTestUtil.h"

namespace {

struct IntCase {
    const char* text;  // null: absent
    int expected;
};

// Casting the result to int lets one table serve parsers with different return types; values with
// the top bit set are therefore listed as casts from unsigned.
template <class Parse>
void CheckTable(Parse parse, std::initializer_list<IntCase> cases) {
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // An exact-size heap copy: a read past the text's NUL is caught.
        std::unique_ptr<char[]> copy;
        // For a null text the copy stays empty, so the parser receives a null pointer.
        if (c.text) {
            copy.reset(new char[std::strlen(c.text) + 1]);
            std::memcpy(copy.get(), c.text, std::strlen(c.text) + 1);
        }
        EXPECT_EQ(static_cast<int>(parse(copy.get())), c.expected);
    }
}

TEST(Vocabulary, BlendModes) {
    // The names are case-sensitive and unknown ones give 0. COMMON takes numbers at columns 7 and
    // 10 and packs them above an 8: 5 and 6 give 0x05060008. A second number of -1 fills the upper
    // 16 bits, which hides the 7 in "COMMON 7".
    CheckTable(ParseBlendMode, {
        {"NORMAL", 0}, {"ADDITIVE", 1}, {"WHITECOLOR", 2}, {"COLOR", 3}, {"COLORED", 3},
        {"BLACKCOLOR", 4}, {"ALPHAREF", 5}, {"LINE", 6}, {"LINES", 6}, {"additive", 0},
        {"COMMON 05 06", 0x05060008}, {"COMMON 1  2", 0x01020008},
        {"COMMON", static_cast<int>(0xFFFF0008u)},       // nothing read past its end
        {"COMMON 7", static_cast<int>(0xFFFF0008u)},     // column 10 is past the end: -1
        {"COMMON-3 -4", 0x03040008},                     // columns 7 and 10 hold "3 -4" and "4"
        {"COMMONxx12 34", static_cast<int>(0xFFFF0008u)},  // neither column starts with a digit
        {"", 0}, {nullptr, 0}, {"OTHER", 0},
    });
}

TEST(Vocabulary, FlagLists) {
    // Reading stops at the first name it does not know and keeps the bits found so far, so DYNAMIC
    // after "nope" is lost. A space after a name also ends the list, though that name still
    // counts.
    CheckTable(ParseFlagList, {
        {"B_NORMAL|B_PRESSED", 0x500}, {"B_NORMAL |B_PRESSED", 0x100}, {"A_SCALEX", 0x40000},
        {"DYNAMIC", 0x10}, {"B_ACTIVE|B_DISABLED|B_CHECKED|B_UNCHECKED", 0x3A00},
        {"A_ROTATION|A_POSITION|A_SCALE|A_ONCE|A_RESET", 0x1F0000}, {"B_NORMAL|", 0x100},
        {"B_NORMAL|nope|DYNAMIC", 0x100}, {"|B_NORMAL", 0}, {"dynamic", 0}, {"", 0}, {nullptr, 0},
    });
}

TEST(Vocabulary, HexColours) {
    // Missing digits are zeros, so a six-digit colour has a top byte of 0, while empty or absent
    // text gives all bits set. In the nine-digit case the wrapped 1 is merged into the 9, which
    // already has that bit.
    CheckTable(ParseHexColor, {
        {"80FF0000", static_cast<int>(0x80FF0000u)}, {"#FF0000", 0x00FF0000}, {"ff", 0xFF},
        {"0x10", 0x10}, {"", static_cast<int>(0xFFFFFFFFu)}, {nullptr, static_cast<int>(0xFFFFFFFFu)},
        {"123456789", 0x23456789 | 0x1},  // nine digits: the ninth from the end wraps onto the last
        {"zz", 0},
    });
    // Differs from ParseHexColor in giving 0 for empty or absent text.
    CheckTable(ParseHexNumber, {{"", 0}, {nullptr, 0}, {"1A", 0x1A}});
}

TEST(Vocabulary, ControlTypes) {
    CheckTable(ParseControlType, {
        {"Button", 1}, {"button", 1}, {"CHECKBOX", 2}, {"Editbox", 3}, {"Progress", 4}, {"sliderhor", 5},
        {"Particle", 6}, {"Panel", 7}, {"Buttons", 0}, {"", 0}, {nullptr, 0},
    });
}

TEST(Vocabulary, Alignment) {
    // Two spellings with different results: "Left" is a whole-word name worth 13, while LEFT in an
    // upper-case list is the single bit 1. RIGHT|BOTTOM|EXPAND is 2 + 8 + 16 = 26.
    CheckTable(ParseAlign, {
        {"Center", 15}, {"Top", 7}, {"Bottom", 11}, {"Left", 13}, {"LeftTop", 5}, {"Right", 14},
        {"RightTop", 6}, {"Expand", 31}, {"center", 0}, {"LEFT|TOP", 5}, {"RIGHT|BOTTOM|EXPAND", 26},
        {"LEFTX", 1}, {"TOP|left", 4}, {"", 0}, {nullptr, 0},
    });
}

TEST(Vocabulary, ParticleTypes) {
    // The mask picks the set of names as well as the bits: TANGENT is 2 under 15 but 16 under 240,
    // and NORMAL is unknown there. A mask other than the three gives 0.
    struct Case {
        int mask;
        const char* text;
        int expected;
    } cases[] = {
        {15, "NORMAL", 1},   {15, "tangent", 2},  {15, "Center", 3},  {15, "LINEAR", 0},
        {240, "TANGENT", 16}, {240, "center", 32}, {240, "NORMAL", 0}, {3840, "LINEAR", 256},
        {3840, "Square", 512}, {3840, "sqrt", 768}, {3840, "SQRTX", 0}, {7, "NORMAL", 0},
        {15, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + " " + (c.text ? c.text : "(null)"));
        EXPECT_EQ(ParseTypeBits(c.mask, c.text), c.expected);
    }
    EXPECT_STREQ(TypeBitsAttribute(15), "velocity_type");
    EXPECT_STREQ(TypeBitsAttribute(240), "force_type");
    EXPECT_STREQ(TypeBitsAttribute(3840), "influence_type");
    EXPECT_EQ(TypeBitsAttribute(16), nullptr);
}

TEST(Vocabulary, TruthValues) {
    CheckTable(IsTrueString, {{"true", 1}, {"TRUE", 1}, {"True", 1}, {"true ", 0}, {"1", 0}, {"", 0}, {nullptr, 0}});
}

// Two empty types, so that a test can tell by dynamic_cast which registration made an object.
struct FirstLoad : ILoadable {
    void Begin(ILoadable*, IElementLoad*) override {}
};
struct SecondLoad : ILoadable {
    void Begin(ILoadable*, IElementLoad*) override {}
};

TEST(NodeRegistrator, LaterRegistrationReplacesAndNamesAreExact) {
    NodeRegistrator* registry = Singleton<NodeRegistrator>::Instance();
    {
        datatest::ScopedLoader first("TestReplace", &LoaderRegistration<FirstLoad>::Make);
        EXPECT_EQ(registry->FindFactory("TestReplace"), &LoaderRegistration<FirstLoad>::Make);
        {
            datatest::ScopedLoader second("TestReplace", &LoaderRegistration<SecondLoad>::Make);
            // The factory returns a new object that the caller must delete.
            ILoadable* made = registry->FindFactory("TestReplace")();
            EXPECT_NE(dynamic_cast<SecondLoad*>(made), nullptr);
            delete made;
        }
        EXPECT_EQ(registry->FindFactory("testreplace"), nullptr);
        // The inner scope has ended, so the first registration is back, not an empty entry.
        EXPECT_EQ(registry->FindFactory("TestReplace"), &LoaderRegistration<FirstLoad>::Make);
    }
    EXPECT_EQ(registry->FindFactory("TestReplace"), nullptr);
}

TEST(NodeRegistrator, NamesListEachRegisteredElementOnceSorted) {
    NodeRegistrator* registry = Singleton<NodeRegistrator>::Instance();
    // Checks the sort order on each call too, so it also holds once the names are gone.
    auto count = [registry](const std::string& name) {
        const std::vector<std::string> names = registry->Names();
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        return std::count(names.begin(), names.end(), name);
    };
    {
        datatest::ScopedLoader first("TestNamed", &LoaderRegistration<FirstLoad>::Make);
        datatest::ScopedLoader second("TestNamed", &LoaderRegistration<SecondLoad>::Make);
        EXPECT_EQ(count("TestNamed"), 1);
    }
    EXPECT_EQ(count("TestNamed"), 0);
}

}  // namespace
