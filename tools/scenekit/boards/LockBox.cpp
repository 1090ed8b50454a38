// The lock box's board: "Background" holds the slots "z*" (each's value
// names one piece "el<v>") and the switches "s*" (two states or more, the
// value a state's index, bit 0x10000 aside); "place" holds at least as many
// places as there are slots; nothing else begins with 's' or 'z'.
#include <map>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

std::string Q(const std::string& name) { return "\"" + name + "\""; }

void CheckLockBox(const Manifest& m, std::vector<Fault>& faults) {
    std::map<std::string, int> children;
    std::map<std::string, int> pieces;
    for (const Node& n : m.nodes) {
        ++children[n.Parent()];
        if (n.Name().rfind("el", 0) == 0) ++pieces[n.Name()];
    }
    int slots = 0;
    bool background = false;
    for (const Node& n : m.nodes) {
        if (n.path == "Background") background = true;
        const std::string name = n.Name();
        const bool onBoard = n.Parent() == "Background";
        if (!onBoard) {
            if ((name[0] == 's' || name[0] == 'z') && !n.main)
                faults.push_back({m.file, n.line, Q(n.path) +
                                                      " begins with 's' or 'z' but is no switch or slot under "
                                                      "\"Background\""});
            continue;
        }
        const long long value = n.value & ~0x10000LL;
        if (name[0] == 'z') {
            ++slots;
            const std::string piece = "el" + std::to_string(value);
            if (!n.hasValue || pieces[piece] != 1)
                faults.push_back({m.file, n.line, "slot " + Q(name) + " names piece " + Q(piece) + ", which is " +
                                                      (pieces[piece] == 0 ? "not on the board" : "there twice")});
        } else if (name[0] == 's') {
            const int states = children[n.path];
            if (states < 2)
                faults.push_back({m.file, n.line, "switch " + Q(name) + " has " + std::to_string(states) +
                                                      " state(s), fewer than 2"});
            else if (value < 0 || value >= states)
                faults.push_back({m.file, n.line, "switch " + Q(name) + " has the value " + std::to_string(value) +
                                                      ", not a state 0.." + std::to_string(states - 1)});
        }
    }
    if (!background) faults.push_back({m.file, m.line, "the board \"Background\" is missing"});
    const int places = children["place"];
    if (places < slots)
        faults.push_back({m.file, m.line, std::to_string(places) + " places under \"place\" for " +
                                              std::to_string(slots) + " slots"});
}

BoardCheckRegistration s_lockBox("LockBox", &CheckLockBox);

}  // namespace
}  // namespace scenekit
