// The emblem jigsaw (chapter 8): fragments dragged and joined into groups
// until the emblem is whole. Its board (one record per group with its joined
// fragments) lives in static storage so that leaving, re-entering and the
// player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Saver;

class qhGerb {
public:
    struct Part {
        std::string name;  // a fragment joined to the group
        float x = 0.0f;    // its local position in the group
        float y = 0.0f;
    };
    struct Record {
        std::string name;  // the group's top fragment
        float x = 0.0f;    // its world position
        float y = 0.0f;
        int32_t layer = 0;  // its stacking index
        std::vector<Part> parts;
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, x, y, layer, part count and per part name, x, y.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 25;  // a string, two floats, two ints
    static constexpr size_t kPartSize = 15;    // a string, two floats
};
