// The lock box (chapter 1): switches to set and pieces to put into their
// slots. Its board lives in static storage so that leaving, re-entering and
// the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhLockBox {
public:
    struct Record {
        std::string name;    // a switch, or a piece
        std::string parent;  // a piece's parent ("z_*" slot, "p*" place, "cr" hand); empty for a switch
        int32_t number = 0;  // a piece's model sort; a switch's state
        bool solved = false;
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, parent, number, solved.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 20;  // two strings, an int, a bool
};
