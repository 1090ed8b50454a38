/*
 * Runs the emblem jigsaw: fragments dealt over a cloth are dragged together until one group is
 * left, which glides to the centre and wins. Each fragment gets a mark at the screen centre while
 * the panel's own layout still stands, so two fragments fit when their marks meet. Enter therefore
 * deals before it restores. Update then sends a press to PickUp and a release to Drop, and busy_
 * shuts out the mouse during glides. groups_ holds the leading fragments with the joined ones as
 * their children, and RefreshRecords copies both into static records that outlive the board.
 */
#include "minigames/qhGerb.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "minigames/BoardArea.h"
#include "minigames/BoardRecords.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"
#include "ui/PanelControl.h"

namespace {

const char* const kReturnScene = "Reliquaire";
constexpr int32_t kReturnChapter = 8;
const char* const kFragmentPattern = "oskolki_*";
// The length of the pattern before its star, so "oskolki_12" is read from its "1". A change of the
// pattern needs a change here.
constexpr size_t kNumberAt = 8;
// Half of 800 by 600. Every mark starts here, so a group whose mark is back here lies where the
// panel first put it.
const math::vector2 kCentre(400.0f, 300.0f);
constexpr float kBoardWidth = 800.0f;
constexpr float kBoardHeight = 600.0f;
// A cloth the draws cannot find (hidden, or off the screen) ends the deal
// rather than the game.
constexpr int32_t kDealTries = 100000;
// Draws for a place where the fragment lies clear of those dealt before it;
// past them (a cloth too crowded) it may lie over them; past as many again
// (a cloth that cannot hold it whole clear of the HUD) its corner on the
// cloth is all that is asked.
constexpr int32_t kClearDraws = 4000;
// Counted on top of kClearDraws: draws 0-3999 ask for everything, 4000-7999 drop the distance to
// other fragments, and from 8000 on only the corner counts.
constexpr int32_t kWholeDraws = 4000;
// The minigames' HUD: a fragment dealt under it could not be seen or taken.
const char* const kHudPanel = "MinigameMenu";
constexpr int32_t kClueFound = 11;
constexpr int32_t kClueDone = 10;

qhLevel* MakeGerb() { return new qhGerb(); }
MinigameClassRegistration s_qhGerb("qhGerb", &MakeGerb);

// The order of the fields is the stored format and must match Read. A group with two joined
// fragments writes a 2 and then two runs of name, x and y.
void Write(Saver& s, const qhGerb::Record& r) {
    s.WriteString(r.name);
    s.WriteFloat(r.x);
    s.WriteFloat(r.y);
    s.WriteInt(r.layer);
    s.WriteInt(static_cast<int32_t>(r.parts.size()));
    for (const qhGerb::Part& part : r.parts) {
        s.WriteString(part.name);
        s.WriteFloat(part.x);
        s.WriteFloat(part.y);
    }
}

// Each read stands before its "&& ok", so a failed field does not short-circuit the next read and
// shift what follows.
bool Read(Saver& s, qhGerb::Record& r) {
    bool ok = s.ReadString(r.name);
    ok = s.ReadFloat(r.x) && ok;
    ok = s.ReadFloat(r.y) && ok;
    ok = s.ReadInt(r.layer) && ok;
    int32_t count;
    ok = s.ReadInt(count) && ok;
    // The count comes from the stream, so it is checked against the size of a part before it may
    // drive the loop.
    if (!s.FitsCount(count, qhGerb::kPartSize)) return false;
    for (int32_t i = 0; i < count; ++i) {
        qhGerb::Part part;
        bool read = s.ReadString(part.name);
        read = s.ReadFloat(part.x) && read;
        read = s.ReadFloat(part.y) && read;
        // A part with a failed field is left out, yet the loop reads on and the failure is still
        // reported through ok.
        if (read) r.parts.push_back(std::move(part));
        ok = ok && read;
    }
    return ok;
}

// Left squared to spare the root; callers square their limit instead. A gap of (3, 4) gives 25,
// which is compared with limit * limit.
float SquaredDistance(const math::vector2& a, const math::vector2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A picture needs finite corners and some area. Empty, inverted, infinite or NaN boxes fail, and
// the callers then treat the node as showing nothing.
bool Drawn(const math::rect& r) {
    return Finite(r.min.x, r.min.y) && Finite(r.max.x, r.max.y) && r.min.x < r.max.x && r.min.y < r.max.y;
}

// Boxes that share more than an edge.
bool Overlap(const math::rect& a, const math::rect& b) {
    // The comparisons are strict: x ranges 0-10 and 10-20 only touch, as 10 < 10 fails.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// What a dealt fragment must stay clear of: what the HUD shows and the
// board's own hover zones, where a press belongs to them.
std::vector<math::rect> Blockers(Model* backZone, Model* buttonsZone) {
    std::vector<math::rect> blockers;
    std::vector<Model*> nodes;
    if (PaneObject* hud = PanelManager::Instance()->FindPanel(kHudPanel))
        nodes = hud->FindChildren<Model>("*", true);
    nodes.push_back(backZone);
    nodes.push_back(buttonsZone);
    for (Model* node : nodes) {
        // Null zones and hidden nodes block nothing. The list is built anew at every call, so a
        // HUD node shown later counts from the next drop on.
        if (!node || !node->IsVisible(false)) continue;
        const math::rect& bounds = node->GetWorldBounds();
        if (Drawn(bounds)) blockers.push_back(bounds);
    }
    return blockers;
}

}  // namespace

// ---- the centre mark ----

void qhGerbPoint::SetLayer(int32_t k) {
    // Sorts the mark's own fragment, then walks everything below that fragment with a stack of its
    // own and gives each further mark the same layer, so a group changes its place in the drawing
    // order as one. A mark without a parent just notes its number.
    ApplyLayer(k);
    TransformNode* fragment = GetParent();
    if (!fragment) return;
    // Every other mark below the fragment: its joined fragments' (and,
    // while a join glides, the marks below the joining group).
    std::vector<TransformNode*> pending;
    for (TransformNode* c = fragment->GetFirstChild(); c; c = c->GetNextSibling()) pending.push_back(c);
    while (!pending.empty()) {
        TransformNode* node = pending.back();
        pending.pop_back();
        if (node == this) continue;
        if (auto* point = dynamic_cast<qhGerbPoint*>(node)) point->ApplyLayer(k);
        for (TransformNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) pending.push_back(c);
    }
}

// The sort is worked out from the stored base and not from the current sort, so repeated calls do
// not add up. With a stride of 24, layer 2 lies 24 * 2 * 4 = 192 above the base.
void qhGerbPoint::ApplyLayer(int32_t k) {
    stackLayer_ = k;
    if (TransformNode* fragment = GetParent()) fragment->SetSort(baseSort_ + stride_ * k * 4, true, false);
}

// ---- the stored board ----

std::vector<qhGerb::Record>& qhGerb::Records() {
    // One list for all instances, made on first use. It stays when a board is closed, which is how
    // the next Enter finds the old layout.
    static std::vector<Record> records;
    return records;
}

void qhGerb::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhGerb::LoadState(Saver& stream) {
    boards::Dropped dropped =
        boards::LoadRecords(stream, Records(), kRecordSize, &Read, [](const Record& r) { return r.name; });
    // Joined fragments are records as well: the first of a name in a group
    // wins, over-long names go, and the whole board keeps kMostRecords of
    // them at most (it has fewer fragments than that), said in the same line.
    size_t joined = 0;
    for (Record& record : Records()) {
        const boards::Dropped parts = boards::KeepFirstOfEach(record.parts, [](const Part& part) { return part.name; });
        dropped.repeats += parts.repeats;
        dropped.tooLong += parts.tooLong;
        dropped.pastMost += parts.pastMost;
        // The cap is shared by all groups, and std::min keeps the unsigned subtraction from
        // wrapping. Were the cap 100, with 90 parts kept so far, a group of 15 would have room for
        // 10 and lose its last 5.
        const size_t room = boards::kMostRecords - std::min(joined, boards::kMostRecords);
        if (record.parts.size() > room) {
            dropped.pastMost += static_cast<int32_t>(record.parts.size() - room);
            record.parts.resize(room);
        }
        joined += record.parts.size();
    }
    boards::LogDropped("emblem jigsaw", dropped);
}

// A literal nullptr picks this overload, a null qhGerb* the one below. Both empty the records and
// touch no open board.
void qhGerb::RestoreState(std::nullptr_t) { Records().clear(); }

// Rebuilds groups_ from the records. For each record it finds the leading fragment, hangs the
// parts below it, tests the result and then accepts the group or undoes all of it. The board must
// be dealt before this: the deal makes the marks that are measured here, and its places are what a
// refused group returns to.
void qhGerb::RestoreState(qhGerb* game) {
    if (!game) {
        Records().clear();
        return;
    }
    std::vector<ref<Model>> placed;
    const auto isPlaced = [&placed](const Model* fragment) {
        return std::any_of(placed.begin(), placed.end(), [fragment](const ref<Model>& p) { return p.Is(fragment); });
    };
    int32_t skippedGroups = 0;
    int32_t skippedParts = 0;
    int32_t clamped = 0;
    int32_t top = -1;
    boards::PassOver passOver("emblem jigsaw");
    // Enter has listed every fragment as a group of its own; from here on only accepted groups
    // and, at the end, the loose fragments are listed.
    game->groups_.clear();
    for (const Record& record : Records()) {
        Model* group = game->FindFragment(record.name);
        // A leader that is unknown or already placed costs the whole record. Its parts stay free
        // for a later record or end up loose.
        if (!group || isPlaced(group)) {
            ++skippedGroups;
            continue;
        }
        // Where each fragment of the group was dealt, to go back to when
        // the group cannot lie as stored; the group's own first.
        struct Dealt {
            Model* fragment;
            TransformNode* under;
            math::vector2 at;
        };
        std::vector<Dealt> dealt = {{group, group->GetParent(), group->GetPosition()}};
        const auto mine = [&dealt](const Model* fragment) {
            return std::any_of(dealt.begin(), dealt.end(), [fragment](const Dealt& d) { return d.fragment == fragment; });
        };
        const bool finite = Finite(record.x, record.y);
        if (finite) group->SetWorldPosition(math::vector2(record.x, record.y));
        // Empty means that nothing is wrong so far. Only the first reason found is kept, for the
        // log.
        std::string off = finite ? "" : "no number";
        for (const Part& part : record.parts) {
            Model* fragment = game->FindFragment(part.name);
            // The group itself or a fragment placed before would make a cycle or take it from its group.
            if (!fragment || isPlaced(fragment) || mine(fragment)) {
                ++skippedParts;
                continue;
            }
            dealt.push_back({fragment, fragment->GetParent(), fragment->GetPosition()});
            fragment->SetParent(group, false);
            if (Finite(part.x, part.y)) fragment->SetPosition(math::vector2(part.x, part.y));
            // After a first fault the remaining parts are still hung below the group and noted in
            // dealt, only not tested, so the undo below covers them all alike.
            if (!off.empty()) continue;
            if (!Finite(part.x, part.y) || !game->AtJoinedPlace(fragment, group)) {
                char why[320];
                std::snprintf(why, sizeof why, "%s in it at (%g, %g), %s", part.name.c_str(),
                              static_cast<double>(part.x), static_cast<double>(part.y),
                              Finite(part.x, part.y) ? "not where it joins" : "no number");
                off = why;
            }
        }
        // Asked after the parts are attached, because WhereNot looks at the joined fragments as
        // well as the leader.
        if (off.empty())
            if (const char* where = game->WhereNot(group)) off = where;
        if (!off.empty()) {
            // The group and every fragment stored in it as they were dealt, each a group of its own.
            for (auto d = dealt.rbegin(); d != dealt.rend(); ++d) {
                // Runs backwards, so the parts leave the group before the group itself moves. The
                // dealt position was read under the old parent, so the parent has to be set before
                // the position.
                d->fragment->SetParent(d->under, false);
                d->fragment->SetPosition(d->at);
            }
            passOver("emblem jigsaw: %s stored at (%g, %g), %s: dealt anew%s", record.name.c_str(),
                     static_cast<double>(record.x), static_cast<double>(record.y), off.c_str(),
                     dealt.size() > 1 ? " with its joined fragments" : "");
            // Nothing of this group has gone into placed, so its fragments may still be taken by a
            // later record or are listed as loose below.
            continue;
        }
        game->groups_.emplace_back(group);
        for (const Dealt& d : dealt) placed.emplace_back(d.fragment);
        // A layer past the picked one would only push the sorts out of reach.
        const int32_t layer = std::clamp(record.layer, 0, kPickedLayer);
        if (layer != record.layer) ++clamped;
        top = std::max(top, layer);
        if (qhGerbPoint* point = PointOf(group)) point->SetLayer(layer);
    }
    int32_t loose = 0;
    for (const ref<Model>& fragment : game->fragments_) {
        if (!fragment.IsValid() || isPlaced(fragment.Get())) continue;
        // A fragment no record names stays a group of its own, on top.
        game->groups_.push_back(fragment);
        // top starts at -1, so with nothing restored the first loose fragment gets layer 0. After
        // restored layers 0 and 5 it gets 6, up to the limit of kPickedLayer.
        top = std::min(top + 1, kPickedLayer);
        if (qhGerbPoint* point = PointOf(fragment.Get())) point->SetLayer(top);
        ++loose;
    }
    if (skippedGroups + skippedParts + loose + clamped > 0) {
        LogPrintf("emblem jigsaw: %i stored groups and %i joined fragments passed over (no such fragment, or one "
                  "named twice), %i fragments left where dealt, %i layers brought into 0-%i",
                  skippedGroups, skippedParts, loose, clamped, kPickedLayer);
    }
    // Writes the records anew from the board as it now stands, so that refused groups and clamped
    // layers are not met again on the next visit.
    game->RefreshRecords();
}

// ---- the neighbours ----

const std::vector<int32_t>& qhGerb::NeighbourTable() {
    // Each row is a fragment's number, the numbers it touches and a closing -1. Every pair stands
    // in both rows (0 names 21, and 21 names 0). Neighbours tests one direction only and relies on
    // this, so an entry added to one row needs its counterpart in the other.
    static const std::vector<int32_t> table = {
        0,  1,  2,  3,  5,  21, 22, -1,                       //
        1,  0,  5,  13, -1,                                   //
        2,  0,  3,  -1,                                       //
        3,  0,  2,  13, -1,                                   //
        4,  8,  9,  10, 18, 19, 20, 22, -1,                   //
        5,  0,  1,  13, 18, 19, 21, -1,                       //
        6,  7,  13, 14, -1,                                   //
        7,  6,  8,  12, 13, 14, 15, 16, 18, -1,               //
        8,  4,  7,  9,  16, 17, 18, -1,                       //
        9,  4,  8,  10, 17, -1,                               //
        10, 4,  9,  -1,                                       //
        11, 13, 14, -1,                                       //
        12, 7,  14, 15, 16, -1,                               //
        13, 1,  3,  5,  6,  7,  11, 14, -1,                   //
        14, 6,  7,  11, 12, 13, -1,                           //
        15, 7,  12, 16, -1,                                   //
        16, 7,  8,  12, 15, 17, -1,                           //
        17, 8,  9,  16, -1,                                   //
        18, 4,  5,  7,  8,  19, -1,                           //
        19, 4,  5,  18, 20, 21, -1,                           //
        20, 4,  19, 21, -1,                                   //
        21, 0,  5,  19, 20, 22, -1,                           //
        22, 0,  4,  21, -1,                                   //
    };
    return table;
}

// The digit test turns away short names and those with a letter or a sign at index 8. Numbers
// outside the range give -1 too, and callers must check for it before they shift by the number.
int32_t qhGerb::NumberOf(const std::string& name) {
    if (name.size() <= kNumberAt || !std::isdigit(static_cast<unsigned char>(name[kNumberAt]))) return -1;
    const int32_t number = StrToInt(name.c_str() + kNumberAt);
    return number >= 0 && number < kFragments ? number : -1;
}

// Reads the flat table with one flag: the entry after a -1 owns the row, those behind it are its
// neighbours. For number 2 the row is 2, 0, 3, and the mask is 4 + 1 + 8 = 13, the fragment's own
// bit included. A number out of range gives 0, which joins nothing.
int32_t qhGerb::NeighbourMask(int32_t number) {
    if (number < 0 || number >= kFragments) return 0;
    const std::vector<int32_t>& table = NeighbourTable();
    int32_t mask = 0;
    bool own = true;
    int32_t current = -1;
    for (int32_t entry : table) {
        if (entry < 0) {
            own = true;
            continue;
        }
        if (own) {
            current = entry;
            own = false;
            if (current == number) mask |= 1 << entry;
        } else if (current == number) {
            mask |= 1 << entry;
        }
    }
    return mask;
}

// ---- the board ----

qhGerbPoint* qhGerb::PointOf(const TransformNode* fragment) {
    // Looks at direct children only. The marks of joined fragments lie one level deeper and so are
    // not mistaken for the group's own.
    if (!fragment) return nullptr;
    for (TransformNode* c = fragment->GetFirstChild(); c; c = c->GetNextSibling())
        if (auto* point = dynamic_cast<qhGerbPoint*>(c)) return point;
    return nullptr;
}

// Tests membership in fragments_ and not just the type, because fragments share their parents with
// marks and other nodes. A null node gives false.
bool qhGerb::IsFragment(const TransformNode* node) const {
    const auto* model = dynamic_cast<const Model*>(node);
    return model && std::any_of(fragments_.begin(), fragments_.end(),
                                [model](const ref<Model>& f) { return f.Is(model); });
}

Model* qhGerb::FindFragment(const std::string& name) const {
    for (const ref<Model>& fragment : fragments_)
        if (fragment.IsValid() && name == fragment->GetName()) return fragment.Get();
    return nullptr;
}

// Direct children are enough once the glides have ended, as OnJoined brings every group down to a
// leader and one level below it. The leader itself is not in the result, so callers add it where
// they need it.
std::vector<Model*> qhGerb::JoinedOf(const TransformNode* group) const {
    std::vector<Model*> joined;
    if (!group) return joined;
    for (TransformNode* c = group->GetFirstChild(); c; c = c->GetNextSibling())
        if (IsFragment(c)) joined.push_back(static_cast<Model*>(c));
    return joined;
}

// No field notes what is carried: it is the fragment found below the hand. Giving that fragment
// another parent therefore ends the carrying by itself.
Model* qhGerb::GetCarried() const {
    Model* hand = hand_.Get();
    if (!hand) return nullptr;
    for (TransformNode* c = hand->GetFirstChild(); c; c = c->GetNextSibling())
        if (IsFragment(c)) return static_cast<Model*>(c);
    return nullptr;
}

// ---- the level ----

qhGerb::qhGerb() = default;

qhGerb::~qhGerb() = default;

void qhGerb::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the minigame is released here.
    PaneObject* panel = OpenMainPanel("ch8_GerbMG");
    if (!panel) return;
    BindHudZones(panel);

    background_ = panel->FindByPath<Model>("background");
    // Every fragment goes into both lists. fragments_ keeps them all, while groups_ loses a leader
    // whenever it joins another group.
    for (PanelControl* fragment : panel->FindChildren<PanelControl>(kFragmentPattern, true)) {
        fragments_.emplace_back(fragment);
        groups_.emplace_back(fragment);
    }
    Deal();
    if (Model* emblem = panel->FindByPath<Model>("gerb")) emblem->SetVisible(false);
    // An empty node that Update moves with the mouse; whatever PickUp hangs below it follows
    // along.
    Model* hand = Model::Create(panel);
    hand->SetName("hand");
    hand_ = hand;

    // With nothing stored, the fresh deal is recorded at once, so a board left untouched comes
    // back with the same layout.
    if (Records().empty()) RefreshRecords();
    else RestoreState(this);
    SelectSkipTimerFlag("gerb");
    // A board left (or saved) within the last join's glide is whole already:
    // nothing is left to join, so it completes as that join would have.
    if (groups_.size() == 1 && fragments_.size() > 1) Centre();
}

// Every fragment at a random place (y drawn first, then x, over the
// screen) whose point lies on the cloth, as long as the draws last: its
// whole picture on the cloth and clear of the HUD, and, while the cloth has
// room, of the fragments dealt before it; so that a person sees and reaches
// each one.
void qhGerb::Deal() {
    math::random generator;
    SeedLayout(generator);
    Model* background = background_.Get();
    if (background) background->GetWorldMatrix();
    else LogPrintf("emblem jigsaw: no \"background\", the fragments stay where the panel puts them and every drop goes back");
    const std::vector<math::rect> blockers = Blockers(GetBackZone(), GetButtonsZone());
    std::vector<math::rect> dealt;
    int32_t crowded = 0;
    int32_t cornerOnly = 0;
    const auto count = static_cast<int32_t>(fragments_.size());
    // Set when a fragment finds no place at all. The later ones then skip the draws but still get
    // their mark and mask.
    bool lost = false;
    for (int32_t i = 0; i < count; ++i) {
        Model* fragment = fragments_[static_cast<size_t>(i)].Get();
        auto* point = new qhGerbPoint(count + 1, fragment->GetSort(true, false));
        point->SetName("point");
        point->SetParent(fragment, false);
        // Has to come before the fragment is moved. As a child, the mark keeps its offset from the
        // fragment: a shift by (100, 50) brings it to (500, 350), and any other fragment with the
        // same shift has its mark there too. That is the whole test for fitting together.
        point->SetWorldPosition(kCentre);
        // Distinct layers from the start let PickUp choose between fragments that lie over each
        // other.
        point->SetLayer(i);
        if (background && !lost) {
            // Where its picture lies with its corner at (x, y): as now, moved.
            const math::vector2 from = fragment->GetWorldPosition();
            const math::rect drawn = fragment->GetWorldBounds();
            const bool hasPicture = Drawn(drawn);
            auto whole = [&](const math::rect& r) {
                if (!hasPicture) return true;
                // HitTest takes one point, so the four corners stand for the whole picture; a gap
                // in the cloth between them would go unnoticed.
                const math::vector2 corners[] = {r.min, r.max, {r.min.x, r.max.y}, {r.max.x, r.min.y}};
                for (const math::vector2& corner : corners)
                    if (!background->HitTest(corner)) return false;
                return std::none_of(blockers.begin(), blockers.end(),
                                    [&r](const math::rect& b) { return Overlap(r, b); });
            };
            auto clear = [&](const math::rect& r) {
                return !hasPicture ||
                       std::none_of(dealt.begin(), dealt.end(), [&r](const math::rect& d) { return Overlap(r, d); });
            };
            int32_t tries = 0;
            for (; tries < kDealTries; ++tries) {
                // y takes the first number of each pair. Swapping the two lines would turn the
                // same seed into another layout.
                const float y = kBoardHeight * generator.NextFloat();
                const float x = kBoardWidth * generator.NextFloat();
                if (!background->HitTest(math::vector2(x, y))) continue;
                // The box moves as far as the fragment would. From (120, 80) to (220, 90) is (100,
                // 10), so a box from (100, 70) to (180, 130) is tested from (200, 80) to (280,
                // 140).
                const math::rect r = drawn.Offset(x - from.x, y - from.y);
                // Draws that miss the cloth count as tries too, so the stages below are limits on
                // all draws, not on the ones that hit.
                if (tries < kClearDraws + kWholeDraws && !whole(r)) continue;
                if (tries < kClearDraws && !clear(r)) continue;
                // Adds a bool as 0 or 1. A place found at draw 5000 counts as crowded, one at draw
                // 9000 as crowded and corner only.
                crowded += tries >= kClearDraws;
                cornerOnly += tries >= kClearDraws + kWholeDraws;
                fragment->SetWorldPosition(math::vector2(x, y));
                if (hasPicture) dealt.push_back(r);
                break;
            }
            // A success breaks out before the counter gets this far, so equality means that every
            // draw failed. The flag spares the other fragments the same 100000 draws.
            if (tries == kDealTries) {
                LogPrintf("emblem jigsaw: \"background\" takes no point of the screen, the fragments stay where "
                          "the panel puts them");
                lost = true;
            }
        }
        const int32_t number = NumberOf(fragment->GetName());
        if (number < 0) {
            LogPrintf("emblem jigsaw: %s has no number 0-22 at index 8, it joins nothing", fragment->GetName());
        }
        // The control's value carries the mask from here on, and the join tests read it back with
        // GetValue. Without a number it is 0.
        fragment->SetValue(NeighbourMask(number));
        fragment->LoadMask(nullptr);
    }
    if (crowded > 0) {
        LogPrintf("emblem jigsaw: the cloth has no room for %i fragments clear of the others, %i of them not even "
                  "whole clear of the HUD: dealt over them, those by their corner alone",
                  crowded, cornerOnly);
    }
}

bool qhGerb::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    // Centre leaves busy_ set, so a finished board takes no more presses while the countdown below
    // still runs.
    if (!busy_) {
        const Mouse* mouse = Mouse::Instance();
        const math::vector2 at = mouse->GetPosition();
        // The hand is moved before the press is looked at, so a group picked up in this tick is
        // hung on a hand that is already under the mouse.
        if (Model* hand = hand_.Get()) hand->SetWorldPosition(at);
        if (mouse->IsButtonPressed(0) && !GetCarried()) {
            PickUp(at);
            return true;
        }
        if (mouse->IsButtonReleased(0) && GetCarried()) Drop();
    }
    // Landing on 0 is not yet below it: the half second has run out only after.
    if (TickCountdown(countdown_, dt)) CompleteOnce();
    return true;
}

// Takes the highest group under the mouse, where a hit on any joined fragment counts for the whole
// group. On equal layers the group earlier in groups_ wins, because the comparison is strict.
// Without a hit nothing changes.
void qhGerb::PickUp(const math::vector2& at) {
    Model* taken = nullptr;
    int32_t best = 0;
    for (const ref<Model>& g : groups_) {
        Model* group = g.Get();
        const qhGerbPoint* point = PointOf(group);
        if (!group || !point) continue;
        bool hit = group->HitTest(at);
        for (Model* joined : JoinedOf(group)) hit = hit || joined->HitTest(at);
        if (hit && (!taken || point->GetStackLayer() > best)) {
            taken = group;
            best = point->GetStackLayer();
        }
    }
    if (!taken) return;
    // Must be read before the change of parent, since GlideBack uses it as a place below the pane
    // and not below the hand.
    pick_ = taken->GetPosition();
    taken->SetParent(hand_.Get(), true);
    // The highest layer makes the taken group sort last; the loop after the sort then numbers the
    // groups from 0 without gaps. If layers 0, 1 and 2 lose their lowest to the hand, the other
    // two become 0 and 1 and the taken one 2.
    PointOf(taken)->SetLayer(kPickedLayer);
    std::stable_sort(groups_.begin(), groups_.end(), [](const ref<Model>& a, const ref<Model>& b) {
        const qhGerbPoint* pa = PointOf(a.Get());
        const qhGerbPoint* pb = PointOf(b.Get());
        return (pa ? pa->GetStackLayer() : 0) < (pb ? pb->GetStackLayer() : 0);
    });
    for (size_t i = 0; i < groups_.size(); ++i)
        if (qhGerbPoint* point = PointOf(groups_[i].Get())) point->SetLayer(static_cast<int32_t>(i));
}

// Returns null when the group may lie where it is, otherwise a text with the reason. Drop only
// asks whether there is one, while RestoreState puts it into the log.
const char* qhGerb::WhereNot(Model* group) const {
    std::vector<Model*> all = JoinedOf(group);
    all.push_back(group);
    if (!background_.IsValid()) {
        // No cloth takes a drop; a stored group is kept where some of it
        // shows on the screen, as the panel may have put it.
        const math::rect area = boards::BoardArea(GetMainPane());
        return std::any_of(all.begin(), all.end(), [&area](Model* f) { return boards::LiesOnBoard(f, area); })
                   ? nullptr
                   : "off the board";
    }
    // Only the leader's own position has to be on the cloth; the joined fragments may reach past
    // it.
    if (!background_->HitTest(group->GetWorldPosition())) return "off the cloth";
    const std::vector<math::rect> hud = Blockers(GetBackZone(), GetButtonsZone());
    bool drawn = false;
    for (Model* fragment : all) {
        fragment->GetWorldMatrix();
        const math::rect bounds = fragment->GetWorldBounds();
        if (!Drawn(bounds)) continue;
        drawn = true;
        // Covered means wholly inside one single box: a fragment at x 110-190, y 20-60 is lost
        // under a box at x 100-200, y 0-80. One that sticks out anywhere can be reached, and one
        // such fragment is enough for the group.
        const bool under = std::any_of(hud.begin(), hud.end(), [&bounds](const math::rect& b) {
            return bounds.min.x >= b.min.x && bounds.max.x <= b.max.x && bounds.min.y >= b.min.y &&
                   bounds.max.y <= b.max.y;
        });
        if (!under) return nullptr;
    }
    // A group without any picture passes, as there is nothing the HUD could hide.
    return drawn ? "under the HUD" : nullptr;
}

// Joined fragments have their marks on one spot, so the distance between the marks tells whether a
// stored part fits its leader. A small slack is allowed in place of exact equality, and a missing
// mark counts as not fitting.
bool qhGerb::AtJoinedPlace(Model* fragment, Model* group) {
    qhGerbPoint* own = PointOf(fragment);
    qhGerbPoint* its = PointOf(group);
    if (!own || !its) return false;
    const float d2 = SquaredDistance(own->GetWorldPosition(), its->GetWorldPosition());
    return d2 <= kJoinedSlack * kJoinedSlack;
}

// Ends the carrying in one of three ways: back to where it was picked up, joined to the groups in
// reach, or left lying where it was let go.
void qhGerb::Drop() {
    Model* group = GetCarried();
    // Without the cloth no drop is taken.
    if (!background_.IsValid() || WhereNot(group)) {
        GlideBack(group);
        return;
    }
    const std::vector<Model*> targets = FindJoinTargets(group);
    if (!targets.empty()) {
        // Every group the drop reaches glides onto the first, the dropped one too.
        Join(group, targets.front());
        for (size_t i = 1; i < targets.size(); ++i) Join(targets[i], targets.front());
        return;
    }
    // Moving the group from the hand to the pane is what lets go of it. It must happen before the
    // records are made, so that they show the board at rest.
    group->SetParent(GetMainPane(), true);
    RefreshRecords();
}

// Compares every fragment of one group with every one of the other; a single touching pair is
// enough. Fragments without a number are passed over, because a shift by -1 is undefined.
bool qhGerb::Neighbours(Model* a, Model* b) const {
    std::vector<Model*> as = JoinedOf(a);
    as.push_back(a);
    std::vector<Model*> bs = JoinedOf(b);
    bs.push_back(b);
    for (Model* x : as) {
        const int32_t number = NumberOf(x->GetName());
        if (number < 0) continue;
        for (Model* y : bs)
            if (y->GetValue() & (1 << number)) return true;
    }
    return false;
}

std::vector<Model*> qhGerb::FindJoinTargets(Model* carried) const {
    std::vector<Model*> targets;
    qhGerbPoint* carriedPoint = PointOf(carried);
    if (!carried || !carriedPoint) return targets;
    // All distances are taken from the dropped group's mark, also for groups that are reached
    // through another target.
    const math::vector2 p = carriedPoint->GetWorldPosition();
    // A group joins when it neighbours the dropped group or one it joins:
    // tried again after every find, so that the order of the groups
    // decides nothing.
    for (bool found = true; found;) {
        // The loop ends with the first pass that adds nothing. If B stands before C in groups_ and
        // touches only C, the first pass takes C and the second takes B through it.
        found = false;
        for (const ref<Model>& t : groups_) {
            Model* target = t.Get();
            if (!target || target == carried || std::find(targets.begin(), targets.end(), target) != targets.end())
                continue;
            qhGerbPoint* point = PointOf(target);
            // Written as a negated "less than", so that a NaN distance is passed over as well.
            if (!point || !(SquaredDistance(point->GetWorldPosition(), p) < kJoinDistance * kJoinDistance)) continue;
            bool touches = Neighbours(carried, target);
            for (size_t i = 0; i < targets.size() && !touches; ++i) touches = Neighbours(targets[i], target);
            if (!touches) continue;
            targets.push_back(target);
            found = true;
        }
    }
    return targets;
}

void qhGerb::GlideBack(Model* group) {
    busy_ = true;
    group->SetParent(GetMainPane(), true);
    // If no animator takes over, the move is made at once and the callback called by hand;
    // otherwise busy_ would stay set and the board would take no more presses.
    if (!SetAnimatorThen(group->MoveAtSpeed(pick_, kReturnSpeed), &qhGerb::OnGlideEnd, this)) {
        group->SetPosition(pick_);
        OnGlideEnd(group);
    }
}

void qhGerb::OnGlideEnd(TransformNode*) { busy_ = false; }

Model* qhGerb::FindJoinTarget(Model* fragment, Model* carried) const {
    qhGerbPoint* carriedPoint = PointOf(carried);
    if (!fragment || !carriedPoint) return nullptr;
    const math::vector2 p = carriedPoint->GetWorldPosition();
    const int32_t number = NumberOf(fragment->GetName());
    const int32_t m = number < 0 ? 0 : 1 << number;
    const std::vector<Model*> own = JoinedOf(fragment);
    for (const ref<Model>& t : groups_) {
        Model* target = t.Get();
        if (!target || target == fragment || target == carried) continue;
        qhGerbPoint* point = PointOf(target);
        if (!point || !(SquaredDistance(point->GetWorldPosition(), p) < kJoinDistance * kJoinDistance)) continue;
        if (target->GetValue() & m) return target;
        for (Model* r : JoinedOf(target)) {
            if (r->GetValue() & m) return target;
            const int32_t rNumber = NumberOf(r->GetName());
            const int32_t bit = rNumber < 0 ? 0 : 1 << rNumber;
            for (Model* s : own)
                if (s->GetValue() & bit) return target;
        }
    }
    return nullptr;
}

// Hangs the group below the target at once and lets it glide to its fitting place there. The
// target stays the leader and does not move.
void qhGerb::Join(Model* group, Model* target) {
    busy_ = true;
    // Several groups can glide after one drop, so they are counted and busy_ is released by the
    // last one.
    ++joining_;
    group->SetParent(target, true);
    // Worked out after the change of parent, because the position is now relative to the target.
    // The gap between the marks is the way still to go: from (30, 40), with the target's mark at
    // (500, 350) and the group's at (490, 345), the goal is (40, 45).
    const math::vector2 goal =
        group->GetPosition() + (PointOf(target)->GetWorldPosition() - PointOf(group)->GetWorldPosition());
    // Leaves the list before the glide ends, so the size of groups_ already tells OnJoined whether
    // the emblem is whole.
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [group](const ref<Model>& g) { return g.Is(group); }),
                  groups_.end());
    if (!SetAnimatorThen(group->MoveAtSpeed(goal, kJoinSpeed), &qhGerb::OnJoined, this)) {
        group->SetPosition(goal);
        OnJoined(group);
    }
}

// Flattens the group that has arrived: all fragments below it, at whatever depth, become children
// of its new leader. JoinedOf and RefreshRecords look just one level down and would miss them
// otherwise.
void qhGerb::OnJoined(TransformNode* node) {
    if (joining_ > 0) --joining_;
    busy_ = joining_ > 0;
    if (!node) return;
    TransformNode* parent = node->GetParent();
    std::vector<Model*> below;
    std::vector<TransformNode*> pending = {node};
    while (!pending.empty()) {
        TransformNode* n = pending.back();
        pending.pop_back();
        for (TransformNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
            if (IsFragment(c)) below.push_back(static_cast<Model*>(c));
            pending.push_back(c);
        }
    }
    // Done after the walk, since a change of parent during it would alter the sibling chain being
    // followed.
    for (Model* fragment : below) fragment->SetParent(parent, true);
    // Setting the same layer again passes it on to the marks that have just come into a group and
    // still carry the sort of their old one.
    for (const ref<Model>& group : groups_)
        if (qhGerbPoint* point = PointOf(group.Get())) point->SetLayer(point->GetStackLayer());
    // The board is recorded once every glide of the drop has ended.
    if (busy_) return;
    RefreshRecords();
    if (groups_.size() == 1) Centre();
}

// Brings the last group's mark back to the centre and so the whole emblem to its place in the
// panel. busy_ is not released afterwards, which keeps the board closed until the end.
void qhGerb::Centre() {
    Model* emblem = groups_.front().Get();
    if (!emblem || !PointOf(emblem)) return;
    busy_ = true;
    // The emblem is whole: the board is won, nothing is left to skip.
    DisableSkip();
    // A mark at (420, 310) gives a move by (-20, -10). The leader moves and its joined fragments
    // follow as children.
    const math::vector2 goal = emblem->GetPosition() + (kCentre - PointOf(emblem)->GetWorldPosition());
    if (!SetAnimatorThen(emblem->MoveAtSpeed(goal, kJoinSpeed), &qhGerb::OnCentred, this)) {
        emblem->SetPosition(goal);
        OnCentred(emblem);
    }
}

// The delay starts when the emblem has arrived, not when the last join was made; Update counts it
// down and then completes the board.
void qhGerb::OnCentred(TransformNode*) { countdown_ = kWinDelay; }

// Writes the list anew each time instead of changing single entries. A leader is stored with its
// world position, a joined fragment with its position relative to the leader, and RestoreState
// sets them back in just that way. A change to one needs the same change in the other.
void qhGerb::RefreshRecords() {
    Records().clear();
    for (const ref<Model>& g : groups_) {
        Model* group = g.Get();
        if (!group) continue;
        const math::vector2 at = group->GetWorldPosition();
        const qhGerbPoint* point = PointOf(group);
        Record record{group->GetName(), at.x, at.y, point ? point->GetStackLayer() : 0, {}};
        // The type test takes the fragments, which Enter collected as PanelControls, and leaves
        // out the mark hanging beside them.
        for (TransformNode* c = group->GetFirstChild(); c; c = c->GetNextSibling())
            if (dynamic_cast<PanelControl*>(c)) record.parts.push_back({c->GetName(), c->GetPosition().x, c->GetPosition().y});
        Records().push_back(std::move(record));
    }
}

// A negative countdown means that none is running. As busy_ stays set after the emblem is centred,
// the first test needs the countdown to tell a glide from the wait before the end.
std::string qhGerb::PendingWork() const {
    if (busy_ && countdown_ < 0.0f) return "a fragment gliding";
    if (countdown_ >= 0.0f && !IsFinished()) return "win countdown";
    return qhMinigame::PendingWork();
}

// ---- the end ----

void qhGerb::Complete() {
    // The way back is closed first, because OnBack starts the same scene that is started at the
    // end here.
    DisableBackZone();
    SetGlobalFlag("ch8_EmblemMG_Complete", 1);
    PlaySoundEffect("cmn_mg_win", -1.0f);
    qhDiary::Instance()->ActivateClue(kClueFound);
    qhDiary::Instance()->DeactivateClue(kClueDone, true);
    qhGameManager::Instance()->StartAdventure(kReturnScene, kReturnChapter, true);
}

// Writes no positions itself: the records already hold the board as the last settled drop or join
// left it.
void qhGerb::OnBack(PanelControl*) {
    MarkLeft();
    qhGameManager::Instance()->StartAdventure(kReturnScene, kReturnChapter, true);
}

void qhGerb::ShowInstructions() { ShowTextId("$ID_CH8_ReliquaireMG_SHint"); }
