// The replay main of the GCC test build: each input once through the
// target's LLVMFuzzerTestOneInput, so the seeds and regression cases run
// under ctest like any test (<module>.fuzz.<Name>).
//
//   fuzz_replay_<target> [--need-accept DIR] PATH...
// PATH is a file or a folder (its files in name order). With --need-accept,
// at least one input of DIR (the seeds) must be accepted by the reader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "tests/fuzz/Harness.h"

namespace {

std::vector<std::string> FilesOf(const std::string& path) {
    std::vector<std::string> files;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
            if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
    } else {
        std::fprintf(stderr, "replay: no such input: %s\n", path.c_str());
    }
    return files;
}

// Runs one input; true when the reader accepted it.
bool RunOne(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    fuzz::AcceptedFlag() = false;
    // A copy of exactly the input's size, so that a read past it is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    return fuzz::AcceptedFlag();
}

}  // namespace

int main(int argc, char** argv) {
    // Absolute paths: the harness changes the working folder.
    std::vector<std::string> need, rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--need-accept") == 0 && i + 1 < argc) {
            need.push_back(std::filesystem::absolute(argv[++i]).string());
        } else {
            rest.push_back(std::filesystem::absolute(argv[i]).string());
        }
    }
    size_t inputs = 0, seeds = 0, accepted = 0;
    for (const std::string& dir : need)
        for (const std::string& file : FilesOf(dir)) {
            ++inputs;
            ++seeds;
            if (RunOne(file)) ++accepted;
        }
    for (const std::string& path : rest)
        for (const std::string& file : FilesOf(path)) {
            ++inputs;
            RunOne(file);
        }
    std::printf("replay: %zu inputs, %zu of %zu seeds accepted\n", inputs, accepted, seeds);
    if (inputs == 0) {
        std::printf("replay: no input\n");
        return 1;
    }
    if (!need.empty() && accepted == 0) {
        std::printf("replay: the reader accepted no seed\n");
        return 1;
    }
    return 0;
}
