// The rotating icons' board: the icons "icon0".."icon4" on the panel itself
// (the game takes "icon0", "icon1", ... up to the first missing one and has
// a target for five), each `shape=disc pivot=center` (an icon turns about
// its own position) and clear of the others (the game loads no hit mask:
// an icon is hit by its bounds, so overlapping bounds would take one click
// for two icons); the reward "item", hidden until the cover fades and a
// button of the action "prisonmine"; the "cover" drawn above it.
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kIcons = 5;

std::string Q(const std::string& name) { return "\"" + name + "\""; }

struct Box {
    int left, top, right, bottom;
};

// The icon's bounds on the screen: its picture is centred on its position.
Box Bounds(const Node& n) {
    const int left = n.pivotCenter ? n.x - n.w / 2 : n.x;
    const int top = n.pivotCenter ? n.y - n.h / 2 : n.y;
    return {left, top, left + n.w, top + n.h};
}

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool HasAction(const Node& n, const char* action) {
    for (const Action& a : n.actions)
        if (a.name == action) return true;
    return false;
}

void CheckPrisonMine(const Manifest& m, std::vector<Fault>& faults) {
    std::vector<const Node*> icons(kIcons, nullptr);
    const Node* cover = nullptr;
    const Node* item = nullptr;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::string name = n.Name();
        if (name.compare(0, 4, "icon") == 0) {
            int number = -1;
            for (int i = 0; i < kIcons; ++i)
                if (name == "icon" + std::to_string(i)) number = i;
            if (number < 0 || !n.Parent().empty()) {
                faults.push_back({m.file, n.line, Q(n.path) + " is named \"icon*\" but is none of the panel's icons "
                                                              "\"icon0\"..\"icon4\""});
                continue;
            }
            icons[static_cast<size_t>(number)] = &n;
        } else if (n.path == "cover") {
            cover = &n;
        } else if (n.path == "item") {
            item = &n;
        }
    }
    for (int i = 0; i < kIcons; ++i) {
        const Node* icon = icons[static_cast<size_t>(i)];
        if (!icon) {
            faults.push_back({m.file, m.line, "the icon \"icon" + std::to_string(i) + "\" is missing"});
            continue;
        }
        if (icon->shape != Shape::Disc || !icon->pivotCenter)
            faults.push_back({m.file, icon->line, "the icon " + Q(icon->Name()) + " needs shape=disc pivot=center"});
        for (int j = 0; j < i; ++j) {
            const Node* other = icons[static_cast<size_t>(j)];
            if (other && Overlap(Bounds(*icon), Bounds(*other)))
                faults.push_back({m.file, icon->line, "the icons " + Q(icon->Name()) + " and " + Q(other->Name()) +
                                                          " overlap: a click would take both"});
        }
    }
    if (!item) {
        faults.push_back({m.file, m.line, "the reward \"item\" is missing"});
    } else {
        if (!item->hidden)
            faults.push_back({m.file, item->line, "the reward \"item\" must start hidden (the cover hides it)"});
        if (!HasAction(*item, "prisonmine"))
            faults.push_back({m.file, item->line, "the reward \"item\" needs action=prisonmine"});
    }
    if (!cover) {
        faults.push_back({m.file, m.line, "the cover \"cover\" is missing"});
    } else if (item && (!cover->hasSort || !item->hasSort || cover->sort <= item->sort)) {
        faults.push_back({m.file, cover->line, "the cover \"cover\" needs a sort= above the reward \"item\"'s"});
    }
}

BoardCheckRegistration s_prisonMine("PrisonMine", &CheckPrisonMine);

}  // namespace
}  // namespace scenekit
