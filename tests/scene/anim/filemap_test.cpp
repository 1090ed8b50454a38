// Animation records in the file map: round trips and damaged records.
#include <cstring>
#include <functional>
#include <regex>

#include "tests/scene/anim/AnimTestUtil.h"

using animtest::DescribeChain;
using animtest::RecNode;

namespace {

const char* const kFixtures[] = {"ease",     "door", "rotation", "scale", "modpos",  "tint", "alpha",
                                 "particle", "sort", "alpharef", "morph", "special", "show", "chime"};

// Copying the bytes keeps the exact bit pattern and avoids reading a float through an integer
// pointer.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// memcpy allows an unaligned offset. Nothing checks the range, so at + 4 must not exceed the size
// of bytes.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// Writes every registered chain into a file map at path.
void WriteMap(const std::string& path) {
    // Records refer to strings by their offset in the file, so the offsets have to be assigned
    // before the file is written.
    FileMapperSaver saver;
    ASSERT_TRUE(saver.AssignStringOffsets());
    ASSERT_TRUE(saver.WriteFile(path));
}

// A file map with one 'ANMS' entry "x" whose records are the given words;
// record words may refer to record offsets and to the strings "a", "b", "x".
struct Layout {
    uint32_t records;  // offset of the first record word
    uint32_t table;    // string table offset
    // Turns a word index within the records into a byte offset in the file: Word(8) is 36 + 32 =
    // 68.
    uint32_t Word(size_t i) const { return records + 4 * static_cast<uint32_t>(i); }
    uint32_t A() const { return table; }
    // Each test string is one letter and its terminator, so "b" starts two bytes after "a" and "x"
    // four bytes after it.
    uint32_t B() const { return table + 2; }
};
using Records = std::function<std::vector<uint32_t>(const Layout&)>;

// The records callback runs twice: first only to count its words, then with the real table offset.
// It must therefore return the same number of words whatever layout it is given.
std::string BuildMap(const Records& records) {
    // 36 bytes are the nine header and directory words put in front of the records below. Adding a
    // word there means changing this number too.
    Layout layout{36, 0};
    const size_t words = records(layout).size();
    layout.table = layout.records + 4 * static_cast<uint32_t>(words);
    const std::vector<uint32_t> body = records(layout);
    std::vector<uint32_t> all = {kFileMapMagic,    layout.table,  6, 1, kFileMapAnimations, 1, 1,
                                 layout.table + 4, layout.records};
    all.insert(all.end(), body.begin(), body.end());
    std::string bytes(reinterpret_cast<const char*>(all.data()), all.size() * 4);
    // The explicit length 6 keeps the embedded terminators; without it the append would stop after
    // "a". It must agree with the 6 stored in the header.
    bytes.append("a\0b\0x\0", 6);
    return bytes;
}

// The fields before the keys of one member.
std::vector<uint32_t> Head(uint32_t type, uint32_t next = kFileMapNull, uint32_t target = kFileMapNull,
                           uint32_t index = 0) {
    // Seven words, 28 bytes. The third is the offset of the next member, or kFileMapNull at the
    // end of a chain. A member without keys adds a zero count and so takes eight words, which the
    // offsets in the cases below rely on.
    return {type, 0, next, target, index, FloatBits(1.0f), 0};
}

std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chain of n position members without keys, each pointing at the next.
std::vector<uint32_t> LongChain(const Layout& l, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) {
        // Members are eight words apart, so member i + 1 begins at word 8 * (i + 1); the last one
        // ends the chain. The damage table uses this for the length limit: 1024 members load and
        // 1025 do not.
        const uint32_t next = i + 1 < n ? l.Word(8 * (i + 1)) : kFileMapNull;
        auto member = Join({Head(animtype::kPosition, next), {0}});
        out.insert(out.end(), member.begin(), member.end());
    }
    return out;
}

class MapFile {
public:
    explicit MapFile(const std::string& bytes) : path_(dir_.Write("qh.data", bytes)) {}
    const std::string& path() const { return path_; }

private:
    // Must stay declared before path_: members are initialised in declaration order, and path_ is
    // made by writing into this directory.
    testutil::TempDir dir_;
    std::string path_;
};

}  // namespace

// The chains are described as text before saving and again after loading, and the two texts must
// match. The manager is destroyed in between, so the second text can come only from the file.
TEST_F(AnimTest, EveryClassRoundTripsThroughTheFileMap) {
    std::vector<std::string> names, expected;
    for (const char* name : kFixtures) {
        Load(std::string(name) + ".xml");
        Animation* head = Manager()->GetAnimation(Manager()->GetAnimationCount() - 1);
        // The name is taken from the chain and not from the fixture list, because a file can name
        // its chain differently, as chime.xml does.
        names.push_back(head->GetName());
        // Special members keep neither their type nor their keys.
        std::string text = DescribeChain(head, false);
        // The pattern stops at the line end, so only the special members' own lines change and the
        // rest of the chain's text is still compared.
        text = std::regex_replace(text, std::regex("(SPCL[^\\n]*) special=[^\\n]*"), "$1 special=-1");
        expected.push_back(text);
    }
    testutil::TempDir dir;
    const std::string path = dir / "qh.data";
    WriteMap(path);

    Singleton<AnimationManager>::Destroy();
    ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(path));
    ASSERT_EQ(Manager()->GetAnimationCount(), static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        // Loading the map registers the names alone; the object appears with the lookup by name
        // below, so this check has to come first.
        EXPECT_EQ(Manager()->GetObject(0, static_cast<uint32_t>(i)), nullptr) << "loaded only on first use";
        Animation* loaded = Manager()->GetAnimationByName(names[i].c_str());
        ASSERT_NE(loaded, nullptr) << names[i];
        EXPECT_EQ(DescribeChain(loaded, false), expected[i]) << names[i];
        EXPECT_EQ(loaded->GetName(), nullptr);  // found through the directory name
    }

    // A special member from the file map applies nothing.
    RecNode n("n");
    Calls();
    Manager()->GetAnimationByName("special")->Apply(0.5f, &n);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimTest, ChainsAreWrittenHeadFirstAndEmptyPartsSurvive) {
    // Loaded first so that its chain is the first directory entry, which the offsets below depend
    // on.
    Load("door.xml");
    auto* bare = new AnimPosition();
    bare->SetName("bare");
    auto* quiet = new AnimSound();
    // An empty name must keep its place in the sound list and not be dropped, since keys refer to
    // sounds by index.
    quiet->AddKey(0.0f, quiet->AddSound("", 0.5f));
    bare->InsertAfter(quiet);
    Manager()->RegisterAnimation(bare);
    testutil::TempDir dir;
    const std::string path = dir / "qh.data";
    WriteMap(path);

    // Directory: header, mapper count, type id, group count, object count, then
    // {name, object} per entry; door is the first entry.
    const std::string bytes = testutil::ReadFile(path);
    ASSERT_EQ(ReadU32(bytes, 16), kFileMapAnimations);
    // The directory's first entry starts at byte 28 with the name, followed at 32 by the object's
    // offset.
    const uint32_t head = ReadU32(bytes, 32);
    // The position member: 7 fields, a count and 3 keys of 12 bytes.
    EXPECT_EQ(ReadU32(bytes, head), animtype::kPosition);
    // Byte 8 of a member is its next field. It must point 28 + 4 + 36 = 68 bytes past the head, so
    // the second member follows the first without a gap.
    EXPECT_EQ(ReadU32(bytes, head + 8), head + 7 * 4 + 4 + 3 * 12);
    EXPECT_EQ(ReadU32(bytes, head + 7 * 4 + 4 + 3 * 12), animtype::kColor);

    Singleton<AnimationManager>::Destroy();
    ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(path));
    Animation* loaded = Manager()->GetAnimationByName("bare");
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(dynamic_cast<AnimPosition&>(*loaded).HasKeys());
    auto* sound = dynamic_cast<AnimSound*>(loaded->GetNext());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundNames(), std::vector<std::string>{""});
}

TEST_F(AnimTest, DamagedRecordsLoadNothing) {
    constexpr uint32_t pos = animtype::kPosition;
    struct Case {
        const char* what;
        Records records;
        bool loads;
    } cases[] = {
        {"a sound record",
         [](const Layout&) {
             // One key, two names and one volume: the lists have separate counts, which need not
             // agree.
             return Join({Head(animtype::kSound), {1, 0, 0}, {2, 0x0, 0x0}, {1, FloatBits(1.0f)}});
         },
         true},
        {"a position key",
         [](const Layout&) {
             return Join({Head(pos), {1, 0, FloatBits(5.0f), FloatBits(6.0f)}});
         },
         true},
        {"next pointing at itself",
         [](const Layout& l) {
             return Join({Head(pos, l.Word(0)), {0}});
         },
         false},
        {"next pointing backwards",
         [](const Layout& l) {
             // The second member, at word 8, points back to the first, which would make an endless
             // chain if it were followed.
             return Join({Head(pos, l.Word(8)), {0}, Head(pos, l.Word(0)), {0}});
         },
         false},
        {"next past the records",
         [](const Layout& l) {
             // This offset lies inside the file, but in the string table behind the last record.
             return Join({Head(pos, l.table + 2), {0}});
         },
         false},
        {"a key count past the end",
         [](const Layout&) {
             // At 12 bytes per key this count asks for 3 GiB, far more than the file holds.
             return Join({Head(pos), {0x10000000}});
         },
         false},
        {"one key more than the bytes",
         [](const Layout&) {
             // Two position keys need 24 bytes, and only three words, 12 bytes, follow the count.
             return Join({Head(pos), {2, 0, 0, 0}});
         },
         false},
        {"a negative morph count",
         [](const Layout&) {
             // Read as a signed number, this count is -1.
             return Join({Head(animtype::kMorph), {0xFFFFFFFFu}});
         },
         false},
        {"a morph count past the end",
         [](const Layout&) {
             return Join({Head(animtype::kMorph), {3, 0}});
         },
         false},
        {"too many sound names",
         [](const Layout&) {
             return Join({Head(animtype::kSound), {0}, {40, 0}});
         },
         false},
        {"too many volumes",
         [](const Layout&) {
             // Empty key and name lists come first so that reading gets as far as the volume
             // count.
             return Join({Head(animtype::kSound), {0}, {0}, {40}});
         },
         false},
        {"an unknown type id",
         [](const Layout&) {
             return Join({Head(AnimTypeId("ABCD")), {0}});
         },
         false},
        {"the empty type id",
         [](const Layout&) {
             return Join({Head(animtype::kEmpty), {0}});
         },
         false},
        {"a target index out of range",
         [](const Layout&) {
             // As a signed number this index is -1.
             return Join({Head(pos, kFileMapNull, kFileMapNull, 0xFFFFFFFFu), {0}});
         },
         false},
        {"a truncated record",
         [](const Layout&) {
             // Ends after three of the seven header words.
             return std::vector<uint32_t>{pos, 0, kFileMapNull};
         },
         false},
        {"1024 members", [](const Layout& l) { return LongChain(l, 1024); }, true},
        {"1025 members", [](const Layout& l) { return LongChain(l, 1025); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so a message from an earlier case cannot satisfy this one.
        animtest::LogCapture log;
        MapFile map(BuildMap(c.records));
        // Without this, the entry "x" of the previous case would still be registered.
        Singleton<AnimationManager>::Destroy();
        // The file itself loads even when a record is damaged; the damage shows only when the name
        // is first looked up.
        ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(map.path()));
        Animation* loaded = Manager()->GetAnimationByName("x");
        EXPECT_EQ(loaded != nullptr, c.loads);
        EXPECT_EQ(log.Text().find("Damaged animation record") != std::string::npos, !c.loads);
        // A second lookup gives the same answer: the same object if it loaded, and null again if
        // it did not.
        EXPECT_EQ(Manager()->GetAnimationByName("x"), loaded);  // the slot stays as it is
    }
}

TEST_F(AnimTest, SoundKeysOutsideEitherListPlayNothing) {
    // Two names, one volume; keys index 1 (no volume), 0, and 7 (nothing).
    MapFile map(BuildMap([](const Layout& l) {
        // Keys as time and index: 0 selects "b", which has no volume; 0.25 selects "a"; 0.5
        // selects 7, which is in neither list. Only "a" has both a name and a volume, so it alone
        // plays, with handle #1.
        return Join({Head(animtype::kSound),
                     {3, 0, 1, FloatBits(0.25f), 0, FloatBits(0.5f), 7},
                     {2, l.A(), l.B()},
                     {1, FloatBits(0.5f)}});
    }));
    ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(map.path()));
    auto* sound = dynamic_cast<AnimSound*>(Manager()->GetAnimationByName("x"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundNames(), (std::vector<std::string>{"a", "b"}));
    RecNode n("n");
    sound->Attach(&n);
    for (float t : {0.0f, 0.3f, 0.6f, 0.9f}) sound->ApplyAt(t, &n);
    sound->Detach(&n);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlaySoundEffect a 0.500 #1", "SoundManager::Stop #1",
                                                 "SoundManager::Stop #-1"}));
}
