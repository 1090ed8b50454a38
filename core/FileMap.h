// The file map "qh.data": a binary cache of every descriptor the managers own,
// read at start-up through one read-only mapping and turned into objects
// lazily, by name. Each taking part manager is an IFileMapper under a
// four-character type id; each cached object an IFileMapperObject that writes
// and reads its own fields, in the same order, through the writer and reader
// below.
//
// Layout (little-endian, no padding; every scalar 4 bytes):
//   0   magic 0x464C4D50 (the bytes "PMLF")
//   4   string-table offset      8   string-table size
//   12  mapper count, then per mapper: type id, group count; per group: object
//       count; per object: name reference, object reference
//   ... object records in directory order, each followed by its sub-objects
//   string table: every distinct string once with its NUL, in ascending byte
//       order, running to the end of the file
// References are absolute file offsets; 0xFFFFFFFF is a null string or object.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Math.h"
#include "platform/sys/Fs.h"

constexpr uint32_t kFileMapMagic = 0x464C4D50;  // 'FLMP'
constexpr uint32_t kFileMapNull = 0xFFFFFFFFu;

// The type ids, registered in this order before main.
constexpr uint32_t kFileMapGfx = 0x4746585F;         // 'GFX_' renderer
constexpr uint32_t kFileMapPanels = 0x504E4C53;      // 'PNLS' panel manager
constexpr uint32_t kFileMapParticles = 0x5054434C;   // 'PTCL' particle manager
constexpr uint32_t kFileMapAnimations = 0x414E4D53;  // 'ANMS' animation manager
constexpr uint32_t kFileMapTutorials = 0x5455544C;   // 'TUTL' tutorial manager

class IFileMapperSaver;
class IFileMapperLoader;

class IFileMapperObject {
public:
    IFileMapperObject() = default;
    IFileMapperObject(const IFileMapperObject&) = default;
    IFileMapperObject& operator=(const IFileMapperObject&) = default;
    virtual ~IFileMapperObject() = default;

    // Must write the same number of bytes, and request the same strings and
    // objects, every time it is called.
    virtual void Save(IFileMapperSaver* saver) = 0;
    virtual bool Load(IFileMapperLoader* loader) = 0;
};

// A manager that saves its descriptors to the file map and loads them back.
// Constructing one puts it at the head of the global list the writer visits.
class IFileMapper {
public:
    IFileMapper();
    virtual ~IFileMapper();  // leaves the list
    IFileMapper(const IFileMapper&) = delete;
    IFileMapper& operator=(const IFileMapper&) = delete;

    virtual uint32_t GetTypeId() = 0;
    virtual uint32_t GetGroupCount() = 0;
    virtual uint32_t GetObjectCount(uint32_t group) = 0;
    // The name under which the object at that index is listed (null allowed).
    virtual void GetObjectName(const char*& name, uint32_t group, uint32_t index) = 0;
    // Null makes the entry a bare name.
    virtual IFileMapperObject* GetObject(uint32_t group, uint32_t index) = 0;
    // Deletes what GetObject made only for writing; called once after the
    // writer's second pass.
    virtual void ReleaseTemporaries() {}
    // Loading: once per directory entry. The name stays valid for the life of
    // the program; offset is the entry's object reference.
    virtual void RegisterObject(uint32_t group, const char* name, uint32_t offset) = 0;
    // After the mapper's last directory entry.
    virtual void FinishLoading(IFileMapperLoader* loader) { (void)loader; }
    // Builds the object at the offset: push, set position, Load, pop.
    virtual IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) = 0;

    static IFileMapper* First();
    IFileMapper* Next() const { return next_; }

private:
    IFileMapper* next_ = nullptr;
};

class IFileMapperSaver {
public:
    virtual ~IFileMapperSaver() = default;
    // kFileMapNull for null; the recorded offset, or 0 while none is recorded.
    virtual uint32_t GetObjectOffset(IFileMapperObject* object) = 0;
    // kFileMapNull for null; the string's reference, 0 while none are assigned.
    virtual uint32_t GetStringOffset(const char* text) = 0;
    // Records the position as the object's offset and calls its Save.
    virtual IFileMapperObject* WriteObject(IFileMapperObject* object) = 0;
    virtual void WriteVector2(const math::vector2& value) = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteInt(int32_t value) = 0;
    virtual void WriteString(const char* text) = 0;  // bytes and NUL inline: the string table only
    virtual void WriteUInt(uint32_t value) = 0;
    virtual void WriteBool(bool value) = 0;  // 1 or 0 as an int
};

class IFileMapperLoader {
public:
    virtual ~IFileMapperLoader() = default;
    // A position outside the records sets the error flag.
    virtual void SetPosition(uint32_t offset) = 0;
    virtual uint32_t GetPosition() = 0;
    virtual void PushPosition() = 0;
    virtual void PopPosition() = 0;
    // Reads past the records give zeros and set the error flag.
    virtual void ReadBytes(void* destination, uint32_t n) = 0;
    virtual math::vector2 ReadVector2() = 0;
    virtual float ReadFloat() = 0;
    virtual int32_t ReadInt() = 0;
    virtual uint32_t ReadUInt() = 0;
    virtual bool ReadBool() = 0;  // any non-zero int is true
    // Null for kFileMapNull and for a reference outside the string table.
    virtual const char* GetString(uint32_t reference) = 0;
    // Bytes from the position to the string table: owners check counts
    // against it before allocating.
    virtual uint32_t GetBytesLeft() = 0;
    virtual bool HasError() = 0;
};

// The writer. Its caller runs: construct, AssignStringOffsets, WriteFile, destroy.
class FileMapperSaver : public IFileMapperSaver {
public:
    FileMapperSaver() = default;
    ~FileMapperSaver() override;
    FileMapperSaver(const FileMapperSaver&) = delete;
    FileMapperSaver& operator=(const FileMapperSaver&) = delete;

    // First pass: everything is written into a byte counter; the count is the
    // string-table offset, and every requested string gets its reference.
    bool AssignStringOffsets();
    // Second pass, after a complete first one. False (and no file) when the
    // output cannot be written, when the pass did not repeat the first one, or
    // when an object was referenced but never written. Each mapper's
    // ReleaseTemporaries runs once afterwards.
    bool WriteFile(const std::string& path);

    uint32_t GetStringTableOffset() const { return tableOffset_; }
    uint32_t GetStringTableSize() const { return tableSize_; }

    uint32_t GetObjectOffset(IFileMapperObject* object) override;
    uint32_t GetStringOffset(const char* text) override;
    IFileMapperObject* WriteObject(IFileMapperObject* object) override;
    void WriteVector2(const math::vector2& value) override;
    void WriteFloat(float value) override;
    void WriteInt(int32_t value) override;
    void WriteString(const char* text) override;
    void WriteUInt(uint32_t value) override;
    void WriteBool(bool value) override;

private:
    void WriteAll();
    void Put(const void* bytes, size_t n);
    void ReleaseTemporaries();

    FILE* out_ = nullptr;  // null: counting only
    uint64_t position_ = 0;
    int pass_ = 0;  // 1 first, 2 second
    bool failed_ = false;
    bool firstPassDone_ = false;
    bool temporariesPending_ = false;
    std::vector<IFileMapperObject*> entries_;
    std::map<IFileMapperObject*, uint32_t> objects_;
    std::map<std::string, uint32_t> strings_;  // ordered by their bytes
    std::vector<uint64_t> firstPassWrites_;    // where the first pass wrote each object
    size_t writeIndex_ = 0;
    uint32_t tableOffset_ = 0;
    uint32_t tableSize_ = 0;
};

using FileMapperAccessor = IFileMapper* (*)();

// The reader (a singleton; Singleton<FileMapperLoad>::Instance()).
class FileMapperLoad : public IFileMapperLoader {
public:
    FileMapperLoad() = default;
    ~FileMapperLoad() override;
    FileMapperLoad(const FileMapperLoad&) = delete;
    FileMapperLoad& operator=(const FileMapperLoad&) = delete;

    // The first registration of a type id is the one used.
    void RegisterMapper(uint32_t typeId, FileMapperAccessor accessor);
    // Maps the loose file (never the pack) and registers every directory entry
    // with its mapper. False for a missing file, a wrong magic, a header or
    // directory that does not fit the file (nothing registered then). Entries
    // of an unknown type id, or of a mapper whose accessor answers null, are
    // read past.
    bool LoadFile(const std::string& path);
    // Descriptors ask before freeing their strings: always true.
    bool IsActive() const { return true; }
    void ClearError() { error_ = false; }

    void SetPosition(uint32_t offset) override;
    uint32_t GetPosition() override { return position_; }
    void PushPosition() override;
    void PopPosition() override;
    void ReadBytes(void* destination, uint32_t n) override;
    math::vector2 ReadVector2() override;
    float ReadFloat() override;
    int32_t ReadInt() override;
    uint32_t ReadUInt() override;
    bool ReadBool() override;
    const char* GetString(uint32_t reference) override;
    uint32_t GetBytesLeft() override;
    bool HasError() override { return error_; }

    // Forgets the mapped file and every string table (tests: the reader is
    // made before main and outlives each test's singletons). The registered
    // mappers stay.
    void ResetForTests();

private:
    IFileMapper* FindMapper(uint32_t typeId) const;

    std::vector<std::pair<uint32_t, FileMapperAccessor>> mappers_;
    std::unique_ptr<platform::MappedFile> view_;
    std::vector<std::unique_ptr<char[]>> tables_;  // every table handed out stays alive
    const char* table_ = nullptr;
    uint32_t tableOffset_ = 0;
    uint32_t tableSize_ = 0;
    uint32_t limit_ = 0;  // the records end where the string table begins
    uint32_t position_ = 0;
    std::vector<uint32_t> saved_;
    bool error_ = false;
    // Debug builds check that no LoadObject sequence starts while another
    // thread's runs.
    std::atomic<int> depth_{0};
    std::atomic<std::thread::id> owner_{};
};

// The managers behind the registered type ids answer null until their owners
// install their singleton accessors here.
void SetFileMapperManager(uint32_t typeId, FileMapperAccessor accessor);
