// The log file and the small string helpers the whole program uses.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Text.h"

// The log file's path; empty (nothing is logged) until the application sets it.
void SetLogPath(const std::string& path);
const std::string& GetLogPath();

// Appends one formatted line (at most 511 characters, longer text is cut) and a
// line break to the log file. The file is opened and closed for every line;
// a line and its break are written in one piece, so lines of several threads
// never interleave. Does nothing while the file cannot be opened.
void LogPrintf(const char* format, ...) QH_PRINTF_FORMAT(1, 2);

// printf formatting into a per-thread buffer of 512 characters (at most 511
// written); the next call on the same thread overwrites the result.
const char* StrFormat(const char* format, ...) QH_PRINTF_FORMAT(1, 2);
// The same, into a second per-thread buffer, for text sent to the debug output.
const char* DebugFormat(const char* format, ...) QH_PRINTF_FORMAT(1, 2);
// Wide formatting (%s is UTF-16, %S 8-bit) into a per-thread buffer of 1024
// units (at most 1023 written).
const char16_t* WStrFormat(const char16_t* format, ...);

// Prefix tests: a null text gives false, an empty prefix true. Case-sensitive.
bool StrStartsWith(const char* text, const char* prefix);
bool WStrStartsWith(const char16_t* text, const char16_t* prefix);

// strcmp / case-insensitive compare accepting null: both null 0, only a 1, only b -1.
int SafeStrCmp(const char* a, const char* b);
int SafeStrICmp(const char* a, const char* b);

// Decimal parser: null gives -1; a leading '-' negates the parse of the rest
// (so "-" gives 1); otherwise -1 until a digit is seen, digits accumulate, the
// first other character ends the number (" 7" gives -1, "12ab" 12).
int32_t StrToInt(const char* text);
// The same for UTF-16 text; a null text also logs "Can't atoi".
int32_t WStrToInt(const char16_t* text);
