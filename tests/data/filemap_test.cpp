/*
 * Checks the file map format from both sides: what FileMapperSaver writes, and what FileMapperLoad
 * makes of good, cut and damaged files. Saving takes two passes, AssignStringOffsets to measure
 * and WriteFile to write, and they cover the mappers alive at that moment, so the tests create
 * their reading mappers after the file is written. Loading hands names and offsets to the mapper
 * that a registered function returns; objects are built later, when LoadObject gets such an
 * offset. Sample supplies the shared data, and the offsets the tests use (80, 112, 116, 120, 143)
 * come from its layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/FileMap.h"
#include "core/Singleton.h"
#include "tests/data/DataTestUtil.h"

namespace {

constexpr uint32_t kTestType = 0x54534554;  // the bytes "TEST"

struct SubRecord : IFileMapperObject {
    int32_t value = 0;
    void Save(IFileMapperSaver* w) override { w->WriteInt(value); }
    bool Load(IFileMapperLoader* r) override {
        value = r->ReadInt();
        return true;
    }
};

class FakeMapper;

// int, float, bool, vector2, a null string, one string twice, a sub-object.
struct Record : IFileMapperObject {
    int32_t i = 0;
    float f = 0;
    bool b = false;
    math::vector2 p;
    const char* none = nullptr;
    const char* s1 = nullptr;
    const char* s2 = nullptr;
    // Not owned: in a saved record it points at the test's object, in a loaded one at an entry of
    // the mapper's loaded list.
    SubRecord* sub = nullptr;
    // False leaves a reference whose offset was asked for but whose object has no body in the
    // file.
    bool writeSub = true;
    FakeMapper* owner = nullptr;  // loading builds the sub-object through it

    // Writes nine four-byte words, 36 bytes, in the order Load reads them back. The sub-object
    // comes after the last field, so it lands right behind the record and does not split it.
    void Save(IFileMapperSaver* w) override {
        w->WriteInt(i);
        w->WriteFloat(f);
        w->WriteBool(b);
        w->WriteVector2(p);
        w->WriteUInt(w->GetStringOffset(none));
        w->WriteUInt(w->GetStringOffset(s1));
        w->WriteUInt(w->GetStringOffset(s2));
        w->WriteUInt(w->GetObjectOffset(sub));
        if (writeSub) w->WriteObject(sub);
    }
    bool Load(IFileMapperLoader* r) override;
};

class FakeMapper : public IFileMapper {
public:
    explicit FakeMapper(uint32_t type) : type_(type) {}
    ~FakeMapper() override {
        // Nested sub-objects are in this list too, and Record deletes nothing itself, so nothing
        // is freed twice. The objects in groups belong to the test.
        for (IFileMapperObject* o : loaded) delete o;
    }

    uint32_t GetTypeId() override { return type_; }
    uint32_t GetGroupCount() override { return static_cast<uint32_t>(groups.size()); }
    uint32_t GetObjectCount(uint32_t g) override { return static_cast<uint32_t>(groups[g].size()); }
    void GetObjectName(const char*& name, uint32_t g, uint32_t i) override { name = groups[g][i].first; }
    IFileMapperObject* GetObject(uint32_t g, uint32_t i) override { return groups[g][i].second; }
    void ReleaseTemporaries() override { ++released; }
    void RegisterObject(uint32_t g, const char* name, uint32_t offset) override {
        registered.push_back({g, name ? name : "(null)", offset});
    }
    void FinishLoading(IFileMapperLoader*) override { ++finished; }
    // Builds the object at an offset and keeps ownership of it. Calls nest: a Record's Load comes
    // back here for its sub-object, and the saved position lets the outer read go on where it
    // stopped.
    IFileMapperObject* LoadObject(IFileMapperLoader* r, uint32_t offset) override {
        if (offset == kFileMapNull) return nullptr;
        IFileMapperObject* o = makeSub ? static_cast<IFileMapperObject*>(new SubRecord())
                                       : static_cast<IFileMapperObject*>(new Record());
        // The cast gives null for a SubRecord, which has no owner to set.
        if (auto* rec = dynamic_cast<Record*>(o)) rec->owner = this;
        loaded.push_back(o);
        r->PushPosition();
        r->SetPosition(offset);
        o->Load(r);
        r->PopPosition();
        return o;
    }

    struct Registered {
        uint32_t group;
        std::string name;
        uint32_t offset;
        bool operator==(const Registered& o) const {
            return group == o.group && name == o.name && offset == o.offset;
        }
    };
    // The pointers are borrowed and must outlive the mapper's use in a save. A null object makes a
    // bare name, stored with the null offset.
    std::vector<std::vector<std::pair<const char*, IFileMapperObject*>>> groups;
    std::vector<Registered> registered;
    std::vector<IFileMapperObject*> loaded;
    int released = 0;
    int finished = 0;
    // Chooses the type of the next object, since an offset alone does not say what lies there.
    bool makeSub = false;

private:
    uint32_t type_;
};

// Must read the fields in the order Save wrote them, as the file holds no field names or types.
// Needs owner set beforehand, which LoadObject does.
bool Record::Load(IFileMapperLoader* r) {
    i = r->ReadInt();
    f = r->ReadFloat();
    b = r->ReadBool();
    p = r->ReadVector2();
    none = r->GetString(r->ReadUInt());
    s1 = r->GetString(r->ReadUInt());
    s2 = r->GetString(r->ReadUInt());
    const uint32_t subAt = r->ReadUInt();
    // LoadObject looks at this flag when it creates the object, and the static_cast below is right
    // only for a SubRecord. Resetting it makes the next top-level call build a Record again.
    owner->makeSub = true;
    sub = static_cast<SubRecord*>(owner->LoadObject(r, subAt));
    owner->makeSub = false;
    return true;
}

void Put(std::string& out, uint32_t v) { datatest::PutU32(out, v); }
// Stores the float's bit pattern, not its rounded value: 1.5f goes out as 0x3FC00000.
void PutF(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put(out, bits);
}

// The mapper of the hand-assembled file: group 0 one record, group 1 bare names.
struct Sample {
    // The mapper's groups point at this object's own record, and the record at its own sub, so a
    // copied Sample would still refer to the first one.
    SubRecord sub;
    Record record;
    FakeMapper mapper{kTestType};
    Sample() {
        sub.value = -9;
        record.i = -123456;
        record.f = 1.5f;
        record.b = true;
        record.p = math::vector2(3.25f, -4.0f);
        record.s1 = "shared";
        record.s2 = "shared";
        record.sub = &sub;
        // The bare names are out of order on purpose: the directory must keep this order while the
        // string table is sorted.
        mapper.groups = {{{"obj", &record}},
                         {{"abc", nullptr}, {"B", nullptr}, {"", nullptr}, {"ab", nullptr}, {"a", nullptr}}};
    }

    static std::string ExpectedBytes() {
        std::string e;
        Put(e, 0x464C4D50);
        // 16 bytes of header, 64 of directory (16 words), 36 of record and 4 of sub-object make
        // 120.
        Put(e, 120);  // string-table offset
        Put(e, 23);   // string-table size
        Put(e, 1);    // mappers
        Put(e, kTestType);
        Put(e, 2);  // groups
        Put(e, 1);  // group 0
        Put(e, 132);  // "obj"
        Put(e, 80);   // the record
        Put(e, 5);    // group 1: bare names
        // Counting each string with its NUL from 120: "" at 120, "B" at 121, "a" at 123, "ab" at
        // 125, "abc" at 128, "obj" at 132, "shared" at 136, end at 143. "B" sorts before "a"
        // because its byte is smaller.
        for (uint32_t name : {128u, 121u, 120u, 125u, 123u}) {  // "abc" "B" "" "ab" "a"
            Put(e, name);
            Put(e, 0xFFFFFFFFu);
        }
        // The record at 80.
        Put(e, static_cast<uint32_t>(-123456));
        PutF(e, 1.5f);
        // A bool takes a whole word, like the other fields.
        Put(e, 1);
        PutF(e, 3.25f);
        PutF(e, -4.0f);
        Put(e, 0xFFFFFFFFu);  // null string
        Put(e, 136);          // "shared"
        Put(e, 136);          // "shared" again
        Put(e, 116);          // the sub-object
        // The sub-object at 116.
        Put(e, static_cast<uint32_t>(-9));
        // Strings in byte order.
        e += std::string("\0", 1) + "B" + '\0' + "a" + '\0' + "ab" + '\0' + "abc" + '\0' + "obj" + '\0' + "shared" +
             '\0';
        return e;
    }
};

class FileMapTest : public ::testing::Test {
protected:
    // Writes every live mapper to path_ and answers the bytes.
    std::string Write() {
        FileMapperSaver saver;
        EXPECT_TRUE(saver.AssignStringOffsets());
        EXPECT_TRUE(saver.WriteFile(path_));
        return testutil::ReadFile(path_);
    }

    // Declared before path_, whose initializer uses it.
    testutil::TempDir dir_;
    std::string path_ = dir_ / "qh.data";
};

TEST_F(FileMapTest, WriterOutputMatchesTheHandAssembledBytes) {
    Sample sample;
    FileMapperSaver saver;
    ASSERT_TRUE(saver.AssignStringOffsets());
    EXPECT_EQ(saver.GetStringTableOffset(), 120u);  // what the counting pass measured
    EXPECT_EQ(saver.GetStringTableSize(), 23u);
    // The counting pass must leave temporaries alone, because the second pass goes through the
    // same objects again.
    EXPECT_EQ(sample.mapper.released, 0);
    ASSERT_TRUE(saver.WriteFile(path_));
    EXPECT_EQ(sample.mapper.released, 1);
    const std::string bytes = testutil::ReadFile(path_);
    EXPECT_EQ(bytes, Sample::ExpectedBytes());
    // The string table is the last part of the file: 120 + 23 = 143.
    EXPECT_EQ(saver.GetStringTableOffset() + saver.GetStringTableSize(), bytes.size());
}

TEST_F(FileMapTest, ReaderRegistersNamesAndLoadsLazily) {
    Sample sample;
    // Runs before the reader exists; a live reader would be written into the file as a second
    // mapper.
    Write();
    FakeMapper reader(kTestType);
    // Static, so that the lambda below can use it without a capture.
    static FakeMapper* s_reader = nullptr;
    s_reader = &reader;
    FileMapperLoad real;
    real.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_reader); });
    ASSERT_TRUE(real.LoadFile(path_));
    EXPECT_TRUE(real.IsActive());
    using R = FakeMapper::Registered;
    EXPECT_EQ(reader.registered, (std::vector<R>{{0, "obj", 80}, {1, "abc", kFileMapNull}, {1, "B", kFileMapNull},
                                                 {1, "", kFileMapNull}, {1, "ab", kFileMapNull},
                                                 {1, "a", kFileMapNull}}));
    EXPECT_EQ(reader.finished, 1);
    EXPECT_TRUE(reader.loaded.empty());  // nothing built yet

    const uint32_t before = real.GetPosition();
    auto* rec = static_cast<Record*>(reader.LoadObject(&real, 80));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(real.GetPosition(), before);  // restored after the sequence
    EXPECT_EQ(rec->i, -123456);
    EXPECT_EQ(rec->f, 1.5f);
    EXPECT_TRUE(rec->b);
    EXPECT_EQ(rec->p.x, 3.25f);
    EXPECT_EQ(rec->p.y, -4.0f);
    EXPECT_EQ(rec->none, nullptr);
    ASSERT_NE(rec->s1, nullptr);
    EXPECT_STREQ(rec->s1, "shared");
    // Compares the pointers, not the text: both fields hold offset 136, so both must lead to the
    // same place in the table.
    EXPECT_EQ(rec->s1, rec->s2);  // one copy, one reference
    ASSERT_NE(rec->sub, nullptr);
    EXPECT_EQ(rec->sub->value, -9);
    EXPECT_FALSE(real.HasError());
    // An empty string is a real entry.
    ASSERT_NE(real.GetString(120), nullptr);
    EXPECT_STREQ(real.GetString(120), "");
    // The table covers 120 to 142, so 119 and 143 are the nearest offsets on either side that must
    // be refused.
    EXPECT_EQ(real.GetString(119), nullptr);
    EXPECT_EQ(real.GetString(143), nullptr);
    EXPECT_EQ(real.GetString(kFileMapNull), nullptr);
}

TEST_F(FileMapTest, ReadsOutsideTheRecordsGiveZerosAndAnError) {
    Sample sample;
    Write();
    FileMapperLoad r;
    // No mapper is registered here; the load still succeeds and the records can be read directly.
    ASSERT_TRUE(r.LoadFile(path_));
    // The record's last word, its reference to the sub-object. Two reads from here end exactly at
    // the table.
    r.SetPosition(112);
    EXPECT_EQ(r.GetBytesLeft(), 8u);  // up to the string table
    EXPECT_EQ(r.ReadUInt(), 116u);
    EXPECT_EQ(r.ReadInt(), -9);
    EXPECT_FALSE(r.HasError());
    EXPECT_EQ(r.GetBytesLeft(), 0u);
    EXPECT_EQ(r.ReadUInt(), 0u);  // into the string table
    EXPECT_TRUE(r.HasError());
    // Cleared before each further step, so that the next HasError shows that step's own failure.
    r.ClearError();
    r.SetPosition(8);  // the header is not a record
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.ReadInt(), 0);
    r.ClearError();
    r.SetPosition(500);
    EXPECT_TRUE(r.HasError());
    r.ClearError();
    r.PopPosition();  // nothing saved
    EXPECT_TRUE(r.HasError());
}

TEST_F(FileMapTest, ObjectRequestedButNeverWrittenFailsAndLeavesNoFile) {
    Sample sample;
    sample.record.writeSub = false;
    FileMapperSaver saver;
    ASSERT_TRUE(saver.AssignStringOffsets());
    EXPECT_FALSE(saver.WriteFile(path_));
    EXPECT_FALSE(std::filesystem::exists(path_));
    // A failed write still has to release temporaries, once.
    EXPECT_EQ(sample.mapper.released, 1);
}

TEST_F(FileMapTest, SecondPassNeedsAFirst) {
    Sample sample;
    {
        FileMapperSaver saver;
        EXPECT_FALSE(saver.WriteFile(path_));
        EXPECT_FALSE(std::filesystem::exists(path_));
    }
    {
        FileMapperSaver saver;
        // The first pass is done here, so the failure below comes from the missing folder alone.
        ASSERT_TRUE(saver.AssignStringOffsets());
        EXPECT_FALSE(saver.WriteFile(dir_ / "no/such/folder/qh.data"));
    }
    EXPECT_EQ(sample.mapper.released, 1);  // only after a pass that wrote temporaries
}

// A record whose second pass writes differently from its first.
struct Fickle : IFileMapperObject {
    int calls = 0;
    void Save(IFileMapperSaver* w) override {
        // The first call writes one word. The second asks for a string the first did not mention
        // and writes two words, so neither the table nor the offsets measured before fit any more.
        if (++calls == 2) w->WriteUInt(w->GetStringOffset("late"));
        w->WriteInt(1);
    }
    bool Load(IFileMapperLoader*) override { return true; }
};

TEST_F(FileMapTest, SecondPassThatDiffersFromTheFirstFails) {
    Fickle fickle;
    FakeMapper mapper(kTestType);
    mapper.groups = {{{"fickle", &fickle}}};
    FileMapperSaver saver;
    ASSERT_TRUE(saver.AssignStringOffsets());
    EXPECT_FALSE(saver.WriteFile(path_));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FileMapTest, UnknownAndNullMappersAreReadPastAndTheFirstRegistrationWins) {
    constexpr uint32_t kOther = 0x52485430;
    constexpr uint32_t kNull = 0x4C4C554E;
    Sample sample;  // TEST
    SubRecord extra;
    FakeMapper other(kOther);
    // Two entries and an empty group: the reader has to walk this directory by its counts to get
    // past it, though nobody takes its names.
    other.groups = {{{"o1", &extra}, {"o2", nullptr}}, {}};
    FakeMapper nulled(kNull);
    nulled.groups = {{{"n1", nullptr}}};
    Write();

    static FakeMapper* s_first = nullptr;
    static FakeMapper* s_second = nullptr;
    FakeMapper first(kTestType), second(kTestType);
    s_first = &first;
    s_second = &second;
    FileMapperLoad r;
    r.RegisterMapper(kNull, [] { return static_cast<IFileMapper*>(nullptr); });
    r.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_first); });
    r.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_second); });
    ASSERT_TRUE(r.LoadFile(path_));
    // One name from group 0 and five from group 1.
    EXPECT_EQ(first.registered.size(), 6u);
    EXPECT_EQ(first.finished, 1);
    EXPECT_TRUE(second.registered.empty());
    EXPECT_EQ(second.finished, 0);
    // These two are alive during the load but get nothing: names go to what the registered
    // functions return, not to the mappers that wrote them.
    EXPECT_TRUE(other.registered.empty());
    EXPECT_TRUE(nulled.registered.empty());
}

TEST_F(FileMapTest, TruncationsAndBadMagicRegisterNothing) {
    Sample sample;
    const std::string good = Write();
    static FakeMapper* s_reader = nullptr;
    // Tries every length from 0 to 143. The last round runs twice, intact and with a wrong first
    // byte, and only the intact file may load.
    for (size_t size = 0; size <= good.size(); ++size) {
        for (bool badMagic : {false, true}) {
            if (badMagic && size != good.size()) continue;
            SCOPED_TRACE(std::to_string(size) + (badMagic ? " bad magic" : ""));
            std::string bytes = good.substr(0, size);
            if (badMagic) bytes[0] = 'X';
            const std::string path = dir_.Write("cut.data", bytes);
            FakeMapper reader(kTestType);
            s_reader = &reader;
            FileMapperLoad r;
            r.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_reader); });
            const bool whole = size == good.size() && !badMagic;
            EXPECT_EQ(r.LoadFile(path), whole);
            EXPECT_EQ(reader.registered.empty(), !whole);
        }
    }
}

TEST_F(FileMapTest, DamagedHeadersAndDirectoriesFailBeforeRegistering) {
    Sample sample;
    const std::string good = Write();
    // Byte positions in Sample's file: 4 table offset, 8 table size, 12 mapper count, 20 group
    // count, 24 object count of group 0. A size of 22 ends the table at 142, one byte short of the
    // file's end.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"table offset inside the header", 4, 8},
        {"table offset past the end", 4, 200},
        {"table size too small", 8, 22},
        {"huge mapper count", 12, 0xFFFFFFFFu},
        {"huge group count", 20, 0x7FFFFFFFu},
        {"huge object count", 24, 0x10000000u},
    };
    static FakeMapper* s_reader = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        datatest::SetU32(bytes, c.at, c.value);
        FakeMapper reader(kTestType);
        s_reader = &reader;
        FileMapperLoad r;
        r.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_reader); });
        EXPECT_FALSE(r.LoadFile(dir_.Write("bad.data", bytes)));
        EXPECT_TRUE(reader.registered.empty());
    }
    // A table that does not end with a NUL.
    std::string bytes = good;
    bytes.back() = 'x';
    FileMapperLoad r;
    EXPECT_FALSE(r.LoadFile(dir_.Write("nonul.data", bytes)));
    EXPECT_FALSE(r.LoadFile(dir_ / "missing.data"));
}

TEST_F(FileMapTest, DamagedRecordReferencesReadAsZerosWithAnError) {
    Sample sample;
    std::string bytes = Write();
    // The damaged reference is not the null offset, so LoadObject still creates a SubRecord; its
    // position is refused and its value reads as 0.
    datatest::SetU32(bytes, 80 + 32, 5000);  // the sub-object reference points past the records
    datatest::SetU32(bytes, 80 + 28, 1);     // a string reference inside the header
    static FakeMapper* s_reader = nullptr;
    FakeMapper reader(kTestType);
    s_reader = &reader;
    FileMapperLoad r;
    r.RegisterMapper(kTestType, [] { return static_cast<IFileMapper*>(s_reader); });
    ASSERT_TRUE(r.LoadFile(dir_.Write("damaged.data", bytes)));
    auto* rec = static_cast<Record*>(reader.LoadObject(&r, 80));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->s2, nullptr);
    ASSERT_NE(rec->sub, nullptr);
    EXPECT_EQ(rec->sub->value, 0);
    EXPECT_TRUE(r.HasError());
}

TEST_F(FileMapTest, RegisteredTypeIdsReachTheirManagersOnceInstalled) {
    for (uint32_t id : {kFileMapGfx, kFileMapPanels, kFileMapParticles, kFileMapAnimations, kFileMapTutorials}) {
        SCOPED_TRACE(id);
        const std::string path = dir_ / ("map" + std::to_string(id) + ".data");
        {
            FakeMapper writer(id);
            writer.groups = {{{"name", nullptr}}};
            FileMapperSaver saver;
            ASSERT_TRUE(saver.AssignStringOffsets());
            ASSERT_TRUE(saver.WriteFile(path));
        }
        static FakeMapper* s_manager = nullptr;
        FakeMapper manager(id);
        s_manager = &manager;
        // The shared instance outlives each round, and so would a manager left installed in it.
        FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
        ASSERT_TRUE(reader->LoadFile(path));  // no manager yet: read past
        EXPECT_TRUE(manager.registered.empty());
        SetFileMapperManager(id, [] { return static_cast<IFileMapper*>(s_manager); });
        ASSERT_TRUE(reader->LoadFile(path));
        EXPECT_EQ(manager.registered.size(), 1u);
        // Removed before the manager goes out of scope; the installed function would otherwise
        // return a pointer to a dead object.
        SetFileMapperManager(id, nullptr);
    }
}

TEST_F(FileMapTest, MappersListNewestFirst) {
    FakeMapper a(1), b(2);
    // A mapper enters the list at the front when it is constructed and leaves it when destroyed,
    // as the inner scope with c shows.
    EXPECT_EQ(IFileMapper::First(), &b);
    EXPECT_EQ(b.Next(), &a);
    {
        FakeMapper c(3);
        EXPECT_EQ(IFileMapper::First(), &c);
    }
    EXPECT_EQ(IFileMapper::First(), &b);
}

#ifndef NDEBUG
TEST(FileMapDeathTest, LoadSequencesOnTwoThreadsAtOnceAbort) {
    // This style runs the test again in a fresh process instead of carrying on in a forked one,
    // which suits a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FileMapperLoad r;
            std::thread([&r] { r.PushPosition(); }).join();  // a sequence left running on another thread
            r.PushPosition();
        },
        "LoadObject sequence");
}
#endif

}  // namespace
