// The walk by sight (Options::bySight): a node is pressed where a person sees
// it, at the centre of what it drew in the frame on the screen, and a step
// fails when something else is drawn over that point or the node drew
// nothing. What lies where comes from the device: the frame before the press
// is drawn with pick recording on (platform::d3d::SetPickRecording), which
// tells, for every pixel, the node whose draw shows there, which pixels the
// node's own draws covered (see-through parts too: a scene's way is an
// outline that shows only under the pointer), and whether another draw
// changed them after.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gfx/Gfx.h"
#include "platform/d3d/D3D.h"
#include "scene/ParticleEmitter.h"
#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"
#include "game/qhAdventure.h"
#include "tools/scenekit/Manifest.h"
#include "tools/scenekit/Pictures.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlEditBox.h"
#include "ui/PanelControlSliderHor.h"

namespace walk {

namespace {

uint64_t TagOf(const TransformNode* node) { return reinterpret_cast<uintptr_t>(node); }

void AddTree(TransformNode* node, std::set<uint64_t>* tags) {
    if (!node) return;
    tags->insert(TagOf(node));
    for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) AddTree(c, tags);
}

// Every live node under the scene root by its tag; a tag the frame holds
// that none has is a node gone since (named as such, never followed).
void IndexTree(TransformNode* node, std::map<uint64_t, TransformNode*>* out) {
    if (!node) return;
    (*out)[TagOf(node)] = node;
    for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) IndexTree(c, out);
}

// What a person sees through: the pointer's own picture and the sparkles of
// effects (particles), which hide nothing.
void AddSeeThrough(TransformNode* node, std::set<uint64_t>* out) {
    if (!node) return;
    if (dynamic_cast<ParticleEmitter*>(node)) {
        AddTree(node, out);
        return;
    }
    for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) AddSeeThrough(c, out);
}

// The panel a node lies in (null: none).
TransformNode* PaneOf(TransformNode* n) {
    for (; n; n = n->GetParent())
        if (dynamic_cast<PaneObject*>(n)) return n;
    return nullptr;
}

// A panel that shows pictures alone: no control to press, no text to read
// (a scene's animation over itself, not a tip, a text box or the HUD).
bool PicturesAlone(TransformNode* pane) {
    if (!pane) return false;
    std::vector<TransformNode*> stack{pane};
    while (!stack.empty()) {
        TransformNode* n = stack.back();
        stack.pop_back();
        if (dynamic_cast<PanelControlButton*>(n) || dynamic_cast<PanelControlEditBox*>(n) ||
            dynamic_cast<PanelControlSliderHor*>(n))
            return false;
        if (auto* model = dynamic_cast<Model*>(n); model && model->FindTextSprite() && model->IsVisible(false))
            return false;
        for (TransformNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) stack.push_back(c);
    }
    return true;
}

}  // namespace

std::string Walk::NodeLabel(TransformNode* node) {
    if (!node) return "nothing";
    // PANEL/.../NODE: the names up to the panel that holds it.
    std::string path;
    for (TransformNode* n = node; n; n = n->GetParent()) {
        const char* name = n->GetName();
        path = std::string(name && *name ? name : "?") + (path.empty() ? "" : "/" + path);
        if (dynamic_cast<PaneObject*>(n)) break;
    }
    return path;
}

bool Walk::LookFrame(const std::vector<TransformNode*>& nodes, bool withoutPointer, Looked* looked) {
    // The frame a person sees before pressing: drawn, with each pixel's node,
    // and where each node's own draws went (a group of tags for each).
    std::vector<std::vector<uint64_t>> groups;
    for (TransformNode* node : nodes) {
        std::set<uint64_t> mine;
        AddTree(node, &mine);
        groups.emplace_back(mine.begin(), mine.end());
    }
    platform::d3d::SetWatchedGroups(groups);
    const bool draw = drawFrames_;
    drawFrames_ = true;
    TransformNode* pointer = withoutPointer && Gfx::Exists() ? Gfx::Instance()->GetCursorNode() : nullptr;
    const bool pointerShown = pointer && pointer->IsOwnVisible();
    if (pointerShown) pointer->SetVisible(false);
    platform::d3d::SetPickRecording(true);
    const bool ran = Frames(1);
    platform::d3d::SetPickRecording(false);
    // The pointer is shown again unless the frame ended the game with it.
    if (pointerShown && ran && Gfx::Exists() && Gfx::Instance()->GetCursorNode() == pointer) pointer->SetVisible(true);
    platform::d3d::SetWatchedGroups({});
    drawFrames_ = draw;
    if (!ran) return false;
    looked->tags = platform::d3d::LastFrameTags(&looked->width, &looked->height);
    looked->drawn.clear();
    for (size_t i = 0; i < nodes.size(); ++i) looked->drawn.push_back(platform::d3d::LastFrameWatched(i));
    return true;
}

// A node that draws nothing now (a button whose picture shows only under the
// pointer, over a picture of its panel's): a person aims at what its panel
// shows there. Its hit-test point, unless a node of another panel shows there
// (a panel of pictures alone that a scene lays over itself aside).
std::string Walk::Unseen(TransformNode* node, const std::vector<uint64_t>& tags, int32_t width, int32_t height,
                         double sx, double sy, const std::set<uint64_t>& seeThrough, math::vector2* point) {
    const std::string name = NodeLabel(node);
    if (!PointOn(node, point)) return name + " draws nothing on the screen";
    const auto px = static_cast<int32_t>(point->x / sx), py = static_cast<int32_t>(point->y / sy);
    if (px < 0 || py < 0 || px >= width || py >= height) return name + " draws nothing on the screen";
    const uint64_t top = tags[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
    if (top == 0 || seeThrough.count(top)) return name + " draws nothing on the screen";
    std::map<uint64_t, TransformNode*> live;
    IndexTree(TransformNode::GetSceneRoot(), &live);
    const auto it = live.find(top);
    if (it == live.end()) return name + " draws nothing on the screen";
    if ((PaneOf(it->second) && PaneOf(it->second) == PaneOf(node)) || PicturesAlone(PaneOf(it->second))) return "";
    char where[64];
    std::snprintf(where, sizeof where, " at (%g, %g)", static_cast<double>(point->x), static_cast<double>(point->y));
    return name + " draws nothing; shown" + where + " is " + NodeLabel(it->second);
}

std::string Walk::HiddenZonePoint(TransformNode* node, const std::vector<TransformNode*>& pictures,
                                  const std::vector<uint64_t>& tags, int32_t width, int32_t height, double sx, double sy,
                                  math::vector2* point, std::string* expected) {
    auto gamePoint = [&](size_t i) {
        return math::vector2(static_cast<float>((static_cast<double>(i % static_cast<size_t>(width)) + 0.5) * sx),
                             static_cast<float>((static_cast<double>(i / static_cast<size_t>(width)) + 0.5) * sy));
    };
    std::set<uint64_t> showsZone;
    for (TransformNode* picture : pictures) AddTree(picture, &showsZone);
    // The pixels where a picture of the zone shows on top and a click hits it.
    auto* model = dynamic_cast<Model*>(node);
    std::vector<size_t> aimed;
    if (model)
        for (size_t i = 0; i < tags.size(); ++i)
            if (showsZone.count(tags[i]) && model->HitTest(gamePoint(i))) aimed.push_back(i);
    if (aimed.empty()) {
        if (expected) *expected = "drawn";
        if (!PointOn(node, point)) return "nothing on the screen";
        const auto px = static_cast<int32_t>(point->x / sx), py = static_cast<int32_t>(point->y / sy);
        std::string got = "nothing";
        if (px >= 0 && py >= 0 && px < width && py < height) {
            const uint64_t top = tags[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
            std::map<uint64_t, TransformNode*> live;
            IndexTree(TransformNode::GetSceneRoot(), &live);
            const auto it = live.find(top);
            if (top != 0) got = it == live.end() ? std::string("a node gone since") : NodeLabel(it->second);
        }
        char where[64];
        std::snprintf(where, sizeof where, " at (%g, %g)", static_cast<double>(point->x), static_cast<double>(point->y));
        return got + where + " (the zone is hidden and nothing shows it)";
    }
    // The aimed pixel nearest their mean.
    double cx = 0, cy = 0;
    for (size_t i : aimed) {
        cx += static_cast<double>(i % static_cast<size_t>(width));
        cy += static_cast<double>(i / static_cast<size_t>(width));
    }
    cx /= static_cast<double>(aimed.size());
    cy /= static_cast<double>(aimed.size());
    double best = -1;
    for (size_t i : aimed) {
        const double dx = static_cast<double>(i % static_cast<size_t>(width)) - cx;
        const double dy = static_cast<double>(i / static_cast<size_t>(width)) - cy;
        if (best < 0 || dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            *point = gamePoint(i);
        }
    }
    return WayOver(node, *point);
}

std::string Walk::WayOver(TransformNode* node, const math::vector2& point) {
    // A way's zone over a thing takes the click a person gives the thing
    // (or, with it, the item meant for the thing): no thing lies under a
    // shown way.
    const char* name = node ? node->GetName() : nullptr;
    if (!name || std::string(name).compare(0, 5, "zone_") != 0 || scenekit::IsWayName(name)) return "";
    qhAdventure* scene = CurrentScene();
    if (!scene) return "";
    for (const ref<TransformNode>& entry : scene->GetZones()) {
        TransformNode* way = entry.Get();
        if (!way || way == node || !way->GetName() || !scenekit::IsWayName(way->GetName()) || !way->IsVisible(false) ||
            PaneOf(way) != PaneOf(node))
            continue;
        auto* model = dynamic_cast<Model*>(way);
        if (!model || !model->HitTest(point)) continue;
        char where[64];
        std::snprintf(where, sizeof where, " at (%g, %g)", static_cast<double>(point.x), static_cast<double>(point.y));
        return NodeLabel(node) + " lies" + where + " under the way " + NodeLabel(way);
    }
    return "";
}

std::string Walk::SightPoint(TransformNode* node, math::vector2* point, std::string* expected) {
    return SightPointLooking(node, point, expected, false);
}

std::vector<std::string> Walk::SightPoints(const std::vector<TransformNode*>& nodes, std::vector<math::vector2>* points,
                                          std::vector<std::string>* expected) {
    // One frame for all of them: a person sees them at once. The planes of
    // many nodes are large (four bytes a pixel each while drawn), so a frame
    // looks at a few at a time.
    constexpr size_t kNodesAFrame = 16;
    std::vector<std::string> failures(nodes.size());
    points->assign(nodes.size(), math::vector2());
    expected->assign(nodes.size(), std::string());
    for (size_t from = 0; from < nodes.size(); from += kNodesAFrame) {
        const std::vector<TransformNode*> some(nodes.begin() + static_cast<std::ptrdiff_t>(from),
                                               nodes.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min(nodes.size(), from + kNodesAFrame)));
        Looked looked;
        if (!LookFrame(some, false, &looked)) {
            for (size_t i = from; i < nodes.size(); ++i) failures[i] = "the game quit";
            break;
        }
        for (size_t i = 0; i < some.size(); ++i)
            failures[from + i] = SightPointIn(some[i], looked, i, &(*points)[from + i], &(*expected)[from + i], false);
    }
    return failures;
}

std::string Walk::SightPointLooking(TransformNode* node, math::vector2* point, std::string* expected,
                                    bool withoutPointer) {
    Looked looked;
    if (!LookFrame({node}, withoutPointer, &looked)) {
        if (expected) *expected = "seen";
        return "the game quit";
    }
    return SightPointIn(node, looked, 0, point, expected, withoutPointer);
}

std::string Walk::SightPointIn(TransformNode* node, const Looked& looked, size_t plane, math::vector2* point,
                               std::string* expected, bool withoutPointer) {
    if (expected) *expected = "seen";
    const std::string name = NodeLabel(node);
    const int32_t width = looked.width, height = looked.height;
    const std::vector<uint64_t>& tags = looked.tags;
    static const std::vector<uint8_t> kNone;
    const std::vector<uint8_t>& drawn = plane < looked.drawn.size() ? looked.drawn[plane] : kNone;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (tags.size() != count || drawn.size() != count || count == 0) return "no frame drawn with its nodes";
    int32_t renderW = width, renderH = height;
    if (Gfx::Exists()) Gfx::Instance()->GetRenderSize(&renderW, &renderH);
    const double sx = static_cast<double>(renderW) / width, sy = static_cast<double>(renderH) / height;

    std::set<uint64_t> mine, pointer;
    AddTree(node, &mine);
    if (Gfx::Exists()) AddTree(Gfx::Instance()->GetCursorNode(), &pointer);
    AddSeeThrough(TransformNode::GetSceneRoot(), &pointer);
    // The centre of the part of the node a person sees: its drawn pixels no
    // other draw hid after it (a zone drawn see-through: all of its area, as
    // it is aimed at through its panel's picture), or, hidden whole, all it
    // drew (the step then fails naming what hides it). The drawn pixel
    // nearest their mean (the mean of a ring lies in its hole).
    const bool seeThrough = (node->GetColor() >> 24) == 0;
    size_t shown = 0, any = 0;
    for (size_t i = 0; i < count; ++i) {
        any += drawn[i] != 0;
        shown += drawn[i] == 1;
    }
    std::vector<TransformNode*> pictures;
    const ZoneSight zone = ZonePictures(node, &pictures);
    if (const std::string unread = ReadScenes(); !unread.empty() && zone == ZoneSight::Unknown &&
                                                 std::string(node->GetName() ? node->GetName() : "").compare(0, 5, "zone_") == 0) {
        if (expected) *expected = "drawn";
        return "no look at what draws it: " + unread;
    }
    // A zone hidden now draws nothing, and a scene may still give it the
    // click: a person clicks it only where what shows it is drawn.
    if (any == 0 && zone == ZoneSight::Drawn)
        return HiddenZonePoint(node, pictures, tags, width, height, sx, sy, point, expected);
    if (any == 0) return Unseen(node, tags, width, height, sx, sy, pointer, point);
    // A scene's zone is pressed where what shows it is drawn (its sign, the
    // pictures its manifest names) and not hidden: a person sees a door, not
    // a zone. Where none of them shows in its area, the step fails naming
    // what shows at the area's middle. Its whole area counts also while its
    // outline shows under the pointer (it was pressed a moment before): the
    // faint outline is no picture a person aims at.
    const bool wholeArea = seeThrough || shown == 0 || zone == ZoneSight::Drawn;
    auto inArea = [&](size_t i) { return wholeArea ? drawn[i] != 0 : drawn[i] == 1; };
    std::set<uint64_t> showsZone;
    for (TransformNode* picture : pictures) AddTree(picture, &showsZone);
    auto onPicture = [&](size_t i) { return inArea(i) && showsZone.count(tags[i]) > 0; };
    size_t onPictures = 0;
    if (zone == ZoneSight::Drawn)
        for (size_t i = 0; i < count; ++i) onPictures += onPicture(i);
    auto aimed = [&](size_t i) { return onPictures > 0 ? onPicture(i) : inArea(i); };
    double cx = 0, cy = 0;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (aimed(i)) {
            cx += static_cast<double>(i % static_cast<size_t>(width));
            cy += static_cast<double>(i / static_cast<size_t>(width));
            ++n;
        }
    cx /= static_cast<double>(n);
    cy /= static_cast<double>(n);
    auto gamePoint = [&](size_t i) {
        return math::vector2(static_cast<float>((static_cast<double>(i % static_cast<size_t>(width)) + 0.5) * sx),
                             static_cast<float>((static_cast<double>(i / static_cast<size_t>(width)) + 0.5) * sy));
    };
    auto distance = [&](size_t i) {
        const double dx = static_cast<double>(i % static_cast<size_t>(width)) - cx;
        const double dy = static_cast<double>(i / static_cast<size_t>(width)) - cy;
        return dx * dx + dy * dy;
    };
    double best = -1;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!aimed(i)) continue;
        if (best < 0 || distance(i) < best) {
            best = distance(i);
            at = i;
        }
    }
    // A zone's picture may reach past the zone's hit shape: then the aimed
    // pixel nearest the mean that the hit test takes.
    auto* model = dynamic_cast<Model*>(node);
    if (model && onPictures > 0 && !model->HitTest(gamePoint(at))) {
        std::vector<std::pair<double, size_t>> order;
        for (size_t i = 0; i < count; ++i)
            if (aimed(i)) order.push_back({distance(i), i});
        std::sort(order.begin(), order.end());
        for (const auto& [d, i] : order)
            if (model->HitTest(gamePoint(i))) {
                at = i;
                break;
            }
    }
    *point = gamePoint(at);
    if (zone == ZoneSight::Drawn && onPictures == 0) {
        // The pointer's own pictures hide nothing (the darkness that follows
        // it with a torch's hole, or none, as much as its arrow): where they
        // cover most of the zone, it is looked at without them.
        size_t area = 0, underPointer = 0;
        for (size_t i = 0; i < count; ++i)
            if (inArea(i)) {
                ++area;
                underPointer += pointer.count(tags[i]) ? 1 : 0;
            }
        if (!withoutPointer && 2 * underPointer > area) return SightPointLooking(node, point, expected, true);
        if (expected) *expected = "drawn";
        char where[64];
        std::snprintf(where, sizeof where, " at (%g, %g)", static_cast<double>(point->x), static_cast<double>(point->y));
        std::string got = "nothing";
        if (tags[at] != 0) {
            std::map<uint64_t, TransformNode*> live;
            IndexTree(TransformNode::GetSceneRoot(), &live);
            const auto it = live.find(tags[at]);
            got = it == live.end() ? std::string("a node gone since") : NodeLabel(it->second);
        }
        return got + where;
    }
    // There, what shows is the node (or what lies below its see-through
    // parts, or a picture that shows the zone), or another node drawn over
    // it (the pointer's picture and sparkles aside: a person sees through
    // those).
    if (const std::string way = WayOver(node, *point); !way.empty()) return way;
    // A way a step takes (not a probe): its sign, whose arrow and plate a
    // person reads and clicks, shows whole and owns its click.
    auto signSeen = [&] {
        return pressing_ ? WaySignSeen(node, *point, tags, width, height, sx, sy, pointer) : std::string();
    };
    const uint64_t top = tags[at];
    if (drawn[at] != 2 || top == 0 || mine.count(top) || pointer.count(top) || showsZone.count(top)) return signSeen();
    std::map<uint64_t, TransformNode*> live;
    IndexTree(TransformNode::GetSceneRoot(), &live);
    const auto it = live.find(top);
    // A node drawn wholly see-through (a scene's zone: a hit area whose
    // outline shows only under the pointer) is aimed at through what its own
    // panel draws there: the lock a padlock zone lies under, the door a way
    // lies under; or through a panel of pictures alone that a scene lays over
    // itself (a pump's wheel, a fallen emblem: the thing the zone stands for).
    // A tip, a text box, the HUD or any other panel still hides it.
    if (it != live.end() && (node->GetColor() >> 24) == 0 &&
        (PaneOf(it->second) == PaneOf(node) || PicturesAlone(PaneOf(it->second))))
        return signSeen();
    char where[64];
    std::snprintf(where, sizeof where, " at (%g, %g)", static_cast<double>(point->x), static_cast<double>(point->y));
    return name + " covered" + where + " by " +
           (it == live.end() ? std::string("a node gone since") : NodeLabel(it->second));
}

TransformNode* Walk::SceneTakes(const math::vector2& point) {
    qhAdventure* scene = CurrentScene();
    if (!scene) return nullptr;
    auto hits = [&](TransformNode* node) {
        auto* model = dynamic_cast<Model*>(node);
        return model && model->HitTest(point);
    };
    if (!scene->GetHeldItem()) {
        for (const ref<TransformNode>& item : scene->GetItems())
            if (TransformNode* node = item.Get(); node && node->GetValue() > 0 && node->IsVisible(false) && hits(node))
                return node;
        for (const ref<TransformNode>& part : scene->GetParts())
            if (TransformNode* node = part.Get(); node && node->GetValue() > 0 && hits(node)) return node;
    }
    for (const ref<TransformNode>& entry : scene->GetZones())
        if (TransformNode* zone = entry.Get(); zone && zone->IsVisible(false) && hits(zone)) return zone;
    return nullptr;
}

std::string Walk::WaySignSeen(TransformNode* zone, const math::vector2& aim, const std::vector<uint64_t>& tags,
                              int32_t width, int32_t height, double sx, double sy,
                              const std::set<uint64_t>& seeThrough) {
    // A hidden way's sign hides with it (what shows it then is the thing
    // it lies on); a zone no manifest makes a way has no sign to read.
    qhAdventure* scene = CurrentScene();
    WaySignShape shape;
    if (!scene || !zone->IsVisible(false) || !WaySignOf(zone, &shape)) return "";
    TransformNode* sign = scene->GetWaySign(zone);
    auto* model = dynamic_cast<Model*>(sign);
    const std::string who = "the sign of " + NodeLabel(zone) + " (" + ZoneLabel(zone) + ")";
    if (!model) return who + " is not in its scene";
    const math::rect bounds = model->GetWorldBounds();
    const double bw = static_cast<double>(bounds.max.x) - bounds.min.x, bh = static_cast<double>(bounds.max.y) - bounds.min.y;
    if (!sign->IsVisible(true) || !(bw > 0) || !(bh > 0)) return who + " is not shown";
    const double kx = shape.w / bw, ky = shape.h / bh;
    // A pixel is read where the sign is solid a pixel's breadth round its
    // middle: its edges blend with what lies beside them.
    const double margin = 1.5 * std::max(sx * kx, sy * ky);
    std::set<uint64_t> own;
    AddTree(sign, &own);
    AddTree(zone, &own);  // its outline, lit under the pointer, lies over the sign
    struct Part {
        const char* name = "";
        size_t solid = 0, shown = 0;
        double cx = 0, cy = 0;
        std::map<uint64_t, size_t> over;  // what shows in its place, by pixels
        std::vector<size_t> pixels;       // those it shows
    };
    Part parts[2];
    parts[0].name = shape.search ? "glass" : "arrow";
    parts[1].name = "plate";
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.min.x / sx)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(bounds.max.x / sx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.min.y / sy)));
    const int y1 = std::min(height, static_cast<int>(std::ceil(bounds.max.y / sy)));
    auto partAt = [&](double lx, double ly) {
        return scenekit::WaySignPartAt(shape.w, shape.h, shape.down, shape.search, lx, ly);
    };
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const double lx = ((px + 0.5) * sx - bounds.min.x) * kx, ly = ((py + 0.5) * sy - bounds.min.y) * ky;
            const scenekit::WaySignPart part = partAt(lx, ly);
            if (part == scenekit::WaySignPart::None || partAt(lx - margin, ly) != part ||
                partAt(lx + margin, ly) != part || partAt(lx, ly - margin) != part || partAt(lx, ly + margin) != part)
                continue;
            Part& p = parts[part == scenekit::WaySignPart::Mark ? 0 : 1];
            const size_t i = static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px);
            ++p.solid;
            if (own.count(tags[i]) || seeThrough.count(tags[i])) {
                ++p.shown;
                p.cx += px;
                p.cy += py;
                p.pixels.push_back(i);
            } else {
                ++p.over[tags[i]];
            }
        }
    auto gamePoint = [&](size_t i) {
        return math::vector2(static_cast<float>((static_cast<double>(i % static_cast<size_t>(width)) + 0.5) * sx),
                             static_cast<float>((static_cast<double>(i / static_cast<size_t>(width)) + 0.5) * sy));
    };
    auto where = [](const math::vector2& p) {
        char text[64];
        std::snprintf(text, sizeof text, " at (%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
        return std::string(text);
    };
    std::map<uint64_t, TransformNode*> live;
    IndexTree(TransformNode::GetSceneRoot(), &live);
    std::vector<math::vector2> presses{aim};
    for (Part& p : parts) {
        if (p.solid == 0) continue;
        if (!p.over.empty()) {
            // What hides the most of it, and where.
            uint64_t most = 0;
            size_t count = 0, hidden = 0;
            for (const auto& [tag, n] : p.over) {
                hidden += n;
                if (n > count) most = tag, count = n;
            }
            std::string by = most == 0 ? std::string("nothing drawn (the sign is not there)")
                                       : live.count(most) ? NodeLabel(live[most]) : std::string("a node gone since");
            return who + " is covered: " + std::to_string(hidden) + " of " + std::to_string(p.solid) +
                   " pixels of its " + p.name + " show " + by;
        }
        // The shown pixel nearest their mean: where a person clicks it.
        p.cx /= static_cast<double>(p.shown);
        p.cy /= static_cast<double>(p.shown);
        double best = -1;
        size_t at = p.pixels.front();
        for (size_t i : p.pixels) {
            const double dx = static_cast<double>(i % static_cast<size_t>(width)) - p.cx;
            const double dy = static_cast<double>(i / static_cast<size_t>(width)) - p.cy;
            if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, at = i;
        }
        presses.push_back(gamePoint(at));
    }
    for (const math::vector2& press : presses) {
        TransformNode* taker = SceneTakes(press);
        if (taker == zone) continue;
        return "a click on " + who + where(press) + " reaches " +
               (taker ? NodeLabel(taker) : std::string("nothing of the scene")) + ", not the way";
    }
    return "";
}

}  // namespace walk
