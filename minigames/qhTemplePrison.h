// The sliding blocks (chapter 6): bars slid in a frame until the key bar gets out. Its board lives
// in static storage so that leaving, re-entering and the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhTemplePrison {
public:
    struct Record {
        std::string name;  // the bar's name
        float x = 0.0f;  // its local position below the frame
        float y = 0.0f;
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, x, y.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 15;  // a string and two floats
};
