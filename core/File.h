// The virtual file layer: every data file is opened through these fopen-like
// operations, which prefer a loose file on disk and otherwise read the data
// pack; and the user data folder, where the log and the profiles live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace file {

struct HandleObj;
using Handle = HandleObj*;  // a disk stream or a pack handle

Handle Open(const std::string& path, const char* mode);
size_t Read(void* buffer, size_t size, size_t count, Handle handle);
int Seek(Handle handle, long offset, int origin);  // 0 from the start, 1 from the position, 2 from the end
long Tell(Handle handle);
int Close(Handle handle);
int Eof(Handle handle);
int Error(Handle handle);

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

// The user's Documents folder + "\\Brass Otter\\" + name, both folders made;
// "Data" (a relative folder, nothing made) when there is no Documents folder.
std::string GetUserDataFolder(const char* name);
