// Icons and cursors from the program's own pictures (Resources.h). An icon is
// shared, one per id, as the system keeps icons loaded from resources; every
// LoadCursor makes a cursor of its own that DestroyCursor frees, so a program
// that loads one picture twice and frees each handle once frees nothing twice.
#include "platform/win/Resources.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/Internal.h"

namespace platform::win {

namespace {

// Constant-initialised: a finder installed by another library's static
// initialiser is never overwritten by this file's.
ResourceFinder g_finder = nullptr;

constexpr int kMaxSide = 256;

// Never destroyed: an owner destroyed at exit (a singleton holding cursors)
// may still free its handles after this file's statics would be gone.
std::map<int, std::unique_ptr<IconObj>>& Icons() {
    static auto* icons = new std::map<int, std::unique_ptr<IconObj>>;
    return *icons;
}

std::vector<std::unique_ptr<CursorObj>>& Cursors() {
    static auto* cursors = new std::vector<std::unique_ptr<CursorObj>>;
    return *cursors;
}

// The finder's picture, when there is one and it is usable.
bool Find(ResourceType type, int id, ResourceImage* image) {
    if (!g_finder || !g_finder(type, id, image)) return false;
    const bool sane = image->argb && image->width > 0 && image->height > 0 && image->width <= kMaxSide &&
                      image->height <= kMaxSide && image->hotX >= 0 && image->hotX < image->width &&
                      image->hotY >= 0 && image->hotY < image->height;
    if (!sane) {
        std::fprintf(stderr, "resources: %s %d has an unusable picture (%dx%d, hot spot %d,%d)\n",
                     type == ResourceType::Icon ? "icon" : "cursor", id, image->width, image->height, image->hotX,
                     image->hotY);
        return false;
    }
    return true;
}

std::vector<std::unique_ptr<CursorObj>>::iterator FindCursor(CursorHandle cursor) {
    auto& cursors = Cursors();
    return std::find_if(cursors.begin(), cursors.end(),
                        [cursor](const std::unique_ptr<CursorObj>& c) { return c.get() == cursor; });
}

}  // namespace

ResourceFinder SetResourceFinder(ResourceFinder finder) {
    const ResourceFinder previous = g_finder;
    g_finder = finder;
    return previous;
}

IconHandle LoadIcon(int resourceId) {
    auto& icons = Icons();
    auto it = icons.find(resourceId);
    if (it != icons.end()) return it->second.get();
    ResourceImage image;
    if (!Find(ResourceType::Icon, resourceId, &image)) return nullptr;
    auto icon = std::make_unique<IconObj>();
    icon->id = resourceId;
    icon->shared = true;
    icon->image = image;
    return icons.emplace(resourceId, std::move(icon)).first->second.get();
}

bool DestroyIcon(IconHandle icon) {
    // Every icon is shared: it lives as long as the program (a window may still show it).
    (void)icon;
    return false;
}

CursorHandle LoadCursor(int resourceId) {
    ResourceImage image;
    if (!Find(ResourceType::Cursor, resourceId, &image)) return nullptr;
    auto cursor = std::make_unique<CursorObj>();
    cursor->id = resourceId;
    cursor->image = image;
    Cursors().push_back(std::move(cursor));
    return Cursors().back().get();
}

bool DestroyCursor(CursorHandle cursor) {
    auto it = FindCursor(cursor);
    if (!cursor || it == Cursors().end()) return false;
    IWindowBackend& backend = Backend();
    if (backend.WantsTrace()) backend.Trace("DestroyCursor", "cursor " + std::to_string(cursor->id));
    // The pointer showing it falls back to the arrow rather than to a freed picture.
    Layer& l = L();
    if (l.cursor == cursor) {
        l.cursor = ArrowCursor();
        backend.ApplyCursor(l.cursor);
    }
    backend.ForgetCursor(cursor);
    Cursors().erase(it);
    return true;
}

bool IsLoadedCursor(CursorHandle cursor) { return cursor && FindCursor(cursor) != Cursors().end(); }

bool GetResourceImage(IconHandle icon, int* id, ResourceImage* image) {
    if (!icon) return false;
    for (const auto& entry : Icons()) {
        if (entry.second.get() != icon) continue;
        if (id) *id = icon->id;
        if (image) *image = icon->image;
        return true;
    }
    return false;
}

bool GetResourceImage(CursorHandle cursor, int* id, ResourceImage* image) {
    if (!IsLoadedCursor(cursor)) return false;
    if (id) *id = cursor->id;
    if (image) *image = cursor->image;
    return true;
}

}  // namespace platform::win
