// The generator's scenes, close-ups and minigames: their panels with the
// ways, items, pool objects and list-search labels, and the search's texts.
#include "tools/scenekit/GenerateInternal.h"

#include <algorithm>

#include "tools/scenekit/Pictures.h"

namespace scenekit::gen {

void Generator::Scene(const Manifest& m) {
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
    placer.SetBoard(0, 0, placer.areaW, placer.areaH);
    // The search's board: the largest picture the scene lays out under its
    // things (a table, shelves), when it fills a good part of the scene but
    // is no backdrop over all of it; its things lie scattered on it, never
    // over its edges.
    const Node* board = nullptr;
    for (const Node& n : m.nodes)
        if (!n.main && n.Parent().empty() && !n.hidden && KindOf(n.Name(), !n.actions.empty()) == Kind::Decoration &&
            n.w * n.h * 3 >= placer.areaW * placer.areaH && n.w * n.h < placer.areaW * placer.areaH &&
            (!board || n.w * n.h > board->w * board->h))
            board = &n;
    if (board) {
        placer.SetBoard(board->x, board->y, board->w, board->h);
        placer.scatter = true;
        for (const char c : m.name) placer.seed = (placer.seed ^ static_cast<uint8_t>(c)) * 16777619u;
        placer.taken.push_back({kHintX, kHintY, kHintW, kHintH});
        // The scene's smaller pictures on it (a drawer, a tool to use) stay in sight.
        for (const Node& n : m.nodes)
            if (!n.main && n.Parent().empty() && n.w > 0 && n.h > 0 && &n != board &&
                KindOf(n.Name(), !n.actions.empty()) == Kind::Decoration &&
                n.w * n.h * 3 < placer.areaW * placer.areaH)
                placer.taken.push_back({n.x, n.y, n.w, n.h});
    }
    for (const Node& n : m.nodes)
        if (!n.main && n.Parent().empty() && KindOf(n.Name(), !n.actions.empty()) != Kind::Decoration &&
            KindOf(n.Name(), !n.actions.empty()) != Kind::Label)
            placer.taken.push_back({n.x, n.y, n.w, n.h});
    for (const Way& w : m.ways) placer.taken.push_back({w.x, w.y, w.w, w.h});
    for (const Item& i : m.items) placer.taken.push_back({i.x, i.y, 64, 64});
    // Nor under the box of a tutorial that waits for the scene (it stays
    // while the player searches).
    for (const Use& u : m.uses)
        if (u.kind == UseKind::Tutorial && u.wait && !m.closeup)
            placer.taken.push_back({kWaitTipX, kWaitTipY, kWaitTipW, kWaitTipH});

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
        AddZoneControl(set, panel, m, w, scene.controls);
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
    Layout(m, ways, scene.controls);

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

void Generator::Pools(ModelSet& set, const Manifest& m, const std::string& panel, Placer& placer,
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
            const int w = PoolObjectWidth(SearchCaption(m, name)), h = kPoolObjectH;
            int x = 0, y = 0;
            if (!placer.Place(w, h, x, y)) {
                faults_.push_back({m.file, p.line, "no room left in the scene for \"" + name + "\""});
                return;
            }
            const std::string id = panel + "." + name;
            // It says what the list calls it (wide enough to hold it).
            const std::string label = SearchCaption(m, name);
            CheckLabel(m.file, p.line, panel + "/" + name, label, w, h);
            {
                const size_t cut = name.find('_');
                const std::string key = cut == std::string::npos || cut == 0 ? name : name.substr(0, cut);
                if (p.things.empty()) MadeCaption(m.file, p.line, panel + "/" + name, label, key);
            }
            const std::string texture = set.Picture(PanelFolder(panel), name,
                                                    ShapePictureRecipe(name, w, h, Shape::Rect, 0, {}, true, label));
            // Above every picture of the scene it lies on (a table the
            // things are spread over), never under one.
            int sort = DefaultSort(Kind::Object);
            for (const std::array<int, 5>& b : painted_)
                if (Overlap(x, y, w, h, b[0], b[1], b[2], b[3])) sort = std::max(sort, b[4] + 1);
            set.Add(id, set.Sprite(texture, w, h, sort));
            Control c;
            c.name = name;
            c.model = id;
            c.x = x;
            c.y = y;
            c.hide = p.hidden;
            controls.push_back(c);
            placed_[&m][name] = {x, y, w, h};
            if (p.shapes) {
                // It names its object as the list would: the text the list shows for its key.
                const size_t cut = name.find('_');
                const std::string key = cut == std::string::npos || cut == 0 ? name : name.substr(0, cut);
                PoolSilhouette(set, panel, p.ShapeName(i), "$ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_" + key,
                               x, y, w, h, controls);
            }
        }
    }
}

// A pool object is 56 x 40, wider where its caption needs it.
int PoolObjectWidth(const std::string& caption) {
    int w = 56;
    while (w < 160 && !LabelFits(caption, w, kPoolObjectH)) w += 8;
    return w;
}

// A pool object's silhouette "Shape_<object>" beside it: the object's
// size in grey with the object's name on it (grey boxes alone would not
// tell one thing from another), centred on the object and hidden (the
// silhouette search shows the ones it chooses in the HUD's list).
void Generator::PoolSilhouette(ModelSet& set, const std::string& panel, const std::string& name,
                               const std::string& caption, int x, int y, int w, int h,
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
    c.text = caption;
    c.align = "Center";  // one line across the middle, as the object's own caption
    controls.push_back(c);
}

// The list texts of a scene with a list search: "ID_CH<N>_<Scene>_<key>"
// for one object left, "..._<key>_<n>" for n.
void Generator::SearchTexts(const Manifest& m) {
    const std::string prefix = "ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_";
    for (const auto& [key, count] : SearchKeys(m)) {
        texts_.Default(prefix + key, KeyWords(m, key), Where(m.file, m.line));
        for (int n = 2; n <= count; ++n)
            texts_.Default(prefix + key + "_" + std::to_string(n), KeyWords(m, key) + " (" + std::to_string(n) + ")",
                           Where(m.file, m.line));
    }
}

// In a search scene every node that is no zone, item, label, silhouette,
// part, "bg_"/"shadow_" decoration or child of a control is a thing to
// find: one without a picture is a decoration named wrongly.
void Generator::DecorationRule(const Manifest& m) {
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

void Generator::Minigame(const Manifest& m) {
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
        n.label = "Back";  // what it does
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
    Layout(m, {}, out.controls);
    chapterPanels_[m.chapter].push_back(out);
    madePanels_.insert(out.name);
}

}  // namespace scenekit::gen
