#include "minigames/qhPuzzleCircle.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhPuzzleCircle::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.rotation);
    s.WriteUInt(r.colour);
    s.WriteInt(r.locked);
}

bool Read(Saver& s, qhPuzzleCircle::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadFloat(r.rotation) && ok;
    ok = s.ReadUInt(r.colour) && ok;
    return s.ReadInt(r.locked) && ok;
}

}  // namespace

std::vector<qhPuzzleCircle::Record>& qhPuzzleCircle::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPuzzleCircle::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPuzzleCircle::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhPuzzleCircle::RestoreState(std::nullptr_t) { Records().clear(); }
