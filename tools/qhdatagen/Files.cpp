/*
 * Turns UTF-8 into code points one sequence at a time: the lead byte gives the length, the first
 * bits and the smallest value that length may hold, and the bytes after it add 6 bits each.
 */
#include "tools/qhdatagen/Files.h"

namespace qhdatagen {

bool DecodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t code;
        char32_t least;
        if (lead < 0x80) {
            extra = 0, code = lead, least = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(extra) >= utf8.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // C0 80 would give 0, below the least value 0x80 of two bytes, so it is refused; out then
        // keeps what came before.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out += code;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace qhdatagen
