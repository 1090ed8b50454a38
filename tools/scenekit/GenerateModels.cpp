// The generator's models: a node's model and picture by its kind (or the
// art it names, a recipe beside the manifests), its hit shapes and mask, and
// a panel's controls from the manifest's nodes.
#include "tools/scenekit/GenerateInternal.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tools/scenekit/Pictures.h"
#include "tools/scenekit/Ways.h"

namespace scenekit::gen {

namespace {
// A button's sprites, in the order of its pictures' looks.
const char* const kButtonLooks[] = {"B_NORMAL", "B_ACTIVE", "B_PRESSED", "B_DISABLED"};

// The nodes of one panel of the manifest (the main one or the scene's) by path.
std::map<std::string, const Node*> PanelNodes(const Manifest& m, bool main) {
    std::map<std::string, const Node*> byPath;
    for (const Node& o : m.nodes)
        if (o.main == main) byPath[o.path] = &o;
    return byPath;
}

// A node's box on its panel: its parents' offsets added, a centred pivot
// taken back.
Rect2 OnPanel(const std::map<std::string, const Node*>& byPath, const Node& o) {
    Rect2 r{o.x, o.y, o.w, o.h};
    for (auto p = byPath.find(o.Parent()); p != byPath.end(); p = byPath.find(p->second->Parent()))
        r.x += p->second->x, r.y += p->second->y;
    if (o.pivotCenter) r.x -= o.w / 2, r.y -= o.h / 2;
    return r;
}
}  // namespace

// Whether node o of a panel draws a picture above the panel's sort `sort`
// (shown or still hidden): no zone, empty label or silhouette.
bool Generator::DrawsAbove(const Node& o, int sort) const {
    if (o.w <= 0 || o.h <= 0) return false;
    const Kind kind = KindOf(o.Name(), !o.actions.empty());
    if (kind == Kind::Zone || (kind == Kind::Label && o.text.empty()) || kind == Kind::Silhouette) return false;
    const auto s = panelSorts_.find(o.path);
    return s != panelSorts_.end() && s->second > sort;
}

// The model of a node's picture by its kind; empty when it has none. A
// label has no picture; one with a caption gets a model of its box
// alone, whose sort puts the caption above what the label lies on (a
// text's sort is two above its model's highest).
std::string Generator::NodeModel(ModelSet& set, const std::string& panel, const Node& n, Kind kind,
                                 int sort, const Manifest& m) {
    if (kind == Kind::Label) {
        if (n.text.empty() || n.w <= 0 || n.h <= 0) return std::string();
        set.Add(panel + "." + n.path, TextArea(0, 0, n.w, n.h, sort, false));
        return panel + "." + n.path;
    }
    const std::string id = panel + "." + n.path;
    std::string inner;
    std::string texture;
    int w = n.w, h = n.h;
    int tx = 0, ty = 0, dx = 0, dy = 0;
    if (!n.art.empty()) {
        texture = n.cut ? CutTexture(set, panel, m, n) : ArtTexture(m, n);
        if (texture.empty()) return std::string();
        if (n.hasArtRect) tx = n.artX, ty = n.artY, w = n.artW, h = n.artH;
        dx = n.pivotCenter ? -w / 2 : 0, dy = n.pivotCenter ? -h / 2 : 0;
        if (n.looks && kind != Kind::Button)
            faults_.push_back({m.file, n.line, "\"" + n.path + "\" is no button: looks are a button's"});
        if (n.looks && kind == Kind::Button) {
            // As a drawn button's: normal, hovered, pressed, disabled, each h + 4 below the last.
            for (int i = 0; i < 4; ++i) inner += set.Sprite(texture, w, h, sort, dx, dy, tx, ty + i * (h + 4), kButtonLooks[i]);
        } else {
            inner = set.Sprite(texture, w, h, sort, dx, dy, tx, ty);
        }
    } else {
        if (w <= 0 || h <= 0) return std::string();
        dx = n.pivotCenter || kind == Kind::Silhouette ? -w / 2 : 0;
        dy = n.pivotCenter || kind == Kind::Silhouette ? -h / 2 : 0;
        const Frames* frames = nullptr;
        for (const Frames& f : m.frames)
            if (f.node == n.path) frames = &f;
        if (frames) {
            texture = set.Picture(PanelFolder(panel), n.path,
                                  FramesPictureRecipe(n.Name(), w, h, frames->count, frames->labels, frames->digits,
                                                      LabelOf(n, m)));
            if (!frames->digits && frames->labels.empty()) MadeCaption(m.file, n.line, panel + "/" + n.path, LabelOf(n, m), n.Name(), w, h);
            inner = "<Animation" + A("fps", frames->fps) + (frames->loop ? std::string() : A("flag", "A_ONCE")) +
                    ">";
            for (int i = 0; i < frames->count; ++i) inner += set.Sprite(texture, w, h, sort, dx, dy, i * w);
            inner += "</Animation>";
        } else {
            switch (kind) {
                case Kind::Zone:
                    texture = set.Picture(PanelFolder(panel), n.path,
                                          ZonePictureRecipe(w, h, n.shape, n.ring, n.poly, false));
                    inner = set.Sprite(texture, w, h, sort, dx, dy);
                    break;
                case Kind::Silhouette:
                    texture = set.Picture(PanelFolder(panel), n.path, SilhouetteRecipe(w, h, n.shape, n.ring, n.poly));
                    inner = set.Sprite(texture, w, h, sort, dx, dy);
                    break;
                case Kind::Button: {
                    const std::string label = LabelOf(n, m);
                    if (n.text.empty()) CheckLabel(m.file, n.line, panel + "/" + n.path, label, w, h);
                    if (n.text.empty() && n.label.empty()) MadeCaption(m.file, n.line, panel + "/" + n.path, label, n.Name(), w, h);
                    texture = set.Picture(PanelFolder(panel), n.path,
                                          ButtonPictureRecipe(n.Name(), w, h, n.text.empty(), label));
                    for (int i = 0; i < 4; ++i)
                        inner += set.Sprite(texture, w, h, sort, dx, dy, 0, i * (h + 4), kButtonLooks[i]);
                    break;
                }
                case Kind::Progress:
                    texture = set.Picture(PanelFolder(panel), n.path, ProgressPictureRecipe(w, h));
                    inner = set.Sprite(texture, w, h, sort, dx, dy, 0, 0, "", "ALPHAREF");
                    break;
                default:
                    if (IsTextBox(n, kind)) {
                        texture = set.Picture(PanelFolder(panel), n.path, TextBoxRecipe(w, h));
                        inner = set.Sprite(texture, w, h, sort, dx, dy) + TextArea(dx, dy, w, h, sort + 1);
                        break;
                    }
                    if (kind == Kind::Decoration && CoversBackdrop(m, n)) {
                        // A picture over the whole backdrop is the scene's
                        // ground, no thing in it: it says the scene's title
                        // at the top, as the backdrop it hides would.
                        // A title that a picture drawn over it would cut
                        // (a board laid near the top) is left out: the
                        // ground then says nothing.
                        const std::string place = PlaceOf(m);
                        const bool titled = TitleClear(m, n, sort);
                        if (titled && m.place.empty() && HoldsCaption(w, h))
                            MadeCaption(m.file, n.line, panel + "/" + n.path, place, m.name);
                        texture = set.Picture(PanelFolder(panel), n.path,
                                              ShapePictureRecipe(n.Name(), w, h, n.shape, n.ring, n.poly, false, "") +
                                                  (titled ? TitleLine(place, w, h) : std::string()));
                        inner = set.Sprite(texture, w, h, sort, dx, dy);
                        break;
                    }
                    const std::string label = LabelOf(n, m);
                    // A decoration too small for its name shows none (the name
                    // says nothing to a player); anything else must hold its label.
                    const bool labelled =
                        Labelled(n, m) && !(kind == Kind::Decoration && n.label.empty() && !LabelFits(label, w, h));
                    // Clear of the ways' signs over it: else a sign would hide it.
                    Rect2 at;
                    const int place = labelled && !n.main ? CaptionPlace(m, n, label, w, h, sort, at) : 0;
                    if (labelled && place < 2) CheckLabel(m.file, n.line, panel + "/" + n.path, label, w, h);
                    if (labelled && place < 2 && n.label.empty())
                        MadeCaption(m.file, n.line, panel + "/" + n.path, label, n.Name(), w, h);
                    texture = set.Picture(PanelFolder(panel), n.path,
                                          ShapePictureRecipe(n.Name(), w, h, n.shape, n.ring, n.poly,
                                                             labelled && place < 2, label, place == 1 ? &at : nullptr));
                    inner = set.Sprite(texture, w, h, sort, dx, dy);
                    break;
            }
        }
    }
    if (n.hit == Hit::Poly) inner += HitZones(n, w, h, dx, dy);
    if (n.hit == Hit::Alpha) out_.masks.push_back({"mask/" + id + ".msk", texture, tx, ty, w, h, Where(m.file, n.line)});
    std::string positions;
    for (const NamedPoint& p : m.points)
        if (p.node == n.path) positions += "<Vector" + A("id", p.name) + A("x", p.x) + A("y", p.y) + "/>";
    if (!positions.empty()) inner += "<Positions>" + positions + "</Positions>";
    set.Add(id, inner);
    return id;
}

// A model's text area: the box less its padding. Its sort is the text
// sprite's when that is made before the model's pictures (else their
// highest + 2): above every picture of the model, so the text shows.
std::string Generator::TextArea(int x, int y, int w, int h, int sort, bool padded) {
    const int padX = padded ? PadX(w) : 0, padY = padded ? PadY(h) : 0;
    return "<Rect" + A("xmin", x + padX) + A("ymin", y + padY) + A("xmax", x + w - padX) +
           A("ymax", y + h - padY) + A("sort", sort) + "/>";
}

// Whether a scene's or minigame's node (not a child of another) covers the
// whole of its panel's backdrop: 800 x 520, a close-up's 532 x 398.
bool Generator::CoversBackdrop(const Manifest& m, const Node& n) {
    if (m.kind != ManifestKind::Scene && m.kind != ManifestKind::Minigame) return false;
    if (!n.Parent().empty() || n.pivotCenter || n.shape != Shape::Rect) return false;
    const int w = m.closeup ? kCloseupW : kScreenW, h = m.closeup ? kCloseupH : kSceneH;
    return n.x <= 0 && n.y <= 0 && n.x + n.w >= w && n.y + n.h >= h;
}

// Whether the title line across the top of a picture over the whole
// backdrop (TitleLine) lies clear of every picture of its panel drawn above
// it, shown or still hidden.
bool Generator::TitleClear(const Manifest& m, const Node& n, int sort) const {
    const Rect2 title{n.x, n.y + kTitleTop, n.w, kTitleHeight};
    const std::map<std::string, const Node*> byPath = PanelNodes(m, n.main);
    for (const Node& o : m.nodes)
        if (o.main == n.main && &o != &n && DrawsAbove(o, sort) && OnPanel(byPath, o).Meets(title)) return false;
    return true;
}

// A node's picture carries its name unless the node shows a caption, or
// it is the backdrop of a panel whose title says what it is.
bool Generator::Labelled(const Node& n, const Manifest& m) {
    return n.text.empty() && !(m.kind == ManifestKind::Panel && !m.title.empty() && n.path == "bg_back");
}

// What a node's drawn picture says: its `label=`; else the name a player
// reads for it (a thing to find: its list caption; an item: its text);
// else the words of its name (WordsOf), which the lint holds to the
// texts' English.
std::string Generator::LabelOf(const Node& n, const Manifest& m) const {
    if (!n.label.empty()) return n.label;
    if (IsSearchObject(m, n)) return SearchCaption(m, n.Name());
    if (KindOf(n.Name(), !n.actions.empty()) == Kind::Item) {
        const size_t at = n.Name().find("item_");
        const std::string item = n.Name().substr(at + 5);
        return TextValue("ID_" + item, WordsOf(item));
    }
    return WordsOf(n.Name());
}

// Where a node's caption goes on its picture: 0 its middle (nothing drawn
// over it hides it there), 1 the part of the picture `at` beside what is
// drawn over it that holds it clear of all of that (the largest), 2 nowhere
// (a way's sign over it, which names the place, says it). Drawn over it:
// a scene's ways' arrows, glasses and plates, and the pictures of its panel
// that draw above it, shown or still hidden (a picture laid over the whole
// of it stands in its place, and hides no part of it alone). Each caption
// drawn is handed to the lint.
int Generator::CaptionPlace(const Manifest& m, const Node& n, const std::string& label, int w, int h, int sort,
                            Rect2& at) {
    if (m.kind != ManifestKind::Scene && m.kind != ManifestKind::Minigame) return 0;
    const std::map<std::string, const Node*> byPath = PanelNodes(m, false);
    const Rect2 self = OnPanel(byPath, n);
    const int nx = self.x, ny = self.y;
    // What is drawn over it, relative to the picture; the ways' marks first.
    std::vector<Rect2> marks, covers;
    if (m.kind == ManifestKind::Scene)
        for (const Way& way : m.ways) {
            Rect2 mark, plate;
            WaySignMarks(way.w, way.h, mark, plate);
            // Its frame's edges too: a caption lies within the sign's
            // frame or clear of it, never across it.
            const int edge = std::min({3, way.w, way.h});
            const Rect2 frame[] = {{0, 0, way.w, edge}, {0, way.h - edge, way.w, edge}, {0, 0, edge, way.h},
                                   {way.w - edge, 0, edge, way.h}};
            for (Rect2 r : {mark, plate, frame[0], frame[1], frame[2], frame[3]})
                if (r.w > 0) marks.push_back({r.x + way.x - nx, r.y + way.y - ny, r.w, r.h});
        }
    const size_t wayMarks = marks.size();
    for (const Node& o : m.nodes) {
        if (o.main || &o == &n || !DrawsAbove(o, sort)) continue;
        const Rect2 r = OnPanel(byPath, o);
        if (!r.Meets(self)) continue;
        if (r.x <= self.x && r.y <= self.y && r.x + r.w >= self.x + self.w && r.y + r.h >= self.y + self.h) continue;
        marks.push_back({r.x - nx, r.y - ny, r.w, r.h});
        covers.push_back(marks.back());
    }
    for (const Item& item : m.items) {
        const Rect2 r{item.x, item.y, kItemIconSize, kItemIconSize};
        if (DefaultSort(Kind::Item) <= sort || !r.Meets(self)) continue;
        marks.push_back({r.x - nx, r.y - ny, r.w, r.h});
        covers.push_back(marks.back());
    }
    auto clear = [&](const Rect2& area) {
        for (const Rect2& r : marks)
            if (area.Meets(r)) return false;
        return true;
    };
    auto report = [&](const Rect2& area) {
        out_.captionBoxes.push_back({m.file, n.line, m.PanelName(), n.path, label, nx + area.x, ny + area.y, area.w, area.h});
    };
    Rect2 area;
    if (!LabelArea(label, w, h, area) || clear(area)) {
        if (LabelArea(label, w, h, area)) report(area);
        return 0;
    }
    // The bands of the picture beside each way's box and each picture over
    // it, the largest first.
    std::vector<Rect2> boxes;
    if (m.kind == ManifestKind::Scene)
        for (const Way& way : m.ways) boxes.push_back({way.x - nx, way.y - ny, way.w, way.h});
    boxes.insert(boxes.end(), covers.begin(), covers.end());
    std::vector<Rect2> bands;
    for (const Rect2& box : boxes) {
        const int l = box.x, t = box.y, r = l + box.w, b = t + box.h;
        if (!Rect2{0, 0, w, h}.Meets(box)) continue;
        bands.push_back({0, 0, w, std::max(0, std::min(h, t))});
        bands.push_back({0, std::max(0, b), w, h - std::max(0, b)});
        bands.push_back({0, 0, std::max(0, std::min(w, l)), h});
        bands.push_back({std::max(0, r), 0, w - std::max(0, r), h});
    }
    std::stable_sort(bands.begin(), bands.end(), [](const Rect2& a, const Rect2& b) { return a.w * a.h > b.w * b.h; });
    for (const Rect2& band : bands) {
        if (band.w <= 0 || band.h <= 0 || !LabelArea(label, band.w, band.h, area)) continue;
        area.x += band.x, area.y += band.y;
        if (!clear(area)) continue;
        at = band;
        report(area);
        return 1;
    }
    // Under a way's sign only, the sign says it; else its middle, as before.
    bool underWay = false;
    LabelArea(label, w, h, area);
    for (size_t i = 0; i < wayMarks; ++i) underWay = underWay || area.Meets(marks[i]);
    if (underWay) return 2;
    report(area);
    return 0;
}

// A caption made from a name, for the lint to hold to the texts' words.
void Generator::MadeCaption(const std::string& file, int line, const std::string& picture, const std::string& caption,
                            const std::string& name) {
    if (caption == WordsOf(name)) out_.madeCaptions.push_back({file, line, picture, caption});
}
void Generator::MadeCaption(const std::string& file, int line, const std::string& picture, const std::string& caption,
                            const std::string& name, int w, int h) {
    if (HoldsCaption(w, h)) MadeCaption(file, line, picture, caption, name);
}

// A text a manifest's `text` line writes; the fallback when none does.
std::string Generator::TextValue(const std::string& id, const std::string& fallback) const {
    for (const Manifest& m : tree_.manifests)
        for (const Text& t : m.texts)
            if (t.id == id && !t.value.empty()) return t.value;
    return fallback;
}

// The list's caption of a thing to find: its key's text (the key, a name
// up to its first '_', as the search reads it).
std::string Generator::SearchCaption(const Manifest& m, const std::string& object) const {
    const size_t cut = object.find('_');
    const std::string key = cut == std::string::npos || cut == 0 ? object : object.substr(0, cut);
    return TextValue("ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_" + key, KeyWords(m, key));
}

// What the list calls a key when no text line says: a decoy's thing of
// `names=`, else the words of the key.
std::string Generator::KeyWords(const Manifest& m, const std::string& key) {
    for (const Pool& p : m.pools)
        if (p.kind == PoolKind::Decoys)
            for (size_t i = 0; i < p.things.size(); ++i)
                if (p.NodeName(static_cast<int>(i)) == key) return p.things[i];
    return WordsOf(key);
}

// A label that would be drawn cut short, for the lint's text-fit check.
void Generator::CheckLabel(const std::string& file, int line, const std::string& picture, const std::string& label,
                           int w, int h) {
    if (!LabelFits(label, w, h)) out_.cutLabels.push_back({file, line, picture, label, w, h});
}

// A text the data lays out in a box, for the lint to measure.
void Generator::TextInBox(const Manifest& m, int line, const std::string& panel, const std::string& control,
                          const std::string& key, int w, int h, bool wrap, const std::string& font) {
    out_.textBoxes.push_back({m.file, line, panel, control, key, font, w, h, wrap});
}

// Each node's sort in one panel (main or not): `sort=`, else its kind's, a
// child one above its parent; pictures and decorations laid before: a later
// one without a sort of its own draws above those it overlaps, as the
// manifest lists them.
std::map<std::string, int> Generator::PanelSorts(const Manifest& m, bool main) {
    std::map<std::string, int> sorts;
    struct Laid {
        int x, y, w, h, sort;
    };
    std::vector<Laid> laid;
    for (const Node& n : m.nodes) {
        if (n.main != main) continue;
        const std::string parent = n.Parent();
        const bool underControl = !parent.empty();
        const Kind kind = KindOf(n.Name(), !n.actions.empty());
        int base = underControl ? sorts[parent] + 1 : DefaultSort(kind);
        const bool painted = !underControl && (kind == Kind::Object || kind == Kind::Decoration);
        if (painted && !n.hasSort)
            for (const Laid& l : laid)
                if (Overlap(n.x, n.y, n.w, n.h, l.x, l.y, l.w, l.h)) base = std::max(base, l.sort + 1);
        const int sort = n.hasSort ? n.sort : base;
        if (painted) laid.push_back({n.x, n.y, n.w, n.h, sort});
        sorts[n.path] = sort;
    }
    return sorts;
}

// The controls of one panel from the manifest's nodes (main or not).
std::vector<Control> Generator::Controls(ModelSet& set, const Manifest& m, const std::string& panel, bool main) {
    std::vector<Control> top;
    std::map<std::string, std::pair<int, int>> origin;  // absolute position per path
    std::map<std::string, int> sorts;
    // The controls in file order with their parents' paths; the tree is
    // built from this list once every control is made.
    struct Flat {
        Control c;
        std::string parent;
        std::string path;
    };
    std::vector<Flat> flat;
    painted_.clear();
    panelSorts_ = PanelSorts(m, main);
    for (const Node& n : m.nodes) {
        if (n.main != main) continue;
        const std::string parent = n.Parent();
        const bool underControl = !parent.empty();
        const Kind kind = KindOf(n.Name(), !n.actions.empty());
        const bool painted = !underControl && (kind == Kind::Object || kind == Kind::Decoration);
        const int sort = panelSorts_[n.path];
        if (painted) painted_.push_back({n.x, n.y, n.w, n.h, sort});
        sorts[n.path] = sort;
        const std::pair<int, int> at = underControl ? origin[parent] : std::make_pair(0, 0);
        Control c;
        c.name = n.Name();
        c.x = at.first + n.x;
        c.y = at.second + n.y;
        origin[n.path] = {c.x, c.y};
        c.hide = n.hidden;
        c.hasData = n.hasValue;
        c.data = n.value;
        c.actions = n.actions;
        c.shortcut = n.key;
        if (!n.text.empty()) {
            c.text = "$" + n.text;
            texts_.Default(n.text, n.text, Where(m.file, n.line));
        }
        c.textBox = n.w > 0 && n.h > 0 && IsTextBox(n, kind);
        if (!n.text.empty() && n.art.empty() && n.w > 0 && n.h > 0 && kind != Kind::Label)
            TextInBox(m, n.line, panel, n.path, n.text, n.w - (c.textBox ? 2 * PadX(n.w) : 0),
                      n.h - (c.textBox ? 2 * PadY(n.h) : 0), true);
        if (kind == Kind::Button) c.type = "Button";
        if (kind == Kind::Progress) c.type = "Progress";
        c.label = kind == Kind::Label && n.text.empty();
        c.model = NodeModel(set, panel, n, kind, sort, m);
        if (!n.play.empty()) c.extra += A("animation", n.play);
        flat.push_back({c, parent, n.path});
    }
    // Build the tree from the flat list, children after their parents.
    std::function<void(std::vector<Control>&, const std::string&)> build = [&](std::vector<Control>& into,
                                                                                const std::string& parent) {
        for (const Flat& f : flat)
            if (f.parent == parent) {
                into.push_back(f.c);
                build(into.back().children, f.path);
            }
    };
    build(top, std::string());
    return top;
}

void Generator::AddBackdrop(ModelSet& set, const std::string& panel, const Manifest& m,
                            std::vector<Control>& controls, int w, int h) {
    for (const Node& n : m.nodes)
        if (!n.main && n.path == "bg_back") return;
    const std::string id = panel + ".bg_back";
    // It says the place: what a player calls the scene or board.
    const std::string place = m.kind == ManifestKind::Panel ? WordsOf(m.name) : PlaceOf(m);
    if (m.place.empty() && w >= 160 && h >= 60) MadeCaption(m.file, m.line, panel + "/bg_back", place, m.name);
    const std::string texture = set.Picture(PanelFolder(panel), "bg_back", BackdropRecipe(panel, place, w, h));
    set.Add(id, set.Sprite(texture, w, h, 1));
    Control c;
    c.name = "bg_back";
    c.model = id;
    controls.insert(controls.begin(), c);
}

void Generator::AddZoneControl(ModelSet& set, const std::string& panel, const Manifest& m, const Way& way,
                               std::vector<Control>& controls) {
    const std::string name = way.NodeName();
    const int x = way.x, y = way.y, w = way.w, h = way.h;
    const bool hidden = way.hidden, arrow = true;
    const std::string id = panel + "." + name;
    // A way back (to where the player came from) points down, as the
    // navigation pointer does; any other up, and its value makes the
    // pointer the up arrow over it (cursor kind 13). A search shows a
    // magnifying glass. The sign says the place it leads to.
    const bool down = WayLeadsBack(tree_, m, way);
    const bool search = WayOpensSearch(tree_, m, way);
    const Manifest* target = way.verb == "gomg" ? tree_.Find(ManifestKind::Minigame, way.target)
                                                : tree_.FindScene(way.target, m.chapter);
    const std::string place = target ? PlaceOf(*target) : WordsOf(way.target);
    if (WaySignHasPlate(w, h)) {
        // The plate as WaySignRecipe draws it.
        if (!target || target->place.empty()) MadeCaption(m.file, way.line, panel + "/" + WaySignName(name), place, way.target);
        CheckLabel(m.file, way.line, panel + "/" + WaySignName(name), place, w - 6, std::min(20, h / 3));
    }
    out_.waySigns.push_back({m.file, way.line, panel, name, way.target, place, down, search, x, y, w, h});
    // Its outline only: the sign beside it draws the arrow or glass and the place.
    const std::string texture = set.Picture(PanelFolder(panel), name, ZonePictureRecipe(w, h, Shape::Rect, 0, {}, false));
    set.Add(id, set.Sprite(texture, w, h, DefaultSort(Kind::Zone)));
    Control c;
    c.name = name;
    c.model = id;
    c.x = x;
    c.y = y;
    c.hide = hidden;
    if (arrow && !down) {
        c.hasData = true;
        c.data = 13;
    }
    if (arrow) {
        // The way's sign: a decoration of its own beside the zone, drawn
        // below it at all times (a zone's children take its see-through
        // colour, and a zone draws its children even while it is hidden);
        // the scene shows and hides it with its zone (qhAdventure).
        const std::string signName = WaySignName(name);
        const std::string signId = panel + "." + signName;
        const std::string signTexture = set.Picture(PanelFolder(panel), signName, WaySignRecipe(w, h, down, search, place));
        set.Add(signId, set.Sprite(signTexture, w, h, DefaultSort(Kind::Zone) - 1));
        Control sign;
        sign.name = signName;
        sign.model = signId;
        sign.x = x;
        sign.y = y;
        sign.hide = hidden;
        controls.push_back(sign);
    }
    controls.push_back(c);
}

void Generator::ItemModel(const std::string& name, const std::string& where) {
    texts_.Default("ID_" + name, WordsOf(name), where);
    if (known_.models.count(name) || items_.ids.count(name)) return;
    // The icon says what the item's text says.
    const std::string label = TextValue("ID_" + name, WordsOf(name));
    const size_t colon = where.rfind(':');
    CheckLabel(where.substr(0, colon), std::atoi(where.substr(colon + 1).c_str()), "items/" + name, label,
               kItemIconSize, kItemIconSize);
    const std::string texture = items_.Picture("items", name, ItemPictureRecipe(name, label));
    items_.Add(name, items_.Sprite(texture, 64, 64, 5) + "<Positions><Vector id=\"Cursor\" x=\"32\" y=\"32\"/></Positions>");
}

// A path relative to the manifest's folder, "." and ".." resolved, below
// the manifest tree ("ch1/lamp.png"); empty when it leaves the tree.
std::string Generator::BesidePath(const Manifest& m, const std::string& art) {
    if (m.rel.empty()) return std::string();
    const std::string joined = m.rel.substr(0, m.rel.rfind('/') + 1) + art;
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = joined.find('/', start);
        const std::string part = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (parts.empty()) return std::string();
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// The texture of a node's `art=`: the picture of a recipe beside its
// manifest, else a picture of the data.
std::string Generator::ArtTexture(const Manifest& m, const Node& n) {
    const std::string beside = BesidePath(m, n.art);
    if (!beside.empty() && tree_.recipes.count(beside + ".img")) return std::string(kOutDir) + "/" + beside;
    if (known_.files.count(n.art)) return n.art;
    faults_.push_back({m.file, n.line, "art \"" + n.art + "\" is no picture of the data nor a recipe beside the manifest"});
    return std::string();
}

// `cut`: the node's own picture, its art's recipe drawn whole and then
// cleared but for the node's polygon laid on its part, so fragments cut
// from one picture show their own pieces of it and nothing of their
// neighbours'. The sprite takes the same part of it as of the art. One
// polygon (even-odd) clears the rest: the whole picture, then the node's
// polygon; the two joins between them run on one line and cancel.
std::string Generator::CutTexture(ModelSet& set, const std::string& panel, const Manifest& m, const Node& n) {
    const std::string beside = BesidePath(m, n.art);
    const auto recipe = beside.empty() ? tree_.recipes.end() : tree_.recipes.find(beside + ".img");
    if (recipe == tree_.recipes.end()) {
        faults_.push_back({m.file, n.line, "cut art \"" + n.art + "\" is no recipe beside the manifest"});
        return std::string();
    }
    constexpr int kWhole = 4096;  // past any picture's edge: drawing is clipped to the picture
    std::string clear = "poly 00000000 0,0 " + std::to_string(kWhole) + ",0 " + std::to_string(kWhole) + "," +
                        std::to_string(kWhole) + " 0," + std::to_string(kWhole) + " 0,0";
    for (const Point2& p : n.poly) clear += " " + std::to_string(n.artX + p.x) + "," + std::to_string(n.artY + p.y);
    clear += " " + std::to_string(n.artX + n.poly[0].x) + "," + std::to_string(n.artY + n.poly[0].y);
    return set.Picture(PanelFolder(panel), n.path, recipe->second + "\nblend copy\n" + clear + "\n");
}

// Each recipe beside the manifests makes its picture below data/scenes/
// (whether an `art=` shows it or not), where the same recipe under the
// data's data/scenes/ would put it.
void Generator::BesideRecipes() {
    for (const auto& [rel, recipe] : tree_.recipes)
        out_.pictures.push_back({std::string(kOutDir) + "/" + rel.substr(0, rel.size() - 4), recipe,
                                 tree_.display + "/" + rel});
}

// `hit=poly`: the polygon of `shape=poly`, or a `shape=ring:R` as 16
// convex quads around its hole, so that a click in the hole misses. The
// ring is the picture's: centred in the w x h sprite, its outer radius
// half the smaller side. Corners go round as the engine's polygons take
// them (clockwise on the screen); the angles' cosines are written out, so
// every machine writes the same numbers.
std::string Generator::HitZones(const Node& n, int w, int h, int dx, int dy) {
    std::string x;
    if (n.shape == Shape::Poly) {
        x += "<Senszone>";
        for (const Point2& p : n.poly) x += "<Vector" + A("x", p.x + dx) + A("y", p.y + dy) + "/>";
        return x + "</Senszone>";
    }
    static const double kCos[16] = {1.0,
                                    0.92387953251128674,
                                    0.70710678118654752,
                                    0.38268343236508977,
                                    0.0,
                                    -0.38268343236508977,
                                    -0.70710678118654752,
                                    -0.92387953251128674,
                                    -1.0,
                                    -0.92387953251128674,
                                    -0.70710678118654752,
                                    -0.38268343236508977,
                                    0.0,
                                    0.38268343236508977,
                                    0.70710678118654752,
                                    0.92387953251128674};
    const int cx = w / 2 + dx, cy = h / 2 + dy;
    const int outer = std::max(1, std::min(w, h) / 2), inner = std::max(0, outer - n.ring);
    // Corner k of a circle of this radius: the angle k x 22.5 degrees, sin = cos(angle - 90).
    auto corner = [&](int radius, int k) {
        return "<Vector" + A("x", Num(cx + radius * kCos[k % 16])) + A("y", Num(cy + radius * kCos[(k + 12) % 16])) +
               "/>";
    };
    for (int k = 0; k < 16; ++k) {
        x += "<Senszone>" + corner(outer, k) + corner(outer, k + 1);
        x += inner > 0 ? corner(inner, k + 1) + corner(inner, k) : corner(0, 0);
        x += "</Senszone>";
    }
    return x;
}

}  // namespace scenekit::gen
