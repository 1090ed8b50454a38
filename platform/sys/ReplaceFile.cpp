/*
 * Replaces a file by writing a temporary beside it and renaming that over the target. ReplaceFile
 * carries one ok flag through the steps, so the first failure skips the rest up to the cleanup.
 * Each step first asks the shared hook through Allowed, which can refuse it. The data is synced
 * before the rename, and the folder after it.
 */
#include "platform/sys/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/sys/Fs.h"

namespace platform {

namespace {

std::atomic<WriteStepHook> g_hook{nullptr};

bool Allowed(WriteStep step, const std::string& path) {
    const WriteStepHook hook = g_hook.load();
    return !hook || hook(step, path);
}

// The folder part of a resolved path ("." for a bare name).
std::string FolderOf(const std::string& resolved) {
    const size_t slash = resolved.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a.txt" the slash is at 0, and the general case below would give an empty name.
    if (slash == 0) return "/";
    return resolved.substr(0, slash);
}

// A rename changes the folder's entries, which syncing the file itself need not put on the disk;
// hence the fsync on the folder.
bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::Create: return "create";
        case WriteStep::Write: return "write";
        case WriteStep::Flush: return "flush";
        case WriteStep::Sync: return "sync";
        case WriteStep::Close: return "close";
        case WriteStep::Rename: return "rename";
        case WriteStep::SyncFolder: return "sync folder";
    }
    return "?";
}

void SetWriteStepHook(WriteStepHook hook) { g_hook.store(hook); }

ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size) {
    ReplaceResult result;
    const std::string target = Resolve(path);
    // Nothing has been touched yet, and both result fields are still false.
    if (target.empty()) return result;
    const std::string temporary = target + ".tmp";

    FILE* stream = nullptr;
    bool ok = Allowed(WriteStep::Create, path);
    if (ok) {
        // A stale temporary (left by a killed save) is removed rather than
        // opened, so a link planted there is never written through.
        if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) ok = false;
    }
    if (ok) {
        // O_EXCL makes the open fail if the name has reappeared since the unlink.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            stream = ::fdopen(fd, "wb");
            if (!stream) {
                ::close(fd);
                ::unlink(temporary.c_str());
            }
        }
        ok = stream != nullptr;
    }
    // Remembers that the temporary is ours, since ok may turn false later; cleanup must not unlink
    // a name this call did not create.
    const bool created = ok;
    // An empty write skips fwrite, as data may be null when size is 0.
    if (ok) ok = Allowed(WriteStep::Write, path) && (size == 0 || std::fwrite(data, 1, size, stream) == size);
    if (ok) ok = Allowed(WriteStep::Flush, path) && std::fflush(stream) == 0;
    // fsync sees what the system already holds, so it has to follow fflush.
    if (ok) ok = Allowed(WriteStep::Sync, path) && ::fsync(::fileno(stream)) == 0;
    if (stream) {
        // The stream is closed on every path; only a close that was allowed
        // and succeeded lets the replacement go on.
        const bool allowed = !ok || Allowed(WriteStep::Close, path);
        const bool closed = std::fclose(stream) == 0;
        ok = ok && allowed && closed;
    }
    if (ok) ok = Allowed(WriteStep::Rename, path) && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        if (created) ::unlink(temporary.c_str());
        return result;
    }
    result.ok = true;
    result.folderSynced = Allowed(WriteStep::SyncFolder, path) && SyncFolder(FolderOf(target));
    return result;
}

}  // namespace platform
