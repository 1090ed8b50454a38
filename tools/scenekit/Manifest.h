// Scene manifests: the plain-text description of a scene, a minigame or a
// front-end panel from which the data generator makes panels, models,
// pictures, sounds and texts (the format is described in data/README.md,
// "Scene manifests").
//
// A manifest is a list of lines; words are separated by blanks, a word in
// double quotes may hold blanks ("bg_Layer 1"; \" and \\ inside), and `#` at
// the start of an unquoted word begins a comment up to the line's end. The
// first line that is not blank or a comment is the head: `scene NAME N`,
// `minigame NAME N [panel=P]` or `panel NAME [options]`; every other line
// adds to the manifest below. Positions are game coordinates, relative to
// the parent node (a node's path names its parent: "Background/z_1" lies in
// "Background").
//
// This library knows nothing of the engine: the generator, the lint and the
// walk driver read the same model.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// What the walk driver and the generator read beside the model: the words
// of its names and places.
#include "tools/scenekit/Wording.h"

namespace scenekit {

// One fault: where and why ("file:line: reason"; line 0 for the whole file).
struct Fault {
    Fault() = default;
    Fault(std::string inFile, int inLine, std::string inReason, std::string inAllow = std::string())
        : file(std::move(inFile)), line(inLine), reason(std::move(inReason)), allow(std::move(inAllow)) {}
    std::string file;
    int line = 0;
    std::string reason;
    std::string Text() const;
    // The name an allowance in lint-allow.txt may let this fault pass by:
    // set only by the kinds of fault an allowance is for (a name the code
    // reads that no manifest makes, a flag no code writes, the C library's
    // generator); empty, no allowance silences it.
    std::string allow;
};

enum class ManifestKind { Scene, Minigame, Panel };

// `action=A[:P]`: a named action of the control and its parameter.
struct Action {
    std::string name;
    std::string param;  // empty: none
};

enum class Shape { Rect, Disc, Ring, Poly };
enum class Hit { Box, Poly, Alpha };

struct Point2 {
    int x = 0;
    int y = 0;
};

// `node PATH X Y W H ...` (and `main node ...`, `goto ...`, `item ...`, the
// pools' nodes): one control.
struct Node {
    int line = 0;
    std::string path;  // "Background/z_1": the name is the part after the last '/'
    bool main = false;   // in the "Main_" twin of a scene
    int x = 0, y = 0, w = 0, h = 0;
    bool hasValue = false;
    long long value = 0;  // `value=V`: decimal (may be negative) or 0x-hex
    bool hidden = false;
    bool hasSort = false;
    int sort = 0;
    Shape shape = Shape::Rect;
    int ring = 0;                // `shape=ring:R`: the ring's width
    std::vector<Point2> poly;    // `shape=poly:X,Y;...`: corners relative to the node
    Hit hit = Hit::Box;
    std::vector<Action> actions;
    std::string text;            // `text=ID`: a strings-table id
    std::string art;             // `art=FILE`: a picture of a recipe, in place of the drawn one
    bool hasArtRect = false;
    int artX = 0, artY = 0, artW = 0, artH = 0;  // `art=FILE@X,Y,W,H`: a part of it
    bool pivotCenter = false;
    bool cut = false;            // `cut`: the art's part within the node's polygon only, the rest clear
    bool looks = false;          // `looks`: a button's art holds its four looks, one under another
    std::string key;             // `key=ESC|ENTER`: the key that presses the button
    std::string play;            // `play=ANIM`: an animation started on it when its panel is made
    std::string label;           // `label=TEXT`: what its drawn picture says in place of its name
    // Zones only: what shows the thing the zone stands for (see ZonePictures).
    std::string sign;                // `sign=TEXT`: a picture of its own saying TEXT ("bg_sign_<rest>")
    std::vector<std::string> drawn;  // `drawn=PATH,...`: pictures of the panel that show it
    bool look = false;               // `look`: a click only says a line; nothing need show it
    std::string say;                 // `say=TEXT`: the zone's own line, said when no code takes its click (ZoneLineId)

    std::string Name() const;    // the last part of the path
    std::string Parent() const;  // the path before the last '/' (empty: the panel)
};

// `goto|gomini|gomg TARGET X Y W H [hidden]`: a way to another scene, a
// close-up or a minigame; the node is "zone_<verb>_TARGET".
struct Way {
    int line = 0;
    std::string verb;  // "goto", "gomini" or "gomg"
    std::string target;
    int x = 0, y = 0, w = 0, h = 0;
    bool hidden = false;
    std::string NodeName() const;
};

// A way's sign, drawn in the scene at all times beside its zone: for the
// zone "zone_goto_Hall", the decoration "bg_way_goto_Hall".
std::string WaySignName(const std::string& zone);
// Whether a node's name is a way's ("zone_goto_", "zone_gomini_", "zone_gomg_").
bool IsWayName(const std::string& name);
// A zone's own picture (`sign=`), drawn beside it like a way's sign: for the
// zone "zone_door", the decoration "bg_sign_door".
std::string ZoneSignName(const std::string& zone);

// `item NAME X Y [hidden]`: a pick-up "item_NAME" with its icon and texts.
struct Item {
    int line = 0;
    std::string name;
    int x = 0, y = 0;
    bool hidden = false;
};

// `point NODE NAME X Y`: a named point of a node.
struct NamedPoint {
    int line = 0;
    std::string node;
    std::string name;
    int x = 0, y = 0;
};

// `frames NODE N FPS [loop] [labels=L|digits]`: the node's picture as N numbered frames.
struct Frames {
    int line = 0;
    std::string node;
    int count = 0;
    int fps = 0;
    bool loop = false;
    std::string labels;  // `labels=L`: empty for none
    bool digits = false;  // `digits`: each frame says its number from 0, nothing else (a dial's digit)
};

enum class PoolKind { Labels, Object, Decoys };

// `pool labels PREFIX N` (nodes PREFIX1..PREFIXN) · `pool object KEY N
// [hidden] [shapes] [names=PATTERN]` (KEY, KEY_1..KEY_<N-1>: one list entry;
// with `names=`, PATTERN with its one number field "%d", "%2d" or "%02d"
// filled with 0..N-1, "screwdriver_00"...; with `shapes`, each object's
// silhouette "Shape_<object>" beside it) · `pool decoys N [names=THING,...]`
// (decoy1..decoyN: one entry each, for the list's refills; `names=`: what
// the list calls each, one a decoy).
struct Pool {
    int line = 0;
    PoolKind kind = PoolKind::Labels;
    std::string name;  // PREFIX or KEY; empty for decoys
    int count = 0;
    bool hidden = false;
    bool shapes = false;  // object pools: a silhouette per object
    std::string names;    // object pools: the names' pattern (empty: KEY, KEY_1...)
    std::vector<std::string> things;  // decoys: `names=`, what the list calls each (empty: WordsOf its node)

    // The name of node i (from 0) and, for a pool with shapes, of its silhouette.
    std::string NodeName(int i) const;
    std::string ShapeName(int i) const;
};

enum class UseKind { Text, Sound, Anim, Model, Particle, Font, Item, Panel, Tutorial, Dialog, Movie };

// `uses ...`: a name the code reads, made unless hand-written.
struct Use {
    int line = 0;
    UseKind kind = UseKind::Text;
    std::string name;
    int count = 0;       // text `:N` (0: the id alone), dialog PAGES
    bool burst = false;  // particle ... burst
    bool pause = false;  // panel ... pause
    bool wait = false;   // tutorial ... wait
    bool plain = false;  // panel ... plain: empty, see-through, not modal
    double secs = 0;     // movie NAME SECS
    std::string like;    // model NAME like=NODE: made as the manifest's node NODE's picture
    std::string title;   // movie ... title=WORDS, model ... label=WORDS: what its picture shows (default: WordsOf its name)
};

// `text ID ["line"]`: a string of the strings table (default: the id).
struct Text {
    int line = 0;
    std::string id;
    std::string value;
};

enum class AnimKind { FadeIn, FadeOut, Pulse, Move, Turn };

// `anim NAME SECS fadein|fadeout|pulse|move:DX,DY|turn:DEG [loop]`.
struct Anim {
    int line = 0;
    std::string name;
    double secs = 0;
    AnimKind kind = AnimKind::FadeIn;
    int dx = 0, dy = 0;
    int deg = 0;
    bool loop = false;  // starts again at its end until it is stopped
};

// `clue N "text" [done=DEED]` and `story N "text"` (chapter manifests): the
// text of the diary's clue N (0..19) of the manifest's chapter, or of the
// chapter's story entry that clue N writes when it is done. A clue's DEED is
// what its text asks for, as the player's state records it once done:
// `flag:NAME` (a game flag at 1 or more), `sceneflag:SCENE:NAME` (a flag of
// that scene of the chapter; `$m_stage` its stage), each with `>=N` for a
// value of N or more, or `item:NAME` (every part of the item on the bar);
// `A&B` both, `A|B` either (`&` binds first). The game crosses a clue out by
// its own code; the walks hold it to its deed: no clue crossed out before
// it, none left open after it or at its chapter's end.
struct ClueDeed {
    std::string scene;  // empty: a game flag (or an item)
    std::string flag;
    std::string item;   // set: the whole item on the bar (scene and flag empty)
    int atLeast = 1;
};
struct DiaryText {
    int line = 0;
    int index = 0;
    std::string text;
    std::vector<std::vector<ClueDeed>> done;  // any of these, each wholly; empty: none given
};

// `slide N "text" mark=NODE [scene=SCENE] [hide=NODE,...]` (chapter
// manifests): the next step of the walkthrough book's slide N of the
// manifest's chapter, a slide that shows this manifest's scene or board;
// `mark=`: a ring on that node at this step only (every step has one: it
// shows where the step acts); `scene=`: the step acts in another scene or
// minigame of the chapter, whose picture it shows and whose node it marks;
// `hide=`: nodes the picture of the step's scene leaves out (what its code
// hides as it opens).
struct SlideStep {
    int line = 0;
    int slide = 0;
    std::string text;
    std::string mark;   // a node of the shown panel; empty: none (a fault of the generator)
    std::string scene;  // empty: the manifest's own
    std::vector<std::string> hide;
};

struct Manifest {
    std::string file;  // the path as faults name it
    std::string rel;   // below the manifest tree ("ch1/Hall.scn"; empty when read alone)
    int line = 0;      // the head line
    ManifestKind kind = ManifestKind::Scene;
    std::string name;
    int chapter = 0;      // scenes and minigames
    std::string panel;    // minigame: the panel's name (default the minigame's)
    // `scene NAME N closeup`: opened inside the close-ups' frame "Minigame"
    // (zone "_gomini_"), no "Main_" twin, the frame's close its way back.
    bool closeup = false;
    // Front-end panel options.
    bool modal = false;
    bool hasLayer = false;
    int layer = 0;
    std::string createFunc, destroyFunc, animFunc;
    bool hasFade = false;
    double fade = 0;
    std::string title;  // `title=ID`: the text the panel shows as its title
    // `place "words"` (scenes and minigames): what a player calls the place,
    // the words its backdrop and every way's sign into it say (default: the
    // words of its name, WordsOf).
    std::string place;

    bool stub = false;
    std::vector<Node> nodes;  // in file order (`main node` ones have main set)
    std::vector<Way> ways;
    std::vector<Item> items;
    std::vector<NamedPoint> points;
    std::vector<Frames> frames;
    std::vector<Pool> pools;
    std::vector<Use> uses;
    std::vector<Text> texts;
    std::vector<Anim> anims;
    std::vector<DiaryText> clues, stories;
    std::vector<SlideStep> slides;

    // The panel names: a scene's "ch<N>_NAME" and "Main_ch<N>_NAME"; a
    // minigame's panel; a front-end panel's NAME (MainPanel empty but for
    // scenes that are no close-ups).
    std::string PanelName() const;
    std::string MainPanelName() const;
    // Every node name of the scene panel (nodes, ways, items, pools, in order).
    std::vector<std::string> NodeNames() const;
};

// What shows the thing a zone of the manifest's scene panel stands for, so
// that a person sees where to click it: the paths of the panel's pictures,
// for a way its sign; for a zone of a `node` line its sign (`sign=`), else
// the pictures `drawn=` names, else its namesake "bg_<rest>" (the zone
// "zone_Lamp0" and the picture "bg_lamp0", the case aside) when the panel
// has one. Empty for a zone nothing shows (and for `look`: *look set), or a
// path the manifest does not declare.
std::vector<std::string> ZonePictures(const Manifest& m, const std::string& zonePath, bool* look = nullptr);

// The text id of a zone's own line (`say=`), which the scene says when a
// click on the zone, shown, is taken by none of its code: "ID_<panel>_<zone>"
// ("ID_ch3_Cooler_zone_cold"). A `text` line of that id gives it too.
std::string ZoneLineId(const Manifest& m, const Node& zone);

// Reads one manifest. Every bad line adds a fault (the rest still reads);
// false when any was added.
bool ParseManifest(const std::string& text, const std::string& file, Manifest& out, std::vector<Fault>& faults);

// Every manifest of a tree: `ch<N>/*.scn` (scenes of chapter N), `mg/*.scn`
// (minigames), `ui/*.scn` (front-end panels), sorted by path. A file's name
// is its manifest's name; a `.scn` elsewhere, a name twice or a chapter
// other than the folder's is a fault. Faults name files as DISPLAY/rel
// (DISPLAY defaults to dir).
//
// Picture recipes (`NAME.png.img`) below ch<N>/, mg/ and ui/ sit beside the
// manifests that name them (`art=` relative to the manifest's folder); each
// makes data/scenes/<its path>.png, as the same recipe under the data's
// data/scenes/ would.
struct Tree {
    std::vector<Manifest> manifests;
    std::string display;                        // the folder as faults name it
    std::map<std::string, std::string> recipes;  // "ch1/lamp.png.img" -> its text
    const Manifest* Find(ManifestKind kind, const std::string& name) const;
    // A scene by name; chapter -1: the first of any chapter.
    const Manifest* FindScene(const std::string& name, int chapter = -1) const;
};
bool ParseTree(const std::string& dir, Tree& out, std::vector<Fault>& faults, const std::string& display = "");

// Splits a manifest line into words (quotes removed, comment cut). Sets
// `quoted` per word. Returns false on an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>* quoted = nullptr);

}  // namespace scenekit
