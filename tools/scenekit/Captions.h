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
// extension (".png", ".jpg", ".jpeg", ".tga", ".ogv", ".ogg", ".wav",
// ".xml", in any case: "SHADOW.PNG").
std::string CaptionFault(const std::string& text);

// The English word list the captions' words are held to beside the game's
// own texts: Debian's wamerican (.ci/packages.txt), one word a line.
inline constexpr char kEnglishWords[] = "/usr/share/dict/american-english";

struct CaptionInput {
    const Tree* tree = nullptr;
    const Output* out = nullptr;
    std::string sources;  // the data sources (data/ of the source root): hand-written recipes and texts
    std::string words = kEnglishWords;  // the English word list; one that cannot be read is a fault
};

// The game's English: the words of the word list and of every sentence a
// person wrote for the game (the hand-written texts table, the manifests'
// `text` lines, clues, story entries, walkthrough steps and zones' `say=`
// lines). What a picture says (labels, signs, places, titles, decoys'
// names, recipes) is held to it, never added to it: a label cannot make a
// word of a name.
//
// - every `text` of every picture and clip recipe, made or hand-written
//   (below the sources), reads as words (CaptionFault);
// - every word of a hand-written recipe's text and of what a manifest
//   writes for a picture to say (`label=`, `sign=`, `place`, a frame's
//   `labels=`, a model's `label=` and a movie's `title=`, decoys' `names=`)
//   is of the game's English;
// - a caption made from a name (Output::madeCaptions) holds only words of
//   the game's English, the first of three letters or more, and no number
//   (a name's number tells its copies apart; it is no word for what it
//   shows); else the manifest names it (`label=`, `place`, `title=`,
//   decoys' `names=`);
// - every way's sign points down exactly when the way leads back
//   (WayLeadsBack), shows a glass exactly when it opens a search, and says
//   its target's place (PlaceOf) on a plate its box has room for
//   (WaySignHasPlate);
// - no picture's caption of a scene lies under a way's arrow, glass or
//   plate, nor across its frame (the way's sign would hide it, whole or in
//   part).
void CheckCaptions(const CaptionInput& in, std::vector<Fault>& faults);

}  // namespace scenekit
