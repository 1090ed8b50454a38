// The generator's front-end panels and what the manifests' `uses` lines ask
// for: texts, sounds, animations, models, particles, items, panels (framed
// or plain), tutorials, dialogs and movies.
#include "tools/scenekit/GenerateInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/scenekit/Pictures.h"

namespace scenekit::gen {

std::string Generator::PanelAttrs(const Manifest& m, const std::string& destroy) {
    std::string a;
    if (m.modal) a += A("modal", "true");
    // A modal panel draws above the scenes' highlights unless it says otherwise.
    if (m.hasLayer || m.modal) a += A("layer", m.hasLayer ? m.layer : kModalLayer);
    if (!m.createFunc.empty()) a += A("createFunc", m.createFunc);
    if (!destroy.empty()) a += A("destroyFunc", destroy);
    if (!m.animFunc.empty()) a += A("animFunc", m.animFunc);
    return a;
}

void Generator::UiPanel(const Manifest& m) {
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
    if (m.hasFade) {
        // Its own fade: solid soon after it opens (PanelFadeSpline), where
        // the data's "fadein" would leave it see-through for the whole wait.
        const long long ms = static_cast<long long>(m.fade * 1000 + 0.5);
        const std::string fade = "panel_fadein_" + std::to_string(ms);
        panelFades_[fade] = ms;
        out.transitions = "<Transitions><FadeIn" + A("name", fade) + A("duration", ms) + "/></Transitions>";
    }
    out.controls = Controls(shared_, m, m.name, false);
    if (!m.title.empty()) AddTitle(m, out.controls);
    madeControls_[&m] = out.controls;
    uiPanels_.push_back(out);
    madePanels_.insert(out.name);
}

// A panel's title: its text across the top of the panel's backdrop
// "bg_back" (the screen's top without one), in the menus' font.
void Generator::AddTitle(const Manifest& m, std::vector<Control>& controls) {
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

void Generator::Uses(const Manifest& m) {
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
                    if (!u.like.empty()) {
                        LikeModel(set, u, m);
                    } else if (!set.ids.count(u.name)) {
                        // It says what it is: the words of its name.
                        const std::string label = u.title.empty() ? WordsOf(u.name) : u.title;
                        if (u.title.empty()) MadeCaption(m.file, u.line, "models/" + u.name, label, u.name);
                        const std::string texture = set.Picture(
                            "models", u.name, ShapePictureRecipe(u.name, 64, 64, Shape::Rect, 0, {}, true, label));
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

// `uses model NAME like=NODE`: the model the code loads into the node (a
// fire's burning look) is the node's own picture, so the node keeps the
// look, size and label its manifest gives it.
void Generator::LikeModel(ModelSet& set, const Use& u, const Manifest& m) {
    const std::string where = "uses model " + Q(u.name) + " like=" + Q(u.like) + ": ";
    const Node* node = nullptr;
    for (const Node& n : m.nodes)
        if (n.path == u.like) node = &n;
    if (!node) {
        faults_.push_back({m.file, u.line, where + Q(u.like) + " is no node of the manifest"});
        return;
    }
    const auto inner = set.inners.find((node->main ? m.MainPanelName() : m.PanelName()) + "." + node->path);
    if (inner == set.inners.end()) {
        faults_.push_back({m.file, u.line, where + Q(u.like) + " has no picture"});
        return;
    }
    if (set.ids.count(u.name)) {
        const auto made = set.inners.find(u.name);
        if (made == set.inners.end() || made->second != inner->second)
            faults_.push_back({m.file, u.line, where + "the model is made otherwise elsewhere"});
        return;
    }
    set.Add(u.name, inner->second);
}

// A panel that code opens and nothing defines: a frame with its name and a way out.
void Generator::MakePanel(const Use& u, const Manifest& m) {
    if (madePanels_.count(u.name)) return;
    PanelOut p;
    p.name = u.name;
    p.comment = "opened by " + Where(Source(m), u.line);
    p.attrs = A("modal", "true") + A("layer", 10) + (u.pause ? A("destroyFunc", "resume") : std::string());
    const std::string id = "panel." + u.name;
    const std::string texture = shared_.Picture("panels", u.name, BackdropRecipe(u.name, WordsOf(u.name), 400, 240));
    MadeCaption(m.file, u.line, "panels/" + u.name, WordsOf(u.name), u.name);
    // Under its button (sort 20), which lies inside it at the bottom middle:
    // a frame drawn over its own way out hides it.
    shared_.Add(id, shared_.Sprite(texture, 400, 240, 5));
    Control frame;
    frame.name = "frame";
    frame.model = id;
    frame.x = 200;
    frame.y = 160;
    Control close;
    close.name = "close";
    close.type = "Button";
    close.model = "MenuButton";
    close.x = 272;
    close.y = 320;
    close.text = "$ID_OK";
    close.actions.push_back({"close", ""});
    p.controls = {frame, close};
    uiPanels_.push_back(p);
    madePanels_.insert(p.name);
}

// A tutorial (one text, then ended by the next scene event) or a dialog
// (PAGES texts, each moved on by its button; the last one ends it and
// gives the scene back: "tut_close" + "OnDialogEnd").
void Generator::MakeTutorial(const Use& u, const Manifest& m, bool dialog) {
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
    const int textX = framed ? 190 : kWaitTipX, textY = framed ? 116 : kWaitTipY;
    const int boxW = framed ? 420 : kWaitTipW, boxH = framed ? 176 : kWaitTipH;    // above the buttons (y 300)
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
// showing its title, scaled to the screen's width, its fade-in as long as
// the clip naming "OnVideoOver" as its end.
void Generator::MakeMovie(const Use& u, const Manifest& m) {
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
    // It shows its title: what a player calls the film.
    const std::string title = u.title.empty() ? WordsOf(u.name) : u.title;
    if (u.title.empty()) MadeCaption(m.file, u.line, "video/" + u.name, title, u.name);
    std::string quoted;
    for (char ch : title) {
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

// The layer a manifest's panel shows on, as made (0 without a "layer"
// attribute); a close-up's is its frame's, in which it lies.
int Generator::PanelLayer(const Manifest& m) const {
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
void Generator::PlainPanel(const Use& u, const Manifest& m) {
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
void Generator::PlainClash(const Use& u, const Manifest& m) {
    faults_.push_back({m.file, u.line, "\"" + u.name +
                                           "\" is made as a plain panel for another 'uses panel' line: say "
                                           "'plain' on each or on none"});
}

}  // namespace scenekit::gen
