// The mask painting (chapter 5): spots of a mask painted with four colours. Its board lives in
// static storage so that leaving, re-entering and the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhMuseumCorridor {
public:
    struct Record {
        std::string name;  // the spot's name
        int32_t index = 0;  // the paint index it carries
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, index.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 10;  // a string and an int
};
