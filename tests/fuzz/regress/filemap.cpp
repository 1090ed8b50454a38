// Regression cases of the file-map target.
#include <string>

#include "tests/fuzz/Regress.h"

// A font record with letters past the int range when their sizes are summed
// (a + w + c), used by a model's text (found by the file-map target).
QH_FUZZ_CASE(filemap, GlyphSizesPastTheIntRange) { return seeds.Hex("filemap", "GlyphSizesPastTheIntRange"); }
