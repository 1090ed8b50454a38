// The generator's walkthrough book: each chapter's slides from the `slide`
// lines, and the slides still to come.
#include "tools/scenekit/GenerateInternal.h"

#include <algorithm>

#include "tools/scenekit/Pictures.h"

namespace scenekit::gen {

// A node's box on its panel (the positions of its parents added): a
// node, a way, an item or a pool's object of the manifest.
bool Generator::NodeBox(const Manifest& m, const std::string& name, int& x, int& y, int& w, int& h) const {
    if (const auto pools = placed_.find(&m); pools != placed_.end())
        if (const auto box = pools->second.find(name); box != pools->second.end()) {
            x = box->second[0], y = box->second[1], w = box->second[2], h = box->second[3];
            return true;
        }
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
// book's rules read: what the panel shows at its start (hidden parts,
// what lies under them and the nodes a slide leaves out by their paths
// left out), nothing to click.
void Generator::SlidePicture(const std::vector<Control>& controls, const std::set<std::string>& leftOut,
                             std::vector<Control>& out, const std::string& parent) {
    for (const Control& c : controls) {
        const std::string path = parent.empty() ? c.name : parent + "/" + c.name;
        if (c.hide || leftOut.count(path)) continue;
        // A way's sign goes with its way.
        const std::string sign = "bg_way_";
        if (c.name.compare(0, sign.size(), sign) == 0 && leftOut.count("zone_" + c.name.substr(sign.size())))
            continue;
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
        SlidePicture(c.children, leftOut, out, path);
    }
}

// The box of a manifest's picture on its panel: its own backdrop's, else
// a close-up's pane or a scene's picture above the HUD.
void Generator::PictureBox(const Manifest& m, int& x, int& y, int& w, int& h) {
    x = y = 0;
    w = m.closeup ? kCloseupW : kScreenW;
    h = m.closeup ? kCloseupH : kSceneH;
    for (const Node& n : m.nodes)
        if (!n.main && n.path == "bg_back") x = n.x, y = n.y, w = n.w, h = n.h;
}

// The ring of step k on a node's box: centred on the box, and wholly inside
// the picture, so that a node at its edge is ringed where it shows.
Control Generator::SlideMark(int k, const Manifest& shown, int x, int y, int w, int h) {
    int px = 0, py = 0, pw = 0, ph = 0;
    PictureBox(shown, px, py, pw, ph);
    Control mark;
    mark.name = "mark" + std::to_string(k) + "_visible" + std::to_string(k);
    mark.model = "WSpot";
    mark.x = std::max(px, std::min(x + w / 2 - kMarkSize / 2, px + pw - kMarkSize));
    mark.y = std::max(py, std::min(y + h / 2 - kMarkSize / 2, py + ph - kMarkSize));
    return mark;
}

// A step of a slide: its text on the book's plate, selected by a click.
Control Generator::SlideStepControl(int k, const std::string& key) {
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

// What a step may show: a scene or minigame of the chapter, or a
// front-end panel (a question the scene opens); null for none.
const Manifest* Generator::ChapterManifest(int chapter, const std::string& name) const {
    for (const Manifest& m : tree_.manifests)
        if (m.name == name && (m.kind == ManifestKind::Panel ||
                               (m.chapter == chapter &&
                                (m.kind == ManifestKind::Scene || m.kind == ManifestKind::Minigame))))
            return &m;
    return nullptr;
}

// The walkthrough book's slides of each chapter with `slide` lines: a
// slide shows its manifest's panel as made, its steps in a column, and
// at each step a ring on the marked node (shown at that step only); a
// step on another scene shows that scene's picture in place of the
// slide's (a picture panel "<slide>_<scene>" per scene the slide shows,
// named by the step's "_setpanel<k>_" where the scene changes); every
// number up to the book chapter's last slide that neither a manifest nor
// the data makes is a slide still to come, so that the book reads through
// the chapter both ways.
void Generator::Slides() {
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
            // The scene each step shows, and what each scene's picture leaves out.
            std::vector<const Manifest*> shows;
            std::map<const Manifest*, std::set<std::string>> leftOut;
            bool known = true;
            for (const SlideStep* s : made.steps) {
                const Manifest* shown = s->scene.empty() ? &m : ChapterManifest(chapter, s->scene);
                if (!shown) {
                    faults_.push_back({m.file, s->line, "scene=" + s->scene + ": chapter " + std::to_string(chapter) +
                                                            " has no scene or minigame, and the data no front-end panel, of that name"});
                    known = false;
                    continue;
                }
                shows.push_back(shown);
                for (const std::string& node : s->hide) {
                    int x = 0, y = 0, w = 0, h = 0;
                    if (shown != &m && !NodeBox(*shown, node, x, y, w, h))
                        faults_.push_back({m.file, s->line, "hide= names '" + node + "', which " + Q(shown->name) +
                                                                " does not declare"});
                    leftOut[shown].insert(node);
                }
            }
            if (!known) continue;
            const bool ownScene = std::all_of(shows.begin(), shows.end(), [&](const Manifest* s) { return s == &m; });
            PanelOut p;
            p.name = name;
            p.comment = "the walkthrough book's slide " + std::to_string(number) + " of chapter " +
                        std::to_string(chapter) + ": \"" + m.name + "\", from " + Source(m);
            // The pictures: the slide's own, or a panel per scene it shows.
            std::map<const Manifest*, PanelOut> pictures;
            std::vector<const Manifest*> order;
            if (ownScene) {
                SlidePicture(madeControls_[&m], leftOut[&m], p.controls);
            } else {
                for (const Manifest* shown : shows) {
                    if (pictures.count(shown)) continue;
                    PanelOut& picture = pictures[shown];
                    picture.name = name + "_" + shown->name;
                    picture.comment = "the picture of \"" + shown->name + "\" that steps of " + name + " show";
                    SlidePicture(madeControls_[shown], leftOut[shown], picture.controls);
                    order.push_back(shown);
                }
            }
            for (size_t i = 0; i < made.steps.size(); ++i) {
                const SlideStep* s = made.steps[i];
                const int k = static_cast<int>(i) + 1;
                const Manifest& shown = *shows[i];
                const std::string key = "ID_W" + std::to_string(index) + "_" + std::to_string(number) + "_" +
                                        std::to_string(k);
                texts_.Declared(key, CleanText(s->text), Where(m.file, s->line), faults_, m.file, s->line);
                TextInBox(m, s->line, name, "text_" + std::to_string(k), key, kStepW, kStepH, false);
                p.controls.push_back(SlideStepControl(k, key));
                if (!ownScene && (i == 0 || shows[i - 1] != &shown)) {
                    Control set;
                    set.name = "_setpanel" + std::to_string(k) + "_" + pictures[&shown].name;
                    p.controls.push_back(set);
                }
                if (s->mark.empty()) {
                    faults_.push_back({m.file, s->line, "a step shows where it acts: mark=NODE"});
                    continue;
                }
                int x = 0, y = 0, w = 0, h = 0;
                if (!NodeBox(shown, s->mark, x, y, w, h)) {
                    // The manifest's own marks are checked as it is read.
                    if (&shown != &m)
                        faults_.push_back({m.file, s->line, "mark on '" + s->mark + "', which " + Q(shown.name) +
                                                                " does not declare"});
                    continue;
                }
                (ownScene ? p.controls : pictures[&shown].controls).push_back(SlideMark(k, shown, x, y, w, h));
            }
            chapterPanels_[chapter].push_back(p);
            madePanels_.insert(p.name);
            for (const Manifest* shown : order) {
                chapterPanels_[chapter].push_back(pictures[shown]);
                madePanels_.insert(pictures[shown].name);
            }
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
PanelOut Generator::SlideToCome(int chapter, int index, const std::string& name, const std::string& where) {
    ModelSet& set = Chapter(chapter);
    const std::string id = "book_ch" + std::to_string(index) + "_to_come";
    if (!set.ids.count(id)) {
        const std::string texture =
            set.Picture("book", id, BackdropRecipe("Chapter " + std::to_string(chapter) + ": still to come",
                                                    "Chapter " + std::to_string(chapter) + ": still to come", 800, 600));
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

}  // namespace scenekit::gen
