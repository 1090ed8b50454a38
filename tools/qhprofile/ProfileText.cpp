/*
 * Turns a stream of tagged values into text lines and back, with Saver reading and writing the
 * binary form. ToText peeks at each tag, reads the value and appends a line; FromText cuts the
 * text into lines and has ParseLine build each value in a Saver of its own before its bytes are
 * joined to the result. The quoting functions and ParseQuoted are two halves of one format, as are
 * FloatText and the float branch of ParseLine, so a change to one side needs the same change to
 * the other. Nothing is kept between calls.
 */
#include "tools/qhprofile/ProfileText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Text.h"
#include "player/Saver.h"

namespace profiletext {

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, uint8_t b) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Reads four bytes, lowest first: FE FF FF FF gives 0xFFFFFFFE. There is no bounds check; the
// caller must know that at + 3 is inside bytes.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Escapes whatever is not printable ASCII, so a line feed in the value cannot split its line: the
// bytes 41 0A 22 become "A\x0A\"". The loop variable is unsigned so that bytes from 0x80 up fail
// the range test by being too large, not negative.
std::string QuoteBytes(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            AppendHexByte(out, c);
        }
    }
    return out + "\"";
}

std::string QuoteUnits(const std::u16string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        const bool high = u >= 0xD800 && u < 0xDC00;
        const bool low = u >= 0xDC00 && u < 0xE000;
        if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out += platform::ToUtf8(s.substr(i, 2));
            // The low half was written with the high one. A low surrogate that the loop does reach
            // therefore has no partner and is escaped.
            ++i;
        } else if (high || low || u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(u));
            out += escape;
        } else if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else {
            out += platform::ToUtf8(s.substr(i, 1));
        }
    }
    return out + "\"";
}

// Nine significant digits are enough to tell any two floats apart, so strtof gives back the same
// value: 0.1f is written as 0.100000001. A NaN goes out as its bit pattern, since its decimal text
// would lose the payload.
std::string FloatText(float value) {
    if (std::isnan(value)) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        char text[32];
        std::snprintf(text, sizeof text, "bits 0x%08X", bits);
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

// Appends to text without clearing it, and sets errorAt on failure only. A value that fails to
// read adds no line.
bool ToText(const std::vector<uint8_t>& bytes, std::string& text, size_t& errorAt) {
    Saver stream;
    stream.OpenReadBytes(bytes);
    char line[64];
    while (stream.GetRemaining() > 0) {
        // Taken before the read moves the position, so that it names the tag and not the place
        // where reading stopped.
        const size_t at = stream.GetPosition();
        bool ok = false;
        switch (stream.PeekTag()) {
            case Saver::TAG_UINT: {
                uint32_t v;
                if ((ok = stream.ReadUInt(v))) {
                    std::snprintf(line, sizeof line, "uint 0x%08X\n", v);
                    text += line;
                }
                break;
            }
            case Saver::TAG_INT: {
                int32_t v;
                if ((ok = stream.ReadInt(v))) text += "int " + std::to_string(v) + "\n";
                break;
            }
            case Saver::TAG_BOOL: {
                // The stored int, so that a value other than 0 or 1 comes back as it was.
                const bool whole = stream.GetRemaining() >= 5;
                bool v;
                // The decoded v is ignored, as it cannot tell 2 from 1. The int is taken from the
                // raw bytes behind the tag: 02 00 00 00 gives "bool 2".
                if ((ok = stream.ReadBool(v) && whole))
                    text += "bool " + std::to_string(static_cast<int32_t>(U32At(bytes, at + 1))) + "\n";
                break;
            }
            case Saver::TAG_FLOAT: {
                float v;
                if ((ok = stream.ReadFloat(v))) text += "float " + FloatText(v) + "\n";
                break;
            }
            case Saver::TAG_CHAR: {
                uint8_t v;
                if ((ok = stream.ReadChar(v))) {
                    std::snprintf(line, sizeof line, "byte 0x%02X\n", v);
                    text += line;
                }
                break;
            }
            case Saver::TAG_BLOB: {
                std::vector<uint8_t> v;
                if ((ok = stream.ReadBlob(v))) {
                    text += v.empty() ? "blob" : "blob ";
                    for (uint8_t b : v) AppendHexByte(text, b);
                    text += "\n";
                }
                break;
            }
            case Saver::TAG_STRING: {
                std::string v;
                if ((ok = stream.ReadString(v))) text += "str " + QuoteBytes(v) + "\n";
                break;
            }
            case Saver::TAG_WSTRING: {
                std::u16string v;
                if ((ok = stream.ReadWString(v))) text += "wstr " + QuoteUnits(v) + "\n";
                break;
            }
            // An unknown tag leaves ok false and so ends the conversion, because without its
            // layout the start of the next value is not known.
            default:
                break;
        }
        if (!ok) {
            errorAt = at;
            return false;
        }
    }
    return true;
}

namespace {

// A cursor over one line of text. The parsing steps share pos, which only moves forward, so each
// step goes on where the last one stopped. A carriage return counts as a blank, which lets lines
// ending in CR LF parse like the others.
struct Line {
    std::string text;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
    }
    // Moves past blanks before it looks, and a '#' counts as the end, so a comment may follow a
    // value.
    bool AtEnd() {
        SkipBlanks();
        return pos >= text.size() || text[pos] == '#';
    }
    // Stops at '#' even without a blank before it: "5#note" yields "5". At the end of the line the
    // result is empty, which the number parsers reject.
    std::string Word() {
        SkipBlanks();
        const size_t start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\r' && text[pos] != '#')
            ++pos;
        return text.substr(start, pos - start);
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sixteen digits fill 64 bits exactly, so the sum cannot overflow before it is compared with
// limit. Callers cut off the 0x prefix first; out may be changed even on false.
bool ParseHex(const std::string& digits, uint64_t limit, uint64_t& out) {
    if (digits.empty() || digits.size() > 16) return false;
    out = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        out = out * 16 + static_cast<uint64_t>(d);
    }
    return out <= limit;
}

// Decimal with an optional sign, or 0x and the 32-bit pattern in hexadecimal.
bool ParseInt(const std::string& word, int64_t low, int64_t high, int64_t& out) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        uint64_t v;
        if (!ParseHex(word.substr(2), 0xFFFFFFFF, v)) return false;
        out = static_cast<int64_t>(v);
        // A range that starts below zero marks a signed value: 0xFFFFFFFE is 4294967294, above
        // INT32_MAX, and becomes -2. For a uint, low is 0 and the value stays as it is.
        if (low < 0 && out > high) out -= int64_t{1} << 32;  // a negative int by its bits
        return true;
    }
    if (word.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // The test of *end rejects trailing characters such as "5x", and also a bare "-", where
    // nothing was converted.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// A quoted text at the line's position. With wide, escapes are \" \\ \uHHHH
// and the text between them is UTF-8; otherwise \" \\ \xHH and bytes.
bool ParseQuoted(Line& line, bool wide, std::string& bytes, std::u16string& units, std::string& why) {
    line.SkipBlanks();
    if (line.pos >= line.text.size() || line.text[line.pos] != '"') {
        why = "a quoted text expected";
        return false;
    }
    ++line.pos;
    std::string run;  // UTF-8 not yet converted (wide)
    // Converts the plain text gathered so far and adds it to units. Malformed UTF-8 is found by
    // converting back and comparing, as a replaced or dropped byte does not return as it was.
    auto flush = [&]() -> bool {
        if (run.empty()) return true;
        const std::u16string converted = platform::FromUtf8(run);
        if (platform::ToUtf8(converted) != run) {
            why = "bad UTF-8";
            return false;
        }
        units += converted;
        run.clear();
        return true;
    };
    for (;;) {
        if (line.pos >= line.text.size()) {
            why = "the text has no closing quote";
            return false;
        }
        // Characters are taken straight from the line, not through Word, so blanks and '#' inside
        // the quotes belong to the text.
        const char c = line.text[line.pos++];
        if (c == '"') break;
        if (c != '\\') {
            (wide ? run : bytes) += c;
            continue;
        }
        if (line.pos >= line.text.size()) {
            why = "a lone backslash";
            return false;
        }
        const char e = line.text[line.pos++];
        if (e == '"' || e == '\\') {
            (wide ? run : bytes) += e;
        } else if (!wide && e == 'x') {
            uint64_t v;
            // substr returns fewer characters near the end of the line, so a lone "4" would pass
            // ParseHex; the length test turns it down.
            if (!ParseHex(line.text.substr(line.pos, 2), 0xFF, v) || line.pos + 2 > line.text.size()) {
                why = "\\x needs two hexadecimal digits";
                return false;
            }
            line.pos += 2;
            bytes += static_cast<char>(v);
        } else if (wide && e == 'u') {
            uint64_t v;
            if (line.pos + 4 > line.text.size() || !ParseHex(line.text.substr(line.pos, 4), 0xFFFF, v)) {
                why = "\\u needs four hexadecimal digits";
                return false;
            }
            line.pos += 4;
            // The text before the escape must go into units first, or the escaped unit would land
            // ahead of it.
            if (!flush()) return false;
            units += static_cast<char16_t>(v);
        } else {
            why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    return !wide || flush();
}

void Append(std::vector<uint8_t>& out, const Saver& value) {
    const std::vector<uint8_t>& bytes = value.GetBytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads the kind word, then one value, and adds its tagged bytes to out. The form "return why =
// ..., false" sets the reason and returns false in one statement.
bool ParseLine(Line& line, std::vector<uint8_t>& out, std::string& why) {
    const std::string kind = line.Word();
    Saver value;
    value.OpenWriteMemory();
    int64_t n = 0;
    if (kind == "int") {
        if (!ParseInt(line.Word(), INT32_MIN, INT32_MAX, n)) return why = "an int expected", false;
        value.WriteInt(static_cast<int32_t>(n));
    } else if (kind == "uint") {
        if (!ParseInt(line.Word(), 0, UINT32_MAX, n)) return why = "an unsigned int expected", false;
        value.WriteUInt(static_cast<uint32_t>(n));
    } else if (kind == "bool") {
        if (!ParseInt(line.Word(), INT32_MIN, INT32_MAX, n)) return why = "a bool expected", false;
        // A stored bool is an int behind its own tag: any int comes back as it was.
        value.WriteInt(static_cast<int32_t>(n));
        std::vector<uint8_t> bytes = value.GetBytes();
        // The first byte written is the tag, so replacing it turns the stored int into a bool with
        // the same four bytes.
        bytes[0] = Saver::TAG_BOOL;
        out.insert(out.end(), bytes.begin(), bytes.end());
        return line.AtEnd() || (why = "text after the value", false);
    } else if (kind == "float") {
        std::string word = line.Word();
        float f;
        if (word == "bits") {
            uint64_t bits;
            word = line.Word();
            if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X') ||
                !ParseHex(word.substr(2), 0xFFFFFFFF, bits))
                return why = "float bits need 0x and eight hexadecimal digits", false;
            const uint32_t b = static_cast<uint32_t>(bits);
            std::memcpy(&f, &b, sizeof f);
        } else {
            char* end = nullptr;
            errno = 0;
            f = std::strtof(word.c_str(), &end);
            // For an empty word strtof leaves end at the terminator, so *end alone would accept a
            // missing number as 0.
            if (word.empty() || *end != '\0') return why = "a float expected", false;
        }
        value.WriteFloat(f);
    } else if (kind == "byte") {
        const std::string word = line.Word();
        uint64_t v;
        if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X') ||
            !ParseHex(word.substr(2), 0xFF, v))
            return why = "a byte expected (0xHH)", false;
        value.WriteChar(static_cast<uint8_t>(v));
    } else if (kind == "blob") {
        // All digits must stand in one word: "blob 0AFF" gives the bytes 0A and FF, while "blob 0A
        // FF" fails on the text after the value. No digits at all means an empty blob.
        const std::string digits = line.AtEnd() ? std::string() : line.Word();
        if (digits.size() % 2) return why = "a blob needs pairs of hexadecimal digits", false;
        std::string bytes;
        for (size_t i = 0; i < digits.size(); i += 2) {
            uint64_t v;
            if (!ParseHex(digits.substr(i, 2), 0xFF, v)) return why = "a blob needs hexadecimal digits", false;
            bytes += static_cast<char>(v);
        }
        // A blob is laid out as an 8-bit string behind its own tag.
        value.WriteString(bytes);
        std::vector<uint8_t> stored = value.GetBytes();
        stored[0] = Saver::TAG_BLOB;
        out.insert(out.end(), stored.begin(), stored.end());
        return line.AtEnd() || (why = "text after the value", false);
    } else if (kind == "str" || kind == "wstr") {
        std::string bytes;
        std::u16string units;
        if (!ParseQuoted(line, kind == "wstr", bytes, units, why)) return false;
        if (kind == "str")
            value.WriteString(bytes);
        else
            value.WriteWString(units);
    } else {
        why = "unknown value kind '" + kind + "'";
        return false;
    }
    // Checked before Append, so these kinds add nothing to out when the line has a stray tail.
    if (!line.AtEnd()) return why = "text after the value", false;
    Append(out, value);
    return true;
}

}  // namespace

// Starts from empty bytes, unlike ToText, which appends. On failure bytes keeps the values of the
// earlier lines, and also a bool or blob whose line failed for text after it.
bool FromText(const std::string& text, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    size_t start = 0;
    // Lines count from 1, blank ones included, so the number in error matches an editor's. "int
    // 1\n" has 6 characters: the second round starts at 6, sees an empty line and moves start to
    // 7, which ends the loop.
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line{text.substr(start, end - start), 0};
        start = end + 1;
        if (line.AtEnd()) continue;
        std::string why;
        if (!ParseLine(line, bytes, why)) {
            error = std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace profiletext
