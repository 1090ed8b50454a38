// Small file and name helpers the scene kit's readers share (the known
// names of the data tree, the lint's walk over the code).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scenekit {

// A file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace scenekit
