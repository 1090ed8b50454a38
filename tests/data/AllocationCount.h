// Counts the bytes handed out by operator new while a counter lives (the
// data tests replace the global operator new, tests/data/AllocationCount.cpp).
#pragma once

#include <cstddef>

namespace datatest {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    // Bytes asked for since the counter began.
    size_t Bytes() const;
};

}  // namespace datatest
