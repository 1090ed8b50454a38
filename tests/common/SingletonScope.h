// Destroys, at the end of a test, exactly the singletons made during it: the
// ones made before main (the loader registry, the file-map loader) survive, so
// later tests in the same process still find them.
#pragma once

#include <cstddef>

#include "core/Singleton.h"

namespace testutil {

class SingletonScope {
public:
    SingletonScope() : baseline_(SingletonDestroyList::Global()->Size()) {}
    ~SingletonScope() { Reset(); }
    SingletonScope(const SingletonScope&) = delete;
    SingletonScope& operator=(const SingletonScope&) = delete;
    // Destroys what was made since the scope began.
    void Reset() { SingletonDestroyList::Global()->RunBackTo(baseline_); }

private:
    size_t baseline_;
};

}  // namespace testutil
