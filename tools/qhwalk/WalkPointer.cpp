// The walk driver's pointer input: a point on a node that its hit test takes,
// moves, clicks (never paired as a double click by accident) and drags fed as
// the window layer's input events, and the nodes a step names.
#include "tools/qhwalk/Walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Mouse.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "tools/qhwalk/WalkInternal.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace walk {

namespace {

// Empty when some of the node's picture lies on the game's screen (the
// render size); else where it lies, for the failure line. A node without a
// picture is judged by its position.
std::string OffScreen(TransformNode* node) {
    auto* model = dynamic_cast<Model*>(node);
    if (!model || !Gfx::Exists()) return "";
    // The game's space is the render size (the book's pages are larger).
    int32_t w = 0, h = 0;
    Gfx::Instance()->GetRenderSize(&w, &h);
    const auto width = static_cast<float>(w);
    const auto height = static_cast<float>(h);
    math::rect box = model->GetWorldBounds();
    if (!(box.max.x >= box.min.x) || !(box.max.y >= box.min.y)) {
        const math::vector2 at = model->GetWorldPosition();
        box = math::rect(at, at);
    }
    if (box.max.x >= 0.0f && box.min.x <= width && box.max.y >= 0.0f && box.min.y <= height) return "";
    char text[160];
    std::snprintf(text, sizeof text, "it lies wholly off the %g x %g screen, at (%g, %g)-(%g, %g)",
                  static_cast<double>(width), static_cast<double>(height), static_cast<double>(box.min.x),
                  static_cast<double>(box.min.y), static_cast<double>(box.max.x), static_cast<double>(box.max.y));
    return text;
}

}  // namespace

bool Walk::PointOn(TransformNode* node, math::vector2* point) const {
    auto* model = dynamic_cast<Model*>(node);
    if (!model) return false;
    const math::rect bounds = model->GetWorldBounds();
    if (!(bounds.max.x >= bounds.min.x) || !(bounds.max.y >= bounds.min.y)) return false;
    WinMouse* mouse = GetWinMouse();
    // The centre first, then ever finer grids: the first point the hit test
    // takes, also after the round trip through window pixels.
    const math::vector2 centre((bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f);
    auto takes = [&](const math::vector2& p) {
        if (!model->HitTest(p)) return false;
        if (!mouse) return true;
        const math::vector2 back = mouse->ToScreen(mouse->ToWindow(p));
        return model->HitTest(back);
    };
    bool found = false;
    auto consider = [&](const math::vector2& p) {
        if (!takes(p)) return false;
        if (!found) *point = p;
        found = true;
        const platform::win::Point client = mouse ? mouse->ToWindow(p) : platform::win::Point{};
        if (mouse && PairsWithLastPress(client.x, client.y, 0)) return false;
        *point = p;
        return true;
    };
    if (consider(centre)) return true;
    for (int n = 3; n <= 33; n = n * 2 + 1) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const math::vector2 p(bounds.min.x + (bounds.max.x - bounds.min.x) * (static_cast<float>(i) + 0.5f) /
                                                         static_cast<float>(n),
                                      bounds.min.y + (bounds.max.y - bounds.min.y) * (static_cast<float>(j) + 0.5f) /
                                                         static_cast<float>(n));
                if (consider(p)) return true;
            }
    }
    return found;
}

bool Walk::PairsWithLastPress(int x, int y, int button) const {
    // The window layer's rule: the same button within 500 ms and 4 pixels.
    if (!lastPress_.valid || lastPress_.button != button) return false;
    const double ms = static_cast<double>(frame_ - lastPress_.frame) * static_cast<double>(options_.stepMs);
    return ms <= 520.0 && std::abs(x - lastPress_.x) <= 4 && std::abs(y - lastPress_.y) <= 4;
}

bool Walk::MoveTo(const math::vector2& point) {
    ScriptEvent move = Event(ScriptEvent::Kind::Move);
    const platform::win::Point client = GetWinMouse()->ToWindow(point);
    move.x = client.x;
    move.y = client.y;
    return FeedAndRun({{0, move}});
}

bool Walk::MoveAndPress(const math::vector2& point, int button, int pressAt, std::vector<Pending>* events) {
    ScriptEvent move = Event(ScriptEvent::Kind::Move);
    const platform::win::Point client = GetWinMouse()->ToWindow(point);
    move.x = client.x;
    move.y = client.y;
    // Two clicks are two clicks: a press that would pair with the last one
    // as a double click waits until it no longer would.
    for (int guard = 0; guard < 64 && PairsWithLastPress(client.x, client.y, button); ++guard)
        if (!Frames(1)) return false;
    lastPress_ = Press{true, client.x, client.y, button, frame_ + static_cast<uint64_t>(pressAt)};
    ScriptEvent down = Event(ScriptEvent::Kind::Down);
    down.button = button;
    events->push_back({0, move});
    events->push_back({pressAt, down});
    return true;
}

bool Walk::ClickAt(const math::vector2& point, int button) {
    // Hovered first, as a hand moves before it clicks; a tap moves and
    // presses in one frame and lets go in the next.
    const int pressAt = options_.taps ? 0 : 2;
    std::vector<Pending> events;
    if (!MoveAndPress(point, button, pressAt, &events)) return false;
    ScriptEvent up = Event(ScriptEvent::Kind::Up);
    up.button = button;
    events.push_back({pressAt + 1, up});
    return FeedAndRun(std::move(events));
}

bool Walk::PressAt(const math::vector2& point, int button) {
    std::vector<Pending> events;
    return MoveAndPress(point, button, 0, &events) && FeedAndRun(std::move(events));
}

bool Walk::TapAt(const math::vector2& point, int button) {
    std::vector<Pending> events;
    if (!MoveAndPress(point, button, 0, &events)) return false;
    ScriptEvent up = Event(ScriptEvent::Kind::Up);
    up.button = button;
    events.push_back({0, up});
    return FeedAndRun(std::move(events));
}

bool Walk::Release(int button) {
    ScriptEvent up = Event(ScriptEvent::Kind::Up);
    up.button = button;
    return FeedAndRun({{0, up}});
}

bool Walk::AimAt(TransformNode* node, math::vector2* point) {
    const std::string name = node ? node->GetName() : "?";
    if (const std::string off = OffScreen(node); !off.empty()) return Fail("a point on " + name + " on the screen", off);
    if (options_.bySight && node) {
        std::string expected;
        pressing_ = true;
        const std::string why = SightPoint(node, point, &expected);
        pressing_ = false;
        if (why.empty()) return true;
        if (quit_) return Fail("the game running", "it quit");
        if (!options_.keepGoing) return Fail(NodeLabel(node) + " " + expected, why);
        // Reported, then played as without sight.
        const std::string line = where_ + ": " + step_ + ": expected " + NodeLabel(node) + " " + expected + ", got " + why;
        sightFailures_.push_back(line);
        Note("sight " + line);
        if (!options_.shotsDir.empty()) Shot("sight_" + std::to_string(sightFailures_.size()));
    }
    if (!PointOn(node, point)) return Fail("a point on " + name, "none");
    return true;
}

bool Walk::ClickNode(TransformNode* node, int button) {
    math::vector2 point;
    if (!AimAt(node, &point)) return false;
    return ClickAt(point, button) || Fail("the game running", "it quit");
}

bool Walk::Drag(const std::string& path, float x, float y) {
    TransformNode* node = Find(path);
    if (!node) return Fail("node " + path, "none");
    math::vector2 from;
    if (!AimAt(node, &from)) return false;
    return DragBetween(from, math::vector2(x, y));
}

bool Walk::DragBetween(const math::vector2& from, const math::vector2& to) {
    WinMouse* mouse = GetWinMouse();
    std::vector<Pending> events;
    ScriptEvent move = Event(ScriptEvent::Kind::Move);
    platform::win::Point p = mouse->ToWindow(from);
    move.x = p.x;
    move.y = p.y;
    events.push_back({0, move});
    ScriptEvent down = Event(ScriptEvent::Kind::Down);
    for (int guard = 0; guard < 64 && PairsWithLastPress(move.x, move.y, 0); ++guard)
        if (!Frames(1)) return false;
    lastPress_ = Press{true, move.x, move.y, 0, frame_ + 2};
    events.push_back({2, down});
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        p = mouse->ToWindow(math::vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        move.x = p.x;
        move.y = p.y;
        events.push_back({2 + i, move});
    }
    events.push_back({3 + kSteps, Event(ScriptEvent::Kind::Up)});
    return FeedAndRun(std::move(events)) || Fail("the game running", "it quit");
}

TransformNode* Walk::Find(const std::string& path) const {
    if (!PanelManager::Exists() || path.empty()) return nullptr;
    PanelManager* panels = PanelManager::Instance();
    const size_t slash = path.find('/');
    auto byPath = [](TransformNode* root, const std::string& p) -> TransformNode* {
        if (!root) return nullptr;
        if (p.find('/') == std::string::npos) return root->FindChild<TransformNode>(p.c_str());
        // The first piece anywhere below, the rest beneath it.
        const size_t cut = p.find('/');
        for (TransformNode* first : root->FindChildren<TransformNode>(p.substr(0, cut).c_str(), true))
            if (TransformNode* n = first->FindByPath<TransformNode>(p.substr(cut + 1).c_str())) return n;
        return nullptr;
    };
    if (slash != std::string::npos) {
        for (PaneObject* pane : panels->FindPanels(path.substr(0, slash).c_str())) {
            if (pane->IsClosing()) continue;
            if (TransformNode* n = byPath(pane, path.substr(slash + 1))) return n;
        }
    }
    if (qhLevel* level = CurrentLevel())
        if (TransformNode* n = byPath(level->GetMainPane(), path)) return n;
    // Top panels first.
    std::vector<PaneObject*> open = panels->FindPanels("*");
    std::stable_sort(open.begin(), open.end(),
                     [](PaneObject* a, PaneObject* b) { return a->GetLayer() > b->GetLayer(); });
    for (PaneObject* pane : open) {
        if (pane->IsClosing()) continue;
        if (TransformNode* n = byPath(pane, path)) return n;
    }
    return nullptr;
}

}  // namespace walk
