// Where a stored piece may lie: a board laying out a position from the
// player file takes it only where a person could have left it, that is,
// with some part of the piece on the panel's picture ("bg_back", every
// minigame panel's backdrop; the screen when the panel has none) as far as
// it lies on the screen: the pointer never leaves the screen, and a piece is
// only ever dragged by a point of it under the pointer. Anything else (no
// number, or a piece wholly off the screen, where nobody could take it
// again) is a damaged record: the board deals that piece as on a first
// entry and names it in its log line.
#pragma once

#include "core/Math.h"

class Model;
class PaneObject;

namespace boards {

// The part of the panel's picture that lies on the screen.
math::rect BoardArea(PaneObject* panel);
// Whether the piece, where it is now, shows some part of itself in the
// area: its world bounds (its world position when it has none) are finite
// and overlap it by more than an edge.
bool LiesOnBoard(Model* piece, const math::rect& area);

}  // namespace boards
