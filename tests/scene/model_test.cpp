// Models: building from descriptors, sorting and layers, colour, frame
// animations, morph grids, hit tests and hit masks.
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "scene/SpriteAnim.h"
#include "scene/SpriteAnimArray.h"
#include "scene/SpriteImage.h"
#include "scene/SpriteMorph.h"
#include "scene/SpriteVideo.h"
#include "tests/scene/SceneFixture.h"

namespace scenetest {
namespace {

// Builds models from descriptors, either filled in by hand or loaded by name after LoadModels, and
// checks the state they report: sprite lists, bounds, sorts and draw keys, colours, animation and
// morph state, hit shapes and masks. Picture makes the sprite records that the descriptors carry,
// and Kinds flattens a sprite list into a string, so types and order are compared in one step. The
// fixtures build on SceneTest and hang their models under root_. HitMaskTest also moves into a
// temporary copy of the files, because its tests write, damage and delete mask files. Polygon hit
// tests need a Frame() after placing, while bounds follow a move at once.
SPRITE_DESCRIPTOR Picture(const char* texture, int32_t tx, int32_t ty, int32_t w, int32_t h, int32_t sort = 0) {
    SPRITE_DESCRIPTOR r;
    r.texture = texture;
    r.tx = tx;
    r.ty = ty;
    r.w = w;
    r.h = h;
    r.sort = sort;
    return r;
}

// A mesh-like sprite: not plain, so it survives ClearSprites.
class KeptSprite : public Sprite3D {
public:
    explicit KeptSprite(TransformNode* owner) : Sprite3D(owner) {}
    void DrawCustom(Gfx*) override {}
    void OnDeviceLost(Gfx*) override {}
    void OnDeviceReset(Gfx*) override {}
};
// Factory in the form AddSprite takes: the model calls it with itself as the owner and receives a
// new sprite.
Sprite* CreateKept(TransformNode* owner) { return new KeptSprite(owner); }

// The first cast that succeeds names the sprite, so a type derived from another has to be asked
// for before its base. An unknown type gives "?", which makes a comparison fail visibly instead of
// dropping the entry.
std::string Kinds(const Model* m) {
    std::string out;
    for (int32_t i = 0; i < m->GetSpriteCount(); ++i) {
        Sprite* s = m->GetSprite(i);
        if (!out.empty()) out += ' ';
        if (dynamic_cast<KeptSprite*>(s))
            out += "kept";
        else if (dynamic_cast<SpriteImage*>(s))
            out += "image";
        else if (dynamic_cast<SpriteAnimArray*>(s))
            out += "animarray";
        else if (dynamic_cast<SpriteAnim*>(s))
            out += "anim";
        else if (dynamic_cast<SpriteMorph*>(s))
            out += "morph";
        else if (dynamic_cast<SpriteVideo*>(s))
            out += "video";
        else
            out += "?";
    }
    return out;
}

class ModelTest : public SceneTest {};

TEST_F(ModelTest, ABuildKeepsTextAndMeshSpritesThenAddsPicturesAnimationsAndMorphsInOrder) {
    MODEL_DESCRIPTOR d;
    d.sprites = {Picture("tex/quads.png", 0, 0, 16, 16), Picture("intro.ogv", 0, 0, 100, 60),
                 Picture("INTRO.OGV", 0, 0, 8, 8), Picture(nullptr, 0, 0, 4, 4)};
    ANIM_DESCRIPTOR frames, rows;
    frames.frames = {Picture("tex/quads.png", 0, 16, 16, 16)};
    rows.frames = frames.frames;
    // The index list is the only difference between the two records, and it alone turns "anim"
    // into "animarray" in the expected order.
    rows.indexLists = {{1, 0}};
    d.animations = {frames, rows};
    d.morphs.emplace_back();
    d.morphs.back().gridX = 2;
    d.morphs.back().gridY = 1;
    d.morphs.back().sprite = Picture("tex/quads.png", 0, 32, 16, 16);
    d.fadeable = true;

    Model* m = Model::Create(root_);
    // Added before the build for two reasons: it shows that the build keeps such a sprite at the
    // front, and it makes the list non-empty, which decides the fadeable check below.
    m->AddSprite(&CreateKept);
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    // ".ogv" makes a video picture (case-sensitive; no texture is no video).
    EXPECT_EQ(Kinds(m), "kept image video image image anim animarray morph");
    // The model hands back the address it was given, not a copy, so a descriptor has to live as
    // long as its model may still read it.
    EXPECT_EQ(m->GetDescriptor(), &d);
    EXPECT_FALSE(m->IsFadeable()) << "the list was not empty: fadeable is not taken";

    Model* fresh = Model::Create(root_);
    ASSERT_TRUE(fresh->BuildFromDescriptor(&d));
    EXPECT_TRUE(fresh->IsFadeable());
    MODEL_DESCRIPTOR plain;
    // An empty descriptor is still a valid build: it returns true and clears the eight sprites of
    // the first one. The flag stays, because the list was not empty when this build began.
    ASSERT_TRUE(fresh->BuildFromDescriptor(&plain));
    EXPECT_TRUE(fresh->IsFadeable()) << "taken on the first build only";
    EXPECT_EQ(fresh->GetSpriteCount(), 0);

    // Without a descriptor: false, and only the kept sprites stay.
    EXPECT_FALSE(m->BuildFromDescriptor(nullptr));
    EXPECT_EQ(Kinds(m), "kept");
    EXPECT_EQ(m->GetSprite(1), nullptr);
    EXPECT_EQ(m->GetSprite(-1), nullptr);
    m->Release();
    fresh->Release();
}

TEST_F(ModelTest, BoundsComeFromThePicturesOrTheRectAndTheHitShapesExtendThem) {
    MODEL_DESCRIPTOR d;
    d.sprites = {Picture("tex/quads.png", 0, 0, 16, 16), Picture("tex/quads.png", 0, 0, 10, 30)};
    d.sprites[1].dx = -4;
    Model* m = Model::Create(root_);
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    // The extent is the union of both pictures. The first covers x 0 to 16, the second, moved by
    // dx, covers -4 to 6, giving -4 to 16; the taller second picture gives the 30.
    EXPECT_EQ(m->GetLocalBounds().min.x, -4.0f);
    EXPECT_EQ(m->GetLocalBounds().max.x, 16.0f);
    EXPECT_EQ(m->GetLocalBounds().max.y, 30.0f);

    d.bounds = math::rect(1.0f, 2.0f, 3.0f, 4.0f);
    d.hitPolygons.emplace_back();
    d.hitPolygons.back().Allocate(3);
    d.hitPolygons.back().SetPoint(0, math::vector2(0.0f, 0.0f));
    d.hitPolygons.back().SetPoint(1, math::vector2(9.0f, 0.0f));
    d.hitPolygons.back().SetPoint(2, math::vector2(0.0f, 9.0f));
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    // The rect takes the place of the pictures' extent, so the -4 and the 30 are gone. The
    // triangle's corners then stretch it to 0 to 9 on both axes.
    EXPECT_EQ(m->GetLocalBounds().min.x, 0.0f);
    EXPECT_EQ(m->GetLocalBounds().min.y, 0.0f);
    EXPECT_EQ(m->GetLocalBounds().max.x, 9.0f);
    EXPECT_EQ(m->GetLocalBounds().max.y, 9.0f);
    EXPECT_EQ(m->GetHitPolygonCount(), 1);
    EXPECT_NE(m->GetHitPolygon(0), nullptr);
    EXPECT_EQ(m->GetHitPolygon(1), nullptr);

    m->SetPosition(math::vector2(100.0f, 10.0f));
    // World bounds are the local ones moved by the position: 100 + 0 = 100 on the left and 10 + 9
    // = 19 at the bottom. No frame has to run in between.
    EXPECT_EQ(m->GetWorldBounds().min.x, 100.0f);
    EXPECT_EQ(m->GetWorldBounds().max.y, 19.0f);

    // Clearing drops the hit polygons and resets the bounds along with the sprites, so no shape of
    // the old content can be hit afterwards.
    m->ClearSprites();
    EXPECT_EQ(m->GetSpriteCount(), 0);
    EXPECT_EQ(m->GetHitPolygonCount(), 0);
    EXPECT_EQ(m->GetLocalBounds().max.x, 0.0f);
    m->Release();
}

TEST_F(ModelTest, ReapplyingSetsTheSameSpritesUpOrRebuildsLargePictures) {
    MODEL_DESCRIPTOR d;
    d.sprites = {Picture("tex/quads.png", 0, 0, 16, 16)};
    ANIM_DESCRIPTOR a;
    a.frames = {Picture("tex/quads.png", 0, 16, 16, 16), Picture("tex/quads.png", 16, 16, 16, 16)};
    a.fps = 2.0f;
    d.animations = {a};
    Model* m = Model::Create(root_);
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    // These pointers are kept to tell an update in place from a rebuild: equal addresses later
    // mean that the sprites themselves survived.
    Sprite* picture = m->GetSprite(0);
    Sprite* anim = m->GetSprite(1);
    const int32_t texture = picture->GetTexture();

    // In place: the same sprites take the new records.
    d.sprites[0].tx = 32;
    d.animations[0].fps = 4.0f;
    EXPECT_TRUE(m->ReapplyDescriptor(&d));
    EXPECT_EQ(m->GetSprite(0), picture);
    EXPECT_EQ(m->GetSprite(1), anim);
    // The new tx of 32 gives u = 0.5, which fits a texture 64 texels wide. The frame time follows
    // the new rate in the same way: 1 / 4 fps = 0.25 seconds.
    EXPECT_FLOAT_EQ(picture->GetQuad().v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<SpriteAnim*>(anim)->GetFrameTime(), 0.25f);
    EXPECT_EQ(picture->GetTexture(), texture) << "the texture survives being given back and taken again";

    // Another number of sprites: false.
    MODEL_DESCRIPTOR more = d;
    more.sprites.push_back(d.sprites[0]);
    // The descriptor now asks for two pictures and one animation, three sprites against the
    // model's two, so there is no one-to-one match to update in place.
    EXPECT_FALSE(m->ReapplyDescriptor(&more));
    EXPECT_FALSE(m->ReapplyDescriptor(nullptr));

    // A picture above 2048 x 1024: rebuilt, with the shared texture held meanwhile.
    MODEL_DESCRIPTOR large = d;
    // The count differs here as well, yet the call succeeds, because the width of 4096 leads to a
    // full rebuild instead of matching sprites one by one. Two pictures and one animation make the
    // three sprites expected.
    large.sprites.push_back(Picture("tex/quads.png", 0, 0, 4096, 16));
    EXPECT_TRUE(m->ReapplyDescriptor(&large));
    EXPECT_EQ(m->GetSpriteCount(), 3);
    EXPECT_EQ(m->GetDescriptor(), &large);
    EXPECT_EQ(m->GetSprite(0)->GetTexture(), texture);
    m->Release();
}

TEST_F(ModelTest, SortBoundsSkipModelsWithoutSortsAndShiftTheWholeTree) {
    ASSERT_TRUE(LoadModels());
    Model* parent = Model::Create(root_);
    // The bounds start at the far ends of the range, so that a minimum or maximum taken over a
    // tree is not changed by a model without sorts. GetSort turns these two values into 0 for its
    // callers.
    EXPECT_EQ(parent->GetSortBound(true), INT_MAX);
    EXPECT_EQ(parent->GetSortBound(false), INT_MIN);
    EXPECT_EQ(parent->GetSort(true, false), 0);
    EXPECT_EQ(parent->GetSort(false, true), 0);

    Model* red = Model::Create(parent);  // sort 1
    red->Load("sq_red");
    Model* green = Model::Create(parent);  // sort 2
    green->Load("sq_green");
    Model::Create(green);                 // no sprites, no bounds: skipped
    Model* poly = Model::Create(parent);  // no sprites and no bounds record: skipped
    poly->Load("zone_circle");
    // The first argument picks the lowest or the highest sort, the second includes the models
    // below. Were the empty models counted as 0, the lowest would be 0 here and not 1.
    EXPECT_EQ(parent->GetSort(true, true), 1);
    EXPECT_EQ(parent->GetSort(false, true), 2);
    poly->Load("zone_poly");  // a picture of sort 0 and a Rect of sort 4
    EXPECT_EQ(parent->GetSort(true, true), 0);
    // Without sprites, a bounds record's sort stands in.
    MODEL_DESCRIPTOR rectOnly;
    rectOnly.bounds = math::rect(0.0f, 0.0f, 1.0f, 1.0f);
    rectOnly.sort = -4;
    Model* marker = Model::Create(root_);
    ASSERT_TRUE(marker->BuildFromDescriptor(&rectOnly));
    EXPECT_EQ(marker->GetSort(true, false), -4);
    EXPECT_EQ(marker->GetSort(false, false), -4);
    marker->Release();

    // The lowest sort in the tree is 0, so the shift is 10 for all: 1 becomes 11, 2 becomes 12 and
    // 0 becomes 10. The spacing, and with it the order between the models, is kept.
    parent->SetSort(10, true, true);
    EXPECT_EQ(red->GetSort(true, false), 11);
    EXPECT_EQ(green->GetSort(true, false), 12);
    EXPECT_EQ(poly->GetSort(true, false), 10);
    // For this single sprite the value replaces the old sort: the key becomes 20, not 12 + 20.
    green->SetSort(20, false, false);
    EXPECT_EQ(green->GetSprite(0)->GetDrawKey(), 20);

    // Layers reach every sprite; a move under the root takes layer 0.
    parent->SetLayer(2, true);
    // Layer and sort share one number: 2 * 2000 + 11 = 4011. On layer 0 the key is the sort alone,
    // which is why it falls back to 11 after the move below.
    EXPECT_EQ(red->GetSprite(0)->GetDrawKey(), 4011);
    red->SetParent(nullptr, false);
    EXPECT_EQ(red->GetParent(), root_);
    EXPECT_EQ(red->GetLayer(), 0);
    EXPECT_EQ(red->GetSprite(0)->GetDrawKey(), 11);
}

TEST_F(ModelTest, ColourModesInheritanceAndVisibleAlpha) {
    Model* parent = Model::Create(root_);
    Model* inherit = Model::Create(parent);
    Model* own = Model::Create(parent);
    // Switched off before the parent gets its colour, so this child stays white while its sibling
    // takes over each change.
    own->SetColorInherit(false, false);

    parent->SetColor(0x80112233u, 0);
    EXPECT_EQ(parent->GetColor(), 0x80112233u);
    EXPECT_FLOAT_EQ(parent->GetAlpha(), 128.0f / 255.0f);
    EXPECT_EQ(inherit->GetColor(), 0x80112233u);
    EXPECT_EQ(own->GetColor(), 0xFFFFFFFFu);
    // The zero alpha byte of the argument is ignored in this mode, and 0x80 stays. Mode 2 below is
    // the reverse: its black RGB is ignored and only 0xFF is taken.
    parent->SetColor(0x00445566u, 1);  // RGB only
    EXPECT_EQ(parent->GetColor(), 0x80445566u);
    EXPECT_FLOAT_EQ(parent->GetAlpha(), 128.0f / 255.0f);
    parent->SetColor(0xFF000000u, 2);  // alpha only
    EXPECT_EQ(parent->GetColor(), 0xFF445566u);
    EXPECT_FLOAT_EQ(parent->GetAlpha(), 1.0f);
    EXPECT_EQ(inherit->GetColor(), 0xFF445566u);

    // The alpha byte follows the parent's alpha; RGB does not.
    parent->SetColor(0x80FFFFFFu, 0);
    inherit->SetColor(0x80102030u, 0);
    // The child's own alpha and the parent's are multiplied here and the result is cut to a whole
    // byte, 64.25 to 0x40. The own alpha is kept apart from the product, so repeated updates do
    // not fade the child further.
    inherit->UpdateInheritedColor();
    EXPECT_EQ(inherit->GetColor(), 0x40102030u);  // 128/255 * 128/255 * 255 = 64.25
    EXPECT_TRUE(inherit->HasVisibleAlpha());
    // With the parent at 0 the product is 0 whatever the child's own alpha is, so the child counts
    // as invisible although its RGB is unchanged.
    parent->SetColor(0x00FFFFFFu, 2);
    inherit->UpdateInheritedColor();
    EXPECT_EQ(inherit->GetColor(), 0x00102030u);
    EXPECT_FALSE(inherit->HasVisibleAlpha());
    EXPECT_FALSE(inherit->IsVisible(true));
    EXPECT_FALSE(parent->IsVisible(true));
    EXPECT_TRUE(own->IsVisible(true)) << "alpha counts for the node itself only";
}

TEST_F(ModelTest, ModulateAndScaleColours) {
    Model* m = Model::Create(root_);
    // Fractions are cut, not rounded. In the normal blend 0x80 * 0xFF / 256 = 127.5 gives 0x7F,
    // and 0x80 * 0x40 / 256 gives 0x20; the additive blend divides by 255 and gives 0x80 for the
    // first. A zero alpha clears the colour bytes only in the additive blend, while the normal
    // blend leaves them and zeroes just the alpha byte.
    struct Case {
        uint32_t model, sprite, mode, result;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, BLEND_NORMAL, 0xFFFEFEFEu},    // divided by 256
        {0xFFFFFFFFu, 0xFFFFFFFFu, BLEND_ADDITIVE, 0xFFFFFFFFu},  // by 255, times both alphas
        {0xFF808080u, 0xFFFF4020u, BLEND_NORMAL, 0xFF7F2010u},
        {0xFF808080u, 0xFFFF4020u, BLEND_ADDITIVE, 0xFF802010u},
        {0xFF808080u, 0xFFFF4020u, MakeAlphaRefBlend(7), 0xFF7F2010u},
        {0x00FFFFFFu, 0xFFFFFFFFu, BLEND_NORMAL, 0x00FEFEFEu},
        {0x00FFFFFFu, 0xFFFFFFFFu, BLEND_ADDITIVE, 0x00000000u},
        {0xFFFFFFFFu, 0x00FFFFFFu, BLEND_NORMAL, 0x00FEFEFEu},
    };
    for (const Case& c : cases) {
        m->SetColor(c.model, 0);
        EXPECT_EQ(m->ModulateColor(c.sprite, c.mode), c.result) << std::hex << c.model << " x " << c.sprite;
    }
    m->SetColor(0x80FFFFFFu, 0);
    // All four bytes are scaled, the alpha byte too: 255 * 128 / 256 = 127.5, cut to 0x7F.
    EXPECT_EQ(m->ScaleColorByAlpha(0xFFFFFFFFu), 0x7F7F7F7Fu);
    m->SetColor(0xFFFFFFFFu, 0);
    // Full alpha is not neutral, because the divisor is 256: 0xFF becomes 0xFE and 0x10 (16 * 255
    // / 256 = 15.9) becomes 0x0F.
    EXPECT_EQ(m->ScaleColorByAlpha(0xFF102030u), 0xFE0F1F2Fu);
}

TEST_F(ModelTest, AnAlphaReferenceBlendReachesOnlyAlphaReferenceSprites) {
    MODEL_DESCRIPTOR d;
    d.sprites = {Picture("tex/quads.png", 0, 0, 16, 16), Picture("tex/quads.png", 0, 0, 16, 16)};
    d.sprites[1].blend = MakeAlphaRefBlend(10);
    Model* m = Model::Create(root_);
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    // The reference value is part of the blend word, so the second sprite goes from 10 to 128,
    // while the first must not become an alpha-reference sprite by this call.
    m->SetBlend(MakeAlphaRefBlend(128));
    EXPECT_EQ(m->GetSprite(0)->GetBlend(), BLEND_NORMAL);
    EXPECT_EQ(m->GetSprite(1)->GetBlend(), MakeAlphaRefBlend(128));
    m->SetBlend(BLEND_ADDITIVE);  // any other word reaches every sprite
    EXPECT_EQ(m->GetSprite(0)->GetBlend(), BLEND_ADDITIVE);
    EXPECT_EQ(m->GetSprite(1)->GetBlend(), BLEND_ADDITIVE);
    m->Release();
}

// Empty on purpose: the test asks only through IsSet whether a function was stored, and never
// depends on it being called.
void CountDone(TransformNode*) {}

TEST_F(ModelTest, FrameAnimationsAreSoughtPlayedAndBoundTogether) {
    ASSERT_TRUE(LoadModels());
    Model* strip = Place("strip");
    std::vector<SpriteAnim*> anims = strip->GetSpriteAnims();
    ASSERT_EQ(anims.size(), 1u);
    SpriteAnim* anim = anims[0];
    EXPECT_FLOAT_EQ(anim->GetLength(), 1.0f);
    // Length 1 with frame 2 at 0.5 and frame 3 at 0.75 fits four frames of a quarter second,
    // counted from 0.
    strip->SeekFrameAnimations(0.5f);
    EXPECT_EQ(anim->GetCurrentFrame(), 2);
    strip->SeekFrameAnimations(1.5f);
    EXPECT_FLOAT_EQ(anim->GetTime(), 1.0f) << "clamped: the end";
    strip->SeekFrameAnimations(-1.0f);
    EXPECT_FLOAT_EQ(anim->GetTime(), 0.0f);

    strip->SetFrameAnimationsPlaying(false);
    EXPECT_FALSE(anim->IsPlaying());
    // One call seeks, starts the stopped animation and sets play-once. The mode call after it
    // changes both end flags together, so play-once goes off as rewind goes on.
    strip->PlayFrameAnimations(0.75f, true);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_TRUE(anim->IsPlayOnce());
    EXPECT_EQ(anim->GetCurrentFrame(), 3);
    strip->SetFrameAnimationMode(false, true);
    EXPECT_FALSE(anim->IsPlayOnce());
    EXPECT_TRUE(anim->IsRewindAtEnd());
    strip->SetFrameAnimationsReverse(true);
    EXPECT_TRUE(anim->IsReverse());

    // Only the first callback sprite gets the function.
    auto* second = static_cast<SpriteAnim*>(strip->AddSprite(&CreateSpriteAnim));
    strip->SetFrameAnimationCallback(&CountDone);
    EXPECT_TRUE(anim->IsSet());
    EXPECT_FALSE(second->IsSet());
    // Both animations are listed as callback sprites, so the second was left out because only the
    // first in sprite order is served, not because it cannot hold a callback.
    EXPECT_EQ(strip->GetCallbackSprites().size(), 2u);
}

TEST_F(ModelTest, MorphVerticesStayInTheGridAndTheGridIsForgottenWithItsSprite) {
    ASSERT_TRUE(LoadModels());
    Model* rows = Place("rows");
    // Picks the model's first morph and caches its grid; the SetMorphVertex calls that follow
    // write to that cached grid, not to one looked up each time.
    rows->BeginMorph(0);
    // A build adds morphs after pictures and animations, so the morph is the last sprite.
    auto* morph = dynamic_cast<SpriteMorph*>(rows->GetSprite(rows->GetSpriteCount() - 1));
    ASSERT_NE(morph, nullptr);
    // Points outnumber cells by one on each axis, so valid indices run from 0 to 11 and index 11
    // is the last corner.
    ASSERT_EQ(morph->GetPoints().size(), 12u);  // 3 x 4 points
    EXPECT_EQ(morph->GetPoints()[11].x, 16.0f);
    rows->SetMorphVertex(4, math::vector2(7.0f, 8.0f));
    EXPECT_EQ(morph->GetPoints()[4].x, 7.0f);
    rows->SetMorphVertex(12, math::vector2(1.0f, 1.0f));  // past the grid: nothing
    rows->SetMorphVertex(-1, math::vector2(1.0f, 1.0f));
    EXPECT_EQ(morph->GetPoints()[11].x, 16.0f);

    // After the sprites go, the model no longer writes to the old grid.
    rows->ClearSprites();
    // The cached grid died with its sprite. ClearSprites has to forget it, or this call would
    // write into freed memory.
    rows->SetMorphVertex(0, math::vector2(1.0f, 1.0f));
    rows->Load("rows");
    rows->SetMorphVertex(0, math::vector2(1.0f, 1.0f));  // not cached until the next BeginMorph
    rows->BeginMorph(0);
    rows->SetMorphVertex(0, math::vector2(3.0f, 3.0f));
    auto* again = dynamic_cast<SpriteMorph*>(rows->GetSprite(rows->GetSpriteCount() - 1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPoints()[0].x, 3.0f);
    EXPECT_TRUE(rows->RemoveSprite(again));
    // The sprite has already left the list, so a second removal finds no match and returns false.
    EXPECT_FALSE(rows->RemoveSprite(again));
    // Removing the single sprite must drop the cached grid just as ClearSprites does; this write
    // has to go nowhere.
    rows->SetMorphVertex(0, math::vector2(1.0f, 1.0f));
}

TEST_F(ModelTest, CreationLoadingAndTheCursorHook) {
    ASSERT_TRUE(LoadModels());
    TransformNode* dynamicParent = Model::Create(root_);
    dynamicParent->SetDynamic(true, false);
    // A new model takes the dynamic flag from its parent at creation, without a call of its own.
    EXPECT_TRUE(Model::Create(dynamicParent)->IsDynamic());
    EXPECT_FALSE(Model::Create(root_)->IsDynamic());

    Model* m = Model::Create(nullptr);
    EXPECT_EQ(m->GetParent(), root_);
    EXPECT_TRUE(m->Load("sq_red"));
    EXPECT_EQ(m->GetSpriteCount(), 1);
    // A failed load does not keep the previous content: the red square's sprite is gone too.
    // Callers that want to keep the old look must check the name first.
    EXPECT_FALSE(m->Load("nope"));
    EXPECT_EQ(m->GetSpriteCount(), 0);
    EXPECT_FALSE(m->Load(nullptr));
    EXPECT_TRUE(m->LoadWithLayer("sq_green", 2));
    // Layer 2 and the sprite's sort of 2 combine to 2 * 2000 + 2.
    EXPECT_EQ(m->GetSprite(0)->GetDrawKey(), 4002);
    EXPECT_EQ(m->GetPositions().GetCount(), 0);
    EXPECT_TRUE(m->Load("path"));
    EXPECT_EQ(m->GetPositions().GetCount(), 5);
    SpriteText* text = m->SetText("a plain text");  // the text sprite, made on demand
    EXPECT_NE(text, nullptr);
    EXPECT_EQ(text, m->FindTextSprite());

    // The renderer's cursor is a model of the registry.
    gfx_->SetCursorModel("sq_blue", nullptr);
    Model* cursor = gfx_->GetCursorNode()->FindByPath<Model>("_cursor_");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetSpriteCount(), 1);
    // The cursor's key is a fixed value far above the ones made from layer and sort, such as 4002.
    EXPECT_EQ(cursor->GetSprite(0)->GetDrawKey(), 0x0FFFFFFF);
}

// ---- hit tests ----

class HitTestTest : public SceneTest {};

TEST_F(HitTestTest, PolygonsDecideAloneBoundsOtherwise) {
    ASSERT_TRUE(LoadModels());
    Model* diamond = Place("zone_poly", 50, 50);
    Model* circle = Place("zone_circle", 100, 100);
    Model* square = Place("sq_red", 20, 20);
    Frame();  // the shapes follow the world matrix
    EXPECT_TRUE(diamond->HitTest(math::vector2(50.0f, 43.0f)));
    EXPECT_FALSE(diamond->HitTest(math::vector2(57.0f, 57.0f))) << "inside the bounds, outside the diamond";
    EXPECT_TRUE(diamond->LoadMask(nullptr));  // a mask changes nothing either
    EXPECT_FALSE(diamond->HitTest(math::vector2(57.0f, 57.0f)));
    EXPECT_FALSE(diamond->HitTestRadius(math::vector2(62.0f, 50.0f), 3.0f));
    // The two radii bracket the gap between the point and the diamond: it is wider than 3 and no
    // wider than 5.
    EXPECT_TRUE(diamond->HitTestRadius(math::vector2(62.0f, 50.0f), 5.0f));

    EXPECT_TRUE(circle->HitTest(math::vector2(108.0f, 108.0f)));
    EXPECT_TRUE(circle->HitTest(math::vector2(108.0f, 112.9f)));
    EXPECT_FALSE(circle->HitTest(math::vector2(108.0f, 113.5f)));

    EXPECT_TRUE(square->HitTest(math::vector2(20.0f, 20.0f)));
    // The square covers 20 to 36 on both axes and both edges count as inside, so 36 hits and 37
    // misses.
    EXPECT_TRUE(square->HitTest(math::vector2(36.0f, 36.0f)));
    EXPECT_FALSE(square->HitTest(math::vector2(37.0f, 20.0f)));
    // The point lies 40 - 36 = 4 to the right of the edge: a radius of 3 falls short and 5 reaches
    // it.
    EXPECT_FALSE(square->HitTestRadius(math::vector2(40.0f, 28.0f), 3.0f));
    EXPECT_TRUE(square->HitTestRadius(math::vector2(40.0f, 28.0f), 5.0f));
    square->SetPosition(math::vector2(60.0f, 60.0f));  // bounds follow without a frame
    EXPECT_TRUE(square->HitTest(math::vector2(70.0f, 70.0f)));
}

// The mouse asks models through the hit test the scene installs: the
// pointer is on a model where Model::HitTest says so, and on no other.
TEST_F(HitTestTest, ThePointerIsOnAModelWhereItsHitTestSaysSo) {
    ASSERT_TRUE(LoadModels());
    Model* diamond = Place("zone_poly", 50, 50);
    Frame();
    WinMouse* mouse = GetWinMouse();
    mouse->OnMove(platform::win::Point{50, 43});
    // A hit is 0 and a miss is -1, so the result must not be tested as a truth value.
    EXPECT_EQ(mouse->PointerOnModel(diamond), 0);
    mouse->OnMove(platform::win::Point{57, 57});  // inside the bounds, outside the diamond
    EXPECT_EQ(mouse->PointerOnModel(diamond), -1);
    EXPECT_EQ(mouse->PointerOnModel(nullptr), -1);
}

// Mask files live beside the model definitions: each test works in a copy.
class HitMaskTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(work_.path() / "tex");
        // The folder has to exist before a mask can be saved: SaveMask does not create it and
        // returns false without it.
        fs::create_directories(work_.path() / "mask");
        for (const char* f : {"models.xml", "tex/holes.png", "tex/quads.png"})
            fs::copy_file(fs::path(FixtureDir()) / f, work_.path() / f);
        // The files are copied before this and the models loaded after it, so relative names such
        // as mask/holes.msk lead into the copy and the fixture folder stays untouched.
        ASSERT_TRUE(platform::SetWorkingDir(work_.str()));
        ASSERT_TRUE(LoadModels());
        holes_ = Place("holes", 40, 40);
        Frame();
    }
    // Writes a mask file in little-endian order: magic, block size n, width, height, then one byte
    // per cell. The block size counts the 4 bytes of width and height plus the cells, so 2 x 2
    // cells need 8. It is written as passed and not computed, which lets tests build files whose
    // size is wrong.
    std::string MaskBytes(uint32_t magic, uint32_t n, int16_t w, int16_t h, const std::string& cells) {
        std::string out;
        for (uint32_t word : {magic, n})
            for (int b = 0; b < 4; ++b) out += static_cast<char>(word >> (8 * b));
        for (int16_t v : {w, h}) {
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
        }
        return out + cells;
    }
    // The texture's pattern: 8 x 8 holes where (x / 8 + y / 8) is odd.
    static bool Solid(int x, int y) { return (x / 8 + y / 8) % 2 == 0; }

    testutil::TempDir work_;
    // Stands at (40, 40) with bounds of 32 x 32, so a world point minus 40 is its place in the
    // texture pattern: (50, 42) is cell (10, 2), a hole.
    Model* holes_ = nullptr;
};

TEST_F(HitMaskTest, TheTextureAlphaIsTheMaskWithoutAFile) {
    ASSERT_TRUE(holes_->LoadMask(nullptr));
    ASSERT_EQ(holes_->GetMaskWidth(), 32);
    ASSERT_EQ(holes_->GetMaskHeight(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(holes_->GetMaskCell(x, y), Solid(x, y) ? 0xFF : 0) << x << "," << y;
    EXPECT_TRUE(holes_->HitTest(math::vector2(42.0f, 42.0f)));
    EXPECT_FALSE(holes_->HitTest(math::vector2(50.0f, 42.0f))) << "a hole";
    EXPECT_FALSE(holes_->HitTest(math::vector2(73.0f, 42.0f))) << "outside the bounds";
    // Radius: the nearest solid cell's circle has radius 1, its centre 4.5 away.
    EXPECT_FALSE(holes_->HitTestRadius(math::vector2(52.0f, 44.0f), 0.5f));
    // A hit needs both radii together to cover the 4.5 between the centres: 0.5 + 1 is too short,
    // 4 + 1 is enough.
    EXPECT_TRUE(holes_->HitTestRadius(math::vector2(52.0f, 44.0f), 4.0f));

    // Bounds of no size: no cell, no conversion of inf or NaN.
    holes_->SetLocalBounds(math::vector2(0.0f, 0.0f), math::vector2(0.0f, 0.0f));
    // The cell is found by scaling with the size of the bounds, which is zero here. The point
    // query must report a miss, while a radius query at the same spot still hits.
    EXPECT_FALSE(holes_->HitTest(math::vector2(40.0f, 40.0f)));
    EXPECT_TRUE(holes_->HitTestRadius(math::vector2(40.0f, 40.0f), 1.0f));
}

TEST_F(HitMaskTest, AMaskFileWinsAndSaveMaskWritesOne) {
    // 2 x 2 cells over the 32 x 32 bounds: solid top-left and bottom-right.
    work_.Write("mask/holes.msk", MaskBytes(0x4D41534Bu, 8, 2, 2, std::string("\xFF\x00\x00\x01", 4)));
    ASSERT_TRUE(holes_->LoadMask(nullptr));
    EXPECT_EQ(holes_->GetMaskWidth(), 2);
    EXPECT_TRUE(holes_->HitTest(math::vector2(50.0f, 42.0f))) << "a hole of the texture, solid in the file";
    EXPECT_FALSE(holes_->HitTest(math::vector2(58.0f, 42.0f)));
    // Each cell covers 16 x 16 units: the offset (30, 30) falls into cell (1, 1), whose value is
    // 1. A cell is solid when it is not zero; it need not be 0xFF.
    EXPECT_TRUE(holes_->HitTest(math::vector2(70.0f, 70.0f)));

    // SaveMask builds the mask (here from the file again) and writes it out.
    std::filesystem::remove(work_.path() / "mask/holes.msk");
    // The mask in memory is still 2 x 2, but the file is gone, so SaveMask rebuilds from the
    // texture alpha and writes 32 x 32 cells.
    ASSERT_TRUE(holes_->SaveMask(nullptr));
    const std::string saved = testutil::ReadFile(work_ / "mask/holes.msk");
    ASSERT_EQ(saved.size(), 8u + 4u + 32u * 32u);
    EXPECT_EQ(saved.substr(0, 4), "KSAM");
    // The block size is 4 + 32 * 32 = 1028, or 0x0404, low byte first; 0x20 follows twice as the
    // 16-bit width and height.
    EXPECT_EQ(saved.substr(4, 8), std::string("\x04\x04\x00\x00\x20\x00\x20\x00", 8));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(static_cast<uint8_t>(saved[12 + y * 32 + x]), Solid(x, y) ? 0xFF : 0) << x << "," << y;
    // ...which reads back as the same mask.
    Model* other = Place("holes", 0, 0);
    ASSERT_TRUE(other->LoadMask(nullptr));
    EXPECT_EQ(other->GetMaskCell(8, 0), 0);
    EXPECT_EQ(other->GetMaskCell(16, 0), 0xFF);

    // No folder to write into: false.
    std::filesystem::remove_all(work_.path() / "mask");
    EXPECT_FALSE(holes_->SaveMask(nullptr));
}

TEST_F(HitMaskTest, EveryBadMaskFileFallsBackToTheTextureAlpha) {
    // A file that does not start with the magic is passed over in silence; one that does but has
    // bad sizes is logged. The negative case needs its own check, since -2 * -2 = 4 cells would
    // fit the block exactly, and 3 x 2 fails because 4 + 6 = 10 exceeds 8.
    struct Case {
        const char* why;
        std::string bytes;
        bool logged;
    } cases[] = {
        {"another magic", MaskBytes(0x4B53414Du, 8, 2, 2, std::string(4, '\xFF')), false},
        {"too short for a magic", std::string("KS"), false},
        {"no block size", std::string("KSAM"), true},
        {"the size past the end", MaskBytes(0x4D41534Bu, 9, 2, 2, std::string(4, '\xFF')), true},
        {"a size below the header", MaskBytes(0x4D41534Bu, 3, 2, 2, std::string(4, '\xFF')), true},
        {"w x h beyond the block", MaskBytes(0x4D41534Bu, 8, 3, 2, std::string(4, '\xFF')), true},
        {"negative width", MaskBytes(0x4D41534Bu, 8, -2, -2, std::string(4, '\xFF')), true},
        {"zero height", MaskBytes(0x4D41534Bu, 8, 2, 0, std::string(4, '\xFF')), true},
        {"huge sizes", MaskBytes(0x4D41534Bu, 8, 32767, 32767, std::string(4, '\xFF')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        work_.Write("mask/holes.msk", c.bytes);
        // Emptied for each case, so that a message from the case before cannot satisfy this one's
        // check.
        ClearLog();
        ASSERT_TRUE(holes_->LoadMask(nullptr));
        // The bad files mostly claim 2 x 2 cells, so a width of 32 with a hole at (8, 0) shows
        // that the texture was used instead.
        EXPECT_EQ(holes_->GetMaskWidth(), 32);
        EXPECT_EQ(holes_->GetMaskCell(8, 0), 0);
        EXPECT_EQ(LogText().find("bad mask:mask/holes.msk") != std::string::npos, c.logged) << LogText();
    }
}

TEST_F(HitMaskTest, AnotherModelsPictureAndItsBoundsAndPicturesBeyondTheTexture) {
    // The pixels of the source's first sprite; the bounds become the source's.
    Model* path = Place("path", 0, 0);
    // This model has a descriptor but no sprite, which is enough when another model supplies the
    // pixels. Without a descriptor the same call fails, as checked below.
    ASSERT_TRUE(path->LoadMask(holes_));
    EXPECT_EQ(path->GetMaskWidth(), 32);
    EXPECT_EQ(path->GetLocalBounds().max.x, 32.0f);
    EXPECT_FALSE(path->LoadMask(nullptr)) << "no sprite of its own";
    EXPECT_FALSE(Model::Create(root_)->LoadMask(holes_)) << "no descriptor";

    // A picture reaching past the texture's right edge: those texels are empty.
    MODEL_DESCRIPTOR d;
    d.sprites = {Picture("tex/holes.png", 20, 0, 16, 8)};
    Model* wide = Model::Create(root_);
    ASSERT_TRUE(wide->BuildFromDescriptor(&d));
    ASSERT_TRUE(wide->LoadMask(nullptr));
    ASSERT_EQ(wide->GetMaskWidth(), 16);
    // The picture spans texture columns 20 to 35 of 32. Columns 20 to 23 are solid, 24 to 31 are a
    // hole, and 32 to 35 lie past the edge. Had the lookup wrapped around, the last four would
    // read columns 0 to 3 and come out solid.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(wide->GetMaskCell(x, 0), x < 4 ? 0xFF : 0) << x;

    // No picture area, or no texture: false.
    d.sprites[0].w = 0;
    // Built again because the record changed. A picture without area still builds; only the mask
    // load reports failure, and the same holds for the missing texture below.
    ASSERT_TRUE(wide->BuildFromDescriptor(&d));
    EXPECT_FALSE(wide->LoadMask(nullptr));
    d.sprites[0] = Picture(nullptr, 0, 0, 8, 8);
    ASSERT_TRUE(wide->BuildFromDescriptor(&d));
    EXPECT_FALSE(wide->LoadMask(nullptr));
    wide->Release();
}

}  // namespace
}  // namespace scenetest
