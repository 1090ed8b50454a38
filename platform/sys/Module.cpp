/*
 * Answers questions about the running process and steers its memory. The module path comes from an
 * override under a mutex or else from the kernel's link, and the resident size from /proc. The
 * page functions widen a byte range down to a page start before asking the kernel. The heap
 * functions act only with glibc and do nothing elsewhere.
 */
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/sys/Fs.h"
#include "platform/sys/Pages.h"

namespace platform {

namespace {

std::mutex g_overrideMutex;
std::string g_modulePathOverride;

}  // namespace

std::string ModulePath() {
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_modulePathOverride.empty()) return g_modulePathOverride;
    }
    // readlink does not say whether it cut the name: grow until it fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // A full buffer may hold a cut name, so only a result shorter than the buffer is accepted:
        // a 300-byte path fills 256 bytes, then fits in 512.
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

void SetModulePathOverride(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_modulePathOverride = path;
}

std::string CommandLineTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        // No quoting is added, so an argument holding blanks cannot be told from several.
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

uint64_t ResidentBytes() {
    // statm: total, resident, ... in pages.
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    return static_cast<uint64_t>(resident) * PageSize();
}

size_t PageSize() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

size_t ResidentPagesIn(const void* address, size_t bytes) {
    if (!address || bytes == 0) return 0;
    const size_t page = PageSize();
    // mincore needs a page-aligned start. With 4096-byte pages, address 5000 and 4000 bytes give
    // begin 4096 and end 9000, and the rounded-up division yields 2 entries.
    const auto begin = reinterpret_cast<uintptr_t>(address) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(address) + bytes;
    std::vector<unsigned char> resident((end - begin + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return 0;
    size_t count = 0;
    // Only the lowest bit of an entry says whether its page is resident, so the others are masked
    // off.
    for (unsigned char r : resident) count += r & 1;
    return count;
}

bool MakeResident(void* address, size_t bytes) {
    if (!address || bytes == 0) return false;
#if defined(MADV_POPULATE_WRITE)
    const int populateWrite = MADV_POPULATE_WRITE;
#else
    const int populateWrite = 23;  // older headers; older systems answer EINVAL
#endif
    const size_t page = PageSize();
    // madvise needs an aligned start too, so bytes that share the first page with the range are
    // covered as well.
    const auto begin = reinterpret_cast<uintptr_t>(address) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(address) + bytes;
    return ::madvise(reinterpret_cast<void*>(begin), end - begin, populateWrite) == 0;
}

void KeepOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
