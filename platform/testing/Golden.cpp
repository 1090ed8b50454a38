/*
 * Compares a rendered picture with a PNG kept in the source tree, or rewrites that PNG when the
 * mode and the environment both ask for it. A mismatch yields a message with the size or pixel
 * difference, and pictures for inspection go to the build tree, so a failed comparison leaves the
 * source tree untouched.
 */
#include "platform/testing/Golden.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/testing/Png.h"

#ifndef QH_SOURCE_DIR
#error "QH_SOURCE_DIR must name the source tree"
#endif
#ifndef QH_BINARY_DIR
#error "QH_BINARY_DIR must name the build tree"
#endif

namespace platform::testing {

namespace {

bool UpdateRequested() {
    const char* v = std::getenv("QH_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

std::string SizeText(const Image& i) { return std::to_string(i.width) + "x" + std::to_string(i.height); }

}  // namespace

GoldenResult CompareWithGolden(const Image& image, const std::string& relativePath, GoldenMode mode) {
    namespace fs = std::filesystem;
    GoldenResult result;
    fs::path golden = fs::path(QH_SOURCE_DIR) / relativePath;
    // Checked before the update branch, so an empty picture can never replace a golden.
    if (image.Empty()) {
        result.message = "no picture to compare with " + relativePath;
        return result;
    }

    Image expected;
    std::string error;
    // A file that exists but cannot be decoded counts as no golden: an update rewrites it, a
    // comparison fails with the reader's error. For a missing file the read is skipped.
    bool haveGolden = fs::exists(golden) && ReadPng(golden.string(), &expected, &error);

    if (mode == GoldenMode::FromEnvironment && UpdateRequested()) {
        // An equal golden stays byte for byte as it is.
        if (haveGolden && CompareImages(image, expected).pixels == 0 && !CompareImages(image, expected).sizeDiffers) {
            result.ok = true;
            return result;
        }
        // The error code only keeps create_directories from throwing; if the directory is not
        // there, WritePng fails and its error is reported.
        std::error_code ec;
        fs::create_directories(golden.parent_path(), ec);
        if (!WritePng(golden.string(), image, &error)) {
            result.message = "cannot update golden: " + error;
            return result;
        }
        result.ok = true;
        return result;
    }

    if (!haveGolden) {
        result.message = "golden " + relativePath + " is missing or unreadable (" + error +
                         "); run with QH_UPDATE_GOLDEN=1 to create it";
    } else {
        // The size is tested along with the pixel count, so a zero count alone does not pass
        // pictures of different sizes.
        ImageDiff d = CompareImages(image, expected);
        if (!d.sizeDiffers && d.pixels == 0) {
            result.ok = true;
            return result;
        }
        result.message = d.sizeDiffers ? "size differs from golden " + relativePath + ": " + SizeText(image) + " vs " +
                                             SizeText(expected)
                                       : "differs from golden " + relativePath + ": " + std::to_string(d.pixels) +
                                             " pixels, max delta " + std::to_string(d.maxDelta);
    }

    // Artifacts next to the build: <build>/test-artifacts/<path without "tests/golden/">.
    fs::path rel = relativePath;
    // For example, "tests/golden/ui/menu.png" becomes "ui/menu.png" and then the stem
    // "test-artifacts/ui/menu", to which ".actual.png" and the other endings are added. An
    // absolute path is cut to its file name, since joining it to the build directory would discard
    // that directory.
    std::string relText = rel.is_absolute() ? rel.filename().generic_string() : rel.lexically_normal().generic_string();
    const std::string prefix = "tests/golden/";
    if (relText.compare(0, prefix.size(), prefix) == 0) relText = relText.substr(prefix.size());
    // Normalizing leaves ".." in a relative path only at its front, so this one test catches paths
    // that would climb out of the artifacts directory; they keep just their file name.
    if (relText.compare(0, 2, "..") == 0) relText = rel.filename().generic_string();
    fs::path base = fs::path(QH_BINARY_DIR) / "test-artifacts" / fs::path(relText).replace_extension();
    std::error_code ec;
    fs::create_directories(base.parent_path(), ec);
    std::string stem = base.string();
    WritePng(stem + ".actual.png", image);
    if (haveGolden) {
        WritePng(stem + ".expected.png", expected);
        WritePng(stem + ".diff.png", DiffImage(image, expected));
    }
    result.message += "; artifacts: " + stem + ".{actual,expected,diff}.png";
    return result;
}

}  // namespace platform::testing
