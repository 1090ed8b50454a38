// Where a stored piece may lie: a board laying out a position from the
// player file takes it only when the piece, put there, shows some part of
// itself on the panel's picture ("bg_back", every minigame panel's backdrop;
// the screen when the panel has none) or within kMargin of it. Anything
// else (no number, or far off) is a damaged record: the board deals that
// piece as on a first entry and names it in its log line.
#pragma once

#include "core/Math.h"

class Model;
class PaneObject;

namespace boards {

constexpr float kMargin = 200.0f;

// The panel's picture grown by kMargin on every side.
math::rect BoardArea(PaneObject* panel);
// Whether the piece, where it is now, meets the area: its world bounds (its
// world position when it has none) are finite and overlap it.
bool LiesOnBoard(Model* piece, const math::rect& area);

}  // namespace boards
