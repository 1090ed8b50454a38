/*
 * Converts text between UTF-8 and UTF-16 and formats into bounded buffers. Both decoders put
 * U+FFFD in place of malformed input instead of failing, while IsUtf8 applies the same byte ranges
 * as FromUtf8 but only answers yes or no. VFormatW parses a UTF-16 format itself and sends each
 * piece through a WideOut, which drops what does not fit; numbers take a detour through snprintf.
 * The formatters return the units written, not the length the full text would have needed.
 */
#include "platform/base/Text.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // A surrogate pair carries the 20 bits left after taking off 0x10000, ten in each half.
        // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // The lead byte's high bits tell the length and each later byte carries six bits. U+20AC
        // becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Bounded output for FormatW: keeps room for the terminator and counts what fits.
class WideOut {
public:
    // One unit is held back for the terminator. With units 0 the pointer is dropped too, so
    // neither Put nor Finish writes anything.
    WideOut(char16_t* buf, size_t units) : buf_(units ? buf : nullptr), cap_(units ? units - 1 : 0) {}
    void Put(char16_t c) {
        if (len_ < cap_) buf_[len_++] = c;
    }
    void Put(const char16_t* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void Fill(char16_t c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    // Returns what was stored: five characters put into a buffer of 4 units give 3.
    int Finish() {
        if (buf_) buf_[len_] = 0;
        return static_cast<int>(len_);
    }

private:
    char16_t* buf_;
    size_t cap_;
    size_t len_ = 0;
};

struct FormatFlags {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.0s" prints nothing.
    int precision = -1;
};

// Writes a string conversion with width, precision and the padding rules of the
// Windows runtime ('0' pads strings with zeros too).
void PutPadded(WideOut& out, const FormatFlags& spec, const char16_t* s, size_t n) {
    // Precision cuts the text before the padding is worked out, so width 5 and precision 2 on
    // "abc" give three fill characters and "ab".
    if (spec.precision >= 0 && n > static_cast<size_t>(spec.precision)) n = static_cast<size_t>(spec.precision);
    const int pad = spec.width > static_cast<int>(n) ? spec.width - static_cast<int>(n) : 0;
    if (!spec.left) out.Fill(spec.zero ? u'0' : u' ', pad);
    out.Put(s, n);
    // Padding on the right is spaces even with the '0' flag, since zeros there would read as part
    // of the text.
    if (spec.left) out.Fill(u' ', pad);
}

// Numbers go through the C library's narrow formatter with the same flags;
// its output is plain ASCII.
template <class T>
void PutNumber(WideOut& out, const FormatFlags& spec, char conv, T value) {
    // At most ten characters are needed with the terminator: the percent sign, four flags, "*.*"
    // and the conversion letter, so 16 is enough.
    char fmt[16];
    char* f = fmt;
    *f++ = '%';
    if (spec.left) *f++ = '-';
    if (spec.zero) *f++ = '0';
    if (spec.plus) *f++ = '+';
    if (spec.space) *f++ = ' ';
    std::snprintf(f, sizeof(fmt) - static_cast<size_t>(f - fmt), "*.*%c", conv);
    // The first pass only measures, so a large width or precision gets a string of the right size.
    // A precision of -1 passed through '*' counts as none given.
    const int needed = std::snprintf(nullptr, 0, fmt, spec.width, spec.precision, value);
    if (needed <= 0) return;
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, spec.width, spec.precision, value);
    for (int i = 0; i < needed; ++i) out.Put(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

int ReadInt(const char16_t*& p) {
    int v = 0;
    while (*p >= u'0' && *p <= u'9') {
        // Stops adding digits once the value reaches 100000000, so the result stays at or below
        // 999999999 and cannot overflow an int. Further digits are still skipped, which keeps them
        // from being taken for the conversion letter.
        if (v < 100000000) v = v * 10 + (*p - u'0');
        ++p;
    }
    return v;
}

}  // namespace

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result, because no sequence yields more UTF-16 units than it has bytes:
    // four bytes give two units, and shorter ones give one.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    size_t pos = 0;
    while (pos < size) {
        const unsigned char lead = s[pos];
        if (lead < 0x80) {
            out += lead;
            ++pos;
            continue;
        }
        // Length and allowed range of the second byte (this excludes overlong
        // forms, encoded surrogates and values above U+10FFFF).
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        }
        size_t i = 1;
        for (; i < length && pos + i < size; ++i) {
            const unsigned char b = s[pos + i];
            if (b < lo || b > hi) break;
            cp = (cp << 6) | (b & 0x3F);
            // Only the second byte has a narrowed range; the ones after it may be anything from
            // 0x80 to 0xBF.
            lo = 0x80, hi = 0xBF;
        }
        if (length != 0 && i == length) {
            AppendUtf16(out, cp);
        } else {
            // One replacement for the longest valid start of a sequence.
            out += kReplacement;
        }
        // Moves past the bytes accepted so far, not the one that broke the sequence, which is then
        // read as a new lead. E2 82 41 gives one replacement and then "A". As i is at least 1, the
        // loop always advances.
        pos += i;
    }
    return out;
}

// Empty text counts as valid. Here count is the number of bytes after the lead, one less than the
// length in FromUtf8.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t count;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The subtraction cannot wrap, since i is below the size here. A sequence cut off by the
        // end of the text is rejected before its bytes are read.
        if (text.size() - i - 1 < count) return false;
        for (size_t k = 1; k <= count; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += count + 1;
    }
    return true;
}

std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // Undoes the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600. The extra step of i skips the low half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Null counts as an empty string.
size_t StrLen16(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

int FormatW(char16_t* out, size_t units, const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = VFormatW(out, units, fmt, args);
    va_end(args);
    return n;
}

int VFormatW(char16_t* buf, size_t units, const char16_t* fmt, va_list args) {
    WideOut out(buf, units);
    if (!fmt) return out.Finish();
    for (const char16_t* p = fmt; *p;) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        const char16_t* start = p++;
        FormatFlags spec;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'0') spec.zero = true;
            else if (*p == u'+') spec.plus = true;
            else if (*p == u' ') spec.space = true;
            else break;
        }
        if (*p == u'*') {
            spec.width = va_arg(args, int);
            // A negative width from the arguments means left alignment with its absolute value, as
            // in the C library.
            if (spec.width < 0) spec.left = true, spec.width = -spec.width;
            ++p;
        } else {
            spec.width = ReadInt(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                spec.precision = va_arg(args, int);
                if (spec.precision < 0) spec.precision = -1;
                ++p;
            } else {
                // A point without digits reads as precision 0.
                spec.precision = ReadInt(p);
            }
        }
        switch (*p) {
            case u's': {
                const char16_t* s = va_arg(args, const char16_t*);
                if (!s) s = u"(null)";
                size_t n = 0;
                while (s[n] && (spec.precision < 0 || n < static_cast<size_t>(spec.precision))) ++n;
                PutPadded(out, spec, s, n);
                break;
            }
            case u'S': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                const size_t n = spec.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(spec.precision));
                const std::u16string wide = FromUtf8(std::string_view(s, n));
                PutPadded(out, spec, wide.data(), wide.size());
                break;
            }
            case u'c': {
                const char16_t c = static_cast<char16_t>(va_arg(args, int));
                FormatFlags one = spec;
                // Precision does not apply to a single character; left in place, a 0 would make
                // PutPadded drop it.
                one.precision = -1;
                PutPadded(out, one, &c, 1);
                break;
            }
            case u'd':
            case u'i': PutNumber(out, spec, 'd', va_arg(args, int)); break;
            case u'u': PutNumber(out, spec, 'u', va_arg(args, unsigned)); break;
            case u'x': PutNumber(out, spec, 'x', va_arg(args, unsigned)); break;
            case u'X': PutNumber(out, spec, 'X', va_arg(args, unsigned)); break;
            case u'f': PutNumber(out, spec, 'f', va_arg(args, double)); break;
            case u'%': out.Put(u'%'); break;
            default:
                // Unknown or cut-off conversion: written as it stands.
                out.Put(start, static_cast<size_t>(p - start));
                // Returns here because the step below would otherwise move p past the format's
                // terminator.
                if (!*p) return out.Finish();
                out.Put(*p);
                break;
        }
        ++p;
    }
    return out.Finish();
}

int Format(char* out, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = VFormat(out, size, fmt, args);
    va_end(args);
    return n;
}

int VFormat(char* out, size_t size, const char* fmt, va_list args) {
    if (!out || size == 0) return 0;
    const int n = std::vsnprintf(out, size, fmt, args);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text needs, so a cut-off result is reported as the
    // size - 1 characters that were stored.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

}  // namespace platform
