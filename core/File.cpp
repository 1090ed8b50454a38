#include "core/File.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/Pack.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Thread.h"

namespace file {

namespace {

FILE* Disk(Handle h) { return reinterpret_cast<FILE*>(h); }

// The lock is made during static initialisation and never destroyed, so that
// files closed by the teardown list at exit still find it.
alignas(platform::CriticalSection) unsigned char g_lockStorage[sizeof(platform::CriticalSection)];
platform::CriticalSection* g_lock = nullptr;

// Never destroyed, like the lock: paths are still localised during the teardown.
std::string& Language() {
    static auto* language = new std::string();
    return *language;
}

struct MakeLockEarly {
    MakeLockEarly() { FileLock(); }
} s_makeLockEarly;

}  // namespace

// Only the first "%%" is replaced, by as many of the code's first two
// characters as it has.
std::string Localised(const std::string& path) {
    const size_t at = path.find("%%");
    if (at == std::string::npos) return path;
    const char* code = GetLanguage();
    std::string lang;
    for (size_t i = 0; i < 2 && code[i]; ++i) lang += code[i];
    std::string out = path;
    out.replace(at, 2, lang);
    return out;
}

void SetLanguage(const char* code) { Language() = code ? code : ""; }

const char* GetLanguage() { return Language().empty() ? "EN" : Language().c_str(); }

platform::CriticalSection& FileLock() {
    // Static initialisation runs on one thread; every later call finds it made.
    if (!g_lock) g_lock = new (g_lockStorage) platform::CriticalSection(platform::kRankFile, "file");
    return *g_lock;
}

Handle Open(const std::string& path, const char* mode) {
    const std::string localised = Localised(path);
    if (FILE* f = platform::Open(localised, mode)) return reinterpret_cast<Handle>(f);
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    return pack ? reinterpret_cast<Handle>(pack->OpenFile(localised)) : nullptr;
}

size_t Read(void* buffer, size_t size, size_t count, Handle h) {
    if (!h || size == 0 || count == 0) return 0;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return pack->Read(buffer, size, count);
    return std::fread(buffer, size, count, Disk(h));
}

int Seek(Handle h, long offset, int origin) {
    if (!h) return -1;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return pack->Seek(offset, origin);
    return std::fseek(Disk(h), offset, origin);
}

long Tell(Handle h) {
    if (!h) return -1;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return static_cast<long>(pack->Tell());
    return std::ftell(Disk(h));
}

int Close(Handle h) {
    if (!h) return -1;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return pack->Close(h);
    return std::fclose(Disk(h));
}

int Eof(Handle h) {
    if (!h) return 1;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return pack->IsEof(h) ? 1 : 0;
    return std::feof(Disk(h));
}

int Error(Handle h) {
    if (!h) return 1;
    platform::CsLock lock(FileLock());
    Storage* pack = MountedPack();
    if (pack && pack->Owns(h)) return 0;
    return std::ferror(Disk(h));
}

}  // namespace file

FileBuffer::FileBuffer(const std::string& path) {
    file::Handle h = file::Open(path, "rb");
    if (!h) return;
    // A failed tell leaves the buffer unloaded; a short read keeps what came.
    long size = -1;
    if (file::Seek(h, 0, 2) == 0) size = file::Tell(h);
    if (size >= 0 && file::Seek(h, 0, 0) == 0) {
        auto* data = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 2];
        if (data) {
            const size_t got = file::Read(data, 1, static_cast<size_t>(size), h);
            data[got] = '\n';
            data[got + 1] = 0;
            data_ = data;
            size_ = got;
        }
    }
    file::Close(h);
}

FileBuffer::~FileBuffer() { delete[] data_; }

std::string GetUserDataFolder(const char* name, std::string* why) {
    // The Documents folder may not exist yet (a new account): it is made with
    // the rest, as the log and the profiles would otherwise be lost silently.
    std::string preferred;
    std::string reason = "no Documents folder: HOME is not set";
    if (platform::DocumentsPath(preferred)) {
        preferred += "\\Brass Otter\\";
        preferred += name ? name : "";
        int error = 0;
        if (platform::MakeWritableFolder(preferred, &error)) {
            if (why) *why = "the Documents folder";
            return preferred;
        }
        reason = "cannot write " + platform::Native(preferred) + ": " + std::strerror(error);
    }
    if (why) *why = reason;
    const std::string module = platform::ModulePath();
    const size_t sep = platform::LastSeparator(module);
    const std::string fallback = (sep == std::string::npos ? std::string() : module.substr(0, sep + 1)) + "Data";
    if (!platform::MakeWritableFolder(fallback))
        std::fprintf(stderr, "cannot write %s or %s: no log, nothing saved\n",
                     preferred.empty() ? "a Documents folder (no HOME)" : platform::Native(preferred).c_str(),
                     fallback.c_str());
    return fallback;
}
