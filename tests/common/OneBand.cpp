// Every test executable's devices draw in one band unless a test sets their
// count: a test that only draws then starts no thread (pictures never depend
// on the band count, which the device's band tests show with counts of their
// own), and the tests labelled "threads" are those that mean to start some.
#include "platform/d3d/D3D.h"

namespace {
struct OneBand {
    OneBand() { platform::d3d::SetDefaultBandCount(1); }
} s_oneBand;
}  // namespace
