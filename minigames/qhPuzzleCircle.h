// The rotating rings (chapter 5): rings of a picture turned upright around a centre. Its board
// lives in static storage so that leaving, re-entering and the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhPuzzleCircle {
public:
    struct Record {
        std::string name;  // the ring's name
        float rotation = 0.0f;  // radians
        uint32_t colour = 0;  // ARGB
        int32_t locked = 0;  // 1 once snapped into place
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, rotation, colour, locked.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 20;  // a string, a float, an unsigned int, an int
};
