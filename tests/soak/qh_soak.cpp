// qh_soak: the game played headless with seeded random input, watched for
// growth. The real application from its start-up (the entry point's steps,
// game/GameMain.h) on a copy of the run folder, in a private HOME, on the
// fixed 16-ms step.
//
//   qh_soak --seed S --frames N --out DIR     play N frames from the settled menu
//   qh_soak --replay EVENTS --out DIR          repeat a run's events exactly
//   qh_soak --replay EVENTS --then-back --out DIR
//                                              ... then go back to the settled
//                                              menu as a run does every 500 frames
//
// About every 10 frames (MT19937 from S): 60 % a click on a random visible,
// enabled control of the topmost panel (hovered first), 15 % a random point,
// 10 % a 5-30-frame drag, 15 % a key (Esc, Enter, Space, letters, digits,
// F1-F12), Alt+Enter, focus off/on or minimise/restore. Never an "exit"
// control and never a window close. Every 500 frames the run goes back to the
// settled menu (Esc, else the topmost "close", "..._close" or "resume" button, the
// HUD's "Menu", the book's way back to the extras or a search's door, or a
// dialog with none of them answered; at most 300 frames on the same panels) and
// samples the heap in use and the live nodes, panels, texture handles (every
// object holding a handle id), texture table entries, animators, update
// entries, delayed calls and running emitters (once the effects of the
// screens left have died out; the menu's own decorations, which come and go
// with the player, not counted). After the normal exit the leak check runs.
//
// DIR/report.txt: a line per sample, last
//   soak seed=S frames=N samples=K counts=flat heap=flat leaks=0 result=ok
// DIR/events.txt: the fed events as input-script lines, frames counted from
// the settled menu; --replay feeds them again at the same frames and samples
// at the settled menu, at most every 500 frames.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Loading.h"
#include "core/Mouse.h"
#include "app/Application.h"
#include "game/GameMain.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "gfx/Gfx_DX8.h"
#include "platform/base/Com.h"
#include "platform/Platform.h"
#include "platform/testing/PrivateFolder.h"
#include "platform/win/Headless.h"
#include "platform/win/InputScript.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "tests/soak/SoakRule.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlEditBox.h"
#include "ui/PanelManager.h"

// The sanitizers' own queries; absent (null) in a build without them.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace fs = std::filesystem;
using platform::win::ScriptEvent;

namespace {

constexpr uint64_t kSampleEvery = 500;
constexpr uint64_t kBackLimit = 300;
constexpr uint64_t kSettleLimit = 3000;

struct Options {
    uint32_t seed = 1;
    uint64_t frames = 3000;
    std::string out = ".";
    std::string replay;
    bool thenBack = false;  // after a replay's events, back to the settled menu
};

// The counts each sample takes, by their names in the report; each must stay flat.
enum Count { kNodes, kPanels, kHandles, kTextures, kAnimators, kUpdates, kDelayed, kEmitters, kCounts };
constexpr const char* kCountNames[kCounts] = {"nodes",     "panels",  "handles", "textures",
                                              "animators", "updates", "delayed", "emitters"};

struct Sample {
    uint64_t frame = 0;
    uint64_t heap = 0;
    uint64_t counts[kCounts] = {};
};

uint64_t CountNodes(const TransformNode* node) {
    uint64_t n = 0;
    for (const TransformNode* c = node ? node->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
        n += 1 + CountNodes(c);
    return n;
}

// Ways back where neither Esc nor a "close" button leads, in this order: in
// a scene, the HUD's "Menu"; on a page of the extras or the walkthrough book,
// the frame's button back to "Extras" (whose Esc leads on to the menu); in a
// search, which has no HUD menu, the door back to its scene ("zone_goto_...").
constexpr const char* kWaysBack[] = {"Menu", "btn_Extras", "zone_goto_*"};

// The screen the panels are laid out on: the game's 800 x 600, the books'
// 1280 x 1024 while they are open.
void ScreenSize(int& width, int& height) {
    int32_t w = 800, h = 600;
    if (Gfx::Exists()) Gfx::Instance()->GetRenderSize(&w, &h);
    width = w > 0 ? w : 800;
    height = h > 0 ? h : 600;
}

std::vector<PaneObject*> OpenPanels() {
    return PanelManager::Exists() ? PanelManager::Instance()->FindPanels("*") : std::vector<PaneObject*>{};
}

// The panels the main menu opens beside itself as its decoration: the chapter
// plate, the start button's glow (the one-off "Main_start_begin" while it
// comes up, then "Main_start_cicle", which breathes for ever by design) and
// the current player's name. None has anything to act on.
bool IsMenuDecoration(const char* name) {
    static const char* const kDecorations[] = {"Main_MM", "Main_start_begin", "Main_start_cicle", "Main_profile"};
    for (const char* decoration : kDecorations)
        if (std::strcmp(name, decoration) == 0) return true;
    return false;
}

// The panel above the others (highest layer; the later one of equals) that
// the player plays on: the menu's decorations lie over it but act on nothing.
PaneObject* TopPanel() {
    PaneObject* top = nullptr;
    for (PaneObject* pane : OpenPanels())
        if (!IsMenuDecoration(pane->GetName()) && (!top || pane->GetLayer() >= top->GetLayer())) top = pane;
    return top;
}

std::string PanelNames() {
    std::string names;
    for (PaneObject* pane : OpenPanels()) names += std::string(names.empty() ? "" : ",") + pane->GetName();
    return names.empty() ? "(none)" : names;
}

// Effects whose emitter went with a screen that was left: they emit no more
// and end when their last particles have died, a few seconds later.
bool EffectsDyingOut() {
    if (!ParticleManager::Exists()) return false;
    const ParticleManager* particles = ParticleManager::Instance();
    for (size_t i = 0; i < particles->GetRunningCount(); ++i)
        if (!particles->GetRunning(i)->GetOwner()) return true;
    return false;
}

// At the settled menu: the main menu is open with nothing but its lasting
// decorations beside it, no panel is closing and nothing loads. Settled can't
// mean "every animation has ended": the start button's glow loops for ever.
// It means the menu's own transitions are over: the one-off glow
// ("Main_start_begin") has made way for the looping one and the frames that
// callers wait out afterwards cover the buttons' coming in.
bool AtMenu() {
    bool menu = false;
    for (PaneObject* pane : OpenPanels()) {
        const char* name = pane->GetName();
        if (pane->IsClosing() || std::strcmp(name, "Main_start_begin") == 0) return false;
        if (std::strcmp(name, "MainMenu") == 0) menu = true;
        else if (!IsMenuDecoration(name)) return false;
    }
    return menu && GetLoadingThreadCount() <= 0;
}

class Soak {
public:
    explicit Soak(const Options& options) : options_(options), random_(options.seed) {}

    bool LoadReplay() {
        std::string message;
        if (!platform::win::LoadInputScript(options_.replay, &replay_, &message)) {
            std::fprintf(stderr, "qh_soak: %s\n", message.c_str());
            return false;
        }
        replaying_ = true;
        if (!replay_.empty()) options_.frames = replay_.back().frame + 1;
        // The way back may lead through several panels, each in its own time.
        if (options_.thenBack) options_.frames += 10 * kBackLimit;
        return true;
    }

    // The per-frame step of the game's loop.
    void Frame() {
        if (done_) return;
        if (!settled_) {
            if (AtMenu()) {
                if (++settleFrames_ >= 30) settled_ = true;  // its buttons have come in
            } else {
                settleFrames_ = 0;
            }
            if (!settled_ && ++waited_ >= kSettleLimit) Stop("the menu never settles: " + PanelNames());
            return;
        }
        const uint64_t frame = frame_++;
        if (frame == 0) TakeSample(0);  // the settled menu, before any input
        if (replaying_) {
            while (replayNext_ < replay_.size() && replay_[replayNext_].frame <= frame) Feed(replay_[replayNext_++]);
            if (options_.thenBack && replayNext_ == replay_.size() && !backedAfterReplay_)
                backing_ = backedAfterReplay_ = true, backFrames_ = 0;
        } else {
            Play(frame);
        }
        if (frame > 0 && frame % kSampleEvery == 0 && !replaying_) backing_ = true, backFrames_ = 0;
        if (backing_) Back(frame);
        if (replaying_ && !backing_) ReplaySample(frame);
        // Back at the menu after the replay, its sample taken: done. Still on
        // the way when the frames run out: the way back went round in circles.
        if (backedAfterReplay_ && !backing_) Finish();
        if (frame + 1 >= options_.frames && backedAfterReplay_ && backing_)
            Stop("no way back to the menu from: " + PanelNames());
        if (frame + 1 >= options_.frames) Finish();
    }

    bool Failed() const { return !failure_.empty(); }
    // The game ended before the run did (an exit the player never asked for).
    void Ended() {
        if (!done_) failure_ = "the game ended by itself at frame " + std::to_string(frame_) + " with: " + PanelNames();
    }

    // After the game's exit: the leak check, the verdict, the files.
    int Report(int exitCode) {
        if (__lsan_do_recoverable_leak_check) leaks_ = __lsan_do_recoverable_leak_check() ? 1 : 0;
        std::vector<uint64_t> heap, counts[kCounts];
        for (const Sample& s : samples_) {
            heap.push_back(s.heap);
            for (int i = 0; i < kCounts; ++i) counts[i].push_back(s.counts[i]);
        }
        bool countsFlat = true;
        std::string growing;
        for (int i = 0; i < kCounts; ++i)
            if (!soak::IsFlat(counts[i], 0)) {
                countsFlat = false;
                growing += std::string(growing.empty() ? "" : ",") + kCountNames[i];
            }
        const bool heapFlat = soak::IsFlat(heap, soak::kHeapSlack);
        const bool ok = failure_.empty() && countsFlat && heapFlat && leaks_ == 0 && exitCode == 0;

        fs::create_directories(options_.out);
        std::ofstream report(fs::path(options_.out) / "report.txt");
        for (const Sample& s : samples_) {
            report << "sample frame=" << s.frame << " heap=" << s.heap;
            for (int i = 0; i < kCounts; ++i) report << " " << kCountNames[i] << "=" << s.counts[i];
            report << "\n";
        }
        if (!failure_.empty()) report << "failure: " << failure_ << "\n";
        if (!growing.empty()) report << "growing: " << growing << "\n";
        if (exitCode != 0) report << "exit code: " << exitCode << "\n";
        report << "soak seed=" << options_.seed << " frames=" << options_.frames << " samples=" << samples_.size()
               << " counts=" << (countsFlat ? "flat" : "growing") << " heap=" << (heapFlat ? "flat" : "growing")
               << " leaks=" << leaks_ << " result=" << (ok ? "ok" : "failed") << "\n";
        std::ofstream(fs::path(options_.out) / "events.txt") << platform::win::FormatInputScript(fed_);
        std::printf("qh_soak: %s\n", ok ? "ok" : "failed");
        if (!failure_.empty()) std::fprintf(stderr, "qh_soak: %s\n", failure_.c_str());
        return ok ? 0 : 1;
    }

private:
    platform::win::HeadlessBackend* Input() {
        return dynamic_cast<platform::win::HeadlessBackend*>(platform::win::GetBackend());
    }

    // Feeds an event now and records it at this frame.
    void Feed(ScriptEvent event) {
        namespace win = platform::win;
        event.frame = frame_ - 1;
        // The player picks points on the screen the panels are laid out on;
        // the window may be larger (scaled), so a move is fed in window pixels.
        // A replay feeds the window pixels it recorded (its way back after
        // them picks points as a run does).
        WinMouse* mouse = Mouse::Exists() ? GetWinMouse() : nullptr;
        if (event.kind == ScriptEvent::Kind::Move && (!replaying_ || backing_) && mouse) {
            const win::Point p = mouse->ToWindow(
                math::vector2(static_cast<float>(event.x), static_cast<float>(event.y)));
            event.x = p.x;
            event.y = p.y;
        }
        fed_.push_back(event);
        win::HeadlessBackend* input = Input();
        if (!input) return;
        switch (event.kind) {
            case ScriptEvent::Kind::Move: input->MoveMouse(event.x, event.y); break;
            case ScriptEvent::Kind::Down: input->Press(static_cast<win::MouseButton>(event.button)); break;
            case ScriptEvent::Kind::Up: input->Release(static_cast<win::MouseButton>(event.button)); break;
            case ScriptEvent::Kind::DoubleClick: input->DoubleClick(static_cast<win::MouseButton>(event.button)); break;
            case ScriptEvent::Kind::KeyDown: input->KeyDown(static_cast<uint8_t>(event.vk), event.text); break;
            case ScriptEvent::Kind::KeyUp: input->KeyUp(static_cast<uint8_t>(event.vk)); break;
            case ScriptEvent::Kind::AltEnter: input->AltEnter(); break;
            case ScriptEvent::Kind::Focus: input->Focus(event.on); break;
            case ScriptEvent::Kind::Minimize: input->Minimize(); break;
            case ScriptEvent::Kind::Restore: input->Restore(); break;
            case ScriptEvent::Kind::Close: break;  // never fed
        }
    }
    static ScriptEvent Move(int x, int y) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::Move;
        e.x = x;
        e.y = y;
        return e;
    }
    static ScriptEvent Button(ScriptEvent::Kind kind) {
        ScriptEvent e;
        e.kind = kind;
        e.button = 0;
        return e;
    }
    static ScriptEvent Key(ScriptEvent::Kind kind, int vk, std::u16string text = {}) {
        ScriptEvent e;
        e.kind = kind;
        e.vk = vk;
        if (kind == ScriptEvent::Kind::KeyDown) e.text = std::move(text);
        return e;
    }
    static ScriptEvent Simple(ScriptEvent::Kind kind, bool on = false) {
        ScriptEvent e;
        e.kind = kind;
        e.on = on;
        return e;
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A point on the control (random points tried), or false.
    bool PointOn(PanelControl* control, int& x, int& y) {
        int width = 0, height = 0;
        ScreenSize(width, height);
        for (int i = 0; i < 400; ++i) {
            x = Uniform(0, width - 1);
            y = Uniform(0, height - 1);
            // A control under or around an exit (a full-screen back) is clicked off it.
            if (control->HitTest(math::vector2(static_cast<float>(x), static_cast<float>(y))) && !OnExit(x, y))
                return true;
        }
        return false;
    }

    std::vector<PanelControl*> Controls(PaneObject* pane, bool wantClose) {
        std::vector<PanelControl*> out;
        if (!pane) return out;
        for (PanelControl* c : pane->FindChildren<PanelControl>("*", true)) {
            // "close", or a close button of its own ("bg_note_close" closes the
            // modal diary), or the pause panel's "resume" (Esc can't close it
            // while a name is being typed: the edit box takes every key).
            const std::string name = c->GetName();
            const bool isClose = name == "close" || name == "resume" ||
                                 (name.size() > 6 && name.compare(name.size() - 6, 6, "_close") == 0);
            if (std::strcmp(c->GetName(), "exit") == 0 || (wantClose && !isClose)) continue;
            if (c->IsEnabled() && c->IsVisible(true)) out.push_back(c);
        }
        return out;
    }

    // Whether the point is on or near (8 pixels: the button's edge and its
    // pressed look) an "exit" control of any open panel.
    static bool OnExit(int x, int y) {
        for (PaneObject* pane : OpenPanels())
            for (PanelControl* c : pane->FindChildren<PanelControl>("exit", true)) {
                if (!c->IsVisible(true)) continue;
                for (int dy = -8; dy <= 8; dy += 4)
                    for (int dx = -8; dx <= 8; dx += 4)
                        if (c->HitTest(math::vector2(static_cast<float>(x + dx), static_cast<float>(y + dy)))) return true;
            }
        return false;
    }
    // A random point off every "exit" control.
    void RandomPoint(int& x, int& y) {
        int width = 0, height = 0;
        ScreenSize(width, height);
        do {
            x = Uniform(0, width - 1);
            y = Uniform(0, height - 1);
        } while (OnExit(x, y));
    }

    void Click(int x, int y, int holdFrames) {
        Feed(Move(x, y));
        pending_.push_back({frame_ + 1, Button(ScriptEvent::Kind::Down)});
        pending_.push_back({frame_ + 1 + static_cast<uint64_t>(holdFrames), Button(ScriptEvent::Kind::Up)});
    }

    // The random player, one frame.
    void Play(uint64_t frame) {
        FeedPending(frame);
        if (backing_ || !pending_.empty() || frame < nextAction_) return;
        nextAction_ = frame + static_cast<uint64_t>(Uniform(8, 12));
        const int roll = Uniform(0, 99);
        int x = 0, y = 0;
        if (roll < 60) {
            std::vector<PanelControl*> controls = Controls(TopPanel(), false);
            if (!controls.empty() && PointOn(controls[static_cast<size_t>(Uniform(0, static_cast<int>(controls.size()) - 1))], x, y)) {
                Click(x, y, 1);
                return;
            }
            RandomPoint(x, y);
            Click(x, y, 1);
        } else if (roll < 75) {
            RandomPoint(x, y);
            Click(x, y, 1);
        } else if (roll < 85) {
            const int length = Uniform(5, 30);
            int width = 0, height = 0;
            ScreenSize(width, height);
            RandomPoint(x, y);
            Feed(Move(x, y));
            pending_.push_back({frame_ + 1, Button(ScriptEvent::Kind::Down)});
            for (int i = 1; i <= length; ++i)
                pending_.push_back({frame_ + 1 + static_cast<uint64_t>(i),
                                    Move(std::clamp(x + i * Uniform(-8, 8), 0, width - 1),
                                         std::clamp(y + i * Uniform(-8, 8), 0, height - 1))});
            pending_.push_back({frame_ + 2 + static_cast<uint64_t>(length), Button(ScriptEvent::Kind::Up)});
            nextAction_ += static_cast<uint64_t>(length);
        } else {
            KeyAction();
        }
    }

    void KeyAction() {
        namespace win = platform::win;
        const int pick = Uniform(0, 9);
        if (pick == 0) {
            Feed(Simple(ScriptEvent::Kind::AltEnter));
            return;
        }
        if (pick == 1) {
            Feed(Simple(ScriptEvent::Kind::Focus, false));
            pending_.push_back({frame_ + 5, Simple(ScriptEvent::Kind::Focus, true)});
            return;
        }
        if (pick == 2) {
            Feed(Simple(ScriptEvent::Kind::Minimize));
            pending_.push_back({frame_ + 5, Simple(ScriptEvent::Kind::Restore)});
            return;
        }
        int vk = 0;
        std::u16string text;
        switch (Uniform(0, 5)) {
            case 0: vk = win::VK_ESCAPE; break;
            case 1: vk = win::VK_RETURN; break;  // no text: a script line holds no line end
            case 2: vk = 0x20; text = std::u16string(1, u' '); break;
            case 3: vk = 'A' + Uniform(0, 25); text = std::u16string(1, static_cast<char16_t>(vk + 32)); break;
            case 4: vk = '0' + Uniform(0, 9); text = std::u16string(1, static_cast<char16_t>(vk)); break;
            default: vk = 0x70 + Uniform(0, 11); break;  // F1-F12
        }
        Feed(Key(ScriptEvent::Kind::KeyDown, vk, text));
        pending_.push_back({frame_ + 1, Key(ScriptEvent::Kind::KeyUp, vk)});
    }

    void FeedPending(uint64_t frame) {
        for (size_t i = 0; i < pending_.size();) {
            if (pending_[i].first <= frame + 1) {
                const ScriptEvent e = pending_[i].second;
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
                Feed(e);
            } else {
                ++i;
            }
        }
    }

    // A replay samples as the run did: at the settled menu, at most every
    // 500 frames. A sample at the frame count alone could catch a chapter or
    // a movie, whose counts say nothing about growth against the menu's.
    void ReplaySample(uint64_t frame) {
        if (frame < nextReplaySample_) return;
        if (!AtMenu()) {
            backSettled_ = 0;
            return;
        }
        if (++backSettled_ < 30) return;
        if (EffectsDyingOut() && backSettled_ < 30 + kBackLimit) return;
        backSettled_ = 0;
        TakeSample(frame);
        nextReplaySample_ = frame + kSampleEvery;
    }

    // Back to the settled menu, then the sample.
    void Back(uint64_t frame) {
        FeedPending(frame);
        if (!pending_.empty()) return;  // a click or drag ends first
        if (AtMenu()) {
            // Its buttons have come in and the effects of the screens left
            // have died out; one still running after the way back's limit is
            // counted (an effect that never ends is growth).
            if (++backSettled_ >= 30 && (!EffectsDyingOut() || backSettled_ >= 30 + kBackLimit)) {
                backing_ = false;
                backSettled_ = 0;
                TakeSample(frame);
                nextAction_ = frame + 1;
            }
            return;
        }
        backSettled_ = 0;
        // The limit counts from the last change of the open panels: the way
        // back may lead on through a required dialog, a fade and a chapter's
        // loading to the HUD's "Menu", each step in its own time.
        if (const std::string names = PanelNames(); names != backPanels_) {
            backPanels_ = names;
            backFrames_ = 0;
        }
        if (GetLoadingThreadCount() > 0) return;  // nothing answers while a chapter loads
        if (++backFrames_ > kBackLimit) {
            Stop("no way back to the menu from: " + PanelNames());
            return;
        }
        if (backFrames_ % 40 != 1) return;  // a transition's time between tries
        // Esc first; every other try the topmost "close" button, or else the
        // first other way back there is.
        std::vector<PanelControl*> closers = Controls(TopPanel(), true);
        for (const char* way : kWaysBack) {
            if (!closers.empty()) break;
            // A scene draws its zones fully transparent: shown is their flag.
            const bool zone = std::strncmp(way, "zone_", 5) == 0;
            for (PaneObject* pane : OpenPanels())
                for (PanelControl* c : pane->FindChildren<PanelControl>(way, true))
                    if (c->IsEnabled() && c->IsVisible(!zone)) closers.push_back(c);
        }
        int x = 0, y = 0;
        if ((backFrames_ / 40) % 2 == 1 && !closers.empty() && PointOn(closers.front(), x, y)) {
            Click(x, y, 1);
        } else if ((backFrames_ / 40) % 2 == 1 && closers.empty() && Answer()) {
            // A dialog with neither Esc nor "close" (the new player's name
            // after the intro) is answered to go on.
        } else {
            Feed(Key(ScriptEvent::Kind::KeyDown, platform::win::VK_ESCAPE));
            pending_.push_back({frame_ + 1, Key(ScriptEvent::Kind::KeyUp, platform::win::VK_ESCAPE)});
        }
    }

    // The open modal dialog with an "...Ok" button, answered: a letter typed
    // into its edit box (clicked first for the focus) and its Ok clicked.
    // False when there is none.
    bool Answer() {
        for (PaneObject* pane : OpenPanels()) {
            if (!pane->IsInteractive(false)) continue;
            // The Ok may wait, disabled, for the text.
            PanelControl* ok = nullptr;
            for (PanelControl* c : pane->FindChildren<PanelControl>("*", true)) {
                const std::string name = c->GetName();
                if (c->IsVisible(true) && name.size() >= 2 && name.compare(name.size() - 2, 2, "Ok") == 0) ok = c;
            }
            int okX = 0, okY = 0;
            if (!ok || !PointOn(ok, okX, okY)) continue;
            uint64_t at = frame_;
            std::vector<PanelControlEditBox*> boxes = pane->FindChildren<PanelControlEditBox>("*", true);
            if (!ok->IsEnabled() && boxes.empty()) continue;
            int x = 0, y = 0;
            if (!boxes.empty() && boxes.front()->IsVisible(true) && PointOn(boxes.front(), x, y)) {
                Click(x, y, 1);
                pending_.push_back({at + 4, Key(ScriptEvent::Kind::KeyDown, 'Q', u"q")});
                pending_.push_back({at + 5, Key(ScriptEvent::Kind::KeyUp, 'Q')});
                at += 6;
            }
            pending_.push_back({at + 1, Move(okX, okY)});
            pending_.push_back({at + 2, Button(ScriptEvent::Kind::Down)});
            pending_.push_back({at + 3, Button(ScriptEvent::Kind::Up)});
            return true;
        }
        return false;
    }

    void TakeSample(uint64_t frame) {
        // A chapter's pictures stay with the renderer after the chapter until
        // the next chapter change swaps them: a cache as large as the largest
        // chapter, not growth. Samples are taken without it, or the counts
        // would follow which chapter the random run entered last.
        if (Gfx::Exists()) Gfx::Instance()->ReleaseBlockTextures(~0u, 0);
        // The same for the fades' black picture: the game manager makes it at
        // the first fade and keeps it for every later one. At the settled menu
        // no fade runs; the next one makes it again.
        if (qhGameManager::Exists())
            if (Model* black = qhGameManager::Instance()->GetBlackScreen()) black->Release();
        Sample s;
        s.frame = frame;
        s.heap = __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
        s.counts[kNodes] = Gfx::Exists() ? CountNodes(Gfx::Instance()->GetRootNode()) : 0;
        s.counts[kPanels] = OpenPanels().size();
        // The menu's decorations come and go with the player (the name shows
        // only while there is one): the counts leave them out.
        for (PaneObject* pane : OpenPanels())
            if (IsMenuDecoration(pane->GetName())) {
                s.counts[kNodes] -= std::min(s.counts[kNodes], 1 + CountNodes(pane));
                --s.counts[kPanels];
            }
        s.counts[kHandles] = platform::HandleTable::LiveCount();
        if (auto* device = Gfx::Exists() ? dynamic_cast<Gfx_DX8*>(Gfx::Instance()) : nullptr)
            s.counts[kTextures] = device->GetTextureTableSize();
        s.counts[kAnimators] = AnimationManager::Exists() ? AnimationManager::Instance()->GetAnimatorCount() : 0;
        s.counts[kUpdates] = Application::Get() ? Application::Get()->GetUpdateList().Size() : 0;
        s.counts[kDelayed] = qhGameManager::Exists() ? qhGameManager::Instance()->GetDelayedCallCount() : 0;
        s.counts[kEmitters] = ParticleManager::Exists() ? ParticleManager::Instance()->GetRunningCount() : 0;
        samples_.push_back(s);
    }

    void Stop(const std::string& why) {
        if (failure_.empty()) failure_ = why;
        Finish();
    }
    void Finish() {
        if (done_) return;
        done_ = true;
        // The normal exit: the window closed as the layer closes it after N frames.
        if (Application* app = Application::Get(); app && app->GetWindow())
            platform::win::PostMessage(app->GetWindow(), platform::win::WM_CLOSE, 0, 0);
    }

    Options options_;
    std::mt19937 random_;
    bool settled_ = false, done_ = false, replaying_ = false, backing_ = false, backedAfterReplay_ = false;
    uint64_t settleFrames_ = 0, waited_ = 0, frame_ = 0, nextAction_ = 0, backFrames_ = 0, backSettled_ = 0;
    uint64_t nextReplaySample_ = kSampleEvery;
    std::string backPanels_;
    std::vector<std::pair<uint64_t, ScriptEvent>> pending_;
    std::vector<ScriptEvent> fed_, replay_;
    size_t replayNext_ = 0;
    std::vector<Sample> samples_;
    std::string failure_;
    int leaks_ = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--then-back") {
            o.thenBack = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--seed") o.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (arg == "--frames") o.frames = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--out") o.out = value;
        else if (arg == "--replay") o.replay = value;
        else return false;
    }
    return o.frames > 0 && (!o.thenBack || !o.replay.empty());
}

// The run folder's pack and loose pictures, copied.
bool CopyRunFolder(const std::string& to) {
    std::error_code ec;
    const fs::path run(QH_SOAK_RUN_DIR);
    fs::copy_file(run / "qh.dat", fs::path(to) / "qh.dat", ec);
    if (ec) return false;
    fs::copy(run / "Branding", fs::path(to) / "Branding", fs::copy_options::recursive, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: qh_soak --seed S --frames N --out DIR | --replay EVENTS [--then-back] --out DIR\n");
        return 2;
    }
    options.out = fs::absolute(options.out).string();
    if (!options.replay.empty()) options.replay = fs::absolute(options.replay).string();
    const std::string& folder = platform::testing::EnterPrivateFolder("qh_soak");
    if (folder.empty() || !CopyRunFolder(folder)) {
        std::fprintf(stderr, "qh_soak: cannot make the private run folder\n");
        return 2;
    }
    fs::create_directories(fs::path(folder) / "Documents");
    setenv("QH_VIDEO", "headless", 1);
    setenv("QH_AUDIO", "null", 1);
    setenv("QH_FIXED_STEP_MS", "16", 1);
    unsetenv("QH_EXIT_AFTER_FRAMES");
    unsetenv("QH_INPUT_SCRIPT");
    Soak soak(options);
    if (!options.replay.empty() && !soak.LoadReplay()) return 2;
    if (!platform::Init()) return platform::InitFailureCode();
    const int exitCode = RunGame(false, [&soak] { soak.Frame(); }, [&soak] { soak.Ended(); });
    platform::Shutdown();
    return soak.Report(exitCode);
}
