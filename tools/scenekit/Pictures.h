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

// A node's picture: its shape filled, framed darker, the name on it.
std::string ShapePictureRecipe(const std::string& name, int w, int h, Shape shape, int ring,
                               const std::vector<Point2>& poly);
// A zone: only a faint outline of its hit shape (an arrow inside for ways).
std::string ZonePictureRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly, bool arrow);
// A silhouette of the hidden-object search: the shape in flat grey.
std::string SilhouetteRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly);
// A button: four looks stacked (normal, hovered, pressed, disabled), each
// h high with 4 pixels between them.
std::string ButtonPictureRecipe(const std::string& name, int w, int h);
// A progress bar drawn with ALPHAREF: an alpha ramp filling from the left.
std::string ProgressPictureRecipe(int w, int h);
// An item's icon, 64 x 64.
std::string ItemPictureRecipe(const std::string& name);
// N frames side by side, each w x h, numbered 1..N (or PREFIX0..PREFIX<N-1>).
std::string FramesPictureRecipe(const std::string& name, int w, int h, int n, const std::string& labels);
// A scene's or panel's labelled backdrop.
std::string BackdropRecipe(const std::string& name, int w, int h);
// A particle's soft dot (16 x 16).
std::string ParticleRecipe();

}  // namespace scenekit
