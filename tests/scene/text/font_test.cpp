// Fonts: definition files (sequential and explicit codes, XML and binary),
// the renderer's registry (names, indexes, duplicates, loading threads), the
// measuring helpers, and the file-map record with damaged copies.
#include <atomic>
#include <cstring>
#include <thread>

#include "core/FileMap.h"
#include "tests/scene/text/TextFixture.h"

namespace texttest {
namespace {

// The font's glyphs as one comparable text.
std::string GlyphText(const gfxFont& f) {
    std::string out;
    for (const auto& [code, g] : f.GetGlyphs()) {
        char line[160];
        std::snprintf(line, sizeof line, "%04X %g %g %g %g %d %d %d %d\n", code, static_cast<double>(g.u0),
                      static_cast<double>(g.v0), static_cast<double>(g.u1), static_cast<double>(g.v1), g.w, g.h,
                      g.a, g.c);
        out += line;
    }
    return out;
}

// Lists fonts for the file-map writer and reads them back (the renderer's
// 'GFX_' mapper will hold them as its group 1).
class FontMapper : public IFileMapper {
public:
    static constexpr uint32_t kTypeId = 0x464E545Fu;  // 'FNT_'
    uint32_t GetTypeId() override { return kTypeId; }
    uint32_t GetGroupCount() override { return 1; }
    uint32_t GetObjectCount(uint32_t) override { return static_cast<uint32_t>(fonts.size()); }
    void GetObjectName(const char*& name, uint32_t, uint32_t index) override { name = fonts[index].first.c_str(); }
    IFileMapperObject* GetObject(uint32_t, uint32_t index) override { return fonts[index].second; }
    void RegisterObject(uint32_t, const char* name, uint32_t offset) override {
        registered.emplace_back(name ? name : "", offset);
    }
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override {
        loader->PushPosition();
        loader->SetPosition(offset);
        auto font = std::make_unique<gfxFont>();
        const bool ok = font->Load(loader);
        loader->PopPosition();
        return ok ? font.release() : nullptr;
    }
    std::vector<std::pair<std::string, gfxFont*>> fonts;
    std::vector<std::pair<std::string, uint32_t>> registered;
};

FontMapper* g_mapper = nullptr;
IFileMapper* MapperAccess() { return g_mapper; }

void SetWord(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, sizeof v); }
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// The text fixture with a font mapper registered for the record cases.
class FontRecordTest : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        g_mapper = &mapper_;
    }
    void TearDown() override {
        g_mapper = nullptr;
        TextFixture::TearDown();
    }
    std::string Write() {
        FileMapperSaver saver;
        EXPECT_TRUE(saver.AssignStringOffsets());
        EXPECT_TRUE(saver.WriteFile(dir_ / "fonts.data"));
        return testutil::ReadFile(dir_ / "fonts.data");
    }
    // The first font of bytes read through a fresh mapper, or null.
    std::unique_ptr<gfxFont> ReadBack(const std::string& bytes) {
        dir_.Write("read.data", bytes);
        FontMapper loaded;
        g_mapper = &loaded;
        FileMapperLoad reader;
        reader.RegisterMapper(FontMapper::kTypeId, &MapperAccess);
        const bool ok = reader.LoadFile(dir_ / "read.data");
        g_mapper = &mapper_;
        EXPECT_TRUE(ok);
        if (!ok || loaded.registered.empty()) return nullptr;
        offset_ = loaded.registered[0].second;
        return std::unique_ptr<gfxFont>(static_cast<gfxFont*>(loaded.LoadObject(&reader, offset_)));
    }

    testutil::TempDir dir_;
    FontMapper mapper_;
    uint32_t offset_ = 0;
};

class FontTest : public FontRecordTest {};

TEST_F(FontTest, SequentialCodesFollowTheLettersFromFirst) {
    ASSERT_EQ(gfx_->AddFont("box", "box.xml"), 0);
    const gfxFont* box = gfx_->GetFont(0);
    ASSERT_NE(box, nullptr);
    // "first" 20 with 95 letters: 0x20 to 0x7E in order.
    ASSERT_EQ(box->GetGlyphs().size(), 95u);
    EXPECT_EQ(box->GetGlyphs().begin()->first, 0x20);
    EXPECT_EQ(box->GetGlyphs().rbegin()->first, 0x7E);
    EXPECT_EQ(box->GetLineHeight(), 16);
    EXPECT_NE(box->GetTexture(), -1);
    EXPECT_EQ(box->GetTextureName(), "box.png");

    // A letter of width 0 takes no code; the tallest letter (22) and dy 4 give
    // a line height of 26 and a half spacing of 2.
    ASSERT_EQ(gfx_->AddFont("seq", "seq.xml"), 1);
    const gfxFont* seq = gfx_->GetFont(1);
    const math::vector2 size = gfx_->GetTextureSize(seq->GetTexture());
    ASSERT_GT(size.x, 0.0f);
    const FontGlyph* a = seq->GetGlyph('A');
    const FontGlyph* b = seq->GetGlyph('B');
    const FontGlyph* c = seq->GetGlyph('C');
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(seq->GetGlyph('D'), nullptr);
    EXPECT_EQ(b->w, 8);
    EXPECT_EQ(b->h, 22);
    EXPECT_EQ(c->w, 6);
    EXPECT_FLOAT_EQ(b->u0, 12.0f / size.x);
    EXPECT_FLOAT_EQ(b->u1, 20.0f / size.x);
    EXPECT_FLOAT_EQ(b->v1, 23.0f / size.y);
    EXPECT_EQ(seq->GetLineHeight(), 26);
    EXPECT_EQ(seq->GetHalfSpacing(), 2);
}

TEST_F(FontTest, ExplicitCodesAreDecimalIdsAndALaterLetterReplaces) {
    ASSERT_EQ(gfx_->AddFont("explicit", "explicit.xml"), 0);
    const gfxFont* f = gfx_->GetFont(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetGlyphs().size(), 3u) << GlyphText(*f);
    ASSERT_NE(f->GetGlyph(233), nullptr);
    ASSERT_NE(f->GetGlyph(1046), nullptr);
    EXPECT_EQ(f->GetGlyph(1046)->w, 12);
    EXPECT_EQ(f->GetGlyph(66), nullptr) << "height 0: ignored";
    ASSERT_NE(f->GetGlyph(65), nullptr);
    EXPECT_EQ(f->GetGlyph(65)->w, 5) << "the second letter of id 65 wins";
    EXPECT_EQ(f->GetGlyph(65)->a, 2);
    // The height counts every letter read, the replaced one too.
    EXPECT_EQ(f->GetLetterHeight(), 14);
}

TEST_F(FontTest, TheBinaryDefinitionReadsAsTheXml) {
    ASSERT_EQ(gfx_->AddFont("xml", "box.xml"), 0);
    ASSERT_EQ(gfx_->AddFont("bin", "box.xmlb"), 1);
    EXPECT_EQ(GlyphText(*gfx_->GetFont(1)), GlyphText(*gfx_->GetFont(0)));
    EXPECT_EQ(gfx_->GetFont(1)->GetLineHeight(), 16);
    EXPECT_EQ(gfx_->GetFont(1)->GetTexture(), gfx_->GetFont(0)->GetTexture()) << "one texture, found by name";
}

TEST_F(FontTest, NamesAndIndexesFindFonts) {
    // Before any registration.
    EXPECT_EQ(gfx_->FindFont(nullptr), -1);
    EXPECT_EQ(gfx_->GetFont(-1), nullptr);
    EXPECT_EQ(gfx_->GetFont(0), nullptr);

    ASSERT_TRUE(LoadFonts());
    ASSERT_EQ(gfx_->GetFontCount(), 2);
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"box", 0}, {"sans14", 1}, {nullptr, 0}, {"BOX", -1}, {"Sans14", -1}, {"box ", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(gfx_->FindFont(c.name), c.index) << (c.name ? c.name : "(null)");
    EXPECT_EQ(gfx_->GetFont(-1), gfx_->GetFont(0));
    EXPECT_NE(gfx_->GetFont(1), gfx_->GetFont(0));
    EXPECT_EQ(gfx_->GetFont(2), nullptr);
    EXPECT_EQ(gfx_->GetFont(-2), nullptr);
    EXPECT_STREQ(gfx_->GetFontName(1), "sans14");
    EXPECT_EQ(gfx_->GetFontName(2), nullptr);
}

TEST_F(FontTest, ASecondRegistrationKeepsTheFirstFontAndAMissingFileLeavesAnEmptyOne) {
    ASSERT_TRUE(WalkDocument("dupes.xml"));
    ASSERT_EQ(gfx_->GetFontCount(), 2);
    EXPECT_EQ(gfx_->FindFont("box"), 0);
    EXPECT_EQ(gfx_->GetFont(0)->GetGlyphs().size(), 95u) << "box.xml, not seq.xml";
    EXPECT_NE(LogText().find("Font:box exist. File is:seq.xml"), std::string::npos) << LogText();
    EXPECT_EQ(gfx_->AddFont("box", "other.xml"), 0);
    EXPECT_NE(LogText().find("Font:box exist. File is:other.xml"), std::string::npos);

    const int32_t empty = gfx_->FindFont("nofile");
    ASSERT_EQ(empty, 1);
    EXPECT_TRUE(gfx_->GetFont(empty)->GetGlyphs().empty());
    EXPECT_EQ(gfx_->GetFont(empty)->GetTexture(), -1);
    EXPECT_EQ(gfx_->GetFont(empty)->GetLineHeight(), 0);
    // Its text is drawn as boxes: 6 x 10, 2 after the pen, 10 apart, untextured.
    SpriteText* t = MakeModel()->GetTextSprite();
    t->SetFont("nofile");
    t->SetTextW(u"AB");
    ASSERT_EQ(t->GetCharCount(), 2u);
    EXPECT_EQ(RectOf(t, 0), "2,0-8,10");
    EXPECT_EQ(RectOf(t, 1), "12,0-18,10");
    EXPECT_EQ(t->GetCharQuads()[1].texture, -1);
}

TEST_F(FontTest, AdvancesAndLineWidthsInPixels) {
    ASSERT_TRUE(LoadFonts());
    const gfxFont* box = gfx_->GetFont(0);
    EXPECT_EQ(box->GetAdvance('A', 1.0f), 12);
    EXPECT_EQ(box->GetAdvance('A', 1.5f), 18);
    EXPECT_EQ(box->GetAdvance('A', 0.99f), 11) << "truncated";
    EXPECT_EQ(box->GetAdvance('\x01', 1.0f), 0) << "no glyph";
    int32_t count = -1;
    EXPECT_EQ(box->MeasureLine("AB C\nDEF", &count), 48);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(box->MeasureLine("", &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(box->MeasureLine(nullptr, nullptr), 0);

    // Bytes are sign-extended: 0xE9 looks up 0xFFE9, not 0xE9.
    gfxFont f;
    FontGlyph g;
    g.w = 3;
    f.AddGlyph(0xFFE9, g);
    g.w = 5;
    f.AddGlyph(0xE9, g);
    ASSERT_NE(f.GetGlyphByte('\xE9'), nullptr);
    EXPECT_EQ(f.GetGlyphByte('\xE9')->w, 3);
    EXPECT_EQ(f.GetAdvance('\xE9', 1.0f), 3);
}

// Glyph sizes are any int a font file holds: a + w + c of a letter, a line
// of letters and spacing + height go past the int range without wrapping;
// the pen moves on.
// ("first" is hexadecimal: 41 is A.)
TEST_F(FontTest, GlyphSizesPastTheIntRangeDoNotWrap) {
    const std::string file = log_.Write("huge.xml",
                                        "<Font texture=\"box.png\" first=\"41\" last=\"42\" dy=\"2000000000\">"
                                        "<Letter w=\"1000000000\" h=\"1000000000\" a=\"1000000000\" c=\"1000000000\"/>"
                                        "<Letter w=\"700000000\" h=\"12\" a=\"700000000\" c=\"700000000\"/>"
                                        "</Font>");
    const int32_t index = gfx_->AddFont("huge", file.c_str());
    ASSERT_GE(index, 0);
    const gfxFont* huge = gfx_->GetFont(index);
    ASSERT_NE(huge->GetGlyphByte('A'), nullptr);
    EXPECT_EQ(huge->GetGlyphByte('A')->Advance(), 3e9f);
    EXPECT_EQ(huge->GetAdvance('A', 1.0f), 0) << "past the int range: 0";
    EXPECT_EQ(huge->GetAdvance('B', 1.0f), 2100000000);
    EXPECT_EQ(huge->MeasureLine("BB", nullptr), INT32_MAX) << "held to the int range";
    EXPECT_EQ(huge->GetLineHeight(), INT32_MAX) << "spacing 2e9 + the tallest letter 1e9";

    SpriteText* t = MakeModel(math::rect(0.0f, 0.0f, 100.0f, 20.0f))->GetTextSprite();
    t->SetFont("huge");
    t->SetAlign(TEXT_LEFT | TEXT_TOP);
    t->SetTextW(u"AA\nA");
    ASSERT_EQ(t->GetCharCount(), 3u);
    // The second letter starts a whole advance (3e9) after the first.
    EXPECT_GT(t->GetCharRects()[1].min.x - t->GetCharRects()[0].min.x, 2.9e9f);
}

// Fonts registered from loading threads while the main thread reads the registry.
TEST_F(FontTest, LoadingThreadsRegisterEachNameOnce) {
    std::atomic<bool> done{false};
    auto load = [this] {
        gfx_->AddFont("seq", "seq.xml");
        gfx_->AddFont("explicit", "explicit.xml");
        gfx_->AddFont("box", "box.xml");
    };
    std::thread a(load), b(load);
    std::thread reader([this, &done] {
        while (!done) {
            for (int32_t i = -1; i < gfx_->GetFontCount(); ++i)
                if (gfxFont* f = gfx_->GetFont(i)) (void)f->GetLineHeight();
            (void)gfx_->FindFont("box");
        }
    });
    a.join();
    b.join();
    done = true;
    reader.join();
    ASSERT_EQ(gfx_->GetFontCount(), 3);
    for (const char* name : {"seq", "explicit", "box"}) EXPECT_NE(gfx_->FindFont(name), -1) << name;
    EXPECT_EQ(gfx_->GetFont(gfx_->FindFont("seq"))->GetLineHeight(), 26);
    EXPECT_EQ(gfx_->GetFont(gfx_->FindFont("box"))->GetGlyphs().size(), 95u);
}

TEST_F(FontTest, AFontComesBackAsSavedWithItsTextureLoadedByName) {
    ASSERT_EQ(gfx_->AddFont("seq", "seq.xml"), 0);
    gfxFont* seq = gfx_->GetFont(0);
    mapper_.fonts = {{"seq", seq}};
    const std::string bytes = Write();
    std::unique_ptr<gfxFont> back = ReadBack(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GlyphText(*back), GlyphText(*seq));
    EXPECT_EQ(back->GetLineSpacing(), 4);
    EXPECT_EQ(back->GetLetterHeight(), 22);
    EXPECT_EQ(back->GetTextureName(), "box.png");
    EXPECT_EQ(back->GetTexture(), seq->GetTexture()) << "the same texture, one more reference";
    // Texture name, count 3, then 36 bytes per glyph in code order, spacing and height.
    EXPECT_EQ(Word(bytes, offset_ + 4), 3u);
    EXPECT_EQ(Word(bytes, offset_ + 8), uint32_t{'A'});
    EXPECT_EQ(Word(bytes, offset_ + 8 + 36), uint32_t{'B'});
    EXPECT_EQ(Word(bytes, offset_ + 8 + 3 * 36), 4u);
    EXPECT_EQ(Word(bytes, offset_ + 12 + 3 * 36), 22u);
}

// The records end where the string table begins: moving its start forward
// cuts the record at every length; a glyph count the bytes cannot hold is
// refused before anything is made.
TEST_F(FontTest, ACutOrOvercountedRecordDoesNotLoad) {
    ASSERT_EQ(gfx_->AddFont("seq", "seq.xml"), 0);
    mapper_.fonts = {{"seq", gfx_->GetFont(0)}};
    const std::string bytes = Write();
    ASSERT_NE(ReadBack(bytes), nullptr);
    const uint32_t start = offset_;
    const uint32_t end = Word(bytes, 4);
    ASSERT_EQ(end - start, 4u + 4u + 3u * 36u + 8u);
    for (uint32_t length = 0; length < end - start; ++length) {
        std::string cut = bytes;
        SetWord(cut, 4, start + length);
        SetWord(cut, 8, static_cast<uint32_t>(cut.size()) - (start + length));
        EXPECT_EQ(ReadBack(cut), nullptr) << "cut at " << length;
    }
    for (uint32_t count : {4u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::string damaged = bytes;
        SetWord(damaged, start + 4, count);
        EXPECT_EQ(ReadBack(damaged), nullptr) << count;
    }
}

}  // namespace
}  // namespace texttest
