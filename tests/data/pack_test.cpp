/*
 * Exercises the mounted-pack layer of file:: from the outside: images are built in memory with a
 * Coder or taken from fixtures, mounted, then read back through file::Open, Read, Seek, Tell and
 * Close. The mounted pack is process-wide state, so a test mounts before it opens anything, and
 * the fixture unmounts afterwards. Some tests go past the handle functions to MountedPack() to
 * inspect the directory table or call OpenFile directly. The later tests corrupt images byte by
 * byte and expect a refused mount that leaves nothing mounted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Pack.h"
#include "platform/sys/Fs.h"
#include "tests/data/AllocationCount.h"
#include "tests/data/DataTestUtil.h"

using datatest::Coder;
using datatest::PackFile;

namespace {

// Reads from the handle's current position, not from the start, so a test can take a few bytes
// first and collect the rest here. A return of 0 ends the loop, which means a failed read looks
// like the end of the data. The handle stays open; closing it is the caller's job.
std::string ReadAll(file::Handle h) {
    std::string out;
    char buf[7];  // odd chunks, so reads straddle nothing in particular
    size_t got;
    while ((got = file::Read(buf, 1, sizeof buf, h)) > 0) out.append(buf, got);
    return out;
}

std::string ReadPackedWhole(const std::string& path) {
    file::Handle h = file::Open(path, "rb");
    // A distinct text rather than an empty string, so a failed open can't pass for an empty entry
    // in a comparison.
    if (!h) return "<missing>";
    std::string out = ReadAll(h);
    file::Close(h);
    return out;
}

class PackTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so neither the mount nor the module path leaks into the next
    // test. It also runs before the members are destroyed, so the pack is closed while dir_ still
    // exists.
    void TearDown() override {
        file::ClosePack();
        platform::SetModulePathOverride("");
    }

    // Mounts an image written to a fresh file.
    bool Mount(const std::string& image) {
        // Reuses one file name, so a test that mounts repeatedly closes the previous pack first.
        // path_ is kept because the truncation test resizes this file and the failure tests expect
        // its path in the debug message.
        path_ = dir_.Write("pack.dat", image);
        return file::OpenPack(path_);
    }

    testutil::TempDir dir_;
    std::string path_;
};

TEST_F(PackTest, SinglePathBuildsRootDataAndEntry) {
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("single.dat")));
    const auto& dirs = file::MountedPack()->Directories();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0].name, "root");
    EXPECT_TRUE(dirs[0].entries.empty());
    ASSERT_EQ(dirs[0].subdirectories.size(), 1u);
    // Directories sit in one flat list and refer to their children by index into it, so the
    // subdirectory value is looked up in dirs again.
    const file::PackDirectory& data = dirs[dirs[0].subdirectories[0]];
    EXPECT_EQ(data.name, "data");
    ASSERT_EQ(data.entries.size(), 1u);
    EXPECT_EQ(data.entries[0].name, "a.txt");
    EXPECT_TRUE(data.subdirectories.empty());

    // Requests are lower-cased and both separators work.
    EXPECT_EQ(ReadPackedWhole("DATA\\A.TXT"), "hello\n");
    EXPECT_EQ(ReadPackedWhole("data/a.txt"), "hello\n");
}

TEST_F(PackTest, EmptyComponentsFailUnlessThePackHasThem) {
    const Coder id = Coder::Identity();
    // The leading slash of "/top.txt" is stored as a directory with an empty name. That is why
    // "/top.txt" is found and "top.txt" is not, and why "/data/a.txt" fails: the empty-named
    // directory holds just top.txt.
    ASSERT_TRUE(Mount(datatest::BuildPack(id, {{"data/a.txt", "A"}, {"/top.txt", "T"}})));
    file::Storage* pack = file::MountedPack();
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"data/a.txt", true},   {"data//a.txt", false}, {"/data/a.txt", false}, {"data/a.txt/", false},
        {"data\\\\a.txt", false}, {"a.txt", false},     {"data", false},        {"/top.txt", true},
        {"\\TOP.TXT", true},    {"top.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        file::PackHandle* h = pack->OpenFile(c.path);
        EXPECT_EQ(h != nullptr, c.found);
        if (h) pack->Close(h);
    }
}

TEST_F(PackTest, StoredNamesWithCapitalsCannotBeOpened) {
    ASSERT_TRUE(Mount(datatest::BuildPack(Coder::Identity(), {{"Data/A.txt", "x"}})));
    // The request is lower-cased to "data/a.txt" while the stored name keeps its capitals, so even
    // the exact stored spelling doesn't match. Names have to be lower case when a pack is written.
    EXPECT_EQ(file::MountedPack()->OpenFile("Data/A.txt"), nullptr);
}

TEST_F(PackTest, CodedEntryDecodesExactlyItsBits) {
    // 13 bits: a b c a b c a b. The two bytes are the last of the file, so a
    // decoder reading a third byte would fail the open.
    const Coder small = Coder::Small();
    std::string image = datatest::BuildPack(small, {{"ab", "abcabcab", true}});
    ASSERT_TRUE(Mount(image));
    file::Storage* pack = file::MountedPack();
    const file::PackEntry& entry = pack->Directories()[0].entries.at(0);
    // The size of a coded entry counts bits, while its offset counts bytes from the start of the
    // image. 13 bits round up to 2 bytes, hence offset + 2 being the end of the file.
    EXPECT_EQ(entry.size, 13u);
    EXPECT_EQ(entry.offset + 2, image.size());

    file::Handle h = file::Open("ab", "rb");
    ASSERT_NE(h, nullptr);
    // Seeking to the end before any read shows that the decoded length is already known once the
    // open returns, though the directory gives just the bit count.
    EXPECT_EQ(file::Seek(h, 0, 2), 0);
    EXPECT_EQ(file::Tell(h), 8);  // symbols, not bits
    EXPECT_EQ(file::Seek(h, 0, 0), 0);
    EXPECT_EQ(ReadAll(h), "abcabcab");
    file::Close(h);
}

TEST_F(PackTest, ReadsAreCutToWholeElementsThatRemain) {
    const std::string forty(40, 'q');
    for (bool coded : {false, true}) {
        SCOPED_TRACE(coded ? "coded" : "stored");
        ASSERT_TRUE(Mount(datatest::BuildPack(Coder::Identity(), {{"e.bin", forty, coded}})));
        file::Handle h = file::Open("e.bin", "rb");
        ASSERT_NE(h, nullptr);
        uint32_t elements[10];
        // From 30, 10 of the 40 bytes remain. That is two whole 4-byte elements, so Read returns 2
        // and moves to 38; the last 2 bytes are neither delivered nor skipped.
        ASSERT_EQ(file::Seek(h, 30, 0), 0);
        EXPECT_EQ(file::Read(elements, 4, 10, h), 2u);
        EXPECT_EQ(file::Tell(h), 38);
        ASSERT_EQ(file::Seek(h, 40, 0), 0);
        EXPECT_EQ(file::Read(elements, 4, 10, h), 0u);
        EXPECT_EQ(file::Read(elements, 0, 10, h), 0u);  // element size 0 reads nothing
        EXPECT_EQ(file::Tell(h), 40);
        file::Close(h);
        file::ClosePack();
    }
}

TEST_F(PackTest, SeekOrigins) {
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += static_cast<char>('0' + i % 10);
    struct Case {
        const char* what;
        long start;
        long offset;
        int origin;
        int result;
        long position;
    } cases[] = {
        {"from the start", 7, 5, 0, 0, 5},       {"from the position", 7, 3, 1, 0, 10},
        {"from the end", 7, 0, 2, 0, 40},        {"past the end", 7, 10, 2, 0, 50},
        {"back from the end", 7, -4, 2, 0, 36},  {"unknown origin", 7, 5, 3, 0, 7},
        {"negative start", 7, -1, 0, -1, 7},     {"before the start", 7, -8, 1, -1, 7},
        {"before the start from the end", 7, -41, 2, -1, 7},
    };
    for (bool coded : {false, true}) {
        ASSERT_TRUE(Mount(datatest::BuildPack(Coder::Identity(), {{"e.bin", forty, coded}})));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (coded ? " (coded)" : " (stored)"));
            file::Handle h = file::Open("e.bin", "rb");
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(file::Seek(h, c.start, 0), 0);
            EXPECT_EQ(file::Seek(h, c.offset, c.origin), c.result);
            EXPECT_EQ(file::Tell(h), c.position);
            char ch = 0;
            if (c.position < 40) {
                EXPECT_EQ(file::Read(&ch, 1, 1, h), 1u);
                // The digit at position p is p % 10, so the byte read confirms that the data
                // follows the reported position: after -4 from the end, position 36 must give '6'.
                EXPECT_EQ(ch, forty[static_cast<size_t>(c.position)]);
            } else {
                EXPECT_EQ(file::Read(&ch, 1, 1, h), 0u);
                EXPECT_NE(file::Eof(h), 0);
            }
            file::Close(h);
        }
        file::ClosePack();
    }
}

TEST_F(PackTest, OpenEmptyEntriesHoldSeparateSlots) {
    ASSERT_TRUE(Mount(datatest::BuildPack(Coder::Identity(), {{"empty", ""}, {"full", "xyz"}})));
    file::Handle a = file::Open("empty", "rb");
    file::Handle b = file::Open("empty", "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // An entry of size 0 still has to occupy its slot. If a free slot were recognised by an empty
    // size, the second open would get the first one's handle.
    EXPECT_NE(a, b);
    file::Handle c = file::Open("full", "rb");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_NE(file::Eof(a), 0);
    char buf[4];
    EXPECT_EQ(file::Read(buf, 1, 4, a), 0u);
    EXPECT_EQ(ReadAll(c), "xyz");
    EXPECT_EQ(file::Close(a), 0);
    EXPECT_EQ(file::Close(b), 0);
    EXPECT_EQ(file::Close(c), 0);
    EXPECT_EQ(file::MountedPack()->Close(a), -1);  // no longer held
}

TEST_F(PackTest, HandleTableHolds1024Entries) {
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("single.dat")));
    std::vector<file::Handle> open;
    for (size_t i = 0; i < file::kPackHandleSlots; ++i) {
        file::Handle h = file::Open("data/a.txt", "rb");
        ASSERT_NE(h, nullptr) << i;
        open.push_back(h);
    }
    // A full table makes the open fail instead of taking over a handle in use. Closing one handle
    // must free exactly enough for one more open, and the reused slot has to deliver the contents
    // from their start.
    EXPECT_EQ(file::Open("data/a.txt", "rb"), nullptr);  // the 1025th
    file::Close(open.back());
    open.pop_back();
    file::Handle again = file::Open("data/a.txt", "rb");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadAll(again), "hello\n");
    open.push_back(again);
    for (file::Handle h : open) EXPECT_EQ(file::Close(h), 0);
}

TEST_F(PackTest, InterleavedHandlesKeepTheirPositions) {
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("stored.dat")));
    const std::string expected = testutil::ReadFile(datatest::Source("tests/fixtures/data/files/data/long.txt"));
    file::Handle a = file::Open("data/long.txt", "rb");
    file::Handle b = file::Open("data/long.txt", "rb");
    ASSERT_TRUE(a && b);
    std::string ra, rb;
    char buf[5];
    size_t got;
    // The two handles advance at different rates, 3 and 5 bytes a turn, so a position shared
    // between them would mix up both results. The inner read may overwrite got because the loop
    // condition sets it again before it is tested.
    while ((got = file::Read(buf, 1, 3, a)) > 0) {
        ra.append(buf, got);
        if ((got = file::Read(buf, 1, 5, b)) > 0) rb.append(buf, got);
    }
    // b runs ahead of a and is normally drained by now; this picks up whatever would be left if
    // its reads came back short.
    rb += ReadAll(b);
    EXPECT_EQ(ra, expected);
    EXPECT_EQ(rb, expected);
    file::Close(a);
    file::Close(b);
}

TEST_F(PackTest, ShortReadAdvancesByTheBytesDelivered) {
    // The entry lies far behind the directory, beyond what the mount left buffered.
    ASSERT_TRUE(Mount(datatest::BuildPack(Coder::Identity(),
                                          {{"a.bin", std::string(20000, 'a')}, {"e.bin", std::string(40, 'z')}})));
    // The pack file loses its last 15 bytes while mounted.
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) - 15);
    file::Handle h = file::Open("e.bin", "rb");
    ASSERT_NE(h, nullptr);
    char buf[40];
    EXPECT_EQ(file::Read(buf, 1, 40, h), 25u);
    EXPECT_EQ(file::Tell(h), 25);
    file::Close(h);
}

TEST_F(PackTest, MergeKeepsMountedNamesAndDecodesThroughTheOtherTree) {
    datatest::LogCapture log;
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("coded.dat")));
    ASSERT_TRUE(file::MergePack(datatest::Fixture("other.dat")));
    // A name present in both packs is logged without its folder and doesn't fail the merge. The
    // checks below then read the clashing name and two others, so entries from both packs must
    // stay readable side by side.
    EXPECT_EQ(log.Text(), "file exists in pack:a.txt\n");
    EXPECT_EQ(ReadPackedWhole("data/a.txt"), "hello\n");
    EXPECT_EQ(ReadPackedWhole("data/b.txt"),
              testutil::ReadFile(datatest::Source("tests/fixtures/data/files/other/b.txt")));
    EXPECT_EQ(ReadPackedWhole("data/long.txt"),
              testutil::ReadFile(datatest::Source("tests/fixtures/data/files/data/long.txt")));
}

TEST_F(PackTest, MergedStoredEntriesReadFromTheirOwnFile) {
    const Coder id = Coder::Identity();
    ASSERT_TRUE(Mount(datatest::BuildPack(id, {{"x/one.txt", "first pack"}})));
    // Both packs have a folder x, so its entries must join the existing directory, while y is new.
    // Offsets are relative to an entry's own file; reading two.txt at its offset in the first pack
    // would give wrong bytes.
    const std::string other = dir_.Write("other.dat", datatest::BuildPack(id, {{"x/two.txt", "second pack"},
                                                                            {"y/three.txt", "third"}}));
    ASSERT_TRUE(file::MergePack(other));
    file::Handle one = file::Open("x/one.txt", "rb");
    file::Handle two = file::Open("x/two.txt", "rb");
    ASSERT_TRUE(one && two);
    // Zero-filled and one byte longer than what is read, so the contents are terminated for
    // EXPECT_STREQ.
    char c1[6] = {}, c2[7] = {};
    EXPECT_EQ(file::Read(c1, 1, 5, one), 5u);
    EXPECT_EQ(file::Read(c2, 1, 6, two), 6u);
    EXPECT_EQ(ReadAll(one), " pack");
    EXPECT_EQ(ReadAll(two), " pack");
    EXPECT_STREQ(c1, "first");
    EXPECT_STREQ(c2, "second");
    file::Close(one);
    file::Close(two);
    EXPECT_EQ(ReadPackedWhole("y/three.txt"), "third");
}

TEST_F(PackTest, AppendedPackIsFoundBehindTheExecutable) {
    const std::string pack = datatest::BuildPack(Coder::Identity(), {{"data/a.txt", "appended"}});
    const std::string marker = file::PackMarker();
    // Each tail puts a false start near the real marker. With "P......" the 8 bytes from that P
    // end on the real marker's first byte; with the marker cut short, seven bytes match and the
    // eighth is again the real P. A search that discards the whole window after a mismatch would
    // step over the pack.
    struct Case {
        const char* what;
        std::string tail;  // the executable's last bytes before the pack
    } cases[] = {
        {"no P nearby", "xyz"},
        {"P right before", "P"},
        {"P two before", "P."},
        {"P three before", "P.."},
        {"P four before", "P..."},
        {"P five before", "P...."},
        {"P six before", "P....."},
        {"P seven before", "P......"},
        {"a marker cut short", marker.substr(0, 7)},
        {"P seven before, another right before", "P.....P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string exe(4000, '\x90');
        exe[100] = 'P';
        exe += c.tail;
        // The pack's offsets were computed for an image starting at 0, but here it starts behind
        // at least 4001 bytes. Reading "appended" correctly requires them to be taken from where
        // the marker was found.
        const std::string path = dir_.Write("game.exe", exe + pack);
        platform::SetModulePathOverride(path);
        ASSERT_TRUE(file::OpenExePack());
        EXPECT_EQ(ReadPackedWhole("data/a.txt"), "appended");
        file::ClosePack();
    }
}

TEST_F(PackTest, NoAppendedPackMountsNothingQuietly) {
    datatest::DebugCapture debug;
    // Every byte is a possible first byte of the marker, yet no marker follows. Neither this nor a
    // missing file is an error worth a debug message, unlike a damaged pack, which reports "bad
    // pack:".
    platform::SetModulePathOverride(dir_.Write("game.exe", std::string(5000, 'P')));
    EXPECT_FALSE(file::OpenExePack());
    EXPECT_EQ(file::MountedPack(), nullptr);
    EXPECT_FALSE(file::OpenPack(dir_ / "missing.dat"));
    EXPECT_EQ(debug.Text(), "");
    EXPECT_EQ(file::Open("data/a.txt", "rb"), nullptr);
}

TEST_F(PackTest, EveryTruncationFailsTheMount) {
    for (const char* fixture : {"single.dat", "other.dat"}) {
        const std::string good = testutil::ReadFile(datatest::Fixture(fixture));
        ASSERT_GT(good.size(), 20u);
        // Covers the empty file up to one byte short of complete. The last cut fails because the
        // final contents no longer fit.
        for (size_t size = 0; size < good.size(); ++size) {
            SCOPED_TRACE(std::string(fixture) + " cut to " + std::to_string(size));
            datatest::DebugCapture debug;
            EXPECT_FALSE(Mount(good.substr(0, size)));
            EXPECT_EQ(file::MountedPack(), nullptr);
            EXPECT_EQ(debug.Text(), "bad pack:" + path_ + "\n");
        }
        // The uncut image still mounts, so the failures above come from the cut and leave nothing
        // behind that blocks a later mount.
        EXPECT_TRUE(Mount(good));
        file::ClosePack();
    }
}

TEST_F(PackTest, DamagedDirectoriesFailTheMount) {
    const Coder id = Coder::Identity();
    const std::string good = datatest::BuildPack(id, {{"data/a.txt", "hello"}});
    // The image starts with the 8-byte marker and a 4-byte count, then the tree, then another
    // 4-byte field before the first record. A record is the name's length in bits, the name's
    // bytes, the coded flag, the offset and the size. The identity coder spends 8 bits per
    // character, so "data/a.txt" takes 10 bytes and the offset field lies 18 bytes into the
    // record.
    const size_t treeEnd = 12 + id.tree.size();
    const size_t firstRecord = treeEnd + 4;
    const size_t nameBytes = std::string("data/a.txt").size();
    const size_t offsetField = firstRecord + 4 + nameBytes + 4;
    const size_t sizeField = offsetField + 4;

    std::vector<std::pair<std::string, std::string>> cases;
    {
        std::string s = good;
        s[0] = 'Q';
        cases.push_back({"bad signature", s});
    }
    {
        std::string s = good;
        datatest::SetU32(s, 8, 0xFFFFFFFFu);
        cases.push_back({"huge count", s});
    }
    {
        std::string s = good;
        datatest::SetU32(s, 8, 2);
        cases.push_back({"count one too many", s});
    }
    {
        std::string s = good;
        datatest::SetU32(s, firstRecord, 0xFFFFFFF0u);
        cases.push_back({"huge name length", s});
    }
    {
        std::string s = good;
        datatest::SetU32(s, offsetField, static_cast<uint32_t>(good.size()));
        cases.push_back({"offset past the end", s});
    }
    {
        std::string s = good;
        // The contents are 5 bytes and end the file, so 6 is the smallest size that no longer
        // fits.
        datatest::SetU32(s, sizeField, 6);
        cases.push_back({"size past the end", s});
    }
    {
        std::string s = good;
        datatest::SetU32(s, offsetField - 4, 1);  // coded: 5 bits still fit, 6 * 8 would not
        datatest::SetU32(s, sizeField, 6 * 8);
        cases.push_back({"coded size past the end", s});
    }
    {
        Coder leaf;
        // A 0 byte followed by a symbol is a leaf. As the root it would give its symbol a code of
        // no bits, and a length in bits couldn't tell how many symbols to produce. The count is 0,
        // so the refusal must come from the tree itself. The explicit length keeps the leading
        // zero byte from ending the string.
        leaf.tree = std::string("\0a", 2);
        std::string s = file::PackMarker();
        datatest::PutU32(s, 0);
        s += leaf.tree;
        datatest::PutU32(s, 0);
        cases.push_back({"root leaf", s});
    }
    {
        // Only a 0-child: the name "b" needs a 1 bit.
        Coder half;
        half.tree = std::string("\1\0a", 3);
        std::string s = file::PackMarker();
        datatest::PutU32(s, 1);
        s += half.tree;
        datatest::PutU32(s, 0);
        datatest::PutU32(s, 2);
        // Bits are taken from the lowest up: 2 is binary 10, so the first step yields 'a' and the
        // second looks for a child that doesn't exist.
        s += '\2';  // bits 0, 1
        datatest::PutU32(s, 0);
        datatest::PutU32(s, 0);
        datatest::PutU32(s, 0);
        cases.push_back({"name steps into a missing child", s});
    }
    {
        // A chain of 600 nodes with only 0-children.
        std::string s = file::PackMarker();
        datatest::PutU32(s, 0);
        // 600 inner nodes and the leaf make 601, well formed apart from their number.
        s += std::string(600, '\1');
        s += std::string("\0a", 2);
        datatest::PutU32(s, 0);
        cases.push_back({"tree of more than 511 nodes", s});
    }
    {
        std::string s = good.substr(0, treeEnd - 1);  // the tree ends inside the file
        cases.push_back({"tree cut short", s});
    }
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        datatest::DebugCapture debug;
        EXPECT_FALSE(Mount(image));
        EXPECT_EQ(file::MountedPack(), nullptr);
        EXPECT_EQ(debug.Text(), "bad pack:" + path_ + "\n");
    }
    EXPECT_TRUE(Mount(good));
}

// A directory that claims more than the file can hold fails the mount before
// anything is allocated for the claim: a name of 0xFFFFFFF0 bits (half a
// gigabyte of name bytes) in a pack of 64 KiB, and a count far beyond the
// records that follow (each of which would otherwise become an entry before
// the file runs out). What the mount allocates stays below the file's size.
TEST_F(PackTest, AClaimBeyondTheFileFailsBeforeItIsAllocated) {
    const Coder id = Coder::Identity();
    std::string hugeName = datatest::BuildPack(id, {{"data/a.txt", std::string(65536, 'x')}});
    const size_t firstRecord = 12 + id.tree.size() + 4;
    datatest::SetU32(hugeName, firstRecord, 0xFFFFFFF0u);
    // The 1000 records are valid and 16 bytes long, so nothing in them stops the mount early; just
    // the count is out of proportion to the roughly 16000 bytes that follow.
    std::string hugeCount = file::PackMarker();
    datatest::PutU32(hugeCount, 0xFFFFFFFFu);
    hugeCount += id.tree;
    datatest::PutU32(hugeCount, 0);
    for (int i = 0; i < 1000; ++i)
        for (int field = 0; field < 4; ++field) datatest::PutU32(hugeCount, 0);  // an empty name at offset 0, size 0
    for (const auto& [what, image] : {std::pair<const char*, std::string>{"huge name length", hugeName},
                                      {"count beyond the records", hugeCount}}) {
        SCOPED_TRACE(what);
        datatest::DebugCapture debug;
        // Written here rather than through Mount, so that writing the file and building its path
        // stay outside the counted scope. Bytes() is read before the counter goes out of scope.
        const std::string path = dir_.Write("pack.dat", image);
        size_t allocated = 0;
        {
            datatest::AllocationCounter counter;
            EXPECT_FALSE(file::OpenPack(path));
            allocated = counter.Bytes();
        }
        EXPECT_LE(allocated, image.size());
    }
}

TEST_F(PackTest, ContentsThatStepIntoAMissingChildFailThatOpenOnly) {
    Coder half;
    half.tree = std::string("\1\0a", 3);  // only 'a' = 0 exists
    half.codes = {{'a', "0"}};
    // The names use the tree as well, so they consist of 'a' alone. The contents take 2 and 3
    // bits, one byte each, which makes the image's last two bytes the two bodies in order.
    std::string image = datatest::BuildPack(half, {{"a", "aa", true}, {"aa", "aaa", true}});
    // Give the first entry's contents a 1 bit.
    const size_t firstBody = image.size() - 2;
    // The bits are now 0, 1: one 'a', then a missing child. Mounting doesn't decode contents, so
    // the damage shows when the entry is opened, and the neighbouring entry is unaffected.
    image[firstBody] = '\2';
    ASSERT_TRUE(Mount(image));
    EXPECT_EQ(file::Open("a", "rb"), nullptr);
    EXPECT_EQ(ReadPackedWhole("aa"), "aaa");
}

TEST_F(PackTest, DirPackListsEveryFileLowerCased) {
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("tree.dat")));
    std::vector<std::string> names;
    file::MountedPack()->ForEachEntry(
        [&names](const std::string& path, const file::PackEntry&) { names.push_back(path); });
    // The comparison includes the order: a directory's own files come before those of its
    // subdirectories, and the paths are complete from the root, without the root's name.
    EXPECT_EQ(names, (std::vector<std::string>{"readme.txt", "data/one.txt", "data/sub/two.txt"}));
    EXPECT_EQ(ReadPackedWhole("Data/Sub/Two.txt"), "two\n");
}

TEST(PackMarker, IsBuiltAtRunTime) {
    // OpenExePack looks for these eight bytes in the executable, where a complete literal could be
    // met ahead of the appended pack. The expected value is therefore joined from two pieces here
    // too.
    EXPECT_EQ(file::PackMarker(), std::string("PACK") + "FILE");
}

}  // namespace
