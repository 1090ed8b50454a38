// The walk driver's run: the game started and ended in this process, its
// frames run one by one with what each brought logged, and the input a step
// feeds handed to the window layer at its frames. Its other parts: pointer
// input (WalkPointer.cpp), the press by sight (WalkSight.cpp) and what
// shows a scene's zone (WalkZones.cpp), settling
// (WalkSettle.cpp), the steps (WalkSteps.cpp), the expectations
// (WalkExpect.cpp), walk files with their verdict and report
// (WalkFile.cpp) and the probes of the zones' answers (WalkAnswers.cpp).
#include "tools/qhwalk/Walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "audio/AudioHooks.h"
#include "core/Loading.h"
#include "core/Misses.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/GameMain.h"
#include "game/qhGameManager.h"
#include "platform/Platform.h"
#include "platform/base/Crt.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Fs.h"
#include "platform/win/InputScript.h"
#include "platform/win/Window.h"
#include "tools/qhwalk/Frames.h"
#include "tools/qhwalk/WalkInternal.h"
#include "tools/scenekit/Lint.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace walk {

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

// The start-up's and the chapters' loading panels.
constexpr const char* kLoadingPanels[] = {"Loading", "GameLoading", "CHLoading"};

bool LoadingShown() {
    if (!PanelManager::Exists()) return false;
    PanelManager* panels = PanelManager::Instance();
    for (const char* name : kLoadingPanels)
        if (panels->FindPanel(name)) return true;
    return false;
}

constexpr size_t kHeavyFramesKept = 5;

template <class Frame>
void KeepHeavy(std::vector<Frame>& heaviest, Frame frame) {
    if (heaviest.size() >= kHeavyFramesKept && frame.cpuNs <= heaviest.back().cpuNs) return;
    auto place = std::upper_bound(heaviest.begin(), heaviest.end(), frame.cpuNs,
                                  [](int64_t ns, const Frame& f) { return ns > f.cpuNs; });
    heaviest.insert(place, std::move(frame));
    if (heaviest.size() > kHeavyFramesKept) heaviest.pop_back();
}

bool MenuUp() {
    if (!PanelManager::Exists()) return false;
    PaneObject* menu = PanelManager::Instance()->FindPanel("MainMenu");
    return menu && menu->IsInteractive(true) && !menu->IsClosing();
}

}  // namespace

Walk::Walk(Options options) : options_(std::move(options)) {
    drawFrames_ = !options_.noRaster;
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
    // By sight every zone is checked against its manifest: a folder that
    // cannot be read would let every zone of its scenes pass unseen.
    if (options_.bySight || options_.answers)
        if (const std::string unread = ReadScenes(); !unread.empty()) return Fail(unread, "a folder that cannot be read");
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
    // Shots read the window layer's copy of the frame (the platform keeps
    // none unless asked, as in a game run).
    if (!options_.shotsDir.empty()) platform::win::KeepPresentedFrames(true);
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
    if (!RunToMenu()) return false;
    // What the player's file brought is no deed of this walk's.
    RememberClues();
    return true;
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
    if (!options_.report) {
        RunFrame();
        return;
    }
    // The game's signal table is made at its start (and made anew after a
    // save-reload), which leaves this connection unlinked.
    if (!panelOpened_.IsLinked() && SignalManager::Exists())
        panelOpened_.Connect(GetSignal(SIGNAL_PANEL_CREATED), &Walk::OnPanelOpened, this);
    const auto cpuNow = [this] { return options_.cpuClock ? options_.cpuClock() : platform::ThreadCpuCounter(); };
    const bool loadingBefore = LoadingShown();
    loadingOpened_ = false;
    const int64_t cpuBegan = cpuNow();
    RunFrame();
    if (quit_) return;
    // Where the walk was when it was largest and slowest (the report's lines).
    // A frame's cost is the main thread's CPU time: real time would rank
    // whichever frame the machine's other work happened to delay.
    const int64_t cpu = cpuNow() - cpuBegan;
    const int64_t took = cpu;
    const uint64_t resident = platform::ResidentBytes();
    const std::string at = LevelText() + " frame=" + std::to_string(frame_);
    if (took > slowestNs_) {
        slowestNs_ = took;
        slowestAt_ = at;
    }
    if (resident > peakResident_) {
        peakResident_ = resident;
        peakAt_ = at;
    }
    // A frame between two scenes has no level: it stays in the chapter before
    // it, unless the main menu is up.
    qhLevel* level = CurrentLevel();
    const int32_t chapter = level ? level->GetChapter() : MenuUp() ? 0 : reportChapter_;
    if (chapter != reportChapter_ && chapter != -1) {
        reportChapter_ = chapter;
        char line[64];
        std::snprintf(line, sizeof line, "report chapter-rss %.1f ", static_cast<double>(resident) / (1 << 20));
        chapterLines_.push_back(line + at);
    }
    // A loading panel that opened and closed within the frame counts too:
    // the configuration's frame opens the start-up's, and when its first
    // loading step loads everything the menu replaces it in that frame.
    const bool loading = loadingBefore || loadingOpened_ || LoadingShown();
    KeepHeavy(heaviest_, HeavyFrame{cpu, at, loading});
    if (!loading) KeepHeavy(heaviestPlayed_, HeavyFrame{cpu, at, false});
}

void Walk::OnPanelOpened(PaneObject* pane) {
    if (!pane) return;
    for (const char* name : kLoadingPanels)
        if (std::strcmp(pane->GetName(), name) == 0) loadingOpened_ = true;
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
    if (std::getenv("QH_WALK_DEBUG")) NoteFrameState();
}

namespace {

void HashBytes(uint64_t* hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) *hash = (*hash ^ bytes[i]) * 1099511628211ull;
}

// A node and what is under it: name, place, value, shown.
void HashNode(TransformNode* node, uint64_t* hash) {
    const std::string name = node->GetName() ? node->GetName() : "";
    HashBytes(hash, name.data(), name.size());
    const math::vector2 at = node->GetPosition();
    HashBytes(hash, &at.x, sizeof at.x);
    HashBytes(hash, &at.y, sizeof at.y);
    const int32_t value = node->GetValue();
    HashBytes(hash, &value, sizeof value);
    const bool shown = node->IsVisible(false);
    HashBytes(hash, &shown, sizeof shown);
    for (TransformNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) HashNode(child, hash);
}

}  // namespace

void Walk::NoteFrameState() {
    // Two runs that should meet the same frames are told apart at the first
    // frame whose game clock or panels differ (QH_WALK_DEBUG).
    uint64_t hash = 1469598103934665603ull;
    if (PanelManager::Exists())
        for (PaneObject* pane : PanelManager::Instance()->FindPanels("*")) HashNode(pane, &hash);
    char line[96];
    std::snprintf(line, sizeof line, "state clock=%lld panels=%016llx",
                  static_cast<long long>(platform::PerformanceCounter() / 1000000), static_cast<unsigned long long>(hash));
    Note(line);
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

std::string Walk::LevelText() const {
    qhLevel* level = CurrentLevel();
    if (!level) return "level=none chapter=0";
    return "level=" + level->GetSceneName() + " chapter=" + std::to_string(level->GetChapter());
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
    // Events of one frame keep their order (a tap's move comes before its press).
    std::stable_sort(events.begin(), events.end(),
                     [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    pending_ = &events;
    // The last event is fed, then one more frame takes it in.
    int guard = 0;
    while (!events.empty() && !quit_ && guard++ < 10000) Frame();
    pending_ = nullptr;
    if (!quit_) Frame();
    return !quit_;
}

}  // namespace walk
