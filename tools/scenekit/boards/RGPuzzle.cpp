// The lift puzzle's board: "back" at (0, 0) of the panel (the game compares
// the tiles' homes, their positions below it, with world positions); the
// board's area "back/rectm"; tiles "rgpz_<row>_<column>", each with its
// overlays and shadows "green", "red", "sh_out" and "sh_in", tile and
// children centred on their positions (the game carries a tile by its
// position: a corner there would hang the tile off the pointer, and a drop
// in a cell's middle would miss its home); homes 70 or
// more apart, so that no drop reaches two cells; at least as many start
// places "pos*" as tiles, each off the board's area and farther than a drop
// from every home, with room for a tile and the deal's jitter between two;
// and the tiles on their homes join both inlets to their outlets.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr double kLeastHomeGap = 70.0;
constexpr double kCellReach = 35.0;
// The deal moves a tile up to 5 either way from its place.
constexpr int kJitter = 5;
constexpr int kPlaceMargin = 10;
const char* const kChildren[] = {"green", "red", "sh_out", "sh_in"};

// Conduits: green 0x1 up, 0x2 right, 0x4 down, 0x8 left; red the same times 16.
constexpr int kUp = 0x1, kRight = 0x2, kDown = 0x4, kLeft = 0x8;
constexpr int kLastRow = 3;

struct Tile {
    const Node* node = nullptr;
    int row = -1, column = -1;
    double x = 0, y = 0;  // the home, in the panel
    int value = 0;
};

// "rgpz_<digits>_<digits>" and nothing else: the cell's row and column.
bool CellOf(const std::string& name, int* row, int* column) {
    const std::string head = "rgpz_";
    if (name.compare(0, head.size(), head) != 0) return false;
    const size_t under = name.find('_', head.size());
    if (under == std::string::npos || under == head.size() || under + 1 >= name.size()) return false;
    const std::string r = name.substr(head.size(), under - head.size());
    const std::string c = name.substr(under + 1);
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digits(r) || !digits(c)) return false;
    *row = std::stoi(r);
    *column = std::stoi(c);
    return true;
}

// The node's position in the panel: its own plus its parents'.
void WorldOf(const std::map<std::string, const Node*>& byPath, const Node& n, double* x, double* y) {
    *x = n.x;
    *y = n.y;
    for (std::string parent = n.Parent(); !parent.empty();) {
        const auto it = byPath.find(parent);
        if (it == byPath.end()) return;
        *x += it->second->x;
        *y += it->second->y;
        parent = it->second->Parent();
    }
}

// Lights one colour as the game does: a tile entered by a conduit it has
// lights, and every conduit of it leads on to its neighbour, which must have
// the matching one. shift 0 green, 4 red.
void Light(const std::map<std::pair<int, int>, const Tile*>& cells, const Tile* tile, int entering, int shift,
           std::set<const Tile*>* lit) {
    if (!tile || lit->count(tile) || !((tile->value >> shift) & entering)) return;
    lit->insert(tile);
    const int v = tile->value >> shift;
    const auto at = [&cells](int row, int column) {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : it->second;
    };
    if (v & kUp) Light(cells, at(tile->row - 1, tile->column), kDown, shift, lit);
    if (v & kRight) Light(cells, at(tile->row, tile->column + 1), kLeft, shift, lit);
    if (v & kDown) Light(cells, at(tile->row + 1, tile->column), kUp, shift, lit);
    if (v & kLeft) Light(cells, at(tile->row, tile->column - 1), kRight, shift, lit);
}

std::set<const Tile*> Lit(const std::map<std::pair<int, int>, const Tile*>& cells, const Tile* source, int shift) {
    std::set<const Tile*> lit;
    Light(cells, source, kUp, shift, &lit);
    return lit;
}

void CheckRGPuzzle(const Manifest& m, std::vector<Fault>& faults) {
    std::map<std::string, const Node*> byPath;
    for (const Node& n : m.nodes)
        if (!n.main) byPath[n.path] = &n;
    const auto back = byPath.find("back");
    if (back == byPath.end()) {
        faults.push_back({m.file, m.line, "the board \"back\" is missing"});
        return;
    }
    if (back->second->x != 0 || back->second->y != 0)
        faults.push_back({m.file, back->second->line, "\"back\" stands at (" + std::to_string(back->second->x) + ", " +
                                                          std::to_string(back->second->y) +
                                                          "), not (0, 0): homes are compared with world positions"});
    const auto area = byPath.find("back/rectm");
    if (area == byPath.end()) faults.push_back({m.file, m.line, "the board's area \"back/rectm\" is missing"});

    std::vector<Tile> tiles;
    std::vector<const Node*> places;
    int tileW = 0, tileH = 0;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::string name = n.Name();
        if (name.rfind("pos", 0) == 0) places.push_back(&n);
        if (name.rfind("rgpz", 0) != 0) continue;
        Tile t;
        t.node = &n;
        if (!CellOf(name, &t.row, &t.column)) {
            faults.push_back({m.file, n.line, "\"" + n.path + "\" is no \"rgpz_<row>_<column>\" name"});
            continue;
        }
        if (!n.pivotCenter)
            faults.push_back({m.file, n.line, "tile \"" + n.path +
                                                  "\" is not centred on its position (pivot=center): carried, it "
                                                  "would hang off the pointer"});
        for (const char* child : kChildren) {
            const auto it = byPath.find(n.path + "/" + child);
            if (it == byPath.end())
                faults.push_back({m.file, n.line, "tile \"" + n.path + "\" has no child \"" + child + "\""});
            else if (!it->second->pivotCenter)
                faults.push_back({m.file, it->second->line,
                                  "\"" + it->second->path + "\" is not centred on its position (pivot=center)"});
        }
        t.value = n.hasValue ? static_cast<int>(n.value) : 0;
        WorldOf(byPath, n, &t.x, &t.y);
        tileW = std::max(tileW, n.w);
        tileH = std::max(tileH, n.h);
        tiles.push_back(t);
    }
    if (tiles.empty()) {
        faults.push_back({m.file, m.line, "no tiles \"rgpz_<row>_<column>\""});
        return;
    }

    std::map<std::pair<int, int>, const Tile*> cells;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        if (!cells.emplace(std::make_pair(t.row, t.column), &t).second)
            faults.push_back({m.file, t.node->line, "two tiles name the cell (" + std::to_string(t.row) + ", " +
                                                        std::to_string(t.column) + ")"});
        for (size_t j = 0; j < i; ++j)
            if (std::hypot(t.x - tiles[j].x, t.y - tiles[j].y) < kLeastHomeGap)
                faults.push_back({m.file, t.node->line, "the homes of \"" + t.node->path + "\" and \"" +
                                                            tiles[j].node->path + "\" lie closer than 70"});
    }

    if (places.size() < tiles.size())
        faults.push_back({m.file, m.line, std::to_string(places.size()) + " start places \"pos*\" for " +
                                              std::to_string(tiles.size()) + " tiles"});
    std::vector<std::pair<double, double>> at;
    for (const Node* p : places) {
        double x = 0, y = 0;
        WorldOf(byPath, *p, &x, &y);
        // Nearest a home first: the lint names one fault of a line.
        for (const Tile& t : tiles)
            if (std::hypot(x - t.x, y - t.y) <= kCellReach + kJitter)
                faults.push_back({m.file, p->line, "\"" + p->path + "\" lies within a drop of the home of \"" +
                                                       t.node->path + "\""});
        if (area != byPath.end()) {
            double ax = 0, ay = 0;
            const Node& a = *area->second;
            WorldOf(byPath, a, &ax, &ay);
            // A tile dealt here (centred on the place), moved by the jitter, meets the area.
            const double halfW = tileW / 2.0 + kJitter, halfH = tileH / 2.0 + kJitter;
            if (x - halfW < ax + a.w && x + halfW > ax && y - halfH < ay + a.h && y + halfH > ay)
                faults.push_back({m.file, p->line, "a tile dealt on \"" + p->path + "\" lies on the board's area"});
        }
        for (size_t j = 0; j < at.size(); ++j)
            if (std::fabs(x - at[j].first) < tileW + kPlaceMargin && std::fabs(y - at[j].second) < tileH + kPlaceMargin)
                faults.push_back({m.file, p->line, "\"" + p->path + "\" and \"" + places[j]->path +
                                                       "\" lie closer than a tile and " + std::to_string(kPlaceMargin)});
        at.emplace_back(x, y);
    }

    // The win: the green line from (0, 0) reaches (3, 0) and leaves it down,
    // the red one from (0, 2) reaches (3, 1) and leaves it down.
    const auto cell = [&cells](int row, int column) {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : it->second;
    };
    const Tile* greenIn = cell(0, 0);
    const Tile* redIn = cell(0, 2);
    const Tile* greenOut = cell(kLastRow, 0);
    const Tile* redOut = cell(kLastRow, 1);
    const bool greenWins = greenIn && greenOut && (greenOut->value & kDown) && Lit(cells, greenIn, 0).count(greenOut);
    const bool redWins = redIn && redOut && ((redOut->value >> 4) & kDown) && Lit(cells, redIn, 4).count(redOut);
    if (!greenWins || !redWins)
        faults.push_back({m.file, m.line, std::string("the tiles on their homes do not win: the ") +
                                              (!greenWins ? "green" : "red") + " line does not join its inlet to its outlet"});
}

BoardCheckRegistration s_rgPuzzle("RGPuzzle", &CheckRGPuzzle);

}  // namespace
}  // namespace scenekit
