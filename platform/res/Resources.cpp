// The program's icon and cursors by resource id, and the finder that hands
// them to the window layer (platform/win/Resources.h), installed before main.
#include <cstring>

#include "platform/res/Pictures.h"
#include "platform/win/Resources.h"

namespace platform::res {

namespace {

using win::ResourceImage;
using win::ResourceType;

struct Entry {
    ResourceType type;
    int id;
    const char* picture;
    int hotX, hotY;  // the pixel that points
};

// Arrows point with their tips, the pointer with its top-left tip, the hand
// with its fingertip, the magnifier with the middle of its glass, the grab
// hand from the middle of its palm.
constexpr Entry kEntries[] = {
    {ResourceType::Icon, 101, "icon", 0, 0},
    {ResourceType::Cursor, 101, "arrow_up", 16, 1},
    {ResourceType::Cursor, 102, "pointer", 1, 1},
    {ResourceType::Cursor, 103, "hand", 12, 1},
    {ResourceType::Cursor, 104, "magnifier", 12, 12},
    {ResourceType::Cursor, 105, "grab", 16, 16},
    {ResourceType::Cursor, 106, "arrow_down", 16, 30},
    {ResourceType::Cursor, 107, "arrow_left_up", 1, 1},
    {ResourceType::Cursor, 108, "arrow_right_up", 30, 1},
};

const EmbeddedPicture* Picture(const char* name) {
    for (size_t i = 0; i < kEmbeddedPictureCount; ++i)
        if (std::strcmp(kEmbeddedPictures[i].name, name) == 0) return &kEmbeddedPictures[i];
    return nullptr;
}

bool Find(ResourceType type, int id, ResourceImage* image) {
    for (const Entry& entry : kEntries) {
        if (entry.type != type || entry.id != id) continue;
        const EmbeddedPicture* picture = Picture(entry.picture);
        if (!picture) return false;
        image->width = picture->width;
        image->height = picture->height;
        image->hotX = entry.hotX;
        image->hotY = entry.hotY;
        image->argb = picture->argb;
        return true;
    }
    return false;
}

// Linked whole into every program that links this library.
const bool g_installed = (win::SetResourceFinder(&Find), true);

}  // namespace

}  // namespace platform::res
