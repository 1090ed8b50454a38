#include "game/qhInventory.h"

#include "core/Log.h"
#include "core/StandIn.h"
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

qhInventory::Record* qhInventory::FindRecord(const std::string& name) {
    for (Record& record : records_)
        if (record.name == name) return &record;
    return nullptr;
}

bool qhInventory::AddRecord(const std::string& name) {
    if (Record* record = FindRecord(name)) {
        if (record->count < record->total) ++record->count;
        return true;
    }
    Record record;
    record.name = name;
    record.slot = static_cast<int32_t>(records_.size());
    record.count = 1;
    record.total = 1;
    records_.push_back(std::move(record));
    return true;
}

bool qhInventory::AddFlyFrom(const std::string& name, const math::vector2& start, float startScale) {
    StandInRecord(StrFormat("qhInventory::AddFlyFrom %s %.1f %.1f %.1f", name.c_str(), static_cast<double>(start.x),
                            static_cast<double>(start.y), static_cast<double>(startScale)));
    return AddRecord(name);
}

bool qhInventory::AddFromCenter(const std::string& name, bool) { return AddRecord(name); }

bool qhInventory::AddWithInfo(const std::string& name) { return AddRecord(name); }
