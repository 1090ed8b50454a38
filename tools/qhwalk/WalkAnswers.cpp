// The answers check (Options::answers): every shown zone of a scene that is
// drawn for what it is answers a click, with nothing held and with an item.
//
// A probe must not disturb the walk, so it runs in a copy of the game: the
// walk's process forks at its settled state (platform::testing::ForkedChild),
// the copy aims at each zone to probe (by sight, up to sixteen in one frame
// drawn: the costly part, done once for every zone and both hands) and forks
// again for each tap, whose copy taps, watches, tells one line and ends; the
// copy of the state tells the walk a line for each probe and ends, and the walk
// goes on from the exact state it had. What the child could share with the walk
// is made its own first: the walk's other threads are not in the child (the
// clocked audio output sleeps on the fixed-step clock, whose sleeps the child
// ends; the software device's bands and the texture loading helpers run on the
// child's one thread), its files are not written (every step of a file's
// replacement refused: the player's files stay the walk's), and its log file,
// log lines and shots go nowhere. A copy is made only while every other thread
// waits parked with no lock held (platform::OthersParked: those sleeps and idle
// pools), so the child finds no lock another thread took; else the step fails.
// Each copy leads a process group of its own, is killed with it, and ends with
// its parent: none outlives the walk. A probe that cannot check (nothing to aim
// at, a copy that hung or ended without a word) fails the walk; a zone is
// probed again when its state changes.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Parking.h"
#include "platform/sys/ReplaceFile.h"
#include "platform/testing/ForkedChild.h"
#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace walk {

namespace {

// How long a probe watches after its tap at most (game time): a tap that
// answers is seen at once, a silent one settles within a few frames.
constexpr double kProbeSeconds = 5.0;
// After a copy's silence (Options::probeGuardMs), how long an end it
// already met has to show (real time) before the copy counts as hung.
constexpr int kEndGraceMs = 2000;

bool RefuseWrite(platform::WriteStep, const std::string&) { return false; }

// A node as a person sees it: shown, its value, and the frame its picture
// shows (a dial's digit is a frame; the frames of an animation playing,
// which move by themselves, count as one).
struct NodeSeen {
    bool shown = false;
    int32_t value = 0;
    std::vector<int64_t> frames;
    bool operator==(const NodeSeen& o) const { return shown == o.shown && value == o.value && frames == o.frames; }
    bool operator!=(const NodeSeen& o) const { return !(*this == o); }
};

// What a tap may change that a person sees or the game keeps: the level, the
// open panels, the nodes of the scene's panels (shown, value, frame), the
// player's flags and scene flags, the item bar's records.
struct Seen {
    const qhLevel* level = nullptr;
    std::vector<std::pair<const PaneObject*, std::string>> panels;
    std::map<const TransformNode*, NodeSeen> nodes;
    qhUnique::FlagMap flags;
    std::vector<qhUnique::SceneRecord> records;
    std::vector<std::string> items;
};

NodeSeen SeenOf(TransformNode* node) {
    NodeSeen seen{node->IsVisible(false), node->GetValue(), {}};
    if (auto* model = dynamic_cast<Model*>(node))
        for (int32_t i = 0; i < model->GetSpriteCount(); ++i)
            if (auto* frames = dynamic_cast<SpriteAnim*>(model->GetSprite(i)))
                seen.frames.push_back(frames->IsPlaying() ? -1 : frames->GetCurrentFrame());
    return seen;
}

void AddNodes(TransformNode* node, std::map<const TransformNode*, NodeSeen>* out) {
    for (; node; node = node->GetNextSibling()) {
        (*out)[node] = SeenOf(node);
        AddNodes(node->GetFirstChild(), out);
    }
}

// A zone's state as a person sees it: the zone and the pictures that show
// it, each shown or not, its value and its frames. A zone is probed again,
// with each hand, when its state changes.
std::string ZoneState(TransformNode* zone, const std::vector<TransformNode*>& pictures) {
    std::string state;
    auto add = [&state](TransformNode* node) {
        const NodeSeen seen = SeenOf(node);
        state += (seen.shown ? "s" : "h") + std::to_string(seen.value);
        for (const int64_t frame : seen.frames) state += "," + std::to_string(frame);
        state += ";";
    };
    add(zone);
    for (TransformNode* picture : pictures) add(picture);
    return state;
}

// The text popup's opening and closing is a line, not an act: it is told by
// the level's shown text.
bool IsTextPopup(const std::string& name) { return name == "AdvTutorial"; }

Seen Look() {
    Seen seen;
    qhLevel* level = CurrentLevel();
    seen.level = level;
    if (PanelManager::Exists())
        for (PaneObject* pane : PanelManager::Instance()->FindPanels("*"))
            if (!pane->IsClosing() && pane->GetName() && !IsTextPopup(pane->GetName()))
                seen.panels.push_back({pane, pane->GetName()});
    std::sort(seen.panels.begin(), seen.panels.end());
    if (qhAdventure* scene = CurrentScene()) {
        for (PaneObject* pane : {scene->GetMainPane(), scene->GetMainPanel()}) {
            if (!pane) continue;
            seen.nodes[pane] = SeenOf(pane);
            AddNodes(pane->GetFirstChild(), &seen.nodes);
        }
    }
    if (qhUnique* player = qhUnique::Current()) {
        seen.flags = player->GetGlobalFlags();
        seen.records = player->GetSceneRecords();
    }
    if (qhInventory::Exists())
        for (const qhInventory::Record& r : qhInventory::Instance()->GetRecords())
            seen.items.push_back(r.name + " " + std::to_string(r.count) + "/" + std::to_string(r.total));
    return seen;
}

std::string NodeName(const TransformNode* node) {
    return Walk::NodeLabel(const_cast<TransformNode*>(node));
}

// What differs from before (the first difference found), or "".
std::string Difference(const Seen& before, const Seen& now) {
    if (now.level != before.level) {
        const qhLevel* level = now.level;
        return "the level changed to " + (level ? level->GetSceneName() : std::string("none"));
    }
    if (now.panels != before.panels) {
        for (const auto& p : now.panels)
            if (std::find(before.panels.begin(), before.panels.end(), p) == before.panels.end())
                return "the panel " + p.second + " opened";
        for (const auto& p : before.panels)
            if (std::find(now.panels.begin(), now.panels.end(), p) == now.panels.end())
                return "the panel " + p.second + " closed";
    }
    if (now.nodes != before.nodes) {
        for (const auto& [node, state] : now.nodes) {
            const auto it = before.nodes.find(node);
            if (it == before.nodes.end()) {
                if (state.shown) return NodeName(node) + " appeared";
                continue;
            }
            if (it->second.shown != state.shown) return NodeName(node) + (state.shown ? " was shown" : " was hidden");
            if (it->second.value != state.value)
                return NodeName(node) + "'s value " + std::to_string(it->second.value) + " -> " +
                       std::to_string(state.value);
            if (it->second.frames != state.frames) return NodeName(node) + " shows another frame";
        }
        for (const auto& [node, state] : before.nodes)
            if (state.shown && !now.nodes.count(node)) return "a shown node went";
    }
    if (now.flags != before.flags) {
        for (const auto& [name, value] : now.flags) {
            const auto it = before.flags.find(name);
            if (it == before.flags.end() || it->second != value) return "the flag " + name + " = " + std::to_string(value);
        }
        return "a flag went";
    }
    if (now.records.size() != before.records.size()) return "a scene's flags were made";
    for (size_t i = 0; i < now.records.size(); ++i)
        if (now.records[i].flags != before.records[i].flags)
            return "a scene flag of " + now.records[i].scene + " " + std::to_string(now.records[i].chapter) + " changed";
    if (now.items != before.items) return "the item bar changed";
    return "";
}

// The first item the bar offers: the first record, in slot order, whose
// complete item shows on the bar.
qhItem* FirstBarItem() {
    if (!qhInventory::Exists()) return nullptr;
    qhInventory* inventory = qhInventory::Instance();
    std::vector<qhInventory::Record> records = inventory->GetRecords();
    std::stable_sort(records.begin(), records.end(),
                     [](const qhInventory::Record& a, const qhInventory::Record& b) { return a.slot < b.slot; });
    for (const qhInventory::Record& r : records)
        if (qhItem* item = inventory->FindItemNode(r.name); item && Shown(item)) return item;
    return nullptr;
}

// The log line's verb after its frame ("<frame> text ID" -> "text ID").
std::string Tail(const std::string& line) { return line.substr(line.find(' ') + 1); }

}  // namespace

bool Walk::SceneAwaitsClick() const {
    qhAdventure* scene = CurrentScene();
    if (!scene || !running_ || quit_) return false;
    if (GetGlobalPauseCount() > 0 || scene->IsInputLocked() || scene->GetHeldItem()) return false;
    // A dialog or tutorial on show, or a modal panel over the scene (the
    // diary, a note), takes the click first.
    if (TutorialManager::Exists() && !TutorialManager::Instance()->GetActiveNames().empty()) return false;
    for (PaneObject* pane : {scene->GetMainPane(), scene->GetMainPanel()})
        if (pane && pane->GetModalPaneCount() > 0) return false;
    return Settled(nullptr);
}

bool Walk::ProbeAnswers() {
    if (!options_.answers || !SceneAwaitsClick()) return !quit_;
    qhAdventure* scene = CurrentScene();
    const std::string sceneName = scene->GetSceneName() + " " + std::to_string(scene->GetChapter());
    const qhItem* item = FirstBarItem();
    // Shown, and drawn for what it is by a picture shown now (a zone a click
    // on which only says a line, `look`, is no labelled thing); the hands it
    // is not yet probed with in its state.
    std::vector<Probe> probes;
    for (const ref<TransformNode>& entry : scene->GetZones()) {
        TransformNode* zone = entry.Get();
        if (!zone || !Shown(zone)) continue;
        std::vector<TransformNode*> pictures;
        if (ZonePictures(zone, &pictures) != ZoneSight::Drawn) continue;
        if (std::none_of(pictures.begin(), pictures.end(), [](TransformNode* p) { return Shown(p); })) continue;
        const std::string state = ZoneState(zone, pictures);
        for (const bool held : {false, true})
            if ((!held || item) && !probed_.count(ProbeKey{sceneName, NodeLabel(zone), held, state}))
                probes.push_back({zone, held, state, false});
    }
    // Every captioned picture shown that no zone stands for: a person reads
    // it as a thing and clicks it.
    for (TransformNode* picture : CaptionedPictures()) {
        const std::string state = ZoneState(picture, {});
        for (const bool held : {false, true})
            if ((!held || item) && !probed_.count(ProbeKey{sceneName, NodeLabel(picture), held, state}))
                probes.push_back({picture, held, state, true});
    }
    if (probes.empty()) return true;
    // One copy of the game for the state: it aims at each zone, and taps in
    // a copy of its own for each hand; a line for each probe, in order.
    std::vector<std::string> lines;
    const int64_t childrenBefore = platform::testing::ForkedChild::ReapedChildrenCpuNs();
    const int64_t walkBefore = platform::ThreadCpuCounter();
    {
        // The copy has none of the walk's other threads: each must wait
        // parked, no lock held, as the fork is made.
        platform::OthersParked parked;
        if (!parked.Held())
            return Fail("every other thread of the walk parked with no lock held, to copy the game for the probes of " +
                            sceneName,
                        parked.Why());
        platform::testing::ForkedChild child(
            [&](platform::testing::ForkedChild& self) {
                parked.ReleaseInCopy();
                ProbeState(probes, self);
                return 0;
            },
            platform::testing::ForkedChild::Kin::Own);
        parked.Release();
        if (!child.Started()) return Fail("the probes of " + sceneName + " in a child process", "none started");
        const int guard = options_.probeGuardMs;
        for (std::string line; lines.size() < probes.size() && child.Hear(&line, guard);) lines.push_back(line);
        const int code = child.Wait(lines.size() < probes.size() ? kEndGraceMs : guard);
        while (lines.size() < probes.size())
            lines.push_back(code == -1 ? "failed the probes' copy hung (no word in " + std::to_string(guard / 1000) +
                                             " s): killed"
                                       : "failed the probes' copy ended without a word (exit " + std::to_string(code) +
                                             ")");
    }
    answerCounts_.forkNs += platform::ThreadCpuCounter() - walkBefore;
    answerCounts_.childCpuNs += platform::testing::ForkedChild::ReapedChildrenCpuNs() - childrenBefore;
    for (size_t i = 0; i < probes.size(); ++i) {
        TransformNode* zone = probes[i].zone;
        const bool held = probes[i].held;
        const std::string& line = lines[i];
        const std::string verdict = line.substr(0, line.find(' '));
        const std::string how = line.find(' ') == std::string::npos ? std::string() : line.substr(line.find(' ') + 1);
        const std::string what = sceneName + " " + NodeLabel(zone) + " \"" + ZoneLabel(zone) + "\" with " +
                                 (held ? item->GetName() : std::string("nothing")) + " held";
        // Whatever came of it, the probe is not made again in this state.
        probed_.insert(ProbeKey{sceneName, NodeLabel(zone), held, probes[i].state});
        if (verdict == "unprobed") {
            // A reason in the game (no item on the bar; a picture that
            // shows nowhere a click reaches it, as others cover it): a note.
            ++answerCounts_.unprobed;
            Note("answers " + what + ": not probed: " + how);
            continue;
        }
        if (verdict == "failed") {
            // The check could not check: it fails.
            const std::string failure = what + ": could not probe: " + how;
            Note("answers " + failure);
            probeFailures_.push_back(failure);
            continue;
        }
        ++answerCounts_.probed;
        if (held) ++answerCounts_.heldProbed;
        if (probes[i].picture) ++answerCounts_.pictures;
        if (verdict == "answered") {
            // The game's own lines for what has none of its own, apart from
            // a thing's own lines and its acts.
            const bool generic = how == "text $ID_ZONE_NOTHING" || how == "text $ID_ZONE_NO_USE" ||
                                 how == "text ID_ZONE_NOTHING" || how == "text ID_ZONE_NO_USE";
            if (generic) ++answerCounts_.genericLines;
            else if (how.rfind("text ", 0) == 0 || how.rfind("tutorial ", 0) == 0) ++answerCounts_.ownLines;
            else ++answerCounts_.acts;
            Note("answers " + what + ": " + how + (generic ? " (the game's line)" : ""));
        } else {
            const std::string failure = what + ": answers nothing" + (how.empty() ? "" : " (" + how + ")");
            Note("answers " + failure);
            (probes[i].picture ? silentPictures_ : silentZones_).push_back(failure);
        }
    }
    return !quit_;
}

void Walk::ProbeState(const std::vector<Probe>& probes, platform::testing::ForkedChild& parent) {
    // The copy's own: no log line, log file, shot or file of the walk's, no thread.
    options_.log = nullptr;
    options_.shotsDir.clear();
    platform::SetWriteStepHook(&RefuseWrite);
    SetLogPath("");
    auto* clock = dynamic_cast<platform::FakeClock*>(platform::GetClockSource());
    if (clock) clock->EndSleeps();
    platform::d3d::SetDefaultBandCount(1);
    Gfx::SetLoadingHelpers(0);
    drawFrames_ = false;
    failure_.clear();
    auto tell = [&parent](const std::string& line) {
        std::string one = line;
        std::replace(one.begin(), one.end(), '\n', ' ');
        parent.Tell(one);
    };
    qhAdventure* scene = CurrentScene();
    std::string why;
    if (!clock) why = "no fixed-step clock (the walk's other threads may be awake)";
    else if (!scene) why = "no scene";
    // A text on show closes first (it would within seconds): the line a tap
    // brings is then its own, also the same text again.
    if (why.empty() && !scene->GetShownText().empty()) {
        scene->CloseTutorialText();
        if (!Settle("probe")) why = "the scene did not settle: " + failure_;
    }
    if (!why.empty()) {
        for (size_t i = 0; i < probes.size(); ++i) tell("failed " + why);
        return;
    }
    // Each zone aimed at once, as the walk aims (by sight: all of them in
    // the same frame drawn, as a person sees them together); its hands
    // tapped there, each in a copy of its own.
    std::vector<TransformNode*> zones;
    for (const Probe& probe : probes)
        if (std::find(zones.begin(), zones.end(), probe.zone) == zones.end()) zones.push_back(probe.zone);
    std::vector<math::vector2> points(zones.size());
    std::vector<std::string> aimFailures(zones.size());
    if (options_.bySight) {
        std::vector<std::string> expected;
        const std::vector<std::string> got = SightPoints(zones, &points, &expected);
        for (size_t i = 0; i < zones.size(); ++i)
            if (!got[i].empty()) aimFailures[i] = "expected " + NodeLabel(zones[i]) + " " + expected[i] + ", got " + got[i];
    } else {
        for (size_t i = 0; i < zones.size(); ++i)
            if (!PointOn(zones[i], &points[i])) aimFailures[i] = "no point on " + NodeLabel(zones[i]) + " takes a click";
    }
    for (const Probe& probe : probes) {
        const size_t z = static_cast<size_t>(std::find(zones.begin(), zones.end(), probe.zone) - zones.begin());
        const math::vector2& point = points[z];
        const std::string& aimFailure = aimFailures[z];
        if (!aimFailure.empty()) {
            // A picture no person sees (others cover it) is no thing to click.
            tell((probe.picture ? "unprobed not seen: " : "failed ") + aimFailure);
            continue;
        }
        // The last tap needs no copy of its own: this copy ends after it.
        if (&probe == &probes.back()) {
            tell(ProbeTap(probe.zone, point, probe.held));
            continue;
        }
        // Within the walk's guard for this line: a tap that hangs is told
        // as one before the walk would count this copy hung.
        const int guard = options_.probeGuardMs / 2;
        std::string line;
        {
            platform::OthersParked parked;
            if (!parked.Held()) {
                tell("failed no copy for the tap: not every other thread parked: " + parked.Why());
                continue;
            }
            platform::testing::ForkedChild tap(
                [&](platform::testing::ForkedChild& self) {
                    parked.ReleaseInCopy();
                    self.Tell(ProbeTap(probe.zone, point, probe.held));
                    return 0;
                },
                platform::testing::ForkedChild::Kin::Own);
            parked.Release();
            if (!tap.Started()) {
                line = "failed no copy for the tap started";
            } else if (!tap.Hear(&line, guard)) {
                const int code = tap.Wait(kEndGraceMs);
                line = code == -1 ? "failed the tap's copy hung (no word in " + std::to_string(guard / 1000) + " s): killed"
                                  : "failed the tap's copy ended without a word (exit " + std::to_string(code) + ")";
            } else {
                tap.Wait(guard);
            }
        }
        tell(line);
    }
}

std::string Walk::ProbeTap(TransformNode* zone, const math::vector2& point, bool held) {
    qhAdventure* scene = CurrentScene();
    // With an item: the state before it was taken, and the state with it in
    // hand; a tap answers by what differs from both (the item back on the
    // bar, or still in hand, with nothing else changed, is no answer).
    const Seen empty = Look();
    Seen holding = empty;
    if (held) {
        qhItem* item = FirstBarItem();
        if (!item) return "unprobed no item on the bar";
        const std::string name = item->GetName();
        // Taken at a point of it its hit test takes: the bar is never covered
        // where its items show (the walk's `use` steps take them by sight).
        math::vector2 at;
        if (!PointOn(item, &at)) return "failed no point on " + name + " on the bar takes a click";
        if (!TapAt(at) || !Settle("probe")) return "failed taking " + name + ": " + failure_;
        if (!scene->GetHeldItem()) return "failed " + name + " not in hand after a tap on the bar";
        holding = Look();
    }
    const ref<TransformNode> target(zone);
    const size_t mark = log_.size();
    if (!TapAt(point)) return "answered the game quit";
    const auto answered = [&]() -> std::string {
        for (size_t i = mark; i < log_.size(); ++i) {
            const std::string tail = Tail(log_[i]);
            for (const char* line : {"text ", "tutorial ", "cmd "})
                if (tail.rfind(line, 0) == 0) return tail;
        }
        if (qhGameManager::Exists()) {
            qhGameManager* manager = qhGameManager::Instance();
            if (manager->GetFadeCommand()) return "a fade to " + manager->GetFadeCommand()->name;
            if (!manager->GetTimedCommands().empty()) return "a command queued";
        }
        const Seen now = Look();
        const std::string change = Difference(empty, now);
        if (change.empty() || Difference(holding, now).empty()) return "";
        return change;
    };
    const int limit = static_cast<int>(kProbeSeconds * 1000.0 / static_cast<double>(options_.stepMs));
    for (int i = 0;; ++i) {
        if (const std::string how = answered(); !how.empty()) return "answered " + how;
        if (i >= limit || quit_ || Settled(nullptr)) break;
        Frame();
    }
    // What else it did, for the line: its sounds.
    std::string sounds;
    for (size_t i = mark; i < log_.size(); ++i)
        if (const std::string tail = Tail(log_[i]); tail.rfind("snd ", 0) == 0)
            sounds += (sounds.empty() ? "" : ", ") + tail.substr(4);
    return "silent" + (sounds.empty() ? std::string() : " only the sound " + sounds);
}

}  // namespace walk
