// Pages of memory: the system's page size and which pages of a range are
// resident, for tests of what a store keeps in memory; pages made resident
// ahead of a large write.
#pragma once

#include <cstddef>

namespace platform {

// The system's page size in bytes.
size_t PageSize();
// How many of the pages that [address, address + bytes) touches are resident
// (mincore); 0 when the range cannot be asked about.
size_t ResidentPagesIn(const void* address, size_t bytes);
// Makes the pages that [address, address + bytes) touches resident and
// writable in one call, ahead of writing all of them: a fresh mapping's pages
// otherwise come one fault at a time, which costs more than the writing
// itself. Only a hint: false, and nothing done, where the system cannot.
bool MakeResident(void* address, size_t bytes);
// Has every thread allocate from the one heap: threads that decode pictures
// would otherwise each keep a heap of their own, whose freed pages stay
// resident. Called before those threads start.
void KeepOneHeap();

}  // namespace platform
