#include "minigames/qhPrisonMine.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhPrisonMine::Record& r) {
    s.WriteInt(r.number);
    s.WriteInt(r.step);
}

bool Read(Saver& s, qhPrisonMine::Record& r) {
    bool ok = s.ReadInt(r.number);
    return s.ReadInt(r.step) && ok;
}

}  // namespace

std::vector<qhPrisonMine::Record>& qhPrisonMine::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPrisonMine::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPrisonMine::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhPrisonMine::RestoreState(std::nullptr_t) { Records().clear(); }
