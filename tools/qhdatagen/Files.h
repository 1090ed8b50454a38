// UTF-8 decoding for the data generator.
#pragma once

#include <string>
#include <string_view>

namespace qhdatagen {

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF);
// false at the first bad sequence.
bool DecodeUtf8(std::string_view utf8, std::u32string& out);

}  // namespace qhdatagen
