/*
 * Turns what a load dropped and a restore passed over into a bounded number of log lines.
 */
#include "minigames/BoardRecords.h"

#include <cstdarg>

#include "core/Log.h"

namespace boards {

void LogDropped(const char* board, const Dropped& dropped) {
    if (dropped.repeats == 0 && dropped.tooLong == 0 && dropped.pastMost == 0) return;
    LogPrintf("%s: %i later records of a name read before, %i names longer than %zu bytes and %i records past the "
              "first %zu dropped from the player file",
              board, dropped.repeats, dropped.tooLong, kLongestName, dropped.pastMost, kMostRecords);
}

PassOver::~PassOver() {
    // With 11 records passed over, eight were named and this line reports 3.
    if (count_ > kNamedLines) LogPrintf("%s: %i more records passed over", board_, count_ - kNamedLines);
}

void PassOver::operator()(const char* format, ...) {
    // Counts before the limit test, so the destructor knows the full total.
    if (++count_ > kNamedLines) return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = platform::VFormat(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // Passed as an argument, since a percent sign in a record's name would otherwise be read as a
    // conversion.
    LogPrintf("%s", line);
}

}  // namespace boards
