// The virtual file layer: every data file is opened through these fopen-like
// operations, which put the language code into the path, prefer a loose file
// on disk and otherwise read the data pack (core/Pack.h); and the user data
// folder, where the log and the profiles live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
class CriticalSection;
}

namespace file {

struct HandleObj;
using Handle = HandleObj*;  // a disk stream or a pack handle

// The first "%%" of the path becomes the language code's first two characters
// (GetLanguage below). The result is
// opened on disk ('\' and '/' alike, case folded where the spelling does not
// exist); failing that, it is looked up in the mounted pack, lower-cased. The
// mode applies to disk files only: packed files are read-only.
Handle Open(const std::string& path, const char* mode);
// Pack handles never read past the entry's end (the count is cut to the whole
// elements that remain); an element size of 0 reads nothing.
size_t Read(void* buffer, size_t size, size_t count, Handle handle);
// 0 from the start, 1 from the position, 2 from the end. On a pack handle
// another origin changes nothing and answers 0, a position that would become
// negative answers -1 and changes nothing, and positions past the end are
// allowed.
int Seek(Handle handle, long offset, int origin);
long Tell(Handle handle);
int Close(Handle handle);
// Pack handles are at their end as soon as the position reaches the size; disk
// streams only after a read has tried to pass it.
int Eof(Handle handle);
int Error(Handle handle);  // always 0 for pack handles

// The language code the paths take: "EN" until one is set; an empty or null
// code gives "EN" back too. The application keeps its language here
// (Application::SetLanguage); it is set on the main thread before any loading
// thread starts.
void SetLanguage(const char* code);
const char* GetLanguage();
// The path with its first "%%" made the language code, as Open reads it.
std::string Localised(const std::string& path);

// The file lock: serialises every use of the pack (its one stream position is
// shared by all open entries). The innermost lock of the program.
platform::CriticalSection& FileLock();

}  // namespace file

// A whole file followed by two extra bytes, a line feed and a NUL, so text
// parsers can treat it as a terminated string; the size excludes them.
class FileBuffer {
public:
    explicit FileBuffer(const std::string& path);
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    bool IsLoaded() const { return data_ != nullptr; }
    uint8_t* GetData() const { return data_; }
    size_t GetSize() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The user's Documents folder + "\\Brass Otter\\" + name, made with every
// missing parent; when that cannot be written, "Data" beside the executable,
// made too. When neither can be written, stderr names both and the "Data"
// path comes back (the log and saves then fail without harm). why (when
// given) says why the folder was chosen: "the Documents folder", or, for
// "Data", what kept the Documents folder out ("cannot write <path>: <errno
// text>", "no Documents folder: HOME is not set").
std::string GetUserDataFolder(const char* name, std::string* why = nullptr);
