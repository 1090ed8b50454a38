// The pictures the program carries inside itself: its window icon and its own
// cursors, by resource id. The window layer holds none of them: the library
// that does (platform/res) installs a finder before main, and LoadIcon and
// LoadCursor (Window.h) ask it. Without a finder both answer null.
#pragma once

#include <cstdint>

#include "platform/win/Window.h"

namespace platform::win {

enum class ResourceType { Icon, Cursor };

struct ResourceImage {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;          // a cursor's hot spot: the pixel that points (0, 0 for icons)
    const uint32_t* argb = nullptr;  // width x height ARGB pixels, top row first, kept for the whole run
};

// True, with the picture, when the program has a picture of that type and id.
using ResourceFinder = bool (*)(ResourceType type, int id, ResourceImage* image);

// Installs the finder (null: none); returns the one installed before.
ResourceFinder SetResourceFinder(ResourceFinder finder);

// The resource id and picture behind a handle that LoadIcon or LoadCursor
// answered; false for any other handle (null, the arrow, a destroyed cursor).
bool GetResourceImage(IconHandle icon, int* id, ResourceImage* image);
bool GetResourceImage(CursorHandle cursor, int* id, ResourceImage* image);

}  // namespace platform::win
