/*
 * Encodes typed values as a tag byte plus little-endian payload and decodes them again, both on
 * one in-memory byte vector. A typed read goes through BeginRead (mode, sticky error, tag), then
 * TakeU32, Take or TakeLength, and moves position_ as it goes; writes test CanWrite and append
 * through Put. An open call has to come first and resets bytes, position and error; for a file
 * opened for writing, Close is the step that puts the bytes on disk. Failures meet in Refuse,
 * whose messages use the valueAt_ and valueTag_ that BeginRead recorded.
 */
#include "player/Saver.h"

#include <cstring>

#include "core/Log.h"
#include "platform/sys/Fs.h"
#include "platform/sys/ReplaceFile.h"

namespace {

// The folder a path names its file in ("" for a bare name: the working folder).
std::string FolderOf(const std::string& path) {
    // A path "saves/p1.prf" gives "saves"; a bare "p1.prf" has no separator and gives ".", so the
    // folder check in OpenWrite has a real directory to test.
    const size_t sep = platform::LastSeparator(path);
    return sep == std::string::npos ? std::string(".") : path.substr(0, sep);
}

// A value type's name in a refusal.
const char* TypeName(unsigned tag) {
    // Takes a plain number because BeginRead also passes bytes found in the data, which can be
    // anything from 0 to 255.
    switch (tag) {
        case Saver::TAG_UINT: return "uint";
        case Saver::TAG_INT: return "int";
        case Saver::TAG_STRING: return "string";
        case Saver::TAG_WSTRING: return "UTF-16 string";
        case Saver::TAG_BOOL: return "bool";
        case Saver::TAG_FLOAT: return "float";
        case Saver::TAG_CHAR: return "byte";
        case Saver::TAG_BLOB: return "blob";
        default: return "no value";
    }
}

}  // namespace

Saver::~Saver() = default;  // an uncommitted write is dropped

bool Saver::OpenRead(const char* path) {
    // Must run before path_ and bytes_ change: a pending write commits here, to its old path.
    if (IsOpen()) Close();
    ClearError();
    path_ = path ? path : "";
    bytes_.clear();
    position_ = 0;
    // On failure mode_ stays Closed, so later reads answer false without setting the error flag.
    if (path_.empty() || !platform::ReadWholeFile(path_, bytes_)) {
        bytes_.clear();
        return false;
    }
    mode_ = Mode::Read;
    return true;
}

bool Saver::OpenWrite(const char* path) {
    if (IsOpen()) Close();
    ClearError();
    path_ = path ? path : "";
    bytes_.clear();
    position_ = 0;
    // Testing the folder here reports a hopeless save before values are collected; the commit in
    // Close can still fail.
    if (path_.empty() || !platform::IsDirectory(FolderOf(path_))) {
        LogPrintf("can't save profile:%s", platform::Resolve(path_).c_str());
        return false;
    }
    mode_ = Mode::Write;
    return true;
}

void Saver::OpenReadBytes(std::vector<uint8_t> bytes) {
    if (IsOpen()) Close();
    ClearError();
    path_.clear();
    bytes_ = std::move(bytes);
    position_ = 0;
    mode_ = Mode::Read;
}

void Saver::OpenWriteMemory() {
    if (IsOpen()) Close();
    ClearError();
    path_.clear();
    bytes_.clear();
    position_ = 0;
    mode_ = Mode::WriteMemory;
}

bool Saver::Close() {
    const Mode mode = mode_;
    // Set before the commit, so a failed commit also ends the stream: a second Close answers false
    // and does not try again.
    mode_ = Mode::Closed;
    if (mode == Mode::Closed) return false;
    if (mode != Mode::Write) return true;
    const platform::ReplaceResult result = platform::ReplaceFile(path_, bytes_);
    if (!result.ok) {
        LogPrintf("can't save profile:%s", platform::Resolve(path_).c_str());
        return false;
    }
    // The new bytes are in place; only their folder entry may not be on the disk yet.
    if (!result.folderSynced) LogPrintf("can't sync profile folder:%s", platform::Resolve(path_).c_str());
    return true;
}

// Ignores the error flag: after a failed read it still reports the byte at position_, which need
// not be a tag.
int Saver::PeekTag() const {
    if (mode_ != Mode::Read || position_ >= bytes_.size()) return -1;
    return bytes_[position_];
}

// Dividing the bytes left avoids overflow in count * smallestRecord: with 12 bytes left and 5-byte
// records 12 / 5 is 2, so a count of 2 fits and 3 is refused.
bool Saver::FitsCount(int64_t count, size_t smallestRecord) {
    if (count <= 0) return true;
    if (mode_ == Mode::Read && !error_ && smallestRecord > 0 &&
        static_cast<uint64_t>(count) <= GetRemaining() / smallestRecord)
        return true;
    // Only a read stream gets the error flag. valueAt_ is the last value read, so callers should
    // check a count right after reading it.
    if (mode_ == Mode::Read)
        Refuse(StrFormat("a count of %lld at byte %zu, more than the %zu bytes after it hold",
                         static_cast<long long>(count), valueAt_, GetRemaining()));
    return false;
}

// position_ is already past the value, so the message relies on valueAt_: after a ReadInt at byte
// 10 it reads "the int at byte 10 refused".
void Saver::MarkError(const std::string& what) {
    // Each StrFormat writes the same buffer: the name is taken first.
    const std::string name = what.empty() ? std::string("the ") + TypeName(valueTag_) : what;
    Refuse(StrFormat("%s at byte %zu refused", name.c_str(), valueAt_));
}

void Saver::Refuse(const std::string& reason) {
    if (!error_ && reason_.empty()) reason_ = reason;
    error_ = true;
}

void Saver::ClearError() {
    error_ = false;
    reason_.clear();
    valueAt_ = 0;
    // Tag 0 belongs to no type, so TypeName words it as "no value" until a read begins.
    valueTag_ = 0;
}

// ---- reading ----

bool Saver::BeginRead(uint8_t tag) {
    // A closed or writing stream fails here without an error being recorded.
    if (mode_ != Mode::Read || error_) return false;
    valueAt_ = position_;
    valueTag_ = tag;
    // The end of the data reads as a wrong tag.
    if (position_ >= bytes_.size()) {
        Refuse(StrFormat("%s (tag %u) expected at byte %zu, the file ends there", TypeName(tag), tag, position_));
        return false;
    }
    if (bytes_[position_] != tag) {
        const unsigned found = bytes_[position_];
        Refuse(StrFormat("%s (tag %u) expected at byte %zu, tag %u (%s) found", TypeName(tag), tag, position_, found,
                         TypeName(found)));
        // Only the tag byte is passed, not its payload. The stream is now out of step, and the
        // error flag is what keeps later reads from taking payload bytes as tags.
        ++position_;
        return false;
    }
    ++position_;
    return true;
}

bool Saver::Take(void* out, size_t n) {
    if (GetRemaining() < n) {
        // The distance counts from the tag: an int at byte 10 of a 13-byte file "ends 3 bytes
        // later".
        Refuse(StrFormat("the %s at byte %zu is cut short: the file ends %zu bytes later", TypeName(valueTag_),
                         valueAt_, bytes_.size() - valueAt_));
        return false;
    }
    if (n) std::memcpy(out, bytes_.data() + position_, n);
    position_ += n;
    return true;
}

bool Saver::TakeU32(uint32_t& out) {
    uint8_t raw[4];
    if (!Take(raw, 4)) return false;
    // Built byte by byte, so the result does not depend on the host's byte order: 2C 01 00 00
    // gives 300.
    out = static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8 |
          static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24;
    return true;
}

bool Saver::TakeLength(uint32_t& out, size_t unitSize) {
    // The product below is taken in 64 bits: 0x80000000 UTF-16 units times 2 would wrap to 0 in 32
    // bits and pass the check.
    if (!TakeU32(out)) return false;
    // A length the rest cannot hold is a cut value: nothing is allocated for it.
    if (static_cast<uint64_t>(out) * unitSize > GetRemaining()) {
        Refuse(StrFormat("the %s at byte %zu claims %u units, more than the %zu bytes after it hold",
                         TypeName(valueTag_), valueAt_, out, GetRemaining()));
        return false;
    }
    return true;
}

bool Saver::ReadUInt(uint32_t& out) {
    out = 0;
    if (!BeginRead(TAG_UINT)) return false;
    // Read into a local first, so out keeps its preset when the payload is cut short.
    uint32_t value;
    if (!TakeU32(value)) return false;
    out = value;
    return true;
}

bool Saver::ReadInt(int32_t& out) {
    out = 0;
    if (!BeginRead(TAG_INT)) return false;
    uint32_t value;
    if (!TakeU32(value)) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool Saver::ReadBool(bool& out) {
    out = false;
    if (!BeginRead(TAG_BOOL)) return false;
    uint32_t value;
    if (!TakeU32(value)) return false;
    out = value != 0;
    return true;
}

bool Saver::ReadFloat(float& out) {
    out = 0.0f;
    if (!BeginRead(TAG_FLOAT)) return false;
    uint32_t bits;
    if (!TakeU32(bits)) return false;
    // Copies the bit pattern; a numeric conversion would change the value, and a pointer cast
    // would break the aliasing rules.
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool Saver::ReadChar(uint8_t& out) {
    out = ' ';
    if (!BeginRead(TAG_CHAR)) return false;
    uint8_t value;
    if (!Take(&value, 1)) return false;
    out = value;
    return true;
}

bool Saver::ReadString(std::string& out) {
    out.clear();
    if (!BeginRead(TAG_STRING)) return false;
    uint32_t n;
    if (!TakeLength(n, 1)) return false;
    // TakeLength has proved that n bytes are left, so they are read directly and position_ is
    // moved by hand. Zero bytes inside the text survive.
    out.assign(reinterpret_cast<const char*>(bytes_.data() + position_), n);
    position_ += n;
    return true;
}

bool Saver::ReadWString(std::u16string& out) {
    out.clear();
    if (!BeginRead(TAG_WSTRING)) return false;
    uint32_t n;
    if (!TakeLength(n, 2)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* unit = bytes_.data() + position_ + 2 * i;
        // Units are joined low byte first and not checked as UTF-16, so an unpaired surrogate
        // comes through unchanged.
        out[i] = static_cast<char16_t>(unit[0] | unit[1] << 8);
    }
    position_ += 2 * static_cast<size_t>(n);
    return true;
}

bool Saver::ReadBlob(std::vector<uint8_t>& out) {
    out.clear();
    if (!BeginRead(TAG_BLOB)) return false;
    uint32_t n;
    if (!TakeLength(n, 1)) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
               bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + n));
    position_ += n;
    return true;
}

// ---- writing ----

void Saver::Put(const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), p, p + n);
}

void Saver::PutU32(uint32_t value) {
    // Each cast keeps the low 8 bits, the mirror of TakeU32: 300 is stored as 2C 01 00 00.
    const uint8_t raw[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Put(raw, 4);
}

bool Saver::WriteRaw(const void* bytes, uint32_t length) {
    if (!CanWrite()) return false;
    PutU32(length);
    if (length) Put(bytes, length);
    return true;
}

bool Saver::WriteBlob(const char* text) {
    if (!CanWrite()) return false;
    // strlen sets the length, so the blob ends before the first zero byte of the text.
    const uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    PutTag(TAG_BLOB);
    PutU32(n);
    if (n) Put(text, n);
    return true;
}

bool Saver::WriteChar(uint8_t value) {
    if (!CanWrite()) return false;
    PutTag(TAG_CHAR);
    Put(&value, 1);
    return true;
}

bool Saver::WriteFloat(float value) {
    if (!CanWrite()) return false;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutTag(TAG_FLOAT);
    PutU32(bits);
    return true;
}

bool Saver::WriteBool(bool value) {
    if (!CanWrite()) return false;
    PutTag(TAG_BOOL);
    PutU32(value ? 1 : 0);
    return true;
}

bool Saver::WriteWString(const std::u16string& text) {
    if (!CanWrite()) return false;
    PutTag(TAG_WSTRING);
    // Counts units, not characters or bytes: "ab" is stored as 04, 02 00 00 00, 61 00 62 00, and a
    // surrogate pair counts as 2.
    PutU32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        const uint8_t raw[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        Put(raw, 2);
    }
    return true;
}

bool Saver::WriteString(const std::string& text) {
    if (!CanWrite()) return false;
    PutTag(TAG_STRING);
    PutU32(static_cast<uint32_t>(text.size()));
    Put(text.data(), text.size());
    return true;
}

bool Saver::WriteInt(int32_t value) {
    if (!CanWrite()) return false;
    PutTag(TAG_INT);
    PutU32(static_cast<uint32_t>(value));
    return true;
}

bool Saver::WriteUInt(uint32_t value) {
    if (!CanWrite()) return false;
    PutTag(TAG_UINT);
    PutU32(value);
    return true;
}
