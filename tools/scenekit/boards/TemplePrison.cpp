// The sliding blocks' board: the bars "b?N" directly below "back/matrix",
// the frame of 9 x 6 cells of 61 (the game reads a bar's cells from its
// position below the frame, so a bar stands on whole cells inside it). A
// bar's second letter is its kind ('m' the key bar, 3 long whatever N says;
// 'h' lying, covering cells to the right; 'v' standing, covering cells
// downwards), N its length; no two bars share a cell, there is one key bar,
// and sliding the bars one cell at a time along their lengths brings the
// key bar to column 6, whence its way out of the frame is free.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kColumns = 9;
constexpr int kRows = 6;
constexpr int kCell = 61;
constexpr int kKeyLength = 3;
// The key bar's column from which it slides out.
constexpr int kOutColumn = kColumns - kKeyLength;
const char* const kMatrix = "back/matrix";

std::string Q(const std::string& name) { return "\"" + name + "\""; }

struct Bar {
    const Node* node;
    bool vertical;
    int length;
    int column, row;
};

// The length after the kind letter: digits only up to the first other character.
int LengthIn(const std::string& name) {
    int length = 0;
    size_t i = 2;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && length < 100; ++i)
        length = length * 10 + (name[i] - '0');
    return i == 2 ? 0 : length;
}

// The cells each bar covers, given each bar's first cell along its axis.
bool Fits(const std::vector<Bar>& bars, const std::vector<int>& at, size_t moved) {
    const Bar& b = bars[moved];
    for (int i = 0; i < b.length; ++i) {
        const int c = b.vertical ? b.column : at[moved] + i;
        const int r = b.vertical ? at[moved] + i : b.row;
        if (c < 0 || c >= kColumns || r < 0 || r >= kRows) return false;
        for (size_t o = 0; o < bars.size(); ++o) {
            if (o == moved) continue;
            const Bar& other = bars[o];
            for (int j = 0; j < other.length; ++j) {
                const int oc = other.vertical ? other.column : at[o] + j;
                const int orow = other.vertical ? at[o] + j : other.row;
                if (oc == c && orow == r) return false;
            }
        }
    }
    return true;
}

// A breadth-first search over the bars' places, one cell a move.
bool Solvable(const std::vector<Bar>& bars, size_t key) {
    std::vector<int> start;
    for (const Bar& b : bars) start.push_back(b.vertical ? b.row : b.column);
    std::set<std::vector<int>> seen{start};
    std::deque<std::vector<int>> open{start};
    while (!open.empty()) {
        std::vector<int> at = open.front();
        open.pop_front();
        if (at[key] == kOutColumn) return true;
        for (size_t i = 0; i < bars.size(); ++i)
            for (int step : {-1, 1}) {
                std::vector<int> next = at;
                next[i] += step;
                if (!Fits(bars, next, i) || !seen.insert(next).second) continue;
                open.push_back(std::move(next));
            }
    }
    return false;
}

void CheckTemplePrison(const Manifest& m, std::vector<Fault>& faults) {
    bool hasMatrix = false;
    std::vector<Bar> bars;
    const std::string below = std::string(kMatrix) + "/";
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        if (n.path == kMatrix) hasMatrix = true;
        if (n.path.compare(0, below.size(), below) != 0 || n.Name().compare(0, 1, "b") != 0) continue;
        const std::string name = n.Name();
        if (n.Parent() != kMatrix) {
            faults.push_back({m.file, n.line, Q(n.path) + " is named \"b*\" below the frame but not directly in it: "
                                                          "the game takes it as a bar placed by another node"});
            continue;
        }
        const char kind = name.size() > 1 ? name[1] : '\0';
        if (kind != 'm' && kind != 'h' && kind != 'v') {
            faults.push_back(
                {m.file, n.line, "the bar " + Q(name) + " has no kind 'm', 'h' or 'v' as its second letter"});
            continue;
        }
        const int length = kind == 'm' ? kKeyLength : LengthIn(name);
        if (length < 1) {
            faults.push_back({m.file, n.line, "the bar " + Q(name) + " has no length after its kind"});
            continue;
        }
        if (n.x % kCell != 0 || n.y % kCell != 0) {
            faults.push_back({m.file, n.line, "the bar " + Q(name) + " at (" + std::to_string(n.x) + ", " +
                                                  std::to_string(n.y) + ") is off the cells of 61"});
            continue;
        }
        Bar bar{&n, kind == 'v', length, n.x / kCell, n.y / kCell};
        const int lastColumn = bar.vertical ? bar.column : bar.column + length - 1;
        const int lastRow = bar.vertical ? bar.row + length - 1 : bar.row;
        if (bar.column < 0 || bar.row < 0 || lastColumn >= kColumns || lastRow >= kRows) {
            faults.push_back({m.file, n.line, "the bar " + Q(name) + " reaches out of the 9 x 6 frame"});
            continue;
        }
        bars.push_back(bar);
    }
    if (!hasMatrix) {
        faults.push_back({m.file, m.line, "the frame " + Q(kMatrix) + " is missing"});
        return;
    }
    std::vector<size_t> keys;
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i].node->Name()[1] == 'm') keys.push_back(i);
    if (keys.size() != 1) {
        faults.push_back({m.file, m.line, std::to_string(keys.size()) + " key bars \"bm*\", not one"});
        return;
    }
    std::vector<int> at;
    for (const Bar& b : bars) at.push_back(b.vertical ? b.row : b.column);
    bool overlap = false;
    for (size_t i = 0; i < bars.size(); ++i) {
        // Against the bars listed before it only: each pair is named once.
        std::vector<Bar> pair{bars[i]};
        std::vector<int> pairAt{at[i]};
        for (size_t j = 0; j < i; ++j) {
            pair.resize(1);
            pairAt.resize(1);
            pair.push_back(bars[j]);
            pairAt.push_back(at[j]);
            if (Fits(pair, pairAt, 0)) continue;
            overlap = true;
            faults.push_back({m.file, bars[i].node->line,
                              "the bars " + Q(bars[i].node->Name()) + " and " + Q(bars[j].node->Name()) + " overlap"});
        }
    }
    if (!overlap && !Solvable(bars, keys[0]))
        faults.push_back({m.file, m.line, "the key bar " + Q(bars[keys[0]].node->Name()) +
                                              " can never slide out: no way of the bars clears its row to the right"});
}

BoardCheckRegistration s_templePrison("TemplePrison", &CheckTemplePrison);

}  // namespace
}  // namespace scenekit
