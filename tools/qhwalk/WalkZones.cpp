// What shows a zone, for the walk by sight: a scene's zone is see-through
// until the pointer passes, so a person clicks it where something drawn in
// its place says what it is (its sign, the pictures its manifest names,
// scenekit::ZonePictures). The manifests are those the run's data was made
// from (Options::sceneDirs: the data's, then a fixture's laid over them, as
// qhdatagen lays them), read once. A zone its scene renamed (no zone of its
// manifest) is shown by the sign the scene keeps with it (qhAdventure).
#include <map>
#include <string>
#include <vector>

#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"
#include "game/qhAdventure.h"
#include "tools/scenekit/Manifest.h"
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

}  // namespace

void Walk::ReadScenes() {
    if (scenes_) return;
    scenes_ = std::make_unique<Scenes>();
    std::map<std::string, const scenekit::Manifest*>& byRel = scenes_->byRel;
    for (const std::string& dir : options_.sceneDirs) {
        scenes_->trees.emplace_back();
        std::vector<scenekit::Fault> faults;  // the lint names them; what parsed is used
        scenekit::ParseTree(dir, scenes_->trees.back(), faults);
        for (const scenekit::Manifest& m : scenes_->trees.back().manifests) byRel[m.rel] = &m;
    }
    for (const auto& [rel, m] : byRel)
        if (m->kind == scenekit::ManifestKind::Scene) scenes_->byPanel[m->PanelName()] = m;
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
    ReadScenes();
    const auto it = scenes_->byPanel.find(pane->GetName());
    if (it == scenes_->byPanel.end()) return ZoneSight::Unknown;
    const scenekit::Manifest& manifest = *it->second;
    bool look = false;
    const std::vector<std::string> paths = scenekit::ZonePictures(manifest, path, &look);
    if (look) return ZoneSight::Look;
    for (const std::string& p : paths)
        if (TransformNode* picture = pane->FindByPath<TransformNode>(p.c_str())) pictures->push_back(picture);
    // A zone its scene renamed at run time (a way become a lock) is no node
    // of its manifest; the scene keeps its sign with it whatever its name.
    if (!MakesZone(manifest, path))
        if (qhAdventure* scene = CurrentScene())
            if (TransformNode* sign = scene->GetWaySign(zone)) pictures->push_back(sign);
    return ZoneSight::Drawn;
}

}  // namespace walk
