// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/Clock.h"

namespace testutil {

// Makes a uniquely named folder when constructed, hands out paths inside it, and deletes the tree
// when destroyed, so those paths must not outlive the object.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("qh_test_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                            std::to_string(counter++) + "_" + std::to_string(platform::PerformanceCounter()));
            // False means the folder already exists, so the loop tries the next counter value;
            // other failures throw.
            if (std::filesystem::create_directories(path_)) break;
        }
    }
    ~TempDir() {
        // With an error code a failed removal is ignored; an exception leaving the destructor
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file (creating its folders) and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        auto p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes with this statement, so the bytes are written out before the
        // path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

// A file that can't be opened gives an empty string, just as an empty one does.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testutil
