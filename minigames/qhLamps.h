// The lamp wiring (chapter 7): a board of 7 rows by 8 columns of wire tiles,
// each turned in quarter turns. The tile rotations live in static storage with
// a valid mark; only the rotations go into the player file, so after a
// restart the first entry deals a fresh board over the loaded one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "minigames/qhPrisonMine.h"

class Saver;

// A tile's quarter turn: the icons' eased turn, taking "_s8" as any float
// curve.
class lmpRotAnim : public pmRotate {
public:
    lmpRotAnim(float start, float end) : pmRotate(start, end, true) {}
};

class qhLamps {
public:
    static constexpr int kRows = 7;
    static constexpr int kColumns = 8;
    static constexpr int kTiles = kRows * kColumns;

    // The stored rotations in file order: column by column, rows 0 to 6 in each.
    static std::array<int32_t, kTiles>& Rotations();
    static int32_t& Rotation(int row, int column) { return Rotations()[static_cast<size_t>(column * kRows + row)]; }
    // Set by the first entry of a playable board; lives only in memory.
    static bool IsValid();
    static void SetValid(bool valid);

    // The 56 rotations as ints, no count.
    static void SaveState(Saver& stream);
    // Reads the 56 rotations; the valid mark is not touched.
    static void LoadState(Saver& stream);
    // With no minigame: clears the valid mark and zeroes the rotations (a new
    // game, or before loading), so a new player's file does not carry the
    // previous one's board.
    static void RestoreState(std::nullptr_t);
};
