// The way graph of a chapter: which of a scene's ways lead back to where
// the player came from and which open a search, as its signs show them.
#pragma once

namespace scenekit {

struct Manifest;
struct Tree;
struct Way;

// Whether a way leads back, to where the player came from: its target lies
// nearer the chapter's start than its own scene (fewer ways from a scene of
// the chapter that no way of the chapter leads into). A way into a close-up
// or a minigame leads on. The README's arrow rule: back points down, on up.
bool WayLeadsBack(const Tree& tree, const Manifest& m, const Way& way);

// Whether a way opens a list or silhouette search (its target has pools of
// things to find): its sign shows a magnifying glass, no arrow.
bool WayOpensSearch(const Tree& tree, const Manifest& m, const Way& way);

}  // namespace scenekit
