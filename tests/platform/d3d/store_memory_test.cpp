// The memory of the device's stores: overruns of a store reported in
// sanitizer builds however large it is, and mappings that take no huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/d3d/sw/Store.h"

namespace {

namespace sw = platform::d3d::sw;

// One word is written past the store: a heap block's, a mapping's with
// bytes of its last page to spare, one that ends at a page's end (a store of
// the same size mapped just before it, where the overrun used to land
// unnoticed), and a depth store's.
TEST(StoreMemoryDeathTest, AnOverrunOfAnyStoreIsReported) {
    if (!sw::kGuardedStores) GTEST_SKIP() << "only AddressSanitizer builds guard the stores";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        int width, height;
        bool depth;
    };
    for (const Case& c : {Case{"a heap block", 60, 30, false}, Case{"a mapping with room to spare", 601, 301, false},
                          Case{"a mapping of whole pages", 256, 256, false}, Case{"a depth store", 601, 301, true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                const sw::StorePtr neighbour = sw::MakeColourStore(c.width, c.height, platform::d3d::D3DFMT_A8R8G8B8);
                if (c.depth) {
                    const sw::StorePtr store = sw::MakeDepthStore(c.width, c.height);
                    volatile uint16_t* past = store->depth.data() + store->depth.size();
                    *past = 0x1234;
                } else {
                    const sw::StorePtr store = sw::MakeColourStore(c.width, c.height, platform::d3d::D3DFMT_A8R8G8B8);
                    volatile uint32_t* past = store->colour.data() + store->colour.size();
                    *past = 0x12345678u;
                }
                neighbour->colour[0] = 1;
            },
            "AddressSanitizer");
    }
}

// The VmFlags of the mapping that holds address in /proc/self/smaps; empty
// when it is not found.
std::string VmFlagsOf(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-' && line.find(' ') > line.find('-')) {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8) + " ";
    }
    return "";
}

// A store's mapping asks for no huge pages: where the system gives them by
// default, its padding would otherwise become resident 2 MiB at a time.
TEST(StoreMemory, AMappedStoreTakesNoHugePages) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "the system has no huge pages to refuse";
    for (const size_t bytes : {size_t{2} << 20, (size_t{4} << 20) + 12}) {
        SCOPED_TRACE(::testing::Message() << bytes << " bytes");
        void* memory = sw::AllocateStoreMemory(bytes);
        ASSERT_NE(memory, nullptr);
        const std::string flags = VmFlagsOf(memory);
        sw::FreeStoreMemory(memory, bytes);
        if (flags.empty()) GTEST_SKIP() << "no VmFlags in /proc/self/smaps";
        EXPECT_NE(flags.find(" nh "), std::string::npos) << flags;
    }
}

}  // namespace
