// The minigames' stored boards as the per-player state sees them. Each
// minigame keeps its board in static storage of its own; the minigames'
// library (above this one) installs the nine stored boards here in the order
// of the player file, so the per-player state writes, reads and clears them
// without knowing the minigames.
#pragma once

#include <cstddef>

class Saver;

struct StoredBoard {
    const char* name;           // the minigame's factory name
    void (*save)(Saver& stream);
    void (*load)(Saver& stream);  // clears the board first
    void (*clear)();            // forgets the board (a new game)
};

// The boards in player-file order; installed once, before main.
void SetStoredBoards(const StoredBoard* boards, size_t count);
const StoredBoard* GetStoredBoards(size_t& count);
