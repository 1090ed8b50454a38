// The shape every minigame's stored board shares: a list of records in
// static storage, written as a count and the records, read back after the
// list is emptied. Each minigame gives the record's own write and read.
//
// A player file may hold what no board wrote: the first record of a name
// wins and later ones are dropped, as are names longer than any node of a
// board (kLongestName) and the records past the most any board holds
// (kMostRecords), each board saying how many in one line; a board's
// restore names what it passes over in a few lines at most (PassOver).
// What a load keeps is written back with every save until the board is
// entered, so a file swollen with records of no board shrinks at its next
// save to what kMostRecords records with the longest names take: about
// 70 KB a board (a 255-byte name and its values, 260 to 285 bytes a
// record), twice that for the lock box (two names a record) and the emblem
// jigsaw (its joined fragments, kMostRecords of them, as many again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Text.h"
#include "player/Saver.h"

namespace boards {

// Longer than any node name a board's panel has.
constexpr size_t kLongestName = 255;
// More records than any board keeps (a record per piece, bar, ring or spot
// of its panel: a few dozen at most).
constexpr size_t kMostRecords = 256;

// What a load dropped: later records of a name read before, names longer
// than kLongestName, and the records past the first kMostRecords kept.
struct Dropped {
    int32_t repeats = 0;
    int32_t tooLong = 0;
    int32_t pastMost = 0;
};

template <class Record>
void SaveRecords(Saver& stream, const std::vector<Record>& records, void (*write)(Saver&, const Record&)) {
    stream.WriteInt(static_cast<int32_t>(records.size()));
    for (const Record& record : records) write(stream, record);
}

// Keeps the first record of each key (keyOf(record): a name, or a number)
// in the order read, kMostRecords at most; a name longer than kLongestName
// drops its record.
template <class Record, class KeyOf>
Dropped KeepFirstOfEach(std::vector<Record>& records, KeyOf keyOf) {
    using Key = std::decay_t<decltype(keyOf(records.front()))>;
    Dropped dropped;
    std::set<Key> seen;
    std::vector<Record> kept;
    kept.reserve(records.size());
    for (Record& record : records) {
        const Key& key = keyOf(record);
        if constexpr (std::is_same_v<Key, std::string>) {
            if (key.size() > kLongestName) {
                ++dropped.tooLong;
                continue;
            }
        }
        if (!seen.insert(key).second) {
            ++dropped.repeats;
            continue;
        }
        if (kept.size() == kMostRecords) {
            ++dropped.pastMost;
            continue;
        }
        kept.push_back(std::move(record));
    }
    records = std::move(kept);
    return dropped;
}

// Empties the list, then reads the count and appends each record whose
// values were all read; then keeps the first record of each key (above).
// A count the rest of the stream cannot hold (records of at least smallest
// bytes) sets the error flag and reads nothing.
template <class Record, class KeyOf>
Dropped LoadRecords(Saver& stream, std::vector<Record>& records, size_t smallest, bool (*read)(Saver&, Record&),
                    KeyOf keyOf) {
    records.clear();
    int32_t count;
    stream.ReadInt(count);
    if (!stream.FitsCount(count, smallest)) return {};
    for (int32_t i = 0; i < count; ++i) {
        Record record;
        if (read(stream, record)) records.push_back(std::move(record));
    }
    return KeepFirstOfEach(records, keyOf);
}

// One line for the board ("<board>: ...") when a load dropped anything.
void LogDropped(const char* board, const Dropped& dropped);

// The lines of one restore about the records it passes over: the first
// kNamedLines each name their record; when the restore ends, one more line
// counts those past them. A damaged file holding thousands of such records
// thus costs a handful of lines.
class PassOver {
public:
    static constexpr int32_t kNamedLines = 8;

    explicit PassOver(const char* board) : board_(board) {}
    ~PassOver();
    PassOver(const PassOver&) = delete;
    PassOver& operator=(const PassOver&) = delete;

    // One record passed over: the line, while fewer than kNamedLines were said.
    void operator()(const char* format, ...) QH_PRINTF_FORMAT(2, 3);
    int32_t GetCount() const { return count_; }

private:
    const char* board_;
    int32_t count_ = 0;
};

}  // namespace boards
