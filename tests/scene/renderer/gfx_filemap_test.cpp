// The renderer as the file map's 'GFX_' mapper: what it lists, the same
// bytes after a write, a read into a fresh renderer and a second write, lazy
// model records shared by references, and damaged or partial sections.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Singleton.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ModelRegistry.h"
#include "platform/sys/Fs.h"
#include "gfx/Font.h"
#include "scene/ModelLoad.h"
#include "tests/common/RendererFixture.h"
#include "tests/common/TempDir.h"

namespace {

// Counts the model records it reads.
int g_recordReads = 0;
// Installed through SetGfxFactory, so the fixture's renderers count record reads while every call
// still goes on to the base class and behaves as usual.
class CountingGfx : public Gfx_DX8 {
public:
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override {
        // A null reference has no record behind it, so it is left out of the count. The count goes
        // up before the base call, so a read that fails is counted too.
        if (offset != kFileMapNull) ++g_recordReads;
        return Gfx_DX8::LoadObject(loader, offset);
    }
};

// A reader that only counts what is asked of it.
class CountingLoader : public IFileMapperLoader {
public:
    // Each override raises the one counter, so calls staying at 0 proves that none of them was
    // used.
    void SetPosition(uint32_t) override { ++calls; }
    // The comma operator raises the counter first and then yields the zero to return; the other
    // answers below work the same way.
    uint32_t GetPosition() override { return ++calls, 0; }
    void PushPosition() override { ++calls; }
    void PopPosition() override { ++calls; }
    void ReadBytes(void*, uint32_t) override { ++calls; }
    math::vector2 ReadVector2() override { return ++calls, math::vector2(); }
    float ReadFloat() override { return ++calls, 0.0f; }
    int32_t ReadInt() override { return ++calls, 0; }
    uint32_t ReadUInt() override { return ++calls, 0u; }
    bool ReadBool() override { return ++calls, false; }
    const char* GetString(uint32_t) override { return ++calls, nullptr; }
    uint32_t GetBytesLeft() override { return ++calls, 0u; }
    bool HasError() override { return ++calls, false; }
    int calls = 0;
};

// Copies four bytes instead of casting, because an offset in the string need not be aligned. There
// is no range check: at + 4 must not go past the end.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
// Overwrites four bytes in place and never grows the string, so the offset must already lie inside
// it.
void SetWord(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, sizeof v); }

// One directory entry of a file map.
struct DirEntry {
    // The type is read from the file, while group and index are counted during the walk.
    uint32_t type, group, index;
    // The object reference follows the name reference, at offset at + 4.
    size_t at;  // where its name reference is
    uint32_t nameRef, objectRef;
};
// Walks the directory from the mapper count at offset 12: per mapper a type and a group count, per
// group an object count and then 8 bytes per object. With one mapper and one group of two objects,
// the type is at 16, the group count at 20, the object count at 24 and the entries at 28 and 36.
// The counts are taken as they are, so call it on intact bytes, before damaging them.
std::vector<DirEntry> Directory(const std::string& bytes) {
    std::vector<DirEntry> out;
    size_t at = 12;
    const uint32_t mappers = Word(bytes, at);
    at += 4;
    for (uint32_t m = 0; m < mappers; ++m) {
        const uint32_t type = Word(bytes, at);
        const uint32_t groups = Word(bytes, at + 4);
        at += 8;
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t objects = Word(bytes, at);
            at += 4;
            for (uint32_t i = 0; i < objects; ++i, at += 8)
                out.push_back({type, g, i, at, Word(bytes, at), Word(bytes, at + 4)});
        }
    }
    return out;
}

// Three ids for two records, since beta only refers to alpha. The tests check gamma's dx of 3 and
// the sort of 2, which stands on its Rect and not on its Sprite.
const char* kModels = R"(<Models>
  <Model id="alpha"><Sprite texture="box.png" w="10" h="12" txt_block="1"/></Model>
  <Model id="gamma"><Sprite texture="box.png" tx="10" w="5" h="6" dx="3" txt_block="6"/>
    <Rect xmin="0" ymin="0" xmax="5" ymax="6" sort="2"/></Model>
  <Reference id="beta" ref="alpha"/>
</Models>)";

class GfxFileMapTest : public gfxtest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startDir_ = std::filesystem::current_path().string();
        // The fonts and textures are given by relative names, which are looked up from this
        // directory.
        ASSERT_TRUE(platform::SetWorkingDir(std::string(QH_BINARY_DIR) + "/fixtures/text"));
        // The counter is a global and would otherwise carry over from the test before.
        g_recordReads = 0;
        // Set before the first MakeRenderer and left in place until TearDown, so the renderer made
        // by FreshRenderer counts as well.
        SetGfxFactory([]() -> Gfx* { return new CountingGfx(); });
        gfx_ = MakeRenderer();
    }
    void TearDown() override {
        RendererTest::TearDown();
        SetGfxFactory(nullptr);
        platform::SetWorkingDir(startDir_);
    }

    // Models, two fonts and a texture-block entry of a name no model uses.
    void FillRenderer() {
        // A failed ASSERT leaves only this helper; the calling test goes on with a renderer that
        // is not filled.
        ASSERT_TRUE(LoadModelsFile(dir_.Write("models.xml", kModels).c_str()));
        gfx_->AddFont("box", "box.xml");
        gfx_->AddFont("other", "box.xmlb");
        gfx_->AddTextureToBlocks("loose.png", 0x200);
    }

    // String offsets are assigned before the file is written. The checks are EXPECTs because a
    // function that returns a value cannot use ASSERT, so the path comes back even after a
    // failure.
    std::string WriteMap(const std::string& name) {
        const std::string path = dir_ / name;
        FileMapperSaver saver;
        EXPECT_TRUE(saver.AssignStringOffsets());
        EXPECT_TRUE(saver.WriteFile(path));
        return path;
    }

    // The renderer of this test replaced by a fresh one.
    void FreshRenderer() {
        // Pointers taken from the old renderer must not be used after this; copy what a later
        // comparison needs.
        singletons_.Reset();
        gfx_ = MakeRenderer();
    }

    // Looked up at each use, so that no pointer is held across a reset of the singletons.
    static FileMapperLoad* Reader() { return Singleton<FileMapperLoad>::Instance(); }

    // Gives the reference count of a registry entry, or -1 for a missing name, which keeps "no
    // entry" apart from an entry with a count of 0.
    int32_t EntryCount(const char* name) const {
        for (const auto& [key, entry] : gfx_->GetModelRegistry()->GetEntries())
            if (key == name) return entry.refCount;
        return -1;
    }

    testutil::TempDir dir_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
};

TEST_F(GfxFileMapTest, ListsModelsFontsAndOneTxtsObject) {
    FillRenderer();
    EXPECT_EQ(gfx_->GetTypeId(), 0x4746585Fu);
    EXPECT_EQ(gfx_->GetGroupCount(), 3u);
    // Models are counted by name and not by record: alpha, beta and gamma make three. Beta is at
    // index 1 although the XML defines it last.
    EXPECT_EQ(gfx_->GetObjectCount(0), 3u);
    EXPECT_EQ(gfx_->GetObjectCount(1), 2u);
    EXPECT_EQ(gfx_->GetObjectCount(2), 1u);

    const char* name = nullptr;
    gfx_->GetObjectName(name, 0, 1);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(gfx_->GetObject(0, 0), gfx_->GetObject(0, 1)) << "a reference lists the same record";
    // Index 3 is one past the last model: the name becomes a placeholder and the object is null.
    gfx_->GetObjectName(name, 0, 3);
    EXPECT_STREQ(name, "unknown");
    EXPECT_EQ(gfx_->GetObject(0, 3), nullptr);
    gfx_->GetObjectName(name, 1, 1);
    EXPECT_STREQ(name, "other");

    gfx_->GetObjectName(name, 2, 0);
    EXPECT_STREQ(name, "txts");
    IFileMapperObject* txts = gfx_->GetObject(2, 0);
    ASSERT_NE(txts, nullptr);
    gfx_->GetObjectName(name, 2, 0);  // the second pass sees the same object
    EXPECT_EQ(gfx_->GetObject(2, 0), txts);
    // After this the txts pointer must not be used any more.
    gfx_->ReleaseTemporaries();
    EXPECT_EQ(gfx_->GetTxtBlockMapper(), nullptr);

    CountingLoader loader;
    EXPECT_EQ(gfx_->LoadObject(&loader, kFileMapNull), nullptr);
    EXPECT_EQ(loader.calls, 0) << "a null reference never touches the reader";
}

TEST_F(GfxFileMapTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
    FillRenderer();
    const std::string first = WriteMap("first.data");
    // A copy, since auto drops a reference; it has to outlive the renderer it came from.
    const auto blocks = gfx_->GetTextureBlocks();

    FreshRenderer();
    ASSERT_TRUE(Reader()->LoadFile(first));
    EXPECT_EQ(g_recordReads, 0) << "records wait for their first use";
    EXPECT_EQ(gfx_->GetTextureBlocks(), blocks);
    ASSERT_EQ(gfx_->GetFontCount(), 2);
    EXPECT_STREQ(gfx_->GetFontName(0), "box");
    EXPECT_FALSE(gfx_->GetFont(1)->GetGlyphs().empty());
    EXPECT_NE(gfx_->GetFont(1)->GetTexture(), -1);

    MODEL_DESCRIPTOR* alpha = gfx_->AcquireModelDescriptor("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(gfx_->AcquireModelDescriptor("beta"), alpha) << "a reference shares the record";
    MODEL_DESCRIPTOR* gamma = gfx_->AcquireModelDescriptor("gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_STREQ(gamma->name, "gamma");
    ASSERT_EQ(gamma->sprites.size(), 1u);
    EXPECT_EQ(gamma->sprites[0].dx, 3);
    EXPECT_STREQ(gamma->sprites[0].texture, "box.png");
    EXPECT_EQ(gamma->sort, 2);

    // The second file is written from what was read back, so a value lost or reordered on the way
    // would show up as a difference. The separate name keeps the first file intact for the
    // comparison.
    EXPECT_EQ(testutil::ReadFile(WriteMap("second.data")), testutil::ReadFile(first));
}

TEST_F(GfxFileMapTest, AModelAcquiredTwiceIsReadOnce) {
    FillRenderer();
    const std::string path = WriteMap("map.data");
    FreshRenderer();
    ASSERT_TRUE(Reader()->LoadFile(path));
    MODEL_DESCRIPTOR* first = gfx_->AcquireModelDescriptor("gamma");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gfx_->AcquireModelDescriptor("gamma"), first);
    EXPECT_EQ(g_recordReads, 1);
    EXPECT_EQ(EntryCount("gamma"), 2);
    // The record points back to its registry entry, and both ways must show the same count of two.
    ASSERT_NE(first->registryEntry, nullptr);
    EXPECT_EQ(first->registryEntry->refCount, 2);
    EXPECT_EQ(gfx_->AcquireModelDescriptor("nobody"), nullptr);
    EXPECT_EQ(gfx_->AcquireModelDescriptor(nullptr), nullptr);
}

// A model's named points as (x, y) pairs.
std::vector<std::pair<float, float>> Points(Gfx* gfx, const char* model) {
    std::vector<std::pair<float, float>> out;
    // Copying into pairs gives values that can be compared with == and that stay valid after the
    // renderer is replaced.
    for (const math::vector2& p : gfx->GetModelPositions(model)) out.emplace_back(p.x, p.y);
    return out;
}

TEST_F(GfxFileMapTest, PositionsOfAModelNothingAcquiredYetAreReadFromTheFileMap) {
    const char* models = R"(<Models>
  <Model id="path"><Positions sort="7">
    <Vector id="start" x="0" y="0"/><Vector x="10" y="0"/><Vector id="corner" x="10" y="10.5"/><Vector x="-3" y="10"/>
  </Positions></Model>
  <Model id="bare"><Sprite texture="box.png" w="10" h="12"/></Model>
</Models>)";
    ASSERT_TRUE(LoadModelsFile(dir_.Write("path.xml", models).c_str()));
    const auto defined = Points(gfx_, "path");
    // Vectors without an id count too: four elements give four points, in the order of the XML.
    const std::vector<std::pair<float, float>> expected{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.5f}, {-3.0f, 10.0f}};
    ASSERT_EQ(defined, expected);
    const std::string path = WriteMap("map.data");

    FreshRenderer();
    ASSERT_TRUE(Reader()->LoadFile(path));
    // Checked before the first use, so the one read counted below can only come from asking for
    // the positions.
    ASSERT_EQ(g_recordReads, 0);
    EXPECT_EQ(Points(gfx_, "path"), defined) << "the first use of the model reads its record";
    EXPECT_EQ(g_recordReads, 1);
    EXPECT_EQ(EntryCount("path"), 1) << "the reference is kept";
    EXPECT_EQ(Points(gfx_, "path"), defined);
    EXPECT_EQ(g_recordReads, 1) << "read once";
    EXPECT_TRUE(Points(gfx_, "bare").empty()) << "a model without positions";
    EXPECT_TRUE(Points(gfx_, "nobody").empty());
    EXPECT_TRUE(gfx_->GetModelPositions(nullptr).empty());
}

TEST_F(GfxFileMapTest, TxtsCountPastTheEndStopsAtTheEntriesThere) {
    gfx_->AddTextureToBlocks("a.png", 1);
    gfx_->AddTextureToBlocks("b.png", 2);
    std::string bytes = testutil::ReadFile(WriteMap("map.data"));
    // Zero means "not found": the header fills the start of the file, so no object can be there.
    size_t count = 0;
    for (const DirEntry& e : Directory(bytes))
        if (e.type == kFileMapGfx && e.group == 2) count = e.objectRef;
    ASSERT_NE(count, 0u);
    // Makes sure the word about to be damaged really is the entry count, 2 for the two textures
    // added above.
    ASSERT_EQ(Word(bytes, count), 2u);
    // Claims 268,435,456 entries where the file holds two.
    SetWord(bytes, count, 0x10000000u);
    const std::string damaged = dir_.Write("damaged.data", bytes);

    FreshRenderer();
    gfx_->AddTextureToBlocks("a.png", 4);  // a name already present keeps its mask
    ASSERT_TRUE(Reader()->LoadFile(damaged));
    // The file holds a.png with 1 and b.png with 2. The renderer already has a.png with 4, which
    // stays, and only b.png is added.
    const std::vector<std::pair<std::string, uint32_t>> expected{{"a.png", 4}, {"b.png", 2}};
    EXPECT_EQ(gfx_->GetTextureBlocks(), expected);
}

TEST_F(GfxFileMapTest, SectionWithoutTxtsLeavesTheTableAlone) {
    // Header, one mapper 'GFX_' with two empty groups, an empty string table.
    std::string bytes(32, '\0');
    SetWord(bytes, 0, kFileMapMagic);
    SetWord(bytes, 4, 32);
    SetWord(bytes, 8, 0);
    SetWord(bytes, 12, 1);
    SetWord(bytes, 16, kFileMapGfx);
    // Two groups have the indexes 0 and 1, so group 2, where the txts object would be, is absent.
    // Their object counts at 24 and 28 are the zeros of the fill, which ends the data at 32.
    SetWord(bytes, 20, 2);
    gfx_->AddTextureToBlocks("kept.png", 1);
    ASSERT_TRUE(Reader()->LoadFile(dir_.Write("partial.data", bytes)));
    EXPECT_EQ(gfx_->GetTextureBlockCount(), 1);
    EXPECT_EQ(gfx_->GetTxtBlockMapper(), nullptr);
}

TEST_F(GfxFileMapTest, DamagedModelRecordGivesNullAndALogLine) {
    FillRenderer();
    std::string bytes = testutil::ReadFile(WriteMap("map.data"));
    for (const DirEntry& e : Directory(bytes))
        if (e.type == kFileMapGfx && e.group == 0) SetWord(bytes, e.objectRef, 0x7FFFFFFFu);  // sprite count
    const std::string damaged = dir_.Write("damaged.data", bytes);
    FreshRenderer();
    // Loading still succeeds, because model records are not read until they are acquired; the
    // damage shows only in the next call.
    ASSERT_TRUE(Reader()->LoadFile(damaged));
    EXPECT_EQ(gfx_->AcquireModelDescriptor("gamma"), nullptr);
    EXPECT_NE(LogText().find("Damaged model record at"), std::string::npos);
}

}  // namespace
