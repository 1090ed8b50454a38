// The mask painting's board: a pot below "shadow" begins with the digit of
// its paint, and the brush has a tip "brush/<digit>spot" for it among the
// tips the game finds (numbered from 1 up to the first missing one); every
// spot below "mask/stroke" begins with the digit 0..5 of its right paint;
// the mask's goal "mask/point" is there; and at least four spots need paint,
// so that a fresh (bare) mask, at most three spots wrong, never wins.
#include <set>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kLastPaint = 5;
constexpr int kLeastToPaint = 4;

bool Below(const std::string& path, const std::string& node) { return path.rfind(node + "/", 0) == 0; }

int LeadingDigit(const std::string& name) {
    return !name.empty() && name[0] >= '0' && name[0] <= '9' ? name[0] - '0' : -1;
}

void CheckMuseumCorridor(const Manifest& m, std::vector<Fault>& faults) {
    std::set<std::string> paths;
    for (const Node& n : m.nodes)
        if (!n.main) paths.insert(n.path);
    // The tips the game finds: 1spot, 2spot, ... up to the first missing one.
    int tips = 0;
    while (paths.count("brush/" + std::to_string(tips + 1) + "spot")) ++tips;

    int toPaint = 0;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const int digit = LeadingDigit(n.Name());
        if (Below(n.path, "shadow")) {
            if (digit < 1 || digit > kLastPaint)
                faults.push_back({m.file, n.line, "pot \"" + n.path + "\" does not begin with a paint's digit 1.." +
                                                      std::to_string(kLastPaint)});
            else if (digit > tips)
                faults.push_back({m.file, n.line, "pot \"" + n.path + "\" has no brush tip \"brush/" +
                                                      std::to_string(digit) + "spot\" (the tips run 1.." +
                                                      std::to_string(tips) + ")"});
        }
        if (Below(n.path, "mask/stroke")) {
            if (digit < 0 || digit > kLastPaint)
                faults.push_back({m.file, n.line, "spot \"" + n.path + "\" does not begin with a paint's digit 0.." +
                                                      std::to_string(kLastPaint)});
            else if (digit > 0)
                ++toPaint;
        }
    }
    if (!paths.count("mask/point")) faults.push_back({m.file, m.line, "the mask's goal \"mask/point\" is missing"});
    if (toPaint < kLeastToPaint)
        faults.push_back({m.file, m.line, std::to_string(toPaint) + " spots below \"mask/stroke\" need paint, not " +
                                              std::to_string(kLeastToPaint) +
                                              " or more: the bare mask would count as painted"});
}

BoardCheckRegistration s_museumCorridor("MuseumCorridor", &CheckMuseumCorridor);

}  // namespace
}  // namespace scenekit
