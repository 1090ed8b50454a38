#include "minigames/qhGerb.h"

#include "minigames/BoardRecords.h"

namespace {

void Write(Saver& s, const qhGerb::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
    s.WriteInt(r.layer);
    s.WriteInt(static_cast<int32_t>(r.parts.size()));
    for (const qhGerb::Part& part : r.parts) {
        s.WriteString(part.name);
        s.WriteFloat(part.x);
        s.WriteFloat(part.y);
    }
}

bool Read(Saver& s, qhGerb::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadFloat(r.x) && ok;
    ok = s.ReadFloat(r.y) && ok;
    ok = s.ReadInt(r.layer) && ok;
    int32_t count;
    ok = s.ReadInt(count) && ok;
    if (!s.FitsCount(count, qhGerb::kPartSize)) return false;
    for (int32_t i = 0; i < count; ++i) {
        qhGerb::Part part;
        bool read = s.ReadString(part.name);
        read = s.ReadFloat(part.x) && read;
        read = s.ReadFloat(part.y) && read;
        if (read) r.parts.push_back(std::move(part));
        ok = ok && read;
    }
    return ok;
}

}  // namespace

std::vector<qhGerb::Record>& qhGerb::Records() {
    static std::vector<Record> records;
    return records;
}

void qhGerb::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhGerb::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhGerb::RestoreState(std::nullptr_t) { Records().clear(); }
