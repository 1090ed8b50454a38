// Regression cases of the gif target.
#include <string>

#include "tests/fuzz/Regress.h"

// A screen of 65,535 x 65,535 with the exact-target mode (byte 2): the
// harness's size bound multiplied the sides in int and overflowed before
// comparing; the decoder must not be asked for such a target at all.
QH_FUZZ_CASE(gif, HugeScreenExactTarget) {
    std::string bytes = seeds.Seed("gif", "both.gif.exact");  // its last byte is the mode, 2
    if (bytes.size() < 10) return bytes;
    bytes[6] = bytes[7] = bytes[8] = bytes[9] = '\xff';
    return bytes;
}
