// The generated pictures, as picture recipes (the language of the data
// sources' NAME.png.img files): flat shapes coloured by a hash of their
// name, a darker frame and the name written on them. They imitate nothing;
// they only show what a node is and where its hit shape lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

uint32_t NameHash(const std::string& name);  // FNV-1a, 32 bits
Rgb NameColour(const std::string& name);     // a mid-bright colour of a hue from the hash

// A line of text in the pictures' font (DejaVu Sans) at SIZE pixels: its
// width (never less than drawn) and the height of a line.
int TextWidth(const std::string& text, int size);
int LineHeight(int size);

// Whether a label fits a picture of w x h whole: on one line, or in lines
// broken after '_' and at blanks, at 8 pixels or more (a picture too small
// for any letters carries none, which cuts nothing). One that does not fit
// is drawn cut short.
bool LabelFits(const std::string& label, int w, int h);

// A node's picture: its shape filled, framed darker, the label on it (its
// name when empty) unless it carries a caption of its own (labelled false).
// The colour comes from the name.
std::string ShapePictureRecipe(const std::string& name, int w, int h, Shape shape, int ring,
                               const std::vector<Point2>& poly, bool labelled = true,
                               const std::string& label = std::string());
// A zone: only a faint outline of its hit shape (an arrow inside for ways,
// pointing up, or down when `down`).
std::string ZonePictureRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly, bool arrow,
                              bool down = false);
// A way's sign, a child of its zone: a doorway's frame round the way's box
// and an arrow painted in its middle, pointing up (on) or down (back).
std::string WaySignRecipe(int w, int h, bool down);
// A text box: opaque and plain, so nothing behind shows through its text.
std::string TextBoxRecipe(int w, int h);
// A silhouette of the hidden-object search: the shape in flat grey.
std::string SilhouetteRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly);
// A button: four looks stacked (normal, hovered, pressed, disabled), each
// h high with 4 pixels between them; the name on each unless labelled is
// false (the button shows a caption).
std::string ButtonPictureRecipe(const std::string& name, int w, int h, bool labelled = true,
                                const std::string& label = std::string());
// A progress bar drawn with ALPHAREF: an alpha ramp filling from the left.
std::string ProgressPictureRecipe(int w, int h);
// An item's icon, 64 x 64, coloured by its name, with the label on it (its
// name when empty).
const int kItemIconSize = 64;
std::string ItemPictureRecipe(const std::string& name, const std::string& label = std::string());
// N frames side by side, each w x h, numbered 1..N (or PREFIX0..PREFIX<N-1>, or with
// digits 0..N-1 alone).
std::string FramesPictureRecipe(const std::string& name, int w, int h, int n, const std::string& labels,
                                bool digits = false);
// A scene's or panel's labelled backdrop.
std::string BackdropRecipe(const std::string& name, int w, int h);
// A particle's soft dot (16 x 16).
std::string ParticleRecipe();

}  // namespace scenekit
