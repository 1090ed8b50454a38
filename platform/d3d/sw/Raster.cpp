#include "platform/d3d/sw/Raster.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>

#include "platform/d3d/sw/Fixed.h"
#include "platform/d3d/sw/Pixel.h"
#include "platform/d3d/sw/SpanKernels.h"
#include "platform/d3d/sw/Spans.h"

namespace platform::d3d::sw {

namespace {

// ---- fixed point ----
// Colour and depth step in 1/65536 of their unit, texture coordinates in
// 2^-24 texel. Values are clamped so that no sum along a span can overflow.
constexpr double kColourScale = 65536.0;
constexpr double kCoordScale = 16777216.0;
constexpr int64_t kValueLimit = int64_t(1) << 50;
static_assert(kValueLimit <= kPairLimit, "span starts go through ToFixedPair");
constexpr int64_t kStepLimit = int64_t(1) << 38;
constexpr int64_t kDepthMax = int64_t(65535) << 16;

// How many rows ahead of a span its triangle's target rows are fetched.
constexpr int kPrefetchRows = 4;


inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b) != 0 && a > 0) ++q;
    return q;
}

inline uint32_t ColourChannel(int64_t c) {
    int64_t v = (c + 32768) >> 16;
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
}

// Start values and per-pixel steps of a span.
struct SpanVals {
    int64_t c[4], dc[4];
    int64_t z, dz;
    int64_t u[kMaxStages], du[kMaxStages], v[kMaxStages], dv[kMaxStages];
};

// The per-pixel steps: the same for every span of a primitive.
void MakeSpanSteps(const DrawState& st, const double* steps, bool needZ, SpanVals* sv) {
    for (int k = 0; k < 4; ++k) sv->dc[k] = ToFixed(steps[k], kColourScale, kStepLimit);
    sv->dz = needZ ? ToFixed(steps[kAttrZ], kColourScale, kStepLimit) : 0;
    for (int s = 0; s < st.numStages; ++s) {
        int a = st.stages[s].attr;
        sv->du[s] = a < 0 ? 0 : ToFixed(steps[a], kCoordScale, kStepLimit);
        sv->dv[s] = a < 0 ? 0 : ToFixed(steps[a + 1], kCoordScale, kStepLimit);
    }
}

// The start values of a span.
void MakeSpanStart(const DrawState& st, const double* vals, bool needZ, SpanVals* sv) {
    for (int k = 0; k < 4; ++k) sv->c[k] = ToFixed(vals[k], kColourScale, kValueLimit);
    sv->z = needZ ? ToFixed(vals[kAttrZ], kColourScale, kValueLimit) : 0;
    for (int s = 0; s < st.numStages; ++s) {
        int a = st.stages[s].attr;
        sv->u[s] = a < 0 ? 0 : ToFixed(vals[a], kCoordScale, kValueLimit);
        sv->v[s] = a < 0 ? 0 : ToFixed(vals[a + 1], kCoordScale, kValueLimit);
    }
}

// ---- texture stages ----

inline uint32_t Arg(uint32_t arg, uint32_t diffuse, uint32_t current, uint32_t texel, uint32_t tfactor) {
    switch (arg) {
        case D3DTA_DIFFUSE: return diffuse;
        case D3DTA_CURRENT: return current;
        case D3DTA_TEXTURE: return texel;
        case D3DTA_TFACTOR: return tfactor;
        default: return 0;  // SPECULAR (no lighting: black) and TEMP (never written)
    }
}

inline uint32_t OpChannel(uint32_t op, uint32_t a, uint32_t b, uint32_t f) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a;
        case D3DTOP_SELECTARG2: return b;
        case D3DTOP_MODULATE: return Mul255(a, b);
        case D3DTOP_MODULATE2X: return Sat(2 * Mul255(a, b));
        case D3DTOP_MODULATE4X: return Sat(4 * Mul255(a, b));
        case D3DTOP_ADD: return Sat(a + b);
        case D3DTOP_ADDSIGNED: return SatSigned(static_cast<int>(a + b) - 128);
        case D3DTOP_ADDSIGNED2X: return SatSigned(2 * static_cast<int>(a + b) - 255);
        case D3DTOP_SUBTRACT: return a > b ? a - b : 0;
        case D3DTOP_ADDSMOOTH: return Sat(a + b - Mul255(a, b));
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDFACTORALPHA: return Sat(Mul255(a, f) + Mul255(b, 255 - f));
        default: return a;
    }
}

inline uint32_t BlendAlphaOf(uint32_t op, uint32_t diffuse, uint32_t texel, uint32_t tfactor) {
    switch (op) {
        case D3DTOP_BLENDDIFFUSEALPHA: return A(diffuse);
        case D3DTOP_BLENDTEXTUREALPHA: return A(texel);
        case D3DTOP_BLENDFACTORALPHA: return A(tfactor);
        default: return 0;
    }
}

inline uint32_t RunStage(const StageSetup& s, uint32_t diffuse, uint32_t current, uint32_t texel, uint32_t tfactor) {
    uint32_t c1 = Arg(s.colorArg1, diffuse, current, texel, tfactor);
    uint32_t c2 = Arg(s.colorArg2, diffuse, current, texel, tfactor);
    uint32_t f = BlendAlphaOf(s.colorOp, diffuse, texel, tfactor);
    uint32_t r = OpChannel(s.colorOp, R(c1), R(c2), f);
    uint32_t g = OpChannel(s.colorOp, G(c1), G(c2), f);
    uint32_t b = OpChannel(s.colorOp, B(c1), B(c2), f);
    uint32_t a;
    if (s.alphaOp == D3DTOP_DISABLE) {
        a = A(current);
    } else {
        uint32_t a1 = Arg(s.alphaArg1, diffuse, current, texel, tfactor);
        uint32_t a2 = Arg(s.alphaArg2, diffuse, current, texel, tfactor);
        a = OpChannel(s.alphaOp, A(a1), A(a2), BlendAlphaOf(s.alphaOp, diffuse, texel, tfactor));
    }
    return Pack(a, r, g, b);
}

// The general combiner: every enabled stage in order; texels[s] is stage s's sample.
inline uint32_t Combine(const DrawState& st, uint32_t diffuse, const uint32_t* texels) {
    uint32_t cur = diffuse;
    for (int s = 0; s < st.numStages; ++s) cur = RunStage(st.stages[s], diffuse, cur, texels[s], st.tfactor);
    return cur;
}

inline uint32_t ApplyProgram(Program p, uint32_t texel, uint32_t diffuse) {
    switch (p) {
        case Program::Modulate: return ModulatePixel(texel, diffuse);
        case Program::ModulateRgb: return (texel & 0xFF000000u) | (ModulatePixel(texel, diffuse) & 0x00FFFFFFu);
        default: return texel;
    }
}

// ---- spans ----

// Where stage s reads texels (x0 + i, y) exactly for every pixel of the span:
// one texel per pixel along the row, none across, no fraction for bilinear.
bool AlignedRow(const PixelStore& tex, const SpanVals& sv, int s, bool linear, int n, const uint32_t** row) {
    if (sv.du[s] != (int64_t(1) << 24) || sv.dv[s] != 0) return false;
    int64_t su = (sv.u[s] + 32768) >> 16;
    int64_t svv = (sv.v[s] + 32768) >> 16;
    int64_t x0, y;
    if (linear) {
        if ((su & 255) != 0 || (svv & 255) != 0) return false;
        x0 = su >> 8;
        y = svv >> 8;
    } else {
        x0 = (su + 128) >> 8;
        y = (svv + 128) >> 8;
    }
    // Within the texels the texture keeps (the others go through the sampler).
    if (x0 < 0 || y < 0 || y >= tex.Rows() || x0 + n > tex.Columns()) return false;
    *row = tex.colour.data() + y * tex.Columns() + x0;
    return true;
}

// The general per-pixel path: depth, shading, alpha test, depth write. Fills
// src and mask; answers whether any pixel was dropped.
bool ShadeGeneral(const DrawState& st, const SpanVals& in, int x, int y, int n, uint8_t linearMask, bool needZ,
                  uint32_t* src, uint8_t* mask) {
    SpanVals sv = in;
    uint16_t* zrow = nullptr;
    if (needZ && st.depth) zrow = st.depth->depth.data() + static_cast<size_t>(y) * st.depth->width + x;
    bool dropped = false;
    uint32_t texels[kMaxStages];
    for (int i = 0; i < n; ++i) {
        bool keep = true;
        uint32_t depth = 0;
        if (needZ) {
            if (sv.z < 0 || sv.z > kDepthMax) {
                keep = false;
            } else {
                depth = static_cast<uint32_t>((sv.z + 32768) >> 16);
                // A uniform store is not read: it may still wait for its clear (SwDevice::Flush).
                if (st.zTest && !Compare(st.zFunc, depth, st.depthUniform ? st.uniformDepth : zrow[i])) keep = false;
            }
        }
        if (keep) {
            uint32_t diffuse =
                Pack(ColourChannel(sv.c[0]), ColourChannel(sv.c[1]), ColourChannel(sv.c[2]), ColourChannel(sv.c[3]));
            for (int s = 0; s < st.numStages; ++s) {
                const StageSetup& stg = st.stages[s];
                if (!stg.usesTexture) {
                    texels[s] = 0;
                } else if (!stg.texture) {
                    texels[s] = 0xFFFFFFFFu;
                } else {
                    texels[s] =
                        Sample(*stg.texture, sv.u[s], sv.v[s], (linearMask >> s) & 1, stg.addressU, stg.addressV);
                }
            }
            uint32_t colour = Combine(st, diffuse, texels);
            if (st.alphaTest && !Compare(st.alphaFunc, A(colour), st.alphaRef)) {
                keep = false;
            } else {
                src[i] = colour;
                if (st.zWrite && zrow) zrow[i] = static_cast<uint16_t>(depth);
            }
        }
        mask[i] = keep ? 1 : 0;
        dropped |= !keep;
        for (int k = 0; k < 4; ++k) sv.c[k] += sv.dc[k];
        sv.z += sv.dz;
        for (int s = 0; s < st.numStages; ++s) {
            sv.u[s] += sv.du[s];
            sv.v[s] += sv.dv[s];
        }
    }
    return dropped;
}

// Writes a span of source pixels (or one constant) into the target row.
uint64_t BlendSpan(const DrawState& st, bool fast, uint32_t* dst, const uint32_t* src, uint32_t constant,
                   const uint8_t* mask, int n, ::platform::simd::Level level) {
    Format fmt = st.target->format;
    uint64_t count = 0;
    bool fast32 = fast && (fmt == D3DFMT_A8R8G8B8 || fmt == D3DFMT_X8R8G8B8);
    if (fast32 && !mask) {
        uint32_t orMask = fmt == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        switch (st.blendKind) {
            case BlendKind::Copy:
                if (src && !orMask) {
                    std::memmove(dst, src, static_cast<size_t>(n) * 4);  // a target sampling itself may overlap
                } else if (src) {
                    OrCopySpan(level, dst, src, n, orMask);
                } else {
                    std::fill(dst, dst + n, constant | orMask);
                }
                return static_cast<uint64_t>(n);
            case BlendKind::Normal:
                if (src) {
                    NormalSpan(level, dst, src, n, orMask);
                } else if (A(constant) == 255) {
                    std::fill(dst, dst + n, constant | orMask);
                } else if (A(constant) != 0 || orMask) {
                    for (int i = 0; i < n; ++i) dst[i] = NormalBlendPixel(constant, dst[i]) | orMask;
                }
                return static_cast<uint64_t>(n);
            case BlendKind::Add:
                if (src) {
                    AddSpan(level, dst, src, n, orMask);
                } else if (constant != 0 || orMask) {
                    for (int i = 0; i < n; ++i) dst[i] = AddPixel(constant, dst[i]) | orMask;
                }
                return static_cast<uint64_t>(n);
            case BlendKind::General: break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (mask && !mask[i]) continue;
        uint32_t s = src ? src[i] : constant;
        uint32_t out = st.blendEnable ? BlendPixel(s, dst[i], st.srcBlend, st.dstBlend) : s;
        dst[i] = Quantize(out, fmt);
        ++count;
    }
    return count;
}

// The depth clip, test and write of a span, as ShadeGeneral does them, with
// the compare function fixed at compile time.
template <uint32_t Func>
int DepthLoop(const DrawState& st, const SpanVals& sv, uint16_t* zrow, int n, uint8_t* mask) {
    int kept = 0;
    if (st.depthUniform && zrow) {
        // The store holds one value everywhere: no need to read it.
        uint32_t stored = st.uniformDepth;
        if (sv.dz == 0) {
            if (sv.z < 0 || sv.z > kDepthMax) return 0;
            return Compare(Func, static_cast<uint32_t>((sv.z + 32768) >> 16), stored) ? n : 0;
        }
        int64_t z = sv.z;
        for (int i = 0; i < n; ++i, z += sv.dz) {
            uint8_t keep = z >= 0 && z <= kDepthMax && Compare(Func, static_cast<uint32_t>((z + 32768) >> 16), stored);
            mask[i] = keep;
            kept += keep;
        }
        return kept;
    }
    if (sv.dz == 0 && !st.zWrite && zrow) {
        // One depth for the whole span (flat quads), nothing written: a plain compare.
        if (sv.z < 0 || sv.z > kDepthMax) return 0;
        uint32_t depth = static_cast<uint32_t>((sv.z + 32768) >> 16);
        for (int i = 0; i < n; ++i) {
            uint8_t keep = Compare(Func, depth, zrow[i]) ? 1 : 0;
            mask[i] = keep;
            kept += keep;
        }
        return kept;
    }
    int64_t z = sv.z;
    for (int i = 0; i < n; ++i, z += sv.dz) {
        bool keep = z >= 0 && z <= kDepthMax;
        if (keep) {
            uint32_t depth = static_cast<uint32_t>((z + 32768) >> 16);
            if (zrow && !Compare(Func, depth, zrow[i]))
                keep = false;
            else if (st.zWrite && zrow)
                zrow[i] = static_cast<uint16_t>(depth);
        }
        mask[i] = keep ? 1 : 0;
        kept += keep ? 1 : 0;
    }
    return kept;
}

// Fills mask and answers the number of pixels kept. Without a depth test only
// the clip to [0, 1] applies.
int DepthPass(const DrawState& st, const SpanVals& sv, int x, int y, int n, uint8_t* mask) {
    uint16_t* zrow = st.zTest ? st.depth->depth.data() + static_cast<size_t>(y) * st.depth->width + x : nullptr;
    switch (zrow ? st.zFunc : uint32_t(D3DCMP_ALWAYS)) {
        case D3DCMP_NEVER: return DepthLoop<D3DCMP_NEVER>(st, sv, zrow, n, mask);
        case D3DCMP_LESS: return DepthLoop<D3DCMP_LESS>(st, sv, zrow, n, mask);
        case D3DCMP_EQUAL: return DepthLoop<D3DCMP_EQUAL>(st, sv, zrow, n, mask);
        case D3DCMP_LESSEQUAL: return DepthLoop<D3DCMP_LESSEQUAL>(st, sv, zrow, n, mask);
        case D3DCMP_GREATER: return DepthLoop<D3DCMP_GREATER>(st, sv, zrow, n, mask);
        case D3DCMP_NOTEQUAL: return DepthLoop<D3DCMP_NOTEQUAL>(st, sv, zrow, n, mask);
        case D3DCMP_GREATEREQUAL: return DepthLoop<D3DCMP_GREATEREQUAL>(st, sv, zrow, n, mask);
        default: return DepthLoop<D3DCMP_ALWAYS>(st, sv, zrow, n, mask);
    }
}

// What shading a span takes besides its values, the same for every span of a
// primitive.
struct SpanCtx {
    uint8_t linearMask = 0;
    bool needZ = false;
    bool flatColour = false;
    bool fast = false;
    bool samples = false;      // a stage samples a texture
    bool constDiffuse = false;  // every span starts with the colour c below
    uint32_t diffuse = 0;       // the packed colour of c, when constDiffuse
};

uint64_t ShadeSpan(const DrawState& st, const SpanVals& sv, int x, int y, int n, const SpanCtx& ctx,
                   Scratch& scratch) {
    const uint8_t linearMask = ctx.linearMask;
    const bool needZ = ctx.needZ, flatColour = ctx.flatColour, fast = ctx.fast;
    PixelStore& target = *st.target;
    uint32_t* dst = target.colour.data() + static_cast<size_t>(y) * target.width + x;
    uint32_t* buf = scratch.src.data();

    if (fast && !st.alphaTest) {
        // Depth first, as on the general path; without an alpha test every pixel
        // that passes is written, so its depth can be written at once.
        const uint8_t* mask = nullptr;
        if (needZ) {
            int kept = DepthPass(st, sv, x, y, n, scratch.mask.data());
            if (kept == 0) return 0;
            if (kept < n) mask = scratch.mask.data();
        }
        const uint32_t diffuse =
            ctx.constDiffuse
                ? ctx.diffuse
                : Pack(ColourChannel(sv.c[0]), ColourChannel(sv.c[1]), ColourChannel(sv.c[2]), ColourChannel(sv.c[3]));
        if (flatColour && !ctx.samples) {
            // Every pixel gets the same value: shade one.
            uint32_t texels[kMaxStages];
            for (int s = 0; s < st.numStages; ++s) texels[s] = st.stages[s].usesTexture ? 0xFFFFFFFFu : 0u;
            return BlendSpan(st, true, dst, nullptr, Combine(st, diffuse, texels), mask, n, scratch.level);
        }
        if (st.program != Program::General && st.stages[0].attr >= 0) {
            const StageSetup& stg = st.stages[0];
            const PixelStore& tex = *stg.texture;
            bool linear = linearMask & 1;
            const uint32_t* row = nullptr;
            if (flatColour && AlignedRow(tex, sv, 0, linear, n, &row)) {
                if (st.program == Program::SelectTexture || diffuse == 0xFFFFFFFFu)
                    return BlendSpan(st, true, dst, row, 0, mask, n, scratch.level);
                if (st.program == Program::Modulate) {
                    ModulateSpan(scratch.level, buf, row, n, diffuse);
                } else {
                    for (int i = 0; i < n; ++i) buf[i] = ApplyProgram(st.program, row[i], diffuse);
                }
                return BlendSpan(st, true, dst, buf, 0, mask, n, scratch.level);
            }
            // One stage, any sampling: the program without the general combiner.
            int64_t u = sv.u[0], v = sv.v[0], du = sv.du[0], dv = sv.dv[0];
            // Bilinear along a row of texels: lerped texel rows shared with the
            // spans above and below (not when the draw samples its own target).
            const bool rows = linear && dv == 0 && scratch.level != ::platform::simd::Level::Scalar &&
                              stg.texture != st.target;
            // Any other bilinear span at a vector level reads a padded copy of a
            // small texture, not when the draw samples its own target.
            const bool pad = linear && !rows && scratch.level != ::platform::simd::Level::Scalar &&
                             stg.texture != st.target;
            auto sample = [&](uint32_t* out, uint32_t orMask) {
                if (rows)
                    scratch.rows.Span(scratch.level, tex, target.width, x, u, v, du, n, stg.addressU, stg.addressV,
                                      orMask, out);
                else
                    SampleSpan(scratch.level, tex, u, v, du, dv, n, linear, stg.addressU, stg.addressV, out,
                               pad ? scratch.padded.For(tex, stg.addressU, stg.addressV) : nullptr);
            };
            if (flatColour && (diffuse == 0xFFFFFFFFu || st.program == Program::SelectTexture)) {
                // Times white is the texel itself; a copy into a 32-bit target
                // writes the samples straight into it.
                Format fmt = target.format;
                const bool target32 = fmt == D3DFMT_A8R8G8B8 || fmt == D3DFMT_X8R8G8B8;
                const uint32_t orMask = fmt == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
                if (rows && !mask && st.blendKind == BlendKind::Copy && target32) {
                    sample(dst, orMask);
                    return static_cast<uint64_t>(n);
                }
                // Added (particles): sampled and added in one pass, as BlendSpan's AddSpan would.
                if (pad && !mask && st.blendKind == BlendKind::Add && target32) {
                    // The rest of the row is this band's: the kernel may store whole groups there.
                    AddSampleSpan(scratch.level, tex, u, v, du, dv, n, stg.addressU, stg.addressV, orMask, dst,
                                  scratch.padded.For(tex, stg.addressU, stg.addressV), buf, target.width - x - n);
                    return static_cast<uint64_t>(n);
                }
                sample(buf, 0);
            } else if (flatColour && st.program == Program::Modulate) {
                sample(buf, 0);
                ModulateSpan(scratch.level, buf, buf, n, diffuse);
            } else if (flatColour) {
                sample(buf, 0);
                for (int i = 0; i < n; ++i) buf[i] = ApplyProgram(st.program, buf[i], diffuse);
            } else {
                int64_t c[4] = {sv.c[0], sv.c[1], sv.c[2], sv.c[3]};
                for (int i = 0; i < n; ++i, u += du, v += dv) {
                    uint32_t d =
                        Pack(ColourChannel(c[0]), ColourChannel(c[1]), ColourChannel(c[2]), ColourChannel(c[3]));
                    buf[i] = ApplyProgram(st.program, Sample(tex, u, v, linear, stg.addressU, stg.addressV), d);
                    for (int k = 0; k < 4; ++k) c[k] += sv.dc[k];
                }
            }
            return BlendSpan(st, true, dst, buf, 0, mask, n, scratch.level);
        }
    }
    uint8_t* mask = scratch.mask.data();
    bool dropped = ShadeGeneral(st, sv, x, y, n, linearMask, needZ, buf, mask);
    return BlendSpan(st, fast, dst, buf, 0, dropped ? mask : nullptr, n, scratch.level);
}

// ---- primitives ----

// The pixels of a triangle's rows, row after row from a first one: those whose
// centres are inside, within [clipX0, clipX1). Each edge bounds a row through
// floor(A / |S|), with A = C - need growing by 256 dx a row: a quotient and
// remainder stepped exactly from row to row instead of a division per row.
class TriangleRows {
public:
    TriangleRows(const TriSetup& t, int firstRow, int clipX0, int clipX1) : clipLo_(clipX0), clipHi_(clipX1 - 1) {
        for (int e = 0; e < 3; ++e) {
            int64_t ax = t.X[e], ay = t.Y[e];
            int64_t dx = t.X[(e + 1) % 3] - ax, dy = t.Y[(e + 1) % 3] - ay;
            // E(px) = dx (PY - ay) - dy (256 px - ax) = C + S px; inside: E >= 1, or >= 0 on a top-left edge.
            int64_t C = dx * (static_cast<int64_t>(firstRow) * 256 - ay) + dy * ax;
            int64_t D = dx * 256;
            int64_t need = t.topLeft[e] ? 0 : 1;
            int64_t S = -dy * 256;
            if (S == 0) {
                flat_[numFlat_++] = Flat{C, D, need};
                continue;
            }
            Edge w;
            w.div = S > 0 ? S : -S;
            w.q = FloorDiv(C - need, w.div);
            w.r = (C - need) - w.q * w.div;
            w.qd = FloorDiv(D, w.div);
            w.rd = D - w.qd * w.div;
            if (S > 0)
                lower_[numLower_++] = w;  // bounds from below: CeilDiv(need - C, S) = -q
            else
                upper_[numUpper_++] = w;  // from above: FloorDiv(C - need, -S) = q
        }
    }

    // The current row's pixels [*lo, *hi] (false when it has none); then on to the next row.
    bool Next(int64_t* lo, int64_t* hi) {
        int64_t l = clipLo_, h = clipHi_;
        bool empty = false;
        for (int i = 0; i < numLower_; ++i) {
            l = std::max(l, -lower_[i].q);
            Step(lower_[i]);
        }
        for (int i = 0; i < numUpper_; ++i) {
            h = std::min(h, upper_[i].q);
            Step(upper_[i]);
        }
        for (int i = 0; i < numFlat_; ++i) {
            empty |= flat_[i].C < flat_[i].need;
            flat_[i].C += flat_[i].D;
        }
        *lo = l;
        *hi = h;
        return !empty && l <= h;
    }

private:
    struct Edge {
        int64_t q, r;         // floor(A / div), A - q div
        int64_t qd, rd, div;  // the same for the step 256 dx
    };
    struct Flat {
        int64_t C, D, need;  // an edge along a row: C per row, its step
    };
    static void Step(Edge& w) {
        w.q += w.qd;
        w.r += w.rd;
        if (w.r >= w.div) {
            w.r -= w.div;
            ++w.q;
        }
    }

    int64_t clipLo_, clipHi_;
    Edge lower_[3], upper_[3];
    Flat flat_[3];
    int numLower_ = 0, numUpper_ = 0, numFlat_ = 0;
};

// Whether every pixel of the triangle within the clip passes the depth clip
// and test without reading the store: its depths inside [0, 1] and passing
// against a store of one value (or no test). A quad's depth is one value up
// to rounding noise in its gradients: the replay's depths lie within a bound
// of the plane's value at its origin (the start of a span within the clip
// rectangle, then at most a row's steps of the rounded gradient), and every
// depth of that range passes when both ends do (the compare is an interval
// for the ordered functions).
bool DepthKeepsAll(const DrawState& st, const TriSetup& t, const double* z) {
    const bool flat = z[1] == 0.0 && z[2] == 0.0;
    if (!flat && st.zTest && st.zFunc != D3DCMP_ALWAYS && st.zFunc != D3DCMP_LESS &&
        st.zFunc != D3DCMP_LESSEQUAL && st.zFunc != D3DCMP_GREATER && st.zFunc != D3DCMP_GREATEREQUAL)
        return false;
    const double gx = std::fabs(z[1]), gy = std::fabs(z[2]);
    const double mx = std::max(std::fabs(st.clipX0 - t.ox), std::fabs(st.clipX1 - t.ox));
    const double my = std::max(std::fabs(st.clipY0 - t.oy), std::fabs(st.clipY1 - t.oy));
    const double width = static_cast<double>(st.clipX1 - st.clipX0);
    // In 1/65536 of a depth unit, with a margin for the rounding of doubles.
    const double bound = flat ? 0.0 : (gx * mx + gy * my) * kColourScale + (gx * kColourScale + 1.0) * width + 4.0;
    if (!(bound < 65536.0)) return false;  // also NaN
    const int64_t spread = static_cast<int64_t>(bound) + 1;
    const int64_t fixed = ToFixed(z[0], kColourScale, kValueLimit);
    const int64_t lo = flat ? fixed : fixed - spread, hi = flat ? fixed : fixed + spread;
    if (lo < 0 || hi > kDepthMax) return false;
    for (int64_t f : {lo, hi}) {
        uint32_t depth = static_cast<uint32_t>((f + 32768) >> 16);
        if (st.zTest && !(st.depthUniform && Compare(st.zFunc, depth, st.uniformDepth))) return false;
    }
    return true;
}

uint64_t RunTriangles(const Command& cmd, int y0, int y1, bool fast, Scratch& scratch) {
    const DrawState& st = cmd.state;
    uint64_t pixels = 0;
    int rowLo = std::max(st.clipY0, y0);
    int rowHi = std::min(st.clipY1, y1) - 1;
    double steps[kMaxAttrs];
    SpanVals sv;
    SpanCtx ctx;
    ctx.fast = fast;
    for (int s = 0; s < st.numStages; ++s) ctx.samples |= st.stages[s].attr >= 0;
    const uint32_t* targetPx = st.target->colour.data();
    const size_t targetWidth = static_cast<size_t>(st.target->width);
    // The start values a span computes: an attribute's plane at the span's
    // first pixel, to fixed point, straight into its slot.
    struct Start {
        int attr;
        double scale;
        int64_t* to;
    };
#if defined(__SSE2__)
    struct PairPlane {
        __m128d p0, dx, dy, scale;
    };
    PairPlane pairPlanes[kMaxAttrs / 2];
#endif
    // Added bilinear pictures (particles): what ShadeSpan would choose for
    // every span of such a triangle is known once per draw and triangle, so
    // its spans go straight to the kernel, with the choices ShadeSpan makes
    // (no depth, a flat white colour or the texel alone, coordinates not along
    // a texel row, a small padded texture at a vector level).
    const Format targetFormat = st.target->format;
    const bool addDraw = fast && !st.alphaTest && st.program != Program::General && st.numStages > 0 &&
                         st.stages[0].attr >= 0 && st.stages[0].texture && st.stages[0].texture != st.target &&
                         st.blendKind == BlendKind::Add && scratch.level != ::platform::simd::Level::Scalar &&
                         (targetFormat == D3DFMT_A8R8G8B8 || targetFormat == D3DFMT_X8R8G8B8);
    const uint32_t addOr = targetFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    for (const TriSetup& t : cmd.tris) {
        int r0 = std::max<int>(rowLo, t.rowMin);
        int r1 = std::min<int>(rowHi, t.rowMax);
        if (r0 > r1) continue;
        const double* plane = cmd.attrs.data() + t.attrBase;
        for (int k = 0; k < st.numAttrs; ++k) steps[k] = plane[3 * k + 1];
        MakeSpanSteps(st, steps, t.needZ, &sv);
        ctx.linearMask = t.linearMask;
        ctx.needZ = t.needZ;
        ctx.flatColour = t.flatColour;
        // A colour without gradients starts every span alike (a zero gradient
        // times any offset adds a zero); the rest is computed per span, and
        // only the attributes the spans read.
        bool constColour = true;
        for (int k = 0; k < 4; ++k) constColour &= plane[3 * k + 1] == 0.0 && plane[3 * k + 2] == 0.0;
        Start used[kMaxAttrs + 1];  // one more: an odd one out pairs with a copy of itself
        int numUsed = 0;
        ctx.constDiffuse = constColour;
        if (constColour) {
            for (int k = 0; k < 4; ++k) {
                double val = plane[3 * k] + plane[3 * k + 1] * 0.0 + plane[3 * k + 2] * 0.0;
                sv.c[k] = ToFixed(val, kColourScale, kValueLimit);
            }
            ctx.diffuse =
                Pack(ColourChannel(sv.c[0]), ColourChannel(sv.c[1]), ColourChannel(sv.c[2]), ColourChannel(sv.c[3]));
        } else {
            for (int k = 0; k < 4; ++k) used[numUsed++] = Start{k, kColourScale, &sv.c[k]};
        }
        // Depth that keeps every pixel: DepthPass would answer all kept, no mask.
        const bool depthPasses = !t.needZ || DepthKeepsAll(st, t, plane + 3 * kAttrZ);
        const bool addSpans = addDraw && depthPasses && t.flatColour && (t.linearMask & 1) && sv.dv[0] != 0 &&
                              constColour && (ctx.diffuse == 0xFFFFFFFFu || st.program == Program::SelectTexture);
        sv.z = 0;
        if (t.needZ && !addSpans) {  // added spans have their depth judged above
            // A flat depth (the renderer's quads) starts every span alike, as a flat colour does.
            const double* z = plane + 3 * kAttrZ;
            if (z[1] == 0.0 && z[2] == 0.0)
                sv.z = ToFixed(z[0] + z[1] * 0.0 + z[2] * 0.0, kColourScale, kValueLimit);
            else
                used[numUsed++] = Start{kAttrZ, kColourScale, &sv.z};
        }
        for (int s = 0; s < st.numStages; ++s) {
            const int a = st.stages[s].attr;
            sv.u[s] = sv.v[s] = 0;
            if (a < 0) continue;
            used[numUsed++] = Start{a, kCoordScale, &sv.u[s]};
            used[numUsed++] = Start{a + 1, kCoordScale, &sv.v[s]};
        }
#if defined(__SSE2__)
        // The planes of the attributes in pairs, for the vector levels (the
        // scalar level keeps to the reference).
        const bool pairs = scratch.level != ::platform::simd::Level::Scalar;
        int64_t spare;
        if (pairs && numUsed % 2) {
            const Start& last = used[numUsed - 1];
            used[numUsed] = Start{last.attr, last.scale, &spare};
            ++numUsed;
        }
        for (int j = 0; pairs && j + 2 <= numUsed; j += 2) {
            const double* a = plane + 3 * used[j].attr;
            const double* b = plane + 3 * used[j + 1].attr;
            pairPlanes[j / 2] = PairPlane{_mm_setr_pd(a[0], b[0]), _mm_setr_pd(a[1], b[1]), _mm_setr_pd(a[2], b[2]),
                                          _mm_setr_pd(used[j].scale, used[j + 1].scale)};
        }
#endif
        const StageSetup& stage0 = st.stages[0];
        const uint32_t* padded =
            addSpans ? scratch.padded.For(*stage0.texture, stage0.addressU, stage0.addressV) : nullptr;
        uint32_t* const targetRows = st.target->colour.data();
        TriangleRows rows(t, r0, st.clipX0, st.clipX1);
        for (int py = r0; py <= r1; ++py) {
            int64_t lo, hi;
            if (!rows.Next(&lo, &hi)) continue;
            int xs = static_cast<int>(lo);
            int n = static_cast<int>(hi - lo + 1);
            if (py + kPrefetchRows <= r1) {
                // A small picture's spans land on rows apart in a large target,
                // each a miss in the caches: ask for the rows below ahead of time
                // (they reach about as far across as this one).
                const uint32_t* ahead = targetPx + static_cast<size_t>(py + kPrefetchRows) * targetWidth;
                __builtin_prefetch(ahead + xs, 1);
                __builtin_prefetch(ahead + xs + n - 1, 1);
            }
            double rx = static_cast<double>(xs) - t.ox;
            double ry = static_cast<double>(py) - t.oy;
            int j = 0;
#if defined(__SSE2__)
            if (pairs) {
                // The same sums and roundings, two attributes at once.
                const __m128d rx2 = _mm_set1_pd(rx), ry2 = _mm_set1_pd(ry);
                for (; j + 2 <= numUsed; j += 2) {
                    const PairPlane& pp = pairPlanes[j / 2];
                    const __m128d val =
                        _mm_add_pd(_mm_add_pd(pp.p0, _mm_mul_pd(pp.dx, rx2)), _mm_mul_pd(pp.dy, ry2));
                    alignas(16) int64_t fixed[2];
                    _mm_store_si128(reinterpret_cast<__m128i*>(fixed), ToFixedPair(val, pp.scale, kValueLimit));
                    *used[j].to = fixed[0];
                    *used[j + 1].to = fixed[1];
                }
            }
#endif
            for (; j < numUsed; ++j) {
                const double* p = plane + 3 * used[j].attr;
                const double val = p[0] + p[1] * rx + p[2] * ry;
                *used[j].to = ToFixed(val, used[j].scale, kValueLimit);
            }
            if (addSpans) {
                AddSampleSpan(scratch.level, *stage0.texture, sv.u[0], sv.v[0], sv.du[0], sv.dv[0], n,
                              stage0.addressU, stage0.addressV, addOr,
                              targetRows + static_cast<size_t>(py) * targetWidth + xs, padded, scratch.src.data(),
                              static_cast<int>(targetWidth) - xs - n);
                pixels += static_cast<uint64_t>(n);
                continue;
            }
            pixels += ShadeSpan(st, sv, xs, py, n, ctx, scratch);
        }
    }
    return pixels;
}

uint64_t RunLines(const Command& cmd, int y0, int y1, bool fast, Scratch& scratch) {
    const DrawState& st = cmd.state;
    uint64_t pixels = 0;
    int rowLo = std::max(st.clipY0, y0);
    int rowHi = std::min(st.clipY1, y1) - 1;
    double vals[kMaxAttrs], steps[kMaxAttrs] = {};
    SpanVals sv;
    for (const LineSetup& l : cmd.lines) {
        int64_t DX = l.X1 - l.X0, DY = l.Y1 - l.Y0;
        if (DX == 0 && DY == 0) continue;
        bool xMajor = (DX < 0 ? -DX : DX) >= (DY < 0 ? -DY : DY);
        // Along the major axis: the pixel centres from the start (inclusive) to the end (exclusive).
        int64_t M0 = xMajor ? l.X0 : l.Y0, M1 = xMajor ? l.X1 : l.Y1;
        int64_t N0 = xMajor ? l.Y0 : l.X0;
        int64_t DM = M1 - M0, DN = xMajor ? DY : DX;
        int64_t lo, hi;
        if (DM > 0) {
            lo = CeilDiv(M0, 256);
            hi = CeilDiv(M1, 256) - 1;
        } else {
            lo = FloorDiv(M1, 256) + 1;
            hi = FloorDiv(M0, 256);
        }
        // A line has one pixel per step, so the steps outside the target can go first.
        lo = std::max<int64_t>(lo, xMajor ? st.clipX0 : rowLo);
        hi = std::min<int64_t>(hi, xMajor ? st.clipX1 - 1 : rowHi);
        const double* ends = cmd.attrs.data() + l.attrBase;
        MakeSpanSteps(st, steps, l.needZ, &sv);
        SpanCtx ctx;
        ctx.linearMask = l.linearMask;
        ctx.needZ = l.needZ;
        ctx.flatColour = true;
        ctx.fast = fast;
        for (int s = 0; s < st.numStages; ++s) ctx.samples |= st.stages[s].attr >= 0;
        for (int64_t m = lo; m <= hi; ++m) {
            // Minor coordinate at this centre, rounded to the nearest pixel (halves go down-right).
            int64_t num = N0 * DM + (m * 256 - M0) * DN + 128 * DM;
            int64_t den = 256 * DM;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            int64_t nn = FloorDiv(num, den);
            int64_t px = xMajor ? m : nn, py = xMajor ? nn : m;
            if (py < rowLo || py > rowHi || px < st.clipX0 || px >= st.clipX1) continue;
            double t = static_cast<double>(m * 256 - M0) / static_cast<double>(DM);
            for (int k = 0; k < st.numAttrs; ++k) vals[k] = ends[2 * k] + (ends[2 * k + 1] - ends[2 * k]) * t;
            MakeSpanStart(st, vals, l.needZ, &sv);
            pixels += ShadeSpan(st, sv, static_cast<int>(px), static_cast<int>(py), 1, ctx, scratch);
        }
    }
    return pixels;
}

uint64_t RunClear(const Command& cmd, int y0, int y1) {
    uint64_t pixels = 0;
    for (const ClearRect& r : cmd.rects) {
        int ry0 = std::max(r.y0, y0), ry1 = std::min(r.y1, y1);
        if (cmd.clearColour) {
            PixelStore& s = *cmd.clearColour;
            uint32_t v = Quantize(cmd.colour, s.format);
            int x1 = std::min(r.x1, s.width), yEnd = std::min(ry1, s.height);
            if (r.x0 < x1 && ry0 < yEnd) {
                // A dead clear counts as done: the draw after it writes these pixels.
                pixels += static_cast<uint64_t>(x1 - r.x0) * static_cast<uint64_t>(yEnd - ry0);
                for (int y = ry0; y < yEnd && !cmd.colourDead; ++y) {
                    uint32_t* row = s.colour.data() + static_cast<size_t>(y) * s.width;
                    std::fill(row + r.x0, row + x1, v);
                }
            }
        }
        if (cmd.clearDepth && !cmd.deferDepth) {
            PixelStore& s = *cmd.clearDepth;
            int x1 = std::min(r.x1, s.width), yEnd = std::min(ry1, s.height);
            for (int y = ry0; y < yEnd && r.x0 < x1; ++y) {
                uint16_t* row = s.depth.data() + static_cast<size_t>(y) * s.width;
                std::fill(row + r.x0, row + x1, cmd.depthValue);
            }
        }
    }
    return pixels;
}

}  // namespace

namespace {

// Doubles compare by their bits: the replay's arithmetic sees -0 and NaN as they are.
bool SameBits(const double* a, const double* b, size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

static_assert(sizeof(StageSetup) == 40, "a new StageSetup field joins SameStage");
static_assert(sizeof(DrawState) == 400, "a new DrawState field joins SameState");
static_assert(sizeof(TriSetup) == 88, "a new TriSetup field joins SameTri");
static_assert(sizeof(LineSetup) == 40, "a new LineSetup field joins SameLine");
static_assert(sizeof(Command) == 544, "a new Command field joins SameCommand");

bool SameStage(const StageSetup& a, const StageSetup& b) {
    return a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 &&
           a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 &&
           a.usesTexture == b.usesTexture && a.texture == b.texture && a.addressU == b.addressU &&
           a.addressV == b.addressV && a.magLinear == b.magLinear && a.minLinear == b.minLinear &&
           a.coordIndex == b.coordIndex && a.attr == b.attr;
}

bool SameState(const DrawState& a, const DrawState& b) {
    if (a.target != b.target || a.depth != b.depth || a.clipX0 != b.clipX0 || a.clipY0 != b.clipY0 ||
        a.clipX1 != b.clipX1 || a.clipY1 != b.clipY1 || a.numStages != b.numStages || a.program != b.program ||
        a.blendEnable != b.blendEnable || a.srcBlend != b.srcBlend || a.dstBlend != b.dstBlend ||
        a.blendKind != b.blendKind || a.alphaTest != b.alphaTest || a.alphaFunc != b.alphaFunc ||
        a.alphaRef != b.alphaRef || a.zTest != b.zTest || a.zWrite != b.zWrite || a.zFunc != b.zFunc ||
        a.depthUniform != b.depthUniform || a.uniformDepth != b.uniformDepth || a.tfactor != b.tfactor ||
        a.numAttrs != b.numAttrs)
        return false;
    for (int s = 0; s < a.numStages; ++s)
        if (!SameStage(a.stages[s], b.stages[s])) return false;
    return true;
}

bool SameTri(const TriSetup& a, const TriSetup& b) {
    for (int k = 0; k < 3; ++k)
        if (a.X[k] != b.X[k] || a.Y[k] != b.Y[k] || a.topLeft[k] != b.topLeft[k]) return false;
    return a.rowMin == b.rowMin && a.rowMax == b.rowMax && SameBits(&a.ox, &b.ox, 1) && SameBits(&a.oy, &b.oy, 1) &&
           a.attrBase == b.attrBase && a.linearMask == b.linearMask && a.flatColour == b.flatColour &&
           a.needZ == b.needZ;
}

bool SameLine(const LineSetup& a, const LineSetup& b) {
    return a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1 && a.attrBase == b.attrBase &&
           a.linearMask == b.linearMask && a.needZ == b.needZ;
}

}  // namespace

bool SameCommand(const Command& a, const Command& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Command::Kind::Clear) {
        if (a.clearColour != b.clearColour || a.clearDepth != b.clearDepth || a.colour != b.colour ||
            a.depthValue != b.depthValue || a.rects.size() != b.rects.size())
            return false;
        for (size_t i = 0; i < a.rects.size(); ++i) {
            const ClearRect &p = a.rects[i], &q = b.rects[i];
            if (p.x0 != q.x0 || p.y0 != q.y0 || p.x1 != q.x1 || p.y1 != q.y1) return false;
        }
        return true;
    }
    if (!SameState(a.state, b.state) || a.tris.size() != b.tris.size() || a.lines.size() != b.lines.size() ||
        a.attrs.size() != b.attrs.size() || !SameBits(a.attrs.data(), b.attrs.data(), a.attrs.size()))
        return false;
    for (size_t i = 0; i < a.tris.size(); ++i)
        if (!SameTri(a.tris[i], b.tris[i])) return false;
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (!SameLine(a.lines[i], b.lines[i])) return false;
    return true;
}

bool OverwritesRect(const Command& draw, const ClearRect& rect) {
    const DrawState& st = draw.state;
    if (draw.kind != Command::Kind::Triangles || st.blendKind != BlendKind::Copy || st.alphaTest) return false;
    for (int s = 0; s < st.numStages; ++s)
        if (st.stages[s].texture == st.target) return false;  // it reads what it writes
    const PixelStore& target = *st.target;
    const int x0 = rect.x0, x1 = std::min(rect.x1, target.width);
    const int y0 = rect.y0, y1 = std::min(rect.y1, target.height);
    if (x0 >= x1 || y0 >= y1) return true;
    constexpr size_t kMaxTris = 16;
    if (draw.tris.empty() || draw.tris.size() > kMaxTris) return false;
    // Every pixel a triangle covers must pass the depth clip and test.
    for (const TriSetup& t : draw.tris)
        if (t.needZ && !DepthKeepsAll(st, t, draw.attrs.data() + t.attrBase + 3 * kAttrZ)) return false;
    // The rows' spans, as the replay draws them, must cover [x0, x1) on every row.
    const size_t rows = static_cast<size_t>(y1 - y0), numTris = draw.tris.size();
    std::vector<std::pair<int64_t, int64_t>> spans(rows * numTris, {1, 0});
    for (size_t k = 0; k < numTris; ++k) {
        const TriSetup& t = draw.tris[k];
        int r0 = std::max({y0, st.clipY0, static_cast<int>(t.rowMin)});
        int r1 = std::min({y1 - 1, st.clipY1 - 1, static_cast<int>(t.rowMax)});
        if (r0 > r1) continue;
        TriangleRows walk(t, r0, st.clipX0, st.clipX1);
        for (int y = r0; y <= r1; ++y) {
            int64_t lo, hi;
            if (walk.Next(&lo, &hi)) spans[static_cast<size_t>(y - y0) * numTris + k] = {lo, hi};
        }
    }
    for (size_t row = 0; row < rows; ++row) {
        auto* first = spans.data() + row * numTris;
        std::sort(first, first + numTris);
        int64_t reached = x0;  // [x0, reached) is covered
        for (size_t k = 0; k < numTris && reached < x1; ++k)
            if (first[k].first <= first[k].second && first[k].first <= reached)
                reached = std::max(reached, first[k].second + 1);
        if (reached < x1) return false;
    }
    return true;
}

void CoveredSpans(const Command& cmd, int y0, int y1, const std::function<void(int, int, int)>& span) {
    if (cmd.kind != Command::Kind::Triangles || !cmd.state.target) return;
    const DrawState& st = cmd.state;
    const int rowLo = std::max(st.clipY0, y0);
    const int rowHi = std::min(st.clipY1, y1) - 1;
    for (const TriSetup& t : cmd.tris) {
        const int r0 = std::max<int>(rowLo, t.rowMin);
        const int r1 = std::min<int>(rowHi, t.rowMax);
        if (r0 > r1) continue;
        TriangleRows rows(t, r0, st.clipX0, st.clipX1);
        for (int py = r0; py <= r1; ++py) {
            int64_t lo, hi;
            if (rows.Next(&lo, &hi)) span(py, static_cast<int>(lo), static_cast<int>(hi) + 1);
        }
    }
}

uint64_t RunCommand(const Command& cmd, int y0, int y1, bool fastPaths, Scratch& scratch) {
    scratch.level = ::platform::simd::Active();
    if (!scratch.texelsFixed) {
        scratch.rows.Reset();
        scratch.padded.Reset();
    }
    switch (cmd.kind) {
        case Command::Kind::Clear: return RunClear(cmd, y0, y1);
        case Command::Kind::Triangles: return RunTriangles(cmd, y0, y1, fastPaths, scratch);
        case Command::Kind::Lines: return RunLines(cmd, y0, y1, fastPaths, scratch);
    }
    return 0;
}

}  // namespace platform::d3d::sw
