// The emblem jigsaw's board: the cloth "background" (the game deals the
// fragments over it and takes drops only on it) and the fragments
// "oskolki_NN" on the panel itself, one for each number 0 to 22 (the game
// reads the number from index 8; a fragment numbered past its neighbour
// table joins nothing, and a missing one leaves the emblem unfinished).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kFragments = 23;
const std::string kPrefix = "oskolki_";

std::string Q(const std::string& name) { return "\"" + name + "\""; }

// The number after the prefix when it is all digits and 0 to 22; -1 otherwise.
int NumberOf(const std::string& name) {
    const std::string digits = name.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 2) return -1;
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    const int number = std::stoi(digits);
    return number < kFragments ? number : -1;
}

void CheckGerbMG(const Manifest& m, std::vector<Fault>& faults) {
    std::vector<const Node*> fragments(kFragments, nullptr);
    bool background = false;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::string name = n.Name();
        if (n.path == "background") background = true;
        if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        const int number = NumberOf(name);
        if (number < 0) {
            faults.push_back({m.file, n.line, Q(n.path) + " carries no fragment number 0-22 at index 8"});
            continue;
        }
        if (!n.Parent().empty()) {
            faults.push_back({m.file, n.line, "the fragment " + Q(n.path) + " must lie on the panel itself"});
            continue;
        }
        const Node*& slot = fragments[static_cast<size_t>(number)];
        if (slot) {
            faults.push_back({m.file, n.line, "the fragment " + Q(name) + " has the number of " + Q(slot->Name())});
            continue;
        }
        slot = &n;
    }
    for (int i = 0; i < kFragments; ++i) {
        if (fragments[static_cast<size_t>(i)]) continue;
        char name[16];
        std::snprintf(name, sizeof name, "oskolki_%02d", i);
        faults.push_back({m.file, m.line, "the fragment " + Q(name) + " is missing"});
    }
    if (!background) faults.push_back({m.file, m.line, "the cloth \"background\" is missing"});
}

BoardCheckRegistration s_gerb("GerbMG", &CheckGerbMG);

}  // namespace
}  // namespace scenekit
