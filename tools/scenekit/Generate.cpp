#include "tools/scenekit/Generate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "game/DiaryBookTables.h"
#include "tools/scenekit/Pictures.h"

namespace scenekit {

const char kOutDir[] = "data/scenes";
const char kDiaryFile[] = "data/panels/diary.xml";
const int kScreenWidth = 800, kScreenHeight = 600;

namespace {

using diarybook::BookChapterOf;
using diarybook::BookLastSlide;
using diarybook::CluePageOf;
using diarybook::DiaryChapterOf;
using diarybook::StoryChapterOf;
constexpr int kDiaryClues = diarybook::kClueCount;

// Game coordinates of the screen and of a scene's picture above the HUD.
const int kScreenW = kScreenWidth, kScreenH = kScreenHeight, kSceneH = 520;
const unsigned kSharedBlock = 0x200;
// A close-up's pane: the game puts it at (-266, -199) from the centre of the
// close-ups' frame "Minigame" (qhGameManager::StartMiniAdventure), so it
// shows the 532 x 398 inside the frame's border. The game's code fixes it,
// not the frame's data.
const int kCloseupW = 532, kCloseupH = 398;
const char kCloseupFrame[] = "Minigame";
// Panel layers (a sprite draws at layer x 2000 + its sort): the scenes at 0
// (their highlights and found objects' flights up to 12010), the minigames
// above all of that, the text popup and the tutorials at 8, modal panels at
// 10 and the movies at 31.
const int kMinigameLayer = 7, kTutorialLayer = 8, kModalLayer = 10;
// The search HUD's list of captions: the strip between "Menu" and the
// counters (data/panels/game.xml, "Gameplay").
const int kListLeft = 116, kListWidth = 460;
// A text box's text keeps this far from its edges.
const int kTextPadX = 8, kTextPadY = 4;
// Scene nodes the generator places go below the backdrop's title line.
const int kBelowTitle = 40;
// The diary's pages (data/models/diary.xml's "DiaryLine" is 260 wide): six
// clues to a page (four on the left, two on the right below the photo),
// eight story entries (four on each side).
const int kDiaryLineW = 260, kCluesPerPage = 7, kStoryPerPage = 8;
// The book's slides: the steps' plate "BookStep" (320 x 64), as many steps
// as the column holds above the page's buttons, the ring "WSpot" (96 x 96).
const int kStepW = 320, kStepH = 64, kSlideSteps = 8, kMarkSize = 96;
const char kToComeKey[] = "ID_BOOK_TO_COME";

std::string Esc(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string A(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + Esc(value) + "\""; }
std::string A(const char* name, long long value) { return A(name, std::to_string(value)); }

// Seconds and other decimals: at most three places, no trailing zeros.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

std::string Q(const std::string& name) { return "\"" + name + "\""; }

// A manifest as generated files' comments name it: the same on every machine.
std::string Source(const Manifest& m) { return m.rel.empty() ? m.file : "data/scenes/" + m.rel; }

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

std::string LowerText(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

enum class Kind { Zone, Label, Item, Silhouette, Decoration, Part, Object, Button, Progress };

Kind KindOf(const std::string& name, bool hasActions) {
    if (Contains(name, "label_")) return Kind::Label;
    if (Contains(name, "zone_")) return Kind::Zone;
    if (hasActions || Contains(LowerText(name), "button")) return Kind::Button;
    if (name == "Progress") return Kind::Progress;
    if (Contains(name, "item_")) return Kind::Item;
    if (Contains(name, "Shape_")) return Kind::Silhouette;
    if (Contains(name, "bg_") || Contains(name, "shadow_")) return Kind::Decoration;
    if (Contains(name, "_Parts")) return Kind::Part;
    return Kind::Object;
}

// A box for text: a plain node (no button, zone, label, item, silhouette,
// part or bar) drawn by the generator that shows a caption (`text=`) or
// whose name ends in "text" (its code writes into it). It is drawn opaque
// and without its name, its text wrapped inside it.
bool IsTextBox(const Node& n, Kind kind) {
    if ((kind != Kind::Object && kind != Kind::Decoration) || !n.art.empty()) return false;
    const std::string lower = LowerText(n.Name());
    return !n.text.empty() || (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "text") == 0);
}

// Whether two boxes share some area (touching edges do not count).
bool Overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    return x1 < x2 + w2 && x2 < x1 + w1 && y1 < y2 + h2 && y2 < y1 + h1;
}

int DefaultSort(Kind kind) {
    switch (kind) {
        case Kind::Decoration: return 2;
        case Kind::Item: return 5;
        case Kind::Zone: return 6;
        case Kind::Button: return 20;
        case Kind::Progress: return 23;
        default: return 3;
    }
}

// One control of a panel, as written.
struct Control {
    std::string name;
    std::string type;   // "", "Button", "Progress"
    std::string model;  // mdl_idx
    int x = 0, y = 0;   // absolute
    bool hide = false;
    bool hasData = false;
    long long data = 0;
    std::string extra;  // further attributes, written as they are
    std::string text;  // "$ID" shown on it
    bool label = false;  // a text control of its own (no model)
    bool textBox = false;  // a box the code writes its texts into (a Text element without a text)
    std::string font;    // the Text's font: default "small"
    std::string align;   // the Text's alignment: default centred, wrapped in the box ("Expand")
    std::string color;   // the Text's colour: default the light "FFF5F0E0"
    std::vector<Action> actions;
    std::vector<Control> children;
};

void WriteControl(std::ostringstream& x, const Control& c, int depth) {
    const std::string pad(static_cast<size_t>(2 + depth * 2), ' ');
    x << pad << "<PanelControl" << A("name", c.name);
    if (!c.type.empty()) x << A("type", c.type);
    if (!c.model.empty()) x << A("mdl_idx", c.model);
    x << A("x", c.x) << A("y", c.y);
    if (c.hide) x << A("hide", "true");
    if (c.hasData) x << A("data", std::to_string(static_cast<int32_t>(static_cast<uint32_t>(c.data))));
    x << c.extra;
    const bool inner = !c.text.empty() || c.label || c.textBox || !c.actions.empty() || !c.children.empty();
    if (!inner) {
        x << "/>\n";
        return;
    }
    x << ">\n";
    const std::string color = c.color.empty() ? "FFF5F0E0" : c.color;
    if (c.label && c.align.empty())
        x << pad << "  <Text" << A("font", "small") << A("color", color) << "/>\n";
    else if (!c.text.empty() || c.textBox || c.label)
        x << pad << "  <Text" << (c.text.empty() ? std::string() : A("text", c.text))
          << A("font", c.font.empty() ? "small" : c.font) << A("align", c.align.empty() ? "Expand" : c.align)
          << A("color", color) << "/>\n";
    for (const Action& a : c.actions) {
        x << pad << "  <Action" << A("name", a.name);
        if (!a.param.empty()) x << A("param", a.param);
        x << "/>\n";
    }
    for (const Control& child : c.children) WriteControl(x, child, depth + 1);
    x << pad << "</PanelControl>\n";
}

struct PanelOut {
    std::string name;
    std::string attrs;  // modal, layer, functions
    std::string transitions;
    std::vector<Control> controls;
    std::string comment;
};

std::string WritePanels(const std::vector<PanelOut>& panels, const std::string& comment) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " << comment << " -->\n<Panels>\n";
    for (const PanelOut& p : panels) {
        if (!p.comment.empty()) x << "  <!-- " << p.comment << " -->\n";
        x << "  <Panel" << A("name", p.name) << p.attrs << ">\n";
        if (!p.transitions.empty()) x << "    " << p.transitions << "\n";
        for (const Control& c : p.controls) WriteControl(x, c, 1);
        x << "  </Panel>\n";
    }
    x << "</Panels>\n";
    return x.str();
}

std::string WriteModels(const std::vector<std::string>& models, const std::string& comment) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " << comment << " -->\n<Models>\n";
    for (const std::string& m : models) x << m;
    x << "</Models>\n";
    return x.str();
}

// A file-safe, lower-case name (the pack stores names lower-cased).
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += c;
        else if (c == '/')
            out += '.';
        else
            out += '_';
    }
    return out.empty() ? std::string("_") : out;
}

// The pictures and models of one texture block's output file.
struct ModelSet {
    unsigned block = 0;
    std::string folder;  // "data/scenes/ch1/gfx", "data/scenes/gfx"
    std::vector<std::string> models;
    std::set<std::string> ids;
    std::set<std::string> files;  // lower-cased picture paths in use
    Output* out = nullptr;

    std::string Picture(const std::string& sub, const std::string& name, const std::string& recipe) {
        std::string base = folder + "/" + sub + "/" + SafeName(name);
        std::string path = base + ".png";
        for (int n = 2; files.count(path); ++n) path = base + "~" + std::to_string(n) + ".png";
        files.insert(path);
        out->pictures.push_back({path, recipe});
        return path;
    }

    std::string Sprite(const std::string& texture, int w, int h, int sort, int dx = 0, int dy = 0, int tx = 0,
                       int ty = 0, const std::string& flag = "", const std::string& blend = "") const {
        std::ostringstream x;
        x << "<Sprite" << A("texture", texture);
        if (tx) x << A("tx", tx);
        if (ty) x << A("ty", ty);
        if (dx) x << A("dx", dx);
        if (dy) x << A("dy", dy);
        x << A("w", w) << A("h", h) << A("sort", sort);
        if (!flag.empty()) x << A("flag", flag);
        if (!blend.empty()) x << A("blend", blend);
        if (block) x << A("txt_block", block);
        x << "/>";
        return x.str();
    }

    void Add(const std::string& id, const std::string& inner) {
        ids.insert(id);
        models.push_back("  <Model" + A("id", id) + ">" + inner + "</Model>\n");
    }
};

struct TextTable {
    std::map<std::string, TextEntry> entries;  // by key
    std::vector<std::string> order;
    const Known* known = nullptr;

    // A text written by a `text` line: a fault when made twice or written by hand.
    void Declared(const std::string& key, const std::string& value, const std::string& where,
                  std::vector<Fault>& faults, const std::string& file, int line) {
        if (known->texts.count(key)) {
            faults.push_back({file, line, "text \"" + key + "\" is also in the strings table"});
            return;
        }
        auto it = entries.find(key);
        if (it != entries.end()) {
            faults.push_back({file, line, "text \"" + key + "\" is also made at " + it->second.where});
            return;
        }
        entries[key] = {key, value, where};
        order.push_back(key);
    }
    // A text some name needs: made with its default unless it exists.
    void Default(const std::string& key, const std::string& value, const std::string& where) {
        if (known->texts.count(key) || entries.count(key)) return;
        entries[key] = {key, value, where};
        order.push_back(key);
    }
};

// A strings-table text may hold no ';' and no control characters.
std::string CleanText(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == ';' || (static_cast<unsigned char>(c) < 0x20)) ? ',' : c;
    return out;
}

struct Placer {
    // Boxes already taken in a scene: pool objects are put clear of them.
    std::vector<std::array<int, 4>> taken;
    int areaW = kScreenW, areaH = kSceneH;  // the scene's picture (a close-up's is smaller)
    bool Free(int x, int y, int w, int h) const {
        for (const auto& b : taken)
            if (x < b[0] + b[2] + 4 && b[0] < x + w + 4 && y < b[1] + b[3] + 4 && b[1] < y + h + 4) return false;
        return true;
    }
    bool Place(int w, int h, int& x, int& y) {
        for (int yy = kBelowTitle; yy + h <= areaH - 16; yy += 8)
            for (int xx = 16; xx + w <= areaW - 16; xx += 8)
                if (Free(xx, yy, w, h)) {
                    x = xx;
                    y = yy;
                    taken.push_back({x, y, w, h});
                    return true;
                }
        return false;
    }
};

class Generator {
public:
    Generator(const Tree& tree, const Known& known, Output& out, std::vector<Fault>& faults)
        : tree_(tree), known_(known), out_(out), faults_(faults) {
        texts_.known = &known;
        shared_.block = kSharedBlock;
        shared_.folder = std::string(kOutDir) + "/gfx";
        shared_.out = &out;
        items_.block = kSharedBlock;
        items_.folder = std::string(kOutDir) + "/gfx";
        items_.out = &out;
    }

    void Run() {
        // `text` lines first: they win over every default.
        for (const Manifest& m : tree_.manifests)
            for (const Text& t : m.texts)
                texts_.Declared(t.id, CleanText(t.value), Where(m.file, t.line), faults_, m.file, t.line);
        CheckEdges();
        CloseupEdges();
        BesideRecipes();
        for (const Manifest& m : tree_.manifests)
            for (const std::string& panel : {m.PanelName(), m.MainPanelName()})
                if (!panel.empty() && known_.panels.count(panel))
                    faults_.push_back({m.file, m.line, "panel " + Q(panel) +
                                                           " is also written by hand in the data: one of them goes"});
        for (const Manifest& m : tree_.manifests) {
            switch (m.kind) {
                case ManifestKind::Scene: Scene(m); break;
                case ManifestKind::Minigame: Minigame(m); break;
                case ManifestKind::Panel: UiPanel(m); break;
            }
        }
        for (const Manifest& m : tree_.manifests) Uses(m);
        CheckPlays();
        Diary();
        Slides();
        Finish();
    }

private:
    ModelSet& Chapter(int chapter) {
        ModelSet& set = chapters_[chapter];
        if (!set.out) {
            set.block = ChapterBlock(chapter);
            set.folder = std::string(kOutDir) + "/ch" + std::to_string(chapter) + "/gfx";
            set.out = &out_;
        }
        return set;
    }

    bool PanelKnown(const std::string& name) const {
        if (known_.panels.count(name)) return true;
        for (const Manifest& m : tree_.manifests)
            if (m.PanelName() == name || m.MainPanelName() == name) return true;
        return madePanels_.count(name) > 0;
    }

    void CheckEdges() {
        for (const Manifest& m : tree_.manifests)
            for (const Way& w : m.ways) {
                const bool ok = w.verb == "gomg" ? tree_.Find(ManifestKind::Minigame, w.target) != nullptr
                                                 : tree_.FindScene(w.target, m.chapter) != nullptr;
                if (!ok)
                    faults_.push_back({m.file, w.line,
                                       "\"" + w.NodeName() + "\" leads to \"" + w.target + "\", which no " +
                                           (w.verb == "gomg" ? "minigame" : "chapter " + std::to_string(m.chapter) +
                                                                                " scene") +
                                           " manifest declares"});
            }
    }

    // The model of a node's picture by its kind; empty when it has none. A
    // label has no picture; one with a caption gets a model of its box
    // alone, whose sort puts the caption above what the label lies on (a
    // text's sort is two above its model's highest).
    std::string NodeModel(ModelSet& set, const std::string& panel, const Node& n, Kind kind, int sort,
                          const Manifest& m) {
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
            texture = ArtTexture(m, n);
            if (texture.empty()) return std::string();
            if (n.hasArtRect) tx = n.artX, ty = n.artY, w = n.artW, h = n.artH;
            dx = n.pivotCenter ? -w / 2 : 0, dy = n.pivotCenter ? -h / 2 : 0;
            inner = set.Sprite(texture, w, h, sort, dx, dy, tx, ty);
        } else {
            if (w <= 0 || h <= 0) return std::string();
            dx = n.pivotCenter || kind == Kind::Silhouette ? -w / 2 : 0;
            dy = n.pivotCenter || kind == Kind::Silhouette ? -h / 2 : 0;
            const Frames* frames = nullptr;
            for (const Frames& f : m.frames)
                if (f.node == n.path) frames = &f;
            if (frames) {
                texture = set.Picture(PanelFolder(panel), n.path,
                                      FramesPictureRecipe(n.Name(), w, h, frames->count, frames->labels));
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
                        texture =
                            set.Picture(PanelFolder(panel), n.path, ButtonPictureRecipe(n.Name(), w, h, n.text.empty()));
                        static const char* const kLooks[] = {"B_NORMAL", "B_ACTIVE", "B_PRESSED", "B_DISABLED"};
                        for (int i = 0; i < 4; ++i) inner += set.Sprite(texture, w, h, sort, dx, dy, 0, i * (h + 4), kLooks[i]);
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
                        texture = set.Picture(PanelFolder(panel), n.path,
                                              ShapePictureRecipe(n.Name(), w, h, n.shape, n.ring, n.poly,
                                                                 Labelled(n, m)));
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

    static std::string PanelFolder(const std::string& panel) { return SafeName(panel); }

    // A text box's padding, where the box is large enough to spare it.
    static int PadX(int w) { return w > 4 * kTextPadX ? kTextPadX : 0; }
    static int PadY(int h) { return h > 4 * kTextPadY ? kTextPadY : 0; }
    // A model's text area: the box less its padding. Its sort is the text
    // sprite's when that is made before the model's pictures (else their
    // highest + 2): above every picture of the model, so the text shows.
    static std::string TextArea(int x, int y, int w, int h, int sort, bool padded = true) {
        const int padX = padded ? PadX(w) : 0, padY = padded ? PadY(h) : 0;
        return "<Rect" + A("xmin", x + padX) + A("ymin", y + padY) + A("xmax", x + w - padX) +
               A("ymax", y + h - padY) + A("sort", sort) + "/>";
    }

    // A node's picture carries its name unless the node shows a caption, or
    // it is the backdrop of a panel whose title says what it is.
    static bool Labelled(const Node& n, const Manifest& m) {
        return n.text.empty() && !(m.kind == ManifestKind::Panel && !m.title.empty() && n.path == "bg_back");
    }

    // A text the data lays out in a box, for the lint to measure.
    void TextInBox(const Manifest& m, int line, const std::string& panel, const std::string& control,
                   const std::string& key, int w, int h, bool wrap, const std::string& font = "small") {
        out_.textBoxes.push_back({m.file, line, panel, control, key, font, w, h, wrap});
    }

    // The controls of one panel from the manifest's nodes (main or not).
    std::vector<Control> Controls(ModelSet& set, const Manifest& m, const std::string& panel, bool main) {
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
        // Pictures and decorations laid before: a later one without a sort of
        // its own draws above those it overlaps, as the manifest lists them.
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

    void AddBackdrop(ModelSet& set, const std::string& panel, const Manifest& m, std::vector<Control>& controls,
                     int w = kScreenW, int h = kSceneH) {
        for (const Node& n : m.nodes)
            if (!n.main && n.path == "bg_back") return;
        const std::string id = panel + ".bg_back";
        const std::string texture = set.Picture(PanelFolder(panel), "bg_back", BackdropRecipe(panel, w, h));
        set.Add(id, set.Sprite(texture, w, h, 1));
        Control c;
        c.name = "bg_back";
        c.model = id;
        controls.insert(controls.begin(), c);
    }

    void AddZoneControl(ModelSet& set, const std::string& panel, const std::string& name, int x, int y, int w, int h,
                        bool hidden, bool arrow, std::vector<Control>& controls) {
        const std::string id = panel + "." + name;
        // A way in the scene's lowest quarter leads back: its arrow points
        // down, as the navigation pointer does; any other points up, and its
        // value makes the pointer the up arrow over it (cursor kind 13).
        const bool down = y + h / 2 >= kSceneH * 3 / 4;
        const std::string texture =
            set.Picture(PanelFolder(panel), name, ZonePictureRecipe(w, h, Shape::Rect, 0, {}, arrow, down));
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
        controls.push_back(c);
    }

    void ItemModel(const std::string& name, const std::string& where) {
        texts_.Default("ID_" + name, name, where);
        if (known_.models.count(name) || items_.ids.count(name)) return;
        const std::string texture = items_.Picture("items", name, ItemPictureRecipe(name));
        items_.Add(name, items_.Sprite(texture, 64, 64, 5) + "<Positions><Vector id=\"Cursor\" x=\"32\" y=\"32\"/></Positions>");
    }

    void Scene(const Manifest& m) {
        if (m.chapter < 1 || m.chapter > 16) {
            faults_.push_back({m.file, m.line, "scenes belong to chapters 1..16"});
            return;
        }
        ModelSet& set = Chapter(m.chapter);
        const std::string panel = m.PanelName();
        PanelOut scene;
        scene.name = panel;
        scene.comment = "\"" + m.name + (m.stub ? "\" (a scene still to come), from " : "\", from ") + Source(m);
        if (m.closeup)
            scene.comment = "the close-up \"" + m.name + "\" (in the frame \"" + kCloseupFrame + "\"" +
                            (m.stub ? ", still to come" : "") + "), from " + Source(m);
        scene.controls = Controls(set, m, panel, false);
        if (m.closeup)
            AddBackdrop(set, panel, m, scene.controls, kCloseupW, kCloseupH);
        else
            AddBackdrop(set, panel, m, scene.controls);

        Placer placer;
        if (m.closeup) placer.areaW = kCloseupW, placer.areaH = kCloseupH;
        for (const Node& n : m.nodes)
            if (!n.main && n.Parent().empty() && KindOf(n.Name(), !n.actions.empty()) != Kind::Decoration &&
                KindOf(n.Name(), !n.actions.empty()) != Kind::Label)
                placer.taken.push_back({n.x, n.y, n.w, n.h});
        for (const Way& w : m.ways) placer.taken.push_back({w.x, w.y, w.w, w.h});
        for (const Item& i : m.items) placer.taken.push_back({i.x, i.y, 64, 64});

        std::vector<Way> ways = m.ways;
        if (m.stub && !m.closeup) {
            // A stub leads back wherever a way into it comes from (a close-up
            // by the frame's close).
            int slot = 0;
            for (const Manifest& other : tree_.manifests) {
                if (other.kind != ManifestKind::Scene || other.chapter != m.chapter || &other == &m) continue;
                for (const Way& in : other.ways) {
                    if (in.target != m.name || in.verb == "gomg") continue;
                    bool has = false;
                    for (const Way& w : ways) has = has || (w.target == other.name && w.verb != "gomg");
                    if (has) continue;
                    Way back;
                    back.line = m.line;
                    back.verb = "goto";
                    back.target = other.name;
                    back.x = 20 + 140 * slot++;
                    back.y = 300;
                    back.w = 120;
                    back.h = 180;
                    ways.push_back(back);
                }
            }
        }
        for (const Way& w : ways)
            AddZoneControl(set, panel, w.NodeName(), w.x, w.y, w.w, w.h, w.hidden, true, scene.controls);
        for (const Item& i : m.items) {
            ItemModel(i.name, Where(m.file, i.line));
            Control c;
            c.name = "item_" + i.name;
            c.model = i.name;
            c.x = i.x;
            c.y = i.y;
            c.hide = i.hidden;
            scene.controls.push_back(c);
        }
        Pools(set, m, panel, placer, scene.controls);
        SearchTexts(m);
        madeControls_[&m] = scene.controls;

        chapterPanels_[m.chapter].push_back(scene);
        madePanels_.insert(scene.name);
        if (!m.closeup) {
            PanelOut mainPanel;
            mainPanel.name = m.MainPanelName();
            mainPanel.controls = Controls(set, m, mainPanel.name, true);
            chapterPanels_[m.chapter].push_back(mainPanel);
            madePanels_.insert(mainPanel.name);
        }
        DecorationRule(m);
    }

    void Pools(ModelSet& set, const Manifest& m, const std::string& panel, Placer& placer,
               std::vector<Control>& controls) {
        for (const Pool& p : m.pools) {
            if (p.kind != PoolKind::Labels) continue;
            // Labels along the search HUD's list, each centred in a column of
            // its own: one row up to four, two rows beyond.
            const int perRow = p.count <= 4 ? p.count : (p.count + 1) / 2;
            const int column = kListWidth / std::max(1, perRow);
            for (int i = 0; i < p.count; ++i) {
                Control c;
                c.name = p.name + std::to_string(i + 1);
                c.label = true;
                const int col = i % perRow, row = i / perRow;
                c.x = kListLeft + col * column + column / 2;
                c.y = (p.count <= perRow ? 566 : 550) + row * 28;  // a label's text ends at its y
                controls.push_back(c);
            }
            // Every caption the list may show must fit its column.
            const std::string prefix = "ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_";
            for (const auto& [key, count] : SearchKeys(m)) {
                TextInBox(m, p.line, "Gameplay", p.name + "*", prefix + key, column - 4, 28, false);
                for (int n = 2; n <= count; ++n)
                    TextInBox(m, p.line, "Gameplay", p.name + "*", prefix + key + "_" + std::to_string(n), column - 4,
                              28, false);
            }
        }
        for (const Pool& p : m.pools) {
            if (p.kind == PoolKind::Labels) continue;
            for (int i = 0; i < p.count; ++i) {
                const std::string name = p.NodeName(i);
                const int w = 56, h = 40;
                int x = 0, y = 0;
                if (!placer.Place(w, h, x, y)) {
                    faults_.push_back({m.file, p.line, "no room left in the scene for \"" + name + "\""});
                    return;
                }
                const std::string id = panel + "." + name;
                const std::string texture = set.Picture(PanelFolder(panel), name,
                                                        ShapePictureRecipe(name, w, h, Shape::Rect, 0, {}));
                set.Add(id, set.Sprite(texture, w, h, DefaultSort(Kind::Object)));
                Control c;
                c.name = name;
                c.model = id;
                c.x = x;
                c.y = y;
                c.hide = p.hidden;
                controls.push_back(c);
                if (p.shapes) PoolSilhouette(set, panel, p.ShapeName(i), x, y, w, h, controls);
            }
        }
    }

    // A pool object's silhouette "Shape_<object>" beside it: the object's
    // size in grey, centred on the object and hidden (the silhouette search
    // shows the ones it chooses along the bottom of the screen).
    void PoolSilhouette(ModelSet& set, const std::string& panel, const std::string& name, int x, int y, int w, int h,
                        std::vector<Control>& controls) {
        const std::string id = panel + "." + name;
        const std::string texture = set.Picture(PanelFolder(panel), name, SilhouetteRecipe(w, h, Shape::Rect, 0, {}));
        set.Add(id, set.Sprite(texture, w, h, DefaultSort(Kind::Silhouette), -w / 2, -h / 2));
        Control c;
        c.name = name;
        c.model = id;
        c.x = x + w / 2;
        c.y = y + h / 2;
        c.hide = true;
        controls.push_back(c);
    }

    // The list texts of a scene with a list search: "ID_CH<N>_<Scene>_<key>"
    // for one object left, "..._<key>_<n>" for n.
    void SearchTexts(const Manifest& m) {
        const std::string prefix = "ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_";
        for (const auto& [key, count] : SearchKeys(m)) {
            texts_.Default(prefix + key, key, Where(m.file, m.line));
            for (int n = 2; n <= count; ++n)
                texts_.Default(prefix + key + "_" + std::to_string(n), key + " (" + std::to_string(n) + ")",
                               Where(m.file, m.line));
        }
    }

    // In a search scene every node that is no zone, item, label, silhouette,
    // part, "bg_"/"shadow_" decoration or child of a control is a thing to
    // find: one without a picture is a decoration named wrongly.
    void DecorationRule(const Manifest& m) {
        bool search = false;
        for (const Pool& p : m.pools) search = search || p.kind == PoolKind::Labels;
        if (!search) return;
        for (const Node& n : m.nodes)
            if (!n.main && n.Parent().empty() && KindOf(n.Name(), !n.actions.empty()) == Kind::Object &&
                n.art.empty() && (n.w <= 0 || n.h <= 0))
                faults_.push_back({m.file, n.line, "\"" + n.Name() +
                                                       "\" would be a thing to find in the search: a decoration is "
                                                       "named \"bg_\" or \"shadow_\" or lies under a control"});
    }

    void Minigame(const Manifest& m) {
        if (m.chapter < 1 || m.chapter > 16) {
            faults_.push_back({m.file, m.line, "minigames belong to chapters 1..16"});
            return;
        }
        ModelSet& set = Chapter(m.chapter);
        const std::string panel = m.PanelName();
        PanelOut out;
        out.name = panel;
        out.comment = "the minigame \"" + m.name + "\", from " + Source(m);
        // Above every scene panel, so nothing of the scene it opens over shows through.
        out.attrs = A("layer", kMinigameLayer);
        out.controls = Controls(set, m, panel, false);
        AddBackdrop(set, panel, m, out.controls);
        bool back = false, btns = false;
        for (const Node& n : m.nodes) {
            back = back || n.Name() == "mini_back";
            btns = btns || n.Name() == "mini_btns";
        }
        if (!back) {
            Node n;
            n.path = "mini_back";
            n.x = 16;
            n.y = 460;
            n.w = 100;
            n.h = 40;
            n.actions.push_back({"MGBack", ""});
            Control c;
            c.name = "mini_back";
            c.type = "Button";
            c.x = n.x;
            c.y = n.y;
            c.actions = n.actions;
            c.model = NodeModel(set, panel, n, Kind::Button, DefaultSort(Kind::Button), m);
            out.controls.push_back(c);
        }
        if (!btns) {
            Node n;
            n.path = "mini_btns";
            n.y = kSceneH;
            n.w = kScreenW;
            n.h = kScreenH - kSceneH;
            Control c;
            c.name = "mini_btns";
            c.y = n.y;
            c.model = NodeModel(set, panel, n, Kind::Zone, DefaultSort(Kind::Zone), m);
            out.controls.push_back(c);
        }
        madeControls_[&m] = out.controls;
        chapterPanels_[m.chapter].push_back(out);
        madePanels_.insert(out.name);
    }

    std::string PanelAttrs(const Manifest& m, const std::string& destroy) {
        std::string a;
        if (m.modal) a += A("modal", "true");
        // A modal panel draws above the scenes' highlights unless it says otherwise.
        if (m.hasLayer || m.modal) a += A("layer", m.hasLayer ? m.layer : kModalLayer);
        if (!m.createFunc.empty()) a += A("createFunc", m.createFunc);
        if (!destroy.empty()) a += A("destroyFunc", destroy);
        if (!m.animFunc.empty()) a += A("animFunc", m.animFunc);
        return a;
    }

    void UiPanel(const Manifest& m) {
        PanelOut out;
        out.name = m.name;
        out.comment = "from " + Source(m);
        std::string destroy = m.destroyFunc;
        // A panel that some manifest opens under a pause releases it when it goes.
        for (const Manifest& other : tree_.manifests)
            for (const Use& u : other.uses)
                if (u.kind == UseKind::Panel && u.pause && u.name == m.name) {
                    if (destroy.empty())
                        destroy = "resume";
                    else if (destroy != "resume")
                        faults_.push_back({m.file, m.line,
                                           "\"" + m.name + "\" is opened under a pause (" + Where(other.file, u.line) +
                                               ") but its destroy function is \"" + destroy + "\", not \"resume\""});
                }
        out.attrs = PanelAttrs(m, destroy);
        if (m.hasFade)
            out.transitions = "<Transitions><FadeIn" + A("name", "fadein") +
                              A("duration", static_cast<long long>(m.fade * 1000 + 0.5)) + "/></Transitions>";
        out.controls = Controls(shared_, m, m.name, false);
        if (!m.title.empty()) AddTitle(m, out.controls);
        uiPanels_.push_back(out);
        madePanels_.insert(out.name);
    }

    // A panel's title: its text across the top of the panel's backdrop
    // "bg_back" (the screen's top without one), in the menus' font.
    void AddTitle(const Manifest& m, std::vector<Control>& controls) {
        int x = 0, y = 0, w = kScreenW, sort = DefaultSort(Kind::Decoration);
        for (const Node& n : m.nodes)
            if (!n.main && n.path == "bg_back") {
                x = n.x, y = n.y, w = n.w;
                if (n.hasSort) sort = n.sort;
            }
        const int h = 40;
        const std::string id = m.name + ".title";
        shared_.Add(id, TextArea(0, 0, w, h, sort + 1));
        Control c;
        c.name = "title";
        c.model = id;
        c.x = x;
        c.y = y + 4;
        c.text = "$" + m.title;
        c.font = known_.fonts.count("menu") ? "menu" : "small";
        controls.push_back(c);
        texts_.Default(m.title, m.title, Where(m.file, m.line));
        TextInBox(m, m.line, m.name, "title", m.title, w - 2 * PadX(w), h - 2 * PadY(h), true, c.font);
    }

    void Uses(const Manifest& m) {
        for (const Use& u : m.uses) {
            const std::string where = Where(m.file, u.line);
            switch (u.kind) {
                case UseKind::Text:
                    if (u.count == 0)
                        texts_.Default(u.name, u.name, where);
                    else
                        for (int i = 0; i < u.count; ++i)
                            texts_.Default(u.name + "_" + std::to_string(i), u.name + "_" + std::to_string(i), where);
                    break;
                case UseKind::Sound:
                    if (!known_.sounds.count(u.name)) sounds_.insert(u.name);
                    break;
                case UseKind::Anim:
                    if (!known_.anims.count(u.name)) defaultAnims_.insert(u.name);
                    break;
                case UseKind::Model:
                    if (!known_.models.count(u.name)) {
                        ModelSet& set = m.kind == ManifestKind::Panel ? shared_ : Chapter(m.chapter);
                        if (!set.ids.count(u.name)) {
                            const std::string texture = set.Picture("models", u.name, ShapePictureRecipe(u.name, 64, 64, Shape::Rect, 0, {}));
                            set.Add(u.name, set.Sprite(texture, 64, 64, 3));
                        }
                    }
                    break;
                case UseKind::Particle:
                    if (!known_.particles.count(u.name)) {
                        auto it = particles_.find(u.name);
                        if (it == particles_.end())
                            particles_[u.name] = u.burst;
                        else
                            it->second = it->second || u.burst;
                    }
                    break;
                case UseKind::Font:
                    if (!known_.fonts.count(u.name))
                        faults_.push_back({m.file, u.line, "font \"" + u.name + "\" is not in the data (fonts are written by hand)"});
                    break;
                case UseKind::Item:
                    ItemModel(u.name, where);
                    break;
                case UseKind::Panel:
                    if (u.pause && known_.panels.count(u.name) && !known_.resumingPanels.count(u.name))
                        faults_.push_back({m.file, u.line, "\"" + u.name +
                                                               "\" is opened under a pause but its destroyFunc is not \"resume\""});
                    if (u.plain)
                        PlainPanel(u, m);
                    else if (plainPanels_.count(u.name))
                        PlainClash(u, m);
                    else if (!PanelKnown(u.name))
                        MakePanel(u, m);
                    break;
                case UseKind::Tutorial:
                    if (!known_.tutorials.count(u.name)) MakeTutorial(u, m, false);
                    break;
                case UseKind::Dialog:
                    if (!known_.tutorials.count(u.name)) MakeTutorial(u, m, true);
                    break;
                case UseKind::Movie:
                    if (!known_.panels.count(u.name)) MakeMovie(u, m);
                    break;
            }
        }
        for (const Anim& a : m.anims) {
            if (known_.anims.count(a.name)) {
                faults_.push_back({m.file, a.line, "animation \"" + a.name + "\" is also in the data"});
                continue;
            }
            if (anims_.count(a.name)) {
                faults_.push_back({m.file, a.line, "animation \"" + a.name + "\" is also made at " + animWhere_[a.name]});
                continue;
            }
            if (a.name.find_first_of("./\\ ") != std::string::npos) {
                faults_.push_back({m.file, a.line, "an animation's name makes its file's: no '.', '/' or blank"});
                continue;
            }
            anims_[a.name] = a;
            animWhere_[a.name] = Where(m.file, a.line);
        }
    }

    // A panel that code opens and nothing defines: a frame with its name and a way out.
    void MakePanel(const Use& u, const Manifest& m) {
        if (madePanels_.count(u.name)) return;
        PanelOut p;
        p.name = u.name;
        p.comment = "opened by " + Where(Source(m), u.line);
        p.attrs = A("modal", "true") + A("layer", 10) + (u.pause ? A("destroyFunc", "resume") : std::string());
        const std::string id = "panel." + u.name;
        const std::string texture = shared_.Picture("panels", u.name, BackdropRecipe(u.name, 400, 240));
        shared_.Add(id, shared_.Sprite(texture, 400, 240, 30));
        Control frame;
        frame.name = "frame";
        frame.model = id;
        frame.x = 200;
        frame.y = 160;
        Control close;
        close.name = "close";
        close.type = "Button";
        close.model = "MenuButton";
        close.x = 340;
        close.y = 340;
        close.text = "$ID_OK";
        close.actions.push_back({"close", ""});
        p.controls = {frame, close};
        uiPanels_.push_back(p);
        madePanels_.insert(p.name);
    }

    // A tutorial (one text, then ended by the next scene event) or a dialog
    // (PAGES texts, each moved on by its button; the last one ends it and
    // gives the scene back: "tut_close" + "OnDialogEnd").
    void MakeTutorial(const Use& u, const Manifest& m, bool dialog) {
        if (madeTutorials_.count(u.name)) return;
        madeTutorials_.insert(u.name);
        const std::string where = Where(m.file, u.line);
        const std::string panel = (dialog ? "Dlg_" : "Tut_") + u.name;
        const int pages = dialog ? u.count : 1;
        for (int i = 0; i < pages; ++i) {
            const std::string key = "ID_" + u.name + "_" + std::to_string(i);
            texts_.Default(key, key, where);
        }
        // The text's place: in the frame ("Dialog", 480 x 320 at 160, 60)
        // inside its margin, above it; a tutorial that waits for the scene has
        // no frame, its text an opaque box at the top of the screen.
        const bool framed = dialog || !u.wait;
        // Framed: below the frame's corner studs; waiting: a box under the scene's title line.
        const int textX = framed ? 190 : 160, textY = framed ? 116 : kBelowTitle;
        const int boxW = framed ? 420 : 480, boxH = framed ? 176 : 64;    // above the buttons (y 300)
        std::ostringstream t;
        t << "  <Tutorial" << A("name", u.name) << A("panel", panel) << A("prefix", "$ID_" + u.name + "_")
          << A("animin", 0) << A("animout", 0) << ">\n";
        const std::string rect = "<Rect" + A("xmin", 0) + A("ymin", 0) + A("xmax", kScreenW) + A("ymax", kScreenH) + "/>";
        if (dialog) {
            for (int i = 0; i < pages; ++i) {
                const bool last = i + 1 == pages;
                t << "    <State" << A("val", i) << A("plus", "CLICK") << (last ? A("ok", "true") : A("click", "true"))
                  << A("text", i) << A("x", textX) << A("y", textY) << "/>\n";
            }
        } else if (u.wait) {
            // Shown at the start; the scene event that follows (signal 13) ends it.
            t << "    <State" << A("val", 0) << A("plus", "CLICK") << A("text", 0) << A("x", textX) << A("y", textY)
              << ">" << rect << "</State>\n";
            t << "    <State" << A("val", 1) << A("plus", "CLICK") << ">" << rect << "</State>\n";
        } else {
            t << "    <State" << A("val", 0) << A("plus", "CLICK") << A("ok", "true") << A("text", 0) << A("x", textX)
              << A("y", textY) << "/>\n";
        }
        t << "  </Tutorial>\n";
        tutorials_.push_back(t.str());

        PanelOut p;
        p.name = panel;
        p.comment = (dialog ? "the dialog \"" : "the tutorial \"") + u.name + "\"";
        p.attrs = A("layer", kTutorialLayer);
        const std::string textModel = panel + ".text";
        if (framed) {
            // No picture: the text sprite draws above the frame (sort 5).
            shared_.Add(textModel, TextArea(0, 0, boxW, boxH, 6, false));
        } else {
            const std::string texture = shared_.Picture("panels", panel + "_text", TextBoxRecipe(boxW, boxH));
            shared_.Add(textModel, shared_.Sprite(texture, boxW, boxH, 1) + TextArea(0, 0, boxW, boxH, 2));
        }
        const int areaW = framed ? boxW : boxW - 2 * PadX(boxW), areaH = framed ? boxH : boxH - 2 * PadY(boxH);
        for (int i = 0; i < pages; ++i)
            TextInBox(m, u.line, panel, "text_1", "ID_" + u.name + "_" + std::to_string(i), areaW, areaH, true);
        Control text;
        text.name = "text_1";
        text.model = textModel;
        text.x = textX;
        text.y = textY;
        text.label = true;
        text.align = "LEFT|TOP|EXPAND";
        if (framed) {
            Control frame;
            frame.name = "frame";
            frame.model = "Dialog";
            frame.x = 160;
            frame.y = 60;
            p.controls.push_back(frame);
        }
        p.controls.push_back(text);
        if (framed) {
            Control click;
            click.name = "click_1";
            click.type = "Button";
            click.model = "MenuButton";
            click.x = 272;
            click.y = 300;
            click.text = "$ID_NEXT";
            click.actions.push_back({"tut_click", ""});
            Control ok = click;
            ok.name = "ok_1";
            ok.text = "$ID_OK";
            ok.actions = {{"tut_close", ""}};
            if (dialog) ok.actions.push_back({"OnDialogEnd", ""});
            ok.actions.push_back({"close", ""});
            if (dialog) p.controls.push_back(click);
            p.controls.push_back(ok);
        }
        uiPanels_.push_back(p);
        madePanels_.insert(p.name);
    }

    // A movie panel as the front end's are: a clip of the video recipe
    // showing its name, scaled to the screen's width, its fade-in as long as
    // the clip naming "OnVideoOver" as its end.
    void MakeMovie(const Use& u, const Manifest& m) {
        if (madePanels_.count(u.name)) return;
        const int frames = std::max(1, static_cast<int>(u.secs * 25 + 0.5));
        const std::string clip = std::string(kOutDir) + "/video/" + SafeName(u.name) + ".ogv";
        std::ostringstream r;
        r << "# The movie \"" << u.name << "\" (" << Where(Source(m), u.line) << ").\n";
        r << "clip --fps 25 --frames " << frames << " --quality 56\n";
        r << "size 320 176\n";
        const Rgb c = NameColour(u.name);
        char hex[16];
        std::snprintf(hex, sizeof hex, "FF%02X%02X%02X", c.r / 2, c.g / 2, c.b / 2);
        r << "vramp 0 0 320 176 " << hex << " FF101820\n";
        std::string quoted;
        for (char ch : u.name) {
            if (ch == '"' || ch == '\\') quoted += '\\';
            quoted += ch;
        }
        r << "text 160 80 16 center FFF5F0E0 \"" << quoted << "\"\n";
        out_.clips.push_back({clip, r.str()});
        const std::string id = "Video_" + u.name;
        shared_.ids.insert(id);
        shared_.models.push_back("  <Model" + A("id", id) + "><Sprite" + A("texture", clip) + A("w", 320) + A("h", 176) +
                                 "/></Model>\n");
        PanelOut p;
        p.name = u.name;
        p.comment = "the movie \"" + u.name + "\", from " + Where(Source(m), u.line);
        p.attrs = A("layer", 31) + A("createFunc", "video") + A("animFunc", "OnVideoOver");
        p.transitions = "<Transitions><FadeIn" + A("name", "movie_in") +
                        A("duration", static_cast<long long>(frames * 40)) + "/></Transitions>";
        Control video;
        video.name = "video";
        video.model = id;
        video.extra = A("sx", "2.5") + A("sy", "2.5");  // the 320-wide clip over the screen's width
        p.controls.push_back(video);
        moviePanels_.push_back(p);
        madePanels_.insert(p.name);
    }

    static std::string Spline(const Anim& a) {
        const std::string time = A("time", Num(a.secs));
        switch (a.kind) {
            case AnimKind::FadeIn:
                return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                       "><Point t=\"0\" x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/></Spline>";
            case AnimKind::FadeOut:
                return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                       "><Point t=\"0\" x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/></Spline>";
            case AnimKind::Pulse:
                return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                       "><Point t=\"0\" x=\"FFFFFFFF\"/><Point t=\"0.5\" x=\"50FFFFFF\"/><Point t=\"1\" "
                       "x=\"FFFFFFFF\"/></Spline>";
            case AnimKind::Move:
                return "<Spline type=\"mod_position\"" + time + "><Point t=\"0\" x=\"0\" y=\"0\"/><Point t=\"1\"" +
                       A("x", a.dx) + A("y", a.dy) + "/></Spline>";
            case AnimKind::Turn:
                return "<Spline type=\"rotation\"" + time + "><Point t=\"0\" x=\"0\"/><Point t=\"1\"" +
                       A("x", Num(a.deg * 3.14159265358979 / 180.0)) + "/></Spline>";
        }
        return std::string();
    }

    void Finish() {
        const std::string dir = kOutDir;
        for (auto& [chapter, set] : chapters_) {
            const std::string ch = "ch" + std::to_string(chapter);
            out_.files.push_back({dir + "/" + ch + "/models.xml",
                                  WriteModels(set.models, "Chapter " + std::to_string(chapter) +
                                                              "'s scene pictures (texture block " +
                                                              std::to_string(set.block) + "), made from data/scenes/" + ch +
                                                              "/ and data/scenes/mg/")});
            out_.late.push_back(dir + "/" + ch + "/models.xml");
        }
        if (!items_.models.empty() || !shared_.models.empty()) {
            std::vector<std::string> all = items_.models;
            all.insert(all.end(), shared_.models.begin(), shared_.models.end());
            out_.files.push_back({dir + "/items.xml",
                                  WriteModels(all, "The items' icons and the front-end panels' pictures (texture "
                                                   "block 0x200), made from the scene manifests")});
            out_.early.push_back(dir + "/items.xml");
        }
        if (!anims_.empty() || !defaultAnims_.empty()) {
            std::map<std::string, Anim> all = anims_;
            for (const std::string& name : defaultAnims_) {
                if (all.count(name)) continue;
                if (name.find_first_of("./\\ ") != std::string::npos) continue;
                Anim a;
                a.name = name;
                a.secs = 1;
                a.kind = UsedAnimKind(name);
                all[name] = a;
            }
            std::ostringstream list;
            list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' animations. -->\n<Animations>\n";
            for (const auto& [name, a] : all) {
                const std::string file = dir + "/anim/" + name + ".xml";
                list << "  <Animation" << A("name", file) << "/>\n";
                // The chain is named after its file (as the list names it, case kept).
                out_.files.push_back({file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Splines" +
                                                (a.loop ? A("loop", "true") : std::string()) + ">\n  " + Spline(a) +
                                                "\n</Splines>\n"});
            }
            list << "</Animations>\n";
            out_.files.push_back({dir + "/anims.xml", list.str()});
            out_.late.push_back(dir + "/anims.xml");
        }
        if (!particles_.empty()) {
            const std::string dot = dir + "/gfx/particle.png";
            out_.pictures.push_back({dot, ParticleRecipe()});
            std::ostringstream x;
            x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' particle effects: bursts "
                 "and steady streams of soft dots. -->\n<Particles>\n";
            for (const auto& [name, burst] : particles_) {
                const Rgb c = NameColour(name);
                char col[16];
                std::snprintf(col, sizeof col, "%02X%02X%02X", c.r, c.g, c.b);
                x << "  <Particle" << A("name", name) << A("limit", burst ? 40 : 60) << A("intensity", burst ? 400 : 40)
                  << A("blend", "ADDITIVE") << A("texture", dot) << A("sort", 12010) << ">\n";
                x << "    <begin time=\"0.1\" color=\"FF" << col << "\" size=\"8\"/>\n";
                x << "    <middle time=\"0.5\" color=\"C0" << col << "\" size=\"10\"/>\n";
                x << "    <end time=\"0.9\" color=\"60" << col << "\" size=\"6\"/>\n";
                x << "    <last color=\"00" << col << "\"/>\n";
                x << "    <lifetime val=\"" << (burst ? "0.6" : "0.8") << "\" delta=\"0.3\"/>\n";
                x << "    <velocity x=\"0\" y=\"" << (burst ? "-60" : "-30")
                  << "\" mina=\"-3.14\" maxa=\"3.14\" delta=\"0.5\" velocity_type=\"NORMAL\"/>\n";
                x << "  </Particle>\n";
            }
            x << "</Particles>\n";
            out_.files.push_back({dir + "/particles.xml", x.str()});
            out_.late.push_back(dir + "/particles.xml");
        }
        if (!sounds_.empty()) {
            std::ostringstream x;
            x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' sounds, each on one of eight "
                 "short tones (by a hash of its name). -->\n<Audio>\n  <Sounds>\n";
            std::set<int> tones;
            for (const std::string& name : sounds_) {
                const int tone = static_cast<int>(NameHash(name) % 8) + 1;
                tones.insert(tone);
                x << "    <Sound" << A("name", name) << A("filename", dir + "/sound/tone" + std::to_string(tone) + ".wav")
                  << A("multi", 2) << "/>\n";
            }
            x << "  </Sounds>\n</Audio>\n";
            out_.files.push_back({dir + "/sounds.xml", x.str()});
            out_.early.push_back(dir + "/sounds.xml");  // sounds are read before the loading panel
            for (int tone : tones) out_.files.push_back({dir + "/sound/tone" + std::to_string(tone) + ".wav", ToneWav(tone)});
        }
        for (auto& [chapter, panels] : chapterPanels_) {
            const std::string ch = "ch" + std::to_string(chapter);
            out_.files.push_back({dir + "/" + ch + "/panels.xml",
                                  WritePanels(panels, "Chapter " + std::to_string(chapter) +
                                                          "'s scenes and minigames, made from their manifests")});
            out_.late.push_back(dir + "/" + ch + "/panels.xml");
        }
        std::vector<PanelOut> ui = uiPanels_;
        ui.insert(ui.end(), moviePanels_.begin(), moviePanels_.end());
        if (!ui.empty()) {
            out_.files.push_back({dir + "/ui.xml", WritePanels(ui, "Front-end panels, tutorials' and dialogs' "
                                                                   "panels and movies, made from the manifests")});
            out_.late.push_back(dir + "/ui.xml");
        }
        if (!tutorials_.empty()) {
            std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The manifests' tutorials and dialogs. "
                            "-->\n<Tutorials>\n";
            for (const std::string& t : tutorials_) x += t;
            x += "</Tutorials>\n";
            out_.files.push_back({dir + "/tutorials.xml", x});
            out_.late.push_back(dir + "/tutorials.xml");
        }
        for (const std::string& key : texts_.order) out_.texts.push_back(texts_.entries[key]);
    }

    // ---- The diary's pages and the walkthrough book's slides ----

    // Where a text of the diary comes from: a manifest's line, or the strings table (line 0).
    struct DiaryEntry {
        std::string key;
        std::string file;
        int line = 0;
    };

    static std::string DiaryKey(int chapter, const char* kind, int index) {
        return "ID_DIARY_CH" + std::to_string(chapter) + "_" + kind + "_" + std::to_string(index);
    }

    // A hand-written key "ID_DIARY_CH<N>_<KIND>_<n>": its chapter and number.
    static bool ParseDiaryKey(const std::string& key, const std::string& kind, int& chapter, int& index) {
        const std::string head = "ID_DIARY_CH";
        if (key.compare(0, head.size(), head) != 0) return false;
        size_t i = head.size();
        auto number = [&](int& out) {
            const size_t from = i;
            long long v = 0;
            for (; i < key.size() && key[i] >= '0' && key[i] <= '9' && i - from < 6; ++i) v = v * 10 + (key[i] - '0');
            out = static_cast<int>(v);
            return i > from;
        };
        if (!number(chapter)) return false;
        const std::string middle = "_" + kind + "_";
        if (key.compare(i, middle.size(), middle) != 0) return false;
        i += middle.size();
        return number(index) && i == key.size();
    }

    // The clue or story texts of every chapter: the manifests' lines (made
    // into texts) and the keys of that form written by hand (the demo
    // room's own), by chapter and number.
    std::map<int, std::map<int, DiaryEntry>> DiaryTexts(bool clues) {
        const char* kind = clues ? "CL" : "ST";
        std::map<int, std::map<int, DiaryEntry>> all;
        for (const Manifest& m : tree_.manifests)
            for (const DiaryText& t : clues ? m.clues : m.stories) {
                const std::string key = DiaryKey(m.chapter, kind, t.index);
                const size_t before = faults_.size();
                texts_.Declared(key, CleanText(t.text), Where(m.file, t.line), faults_, m.file, t.line);
                if (faults_.size() == before) all[m.chapter][t.index] = {key, m.file, t.line};
            }
        const std::string table = "data/EN/texts.txt.utf8";
        for (const std::string& key : known_.texts) {
            int chapter = 0, index = 0;
            if (!ParseDiaryKey(key, kind, chapter, index)) continue;
            if (index >= kDiaryClues) {
                faults_.push_back({table, 0, "text " + Q(key) + " names " + (clues ? "clue " : "story entry ") +
                                                 std::to_string(index) + ": the diary numbers them 0..19"});
                continue;
            }
            all[chapter][index] = {key, table, 0};
        }
        return all;
    }

    bool NeedModels(const std::vector<const char*>& models, const char* what, const std::string& file, int line) {
        bool ok = true;
        for (const char* model : models)
            if (!known_.models.count(model)) {
                faults_.push_back({file, line, std::string(what) + " need the model " + Q(model) + " of the data"});
                ok = false;
            }
        return ok;
    }

    // A line of the diary: the text on "DiaryLine", dark on the page.
    Control DiaryLine(const std::string& name, const DiaryEntry& e, int x, int y, int h,
                      const std::string& path) {
        Control c;
        c.name = name;
        c.model = "DiaryLine";
        c.x = x;
        c.y = y;
        c.text = "$" + e.key;
        c.align = "LEFT|TOP|EXPAND";
        c.color = "FF3A2A1A";
        out_.textBoxes.push_back({e.file, e.line, "Diary", path + "/" + name, e.key, "small", kDiaryLineW, h, true});
        return c;
    }

    // The diary's pages: a chapter node "ch<d>" per diary chapter below
    // "clues_open", its clues on the pages of the game's table ("pg<p>",
    // each with its "photo"), a clue's place on its page by its rank among
    // the page's numbers; a container per story chapter below "story_open",
    // eight entries to a page in the order of their numbers.
    void Diary() {
        const std::map<int, std::map<int, DiaryEntry>> clues = DiaryTexts(true), stories = DiaryTexts(false);
        std::ostringstream clueXml, storyXml;
        for (const auto& [chapter, list] : clues) {
            const DiaryEntry& first = list.begin()->second;
            const int diary = DiaryChapterOf(chapter);
            if (diary < 0) {
                faults_.push_back({first.file, first.line, "chapter " + std::to_string(chapter) +
                                                               " has clues, but the diary has chapters 0..8"});
                continue;
            }
            if (!NeedModels({"DiaryLine", "DiaryPhoto"}, "the diary's clues", first.file, first.line)) continue;
            Control node;
            node.name = "ch" + std::to_string(diary);
            std::map<int, Control> pages;
            for (const auto& [index, e] : list) {
                const int page = CluePageOf(diary, index);
                const auto rankOf = [&](int clue) {
                    int r = 0;
                    for (int i = 0; i < clue; ++i) r += CluePageOf(diary, i) == page ? 1 : 0;
                    return r;
                };
                const int rank = rankOf(index);
                int onPage = 0;  // the places the page's written clues take
                for (const auto& other : list)
                    if (CluePageOf(diary, other.first) == page) onPage = std::max(onPage, rankOf(other.first) + 1);
                if (rank >= kCluesPerPage) {
                    faults_.push_back({e.file, e.line, "clue " + std::to_string(index) + " is number " +
                                                           std::to_string(rank + 1) + " of page " + std::to_string(page) +
                                                           " of the diary's chapter " + std::to_string(diary) +
                                                           ", which has room for " + std::to_string(kCluesPerPage)});
                    continue;
                }
                Control& pg = pages[page];
                pg.name = "pg" + std::to_string(page);
                // Four on the left page, the rest on the right one below its
                // photo; a page of seven (the table has one) puts a fifth on
                // the left, closer together, as the right has room for two.
                const int leftCount = onPage > 6 ? 5 : 4, step = onPage > 6 ? 64 : 80, lineH = onPage > 6 ? 60 : 72;
                const bool left = rank < leftCount;
                const int x = left ? 130 : 430, y = left ? 100 + step * rank : 290 + 70 * (rank - leftCount);
                pg.children.push_back(DiaryLine("cl_" + std::to_string(index), e, x, y, left ? lineH : 60,
                                                "clues_open/" + node.name + "/" + pg.name));
            }
            for (auto& [page, pg] : pages) {
                Control photo;
                photo.name = "photo";
                photo.model = "DiaryPhoto";
                photo.x = 460;
                photo.y = 140;
                pg.children.push_back(photo);
                node.children.push_back(pg);
            }
            if (!node.children.empty()) WriteControl(clueXml, node, 2);
        }
        for (const auto& [chapter, list] : stories) {
            const DiaryEntry& first = list.begin()->second;
            const int story = StoryChapterOf(chapter);
            if (story < 0) {
                faults_.push_back({first.file, first.line, "chapter " + std::to_string(chapter) +
                                                               " has story entries, but the story has chapters 1..6"});
                continue;
            }
            if (!NeedModels({"DiaryLine"}, "the diary's story", first.file, first.line)) continue;
            Control container;
            container.name = std::to_string(story);
            std::map<int, Control> pages;
            for (const auto& [index, e] : list) {
                const int page = index / kStoryPerPage, slot = index % kStoryPerPage;
                Control& pg = pages[page];
                pg.name = "pg" + std::to_string(page);
                pg.children.push_back(DiaryLine("st_" + std::to_string(index), e, slot < 4 ? 130 : 430,
                                                100 + 80 * (slot % 4), 72, "story_open/" + container.name + "/" + pg.name));
            }
            for (auto& [page, pg] : pages) container.children.push_back(pg);
            WriteControl(storyXml, container, 2);
        }
        out_.diaryClues = clueXml.str();
        out_.diaryStory = storyXml.str();
    }

    // A node's box on its panel (the positions of its parents added): a
    // node, a way or an item of the manifest.
    static bool NodeBox(const Manifest& m, const std::string& name, int& x, int& y, int& w, int& h) {
        for (const Way& way : m.ways)
            if (way.NodeName() == name) {
                x = way.x, y = way.y, w = way.w, h = way.h;
                return true;
            }
        for (const Item& i : m.items)
            if ("item_" + i.name == name) {
                x = i.x, y = i.y, w = 64, h = 64;
                return true;
            }
        for (const Node& n : m.nodes) {
            if (n.main || n.path != name) continue;
            x = n.x, y = n.y, w = n.w, h = n.h;
            for (std::string parent = n.Parent(); !parent.empty();) {
                const Node* up = nullptr;
                for (const Node& p : m.nodes)
                    if (!p.main && p.path == parent) up = &p;
                if (!up) break;
                x += up->x, y += up->y;
                parent = up->Parent();
            }
            return true;
        }
        return false;
    }

    // The pictures of a made panel, one control each with no name the
    // book's rules read: what the panel shows at its start (hidden parts
    // and what lies under them left out), nothing to click.
    static void SlidePicture(const std::vector<Control>& controls, std::vector<Control>& out) {
        for (const Control& c : controls) {
            if (c.hide) continue;
            if (!c.model.empty()) {
                Control p;
                p.name = "bg_pic" + std::to_string(out.size() + 1);
                p.model = c.model;
                p.x = c.x;
                p.y = c.y;
                if (!c.text.empty()) {
                    p.text = c.text;
                    p.font = c.font;
                    p.align = c.align;
                    p.color = c.color;
                }
                out.push_back(p);
            }
            SlidePicture(c.children, out);
        }
    }

    // A step of a slide: its text on the book's plate, selected by a click.
    Control SlideStepControl(int k, const std::string& key) {
        Control c;
        c.name = "text_" + std::to_string(k);
        c.type = "Button";
        c.model = "BookStep";
        c.x = 841;
        c.y = 27 + 74 * (k - 1);
        c.text = "$" + key;
        c.align = "Center";
        c.actions.push_back({"SlideSelect", ""});
        return c;
    }

    // The walkthrough book's slides of each chapter with `slide` lines: a
    // slide shows its manifest's panel as made, its steps in a column, and
    // at a step with a mark a ring on the marked node (shown at that step
    // only); every number up to the book chapter's last slide that neither
    // a manifest nor the data makes is a slide still to come, so that the
    // book reads through the chapter both ways.
    void Slides() {
        struct Made {
            const Manifest* m = nullptr;
            std::vector<const SlideStep*> steps;
        };
        std::map<int, std::map<int, Made>> book;  // game chapter -> slide -> its manifest and steps
        for (const Manifest& m : tree_.manifests)
            for (const SlideStep& s : m.slides) {
                Made& made = book[m.chapter][s.slide];
                if (made.m && made.m != &m) {
                    faults_.push_back({m.file, s.line, "slide " + std::to_string(s.slide) + " of chapter " +
                                                           std::to_string(m.chapter) + " is made by " +
                                                           Where(made.m->file, made.steps.front()->line) + " already"});
                    continue;
                }
                made.m = &m;
                made.steps.push_back(&s);
            }
        for (const auto& [chapter, slides] : book) {
            const SlideStep& first = *slides.begin()->second.steps.front();
            const std::string& firstFile = slides.begin()->second.m->file;
            const int index = BookChapterOf(chapter);
            if (index < 0) {
                faults_.push_back({firstFile, first.line, "the walkthrough book has no chapter for chapter " +
                                                              std::to_string(chapter)});
                continue;
            }
            if (!NeedModels({"BookStep", "WSpot"}, "the book's slides", firstFile, first.line)) continue;
            const std::string prefix = "ch" + std::to_string(index) + "_Slide";
            const int last = BookLastSlide(index);
            for (const auto& [number, made] : slides) {
                const Manifest& m = *made.m;
                const std::string name = prefix + std::to_string(number);
                if (number > last) {
                    faults_.push_back({m.file, made.steps.front()->line, "the book's chapter \"ch" +
                                                                             std::to_string(index) + "\" ends at slide " +
                                                                             std::to_string(last)});
                    continue;
                }
                if (known_.panels.count(name)) {
                    faults_.push_back({m.file, made.steps.front()->line, "panel " + Q(name) +
                                                                             " is also written by hand in the data: one "
                                                                             "of them goes"});
                    continue;
                }
                if (made.steps.size() > static_cast<size_t>(kSlideSteps)) {
                    faults_.push_back({m.file, made.steps[kSlideSteps]->line,
                                       "a slide has room for " + std::to_string(kSlideSteps) + " steps"});
                    continue;
                }
                PanelOut p;
                p.name = name;
                p.comment = "the walkthrough book's slide " + std::to_string(number) + " of chapter " +
                            std::to_string(chapter) + ": \"" + m.name + "\", from " + Source(m);
                SlidePicture(madeControls_[&m], p.controls);
                int k = 0;
                for (const SlideStep* s : made.steps) {
                    ++k;
                    const std::string key = "ID_W" + std::to_string(index) + "_" + std::to_string(number) + "_" +
                                            std::to_string(k);
                    texts_.Declared(key, CleanText(s->text), Where(m.file, s->line), faults_, m.file, s->line);
                    TextInBox(m, s->line, name, "text_" + std::to_string(k), key, kStepW, kStepH, false);
                    p.controls.push_back(SlideStepControl(k, key));
                    if (s->mark.empty()) continue;
                    int x = 0, y = 0, w = 0, h = 0;
                    NodeBox(m, s->mark, x, y, w, h);
                    Control mark;
                    mark.name = "mark" + std::to_string(k) + "_visible" + std::to_string(k);
                    mark.model = "WSpot";
                    mark.x = x + w / 2 - kMarkSize / 2;
                    mark.y = y + h / 2 - kMarkSize / 2;
                    p.controls.push_back(mark);
                }
                chapterPanels_[chapter].push_back(p);
                madePanels_.insert(p.name);
            }
            for (int number = 1; number <= last; ++number) {
                const std::string name = prefix + std::to_string(number);
                if (slides.count(number) || known_.panels.count(name)) continue;
                chapterPanels_[chapter].push_back(SlideToCome(chapter, index, name, firstFile));
                madePanels_.insert(name);
            }
        }
    }

    // A slide still to come: the chapter's plain picture and one step that says so.
    PanelOut SlideToCome(int chapter, int index, const std::string& name, const std::string& where) {
        ModelSet& set = Chapter(chapter);
        const std::string id = "book_ch" + std::to_string(index) + "_to_come";
        if (!set.ids.count(id)) {
            const std::string texture =
                set.Picture("book", id, BackdropRecipe("Chapter " + std::to_string(chapter) + ": still to come", 800, 600));
            set.Add(id, set.Sprite(texture, 800, 600, 1));
        }
        texts_.Default(kToComeKey, "Still to come.", where);
        PanelOut p;
        p.name = name;
        p.comment = "a slide of chapter " + std::to_string(chapter) + " still to come";
        Control picture;
        picture.name = "bg_picture";
        picture.model = id;
        p.controls.push_back(picture);
        p.controls.push_back(SlideStepControl(1, kToComeKey));
        return p;
    }

    // ---- Recipes beside the manifests, hit shapes, close-ups, plain panels, played animations ----

    // A path relative to the manifest's folder, "." and ".." resolved, below
    // the manifest tree ("ch1/lamp.png"); empty when it leaves the tree.
    static std::string BesidePath(const Manifest& m, const std::string& art) {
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
    std::string ArtTexture(const Manifest& m, const Node& n) {
        const std::string beside = BesidePath(m, n.art);
        if (!beside.empty() && tree_.recipes.count(beside + ".img")) return std::string(kOutDir) + "/" + beside;
        if (known_.files.count(n.art)) return n.art;
        faults_.push_back({m.file, n.line, "art \"" + n.art + "\" is no picture of the data nor a recipe beside the manifest"});
        return std::string();
    }

    // Each recipe beside the manifests makes its picture below data/scenes/
    // (whether an `art=` shows it or not), where the same recipe under the
    // data's data/scenes/ would put it.
    void BesideRecipes() {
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
    static std::string HitZones(const Node& n, int w, int h, int dx, int dy) {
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

    // A close-up opens in the close-ups' frame through a "gomini" way; a
    // scene that is none is gone to by "goto".
    void CloseupEdges() {
        for (const Manifest& m : tree_.manifests) {
            if (m.closeup && !known_.panels.count(kCloseupFrame))
                faults_.push_back({m.file, m.line, std::string("a close-up opens in the frame \"") + kCloseupFrame +
                                                       "\", which the data does not define"});
            for (const Way& w : m.ways) {
                const Manifest* to = w.verb == "gomg" ? nullptr : tree_.FindScene(w.target, m.chapter);
                if (!to) continue;  // CheckEdges names a way to nowhere
                if (to->closeup && w.verb == "goto")
                    faults_.push_back({m.file, w.line, "\"" + w.NodeName() + "\" goes to the close-up \"" + w.target +
                                                           "\", which opens in its frame by 'gomini'"});
                else if (!to->closeup && w.verb == "gomini")
                    faults_.push_back({m.file, w.line, "\"" + w.NodeName() + "\" opens \"" + w.target +
                                                           "\" in the close-ups' frame, but it is no close-up "
                                                           "('scene " + w.target + " " + std::to_string(m.chapter) +
                                                           " closeup')"});
            }
        }
    }

    // The layer a manifest's panel shows on, as made (0 without a "layer"
    // attribute); a close-up's is its frame's, in which it lies.
    int PanelLayer(const Manifest& m) const {
        if (m.closeup) {
            auto frame = known_.panelLayers.find(kCloseupFrame);
            return frame == known_.panelLayers.end() ? 0 : frame->second;
        }
        const std::vector<PanelOut>* made = &uiPanels_;
        if (m.kind != ManifestKind::Panel) {
            auto chapter = chapterPanels_.find(m.chapter);
            if (chapter == chapterPanels_.end()) return 0;
            made = &chapter->second;
        }
        for (const PanelOut& p : *made) {
            if (p.name != m.PanelName()) continue;
            const size_t at = p.attrs.find(" layer=\"");
            return at == std::string::npos ? 0 : std::atoi(p.attrs.c_str() + at + 8);
        }
        return 0;
    }

    // `uses panel NAME plain`: an empty, see-through panel, not modal, one
    // layer above the panel of the manifest that opens it; the scene fills
    // and closes it. Made only where nothing defines the name.
    void PlainPanel(const Use& u, const Manifest& m) {
        if (plainPanels_.count(u.name)) return;
        if (PanelKnown(u.name)) {
            faults_.push_back({m.file, u.line, "\"" + u.name + "\" is a plain panel here, but " +
                                                   (madePanels_.count(u.name) ? "a framed one is made for it"
                                                                              : "the data or a manifest defines it") +
                                                   ": 'plain' makes one only where nothing else does"});
            return;
        }
        PanelOut p;
        p.name = u.name;
        p.comment = "a plain panel, opened by " + Where(Source(m), u.line);
        p.attrs = A("layer", PanelLayer(m) + 1) + (u.pause ? A("destroyFunc", "resume") : std::string());
        uiPanels_.push_back(p);
        madePanels_.insert(p.name);
        plainPanels_.insert(p.name);
    }

    // A framed panel asked for where a plain one of the name is made.
    void PlainClash(const Use& u, const Manifest& m) {
        faults_.push_back({m.file, u.line, "\"" + u.name +
                                               "\" is made as a plain panel for another 'uses panel' line: say "
                                               "'plain' on each or on none"});
    }

    // `play=ANIM` starts an animation the data has or the manifests make.
    void CheckPlays() {
        for (const Manifest& m : tree_.manifests)
            for (const Node& n : m.nodes)
                if (!n.play.empty() && !known_.anims.count(n.play) && !anims_.count(n.play) &&
                    !defaultAnims_.count(n.play))
                    faults_.push_back({m.file, n.line, "\"" + n.Name() + "\" plays \"" + n.play +
                                                           "\", which neither the data nor an 'anim' or 'uses anim' "
                                                           "line makes"});
    }

    // What `uses anim NAME` makes when the data lacks it: a 1-s pulse, but
    // for the names the game gives a fixed meaning (the table in
    // data/README.md, "Scene manifests").
    static AnimKind UsedAnimKind(const std::string& name) {
        static const struct {
            const char* name;
            AnimKind kind;
        } kFixed[] = {{"hide", AnimKind::FadeOut}, {"show", AnimKind::FadeIn}};
        for (const auto& f : kFixed)
            if (name == f.name) return f.kind;
        return AnimKind::Pulse;
    }

    // A short tone: 0.15 s of a triangle wave, 22050 Hz, 16-bit mono, faded
    // in and out; integer arithmetic, so the same bytes everywhere.
    static std::string ToneWav(int tone) {
        const int rate = 22050, samples = rate * 15 / 100;
        static const int kPeriods[8] = {84, 75, 67, 63, 56, 50, 45, 42};  // samples per wave, about C5..C6
        const int period = kPeriods[(tone - 1) % 8];
        std::string data;
        for (int i = 0; i < samples; ++i) {
            const int phase = i % period;
            const int quarter = period / 4;
            int v;  // -8000..8000
            if (phase < quarter)
                v = phase * 8000 / quarter;
            else if (phase < 3 * quarter)
                v = 8000 - (phase - quarter) * 16000 / (2 * quarter);
            else
                v = -8000 + (phase - 3 * quarter) * 8000 / (period - 3 * quarter);
            const int fade = 441;  // 20 ms
            if (i < fade) v = v * i / fade;
            if (samples - i < fade) v = v * (samples - i) / fade;
            const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
            data += static_cast<char>(s & 0xFF);
            data += static_cast<char>(s >> 8);
        }
        auto u32 = [](uint32_t v) {
            std::string s(4, '\0');
            for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
            return s;
        };
        auto u16 = [](uint32_t v) {
            std::string s(2, '\0');
            s[0] = static_cast<char>(v & 0xFF);
            s[1] = static_cast<char>((v >> 8) & 0xFF);
            return s;
        };
        std::string wav = "RIFF" + u32(static_cast<uint32_t>(36 + data.size())) + "WAVE";
        wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
        wav += "data" + u32(static_cast<uint32_t>(data.size())) + data;
        return wav;
    }

    const Tree& tree_;
    const Known& known_;
    Output& out_;
    std::vector<Fault>& faults_;
    TextTable texts_;
    std::map<int, ModelSet> chapters_;
    ModelSet shared_, items_;
    std::map<int, std::vector<PanelOut>> chapterPanels_;
    std::vector<PanelOut> uiPanels_, moviePanels_;
    std::set<std::string> madePanels_, madeTutorials_, plainPanels_;
    std::set<std::string> sounds_, defaultAnims_;
    std::map<std::string, Anim> anims_;
    std::map<std::string, std::string> animWhere_;
    std::map<std::string, bool> particles_;
    std::vector<std::string> tutorials_;
    std::map<const Manifest*, std::vector<Control>> madeControls_;  // a scene's or minigame's panel, as made
};

}  // namespace

std::vector<std::pair<std::string, int>> SearchKeys(const Manifest& m) {
    std::vector<std::pair<std::string, int>> keys;
    bool search = false;
    for (const Pool& p : m.pools) search = search || p.kind == PoolKind::Labels;
    if (!search) return keys;
    auto add = [&](const std::string& name) {
        const size_t cut = name.find('_');
        const std::string key = cut == std::string::npos || cut == 0 ? name : name.substr(0, cut);
        for (auto& k : keys)
            if (k.first == key) {
                ++k.second;
                return;
            }
        keys.push_back({key, 1});
    };
    for (const Node& n : m.nodes)
        if (!n.main && n.Parent().empty() && KindOf(n.Name(), !n.actions.empty()) == Kind::Object) add(n.Name());
    for (const Pool& p : m.pools) {
        if (p.kind == PoolKind::Labels) continue;
        for (int i = 0; i < p.count; ++i) add(p.NodeName(i));
    }
    return keys;
}

bool IsSearchObject(const Manifest& m, const Node& n) {
    bool search = false;
    for (const Pool& p : m.pools) search = search || p.kind == PoolKind::Labels;
    return search && m.kind == ManifestKind::Scene && !n.main && n.Parent().empty() &&
           KindOf(n.Name(), !n.actions.empty()) == Kind::Object;
}

unsigned ChapterBlock(int chapter) { return chapter >= 1 && chapter <= 16 ? 1u << (chapter - 1) : 0u; }

bool Generate(const Tree& tree, const Known& known, Output& out, std::vector<Fault>& faults) {
    const size_t before = faults.size();
    out = Output();
    Generator(tree, known, out, faults).Run();
    return faults.size() == before;
}

bool AddToDiary(const std::string& panels, const Output& out, std::string& result) {
    result = panels;
    // Right after each control's start tag, on lines of their own.
    const std::pair<const char*, const std::string*> into[] = {{"clues_open", &out.diaryClues},
                                                              {"story_open", &out.diaryStory}};
    for (const auto& [name, xml] : into) {
        if (xml->empty()) continue;
        const size_t at = result.find("<PanelControl name=\"" + std::string(name) + "\"");
        if (at == std::string::npos) return false;
        const size_t end = result.find('>', at);
        if (end == std::string::npos || result[end - 1] == '/') return false;
        result.insert(end + 1, "\n" + xml->substr(0, xml->size() - 1));
    }
    return true;
}

bool AddToConfig(const std::string& config, const Output& out, std::string& result) {
    const size_t loading = config.find("<Loading");
    if (loading == std::string::npos) return false;
    const size_t lineStart = config.rfind('\n', loading) + 1;
    const std::string indent = config.substr(lineStart, loading - lineStart);
    std::string early, late;
    for (const std::string& f : out.early) early += indent + "<Data name=\"" + Esc(f) + "\"/>\n";
    for (const std::string& f : out.late) late += indent + "<Data name=\"" + Esc(f) + "\"/>\n";
    // The late ones after the last Data element.
    size_t lastData = config.rfind("<Data ");
    if (lastData == std::string::npos || lastData < loading) lastData = loading;
    const size_t afterLast = config.find('\n', lastData);
    const size_t insertLate = afterLast == std::string::npos ? config.size() : afterLast + 1;
    result = config.substr(0, lineStart) + early + config.substr(lineStart, insertLate - lineStart) + late +
             config.substr(insertLate);
    return true;
}

}  // namespace scenekit
