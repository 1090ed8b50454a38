/*
 * Writes a chain of animations as text, one line per member, so that two chains can be compared as
 * strings. The walk follows GetNext from the head and puts the fields common to all members first;
 * casts then decide which keys and extra fields follow. Floats go through one formatter that adds
 * their bit pattern, so a difference too small for the decimal form still shows.
 */
#include "tests/scene/anim/AnimTestUtil.h"

#include <cstring>

namespace animtest {

namespace {

std::string Bits(float f) {
    uint32_t u;
    // Copying the bytes reads the pattern without breaking the aliasing rules; 0.5f comes out as
    // "0.5/3F000000".
    std::memcpy(&u, &f, sizeof u);
    char b[48];
    std::snprintf(b, sizeof b, "%g/%08X", static_cast<double>(f), u);
    return b;
}

void Value(std::string& out, const math::vector2& v) { out += "(" + Bits(v.x) + "," + Bits(v.y) + ")"; }
void Value(std::string& out, float v) { out += Bits(v); }
void Value(std::string& out, uint32_t v) { out += RecNode::Hex(v); }
void Value(std::string& out, int32_t v) { out += std::to_string(v); }

// Appends the keys if the member is a curve of T; otherwise it leaves the text untouched and
// returns false, so the caller can try the next type.
template <class T>
bool Keys(std::string& out, const Animation* a) {
    auto* curve = dynamic_cast<const math::animCurve<T>*>(a);
    if (!curve) return false;
    out += " keys";
    for (const auto& k : curve->GetKeys()) {
        out += " " + Bits(k.t) + ":";
        Value(out, k.value);
    }
    return true;
}

}  // namespace

std::string DescribeChain(const Animation* head, bool withName) {
    std::string out;
    for (const Animation* a = head; a; a = a->GetNext()) {
        const uint32_t id = a->GetTypeId();
        // Four characters, high byte first; the leading std::string makes each plus append instead
        // of adding numbers.
        out += std::string(1, static_cast<char>(id >> 24)) + static_cast<char>(id >> 16) + static_cast<char>(id >> 8) +
               static_cast<char>(id);
        if (withName) out += std::string(" name=") + (a->GetName() ? a->GetName() : "<null>");
        out += std::string(" loop=") + (a->IsLoop() ? "1" : "0");
        out += std::string(" target=") + (a->GetTarget() ? a->GetTarget() : "<null>");
        out += " index=" + std::to_string(a->GetTargetIndex()) + " duration=" + Bits(a->GetDuration()) +
               " ipol=" + std::to_string(a->GetInterpolation());
        // The first curve type that fits ends the tries; a member with none of the four adds no
        // keys here.
        Keys<math::vector2>(out, a) || Keys<float>(out, a) || Keys<uint32_t>(out, a) || Keys<int32_t>(out, a);
        if (auto* c = dynamic_cast<const AnimColor*>(a)) out += " mode=" + std::to_string(c->GetColorMode());
        if (auto* s = dynamic_cast<const AnimSound*>(a)) {
            for (const std::string& n : s->GetSoundNames()) out += " sound=" + n;
            for (float v : s->GetVolumes()) out += " volume=" + Bits(v);
        }
        if (auto* m = dynamic_cast<const AnimMorph*>(a)) {
            out += " vertices=" + std::to_string(m->GetVertexCount());
            for (int32_t i = 0; i < m->GetVertexCount(); ++i) {
                out += " v" + std::to_string(i);
                for (const auto& k : m->GetVertexCurve(i).GetKeys()) {
                    out += " " + Bits(k.t) + ":";
                    Value(out, k.value);
                }
            }
        }
        if (auto* s = dynamic_cast<const AnimSpecial*>(a)) {
            out += " special=" + std::to_string(s->GetSpecialType());
            if (s->GetCurve())
                for (const auto& k : s->GetCurve()->GetKeys()) out += " " + Bits(k.t) + ":" + Bits(k.value);
        }
        out += "\n";
    }
    return out;
}

}  // namespace animtest
