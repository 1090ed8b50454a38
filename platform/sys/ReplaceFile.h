// Atomic replacement of a whole file: the file holds its old bytes or its new
// bytes at every moment, also when the process is killed or the power fails
// in the middle. Saved player files go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The steps of a replacement, in the order they run.
enum class WriteStep : int {
    Create = 1,  // "<file>.tmp" is made in the file's (resolved) folder
    Write,       // the bytes go into it
    Flush,       // the stream's buffer goes to the system
    Sync,        // the system writes the temporary to the disk
    Close,
    Rename,      // the temporary takes the file's place
    SyncFolder,  // the folder's new entry is written to the disk
};
const char* WriteStepName(WriteStep step);

// Called before each step with the step and the file's path; answering false
// makes that step fail as if the system had refused it. Null (the default)
// runs every step. Tests use it to fail or end the process at a chosen step.
using WriteStepHook = bool (*)(WriteStep step, const std::string& path);
void SetWriteStepHook(WriteStepHook hook);

struct ReplaceResult {
    bool ok = false;            // the file now holds the new bytes
    bool folderSynced = false;  // the rename is on the disk too (only meaningful with ok)
};

// Writes the bytes to "<file>.tmp" beside the file (a stale temporary is
// removed first, never read or written through), flushes and syncs it, and
// renames it over the file. On any failure the temporary is removed and the
// file is left as it was. A failed sync of the folder does not undo the
// replacement: ok stays true and folderSynced tells.
ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size);
inline ReplaceResult ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace platform
