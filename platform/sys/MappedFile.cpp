/*
 * Maps a whole regular file read-only and keeps only its address and size; opening again first
 * drops the old mapping, even if the new open then fails.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/Fs.h"

namespace platform {

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(Resolve(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    void* data = MAP_FAILED;
    // mmap refuses a zero length, so an empty file leaves data at MAP_FAILED and Open returns
    // false.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (data == MAP_FAILED) return false;
    data_ = static_cast<const uint8_t*>(data);
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace platform
