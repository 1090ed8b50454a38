// The emblem jigsaw's board: the cloth "background" (the game deals the
// fragments over it and takes drops only on it) and the fragments
// "oskolki_NN" on the panel itself, one for each number 0 to 22 (the game
// reads the number from index 8; a fragment numbered past its neighbour
// table joins nothing, and a missing one leaves the emblem unfinished).
// The game deals each fragment whole on the cloth, clear of the minigame
// HUD and of the others while the cloth has room: so the cloth lies above
// the HUD's strip, each fragment fits it, and together they cover at most
// a third of it (random places fill about half a board before no gap is
// left that a fragment fits).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kFragments = 23;
const std::string kPrefix = "oskolki_";
// The minigame HUD's strip begins here (ui/MinigameMenu.scn).
constexpr int kHudTop = 520;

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
    const Node* background = nullptr;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::string name = n.Name();
        if (n.path == "background") background = &n;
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
    if (!background) {
        faults.push_back({m.file, m.line, "the cloth \"background\" is missing"});
        return;
    }
    const Node& cloth = *background;
    if (cloth.y + cloth.h > kHudTop)
        faults.push_back({m.file, cloth.line, "the cloth \"background\" reaches into the minigame HUD (below y " +
                                                  std::to_string(kHudTop) +
                                                  "): fragments dealt there could not be seen or taken"});
    long covered = 0;
    for (const Node* f : fragments) {
        if (!f) continue;
        covered += static_cast<long>(f->w) * f->h;
        if (f->w > cloth.w || f->h > cloth.h)
            faults.push_back({m.file, f->line, "the fragment " + Q(f->Name()) +
                                                   " is larger than the cloth: it cannot be dealt whole on it"});
    }
    const long area = static_cast<long>(cloth.w) * cloth.h;
    if (covered * 3 > area)
        faults.push_back({m.file, cloth.line, "the fragments cover " + std::to_string(covered) +
                                                  " of the cloth's " + std::to_string(area) +
                                                  " square pixels, more than a third: they cannot be dealt clear "
                                                  "of one another"});
}

BoardCheckRegistration s_gerb("GerbMG", &CheckGerbMG);

}  // namespace
}  // namespace scenekit
