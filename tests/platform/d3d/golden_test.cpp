// Scenes compared with golden pictures: blend words, stage programs, addressing,
// scaled copies, a target's destination alpha sampled later, depth with
// culling, and lines.
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "platform/d3dx/Math.h"
#include "platform/testing/Png.h"

namespace d3dtest {
namespace {

using platform::testing::ExpectMatchesGolden;

// The returned pointer belongs to one static string that the next call overwrites, so use it at
// once and never hold two results together. The path is relative, so it resolves against the
// working directory of the test run.
const char* Golden(const char* name) {
    static std::string path;
    path = std::string("tests/golden/platform/") + name + ".png";
    return path.c_str();
}

using Goldens = DeviceTest;

// Every blend word as the renderer sets it, and raw COMMON pairs, over a
// background whose alpha runs from 0 (left) to 255 (right) in every cell.
TEST_F(Goldens, BlendWords) {
    // There are 18 entries, exactly filling the 6 by 3 grid; a 19th would land in a fourth row,
    // outside the target, unless the target height grows too. The last pair, 20 and 30, lies
    // beyond the D3DBLEND enumeration, which ends at 13, so that cell pins how the device treats
    // unknown factors.
    const BlendSetup words[] = {
        {"0 NORMAL", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {"1 ADDITIVE", D3DBLEND_ONE, D3DBLEND_ONE},
        {"2 WHITECOLOR", D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},
        {"3 COLOR", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
        {"4 BLACKCOLOR", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
        {"5 ALPHAREF 0x80", D3DBLEND_ONE, D3DBLEND_ZERO, true, 0x80},
        {"6 LINE", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {"7", D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {"8 COMMON 0 0", D3DBLEND_ONE, D3DBLEND_ONE},
        {"9 copy", D3DBLEND_ONE, D3DBLEND_ZERO},
        {"COMMON 7 8", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
        {"COMMON 8 7", D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA},
        {"COMMON 9 1", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
        {"COMMON 11 2", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE},
        {"COMMON 12 2", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE},
        {"COMMON 13 1", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO},
        {"COMMON 2 10", D3DBLEND_ONE, D3DBLEND_INVDESTCOLOR},
        {"COMMON 20 30", 20, 30},
    };
    constexpr int kCellW = 20, kCellH = 40, kCols = 6;
    // Alpha grows with x: column 0 gives 0, column 10 gives 2550 / 19 = 134 and column 19 gives
    // 255. The factors that read destination alpha therefore vary from left to right.
    Image bg = MakeImage(kCellW, kCellH, [](int x, int y) {
        uint32_t a = uint32_t(x * 255 / (kCellW - 1));
        // Green restarts at 0 in each half and reaches at most 19 * 12 = 228. A cell taller than
        // 43 rows would push it past one byte and into the red bits.
        uint32_t rgb = y < kCellH / 2 ? (0xFF0000u | uint32_t(y * 12) << 8 | 0x28u)
                                      : (0x1E0000u | uint32_t((y - kCellH / 2) * 12) << 8 | 0xDCu);
        return a << 24 | rgb;
    });
    // Source alpha grows with y, from 0 in the top row to 255 in row 35, at right angles to the
    // background's ramp. Each cell thus shows many pairings of source and destination alpha at
    // once.
    Image sprite = MakeImage(16, 36, [](int x, int y) {
        uint32_t a = uint32_t(y * 255 / 35);
        return a << 24 | uint32_t(x * 16) << 16 | uint32_t(255 - x * 16) << 8 | 0x80u;
    });
    Ptr<Texture> bgTex = MakeTexture(bg), spriteTex = MakeTexture(sprite);
    Target t = MakeTarget(kCols * kCellW, 3 * kCellH);
    RendererStates();
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DebugCapture quiet;
    Image normal;
    for (size_t i = 0; i < std::size(words); ++i) {
        // Cells fill row by row: entry 8 goes to column 2, row 1, which is pixel (40, 40).
        int cx = int(i % kCols) * kCellW, cy = int(i / kCols) * kCellH;
        // The blend state of the previous entry is still set on the device, so the background must
        // switch back to a plain copy or it would mix with what the target holds.
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        dev()->SetTexture(0, bgTex.get());
        DrawQuad(AlignedQuad(cx, cy, kCellW, kCellH));
        ApplyBlend(words[i]);
        dev()->SetTexture(0, spriteTex.get());
        // A 16 by 36 sprite placed 2 pixels into a 20 by 40 cell leaves a border of untouched
        // background to compare against.
        Quad q = AlignedQuad(cx + 2, cy + 2, 16, 36);
        for (uint32_t& c : q.colours) c = 0xF0FFD0A0;
        DrawQuad(q);
    }
    Image out = ReadTarget(t);
    ExpectMatchesGolden(out, Golden("blend_words"));

    // COMMON 5 6 renders exactly like NORMAL (cell 0).
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    // Redrawing the background as a copy wipes the first sprite from cell 0, so the second blend
    // starts from the same destination pixels as the first did.
    dev()->SetTexture(0, bgTex.get());
    DrawQuad(AlignedQuad(0, 0, kCellW, kCellH));
    // 5 and 6 are the numeric values of D3DBLEND_SRCALPHA and D3DBLEND_INVSRCALPHA, so the raw
    // pair must select the same factors as the named ones.
    ApplyBlend({"COMMON 5 6", 5, 6});
    dev()->SetTexture(0, spriteTex.get());
    Quad q = AlignedQuad(2, 2, 16, 36);
    for (uint32_t& c : q.colours) c = 0xF0FFD0A0;
    DrawQuad(q);
    Image again = ReadTarget(t);
    // The whole image is compared, not just cell 0. That works because the other 17 cells have not
    // been drawn to since the first read.
    EXPECT_EQ(again.pixels, out.pixels);
}

// Texture-stage programs on stage 0 (the renderer's program words) and one on stage 1.
TEST_F(Goldens, StagePrograms) {
    // A colorOp of 0 marks the entry that needs two stages. No real operation has that value, as
    // D3DTOP_DISABLE is already 1.
    struct Program {
        const char* name;
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    };
    // The eight entries fill a 4 by 2 grid of 32-pixel cells, which is the 128 by 64 target; more
    // entries need a larger one. ADDSIGNED2X takes its alpha as diffuse minus TEMP, and nothing in
    // this test directs a stage result into TEMP.
    const Program programs[] = {
        {"MODULATE2X", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
        {"ADD", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE},
        {"SUBTRACT", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
        {"TFACTOR", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE},
        {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE},
        {"ADDSMOOTH", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE,
         D3DTA_TFACTOR},
        {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEMP},
        {"stage 1", 0, 0, 0, 0, 0, 0},
    };
    Image checker = MakeImage(8, 8, [](int x, int y) { return ((x ^ y) & 1) ? 0xFF606060u : 0xFFA0A0A0u; });
    // The factors keep each channel within a byte: at 31, alpha is 255 - 186 = 69, red and green
    // reach 248, and blue falls to 7.
    Image pic = MakeImage(32, 32, [](int x, int y) {
        return uint32_t(255 - y * 6) << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t(255 - x * 8);
    });
    Image stripes = MakeImage(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFF40u : 0xFF40C0FFu; });
    Ptr<Texture> checkerTex = MakeTexture(checker), picTex = MakeTexture(pic), stripeTex = MakeTexture(stripes);
    Target t = MakeTarget(128, 64);
    RendererStates();
    // The texture factor feeds both channels of the TFACTOR entry and the second alpha argument of
    // ADDSMOOTH.
    dev()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80C04080);
    for (size_t i = 0; i < std::size(programs); ++i) {
        const Program& p = programs[i];
        int cx = int(i % 4) * 32, cy = int(i / 4) * 32;
        // Stage states persist between draws, so the previous entry's program has to be replaced
        // before the checker is drawn.
        StandardProgram();
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        SetFilter(0, D3DTEXF_POINT);
        dev()->SetTexture(0, checkerTex.get());
        Quad bgq = AlignedQuad(cx, cy, 32, 32);
        // Four repeats of 8 texels across 32 pixels give one texel per pixel, which makes a fine
        // checker under point sampling.
        bgq.u1 = bgq.v1 = 4;  // repeated checker
        DrawQuad(bgq);

        ApplyBlend({"0 NORMAL", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
        SetFilter(0, D3DTEXF_LINEAR);
        dev()->SetTexture(0, picTex.get());
        // Direct3D 8 puts pixel centres at whole coordinates, so edges at 1.5 and 29.5 cover
        // pixels 2 to 29 of the cell. Two pixels of checker stay visible on every side.
        Quad q{cx + 1.5f, cy + 1.5f, cx + 29.5f, cy + 29.5f};
        // The corners differ in alpha as well as colour, so the operations that read diffuse alpha
        // give a gradient rather than a flat result.
        q.colours[0] = 0xFFFF4020;
        q.colours[1] = 0x8020FF40;
        q.colours[2] = 0xC04080FF;
        q.colours[3] = 0x40FFFFFF;
        // The quad is expanded to vertices here, instead of going through DrawQuad, so that the
        // stage 1 entry can change the second coordinate set before drawing.
        std::vector<TVertex> v;
        AppendQuad(&v, q);
        if (p.colorOp == 0) {
            // Stage 0 takes the picture; stage 1 multiplies stripes from the second coordinate set.
            dev()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            dev()->SetTexture(1, stripeTex.get());
            // Stage 1 reads u2 and v2 through this index. Without it the scaling below would not
            // reach the stripes.
            dev()->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            dev()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            dev()->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
            dev()->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            // Alpha passes through stage 1 unchanged, so the blend still uses the picture's own
            // alpha.
            dev()->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            dev()->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
            // Scaling only the second set makes the stripes three times as dense and leaves the
            // picture on the first set as it was.
            for (TVertex& tv : v) {
                tv.u2 *= 3;
                tv.v2 *= 3;
            }
        } else {
            dev()->SetTextureStageState(0, D3DTSS_COLOROP, p.colorOp);
            dev()->SetTextureStageState(0, D3DTSS_COLORARG1, p.colorArg1);
            dev()->SetTextureStageState(0, D3DTSS_COLORARG2, p.colorArg2);
            dev()->SetTextureStageState(0, D3DTSS_ALPHAOP, p.alphaOp);
            dev()->SetTextureStageState(0, D3DTSS_ALPHAARG1, p.alphaArg1);
            dev()->SetTextureStageState(0, D3DTSS_ALPHAARG2, p.alphaArg2);
        }
        DrawTVertices(v);
        // Stage 1 is switched off after every entry; left on, it would also multiply the next
        // cell's checker.
        dev()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        dev()->SetTexture(1, nullptr);
    }
    ExpectMatchesGolden(ReadTarget(t), Golden("stage_programs"));
}

// WRAP, MIRROR and CLAMP (columns) with POINT and LINEAR (rows) around a 4x4 texture.
TEST_F(Goldens, AddressingAtTextureEdges) {
    static const uint32_t palette[16] = {0xFFE6194B, 0xFF3CB44B, 0xFFFFE119, 0xFF4363D8, 0xFFF58231, 0xFF911EB4,
                                         0xFF46F0F0, 0xFFF032E6, 0xFFBCF60C, 0xFFFABEBE, 0xFF008080, 0xFFE6BEFF,
                                         0xFF9A6324, 0xFFFFFAC8, 0xFF800000, 0xFF000075};
    // The palette is stored row by row and its 16 colours all differ, so a wrongly addressed texel
    // can be recognised by its colour.
    Image tiny = MakeImage(4, 4, [](int x, int y) { return palette[y * 4 + x]; });
    Ptr<Texture> tex = MakeTexture(tiny);
    Target t = MakeTarget(120, 80);
    RendererStates();
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev()->SetTexture(0, tex.get());
    const uint32_t modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
    const uint32_t filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            SetAddress(0, modes[col]);
            SetFilter(0, filters[row]);
            Quad q{col * 40 + 1.5f, row * 40 + 1.5f, col * 40 + 37.5f, row * 40 + 37.5f};
            // The range spans 2.5 textures, running past both edges. At u = -0.75, WRAP samples at
            // 0.25, MIRROR at 0.75 and CLAMP at the edge, 0.
            q.u0 = q.v0 = -0.75f;
            q.u1 = q.v1 = 1.75f;
            DrawQuad(q);
        }
    }
    ExpectMatchesGolden(ReadTarget(t), Golden("addressing"));
}

// Tinted 64-pixel blocks lie under a white grid with a 10-pixel step, and a black diagonal is
// drawn last so that it wins over the grid. Pattern(64, 1) is in block (1, 0), off both line sets,
// and gives 0xFF25281D. The diagonal follows 4x = 5y, which runs corner to corner at 1280 by 1024.
uint32_t Pattern(int x, int y) {
    uint32_t bx = uint32_t(x / 64), by = uint32_t(y / 64);
    uint32_t c = 0xFF000000u | ((bx * 37) & 0xFF) << 16 | ((by * 53 + 40) & 0xFF) << 8 | (((bx + by) * 29) & 0xFF);
    if (x % 10 == 0 || y % 10 == 0) c = 0xFFFFFFFFu;
    if (std::abs(x * 4 - y * 5) < 4) c = 0xFF000000u;
    return c;
}

// The renderer's walkthrough target minified to 800x600 and its 800x600 target
// magnified to a 1024x768 desktop: bilinear, MIRROR, as its full-screen quad draws.
TEST_F(Goldens, ScaledFullScreenCopies) {
    struct Case {
        const char* name;
        int sw, sh, dw, dh;
    };
    for (const Case& c : {Case{"copy_1280x1024_to_800x600", 1280, 1024, 800, 600},
                          Case{"copy_800x600_to_1024x768", 800, 600, 1024, 768}}) {
        SCOPED_TRACE(c.name);
        Image src(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) src.At(x, y) = Pattern(x, y);
        // The pattern first goes 1:1 into a target of the same size, so the scaled draw samples a
        // render target, not an uploaded texture.
        Ptr<Texture> pic = MakeTexture(src);
        Target from = MakeTarget(c.sw, c.sh);
        RendererStates();
        ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
        dev()->SetTexture(0, pic.get());
        DrawQuad(AlignedQuad(0, 0, c.sw, c.sh));
        // The second target is made before the first is bound as a texture, because a surface must
        // not be sampled while it is still being rendered to.
        Target to = MakeTarget(c.dw, c.dh);
        dev()->SetTexture(0, from.texture.get());
        DrawQuad(AlignedQuad(0, 0, c.dw, c.dh));
        dev()->SetTexture(0, nullptr);
        ExpectMatchesGolden(ReadTarget(to), Golden(c.name));
    }
}

// Sprites blended into a transparent target leave destination alpha there;
// drawing that target later blends with it.
TEST_F(Goldens, TargetWithDestinationAlphaSampledLater) {
    Image disc = MakeImage(32, 32, [](int x, int y) {
        int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
        // The test on d2 prevents unsigned wraparound: alpha is 255 at the centre, falls to 0 at
        // d2 = 255, and anything farther out is forced to 0.
        uint32_t a = d2 >= 256 ? 0u : uint32_t(255 - d2);
        return a << 24 | 0xFFFFFFu;
    });
    Image checker = MakeImage(64, 64, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xFF204060u : 0xFFD0C0A0u; });
    Ptr<Texture> discTex = MakeTexture(disc), checkerTex = MakeTexture(checker);
    Target layer = MakeTarget(64, 64);
    RendererStates();
    // The layer must start with zero alpha, since the test checks the alpha that blending alone
    // builds up.
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    ApplyBlend({"0 NORMAL", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
    dev()->SetTexture(0, discTex.get());
    const struct {
        int x, y;
        uint32_t colour;
    } discs[] = {{4, 4, 0xFFFF3030}, {24, 10, 0xC030FF30}, {14, 26, 0x803050FF}};
    for (const auto& d : discs) {
        Quad q = AlignedQuad(d.x, d.y, 32, 32);
        for (uint32_t& c : q.colours) c = d.colour;
        DrawQuad(q);
    }
    Image layerPixels = ReadTarget(layer);
    // The first disc's centre over nothing: alpha 255 * 255 blended with itself stays 255; the
    // third disc's edge is partly transparent.
    EXPECT_EQ(layerPixels.At(20, 20) >> 24, 255u);
    // Only the third disc covers (30, 55), at its texel (16, 29), where d2 = 169 and the texture
    // alpha is 86. Multiplied by the diffuse alpha 0x80 that is about 43, and blending weights it
    // by itself again, leaving roughly 7.
    EXPECT_LT(layerPixels.At(30, 55) >> 24, 255u);
    EXPECT_GT(layerPixels.At(30, 55) >> 24, 0u);

    Target screen = MakeTarget(64, 64);
    ApplyBlend({"copy", D3DBLEND_ONE, D3DBLEND_ZERO});
    dev()->SetTexture(0, checkerTex.get());
    DrawQuad(AlignedQuad(0, 0, 64, 64));
    // The layer's stored alpha now acts as source alpha: where it is 0 the checker shows through,
    // and where it is 255 the disc hides it.
    ApplyBlend({"0 NORMAL", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
    dev()->SetTexture(0, layer.texture.get());
    DrawQuad(AlignedQuad(0, 0, 64, 64));
    ExpectMatchesGolden(ReadTarget(screen), Golden("destination_alpha_sampled"));
}

// Intersecting triangles with depth LESSEQUAL, a back face culled (CCW), a
// triangle behind the others and one crossing the far plane.
TEST_F(Goldens, DepthAndCulling) {
    // The field order and the 16-byte size must match D3DFVF_XYZ | D3DFVF_DIFFUSE, as the array is
    // copied into the vertex buffer as it stands.
    struct V {
        float x, y, z;
        uint32_t colour;
    };
    // Game units with y up, through an orthographic projection of 64 x 64 (depth 0..1).
    const V tris[] = {
        {-28, 24, 0.1f, 0xFFE03030},  {28, 0, 0.9f, 0xFFE03030},    {-28, -24, 0.1f, 0xFFE03030},  // red, far at right
        {28, 24, 0.1f, 0xFF30C040},   {28, -24, 0.1f, 0xFF30C040},  {-28, 0, 0.9f, 0xFF30C040},    // green, far at left
        {-20, 20, 0.0f, 0xFF3030FF},  {-20, -20, 0.0f, 0xFF3030FF}, {20, 20, 0.0f, 0xFF3030FF},    // blue back face
        {-31, 31, 0.95f, 0xFFFFFFFF}, {31, 31, 0.95f, 0xFF808080},  {0, -31, 0.95f, 0xFF404040},   // behind
        {-30, -12, 0.5f, 0xFFFFE000}, {30, -12, 1.5f, 0xFFFFE000},  {0, -30, 0.5f, 0xFFFFE000},    // crosses far
    };
    Ptr<VertexBuffer> vb;
    ASSERT_EQ(dev()->CreateVertexBuffer(sizeof tris, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, vb.Out()),
              platform::S_OK);
    uint8_t* data;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, tris, sizeof tris);
    vb->Unlock();
    Target t = MakeTarget(64, 64);
    platform::d3dx::Matrix proj, ident;
    // One unit is one pixel, and near 0 with far 1 leaves each z unchanged as the depth value.
    platform::d3dx::MatrixOrthoLH(&proj, 64, 64, 0, 1);
    platform::d3dx::MatrixIdentity(&ident);
    dev()->SetTransform(D3DTS_PROJECTION, &proj);
    dev()->SetTransform(D3DTS_VIEW, &ident);
    dev()->SetTransform(D3DTS_WORLD, &ident);
    // The vertices carry no normals, so lighting must be off for their own colours to be used.
    dev()->SetRenderState(D3DRS_LIGHTING, 0);
    dev()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev()->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    dev()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev()->SetTexture(0, nullptr);
    // Depth is cleared to the farthest value, 1.0, so that LESSEQUAL accepts the first triangle at
    // every pixel.
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101018, 1.0f, 0);
    dev()->SetStreamSource(0, vb.get(), sizeof(V));
    dev()->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(dev()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 5), platform::S_OK);
    Image out = ReadTarget(t);
    for (uint32_t p : out.pixels) ASSERT_NE(p, 0xFF3030FFu) << "the back face must be culled";
    // Pixel 20 is about x = -12, where red's depth is 0.1 + 16 / 56 * 0.8 = 0.33 and green's is
    // 0.67. Pixel 44 mirrors this, and the two planes meet at x = 0.
    EXPECT_EQ(out.At(20, 32) & 0xFFFFFF, 0xE03030u) << "red is nearer on the left";
    EXPECT_EQ(out.At(44, 32) & 0xFFFFFF, 0x30C040u) << "green is nearer on the right";
    ExpectMatchesGolden(out, Golden("depth_culling"));
}

// Pre-transformed lines in every direction, with colours interpolated along them.
TEST_F(Goldens, RhwLines) {
    Target t = MakeTarget(64, 64);
    RendererStates();
    ApplyBlend({"6 LINE", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
    dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev()->SetTexture(0, nullptr);
    // The offsets walk around a square of half-side 28, so lines from the centre at 32 stay within
    // 4 to 60 and cover steep, shallow, diagonal and axis-aligned slopes in both senses.
    const int ends[][2] = {{28, 0},  {28, 12},   {28, 28},   {12, 28},   {0, 28},  {-12, 28}, {-28, 28}, {-28, 12},
                           {-28, 0}, {-28, -12}, {-28, -28}, {-12, -28}, {0, -28}, {12, -28}, {28, -28}, {28, -12}};
    std::vector<TVertex> v;
    for (int i = 0; i < 16; ++i) {
        uint32_t far = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | 0xFFu;
        float half = (i & 1) ? 0.5f : 0.0f;  // odd lines start between pixel centres
        // The half-pixel shift is added to x at both ends, so it moves the line without changing
        // its slope.
        v.push_back({32.0f + half, 32.0f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0});
        v.push_back({32.0f + ends[i][0] + half, 32.0f + ends[i][1], 0, 1, far, 0, 0, 0, 0});
    }
    v.push_back({1.25f, 62.75f, 0, 1, 0x80FFFF00, 0, 0, 0, 0});  // half-transparent, fractional ends
    v.push_back({62.6f, 60.1f, 0, 1, 0x80FFFF00, 0, 0, 0, 0});
    // A line list takes vertices in pairs: 34 vertices make 17 lines. The half-transparent line
    // comes last so that it blends over the others.
    DrawTVertices(v, D3DPT_LINELIST);
    ExpectMatchesGolden(ReadTarget(t), Golden("rhw_lines"));
}

}  // namespace
}  // namespace d3dtest
