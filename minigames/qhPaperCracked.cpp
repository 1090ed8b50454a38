#include "minigames/qhPaperCracked.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhPaperCracked::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.sort);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
    s.WriteBool(r.loose);
    s.WriteUInt(r.colour);
}

bool Read(Saver& s, qhPaperCracked::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadInt(r.sort) && ok;
    ok = s.ReadFloat(r.x) && ok;
    ok = s.ReadFloat(r.y) && ok;
    ok = s.ReadBool(r.loose) && ok;
    return s.ReadUInt(r.colour) && ok;
}

}  // namespace

std::vector<qhPaperCracked::Record>& qhPaperCracked::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPaperCracked::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPaperCracked::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhPaperCracked::RestoreState(std::nullptr_t) { Records().clear(); }
