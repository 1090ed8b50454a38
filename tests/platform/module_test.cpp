/*
 * Checks what the process can tell about itself: the path of its executable, the command line
 * after the program name, and its resident memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/Fs.h"

namespace {

TEST(Module, ModulePathIsTheRunningExecutableUnlessOverridden) {
    const std::string real = platform::ModulePath();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.front(), '/');
    EXPECT_EQ(real.substr(platform::LastSeparator(real) + 1), "platform_tests");

    // The override outlives this test, so it is taken back below and the real path checked again.
    platform::SetModulePathOverride("/opt/quillhart/quillhart");
    EXPECT_EQ(platform::ModulePath(), "/opt/quillhart/quillhart");
    platform::SetModulePathOverride("");
    EXPECT_EQ(platform::ModulePath(), real);
}

TEST(Module, CommandLineTailJoinsTheArgumentsWithOneBlank) {
    struct Case {
        std::vector<std::string> args;
        const char* tail;
    } const cases[] = {
        {{"quillhart"}, ""},
        {{"quillhart", "-GenFileMap"}, "-GenFileMap"},
        {{"quillhart", "a", "b c", ""}, "a b c "},
    };
    for (const Case& c : cases) {
        // A copy, because argv needs writable characters; the pointers hold only while storage is
        // left unchanged. Nothing is quoted: "a" and "b c" join as "a b c", so argument boundaries
        // are lost.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        EXPECT_EQ(platform::CommandLineTail(static_cast<int>(storage.size()), argv.data()), c.tail);
    }
}

TEST(Module, ResidentBytesGrowsWithTouchedMemory) {
    constexpr size_t kSize = 64u << 20;
    const uint64_t before = platform::ResidentBytes();
    ASSERT_GT(before, 0u);
    // Every page written, so every page is resident.
    std::vector<char> block(kSize, 1);
    const uint64_t after = platform::ResidentBytes();
    // Reading the block after the measurement keeps it in use until then. The check asks for 60 of
    // the 64 MiB, leaving room for other pages given back meanwhile.
    EXPECT_EQ(block[kSize / 2], 1);
    EXPECT_GE(after, before + (60u << 20)) << "before " << before << ", after " << after;
}

}  // namespace
