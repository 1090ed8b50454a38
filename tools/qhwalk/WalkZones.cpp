// What shows a zone, for the walk by sight: a scene's zone is see-through
// until the pointer passes, so a person clicks it where something drawn in
// its place says what it is (its sign, the pictures its manifest names,
// scenekit::ZonePictures). The manifests are those the run's data was made
// from (Options::sceneDirs: the data's, then a fixture's laid over them, as
// qhdatagen lays them), read once. A zone its scene renamed (no zone of its
// manifest) is shown by the sign the scene keeps with it (qhAdventure).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"
#include "game/qhAdventure.h"
#include "tools/scenekit/Captioned.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"
#include "tools/scenekit/Ways.h"
#include "tools/scenekit/ZonesDrawn.h"
#include "ui/PaneObject.h"

namespace walk {

namespace {

// The manifest makes a zone of that path: a node or a way.
bool MakesZone(const scenekit::Manifest& m, const std::string& path) {
    for (const scenekit::Node& n : m.nodes)
        if (!n.main && n.path == path) return true;
    for (const scenekit::Way& w : m.ways)
        if (w.NodeName() == path) return true;
    return false;
}

const scenekit::Node* FindManifestNode(const scenekit::Manifest& m, const std::string& path) {
    for (const scenekit::Node& n : m.nodes)
        if (!n.main && n.path == path) return &n;
    return nullptr;
}

}  // namespace

std::string Walk::ReadScenes() {
    if (scenes_) return scenes_->fault;
    scenes_ = std::make_unique<Scenes>();
    std::map<std::string, const scenekit::Manifest*>& byRel = scenes_->byRel;
    for (const std::string& dir : options_.sceneDirs) {
        scenes_->trees.emplace_back();
        std::vector<scenekit::Fault> faults;  // the lint names a manifest's faults; what parsed is used
        // A folder that cannot be read would leave every zone of its scenes
        // unchecked: the walk by sight fails instead.
        if (!scenekit::ParseTree(dir, scenes_->trees.back(), faults) && scenes_->trees.back().manifests.empty() &&
            scenes_->fault.empty())
            scenes_->fault = "the scene folder " + dir + " read (" +
                             (faults.empty() ? std::string("no manifest") : faults.front().Text()) + ")";
        else if (scenes_->trees.back().manifests.empty() && scenes_->fault.empty())
            scenes_->fault = "the scene folder " + dir + " read (no manifest in it)";
        for (const scenekit::Manifest& m : scenes_->trees.back().manifests) byRel[m.rel] = &m;
    }
    if (options_.sceneDirs.empty()) scenes_->fault = "a scene folder to read (none given)";
    for (const auto& [rel, m] : byRel)
        if (m->kind == scenekit::ManifestKind::Scene) scenes_->byPanel[m->PanelName()] = m;
    return scenes_->fault;
}

Walk::ZoneSight Walk::ZonePictures(TransformNode* zone, std::vector<TransformNode*>* pictures) {
    pictures->clear();
    const char* name = zone ? zone->GetName() : nullptr;
    if (!name || std::string(name).compare(0, 5, "zone_") != 0) return ZoneSight::Unknown;
    // The zone's path below its panel, as its manifest writes it.
    std::string path;
    PaneObject* pane = nullptr;
    for (TransformNode* n = zone; n; n = n->GetParent()) {
        if ((pane = dynamic_cast<PaneObject*>(n))) break;
        path = std::string(n->GetName() ? n->GetName() : "") + (path.empty() ? "" : "/" + path);
    }
    if (!pane || !pane->GetName()) return ZoneSight::Unknown;
    if (!ReadScenes().empty()) return ZoneSight::Unknown;
    const auto it = scenes_->byPanel.find(pane->GetName());
    if (it == scenes_->byPanel.end()) return ZoneSight::Unknown;
    const scenekit::Manifest& manifest = *it->second;
    bool look = false;
    const std::vector<std::string> paths = scenekit::ZonePictures(manifest, path, &look);
    if (look) return ZoneSight::Look;
    // A backdrop many times the zone's size shows no thing to click (as
    // the lint holds it).
    const scenekit::Node* zoneNode = FindManifestNode(manifest, path);
    for (const std::string& p : paths) {
        const scenekit::Node* shown = FindManifestNode(manifest, p);
        if (zoneNode && shown && scenekit::TooLargeToDraw(*shown, *zoneNode)) continue;
        if (TransformNode* picture = pane->FindByPath<TransformNode>(p.c_str())) pictures->push_back(picture);
    }
    // A way hidden now may still take the click (a locked door asks for
    // its key): its sign hides with it, and what shows it then is a picture
    // of the thing at the way's middle (the door's own) or lying within it
    // (the hatch of a way up), no backdrop.
    if (!zone->IsVisible(false))
        for (const scenekit::Way& w : manifest.ways) {
            if (w.NodeName() != path) continue;
            scenekit::Node box;
            box.w = w.w, box.h = w.h;
            const int cx = w.x + w.w / 2, cy = w.y + w.h / 2;
            for (const scenekit::Node& n : manifest.nodes) {
                if (n.main || n.path.find('/') != std::string::npos || n.Name().compare(0, 5, "zone_") == 0 ||
                    n.Name().compare(0, 6, "label_") == 0 || n.Name().compare(0, 6, "Shape_") == 0)
                    continue;
                const bool atMiddle = n.x <= cx && cx < n.x + n.w && n.y <= cy && cy < n.y + n.h;
                const bool within = w.x <= n.x && n.x + n.w <= w.x + w.w && w.y <= n.y && n.y + n.h <= w.y + w.h;
                if (!(atMiddle || within) || scenekit::TooLargeToDraw(n, box)) continue;
                if (TransformNode* picture = pane->FindByPath<TransformNode>(n.path.c_str()))
                    pictures->push_back(picture);
            }
        }
    // A zone its scene renamed at run time (a way become a lock) is no node
    // of its manifest; the scene keeps its sign with it whatever its name.
    if (!MakesZone(manifest, path))
        if (qhAdventure* scene = CurrentScene())
            if (TransformNode* sign = scene->GetWaySign(zone)) pictures->push_back(sign);
    return ZoneSight::Drawn;
}

bool Walk::WaySignOf(TransformNode* zone, WaySignShape* out) {
    const char* name = zone ? zone->GetName() : nullptr;
    if (!name || !scenekit::IsWayName(name)) return false;
    std::string path;
    PaneObject* pane = nullptr;
    for (TransformNode* n = zone; n; n = n->GetParent()) {
        if ((pane = dynamic_cast<PaneObject*>(n))) break;
        path = std::string(n->GetName() ? n->GetName() : "") + (path.empty() ? "" : "/" + path);
    }
    if (!pane || !pane->GetName() || !ReadScenes().empty()) return false;
    const auto it = scenes_->byPanel.find(pane->GetName());
    if (it == scenes_->byPanel.end()) return false;
    // Its arrow's way and its glass as the generator chose them, from all
    // the folders laid over each other (a fixture's scenes lead among the
    // data's).
    if (!scenes_->laid) {
        scenes_->laid = std::make_unique<scenekit::Tree>();
        for (const auto& [rel, each] : scenes_->byRel) scenes_->laid->manifests.push_back(*each);
    }
    const scenekit::Tree& tree = *scenes_->laid;
    for (const scenekit::Manifest& m : tree.manifests) {
        if (m.rel != it->second->rel) continue;
        for (const scenekit::Way& w : m.ways) {
            if (w.NodeName() != path) continue;
            out->w = w.w;
            out->h = w.h;
            out->down = scenekit::WayLeadsBack(tree, m, w);
            out->search = scenekit::WayOpensSearch(tree, m, w);
            return true;
        }
    }
    return false;
}

std::vector<TransformNode*> Walk::CaptionedPictures() {
    std::vector<TransformNode*> out;
    qhAdventure* scene = CurrentScene();
    PaneObject* pane = scene ? scene->GetMainPane() : nullptr;
    if (!pane || !pane->GetName() || !ReadScenes().empty()) return out;
    const auto it = scenes_->byPanel.find(pane->GetName());
    if (it == scenes_->byPanel.end()) return out;
    const scenekit::Manifest& m = *it->second;
    // What shows a zone is tapped as the zone: the zone lies over it. A
    // hidden zone is tapped by nobody: what lies under it is a picture.
    std::set<std::string> showZones;
    for (const scenekit::Node& n : m.nodes) {
        if (n.main || n.Name().compare(0, 5, "zone_") != 0) continue;
        TransformNode* zone = pane->FindByPath<TransformNode>(n.path.c_str());
        if (!zone || !zone->IsVisible(false)) continue;
        for (const std::string& p : scenekit::ZonePictures(m, n.path, nullptr)) showZones.insert(p);
    }
    // A picture as large as most of the scene's is its backdrop, whose
    // click stays silent.
    const int backdrop = m.closeup ? 532 * 398 : 800 * 520;
    // A picture faded out to nothing (shown, its alpha gone) draws neither
    // itself nor its caption: no person reads it as a thing.
    auto add = [&](PaneObject* owner, const std::string& path) {
        if (!owner) return;
        if (TransformNode* node = owner->FindByPath<TransformNode>(path.c_str());
            node && Shown(node) && node->IsVisible(true))
            out.push_back(node);
    };
    for (const scenekit::Node& n : m.nodes) {
        if (showZones.count(n.path) || !scenekit::ShowsCaption(m, n) || 4 * n.w * n.h >= 3 * backdrop) continue;
        // A search's things answer by being found (its walk's `find` taps them).
        if (scenekit::IsSearchObject(m, n)) continue;
        add(n.main ? scene->GetMainPanel() : pane, n.path);
    }
    // An item shows its text: a tap takes it.
    for (const scenekit::Item& item : m.items) add(pane, "item_" + item.name);
    return out;
}

std::string Walk::ZoneLabel(TransformNode* zone) {
    const std::string name = zone && zone->GetName() ? zone->GetName() : "";
    std::string path;
    PaneObject* pane = nullptr;
    for (TransformNode* n = zone; n; n = n->GetParent()) {
        if ((pane = dynamic_cast<PaneObject*>(n))) break;
        path = std::string(n->GetName() ? n->GetName() : "") + (path.empty() ? "" : "/" + path);
    }
    const scenekit::Manifest* manifest = nullptr;
    if (pane && pane->GetName() && ReadScenes().empty())
        if (const auto it = scenes_->byPanel.find(pane->GetName()); it != scenes_->byPanel.end()) manifest = it->second;
    if (!manifest) return scenekit::WordsOf(name);
    for (const scenekit::Way& w : manifest->ways) {
        if (w.NodeName() != path) continue;
        // The place its sign names, as the generator finds it: a minigame by
        // its name, a scene of the way's own chapter (a scene's name comes
        // back in other chapters, as another place).
        for (const auto& [rel, m] : scenes_->byRel) {
            const bool target = w.verb == "gomg" ? m->kind == scenekit::ManifestKind::Minigame
                                                 : m->kind == scenekit::ManifestKind::Scene && m->chapter == manifest->chapter;
            if (target && m->name == w.target) return "way to " + scenekit::PlaceOf(*m);
        }
        return "way to " + scenekit::WordsOf(w.target);
    }
    const scenekit::Node* node = FindManifestNode(*manifest, path);
    if (node && !node->sign.empty()) return node->sign;
    // A picture (no zone): what it says.
    if (node && name.compare(0, 5, "zone_") != 0) {
        if (!node->label.empty()) return node->label;
        if (!node->text.empty())
            for (const auto& [rel, m] : scenes_->byRel)
                for (const scenekit::Text& t : m->texts)
                    if (t.id == node->text) return t.value;
    }
    if (name.compare(0, 5, "item_") == 0)
        for (const scenekit::Text& t : manifest->texts)
            if (t.id == "ID_" + name.substr(5)) return t.value;
    // The first picture that says something: its label, its text's line, its art.
    for (const std::string& p : scenekit::ZonePictures(*manifest, path, nullptr)) {
        const scenekit::Node* shown = FindManifestNode(*manifest, p);
        if (!shown) continue;
        if (!shown->label.empty()) return shown->label;
        if (!shown->text.empty()) {
            for (const auto& [rel, m] : scenes_->byRel)
                for (const scenekit::Text& t : m->texts)
                    if (t.id == shown->text) return t.value;
            return shown->text;
        }
        if (!shown->art.empty()) return "picture " + shown->art;
        return scenekit::WordsOf(shown->Name());
    }
    return scenekit::WordsOf(name);
}

}  // namespace walk
