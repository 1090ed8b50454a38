// Kept apart from Random.cpp: the only part of the generator that needs the clock.
#include "core/Random.h"
#include "platform/sys/Clock.h"

namespace math {

void random::SeedWithTime() { Seed(platform::Milliseconds()); }

}  // namespace math
