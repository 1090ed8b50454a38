// Every field of the model registry as text, one entry after the other in name
// order, so two registries (or two loads of one definition) compare as strings.
// Used by the scene tests and by scene_probe's registry dump.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "gfx/ModelRegistry.h"
#include "platform/base/Text.h"
#include "gfx/ModelDescriptor.h"

namespace recordtext {

// Builds one long string from nested records: Registry walks the entries, Record writes a model's
// parts in a fixed order, and Sprite writes the line shared by plain sprites, animation frames and
// morphs. All of them add their text through Append. Items carry their index and missing parts are
// named, so a difference between two dumps points to the field that caused it.
inline void Append(std::string& out, const char* format, ...) QH_PRINTF_FORMAT(2, 3);
inline void Append(std::string& out, const char* format, ...) {
    // The buffer bounds a single call, not the whole text; lists and polygons are therefore added
    // one word or point at a time.
    char line[1024];
    va_list args;
    va_start(args, format);
    platform::VFormat(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// Passing null to %s is undefined, and the marker also keeps a null apart from an empty string.
inline const char* Text(const char* t) { return t ? t : "(null)"; }

// The result ends in a newline, so callers put their prefix in front of it and add no line end.
inline std::string Sprite(const SPRITE_DESCRIPTOR& s) {
    std::string out;
    Append(out,
           "count=%u blend=%08X tx=%d ty=%d w=%d h=%d dx=%d dy=%d sort=%d texture=%s color=%08X flipx=%d flipy=%d "
           "reserved=%d\n",
           s.count, s.blend, s.tx, s.ty, s.w, s.h, s.dx, s.dy, s.sort, Text(s.texture), s.color, s.flipx, s.flipy,
           s.reserved);
    return out;
}

inline std::string Record(const MODEL_DESCRIPTOR& r) {
    std::string out;
    Append(out, "  name=%s sort=%d fadeable=%d\n", Text(r.name), r.sort, r.fadeable);
    for (size_t i = 0; i < r.sprites.size(); ++i) {
        Append(out, "  sprite %zu: ", i);
        out += Sprite(r.sprites[i]);
    }
    for (size_t i = 0; i < r.animations.size(); ++i) {
        const ANIM_DESCRIPTOR& a = r.animations[i];
        // The counts come from the getters while the loops below use the vector sizes, so a
        // disagreement would be visible. %g keeps six significant digits: 0.1f prints as 0.1.
        Append(out, "  animation %zu: fps=%g flags=%08X frames=%u lists=%u\n", i, static_cast<double>(a.fps), a.flags,
               a.GetFrameCount(), a.GetListCount());
        for (size_t f = 0; f < a.frames.size(); ++f) {
            Append(out, "    frame %zu: ", f);
            out += Sprite(a.frames[f]);
        }
        for (size_t l = 0; l < a.indexLists.size(); ++l) {
            Append(out, "    list %zu:", l);
            // Words are stored unsigned but printed signed, so 0xFFFFFFFF reads as -1.
            for (uint32_t word : a.indexLists[l]) Append(out, " %d", static_cast<int32_t>(word));
            out += "\n";
        }
    }
    for (size_t i = 0; i < r.morphs.size(); ++i) {
        const MORPH_DESCRIPTOR& m = r.morphs[i];
        Append(out, "  morph %zu: x=%d y=%d class=%s data=%s sprite: ", i, m.gridX, m.gridY, Text(m.className),
               Text(m.data));
        out += Sprite(m.sprite);
    }
    // Absent positions get a line of their own, which differs from a table with count=0.
    if (r.positions) {
        const POINT_DESCRIPTOR& p = *r.positions;
        Append(out, "  positions: count=%u names=%d\n", p.GetCount(), p.HasNames());
        // Points and sorts are read with the same index, so sorts needs an entry for each point.
        for (uint32_t i = 0; i < p.GetCount(); ++i)
            Append(out, "    point %u: x=%g y=%g sort=%d name=%s\n", i, static_cast<double>(p.points[i].x),
                   static_cast<double>(p.points[i].y), p.sorts[i], Text(p.NameAt(i)));
    } else {
        out += "  positions: none\n";
    }
    for (size_t i = 0; i < r.hitPolygons.size(); ++i) {
        const math::polygon& shape = r.hitPolygons[i];
        Append(out, "  polygon %zu: points=%d", i, shape.Count());
        for (int k = 0; k < shape.Count(); ++k)
            Append(out, " (%g,%g)", static_cast<double>(shape.Point(k).x), static_cast<double>(shape.Point(k).y));
        out += "\n";
    }
    if (r.bounds)
        Append(out, "  bounds: (%g,%g)-(%g,%g)\n", static_cast<double>(r.bounds->min.x),
               static_cast<double>(r.bounds->min.y), static_cast<double>(r.bounds->max.x),
               static_cast<double>(r.bounds->max.y));
    else
        out += "  bounds: none\n";
    return out;
}

// Reference counts are part of the text, so registries with equal records but different counts
// compare as different.
inline std::string Registry(const ModelRegistry& registry) {
    std::string out;
    for (const auto& [name, entry] : registry.GetEntries()) {
        Append(out, "model %s offset=%d count=%d\n", name.c_str(), static_cast<int32_t>(entry.offset), entry.refCount);
        // An entry without a record leaves just its model line.
        if (entry.record) out += Record(*entry.record);
    }
    return out;
}

}  // namespace recordtext
