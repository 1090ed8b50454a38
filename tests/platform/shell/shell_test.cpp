// The link opener: only a plain http(s) address goes out, whole, as the one
// argument of "xdg-open"; everything else opens nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/Shell.h"
#include "tests/common/DebugCapture.h"
#include "tests/common/TempDir.h"

namespace {

using platform::shell::IsWebLink;
using platform::shell::OpenLink;
using platform::shell::RecordBackend;
using platform::shell::SystemBackend;

struct LinkCase {
    const char* label;
    std::string text;
    std::string opened;  // the argument that goes out; empty: refused
};

// A valid address of exactly n bytes.
std::string LinkOfLength(size_t n) {
    std::string link = "https://example.org/";
    link.append(n - link.size(), 'a');
    return link;
}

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
        RecordBackend* record = backend.get();
        platform::shell::SetBackend(std::move(backend));
        testutil::DebugCapture debug;
        EXPECT_EQ(OpenLink(c.text), !c.opened.empty());
        if (c.opened.empty()) {
            EXPECT_TRUE(record->Calls().empty());
            EXPECT_EQ(debug.Text(), "");
        } else {
            ASSERT_EQ(record->Calls().size(), 1u);
            EXPECT_EQ(record->Calls()[0], (std::vector<std::string>{"xdg-open", c.opened}));
            EXPECT_EQ(debug.Text(), "shell: xdg-open " + c.opened + "\n");
        }
    }
    platform::shell::SetBackend(nullptr);
}

TEST(WebLink, QhShellPicksTheBackend) {
    const struct {
        const char* value;
        bool record;
    } cases[] = {{"record", true}, {"system", false}, {"", false}, {"pipe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("QH_SHELL", c.value, 1);
        platform::shell::InitFromEnvironment();
        EXPECT_EQ(dynamic_cast<RecordBackend*>(platform::shell::GetBackend()) != nullptr, c.record);
    }
    unsetenv("QH_SHELL");
    platform::shell::SetBackend(nullptr);
}

// PATH for the test, put back at the end.
class PathScope {
public:
    explicit PathScope(const std::string& path) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathScope() {
        if (had_) setenv("PATH", old_.c_str(), 1);
        else unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(SystemBackend, StartsXdgOpenWithTheLinkAsItsOneArgument) {
    testutil::TempDir dir;
    const std::string out = dir / "args.txt";
    const std::string script =
        dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" + out + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    PathScope path((dir / "bin") + ":" + (old ? old : "/usr/bin:/bin"));

    auto backend = std::make_unique<SystemBackend>();
    SystemBackend* system = backend.get();
    platform::shell::SetBackend(std::move(backend));
    const std::string link = "https://example.org/$(id);x&y='z'";
    EXPECT_TRUE(OpenLink(link + "\r\n"));
    system->WaitForChildren();
    EXPECT_EQ(testutil::ReadFile(out), "1\n" + link);
    platform::shell::SetBackend(nullptr);
}

TEST(SystemBackend, WithoutXdgOpenNothingStarts) {
    testutil::TempDir dir;
    std::filesystem::create_directories(dir / "empty");
    PathScope path(dir / "empty");
    SystemBackend system;
    EXPECT_FALSE(system.Run({"xdg-open", "https://example.org/"}));
    system.WaitForChildren();
}

}  // namespace
