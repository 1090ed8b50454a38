// UTF-8 / UTF-16 conversion and our own printf-style formatters.
// UTF-16 text is char16_t / std::u16string everywhere; wchar_t is never used
// (it is 32 bits here and the C library's wide printf reads %s as narrow).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__GNUC__)
#define QH_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define QH_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace platform {

// Invalid input (bad UTF-8 sequences, lone surrogates) becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Every character a complete, shortest UTF-8 sequence (no surrogates, nothing
// past U+10FFFF): what converts to UTF-16 and back unchanged.
bool IsUtf8(std::string_view text);

// Length of a terminated UTF-16 string (0 for null).
size_t StrLen16(const char16_t* s);

// Wide formatter with the Windows wide-printf meanings:
//   %s UTF-16 string, %S 8-bit string (read as UTF-8), %c UTF-16 unit,
//   %i %d %u %x %X %f %%, flags '-' '0' '+' ' ', width and precision (also '*').
//   A null string prints "(null)"; an unknown conversion is copied as text.
// Writes at most units - 1 units and always terminates (when units > 0).
// Returns the number of units written (without the terminator).
int FormatW(char16_t* out, size_t units, const char16_t* fmt, ...);
int VFormatW(char16_t* out, size_t units, const char16_t* fmt, va_list args);

// 8-bit formatter: vsnprintf that always terminates and cuts; returns the
// number of characters written (without the terminator).
int Format(char* out, size_t size, const char* fmt, ...) QH_PRINTF_FORMAT(3, 4);
int VFormat(char* out, size_t size, const char* fmt, va_list args) QH_PRINTF_FORMAT(3, 0);

}  // namespace platform
