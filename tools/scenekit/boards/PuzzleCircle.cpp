// The rotating rings' board: "back" holds the centre "pc_0" (a disc centred
// on its position, drawn above the rings) and the rings "pc_1".."pc_n" (n at
// least 2, no number missing: the game stops at the first gap), each a ring
// hit on its band (`shape=ring:R hit=poly`: the game loads no hit mask, so a
// box would take presses in the hole) and centred where the centre is, since
// a ring turns about its own position. No other node is named "pc_*".
#include <map>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kLeastRings = 2;

std::string Q(const std::string& name) { return "\"" + name + "\""; }

// The number of "pc_<n>" (digits only), or -1.
int RingNumber(const std::string& name) {
    if (name.compare(0, 3, "pc_") != 0 || name.size() == 3 || name.size() > 6) return -1;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

void CheckPuzzleCircle(const Manifest& m, std::vector<Fault>& faults) {
    bool back = false;
    const Node* centre = nullptr;
    std::map<int, const Node*> rings;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        if (n.path == "back") back = true;
        const std::string name = n.Name();
        if (name.compare(0, 3, "pc_") != 0) continue;
        const int number = RingNumber(name);
        if (n.Parent() != "back" || number < 0 || (number == 0 && name != "pc_0") ||
            (number > 0 && name[3] == '0')) {
            faults.push_back({m.file, n.line, Q(n.path) + " is named \"pc_*\" but is no ring \"back/pc_<n>\" nor the "
                                                          "centre \"back/pc_0\""});
            continue;
        }
        if (number == 0) centre = &n;
        else rings[number] = &n;
    }
    if (!back) faults.push_back({m.file, m.line, "the board \"back\" is missing"});
    if (!centre) {
        faults.push_back({m.file, m.line, "the centre \"back/pc_0\" is missing"});
    } else if (centre->shape != Shape::Disc || !centre->pivotCenter) {
        faults.push_back({m.file, centre->line, "the centre \"pc_0\" needs shape=disc pivot=center"});
    }
    // The game takes pc_1, pc_2, ... up to the first gap.
    int found = 0;
    while (rings.count(found + 1)) ++found;
    for (const auto& [number, ring] : rings)
        if (number > found + 1)
            faults.push_back({m.file, ring->line, "ring " + Q(ring->Name()) + " follows a gap: \"pc_" +
                                                      std::to_string(found + 1) + "\" is missing"});
    if (found < kLeastRings)
        faults.push_back({m.file, m.line, std::to_string(found) + " ring(s) from \"back/pc_1\" on, not " +
                                              std::to_string(kLeastRings) + " or more"});
    for (const auto& [number, ring] : rings) {
        if (ring->shape != Shape::Ring || ring->hit != Hit::Poly || !ring->pivotCenter)
            faults.push_back({m.file, ring->line, "ring " + Q(ring->Name()) +
                                                      " needs shape=ring:R hit=poly pivot=center"});
        if (centre && (ring->x != centre->x || ring->y != centre->y))
            faults.push_back({m.file, ring->line, "ring " + Q(ring->Name()) + " lies at (" + std::to_string(ring->x) +
                                                      ", " + std::to_string(ring->y) + "), not at the centre's (" +
                                                      std::to_string(centre->x) + ", " + std::to_string(centre->y) +
                                                      ")"});
        if (centre && (!centre->hasSort || !ring->hasSort || centre->sort <= ring->sort))
            faults.push_back({m.file, centre->line, "the centre \"pc_0\" needs a sort= above ring " +
                                                        Q(ring->Name()) + "'s"});
    }
}

BoardCheckRegistration s_puzzleCircle("PuzzleCircle", &CheckPuzzleCircle);

}  // namespace
}  // namespace scenekit
