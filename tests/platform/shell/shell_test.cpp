// The link opener: only a plain http(s) address goes out, whole, as the one
// argument of "xdg-open"; everything else opens nothing. The wallpaper
// calls: only a GNOME-family desktop with "gsettings" takes one, as a file://
// address in one argument of two "gsettings" runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <optional>

#include "platform/shell/Shell.h"
#include "tests/common/DebugCapture.h"
#include "tests/common/TempDir.h"

namespace {

using platform::shell::IsWebLink;
using platform::shell::OpenLink;
using platform::shell::RecordBackend;
using platform::shell::SystemBackend;

// One table serves both link tests. An empty opened doubles as the mark of a refusal, so an
// accepted case must name its full address.
struct LinkCase {
    const char* label;
    std::string text;
    std::string opened;  // the argument that goes out; empty: refused
};

// A valid address of exactly n bytes.
std::string LinkOfLength(size_t n) {
    // The prefix is 20 bytes, so n must be at least 20: the subtraction is unsigned and would wrap
    // below that. For 1023 it appends 1003 letters.
    std::string link = "https://example.org/";
    link.append(n - link.size(), 'a');
    return link;
}

// The 1023 and 1024 byte cases sit on either side of the length limit. Line ends and blanks are
// dropped at the end of the text only; a blank in front or inside refuses the whole address.
std::vector<LinkCase> Cases() {
    return {
        {"line end dropped", "https://example.org/x\r\n", "https://example.org/x"},
        {"scheme in capitals, query", "HTTP://Example.org/a?b=1&c=2", "HTTP://Example.org/a?b=1&c=2"},
        {"shell characters stay one argument", "https://example.org/$(id)", "https://example.org/$(id)"},
        {"trailing blanks", "http://example.org \t", "http://example.org"},
        {"1023 bytes", LinkOfLength(1023), LinkOfLength(1023)},
        {"file scheme", "file:///etc/passwd", ""},
        {"no host", "https://", ""},
        {"no host before the path", "https:///x", ""},
        {"script", "javascript:alert(1)", ""},
        {"shell command", "\"; touch x\"", ""},
        {"blank inside", "https://a b", ""},
        {"leading blank", " https://example.org", ""},
        {"empty", "", ""},
        {"line end only", "\r\n", ""},
        {"1024 bytes", LinkOfLength(1024), ""},
        {"control character", std::string("https://example.org/\x01"), ""},
        {"no scheme", "example.org", ""},
    };
}

TEST(WebLink, AcceptsOnlyPlainHttpAddresses) {
    for (const LinkCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsWebLink(c.text), !c.opened.empty());
    }
}

TEST(WebLink, OpenLinkHandsTheTrimmedAddressToTheBackend) {
    for (const LinkCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        auto backend = std::make_unique<RecordBackend>();
        // The pointer is taken before the move, because SetBackend takes over the object. It can
        // be used until the next SetBackend call, which comes in the next round.
        RecordBackend* record = backend.get();
        platform::shell::SetBackend(std::move(backend));
        // A new capture for each case, so the text compared below holds the output of this one
        // call.
        testutil::DebugCapture debug;
        EXPECT_EQ(OpenLink(c.text), !c.opened.empty());
        if (c.opened.empty()) {
            EXPECT_TRUE(record->Calls().empty());
            EXPECT_EQ(debug.Text(), "");
        } else {
            // ASSERT rather than EXPECT: the next line reads element 0, which must exist.
            ASSERT_EQ(record->Calls().size(), 1u);
            EXPECT_EQ(record->Calls()[0], (std::vector<std::string>{"xdg-open", c.opened}));
            EXPECT_EQ(debug.Text(), "shell: xdg-open " + c.opened + "\n");
        }
    }
    // Takes the recording backend out again, so that it does not carry over into later tests of
    // the same process.
    platform::shell::SetBackend(nullptr);
}

// Only the exact value "record" selects the recording backend. An empty or unknown value is no
// error and ends up with another backend, just as "system" does.
TEST(WebLink, QhShellPicksTheBackend) {
    const struct {
        const char* value;
        bool record;
    } cases[] = {{"record", true}, {"system", false}, {"", false}, {"pipe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The last argument lets setenv overwrite, which is needed because each round sets the
        // same variable again.
        setenv("QH_SHELL", c.value, 1);
        platform::shell::InitFromEnvironment();
        EXPECT_EQ(dynamic_cast<RecordBackend*>(platform::shell::GetBackend()) != nullptr, c.record);
    }
    unsetenv("QH_SHELL");
    platform::shell::SetBackend(nullptr);
}

// An environment variable for the test (unset for nullopt), put back at the end.
class EnvScope {
public:
    // The old value is copied into a string before the variable changes, since the pointer from
    // getenv may no longer be good after setenv or unsetenv.
    EnvScope(const char* name, const std::optional<std::string>& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // Scopes in one block end in reverse order, so two scopes on the same variable would unwind
    // correctly.
    ~EnvScope() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty when the variable was not set at all, which is kept apart from set to an empty string:
    // the first is undone with unsetenv, the second with setenv.
    std::optional<std::string> old_;
};

class PathScope : public EnvScope {
public:
    explicit PathScope(const std::string& path) : EnvScope("PATH", path) {}
};

TEST(SystemBackend, StartsXdgOpenWithTheLinkAsItsOneArgument) {
    testutil::TempDir dir;
    const std::string out = dir / "args.txt";
    // The fake program writes its argument count, a line end and its first argument. The output
    // path stands in single quotes inside the script, so it must not contain one itself.
    const std::string script =
        dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + out + "'\n");
    // Without the execute permission the search through PATH could not start the script.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    // The folder with the fake goes in front, so it is found before a real xdg-open further along
    // PATH.
    PathScope path((dir / "bin") + ":" + (old ? old : "/usr/bin:/bin"));

    auto backend = std::make_unique<SystemBackend>();
    SystemBackend* system = backend.get();
    platform::shell::SetBackend(std::move(backend));
    // A shell would run $(id), split at the semicolon and the ampersand, and strip the quotes. A
    // count of 1 with the text unchanged shows that no shell saw the link.
    const std::string link = "https://example.org/$(id);x&y='z'";
    EXPECT_TRUE(OpenLink(link + "\r\n"));
    // The program runs in a process of its own, so its output file is complete only after this
    // wait.
    system->WaitForChildren();
    EXPECT_EQ(testutil::ReadFile(out), "1\n" + link);
    platform::shell::SetBackend(nullptr);
}

TEST(SystemBackend, WithoutXdgOpenNothingStarts) {
    testutil::TempDir dir;
    std::filesystem::create_directories(dir / "empty");
    // PATH is replaced, not extended, so an xdg-open installed on the machine cannot be found.
    PathScope path(dir / "empty");
    SystemBackend system;
    EXPECT_FALSE(system.Run({"xdg-open", "https://example.org/"}));
    system.WaitForChildren();
}

// ---------------------------------------------------------------------------
// Wallpapers

TEST(Wallpaper, FileUriEncodesEveryByteButPathCharacters) {
    // Escaping works on UTF-8 bytes, not on characters: the three bytes E6 97 A5 become %E6%97%A5.
    // The percent sign is escaped too, as %25, so an escape in the result can't be confused with
    // text from the path. Slashes stay, which gives three in a row after "file:".
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/opt/qh/wallpapers/1920_04.jpg", "file:///opt/qh/wallpapers/1920_04.jpg"},
        {"/home/a b/caf\xC3\xA9/x~y-z.jpg", "file:///home/a%20b/caf%C3%A9/x~y-z.jpg"},
        {"/p/%#?&;'$\"\\", "file:///p/%25%23%3F%26%3B%27%24%22%5C"},
        {"/\xE6\x97\xA5", "file:///%E6%97%A5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::shell::FileUri(c.path), c.uri);
    }
}

// A folder holding an executable "gsettings" (and a fake "xdg-open"), each
// writing its arguments, one per line, to a new file in calls/.
struct FakeTools {
    // Must stay the first member: calls and bin are built from it, and it is destroyed after them.
    testutil::TempDir dir;
    std::string calls = dir / "calls";
    std::string bin = dir / "bin";

    FakeTools() {
        // The scripts only redirect into this folder, and a redirect does not create missing
        // folders.
        std::filesystem::create_directories(calls);
        // A file of its own per run (named by its process id; PATH holds
        // only these tools): runs may overlap, and lines two of them
        // appended to one file came out interleaved.
        for (const char* tool : {"gsettings", "xdg-open"}) {
            // The single quote closes before $$, so the shell replaces that with its process id
            // while the folder path stays literal. printf repeats its format for each argument,
            // starting with $0, the program's own path.
            const std::string script =
                dir.Write(std::string("bin/") + tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + calls + "/run.'$$\n");
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
    }
    // Each run's lines (its program's base name first), sorted: the runs are
    // started in order but reaped by their own waiters.
    std::vector<std::vector<std::string>> Runs() const {
        std::vector<std::vector<std::string>> runs;
        for (const auto& entry : std::filesystem::directory_iterator(calls)) {
            std::vector<std::string>& run = runs.emplace_back();
            const std::string text = testutil::ReadFile(entry.path().string());
            size_t at = 0;
            // For "a\nb\n" the loop takes "a" at 0, moves to 2, takes "b" and stops at 4, the
            // size, so the final line end adds no empty line. A last line without one is taken up
            // to the end of the text.
            while (at < text.size()) {
                const size_t end = text.find('\n', at);
                std::string line = text.substr(at, end - at);
                at = end == std::string::npos ? text.size() : end + 1;
                if (run.empty()) line = std::filesystem::path(line).filename().string();
                run.push_back(line);
            }
        }
        // A directory iterator gives its entries in no particular order, so an expected list can
        // be compared only after sorting.
        std::sort(runs.begin(), runs.end());
        return runs;
    }
};

// Entries of the colon-separated list must match as whole names: "GNOME-Flashback" is refused
// although it begins with GNOME. The lower-case "budgie:gnome" is taken.
TEST(Wallpaper, OnlyAGnomeFamilyDesktopWithGsettingsTakesOne) {
    FakeTools tools;
    testutil::TempDir empty;
    const struct {
        const char* label;
        std::optional<std::string> desktop;
        bool withGsettings;
        bool takes;
    } cases[] = {
        {"GNOME", std::string("GNOME"), true, true},
        {"in a list", std::string("ubuntu:GNOME"), true, true},
        {"Unity", std::string("Unity"), true, true},
        {"Budgie, lower case", std::string("budgie:gnome"), true, true},
        {"no desktop", std::nullopt, true, false},
        {"empty", std::string(""), true, false},
        {"KDE", std::string("KDE"), true, false},
        {"a longer name", std::string("GNOME-Flashback"), true, false},
        {"GNOME without gsettings", std::string("GNOME"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EnvScope desktop("XDG_CURRENT_DESKTOP", c.desktop);
        PathScope path(c.withGsettings ? tools.bin : empty.str());
        EXPECT_EQ(platform::shell::DesktopTakesWallpaper(), c.takes);
        // A new backend each round starts with no wallpaper stored, so a desktop that takes one
        // reports success with an empty path. A refusal must leave the caller's buffer as it was.
        platform::shell::SetBackend(std::make_unique<SystemBackend>());
        std::u16string buffer = u"untouched";
        EXPECT_EQ(platform::shell::GetWallpaper(buffer), c.takes);
        EXPECT_EQ(buffer, c.takes ? u"" : u"untouched");
    }
    // Asking started nothing.
    EXPECT_TRUE(tools.Runs().empty());
    platform::shell::SetBackend(nullptr);
}

TEST(SystemBackend, ApplyChangesSetsBothKeysToTheFileUri) {
    FakeTools tools;
    EnvScope desktop("XDG_CURRENT_DESKTOP", std::string("ubuntu:GNOME"));
    PathScope path(tools.bin);
    auto backend = std::make_unique<SystemBackend>();
    SystemBackend* system = backend.get();
    platform::shell::SetBackend(std::move(backend));

    std::u16string buffer;
    ASSERT_TRUE(platform::shell::GetWallpaper(buffer));
    // The space and the é test both steps on the way out: UTF-16 to UTF-8, then percent escapes,
    // giving %20 and %C3%A9.
    const std::u16string file = u"/opt/Quill hart/caf\u00E9/wallpapers/1920_04.jpg";
    ASSERT_TRUE(platform::shell::SetWallpaper(file));
    ASSERT_TRUE(platform::shell::GetWallpaper(buffer));
    EXPECT_EQ(buffer, file);
    EXPECT_TRUE(platform::shell::ApplyChanges(7));
    system->WaitForChildren();

    const std::string uri = "file:///opt/Quill%20hart/caf%C3%A9/wallpapers/1920_04.jpg";
    // Listed in the order Runs sorts them: "picture-uri" is a prefix of "picture-uri-dark" and so
    // comes first.
    const std::vector<std::vector<std::string>> expected{
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
        {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
    };
    EXPECT_EQ(tools.Runs(), expected);  // and no xdg-open
    platform::shell::SetBackend(nullptr);
}

TEST(SystemBackend, WithoutADesktopNothingIsStoredOrStarted) {
    FakeTools tools;
    EnvScope desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    PathScope path(tools.bin);
    auto backend = std::make_unique<SystemBackend>();
    SystemBackend* system = backend.get();
    platform::shell::SetBackend(std::move(backend));
    std::u16string buffer;
    EXPECT_FALSE(platform::shell::GetWallpaper(buffer));
    EXPECT_FALSE(platform::shell::SetWallpaper(u"/tmp/a.jpg"));
    EXPECT_FALSE(platform::shell::ApplyChanges(7));
    // Waits even though nothing should run, so that a program started by mistake would have
    // written its file before the check.
    system->WaitForChildren();
    EXPECT_TRUE(tools.Runs().empty());
    platform::shell::SetBackend(nullptr);
}

TEST(Wallpaper, SetWallpaperKeepsToTheBuffer) {
    // The longest path stored has 259 units, the slash and 258 letters. The string with the NUL
    // needs its explicit length of 4, because building it from the pointer alone would stop after
    // "/a".
    const struct {
        const char* label;
        std::u16string path;
        bool stored;
    } cases[] = {
        {"259 units", u"/" + std::u16string(258, u'a'), true},
        {"260 units", u"/" + std::u16string(259, u'a'), false},
        {"empty", u"", false},
        {"a NUL inside", std::u16string(u"/a\0b", 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::shell::SetBackend(std::make_unique<RecordBackend>());
        EXPECT_EQ(platform::shell::SetWallpaper(c.path), c.stored);
        // Starts with a text no case stores, so a refused path is seen to give an empty result and
        // not a buffer left alone.
        std::u16string buffer = u"x";
        ASSERT_TRUE(platform::shell::GetWallpaper(buffer));
        EXPECT_EQ(buffer, c.stored ? c.path : u"");
        // Nothing stored: nothing to apply.
        EXPECT_EQ(platform::shell::ApplyChanges(7), c.stored);
    }
    platform::shell::SetBackend(nullptr);
}

TEST(Wallpaper, TheRecordBackendWritesTheCallsToTheDebugOutput) {
    auto backend = std::make_unique<RecordBackend>();
    RecordBackend* record = backend.get();
    platform::shell::SetBackend(std::move(backend));
    testutil::DebugCapture debug;
    std::u16string buffer;
    EXPECT_TRUE(platform::shell::GetWallpaper(buffer));
    EXPECT_TRUE(platform::shell::SetWallpaper(u"/run/wallpapers/caf\u00E9 1.jpg"));
    EXPECT_TRUE(platform::shell::ApplyChanges(7));
    // Only the storing and the applying call leave a line; the GetWallpaper call before them
    // leaves none.
    EXPECT_EQ(debug.Text(),
              "shell: SetWallpaper /run/wallpapers/caf\xC3\xA9 1.jpg\n"
              "shell: ApplyChanges 7\n");
    EXPECT_EQ(record->WallpaperCalls(),
              (std::vector<std::string>{"SetWallpaper /run/wallpapers/caf\xC3\xA9 1.jpg", "ApplyChanges 7"}));
    // Wallpaper calls are kept in a list apart from the program runs, which stays empty here.
    EXPECT_TRUE(record->Calls().empty());
    platform::shell::SetBackend(nullptr);
}

}  // namespace
