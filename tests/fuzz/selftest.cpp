// The fuzzing set-up's own check: an input that holds "QHCRASH" aborts, and
// ./fuzz.sh --selftest must find and report it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char kWord[] = "QHCRASH";
    const size_t n = sizeof kWord - 1;
    for (size_t i = 0; i + n <= size; ++i)
        if (std::memcmp(data + i, kWord, n) == 0) std::abort();
    return 0;
}
