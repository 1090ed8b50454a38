/*
 * Checks how a path leads to bytes, through the language mark, a loose file or the open pack, and
 * how the end of a file, FileBuffer and several threads behave on top of that. A second fixture
 * checks which folder is chosen for user data and what is reported when a folder cannot be made.
 * The pack, the working folder and the environment belong to the whole process, so the fixtures
 * and InFolder put them back for the tests that follow. Since a loose file wins over a packed one,
 * tests of the pack have to make sure that no loose file has the same path.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Document.h"
#include "core/File.h"
#include "core/Pack.h"
#include "platform/sys/Fs.h"
#include "tests/data/DataTestUtil.h"
#include "tests/data/TraceLoader.h"

namespace {

// Reads a file through the file layer, loose or packed. "<missing>" tells a file that did not open
// from one that is empty.
std::string ReadPacked(const std::string& path) {
    file::Handle h = file::Open(path, "rb");
    if (!h) return "<missing>";
    std::string out;
    // An odd, small buffer, so that longer files take several reads and a position that went wrong
    // between two reads would show.
    char buf[11];
    size_t got;
    while ((got = file::Read(buf, 1, sizeof buf, h)) > 0) out.append(buf, got);
    file::Close(h);
    return out;
}

// Runs a test in a scratch working folder and restores the old one.
class InFolder {
public:
    InFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    // Runs before the members are destroyed, so the process has left the scratch folder by the
    // time TempDir goes.
    ~InFolder() { std::filesystem::current_path(previous_); }
    const testutil::TempDir& dir() const { return dir_; }

private:
    testutil::TempDir dir_;
    std::filesystem::path previous_;
};

class FileLayerTest : public ::testing::Test {
protected:
    // The open pack is shared by the whole process; left open, it could answer lookups in the next
    // test.
    void TearDown() override { file::ClosePack(); }
};

TEST_F(FileLayerTest, LanguageCodeReplacesTheFirstMarkOnly) {
    InFolder folder;
    folder.dir().Write("sounds/EN/a.ogg", "english");
    // The second mark is part of the real file name here, so the file is found only if the
    // replacement stops after the first.
    folder.dir().Write("x/EN/%%.txt", "first only");
    folder.dir().Write("y/E/a.txt", "short code");
    folder.dir().Write("z/DE/a.txt", "german");
    struct Case {
        const char* code;  // null: no application
        const char* path;
        const char* expected;
    } cases[] = {
        {"EN", "sounds/%%/a.ogg", "english"},
        {nullptr, "sounds/%%/a.ogg", "english"},  // "EN" until configured
        {"EN", "x/%%/%%.txt", "first only"},
        {"E", "y/%%/a.txt", "short code"},
        {"DEU", "z/%%/a.txt", "german"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code ? c.code : "(no application)") + " " + c.path);
        if (c.code) {
            // The host lives just for this block, so the case with a null code runs without an
            // application. The codes show that at most two letters are used: "DEU" finds the
            // folder DE, and "E" stays as it is.
            datatest::DataHost app;
            app.SetLanguage(c.code);
            EXPECT_EQ(ReadPacked(c.path), c.expected);
        } else {
            EXPECT_EQ(ReadPacked(c.path), c.expected);
        }
    }
}

TEST_F(FileLayerTest, LanguageCodeAlsoServesThePackLookup) {
    // The packed name is in lower case while the language is set as "DE", so the lookup has to
    // replace the mark and also ignore case.
    const std::string pack = datatest::BuildPack(datatest::Coder::Identity(), {{"sounds/de/a.ogg", "packed"}});
    testutil::TempDir dir;
    ASSERT_TRUE(file::OpenPack(dir.Write("p.dat", pack)));
    datatest::DataHost app;
    app.SetLanguage("DE");
    EXPECT_EQ(ReadPacked("sounds/%%/a.ogg"), "packed");
}

TEST_F(FileLayerTest, LooseFileBeatsThePackedOne) {
    InFolder folder;
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("single.dat")));
    EXPECT_EQ(ReadPacked("data/a.txt"), "hello\n");
    // Written while the pack is open and after the packed file has been read once, so the next
    // Open has to look at the disk again.
    folder.dir().Write("Data/A.txt", "loose");
    EXPECT_EQ(ReadPacked("data/a.txt"), "loose");    // the disk folds case where the spelling does not exist
    EXPECT_EQ(ReadPacked("data\\a.txt"), "loose");
}

TEST_F(FileLayerTest, EndOfFileOnDiskAndInThePack) {
    InFolder folder;
    folder.dir().Write("data/a.txt", "hello\n");
    const std::string packPath = folder.dir().Write("p.dat", testutil::ReadFile(datatest::Fixture("single.dat")));
    char buf[8];

    file::Handle disk = file::Open("data/a.txt", "rb");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(file::Read(buf, 1, 6, disk), 6u);
    EXPECT_EQ(file::Eof(disk), 0);  // only a read past the end tells
    EXPECT_EQ(file::Read(buf, 1, 1, disk), 0u);
    EXPECT_NE(file::Eof(disk), 0);
    EXPECT_EQ(file::Error(disk), 0);
    EXPECT_EQ(file::Close(disk), 0);

    ASSERT_TRUE(file::OpenPack(packPath));
    // The loose copy would win over the packed one, so it has to go before the pack can answer for
    // the same path.
    std::filesystem::remove(folder.dir() / "data/a.txt");
    file::Handle packed = file::Open("data/a.txt", "rb");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(file::Eof(packed), 0);
    // Reads exactly the six bytes of the file. On disk that does not yet count as the end; in the
    // pack it does.
    EXPECT_EQ(file::Read(buf, 1, 6, packed), 6u);
    EXPECT_NE(file::Eof(packed), 0);  // at the size already
    EXPECT_EQ(file::Error(packed), 0);
    EXPECT_EQ(file::Close(packed), 0);
}

TEST_F(FileLayerTest, FileBufferCases) {
    InFolder folder;
    folder.dir().Write("empty.txt", "");
    folder.dir().Write("text.txt", "abc");
    std::filesystem::create_directories(folder.dir().path() / "folder");
    {
        FileBuffer empty("empty.txt");
        ASSERT_TRUE(empty.IsLoaded());
        EXPECT_EQ(empty.GetSize(), 0u);
        // FileBuffer puts a newline and a NUL after the contents, and GetSize counts neither. An
        // empty file therefore has size 0 and still holds readable text.
        EXPECT_EQ(empty.GetData()[0], '\n');
        EXPECT_EQ(empty.GetData()[1], '\0');
    }
    {
        FileBuffer text("text.txt");
        ASSERT_TRUE(text.IsLoaded());
        EXPECT_EQ(text.GetSize(), 3u);
        EXPECT_STREQ(reinterpret_cast<const char*>(text.GetData()), "abc\n");
    }
    EXPECT_FALSE(FileBuffer("missing.txt").IsLoaded());
    // A path that exists but names a folder counts as not loaded, just like a missing file.
    EXPECT_FALSE(FileBuffer("folder").IsLoaded());
    EXPECT_EQ(FileBuffer("missing.txt").GetSize(), 0u);

    ASSERT_TRUE(file::OpenPack(datatest::Fixture("coded.dat")));
    FileBuffer packed("data/long.txt");
    ASSERT_TRUE(packed.IsLoaded());
    const std::string expected = testutil::ReadFile(datatest::Source("tests/fixtures/data/files/data/long.txt"));
    // Built with an explicit length, so the newline that follows the data stays out of the
    // comparison and is checked separately.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize()), expected);
    EXPECT_EQ(packed.GetData()[packed.GetSize()], '\n');
    FileBuffer packedEmpty("data/empty.bin");
    EXPECT_TRUE(packedEmpty.IsLoaded());
    EXPECT_EQ(packedEmpty.GetSize(), 0u);
}

TEST_F(FileLayerTest, ThreadsShareThePack) {
    datatest::DataHost app;
    ASSERT_TRUE(file::OpenPack(datatest::Fixture("stored.dat")));
    const std::vector<std::string> files = {"data/long.txt", "data/a.txt", "docs/items.xml", "data/empty.bin"};
    const std::vector<std::string> docs = {"docs/items.xmlb", "docs/config.xmlb"};
    datatest::TraceLoaders loaders;

    // The expected contents are read on this thread before the others start. The two assertions
    // below make sure they are real data, as two failed reads would also compare equal.
    std::vector<std::string> expectedFiles;
    for (const auto& f : files) expectedFiles.push_back(ReadPacked(f));
    ASSERT_EQ(expectedFiles[1], "hello\n");
    std::vector<std::vector<std::string>> expectedTraces;
    for (const auto& d : docs) expectedTraces.push_back(datatest::Trace(d.c_str(), nullptr));
    ASSERT_GT(expectedTraces[0].size(), 10u);

    // Atomic because all three threads add to it. They just count, and the one expectation is
    // checked after they have joined.
    std::atomic<int> mismatches{0};
    auto reader = [&](size_t chunk) {
        for (int round = 0; round < 20; ++round) {
            for (size_t i = 0; i < files.size(); ++i) {
                file::Handle h = file::Open(files[i], "rb");
                if (!h) {
                    ++mismatches;
                    continue;
                }
                std::string got;
                std::vector<char> buf(chunk);
                size_t n;
                while ((n = file::Read(buf.data(), 1, chunk, h)) > 0) got.append(buf.data(), n);
                file::Close(h);
                if (got != expectedFiles[i]) ++mismatches;
            }
        }
    };
    auto walker = [&]() {
        for (int round = 0; round < 10; ++round)
            for (size_t i = 0; i < docs.size(); ++i)
                if (datatest::Trace(docs[i].c_str(), nullptr) != expectedTraces[i]) ++mismatches;
    };
    // Different chunk sizes make the two readers move through the same files at different
    // positions while the third thread walks documents. Each thread traces into its own list,
    // since t_trace is thread-local.
    std::thread t1(reader, 13), t2(reader, 64), t3(walker);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

namespace {

// The folder of the log and the profiles, with a temporary HOME and a
// program folder of the test's own.
class UserDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These variables can influence which folder is chosen, so the settings of the machine are
        // taken out of the test.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            // An empty optional means that the variable was not set. TearDown then removes it
            // again, rather than setting it to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", (dir_ / "home").c_str(), 1);
        std::filesystem::create_directories(dir_ / "home");
        std::filesystem::create_directories(dir_ / "run");
        platform::SetModulePathOverride(dir_ / "run/quillhart");
    }
    void TearDown() override {
        platform::SetModulePathOverride("");
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    testutil::TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserDataFolderTest, MadeWithItsParentsElseDataBesideTheProgramElseOneLine) {
    const std::string documents = dir_ / "home/Documents";
    // The part below the Documents folder is expected with backslashes in the answer, while the
    // folder on disk and the messages use the spelling with slashes, kept in "spelled".
    const std::string preferred = documents + "\\Brass Otter\\Quillhart";
    const std::string fallback = dir_ / "run/Data";
    const std::string spelled = documents + "/Brass Otter/Quillhart";
    // A read-only HOME keeps even the owner out, unless the tests run as root.
    const bool honoursModes = ::geteuid() != 0;
    struct Case {
        const char* name;
        bool documentsExists;
        // A plain file in place of a folder makes creation fail with "Not a directory", whichever
        // user runs the tests.
        bool documentsBlocked;  // a file where the folder should be
        bool fallbackBlocked;
        bool homeReadOnly;
        bool noHome;
        std::string folder;  // the answer
        std::string made;    // the folder that then exists
        std::string err;
        std::string why;
    } cases[] = {
        {"Documents exists", true, false, false, false, false, preferred, spelled, "", "the Documents folder"},
        {"no Documents yet", false, false, false, false, false, preferred, spelled, "", "the Documents folder"},
        {"Documents cannot be made", false, true, false, false, false, fallback, fallback, "",
         "cannot write " + spelled + ": Not a directory"},
        {"a read-only HOME", false, false, false, true, false, honoursModes ? fallback : preferred,
         honoursModes ? fallback : spelled, "",
         honoursModes ? "cannot write " + spelled + ": Permission denied" : "the Documents folder"},
        {"no HOME", false, false, false, false, true, fallback, fallback, "", "no Documents folder: HOME is not set"},
        {"neither can be written", false, true, true, false, false, fallback, "",
         "cannot write " + spelled + " or " + fallback + ": no log, nothing saved\n",
         "cannot write " + spelled + ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one temporary folder, so whatever the previous case made or blocked is
        // removed first.
        std::filesystem::remove_all(dir_ / "home/Documents");
        std::filesystem::remove_all(dir_ / "run/Data");
        if (c.documentsExists) std::filesystem::create_directories(documents);
        if (c.documentsBlocked) dir_.Write("home/Documents", "not a folder");
        if (c.fallbackBlocked) dir_.Write("run/Data", "not a folder");
        // Mode 0555 allows reading and entering the folder but not creating anything in it. The
        // mode is reset at the end of the case; otherwise the next case could not set up its
        // Documents folder.
        if (c.homeReadOnly) ::chmod((dir_ / "home").c_str(), 0555);
        if (c.noHome) unsetenv("HOME");
        ::testing::internal::CaptureStderr();
        std::string why;
        EXPECT_EQ(GetUserDataFolder("Quillhart", &why), c.folder);
        // Compared in full, so the fallback has to be silent: a line is expected only when neither
        // folder can be written. The reason for the choice comes back through "why" in each case.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(why, c.why);
        // Empty when neither folder can be made. The fallback path is still the answer then, but
        // no folder exists there.
        if (!c.made.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(c.made)) << c.made;
        }
        ::chmod((dir_ / "home").c_str(), 0755);
        // Sets HOME again for the next case, as the case without HOME removed it.
        setenv("HOME", (dir_ / "home").c_str(), 1);
    }
}

}  // namespace
