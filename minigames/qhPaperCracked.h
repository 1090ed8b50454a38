// The torn paper (chapter 1): loose pieces dragged onto their place on the paper. Its board lives
// in static storage so that leaving, re-entering and the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhPaperCracked {
public:
    struct Record {
        std::string name;  // the piece's name
        int32_t sort = 0;  // its model's sort
        float x = 0.0f;  // its local position
        float y = 0.0f;
        bool loose = false;  // true until the piece is placed
        uint32_t colour = 0;  // its colour
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, sort, x, y, loose, colour.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 30;  // a string, an int, two floats, a bool, an unsigned int
};
