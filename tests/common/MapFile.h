// A file map on disk for the tests that write one with the program's writer
// and then read it back whole, cut short or with words patched: the writing,
// the file's bytes, and its little-endian words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileMap.h"

namespace testutil {

// Writes every registered mapper's records to path.
inline bool WriteFileMap(const std::string& path) {
    FileMapperSaver saver;
    return saver.AssignStringOffsets() && saver.WriteFile(path);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The little-endian word at byte i.
inline uint32_t WordAt(const std::vector<uint8_t>& b, size_t i) {
    return uint32_t{b[i]} | uint32_t{b[i + 1]} << 8 | uint32_t{b[i + 2]} << 16 | uint32_t{b[i + 3]} << 24;
}

inline void PatchWord(std::vector<uint8_t>& b, size_t i, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace testutil
