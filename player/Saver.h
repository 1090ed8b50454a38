// The tagged binary value stream through which every player file is written
// and read. Each value is one tag byte and its payload (little-endian):
//   1 uint32, 2 int32, 3 8-bit string (uint32 byte count + bytes),
//   4 UTF-16 string (uint32 unit count + units), 5 bool (int32 0 or 1),
//   6 float (IEEE single), 7 byte, 8 blob (uint32 byte count + bytes).
// No header, count or end marker: a reader asks for the values in the order
// their writer wrote them. A read of the wrong type, or of a value cut short
// by the end of the data, sets a sticky error flag; every later read then
// fails without reading, and each failed read leaves its output at its preset.
//
// Reading takes the whole file into memory, so the stream always knows the
// bytes left: a length that the rest cannot hold fails like a cut value, and
// counts of records are checked the same way (FitsCount) before a loop.
//
// Writing collects the bytes in memory; Close commits them with an atomic
// replacement (platform/sys/ReplaceFile.h), so a file holds its old or its new
// bytes, never a mix. A stream destroyed before Close commits nothing.
//
// Main thread only, like the profile store that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver {
public:
    enum Tag : uint8_t {
        TAG_UINT = 1,
        TAG_INT = 2,
        TAG_STRING = 3,
        TAG_WSTRING = 4,
        TAG_BOOL = 5,
        TAG_FLOAT = 6,
        TAG_CHAR = 7,
        TAG_BLOB = 8,
    };
    // The smallest stored size of any value but a byte: a tag and four bytes.
    static constexpr size_t kValueSize = 5;

    Saver() = default;
    virtual ~Saver();
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Both clear the error flag; a stream still open is closed first (as by
    // Close). OpenRead reads the whole regular file; false when it cannot be
    // opened or read. OpenWrite only prepares: false when the file's folder
    // does not exist (logged as a failed save); the file is written by Close.
    virtual bool OpenRead(const char* path);
    virtual bool OpenWrite(const char* path);
    // Ends the stream. A write stream commits its bytes: false, with
    // "can't save profile:<path>" logged and the file untouched, when that
    // fails. The error flag keeps its value. True for a read stream, and
    // false when nothing is open.
    virtual bool Close();

    // Each read sets its output to the preset first (0, false, a space for
    // ReadChar, empty strings and blob), then answers false at once when no
    // read stream is open or the error flag is set.
    virtual bool ReadBlob(std::vector<uint8_t>& out);
    virtual bool ReadChar(uint8_t& out);
    virtual bool ReadFloat(float& out);
    virtual bool ReadBool(bool& out);  // any non-zero int is true
    virtual bool ReadWString(std::u16string& out);
    virtual bool ReadString(std::string& out);
    virtual bool ReadInt(int32_t& out);
    virtual bool ReadUInt(uint32_t& out);

    // Writes answer false when no write stream is open and never set the error flag.
    // WriteRaw: a uint32 length and the bytes, no tag (no read matches it).
    virtual bool WriteRaw(const void* bytes, uint32_t length);
    // A zero-terminated text without its terminator; null is an empty blob.
    virtual bool WriteBlob(const char* text);
    virtual bool WriteChar(uint8_t value);
    virtual bool WriteFloat(float value);
    virtual bool WriteBool(bool value);
    virtual bool WriteWString(const std::u16string& text);
    virtual bool WriteString(const std::string& text);
    virtual bool WriteInt(int32_t value);
    virtual bool WriteUInt(uint32_t value);

    bool HasError() const { return error_; }
    // Why the first failed read of the stream failed, and where: the tag
    // expected and the one found (or the file's end), a value cut short, a
    // length or count the bytes left cannot hold, or a value a reader
    // refused, each with the byte offset of the value. Empty while no read
    // failed since the last open.
    const std::string& GetErrorReason() const { return reason_; }

    // True when count records of at least smallestRecord bytes each can still
    // follow in the read stream; otherwise the error flag is set and nothing
    // should be read or allocated for them. Counts of 0 or below fit (a loop
    // over them runs zero times).
    bool FitsCount(int64_t count, size_t smallestRecord);
    // Sets the error flag: a reader found a value it cannot accept (the last
    // value read); what names it in the reason ("the <type>" without one).
    void MarkError(const std::string& what = std::string());

    // ---- beyond the file format: memory streams for tools, tests and fuzzing ----
    // A read stream over these bytes (no file).
    void OpenReadBytes(std::vector<uint8_t> bytes);
    // A write stream into memory: Close keeps the bytes and commits nothing.
    void OpenWriteMemory();
    bool IsOpen() const { return mode_ != Mode::Closed; }
    // The bytes read (read stream) or written so far; they stay after Close.
    const std::vector<uint8_t>& GetBytes() const { return bytes_; }
    // The read position and the bytes left after it.
    size_t GetPosition() const { return position_; }
    size_t GetRemaining() const { return bytes_.size() - position_; }
    // The next tag of a read stream, -1 at its end or without one.
    int PeekTag() const;
    // The path of the file the stream was opened on; empty for memory streams.
    const std::string& GetPath() const { return path_; }

private:
    enum class Mode { Closed, Read, Write, WriteMemory };

    // Checks the stream and takes the tag; false (error set as the format
    // says) when the read cannot go on.
    bool BeginRead(uint8_t tag);
    // Takes n payload bytes; false and the error flag when fewer are left.
    bool Take(void* out, size_t n);
    bool TakeU32(uint32_t& out);
    // A length of units that the bytes left must hold.
    bool TakeLength(uint32_t& out, size_t unitSize);
    // Sets the error flag; the first failure since the open keeps its reason.
    void Refuse(const std::string& reason);
    // Forgets the last failure (an open).
    void ClearError();
    bool CanWrite() const { return mode_ == Mode::Write || mode_ == Mode::WriteMemory; }
    void Put(const void* bytes, size_t n);
    void PutTag(uint8_t tag) { Put(&tag, 1); }
    void PutU32(uint32_t value);

    Mode mode_ = Mode::Closed;
    bool error_ = false;
    std::string reason_;
    // The value being read: where its tag lies and the tag asked for.
    size_t valueAt_ = 0;
    uint8_t valueTag_ = 0;
    std::string path_;
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};
