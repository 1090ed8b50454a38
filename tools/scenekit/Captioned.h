// Which of a manifest's pictures show words (data/README.md, "Kinds by
// name"): the walk's answers check taps each captioned picture shown, as a
// person reads it as a thing to click.
#pragma once

#include "tools/scenekit/Manifest.h"

namespace scenekit {

// Whether the node's drawn picture shows a caption: a text box's text
// (`text=`), a dial's or a strip's frame words, or the label a drawn
// picture carries (its `label=`, an item's text, its name's words; a
// decoration too small for its name shows none). No zone, text control,
// button, bar or silhouette; no `art=` picture without a text; not the
// backdrop "bg_back", which says the scene's title.
bool ShowsCaption(const Manifest& m, const Node& n);

}  // namespace scenekit
