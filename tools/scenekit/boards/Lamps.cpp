// The lamp wiring's board: 56 tiles "l_R_cC" (R 0 to 6 at index 2, C 0 to 7
// at index 5), one a cell, each with its wire "l" of kind 5 (straight) or 9
// (corner); a tile's value, its rotation 0 to 3, is the solved board's (the
// game's deal avoids it). Solved, power entering the left of (5, 0) must
// leave the right of (0, 7) through exactly four lamps (tiles holding
// "lamp_off" and "lamp_on"), and a fifth lamp lies off the path, so that
// lighting every lamp is never the answer.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kRows = 7, kColumns = 8;
constexpr int kLeft = 1, kDown = 2, kRight = 4, kUp = 8;

struct Tile {
    const Node* node = nullptr;
    int kind = 0;
    int rotation = 0;
    bool lamp = false;
    bool powered = false;
};

// "l_<digit>_c<digit>" and nothing else.
bool CellOf(const std::string& name, int* row, int* column) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() != 6 || name.compare(0, 2, "l_") != 0 || !digit(name[2]) || name.compare(3, 2, "_c") != 0 ||
        !digit(name[5]))
        return false;
    *row = name[2] - '0';
    *column = name[5] - '0';
    return true;
}

int Openings(const Tile& t) {
    static const int kStraight[4] = {kLeft | kRight, kDown | kUp, kLeft | kRight, kDown | kUp};
    static const int kCorner[4] = {kLeft | kUp, kLeft | kDown, kDown | kRight, kRight | kUp};
    if (t.rotation < 0 || t.rotation > 3) return 0;
    return t.kind == 5 ? kStraight[t.rotation] : t.kind == 9 ? kCorner[t.rotation] : 0;
}

int Opposite(int direction) {
    return direction == kLeft ? kRight : direction == kRight ? kLeft : direction == kDown ? kUp : kDown;
}

struct Board {
    std::map<std::pair<int, int>, Tile> cells;
    bool closed = false;

    Tile* At(int row, int column) {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    // Power moving in a direction into (row, column), as the game lights it;
    // with two openings a tile the path cannot meet itself, and the steps are
    // bounded all the same.
    void Propagate(int row, int column, int direction, int* steps) {
        for (Tile* t = At(row, column); t && ++*steps < 4 * kRows * kColumns; t = At(row, column)) {
            const int o = Openings(*t);
            if (!(o & Opposite(direction))) return;
            t->powered = true;
            if (row == 0 && column == kColumns - 1 && (o & kRight)) closed = true;
            if ((o & kLeft) && direction != kRight) Propagate(row, column - 1, kLeft, steps);
            if ((o & kDown) && direction != kUp) Propagate(row + 1, column, kDown, steps);
            if ((o & kRight) && direction != kLeft) Propagate(row, column + 1, kRight, steps);
            if (!((o & kUp) && direction != kDown)) return;
            --row;
            direction = kUp;
        }
    }
};

void CheckLamps(const Manifest& m, std::vector<Fault>& faults) {
    std::set<std::string> paths;
    for (const Node& n : m.nodes)
        if (!n.main) paths.insert(n.path);
    Board board;
    for (const Node& n : m.nodes) {
        if (n.main || n.Name().rfind("l_", 0) != 0) continue;
        int row = -1, column = -1;
        if (!CellOf(n.Name(), &row, &column)) {
            faults.push_back({m.file, n.line, "\"" + n.path + "\" is no \"l_R_cC\" name"});
            continue;
        }
        if (row >= kRows || column >= kColumns) {
            faults.push_back({m.file, n.line, "\"" + n.path + "\" lies off the 7 x 8 board"});
            continue;
        }
        Tile t;
        t.node = &n;
        t.rotation = n.hasValue ? static_cast<int>(n.value) : 0;
        if (t.rotation < 0 || t.rotation > 3)
            faults.push_back({m.file, n.line, "tile \"" + n.path + "\" has the rotation " + std::to_string(n.value) +
                                                  ", not 0 to 3"});
        const Node* wire = nullptr;
        for (const Node& c : m.nodes)
            if (!c.main && c.path == n.path + "/l") wire = &c;
        if (!wire) {
            faults.push_back({m.file, n.line, "tile \"" + n.path + "\" has no wire \"l\""});
        } else {
            t.kind = wire->hasValue ? static_cast<int>(wire->value) : 0;
            if (t.kind != 5 && t.kind != 9)
                faults.push_back({m.file, wire->line, "wire \"" + wire->path + "\" has the kind " +
                                                          std::to_string(t.kind) + ", not 5 or 9"});
        }
        const bool off = paths.count(n.path + "/lamp_off") != 0;
        const bool on = paths.count(n.path + "/lamp_on") != 0;
        if (off != on)
            faults.push_back({m.file, n.line, "tile \"" + n.path + "\" has \"" + (off ? "lamp_off" : "lamp_on") +
                                                  "\" without \"" + (off ? "lamp_on" : "lamp_off") + "\""});
        t.lamp = off && on;
        if (!board.cells.emplace(std::make_pair(row, column), t).second)
            faults.push_back({m.file, n.line, "two tiles name the cell (" + std::to_string(row) + ", " +
                                                  std::to_string(column) + ")"});
    }
    if (board.cells.size() != static_cast<size_t>(kRows * kColumns)) {
        faults.push_back({m.file, m.line, std::to_string(board.cells.size()) + " tiles \"l_R_cC\", not 56"});
        return;
    }

    int steps = 0;
    Tile* inlet = board.At(5, 0);
    const int o = Openings(*inlet);
    if (o & kLeft) {
        inlet->powered = true;
        if (o & kDown) board.Propagate(6, 0, kDown, &steps);
        if (o & kRight) board.Propagate(5, 1, kRight, &steps);
        if (o & kUp) board.Propagate(4, 0, kUp, &steps);
    }
    int lit = 0, dark = 0;
    for (const auto& cell : board.cells) {
        if (!cell.second.lamp) continue;
        if (cell.second.powered) ++lit;
        else ++dark;
    }
    if (!board.closed)
        faults.push_back({m.file, m.line, "the tiles' rotations lead no power from the left of (5, 0) out of the "
                                          "right of (0, 7)"});
    else if (lit != 4)
        faults.push_back({m.file, m.line, "the solved path lights " + std::to_string(lit) + " lamps, not 4"});
    if (dark < 1) faults.push_back({m.file, m.line, "no lamp lies off the solved path"});
}

BoardCheckRegistration s_lamps("Lamps", &CheckLamps);

}  // namespace
}  // namespace scenekit
