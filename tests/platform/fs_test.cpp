/*
 * Checks file access that takes backslashes and any letter case on a case-sensitive file system,
 * along with the folder, mapping and documents-folder calls. Each fixture test gets its own
 * temporary folder as working directory, writes a tree there with the standard library under exact
 * names, then asks for the same entries through the platform calls under other spellings. A
 * derived fixture puts a home folder inside that tree and controls the environment variables that
 * lead to it. Working directory and environment belong to the whole process, so set-up saves them
 * and tear-down puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/sys/Fs.h"

namespace {

namespace stdfs = std::filesystem;

// A fresh folder tree that is also the working directory for the test.
class FsTest : public ::testing::Test {
protected:
    // The random suffix keeps runs that share the temporary folder apart. The old working
    // directory is saved before the assertion, because TearDown runs even when SetUp fails and
    // needs it.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = stdfs::temp_directory_path() /
                (std::string("qh_fs_") + info->name() + "_" + std::to_string(std::random_device{}()));
        stdfs::remove_all(root_);
        stdfs::create_directories(root_);
        previous_ = stdfs::current_path();
        ASSERT_TRUE(platform::SetWorkingDir(root_.string()));
    }
    // Steps out of the tree before deleting it, so the process is not left standing in a removed
    // folder.
    void TearDown() override {
        stdfs::current_path(previous_);
        stdfs::remove_all(root_);
    }

    // Goes around the resolver so that names differing only in case become separate files. The
    // stream is a temporary: it is closed, and the content flushed, before the function returns.
    void Write(const std::string& relative, const std::string& content) {
        const stdfs::path path = root_ / relative;
        stdfs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The whole file as read through platform::Open, or nothing when it does not open.
    static std::optional<std::string> Read(const std::string& path, const char* mode = "rb") {
        // An empty file gives an empty string and a failed open gives nullopt, so tests can tell
        // the two apart.
        FILE* f = platform::Open(path, mode);
        if (!f) return std::nullopt;
        std::string text;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        return text;
    }

    stdfs::path root_;
    stdfs::path previous_;
};

TEST_F(FsTest, ResolveMatchesEachComponentIgnoringCase) {
    Write("data/config.xml", "c");
    Write("data/levels/scores.xml", "s");
    Write("a.txt", "lower");
    Write("A.txt", "upper");
    // The request "Many\\b.Dat" equals none of these four, so byte order decides: 'B' (0x42) sorts
    // before 'b' (0x62) and 'D' (0x44) before 'd' (0x64), which puts B.DAT first.
    for (const char* name : {"b.dat", "B.DAT", "b.DAT", "B.dat"}) Write(std::string("many/") + name, name);

    // Matching goes folder by folder: after the first component without a match, the rest keeps
    // its spelling and only the separators change. The path is not tidied otherwise, so a leading
    // "./" and a doubled slash stay.
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"Data\\Config.XML", "data/config.xml"},
        {"DATA/Levels\\SCORES.xml", "data/levels/scores.xml"},
        {"a.txt", "a.txt"},                       // exact wins over the folded match
        {"A.txt", "A.txt"},
        {"a.TXT", "A.txt"},                       // several folded matches: first in byte order
        {"Many\\b.Dat", "many/B.DAT"},
        {"Data\\new.txt", "data/new.txt"},        // a missing last name keeps its spelling
        {"Data/Missing/Deeper.txt", "data/Missing/Deeper.txt"},
        {"./data//CONFIG.xml", "./data//config.xml"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Resolve(c.in), c.out) << c.in;

    const std::string absolute = root_.string() + "\\DATA\\config.XML";
    EXPECT_EQ(platform::Resolve(absolute), (root_ / "data/config.xml").string());
}

TEST_F(FsTest, OpenReadsThroughTheResolver) {
    Write("data/config.xml", "<config/>");
    Write("a.txt", "lower");
    Write("A.txt", "upper");
    EXPECT_EQ(Read("Data\\Config.XML"), "<config/>");
    EXPECT_EQ(Read("a.txt"), "lower");
    EXPECT_EQ(Read("A.txt"), "upper");
    EXPECT_EQ(Read("a.Txt"), "upper");
    EXPECT_EQ(Read("missing.txt"), std::nullopt);
}

// On Linux a plain fopen for reading succeeds on a folder and only the reads fail, which Read
// would report as an empty string. Getting nullopt shows that Open itself refuses.
TEST_F(FsTest, FoldersAreNotOpenedAsFiles) {
    Write("data/config.xml", "c");
    EXPECT_EQ(Read("Data", "rb"), std::nullopt);
    EXPECT_EQ(Read("data", "r"), std::nullopt);
    EXPECT_EQ(Read("data\\", "rt"), std::nullopt);
    EXPECT_EQ(platform::Open("Data", "wb"), nullptr);
}

TEST_F(FsTest, WritingCreatesTheNameAsSpelledInTheResolvedFolder) {
    Write("data/config.xml", "c");
    FILE* f = platform::Open("Data\\New.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("fresh", f);
    std::fclose(f);
    EXPECT_TRUE(stdfs::is_regular_file(root_ / "data/New.txt"));
    // The existing "data" served for "Data"; a second folder differing only in case would split
    // the tree.
    EXPECT_FALSE(stdfs::exists(root_ / "Data"));
    EXPECT_EQ(Read("DATA/new.TXT"), "fresh");

    // An existing file under another case is the one written.
    f = platform::Open("DATA\\CONFIG.XML", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("+", f);
    std::fclose(f);
    // Read takes the exact name first, so had the append made a separate CONFIG.XML, this would
    // still give "c".
    EXPECT_EQ(Read("data/config.xml"), "c+");
}

TEST_F(FsTest, TextModesDoNoLineEndTranslation) {
    FILE* f = platform::Open("log.txt", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("one\r\ntwo\n", f);
    std::fclose(f);
    EXPECT_EQ(Read("LOG.txt", "rt"), "one\r\ntwo\n");
}

TEST_F(FsTest, FolderAndFileOperationsShareTheResolver) {
    Write("data/config.xml", "c");
    EXPECT_TRUE(platform::Exists("Data\\Config.xml"));
    EXPECT_FALSE(platform::IsDirectory("Data\\Config.xml"));
    EXPECT_TRUE(platform::IsDirectory("DATA"));
    EXPECT_FALSE(platform::Exists("nope"));

    EXPECT_TRUE(platform::MakeDir("Profiles"));
    EXPECT_TRUE(stdfs::is_directory(root_ / "Profiles"));
    EXPECT_TRUE(platform::MakeDir("profiles"));  // existing under another case is fine
    EXPECT_FALSE(stdfs::exists(root_ / "profiles"));
    EXPECT_FALSE(platform::MakeDir("data/config.xml"));
    // Only the last component is made, unlike MakeWritableFolder, which also makes the parents.
    EXPECT_FALSE(platform::MakeDir("no/such/parent"));

    EXPECT_FALSE(platform::Remove("Data"));  // files only
    EXPECT_TRUE(stdfs::is_directory(root_ / "data"));
    EXPECT_TRUE(platform::Remove("Data\\CONFIG.xml"));
    EXPECT_FALSE(stdfs::exists(root_ / "data/config.xml"));
    EXPECT_FALSE(platform::Remove("Data\\CONFIG.xml"));

    EXPECT_TRUE(platform::SetWorkingDir("DATA"));
    // The temporary folder may be reached through a symbolic link, while the current path is
    // reported with links resolved, hence canonical.
    EXPECT_EQ(stdfs::current_path(), stdfs::canonical(root_ / "data"));
}

// Both kinds of slash count, and the result is an index: in "a/b\\c" the backslash at 3 is the
// last. Native changes separators only and keeps a trailing one.
TEST(Fs, NativeAndLastSeparator) {
    EXPECT_EQ(platform::Native("a\\b/c\\"), "a/b/c/");
    EXPECT_EQ(platform::LastSeparator("a/b\\c"), 3u);
    EXPECT_EQ(platform::LastSeparator("a\\b/c"), 3u);
    EXPECT_EQ(platform::LastSeparator("abc"), std::string_view::npos);
    EXPECT_EQ(platform::LastSeparator(""), std::string_view::npos);
}

TEST_F(FsTest, MappedFileMapsTheWholeFile) {
    // The length is given because the first byte is zero; built from the pointer alone, the string
    // would end there.
    Write("qh.data", std::string("\x00\x01\xFE\xFF", 4));
    Write("empty.bin", "");
    platform::MappedFile map;
    ASSERT_TRUE(map.Open("QH.DATA"));
    ASSERT_EQ(map.Size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.Data()), map.Size()), std::string("\x00\x01\xFE\xFF", 4));

    // A mapping of length zero is refused by the system, so an empty file counts as a failure. The
    // failed call also drops the earlier mapping, and the same object can be opened again later.
    EXPECT_FALSE(map.Open("empty.bin"));
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_FALSE(map.Open("missing.bin"));
    EXPECT_FALSE(map.Open("."));
    EXPECT_TRUE(map.Open("qh.data"));
    map.Close();
    EXPECT_EQ(map.Data(), nullptr);
}

// Sets environment variables for one test and puts the old values back.
class DocumentsTest : public FsTest {
protected:
    // The base runs first because home_ lies under root_. Each value is copied before its variable
    // is unset, since getenv's pointer need not survive that, and nullopt records a variable that
    // was not set at all. The user's own settings thus cannot reach a test.
    void SetUp() override {
        FsTest::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::unsetenv(name);
        }
        home_ = (root_ / "home").string();
        stdfs::create_directories(home_);
        ::setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        FsTest::TearDown();
    }

    // Folds result and output into one string: "false:unset" means the call failed and left its
    // argument untouched.
    std::string Documents() {
        std::string out = "unset";
        return platform::DocumentsFolder(out) ? out : "false:" + out;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string home_;
};

TEST_F(DocumentsTest, EnvironmentVariableComesFirst) {
    stdfs::create_directories(root_ / "EnvDocs");
    stdfs::create_directories(home_ + "/Documents");
    ::setenv("XDG_DOCUMENTS_DIR", (root_ / "EnvDocs").c_str(), 1);
    EXPECT_EQ(Documents(), (root_ / "EnvDocs").string());
    ::setenv("XDG_DOCUMENTS_DIR", (root_ / "Gone").c_str(), 1);
    // A variable naming a missing folder ends the search: home's Documents exists here and is
    // still not used.
    EXPECT_EQ(Documents(), "false:unset");
}

TEST_F(DocumentsTest, UserDirsFileWithHomeExpanded) {
    stdfs::create_directories(home_ + "/Docs");
    stdfs::create_directories(home_ + "/Documents");
    Write("home/.config/user-dirs.dirs",
          "# written by xdg-user-dirs-update\n"
          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
          "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(Documents(), home_ + "/Docs");

    // XDG_CONFIG_HOME moves the file.
    stdfs::create_directories(root_ / "Papers");
    // The file under home/.config still names Docs, so this answer shows the moved file replaces
    // it. The trailing slash is dropped from the result.
    Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (root_ / "Papers").string() + "/\"\n");
    ::setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
    EXPECT_EQ(Documents(), (root_ / "Papers").string());
}

TEST_F(DocumentsTest, HomeDocumentsWhenNothingIsSet) {
    EXPECT_EQ(Documents(), "false:unset");  // the folder must exist
    stdfs::create_directories(home_ + "/Documents");
    EXPECT_EQ(Documents(), home_ + "/Documents");
}

TEST_F(DocumentsTest, ThePathIsNamedWhetherOrNotTheFolderExists) {
    std::string out = "unset";
    ASSERT_TRUE(platform::DocumentsPath(out));
    EXPECT_EQ(out, home_ + "/Documents");
    EXPECT_FALSE(stdfs::exists(home_ + "/Documents")) << "naming it makes nothing";
    ::setenv("XDG_DOCUMENTS_DIR", (root_ / "Later/").c_str(), 1);
    ASSERT_TRUE(platform::DocumentsPath(out));
    EXPECT_EQ(out, (root_ / "Later").string());
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("HOME");
    // Reset so that the last check proves a failing call leaves the argument alone.
    out = "unset";
    EXPECT_FALSE(platform::DocumentsPath(out)) << "no HOME names nothing";
    EXPECT_EQ(out, "unset");
}

// Every missing parent is made; a file in the way, or a folder that cannot be
// made, is a failure (whoever runs the test: a file stops root too).
TEST_F(FsTest, MakeWritableFolderMakesEveryMissingParent) {
    // The mixed separators make three nested folders, a, b and c, in one call.
    EXPECT_TRUE(platform::MakeWritableFolder((root_ / "a/b\\c").string()));
    EXPECT_TRUE(stdfs::is_directory(root_ / "a/b/c"));
    EXPECT_TRUE(platform::MakeWritableFolder((root_ / "a/b/c").string())) << "an existing folder is fine";
    Write("file", "x");
    EXPECT_FALSE(platform::MakeWritableFolder((root_ / "file").string()));
    EXPECT_FALSE(platform::MakeWritableFolder((root_ / "file/below").string()));
    EXPECT_FALSE(stdfs::exists(root_ / "file/below"));
    EXPECT_FALSE(platform::MakeWritableFolder(""));
    EXPECT_TRUE(platform::MakeWritableFolder("relative/one")) << "from the working folder";
    EXPECT_TRUE(stdfs::is_directory(root_ / "relative/one"));
}

}  // namespace
