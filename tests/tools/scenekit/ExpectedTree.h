// What the scene kit's generator tests share: fault lists as text, files
// read and written whole, and the check of a generated tree against its
// expected copy (SCENEKIT_WRITE_EXPECTED=1 writes the copy instead).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"

namespace scenekit_test {

inline std::string FaultText(const std::vector<scenekit::Fault>& faults) {
    std::string text;
    for (const scenekit::Fault& f : faults) text += f.Text() + "\n";
    return text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// What the generator hands back, as files: the XML files, the recipes (with
// the file a recipe beside a manifest comes from), the masks, the texts and
// the configuration's entries.
inline std::map<std::string, std::string> Listing(const scenekit::Output& out) {
    std::map<std::string, std::string> files;
    for (const scenekit::GeneratedFile& f : out.files)
        if (f.path.size() > 4 && f.path.compare(f.path.size() - 4, 4, ".wav") != 0) files[f.path] = f.bytes;
    std::string recipes;
    for (const scenekit::RecipeJob& j : out.pictures)
        recipes += "== " + j.path + (j.source.empty() ? "" : " from " + j.source) + "\n" + j.recipe;
    for (const scenekit::RecipeJob& j : out.clips) recipes += "== " + j.path + "\n" + j.recipe;
    files["recipes.txt"] = recipes;
    std::string masks;
    for (const scenekit::MaskJob& j : out.masks)
        masks += j.path + " <- " + j.picture + " @" + std::to_string(j.x) + "," + std::to_string(j.y) + "," +
                 std::to_string(j.w) + "," + std::to_string(j.h) + " (" + j.where + ")\n";
    files["masks.txt"] = masks;
    std::string texts;
    for (const scenekit::TextEntry& t : out.texts) texts += t.key + ";" + t.value + "\n";
    files["texts.txt"] = texts;
    std::string config;
    for (const std::string& f : out.early) config += "early " + f + "\n";
    for (const std::string& f : out.late) config += "late " + f + "\n";
    files["config.txt"] = config;
    return files;
}

// The files (relative path -> bytes) are exactly those under `expected`.
inline void ExpectTree(const std::map<std::string, std::string>& files, const std::filesystem::path& expected) {
    namespace fs = std::filesystem;
    if (std::getenv("SCENEKIT_WRITE_EXPECTED")) {
        fs::remove_all(expected);
        for (const auto& [path, bytes] : files) WriteFile(expected / path, bytes);
    }
    std::vector<std::string> want;
    for (const auto& entry : fs::recursive_directory_iterator(expected))
        if (entry.is_regular_file()) want.push_back(fs::relative(entry.path(), expected).generic_string());
    std::sort(want.begin(), want.end());
    std::vector<std::string> got;
    for (const auto& [path, bytes] : files) got.push_back(path);
    EXPECT_EQ(got, want);
    for (const auto& [path, bytes] : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(bytes, ReadFile(expected / path));
    }
}

// A generation made twice gives the same files, and those under `expected`.
inline void ExpectGeneratedTwice(bool (*generate)(scenekit::Output&, std::vector<scenekit::Fault>&),
                                 const std::filesystem::path& expected) {
    scenekit::Output first, second;
    std::vector<scenekit::Fault> faults;
    ASSERT_TRUE(generate(first, faults)) << FaultText(faults);
    ASSERT_TRUE(generate(second, faults)) << FaultText(faults);
    const std::map<std::string, std::string> a = Listing(first), b = Listing(second);
    EXPECT_EQ(a, b);
    ExpectTree(a, expected);
}

}  // namespace scenekit_test
