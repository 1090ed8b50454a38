// What a made panel shows a player: the things to click and what the data
// draws over them, for the lint's check that nothing a player must click
// lies under a tip, a text box, the HUD or a panel.
#include "tools/scenekit/GenerateInternal.h"

#include <map>

namespace scenekit::gen {

void Generator::Layout(const Manifest& m, const std::vector<Way>& ways, const std::vector<Control>& controls) {
    ScreenLayout layout;
    layout.file = m.file;
    layout.line = m.line;
    layout.panel = m.PanelName();
    layout.closeup = m.closeup;
    layout.minigame = m.kind == ManifestKind::Minigame;
    // A node's place on its panel: its parents' places added up.
    std::map<std::string, std::pair<int, int>> origin;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::pair<int, int> at = n.Parent().empty() ? std::make_pair(0, 0) : origin[n.Parent()];
        const int x = at.first + n.x, y = at.second + n.y;
        origin[n.path] = {x, y};
        if (n.w <= 0 || n.h <= 0) continue;
        const Kind kind = KindOf(n.Name(), !n.actions.empty());
        const ScreenBox box{m.file, n.line, n.Name(), x, y, n.w, n.h};
        if (IsSearchObject(m, n) || kind == Kind::Item || kind == Kind::Part) layout.clicks.push_back(box);
        // A text box shown from the start stays over the scene; a hidden one
        // is a note the code opens and the player closes.
        if (IsTextBox(n, kind) && !n.hidden) layout.covers.push_back(box);
    }
    for (const Way& w : ways) {
        layout.clicks.push_back({m.file, w.line, w.NodeName(), w.x, w.y, w.w, w.h});
        // Its sign is drawn over what lies there (a way's own zone and
        // other ways aside).
        layout.covers.push_back({m.file, w.line, WaySignName(w.NodeName()), w.x, w.y, w.w, w.h});
    }
    for (const Item& i : m.items) layout.clicks.push_back({m.file, i.line, "item_" + i.name, i.x, i.y, 64, 64});
    // The pools' objects where the placer put them (Pools()).
    for (const Pool& p : m.pools) {
        if (p.kind == PoolKind::Labels) continue;
        for (int i = 0; i < p.count; ++i)
            for (const Control& c : controls)
                if (c.name == p.NodeName(i))
                    layout.clicks.push_back({m.file, p.line, c.name, c.x, c.y,
                                             PoolObjectWidth(SearchCaption(m, c.name)), kPoolObjectH});
    }
    // An overlay the scene opens over itself (a panel of its own, neither
    // modal nor a pause, one layer up) draws its pictures over the scene's
    // ways and things: the vampire at its glass, a fallen emblem.
    for (const Use& u : m.uses) {
        if (u.kind != UseKind::Panel || u.pause || m.kind != ManifestKind::Scene) continue;
        const Manifest* over = tree_.Find(ManifestKind::Panel, u.name);
        if (!over || over->modal) continue;
        for (const Node& n : over->nodes)
            if (!n.main && !n.hidden && n.Parent().empty() && n.w > 0 && n.h > 0)
                layout.covers.push_back({over->file, n.line, over->name + "/" + n.Name(), n.x, n.y, n.w, n.h});
    }
    for (const Use& u : m.uses)
        if (u.kind == UseKind::Tutorial && u.wait && !known_.tutorials.count(u.name))
            layout.covers.push_back(
                {m.file, u.line, "Tut_" + u.name + "/text_1", kWaitTipX, kWaitTipY, kWaitTipW, kWaitTipH, true});
    out_.layouts.push_back(layout);
}

}  // namespace scenekit::gen
