#include "core/File.h"

#include <cstdio>
#include <new>

#include "platform/sys/Fs.h"

// Disk files only for now: the data pack joins with its reader.
namespace file {

namespace {
FILE* Disk(Handle h) { return reinterpret_cast<FILE*>(h); }
}  // namespace

Handle Open(const std::string& path, const char* mode) {
    return reinterpret_cast<Handle>(platform::Open(path, mode));
}

size_t Read(void* buffer, size_t size, size_t count, Handle h) {
    if (!h || size == 0) return 0;
    return fread(buffer, size, count, Disk(h));
}

int Seek(Handle h, long offset, int origin) {
    if (!h) return -1;
    return fseek(Disk(h), offset, origin);
}

long Tell(Handle h) { return h ? ftell(Disk(h)) : -1; }

int Close(Handle h) { return h ? fclose(Disk(h)) : -1; }

int Eof(Handle h) { return h ? feof(Disk(h)) : 1; }

int Error(Handle h) { return h ? ferror(Disk(h)) : 1; }

}  // namespace file

FileBuffer::FileBuffer(const std::string& path) {
    file::Handle h = file::Open(path, "rb");
    if (!h) return;
    long size = -1;
    if (file::Seek(h, 0, 2) == 0) size = file::Tell(h);
    if (size >= 0 && file::Seek(h, 0, 0) == 0) {
        auto* data = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 2];
        if (data) {
            size_t got = file::Read(data, 1, static_cast<size_t>(size), h);
            if (got == static_cast<size_t>(size)) {
                data[got] = '\n';
                data[got + 1] = 0;
                data_ = data;
                size_ = got;
            } else {
                delete[] data;
            }
        }
    }
    file::Close(h);
}

FileBuffer::~FileBuffer() { delete[] data_; }

std::string GetUserDataFolder(const char* name) {
    std::string folder;
    if (!platform::DocumentsFolder(folder)) return "Data";
    folder += "\\Brass Otter";
    platform::MakeDir(folder);
    folder += "\\";
    folder += name ? name : "";
    platform::MakeDir(folder);
    return folder;
}
