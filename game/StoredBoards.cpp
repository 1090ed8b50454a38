#include "game/StoredBoards.h"

namespace {
// Constant-initialised: an installation during static initialisation finds them ready.
const StoredBoard* g_boards = nullptr;
size_t g_count = 0;
}  // namespace

void SetStoredBoards(const StoredBoard* boards, size_t count) {
    g_boards = boards;
    g_count = boards ? count : 0;
}

const StoredBoard* GetStoredBoards(size_t& count) {
    count = g_count;
    return g_boards;
}
