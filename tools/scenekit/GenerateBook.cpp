// The generator's walkthrough book: each chapter's slides from the `slide`
// lines, and the slides still to come.
#include "tools/scenekit/GenerateInternal.h"

#include "tools/scenekit/Pictures.h"

namespace scenekit::gen {

// A node's box on its panel (the positions of its parents added): a
// node, a way or an item of the manifest.
bool Generator::NodeBox(const Manifest& m, const std::string& name, int& x, int& y, int& w, int& h) {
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
void Generator::SlidePicture(const std::vector<Control>& controls, std::vector<Control>& out) {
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

// The walkthrough book's slides of each chapter with `slide` lines: a
// slide shows its manifest's panel as made, its steps in a column, and
// at a step with a mark a ring on the marked node (shown at that step
// only); every number up to the book chapter's last slide that neither
// a manifest nor the data makes is a slide still to come, so that the
// book reads through the chapter both ways.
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
PanelOut Generator::SlideToCome(int chapter, int index, const std::string& name, const std::string& where) {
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

}  // namespace scenekit::gen
