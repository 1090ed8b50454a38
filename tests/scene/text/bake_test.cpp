// Baking a model flat: its first picture gets a texture of its own, texts are
// blended into it, children are released. The glyph texture "bake_glyphs" is
// made here (see tests/fixtures/text/bake.xml): A is an opaque, a clear and a
// half-transparent white texel; B a solid 4 x 4 block; C reaches past the
// texture's right edge.
#include <cstring>
#include <vector>

#include "platform/d3d/D3D.h"
#include "scene/SpriteImage.h"
#include "tests/scene/text/TextFixture.h"

namespace texttest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFF777777u;

void SetTexel(int32_t t, int x, int y, uint32_t v) {
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(Gfx::Instance()->LockTexture(t, &pitch));
    ASSERT_NE(bits, nullptr);
    std::memcpy(bits + y * pitch + x * 4, &v, 4);
    Gfx::Instance()->UnlockTexture(t);
}

uint32_t Texel(int32_t t, int x, int y) {
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(Gfx::Instance()->LockTexture(t, &pitch));
    if (!bits) return 0xDEADBEEFu;
    uint32_t v;
    std::memcpy(&v, bits + y * pitch + x * 4, 4);
    Gfx::Instance()->UnlockTexture(t);
    return v;
}

// A w x h texture whose texel (x, y) is fill(x, y); one reference for the caller.
template <class Fill>
int32_t MakeTexture(int w, int h, Fill fill) {
    const int32_t t = Gfx::Instance()->CreateTexture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetTexel(t, x, y, fill(x, y));
    return t;
}
int32_t MakeWhiteTexture(int w, int h) {
    return MakeTexture(w, h, [](int, int) { return kWhite; });
}

// The bake font (index 0) on its hand-made texture.
void MakeBakeFont() {
    Gfx* gfx = Gfx::Instance();
    const int32_t glyphs = MakeTexture(32, 32, [](int x, int y) -> uint32_t {
        if (y == 0 && x < 3) return x == 0 ? 0xFFFFFFFFu : x == 1 ? 0x00FFFFFFu : 0x80FFFFFFu;
        if (y >= 1 && y < 5 && x < 4) return 0xFFFFFFFFu;
        if (y < 2 && x >= 30) return 0xFFFFFFFFu;
        return 0u;
    });
    gfx->SetTextureName(glyphs, "bake_glyphs");
    ASSERT_EQ(gfx->AddFont("bake", "bake.xml"), 0);
    gfx->ReleaseTexture(glyphs);  // the font holds its own reference
    ASSERT_EQ(gfx->GetFont(0)->GetTexture(), glyphs);
}

// A picture of the model showing pixels of texture, placed at bounds; the
// sprite holds the texture's only reference afterwards.
SpriteImage* AddPicture(Model* m, int32_t texture, const math::rect& pixels, const math::rect& bounds) {
    auto* s = static_cast<SpriteImage*>(m->AddSprite(&CreateSpriteImage));
    s->SetTexture(texture, &pixels);
    Gfx::Instance()->ReleaseTexture(texture);
    s->GetBounds() = bounds;
    return s;
}

const math::rect kSquare(0.0f, 0.0f, 32.0f, 32.0f);

// A red text on a model with a white 32 x 32 picture at (0,0)-(32,32).
Model* MakeWhiteModel(TransformNode* parent, const char16_t* text, SpriteImage** picture) {
    Model* m = Model::Create(parent);
    m->SetLocalBounds(kSquare.min, kSquare.max);
    *picture = AddPicture(m, MakeWhiteTexture(32, 32), kSquare, kSquare);
    SpriteText* t = m->GetTextSprite();
    t->SetColor(kRed);
    t->SetTextW(text);
    return m;
}

// The glyph texels of A at (2, 3): opaque in red, clear leaves white, half
// blends; the texture is the bake's "tmpflt_0", then "tmpflt_1".
TEST_F(TextTest, BakeBlendsTheTextIntoANewNamedTexture) {
    ASSERT_NO_FATAL_FAILURE(MakeBakeFont());
    SpriteImage* picture = nullptr;
    Model* m = MakeWhiteModel(root_, u"A", &picture);
    const int32_t before = picture->GetTexture();
    EXPECT_TRUE(m->BakeToTexture(math::vector2(2.0f, 3.0f)));
    const int32_t baked = picture->GetTexture();
    ASSERT_NE(baked, -1);
    EXPECT_NE(baked, before);
    EXPECT_EQ(R(picture->GetTextureRect()), "0,0-32,32");
    EXPECT_EQ(Texel(baked, 2, 3), kRed);
    EXPECT_EQ(Texel(baked, 3, 3), kWhite) << "alpha 0 is not above the threshold 0";
    const uint32_t half = Texel(baked, 4, 3);
    EXPECT_EQ(half >> 16, 0xFFFFu) << std::hex << half;
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 0x7F, 1) << std::hex << half;
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x7F, 1) << std::hex << half;
    EXPECT_EQ(Texel(baked, 2, 2), kWhite);
    EXPECT_EQ(Texel(baked, 1, 3), kWhite);
    // The text sprite is gone; the picture stays.
    EXPECT_EQ(m->FindTextSprite(), nullptr);
    EXPECT_EQ(m->GetSpriteCount(), 1);

    const int32_t found = gfx_->FindTexture("tmpflt_0");
    EXPECT_EQ(found, baked);
    gfx_->ReleaseTexture(found);
    SpriteImage* second = nullptr;
    MakeWhiteModel(root_, u"A", &second)->BakeToTexture(math::vector2());
    const int32_t next = gfx_->FindTexture("tmpflt_1");
    EXPECT_EQ(next, second->GetTexture());
    gfx_->ReleaseTexture(next);
}

// A picture reaching past its texture: the texels beyond it become grey.
TEST_F(TextTest, BakeFillsWhatLiesOutsideTheOldTextureWithGrey) {
    Model* m = MakeModel(kSquare);
    const int32_t source = MakeTexture(32, 32, [](int x, int y) { return 0xFF000000u | (y << 8) | x; });
    SpriteImage* picture = AddPicture(m, source, math::rect(16.0f, 4.0f, 56.0f, 24.0f), kSquare);
    EXPECT_TRUE(m->BakeToTexture(math::vector2()));
    const int32_t baked = picture->GetTexture();
    const math::vector2 size = gfx_->GetTextureSize(baked);
    EXPECT_EQ(size.x, 64.0f);
    EXPECT_EQ(size.y, 32.0f);
    EXPECT_EQ(R(picture->GetTextureRect()), "0,0-40,20");
    EXPECT_EQ(Texel(baked, 0, 0), 0xFF000410u) << "source texel (16, 4)";
    EXPECT_EQ(Texel(baked, 15, 19), 0xFF00171Fu) << "source texel (31, 23)";
    EXPECT_EQ(Texel(baked, 16, 0), kGrey) << "source texel (32, 4) is outside";
    EXPECT_EQ(Texel(baked, 39, 19), kGrey);
}

// A picture loaded at its own width (300 x 200 in a 512 x 256 texture) and
// its bake: the texels are the picture's, and neither texture is laid out at
// its padded size by the bake (the device's store bytes stay near the two
// pictures', not two 512 x 256 stores).
TEST_F(TextTest, BakeReadsAndWritesOnlyThePicturesNotTheirPadding) {
    const size_t floor = platform::d3d::StoreBytes();
    std::vector<uint32_t> pixels(300 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) pixels[static_cast<size_t>(y) * 300 + x] = 0xFF000000u | (y << 10) | x;
    const int32_t source = gfx_->UploadTexture(pixels.data(), 300, 200);
    ASSERT_NE(source, -1);
    Model* m = MakeModel(kSquare);
    SpriteImage* picture = AddPicture(m, source, math::rect(10.0f, 20.0f, 290.0f, 180.0f), kSquare);
    gfx_->AddTextureRef(source);  // kept to read it after the bake
    EXPECT_TRUE(m->BakeToTexture(math::vector2()));
    const int32_t baked = picture->GetTexture();
    ASSERT_NE(baked, source);
    EXPECT_EQ(gfx_->GetTextureSize(baked).x, 512.0f);
    EXPECT_EQ(gfx_->GetTextureSize(baked).y, 256.0f);
    const size_t held = platform::d3d::StoreBytes() - floor;
    const size_t pictures = size_t{4} * (302 * 202 + 282 * 162);
    EXPECT_LE(held, pictures) << "two padded stores would be " << size_t{2} * 4 * 512 * 256;
    EXPECT_EQ(Texel(baked, 0, 0), pixels[20 * 300 + 10]);
    EXPECT_EQ(Texel(baked, 279, 159), pixels[179 * 300 + 289]);
    EXPECT_EQ(Texel(baked, 280, 0), 0u) << "past the bake: what a new texture holds";
    EXPECT_EQ(Texel(baked, 0, 160), 0u);
    gfx_->ReleaseTexture(source);
}

// Children go; a child model's text is baked in at the child's position first;
// a child someone else holds leaves the model and keeps that reference.
TEST_F(TextTest, BakeReleasesTheChildrenAndBakesTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(MakeBakeFont());
    SpriteImage* picture = nullptr;
    Model* m = MakeWhiteModel(root_, u"", &picture);
    Model* texted = Model::Create(m);
    texted->SetPosition(math::vector2(4.0f, 6.0f));
    texted->GetTextSprite()->SetColor(kRed);
    texted->SetTextW(u"A");
    Model* held = Model::Create(m);
    held->AddRef();
    Model::Create(m);  // a plain child

    EXPECT_TRUE(m->BakeToTexture(math::vector2()));
    EXPECT_EQ(m->GetFirstChild(), nullptr);
    EXPECT_EQ(Texel(picture->GetTexture(), 4, 6), kRed);
    EXPECT_EQ(Texel(picture->GetTexture(), 0, 0), kWhite);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->GetParent(), root_);
    held->Release();
}

// A target whose texture rectangle starts at (8, 8): characters land shifted
// by (8, 8), and whatever falls outside either texture is skipped.
TEST_F(TextTest, BakeIntoATargetWhoseRectangleStartsInside) {
    ASSERT_NO_FATAL_FAILURE(MakeBakeFont());
    Model* m = MakeModel(math::rect(0.0f, 0.0f, 24.0f, 24.0f));
    SpriteImage* target = AddPicture(m, MakeWhiteTexture(32, 32), math::rect(8.0f, 8.0f, 32.0f, 32.0f),
                                     math::rect(0.0f, 0.0f, 24.0f, 24.0f));
    SpriteText* t = m->GetTextSprite();
    t->SetColor(kRed);
    t->SetTextW(u"BBBBBBBBBB");  // 4 wide each: x 0 to 40
    const int32_t texture = target->GetTexture();

    t->BakeInto(target, math::vector2(), 0);
    EXPECT_EQ(Texel(texture, 8, 8), kRed);
    EXPECT_EQ(Texel(texture, 31, 11), kRed);
    EXPECT_EQ(Texel(texture, 0, 0), kWhite) << "not written unshifted";
    EXPECT_EQ(Texel(texture, 7, 8), kWhite);
    EXPECT_EQ(Texel(texture, 8, 12), kWhite);

    // Entirely outside, partly below, and far beyond: nothing outside is touched.
    for (const math::vector2& offset :
         {math::vector2(-40.0f, -40.0f), math::vector2(0.0f, 22.0f), math::vector2(1e9f, 1e9f)})
        t->BakeInto(target, offset, 0);
    EXPECT_EQ(Texel(texture, 8, 31), kRed) << "the block's rows from 8 + 22 that fit";
    EXPECT_EQ(Texel(texture, 0, 0), kWhite);

    // A glyph reaching past the font texture: only its texels inside are read.
    SpriteImage* second = nullptr;
    Model* c = MakeWhiteModel(root_, u"C", &second);
    c->FindTextSprite()->BakeInto(second, math::vector2(), 0);
    EXPECT_EQ(Texel(second->GetTexture(), 0, 0), kRed);
    EXPECT_EQ(Texel(second->GetTexture(), 1, 1), kRed);
    EXPECT_EQ(Texel(second->GetTexture(), 2, 0), kWhite);
}

}  // namespace
}  // namespace texttest
