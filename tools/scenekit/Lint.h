// The scene lint: checks that the manifests, the data made from them and
// the scene and minigame code agree on every name (data/README.md, "Scene
// manifests").
//
//   - every manifest parses; every way leads to a manifest;
//   - what the generator makes from the manifests is in the generated tree
//     and data/config.xml names it, the diary's pages are in the diary's
//     panel; every `uses` name is in the tree;
//   - the data rules: search decorations, pools that fill the refills the
//     code asks for, panels opened under a pause release it, waiting
//     tutorials leave the whole screen to the pointer, the eraser lasts at
//     most 0.5 s, each minigame's own board rules where it registered some
//     (Boards.h), `hit=alpha` only on nodes whose code loads their hit mask
//     (LoadsHitMask), every generated text fits its box in its font
//     (TextFit.h), every button's caption of every panel (hand-written or
//     made) lies on its picture as the game places it, kCaptionMargin clear
//     of either side, every way of a scene has its sign drawn at all times
//     beside its zone, every other zone a player must click is drawn
//     (ZonesDrawn.h) and lies over no way's arrow or plate, and nothing a
//     player must click lies under a text box, a tip, the HUD, a picture of
//     an overlay the scene opens over itself or another way's sign; every caption a picture or
//     clip shows reads as words and every way's sign names its place and
//     points as the README says (Captions.h);
//   - in scenes/ and minigames/ every string literal that names a node, a
//     panel or a text ("zone_", "bg_", "item_", "label_", "Shape_",
//     "shadow_", "Main_", "$ID_", "ID_", "..._Parts") is in its own
//     manifest (scenes/ch<N>/<Scene>.* and <Scene>.scn; minigames/qh<Name>.*
//     and mg/<Name>.scn; other files: their chapter's, or any); "%i",
//     "%02i", "%s" and a trailing "_" match any run of characters;
//   - flags the code reads that no code writes; no rand() or srand().
//
// The generated tree read is the one the pack was made from: for a run
// folder <build>/game, <build>/demo-data. The code is read from the source
// root QH_SOURCE_DIR given at compile time (manifests may be a copy
// elsewhere). A fault of the name checks above whose name the manifest
// folder's lint-allow.txt lists (with a reason) is left out (Fault::allow:
// no other fault about that name); an entry there that no fault needs is a
// fault of its own.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

// Prints "file:line: reason" per fault and then "lint ok" (exit code 0),
// or "lint: N faults" (exit code 1).
int Lint(const std::string& runDir, const std::string& manifestDir, std::ostream& out);

struct LintInput {
    std::string tree;       // the generated tree (holding data/config.xml)
    std::string manifests;  // the manifest folder (ch<N>/, mg/, ui/, lint-allow.txt)
    std::string code;       // the source root holding scenes/, minigames/ and game/
    std::string sources;    // the data sources the tree was made from (data/ of the source root)
};
int LintTree(const LintInput& input, std::ostream& out);

// lint-allow.txt: one `NAME: reason` a line (NAME may be quoted; `#`
// comments). A name without a reason is a fault, and so is a name that no
// fault of the lint names any more (LintTree). The walk driver reads the
// same file for the misses it may let pass. `walk NAME: reason` allows a
// name only a walk's miss meets (one the data leaves undefined on purpose,
// which the lint cannot see): the lint never holds it stale. lines, when
// given, gets each allowed name's line but the walk-only ones; walkOnly, when
// given, gets those.
bool ReadLintAllow(const std::string& path, std::map<std::string, std::string>& allowed, std::vector<Fault>& faults,
                   std::map<std::string, int>* lines = nullptr, std::set<std::string>* walkOnly = nullptr);

}  // namespace scenekit
