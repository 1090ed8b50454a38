// Pages of memory: the system's page size and which pages of a range are
// resident, for tests of what a store keeps in memory.
#pragma once

#include <cstddef>

namespace platform {

// The system's page size in bytes.
size_t PageSize();
// How many of the pages that [address, address + bytes) touches are resident
// (mincore); 0 when the range cannot be asked about.
size_t ResidentPagesIn(const void* address, size_t bytes);

}  // namespace platform
