// Texts on models: localised "$ID_" texts with nested names, 8-bit texts, the
// text sprite a model makes, and the pointer caption through the renderer.
#include "tests/scene/text/TextFixture.h"
#include "tests/scene/text/TextScene.h"

namespace texttest {
namespace {

// The wide text a model hands its text sprite.
std::u16string Shown(textscene::RecordingModel* m) { return m->shown; }

textscene::RecordingModel* MakeRecording(TransformNode* parent) {
    auto* m = new textscene::RecordingModel();
    m->SetParent(parent, false);
    return m;
}

TEST_F(TextTest, ALocalisedIdResolvesNestedNamesAndDollars) {
    ASSERT_TRUE(LoadFonts());
    ASSERT_TRUE(LoadTexts());
    textscene::RecordingModel* m = MakeRecording(root_);
    SpriteText* sprite = m->SetText("$ID_HELLO");
    ASSERT_EQ(sprite, m->FindTextSprite());
    EXPECT_EQ(Shown(m), u"Hello Café Жар!\nPrice 5$");
    // Laid out in the box font: everything but the line break; é and Ж have
    // no glyph there and are boxes.
    EXPECT_EQ(Codes(sprite), u"Hello Café Жар!Price 5$");
}

// Localised texts with names in them, stored under ID_HELLO.
TEST_F(TextTest, NamesInsideALocalisedText) {
    ASSERT_TRUE(LoadFonts());
    ASSERT_TRUE(LoadTexts());
    const struct {
        const char16_t* stored;
        const char16_t* shown;
        const char* why;
    } cases[] = {
        {u"x$ID_NAME", u"x", "a name left open at the end is dropped"},
        {u"<$ID_NOPE$>", u"<ID_NOPE>", "an unknown name shows as itself"},
        {u"$$$ID_NAME$$$", u"$Café Жар$", "$$ is a dollar, names between"},
        {u"$ID_LAST$$ID_LAST$", u"keptkept", "two names in a row"},
        {u"[$NOSEMI$]", u"[]", "a known name with an empty text"},
        {u"<$ID_HELLO$>", u"<<$ID_HELLO$>>", "a named text is not resolved again"},
        {u"$\u0149D_LAST$", u"kept", "name characters keep their low byte (U+0149 reads as 'I')"},
    };
    for (const auto& c : cases) {
        strings_.Set("ID_HELLO", c.stored);
        textscene::RecordingModel* m = MakeRecording(root_);
        m->SetText("$ID_HELLO");
        EXPECT_EQ(Shown(m), c.shown) << c.why;
    }
}

// Both keys unknown: the outer text is the first miss's answer, held while the
// second miss is looked up; it must stay intact (and ASan quiet).
TEST_F(TextTest, TwoUnknownKeysInOneText) {
    ASSERT_TRUE(LoadFonts());
    textscene::RecordingModel* m = MakeRecording(root_);
    m->SetText("$ID_A$ID_B$");
    EXPECT_EQ(Shown(m), u"ID_AID_B");
    m->SetText("$ID_A$ID_B$$ID_C");  // the last name is left open
    EXPECT_EQ(Shown(m), u"ID_AID_B");
}

TEST_F(TextTest, AnyOtherTextIsOnePlainLineOfBytes) {
    ASSERT_TRUE(LoadFonts());
    textscene::RecordingModel* m = MakeRecording(root_);
    SpriteText* sprite = m->SetText("Ab\xE9\n%%cd");
    EXPECT_TRUE(Shown(m).empty()) << "not through the wide path";
    EXPECT_EQ(Codes(sprite), u"Ab%%cd") << "0xE9 and the line break show nothing; tags are text";
    const std::vector<Char> chars = Chars(sprite);
    ASSERT_EQ(chars.size(), 6u);
    for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(chars[i].rect.min.y, chars[0].rect.min.y) << i;
    EXPECT_EQ(chars[2].rect.min.x - chars[1].rect.min.x, 12.0f);

    // A null text leaves it empty.
    m->SetText(nullptr);
    EXPECT_EQ(sprite->GetCharCount(), 0u);
}

// A dedicated factory: sprites at chosen sorts stand for a model's pictures.
Sprite* MakePlainSprite(TransformNode* owner) { return new Sprite(owner); }

TEST_F(TextTest, TheTextSpriteLiesTwoAboveTheHighestSortOfTheModelAndItsChildren) {
    Model* m = MakeModel();
    m->AddSprite(&MakePlainSprite)->SetSort(3);
    m->AddSprite(&MakePlainSprite)->SetSort(7);
    m->SetLayer(2, false);
    SpriteText* sprite = m->GetTextSprite();
    EXPECT_EQ(sprite->GetSort(), 9);
    EXPECT_EQ(sprite->GetDrawKey(), 2 * 2000 + 9);
    EXPECT_EQ(sprite->GetFlags(), 0xF00u);
    EXPECT_EQ(m->GetSprite(m->GetSpriteCount() - 1), sprite) << "appended";
    EXPECT_EQ(m->GetTextSprite(), sprite) << "made once";
    EXPECT_EQ(m->GetSpriteCount(), 3);

    Model* parent = MakeModel();
    parent->AddSprite(&MakePlainSprite)->SetSort(1);
    Model* child = Model::Create(parent);
    child->AddSprite(&MakePlainSprite)->SetSort(20);
    EXPECT_EQ(parent->GetTextSprite()->GetSort(), 22);

    // A rebuild keeps the text sprite (not a plain sprite).
    m->ClearSprites();
    EXPECT_EQ(m->GetSpriteCount(), 1);
    EXPECT_EQ(m->FindTextSprite(), sprite);
}

TEST_F(TextTest, ClearTextEmptiesTheTextAndMakesNoSprite) {
    ASSERT_TRUE(LoadFonts());
    Model* bare = MakeModel();
    bare->ClearText();
    EXPECT_EQ(bare->FindTextSprite(), nullptr);
    Model* m = MakeModel();
    SpriteText* sprite = m->SetTextW(u"AB");
    EXPECT_EQ(sprite->GetCharCount(), 2u);
    m->ClearText();
    EXPECT_EQ(sprite->GetCharCount(), 0u);
    EXPECT_EQ(sprite->GetVisibleCount(), 0u);
}

// The caption under the pointer: a model with a localised text in the given
// font, moved by the offset.
TEST_F(TextTest, TheCursorCaptionShowsALocalisedText) {
    ASSERT_TRUE(LoadFonts());
    ASSERT_TRUE(LoadTexts());
    const math::vector2 offset(20.0f, 5.0f);
    gfx_->SetCursorCaption("$ID_NAME", "sans14", &offset);
    auto* caption = gfx_->GetCursorNode()->FindByPath<Model>("_caption_");
    ASSERT_NE(caption, nullptr);
    SpriteText* sprite = caption->FindTextSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFont(), gfx_->GetFont(1));
    EXPECT_EQ(Codes(sprite), u"Café Жар");
    EXPECT_EQ(sprite->GetOffset().x, 20.0f);
    EXPECT_EQ(sprite->GetCharRects()[0].min.y, 5.0f) << "left-top at the offset";
    EXPECT_EQ(sprite->GetSort(), 0x10000001);
}

}  // namespace
}  // namespace texttest
