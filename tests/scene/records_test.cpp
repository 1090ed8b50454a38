// Model records through the file map's writer and reader: every field back as
// written, the documented layouts, and damaged files (cut short, or with
// counts the file cannot hold) answered with null.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/FileMap.h"
#include "gfx/ModelDescriptor.h"
#include "tests/common/TempDir.h"
#include "tests/scene/RecordText.h"

namespace {

// Lists model records (group 0) and text records (group 1) for the writer and
// reads them back for the tests.
class RecordMapper : public IFileMapper {
public:
    // GetTypeId hands this number to the writer and Read registers the mapper under it, so both
    // sides of a round trip stay tied to one constant.
    static constexpr uint32_t kTypeId = 0x5452435F;  // 'TRC_'

    struct Entry {
        uint32_t group;
        std::string name;
        uint32_t offset;
    };

    uint32_t GetTypeId() override { return kTypeId; }
    uint32_t GetGroupCount() override { return 2; }
    uint32_t GetObjectCount(uint32_t group) override {
        // Any group other than 0 counts as texts here and in the two accessors below, so the three
        // must keep choosing the list the same way.
        return static_cast<uint32_t>(group == 0 ? models.size() : texts.size());
    }
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override {
        // The pointer leads into the string kept in the list, so the lists must not change while a
        // writer still uses the name.
        name = group == 0 ? models[index].first.c_str() : texts[index].first.c_str();
    }
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override {
        // The two lists hold unrelated pointer types, and the conditional needs both branches cast
        // to the shared base to compile.
        return group == 0 ? static_cast<IFileMapperObject*>(models[index].second)
                          : static_cast<IFileMapperObject*>(texts[index].second);
    }
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override {
        // A null name is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        registered.push_back({group, name ? name : "", offset});
    }
    // Reads the record at offset as a model, whatever group it was registered in; text records
    // have to go through LoadText. The loader's position is restored on failure as well, and the
    // caller owns the returned object.
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override {
        loader->PushPosition();
        loader->SetPosition(offset);
        auto record = std::make_unique<MODEL_DESCRIPTOR>();
        const bool ok = record->Load(loader);
        loader->PopPosition();
        return ok ? record.release() : nullptr;
    }
    // The panel mapper's way: the class value, then the record.
    std::unique_ptr<TEXT_DESCRIPTOR> LoadText(IFileMapperLoader* loader, uint32_t offset) {
        loader->PushPosition();
        loader->SetPosition(offset);
        auto record = std::make_unique<TEXT_DESCRIPTOR>();
        // The order matters: ReadUInt consumes the class value and leaves the loader at the first
        // field that Load expects. With a wrong value the && skips Load altogether.
        const bool ok = loader->ReadUInt() == TEXT_DESCRIPTOR::kClassValue && record->Load(loader);
        loader->PopPosition();
        // The move is needed because a conditional expression does not move a local by itself, and
        // a unique_ptr cannot be copied.
        return ok ? std::move(record) : nullptr;
    }

    // The descriptors are borrowed, mostly from locals of a test, and must stay alive until Write
    // has returned.
    std::vector<std::pair<std::string, MODEL_DESCRIPTOR*>> models;
    std::vector<std::pair<std::string, TEXT_DESCRIPTOR*>> texts;
    // Kept in the order the reader reports the entries; the tests take entry 0 to be the first
    // record listed.
    std::vector<Entry> registered;
};

// MapperAccess takes no arguments, so the mapper it should return is passed through this global.
// SetUp points it at the fixture's mapper and Read swaps in another one for the length of a load.
RecordMapper* g_mapper = nullptr;
IFileMapper* MapperAccess() { return g_mapper; }

// Copies with memcpy because the offset need not be aligned for a uint32_t. There is no range
// check: the caller must keep at + 4 within the bytes.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
void SetWord(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, sizeof v); }

// Derives the numeric fields from base so that mixed-up fields show: base 10 gives count 10, tx
// 11, ty 12, w 13, h 14, dx -15, dy 16 and sort 17. The blend and colour words have their top bit
// set, which a signed conversion could disturb. The reserved field keeps its default.
SPRITE_DESCRIPTOR SpriteDesc(int base, const char* texture) {
    SPRITE_DESCRIPTOR s;
    s.count = static_cast<uint32_t>(base);
    s.blend = 0x80000005u + static_cast<uint32_t>(base);
    s.tx = base + 1;
    s.ty = base + 2;
    s.w = base + 3;
    s.h = base + 4;
    s.dx = -base - 5;
    s.dy = base + 6;
    s.sort = base + 7;
    s.texture = texture;
    s.color = 0x80402010u + static_cast<uint32_t>(base);
    s.flipx = base % 2 == 0;
    s.flipy = base % 3 == 0;
    return s;
}

// A record with something in every field.
MODEL_DESCRIPTOR Full() {
    MODEL_DESCRIPTOR m;
    m.sprites = {SpriteDesc(10, "a.png"), SpriteDesc(20, nullptr)};
    // Only the second sprite gets a value; the first keeps the default, which the round trip
    // expects to be -1.
    m.sprites[1].reserved = 77;
    ANIM_DESCRIPTOR a;
    a.frames = {SpriteDesc(30, "b.png"), SpriteDesc(40, "a.png"), SpriteDesc(50, "c.png")};
    // The first number of each list is the count of those that follow: 3 leads 0, 2, 1, then 0
    // leads nothing, and 1 leads a single 0xFFFFFFFF. A new list must keep to this, since no
    // separate length is written.
    a.indexLists = {{3, 0, 2, 1}, {0}, {1, 0xFFFFFFFFu}};
    a.fps = 12.5f;
    a.flags = 0x80010u;
    ANIM_DESCRIPTOR empty;
    // The second animation has neither frames nor lists, so zero counts also occur in the middle
    // of a record.
    m.animations = {a, empty};
    MORPH_DESCRIPTOR morph;
    morph.sprite = SpriteDesc(60, "m.png");
    morph.gridX = 4;
    morph.gridY = -1;
    morph.className = "cloth";
    morph.data = nullptr;
    m.morphs = {morph};
    // The point set is optional and has to be created before its arrays can be filled.
    m.positions.emplace();
    m.positions->points = {math::vector2(1.5f, -2.0f), math::vector2(3.0f, 4.25f), math::vector2(0.0f, 0.0f)};
    m.positions->sorts = {7, -3, 0};
    // Points, sorts and names run in parallel, one entry per point; the null in the middle is a
    // point without a name.
    m.positions->names = {"p0", nullptr, "p2"};
    m.hitPolygons.resize(2);
    m.hitPolygons[0].Allocate(3);
    m.hitPolygons[0].SetPoint(0, math::vector2(0.0f, 0.0f));
    m.hitPolygons[0].SetPoint(1, math::vector2(10.0f, 0.0f));
    m.hitPolygons[0].SetPoint(2, math::vector2(0.0f, 10.0f));
    m.hitPolygons[1].Allocate(2);
    m.hitPolygons[1].SetPoint(0, math::vector2(5.0f, 5.0f));
    m.hitPolygons[1].SetPoint(1, math::vector2(3.0f, 4.0f));
    m.bounds = math::rect(-1.0f, -2.0f, 30.0f, 40.5f);
    m.sort = -12;
    m.fadeable = true;
    return m;
}

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { g_mapper = &mapper_; }
    // The fixture's mapper is destroyed after this, so the global must not keep its address.
    void TearDown() override { g_mapper = nullptr; }

    // Writes the mapper's records; the file's bytes.
    std::string Write() {
        FileMapperSaver saver;
        // String offsets are assigned before the file is written. EXPECT is used because the fatal
        // ASSERT macros can only return from a void function.
        EXPECT_TRUE(saver.AssignStringOffsets());
        EXPECT_TRUE(saver.WriteFile(dir_ / "map.data"));
        return testutil::ReadFile(dir_ / "map.data");
    }
    // Reads bytes as a file map; every entry lands in a fresh mapper.
    bool Read(const std::string& bytes, RecordMapper& into, FileMapperLoad& reader) {
        dir_.Write("read.data", bytes);
        // Swapped before registering and loading, so that entries reach this mapper whenever the
        // reader calls MapperAccess.
        g_mapper = &into;
        reader.RegisterMapper(RecordMapper::kTypeId, &MapperAccess);
        const bool ok = reader.LoadFile(dir_ / "read.data");
        // Put back after a failed load too; otherwise the global would keep pointing at a mapper
        // that may be gone by the next Write.
        g_mapper = &mapper_;
        return ok;
    }
    // The first record's start and end (the next record, or the string table).
    std::pair<uint32_t, uint32_t> RecordSpan(const std::string& bytes, RecordMapper& loaded) {
        const uint32_t start = loaded.registered.at(0).offset;
        // The word at byte 4 is where the string table starts, the furthest the record can reach.
        // The loop then pulls the end back to the nearest later record: with records at 100 and
        // 400 and the table at 432, the first spans 100 to 400.
        uint32_t end = Word(bytes, 4);
        for (const auto& e : loaded.registered)
            if (e.offset > start && e.offset < end) end = e.offset;
        return {start, end};
    }
    // Full() written as the only record: the file's bytes and the record's span.
    void WriteFullAlone(std::string* bytes, uint32_t* start, uint32_t* end) {
        MODEL_DESCRIPTOR full = Full();
        mapper_.models = {{"full", &full}};
        *bytes = Write();
        // The list holds the address of a local, so it is emptied before that local goes out of
        // scope.
        mapper_.models.clear();
        RecordMapper probe;
        FileMapperLoad probeReader;
        // A fatal failure leaves only this function, which is why results go out through pointers
        // and callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Read(*bytes, probe, probeReader));
        std::tie(*start, *end) = RecordSpan(*bytes, probe);
    }
    // A fresh mapper and reader, and the first record they load (it goes first).
    struct FirstRecord {
        RecordMapper loaded;
        FileMapperLoad reader;
        // Members are destroyed in reverse order, so being last lets the record go before the
        // reader it was loaded through.
        std::unique_ptr<IFileMapperObject> back;
    };
    void LoadFirst(const std::string& bytes, FirstRecord* out) {
        ASSERT_TRUE(Read(bytes, out->loaded, out->reader));
        out->back.reset(out->loaded.LoadObject(&out->reader, out->loaded.registered.at(0).offset));
    }

    testutil::TempDir dir_;
    RecordMapper mapper_;
};

TEST_F(RecordsTest, EveryModelFieldComesBackAsWritten) {
    MODEL_DESCRIPTOR full = Full(), bare;
    mapper_.models = {{"full", &full}, {"bare", &bare}};
    const std::string bytes = Write();

    RecordMapper loaded;
    FileMapperLoad reader;
    ASSERT_TRUE(Read(bytes, loaded, reader));
    ASSERT_EQ(loaded.registered.size(), 2u);
    EXPECT_EQ(loaded.registered[0].name, "full");
    std::unique_ptr<IFileMapperObject> back(loaded.LoadObject(&reader, loaded.registered[0].offset));
    ASSERT_NE(back, nullptr);
    auto* record = static_cast<MODEL_DESCRIPTOR*>(back.get());
    EXPECT_EQ(recordtext::Record(*record), recordtext::Record(full));
    EXPECT_EQ(record->sprites[0].reserved, -1);
    EXPECT_EQ(record->sprites[1].reserved, 77);
    // The length word stays part of the list in memory, so an empty list comes back as {0} and not
    // as an empty vector.
    EXPECT_EQ(record->animations[0].indexLists[1], std::vector<uint32_t>{0});
    EXPECT_EQ(record->hitPolygons[1].Count(), 2);
    EXPECT_FALSE(reader.HasError());

    // An index list {3, 0, 2, 1} is written as 3, 0, 2, 1 after the list count.
    const auto [start, end] = RecordSpan(bytes, loaded);
    bool found = false;
    // The pattern is five words, hence the 20 bytes that must fit before the end: the list count
    // 3, then 3, 0, 2, 1.
    for (uint32_t at = start; at + 20 <= end && !found; at += 4)
        found = Word(bytes, at) == 3 && Word(bytes, at + 4) == 3 && Word(bytes, at + 8) == 0 &&
                Word(bytes, at + 12) == 2 && Word(bytes, at + 16) == 1;
    EXPECT_TRUE(found);

    // Without point set and bounds: 0 for each and nothing after it; every
    // count 0, sort 0, not fadeable.
    const uint32_t bareAt = loaded.registered[1].offset;
    // The bare record is the last one, so the string table's start marks its end: eight words of
    // four bytes.
    EXPECT_EQ(Word(bytes, 4) - bareAt, 32u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Word(bytes, bareAt + 4 * i), 0u) << i;
    std::unique_ptr<IFileMapperObject> bareBack(loaded.LoadObject(&reader, bareAt));
    ASSERT_NE(bareBack, nullptr);
    EXPECT_EQ(recordtext::Record(*static_cast<MODEL_DESCRIPTOR*>(bareBack.get())), recordtext::Record(bare));
}

TEST_F(RecordsTest, PointsWithoutNamesWriteNullReferencesAndReadBackNulls) {
    MODEL_DESCRIPTOR m;
    m.positions.emplace();
    m.positions->points = {math::vector2(1.0f, 2.0f), math::vector2(3.0f, 4.0f)};
    m.positions->sorts = {5, 6};
    mapper_.models = {{"points", &m}};
    const std::string bytes = Write();
    RecordMapper loaded;
    FileMapperLoad reader;
    ASSERT_TRUE(Read(bytes, loaded, reader));
    const uint32_t at = loaded.registered.at(0).offset;
    // Three counts, the point-set flag, its count, then {x, y, sort, name} per point.
    EXPECT_EQ(Word(bytes, at + 12), 1u);
    EXPECT_EQ(Word(bytes, at + 16), 2u);
    // The first point starts at byte 20 and takes four words, so the second starts at 36. The name
    // is the fourth word, 12 bytes into each point.
    EXPECT_EQ(Word(bytes, at + 20 + 12), kFileMapNull);
    EXPECT_EQ(Word(bytes, at + 36 + 12), kFileMapNull);
    std::unique_ptr<IFileMapperObject> back(loaded.LoadObject(&reader, at));
    ASSERT_NE(back, nullptr);
    const POINT_DESCRIPTOR& points = *static_cast<MODEL_DESCRIPTOR*>(back.get())->positions;
    ASSERT_EQ(points.names.size(), 2u) << "the names array is always made";
    EXPECT_EQ(points.names[0], nullptr);
    EXPECT_EQ(points.names[1], nullptr);
    EXPECT_EQ(points.sorts, (std::vector<int32_t>{5, 6}));
}

TEST_F(RecordsTest, TextRecordsLeadWithTheirClassValue) {
    TEXT_DESCRIPTOR t;
    t.text = "$ID_HELLO";
    t.font = "and_22";
    t.color = 0xFF102030u;
    t.align = 15;
    t.pixels = true;
    t.offset = math::vector2(3.5f, -1.0f);
    t.scale = 0.75f;
    t.flags = 0xF00u;
    TEXT_DESCRIPTOR defaults;
    EXPECT_EQ(defaults.align, 1u);
    EXPECT_EQ(defaults.scale, 1.0f);
    EXPECT_EQ(defaults.color, 0xFFFFFFFFu);
    mapper_.texts = {{"t", &t}, {"d", &defaults}};
    const std::string bytes = Write();
    RecordMapper loaded;
    FileMapperLoad reader;
    ASSERT_TRUE(Read(bytes, loaded, reader));
    ASSERT_EQ(loaded.registered.size(), 2u);
    // Compared with a literal and not with kClassValue: a changed constant would alter writer and
    // reader together and pass unnoticed.
    EXPECT_EQ(Word(bytes, loaded.registered[0].offset), 0x54455854u);
    std::unique_ptr<TEXT_DESCRIPTOR> back = loaded.LoadText(&reader, loaded.registered[0].offset);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->text, "$ID_HELLO");
    EXPECT_STREQ(back->font, "and_22");
    EXPECT_EQ(back->color, 0xFF102030u);
    EXPECT_EQ(back->align, 15u);
    EXPECT_TRUE(back->pixels);
    EXPECT_EQ(back->offset.x, 3.5f);
    EXPECT_EQ(back->offset.y, -1.0f);
    EXPECT_EQ(back->scale, 0.75f);
    EXPECT_EQ(back->flags, 0xF00u);
    std::unique_ptr<TEXT_DESCRIPTOR> plain = loaded.LoadText(&reader, loaded.registered[1].offset);
    ASSERT_NE(plain, nullptr);
    // An unset string has to come back as null, not as an empty string.
    EXPECT_EQ(plain->text, nullptr);
    EXPECT_EQ(plain->font, nullptr);
    EXPECT_EQ(plain->align, 1u);
}

// The records end where the string table begins: moving its start forward
// cuts the record at every length.
TEST_F(RecordsTest, ARecordCutAtAnyLengthReadsAsNull) {
    std::string bytes;
    uint32_t start = 0, end = 0;
    ASSERT_NO_FATAL_FAILURE(WriteFullAlone(&bytes, &start, &end));
    ASSERT_GT(end - start, 200u);
    // Steps by single bytes, so cuts inside a word are covered too. The last pass leaves the
    // record whole and must load, which shows that the nulls before it come from the cut.
    for (uint32_t length = 0; length <= end - start; ++length) {
        std::string cut = bytes;
        SetWord(cut, 4, start + length);
        // The table's size grows by what its start moved back, so both still add up to the file's
        // size. In a file of 1000 bytes with the record at 100, a length of 40 gives 140 and 860.
        SetWord(cut, 8, static_cast<uint32_t>(cut.size()) - (start + length));
        FirstRecord first;
        ASSERT_NO_FATAL_FAILURE(LoadFirst(cut, &first)) << length;
        if (length < end - start)
            EXPECT_EQ(first.back, nullptr) << "cut at " << length;
        else
            EXPECT_NE(first.back, nullptr);
    }
}

// Every word of the record in turn replaced by a huge number: counts the file
// cannot hold are refused before anything is allocated for them.
TEST_F(RecordsTest, CountsLargerThanTheFileAreRefused) {
    std::string bytes;
    uint32_t start = 0, end = 0;
    ASSERT_NO_FATAL_FAILURE(WriteFullAlone(&bytes, &start, &end));
    // Full() holds 14 count words: sprites 1, animations 1, frames 2, lists 2, list lengths 3,
    // morphs 1, points 1, polygons 1 and polygon points 2. Each is tried with two values, so at
    // least 28 loads must fail; other words, such as colours, may take a huge number and still
    // load.
    int refused = 0;
    for (uint32_t at = start; at < end; at += 4) {
        // Read as signed, the first value is the largest positive number and the second is -16, so
        // a check that mixes up signedness would let one of them through.
        for (uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFF0u}) {
            std::string damaged = bytes;
            SetWord(damaged, at, huge);
            FirstRecord first;
            ASSERT_NO_FATAL_FAILURE(LoadFirst(damaged, &first)) << at;
            refused += first.back == nullptr;
        }
    }
    // At least every count word: sprites, animations, frames, lists, list
    // lengths, morphs, points, polygons and polygon points.
    EXPECT_GE(refused, 2 * 14);
}

}  // namespace
