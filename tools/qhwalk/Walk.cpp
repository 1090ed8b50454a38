#include "tools/qhwalk/Walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "audio/AudioHooks.h"
#include "core/Functors.h"
#include "core/Loading.h"
#include "core/Misses.h"
#include "core/Mouse.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/GameMain.h"
#include "game/PublishedValues.h"
#include "game/qhDiary.h"
#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/Platform.h"
#include "platform/base/Crt.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "platform/sys/PngWrite.h"
#include "platform/win/InputScript.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "tools/qhwalk/Frames.h"
#include "tools/scenekit/Lint.h"
#include "ui/PanelDescriptors.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace walk {

using platform::win::ScriptEvent;

struct Walk::Pending {
    int offset = 0;  // frames after the feeding started
    ScriptEvent event;
};

namespace {

constexpr int kMenuFrames = 4000;

Walk* g_current = nullptr;

void AudioTrace(const std::string& call) {
    if (g_current) {
        if (call.rfind("PlaySoundEffect ", 0) == 0) {
            const size_t end = call.find(' ', 16);
            g_current->Note("snd " + call.substr(16, end - 16));
        } else if (call.rfind("PlayMusic ", 0) == 0) {
            g_current->Note("mus " + call.substr(10));
        }
    }
    // A test process keeps its own record of the audio calls.
    StandInRecord(call);
}

// A walk line without its comment and trailing blanks.
std::string StripComment(std::string line) {
    if (const size_t hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' '))
        line = line.substr(0, hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    return line;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            // A quoted name may hold blanks ("bg_Layer 1").
            ++i;
            while (i < line.size() && line[i] != '"') word += line[i++];
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        out.push_back(word);
    }
    return out;
}

bool ToInt(const std::string& text, int32_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool ToFloat(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

qhLevel* CurrentLevel() {
    return qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr;
}
qhAdventure* CurrentScene() { return dynamic_cast<qhAdventure*>(CurrentLevel()); }

// Seen: the node and every parent shown.
bool Shown(TransformNode* node) {
    for (TransformNode* n = node; n; n = n->GetParent())
        if (!n->IsVisible(false)) return false;
    return node != nullptr;
}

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

ScriptEvent Event(ScriptEvent::Kind kind) {
    ScriptEvent e;
    e.kind = kind;
    return e;
}

bool MenuUp() {
    if (!PanelManager::Exists()) return false;
    PaneObject* menu = PanelManager::Instance()->FindPanel("MainMenu");
    return menu && menu->IsInteractive(true) && !menu->IsClosing();
}

std::map<std::string, Solver>& Solvers() {
    static std::map<std::string, Solver> solvers;
    return solvers;
}

}  // namespace

void RegisterSolver(const std::string& name, Solver solver) { Solvers()[name] = std::move(solver); }

const Solver* FindSolver(const std::string& name) {
    auto it = Solvers().find(name);
    return it == Solvers().end() ? nullptr : &it->second;
}

Walk::Walk(Options options) : options_(std::move(options)) {
    if (options_.allowFile.empty()) return;
    // The lint's own list: a name without a reason allows nothing.
    std::vector<scenekit::Fault> faults;
    scenekit::ReadLintAllow(options_.allowFile, allowed_, faults);
    for (auto it = allowed_.begin(); it != allowed_.end();) {
        if (it->second.empty()) it = allowed_.erase(it);
        else ++it;
    }
}

Walk::~Walk() {
    if (running_) End();
}

// ---- the run ----

bool Walk::Start() {
    failure_.clear();
    setenv("QH_VIDEO", "headless", 1);
    setenv("QH_AUDIO", "null", 1);
    setenv("QH_SHELL", "record", 1);
    setenv("QH_FIXED_STEP_MS", std::to_string(options_.stepMs).c_str(), 1);
    unsetenv("QH_EXIT_AFTER_FRAMES");
    unsetenv("QH_INPUT_SCRIPT");
    unsetenv("QH_SCREENSHOT");
    startDir_ = std::filesystem::current_path().string();
    keepSingletons_ = SingletonDestroyList::Global()->Size();
    if (!platform::Init()) return Fail("the platform started", "no start (exit code " +
                                                                    std::to_string(platform::InitFailureCode()) + ")");
    g_current = this;
    misses::SetEnabled(true);
    audio::SetCallTrace(&AudioTrace);
    platform::SetDebugSink([](const char* text) {
        std::string line = text ? text : "";
        while (!line.empty() && line.back() == '\n') line.pop_back();
        if (g_current) g_current->Note("dbg " + line);
    });
    qhGameManager::SetCommandTrace([](const std::string& line) {
        if (g_current) g_current->Note("cmd " + line);
    });
    platform::win::SetFrameInputHook([this](uint64_t frame) { OnFrameInput(frame); });
    quit_ = false;
    running_ = ::StartGame(options_.runDir, false);
    if (!running_) {
        End();
        return Fail("the game started in " + options_.runDir, "no start");
    }
    // The start seeded the generator from the clock; the walk's seed instead.
    platform::Srand(options_.seed);
    return RunToMenu();
}

bool Walk::RunToMenu() {
    // The logos go at a click each; the menu is there once it takes input.
    // What the start-up misses (the clicks' sounds before the sound table is
    // read) is logged, but the walk begins at the menu.
    for (int i = 0; i < kMenuFrames && !quit_; ++i) {
        if (MenuUp()) {
            std::string why;
            if (Settled(&why)) {
                misses_.clear();
                return true;
            }
        } else if (i % 20 == 10 && PanelManager::Exists() && !PanelManager::Instance()->FindPanel("MainMenu") &&
                   Mouse::Exists()) {
            if (!ClickAt(math::vector2(400.0f, 300.0f))) break;
            continue;
        }
        Frame();
    }
    return Fail("the settled main menu", quit_ ? "the game quit" : "none after " + std::to_string(kMenuFrames) + " frames");
}

void Walk::End() {
    if (running_) {
        // The normal exit: the window closes, the application's closing work
        // runs (the levels store their state, the profile is saved), the loop ends.
        if (platform::win::WindowHandle main = GetMainWindow())
            platform::win::PostMessage(main, platform::win::WM_CLOSE, 0, 0);
        for (int i = 0; i < 600 && !quit_; ++i) Frame();
        EndGame(true, keepSingletons_);
        running_ = false;
    }
    TakeMisses();
    qhGameManager::SetCommandTrace(nullptr);
    platform::win::SetFrameInputHook(nullptr);
    platform::SetDebugSink(nullptr);
    platform::Shutdown();
    platform::d3d::SetRasterEnabled(true);
    ResetGlobalPause();
    PanelControl::SetMouseOwner(nullptr);
    if (!startDir_.empty()) platform::SetWorkingDir(startDir_);
    if (g_current == this) g_current = nullptr;
}

void Walk::Frame() {
    const int64_t began = options_.report ? platform::RealCounter() : 0;
    RunFrame();
    if (!options_.report || quit_) return;
    // Where the walk was when it was largest and slowest (the report's lines).
    const int64_t took = platform::RealCounter() - began;
    const uint64_t resident = platform::ResidentBytes();
    if (took > slowestNs_) {
        slowestNs_ = took;
        slowestAt_ = LevelText() + " frame=" + std::to_string(frame_);
    }
    if (resident > peakResident_) {
        peakResident_ = resident;
        peakAt_ = LevelText() + " frame=" + std::to_string(frame_);
    }
}

void Walk::RunFrame() {
    // Every run meets the same frames: the loading threads and a running
    // score-server chain end before the frame.
    WaitForLoadingThreads();
    WaitForOnlineChain();
    if (!PumpMessages(true)) {
        quit_ = true;
        return;
    }
    platform::d3d::SetRasterEnabled(drawFrames_);
    lastFrameDrawn_ = drawFrames_;
    if (qhApplication::Exists()) qhApplication::Instance()->OnIdle();
    ++frame_;
    // What the screen shows that no call reports: a level's text, a tutorial.
    if (qhLevel* level = CurrentLevel()) {
        const std::string& text = level->GetShownText();
        if (text != shownText_) {
            shownText_ = text;
            if (!text.empty()) Note("text " + text);
        }
    }
    if (TutorialManager::Exists()) {
        std::vector<std::string> names = TutorialManager::Instance()->GetActiveNames();
        std::set<std::string> now(names.begin(), names.end());
        for (const std::string& name : now)
            if (!activeTutorials_.count(name)) Note("tutorial " + name);
        activeTutorials_ = std::move(now);
    }
    TakeMisses();
}

bool Walk::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        if (quit_) return false;
        Frame();
    }
    return !quit_;
}

void Walk::Note(const std::string& what) {
    const std::string line = std::to_string(frame_) + " " + what;
    log_.push_back(line);
    stepLog_.push_back(line);
    if (options_.log) *options_.log << "  " << line << "\n";
}

void Walk::TakeMisses() {
    for (const std::string& miss : misses::Take()) {
        Note("miss " + miss);
        const std::string name = miss.substr(miss.find(' ') + 1);
        if (allowed_.count(name) || allowed_.count(miss)) continue;
        misses_.push_back(miss);
    }
}

void Walk::OnFrameInput(uint64_t frame) {
    if (!pending_) return;
    (void)frame;
    // The events due now: offsets count the hook's calls since feeding began.
    std::vector<Pending>& list = *pending_;
    while (!list.empty() && list.front().offset <= 0) {
        platform::win::FeedInput(list.front().event);
        list.erase(list.begin());
    }
    for (Pending& p : list) --p.offset;
}

bool Walk::FeedAndRun(std::vector<Pending> events) {
    std::sort(events.begin(), events.end(),
              [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    pending_ = &events;
    // The last event is fed, then one more frame takes it in.
    int guard = 0;
    while (!events.empty() && !quit_ && guard++ < 10000) Frame();
    pending_ = nullptr;
    if (!quit_) Frame();
    return !quit_;
}

// ---- pointer ----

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

bool Walk::ClickAt(const math::vector2& point, int button) {
    ScriptEvent move = Event(ScriptEvent::Kind::Move);
    const platform::win::Point client = GetWinMouse()->ToWindow(point);
    move.x = client.x;
    move.y = client.y;
    // Two clicks are two clicks: a press that would pair with the last one
    // as a double click waits until it no longer would.
    for (int guard = 0; guard < 64 && PairsWithLastPress(client.x, client.y, button); ++guard)
        if (!Frames(1)) return false;
    lastPress_ = Press{true, client.x, client.y, button, frame_ + 2};
    ScriptEvent down = Event(ScriptEvent::Kind::Down);
    down.button = button;
    ScriptEvent up = Event(ScriptEvent::Kind::Up);
    up.button = button;
    // Hovered first, as a hand moves before it clicks.
    return FeedAndRun({{0, move}, {2, down}, {3, up}});
}

bool Walk::ClickNode(TransformNode* node, int button) {
    math::vector2 point;
    const std::string name = node ? node->GetName() : "?";
    if (const std::string off = OffScreen(node); !off.empty()) return Fail("a point on " + name + " on the screen", off);
    if (!PointOn(node, &point)) return Fail("a point on " + name, "none");
    return ClickAt(point, button) || Fail("the game running", "it quit");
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

// ---- settling ----

bool Walk::Settled(std::string* why) const {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (quit_) return no("the game quit");
    PanelManager* panels = PanelManager::Exists() ? PanelManager::Instance() : nullptr;
    // A tutorial showing its panel, or a dialog, waiting for the player is as
    // settled as it gets.
    bool dialogWaits = false;
    if (TutorialManager::Exists()) {
        TutorialManager* tutorials = TutorialManager::Instance();
        for (const std::string& name : tutorials->GetActiveNames()) {
            Tutorial* tutorial = tutorials->GetTutorial(name.c_str());
            PaneObject* pane = tutorial ? tutorial->GetPanel() : nullptr;
            if (!pane || pane->IsClosing() || !Shown(pane)) continue;
            if (GetGlobalPauseCount() > 0) return true;
            // A dialog does not pause the game: it locks the scene until its
            // last page's button. Once a page's button shows, that lock
            // waits for the player; everything else must still settle.
            if (pane->IsInteractive(true))
                for (const char* button : {"click_*", "ok_*"})
                    for (TransformNode* n : pane->FindChildren<TransformNode>(button, true))
                        if (Shown(n)) dialogWaits = true;
        }
    }
    if (panels) {
        for (PaneObject* pane : panels->FindPanels("*")) {
            const PANEL_DESCRIPTOR* d = pane->GetDescriptor();
            // Waiting means ready for the player: shown, past its opening
            // transition, under no fade.
            if (d && d->modal && pane->IsInteractive(true) && Shown(pane) &&
                !qhGameManager::Instance()->GetFadeCommand())
                return true;
        }
    }
    if (GetLoadingThreadCount() > 0 || (Gfx::Exists() && !Gfx::Instance()->GetLoadingQueue().empty()))
        return no("texture loading");
    if (qhGameManager::Exists() && qhGameManager::Instance()->GetFadeCommand()) return no("fade");
    if (panels) {
        if (PaneObject* movie = panels->FindPanel("Movie_widescreen"); movie && !movie->IsClosing())
            return no("movie");
    }
    if (qhGameManager::Exists()) {
        qhGameManager* m = qhGameManager::Instance();
        if (!m->GetTimedCommands().empty()) return no("queued command");
        if (m->GetPendingAfterLoading() || m->GetPendingAfterMovie()) return no("pending command");
        if (m->GetInputBlockTimer() > 0.0f) return no("input block");
        // Delayed calls run only while the game is not paused: a paused
        // game's calls wait for the player, not for the walk.
        if (m->GetDelayedCallCount() > 0 && GetGlobalPauseCount() == 0) return no("delayed call");
    }
    if (panels) {
        for (PaneObject* pane : panels->FindPanels("*"))
            if (pane->IsClosing()) return no("fade");
    }
    if (AnimationManager::Exists() && AnimationManager::Instance()->GetAwaitedCount() > 0) return no("animation");
    if (SpriteAnim::AwaitedInLastPass() > 0) return no("frame animation");
    if (qhLevel* level = CurrentLevel()) {
        const std::string work = level->PendingWork();
        // Only the dialog's own lock, held until its end, waits for the
        // player; a lock that runs out by itself is still awaited.
        const bool dialogLock = dialogWaits && work == "level lock" && level->GetUnlockCountdown() < 0.0f;
        if (!work.empty() && !dialogLock) return no(work.c_str());
    }
    return true;
}

bool Walk::Settle(const std::string& step) {
    (void)step;
    const int limit = static_cast<int>(settleSeconds_ * 1000.0 / static_cast<double>(options_.stepMs));
    std::string why;
    for (int i = 0; i <= limit; ++i) {
        if (Settled(&why)) return true;
        if (std::getenv("QH_WALK_DEBUG")) Note("unsettled " + why);
        if (quit_) break;
        Frame();
    }
    Settled(&why);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", settleSeconds_);
    return Fail(std::string("settled within ") + seconds + " s", why);
}

// ---- steps ----

bool Walk::Fail(const std::string& expected, const std::string& got) {
    if (failure_.empty()) {
        failure_ = (where_.empty() ? std::string("step") : where_) + ": " + step_ + ": expected " + expected +
                   ", got " + got;
    }
    return false;
}

bool Walk::MissFails() {
    if (misses_.empty()) return false;
    std::string got;
    for (const std::string& m : misses_) got += (got.empty() ? "" : "; ") + std::string("miss ") + m;
    return !Fail("no miss", got);
}

bool Walk::Step(const std::string& raw, const std::string& where) {
    failure_.clear();
    where_ = where;
    std::string line = StripComment(raw);
    bool settle = true;
    if (!line.empty() && line.back() == '&') {
        settle = false;
        line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    step_ = line;
    std::vector<std::string> words = Words(line);
    if (words.empty()) return true;
    if (options_.log) *options_.log << frame_ << " " << raw << "\n";
    // Sounds and texts are asked for since the last step that was no expectation.
    // A label is no step: what the step before it brought stays asked for.
    if (words[0] != "expect" && words[0] != "label") {
        stepLog_.clear();
        lastVerb_ = words[0];
    }
    if (!running_ && words[0] != "expect" && words[0] != "label") return Fail("a running game", "none");
    const std::string verb = words[0];
    words.erase(words.begin());
    if (!Run(verb, words, &settle)) return false;
    if (settle && verb != "wait" && !Settle(line)) return false;
    if (options_.maxFrames && frame_ > options_.maxFrames)
        return Fail("the walk within " + std::to_string(options_.maxFrames) + " frames", std::to_string(frame_));
    if (MissFails()) return false;
    return true;
}

bool Walk::Run(const std::string& verb, const std::vector<std::string>& a, bool* settle) {
    auto arity = [&](size_t n) { return a.size() == n || Fail(std::to_string(n) + " arguments", std::to_string(a.size())); };
    if (verb == "new-game") return arity(0) && NewGame();
    if (verb == "start" || verb == "start-mg") {
        int32_t chapter = 0;
        if (!arity(2) || !ToInt(a[1], &chapter)) return Fail("NAME N", step_);
        // The pause the menu holds is released as its start button does; a
        // scene holds none, and a release there would leave the count below
        // zero under a minigame, which does not heal it as a scene does.
        if (GetGlobalPauseCount() > 0) SetGlobalPause(false);
        if (verb == "start") qhGameManager::Instance()->StartAdventure(a[0], chapter, true);
        else qhGameManager::Instance()->StartMinigame(a[0], chapter, true);
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (verb == "given") return Given(a);
    if (verb == "click" || verb == "rclick") {
        const int button = verb == "click" ? 0 : 1;
        // At a point of the game picture: boards with no node per cell.
        float x = 0, y = 0;
        if (a.size() == 2 && ToFloat(a[0], &x) && ToFloat(a[1], &y))
            return ClickAt(math::vector2(x, y), button) || Fail("the game running", "it quit");
        if (a.size() != 1) return Fail("[PANEL/]PATH or X Y", step_);
        TransformNode* node = Find(a[0]);
        if (!node) return Fail("node " + a[0], "none");
        return ClickNode(node, button);
    }
    if (verb == "drag") {
        float x = 0, y = 0, x2 = 0, y2 = 0;
        if (a.size() == 4 && ToFloat(a[0], &x) && ToFloat(a[1], &y) && ToFloat(a[2], &x2) && ToFloat(a[3], &y2))
            return DragBetween(math::vector2(x, y), math::vector2(x2, y2));
        if (a.size() != 3 || !ToFloat(a[1], &x) || !ToFloat(a[2], &y)) return Fail("PATH X Y or X1 Y1 X2 Y2", step_);
        return Drag(a[0], x, y);
    }
    if (verb == "settle") return arity(0);
    if (verb == "settle-limit") {
        float seconds = 0;
        if (!arity(1) || !ToFloat(a[0], &seconds) || !(seconds > 0)) return Fail("seconds above 0", step_);
        *settle = false;
        settleSeconds_ = seconds;
        return true;
    }
    // A walk file's first step, taken before the start (RunFile).
    if (verb == "seed") return Fail("seed N as the walk's first step", step_);
    if (verb == "include") return Fail("include in a walk file (RunFile)", step_);
    if (verb == "label") {
        *settle = false;
        if (!arity(1)) return false;
        Note("label " + a[0]);
        return true;
    }
    if (verb == "move") {
        float x = 0, y = 0;
        if (!arity(2) || !ToFloat(a[0], &x) || !ToFloat(a[1], &y)) return Fail("X Y", step_);
        return MoveTo(math::vector2(x, y));
    }
    if (verb == "use") return arity(2) && Use(a[0], a[1]);
    if (verb == "find") return arity(1) && FindObjects(a[0]);
    if (verb == "solve") {
        if (!arity(1)) return false;
        const Solver* solver = FindSolver(a[0]);
        if (!solver) return Fail("a solver for " + a[0], "none");
        return (*solver)(*this) || Fail(a[0] + " solved", "not solved");
    }
    if (verb == "key") {
        // A code (decimal or 0x-hex), or one of the keys a walk needs by name.
        static const std::map<std::string, int32_t> kNames = {
            {"ESC", platform::win::VK_ESCAPE}, {"RETURN", platform::win::VK_RETURN},
            {"SPACE", platform::win::VK_SPACE}, {"TAB", platform::win::VK_TAB}, {"BACK", platform::win::VK_BACK},
            {"F1", platform::win::VK_F1}};
        int32_t vk = 0;
        if (arity(1) && kNames.count(a[0])) vk = kNames.at(a[0]);
        else if (a.size() != 1 || !ToInt(a[0], &vk) || vk <= 0 || vk > 255)
            return Fail("a key code 1-255 or ESC, RETURN, SPACE, TAB, BACK, F1", step_);
        return Key(vk, u"");
    }
    if (verb == "type") {
        if (a.empty()) return Fail("TEXT", "none");
        std::string text;
        for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        return TypeText(text);
    }
    if (verb == "focus") {
        if (!arity(1) || (a[0] != "on" && a[0] != "off")) return Fail("on or off", step_);
        ScriptEvent e = Event(ScriptEvent::Kind::Focus);
        e.on = a[0] == "on";
        return FeedAndRun({{0, e}});
    }
    if (verb == "wait") {
        float seconds = 0;
        if (!arity(1) || !ToFloat(a[0], &seconds) || seconds < 0) return Fail("seconds", step_);
        *settle = false;
        const int frames = static_cast<int>(std::lround(seconds * 1000.0 / static_cast<double>(options_.stepMs)));
        return Frames(frames) || Fail("the game running", "it quit");
    }
    if (verb == "menu") {
        if (!arity(0)) return false;
        // The HUD's menu button: its two actions, without the button (a fade may be blocking it).
        Functors* functors = Functors::Instance();
        const int32_t pause = functors->FindAction("pause");
        if (pause >= 0) functors->RunAction(pause, nullptr);
        PanelManager::Instance()->NewPanel("MainMenu", nullptr);
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (verb == "save-reload") return arity(0) && SaveReload();
    if (verb == "shot") return arity(1) && Shot(a[0]);
    if (verb == "expect") {
        *settle = false;
        return Expect(a);
    }
    return Fail("a step", "\"" + verb + "\"");
}

bool Walk::Key(int vk, const std::u16string& text) {
    ScriptEvent down = Event(ScriptEvent::Kind::KeyDown);
    down.vk = vk;
    down.text = text;
    ScriptEvent up = Event(ScriptEvent::Kind::KeyUp);
    up.vk = vk;
    return FeedAndRun({{0, down}, {1, up}}) || Fail("the game running", "it quit");
}

bool Walk::TypeText(const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        int vk = std::toupper(u);
        if (c == ' ') vk = platform::win::VK_SPACE;
        if (!Key(vk, std::u16string(1, static_cast<char16_t>(u)))) return false;
    }
    return true;
}

bool Walk::Drag(const std::string& path, float x, float y) {
    TransformNode* node = Find(path);
    if (!node) return Fail("node " + path, "none");
    math::vector2 from;
    if (const std::string off = OffScreen(node); !off.empty()) return Fail("a point on " + path + " on the screen", off);
    if (!PointOn(node, &from)) return Fail("a point on " + path, "none");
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

bool Walk::Use(const std::string& item, const std::string& path) {
    if (!qhInventory::Exists()) return Fail("an item bar", "none");
    qhItem* node = qhInventory::Instance()->FindItemNode(item);
    if (!node || !Shown(node)) return Fail("item " + item + " on the bar", "none");
    if (!ClickNode(node)) return false;
    if (!Settle(step_)) return false;
    qhAdventure* scene = CurrentScene();
    TransformNode* held = scene ? scene->GetHeldItem() : nullptr;
    if (!held) return Fail(item + " in hand", "nothing");
    TransformNode* target = Find(path);
    if (!target) return Fail("node " + path, "none");
    return ClickNode(target);
}

bool Walk::FindObjects(const std::string& key) {
    // A findable object: list objects and chosen silhouettes' objects of state 1, shown.
    auto next = [&key]() -> TransformNode* {
        qhAdventure* scene = CurrentScene();
        if (!scene) return nullptr;
        for (const ref<TransformNode>& r : scene->GetListObjects()) {
            TransformNode* n = r.Get();
            if (!n || n->GetValue() != 1 || !Shown(n)) continue;
            if (key == "*" || KeyMatches(n->GetName(), key)) return n;
        }
        for (const auto* shape : scene->GetActiveShapes()) {
            TransformNode* n = shape ? shape->object.Get() : nullptr;
            if (!n || n->GetValue() != 1 || !Shown(n)) continue;
            if (key == "*" || KeyMatches(n->GetName(), key)) return n;
        }
        return nullptr;
    };
    int found = 0;
    for (int guard = 0; guard < 200; ++guard) {
        TransformNode* object = next();
        if (!object) break;
        const std::string name = object->GetName();
        if (!ClickNode(object)) return false;
        if (!Settle(step_)) return false;
        ++found;
        // Clicked and still findable: the click did not take.
        if (TransformNode* again = next(); again == object && again->GetValue() == 1)
            return Fail(name + " found", "still findable");
    }
    if (found == 0) return Fail("a findable object of " + key, "none");
    return true;
}

bool Walk::Given(const std::vector<std::string>& a) {
    if (a.empty()) return Fail("given WHAT", "nothing");
    qhUnique* player = qhUnique::Current();
    int32_t v = 0, n = 0;
    if (a[0] == "flag") {
        if (a.size() != 3 || !ToInt(a[2], &v)) return Fail("given flag F V", step_);
        SetGlobalFlag(a[1].c_str(), v);
        return true;
    }
    if (a[0] == "sceneflag") {
        if (a.size() != 5 || !ToInt(a[2], &n) || !ToInt(a[4], &v)) return Fail("given sceneflag SCENE N F V", step_);
        if (!player) return Fail("a player", "none");
        const qhUnique::SceneRecord* was = player->GetCurrentSceneRecord();
        const std::string wasScene = was ? was->scene : std::string();
        const int32_t wasChapter = was ? was->chapter : 0;
        player->SelectSceneFlags(a[1], n);
        player->SetSceneFlag(a[3], v);
        if (!wasScene.empty()) player->SelectSceneFlags(wasScene, wasChapter);
        return true;
    }
    if (a[0] == "item") {
        if (a.size() != 2) return Fail("given item NAME", step_);
        if (!qhInventory::Instance()->AddFromCenter(a[1], false)) return Fail(a[1] + " given", "refused");
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (a[0] == "difficulty") {
        if (a.size() != 2 || !ToInt(a[1], &v)) return Fail("given difficulty D", step_);
        qhGameManager::Instance()->SetDifficulty(v);
        return true;
    }
    return Fail("flag, sceneflag, item or difficulty", a[0]);
}

std::vector<std::string> Walk::ReportLines() const {
    const std::string none = "level=none chapter=0 frame=0";
    char rss[64], slowest[64];
    std::snprintf(rss, sizeof rss, "report peak-rss %.1f ", static_cast<double>(peakResident_) / (1 << 20));
    std::snprintf(slowest, sizeof slowest, "report slowest-frame %.1f ", static_cast<double>(slowestNs_) / 1e6);
    return {rss + (peakAt_.empty() ? none : peakAt_), slowest + (slowestAt_.empty() ? none : slowestAt_)};
}

std::string Walk::LevelText() const {
    qhLevel* level = CurrentLevel();
    if (!level) return "level=none chapter=0";
    return "level=" + level->GetSceneName() + " chapter=" + std::to_string(level->GetChapter());
}

bool Walk::Expect(const std::vector<std::string>& a) {
    if (a.empty()) return Fail("expect WHAT", "nothing");
    const std::string& what = a[0];
    int32_t v = 0, n = 0;
    qhUnique* player = qhUnique::Current();
    auto since = [this](const std::string& prefix, const std::string& name) {
        for (const std::string& line : stepLog_) {
            const std::string tail = line.substr(line.find(' ') + 1);
            if (tail == prefix + " " + name) return true;
        }
        return false;
    };
    auto seen = [this](const std::string& prefix) {
        std::string out;
        for (const std::string& line : stepLog_) {
            const std::string tail = line.substr(line.find(' ') + 1);
            if (tail.rfind(prefix + " ", 0) == 0) out += (out.empty() ? "" : ",") + tail.substr(prefix.size() + 1);
        }
        return out.empty() ? std::string("none") : out;
    };
    if (what == "level") {
        if (a.size() < 2 || a.size() > 3) return Fail("expect level NAME [N]", step_);
        qhLevel* level = CurrentLevel();
        const std::string got = level ? level->GetSceneName() : "none";
        if (got != a[1]) return Fail("level " + a[1], got);
        if (a.size() == 3) {
            if (!ToInt(a[2], &n)) return Fail("a chapter", a[2]);
            const int32_t chapter = level ? level->GetChapter() : 0;
            if (chapter != n) return Fail("chapter " + a[2], std::to_string(chapter));
        }
        return true;
    }
    if (what == "flag") {
        if (a.size() != 3 || !ToInt(a[2], &v)) return Fail("expect flag F V", step_);
        const int32_t got = GetGlobalFlag(a[1].c_str());
        return got == v || Fail(a[1] + "=" + a[2], std::to_string(got));
    }
    if (what == "sceneflag") {
        if (a.size() != 5 || !ToInt(a[2], &n) || !ToInt(a[4], &v)) return Fail("expect sceneflag SCENE N F V", step_);
        if (!player) return Fail("a player", "none");
        int32_t got = 0;
        for (const qhUnique::SceneRecord& r : player->GetSceneRecords()) {
            if (r.scene != a[1] || r.chapter != n) continue;
            auto it = r.flags.find(a[3]);
            if (it != r.flags.end()) got = it->second;
        }
        return got == v || Fail(a[1] + " " + a[3] + "=" + a[4], std::to_string(got));
    }
    if (what == "no-item" && a.size() == 2 && a[1] == "*") {
        // The bar is empty: no record of any item.
        std::string got;
        if (qhInventory::Exists())
            for (const auto& record : qhInventory::Instance()->GetRecords())
                got += (got.empty() ? "" : ", ") + record.name;
        return got.empty() || Fail("no item", got);
    }
    if (what == "item" || what == "no-item") {
        if (a.size() != 2) return Fail("expect " + what + " NAME", step_);
        const bool has = qhInventory::Exists() && qhInventory::Instance()->FindRecord(a[1]) != nullptr;
        if (what == "item") return has || Fail("item " + a[1], "none");
        return !has || Fail("no item " + a[1], "the item");
    }
    if (what == "held") {
        if (a.size() != 2) return Fail("expect held NAME|none", step_);
        qhAdventure* scene = CurrentScene();
        TransformNode* held = scene ? scene->GetHeldItem() : nullptr;
        const std::string got = held ? held->GetName() : "none";
        return got == a[1] || Fail("held " + a[1], got);
    }
    if (what == "visible" || what == "hidden" || what == "node") {
        // `expect node PATH visible|hidden` says the same as `expect visible|hidden PATH`.
        std::string path, state = what;
        if (what == "node") {
            if (a.size() != 3 || (a[2] != "visible" && a[2] != "hidden")) return Fail("expect node PATH visible|hidden", step_);
            path = a[1];
            state = a[2];
        } else {
            if (a.size() != 2) return Fail("expect " + what + " PATH", step_);
            path = a[1];
        }
        TransformNode* node = Find(path);
        const bool shown = node && Shown(node);
        if (state == "visible") return shown || Fail(path + " visible", node ? "hidden" : "no such node");
        return !shown || Fail(path + " hidden", "visible");
    }
    if (what == "sound") {
        if (a.size() != 2) return Fail("expect sound NAME", step_);
        return since("snd", a[1]) || Fail("sound " + a[1], seen("snd"));
    }
    if (what == "text") {
        if (a.size() != 2) return Fail("expect text ID", step_);
        return since("text", a[1]) || Fail("text " + a[1], seen("text"));
    }
    if (what == "location") {
        if (a.size() != 3 || !ToInt(a[2], &n)) return Fail("expect location SCENE N", step_);
        if (!player) return Fail("a player", "none");
        const std::string got = player->GetLocationScene() + " " + std::to_string(player->GetLocationChapter());
        return got == a[1] + " " + a[2] || Fail("location " + a[1] + " " + a[2], got);
    }
    if (what == "saved-location") {
        // What the player's file holds: read back by the save-reload just before.
        if (a.size() != 3 || !ToInt(a[2], &n)) return Fail("expect saved-location SCENE N", step_);
        if (lastVerb_ != "save-reload") return Fail("a save-reload before it", lastVerb_.empty() ? "none" : lastVerb_);
        if (!player) return Fail("a player", "none");
        const std::string got = player->GetLocationScene() + " " + std::to_string(player->GetLocationChapter());
        return got == a[1] + " " + a[2] || Fail("saved location " + a[1] + " " + a[2], got);
    }
    if (what == "clue") {
        // The diary's clue N of the current chapter in one of its four states.
        static const char* const kStates[] = {"unseen", "active", "early", "done"};
        int32_t state = -1;
        if (a.size() == 3)
            for (int32_t i = 0; i < 4; ++i)
                if (a[2] == kStates[i]) state = i;
        if (state < 0 || !ToInt(a[1], &n) || n < 0 || n >= qhDiaryNS::kClueCount)
            return Fail("expect clue N (0-19) unseen|active|early|done", step_);
        if (!qhDiary::Exists()) return Fail("a diary", "none");
        const int32_t got = qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)];
        return got == state || Fail("clue " + a[1] + " " + a[2], got >= 0 && got < 4 ? kStates[got] : std::to_string(got));
    }
    if (what == "value") {
        // A value a scene or minigame publishes (game/PublishedValues.h).
        const std::string& op = a.size() == 4 ? a[2] : std::string();
        if ((op != "=" && op != "!=" && op != "<" && op != ">") || !ToInt(a[3], &v))
            return Fail("expect value NAME =|!=|<|> N", step_);
        if (!published::IsKnown(a[1])) return Fail("a published value " + a[1], "none of that name");
        int32_t got = 0;
        if (!published::Read(a[1], &got)) return Fail("value " + a[1] + " " + op + " " + a[3], "no value now");
        const bool ok = op == "=" ? got == v : op == "!=" ? got != v : op == "<" ? got < v : got > v;
        return ok || Fail("value " + a[1] + " " + op + " " + a[3], std::to_string(got));
    }
    if (what == "pause") {
        if (a.size() != 2 || !ToInt(a[1], &v)) return Fail("expect pause N", step_);
        const int32_t got = GetGlobalPauseCount();
        return got == v || Fail("pause " + a[1], std::to_string(got));
    }
    return Fail("level, flag, sceneflag, item, no-item, held, visible, hidden, node, sound, text, location, "
                "saved-location, clue, value or pause",
                what);
}

bool Walk::NewGame() {
    if (qhUnique::Current()) {
        // A HOME that already has a player (an earlier walk's): chapter 1's
        // own button starts that player's game afresh, and the difficulty is
        // forgotten, so the walk meets the game a new player meets.
        TransformNode* page = Find("MainMenu/chapters");
        if (!page) return Fail("the main menu's chapters", "none");
        if (!ClickNode(page) || !Settle("the chapter select")) return false;
        TransformNode* chapter = Find("ChapterSelect/Start1");
        if (!chapter) return Fail("the chapter select's Start1", "none");
        qhGameManager::Instance()->SetDifficulty(-1);
        if (!ClickNode(chapter)) return false;
        const int limit = static_cast<int>(120000 / options_.stepMs);
        for (int i = 0; i < limit && !quit_; ++i) {
            qhLevel* level = CurrentLevel();
            if (level && level->GetSceneName() == "HouseStairs" && level->GetChapter() == 1) return true;
            Frame();
        }
        return Fail("HouseStairs/1 after Start1", LevelText());
    }
    TransformNode* start = Find("MainMenu/mm_Start");
    if (!start) return Fail("the main menu's mm_Start", "none");
    if (!ClickNode(start)) return false;
    // The intro: each movie skipped as soon as its skip button shows; the
    // new player's name typed; then the first scene.
    bool typed = false;
    const int limit = static_cast<int>(120000 / options_.stepMs);
    for (int i = 0; i < limit && !quit_; ++i) {
        PanelManager* panels = PanelManager::Instance();
        if (PaneObject* profile = panels->FindPanel("NewProfile"); profile && !typed) {
            if (!profile->IsClosing() && profile->IsInteractive(true)) {
                typed = true;
                if (!TypeText("Walker")) return false;
                if (!Key(platform::win::VK_RETURN, u"")) return false;
                continue;
            }
        } else if (PaneObject* screen = panels->FindPanel("Movie_widescreen"); screen && !screen->IsClosing()) {
            auto* skip = screen->FindChild<PanelControl>("VideoSkip");
            if (skip && Shown(skip) && skip->IsEnabled() && screen->IsInteractive(true)) {
                if (!Key(platform::win::VK_ESCAPE, u"")) return false;
                continue;
            }
        }
        qhLevel* level = CurrentLevel();
        if (typed && level && level->GetSceneName() == "HouseStairs" && level->GetChapter() == 1) return true;
        Frame();
    }
    return Fail("HouseStairs/1 after the intro", LevelText());
}

bool Walk::SaveReload() {
    End();
    log_.push_back(std::to_string(frame_) + " exit");
    return Start();
}

bool Walk::Shot(const std::string& name) {
    if (options_.shotsDir.empty()) return true;
    if (!lastFrameDrawn_) return Fail("a drawn last frame (--no-raster draws it for a shot in a walk file)", "none");
    const platform::win::Image frame = platform::win::LastPresented();
    if (frame.pixels.empty()) return Fail("a presented frame", "none");
    std::error_code ec;
    std::filesystem::create_directories(options_.shotsDir, ec);
    std::string error;
    const std::string path = options_.shotsDir + "/" + name + ".png";
    if (!platform::WritePngFile(path, frame.pixels.data(), frame.width, frame.height, false, &error))
        return Fail(path + " written", error);
    Note("shot " + path);
    return true;
}

namespace {
constexpr size_t kIncludeDepth = 8;

std::string Dir(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

bool Walk::ReadWalk(const std::string& path, const std::string& from, std::vector<std::string>& stack,
                    std::vector<WalkLine>& out) {
    std::ifstream in(path);
    if (!in) return Fail("a walk file " + path, "none");
    if (!from.empty()) {
        // From the first line `label FROM` on, looked for through the file's
        // own includes too: the set-up before it is the including walk's.
        const std::string at = where_, step = step_;
        std::vector<WalkLine> all;
        if (!ReadWalk(path, std::string(), stack, all)) return false;
        for (size_t i = 0; i < all.size(); ++i) {
            const std::vector<std::string> words = Words(StripComment(all[i].text));
            if (words.size() == 2 && words[0] == "label" && words[1] == from) {
                out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
                return true;
            }
        }
        where_ = at;
        step_ = step;
        return Fail("a line label " + from + " in " + path + " or its includes", "none");
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string via = stack.empty() ? std::string() : " (included at " + where_ + ")";
    stack.push_back(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = path + ":" + std::to_string(i + 1);
        const std::vector<std::string> words = Words(StripComment(lines[i]));
        if (words.empty() || words[0] != "include") {
            out.push_back({lines[i], where + via});
            continue;
        }
        where_ = where + via;
        step_ = StripComment(lines[i]);
        if (words.size() != 2 && !(words.size() == 4 && words[2] == "from"))
            return Fail("include FILE [from LABEL]", step_);
        std::filesystem::path target = words[1];
        if (target.is_relative()) target = std::filesystem::path(Dir(path)) / target;
        const std::string name = target.lexically_normal().string();
        if (std::find(stack.begin(), stack.end(), name) != stack.end())
            return Fail("no include cycle", name + " includes itself");
        if (stack.size() >= kIncludeDepth)
            return Fail("includes at most " + std::to_string(kIncludeDepth) + " deep", "deeper");
        if (!ReadWalk(name, words.size() == 4 ? words[3] : std::string(), stack, out)) return false;
    }
    stack.pop_back();
    return true;
}

int Walk::RunFile(const std::string& path) {
    std::ostream& out = options_.log ? *options_.log : std::cout;
    if (!std::ifstream(path)) {
        out << "walk failed " << path << ":0: open: expected a walk file, got none\n";
        return 1;
    }
    std::vector<WalkLine> lines;
    std::vector<std::string> stack;
    where_ = path + ":0";
    step_ = "read";
    failure_.clear();
    bool ok = ReadWalk(std::filesystem::path(path).lexically_normal().string(), "", stack, lines);
    // A first step `seed N` sets the seed before the start.
    size_t first = 0;
    while (first < lines.size() && Words(StripComment(lines[first].text)).empty()) ++first;
    size_t seedLine = lines.size();
    if (ok && first < lines.size()) {
        const std::vector<std::string> words = Words(StripComment(lines[first].text));
        int32_t seed = 0;
        if (words[0] == "seed") {
            seedLine = first;
            if (words.size() != 2 || !ToInt(words[1], &seed) || seed < 0) {
                where_ = lines[first].where;
                step_ = lines[first].text;
                ok = Fail("seed N (0 or more)", lines[first].text);
            } else {
                options_.seed = static_cast<uint32_t>(seed);
            }
        }
    }
    if (ok) {
        out << "seed " << options_.seed << "\n";
        where_ = path + ":0";
        step_ = "start";
        drawFrames_ = !options_.noRaster;
        ok = Start();
    }
    // Without raster, a step is drawn when a shot takes its last frame: the
    // shot comes after it with nothing between that could run frames of its own.
    // Without a shots folder no shot takes one.
    std::vector<bool> draw(lines.size(), !options_.noRaster);
    if (options_.noRaster) {
        bool need = false;
        for (size_t i = lines.size(); i-- > 0;) {
            const std::vector<std::string> words = Words(StripComment(lines[i].text));
            const std::string verb = words.empty() ? std::string() : words[0];
            if (verb == "shot" && !options_.shotsDir.empty()) need = true;
            draw[i] = need;
            if (!verb.empty() && verb != "shot" && verb != "expect" && verb != "label" && verb != "settle-limit")
                need = false;
        }
    }
    for (size_t i = 0; ok && i < lines.size(); ++i) {
        drawFrames_ = draw[i];
        if (i != seedLine) ok = Step(lines[i].text, lines[i].where);
    }
    drawFrames_ = true;
    const std::string level = running_ ? LevelText() : "level=none chapter=0";
    if (ok) {
        TakeMisses();
        ok = !MissFails();
    }
    // The verdict is the last line: the exit's own lines are kept, not printed.
    std::ostream* log = options_.log;
    options_.log = nullptr;
    if (running_) End();
    options_.log = log;
    if (options_.report) {
        for (const std::string& line : ReportLines()) out << line << "\n";
    }
    if (ok) {
        out << "walk ok " << level << " misses=" << misses_.size() << "\n";
    } else {
        out << "walk failed " << failure_ << "\n";
        for (const std::string& miss : misses_) out << "miss " << miss << "\n";
    }
    return ok ? 0 : 1;
}

}  // namespace walk
