// What the generator's files share: its layout constants, the XML and names
// it writes (GenerateXml.cpp), the records of what it makes, and the class
// Generator, whose parts lie in files by what they make: the run, the checks
// across manifests and the output files (Generate.cpp); a node's model and
// picture and a panel's controls (GenerateModels.cpp); scenes, close-ups and
// minigames (GenerateScenes.cpp); front-end panels and what `uses` lines ask
// for (GeneratePanels.cpp); the diary's pages (GenerateDiary.cpp); the
// walkthrough book's slides (GenerateBook.cpp); what a made panel shows a
// player to click, for the lint (GenerateLayout.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/DiaryBookTables.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Pictures.h"

namespace scenekit::gen {

using diarybook::BookChapterOf;
using diarybook::BookLastSlide;
using diarybook::CluePageOf;
using diarybook::DiaryChapterOf;
using diarybook::StoryChapterOf;
constexpr int kDiaryClues = diarybook::kClueCount;

// Game coordinates of the screen and of a scene's picture above the HUD.
const int kScreenW = kScreenWidth, kScreenH = kScreenHeight, kSceneH = 520;
const unsigned kSharedBlock = 0x200;
// A close-up's pane: the game puts it at (-266, -199) from the centre of the
// close-ups' frame "Minigame" (qhGameManager::StartMiniAdventure), so it
// shows the 532 x 398 inside the frame's border. The game's code fixes it,
// not the frame's data.
const int kCloseupW = 532, kCloseupH = 398;
const char kCloseupFrame[] = "Minigame";
// Panel layers (a sprite draws at layer x 2000 + its sort): the scenes at 0
// (found objects' flights up to 12010), the minigames above all of that,
// the text popup and the tutorials at 8, modal panels at 10 and the movies
// at 31.
const int kMinigameLayer = 7, kTutorialLayer = 8, kModalLayer = 10;
// The made particles' sort: above every picture of the panel that emits
// them, within its layer, so that a panel laid over it (a close-up's frame,
// a picture over the scene) hides its sparkles as it hides its pictures.
const int kParticleSort = 1990;
// The search HUD's list of captions: the strip between "Menu" and the
// counters (data/panels/game.xml, "Gameplay").
const int kListLeft = 116, kListWidth = 460;
// The search HUD's hint button, over the scene's lower left corner
// (data/panels/game.xml, "GM_hint_button").
const int kHintX = 4, kHintY = 448, kHintW = 64, kHintH = 64;
// A pool's object: 40 high, 56 wide or as wide as its caption needs.
const int kPoolObjectH = 40;
int PoolObjectWidth(const std::string& caption);
// A text box's text keeps this far from its edges.
const int kTextPadX = 8, kTextPadY = 4;
// Scene nodes the generator places go below the backdrop's title line.
const int kBelowTitle = 40;
// A tutorial that waits for the scene shows its text in an opaque box under
// the title line, the scene playing on below it.
const int kWaitTipX = 160, kWaitTipY = kBelowTitle, kWaitTipW = 480, kWaitTipH = 64;
// The diary's pages (data/models/diary.xml's "DiaryLine" is 260 wide): six
// clues to a page (four on the left, two on the right below the photo),
// eight story entries (four on each side).
const int kDiaryLineW = 260, kCluesPerPage = 7, kStoryPerPage = 8;
// The book's slides: the steps' plate "BookStep" (320 x 64), as many steps
// as the column holds above the page's buttons, the ring "WSpot" (96 x 96).
const int kStepW = 320, kStepH = 64, kSlideSteps = 8, kMarkSize = 96;
const char kToComeKey[] = "ID_BOOK_TO_COME";

std::string Esc(const std::string& text);
std::string A(const char* name, const std::string& value);
std::string A(const char* name, long long value);
// Seconds and other decimals: at most three places, no trailing zeros.
std::string Num(double v);
std::string Where(const std::string& file, int line);
std::string Q(const std::string& name);
// A manifest as generated files' comments name it: the same on every machine.
std::string Source(const Manifest& m);
bool Contains(const std::string& name, const char* part);
std::string LowerText(std::string s);

enum class Kind { Zone, Label, Item, Silhouette, Decoration, Part, Object, Button, Progress };

Kind KindOf(const std::string& name, bool hasActions);
// A box for text: a plain node (no button, zone, label, item, silhouette,
// part or bar) drawn by the generator that shows a caption (`text=`) or
// whose name ends in "text" (its code writes into it). It is drawn opaque
// and without its name, its text wrapped inside it.
bool IsTextBox(const Node& n, Kind kind);
// Whether two boxes share some area (touching edges do not count).
bool Overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
int DefaultSort(Kind kind);

// One control of a panel, as written.
struct Control {
    std::string name;
    std::string type;   // "", "Button", "Progress"
    std::string model;  // mdl_idx
    int x = 0, y = 0;   // absolute
    bool hide = false;
    bool hasData = false;
    long long data = 0;
    std::string extra;  // further attributes, written as they are
    std::string text;  // "$ID" shown on it
    bool label = false;  // a text control of its own (no model)
    bool textBox = false;  // a box the code writes its texts into (a Text element without a text)
    std::string font;    // the Text's font: default "small"
    std::string align;   // the Text's alignment: default centred, wrapped in the box ("Expand")
    std::string color;   // the Text's colour: default the light "FFF5F0E0"
    std::vector<Action> actions;
    std::string shortcut;  // a key that presses it: "ESC", "ENTER"
    std::vector<Control> children;
};

void WriteControl(std::ostringstream& x, const Control& c, int depth);

struct PanelOut {
    std::string name;
    std::string attrs;  // modal, layer, functions
    std::string transitions;
    std::vector<Control> controls;
    std::string comment;
};

std::string WritePanels(const std::vector<PanelOut>& panels, const std::string& comment);
std::string WriteModels(const std::vector<std::string>& models, const std::string& comment);
// A file-safe, lower-case name (the pack stores names lower-cased).
std::string SafeName(const std::string& name);

// The pictures and models of one texture block's output file.
struct ModelSet {
    unsigned block = 0;
    std::string folder;  // "data/scenes/ch1/gfx", "data/scenes/gfx"
    std::vector<std::string> models;
    std::set<std::string> ids;
    std::map<std::string, std::string> inners;  // a model's sprites and the rest, by its id
    std::set<std::string> files;  // lower-cased picture paths in use
    Output* out = nullptr;

    std::string Picture(const std::string& sub, const std::string& name, const std::string& recipe) {
        std::string base = folder + "/" + sub + "/" + SafeName(name);
        std::string path = base + ".png";
        for (int n = 2; files.count(path); ++n) path = base + "~" + std::to_string(n) + ".png";
        files.insert(path);
        out->pictures.push_back({path, recipe});
        return path;
    }

    std::string Sprite(const std::string& texture, int w, int h, int sort, int dx = 0, int dy = 0, int tx = 0,
                       int ty = 0, const std::string& flag = "", const std::string& blend = "") const {
        std::ostringstream x;
        x << "<Sprite" << A("texture", texture);
        if (tx) x << A("tx", tx);
        if (ty) x << A("ty", ty);
        if (dx) x << A("dx", dx);
        if (dy) x << A("dy", dy);
        x << A("w", w) << A("h", h) << A("sort", sort);
        if (!flag.empty()) x << A("flag", flag);
        if (!blend.empty()) x << A("blend", blend);
        if (block) x << A("txt_block", block);
        x << "/>";
        return x.str();
    }

    void Add(const std::string& id, const std::string& inner) {
        ids.insert(id);
        inners[id] = inner;
        models.push_back("  <Model" + A("id", id) + ">" + inner + "</Model>\n");
    }
};

struct TextTable {
    std::map<std::string, TextEntry> entries;  // by key
    std::vector<std::string> order;
    const Known* known = nullptr;

    // A text written by a `text` line: a fault when made twice or written by hand.
    void Declared(const std::string& key, const std::string& value, const std::string& where,
                  std::vector<Fault>& faults, const std::string& file, int line) {
        if (known->texts.count(key)) {
            faults.push_back({file, line, "text \"" + key + "\" is also in the strings table"});
            return;
        }
        auto it = entries.find(key);
        if (it != entries.end()) {
            faults.push_back({file, line, "text \"" + key + "\" is also made at " + it->second.where});
            return;
        }
        entries[key] = {key, value, where};
        order.push_back(key);
    }
    // A text some name needs: made with its default unless it exists.
    void Default(const std::string& key, const std::string& value, const std::string& where) {
        if (known->texts.count(key) || entries.count(key)) return;
        entries[key] = {key, value, where};
        order.push_back(key);
    }
};

// A strings-table text may hold no ';' and no control characters.
std::string CleanText(const std::string& text);

struct Placer {
    // Boxes already taken in a scene: pool objects are put clear of them.
    std::vector<std::array<int, 4>> taken;
    int areaW = kScreenW, areaH = kSceneH;  // the scene's picture (a close-up's is smaller)
    // Where the search's things lie (SetBoard): the scene's picture below
    // its title unless the scene has a board.
    int boardX = 16, boardY = kBelowTitle, boardW = kScreenW - 32, boardH = kSceneH - kBelowTitle - 16;
    void SetBoard(int x, int y, int w, int h) {
        boardX = std::max(x + 16, 16);
        boardY = std::max(y + 16, kBelowTitle);
        boardW = std::min(x + w - 16, areaW - 16) - boardX;
        boardH = std::min(y + h - 16, areaH - 16) - boardY;
    }
    bool Free(int x, int y, int w, int h) const {
        for (const auto& b : taken)
            if (x < b[0] + b[2] + 4 && b[0] < x + w + 4 && y < b[1] + b[3] + 4 && b[1] < y + h + 4) return false;
        return true;
    }
    // With a board, its things are scattered over it (a search hides them
    // about its picture, not in rows); the scatter's state makes the same
    // manifest lay them out the same way.
    bool scatter = false;
    uint32_t seed = 1;
    uint32_t Next() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    }
    // A free spot inside the board: scattered, else the first free one.
    bool Place(int w, int h, int& x, int& y) {
        if (scatter && w <= boardW && h <= boardH) {
            const uint32_t spanX = static_cast<uint32_t>(boardW - w) / 4 + 1;
            const uint32_t spanY = static_cast<uint32_t>(boardH - h) / 4 + 1;
            for (int tries = 0; tries < 400; ++tries) {
                const int xx = boardX + static_cast<int>(Next() % spanX) * 4;
                const int yy = boardY + static_cast<int>(Next() % spanY) * 4;
                if (Free(xx, yy, w, h)) return Take(xx, yy, w, h, x, y);
            }
        }
        for (int yy = boardY; yy + h <= boardY + boardH; yy += 8)
            for (int xx = boardX; xx + w <= boardX + boardW; xx += 8)
                if (Free(xx, yy, w, h)) return Take(xx, yy, w, h, x, y);
        return false;
    }
    bool Take(int xx, int yy, int w, int h, int& x, int& y) {
        x = xx;
        y = yy;
        taken.push_back({x, y, w, h});
        return true;
    }
};

class Generator {
public:
    Generator(const Tree& tree, const Known& known, Output& out, std::vector<Fault>& faults)
        : tree_(tree), known_(known), out_(out), faults_(faults) {
        texts_.known = &known;
        shared_.block = kSharedBlock;
        shared_.folder = std::string(kOutDir) + "/gfx";
        shared_.out = &out;
        items_.block = kSharedBlock;
        items_.folder = std::string(kOutDir) + "/gfx";
        items_.out = &out;
    }

    // The data of every manifest into the output; faults as they are met.
    void Run();

private:
    // Small helpers of the models and text boxes, used across the files.
    static std::string PanelFolder(const std::string& panel) { return SafeName(panel); }
    // A text box's padding, where the box is large enough to spare it.
    static int PadX(int w) { return w > 4 * kTextPadX ? kTextPadX : 0; }
    static int PadY(int h) { return h > 4 * kTextPadY ? kTextPadY : 0; }

    // Generate.cpp: the run, the checks across manifests, the output files.
    ModelSet& Chapter(int chapter);
    bool PanelKnown(const std::string& name) const;
    void CheckEdges();
    void CloseupEdges();
    void CheckPlays();
    void Finish();
    static std::string Spline(const Anim& a);
    static AnimKind UsedAnimKind(const std::string& name);
    static std::string ToneWav(int tone);

    // GenerateModels.cpp: a node's model and picture, a panel's controls.
    std::string NodeModel(ModelSet& set, const std::string& panel, const Node& n, Kind kind, int sort,
                          const Manifest& m);
    static std::string TextArea(int x, int y, int w, int h, int sort, bool padded = true);
    static bool Labelled(const Node& n, const Manifest& m);
    std::string LabelOf(const Node& n, const Manifest& m) const;
    std::string TextValue(const std::string& id, const std::string& fallback) const;
    std::string SearchCaption(const Manifest& m, const std::string& object) const;
    static std::string KeyWords(const Manifest& m, const std::string& key);
    int CaptionPlace(const Manifest& m, const Node& n, const std::string& label, int w, int h, int sort, Rect2& at);
    std::map<std::string, int> PanelSorts(const Manifest& m, bool main);
    static bool CoversBackdrop(const Manifest& m, const Node& n);
    bool TitleClear(const Manifest& m, const Node& n, int sort) const;
    bool DrawsAbove(const Node& o, int sort) const;
    void MadeCaption(const std::string& file, int line, const std::string& picture, const std::string& caption,
                     const std::string& name);
    // The same for a picture of w x h, which may be too small to say anything.
    void MadeCaption(const std::string& file, int line, const std::string& picture, const std::string& caption,
                     const std::string& name, int w, int h);
    void CheckLabel(const std::string& file, int line, const std::string& picture, const std::string& label, int w,
                    int h);
    void TextInBox(const Manifest& m, int line, const std::string& panel, const std::string& control,
                   const std::string& key, int w, int h, bool wrap, const std::string& font = "small");
    std::vector<Control> Controls(ModelSet& set, const Manifest& m, const std::string& panel, bool main);
    void AddBackdrop(ModelSet& set, const std::string& panel, const Manifest& m, std::vector<Control>& controls,
                     int w = kScreenW, int h = kSceneH);
    void AddZoneControl(ModelSet& set, const std::string& panel, const Manifest& m, const Way& way,
                        std::vector<Control>& controls);
    void ItemModel(const std::string& name, const std::string& where);
    static std::string BesidePath(const Manifest& m, const std::string& art);
    std::string ArtTexture(const Manifest& m, const Node& n);
    std::string CutTexture(ModelSet& set, const std::string& panel, const Manifest& m, const Node& n);
    void BesideRecipes();
    static std::string HitZones(const Node& n, int w, int h, int dx, int dy);

    // GenerateScenes.cpp: scenes, close-ups and minigames.
    void Scene(const Manifest& m);
    void Pools(ModelSet& set, const Manifest& m, const std::string& panel, Placer& placer,
               std::vector<Control>& controls);
    void PoolSilhouette(ModelSet& set, const std::string& panel, const std::string& name, const std::string& caption,
                        int x, int y, int w, int h,
                        std::vector<Control>& controls);
    void SearchTexts(const Manifest& m);
    void DecorationRule(const Manifest& m);
    void Minigame(const Manifest& m);
    // GenerateLayout.cpp: what a panel shows to click and what it draws over it.
    void Layout(const Manifest& m, const std::vector<Way>& ways, const std::vector<Control>& controls);

    // GeneratePanels.cpp: front-end panels and what `uses` lines ask for.
    std::string PanelAttrs(const Manifest& m, const std::string& destroy);
    void UiPanel(const Manifest& m);
    void AddTitle(const Manifest& m, std::vector<Control>& controls);
    void Uses(const Manifest& m);
    void LikeModel(ModelSet& set, const Use& u, const Manifest& m);
    void MakePanel(const Use& u, const Manifest& m);
    void MakeTutorial(const Use& u, const Manifest& m, bool dialog);
    void MakeMovie(const Use& u, const Manifest& m);
    int PanelLayer(const Manifest& m) const;
    void PlainPanel(const Use& u, const Manifest& m);
    void PlainClash(const Use& u, const Manifest& m);

    // GenerateDiary.cpp: the diary's pages.
    // Where a text of the diary comes from: a manifest's line, or the strings table (line 0).
    struct DiaryEntry {
        std::string key;
        std::string file;
        int line = 0;
    };
    static std::string DiaryKey(int chapter, const char* kind, int index);
    static bool ParseDiaryKey(const std::string& key, const std::string& kind, int& chapter, int& index);
    std::map<int, std::map<int, DiaryEntry>> DiaryTexts(bool clues);
    bool NeedModels(const std::vector<const char*>& models, const char* what, const std::string& file, int line);
    Control DiaryLine(const std::string& name, const DiaryEntry& e, int x, int y, int h,
                      const std::string& path);
    void Diary();

    // GenerateBook.cpp: the walkthrough book's slides.
    bool NodeBox(const Manifest& m, const std::string& name, int& x, int& y, int& w, int& h) const;
    static void SlidePicture(const std::vector<Control>& controls, const std::set<std::string>& leftOut,
                             std::vector<Control>& out, const std::string& parent = "");
    static void PictureBox(const Manifest& m, int& x, int& y, int& w, int& h);
    static Control SlideMark(int k, const Manifest& shown, int x, int y, int w, int h);
    Control SlideStepControl(int k, const std::string& key);
    const Manifest* ChapterManifest(int chapter, const std::string& name) const;
    void Slides();
    PanelOut SlideToCome(int chapter, int index, const std::string& name, const std::string& where);

    const Tree& tree_;
    const Known& known_;
    Output& out_;
    std::vector<Fault>& faults_;
    TextTable texts_;
    std::map<int, ModelSet> chapters_;
    ModelSet shared_, items_;
    std::map<int, std::vector<PanelOut>> chapterPanels_;
    std::vector<PanelOut> uiPanels_, moviePanels_;
    std::set<std::string> madePanels_, madeTutorials_, plainPanels_;
    std::set<std::string> sounds_, defaultAnims_;
    std::map<std::string, Anim> anims_;
    // The panels' opening fades by name, with their lengths in milliseconds.
    std::map<std::string, long long> panelFades_;
    static constexpr long long kPanelFadeInMs = 250;
    static std::string PanelFadeSpline(long long ms);
    std::map<std::string, std::string> animWhere_;
    std::map<std::string, bool> particles_;
    std::vector<std::string> tutorials_;
    // The boxes of the objects each scene's pools placed, by name.
    std::map<const Manifest*, std::map<std::string, std::array<int, 4>>> placed_;
    std::map<const Manifest*, std::vector<Control>> madeControls_;  // a scene's, minigame's or front-end panel, as made
    // The pictures the last Controls laid at the top of their panel: x, y, w, h
    // and sort (a pool object placed over one draws above it).
    std::vector<std::array<int, 5>> painted_;
    // The sorts of the panel whose controls are being made (PanelSorts).
    std::map<std::string, int> panelSorts_;
};

}  // namespace scenekit::gen
