// Quad, line and custom-draw batches: runs and their draw calls, the device
// state changes between runs, the limits of one flush, blend words and faded
// quads.
#include "tests/common/RendererFixture.h"

namespace gfxtest {
namespace {

using d3d::Call;
using d3d::CallEntry;
using d3d::CallLog;

// Fixture for what the renderer tells the device during a flush. Tests queue quads, lines and
// custom draws on gfx_, then Flush returns the recorded calls, which Only and DrawnRuns cut down
// to the ones a test compares. The two textures have the same size, so quads made with them differ
// in the handle alone.
class BatchTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gfx_ = MakeRenderer();
        white_ = MakeTexture(gfx_, Image(32, 32, 0xFFFFFFFFu));
        grey_ = MakeTexture(gfx_, Image(32, 32, 0xFF808080u));
        ClearLog();  // the driver lines of the start
    }
    void TearDown() override {
        // The device holds the address of log_, a member that dies with this fixture, so it is
        // detached before the base class tears down.
        if (gfx_->GetDevice()) gfx_->GetDevice()->SetCallLog(nullptr);
        RendererTest::TearDown();
    }
    // Flushes with the call log on and answers what the device was told.
    std::vector<CallEntry> Flush() {
        // Clearing first makes the result cover a single flush. The log is detached again
        // afterwards, so device calls a test makes between flushes are not recorded, and the
        // entries are returned as a copy that a later flush cannot change.
        log_.Clear();
        gfx_->GetDevice()->SetCallLog(&log_);
        gfx_->FlushBatch();
        gfx_->GetDevice()->SetCallLog(nullptr);
        return log_.entries;
    }
    // Keeps the order of the calls, so index k of the result is the k-th call of that kind within
    // the flush.
    static std::vector<CallEntry> Only(const std::vector<CallEntry>& calls, Call kind) {
        std::vector<CallEntry> out;
        for (const CallEntry& c : calls)
            if (c.call == kind) out.push_back(c);
        return out;
    }
    d3d::Texture* TextureOf(int32_t handle) {
        auto* object = platform::HandleTable::Lookup(handle);
        // The handle table holds objects of a general type; the cast answers null when the handle
        // names something other than a texture.
        return dynamic_cast<d3d::Texture*>(object);
    }
    // Quad counts of the indexed draws, in order.
    static std::vector<uint32_t> DrawnRuns(const std::vector<CallEntry>& calls) {
        std::vector<uint32_t> runs;
        // For an indexed draw, e is the number of triangles. A quad is two triangles, so e = 6
        // means a run of 3 quads.
        for (const CallEntry& c : Only(calls, Call::DrawIndexedPrimitive)) runs.push_back(c.e / 2);
        return runs;
    }

    Gfx_DX8* gfx_ = nullptr;
    // -1 is the handle for no texture; SetUp replaces both values before a test body runs.
    int32_t white_ = -1, grey_ = -1;
    CallLog log_;
};

// Neighbouring quads join into one draw if they agree in texture and blend. Alternating two
// textures defeats that for every pair, so four quads cost four draws.
TEST_F(BatchTest, AlternatingTexturesGiveOneDrawPerQuad) {
    for (int i = 0; i < 4; ++i) {
        GfxQuad q = QuadAt(float(i * 10), 0, 8, 8, i % 2 ? grey_ : white_);
        ASSERT_NE(gfx_->AddQuad(&q), nullptr);
    }
    const std::vector<CallEntry> calls = Flush();
    EXPECT_EQ(DrawnRuns(calls), (std::vector<uint32_t>{1, 1, 1, 1}));
    // Each draw starts at its own block: min index 4k, start index 6k.
    const std::vector<CallEntry> draws = Only(calls, Call::DrawIndexedPrimitive);
    for (uint32_t k = 0; k < draws.size(); ++k) {
        // A quad owns 4 vertices and 6 indices. For the third draw (k = 2) the min index is 8, the
        // vertex count 4 and the start index 12.
        EXPECT_EQ(draws[k].b, 4 * k);
        EXPECT_EQ(draws[k].c, 4u);
        EXPECT_EQ(draws[k].d, 6 * k);
    }
}

// A run ends when the blend word changes, even under the same texture, while the device is told
// just the values that differ from what it already has.
TEST_F(BatchTest, OneTextureWithTwoBlendWordsSplitsAndRepeatedValuesAreNotSetAgain) {
    const uint32_t blends[] = {BLEND_NORMAL,   BLEND_NORMAL, BLEND_ADDITIVE,        BLEND_ADDITIVE,
                               BLEND_ADDITIVE, BLEND_NORMAL, MakeAlphaRefBlend(10), MakeAlphaRefBlend(200)};
    for (uint32_t b : blends) {
        GfxQuad q = QuadAt(0, 0, 8, 8, white_, b);
        gfx_->AddQuad(&q);
    }
    const std::vector<CallEntry> calls = Flush();
    // The NORMAL quad in sixth place opens a new run instead of joining the first two, because
    // quads keep the order in which they were added. The last two words differ in their reference
    // alone and still make two runs.
    EXPECT_EQ(DrawnRuns(calls), (std::vector<uint32_t>{2, 3, 1, 1, 1}));
    // The texture is bound once (after the flush's own reset to none).
    const std::vector<CallEntry> binds = Only(calls, Call::SetTexture);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].object, nullptr);
    EXPECT_EQ(binds[1].object, TextureOf(white_));
    // Alpha testing is switched on once for the two ALPHAREF words, which
    // differ only in their reference.
    std::vector<uint32_t> alphaTest, references;
    for (const CallEntry& c : Only(calls, Call::SetRenderState)) {
        if (c.a == d3d::D3DRS_ALPHATESTENABLE) alphaTest.push_back(c.b);
        if (c.a == d3d::D3DRS_ALPHAREF) references.push_back(c.b);
    }
    // No 0 is written for the NORMAL and ADDITIVE runs before it, since alpha testing is already
    // off when the flush starts.
    EXPECT_EQ(alphaTest, (std::vector<uint32_t>{1}));
    EXPECT_EQ(references, (std::vector<uint32_t>{10, 200}));
}

// A custom draw may leave the device in another state, so the renderer cannot rely on its cached
// values after one. The quads on both sides share texture and blend, yet they must not be merged
// across it and their state must be sent again.
TEST_F(BatchTest, ACustomDrawBetweenQuadsOfOneTextureSplitsThemAndResetsTheState) {
    std::vector<std::string> record;
    FakeCustomDraw mesh(&record);
    GfxQuad q = QuadAt(0, 0, 8, 8, white_, BLEND_ADDITIVE);
    gfx_->AddQuad(&q);
    gfx_->AddQuad(&q);
    gfx_->AddCustomDraw(&mesh);
    gfx_->AddQuad(&q);
    const std::vector<CallEntry> calls = Flush();
    EXPECT_EQ(mesh.draws, 1);
    EXPECT_EQ(DrawnRuns(calls), (std::vector<uint32_t>{2, 1}));
    // The quad after the custom draw uses block 3 (the custom draw took block 2).
    EXPECT_EQ(Only(calls, Call::DrawIndexedPrimitive)[1].b, 12u);
    // After the custom draw: depth off again, blend back to NORMAL, then the
    // quad's texture and blend are set again.
    size_t drawCount = 0, afterFirst = 0;
    // The counter goes up for indexed draws alone, as the kind is tested first; afterFirst ends as
    // the position of the first such draw.
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].call == Call::DrawIndexedPrimitive && ++drawCount == 1) afterFirst = i;
    std::vector<std::string> between;
    // Walks the calls between the two quad draws, which is where the custom draw and the restoring
    // of the state take place.
    for (size_t i = afterFirst + 1; i < calls.size() && calls[i].call != Call::DrawIndexedPrimitive; ++i) {
        const CallEntry& c = calls[i];
        if (c.call == Call::SetTexture) between.push_back("texture");
        if (c.call == Call::SetRenderState && c.a == d3d::D3DRS_ZENABLE) between.push_back("z " + std::to_string(c.b));
        if (c.call == Call::SetRenderState && c.a == d3d::D3DRS_SRCBLEND)
            between.push_back("src " + std::to_string(c.b));
    }
    // Depth goes on for the custom draw and off after it. Source factor 5 is SRCALPHA, from
    // NORMAL, and 2 is ONE, from the ADDITIVE word of the quad that follows.
    EXPECT_EQ(between, (std::vector<std::string>{"z 1", "z 0", "src 5", "texture", "src 2"}));
}

// Comparing texture and blend is not enough to extend a run: the kind of the last entry counts
// too. Otherwise these quads would be added to the custom draw's run and never be drawn as quads.
TEST_F(BatchTest, AQuadNeverExtendsACustomDrawsRun) {
    // The custom draw's run has no texture and blend 0, as an untextured NORMAL quad.
    FakeCustomDraw mesh;
    gfx_->AddCustomDraw(&mesh);
    GfxQuad q = QuadAt(0, 0, 8, 8, -1, BLEND_NORMAL);
    gfx_->AddQuad(&q);
    gfx_->AddQuad(&q);
    EXPECT_EQ(DrawnRuns(Flush()), (std::vector<uint32_t>{2}));
    EXPECT_EQ(mesh.draws, 1);
    gfx_->AddCustomDraw(&mesh);
    gfx_->AddCustomDraw(&mesh);
    Flush();
    // The count carries over from the first flush: 1 draw there and 2 here.
    EXPECT_EQ(mesh.draws, 3) << "two custom draws in a row are two runs";
}

// A quad can be queued with a handle whose texture no longer exists. Its run is skipped at the
// flush, but the quad still occupies its block, so the positions of later quads do not shift.
TEST_F(BatchTest, AnUnknownTextureIdSkipsItsRunAndReleasingItIsLogged) {
    const int32_t gone = gfx_->CreateTexture(32, 32, 0);
    // A new texture has one reference, so this release brings the count to 0 and the handle stays
    // behind as a stale id.
    EXPECT_EQ(gfx_->ReleaseTexture(gone), 0);
    GfxQuad a = QuadAt(0, 0, 8, 8, white_), b = QuadAt(10, 0, 8, 8, gone), c = QuadAt(20, 0, 8, 8, grey_);
    gfx_->AddQuad(&a);
    gfx_->AddQuad(&b);
    gfx_->AddQuad(&c);
    const std::vector<CallEntry> draws = Only(Flush(), Call::DrawIndexedPrimitive);
    // White and grey are drawn from blocks 0 and 2; block 1 belongs to the skipped quad, hence min
    // index 4 * 2 = 8 for the second draw.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].b, 0u);
    EXPECT_EQ(draws[1].b, 8u) << "the third quad still draws from its own block";

    EXPECT_EQ(LogText().find("Invalid texture operation"), std::string::npos);
    EXPECT_EQ(gfx_->ReleaseTexture(gone), 0);
    EXPECT_EQ(gfx_->ReleaseTexture(-1), 0);
    // The two releases leave a single line between them, though both answer 0.
    EXPECT_EQ(LogText(), "Invalid texture operation\n");
    EXPECT_EQ(gfx_->GetTextureSize(gone).x, -1.0f);
    EXPECT_EQ(gfx_->AddTextureRef(-1), 0);
}

// Textures and render targets share one space of handles. A handle starts with a count of 1, so
// adding a reference answers 2 and releasing it answers 1.
TEST_F(BatchTest, HandlesCountReferencesAndRenderTargetsAnswerTheirTexture) {
    EXPECT_EQ(gfx_->AddTextureRef(white_), 2);
    EXPECT_EQ(gfx_->ReleaseTexture(white_), 1);
    const math::vector2 size = gfx_->GetTextureSize(white_);
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 32.0f);

    const int32_t target = gfx_->CreateRenderTarget(100, 60, true);
    ASSERT_NE(target, -1);
    EXPECT_NE(target, white_);
    EXPECT_EQ(gfx_->GetTextureSize(target).x, 100.0f);
    int32_t pitch = 0;
    EXPECT_EQ(gfx_->LockTexture(target, &pitch), nullptr) << "render targets are not locked";
    RenderTargetDescriptor* rt = gfx_->GetRenderTarget(target);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->GetWidth(), 100);
    // A plain texture's handle has no render target descriptor. Releasing a target's last
    // reference takes its descriptor away as well, as the null after the release shows.
    EXPECT_EQ(gfx_->GetRenderTarget(white_), nullptr);
    EXPECT_EQ(gfx_->ReleaseTexture(target), 0);
    EXPECT_EQ(gfx_->GetRenderTarget(target), nullptr);
    // Ids keep rising, so a handle kept past its release cannot come to name a newer texture.
    EXPECT_EQ(gfx_->CreateTexture(32, 32, 0) > target, true) << "ids are never reused";
}

// Both ways of adding a quad answer null when the queue is full, so a caller must check the result
// before writing to the corners. The whole queue shares one texture and blend and goes out as a
// single draw of 8191 * 2 = 16382 triangles.
TEST_F(BatchTest, A8191QuadFlushDrawsThemAllAndThe8192ndIsRefused) {
    GfxQuad q = QuadAt(0, 0, 1, 1, white_);
    for (int i = 0; i < Gfx_DX8::kMaxEntries; ++i) ASSERT_NE(gfx_->AddQuad(&q), nullptr) << i;
    EXPECT_EQ(gfx_->AddQuad(&q), nullptr);
    EXPECT_EQ(gfx_->AddQuadFaded(&q), nullptr);
    EXPECT_EQ(DrawnRuns(Flush()), (std::vector<uint32_t>{8191}));
    EXPECT_NE(gfx_->AddQuad(&q), nullptr) << "the next flush starts empty";
    Flush();
}

// Quads and custom draws take entries from one queue: 8190 quads and one custom draw fill its 8191
// places.
TEST_F(BatchTest, CustomDrawsCountTowardTheSameLimit) {
    std::vector<std::string> record;
    FakeCustomDraw mesh;
    GfxQuad q = QuadAt(0, 0, 1, 1, white_);
    for (int i = 0; i < Gfx_DX8::kMaxEntries - 1; ++i) ASSERT_NE(gfx_->AddQuad(&q), nullptr);
    gfx_->AddCustomDraw(&mesh);  // the 8191st entry
    EXPECT_EQ(gfx_->AddQuad(&q), nullptr);
    gfx_->AddCustomDraw(&mesh);  // refused: queues nothing
    const std::vector<CallEntry> calls = Flush();
    // The second AddCustomDraw gives the caller no sign here that it was refused; a count of 1
    // instead of 2 shows it.
    EXPECT_EQ(mesh.draws, 1);
    EXPECT_EQ(DrawnRuns(calls), (std::vector<uint32_t>{8190}));
}

// Lines have a limit of their own, and one past it is dropped without stopping the others. The
// loop adds 2048, one too many.
TEST_F(BatchTest, A2047LineFlushDrawsThemAllAndThe2048thIsDropped) {
    for (int i = 0; i < 2048; ++i)
        gfx_->AddLine(math::vector2(0.0f, float(i % 600)), math::vector2(100.0f, float(i % 600)), 0xFFFF0000u);
    const std::vector<CallEntry> calls = Flush();
    const std::vector<CallEntry> lines = Only(calls, Call::DrawPrimitive);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].a, uint32_t(d3d::D3DPT_LINELIST));
    // For a plain draw, c is the number of primitives, here lines.
    EXPECT_EQ(lines[0].c, 2047u);
    // Lines come after the quads, without texture, as NORMAL.
    gfx_->DrawCross(math::vector2(50.0f, 50.0f), 0xFF00FF00u, 9);
    // A cross is two lines. The count also shows that the flush emptied the line queue.
    EXPECT_EQ(Only(Flush(), Call::DrawPrimitive)[0].c, 2u);
}

// A flush that cannot begin a scene draws nothing and leaves its entries queued, so the next
// successful flush draws them.
TEST_F(BatchTest, ABeginSceneFailureIsLoggedAndKeepsTheQueue) {
    GfxQuad q = QuadAt(0, 0, 8, 8, white_);
    gfx_->AddQuad(&q);
    gfx_->GetDevice()->BeginScene();  // a scene already open: the flush cannot begin one
    EXPECT_TRUE(DrawnRuns(Flush()).empty());
    EXPECT_EQ(LogText(), "Can' t begin\n");
    // Without closing the scene opened above, the second flush would fail in the same way.
    gfx_->GetDevice()->EndScene();
    EXPECT_EQ(DrawnRuns(Flush()), (std::vector<uint32_t>{1}));
}

// ---- blend words ----

struct BlendCase {
    const char* name;
    uint32_t word;
    uint32_t src, dst;  // 0: unchanged from the word before (ALPHAREF 50: ONE, ZERO)
    bool alphaTest;
    // Compared when alphaTest is set; other rows leave it at 0.
    uint32_t reference;
};

// Every case starts from the same ALPHAREF 50 state. A word that leaves the factors alone then
// shows ONE and ZERO, and a word without alpha testing has to switch it off itself.
TEST_F(BatchTest, BlendWordsSetTheFactorsAndTheAlphaTest) {
    using namespace platform::d3d;
    // MakeCommonBlend takes the device's own factor numbers: 5 and 6 are SRCALPHA and INVSRCALPHA.
    // 0x19 is 9 with bit 4 set, which makes it additive; 0x109 has that bit clear and gets the
    // NORMAL factors, while a bare 9 copies.
    const BlendCase cases[] = {
        {"NORMAL", 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
        {"ADDITIVE", 1, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
        {"WHITECOLOR", 2, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, false, 0},
        {"COLOR", 3, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, false, 0},
        {"BLACKCOLOR", 4, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, false, 0},
        {"ALPHAREF 0", 5, D3DBLEND_ONE, D3DBLEND_ZERO, true, 0},
        {"ALPHAREF 126", MakeAlphaRefBlend(126), D3DBLEND_ONE, D3DBLEND_ZERO, true, 126},
        {"LINE", 6, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
        {"7", 7, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0},
        {"8 alone adds", 8, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
        {"9 copies", 9, D3DBLEND_ONE, D3DBLEND_ZERO, false, 0},
        {"COMMON 5 6 is NORMAL", MakeCommonBlend(5, 6), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
        {"COMMON 7 8", MakeCommonBlend(7, 8), D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, false, 0},
        {"program, additive bit", 0x19, D3DBLEND_ONE, D3DBLEND_ONE, false, 0},
        {"program without it", 0x09 | (1u << 8), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0},
        {"other words leave the factors", 0x15, 0, 0, false, 0},
        {"and switch the alpha test off", 0x0A, 0, 0, false, 0},
    };
    d3d::Device* dev = gfx_->GetDevice();
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfx_->SetBlendMode(MakeAlphaRefBlend(50));
        gfx_->SetBlendMode(c.word);
        uint32_t src = 0, dst = 0, test = 0, ref = 0, func = 0;
        dev->GetRenderState(D3DRS_SRCBLEND, &src);
        dev->GetRenderState(D3DRS_DESTBLEND, &dst);
        dev->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
        dev->GetRenderState(D3DRS_ALPHAREF, &ref);
        dev->GetRenderState(D3DRS_ALPHAFUNC, &func);
        // 0 can mark an unchanged factor because the device's blend factors are numbered from 1.
        EXPECT_EQ(src, c.src ? c.src : uint32_t(D3DBLEND_ONE));
        EXPECT_EQ(dst, c.dst ? c.dst : uint32_t(D3DBLEND_ZERO));
        EXPECT_EQ(test != 0, c.alphaTest);
        if (c.alphaTest) {
            EXPECT_EQ(ref, c.reference);
            // With reference 126, alpha 126 passes and 127 does not.
            EXPECT_EQ(func, uint32_t(D3DCMP_LESSEQUAL)) << "passes alpha <= reference";
        }
    }
}

// A program word names a stage and its operation and arguments, stored one higher than the
// device's numbers.
TEST_F(BatchTest, ProgramsSetTheirStageAndNormalWordsRestoreOnlyStageZero) {
    d3d::Device* dev = gfx_->GetDevice();
    auto tss = [&](uint32_t stage, d3d::TextureStageState s) {
        uint32_t v = 0;
        dev->GetTextureStageState(stage, s, &v);
        return v;
    };
    // Stage 0: colour = SELECTARG1 (3 - 1 = 2) of TFACTOR (4 - 1 = 3); alpha untouched.
    const uint32_t stage0 = (3u << 28) | (4u << 24) | 9u;
    gfx_->SetBlendMode(stage0);
    EXPECT_EQ(tss(0, d3d::D3DTSS_COLOROP), uint32_t(d3d::D3DTOP_SELECTARG1));
    EXPECT_EQ(tss(0, d3d::D3DTSS_COLORARG1), uint32_t(d3d::D3DTA_TFACTOR));
    EXPECT_EQ(tss(0, d3d::D3DTSS_ALPHAOP), uint32_t(d3d::D3DTOP_MODULATE));
    // Stage 1 (bits 5-7 = 1): MODULATE of CURRENT and TEXTURE.
    const uint32_t stage1 = (5u << 28) | (2u << 24) | (3u << 20) | (1u << 5) | 9u;
    gfx_->SetBlendMode(stage1);
    EXPECT_EQ(tss(1, d3d::D3DTSS_COLOROP), uint32_t(d3d::D3DTOP_MODULATE));
    EXPECT_EQ(tss(1, d3d::D3DTSS_COLORARG1), uint32_t(d3d::D3DTA_CURRENT));
    gfx_->SetBlendMode(BLEND_ADDITIVE);
    // Stage 0 is back at texture times diffuse.
    EXPECT_EQ(tss(0, d3d::D3DTSS_COLOROP), uint32_t(d3d::D3DTOP_MODULATE));
    EXPECT_EQ(tss(0, d3d::D3DTSS_COLORARG1), uint32_t(d3d::D3DTA_TEXTURE));
    EXPECT_EQ(tss(0, d3d::D3DTSS_COLORARG2), uint32_t(d3d::D3DTA_DIFFUSE));
    EXPECT_EQ(tss(1, d3d::D3DTSS_COLOROP), uint32_t(d3d::D3DTOP_MODULATE)) << "stage 1 keeps the program";
}

TEST_F(BatchTest, TheFirstNormalWordAfterAResetWritesNoStageState) {
    // The cached state starts as the reset leaves the device.
    CallLog log;
    // A log of its own, as SetBlendMode acts on the device at once, without a flush.
    gfx_->GetDevice()->SetCallLog(&log);
    gfx_->SetBlendMode(BLEND_ADDITIVE);
    gfx_->GetDevice()->SetCallLog(nullptr);
    EXPECT_EQ(log.Count(Call::SetTextureStageState), 0u);
    for (const CallEntry& c : log.entries)
        EXPECT_NE(c.a, uint32_t(d3d::D3DRS_ALPHATESTENABLE)) << "alpha testing is already off";
}

// ---- faded quads ----

TEST_F(BatchTest, FadedQuadsTakeTheFirstCornersColourTimesTheBrightness) {
    GfxQuad q = QuadAt(0, 0, 8, 8);
    q.v[0].colour = 0x80FF7F01u;
    q.v[1].colour = 0xFF00FF00u;
    gfx_->DimNow();  // 119
    GfxVertex* v = gfx_->AddQuadFaded(&q);
    ASSERT_NE(v, nullptr);
    // Alpha 0x80 is kept as it is. Red is 255 * 119 >> 8 = 118, green 127 * 119 >> 8 = 59 and blue
    // 119 >> 8 = 0, which gives 0x80763B00.
    const uint32_t dim = 0x80000000u | ((255u * 119) >> 8) << 16 | ((127u * 119) >> 8) << 8 | ((1u * 119) >> 8);
    // Corner 1 was given another colour, yet all four queued vertices carry the first one's.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].colour, dim) << k;
    gfx_->UndimNow();
    q.v[0].colour = 0xFFFFFFFFu;
    v = gfx_->AddQuadFaded(&q);
    // 255 * 255 = 65025, and shifted right by 8 that is 254.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].colour, 0xFFFEFEFEu) << "255 becomes 254 at full brightness";
    Flush();
}

}  // namespace
}  // namespace gfxtest
