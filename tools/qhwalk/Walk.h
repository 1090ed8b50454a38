// The walk driver: the real game application played in this process, step by
// step, as a person would play it. The game starts as the program does
// (game/GameMain.h) on a run folder (<build>/game): headless window, null
// audio, the fixed 16-ms step, the environment's HOME, the logos clicked
// away. Input goes through the headless backend as input-script events, fed
// from the window layer's per-frame input hook; game points become client
// points through the renderer's view (the mouse's screen transform).
//
// Steps, one a line (walk files, or Step() from C++); '#' starts a comment:
//   new-game                       "mm_Start" without a player, the intro
//                                  skipped, "Walker" typed, into the first scene;
//                                  with a player already there, the chapter
//                                  select's "Start1" (a fresh chapter 1 for that player)
//   start SCENE N | start-mg NAME N    as the menu's test buttons do (paused form)
//   given flag F V | given sceneflag SCENE N F V | given item NAME | given difficulty D
//   click|rclick [PANEL/]PATH      at a point passing the node's hit test
//   click|rclick X Y               at a point of the game picture (800 x 600, as `move`)
//   drag [PANEL/]PATH X Y          press on the node, move to (X, Y), release
//   drag X1 Y1 X2 Y2               press at (X1, Y1), move to (X2, Y2), release
//   move X Y                       the pointer to a game point
//   use ITEM [PANEL/]PATH          the item taken from the bar, clicked on the node
//   find * | KEY                   the search's findable objects (all, or that key)
//   solve NAME                     the solver NAME plays a puzzle to its end: a minigame's
//                                  board or a scene's puzzle (a safe's digits, a code
//                                  lock). It reads the drawn values from the game's state
//                                  (never guesses, never tries by clicking), presses
//                                  only through pointer input, and answers true when the
//                                  puzzle is solved. A solver registers itself
//                                  (SolverRegistration) in a file of its own beside its
//                                  game code's test helpers: tests/minigames/solvers/,
//                                  tests/scenes/ch<N>/solvers/
//   key VK | type TEXT | focus off|on   VK: a code, or ESC, RETURN, SPACE, TAB, BACK, F1
//   wait S                         S seconds of game time (only where time itself is tested)
//   menu                           the HUD menu button's actions (pause, "MainMenu")
//   save-reload                    normal exit, then the game again on the same HOME
//   seed N                         (the first step only) the generator's seed, in place of
//                                  the driver's (--seed, default 1)
//   settle-limit S                 the settling's limit for the rest of the walk (default 20 s)
//   settle                         nothing but the settling (after an expect or a step with &)
//   label NAME                     a name in the log (a story walk's segments); no settling
//   include FILE [from LABEL]      (walk files) FILE's lines here, relative to this file's
//                                  folder; with LABEL, from its first line `label LABEL` on,
//                                  looked for through FILE's own includes too (a story walk
//                                  takes a chapter walk without its set-up); a cycle, more
//                                  than 8 deep or a label in none of them is a fault
//   shot NAME                      the last frame as NAME.png in the shots folder
//   expect level NAME [N] | flag F V | sceneflag SCENE N F V | item NAME |
//          no-item NAME | no-item * (the bar empty) | held NAME|none | visible PATH | hidden PATH |
//          node PATH visible|hidden | sound NAME | text ID | location SCENE N |
//          saved-location SCENE N (right after a save-reload) | clue N unseen|active|early|done |
//          value NAME =|!=|<|> N (game/PublishedValues.h) | pause N
//   (sound and text: since the start of the last step that was no expect or label)
// Options that play as a person does (qhwalk --taps, --by-sight, --keep-going):
//   taps      every `click`, `rclick` and `use` sends the pointer's move and
//             the press in one frame and the release in the next; nothing rests
//             first (a touchscreen's or a pen's tap). Without it the pointer
//             rests two frames on the point before it presses.
//   by-sight  `click PATH` (and `use`, `find`, a solver's node clicks, the
//             press of `drag PATH`) presses where the node shows in the frame
//             before the press: that frame is drawn (also with --no-raster) with
//             the device recording which node's draw covered each pixel; the
//             press goes to the centre of what the node drew (its drawn pixel
//             nearest their mean). The step fails, naming it, when another
//             node is drawn over that point ("NODE covered at (x, y) by
//             PANEL/NODE") or the node draws nothing on the screen. A node
//             that draws nothing now (a button whose picture shows only under
//             the pointer) is pressed at a point its hit test takes where its
//             own panel shows (its picture beside it); another panel's node
//             there fails the step. A node drawn wholly see-through now (a
//             scene's zone, whose outline shows only under the pointer) is
//             aimed at through what its own panel draws over it (the lock a
//             padlock zone lies under); another panel's node there fails. The pointer's own picture and particles
//             cover nothing. Drops (`drag`'s X Y, a
//             solver's targets) stay where the step puts them.
//   keep-going  with by-sight: a step that fails by sight is logged
//             ("sight <file:line>: <step>: ...") and then played as the plain
//             walk plays it, so one run lists them all; the walk's verdict is
//             then "walk failed" with their count and the first of them.
//   answers   at every settled step, each shown zone of the current scene
//             that is labelled (drawn for what it is: its sign, its `drawn=`
//             pictures or its namesake, shown now; a way by its sign) and not
//             yet probed for (scene, zone, an item held or not, the zone's
//             state: it and what shows it, shown, value, frame) is tapped in
//             a copy of the game (a forked child; the walk goes on from its
//             exact state), aimed at as the walk aims: once with nothing
//             held, once with the first item the bar offers taken from the
//             bar first (tapped where its hit test takes it). It answers when within
//             the settling something shows a line (the text popup, a
//             tutorial or dialog) or acts (another scene, panel, close-up or
//             minigame, a command, a flag or scene flag, the item bar, a node
//             of the scene's panels shown, hidden, set to another value or
//             showing another frame of its picture);
//             else the probe is logged ("answers <scene> ZONE "<label>" with
//             ITEM|nothing held: answers nothing") and the walk's verdict is
//             "walk failed" with their count and the first of them. A probe
//             that cannot check (nothing to aim at, a copy that hung or
//             ended without a word: "... could not probe: WHY") fails the
//             walk alike; no item on the bar is only a note.
// After each settled step a running hidden-object search is held to its HUD
// (WalkSearch.cpp): what is left to find named in its list, inside the list
// and clear of the counter, in the scene's picture, and a counter whose total
// stays the whole search's on every visit; a walk fails where it is not.
// After each step but `wait` the driver settles: it runs frames until no
// fade, queued or pending command, open movie, input block, delayed call of
// the game manager (unless the game is paused), texture loading, animation
// whose end a completion callback awaits (not paused, not only loops; node
// animations and drawn play-once frame animations alike) or work
// the current level reports (qhLevel::PendingWork: its lock, a minigame's
// countdown) is left, unless a dialog or a tutorial that pauses the game
// waits for the player. A trailing `&` skips this; 20 s of game time
// unsettled (or what `settle-limit` sets) fails the step, naming what was
// still pending.
#pragma once

#include <array>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "core/Signal.h"

class PaneObject;
class PanelControl;
class TransformNode;

namespace platform::testing {
class ForkedChild;
}

namespace walk {

struct Options {
    std::string runDir;    // the run folder (qh.dat, Branding/)
    std::string shotsDir;  // where `shot` writes (empty: shots are not written)
    // Reasons that allow a miss (lint-allow.txt, `NAME: reason`); empty: none allowed.
    std::string allowFile;
    std::ostream* log = nullptr;  // each step, its frame and what it brought; null: kept only
    int64_t stepMs = 16;
    // The game's generator (platform::Rand) is seeded with it after every
    // start (the first and each save-reload), so a walk's draws are its own.
    uint32_t seed = 1;
    // A walk that runs past this many frames fails (0: no limit).
    uint64_t maxFrames = 0;
    // Frames are not drawn (platform::d3d::SetRasterEnabled) unless a `shot`
    // needs one: RunFile draws the steps whose last frame a shot takes; steps
    // run one by one (Step) draw none (a Shot after them fails), the frame a
    // look by sight takes aside.
    bool noRaster = false;
    // RunFile prints, before its verdict, the resident set at each chapter
    // change, the frames with the most main-thread CPU time, the peak
    // resident set and the slowest frame (again by main-thread CPU time), each with the level and
    // frame it was met at (see FrameReportLines and ReportLines).
    bool report = false;
    // The manifest folders the run's data was made from, a later one laid over
    // the ones before (data/scenes, then a fixture's): by sight, a scene's
    // zone is pressed where what shows it is drawn (its sign, the pictures its
    // manifest names) and fails, "expected ZONE drawn", where nothing is.
    // Empty: a zone is aimed at through whatever its panel draws there.
    std::vector<std::string> sceneDirs;
    // The main thread's CPU time (ns) by which the report weighs each frame:
    // what it reads after the frame less what it read before. Empty: the
    // thread's own clock (platform::ThreadCpuCounter); a test gives its own.
    std::function<int64_t()> cpuClock;
    // Playing as a person does: see the comment at the top.
    bool taps = false;
    bool bySight = false;
    bool keepGoing = false;
    // Every shown, labelled zone answers a tap: see the comment at the top.
    bool answers = false;
    // How long (real time) the walk waits for each probe's word from the
    // state's copy before the copy counts as hung (it is then killed with its
    // group and the walk fails); a tap's copy is given half of it by the
    // state's copy, so that a tap that hangs is told as one first.
    int probeGuardMs = 120000;
};

class Walk {
public:
    explicit Walk(Options options);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Starts the game and runs it to the settled main menu; false (Failure()) when it never gets there.
    bool Start();
    // The normal exit: the main window closed, the closing work done, everything torn down.
    void End();
    bool IsRunning() const { return running_; }

    // One step; false with Failure() set. `where` names it in the failure ("file:line").
    bool Step(const std::string& line, const std::string& where = "step");
    // A whole walk file: its first line printed is "seed <N>", its last "walk ok level=<name>
    // chapter=<n> misses=0" or "walk failed ..." followed by the misses. The exit code: 0 or 1.
    int RunFile(const std::string& path);

    const std::string& Failure() const { return failure_; }
    // The misses no reason allows, since the start.
    const std::vector<std::string>& Misses() const { return misses_; }
    // Every log line since the start ("<frame> <what>").
    const std::vector<std::string>& Log() const { return log_; }
    // The log lines since the step before the last one ended.
    const std::vector<std::string>& StepLog() const { return stepLog_; }
    uint64_t FrameNumber() const { return frame_; }
    // With Options::report: "report peak-rss <MiB> level=<name> chapter=<n> frame=<f>" and
    // "report slowest-frame <ms> ..." alike, for the frames run so far.
    std::vector<std::string> ReportLines() const;
    // With Options::report, printed before ReportLines' lines: "report chapter-rss <MiB>
    // level=<name> chapter=<n> frame=<f>" at the first frame of each chapter (the level's;
    // 0 at the main menu), then "report cpu-frame <ms> level=<name> chapter=<n> frame=<f>"
    // for the five frames with the most CPU time of the main thread, the heaviest first,
    // with " loading" after those that began or ended behind a loading panel or opened
    // one (the frame that reads the configuration opens the start-up's, and the menu
    // may follow it within that frame), then
    // "report cpu-frame-played <ms> ..." alike for the five heaviest of the other frames.
    std::vector<std::string> FrameReportLines() const;

    // ---- for solvers and tests ----
    // Runs frames; false when the game quit.
    bool Frames(int count);
    // Whether the game is settled; else the reason ("fade", "input block", ...).
    bool Settled(std::string* why) const;
    // Frames until settled, at most the settle limit of game time (20 s unless a
    // `settle-limit` step set it); false (Failure()) otherwise.
    bool Settle(const std::string& step);
    // A node by [PANEL/]PATH: the panel's path, else the current scene's, else any open panel's.
    TransformNode* Find(const std::string& path) const;
    // A game point on the node that passes its hit test; false when none does.
    // A point where a press now would pair with the last one as a double
    // click is taken only when there is no other.
    bool PointOn(TransformNode* node, math::vector2* point) const;
    // Pointer input at a game point (button 0 left, 1 right); runs the frames it takes.
    bool ClickAt(const math::vector2& point, int button = 0);
    bool ClickNode(TransformNode* node, int button = 0);
    bool MoveTo(const math::vector2& point);
    // Press at one game point, move to the other in ten steps, release; runs the frames it takes.
    bool DragBetween(const math::vector2& from, const math::vector2& to);
    // A press held: the pointer moves to the point and the button goes down in
    // one frame, and stays down (across whatever opens or closes meanwhile)
    // until Release lets it go; each runs the frames it takes.
    bool PressAt(const math::vector2& point, int button = 0);
    bool Release(int button = 0);
    // A quick tap: the pointer's move, the press and the release delivered
    // in one frame (the window layer hands the release to the game in the
    // next); runs the frames it takes.
    bool TapAt(const math::vector2& point, int button = 0);
    // A key pressed and let go (its press in one frame, its release in the
    // next), as a person taps it; runs the frames it takes.
    bool TapKey(int vk) { return Key(vk, u""); }
    // By sight: the point to press on the node in the frame a person sees (one
    // frame is run and drawn to see it); "" with the point, else why not, and
    // what was expected ("seen", or "drawn" for a zone nothing shows).
    std::string SightPoint(TransformNode* node, math::vector2* point, std::string* expected = nullptr);
    // SightPoint for several nodes from the same frames (a few nodes a frame):
    // for each, "" with its point, or why not, and what was expected.
    std::vector<std::string> SightPoints(const std::vector<TransformNode*>& nodes, std::vector<math::vector2>* points,
                                         std::vector<std::string>* expected);
    // PANEL/.../NODE.
    static std::string NodeLabel(TransformNode* node);
    // The steps that failed by sight and were played on (keep-going).
    const std::vector<std::string>& SightFailures() const { return sightFailures_; }
    // With Options::answers: the zones a tap on which answered nothing
    // ("<scene> PANEL/ZONE "<label>" with ITEM|nothing held: answers
    // nothing ..."), and the counts of the probes so far.
    const std::vector<std::string>& SilentZones() const { return silentZones_; }
    // The captioned pictures (no zone's) that answered nothing, alike.
    const std::vector<std::string>& SilentPictures() const { return silentPictures_; }
    // With Options::answers: the probes that could not check ("<scene>
    // PANEL/ZONE "<label>" with ITEM|nothing held: could not probe: WHY":
    // nothing to aim at, a copy that hung or ended without a word).
    const std::vector<std::string>& ProbeFailures() const { return probeFailures_; }
    struct AnswerCounts {
        int probed = 0;      // probes that tapped (with an item held: heldProbed of them)
        int heldProbed = 0;
        int pictures = 0;    // of them, on a captioned picture no zone stands for
        // What answered: a thing's own line (text or tutorial), the game's
        // line for what has none ("Nothing to do there now.", "That does not
        // work here."), any other act; the rest answered nothing.
        int ownLines = 0, genericLines = 0, acts = 0;
        int unprobed = 0;    // probes the game gave no case for (no item on the bar): a note
        // What the probes cost: the CPU time (user and system) of their
        // copies, each tap's copy within its state's; and the walk's own
        // (its main thread's) in forking the copies and waiting for them.
        // The run's summary line gives both.
        int64_t childCpuNs = 0;
        int64_t forkNs = 0;
    };
    const AnswerCounts& Answers() const { return answerCounts_; }
    // What a scene's zone says it is, as its manifest draws it (a sign's
    // text, a picture's label or text, "way to PLACE" with the place of the
    // way's target in the way's own chapter, as its sign names it); its
    // name's words when no manifest tells.
    std::string ZoneLabel(TransformNode* zone);
    // A step failure: "expected <x>, got <y>".
    bool Fail(const std::string& expected, const std::string& got);
    // A log line at this frame.
    void Note(const std::string& what);

private:
    struct Pending;
    struct WalkLine {
        std::string text;
        std::string where;  // "file:line", with the include that brought it
    };
    // The file's lines with its includes in place (from its line `label FROM`
    // when given); false (Failure()) on a missing file or label, a cycle or
    // includes deeper than 8.
    bool ReadWalk(const std::string& path, const std::string& from, std::vector<std::string>& stack,
                  std::vector<WalkLine>& out);
    bool Run(const std::string& verb, const std::vector<std::string>& args, bool* settle);
    bool Expect(const std::vector<std::string>& args);
    bool Given(const std::vector<std::string>& args);
    bool NewGame();
    bool SaveReload();
    bool FindObjects(const std::string& key);
    bool TypeText(const std::string& text);
    bool Use(const std::string& item, const std::string& path);
    bool Shot(const std::string& name);
    bool Drag(const std::string& path, float x, float y);
    bool Key(int vk, const std::u16string& text);
    bool FeedAndRun(std::vector<Pending> events);
    // The pointer's move to the point and, pressAt frames later, the
    // button's press, added to events once a press there no longer pairs
    // with the last one as a double click; false when the game quit.
    bool MoveAndPress(const math::vector2& point, int button, int pressAt, std::vector<Pending>* events);
    // A frame drawn with each pixel's node (tags), and for each node looked
    // at, where its draws went (drawn: a plane as platform::d3d::LastFrameWatched).
    struct Looked {
        std::vector<uint64_t> tags;
        std::vector<std::vector<uint8_t>> drawn;
        int32_t width = 0, height = 0;
    };
    // The frame a person sees before pressing one of the nodes (one frame is
    // run and drawn); withoutPointer: with the pointer's own pictures left
    // out. False when the game quit.
    bool LookFrame(const std::vector<TransformNode*>& nodes, bool withoutPointer, Looked* looked);
    std::string SightPointLooking(TransformNode* node, math::vector2* point, std::string* expected,
                                  bool withoutPointer);
    // SightPoint's reading of a frame looked at, the node's plane in it.
    std::string SightPointIn(TransformNode* node, const Looked& looked, size_t plane, math::vector2* point,
                             std::string* expected, bool withoutPointer);
    // What shows a scene's zone (Options::sceneDirs): Unknown for a node that
    // is no zone or a panel no manifest makes; Look for a zone a click on
    // which only says a line; else Drawn, with the pictures shown or not.
    enum class ZoneSight { Unknown, Look, Drawn };
    ZoneSight ZonePictures(TransformNode* zone, std::vector<TransformNode*>* pictures);
    struct Scenes;
    // Reads Options::sceneDirs once; what could not be read (empty: all).
    std::string ReadScenes();
    std::unique_ptr<Scenes> scenes_;
    // SightPoint looks for a step's press (AimAt), not for a probe: a way
    // the step takes has its sign checked (WaySignSeen).
    bool pressing_ = false;
    // A scene's zone hidden now (it draws nothing): pressed where a picture
    // that shows it is drawn and a click hits it; "" or why not.
    std::string HiddenZonePoint(TransformNode* node, const std::vector<TransformNode*>& pictures,
                                const std::vector<uint64_t>& tags, int32_t width, int32_t height, double sx, double sy,
                                math::vector2* point, std::string* expected);
    // A way's sign as its manifest makes it: its box's size, its arrow
    // pointing down (back) or its glass (a search).
    struct WaySignShape {
        int w = 0, h = 0;
        bool down = false, search = false;
    };
    // False for a zone that is no way of a manifest read.
    bool WaySignOf(TransformNode* zone, WaySignShape* out);
    // A shown way about to be pressed at aim, on the frame of these tags:
    // "" when its sign's arrow (or glass) and plate show in its area, none
    // of them under another picture, and a press on them or at aim reaches
    // the way; else what hides the sign or takes its click.
    std::string WaySignSeen(TransformNode* zone, const math::vector2& aim, const std::vector<uint64_t>& tags,
                            int32_t width, int32_t height, double sx, double sy,
                            const std::set<uint64_t>& seeThrough);
    // What a press at point on the current scene reaches first, in the
    // scene's order: an item or a part to take (nothing held), else the
    // first shown zone whose hit shape takes it; null: none of them.
    TransformNode* SceneTakes(const math::vector2& point);
    // A scene's zone (no way) pressed at point: "" or the shown way whose zone lies over it there.
    std::string WayOver(TransformNode* node, const math::vector2& point);
    std::string Unseen(TransformNode* node, const std::vector<uint64_t>& tags, int32_t width, int32_t height,
                       double sx, double sy, const std::set<uint64_t>& seeThrough, math::vector2* point);
    // The press point of a node: by sight, else PointOn; false with the failure set.
    bool AimAt(TransformNode* node, math::vector2* point);
    bool RunToMenu();
    // Options::answers, after a settled step (WalkAnswers.cpp): the scene's
    // shown, labelled zones not yet probed, each tapped in a forked child.
    // False only when the game quit.
    bool ProbeAnswers();
    // Whether the scene waits for the player's click: settled, unpaused, no
    // dialog, tutorial or modal panel over it, nothing held, not locked.
    bool SceneAwaitsClick() const;
    struct Probe {
        TransformNode* zone = nullptr;
        bool held = false;
        std::string state;  // the zone's, as a person sees it (WalkAnswers.cpp)
        bool picture = false;  // a captioned picture no zone stands for
    };
    // The current scene's captioned pictures shown (scenekit::ShowsCaption,
    // and its items) but those a zone stands for, its backdrop and a
    // search's things to find (WalkZones.cpp).
    std::vector<TransformNode*> CaptionedPictures();
    // In the state's forked copy: each zone aimed at, each probe's tap in a
    // copy of its own; a line to the walk for each probe, in order.
    void ProbeState(const std::vector<Probe>& probes, platform::testing::ForkedChild& parent);
    // In a tap's copy: the tap at the point (after taking the bar's first
    // item when held) and what answered: "answered HOW", "silent [...]" or
    // "unprobed WHY" (a reason in the game: no item on the bar) or "failed
    // WHY" (the check could not check).
    std::string ProbeTap(TransformNode* zone, const math::vector2& point, bool held);
    struct ProbeKey {
        std::string scene, zone;
        bool held = false;
        std::string state;
        bool operator<(const ProbeKey& o) const {
            return std::tie(scene, zone, held, state) < std::tie(o.scene, o.zone, o.held, o.state);
        }
    };
    std::set<ProbeKey> probed_;  // made, whatever came of them
    std::vector<std::string> silentZones_, silentPictures_, probeFailures_;
    AnswerCounts answerCounts_;
    void Frame();
    void RunFrame();
    // QH_WALK_DEBUG: a line a frame with the game clock and a hash of the panels' nodes.
    void NoteFrameState();
    void OnFrameInput(uint64_t frame);
    void TakeMisses();
    bool MissFails();
    // No diary clue crossed out before the deed its manifest gives
    // (`clue N "text" done=...`), none crossed out without one, none learned
    // and left open once its deed is done or its chapter has ended; false
    // with the failure set (WalkClues.cpp). Only clues crossed out since the
    // last look count: a player's file may bring others.
    bool CluesHeldToDeeds();
    void RememberClues();
    int32_t cluesChapter_ = -1;
    // A flag set by a `given` step: the deeds it stands for were done by no
    // one, so the walk's clues are not held to their deeds from then on.
    bool flagsGiven_ = false;
    std::array<int32_t, 20> cluesBefore_{};
    // The search on show tells what is left to find, in its list and clear
    // of its counter, with what it asks for in the scene's picture, and its
    // counter's total the same on every visit; false with the failure set
    // (WalkSearch.cpp).
    bool SearchHeldToItsList();
    struct SearchCount {
        int32_t total = 0;
        int32_t left = 0;
    };
    // Each search met (scene, chapter, stage, kind) by what its counter said
    // last; a new game forgets them.
    std::map<std::string, SearchCount> searchCounts_;
    std::string LevelText() const;

    Options options_;
    bool running_ = false;
    bool quit_ = false;
    size_t keepSingletons_ = 0;
    std::string startDir_;
    uint64_t frame_ = 0;
    double settleSeconds_ = 20.0;  // `settle-limit`
    std::string failure_;
    std::string where_, step_;
    std::string lastVerb_;  // the last step that was no expectation or label
    bool drawFrames_ = true;      // the frames of the step under way are drawn
    bool lastFrameDrawn_ = true;  // the last frame run was
    std::vector<std::string> log_, stepLog_;
    std::vector<std::string> misses_;
    std::vector<std::string> sightFailures_;
    std::map<std::string, std::string> allowed_;  // name -> reason
    std::vector<Pending>* pending_ = nullptr;
    // Would a press at this client point now make a double click with the last one?
    bool PairsWithLastPress(int x, int y, int button) const;
    struct Press {
        bool valid = false;
        int x = 0, y = 0, button = 0;
        uint64_t frame = 0;
    } lastPress_;
    std::string shownText_;
    std::set<std::string> activeTutorials_;
    // --report: the largest resident set and the slowest frame, and where.
    uint64_t peakResident_ = 0;
    int64_t slowestNs_ = 0;
    std::string peakAt_, slowestAt_;
    // The chapter changes met (their lines) and the chapter of the last frame.
    std::vector<std::string> chapterLines_;
    int32_t reportChapter_ = -1;
    // The heaviest frames by main-thread CPU time, heaviest first.
    struct HeavyFrame {
        int64_t cpuNs = 0;
        std::string at;
        bool loading = false;
    };
    std::vector<HeavyFrame> heaviest_, heaviestPlayed_;
    // A loading panel opened during the frame under way (the panel manager's
    // signal, connected while the game runs).
    Signal panelOpened_;
    bool loadingOpened_ = false;
    void OnPanelOpened(PaneObject* pane);
};

// Puzzle solvers by name (`solve NAME`): pointer input only.
using Solver = std::function<bool(Walk& walk)>;
// A later registration of a name takes the earlier one's place.
void RegisterSolver(const std::string& name, Solver solver);
// Null when none is registered under the name.
const Solver* FindSolver(const std::string& name);

// At namespace scope in the solver's file: static SolverRegistration reg("LockBox", &SolveLockBox);
// The walk driver's library links every solver file whole, so the registration is kept.
struct SolverRegistration {
    SolverRegistration(const std::string& name, Solver solver) { RegisterSolver(name, std::move(solver)); }
};

}  // namespace walk
