#include "minigames/qhMuseumEntrance.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhMuseumEntrance::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.sort);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
}

bool Read(Saver& s, qhMuseumEntrance::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadInt(r.sort) && ok;
    ok = s.ReadFloat(r.x) && ok;
    return s.ReadFloat(r.y) && ok;
}

}  // namespace

std::vector<qhMuseumEntrance::Record>& qhMuseumEntrance::Records() {
    static std::vector<Record> records;
    return records;
}

void qhMuseumEntrance::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhMuseumEntrance::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhMuseumEntrance::RestoreState(std::nullptr_t) { Records().clear(); }
