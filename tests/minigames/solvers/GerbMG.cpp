// The emblem jigsaw's solver (`solve GerbMG`, tools/qhwalk/Walk.h): with
// pointer input only, it brings fragment 0's group's centre mark to
// (400, 300), then every other fragment's group, taken breadth-first over
// the neighbour table from fragment 0, onto the same point, where it joins.
// Each group is pressed where it lies on top and passes its hit test; one
// wholly covered waits until the groups above it have gone, or, when it
// must go now (fragment 0's, or the last of a round), the groups on it are
// taken off the stack onto clear cloth. The driver's settling waits out
// every glide.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "game/qhApplication.h"
#include "minigames/qhGerb.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

// Each solver's helpers in a namespace of its own: the solvers are compiled
// several to a unit.
namespace walk::gerbmg_solver {
namespace {

const math::vector2 kCentre(400.0f, 300.0f);
constexpr float kScreenW = 800.0f;
// The minigame HUD's strip lies below.
constexpr float kBoardH = 520.0f;
constexpr float kStep = 4.0f;
constexpr float kMargin = 2.0f;

qhGerb* Game() {
    return qhApplication::Exists() ? dynamic_cast<qhGerb*>(qhApplication::Instance()->GetCurrentLevel()) : nullptr;
}

// The group holding the fragment: the fragment, or the group it is joined to.
Model* GroupOf(qhGerb* game, TransformNode* fragment) {
    for (const ref<Model>& g : game->GetGroups()) {
        Model* group = g.Get();
        if (!group) continue;
        if (group == fragment || fragment->GetParent() == group) return group;
    }
    return nullptr;
}

int LayerOf(const Model* group) {
    const qhGerbPoint* point = qhGerb::PointOf(group);
    return point ? point->GetStackLayer() : -1;
}

// The fragments a press on p would find above the group's: those of groups
// on a higher layer.
bool Covered(qhGerb* game, Model* group, const math::vector2& p) {
    for (const ref<Model>& g : game->GetGroups()) {
        Model* other = g.Get();
        if (!other || other == group || LayerOf(other) <= LayerOf(group)) continue;
        if (other->HitTest(p)) return true;
        for (Model* joined : game->JoinedOf(other))
            if (joined->HitTest(p)) return true;
    }
    return false;
}

// A point on one of the group's fragments, some way in from its edge, on
// the board, on neither HUD zone and under no group above it.
bool PressPoint(qhGerb* game, Model* group, math::vector2* point) {
    PaneObject* pane = PanelManager::Instance()->FindPanel("ch8_GerbMG");
    std::vector<Model*> blockers;
    for (const char* name : {"mini_back", "mini_btns"})
        if (Model* m = pane ? pane->FindByPath<Model>(name) : nullptr) blockers.push_back(m);
    std::vector<Model*> fragments = {group};
    for (Model* joined : game->JoinedOf(group)) fragments.push_back(joined);
    for (Model* fragment : fragments) {
        const math::rect bounds = fragment->GetWorldBounds();
        for (float y = bounds.min.y + kStep * 0.5f; y < bounds.max.y; y += kStep)
            for (float x = bounds.min.x + kStep * 0.5f; x < bounds.max.x; x += kStep) {
                const math::vector2 p(x, y);
                if (p.x < kMargin || p.y < kMargin || p.x > kScreenW - kMargin || p.y > kBoardH - kMargin) continue;
                bool inside = true;
                for (float dx : {-kMargin, 0.0f, kMargin})
                    for (float dy : {-kMargin, 0.0f, kMargin})
                        inside = inside && fragment->HitTest(math::vector2(p.x + dx, p.y + dy));
                if (!inside || Covered(game, group, p)) continue;
                bool blocked = false;
                for (Model* m : blockers) blocked = blocked || (m->IsVisible(false) && m->HitTest(p));
                if (blocked) continue;
                *point = p;
                return true;
            }
    }
    return false;
}

// Fragment numbers from 0, breadth-first over the neighbour table.
std::vector<int32_t> Order() {
    std::vector<int32_t> order;
    std::vector<bool> seen(qhGerb::kFragments, false);
    std::deque<int32_t> queue = {0};
    seen[0] = true;
    while (!queue.empty()) {
        const int32_t n = queue.front();
        queue.pop_front();
        order.push_back(n);
        const int32_t mask = qhGerb::NeighbourMask(n);
        for (int32_t k = 0; k < qhGerb::kFragments; ++k)
            if ((mask >> k & 1) && !seen[static_cast<size_t>(k)]) {
                seen[static_cast<size_t>(k)] = true;
                queue.push_back(k);
            }
    }
    return order;
}

TransformNode* FragmentNumbered(qhGerb* game, int32_t number) {
    for (const ref<Model>& f : game->GetFragments())
        if (f.IsValid() && qhGerb::NumberOf(f->GetName()) == number) return f.Get();
    return nullptr;
}

// The box round every fragment of the group, where it lies now.
math::rect GroupBox(qhGerb* game, Model* group) {
    math::rect box = group->GetWorldBounds();
    for (Model* joined : game->JoinedOf(group)) {
        const math::rect& b = joined->GetWorldBounds();
        box.min.x = std::min(box.min.x, b.min.x);
        box.min.y = std::min(box.min.y, b.min.y);
        box.max.x = std::max(box.max.x, b.max.x);
        box.max.y = std::max(box.max.y, b.max.y);
    }
    return box;
}

bool Overlapping(const math::rect& a, const math::rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The group on top of some part of the group's fragments: of those on a
// higher layer whose fragments a press on one of its points would find,
// the highest. Null when nothing lies on it.
Model* CoveringGroup(qhGerb* game, Model* group) {
    std::vector<Model*> fragments = {group};
    for (Model* joined : game->JoinedOf(group)) fragments.push_back(joined);
    Model* best = nullptr;
    for (Model* fragment : fragments) {
        const math::rect bounds = fragment->GetWorldBounds();
        for (float y = bounds.min.y + kStep * 0.5f; y < bounds.max.y; y += kStep)
            for (float x = bounds.min.x + kStep * 0.5f; x < bounds.max.x; x += kStep) {
                const math::vector2 p(x, y);
                if (!fragment->HitTest(p)) continue;
                for (const ref<Model>& g : game->GetGroups()) {
                    Model* other = g.Get();
                    if (!other || other == group || LayerOf(other) <= LayerOf(group)) continue;
                    if (best && LayerOf(other) <= LayerOf(best)) continue;
                    bool hit = other->HitTest(p);
                    for (Model* joined : game->JoinedOf(other)) hit = hit || joined->HitTest(p);
                    if (hit) best = other;
                }
            }
    }
    return best;
}

// Takes a fragment off the stack the group lies under: the highest group
// lying on it that a press can take (the one on top of that, when none can)
// goes to a place on the cloth clear of every other group, or, with none
// clear, one well away. False when nothing could be moved.
bool Uncover(Walk& walk, Model* group) {
    qhGerb* game = Game();
    Model* background = game ? game->GetBackground() : nullptr;
    if (!game || !background) return false;
    Model* cover = CoveringGroup(game, group);
    for (int depth = 0; cover && depth < qhGerb::kFragments; ++depth) {
        math::vector2 from;
        if (!PressPoint(game, cover, &from)) {
            cover = CoveringGroup(game, cover);
            continue;
        }
        const math::rect box = GroupBox(game, cover);
        const math::vector2 corner = cover->GetWorldPosition();
        const math::rect cloth = background->GetWorldBounds();
        math::vector2 fallback;
        bool haveFallback = false;
        for (float y = cloth.min.y; y < cloth.max.y; y += 2.0f * kStep)
            for (float x = cloth.min.x; x < cloth.max.x; x += 2.0f * kStep) {
                const math::vector2 by(x - corner.x, y - corner.y);
                const math::vector2 to = from + by;
                if (to.x < kMargin || to.y < kMargin || to.x > kScreenW - kMargin || to.y > kBoardH - kMargin) continue;
                if (!background->HitTest(corner + by)) continue;
                const math::rect moved = box.Offset(by.x, by.y);
                if (moved.min.x < 0.0f || moved.min.y < 0.0f || moved.max.x > kScreenW || moved.max.y > kBoardH)
                    continue;
                bool clear = true;
                for (const ref<Model>& g : game->GetGroups())
                    if (g.Get() != cover && Overlapping(moved, GroupBox(game, g.Get()))) clear = false;
                if (clear) {
                    walk.Note("solve GerbMG: " + std::string(cover->GetName()) + " taken off the stack");
                    return walk.DragBetween(from, to) && walk.Settle("solve GerbMG");
                }
                if (!haveFallback && !Overlapping(moved, box)) {
                    fallback = to;
                    haveFallback = true;
                }
            }
        if (!haveFallback) return false;
        walk.Note("solve GerbMG: " + std::string(cover->GetName()) + " moved off the stack onto a crowded cloth");
        return walk.DragBetween(from, fallback) && walk.Settle("solve GerbMG");
    }
    return false;
}

// Every group waiting lies wholly under the emblem (the groups joined to
// fragment 0's, which stay below the ones taken later): the emblem goes
// aside, to one of a few places on the cloth (from the place after the one
// tried last time: where it went may still cover one), and the rest join
// it there; the win's glide brings it back to the centre.
bool MoveEmblemAside(Walk& walk, size_t tried) {
    static const math::vector2 kAside[] = {{-200.0f, 0.0f}, {200.0f, 0.0f},    {0.0f, -120.0f},
                                           {0.0f, 120.0f},   {-200.0f, 120.0f}, {200.0f, 120.0f}};
    constexpr size_t kPlaces = sizeof kAside / sizeof kAside[0];
    qhGerb* game = Game();
    if (!game || !game->GetBackground()) return false;
    Model* emblem = GroupOf(game, FragmentNumbered(game, 0));
    math::vector2 from;
    if (!emblem || !PressPoint(game, emblem, &from)) return false;
    const math::vector2 corner = emblem->GetWorldPosition();
    for (size_t k = 0; k < kPlaces; ++k) {
        const math::vector2& by = kAside[(tried + k) % kPlaces];
        const math::vector2 to = from + by;
        if (to.x < kMargin || to.y < kMargin || to.x > kScreenW - kMargin || to.y > kBoardH - kMargin) continue;
        if (!game->GetBackground()->HitTest(corner + by)) continue;
        walk.Note("solve GerbMG: the emblem goes aside");
        return walk.DragBetween(from, to) && walk.Settle("solve GerbMG");
    }
    return false;
}

// Fragment 0's group to the centre first, then each fragment's group in
// the order above onto it; a group that lies wholly under others waits for
// a later round, when those have gone to the centre (or, when only the
// emblem covers it, the emblem has gone aside). Done when one group is
// left and its glide to the centre is over: the half second to the win and
// the way back are the settling's (after `solve GerbMG &`, a shot shows the
// emblem whole).
bool SolveGerbMG(Walk& walk) {
    if (!Game()) return walk.Fail("the board GerbMG", "none");
    bool firstMoved = false;
    // The emblem's moves aside in a row that freed no group; as many as its
    // places without one, and none will.
    size_t asides = 0;
    constexpr size_t kAsides = 6;
    // Groups taken off a stack at the end of a round that moved nothing.
    int uncovers = 0;
    constexpr int kUncovers = 4 * qhGerb::kFragments;
    std::vector<int32_t> waiting = Order();
    while (!waiting.empty()) {
        std::vector<int32_t> later;
        std::string covered;
        for (int32_t number : waiting) {
            qhGerb* game = Game();
            if (!game) return walk.Fail("the board GerbMG", "gone before the emblem was whole");
            TransformNode* fragment = FragmentNumbered(game, number);
            if (!fragment) return walk.Fail("the fragment " + std::to_string(number), "none");
            Model* group = GroupOf(game, fragment);
            if (!group) return walk.Fail("the group of fragment " + std::to_string(number), "none");
            if (firstMoved && group == GroupOf(game, FragmentNumbered(game, 0))) continue;
            math::vector2 from;
            // Fragment 0's group goes first: what lies on it goes aside (as
            // many times as there are fragments at most). The others wait
            // for those on them to go to the emblem.
            for (int tries = 0; !firstMoved && !PressPoint(game, group, &from) && tries < qhGerb::kFragments;
                 ++tries) {
                if (!Uncover(walk, group)) break;
                game = Game();
                if (!game) return walk.Fail("the board GerbMG", "gone before the emblem was whole");
                group = GroupOf(game, fragment);
                if (!group) return walk.Fail("the group of fragment " + std::to_string(number), "none");
            }
            if (!PressPoint(game, group, &from)) {
                if (!firstMoved) return walk.Fail("a free point on the group of " + std::string(group->GetName()), "none");
                later.push_back(number);
                covered = group->GetName();
                continue;
            }
            Model* emblem = firstMoved ? GroupOf(game, FragmentNumbered(game, 0)) : nullptr;
            const math::vector2 goal = emblem ? qhGerb::PointOf(emblem)->GetWorldPosition() : kCentre;
            const math::vector2 to = from + (goal - qhGerb::PointOf(group)->GetWorldPosition());
            if (!walk.DragBetween(from, to)) return false;
            firstMoved = true;
            game = Game();
            if (!game) return walk.Fail("the board GerbMG", "gone before the emblem was whole");
            if (game->GetGroups().size() == 1) {
                // The last join's glide and the emblem's to the centre.
                for (int i = 0; i < 600 && game->GetCountdown() < 0.0f; ++i) {
                    if (!walk.Frames(1)) return false;
                    game = Game();
                    if (!game) return walk.Fail("the board GerbMG", "gone before the emblem was whole");
                }
                if (game->GetCountdown() < 0.0f) return walk.Fail("the emblem at the centre", "still gliding");
                return true;
            }
            if (!walk.Settle("solve GerbMG")) return false;
            // Let go on the emblem before any neighbour of it was there (one
            // waited under a pile): tried again in the next round.
            if (emblem) {
                game = Game();
                if (!game) return walk.Fail("the board GerbMG", "gone before the emblem was whole");
                if (GroupOf(game, fragment) != GroupOf(game, FragmentNumbered(game, 0))) {
                    later.push_back(number);
                    covered = GroupOf(game, fragment) ? GroupOf(game, fragment)->GetName() : "";
                }
            }
        }
        if (later.size() < waiting.size()) asides = 0;
        // A round that moved nothing: the first waiting group is taken off
        // its stack, or, with nothing on it but the emblem, the emblem goes aside.
        bool uncovered = false;
        if (later.size() == waiting.size() && uncovers < kUncovers) {
            qhGerb* game = Game();
            Model* group = game ? GroupOf(game, FragmentNumbered(game, later.front())) : nullptr;
            Model* emblem = game ? GroupOf(game, FragmentNumbered(game, 0)) : nullptr;
            if (group && CoveringGroup(game, group) != emblem) {
                ++uncovers;
                uncovered = Uncover(walk, group);
            }
        }
        if (later.size() == waiting.size() && !uncovered &&
            (asides >= kAsides || !MoveEmblemAside(walk, asides++)))
            return walk.Fail("a free point on the group of " + covered, "none in a whole round");
        waiting = later;
    }
    qhGerb* game = Game();
    return walk.Fail("one group", game ? std::to_string(game->GetGroups().size()) + " groups" : "no board");
}

SolverRegistration s_GerbMGSolver("GerbMG", &SolveGerbMG);

}  // namespace
}  // namespace walk::gerbmg_solver
