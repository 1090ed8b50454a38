// Recorded draws and their replay over a band of rows.
//
// A draw is set up when it is recorded (vertices transformed, snapped to 1/256
// pixel, triangles oriented and culled, attribute planes computed) and replayed
// later, band by band. Every value a pixel gets depends only on the draw, the
// pixel and what earlier draws left there, never on the band, so the output is
// the same for any band count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/d3d/sw/SpanKernels.h"
#include "platform/d3d/sw/Store.h"
#include "platform/sys/Simd.h"

namespace platform::d3d::sw {

constexpr int kMaxStages = 8;

// Attribute slots: colour (a, r, g, b in 0..255), depth (z * 65535), then two
// per sampled stage (texel-space u - 0.5 and v - 0.5, so texel centres are integers).
enum : int { kAttrA = 0, kAttrR, kAttrG, kAttrB, kAttrZ, kAttrFirstCoord };
constexpr int kMaxAttrs = kAttrFirstCoord + 2 * kMaxStages;

struct StageSetup {
    uint8_t colorOp = D3DTOP_DISABLE;
    uint8_t colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
    uint8_t alphaOp = D3DTOP_DISABLE;
    uint8_t alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
    bool usesTexture = false;  // an argument or op reads the texture
    StorePtr texture;          // null: opaque white
    uint8_t addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    bool magLinear = false, minLinear = false;
    uint8_t coordIndex = 0;
    int attr = -1;  // first of its two coordinate slots; -1 when nothing is sampled
};

// Programs the fast paths recognise (one stage, reading texture and diffuse).
enum class Program : uint8_t {
    General,
    Modulate,       // colour and alpha: texture * diffuse
    ModulateRgb,    // colour texture * diffuse, alpha texture
    SelectTexture,  // colour and alpha: texture
};

enum class BlendKind : uint8_t { Copy, Normal, Add, General };

struct DrawState {
    StorePtr target;
    StorePtr depth;  // null when the draw neither tests nor writes depth
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    int numStages = 0;
    StageSetup stages[kMaxStages];
    Program program = Program::General;
    bool blendEnable = false;
    uint8_t srcBlend = D3DBLEND_ONE, dstBlend = D3DBLEND_ZERO;  // BOTH* already split
    BlendKind blendKind = BlendKind::Copy;
    bool alphaTest = false;
    uint8_t alphaFunc = D3DCMP_ALWAYS;
    uint8_t alphaRef = 0;
    bool zTest = false, zWrite = false;
    uint8_t zFunc = D3DCMP_LESSEQUAL;
    // The depth store holds uniformDepth everywhere when this draw runs (it was
    // cleared and nothing has written it since; this draw does not write it).
    bool depthUniform = false;
    uint16_t uniformDepth = 0;
    uint32_t tfactor = 0xFFFFFFFF;
    int numAttrs = kAttrFirstCoord;
};

struct TriSetup {
    int64_t X[3], Y[3];  // 1/256 pixel, oriented so that the interior has positive edge values
    bool topLeft[3];     // edge i runs from vertex i to vertex i + 1
    int32_t rowMin, rowMax;
    double ox, oy;       // vertex 0 in pixels: the planes' origin
    uint32_t attrBase;   // 3 doubles per attribute: value at the origin, d/dx, d/dy
    uint8_t linearMask;  // stages filtering bilinearly for this triangle
    bool flatColour;     // colour is the same over the triangle
    bool needZ;          // depth test, or a vertex outside [0, 1] to clip per pixel
};

struct LineSetup {
    int64_t X0, Y0, X1, Y1;  // 1/256 pixel
    uint32_t attrBase;       // 2 doubles per attribute: value at the start and at the end
    uint8_t linearMask;
    bool needZ;
};

struct ClearRect {
    int x0, y0, x1, y1;
};

// Rows [y0, y1) of a store; none when y0 >= y1.
struct Rows {
    int y0 = 0, y1 = 0;
    bool Empty() const { return y0 >= y1; }
    int Size() const { return Empty() ? 0 : y1 - y0; }
    bool Holds(int y) const { return y >= y0 && y < y1; }
    // The smallest range holding both.
    void Add(const Rows& o) {
        if (o.Empty()) return;
        if (Empty()) {
            *this = o;
            return;
        }
        y0 = std::min(y0, o.y0);
        y1 = std::max(y1, o.y1);
    }
    Rows Within(int lo, int hi) const {
        const Rows r{std::max(y0, lo), std::min(y1, hi)};
        return r.Empty() ? Rows{} : r;
    }
};

struct Command {
    enum class Kind : uint8_t { Clear, Triangles, Lines };
    Kind kind = Kind::Clear;
    // Clear
    StorePtr clearColour;  // null: colour not cleared
    StorePtr clearDepth;   // null: depth not cleared
    std::vector<ClearRect> rects;
    uint32_t colour = 0;
    uint16_t depthValue = 0xFFFF;
    bool deferDepth = false;  // the depth part waits in the store (depthFillPending)
    bool colourDead = false;  // the colour part is overwritten whole before anything reads it
    // Draws
    DrawState state;
    std::vector<TriSetup> tris;
    std::vector<LineSetup> lines;
    std::vector<double> attrs;
};

// Per-band scratch memory.
struct Scratch {
    std::vector<uint32_t> src;
    std::vector<uint8_t> mask;
    ::platform::simd::Level level = ::platform::simd::Level::Scalar;  // of the span kernels, per replay
    // No texture the replay samples is written by it: the copies below serve
    // every command of the replay; else only the command that made them.
    bool texelsFixed = false;
    LinearRows rows;      // stage 0's lerped texel rows
    PaddedTexels padded;  // stage 0's texels with their border
};

// Whether two recorded commands replay alike over the same stores: every
// field that reaches a pixel, the stores by identity (not what the flush
// derives: colourDead, deferDepth). A field added to these structures joins
// the comparison (Raster.cpp checks their sizes).
bool SameCommand(const Command& a, const Command& b);

// Whether the draw writes every pixel of the rectangle of its target, whatever
// the pixel held: a colour clear of the rectangle just before it is dead.
bool OverwritesRect(const Command& draw, const ClearRect& rect);

// The pixels a draw's triangles cover on rows [y0, y1) within its clip,
// whatever they write there (a transparent texel included): span(y, x0, x1)
// for each row piece, x1 past its end. Clears and lines have none.
void CoveredSpans(const Command& cmd, int y0, int y1, const std::function<void(int, int, int)>& span);

// Replays a command on rows [y0, y1) of its target; answers the pixels written.
uint64_t RunCommand(const Command& cmd, int y0, int y1, bool fastPaths, Scratch& scratch);

}  // namespace platform::d3d::sw
