/*
 * Flattens model records into a run of values in the file map and rebuilds them from it. The
 * stream has no field tags, so a Save and its Load must handle the same fields in the same order,
 * and the encoded-size constants must follow a change to either; only TEXT_DESCRIPTOR puts an
 * extra class word first. MODEL_DESCRIPTOR nests the sprite, animation, morph and point records
 * inside its own. Array counts pass CountFits before an array is sized, and a Load that returns
 * false can leave its record partly filled.
 */
#include "gfx/ModelDescriptor.h"

#include <cstring>

namespace {

// Counts come from the file map: a count whose records could not fit in what
// is left of the file is refused before anything is allocated for it.
bool CountFits(IFileMapperLoader* loader, uint64_t count, uint64_t bytesEach) {
    // The product is taken in 64 bits, so a 32-bit count cannot wrap it: 10 sprites of 56 bytes
    // need 560 bytes left, and a count of 0xFFFFFFFF needs about 240 billion.
    return count * bytesEach <= loader->GetBytesLeft();
}

// A text takes one 32-bit word in the record, its offset in the string table; ReadText turns that
// word back into a pointer.
void WriteText(IFileMapperSaver* saver, const char* text) { saver->WriteUInt(saver->GetStringOffset(text)); }

const char* ReadText(IFileMapperLoader* loader) { return loader->GetString(loader->ReadUInt()); }

}  // namespace

// ---- SPRITE_DESCRIPTOR ----

void SPRITE_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    // kEncodedSize counts fourteen values at four bytes each, the two bools included: 14 * 4 = 56.
    // A new field must raise it, or CountFits lets through counts that are too large.
    saver->WriteUInt(count);
    saver->WriteUInt(blend);
    for (int32_t v : {tx, ty, w, h, dx, dy, sort}) saver->WriteInt(v);
    WriteText(saver, texture);
    saver->WriteUInt(color);
    saver->WriteBool(flipx);
    saver->WriteBool(flipy);
    saver->WriteInt(reserved);
}

bool SPRITE_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    count = loader->ReadUInt();
    blend = loader->ReadUInt();
    for (int32_t* v : {&tx, &ty, &w, &h, &dx, &dy, &sort}) *v = loader->ReadInt();
    texture = ReadText(loader);
    color = loader->ReadUInt();
    flipx = loader->ReadBool();
    flipy = loader->ReadBool();
    reserved = loader->ReadInt();
    // The reads above are not checked one by one; a failure in any of them shows up here, so the
    // fields mean something only when this returns true.
    return !loader->HasError();
}

// With tx = 32, w = 64 and a texture 256 wide, the picture spans 0.125 to 0.375. Neither side of
// textureSize may be zero, and flipx and flipy are not applied here.
math::rect SPRITE_DESCRIPTOR::TextureCoords(const math::vector2& textureSize) const {
    return math::rect(static_cast<float>(tx) / textureSize.x, static_cast<float>(ty) / textureSize.y,
                      static_cast<float>(int64_t{tx} + w) / textureSize.x,
                      static_cast<float>(int64_t{ty} + h) / textureSize.y);
}

// ---- MORPH_DESCRIPTOR ----

void MORPH_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    // The sprite's 56 bytes and four more words make up the 72 bytes of kEncodedSize.
    sprite.Save(saver);
    saver->WriteInt(gridX);
    saver->WriteInt(gridY);
    WriteText(saver, className);
    WriteText(saver, data);
}

bool MORPH_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    if (!sprite.Load(loader)) return false;
    gridX = loader->ReadInt();
    gridY = loader->ReadInt();
    className = ReadText(loader);
    data = ReadText(loader);
    return !loader->HasError();
}

// ---- ANIM_DESCRIPTOR ----

void ANIM_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(GetFrameCount());
    for (SPRITE_DESCRIPTOR& frame : frames) frame.Save(saver);
    saver->WriteUInt(GetListCount());
    // The count comes from the list's size and not from its element 0: {3, 0, 1, 2} goes out as 3,
    // 0, 1, 2. An empty list goes out as a lone 0, which Load turns into {0}.
    for (const std::vector<uint32_t>& list : indexLists) {
        // {n, index 1 .. index n}: the count word, then the indices.
        saver->WriteUInt(list.empty() ? 0 : static_cast<uint32_t>(list.size() - 1));
        for (size_t i = 1; i < list.size(); ++i) saver->WriteUInt(list[i]);
    }
    saver->WriteFloat(fps);
    saver->WriteUInt(flags);
}

bool ANIM_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    // Lists are appended below, so a record loaded a second time would keep its old ones without
    // this.
    frames.clear();
    indexLists.clear();
    const uint32_t frameCount = loader->ReadUInt();
    // The error is asked for first, because a count from a failed read means nothing.
    if (loader->HasError() || !CountFits(loader, frameCount, SPRITE_DESCRIPTOR::kEncodedSize)) return false;
    frames.resize(frameCount);
    for (SPRITE_DESCRIPTOR& frame : frames)
        if (!frame.Load(loader)) return false;
    const uint32_t listCount = loader->ReadUInt();
    // A list takes at least its own count word, hence 4 bytes each.
    if (loader->HasError() || !CountFits(loader, listCount, 4)) return false;
    indexLists.reserve(listCount);
    for (uint32_t l = 0; l < listCount; ++l) {
        const uint32_t n = loader->ReadUInt();
        if (loader->HasError() || !CountFits(loader, n, 4)) return false;
        // One slot more than n, since slot 0 holds the count; the sum is made in size_t, as n + 1
        // in 32 bits could wrap to 0.
        std::vector<uint32_t> list(static_cast<size_t>(n) + 1);
        list[0] = n;
        for (uint32_t i = 1; i <= n; ++i) list[i] = loader->ReadUInt();
        indexLists.push_back(std::move(list));
    }
    fps = loader->ReadFloat();
    flags = loader->ReadUInt();
    return !loader->HasError();
}

void ANIM_DESCRIPTOR::FreeData() {
    frames.clear();
    indexLists.clear();
}

// ---- POINT_DESCRIPTOR ----

void POINT_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    const uint32_t n = GetCount();
    saver->WriteUInt(n);
    for (uint32_t i = 0; i < n; ++i) {
        saver->WriteVector2(points[i]);
        // The points decide how many entries are written. The other two arrays may be shorter: a
        // missing sort goes out as 0 and a missing name as null.
        saver->WriteInt(i < sorts.size() ? sorts[i] : 0);
        WriteText(saver, NameAt(i));
    }
}

bool POINT_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    FreeData();
    const uint32_t n = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, n, kEncodedPointSize)) return false;
    // All three arrays, whether or not any point has a name.
    points.resize(n);
    sorts.resize(n);
    // A loaded set with at least one point therefore answers true to HasNames, even if it was
    // saved without names; callers must still test NameAt for null.
    names.assign(n, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        points[i] = loader->ReadVector2();
        sorts[i] = loader->ReadInt();
        names[i] = ReadText(loader);
    }
    return !loader->HasError();
}

void POINT_DESCRIPTOR::FreeData() {
    points.clear();
    sorts.clear();
    names.clear();
}

// ---- MODEL_DESCRIPTOR ----

void MODEL_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(GetSpriteCount());
    for (SPRITE_DESCRIPTOR& s : sprites) s.Save(saver);
    saver->WriteUInt(GetAnimationCount());
    for (ANIM_DESCRIPTOR& a : animations) a.Save(saver);
    saver->WriteUInt(GetMorphCount());
    for (MORPH_DESCRIPTOR& m : morphs) m.Save(saver);
    // A word of 1 or 0 tells Load whether a point set follows; the bounds further down work the
    // same way.
    saver->WriteInt(positions ? 1 : 0);
    if (positions) positions->Save(saver);
    saver->WriteUInt(GetHitPolygonCount());
    for (const math::polygon& shape : hitPolygons) {
        const int n = shape.Count();
        saver->WriteUInt(static_cast<uint32_t>(n));
        // Records keep their shapes as the definition gave them: only a
        // model's own copies are ever transformed, so a record's edge normals,
        // transformed points and edge offsets are the zeros a fresh shape has.
        for (int i = 0; i < n; ++i) {
            saver->WriteVector2(shape.Point(i));
            saver->WriteVector2(math::vector2());
            saver->WriteVector2(math::vector2());
            saver->WriteFloat(0.0f);
        }
    }
    saver->WriteInt(bounds ? 1 : 0);
    if (bounds) {
        saver->WriteVector2(bounds->min);
        saver->WriteVector2(bounds->max);
    }
    saver->WriteInt(sort);
    saver->WriteBool(fadeable);
}

bool MODEL_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    // The point set and bounds are filled only when the map has them, so those of an earlier load
    // would otherwise survive.
    FreeData();
    const uint32_t spriteCount = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, spriteCount, SPRITE_DESCRIPTOR::kEncodedSize)) return false;
    sprites.resize(spriteCount);
    for (SPRITE_DESCRIPTOR& s : sprites)
        if (!s.Load(loader)) return false;

    const uint32_t animationCount = loader->ReadUInt();
    // Animations vary in length, so the check uses the shortest one: frame count, list count, fps
    // and flags, 16 bytes.
    if (loader->HasError() || !CountFits(loader, animationCount, ANIM_DESCRIPTOR::kMinEncodedSize)) return false;
    animations.resize(animationCount);
    for (ANIM_DESCRIPTOR& a : animations)
        if (!a.Load(loader)) return false;

    const uint32_t morphCount = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, morphCount, MORPH_DESCRIPTOR::kEncodedSize)) return false;
    morphs.resize(morphCount);
    for (MORPH_DESCRIPTOR& m : morphs)
        if (!m.Load(loader)) return false;

    if (loader->ReadInt() != 0) {
        positions.emplace();
        if (!positions->Load(loader)) return false;
    }

    const uint32_t polygonCount = loader->ReadUInt();
    if (loader->HasError() || !CountFits(loader, polygonCount, 4)) return false;
    hitPolygons.resize(polygonCount);
    for (math::polygon& shape : hitPolygons) {
        const uint32_t n = loader->ReadUInt();
        // A point's 28 bytes are three vectors of 8 and a float of 4.
        if (loader->HasError() || !CountFits(loader, n, kEncodedPolygonPointSize)) return false;
        shape.Allocate(static_cast<int>(n));
        for (uint32_t i = 0; i < n; ++i) {
            shape.SetPoint(static_cast<int>(i), loader->ReadVector2());
            // Normal, transformed point and offset: a model recomputes them
            // from the points whenever its matrix changes.
            loader->ReadVector2();
            // The values are dropped but must still be read, or the next point would start in the
            // middle of this one.
            loader->ReadVector2();
            loader->ReadFloat();
        }
        shape.Finish();
    }

    if (loader->ReadInt() != 0) {
        math::rect r;
        r.min = loader->ReadVector2();
        r.max = loader->ReadVector2();
        bounds = r;
    }
    sort = loader->ReadInt();
    fadeable = loader->ReadBool();
    return !loader->HasError();
}

// The sort, the fadeable flag and the registry entry keep their values too, not just the name.
void MODEL_DESCRIPTOR::FreeData() {
    sprites.clear();
    animations.clear();
    morphs.clear();
    positions.reset();
    hitPolygons.clear();
    bounds.reset();
}

// ---- TEXT_DESCRIPTOR ----

void TEXT_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    // Load must not be called at this word: it would take it for the text's offset and read each
    // later field one word early.
    saver->WriteUInt(kClassValue);
    WriteText(saver, text);
    WriteText(saver, font);
    saver->WriteUInt(color);
    saver->WriteUInt(align);
    saver->WriteBool(pixels);
    saver->WriteVector2(offset);
    saver->WriteFloat(scale);
    saver->WriteUInt(flags);
}

bool TEXT_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    text = ReadText(loader);
    font = ReadText(loader);
    color = loader->ReadUInt();
    align = loader->ReadUInt();
    pixels = loader->ReadBool();
    offset = loader->ReadVector2();
    scale = loader->ReadFloat();
    flags = loader->ReadUInt();
    return !loader->HasError();
}
