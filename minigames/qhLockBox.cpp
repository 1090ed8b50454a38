#include "minigames/qhLockBox.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhLockBox::Record& r) {
    s.WriteString(r.name);
    s.WriteString(r.parent);
    s.WriteInt(r.number);
    s.WriteBool(r.solved);
}

bool Read(Saver& s, qhLockBox::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadString(r.parent) && ok;
    ok = s.ReadInt(r.number) && ok;
    return s.ReadBool(r.solved) && ok;
}

}  // namespace

std::vector<qhLockBox::Record>& qhLockBox::Records() {
    static std::vector<Record> records;
    return records;
}

void qhLockBox::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhLockBox::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhLockBox::RestoreState(std::nullptr_t) { Records().clear(); }
