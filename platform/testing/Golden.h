// Golden-image comparison for GoogleTest.
//
// ExpectMatchesGolden(image, "tests/golden/<area>/<name>.png") compares exactly
// with the PNG in the source tree. With QH_UPDATE_GOLDEN=1 it (re)writes the
// golden instead; a golden whose pixels are already equal is left untouched, so
// updating twice changes no byte. On a mismatch actual, expected and diff PNGs
// go to <build>/test-artifacts/<area>/. An absolute path names a golden anywhere
// (its artifacts go to <build>/test-artifacts/ under its file name).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/Image.h"

namespace platform::testing {

struct GoldenResult {
    bool ok = false;
    std::string message;  // why not, and where the artifacts are
};
enum class GoldenMode {
    FromEnvironment,  // update when QH_UPDATE_GOLDEN=1, else compare
    Compare,          // always compare (tests of the harness itself)
};
GoldenResult CompareWithGolden(const Image& image, const std::string& relativePath,
                               GoldenMode mode = GoldenMode::FromEnvironment);

inline void ExpectMatchesGolden(const Image& image, const std::string& relativePath) {
    GoldenResult r = CompareWithGolden(image, relativePath);
    if (!r.ok) ADD_FAILURE() << r.message;
}

}  // namespace platform::testing
