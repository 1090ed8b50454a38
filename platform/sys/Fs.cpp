/*
 * Paths go through Resolve before they are opened, created, removed or tested; it turns
 * backslashes into slashes and corrects the case of components not found as spelled. The
 * whole-file helpers build on Open and so follow the same rules. Nothing is cached: each call
 * looks at the disk anew, and its answer can be outdated by the time it is used.
 */
#include "platform/sys/Fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/Crt.h"

namespace platform {

namespace {

// lstat does not follow links, so a dangling link still counts as present under its exact
// spelling.
bool Present(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir that equals name ignoring ASCII case; with several, the first
// in byte order. Empty when there is none.
std::string FindFolded(const std::string& dir, const std::string& name) {
    std::string best;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return best;
    while (const dirent* e = ::readdir(d)) {
        // readdir promises no order, so the smallest name in byte order is kept: looking for save
        // among Save and SAVE gives SAVE on every run.
        if (Stricmp(e->d_name, name.c_str()) == 0 && (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
            best = e->d_name;
    }
    ::closedir(d);
    return best;
}

bool IsReadMode(const char* mode) { return mode[0] == 'r'; }

}  // namespace

std::string Native(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string Resolve(std::string_view path) {
    const std::string native = Native(path);
    if (native.empty() || Present(native)) return native;

    std::string out;
    bool parentExists = true;
    size_t pos = 0;
    for (;;) {
        // Without a further slash, find gives npos and min turns it into the length, which marks
        // the last component. For data/A.TXT where only Data/a.txt exists, out grows to Data/ and
        // then to Data/a.txt.
        const size_t end = std::min(native.find('/', pos), native.size());
        std::string name = native.substr(pos, end - pos);
        if (!name.empty() && parentExists && !Present(out + name)) {
            std::string folded = FindFolded(out, name);
            if (folded.empty())
                parentExists = false;  // the rest keeps its spelling
            else
                name = std::move(folded);
        }
        out += name;
        if (end == native.size()) break;
        out += '/';
        pos = end + 1;
    }
    return out;
}

FILE* Open(const std::string& path, const char* mode) {
    if (!mode) return nullptr;
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (*c != 't') m += *c;
    FILE* f = std::fopen(Resolve(path).c_str(), m.c_str());
    if (f && IsReadMode(mode)) {
        struct stat st;
        // On Linux fopen can open a folder for reading, so the type is checked, and on the open
        // handle because the path could change in between.
        if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            const bool folder = S_ISDIR(st.st_mode);
            std::fclose(f);
            // Set after fclose, which may change errno itself.
            errno = folder ? EISDIR : EACCES;
            return nullptr;
        }
    }
    return f;
}

bool MakeDir(const std::string& path) {
    const std::string resolved = Resolve(path);
    return ::mkdir(resolved.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(resolved));
}

bool Remove(const std::string& path) {
    const std::string resolved = Resolve(path);
    return !IsDirectory(resolved) && ::unlink(resolved.c_str()) == 0;
}

namespace {

template <typename Bytes>
bool ReadInto(const std::string& path, Bytes& out) {
    FILE* f = Open(path, "rb");
    if (!f) return false;
    // Cleared only after a successful open, so out keeps its old content when the file cannot be
    // opened; a read error leaves the part read so far.
    out.clear();
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) { return ReadInto(path, out); }
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) { return ReadInto(path, out); }

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = Open(path, "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only when flushed.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) Remove(path);
    return ok;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(Resolve(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SetWorkingDir(const std::string& path) { return ::chdir(Resolve(path).c_str()) == 0; }

size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

}  // namespace platform
