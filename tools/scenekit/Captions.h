// Every text a picture of the data shows reads as a player's words, and
// every way's sign names the place it leads to with its arrow pointing as
// the README says: the scene lint's caption checks (data/README.md, "Data
// rules").
#pragma once

#include <string>
#include <vector>

#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"
#include "tools/scenekit/Pictures.h"

namespace scenekit {

// Why a text drawn on a picture reads as an id, a key or a file name
// rather than as words; "" when it reads. An id: it holds '_', it begins
// as a text key, a word runs a small letter into a capital ("LotokOpen")
// or capitals into a word ("LCDay"), or a letter straight into a digit
// ("me1", "bv3"). A file name: it holds '[' or ']', or ends in a file's
// extension (".png", ".jpg", ".ogv", ".ogg", ".wav", ".xml").
std::string CaptionFault(const std::string& text);

struct CaptionInput {
    const Tree* tree = nullptr;
    const Output* out = nullptr;
    std::string sources;  // the data sources (data/ of the source root): hand-written recipes and texts
};

// - every `text` of every picture and clip recipe, made or hand-written
//   (below the sources), reads as words (CaptionFault);
// - a caption made from a name (Output::madeCaptions) holds only words of
//   the game's English: words the hand-written texts, the manifests'
//   written texts, labels, signs and places use (or numbers), the first
//   of three letters or more; else the manifest names it (`label=`, `place`, `title=`,
//   decoys' `names=`);
// - every way's sign points down exactly when the way leads back
//   (WayLeadsBack), shows a glass exactly when it opens a search, and says
//   its target's place (PlaceOf);
// - no picture's caption of a scene lies under a way's arrow, glass or
//   plate (the way's sign would hide it).
void CheckCaptions(const CaptionInput& in, std::vector<Fault>& faults);

}  // namespace scenekit
