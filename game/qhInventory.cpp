#include "game/qhInventory.h"

#include "player/Saver.h"

void qhInventory::Save(Saver& writer) {
    writer.WriteInt(static_cast<int32_t>(records_.size()));
    for (const Record& record : records_) {
        writer.WriteString(record.name);
        writer.WriteInt(record.slot);
        writer.WriteInt(record.count);
        writer.WriteInt(record.total);
    }
}

void qhInventory::Load(Saver& reader) {
    int32_t count;
    reader.ReadInt(count);
    if (!reader.FitsCount(count, kRecordSize)) return;
    for (int32_t i = 0; i < count; ++i) {
        Record record;
        bool ok = reader.ReadString(record.name);
        ok = reader.ReadInt(record.slot) && ok;
        ok = reader.ReadInt(record.count) && ok;
        ok = reader.ReadInt(record.total) && ok;
        if (ok) records_.push_back(std::move(record));
    }
}

void qhInventory::Clear() { records_.clear(); }
