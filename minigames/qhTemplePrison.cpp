#include "minigames/qhTemplePrison.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhTemplePrison::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
}

bool Read(Saver& s, qhTemplePrison::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadFloat(r.x) && ok;
    return s.ReadFloat(r.y) && ok;
}

}  // namespace

std::vector<qhTemplePrison::Record>& qhTemplePrison::Records() {
    static std::vector<Record> records;
    return records;
}

void qhTemplePrison::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhTemplePrison::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhTemplePrison::RestoreState(std::nullptr_t) { Records().clear(); }
