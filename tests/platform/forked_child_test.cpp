// A forked copy that goes on running (the walk's probes) reads the files its
// parent has open, the parent's pack among them: its reads must move none of
// the parent's positions, or the parent's buffered stream reads its next
// bytes from wherever the copy left off.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../common/TempDir.h"
#include "platform/sys/Fs.h"
#include "platform/testing/ForkedChild.h"

namespace {

using platform::testing::ForkedChild;

constexpr uint32_t kWords = 64 * 1024;

TEST(ForkedChildTest, TheChildsReadsMoveNoneOfTheParentsFilePositions) {
    testutil::TempDir dir;
    const std::string path = (dir.path() / "pack").string();
    {
        // Each word holds its own index: a word read from elsewhere shows.
        std::vector<uint32_t> words(kWords);
        for (uint32_t i = 0; i < kWords; ++i) words[i] = i;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    }
    FILE* stream = platform::Open(path, "rb");
    ASSERT_NE(stream, nullptr);
    char buffer[4096];
    ASSERT_EQ(std::setvbuf(stream, buffer, _IOFBF, sizeof buffer), 0);
    uint32_t first = 0;
    ASSERT_EQ(std::fread(&first, 4, 1, stream), 1u);  // the buffer holds the file's first 4 KiB
    ASSERT_EQ(first, 0u);
    {
        ForkedChild child([stream](ForkedChild& self) {
            // Far from the parent's buffer, through the same stream.
            uint32_t word = 0;
            const bool read = std::fseek(stream, 200000, SEEK_SET) == 0 && std::fread(&word, 4, 1, stream) == 1;
            self.Tell(read && word == 50000 ? "read" : "no read");
            return 0;
        });
        ASSERT_TRUE(child.Started());
        std::string line;
        ASSERT_TRUE(child.Hear(&line)) << "the child ended with " << child.Wait();
        EXPECT_EQ(line, "read");
        EXPECT_EQ(child.Wait(), 0);
    }
    // Read on in order, as a pack's entry is, past the buffer's end: the
    // words that follow.
    std::vector<uint32_t> words(2000);
    ASSERT_EQ(std::fread(words.data(), 4, words.size(), stream), words.size());
    std::fclose(stream);
    for (uint32_t i = 0; i < words.size(); ++i)
        if (words[i] != 1 + i) {
            ADD_FAILURE() << "word " << 1 + i << " of the file read as " << words[i];
            break;
        }
}

}  // namespace
