// Player files as text, one value per line, and back: the format of qhprofile.
//   int -5            uint 0x56415253     bool 0|1 (another stored int as is)
//   float 0.75 (%.9g; "float bits 0xHHHHHHHH" for a NaN)   byte 0xHH
//   blob <hex digits>                     str "bytes"  (\" \\ \xHH)
//   wstr "UTF-8 text" (\" \\ \uHHHH for a lone surrogate or a control unit)
// Blank lines and '#' comments (whole lines, or after a value) are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace profiletext {

// The values of a stream, one line each. False at a value that cannot be
// read (an unknown tag, a cut value): the text then holds the values before
// it and errorAt the offset of that value's tag.
bool ToText(const std::vector<uint8_t>& bytes, std::string& text, size_t& errorAt);

// The bytes of the values the text lists. False with "<line>: <reason>" in
// error at the first line that is not a value.
bool FromText(const std::string& text, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace profiletext
