#include "tools/scenekit/Ways.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

namespace {

// The manifest a way leads to: a scene of its chapter, or a minigame.
const Manifest* WayTarget(const Tree& tree, const Manifest& m, const Way& way) {
    if (way.verb == "gomg") return tree.Find(ManifestKind::Minigame, way.target);
    return tree.FindScene(way.target, m.chapter);
}

bool IsSearch(const Manifest& m) {
    for (const Pool& p : m.pools)
        if (p.kind == PoolKind::Labels) return true;
    for (const Pool& p : m.pools)
        if (p.shapes) return true;
    return false;
}

// A way hidden at both its ends (the scene it leads to hides its way back
// too): a passage the story opens between two places the player has
// already reached by other ways, such as a window opened from inside. It
// brings neither place nearer the chapter's start.
bool OpenedLater(const Tree& tree, const Manifest& m, const Way& way) {
    if (!way.hidden || way.verb != "goto") return false;
    const Manifest* target = tree.FindScene(way.target, m.chapter);
    if (!target) return false;
    for (const Way& w : target->ways)
        if (w.verb == "goto" && w.target == m.name && w.hidden) return true;
    return false;
}

// How many ways lie between each scene of a chapter and the chapter's
// start: its scenes no way leads into (searches aside: the code opens them
// from where the player stands), or where none is, the scene of its first
// walkthrough slide; ways opened later between reached places aside.
// Scenes out of reach are left out.
std::map<std::string, int> Depths(const Tree& tree, int chapter) {
    std::map<std::string, std::vector<std::string>> next;
    std::set<std::string> entered, scenes;
    for (const Manifest& m : tree.manifests) {
        if (m.kind != ManifestKind::Scene || m.chapter != chapter) continue;
        scenes.insert(m.name);
        for (const Way& w : m.ways)
            if (w.verb != "gomg" && !OpenedLater(tree, m, w)) {
                next[m.name].push_back(w.target);
                if (w.target != m.name) entered.insert(w.target);
            }
    }
    std::map<std::string, int> depth;
    std::vector<std::string> queue;
    for (const std::string& s : scenes) {
        const Manifest* m = tree.FindScene(s, chapter);
        if (!entered.count(s) && !IsSearch(*m)) depth[s] = 0, queue.push_back(s);
    }
    // Where no scene is left unentered (the chapter comes round), and for
    // scenes the code reaches rather than a way (a door that opens into
    // the house), the part starts where its first walkthrough slide is.
    for (size_t done = 0;;) {
        for (; done < queue.size(); ++done)
            for (const std::string& t : next[queue[done]])
                if (!depth.count(t)) depth[t] = depth[queue[done]] + 1, queue.push_back(t);
        int first = 0;
        const Manifest* start = nullptr;
        for (const Manifest& m : tree.manifests)
            if (m.kind == ManifestKind::Scene && m.chapter == chapter && !depth.count(m.name) && !IsSearch(m))
                for (const SlideStep& step : m.slides)
                    if (!start || step.slide < first) start = &m, first = step.slide;
        if (!start) break;
        depth[start->name] = 0;
        queue.push_back(start->name);
    }
    return depth;
}

}  // namespace

bool WayLeadsBack(const Tree& tree, const Manifest& m, const Way& way) {
    if (way.verb != "goto") return false;
    const Manifest* target = WayTarget(tree, m, way);
    if (!target) return false;
    // Out of a search is back to where it was opened.
    if (IsSearch(m) && !IsSearch(*target)) return true;
    const std::map<std::string, int> depth = Depths(tree, m.chapter);
    const auto to = depth.find(way.target), from = depth.find(m.name);
    if (to == depth.end()) return false;
    return from == depth.end() || to->second < from->second;
}

bool WayOpensSearch(const Tree& tree, const Manifest& m, const Way& way) {
    const Manifest* target = WayTarget(tree, m, way);
    return target && target->kind == ManifestKind::Scene && IsSearch(*target);
}

}  // namespace scenekit
