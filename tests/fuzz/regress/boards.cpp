// Regression cases of the stored boards' target: one board's block as a
// hostile player file holds it, the board's index last (tests/fuzz/player.cpp).
#include <string>

#include "player/Saver.h"
#include "tests/fuzz/Regress.h"

namespace {

// The board indexes these cases use (player-file order).
constexpr char kPuzzleCircle = 3;
constexpr char kTemplePrison = 6;

std::string Bytes(const Saver& s) { return std::string(s.GetBytes().begin(), s.GetBytes().end()); }

}  // namespace

// 4,000 records of names no board has, 200 bytes each (some 850 KB): once
// all kept and written back with every save; now the first 256 are.
QH_FUZZ_CASE(boards, RecordsOfNamesNoBoardHas) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(4000);
    for (int i = 0; i < 4000; ++i) {
        std::string name = std::to_string(i);
        name.resize(200, 'x');
        s.WriteString(name);
        s.WriteFloat(61.0f);
        s.WriteFloat(0.0f);
    }
    return Bytes(s) + kTemplePrison;
}

// A ring stored locked a radian from upright, and one at no number.
QH_FUZZ_CASE(boards, RingsLockedAskew) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    s.WriteString("pc_1");
    s.WriteFloat(1.0f);
    s.WriteUInt(0xFFFFFFFFu);
    s.WriteInt(1);
    s.WriteString("pc_2");
    s.WriteFloat(-1e30f);
    s.WriteUInt(0xFFFFFFFFu);
    s.WriteInt(7);
    return Bytes(s) + kPuzzleCircle;
}
