// The torn paper's board: 1 to 24 pieces "pp_*" below the board "pp_bg"
// (the screen's 24 cells each take one), none of them below the place
// "pp_bg/rdy" (a piece there would count as loose yet lie on the note), and
// the whole note "pp_bg/rdy/ready".
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kMaxPieces = 24;

bool Below(const std::string& path, const std::string& node) { return path.rfind(node + "/", 0) == 0; }

void CheckPaperCracked(const Manifest& m, std::vector<Fault>& faults) {
    int pieces = 0;
    bool ready = false;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        if (n.path == "pp_bg/rdy/ready") ready = true;
        if (n.Name().rfind("pp_", 0) != 0 || !Below(n.path, "pp_bg")) continue;
        if (Below(n.path, "pp_bg/rdy"))
            faults.push_back({m.file, n.line, "piece \"" + n.path + "\" lies below the place \"pp_bg/rdy\""});
        else
            ++pieces;
    }
    if (pieces < 1 || pieces > kMaxPieces)
        faults.push_back({m.file, m.line, std::to_string(pieces) + " pieces \"pp_*\" below \"pp_bg\", not 1.." +
                                              std::to_string(kMaxPieces)});
    if (!ready) faults.push_back({m.file, m.line, "the note \"pp_bg/rdy/ready\" is missing"});
}

BoardCheckRegistration s_paperCracked("PaperCracked", &CheckPaperCracked);

}  // namespace
}  // namespace scenekit
