// Text layout in the box font (every letter a 10 x 12 box, a = c = 1, so an
// advance of 12; line height 16): alignment in the owner's bounds, lines,
// style tags, missing glyphs, the five formatter types and word wrapping.
#include "tests/scene/text/TextFixture.h"

namespace texttest {
namespace {

const math::rect kBox(100.0f, 50.0f, 200.0f, 100.0f);

// "AB" (24 wide, 16 high) in the box (100,50)-(200,100) under every alignment.
TEST_F(TextTest, LayoutPlacesALineByTheAlignFlags) {
    ASSERT_TRUE(LoadFonts());
    const struct {
        int32_t align;
        const char* a;
        const char* b;
    } cases[] = {
        {TEXT_LEFT | TEXT_TOP, "101,50-111,62", "113,50-123,62"},
        {15, "139,67-149,79", "151,67-161,79"},  // "Center": x 150 - 12, y 75 - 8
        {TEXT_RIGHT | TEXT_TOP, "177,50-187,62", "189,50-199,62"},
        {TEXT_RIGHT | TEXT_BOTTOM, "177,84-187,96", "189,84-199,96"},
        {0, "177,84-187,96", "189,84-199,96"},   // none: right and bottom
        {13, "101,67-111,79", "113,67-123,79"},  // "Left": left, centred vertically
        {7, "139,50-149,62", "151,50-161,62"},   // "Top": centred horizontally, top
        {TEXT_LEFT | TEXT_BOTTOM, "101,84-111,96", "113,84-123,96"},
    };
    for (const auto& c : cases) {
        SpriteText* t = Lay(u"AB", c.align, kBox);
        EXPECT_EQ(RectOf(t, 0), c.a) << "align " << c.align;
        EXPECT_EQ(RectOf(t, 1), c.b) << "align " << c.align;
        EXPECT_EQ(t->GetCharCount(), 2u);
    }
    // The offset moves the line.
    SpriteText* t = MakeModel(kBox)->GetTextSprite();
    t->SetOffset(math::vector2(3.0f, 4.0f));
    t->SetTextW(u"AB");
    EXPECT_EQ(RectOf(t, 0), "104,54-114,66");
    // Without an owner model the box is (0,0)-(0,0).
    auto* node = new TransformNode();
    node->SetParent(root_, false);
    SpriteText plain(node);
    plain.SetTextW(u"AB");
    EXPECT_EQ(RectOf(&plain, 0), "1,0-11,12");
}

TEST_F(TextTest, LayoutPutsEachLineInPlaceAndEmptyLinesTakeNoHeight) {
    ASSERT_TRUE(LoadFonts());
    // Lines of 12 and 24 centred: 32 high in all, each line centred on its own.
    SpriteText* t = Lay(u"A\nBB", 15, kBox);
    EXPECT_EQ(RectOf(t, 0), "145,59-155,71");
    EXPECT_EQ(RectOf(t, 1), "139,75-149,87");
    // The b directly under the a: the empty line between has height 0.
    t = Lay(u"a\n\nb", TEXT_LEFT | TEXT_TOP, kBox);
    EXPECT_EQ(Codes(t), u"ab");
    EXPECT_EQ(RectOf(t, 1), "101,66-111,78");
    // Other control characters are dropped.
    t = Lay(u"a\tb\r", TEXT_LEFT | TEXT_TOP, kBox);
    EXPECT_EQ(Codes(t), u"ab");
}

TEST_F(TextTest, LayoutReadsStyleTags) {
    ASSERT_TRUE(LoadFonts());
    constexpr uint32_t kText = 0xFF00FF00u;
    const struct {
        const char16_t* in;
        const char16_t* shown;
        std::vector<uint32_t> colours;
        const char* why;
    } cases[] = {
        {u"50%%", u"50%", {kText, kText, kText}, "%% is a percent sign"},
        {u"%cFF0000FF%x%uc%y", u"xy", {0xFF0000FFu, kText}, "colour, then back to the text colour"},
        {u"%cFF0000FF%a%ua%b", u"ab", {0xFF0000FFu, kText}, "%ua% resets everything"},
        {u"%zz9%A", u"A", {kText}, "an unknown tag is removed"},
        {u"5%s", u"5%", {kText, kText}, "'s' ends a tag: %s shows '%' and drops the s"},
        {u"%iA", u"%A", {kText, kText}, "so does 'i'"},
        {u"7%x", u"7%x", {kText, kText, kText}, "nothing ends the tag: the '%' is shown, the text goes on"},
        {u"%cFFff0000%Z", u"f0000%Z", {0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu},
         "a lower-case f ends a colour tag (at \"FF\"); its rest is text"},
        {u"%uf%A", u"%A", {kText, kText}, "the font reset never acts: the f ends the tag"},
    };
    for (const auto& c : cases) {
        SpriteText* t = MakeModel(kBox)->GetTextSprite();
        t->SetColor(kText);
        t->SetAlign(TEXT_LEFT | TEXT_TOP);
        t->SetTextW(c.in);
        EXPECT_EQ(Codes(t), c.shown) << c.why;
        std::vector<uint32_t> colours;
        for (const Char& ch : Chars(t)) colours.push_back(ch.colour);
        EXPECT_EQ(colours, c.colours) << c.why;
    }
}

TEST_F(TextTest, LayoutOffsetTagsMoveCharactersButNotThePen) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = Lay(u"A%px5%B%ux%C%py-3%D", TEXT_LEFT | TEXT_TOP, kBox);
    EXPECT_EQ(Codes(t), u"ABCD");
    EXPECT_EQ(RectOf(t, 0), "101,50-111,62");
    EXPECT_EQ(RectOf(t, 1), "118,50-128,62") << "moved by 5";
    EXPECT_EQ(RectOf(t, 2), "125,50-135,62") << "where the pen was";
    EXPECT_EQ(RectOf(t, 3), "137,47-147,59");
}

// é and Ж have no glyph in the box font: a 6 x 10 box 2 after the pen that
// moves it by 10, untextured, in the text colour.
TEST_F(TextTest, LayoutDrawsABoxForAMissingGlyph) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = Lay(u"AéB", TEXT_LEFT | TEXT_TOP, kBox);
    EXPECT_EQ(RectOf(t, 0), "101,50-111,62");
    EXPECT_EQ(RectOf(t, 1), "114,50-120,60");
    EXPECT_EQ(RectOf(t, 2), "123,50-133,62");
    EXPECT_EQ(t->GetCharQuads()[1].texture, -1);
    EXPECT_EQ(t->GetCharQuads()[1].v[3].u, 0.0f);
    EXPECT_NE(t->GetCharQuads()[0].texture, -1);
    EXPECT_EQ(t->GetCharColors()[1], t->GetColor());
    // Right-aligned, a missing glyph counts 10.
    t = Lay(u"éé", TEXT_RIGHT | TEXT_TOP, kBox);
    EXPECT_EQ(RectOf(t, 0), "182,50-188,60");
}

TEST_F(TextTest, LayoutByFormatterType) {
    ASSERT_TRUE(LoadFonts());
    constexpr int32_t kLeftTop = TEXT_LEFT | TEXT_TOP;
    SpriteText* t = Lay(u"A\nB%%", kLeftTop, kBox, 1);
    EXPECT_EQ(Codes(t), u"AB%%") << "type 1: one line, no tags";
    EXPECT_EQ(RectOf(t, 1), "113,50-123,62");
    t = Lay(u"A\nB%%", kLeftTop, kBox, 2);
    EXPECT_EQ(Codes(t), u"AB%%") << "type 2: lines, no tags";
    EXPECT_EQ(RectOf(t, 1), "101,66-111,78");
    t = Lay(u"A B", kLeftTop, kBox, 5);
    EXPECT_EQ(t->GetCharCount(), 0u) << "type 5 lays no wide text out";
    t->SetText("AB");
    EXPECT_EQ(t->GetCharCount(), 2u) << "but 8-bit text";
    // 8-bit text is one line in every type.
    for (int32_t type : {1, 2, 3, 4}) {
        SpriteText* u = MakeModel(kBox)->GetTextSprite();
        u->SetAlign(kLeftTop);
        u->SetFormatter(type);
        u->SetText("A\nB");
        EXPECT_EQ(u->GetFormatter()->GetType(), type);
        EXPECT_EQ(Codes(u), u"AB") << type;
        EXPECT_EQ(u->GetCharRects()[1].min.y, u->GetCharRects()[0].min.y) << type;
    }
}

// Type 4: "AA " is 36 wide, and "BB" fits beside it only if 60 > 36 + 24.
TEST_F(TextTest, LayoutWrapsWordsInTheOwnersBox) {
    ASSERT_TRUE(LoadFonts());
    const math::rect narrow(100.0f, 50.0f, 160.0f, 150.0f);
    SpriteText* t = Lay(u"AA BB CC", TEXT_LEFT | TEXT_TOP | TEXT_EXPAND, narrow);
    EXPECT_EQ(t->GetFormatter()->GetType(), 4);
    const char* expected[] = {"101,50-111,62", "113,50-123,62", "101,66-111,78",
                              "113,66-123,78", "101,82-111,94", "113,82-123,94"};
    ASSERT_EQ(t->GetCharCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(RectOf(t, i), expected[i]) << i;
    // Runs of spaces count as one; two words fit on a wider line.
    t = Lay(u"A   B", TEXT_LEFT | TEXT_TOP | TEXT_EXPAND, narrow);
    EXPECT_EQ(RectOf(t, 1), "125,50-135,62");

    // A word at least as wide as the box gets a line of its own and overflows;
    // a line's width excludes the space after its last word (right-aligned A
    // ends at the box's right edge, less its c).
    t = Lay(u"A BBBBBB C", TEXT_RIGHT | TEXT_TOP | TEXT_EXPAND, math::rect(0.0f, 0.0f, 60.0f, 100.0f));
    EXPECT_EQ(RectOf(t, 0), "49,0-59,12");
    EXPECT_EQ(RectOf(t, 1), "-11,16--1,28");
    EXPECT_EQ(RectOf(t, 7), "49,32-59,44");

    // Centred both ways: the total height 16 in 100, plus half the spacing (2).
    t = Lay(u"AB", 31, math::rect(0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ(RectOf(t, 0), "39,44-49,56");
    t = Lay(u"AB", TEXT_LEFT | TEXT_BOTTOM | TEXT_EXPAND, math::rect(0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ(RectOf(t, 0), "1,84-11,96");
    // A text that begins with a line break starts a line lower.
    t = Lay(u"\nAB", TEXT_LEFT | TEXT_TOP | TEXT_EXPAND, narrow);
    EXPECT_EQ(RectOf(t, 0), "101,66-111,78");
    // The offset is the glyphs' origin.
    SpriteText* o = MakeModel(narrow)->GetTextSprite();
    o->SetAlign(TEXT_LEFT | TEXT_TOP | TEXT_EXPAND);
    o->SetOffset(math::vector2(3.0f, 4.0f));
    o->SetTextW(u"AB");
    EXPECT_EQ(RectOf(o, 0), "104,54-114,66");
}

// An owner that is not a model wraps in the empty box: every word on a line of its own.
TEST_F(TextTest, LayoutWrapsInAnEmptyBoxWithoutAnOwnerModel) {
    ASSERT_TRUE(LoadFonts());
    auto* node = new TransformNode();
    node->SetParent(root_, false);
    SpriteText t(node);
    t.SetAlign(TEXT_LEFT | TEXT_TOP | TEXT_EXPAND);
    t.SetTextW(u"AA BB");
    ASSERT_EQ(t.GetCharCount(), 4u);
    EXPECT_EQ(RectOf(&t, 0), "1,0-11,12");
    EXPECT_EQ(RectOf(&t, 2), "1,16-11,28");
    SpriteText none(nullptr);
    none.SetAlign(TEXT_LEFT | TEXT_TOP | TEXT_EXPAND);
    none.SetTextW(u"AA BB");
    EXPECT_EQ(RectOf(&none, 2), "1,16-11,28");
}

}  // namespace
}  // namespace texttest
