// An argument quoted for /bin/sh: the tool tests run programs through
// std::system on paths in temporary folders, which may hold any character.
#pragma once

#include <string>

namespace testutil {

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace testutil
