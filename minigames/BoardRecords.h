// The shape every minigame's stored board shares: a list of records in
// static storage, written as a count and the records, read back after the
// list is emptied. Each minigame gives the record's own write and read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/Saver.h"

namespace boards {

template <class Record>
void SaveRecords(Saver& stream, const std::vector<Record>& records, void (*write)(Saver&, const Record&)) {
    stream.WriteInt(static_cast<int32_t>(records.size()));
    for (const Record& record : records) write(stream, record);
}

// Empties the list, then reads the count and appends each record whose
// values were all read. A count the rest of the stream cannot hold (records
// of at least smallest bytes) sets the error flag and reads nothing.
template <class Record>
void LoadRecords(Saver& stream, std::vector<Record>& records, size_t smallest, bool (*read)(Saver&, Record&)) {
    records.clear();
    int32_t count;
    stream.ReadInt(count);
    if (!stream.FitsCount(count, smallest)) return;
    for (int32_t i = 0; i < count; ++i) {
        Record record;
        if (read(stream, record)) records.push_back(std::move(record));
    }
}

}  // namespace boards
