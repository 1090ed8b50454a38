/*
 * Turns a descriptor into a flat list of sprites and passes layer, sort, blend, transform and
 * drawing on to that list. BuildFromDescriptor fills the list through factory functions; text,
 * baking and morphing then work on the same sprites. The text and morph pointers only point into
 * the list, so they must be cleared before their sprite is deleted. World bounds are derived from
 * the local bounds, so a change to the local ones needs a dirty mark to be seen. Hit tests go from
 * polygons to world bounds to mask cells, with the mask read from a file or made from texture
 * alpha.
 */
#include "scene/Model.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/File.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Misses.h"
#include "core/Mouse.h"
#include "gfx/Gfx.h"
#include "gfx/ImageDecoders.h"
#include "gfx/ModelDescriptor.h"
#include "platform/sys/Fs.h"
#include "scene/Sprite.h"
#include "scene/SpriteAnim.h"
#include "scene/SpriteImage.h"
#include "scene/SpriteMorph.h"
#include "scene/SpriteText.h"

namespace {

constexpr uint32_t kMaskMagic = 0x4D41534B;  // 'MASK', the bytes "KSAM" in the file
// Pictures above this size are rebuilt rather than set up again in place.
constexpr int32_t kReapplyMaxWidth = 2048;
constexpr int32_t kReapplyMaxHeight = 1024;

LocalisationLookup g_localisation = nullptr;

// Until a lookup is installed every key gives null, which SetText turns into an empty text.
const char16_t* Localised(const char* key) { return g_localisation ? g_localisation(key) : nullptr; }

// The mouse's PointerOnModel asks the model.
struct InstallHitTest {
    // Runs when the static object below is constructed, so the hook needs no explicit setup call.
    InstallHitTest() {
        SetModelHitTest([](Model* model, const math::vector2& point) { return model->HitTest(point); });
    }
} s_installHitTest;

constexpr uint32_t kTextSpriteFlags = 0xF00;  // shown in every button state
constexpr uint32_t kBakeFill = 0xFF777777u;   // texels a bake finds outside the old texture

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic and wraps:
// INT_MAX plus 1 gives INT_MIN.
int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Moves the wanted byte to the bottom and masks off the rest: Channel(0x80FF4020, 8) is 0x40.
uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// The descriptor must not be null, but its name may be: that gives "mask/.msk".
std::string MaskPath(const MODEL_DESCRIPTOR* descriptor) {
    return std::string("mask/") + (descriptor->name ? descriptor->name : "") + ".msk";
}

// Joins the bytes lowest first, so the result depends neither on the byte order of the machine nor
// on the alignment of b. The bytes 4B 53 41 4D give 0x4D41534B.
uint32_t LoadU32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

void SetLocalisationLookup(LocalisationLookup lookup) { g_localisation = lookup; }

Model::~Model() {
    hitPolygons_.clear();
    // The list is moved out and the pointers into it are cleared before the first deletion, so
    // anything that reaches back into the model meanwhile finds an empty list and not a
    // half-deleted one.
    std::vector<Sprite*> sprites;
    sprites.swap(sprites_);
    textSprite_ = nullptr;
    morph_ = nullptr;
    for (Sprite* s : sprites) DeleteSprite(s);
    FreeMask();
    // The descriptor is let go after the sprites that were set up from its records. It is null
    // when no build has succeeded.
    if (descriptor_) descriptor_->Release();
}

// ---- creation and building ----

Model* Model::Create(TransformNode* parent) {
    auto* model = new Model();
    model->SetParent(parent, false);
    // The parent is asked for again because a null argument may still have attached the model to
    // the scene root, and that node's dynamic state counts too.
    if (TransformNode* attached = model->GetParent(); attached && attached->IsDynamic()) model->SetDynamic(true, true);
    return model;
}

bool Model::Load(const char* name) {
    // A null name leaves the model as it was. An unknown name goes on with a null descriptor, so
    // the build below still clears the plain sprites before it fails.
    if (!name) return false;
    MODEL_DESCRIPTOR* descriptor = Gfx::Instance()->AcquireModelDescriptor(name);
    if (!descriptor) misses::Note("model", name);
    return BuildFromDescriptor(descriptor);
}

bool Model::LoadWithLayer(const char* name, int32_t layer) {
    const bool built = Load(name);
    // Set after the build because it reaches only sprites that are already in the list. It is also
    // applied when the build fails, and later text sprites take the stored layer.
    SetLayer(layer, false);
    return built;
}

bool Model::BuildWithLayer(MODEL_DESCRIPTOR* descriptor, int32_t layer) {
    const bool built = BuildFromDescriptor(descriptor);
    SetLayer(layer, false);
    return built;
}

bool Model::BuildFromDescriptor(MODEL_DESCRIPTOR* descriptor) {
    // Has to be read before ClearSprites, or a rebuild would pass for a first build and overwrite
    // a fadeable setting changed since. A model that already holds a text or mesh sprite does not
    // count as a first build either.
    const bool firstBuild = sprites_.empty();
    ClearSprites();
    if (!descriptor) return false;
    // ClearSprites has just left the rectangle (0, 0, 0, 0); this puts the empty state in its
    // place before anything expands it.
    localBounds_.SetEmpty();

    for (const SPRITE_DESCRIPTOR& record : descriptor->sprites) {
        // The extension is searched for anywhere in the texture name, not only at its end. A
        // record without a texture becomes an ordinary picture.
        const bool video = record.texture && std::strstr(record.texture, ".ogv");
        AddSprite(video ? &CreateSpriteVideo : &CreateSpriteImage)->Setup(record);
    }
    for (const ANIM_DESCRIPTOR& record : descriptor->animations) {
        // Whether the record has index lists picks the sprite class. Only a SpriteAnim takes the
        // whole record, while the frame rate is set on either kind.
        Sprite* sprite = AddSprite(record.indexLists.empty() ? &CreateSpriteAnim : &CreateSpriteAnimArray);
        if (auto* anim = dynamic_cast<SpriteAnim*>(sprite)) anim->Setup(record);
        sprite->SetFps(record.fps);
    }
    for (const MORPH_DESCRIPTOR& record : descriptor->morphs) {
        // A grid that cannot be built leaves no sprite.
        auto* morph = static_cast<SpriteMorph*>(AddSprite(&CreateSpriteMorph));
        // RemoveSprite takes the grid off the list as well as deleting it, so no dangling entry
        // stays behind.
        if (!morph->SetupMorph(record)) RemoveSprite(morph);
    }
    MarkDirty();

    if (descriptor->bounds) {
        // A text sprite can only be here if it was kept from before this build, since ClearSprites
        // does not delete it. It is lined up with the new definition.
        if (textSprite_) {
            textSprite_->SetLayer(layer_);
            textSprite_->SetSort(descriptor->sort);
        }
        localBounds_ = *descriptor->bounds;
    }
    // Comes after the bounds are assigned, because that assignment replaces the whole rectangle
    // and would throw away any growth made by the polygon points.
    for (const math::polygon& shape : descriptor->hitPolygons) {
        hitPolygons_.push_back(shape);
        for (int i = 0; i < shape.Count(); ++i) localBounds_.Expand(shape.Point(i));
    }
    if (firstBuild) SetFadeable(descriptor->fadeable);
    descriptor->AddRef();
    descriptor_ = descriptor;
    return true;
}

bool Model::ReapplyDescriptor(MODEL_DESCRIPTOR* descriptor) {
    if (!descriptor) return false;
    bool large = false;
    // One oversized picture is enough, and either side can make it so: 2049 x 10 counts as large,
    // 2048 x 1024 does not.
    for (const SPRITE_DESCRIPTOR& record : descriptor->sprites)
        large = large || record.w > kReapplyMaxWidth || record.h > kReapplyMaxHeight;
    Gfx* gfx = Gfx::Instance();

    if (!large) {
        localBounds_.SetEmpty();
        // Only pictures and frame animations are counted, so a model that also holds a text, mesh
        // or morph sprite does not match and is refused here.
        if (sprites_.size() != descriptor->sprites.size() + descriptor->animations.size()) return false;
        // One index runs through both loops. This relies on the build order, with pictures first
        // and animations after them, each in record order.
        size_t next = 0;
        for (const SPRITE_DESCRIPTOR& record : descriptor->sprites) {
            Sprite* sprite = sprites_[next++];
            // The picture's present texture is given back before the record is applied again; -1
            // means it has none.
            if (sprite->GetTexture() != -1) gfx->ReleaseTexture(sprite->GetTexture());
            sprite->Setup(record);
        }
        for (const ANIM_DESCRIPTOR& record : descriptor->animations) {
            Sprite* sprite = sprites_[next++];
            if (auto* anim = dynamic_cast<SpriteAnim*>(sprite)) anim->Setup(record);
            sprite->SetFps(record.fps);
        }
        MarkDirty();
        return true;
    }

    // Hold the textures the rebuild will ask for, so shared ones are not
    // destroyed with the old sprites and decoded again.
    std::vector<int32_t> held;
    // Pictures above the limit are left out, so the rebuild does not hold their old and new
    // textures through this list.
    for (const SPRITE_DESCRIPTOR& record : descriptor->sprites)
        if (record.w <= kReapplyMaxWidth && record.h <= kReapplyMaxHeight)
            held.push_back(gfx->LoadTexture(record.texture));
    for (const ANIM_DESCRIPTOR& record : descriptor->animations)
        for (const SPRITE_DESCRIPTOR& frame : record.frames)
            if (frame.texture) held.push_back(gfx->LoadTexture(frame.texture));
    BuildFromDescriptor(descriptor);
    // Released only after the rebuild has taken its own references. A texture used by several
    // records is in the list once for each, so the loads and releases balance.
    for (int32_t texture : held)
        if (texture != -1) gfx->ReleaseTexture(texture);
    return true;
}

void Model::ClearSprites() {
    hitPolygons_.clear();
    ForgetMorph();
    // Sprites that are not plain survive in their old relative order, which is why they stand
    // before everything a later build appends.
    std::vector<Sprite*> kept;
    for (Sprite* s : sprites_) {
        if (s->IsPlainSprite())
            DeleteSprite(s);
        else
            kept.push_back(s);
    }
    sprites_.swap(kept);
    localBounds_ = math::rect(0.0f, 0.0f, 0.0f, 0.0f);
}

Sprite* Model::AddSprite(SpriteFactory factory) {
    Sprite* sprite = factory(this);
    // From here on the list owns the sprite, which is deleted by RemoveSprite, ClearSprites or the
    // destructor. A factory that returns null adds nothing.
    if (sprite) sprites_.push_back(sprite);
    return sprite;
}

bool Model::RemoveSprite(Sprite* sprite) {
    for (auto it = sprites_.begin(); it != sprites_.end(); ++it) {
        if (*it != sprite) continue;
        sprites_.erase(it);
        // The morph grid is forgotten whichever sprite is removed, so BeginMorph must run again
        // before more vertices are set. Both pointers are cleared before the sprite is deleted.
        ForgetMorph();
        if (textSprite_ == sprite) textSprite_ = nullptr;
        DeleteSprite(sprite);
        return true;
    }
    return false;
}

Sprite* Model::GetSprite(int32_t i) const {
    return i >= 0 && i < GetSpriteCount() ? sprites_[static_cast<size_t>(i)] : nullptr;
}

std::vector<SpriteAnim*> Model::GetSpriteAnims() const {
    std::vector<SpriteAnim*> anims;
    for (Sprite* s : sprites_)
        if (auto* anim = dynamic_cast<SpriteAnim*>(s)) anims.push_back(anim);
    return anims;
}

std::vector<Callback*> Model::GetCallbackSprites() const {
    std::vector<Callback*> callbacks;
    // A cast across to a second base class: it finds only those sprites whose class also derives
    // from Callback.
    for (Sprite* s : sprites_)
        if (auto* callback = dynamic_cast<Callback*>(s)) callbacks.push_back(callback);
    return callbacks;
}

// ---- text ----

SpriteText* Model::GetTextSprite() {
    if (textSprite_) return textSprite_;
    // Worked out before the new sprite joins the list, so its own sort does not count. If the
    // highest sort is 10 the text gets 12; with no sort to go by, GetSort gives 0 and the text
    // gets 2.
    const int32_t sort = static_cast<int32_t>(static_cast<uint32_t>(GetSort(false, true)) + 2u);
    SpriteText* text = SpriteText::Create(this);
    text->SetSort(sort);
    text->SetLayer(layer_);
    text->AddFlags(kTextSpriteFlags);
    sprites_.push_back(text);
    textSprite_ = text;
    return text;
}

SpriteText* Model::SetTextW(const char16_t* text) {
    SpriteText* sprite = GetTextSprite();
    sprite->SetTextW(text);
    return sprite;
}

SpriteText* Model::SetText(const char* text) {
    SpriteText* sprite = GetTextSprite();
    // Null and ordinary texts go straight to the sprite and do not pass through the virtual
    // SetTextW; only looked-up texts do.
    if (!text || std::strncmp(text, "$ID_", 4) != 0) {
        sprite->SetText(text);
        return sprite;
    }
    // The table answers unknown keys with texts that never change or move, so
    // the outer text stays good while nested names are looked up.
    const char16_t* localised = Localised(text + 1);
    // One pass that switches between copying text and collecting a name at each '$'. If ID_OK
    // reads "Yes", then "Press $ID_OK$ now" becomes "Press Yes now". Nested text is appended as it
    // stands and not scanned again, so names inside it are not replaced.
    std::u16string result;
    std::string name;
    bool inName = false;
    for (const char16_t* p = localised; p && *p; ++p) {
        if (!inName) {
            if (*p == u'$') {
                inName = true;
                name.clear();
            } else {
                result += *p;
            }
            continue;
        }
        if (*p != u'$') {
            name += static_cast<char>(*p & 0xFF);  // names are keys: the low byte of each unit
            continue;
        }
        inName = false;
        // Two '$' in a row open and close a name with nothing in it, which is how a literal '$' is
        // written.
        if (name.empty()) {
            result += u'$';
        } else if (const char16_t* nested = Localised(name.c_str())) {
            result += nested;
        }
    }
    return SetTextW(result.c_str());
}

void Model::ClearText() {
    if (textSprite_) textSprite_->SetTextW(u"");
}

bool Model::BakeToTexture(const math::vector2& offset) {
    Gfx* gfx = Gfx::Instance();
    SpriteImage* target = nullptr;
    for (Sprite* s : sprites_) {
        // The assignment inside the test is intended. The loop stops at the first picture, and if
        // there is none the last failed cast leaves target null.
        if ((target = dynamic_cast<SpriteImage*>(s))) break;
    }

    if (target) {
        const math::rect r = target->GetTextureRect();
        const int32_t x0 = math::TruncToInt(r.min.x), y0 = math::TruncToInt(r.min.y);
        const int32_t x1 = math::TruncToInt(r.max.x), y1 = math::TruncToInt(r.max.y);
        // In 64 bits: the corners may lie far apart; sides beyond 2^30 cannot be rounded up.
        const int64_t w64 = static_cast<int64_t>(x1) - x0, h64 = static_cast<int64_t>(y1) - y0;
        const bool usable = w64 > 0 && h64 > 0 && w64 <= (1 << 30) && h64 <= (1 << 30);
        const auto w = static_cast<int32_t>(usable ? w64 : 0), h = static_cast<int32_t>(usable ? h64 : 0);
        const int32_t old = target->GetTexture();
        // The texture sides are rounded up but the picture still uses only w by h: a 300 x 100
        // rectangle gets a 512 x 128 texture. If creation fails, the sprite keeps its old texture
        // and the text is drawn into that.
        const int32_t baked = usable ? gfx->CreateTexture(RoundUpToPowerOfTwo(w), RoundUpToPowerOfTwo(h), 0) : -1;
        if (baked != -1) {
            // Only the parts read and written are locked: a whole lock would give
            // each texture its padded layout (a store the size of its padding,
            // or a copy of it once drawn), most of a bake's cost.
            const math::vector2 oldSize = gfx->GetTextureSize(old);
            const int64_t oldW = std::max<int64_t>(0, math::TruncToInt(oldSize.x));
            const int64_t oldH = std::max<int64_t>(0, math::TruncToInt(oldSize.y));
            // The columns and rows of the rectangle that lie inside the old texture.
            const int64_t inX0 = std::clamp<int64_t>(x0, 0, oldW), inX1 = std::clamp<int64_t>(int64_t{x0} + w, 0, oldW);
            const int64_t inY0 = std::clamp<int64_t>(y0, 0, oldH), inY1 = std::clamp<int64_t>(int64_t{y0} + h, 0, oldH);
            const bool readsOld = inX0 < inX1 && inY0 < inY1;
            int32_t oldPitch = 0, pitch = 0;
            // The locked part reaches from the texture's origin to the far corner of the overlap,
            // so the copy below can index it with whole-texture coordinates.
            const auto* from = readsOld ? static_cast<const uint8_t*>(gfx->LockTexturePart(
                                              old, static_cast<int32_t>(inX1), static_cast<int32_t>(inY1), &oldPitch))
                                        : nullptr;
            auto* to = static_cast<uint8_t*>(gfx->LockTexturePart(baked, w, h, &pitch));
            if (to) {
                const uint32_t fill = kBakeFill;
                for (int32_t y = 0; y < h; ++y) {
                    uint8_t* row = to + static_cast<int64_t>(y) * pitch;
                    const int64_t sy = int64_t{y0} + y;
                    const bool inside = from && sy >= inY0 && sy < inY1;
                    // Texels of the row before, inside and after the old texture.
                    const int64_t a = inside ? inX0 - x0 : w, b = inside ? inX1 - x0 : w;
                    // Each row is fill, copy, fill. With x0 = -2, w = 10 and an old width of 6, a
                    // is 2 and b is 8: two filled texels, six copied, two filled. A row outside
                    // the old texture has a and b equal to w, so this first loop fills all of it.
                    for (int64_t x = 0; x < a; ++x) std::memcpy(row + x * 4, &fill, sizeof fill);
                    if (a < b) std::memcpy(row + a * 4, from + sy * oldPitch + inX0 * 4, static_cast<size_t>(b - a) * 4);
                    for (int64_t x = b; x < w; ++x) std::memcpy(row + x * 4, &fill, sizeof fill);
                }
                gfx->UnlockTexture(baked);
            }
            if (from) gfx->UnlockTexture(old);
            // The old texture is given back only after its lock is closed and its texels have been
            // copied.
            gfx->ReleaseTexture(old);
            const math::rect area(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
            target->SetTexture(baked, &area);
            gfx->ReleaseTexture(baked);  // the creation reference: the sprite holds its own
            char name[32];
            std::snprintf(name, sizeof name, "tmpflt_%i", gfx->NextBakedTextureNumber());
            gfx->SetTextureName(baked, name);
        }
    }

    if (textSprite_) {
        // The text has to be drawn before its sprite is deleted. RemoveSprite also clears
        // textSprite_. Without a picture to draw into, the text sprite is deleted all the same.
        if (target) textSprite_->BakeInto(target, offset, 0);
        RemoveSprite(textSprite_);
    }

    // The first child is taken anew on each pass, so every pass must get that child off the list
    // or the loop would not end. The break below covers a child that cannot be moved away.
    while (TransformNode* child = GetFirstChild()) {
        if (auto* model = dynamic_cast<Model*>(child); model && target && model->FindTextSprite())
            model->FindTextSprite()->BakeInto(target, model->GetPosition(), 0);
        // A child that others hold must still leave the model; attaching it to
        // the scene root is how a node leaves its parent.
        if (child->GetRefCount() > 1) child->SetParent(nullptr, false);
        if (GetFirstChild() == child && child->GetRefCount() > 1) break;  // no scene root to move it to
        child->Release();
    }
    return true;
}

// ---- overrides of the node ----

void Model::SetColor(uint32_t argb, int32_t mode) {
    // With colour 0xFF102030 and argb 0x80AABBCC, mode 1 gives 0xFFAABBCC, mode 2 gives 0x80102030
    // and any other mode 0x80AABBCC. The last two also set alpha_ to 128 / 255, which
    // UpdateInheritedColor later starts from.
    if (mode == 1) {
        colour_ = (colour_ & 0xFF000000u) | (argb & 0x00FFFFFFu);
    } else if (mode == 2) {
        colour_ = (colour_ & 0x00FFFFFFu) | (argb & 0xFF000000u);
        alpha_ = static_cast<float>(argb >> 24) / 255.0f;
    } else {
        colour_ = argb;
        alpha_ = static_cast<float>(argb >> 24) / 255.0f;
    }
    for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (c->IsColorInherit()) c->SetColor(argb, mode);
}

void Model::SetBlend(uint32_t blend) {
    // Only the low byte of a blend word is compared, so the higher bits play no part in the
    // choice.
    const bool alphaRef = (blend & 0xFFu) == BLEND_ALPHAREF;
    for (Sprite* s : sprites_)
        if (!alphaRef || (s->GetBlend() & 0xFFu) == BLEND_ALPHAREF) s->SetBlend(blend);
}

PositionTable Model::GetPositions() const {
    // The table is handed a pointer to data inside the descriptor, not to a copy made here.
    return descriptor_ && descriptor_->positions ? PositionTable(&*descriptor_->positions) : PositionTable();
}

void Model::SetSort(int32_t sort, bool byLowest, bool recursive) {
    // One difference is added to every sort, so the sprites keep their order among themselves.
    // With a highest sort of 40 and a wanted 100, everything moves up by 60.
    OffsetSort(static_cast<int32_t>(static_cast<uint32_t>(sort) - static_cast<uint32_t>(GetSort(byLowest, recursive))),
               recursive);
}

int32_t Model::GetSort(bool lowest, bool recursive) const {
    int32_t bound = GetSortBound(lowest);
    if (recursive) {
        // The cast is there only to call FindChildren from a const method; the loop just reads
        // sorts.
        for (Model* m : const_cast<Model*>(this)->FindChildren<Model>("*", true)) {
            const int32_t b = m->GetSortBound(lowest);
            // INT_MAX and INT_MIN mean "no sort here". They are skipped so that an empty child
            // model cannot win the comparison.
            if (b == INT_MAX || b == INT_MIN) continue;
            bound = lowest ? (b < bound ? b : bound) : (b > bound ? b : bound);
        }
    }
    return bound == INT_MAX || bound == INT_MIN ? 0 : bound;
}

void Model::SetLayer(int32_t layer, bool recursive) {
    layer_ = layer;
    for (Sprite* s : sprites_) s->SetLayer(layer);
    // Goes through the node's virtual SetLayer, so children that are not models get the call as
    // well.
    if (recursive)
        for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling()) c->SetLayer(layer, true);
}

void Model::BeginMorph(int32_t arg) {
    (void)arg;
    // A grid already chosen stays chosen until sprites are deleted. Otherwise the search runs from
    // the back, so the last grid in the list is used.
    if (morph_) return;
    for (auto it = sprites_.rbegin(); it != sprites_.rend(); ++it) {
        if (auto* morph = dynamic_cast<SpriteMorph*>(*it)) {
            morph_ = morph;
            return;
        }
    }
}

void Model::SetMorphVertex(int32_t index, const math::vector2& vertex) {
    if (!morph_) return;
    // A reference to the grid's own points, so the assignment below changes the grid itself. An
    // index outside the list is ignored.
    std::vector<math::vector2>& points = morph_->GetPoints();
    if (index >= 0 && static_cast<size_t>(index) < points.size()) points[static_cast<size_t>(index)] = vertex;
}

void Model::ApplySpecial(int32_t a, float b) {
    for (Sprite* s : sprites_) s->ApplySpecial(a, b);
}

void Model::UpdateInheritedColor() {
    // A model without a parent is treated as if under opaque white, which leaves its own alpha
    // unchanged.
    const uint32_t parentColour = GetParent() ? GetParent()->GetColor() : 0xFFFFFFFFu;
    const float parentAlpha = static_cast<float>(parentColour >> 24) / 255.0f;
    // Starts from alpha_ and not from the alpha byte in colour_, so repeated calls do not darken
    // the result step by step. An own alpha of 0.5 under an opaque parent gives 127.
    const auto alpha = static_cast<uint32_t>(alpha_ * parentAlpha * 255.0f);
    colour_ = (colour_ & 0x00FFFFFFu) | (alpha & 0xFFu) << 24;
}

void Model::OnTransformChanged() {
    const math::matrix3& world = GetWorldMatrix();
    for (Sprite* s : sprites_) s->Transform(world);
    worldBounds_ = localBounds_.Transform(world);
    // HitTest compares these shapes directly with world points, so they have to follow the
    // transform just as the sprites do.
    for (math::polygon& shape : hitPolygons_) shape.Transform(world);
}

bool Model::Draw(Gfx* renderer) {
    // Sprites are handed over in list order. A null renderer is accepted and still gives true.
    if (renderer)
        for (Sprite* s : sprites_) renderer->AddToDrawList(s);
    return true;
}

// ---- sorting and bounds ----

void Model::OffsetSort(int32_t delta, bool recursive) {
    for (Sprite* s : sprites_) s->SetSort(AddWrapping(s->GetSort(), delta));
    if (recursive)
        for (TransformNode* c = GetFirstChild(); c; c = c->GetNextSibling())
            if (auto* m = dynamic_cast<Model*>(c)) m->OffsetSort(delta, true);
    MarkDirty();
}

int32_t Model::GetSortBound(bool lowest) const {
    if (sprites_.empty()) {
        if (descriptor_ && descriptor_->bounds) return descriptor_->sort;
        // Each value loses every comparison in its own direction, so a model without sorts cannot
        // affect the bound of its parent.
        return lowest ? INT_MAX : INT_MIN;
    }
    int32_t bound = sprites_.front()->GetSort();
    for (const Sprite* s : sprites_) {
        const int32_t sort = s->GetSort();
        if (lowest ? sort < bound : sort > bound) bound = sort;
    }
    return bound;
}

void Model::SetLocalBounds(const math::vector2& min, const math::vector2& max) {
    localBounds_ = math::rect(min, max);
    MarkDirty();
}

const math::rect& Model::GetWorldBounds() {
    // The rectangle is transformed only when something has changed; clearing the mark lets later
    // calls return the stored one.
    if (IsDirty()) {
        worldBounds_ = localBounds_.Transform(GetWorldMatrix());
        ClearDirty();
    }
    return worldBounds_;
}

// ---- colour ----

uint32_t Model::ModulateColor(uint32_t argb, uint32_t mode) const {
    const float a1 = static_cast<float>(argb >> 24) / 255.0f;
    const float a2 = static_cast<float>(colour_ >> 24) / 255.0f;
    const auto a = static_cast<uint32_t>(a1 * a2 * 255.0f) & 0xFFu;
    uint32_t rgb = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t c;
        // Mode 1 also multiplies the colour by both alphas and divides by 255, so opaque white
        // times opaque white stays 0xFFFFFFFF. The other modes divide by 256 in integers, and the
        // same input gives 0xFFFEFEFE.
        if (mode == 1) {
            c = static_cast<uint32_t>(static_cast<float>(Channel(argb, shift)) *
                                      static_cast<float>(Channel(colour_, shift)) * a1 * a2 / 255.0f);
        } else {
            c = Channel(argb, shift) * Channel(colour_, shift) / 256u;
        }
        rgb |= (c & 0xFFu) << shift;
    }
    return a << 24 | rgb;
}

uint32_t Model::ScaleColorByAlpha(uint32_t argb) const {
    const uint32_t alpha = colour_ >> 24;
    uint32_t out = 0;
    // The alpha channel is scaled too. At a model alpha of 0x80, 0xFFFFFFFF becomes 0x7F7F7F7F,
    // since 255 * 128 / 256 is 127. The division by 256 keeps every product within its byte.
    for (int shift : {24, 16, 8, 0}) out |= (Channel(argb, shift) * alpha / 256u) << shift;
    return out;
}

// ---- frame animations ----

void Model::PlayFrameAnimations(float time, bool playOnce) {
    for (SpriteAnim* anim : GetSpriteAnims()) {
        anim->SetTime(time);
        anim->SetPlaying(true);
        anim->SetPlayOnce(playOnce);
    }
}

// Changes only what happens at the end of an animation; unlike PlayFrameAnimations it sets neither
// the time nor the playing state.
void Model::SetFrameAnimationMode(bool playOnce, bool rewindAtEnd) {
    for (SpriteAnim* anim : GetSpriteAnims()) {
        anim->SetPlayOnce(playOnce);
        anim->SetRewindAtEnd(rewindAtEnd);
    }
}

void Model::SetFrameAnimationsReverse(bool reverse) {
    for (SpriteAnim* anim : GetSpriteAnims()) anim->SetReverse(reverse);
}

void Model::SetFrameAnimationsPlaying(bool on) {
    for (SpriteAnim* anim : GetSpriteAnims()) anim->SetPlaying(on);
}

void Model::SeekFrameAnimations(float fraction) {
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    // Each animation is placed by its own length: a fraction of 0.5 sets one of length 2 to time 1
    // and one of length 4 to time 2.
    for (SpriteAnim* anim : GetSpriteAnims()) anim->SetTime(fraction * anim->GetLength());
}

void Model::SetFrameAnimationCallback(const Callback& done) {
    std::vector<Callback*> callbacks = GetCallbackSprites();
    if (!callbacks.empty()) callbacks.front()->Assign(done);
}

// ---- hit testing ----

const math::polygon* Model::GetHitPolygon(int32_t i) const {
    return i >= 0 && i < GetHitPolygonCount() ? &hitPolygons_[static_cast<size_t>(i)] : nullptr;
}

uint8_t Model::GetMaskCell(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= maskWidth_ || y >= maskHeight_) return 0;
    // Cells are stored row by row: in a mask 8 wide, cell (3, 2) is at index 19. Without a mask
    // both sizes are 0, so the test above turns every position away.
    return maskCells_[static_cast<size_t>(y) * static_cast<size_t>(maskWidth_) + static_cast<size_t>(x)];
}

bool Model::HitTest(const math::vector2& point) {
    // When there are polygons they decide alone: a point that misses them all is a miss, even
    // inside the bounds.
    if (!hitPolygons_.empty()) {
        for (const math::polygon& shape : hitPolygons_)
            if (shape.Contains(point)) return true;
        return false;
    }
    const bool inside = GetWorldBounds().Contains(point);
    if (!HasMask() || !inside) return inside;
    // The mask lies over the local bounds, so the world point is taken back through the inverse
    // matrix before a cell is looked up.
    math::matrix3 inverse = GetWorldMatrix();
    inverse.Invert();
    const math::vector2 q = point.Transform(inverse);
    // The cell size follows from stretching the mask over the bounds. A width of 100 and 50
    // columns give cells 2 wide, so a point 31 from the left has column 15.5 and falls in cell 15.
    const float cellW = localBounds_.Width() / static_cast<float>(maskWidth_);
    const float cellH = localBounds_.Height() / static_cast<float>(maskHeight_);
    // Compared before converting: a bounds of zero size gives no cell.
    const float column = (q.x - localBounds_.min.x) / cellW;
    const float row = (q.y - localBounds_.min.y) / cellH;
    // The negated form also turns away NaN, which 0 / 0 would give. Converting NaN or a value out
    // of range to an integer would be undefined.
    if (!(column >= 0.0f && column < static_cast<float>(maskWidth_))) return false;
    if (!(row >= 0.0f && row < static_cast<float>(maskHeight_))) return false;
    return GetMaskCell(static_cast<int32_t>(column), static_cast<int32_t>(row)) != 0;
}

bool Model::HitTestRadius(const math::vector2& point, float radius) {
    if (!hitPolygons_.empty()) {
        for (const math::polygon& shape : hitPolygons_)
            if (shape.IntersectsCircle(point, radius)) return true;
        return false;
    }
    const bool inside = GetWorldBounds().IntersectsCircle(point, radius);
    if (!HasMask() || !inside) return inside;
    math::matrix3 inverse = GetWorldMatrix();
    inverse.Invert();
    const math::vector2 q = point.Transform(inverse);
    const float cellW = localBounds_.Width() / static_cast<float>(maskWidth_);
    const float cellH = localBounds_.Height() / static_cast<float>(maskHeight_);
    // Each cell is tested as a circle around its centre whose radius is the mean of its two sides.
    // A 4 x 2 cell gets radius 3, which covers its corners, about 2.24 away, and reaches somewhat
    // past its edges.
    const float cellRadius = (cellW + cellH) / 2.0f;
    for (int32_t row = 0; row < maskHeight_; ++row) {
        for (int32_t column = 0; column < maskWidth_; ++column) {
            if (!GetMaskCell(column, row)) continue;
            const math::vector2 centre(localBounds_.min.x + (static_cast<float>(column) + 0.5f) * cellW,
                                       localBounds_.min.y + (static_cast<float>(row) + 0.5f) * cellH);
            if (math::CirclesIntersect(q, radius, centre, cellRadius)) return true;
        }
    }
    return false;
}

void Model::FreeMask() {
    // HasMask looks only at the width, so zeroing it is what switches the mask off.
    maskWidth_ = maskHeight_ = 0;
    maskCells_.clear();
    maskCells_.shrink_to_fit();
}

bool Model::LoadMask(Model* source) {
    // The old mask goes first, so a load that fails leaves the model with none.
    FreeMask();
    Model* from = source ? source : this;
    Sprite* sprite = from->GetSprite(0);
    // Both are needed even when the mask comes from a file: the path is made from this model's
    // descriptor, also when source is another model.
    if (!sprite || !descriptor_) return false;

    // The mask file: "MASK", the block size n, then n bytes: int16 width,
    // int16 height and the cells. Only a block that holds what it claims is used.
    const std::string path = MaskPath(descriptor_);
    const FileBuffer file(path);
    // A file that is absent or does not start with the magic goes quietly to the texture; only one
    // that has the magic and then fails a check is logged. The size test comes before the first
    // four bytes are read.
    if (file.IsLoaded() && file.GetSize() >= 4 && LoadU32(file.GetData()) == kMaskMagic) {
        const uint8_t* data = file.GetData();
        const uint64_t size = file.GetSize();
        const uint64_t n = size >= 8 ? LoadU32(data + 4) : 0;
        const uint64_t left = size >= 8 ? size - 8 : 0;
        // A block of at least 4 bytes that fits in the rest of the file guarantees that the two
        // sizes read next are there.
        if (size >= 8 && n >= 4 && n <= left) {
            const auto w = static_cast<int16_t>(data[8] | data[9] << 8);
            const auto h = static_cast<int16_t>(data[10] | data[11] << 8);
            // Sizes read as signed 16-bit values can be negative and are refused. A 32 x 16 mask
            // needs n to be at least 516; bytes beyond that are ignored.
            if (w > 0 && h > 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) + 4 <= n) {
                maskWidth_ = w;
                maskHeight_ = h;
                maskCells_.assign(data + 12, data + 12 + static_cast<size_t>(w) * static_cast<size_t>(h));
                return true;
            }
        }
        LogPrintf("bad mask:%s", path.c_str());
    }

    // The alpha of the sprite's pixel rectangle in its texture.
    const int32_t texture = sprite->GetTexture();
    if (texture == -1) return false;
    const math::rect r = sprite->GetTextureRect();
    const int32_t x0 = math::TruncToInt(r.min.x), y0 = math::TruncToInt(r.min.y);
    const int32_t w = math::TruncToInt(r.Width()), h = math::TruncToInt(r.Height());
    // The block's header holds 16-bit sizes.
    if (w <= 0 || h <= 0 || w > INT16_MAX || h > INT16_MAX) return false;
    Gfx* gfx = Gfx::Instance();
    const math::vector2 size = gfx->GetTextureSize(texture);
    const int64_t texW = math::TruncToInt(size.x), texH = math::TruncToInt(size.y);
    // Only the texels read are locked (a whole lock would lay the texture
    // out at its padded size); a rectangle wholly outside locks one texel.
    const int64_t readW = std::max<int64_t>(1, std::min<int64_t>(int64_t{x0} + w, texW));
    const int64_t readH = std::max<int64_t>(1, std::min<int64_t>(int64_t{y0} + h, texH));
    int32_t pitch = 0;
    auto* bits = static_cast<const uint8_t*>(
        gfx->LockTexturePart(texture, static_cast<int32_t>(readW), static_cast<int32_t>(readH), &pitch));
    if (!bits) return false;
    // All cells start as 0, so the texels skipped below need no write of their own.
    maskCells_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int64_t tx = static_cast<int64_t>(x0) + x, ty = static_cast<int64_t>(y0) + y;
            // Texels outside the texture count as transparent.
            if (tx < 0 || ty < 0 || tx >= texW || ty >= texH) continue;
            uint32_t texel;
            std::memcpy(&texel, bits + ty * pitch + tx * 4, sizeof texel);
            // The top byte is the alpha. Any value above 0 makes the cell solid, so even a faint
            // edge can be clicked.
            if (texel >> 24)
                maskCells_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0xFF;
        }
    }
    gfx->UnlockTexture(texture);
    // The sizes are set only once the cells are complete, so HasMask stays false on every earlier
    // return.
    maskWidth_ = w;
    maskHeight_ = h;
    if (source) {
        // The cells were taken from the source's picture and are stretched over the local bounds
        // in a hit test, so the bounds are taken from the source as well.
        localBounds_ = source->localBounds_;
        MarkDirty();
    }
    return true;
}

bool Model::SaveMask(Model* source) {
    if (!LoadMask(source)) return false;
    // LoadMask succeeds only with a descriptor, so the path can be made here without another test.
    const std::string path = MaskPath(descriptor_);
    FILE* out = platform::Open(path, "wb");
    if (!out) return false;
    // The block size counts the two 16-bit sizes as well as the cells: 32 x 16 cells give 516, in
    // a file of 524 bytes.
    const uint32_t n = static_cast<uint32_t>(maskCells_.size()) + 4;
    uint8_t head[12];
    const uint32_t words[2] = {kMaskMagic, n};
    // Writes each word lowest byte first, the order in which LoadU32 reads it back.
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b) head[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    head[8] = static_cast<uint8_t>(maskWidth_), head[9] = static_cast<uint8_t>(maskWidth_ >> 8);
    head[10] = static_cast<uint8_t>(maskHeight_), head[11] = static_cast<uint8_t>(maskHeight_ >> 8);
    bool ok = std::fwrite(head, 1, sizeof head, out) == sizeof head;
    ok = ok && std::fwrite(maskCells_.data(), 1, maskCells_.size(), out) == maskCells_.size();
    // fclose stands on the left so that it runs even after a failed write. Buffered data may reach
    // the disk only here, so its result counts too.
    ok = (std::fclose(out) == 0) && ok;
    return ok;
}
