// The software device's draw calls: Clear and the primitive draws are
// validated and recorded as commands (vertices transformed, triangles and
// lines set up) for the replay at the next flush (DeviceReplay.cpp).
#include "platform/d3d/sw/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d/sw/DeviceInternal.h"

namespace platform::d3d::sw {

namespace {

// The limit keeps the area arithmetic in Record inside int64_t: differences of two clamped
// coordinates reach at most 2^29, their products 2^58, and the difference of two products 2^59.
constexpr int64_t kCoordLimit = int64_t(1) << 28;  // 2^20 pixels in 1/256

// Integer division in C++ truncates toward zero, so the negative branch rounds the magnitude up to
// get a true floor: -1 gives -1, -256 gives -1 and -257 gives -2.
int64_t FloorDiv256(int64_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// Row-major product a * b, for row vectors multiplied from the left. out must not alias a or b,
// because their entries are read again after the first results are written.
void Mul(const double a[16], const double b[16], double out[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = a[i * 4] * b[j];
            s += a[i * 4 + 1] * b[4 + j];
            s += a[i * 4 + 2] * b[8 + j];
            s += a[i * 4 + 3] * b[12 + j];
            out[i * 4 + j] = s;
        }
    }
}

void ToDouble(const Matrix& m, double out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = m.m[i][j];
}

// Copies the bytes instead of casting the pointer, because a vertex may start at any byte offset
// that the stride gives.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Records at most one Clear command. Bad arguments are rejected before the cooperative state is
// looked at, so they fail in any state, while a valid call outside Coop::Ok succeeds and records
// nothing.
Result SwDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z, uint32_t) {
    Log(Call::Clear, flags, colour);
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && !depthTarget_) return D3DERR_INVALIDCALL;
    if (flags & D3DCLEAR_STENCIL) return D3DERR_INVALIDCALL;  // D16 has no stencil
    if (coop_ != Coop::Ok) return S_OK;
    Command cmd;
    cmd.kind = Command::Kind::Clear;
    if (flags & D3DCLEAR_TARGET) cmd.clearColour = target_->Store();
    if (flags & D3DCLEAR_ZBUFFER) cmd.clearDepth = depthTarget_->Store();
    if (!cmd.clearColour && !cmd.clearDepth) return S_OK;
    cmd.colour = colour;
    // NaN has to be caught first: std::clamp would let it through, and converting it to an integer
    // is undefined. The depth is then rounded to the nearest 16-bit step, so 0.5 becomes
    // floor(32767.5 + 0.5) = 32768 and 1.0 becomes 65535.
    float zc = std::isnan(z) ? 1.0f : std::clamp(z, 0.0f, 1.0f);
    cmd.depthValue = static_cast<uint16_t>(std::floor(double(zc) * 65535.0 + 0.5));
    int vx0 = static_cast<int>(viewport_.x), vy0 = static_cast<int>(viewport_.y);
    int vx1 = vx0 + static_cast<int>(viewport_.width), vy1 = vy0 + static_cast<int>(viewport_.height);
    // Clips a rectangle to the viewport and drops it if nothing is left; right and bottom are
    // exclusive. With a viewport of columns 0 to 640, a rectangle from 600 to 700 is recorded as
    // 600 to 640.
    auto add = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 < x1 && y0 < y1) cmd.rects.push_back({x0, y0, x1, y1});
    };
    if (count == 0) {
        add(vx0, vy0, vx1, vy1);
    } else {
        for (uint32_t i = 0; i < count; ++i) add(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    if (cmd.rects.empty()) return S_OK;
    // The flag is updated as the command is recorded, not when it is replayed, so a draw recorded
    // later sees the depth as it will stand at its own place in the command order.
    if (cmd.clearDepth) {
        // Track whether the depth store holds one value everywhere (see DrawState::depthUniform).
        PixelStore& d = *cmd.clearDepth;
        const ClearRect& r = cmd.rects.front();
        // Only a single rectangle over the full store counts as whole; two halves that cover it
        // together do not. The test uses >= because the rectangle was clipped to the viewport, not
        // to the store.
        bool whole = cmd.rects.size() == 1 && r.x0 == 0 && r.y0 == 0 && r.x1 >= d.width && r.y1 >= d.height;
        // A partial clear to the value the store already holds everywhere leaves it uniform, so
        // the flag drops only when the values differ.
        if (whole) {
            d.depthUniform = true;
            d.uniformDepth = cmd.depthValue;
        } else if (d.uniformDepth != cmd.depthValue) {
            d.depthUniform = false;
        }
    }
    Enqueue(std::move(cmd));
    return S_OK;
}

// ---- drawing ----

bool SwDevice::BuildDrawState(DrawState* st) {
    // Copies the render and stage states into the command, so later state changes don't reach a
    // draw that is already recorded. Values out of range are replaced by defaults here. A false
    // result means the clip is empty and the draw can be dropped; the fields after the clip are
    // then not filled in.
    const PixelStore& target = *target_->Store();
    st->target = target_->Store();
    bool z = rs_[D3DRS_ZENABLE] != D3DZB_FALSE && depthTarget_;
    st->zTest = z;
    st->zWrite = z && rs_[D3DRS_ZWRITEENABLE] != 0;
    st->zFunc = static_cast<uint8_t>(ValidCmp(rs_[D3DRS_ZFUNC]) ? rs_[D3DRS_ZFUNC] : D3DCMP_ALWAYS);
    st->depth = z ? depthTarget_->Store() : nullptr;
    if (st->depth) {
        // A draw that writes depth can't rely on one uniform value, since its own earlier pixels
        // may already have changed the store.
        st->depthUniform = st->depth->depthUniform && !st->zWrite;
        st->uniformDepth = st->depth->uniformDepth;
    }
    st->clipX0 = static_cast<int>(viewport_.x);
    st->clipY0 = static_cast<int>(viewport_.y);
    // The clip ends at the smallest of viewport, target and, if used, depth store, as a pixel
    // needs a place in each. A viewport 800 wide over a target 640 wide ends at 640.
    st->clipX1 = std::min<int>(st->clipX0 + static_cast<int>(viewport_.width), target.width);
    st->clipY1 = std::min<int>(st->clipY0 + static_cast<int>(viewport_.height), target.height);
    if (st->depth) {
        st->clipX1 = std::min(st->clipX1, st->depth->width);
        st->clipY1 = std::min(st->clipY1, st->depth->height);
    }
    if (st->clipX0 >= st->clipX1 || st->clipY0 >= st->clipY1) return false;

    st->alphaTest = rs_[D3DRS_ALPHATESTENABLE] != 0;
    st->alphaFunc = static_cast<uint8_t>(ValidCmp(rs_[D3DRS_ALPHAFUNC]) ? rs_[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
    st->alphaRef = static_cast<uint8_t>(rs_[D3DRS_ALPHAREF] & 0xFF);
    st->tfactor = rs_[D3DRS_TEXTUREFACTOR];

    st->blendEnable = rs_[D3DRS_ALPHABLENDENABLE] != 0;
    uint32_t src = ValidBlend(rs_[D3DRS_SRCBLEND]) ? rs_[D3DRS_SRCBLEND] : D3DBLEND_ONE;
    uint32_t dst = ValidBlend(rs_[D3DRS_DESTBLEND]) ? rs_[D3DRS_DESTBLEND] : D3DBLEND_ZERO;
    // BOTH* set both factors; as a destination factor they stand for their destination half.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    } else if (dst == D3DBLEND_BOTHSRCALPHA) {
        dst = D3DBLEND_INVSRCALPHA;
    } else if (dst == D3DBLEND_BOTHINVSRCALPHA) {
        dst = D3DBLEND_SRCALPHA;
    }
    st->srcBlend = static_cast<uint8_t>(src);
    st->dstBlend = static_cast<uint8_t>(dst);
    // Sorted after the BOTH* factors are resolved, so a source of BOTHSRCALPHA ends up as Normal
    // whatever destination was set. ONE with ZERO just stores the source, the same as blending
    // switched off.
    if (!st->blendEnable || (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO))
        st->blendKind = BlendKind::Copy;
    else if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA)
        st->blendKind = BlendKind::Normal;
    else if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE)
        st->blendKind = BlendKind::Add;
    else
        st->blendKind = BlendKind::General;

    st->numStages = 0;
    // Colour and depth take the fixed slots, and each stage with a texture then adds two for its
    // coordinates. Two such stages bring numAttrs to kAttrFirstCoord + 4.
    st->numAttrs = kAttrFirstCoord;
    for (int s = 0; s < kMaxStages; ++s) {
        const uint32_t* t = tss_[s];
        // The first disabled or invalid colour operation ends the chain; stages after it are
        // ignored even if they are set up.
        if (!ValidOp(t[D3DTSS_COLOROP]) || t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup& g = st->stages[s];
        g = StageSetup{};
        auto arg = [](uint32_t v) { return static_cast<uint8_t>(ValidArg(v) ? v : D3DTA_CURRENT); };
        g.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
        g.colorArg1 = arg(t[D3DTSS_COLORARG1]);
        g.colorArg2 = arg(t[D3DTSS_COLORARG2]);
        g.alphaOp = static_cast<uint8_t>(ValidOp(t[D3DTSS_ALPHAOP]) ? t[D3DTSS_ALPHAOP] : D3DTOP_DISABLE);
        g.alphaArg1 = arg(t[D3DTSS_ALPHAARG1]);
        g.alphaArg2 = arg(t[D3DTSS_ALPHAARG2]);
        // An argument matters only if the operation reads it: SELECTARG1 with diffuse first and
        // texture second doesn't sample, while MODULATE with the same arguments does.
        auto readsTexture = [](uint32_t op, uint32_t a1, uint32_t a2) {
            if (op == D3DTOP_DISABLE) return false;
            if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
            return (op != D3DTOP_SELECTARG2 && a1 == D3DTA_TEXTURE) || (op != D3DTOP_SELECTARG1 && a2 == D3DTA_TEXTURE);
        };
        g.usesTexture =
            readsTexture(g.colorOp, g.colorArg1, g.colorArg2) || readsTexture(g.alphaOp, g.alphaArg1, g.alphaArg2);
        g.addressU = static_cast<uint8_t>(ValidAddress(t[D3DTSS_ADDRESSU]) ? t[D3DTSS_ADDRESSU] : D3DTADDRESS_WRAP);
        g.addressV = static_cast<uint8_t>(ValidAddress(t[D3DTSS_ADDRESSV]) ? t[D3DTSS_ADDRESSV] : D3DTADDRESS_WRAP);
        // Filters above LINEAR, such as anisotropic, are treated as linear.
        g.magLinear = t[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
        g.minLinear = t[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        g.coordIndex = static_cast<uint8_t>(t[D3DTSS_TEXCOORDINDEX] < kMaxStages ? t[D3DTSS_TEXCOORDINDEX] : 0);
        // Coordinate slots are given only to a stage that reads a texture and has one bound.
        // FetchVertex and Record skip stages whose attr is negative.
        if (g.usesTexture && textures_[s]) {
            g.texture = textures_[s]->Store();
            g.attr = st->numAttrs;
            st->numAttrs += 2;
        }
        st->numStages = s + 1;
    }

    st->program = Program::General;
    // A single stage with a common texture and diffuse combination gets its own program; other
    // setups stay General, including colour from the texture alone with a modulated alpha.
    if (st->numStages == 1) {
        const StageSetup& g = st->stages[0];
        // In the first stage CURRENT means the diffuse colour, as no earlier stage has produced a
        // result, so both spellings match.
        auto isDiffuse = [](uint32_t a) { return a == D3DTA_DIFFUSE || a == D3DTA_CURRENT; };
        auto texTimesDiffuse = [&](uint32_t op, uint32_t a1, uint32_t a2) {
            return op == D3DTOP_MODULATE &&
                   ((a1 == D3DTA_TEXTURE && isDiffuse(a2)) || (a2 == D3DTA_TEXTURE && isDiffuse(a1)));
        };
        auto texOnly = [](uint32_t op, uint32_t a1, uint32_t a2) {
            return (op == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && a2 == D3DTA_TEXTURE);
        };
        bool colourMod = texTimesDiffuse(g.colorOp, g.colorArg1, g.colorArg2);
        bool alphaMod = texTimesDiffuse(g.alphaOp, g.alphaArg1, g.alphaArg2);
        bool colourTex = texOnly(g.colorOp, g.colorArg1, g.colorArg2);
        bool alphaTex = texOnly(g.alphaOp, g.alphaArg1, g.alphaArg2);
        if (colourMod && alphaMod)
            st->program = Program::Modulate;
        else if (colourMod && alphaTex)
            st->program = Program::ModulateRgb;
        else if (colourTex && alphaTex)
            st->program = Program::SelectTexture;
    }
    return true;
}

// Decodes one vertex and brings it to screen space. There are two kinds of failure: false means
// the vertex lies outside the buffer and the whole draw is invalid, while true with out->ok unset
// means its position isn't finite and only the primitives using it are skipped.
bool SwDevice::FetchVertex(const DrawState& st, const uint8_t* data, size_t size, uint32_t index, const double* mvp,
                           XVertex* out) {
    uint32_t vsize = FvfSize(fvf_);
    size_t offset = size_t(index) * stride_;
    if (offset + vsize > size) return false;
    const uint8_t* p = data + offset;
    bool rhw = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    double x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    // at walks the fields in their fixed FVF order and ends at the first texture coordinate. For
    // XYZRHW with diffuse and one set, the colour is at 16 and the coordinates are at 20.
    size_t at = rhw ? 16 : 12;
    if (fvf_ & D3DFVF_NORMAL) at += 12;
    if (fvf_ & D3DFVF_PSIZE) at += 4;
    // A vertex format without a diffuse colour draws as opaque white.
    uint32_t colour = 0xFFFFFFFFu;
    if (fvf_ & D3DFVF_DIFFUSE) {
        colour = ReadU32(p + at);
        at += 4;
    }
    if (fvf_ & D3DFVF_SPECULAR) at += 4;
    uint32_t sets = (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;

    double sx, sy, sz;
    if (rhw) {
        sx = x;
        sy = y;
        sz = z;
    } else {
        // Orthographic projections only: w is not divided.
        double cx = x * mvp[0] + y * mvp[4] + z * mvp[8] + mvp[12];
        double cy = x * mvp[1] + y * mvp[5] + z * mvp[9] + mvp[13];
        double cz = x * mvp[2] + y * mvp[6] + z * mvp[10] + mvp[14];
        // Maps clip space -1..1 onto the viewport, with y flipped because screen rows grow
        // downwards. In a viewport at 0 and 640 wide, cx = 0 lands at 320. Pretransformed vertices
        // skip this mapping.
        sx = viewport_.x + (cx + 1.0) * (viewport_.width * 0.5);
        sy = viewport_.y + (1.0 - cy) * (viewport_.height * 0.5);
        sz = viewport_.minZ + cz * (double(viewport_.maxZ) - viewport_.minZ);
    }
    // Checked before the conversions below, since turning NaN or infinity into an integer is
    // undefined.
    out->ok = std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sz);
    if (!out->ok) return true;
    // Snap to 1/256 pixel.
    double lim = static_cast<double>(kCoordLimit);
    // Adding 0.5 before the floor rounds to the nearest step on both sides of zero: 10.5 pixels
    // become 2688, and 1.001 becomes 256.
    out->X = static_cast<int64_t>(std::floor(std::clamp(sx * 256.0, -lim, lim) + 0.5));
    out->Y = static_cast<int64_t>(std::floor(std::clamp(sy * 256.0, -lim, lim) + 0.5));
    out->attr[kAttrA] = A(colour);
    out->attr[kAttrR] = R(colour);
    out->attr[kAttrG] = G(colour);
    out->attr[kAttrB] = B(colour);
    // Depth is scaled to 16-bit units but not clamped to 0..1. The wide limit only bounds the
    // size, so Record can still tell that a vertex lies outside the depth range.
    out->attr[kAttrZ] = std::clamp(sz, -1e6, 1e6) * 65535.0;
    for (int s = 0; s < st.numStages; ++s) {
        const StageSetup& g = st.stages[s];
        if (g.attr < 0) continue;
        double u = 0.0, v = 0.0;
        // If the vertex lacks the set that the stage asks for, the coordinates are 0, 0. Each set
        // is read as two floats, 8 bytes apart.
        if (g.coordIndex < sets) {
            u = ReadFloat(p + at + 8 * g.coordIndex);
            v = ReadFloat(p + at + 8 * g.coordIndex + 4);
        }
        // Stored in texels, shifted so that whole numbers fall on texel centres: with a width of
        // 64, u = 1/128 is the centre of the first texel and gives 0.
        out->attr[g.attr] = u * g.texture->width - 0.5;
        out->attr[g.attr + 1] = v * g.texture->height - 0.5;
    }
    return true;
}

// Turns a draw into one command of set-up primitives. Vertices are read and transformed here, so
// the replay doesn't depend on later changes to the buffers or matrices. A vertex out of range
// returns an error before Enqueue, so no part of that draw is recorded.
Result SwDevice::Record(PrimitiveType type, uint32_t primitiveCount, const uint16_t* indices, uint32_t firstVertex,
                        uint32_t minIndex, uint32_t numVertices) {
    Command cmd;
    cmd.kind = type == D3DPT_TRIANGLELIST ? Command::Kind::Triangles : Command::Kind::Lines;
    if (!BuildDrawState(&cmd.state)) return S_OK;
    const DrawState& st = cmd.state;
    int na = st.numAttrs;

    double mvp[16];
    {
        double w[16], v[16], p[16], wv[16];
        ToDouble(transforms_[D3DTS_WORLD], w);
        ToDouble(transforms_[D3DTS_VIEW], v);
        ToDouble(transforms_[D3DTS_PROJECTION], p);
        // World, then view, then projection, the order for row vectors; FetchVertex relies on it
        // when it takes the translation from elements 12 to 14.
        Mul(w, v, wv);
        Mul(wv, p, mvp);
    }
    const std::vector<uint8_t>& vb = stream_->Data();
    // Indexed draws share vertices: each one in [minIndex, minIndex + numVertices) is transformed once.
    // A slot is read only after its flag is set: the cache only grows.
    bool useCache = false;
    // 16-bit indices can't span more than 65536 vertices, so a larger count gets no cache and each
    // vertex is fetched directly.
    if (indices && numVertices > 0 && numVertices <= 65536) {
        if (vertexCache_.size() < numVertices) vertexCache_.resize(numVertices);
        // The flags are cleared for every draw because a cached vertex depends on the matrices,
        // viewport and stage layout of the draw that filled it.
        vertexCached_.assign(numVertices, 0);
        useCache = true;
    }
    XVertex* const cache = vertexCache_.data();
    uint8_t* const cached = vertexCached_.data();
    auto fetch = [&](uint32_t k, XVertex* out) -> bool {
        uint32_t index = indices ? baseVertex_ + indices[k] : firstVertex + k;
        // minIndex and numVertices only steer the cache; an index outside them is still fetched
        // directly. With base 100, minimum 10 and 4 vertices, index 12 is vertex 112 in slot 2,
        // while index 20 is vertex 120 and bypasses the cache.
        if (useCache && index >= baseVertex_ + minIndex &&
            index - baseVertex_ - minIndex < numVertices) {
            uint32_t slot = index - baseVertex_ - minIndex;
            if (!cached[slot]) {
                if (!FetchVertex(st, vb.data(), vb.size(), index, mvp, &cache[slot])) return false;
                cached[slot] = 1;
            }
            *out = cache[slot];
            return true;
        }
        return FetchVertex(st, vb.data(), vb.size(), index, mvp, out);
    };

    uint32_t cull = rs_[D3DRS_CULLMODE];
    auto stageLinear = [&](int s, double texelsPerPixel2) {
        const StageSetup& g = st.stages[s];
        // The argument is a squared length, but comparing it with 1 needs no root. More than one
        // texel per pixel means the texture is shrunk, so the minification filter applies.
        return texelsPerPixel2 > 1.0 ? g.minLinear : g.magLinear;
    };
    // Interpolation stays between the corner values. If all corners are in range, so is the depth
    // of every pixel between them, and the depth is needed only for the depth test.
    auto depthOutside = [](const XVertex& v) { return !(v.attr[kAttrZ] >= 0.0 && v.attr[kAttrZ] <= 65535.0); };

    if (type == D3DPT_TRIANGLELIST) {
        cmd.tris.reserve(primitiveCount);
        cmd.attrs.reserve(size_t(primitiveCount) * 3 * na);
        XVertex v[3];
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            for (int k = 0; k < 3; ++k)
                if (!fetch(3 * i + k, &v[k])) return D3DERR_INVALIDCALL;
            if (!v[0].ok || !v[1].ok || !v[2].ok) continue;
            // Twice the signed area, in units of 1/65536 square pixel. Corners (0, 0), (256, 0)
            // and (0, 256) give 65536, which is twice half a pixel.
            int64_t area = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y);
            if (area == 0) continue;
            // Positive area: clockwise on screen (y down).
            if (cull == D3DCULL_CCW && area < 0) continue;
            if (cull == D3DCULL_CW && area > 0) continue;
            // Triangles left by culling are put into clockwise order, because the edge rule below
            // and the positive divisor a2 rely on it.
            if (area < 0) {
                std::swap(v[1], v[2]);
                area = -area;
            }
            TriSetup t;
            int64_t minY = v[0].Y, maxY = v[0].Y;
            for (int k = 0; k < 3; ++k) {
                t.X[k] = v[k].X;
                t.Y[k] = v[k].Y;
                minY = std::min(minY, v[k].Y);
                maxY = std::max(maxY, v[k].Y);
                const XVertex& a = v[k];
                const XVertex& b = v[(k + 1) % 3];
                int64_t dx = b.X - a.X, dy = b.Y - a.Y;
                // In clockwise order with y down, an edge going up is a left edge and a level edge
                // going right is a top edge. Two triangles on either side of a shared edge run
                // along it in opposite directions, so exactly one of them owns the pixels that lie
                // on it.
                t.topLeft[k] = dy < 0 || (dy == 0 && dx > 0);
            }
            // Rows whose centres can be inside.
            t.rowMin = static_cast<int32_t>(-FloorDiv256(-minY));
            t.rowMax = static_cast<int32_t>(FloorDiv256(maxY));
            t.ox = v[0].X / 256.0;
            t.oy = v[0].Y / 256.0;
            double x1 = (v[1].X - v[0].X) / 256.0, y1 = (v[1].Y - v[0].Y) / 256.0;
            double x2 = (v[2].X - v[0].X) / 256.0, y2 = (v[2].Y - v[0].Y) / 256.0;
            double a2 = static_cast<double>(area) / 65536.0;
            // An index rather than a pointer, so it stays valid when the vector grows or the
            // command is moved.
            t.attrBase = static_cast<uint32_t>(cmd.attrs.size());
            for (int k = 0; k < na; ++k) {
                double a0 = v[0].attr[k];
                double d1 = v[1].attr[k] - a0, d2 = v[2].attr[k] - a0;
                // Each attribute is stored as a plane of three numbers: its value at the first
                // corner, its step per pixel in x and its step per pixel in y. For corners (0, 0),
                // (4, 0) and (0, 4) with values 0, 8 and 0, a2 is 16 and the steps are 8 * 4 / 16
                // = 2 and 0.
                cmd.attrs.push_back(a0);
                cmd.attrs.push_back((d1 * y2 - d2 * y1) / a2);
                cmd.attrs.push_back((d2 * x1 - d1 * x2) / a2);
            }
            // Taken after the pushes above, which could have moved the storage, and used only
            // within this iteration.
            const double* plane = cmd.attrs.data() + t.attrBase;
            t.flatColour = true;
            // Exact comparison works here because the colour channels are whole numbers held in
            // doubles.
            for (int k = kAttrA; k <= kAttrB; ++k)
                t.flatColour &= v[0].attr[k] == v[1].attr[k] && v[0].attr[k] == v[2].attr[k];
            t.needZ = st.zTest || depthOutside(v[0]) || depthOutside(v[1]) || depthOutside(v[2]);
            t.linearMask = 0;
            for (int s = 0; s < st.numStages; ++s) {
                int a = st.stages[s].attr;
                if (a < 0) continue;
                double ux = plane[3 * a + 1], uy = plane[3 * a + 2];
                double vx = plane[3 * (a + 1) + 1], vy = plane[3 * (a + 1) + 2];
                // The larger squared texel step, along a row or down a column, picks the filter
                // for the whole triangle. A texture of 64 texels across 32 pixels steps by 2, so
                // rho is 4 and the minification filter is used.
                double rho = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
                if (stageLinear(s, rho)) t.linearMask |= static_cast<uint8_t>(1u << s);
            }
            cmd.tris.push_back(t);
        }
        if (cmd.tris.empty()) return S_OK;
        // Counts the primitives recorded, not those asked for: culled, empty and non-finite ones
        // are left out.
        stats_.primitives += cmd.tris.size();
    } else {
        cmd.lines.reserve(primitiveCount);
        XVertex v[2];
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            for (int k = 0; k < 2; ++k)
                if (!fetch(2 * i + k, &v[k])) return D3DERR_INVALIDCALL;
            if (!v[0].ok || !v[1].ok) continue;
            LineSetup l;
            l.X0 = v[0].X;
            l.Y0 = v[0].Y;
            l.X1 = v[1].X;
            l.Y1 = v[1].Y;
            l.attrBase = static_cast<uint32_t>(cmd.attrs.size());
            for (int k = 0; k < na; ++k) {
                // Lines keep each attribute as a start and end pair, so attribute k begins at
                // attrBase + 2 * k, unlike the three numbers per attribute of a triangle.
                cmd.attrs.push_back(v[0].attr[k]);
                cmd.attrs.push_back(v[1].attr[k]);
            }
            l.needZ = st.zTest || depthOutside(v[0]) || depthOutside(v[1]);
            double len = std::max(std::abs(double(l.X1 - l.X0)), std::abs(double(l.Y1 - l.Y0))) / 256.0;
            l.linearMask = 0;
            for (int s = 0; s < st.numStages; ++s) {
                int a = st.stages[s].attr;
                // A line of zero length has no step to divide by; it is still recorded, with its
                // linear bits left clear.
                if (a < 0 || len <= 0.0) continue;
                double du = (v[1].attr[a] - v[0].attr[a]) / len, dv = (v[1].attr[a + 1] - v[0].attr[a + 1]) / len;
                if (stageLinear(s, du * du + dv * dv)) l.linearMask |= static_cast<uint8_t>(1u << s);
            }
            cmd.lines.push_back(l);
        }
        if (cmd.lines.empty()) return S_OK;
        stats_.primitives += cmd.lines.size();
    }
    // Set only once the draw is sure to be recorded, so a failed or fully culled draw leaves the
    // flag alone. zWrite implies a depth store, so the pointer isn't null here.
    if (cmd.state.zWrite) cmd.state.depth->depthUniform = false;
    Enqueue(std::move(cmd));
    return S_OK;
}

// Adds the command to the pending list and counts a pending use on each store it refers to. The
// count goes by role: a store used as texture in two stages is counted twice.
void SwDevice::Enqueue(Command&& cmd) {
    auto use = [](const StorePtr& s) {
        if (s) s->pendingUses.fetch_add(1, std::memory_order_acq_rel);
    };
    use(cmd.clearColour);
    use(cmd.clearDepth);
    use(cmd.state.target);
    use(cmd.state.depth);
    for (int s = 0; s < cmd.state.numStages; ++s) {
        use(cmd.state.stages[s].texture);
        if (cmd.state.stages[s].texture) cmd.state.stages[s].texture->sampled.store(true, std::memory_order_release);
    }
    // pendingTags_ and pending_ must grow together, since ReplayPicking matches them by index.
    // Clears get tag 0, which stands for no draw. The kind is read before the command is moved
    // away.
    pendingTags_.push_back(cmd.kind == Command::Kind::Clear ? 0 : CurrentDrawTag());
    pending_.push_back(std::move(cmd));
}

// Checks the call and leaves the set-up to Record. Rejected calls count in drawCalls too, because
// the counter is raised first.
Result SwDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    Log(Call::DrawPrimitive, type, startVertex, primitiveCount);
    ++stats_.drawCalls;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST) return D3DERR_INVALIDCALL;
    if (!stream_ || FvfSize(fvf_) == 0 || stride_ < FvfSize(fvf_)) return D3DERR_INVALIDCALL;
    if (coop_ != Coop::Ok || primitiveCount == 0) return S_OK;
    uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
    // Computed in 64 bits so that large arguments can't wrap round. In a buffer of 100 vertices,
    // one triangle starting at 98 needs 101 and is refused.
    if (uint64_t(startVertex) + uint64_t(primitiveCount) * per > stream_->Data().size() / stride_)
        return D3DERR_INVALIDCALL;
    return Record(type, primitiveCount, nullptr, startVertex, 0, 0);
}

// Like DrawPrimitive, but only the index range is checked here; the vertices that the indices name
// are checked one by one in FetchVertex.
Result SwDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    Log(Call::DrawIndexedPrimitive, type, minIndex, numVertices, startIndex, primitiveCount);
    ++stats_.drawCalls;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST) return D3DERR_INVALIDCALL;
    if (!stream_ || !indices_ || FvfSize(fvf_) == 0 || stride_ < FvfSize(fvf_)) return D3DERR_INVALIDCALL;
    if (coop_ != Coop::Ok || primitiveCount == 0) return S_OK;
    uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
    uint64_t count = uint64_t(primitiveCount) * per;
    // Indices are 16 bits, so the buffer holds half as many as it has bytes. Starting at 6, two
    // triangles need at least 12 indices.
    if (uint64_t(startIndex) + count > indices_->Data().size() / 2) return D3DERR_INVALIDCALL;
    // The copy only has to last through the call, as Record resolves the indices into set-up
    // primitives before it returns.
    std::vector<uint16_t> idx(count);
    std::memcpy(idx.data(), indices_->Data().data() + size_t(startIndex) * 2, count * 2);
    return Record(type, primitiveCount, idx.data(), 0, minIndex, numVertices);
}

}  // namespace platform::d3d::sw
