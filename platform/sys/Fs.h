// Files and paths with Windows path rules: '\\' and '/' both separate, and a
// path component that does not exist as spelled is matched ignoring ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// '\\' -> '/'.
std::string Native(std::string_view path);

// Resolves a path the way Open does: each existing component exactly, else the
// first (in byte order) that matches ignoring ASCII case; components that do
// not exist keep their spelling.
std::string Resolve(std::string_view path);

// Every disk open of the program. Read modes open regular files only (opening a
// folder fails, as on Windows). Modes "t" are accepted and ignored (no CRLF
// translation). Write modes create the last component as spelled inside the
// resolved folder.
FILE* Open(const std::string& path, const char* mode);

// A whole file through Open; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Creates or replaces a file with these bytes; false, and no file left behind,
// when any step fails.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

bool MakeDir(const std::string& path);         // true when it exists afterwards
bool Remove(const std::string& path);          // files only
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
bool SetWorkingDir(const std::string& path);
size_t LastSeparator(std::string_view path);   // index of the last '/' or '\\', npos when none

// The executable's path (no length limit); tests may override it.
std::string ModulePath();
void SetModulePathOverride(const std::string& path);  // empty: the real path

// argv[1..] joined by one blank.
std::string CommandLineTail(int argc, char** argv);

// The process's resident set in bytes (/proc/self/statm); 0 when unreadable.
uint64_t ResidentBytes();
// Hands the heap's free pages back to the system (after a large release, such
// as a chapter's textures): the resident set falls to what is in use.
void ReturnFreeMemory();

// The user's Documents folder: XDG_DOCUMENTS_DIR (from the environment, else
// from $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config), else $HOME/Documents.
// False unless the folder exists.
bool DocumentsFolder(std::string& out);
// The same folder whether or not it exists yet; false only when nothing names
// one (no XDG_DOCUMENTS_DIR and no HOME).
bool DocumentsPath(std::string& out);

// Makes the folder with every missing parent (an existing one is fine); true
// when it is a folder that files can be written into afterwards. On false,
// error (when given) gets the errno of the step that failed.
bool MakeWritableFolder(const std::string& path, int* error = nullptr);

// A private read-only mapping of a whole file.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Open(const std::string& path);   // false for a missing, unreadable or empty file
    void Close();
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool IsOpen() const { return data_ != nullptr; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
