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
// Whether a picture of w x h is large enough to say a caption at all.
bool HoldsCaption(int w, int h);
bool LabelFits(const std::string& label, int w, int h);

// A box on a picture or panel.
struct Rect2 {
    int x = 0, y = 0, w = 0, h = 0;
    bool Meets(const Rect2& o) const { return w > 0 && h > 0 && o.w > 0 && o.h > 0 && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
// The smallest way's box whose sign has room for the plate naming its
// place under the arrow or glass: the ways back along a scene's bottom
// edge are 46 high, and each of them says where it leads.
inline constexpr int kWayPlateMinW = 40, kWayPlateMinH = 46;
bool WaySignHasPlate(int w, int h);
// What a way's sign of w x h draws over its box (relative to it): its
// arrow or glass, and its plate (none, w 0, where the box is too small).
void WaySignMarks(int w, int h, Rect2& mark, Rect2& plate);
// What of a way's sign of w x h (WaySignRecipe, naming its place) is solid
// at (x, y) of its box: its arrow or glass (Mark), its plate, or neither
// (its frame and what shows through it). The walk by sight reads there
// whether anything is drawn over the sign.
enum class WaySignPart { None, Mark, Plate };
WaySignPart WaySignPartAt(int w, int h, bool down, bool search, double x, double y);
// Where a label drawn centred on a box of w x h lies in it; false where it
// would not fit whole (or the box says nothing).
bool LabelArea(const std::string& label, int w, int h, Rect2& area);

// A node's picture: its shape filled, framed darker, the label on it (its
// name when empty) unless it carries a caption of its own (labelled false).
// The colour comes from the name. With `at`, the label is centred in that
// part of the picture instead (clear of a way's sign over it).
std::string ShapePictureRecipe(const std::string& name, int w, int h, Shape shape, int ring,
                               const std::vector<Point2>& poly, bool labelled = true,
                               const std::string& label = std::string(), const Rect2* at = nullptr);
// A zone: only a faint outline of its hit shape (an arrow inside for ways,
// pointing up, or down when `down`).
std::string ZonePictureRecipe(int w, int h, Shape shape, int ring, const std::vector<Point2>& poly, bool arrow,
                              bool down = false);
// A way's sign, beside its zone: a doorway's frame round the way's box, an
// arrow pointing up (on) or down (back), or for a search a magnifying
// glass, in its upper part, and on a plate along its bottom the place it
// leads to (where the box has room for both).
std::string WaySignRecipe(int w, int h, bool down, bool search = false, const std::string& place = std::string());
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
// N frames side by side, each w x h, saying the caption with a mark that
// moves along the bottom from frame to frame (or PREFIX0..PREFIX<N-1>, or
// with digits 0..N-1 alone, a dial's digits).
std::string FramesPictureRecipe(const std::string& name, int w, int h, int n, const std::string& labels,
                                bool digits = false, const std::string& caption = std::string());
// A scene's or panel's backdrop, coloured by its name, saying the caption
// (the place) across its top.
std::string BackdropRecipe(const std::string& name, const std::string& caption, int w, int h);
// The backdrop's caption line across the top of a picture w x h (nothing
// where the picture is too small for it): the title a scene's backdrop
// says, also on a picture that covers the whole backdrop.
std::string TitleLine(const std::string& caption, int w, int h);
// Where that line lies: from kTitleTop down, kTitleHeight high.
const int kTitleTop = 12, kTitleHeight = 18;
// A particle's soft dot (16 x 16).
std::string ParticleRecipe();

}  // namespace scenekit
