// The data a manifest tree makes: panels, models, picture recipes, sounds,
// animations, tutorials, particles, movie clips and texts, laid out under
// the generated tree's "data/scenes/" (data/README.md, "Scene manifests").
//
// The generator writes no file itself: it hands back the files' bytes and
// the recipes of its pictures and clips (in the picture recipe language of
// the data sources), which qhdatagen draws. The same tree always gives the
// same output, byte for byte.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

// Where generated files go, below the data tree's root.
extern const char kOutDir[];  // "data/scenes"

// The names the hand-written data already defines: what a manifest's
// `uses` line finds there is not made again (fonts must be found there).
struct Known {
    std::set<std::string> panels, models, anims, sounds, particles, fonts, tutorials, texts;
    std::set<std::string> resumingPanels;  // panels whose destroyFunc is "resume"
    std::map<std::string, int> panelLayers;  // panels with a "layer" attribute: its value
    // Tutorials: true when every state has a rectangle over the whole screen
    // (the pointer stays free while it waits for the scene).
    std::map<std::string, bool> tutorialFullScreen;
    // Models with a frame animation: its length in seconds (frames / fps).
    std::map<std::string, double> frameSeconds;
    std::set<std::string> files;  // every output file of the tree, below its root ("data/gfx/a.png")
};

// Reads the names from a data tree's definition files (XML below ROOT/data,
// its strings table data/EN/texts.txt or, in a source tree, texts.txt.utf8;
// a source tree's recipes count as the files they make). Files below
// data/scenes/ are left out when skipGenerated is set.
Known ReadKnown(const std::string& root, bool skipGenerated);

struct GeneratedFile {
    std::string path;   // below the tree's root: "data/scenes/ch1/panels.xml"
    std::string bytes;
};

// A picture (PNG) or a clip (OGV) to draw from a recipe.
struct RecipeJob {
    RecipeJob() = default;
    RecipeJob(std::string p, std::string r, std::string s = std::string())
        : path(std::move(p)), recipe(std::move(r)), source(std::move(s)) {}

    std::string path;    // the output below the tree's root
    std::string recipe;  // picture recipe; for a clip, a video recipe (a "clip" line first)
    std::string source;  // a recipe file beside the manifests (faults name its lines); empty: a made one
};

// A model's hit mask, the engine's mask file "mask/<model>.msk" (the bytes
// "KSAM", the block size n = w x h + 4, the 16-bit w and h, then a byte per
// cell: 0xFF where the picture's alpha is not 0), made from the rectangle of
// a picture that the model's first sprite shows.
struct MaskJob {
    std::string path;     // below the tree's root: "mask/ch1_Hall.cabinet.msk"
    std::string picture;  // the picture below the tree's root
    int x = 0, y = 0, w = 0, h = 0;
    std::string where;    // "file:line" of the node
};

struct TextEntry {
    std::string key;
    std::string value;  // UTF-8, no ';' or control characters
    std::string where;  // "file:line" of the line that made it
};

// A text the generated data lays out in a box of a panel: the lint measures
// it in its font (data/README.md, "Data rules").
struct TextBox {
    std::string file;     // the manifest line that made it
    int line = 0;
    std::string panel;    // the panel that shows it
    std::string control;  // the control (a pattern for the search list's labels)
    std::string key;      // the strings-table key of the text
    std::string font;     // a font of data/fonts/fonts.xml
    int w = 0, h = 0;     // the box the text must stay in
    bool wrap = false;    // words wrap at the box's width (else one line per line break)
};

// A node's or item's drawn label that its picture cannot hold whole: the
// picture shows it cut short (the lint names it with the texts that do
// not fit).
struct CutLabel {
    std::string file;  // the manifest line that made the picture
    int line = 0;
    std::string picture;  // "panel/node path", or "items/<item>"
    std::string label;
    int w = 0, h = 0;
};

// A caption a picture shows that the generator made from a name (WordsOf):
// the lint holds its words to the texts' English (data/README.md, "Data
// rules").
struct MadeCaption {
    std::string file;  // the manifest line that made the picture
    int line = 0;
    std::string picture;  // "panel/node path", "panels/<panel>"
    std::string caption;
};

// A way's sign as drawn: the place it names, where its arrow points (down:
// back) or that it shows a search, and the way's box on its panel.
struct WaySign {
    std::string file;
    int line = 0;
    std::string panel;
    std::string zone;    // "zone_goto_Hall"
    std::string target;  // "Hall"
    std::string place;   // what the sign says
    bool down = false;
    bool search = false;
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a scene's node's caption lies on its panel, as drawn: the lint
// finds any under a way's sign.
struct CaptionBox {
    std::string file;
    int line = 0;
    std::string panel;
    std::string node;
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;
};

// A box on the screen, in the screen's game coordinates (a close-up's
// boxes in its pane's, which the lint moves to where the frame puts it).
struct ScreenBox {
    std::string file;  // the manifest line that placed it
    int line = 0;
    std::string name;  // a node ("zone_goto_Hall"), or what is drawn ("Tut_Tutorial2/text")
    int x = 0, y = 0, w = 0, h = 0;
    bool screen = false;  // in the screen's coordinates on a close-up too
};

// What a scene, close-up or minigame panel shows: the things a player must
// click (things to find, items and parts to take, ways) and what the data
// draws over the scene (its text boxes, the box of a tutorial that waits
// for the scene). The lint adds the HUD and the text popup and finds what
// lies under any of them (data/README.md, "Data rules").
struct ScreenLayout {
    std::string file;
    int line = 0;
    std::string panel;
    bool closeup = false;
    bool minigame = false;
    std::vector<ScreenBox> clicks, covers;
};

struct Output {
    std::vector<GeneratedFile> files;  // XML and WAV files
    std::vector<RecipeJob> pictures;
    std::vector<RecipeJob> clips;
    std::vector<MaskJob> masks;  // drawn after the pictures they are made from
    std::vector<TextEntry> texts;  // join the EN strings table
    std::vector<TextBox> textBoxes;
    std::vector<ScreenLayout> layouts;
    std::vector<CutLabel> cutLabels;
    std::vector<MadeCaption> madeCaptions;
    std::vector<WaySign> waySigns;
    std::vector<CaptionBox> captionBoxes;
    // The definition files for data/config.xml, in load order: those that
    // must be read before the loading panel (models of block 0x200) and the rest.
    std::vector<std::string> early, late;
    // The diary's pages, which join the hand-written panel "Diary" of
    // kDiaryFile (AddToDiary): the chapters' clue pages (below "clues_open")
    // and the story chapters' containers (below "story_open"), as XML.
    std::string diaryClues, diaryStory;
};

// Makes the data of every manifest. Faults: a name a rule needs and cannot
// make (a font, an edge to no manifest), a data rule broken, a text key
// made twice or also written by hand.
bool Generate(const Tree& tree, const Known& known, Output& out, std::vector<Fault>& faults);

// The configuration with the generated files' "Data" elements added: the
// early ones before "Loading", the others after the last "Data" element.
// Returns false when the file has no "Loading" element to place them by.
bool AddToConfig(const std::string& config, const Output& out, std::string& result);

// The hand-written definition file of the diary's panel "Diary".
extern const char kDiaryFile[];  // "data/panels/diary.xml"

// The diary's panel with the made pages in it: the clue pages as the first
// children of its "clues_open" control, the story's containers as the first
// of "story_open". Returns false when either control is missing or written
// as an empty element (nowhere to put them) while there are pages for it.
bool AddToDiary(const std::string& panels, const Output& out, std::string& result);

// The texture block of a chapter's pictures: 1 << (chapter - 1).
unsigned ChapterBlock(int chapter);

// A scene with a list search (a `pool labels` line): the keys of the things
// to find (a name up to its first '_') with how many objects share each, in
// order. Empty for a scene without one.
std::vector<std::pair<std::string, int>> SearchKeys(const Manifest& m);

// A node of the scene panel that a list search offers to find (no zone,
// item, label, silhouette, decoration, part or child of a control) in a
// scene with a `pool labels` line.
bool IsSearchObject(const Manifest& m, const Node& n);

// Whether the code of a node's manifest loads its hit mask (Model::LoadMask),
// so that `hit=alpha` means something: a list search's things to find, and
// the minigames' nodes of the table in Known.cpp.
bool LoadsHitMask(const Manifest& m, const Node& n);

// The game coordinates of the screen.
extern const int kScreenWidth, kScreenHeight;

}  // namespace scenekit
