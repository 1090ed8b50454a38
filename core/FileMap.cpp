/*
 * Saves the objects of all linked mappers into one binary file and reads such a file back. Saving
 * takes two passes over the same mappers: AssignStringOffsets only counts, learning where each
 * object lands and which strings are used, and WriteFile then repeats the walk with the final
 * offsets. The result is a header, a directory of name and object references, the objects, and a
 * string table at the end. LoadFile checks the whole directory before it registers any entry with
 * the mapper of its type. The reader has one position and one error flag, shared by whoever reads
 * through it.
 */
#include "core/FileMap.h"

#include <cstdlib>
#include <cstring>

#include "core/Singleton.h"

// ---------------------------------------------------------------------------
// The mapper list

namespace {
// Null before any constructor runs, so mappers that are static objects can link themselves in
// whatever order they are built.
IFileMapper* g_firstMapper = nullptr;
}  // namespace

// Links at the front, so the list runs from the newest mapper to the oldest. The saver walks it in
// both passes, so it must not change between them.
IFileMapper::IFileMapper() : next_(g_firstMapper) { g_firstMapper = this; }

// Walks the links rather than the mappers, so unlinking the first one needs no special case.
IFileMapper::~IFileMapper() {
    for (IFileMapper** link = &g_firstMapper; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

IFileMapper* IFileMapper::First() { return g_firstMapper; }

// ---------------------------------------------------------------------------
// Writer

FileMapperSaver::~FileMapperSaver() {
    if (out_) std::fclose(out_);
    ReleaseTemporaries();
}

// Runs once per save. Temporaries must last through both passes, because the saver remembers
// objects by address.
void FileMapperSaver::ReleaseTemporaries() {
    if (!temporariesPending_) return;
    temporariesPending_ = false;
    for (IFileMapper* m = IFileMapper::First(); m; m = m->Next()) m->ReleaseTemporaries();
}

// Without an output file this only advances the position, which is how the first pass measures. A
// refused write does not advance it.
void FileMapperSaver::Put(const void* bytes, size_t n) {
    if (position_ + n > kFileMapNull) {
        failed_ = true;  // references are 32-bit
        return;
    }
    if (out_ && std::fwrite(bytes, 1, n, out_) != n) failed_ = true;
    position_ += n;
}

void FileMapperSaver::WriteInt(int32_t value) {
    uint8_t b[4];
    const uint32_t u = static_cast<uint32_t>(value);
    // Lowest byte first on any machine: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    Put(b, 4);
}

void FileMapperSaver::WriteUInt(uint32_t value) { WriteInt(static_cast<int32_t>(value)); }

void FileMapperSaver::WriteBool(bool value) { WriteInt(value ? 1 : 0); }

void FileMapperSaver::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt(bits);
}

void FileMapperSaver::WriteVector2(const math::vector2& value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void FileMapperSaver::WriteString(const char* text) {
    if (text) Put(text, std::strlen(text) + 1);
}

// An object not yet written gets 0, which no real object can have because the header starts there.
// WriteObject later replaces it, so the second pass hands out the final offset. Asking also
// records the object, which lets WriteFile refuse a file that refers to one never written.
uint32_t FileMapperSaver::GetObjectOffset(IFileMapperObject* object) {
    if (!object) return kFileMapNull;
    auto it = objects_.find(object);
    if (it == objects_.end()) {
        objects_.emplace(object, 0);
        return 0;
    }
    return it->second;
}

// Keyed by the text, so equal strings share one place in the table. The 0 returned in the first
// pass is a placeholder of the same width as the final reference.
uint32_t FileMapperSaver::GetStringOffset(const char* text) {
    if (!text) return kFileMapNull;
    auto it = strings_.find(text);
    if (it != strings_.end()) return it->second;
    // A string the first pass never asked for has no place in the table.
    if (pass_ == 2) failed_ = true;
    strings_.emplace(text, 0);
    return 0;
}

// The first pass logs each start position and the second must meet the same ones in the same
// order, so an object's Save has to write the same number of bytes both times. Otherwise offsets
// already handed out would be wrong.
IFileMapperObject* FileMapperSaver::WriteObject(IFileMapperObject* object) {
    if (!object) return nullptr;
    if (pass_ == 1) {
        firstPassWrites_.push_back(position_);
    } else if (writeIndex_ >= firstPassWrites_.size() || firstPassWrites_[writeIndex_++] != position_) {
        failed_ = true;  // the second pass did not repeat the first
    }
    objects_[object] = static_cast<uint32_t>(position_);
    object->Save(this);
    return object;
}

// All numbers here have a fixed width, so table values still unknown in the first pass do not
// shift anything. With one mapper holding one group of two objects, the directory ends at 16 + 8 +
// 4 + 2 * 8 = 44, where the first object starts.
void FileMapperSaver::WriteAll() {
    temporariesPending_ = true;
    WriteUInt(kFileMapMagic);
    WriteUInt(tableOffset_);
    WriteUInt(tableSize_);
    uint32_t count = 0;
    for (IFileMapper* m = IFileMapper::First(); m; m = m->Next()) ++count;
    WriteUInt(count);

    // Objects are collected here and saved only after the loop, which keeps the directory in one
    // piece for the reader to walk straight through.
    entries_.clear();
    for (IFileMapper* m = IFileMapper::First(); m; m = m->Next()) {
        WriteUInt(m->GetTypeId());
        const uint32_t groups = m->GetGroupCount();
        WriteUInt(groups);
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t objects = m->GetObjectCount(g);
            WriteUInt(objects);
            for (uint32_t i = 0; i < objects; ++i) {
                const char* name = nullptr;
                m->GetObjectName(name, g, i);
                IFileMapperObject* object = m->GetObject(g, i);
                WriteUInt(GetStringOffset(name));
                WriteUInt(GetObjectOffset(object));
                entries_.push_back(object);
            }
        }
    }
    for (IFileMapperObject* object : entries_) WriteObject(object);
}

bool FileMapperSaver::AssignStringOffsets() {
    pass_ = 1;
    failed_ = false;
    firstPassDone_ = false;
    out_ = nullptr;  // count, do not write
    position_ = 0;
    firstPassWrites_.clear();
    WriteAll();
    if (failed_) return false;

    const uint64_t tableOffset = position_;
    uint64_t running = tableOffset;
    // Each string takes its length plus a NUL. With the table at 100, "ab" gets 100, "c" gets 103,
    // and the table size is 5.
    for (auto& [text, reference] : strings_) {
        reference = static_cast<uint32_t>(running);
        running += text.size() + 1;
        if (running > kFileMapNull) return false;
    }
    tableOffset_ = static_cast<uint32_t>(tableOffset);
    tableSize_ = static_cast<uint32_t>(running - tableOffset);
    firstPassDone_ = true;
    return true;
}

bool FileMapperSaver::WriteFile(const std::string& path) {
    if (!firstPassDone_) {
        ReleaseTemporaries();
        return false;
    }
    out_ = platform::Open(path, "wb");
    if (!out_) {
        ReleaseTemporaries();
        return false;
    }
    pass_ = 2;
    failed_ = false;
    position_ = 0;
    writeIndex_ = 0;
    WriteAll();
    // The table offset is already in the header, so the second pass must end exactly there and
    // must have repeated every object write.
    if (position_ != tableOffset_ || writeIndex_ != firstPassWrites_.size()) failed_ = true;
    // A reference to an object that was never written would point at the header.
    for (const auto& [object, offset] : objects_)
        if (offset == 0) failed_ = true;
    // Same order as when the references were assigned. A string added in between has already
    // failed the save.
    for (const auto& [text, reference] : strings_) WriteString(text.c_str());
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(out_) != 0) failed_ = true;
    out_ = nullptr;
    ReleaseTemporaries();
    if (failed_) {
        platform::Remove(path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reader

namespace {
constexpr uint32_t kHeaderSize = 16;

uint32_t LoadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;  // the file is little-endian, as is every machine we build for
}
}  // namespace

FileMapperLoad::~FileMapperLoad() = default;

// Frees the string tables, so names obtained earlier from GetString become invalid. Registered
// mappers stay.
void FileMapperLoad::ResetForTests() {
    view_.reset();
    tables_.clear();
    table_ = nullptr;
    tableOffset_ = tableSize_ = limit_ = position_ = 0;
    saved_.clear();
    error_ = false;
}

void FileMapperLoad::RegisterMapper(uint32_t typeId, FileMapperAccessor accessor) {
    mappers_.emplace_back(typeId, accessor);
}

// The first registration of an id wins. Null means that nobody takes this type at present.
IFileMapper* FileMapperLoad::FindMapper(uint32_t typeId) const {
    for (const auto& [id, accessor] : mappers_)
        if (id == typeId) return accessor ? accessor() : nullptr;
    return nullptr;
}

// Accepts offsets from the end of the header up to the limit, which is the start of the string
// table. At the limit itself nothing is left to read.
void FileMapperLoad::SetPosition(uint32_t offset) {
    if (offset < kHeaderSize || offset > limit_) {
        error_ = true;
        position_ = limit_;
        return;
    }
    position_ = offset;
}

// The position and its stack belong to the whole reader, so only one thread may run a sequence at
// a time. The debug check detects an overlap but does not lock.
void FileMapperLoad::PushPosition() {
#ifndef NDEBUG
    const std::thread::id me = std::this_thread::get_id();
    if (depth_.load() > 0 && owner_.load() != me) {
        std::fprintf(stderr, "file map: a LoadObject sequence started while another thread's runs\n");
        std::abort();
    }
    owner_.store(me);
    depth_.fetch_add(1);
#endif
    saved_.push_back(position_);
}

void FileMapperLoad::PopPosition() {
    if (saved_.empty()) {
        error_ = true;
        return;
    }
    position_ = saved_.back();
    saved_.pop_back();
#ifndef NDEBUG
    // fetch_sub returns the old depth, so 1 means the outermost sequence has just ended and
    // another thread may start.
    if (depth_.fetch_sub(1) == 1) owner_.store(std::thread::id());
#endif
}

// All or nothing: a read that does not fit gives zeros, sets the error and moves to the limit.
// Comparing with the bytes left avoids overflow: at position 100 with limit 110, a huge n is
// refused, whereas position plus n could wrap round to a small number.
void FileMapperLoad::ReadBytes(void* destination, uint32_t n) {
    if (n == 0) return;
    if (position_ > limit_ || n > limit_ - position_) {
        std::memset(destination, 0, n);
        error_ = true;
        position_ = limit_;
        return;
    }
    std::memcpy(destination, view_->Data() + position_, n);
    position_ += n;
}

uint32_t FileMapperLoad::ReadUInt() {
    uint8_t b[4];
    ReadBytes(b, 4);
    return LoadU32(b);
}

int32_t FileMapperLoad::ReadInt() { return static_cast<int32_t>(ReadUInt()); }

bool FileMapperLoad::ReadBool() { return ReadUInt() != 0; }

float FileMapperLoad::ReadFloat() {
    const uint32_t bits = ReadUInt();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

math::vector2 FileMapperLoad::ReadVector2() {
    // Separate statements fix the order; as two arguments of one call, y might be read before x.
    const float x = ReadFloat();
    const float y = ReadFloat();
    return math::vector2(x, y);
}

// References resolve against the table of the file loaded last. With the table at 100 and size 5,
// 103 gives the text at index 3 and 105 gives null.
const char* FileMapperLoad::GetString(uint32_t reference) {
    if (reference == kFileMapNull || !table_) return nullptr;
    if (reference < tableOffset_ || reference - tableOffset_ >= tableSize_) return nullptr;
    return table_ + (reference - tableOffset_);
}

uint32_t FileMapperLoad::GetBytesLeft() { return position_ < limit_ ? limit_ - position_ : 0; }

bool FileMapperLoad::LoadFile(const std::string& path) {
    // The magic is checked before anything is mapped.
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    uint8_t magic[4];
    const bool haveMagic = std::fread(magic, 1, 4, f) == 4;
    std::fclose(f);
    if (!haveMagic || LoadU32(magic) != kFileMapMagic) return false;

    // A private mapping without a name: nothing another process made can stand in.
    auto view = std::make_unique<platform::MappedFile>();
    if (!view->Open(path)) return false;
    const uint8_t* data = view->Data();
    const uint64_t size = view->Size();
    if (size < kHeaderSize || size > kFileMapNull || LoadU32(data) != kFileMapMagic) return false;
    const uint32_t tableOffset = LoadU32(data + 4);
    const uint32_t tableSize = LoadU32(data + 8);
    // The table must end exactly where the file does. The sum is made in 64 bits so that it cannot
    // wrap.
    if (tableOffset < kHeaderSize || static_cast<uint64_t>(tableOffset) + tableSize != size) return false;
    // A final NUL guarantees that a string starting anywhere in the table ends inside it.
    if (tableSize > 0 && data[size - 1] != 0) return false;

    // Checked as a whole before any mapper hears of it.
    const uint32_t savedLimit = limit_, savedPosition = position_;
    const bool savedError = error_;
    auto restore = [&]() {
        limit_ = savedLimit;
        position_ = savedPosition;
        error_ = savedError;
    };
    // Only ownership changes hands, so data stays valid. The previous view is kept until the check
    // has passed and comes back if it fails.
    std::swap(view_, view);  // the reads below go through the new view
    limit_ = tableOffset;
    position_ = 12;
    error_ = false;
    // A trial walk. A count that is too large runs into the limit, and the error flag then ends
    // every loop.
    const uint32_t mapperCount = ReadUInt();
    for (uint32_t m = 0; m < mapperCount && !error_; ++m) {
        ReadUInt();  // type id
        const uint32_t groups = ReadUInt();
        for (uint32_t g = 0; g < groups && !error_; ++g) {
            const uint32_t objects = ReadUInt();
            for (uint32_t i = 0; i < objects && !error_; ++i) {
                ReadUInt();
                ReadUInt();
            }
        }
    }
    if (error_) {
        std::swap(view_, view);
        restore();
        return false;
    }

    // Copied so that names outlive the mapping, and kept in tables_ so that they also survive
    // later loads.
    auto table = std::make_unique<char[]>(tableSize + 1);
    std::memcpy(table.get(), data + tableOffset, tableSize);
    table[tableSize] = 0;
    table_ = table.get();
    tables_.push_back(std::move(table));
    tableOffset_ = tableOffset;
    tableSize_ = tableSize;

    position_ = 12;
    const uint32_t count = ReadUInt();
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t typeId = ReadUInt();
        IFileMapper* mapper = FindMapper(typeId);
        const uint32_t groups = ReadUInt();
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t objects = ReadUInt();
            for (uint32_t i = 0; i < objects; ++i) {
                // The name reference comes before the object offset in the file, so these two
                // reads must stay in this order.
                const char* name = GetString(ReadUInt());
                const uint32_t offset = ReadUInt();
                if (mapper) mapper->RegisterObject(g, name, offset);
            }
        }
        // Called once all entries of this type are registered, while later types are still unread.
        // A mapper that reads objects here must put the position back, because the loop goes on
        // from it.
        if (mapper) mapper->FinishLoading(this);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The five type ids, registered before main. Their managers arrive with their
// own subsystems; until one installs its accessor, its entries are read past.

namespace {

// The index ties each id to its slot in g_managers and to its ManagerOf function, so all three
// must keep the same order.
constexpr uint32_t kTypeIds[] = {kFileMapGfx, kFileMapPanels, kFileMapParticles, kFileMapAnimations,
                                 kFileMapTutorials};
FileMapperAccessor g_managers[5] = {};

// Looks the slot up at each call, so a manager installed after registration is still found.
template <int I>
IFileMapper* ManagerOf() {
    FileMapperAccessor accessor = g_managers[I];
    return accessor ? accessor() : nullptr;
}

struct RegisterTypeIds {
    RegisterTypeIds() {
        FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
        reader->RegisterMapper(kTypeIds[0], &ManagerOf<0>);
        reader->RegisterMapper(kTypeIds[1], &ManagerOf<1>);
        reader->RegisterMapper(kTypeIds[2], &ManagerOf<2>);
        reader->RegisterMapper(kTypeIds[3], &ManagerOf<3>);
        reader->RegisterMapper(kTypeIds[4], &ManagerOf<4>);
    }
} s_registerTypeIds;

}  // namespace

// An unknown id changes nothing. A null accessor removes the manager, and its entries are then
// read past again.
void SetFileMapperManager(uint32_t typeId, FileMapperAccessor accessor) {
    for (size_t i = 0; i < 5; ++i)
        if (kTypeIds[i] == typeId) g_managers[i] = accessor;
}
