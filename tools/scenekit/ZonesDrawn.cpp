#include "tools/scenekit/ZonesDrawn.h"

#include <map>
#include <string>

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

}  // namespace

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
            // Where it is first, then whether it shows, then what it says.
            std::string missing, words, names;
            bool atMiddle = false, shown = false;
            for (const std::string& path : pictures) {
                names += (names.empty() ? "" : ", ") + InQuotes(path);
                const Node* p = panel.Find(path);
                if (!p) {
                    if (missing.empty()) missing = InQuotes(path) + " is no node of the panel";
                    continue;
                }
                if (words.empty()) words = PictureFault(m, *p);
                int px = 0, py = 0;
                panel.Place(*p, &px, &py);
                atMiddle = atMiddle || (px <= cx && cx < px + p->w && py <= cy && cy < py + p->h);
                shown = shown || panel.ShownAtStart(*p);
            }
            std::string why = missing;
            if (why.empty() && !atMiddle)
                why = "its middle (" + std::to_string(cx) + ", " + std::to_string(cy) + ") lies on none of " + names;
            if (why.empty() && panel.ShownAtStart(z) && !shown)
                why = "it shows when the scene opens, while " + names + " is hidden";
            if (why.empty()) why = words;
            if (!why.empty()) faults.push_back({m.file, z.line, who + why});
        }
    }
}

}  // namespace scenekit
