// Regression cases of the live boards' target for the emblem jigsaw (mode
// 8): stored boards a hostile or interrupted player file holds, restored
// into the minigame on the demo data and played (tests/fuzz/boards_live.cpp
// gives the layout). The demo's cloth covers (20..780, 20..446); the
// minigame HUD lies below 520.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/Saver.h"
#include "tests/fuzz/Regress.h"

namespace {

constexpr char kGerbMG = 8;

std::string Bytes(const Saver& s) { return std::string(s.GetBytes().begin(), s.GetBytes().end()); }

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "oskolki_%02d", i);
    return name;
}

// A group record: its corner, its layer, its joined fragments at (dx, dy) each.
void Group(Saver& s, int top, float x, float y, int32_t layer, const std::vector<int>& joined, float dx = 0.0f,
           float dy = 0.0f) {
    s.WriteString(Name(top));
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteInt(layer);
    s.WriteInt(static_cast<int32_t>(joined.size()));
    for (int j : joined) {
        s.WriteString(Name(j));
        s.WriteFloat(dx);
        s.WriteFloat(dy);
    }
}

}  // namespace

// All 23 fragments one group, each joined fragment on the group's corner:
// once a board that could never be won (nothing left to join), then one
// that completed at once; now, its fragments not where they join, the
// group is dealt anew.
QH_FUZZ_CASE(boards_live, GerbOneGroup) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(1);
    std::vector<int> rest;
    for (int i = 1; i < 23; ++i) rest.push_back(i);
    Group(s, 0, 300.0f, 200.0f, 0, rest);
    return Bytes(s) + kGerbMG;
}

// Every fragment off the cloth: at (0, 0), under the HUD's strip, off the
// screen: once all taken as stored; now each is dealt anew.
QH_FUZZ_CASE(boards_live, GerbOffTheClothAndUnderTheHud) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(23);
    const float places[][2] = {{0.0f, 0.0f}, {400.0f, 560.0f}, {-150.0f, 300.0f}, {900.0f, 100.0f}, {10.0f, 470.0f}};
    for (int i = 0; i < 23; ++i) Group(s, i, places[i % 5][0], places[i % 5][1], i, {});
    return Bytes(s) + kGerbMG;
}

// Groups on the cloth whose joined fragments lie far off it or under the
// HUD, then a press on the first fragment: those are dealt anew, each a
// group of its own.
QH_FUZZ_CASE(boards_live, GerbJoinedFragmentsAway) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    Group(s, 0, 100.0f, 100.0f, 0, {1, 2, 3}, 0.0f, 450.0f);
    Group(s, 4, 500.0f, 300.0f, 1, {5, 6}, -2000.0f, 0.0f);
    std::string moves(1, '\x04');  // a press on the middle of the panel's first model
    moves.append(8, '\0');
    return Bytes(s) + moves + kGerbMG;
}

// Every fragment on one pile on the cloth: one on top, the rest wholly
// under it.
QH_FUZZ_CASE(boards_live, GerbAllOnOnePile) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(23);
    for (int i = 0; i < 23; ++i) Group(s, i, 360.0f, 200.0f, i, {});
    std::string drag(1, '\x01');  // a drag from the pile's corner across the cloth
    for (int16_t v : {int16_t{380}, int16_t{220}, int16_t{600}, int16_t{300}}) {
        drag += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        drag += static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
    return Bytes(s) + drag + kGerbMG;
}

// The group "oskolki_00" + "oskolki_01" (joined 72 units to the right, as
// the emblem lays them out) stored with its corner at the cloth's right
// edge and low on it, the joined fragment past the cloth and the screen, as
// a drop leaves it; then a press on the group and a drag back: once the
// joined fragment was dealt anew, the group falling apart.
QH_FUZZ_CASE(boards_live, GerbGroupAtTheClothsEdge) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    Group(s, 0, 760.0f, 440.0f, 0, {1}, 72.0f, 0.0f);
    Group(s, 5, 300.0f, 100.0f, 1, {});
    std::string drag(1, '\x01');
    for (int16_t v : {int16_t{780}, int16_t{470}, int16_t{400}, int16_t{300}}) {
        drag += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        drag += static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
    return Bytes(s) + drag + kGerbMG;
}

// One group with 300 joined fragments of no name on the board: once all
// kept and written back with every save; now 256 at most, said in the
// records' line.
QH_FUZZ_CASE(boards_live, GerbThreeHundredStrayParts) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(1);
    s.WriteString(Name(0));
    s.WriteFloat(300.0f);
    s.WriteFloat(200.0f);
    s.WriteInt(0);
    s.WriteInt(300);
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "stray_fragment_%03d", i);
        s.WriteString(name);
        s.WriteFloat(1.0f);
        s.WriteFloat(1.0f);
    }
    return Bytes(s) + kGerbMG;
}
