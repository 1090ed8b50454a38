// The plain records a model is built from: its pictures (SPRITE_DESCRIPTOR),
// frame animations (ANIM_DESCRIPTOR), morph grids (MORPH_DESCRIPTOR), named
// points (POINT_DESCRIPTOR), hit shapes, bounds and sort (MODEL_DESCRIPTOR);
// and the text settings of a control (TEXT_DESCRIPTOR). The definition loaders
// (scene/ModelLoad.h) fill them, the renderer's model registry owns them, and
// each writes itself to the file map and reads itself back, field by field in
// the same order.
//
// Texts are never owned by a record: they point into the registry's string
// pool (definition files) or the file map's string table, both of which live
// as long as the program. Records own their arrays; copies copy them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"

struct SPRITE_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kEncodedSize = 56;

    uint32_t count = 0;  // frame repeat count in an animation ("num"), otherwise the "flag" bits
    uint32_t blend = 0;
    int32_t tx = 0;  // picture in its texture, pixels
    int32_t ty = 0;
    int32_t w = 1;
    int32_t h = 1;
    int32_t dx = 0;  // placement in the model's space
    int32_t dy = 0;
    int32_t sort = 0;
    const char* texture = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    bool flipx = false;
    bool flipy = false;
    int32_t reserved = -1;

    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    // Texts belong to the pool or the file map: nothing to free.
    void FreeData() {}

    // The picture in texture coordinates of a texture of this size: (tx, ty)
    // and (tx + w, ty + h) over it, the far edge added in 64 bits (a record's
    // numbers may be anywhere in the int range).
    math::rect TextureCoords(const math::vector2& textureSize) const;
};

struct MORPH_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kEncodedSize = SPRITE_DESCRIPTOR::kEncodedSize + 16;

    SPRITE_DESCRIPTOR sprite;
    int32_t gridX = 0;  // cell columns
    int32_t gridY = 0;  // cell rows
    const char* className = nullptr;
    const char* data = nullptr;

    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    void FreeData() { sprite.FreeData(); }
};

struct ANIM_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kMinEncodedSize = 16;

    std::vector<SPRITE_DESCRIPTOR> frames;
    // Each list is {n, index 1, ..., index n}: frame-record indices.
    std::vector<std::vector<uint32_t>> indexLists;
    float fps = 16.0f;
    uint32_t flags = 0;

    uint32_t GetFrameCount() const { return static_cast<uint32_t>(frames.size()); }
    uint32_t GetListCount() const { return static_cast<uint32_t>(indexLists.size()); }

    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    void FreeData();
};

struct POINT_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kEncodedPointSize = 16;

    std::vector<math::vector2> points;
    std::vector<int32_t> sorts;
    // One per point (null for an unnamed point), or empty when the set has no names.
    std::vector<const char*> names;

    uint32_t GetCount() const { return static_cast<uint32_t>(points.size()); }
    bool HasNames() const { return !names.empty(); }
    // The name of point i, null when it has none.
    const char* NameAt(uint32_t i) const { return i < names.size() ? names[i] : nullptr; }

    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    void FreeData();
};

struct ModelRegistryEntry;

struct MODEL_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kEncodedPolygonPointSize = 28;

    const char* name = nullptr;  // the registry key; not part of the record
    std::vector<SPRITE_DESCRIPTOR> sprites;
    std::vector<ANIM_DESCRIPTOR> animations;
    std::vector<MORPH_DESCRIPTOR> morphs;
    std::optional<POINT_DESCRIPTOR> positions;
    std::vector<math::polygon> hitPolygons;
    std::optional<math::rect> bounds;
    int32_t sort = 0;
    bool fadeable = false;
    ModelRegistryEntry* registryEntry = nullptr;  // set for records read from the file map; not saved

    uint32_t GetSpriteCount() const { return static_cast<uint32_t>(sprites.size()); }
    uint32_t GetAnimationCount() const { return static_cast<uint32_t>(animations.size()); }
    uint32_t GetMorphCount() const { return static_cast<uint32_t>(morphs.size()); }
    uint32_t GetHitPolygonCount() const { return static_cast<uint32_t>(hitPolygons.size()); }

    void Save(IFileMapperSaver* saver) override;
    // False when the record does not fit what is left of the file map (a count
    // larger than the bytes left could hold, or a read past the records).
    bool Load(IFileMapperLoader* loader) override;
    // Frees the arrays, the point set and the bounds; the name stays.
    void FreeData();
    // Records live as long as the registry: taking and letting go of one does nothing.
    int32_t AddRef() { return -1; }
    int32_t Release() { return 0; }
};

struct TEXT_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kClassValue = 0x54455854;  // 'TEXT'

    const char* text = nullptr;  // a "$ID_" key is looked up when shown
    const char* font = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    uint32_t align = 1;  // LEFT
    bool pixels = false;
    math::vector2 offset;
    float scale = 1.0f;
    uint32_t flags = 0;

    // Writes the class value first; Load starts after it (the panel mapper has read it).
    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    void FreeData() {}
};
