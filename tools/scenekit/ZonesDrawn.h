// Every zone a player must click is drawn: the scene lint's check that each
// zone of a scene shows, in its place, something that says what it is in the
// player's words (data/README.md, "Data rules").
#pragma once

#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

// For every zone of a `node` line in the tree's scenes and close-ups, unless
// a click on it only says a line (`look`): ZonePictures names pictures of the
// panel; one of them, no backdrop (TooLargeToDraw), lies on the zone's middle
// and, when the zone shows from the start, shows from the start too; and it
// says the player's name for it (a
// sign's text, `label=` that reads as words, not as an id) or is a picture of
// its own (`art=`), a text box or a dial whose frames say its digits
// (`frames ... digits`). A fault names the scene's panel and the
// zone. Every zone shown from the start, `look` too, lies over no shown
// way's arrow, glass or plate (WaySignMarks), whose click it would take.
// (A way's sign is the lint's WaysDrawn.)
void CheckZonesDrawn(const Tree& tree, std::vector<Fault>& faults);

// Whether a picture is too large to show a zone: more than eight times its
// area (a backdrop, a wall), in which a person sees no thing to click.
bool TooLargeToDraw(const Node& picture, const Node& zone);

// Whether a label reads as an id rather than a name a player would use:
// it holds '_' (node names and text keys do) or begins as a text key.
bool LooksLikeId(const std::string& label);

}  // namespace scenekit
