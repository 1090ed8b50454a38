#include "tools/scenekit/ZonesDrawn.h"

#include <map>
#include <string>

#include "tools/scenekit/Pictures.h"

namespace scenekit {

namespace {

bool BeginsWith(const std::string& s, const char* p) { return s.compare(0, std::char_traits<char>::length(p), p) == 0; }
std::string InQuotes(const std::string& name) { return "\"" + name + "\""; }

// A scene's nodes by path, with their places on the panel (a path's parents' places added).
class Panel {
public:
    explicit Panel(const Manifest& m) {
        for (const Node& n : m.nodes)
            if (!n.main) byPath_[n.path] = &n;
    }
    const Node* Find(const std::string& path) const {
        const auto it = byPath_.find(path);
        return it == byPath_.end() ? nullptr : it->second;
    }
    void Place(const Node& n, int* x, int* y) const {
        *x = n.x, *y = n.y;
        for (const Node* p = Find(n.Parent()); p; p = Find(p->Parent())) *x += p->x, *y += p->y;
    }
    // Shown when the panel opens: neither it nor a parent is hidden.
    bool ShownAtStart(const Node& n) const {
        for (const Node* p = &n; p; p = Find(p->Parent()))
            if (p->hidden) return false;
        return true;
    }

private:
    std::map<std::string, const Node*> byPath_;
};

// Why a picture cannot show what a zone is, or "".
std::string PictureFault(const Manifest& m, const Node& p) {
    if (BeginsWith(p.Name(), "zone_") || BeginsWith(p.Name(), "label_") || BeginsWith(p.Name(), "Shape_"))
        return InQuotes(p.path) + " is no picture";
    if (!p.art.empty() || !p.text.empty()) return "";
    // A dial's frames say its digits.
    for (const Frames& f : m.frames)
        if (f.node == p.path && f.digits) return "";
    if (p.label.empty()) return InQuotes(p.path) + " says its node name: give it label=... in the player's words";
    if (LooksLikeId(p.label)) return InQuotes(p.path) + "'s label " + InQuotes(p.label) + " reads as an id, not as a name a player uses";
    return "";
}

// Whether the picture shows whenever the zone does, as far as the panel
// tells: a zone hidden at the start is shown by its scene, which shows what
// draws it then (the walk by sight checks that state as it plays).
bool ShownWith(const Panel& panel, const Node& picture, const Node& zone) {
    return !panel.ShownAtStart(zone) || panel.ShownAtStart(picture);
}

}  // namespace

bool TooLargeToDraw(const Node& picture, const Node& zone) {
    // A thing's picture may be somewhat larger than the part of it that acts
    // (a lock plate round its keyhole); a backdrop or a wall is many times
    // the zone, and a person sees no thing to click in it.
    const long long pictureArea = static_cast<long long>(picture.w) * picture.h;
    const long long zoneArea = static_cast<long long>(zone.w) * zone.h;
    return pictureArea > 8 * zoneArea;
}

bool LooksLikeId(const std::string& label) {
    return label.find('_') != std::string::npos || BeginsWith(label, "ID") || BeginsWith(label, "$ID");
}

void CheckZonesDrawn(const Tree& tree, std::vector<Fault>& faults) {
    for (const Manifest& m : tree.manifests) {
        if (m.kind != ManifestKind::Scene) continue;
        const Panel panel(m);
        for (const Node& z : m.nodes) {
            if (z.main || !BeginsWith(z.Name(), "zone_")) continue;
            bool look = false;
            const std::vector<std::string> pictures = ZonePictures(m, z.path, &look);
            if (look) continue;
            const std::string who = "zone " + InQuotes(z.Name()) + " of " + InQuotes(m.PanelName()) + " is not drawn: ";
            if (pictures.empty()) {
                faults.push_back({m.file, z.line, who + "nothing shows what it is (give it sign=TEXT, a picture of "
                                                        "its own; drawn=PICTURE, one already there; or, when a click "
                                                        "on it only says a line, look)"});
                continue;
            }
            int zx = 0, zy = 0;
            panel.Place(z, &zx, &zy);
            const int cx = zx + z.w / 2, cy = zy + z.h / 2;
            // Where it is first, then whether it shows, then what it says:
            // one picture at the zone's middle that shows whenever the zone
            // does (one picture elsewhere and another hidden there draw
            // nothing a person can aim at), and not a backdrop.
            std::string missing, words, names, backdrop;
            const Node* there = nullptr;  // at the middle; shown with the zone, if one is
            for (const std::string& path : pictures) {
                names += (names.empty() ? "" : ", ") + InQuotes(path);
                const Node* p = panel.Find(path);
                if (!p) {
                    if (missing.empty()) missing = InQuotes(path) + " is no node of the panel";
                    continue;
                }
                if (TooLargeToDraw(*p, z)) {
                    if (backdrop.empty())
                        backdrop = InQuotes(path) + " (" + std::to_string(p->w) + " x " + std::to_string(p->h) +
                                   ") is a backdrop to it, not its picture";
                    continue;
                }
                int px = 0, py = 0;
                panel.Place(*p, &px, &py);
                if (!(px <= cx && cx < px + p->w && py <= cy && cy < py + p->h)) continue;
                if (!there || (!ShownWith(panel, *there, z) && ShownWith(panel, *p, z))) there = p;
            }
            std::string why = missing;
            if (why.empty() && !there)
                why = !backdrop.empty() ? backdrop
                                        : "its middle (" + std::to_string(cx) + ", " + std::to_string(cy) +
                                              ") lies on none of " + names;
            if (why.empty() && !ShownWith(panel, *there, z))
                why = "it shows when the scene opens, while " + InQuotes(there->path) + " at its middle is hidden";
            if (why.empty()) why = PictureFault(m, *there);
            if (!why.empty()) faults.push_back({m.file, z.line, who + why});
            // A way's zone over the thing takes the click a person gives it
            // (with an item too): both shown as the scene opens, the thing's
            // middle lies outside every way. (The walk by sight checks the
            // states the scene shows later.)
            if (IsWayName(z.Name()) || !panel.ShownAtStart(z)) continue;
            for (const Way& w : m.ways)
                if (!w.hidden && w.x <= cx && cx < w.x + w.w && w.y <= cy && cy < w.y + w.h)
                    faults.push_back({m.file, z.line, "zone " + InQuotes(z.Name()) + " of " + InQuotes(m.PanelName()) +
                                                          " lies under the way " + InQuotes(w.NodeName()) +
                                                          ": a click at its middle goes through the way"});
        }
        // A zone over a way's arrow, glass or plate takes the click a person
        // gives the sign (both shown as the scene opens; the walk by sight
        // checks the states the scene shows later).
        for (const Node& z : m.nodes) {
            if (z.main || !BeginsWith(z.Name(), "zone_") || IsWayName(z.Name()) || !panel.ShownAtStart(z)) continue;
            int ax = 0, ay = 0;
            panel.Place(z, &ax, &ay);
            const Rect2 box{ax, ay, z.w, z.h};
            for (const Way& w : m.ways) {
                if (w.hidden) continue;
                Rect2 mark, plate;
                WaySignMarks(w.w, w.h, mark, plate);
                const bool overMark = box.Meets({w.x + mark.x, w.y + mark.y, mark.w, mark.h});
                if (overMark || box.Meets({w.x + plate.x, w.y + plate.y, plate.w, plate.h}))
                    faults.push_back({m.file, z.line, "zone " + InQuotes(z.Name()) + " of " + InQuotes(m.PanelName()) +
                                                          " lies over the " + (overMark ? "arrow" : "plate") +
                                                          " of the way " + InQuotes(w.NodeName()) +
                                                          ": it takes the click a person gives the way's sign"});
            }
        }
    }
}

}  // namespace scenekit
