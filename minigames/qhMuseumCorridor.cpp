#include "minigames/qhMuseumCorridor.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhMuseumCorridor::Record& r) {
    s.WriteString(r.name);
    s.WriteInt(r.index);
}

bool Read(Saver& s, qhMuseumCorridor::Record& r) {
    bool ok = s.ReadString(r.name);
    return s.ReadInt(r.index) && ok;
}

}  // namespace

std::vector<qhMuseumCorridor::Record>& qhMuseumCorridor::Records() {
    static std::vector<Record> records;
    return records;
}

void qhMuseumCorridor::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhMuseumCorridor::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhMuseumCorridor::RestoreState(std::nullptr_t) { Records().clear(); }
