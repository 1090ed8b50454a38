// Text sprites: fonts by name and index, offsets, the formatter switch of
// EXPAND, the visible count, the text transform (rotation and scale about the
// owner's centre, pixel snapping), colouring in the draw, the caret effect and
// the renderer's debug text sprite.
#include <cmath>

#include "core/Timer.h"
#include "platform/sys/Clock.h"
#include "scene/TextEdit.h"
#include "tests/scene/text/TextFixture.h"

namespace texttest {
namespace {

const math::rect kTextBox(0.0f, 0.0f, 100.0f, 50.0f);

TEST_F(TextTest, SpriteTextDropsATextWhileNoFontExists) {
    Model* m = MakeModel(kTextBox);
    SpriteText* t = m->SetTextW(u"AB");
    EXPECT_EQ(t->GetFont(), nullptr);
    EXPECT_EQ(t->GetCharCount(), 0u);
    EXPECT_EQ(t->GetFormatter(), nullptr) << "nothing was prepared";

    ASSERT_TRUE(LoadFonts());
    t->SetTextW(u"AB");
    EXPECT_EQ(t->GetFont(), gfx_->GetFont(0)) << "font 0 once there is one";
    EXPECT_EQ(t->GetCharCount(), 2u);

    // An index with no font behind it: a new text is dropped, the old one stays.
    t->SetFontIndex(7);
    t->SetTextW(u"ABC");
    EXPECT_EQ(t->GetCharCount(), 2u);
}

TEST_F(TextTest, SpriteTextSelectsFontsByNameAndUnknownNamesGetFontZero) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = MakeModel(kTextBox)->GetTextSprite();
    t->SetFont("sans14");
    EXPECT_EQ(t->GetFontIndex(), 1);
    EXPECT_EQ(t->GetFont(), gfx_->GetFont(1));
    t->SetFont("nosuchfont");
    EXPECT_EQ(t->GetFontIndex(), -1);
    EXPECT_EQ(t->GetFont(), gfx_->GetFont(0));
    t->SetFont(nullptr);
    EXPECT_EQ(t->GetFontIndex(), 0);
    t->SetFontIndex(5);
    EXPECT_EQ(t->GetFont(), nullptr);
}

TEST_F(TextTest, SpriteTextOffsetMovesTheLaidOutTextAtOnce) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = MakeModel(kTextBox)->GetTextSprite();
    t->SetTextW(u"AB");
    ASSERT_EQ(RectOf(t, 1), "13,0-23,12");
    t->SetOffset(math::vector2(5.0f, -2.0f));
    EXPECT_EQ(RectOf(t, 0), "6,-2-16,10");
    EXPECT_EQ(RectOf(t, 1), "18,-2-28,10");
    t->SetOffset(math::vector2(5.0f, -2.0f));
    EXPECT_EQ(RectOf(t, 0), "6,-2-16,10") << "no change, no move";
    t->SetTextW(u"AB");
    EXPECT_EQ(RectOf(t, 0), "6,-2-16,10") << "a new layout uses the offset";
}

TEST_F(TextTest, SpriteTextKeepsWrappingAfterExpandIsCleared) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = MakeModel(math::rect(0.0f, 0.0f, 30.0f, 100.0f))->GetTextSprite();
    t->SetTextW(u"A B");
    EXPECT_EQ(t->GetFormatter()->GetType(), 3);
    EXPECT_EQ(t->GetCharRects()[1].min.y, 0.0f);
    t->SetAlign(TEXT_LEFT | TEXT_TOP | TEXT_EXPAND);
    EXPECT_EQ(t->GetFormatter()->GetType(), 3) << "until the next text";
    t->SetTextW(u"A B");
    EXPECT_EQ(t->GetFormatter()->GetType(), 4);
    EXPECT_EQ(t->GetCharRects()[1].min.y, 16.0f) << "wrapped";
    t->SetAlign(TEXT_LEFT | TEXT_TOP);
    t->SetTextW(u"A B");
    EXPECT_EQ(t->GetFormatter()->GetType(), 4);
    EXPECT_EQ(t->GetCharRects()[1].min.y, 16.0f);
    // Another type only by asking for it.
    t->SetFormatter(2);
    t->SetTextW(u"A B");
    EXPECT_EQ(t->GetFormatter()->GetType(), 2);
    t->SetFormatter(9);
    t->SetTextW(u"A B");
    EXPECT_EQ(t->GetFormatter(), nullptr);
    EXPECT_EQ(t->GetCharCount(), 0u) << "no formatter of type 9: no text";
}

TEST_F(TextTest, SpriteTextVisibleCountAndCoveredArea) {
    ASSERT_TRUE(LoadFonts());
    SpriteText* t = MakeModel(kTextBox)->GetTextSprite();
    EXPECT_EQ(R(t->GetTextureRect()), "0,0-0,0");
    t->SetTextW(u"ABCD");
    EXPECT_EQ(t->GetVisibleCount(), 4u);
    EXPECT_EQ(R(t->GetTextureRect()), "1,0-47,12");
    EXPECT_TRUE(t->SetVisibleCount(2));
    EXPECT_EQ(R(t->GetTextureRect()), "1,0-23,12");
    EXPECT_FALSE(t->SetVisibleCount(10));
    EXPECT_EQ(t->GetVisibleCount(), 4u);
    t->SetTextW(u"AB");
    EXPECT_EQ(t->GetVisibleCount(), 2u) << "a new text shows all";
}

// Rotation and scale turn and grow the text about the centre of the owner's
// bounds; the world matrix comes after.
TEST_F(TextTest, SpriteTextTransformsAboutTheOwnersCentre) {
    ASSERT_TRUE(LoadFonts());
    Model* m = MakeModel(kTextBox);  // centre (50, 25)
    m->SetPosition(math::vector2(10.0f, 20.0f));
    SpriteText* t = m->GetTextSprite();
    t->SetTextW(u"A");  // (1,0)-(11,12)
    t->SetScale(2.0f);
    t->Transform(m->GetWorldMatrix());
    const GfxVertex* v = t->GetCharQuads()[0].v;
    // (1 - 50) * 2 + 50 + 10 - 0.5, (0 - 25) * 2 + 25 + 20 - 0.5
    EXPECT_FLOAT_EQ(v[0].x, -38.5f);
    EXPECT_FLOAT_EQ(v[0].y, -5.5f);
    EXPECT_FLOAT_EQ(v[3].x, -18.5f);
    EXPECT_FLOAT_EQ(v[3].y, 18.5f);

    t->SetScale(1.0f);
    t->SetRotation(3.14159265f);  // half a turn about (50, 25)
    t->Transform(m->GetWorldMatrix());
    EXPECT_NEAR(v[0].x, 99.0f + 10.0f - 0.5f, 1e-4);
    EXPECT_NEAR(v[0].y, 50.0f + 20.0f - 0.5f, 1e-4);

    // Pixel snapping truncates the mapped corners before the half-pixel shift.
    t->SetRotation(0.0f);
    m->SetPosition(math::vector2(10.7f, 20.2f));
    t->SetPixelAligned(true);
    t->Transform(m->GetWorldMatrix());
    EXPECT_FLOAT_EQ(v[0].x, 10.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    t->SetPixelAligned(false);
    t->Transform(m->GetWorldMatrix());
    EXPECT_FLOAT_EQ(v[0].x, 11.2f);
}

// Drawn colours: the character colour times the model's colour, in the
// sprite's blend word; WHITECOLOR takes the sprite's colour scaled by the
// model's alpha, but only from the draw after the one that copied the blend
// word into the laid-out quads.
TEST_F(TextTest, SpriteTextColoursInTheDrawAndWhiteColourStartsOneDrawLate) {
    ASSERT_TRUE(LoadFonts());
    Model* m = MakeModel(kTextBox);
    m->SetColor(0x80FFFFFFu, 0);
    SpriteText* t = m->GetTextSprite();
    t->SetColor(0xFF00FF00u);
    t->SetTextW(u"AB");
    gfx_->Render();
    // Mode 0: each channel c * 255 / 256; alpha 255 * 128/255.
    EXPECT_EQ(t->GetCharQuads()[0].v[0].colour, 0x8000FE00u);
    EXPECT_EQ(t->GetCharQuads()[0].blend, BLEND_NORMAL);

    t->SetBlend(BLEND_WHITECOLOR);
    gfx_->Render();
    EXPECT_EQ(t->GetCharQuads()[1].blend, BLEND_WHITECOLOR) << "copied in this draw";
    EXPECT_EQ(t->GetCharQuads()[1].v[0].colour, 0x8000FE00u) << "still the modulated colour";
    gfx_->Render();
    EXPECT_EQ(t->GetCharQuads()[1].v[0].colour, 0x7F007F00u) << "every channel * 128 / 256";

    // A later blend word reaches the quads only after the next layout.
    t->SetBlend(BLEND_NORMAL);
    gfx_->Render();
    EXPECT_EQ(t->GetCharQuads()[1].blend, BLEND_WHITECOLOR);
    t->SetTextW(u"AB");
    gfx_->Render();
    EXPECT_EQ(t->GetCharQuads()[1].blend, BLEND_NORMAL);
    EXPECT_EQ(t->GetCharQuads()[1].v[0].colour, 0x8000FE00u);
}

// The caret (the last character) beside character k, hidden in the second
// half of each blink second.
TEST_F(TextTest, TextEditPlacesAndBlinksTheCaret) {
    ASSERT_TRUE(LoadFonts());
    platform::ScopedFakeClock clock;
    Singleton<Timer>::Destroy();  // a timer that measures on the fake clock
    Timer* timer = Timer::Instance();
    SpriteText* t = MakeModel(kTextBox)->GetTextSprite();
    t->SetTextW(u"AB|");  // | stands for the caret glyph
    auto* edit = new TextEdit(t);
    EXPECT_EQ(t->GetEffect(), edit);
    edit->SetCaretPosition(0);
    EXPECT_EQ(RectOf(t, 2), "-4,0-6,12") << "centred on A's left edge (1)";
    edit->SetCaretPosition(2);
    EXPECT_EQ(RectOf(t, 2), "18,0-28,12") << "centred on B's right edge (23)";
    edit->SetCaretPosition(1);
    EXPECT_EQ(RectOf(t, 2), "8,0-18,12");
    edit->SetCaretPosition(7);
    EXPECT_EQ(RectOf(t, 2), "8,0-18,12") << "out of range: left as it was";

    // First half of the cycle: all shown; second half: the caret hidden.
    ASSERT_TRUE(timer->IsBlinkPhase());
    gfx_->Render();
    EXPECT_EQ(t->GetVisibleCount(), 3u);
    while (timer->IsBlinkPhase()) {
        clock->AdvanceMs(50.0);
        timer->Tick();
    }
    gfx_->Render();
    EXPECT_EQ(t->GetVisibleCount(), 2u);

    // Attaching another effect deletes the first; deleting it detaches it.
    auto* second = new TextEdit(t);
    EXPECT_EQ(t->GetEffect(), second);
    delete second;
    EXPECT_EQ(t->GetEffect(), nullptr);
}

TEST_F(TextTest, TheRendererHasADebugTextSprite) {
    SpriteText* debug = gfx_->GetDebugTextSprite();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetOwner(), nullptr);
    EXPECT_EQ(debug->GetAlign(), TEXT_LEFT | TEXT_TOP);
    EXPECT_EQ(debug->GetColor(), 0xFFFFFFFFu);
    ASSERT_TRUE(LoadFonts());
    debug->SetTextW(u"fps");
    EXPECT_EQ(RectOf(debug, 0), "11,10-21,22") << "at the offset (10, 10)";
}

}  // namespace
}  // namespace texttest
