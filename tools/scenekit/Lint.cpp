/*
 * Checks a set of manifests against the generated data tree and the C++ code that uses them, and
 * prints the faults found. LintTree runs a Linter, whose Run parses the manifests, reads what the
 * tree defines and then lets each check append to one shared fault list. The generator is run
 * again in memory, so its output can be compared with the tree and measured for fit, while the
 * code is cut into tokens whose string literals are matched with manifest names. The order of the
 * checks matters, because LintTree keeps only the first unallowed fault of a numbered line. Faults
 * listed in lint-allow.txt with a reason are dropped, and an allowance that no fault needs becomes
 * a fault itself.
 */
#include "tools/scenekit/Lint.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include <tinyxml.h>

#include "tools/scenekit/Boards.h"
#include "tools/scenekit/Files.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/TextFit.h"
#include "tools/scenekit/Captions.h"
#include "tools/scenekit/ZonesDrawn.h"

namespace fs = std::filesystem;

#ifndef QH_SOURCE_DIR
// A build that does not define the source folder falls back to the current directory, so Lint then
// finds the code and the sources only when it is started from there.
#define QH_SOURCE_DIR "."
#endif

namespace scenekit {

namespace {

// When s is shorter than p, compare sees a shorter string and gives non-zero, so no length test is
// needed. An empty p matches every s.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
std::string Q(const std::string& name) { return "\"" + name + "\""; }
// The sizes are compared first because std::equal walks b without knowing its end. The casts
// matter too: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- The code: tokens of a C++ file, comments left out ----

enum class Tok { Ident, String, Number, Punct };
// For a String the text is the contents without quotes, with escapes already resolved, and the
// line is the one the literal starts on. Faults in the code are reported at that line.
struct Token {
    Tok kind;
    std::string text;
    int line;
};

// Walks the source once, each branch consuming one whole lexeme and keeping the line count as it
// goes. Comments and character literals are consumed without giving a token. Preprocessor lines
// get no special treatment, so an include's quoted path becomes a String like any other.
std::vector<Token> Tokenise(const std::string& src) {
    std::vector<Token> tokens;
    size_t i = 0;
    int line = 1;
    const size_t n = src.size();
    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < n) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(src[i] == '*' && src[i + 1] == '/')) {
                if (src[i] == '\n') ++line;
                ++i;
            }
            // For a comment that is never closed this moves i past n, which simply ends the outer
            // loop.
            i += 2;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"') {
            // A raw string: R"delim( ... )delim".
            const size_t open = src.find('(', i + 2);
            // Without the opening parenthesis there is no delimiter to search for, so reading
            // stops here and the tokens gathered so far are returned.
            if (open == std::string::npos) break;
            // For R"x(ab)x" the delimiter is the one character between the quote and the
            // parenthesis, so the text searched for is )x" and a plain )" inside the body does not
            // end the string.
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open + 1);
            const std::string body = src.substr(open + 1, (end == std::string::npos ? n : end) - open - 1);
            tokens.push_back({Tok::String, body, line});
            // The token has already taken the line where the string starts. The newlines of the
            // body are added only afterwards, for the tokens that follow.
            line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
            i = end == std::string::npos ? n : end + close.size();
        } else if (c == '"' || c == '\'') {
            std::string text;
            const int at = line;
            ++i;
            while (i < n && src[i] != c && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < n) {
                    const char e = src[i + 1];
                    // Only \n and \t are translated; any other escape yields the character after
                    // the backslash. That is enough for \" and \\, and it keeps an escaped quote
                    // from ending the literal.
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                } else {
                    text += src[i++];
                }
            }
            ++i;
            // Character literals go through the same loop so that a double quote between single
            // quotes does not open a string, but they leave no token behind.
            if (c == '"') tokens.push_back({Tok::String, text, at});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters, digits, underscores and dots are taken together, so 0x1F or 1.5f is one
            // token. Code later hands such text to atoi, which reads its leading decimal digits.
            std::string text;
            while (i < n && (isIdent(src[i]) || src[i] == '.')) text += src[i++];
            tokens.push_back({Tok::Number, text, line});
        } else if (isIdent(c)) {
            std::string text;
            while (i < n && isIdent(src[i])) text += src[i++];
            tokens.push_back({Tok::Ident, text, line});
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else {
            std::string text(1, c);
            // "->" and "::" become single tokens, so Code can tell a member call from a plain one
            // by looking at just the one token before the name.
            if ((c == '-' && i + 1 < n && src[i + 1] == '>') || (c == ':' && i + 1 < n && src[i + 1] == ':'))
                text += src[++i];
            ++i;
            tokens.push_back({Tok::Punct, text, line});
        }
    }
    return tokens;
}

// One source file cut into tokens. The path is relative to the code root with forward slashes, a
// form OwnManifests relies on when it tests the folder prefix and cuts out the chapter number.
struct CodeFile {
    std::string rel;  // "scenes/ch1/Entrance.cpp"
    std::vector<Token> tokens;
};

// Reads the .cpp and .h files below each folder, keeping the folders in the order given. A folder
// that does not exist is skipped without a fault, and a directory error ends the walk of that
// folder instead of throwing.
std::vector<CodeFile> ReadCode(const std::string& root, const std::vector<std::string>& folders) {
    std::vector<CodeFile> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path dir = fs::path(root) / folder;
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<std::string> rels;
        for (fs::recursive_directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file(ec) || !(EndsWith(name, ".cpp") || EndsWith(name, ".h"))) continue;
            rels.push_back(fs::relative(it->path(), root, ec).generic_string());
        }
        // Directory iteration has no fixed order. Code names the first read of a flag and the
        // first use of an unknown literal, so without the sort the reported place could change
        // between machines.
        std::sort(rels.begin(), rels.end());
        for (const std::string& rel : rels) files.push_back({rel, Tokenise(ReadAll(fs::path(root) / rel))});
    }
    return files;
}

// ---- Names: literals against a manifest's names ----

bool IsCheckedLiteral(const std::string& s) {
    // Only literals of these shapes are held to the manifests; other strings in the code are let
    // through. "$ID_" needs its own entry because the "$" is still on the literal here and is
    // removed later, in Pattern.
    static const char* const kPrefixes[] = {"zone_", "bg_", "item_", "label_", "Shape_", "shadow_", "Main_", "$ID_", "ID_"};
    for (const char* p : kPrefixes)
        if (StartsWith(s, p)) return true;
    return EndsWith(s, "_Parts");
}

// A literal as a pattern: '*' for each format field and after a trailing '_'.
std::string Pattern(std::string s) {
    // The "$" marks a text id inside a literal. ManifestNames lists ids without it, so it has to
    // go before the comparison.
    if (StartsWith(s, "$")) s.erase(0, 1);
    std::string p;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Digits between the percent sign and the letter are a field width. In "label_%02i" j
            // passes "02" and stops on the "i", so the whole field becomes one star and the result
            // is "label_*".
            size_t j = i + 1;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // Only the i, d, u and s fields turn into a star. Any other percent sign is copied as
            // an ordinary character and must then appear in the name itself.
            if (j < s.size() && (s[j] == 'i' || s[j] == 'd' || s[j] == 'u' || s[j] == 's')) {
                p += '*';
                i = j;
                continue;
            }
        }
        p += s[i];
    }
    // A literal ending in "_" is taken as the front part of a name that the code completes.
    // "zone_" becomes "zone_*" and is found as soon as one manifest name continues it.
    if (!p.empty() && p.back() == '_') p += '*';
    return p;
}

// Matches the whole of s against the pattern p, by recursion. With "zone_*" the name "zone_a"
// matches, since the star takes the "a" and both ends are reached together, while "zone_" fails
// because nothing is left for the star.
bool Glob(const char* p, const char* s) {
    if (!*p) return !*s;
    if (*p == '*') {
        // Trying t + 1 rather than t makes the star take at least one character. Each longer run
        // is tried in turn, so a star in the middle of a pattern can back off until the rest fits.
        for (const char* t = s; *t; ++t)
            if (Glob(p + 1, t + 1)) return true;
        return false;  // a field matches a run of at least one character
    }
    return *s && *p == *s && Glob(p + 1, s + 1);
}

// Every name a manifest offers to its code.
std::set<std::string> ManifestNames(const Manifest& m) {
    // Collects the names listed in the manifest together with those derived from it, such as text
    // ids with their numbers. A form left out here makes Code fault every checked literal that
    // uses it, so a new naming rule needs its line in this function.
    std::set<std::string> names;
    for (const std::string& n : m.NodeNames()) names.insert(n);
    for (const Node& n : m.nodes) {
        names.insert(n.Name());
        names.insert(n.path);
        if (!n.text.empty()) names.insert(n.text);
        if (!n.say.empty()) names.insert(ZoneLineId(m, n));
    }
    names.insert(m.PanelName());
    if (!m.MainPanelName().empty()) names.insert(m.MainPanelName());
    // These names are accepted although the manifest need not list them: "bg_back" for everything
    // but a panel, and two more for minigames.
    if (m.kind != ManifestKind::Panel) names.insert("bg_back");
    if (m.kind == ManifestKind::Minigame) {
        names.insert("mini_back");
        names.insert("mini_btns");
    }
    for (const Text& t : m.texts) names.insert(t.id);
    for (const Item& i : m.items) names.insert("ID_" + i.name);
    for (const Use& u : m.uses) {
        if (u.kind == UseKind::Text) {
            // The code hands the id itself to the hint, which adds the variant's "_<i>".
            names.insert(u.name);
            // A count of 3 gives the endings _0, _1 and _2. With a count of 0 the loop adds
            // nothing and just the bare name stands, which agrees with what Uses asks of the
            // strings table.
            for (int i = 0; i < u.count; ++i) names.insert(u.name + "_" + std::to_string(i));
        } else if (u.kind == UseKind::Item) {
            names.insert("item_" + u.name);
            names.insert("ID_" + u.name);
        } else if (u.kind == UseKind::Tutorial || u.kind == UseKind::Dialog) {
            // Unlike a text, a tutorial or dialog with a count of 0 still has one line, so the
            // name ending in "_0" is offered in any case.
            for (int i = 0; i < std::max(1, u.count); ++i) names.insert("ID_" + u.name + "_" + std::to_string(i));
        } else {
            names.insert(u.name);
        }
    }
    const std::string prefix = "ID_CH" + std::to_string(m.chapter) + "_" + m.name + "_";
    for (const auto& [key, count] : SearchKeys(m)) {
        names.insert(prefix + key);
        // The first text of a key carries no number and the next one is number 2. A key with a
        // count of 3 therefore gives the key itself, then the endings _2 and _3.
        for (int n = 2; n <= count; ++n) names.insert(prefix + key + "_" + std::to_string(n));
    }
    return names;
}

// The manifests a code file answers to.
std::vector<const Manifest*> OwnManifests(const Tree& tree, const std::string& rel) {
    // Narrows a file to one manifest when its name says which, and otherwise widens to the group
    // it could serve. The more manifests are returned, the looser the literal check in Code
    // becomes, and Refill works only when exactly one comes back.
    std::vector<const Manifest*> own;
    const std::string file = rel.substr(rel.rfind('/') + 1);
    std::string stem = file.substr(0, file.find('.'));
    // A scene class's file may carry its class prefix ("qhAdvCh1_Entrance").
    if (StartsWith(stem, "qhAdvCh") && stem.find('_') != std::string::npos) stem = stem.substr(stem.find('_') + 1);
    if (StartsWith(rel, "scenes/ch")) {
        // In "scenes/ch1/Entrance.cpp" the search from position 7 finds the slash at 10, and the
        // chapter is the text from position 9 up to it, "1". A file lying directly in scenes has
        // no such slash and keeps chapter -1.
        const size_t slash = rel.find('/', 7);
        int chapter = -1;
        if (slash != std::string::npos) chapter = std::atoi(rel.substr(9, slash - 9).c_str());
        if (const Manifest* m = tree.FindScene(stem, chapter)) return {m};
        for (const Manifest& m : tree.manifests)
            if (m.kind != ManifestKind::Panel && m.chapter == chapter) own.push_back(&m);
        // A file that names no scene is taken as shared by its chapter, so it may use names of any
        // of that chapter's manifests except the plain panels.
        return own;
    }
    if (StartsWith(rel, "minigames/")) {
        // "qhGerbMG.cpp" is looked up as the minigame "GerbMG". A file without the prefix, or with
        // no such manifest, falls through to all the minigames.
        if (StartsWith(stem, "qh"))
            if (const Manifest* m = tree.Find(ManifestKind::Minigame, stem.substr(2))) return {m};
        for (const Manifest& m : tree.manifests)
            if (m.kind == ManifestKind::Minigame) own.push_back(&m);
        return own;
    }
    // Reached by paths outside both folders. Such a file may use the names of every manifest.
    for (const Manifest& m : tree.manifests) own.push_back(&m);
    return own;
}

// ---- The checks ----

class Linter {
public:
    // Only references are kept, so the input and the fault list must outlive the Linter. Faults
    // are appended and the list is never cleared here.
    Linter(const LintInput& in, std::vector<Fault>& faults) : in_(in), faults_(faults) {}

    // Runs the checks in an order they depend on: the manifests fill tree_, the data tree fills
    // tree_known_, and Generated fills the output that CheckCaptions reads at the end.
    void Run() {
        // What did parse is checked all the same.
        ParseTree(in_.manifests, tree_, faults_, in_.manifests);
        // The configuration file stands for the whole generated tree. Without it the later checks
        // would report nearly everything as absent, so one fault is given and the run ends with
        // only the manifests' own faults beside it.
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(in_.tree) / "data/config.xml", ec)) {
            faults_.push_back({in_.tree, 0, "no generated tree here (data/config.xml is missing)"});
            return;
        }
        // Generated files count here, since this is the finished tree. Generated reads the source
        // tree with the flag set, so that output already lying there is not taken for a source,
        // apart from its .png.img recipes.
        tree_known_ = ReadKnown(in_.tree, false);
        Output out;
        Generated(out);
        Uses();
        Rules();
        Code();
        // Last: a line's first fault is the one named, and a board's or a
        // name's fault says more than its picture's caption.
        CheckCaptions({&tree_, &out, in_.sources}, faults_);
    }

private:
    // Makes everything anew from the manifests and the sources, then asks whether the tree agrees.
    // The output stays in memory and nothing is written to the tree.
    void Generated(Output& out) {
        std::vector<Fault> faults;
        Generate(tree_, ReadKnown(in_.sources, true), out, faults);
        faults_.insert(faults_.end(), faults.begin(), faults.end());
        std::error_code ec;
        // Only the presence of the file is tested. A file with old contents passes here; the
        // configuration, the diary and the text keys get their own comparison below.
        auto have = [&](const std::string& path) {
            if (!fs::is_regular_file(fs::path(in_.tree) / path, ec))
                faults_.push_back({in_.tree, 0, Q(path) + " is not in the generated tree"});
        };
        for (const GeneratedFile& f : out.files) have(f.path);
        for (const RecipeJob& j : out.pictures) have(j.path);
        for (const RecipeJob& j : out.clips) have(j.path);
        for (const MaskJob& j : out.masks) have(j.path);
        // The configuration is searched as plain text, not parsed, so the entry must be spelled
        // exactly as built here, spacing and quotes included.
        const std::string config = ReadAll(fs::path(in_.tree) / "data/config.xml");
        for (const std::vector<std::string>* list : {&out.early, &out.late})
            for (const std::string& f : *list)
                if (config.find("<Data name=\"" + f + "\"/>") == std::string::npos)
                    faults_.push_back({in_.tree + "/data/config.xml", 0, Q(f) + " is not named by the configuration"});
        // The pages are looked up as one unbroken block without their last character, so the diary
        // may go on differently right after them. The test for empty pages comes first because
        // size() - 1 would wrap round on an empty string.
        const std::string diary = ReadAll(fs::path(in_.tree) / kDiaryFile);
        for (const std::string* pages : {&out.diaryClues, &out.diaryStory})
            if (!pages->empty() && diary.find(pages->substr(0, pages->size() - 1)) == std::string::npos)
                faults_.push_back({in_.tree + "/" + kDiaryFile, 0, "the diary's pages made from the manifests are not in it"});
        for (const TextEntry& t : out.texts)
            if (!tree_known_.texts.count(t.key))
                faults_.push_back({in_.tree + "/data/EN/texts.txt", 0, "text " + Q(t.key) + " is not in the table"});
        {
            // Both checks measure in the same texts and fonts: read once.
            const std::map<std::string, std::u32string> strings = Strings(out);
            // One Fonts object serves both checks, so a font's definition is parsed once even when
            // texts and captions share it.
            Fonts fonts(in_.tree);
            TextsFit(out, strings, fonts);
            CaptionsFit(out, strings, fonts);
        }
        WaysDrawn(out);
        CheckZonesDrawn(tree_, faults_);
        for (const CutLabel& l : out.cutLabels)
            faults_.push_back({l.file, l.line, "label " + Q(l.label) + " does not fit its picture " + Q(l.picture) +
                                                   " (" + std::to_string(l.w) + " x " + std::to_string(l.h) +
                                                   "): it is drawn cut short"});
        Covers(out);
    }

    // A hand-written panel's control as drawn: the panel's place plus the
    // control's, the size of its model's first sprite. False when the tree
    // lacks any of them.
    bool DataBox(const std::string& panel, const std::string& control, ScreenBox& box) const {
        // Finds the control in the panel files first, then its model in the model files. The box
        // is filled along the way, so its contents mean something only when the result is true.
        std::error_code ec;
        int px = 0, py = 0;
        std::string model;
        bool found = false;
        for (fs::directory_iterator it(fs::path(in_.tree) / "data/panels", ec), end; it != end && !found && !ec;
             it.increment(ec)) {
            TiXmlDocument doc;
            doc.Parse(ReadAll(it->path()).c_str());
            const TiXmlElement* root = doc.RootElement();
            for (const TiXmlElement* p = root ? root->FirstChildElement("Panel") : nullptr; p && !found;
                 p = p->NextSiblingElement("Panel")) {
                // The panel's place starts at 0, 0 and TinyXML leaves a variable alone when the
                // attribute is absent, so a panel without x or y counts as lying at the origin.
                if (!p->Attribute("name") || p->Attribute("name") != panel) continue;
                p->QueryIntAttribute("x", &px);
                p->QueryIntAttribute("y", &py);
                for (const TiXmlElement* c = p->FirstChildElement("PanelControl"); c;
                     c = c->NextSiblingElement("PanelControl"))
                    if (c->Attribute("name") && c->Attribute("name") == control && c->Attribute("mdl_idx")) {
                        c->QueryIntAttribute("x", &box.x);
                        c->QueryIntAttribute("y", &box.y);
                        model = c->Attribute("mdl_idx");
                        // Setting the flag stops the two outer loops as well. The first matching
                        // control that names a model wins, and later files are not opened.
                        found = true;
                        break;
                    }
            }
        }
        if (!found) return false;
        // A control's x and y count from its panel, so the panel's place is added to get screen
        // coordinates, the ones Covers compares in.
        box.x += px;
        box.y += py;
        box.name = panel + "/" + control;
        for (fs::directory_iterator it(fs::path(in_.tree) / "data/models", ec), end; it != end && !ec;
             it.increment(ec)) {
            TiXmlDocument doc;
            doc.Parse(ReadAll(it->path()).c_str());
            const TiXmlElement* root = doc.RootElement();
            for (const TiXmlElement* e = root ? root->FirstChildElement("Model") : nullptr; e;
                 e = e->NextSiblingElement("Model"))
                if (e->Attribute("id") && e->Attribute("id") == model)
                    if (const TiXmlElement* sprite = e->FirstChildElement("Sprite")) {
                        sprite->QueryIntAttribute("w", &box.w);
                        sprite->QueryIntAttribute("h", &box.h);
                        // A sprite without a size gives false, and the caller then leaves the box
                        // out instead of testing against one that covers nothing.
                        return box.w > 0 && box.h > 0;
                    }
        }
        return false;
    }

    // Nothing a player must click lies under what is drawn over the scene:
    // the panel's text boxes and waiting tutorials' boxes, the HUD (the item
    // bar, the minigames' strip) and the text popup, which every scene may
    // show. A close-up's pane sits where the close-ups' frame puts it.
    void Covers(const Output& out) {
        // Brings click boxes and covering boxes into the same screen coordinates for each layout,
        // then tests each pair for overlap. When the tree lacks the item bar or the popup, that
        // cover is left out and the rest is still tested.
        ScreenBox itemBar, popup;
        const bool haveBar = DataBox("Inventory", "gameplay_bgr", itemBar);
        const bool havePopup = DataBox("AdvTutorial", "frame", popup);
        std::vector<ScreenBox> minigameHud;
        if (const Manifest* hud = tree_.Find(ManifestKind::Panel, "MinigameMenu"))
            for (const Node& n : hud->nodes)
                if (!n.hidden && n.Parent().empty() && n.w > 0 && n.h > 0)
                    minigameHud.push_back({hud->file, n.line, "MinigameMenu/" + n.Name(), n.x, n.y, n.w, n.h});
        // The close-up's pane: (-266, -199) from the frame panel's place.
        int paneX = 0, paneY = 0;
        {
            // The frame's place is read from the hand-written panel file. With a frame at (300,
            // 250) the pane starts at (34, 51), and that offset is added to what a close-up draws
            // and to what it lets the player click.
            TiXmlDocument doc;
            doc.Parse(ReadAll(fs::path(in_.tree) / "data/panels/game.xml").c_str());
            const TiXmlElement* root = doc.RootElement();
            for (const TiXmlElement* p = root ? root->FirstChildElement("Panel") : nullptr; p;
                 p = p->NextSiblingElement("Panel"))
                if (p->Attribute("name") && std::string(p->Attribute("name")) == "Minigame") {
                    p->QueryIntAttribute("x", &paneX);
                    p->QueryIntAttribute("y", &paneY);
                }
            paneX -= 266;
            paneY -= 199;
        }
        for (const ScreenLayout& l : out.layouts) {
            // A copy, because the boxes are shifted and the HUD is added for this layout alone.
            std::vector<ScreenBox> covers = l.covers;
            const int dx = l.closeup ? paneX : 0, dy = l.closeup ? paneY : 0;
            // Boxes marked as screen boxes are already in screen coordinates. Shifting them with
            // the pane would move them away from where they are drawn.
            for (ScreenBox& c : covers)
                if (!c.screen) c.x += dx, c.y += dy;
            if (l.minigame)
                covers.insert(covers.end(), minigameHud.begin(), minigameHud.end());
            else if (haveBar)
                covers.push_back(itemBar);
            if (havePopup && !l.minigame) covers.push_back(popup);
            for (const ScreenBox& c : l.clicks) {
                // The comparisons are strict, so boxes that only touch do not count. A click box
                // from x 0 with width 100 is clear of a cover starting at x 100, but a cover
                // starting at 99 overlaps it if their heights meet too.
                const int x = c.x + dx, y = c.y + dy;
                for (const ScreenBox& over : covers)
                    if (!(IsWayName(c.name) && over.name.compare(0, 7, "bg_way_") == 0) &&
                        x < over.x + over.w && over.x < x + c.w && y < over.y + over.h && over.y < y + c.h) {
                        faults_.push_back({c.file, c.line,
                                           Q(c.name) + " (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                               std::to_string(c.w) + " x " + std::to_string(c.h) + ") of " +
                                               Q(l.panel) + " lies under " + Q(over.name) + " (" +
                                               std::to_string(over.x) + ", " + std::to_string(over.y) + ", " +
                                               std::to_string(over.w) + " x " + std::to_string(over.h) +
                                               "): a player must click it"});
                        // One cover is enough to make the fault, so a click box is reported once
                        // per layout even when several things lie over it.
                        break;
                    }
            }
        }
    }

    // Every way is drawn in its scene at all times: beside each way's zone
    // (which is see-through until hovered, and whose children take its
    // colour) the panel holds its sign "bg_way_<way>", a picture of its own
    // at the zone's place, hidden exactly when the zone is (the scene shows
    // and hides it with the zone).
    void WaysDrawn(const Output& out) {
        // Links a panel in the generated XML back to its manifest, which supplies the file and
        // line for the fault. Panels that belong to no scene are not found here and are passed
        // over.
        std::map<std::string, const Manifest*> byPanel;
        for (const Manifest& m : tree_.manifests)
            if (m.kind == ManifestKind::Scene) byPanel[m.PanelName()] = &m;
        for (const GeneratedFile& f : out.files) {
            if (!StartsWith(f.path, "data/scenes/") || !EndsWith(f.path, "/panels.xml")) continue;
            TiXmlDocument doc;
            // The freshly generated bytes are checked, not the copy in the tree, so a fault here
            // speaks about the manifests as they are now.
            doc.Parse(f.bytes.c_str());
            const TiXmlElement* root = doc.RootElement();
            for (const TiXmlElement* p = root ? root->FirstChildElement("Panel") : nullptr; p;
                 p = p->NextSiblingElement("Panel")) {
                const auto owner = byPanel.find(p->Attribute("name") ? p->Attribute("name") : "");
                if (owner == byPanel.end()) continue;
                const Manifest& m = *owner->second;
                // Holds only the panel's direct controls. A sign nested below another control is
                // therefore not found, which is intended: its position would count from that
                // control.
                std::map<std::string, const TiXmlElement*> top;
                for (const TiXmlElement* c = p->FirstChildElement("PanelControl"); c;
                     c = c->NextSiblingElement("PanelControl"))
                    if (c->Attribute("name")) top[c->Attribute("name")] = c;
                // A std::function is used so that the lambda can call itself. It goes down through
                // all levels because a way below another control must be found in order to be
                // faulted.
                std::function<void(const TiXmlElement*)> visit = [&](const TiXmlElement* parent) {
                    for (const TiXmlElement* c = parent->FirstChildElement("PanelControl"); c;
                         c = c->NextSiblingElement("PanelControl")) {
                        visit(c);
                        const std::string name = c->Attribute("name") ? c->Attribute("name") : "";
                        if (!IsWayName(name)) continue;
                        const std::string signName = WaySignName(name);
                        const auto sign = top.find(signName);
                        std::string why;
                        auto attr = [](const TiXmlElement* e, const char* a) {
                            return std::string(e->Attribute(a) ? e->Attribute(a) : "");
                        };
                        // The order of these cases matters: the lookup is compared with top.end()
                        // before any later case uses sign->second. The first reason found is the
                        // one reported.
                        if (parent != p)
                            why = "it lies below another control";
                        else if (sign == top.end())
                            why = "the panel has no " + Q(signName) + " beside it";
                        else if (attr(sign->second, "mdl_idx").empty())
                            why = Q(signName) + " has no picture";
                        else if (attr(sign->second, "x") != attr(c, "x") || attr(sign->second, "y") != attr(c, "y"))
                            why = Q(signName) + " is not at the way's place";
                        else if ((attr(sign->second, "hide") == "true") != (attr(c, "hide") == "true"))
                            why = Q(signName) + " is not hidden exactly when the way is";
                        // Positions were compared as attribute text, so "0" and a left out
                        // attribute count as different, while two left out ones agree. For "hide",
                        // anything except "true" means shown.
                        if (why.empty()) continue;
                        // The line starts as the manifest's own and is refined by the way's, then
                        // by a node of that name. The node is looked at last, so it wins when both
                        // exist.
                        int line = m.line;
                        for (const Way& w : m.ways)
                            if (w.NodeName() == name) line = w.line;
                        for (const Node& n : m.nodes)
                            if (!n.main && n.Name() == name) line = n.line;
                        faults_.push_back({m.file, line, "way " + Q(name) + " of " + Q(m.PanelName()) +
                                                             " has no sign drawn at all times: " + why});
                    }
                };
                visit(p);
            }
        }
    }

    // The texts as the game finds them: the tree's strings table, the
    // manifests' own texts over it.
    std::map<std::string, std::u32string> Strings(const Output& out) const {
        // Later assignments replace the table's entries, so a text changed in a manifest is
        // measured in its new wording even when the tree still holds the old one.
        std::map<std::string, std::u32string> strings =
            ReadStringsTable(ReadAll(fs::path(in_.tree) / "data/EN/texts.txt"));
        for (const TextEntry& t : out.texts) strings[t.key] = Utf32(t.value);
        return strings;
    }

    // The fonts of data/fonts/fonts.xml by name, read once each; the first
    // is the one a text without a font takes (the registry's index 0).
    class Fonts {
    public:
        // Reads only the registry. The definition of a font is opened at the first Find for it, so
        // fonts that nothing uses cost nothing.
        explicit Fonts(const std::string& tree) : tree_(tree) {
            TiXmlDocument doc;
            doc.Parse(ReadAll(fs::path(tree) / "data/fonts/fonts.xml").c_str());
            if (const TiXmlElement* root = doc.RootElement())
                for (const TiXmlElement* e = root->FirstChildElement("Font"); e; e = e->NextSiblingElement("Font"))
                    if (e->Attribute("name") && e->Attribute("file")) {
                        if (first_.empty()) first_ = e->Attribute("name");
                        files_[e->Attribute("name")] = e->Attribute("file");
                    }
        }
        const std::string& First() const { return first_; }
        // Null when the registry lacks the font or its definition is not in the tree.
        const FontMetrics* Find(const std::string& name) {
            const auto known = metrics_.find(name);
            // An entry that holds no metrics means the font was looked for and could not be read.
            // Remembering that keeps the file from being opened again for every text in that font.
            if (known != metrics_.end()) return known->second ? &*known->second : nullptr;
            // A std::map does not move its elements when it grows, so the pointer returned from
            // this slot stays valid while further fonts are added, for as long as the Fonts object
            // lives.
            std::optional<FontMetrics>& slot = metrics_[name];
            FontMetrics metrics;
            const auto file = files_.find(name);
            if (file != files_.end() && ReadFontMetrics(ReadAll(fs::path(tree_) / file->second), metrics))
                slot = metrics;
            return slot ? &*slot : nullptr;
        }

    private:
        std::string tree_;
        std::string first_;
        // Font name to the path of its definition, relative to the tree. When a name is registered
        // twice, the later file replaces the earlier one, though First() still gives the first
        // name seen.
        std::map<std::string, std::string> files_;
        std::map<std::string, std::optional<FontMetrics>> metrics_;
    };

    // Every text the generated data lays out in a box fits it, measured in
    // its font as the game lays it out (the tree's strings table, the
    // manifests' own texts first).
    void TextsFit(const Output& out, const std::map<std::string, std::u32string>& strings, Fonts& fonts) {
        // Remembers the fonts already reported, so a missing font gives one fault at the first box
        // that uses it and not one for each text.
        std::set<std::string> missing;
        for (const TextBox& box : out.textBoxes) {
            const auto text = strings.find(box.key);
            if (text == strings.end()) continue;  // named above, when the table lacks it
            const FontMetrics* font = fonts.Find(box.font);
            if (!font) {
                if (missing.insert(box.font).second)
                    faults_.push_back({box.file, box.line, "font " + Q(box.font) +
                                                               " of the generated texts is not in the tree"});
                continue;
            }
            // The empty string means the text fits; anything else is the reason, which is put at
            // the end of the fault.
            const std::string why = TextOverflow(*font, text->second, box.w, box.h, box.wrap);
            if (!why.empty())
                faults_.push_back({box.file, box.line, "text " + Q(box.key) + " does not fit its box " +
                                                           Q(box.panel + "/" + box.control) + " (" +
                                                           std::to_string(box.w) + " x " + std::to_string(box.h) +
                                                           " in font " + Q(box.font) + "): " + why});
        }
    }

    // Every button's caption lies on the button's picture, placed and
    // measured in its font as the game lays it out: the buttons of every
    // panel of the tree, hand-written or made from the manifests. A made
    // button the generator measured already in its node's box (TextsFit)
    // is left to that check.
    void CaptionsFit(const Output& out, const std::map<std::string, std::u32string>& strings, Fonts& fonts) {
        // Works in two passes over the panel files. The first collects the picture box of every
        // model and keeps the documents that hold panels; the second visits the buttons. One pass
        // would not do, as a panel may use a model from a file that sorts after its own.
        std::set<std::string> measured;  // "panel/control name" of the made text boxes
        for (const TextBox& box : out.textBoxes) {
            // A text box may name its control by a path, while the visit below knows only the
            // control's own name. "menu/ok" is therefore cut to "ok" before the panel's name is
            // put in front.
            const size_t slash = box.control.rfind('/');
            measured.insert(box.panel + "/" + (slash == std::string::npos ? box.control : box.control.substr(slash + 1)));
        }
        // The made files as the manifests make them now, the others as the tree holds them.
        std::map<std::string, const std::string*> generated;
        // These are pointers into the generator's output, which must stay unchanged until this
        // function is done.
        for (const GeneratedFile& f : out.files) generated[f.path] = &f.bytes;
        // Where a made panel's control comes from: its manifest's node line.
        std::map<std::string, std::pair<std::string, int>> nodeLines;
        for (const Manifest& m : tree_.manifests)
            for (const Node& n : m.nodes)
                nodeLines[(n.main ? m.MainPanelName() : m.PanelName()) + "/" + n.Name()] = {m.file, n.line};

        // Every XML file of the tree and of the made ones: its models' boxes and its panels.
        std::set<std::string> fileSet;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(fs::path(in_.tree) / "data", ec), end; it != end && !ec;
             it.increment(ec))
            if (it->is_regular_file(ec) && EndsWith(it->path().filename().string(), ".xml"))
                fileSet.insert(fs::relative(it->path(), in_.tree, ec).generic_string());
        for (const auto& made : generated)
            if (EndsWith(made.first, ".xml")) fileSet.insert(made.first);
        // Coming from a set, the list is sorted and names a path once even when the file is both
        // made and in the tree. The order decides which model box stays when two files define the
        // same id: the later one.
        const std::vector<std::string> files(fileSet.begin(), fileSet.end());
        std::map<std::string, CaptionPlace> boxes;  // model id -> its picture's box
        // The parsed documents are kept for the second pass, so no panel file is parsed twice.
        // Holding them by pointer lets the list grow without copying a document.
        std::vector<std::pair<std::string, std::unique_ptr<TiXmlDocument>>> panelFiles;
        for (const std::string& rel : files) {
            auto doc = std::make_unique<TiXmlDocument>();
            const auto made = generated.find(rel);
            // The string that ReadAll returns is a temporary, but it lives until the end of the
            // full expression, and so until Parse has returned.
            doc->Parse(made != generated.end() ? made->second->c_str() : ReadAll(fs::path(in_.tree) / rel).c_str());
            const TiXmlElement* root = doc->RootElement();
            if (!root) continue;
            bool panels = false;
            std::function<void(const TiXmlElement*)> scan = [&](const TiXmlElement* parent) {
                for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
                    const std::string tag = e->Value();
                    if (tag == "Model" && e->Attribute("id")) {
                        CaptionPlace box;
                        if (ModelBox(e, box)) boxes[e->Attribute("id")] = box;
                    } else if (tag == "Panel") {
                        panels = true;
                    } else if (tag == "Models" || tag == "Panels") {
                        scan(e);
                    }
                }
            };
            // The scan looks only at children, so a file whose root is itself a Panel has to be
            // noticed here or its buttons would be skipped.
            if (std::string(root->Value()) == "Panel") panels = true;
            scan(root);
            if (panels) panelFiles.emplace_back(rel, std::move(doc));
        }

        std::set<std::string> missingFonts;
        for (const auto& entry : panelFiles) {
            const std::string& rel = entry.first;
            const TiXmlDocument* doc = entry.second.get();
            // A hand-written file is named by its source; a made one by its manifest's line.
            std::string source = (fs::path(in_.sources) / rel).string();
            // A made file, or one with no counterpart among the sources, is named by its path in
            // the tree. Otherwise the fault points to the source that a person would edit.
            if (generated.count(rel) || !fs::is_regular_file(source, ec)) source = (fs::path(in_.tree) / rel).string();
            std::function<void(const std::string&, const TiXmlElement*)> visit = [&](const std::string& panel,
                                                                                     const TiXmlElement* parent) {
                for (const TiXmlElement* c = parent->FirstChildElement("PanelControl"); c;
                     c = c->NextSiblingElement("PanelControl")) {
                    visit(panel, c);
                    const char* type = c->Attribute("type");
                    const TiXmlElement* t = c->FirstChildElement("Text");
                    const char* name = c->Attribute("name");
                    // The type is compared without regard to case. A button without a name or
                    // without a text is passed over, since there is nothing to measure or to name
                    // in a fault.
                    if (!type || !EqualsNoCase(type, "Button") || !t || !t->Attribute("text") || !name) continue;
                    const std::string control = panel + "/" + name;
                    // Applies to made files only. A hand-written panel that happens to share the
                    // name of a panel and control is still measured.
                    if (generated.count(rel) && measured.count(control)) continue;
                    std::string caption = t->Attribute("text");
                    std::u32string shown;
                    if (StartsWith(caption, "$")) {
                        const auto found = strings.find(caption.substr(1));
                        if (found == strings.end()) continue;  // a missing text is the table check's
                        shown = found->second;
                        caption = caption.substr(1);
                    } else {
                        shown = Utf32(caption);
                    }
                    const char* model = c->Attribute("mdl_idx");
                    const auto box = model ? boxes.find(model) : boxes.end();
                    if (box == boxes.end()) continue;  // no picture to hold it (a missing model is named elsewhere)
                    // Copied, because several buttons may use the same model and each one adds its
                    // own alignment and offset.
                    CaptionPlace place = box->second;
                    place.align = AlignFlags(t->Attribute("align"));
                    t->QueryIntAttribute("x", &place.dx);
                    t->QueryIntAttribute("y", &place.dy);
                    const std::string fontName = t->Attribute("font") ? t->Attribute("font") : fonts.First();
                    std::string file = source;
                    // For a hand-written panel this is the control's row in its XML file. In a
                    // made file that row would mean little to the reader, so the manifest's file
                    // and line replace it when the node is known.
                    int line = c->Row();
                    if (generated.count(rel)) {
                        const auto node = nodeLines.find(control);
                        if (node != nodeLines.end()) std::tie(file, line) = node->second;
                    }
                    const FontMetrics* font = fonts.Find(fontName);
                    if (!font) {
                        if (missingFonts.insert(fontName).second)
                            faults_.push_back({file, line, "font " + Q(fontName) + " of the caption of " +
                                                               Q(control) + " is not in the tree"});
                        continue;
                    }
                    const std::string why = CaptionOverflow(*font, shown, place);
                    if (!why.empty())
                        faults_.push_back({file, line, "caption " + Q(caption) + " of button " + Q(control) +
                                                           " does not fit its picture " + Q(model) + " (" +
                                                           std::to_string(place.maxX - place.minX) + " x " +
                                                           std::to_string(place.maxY - place.minY) + " in font " +
                                                           Q(fontName) + "): " + why});
                }
            };
            // Mirrors the scan of the first pass: it steps into Panels wrappers and hands each
            // named panel to the visit. A panel without a name is left out.
            std::function<void(const TiXmlElement*)> panels = [&](const TiXmlElement* parent) {
                for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
                    const std::string tag = e->Value();
                    if (tag == "Panel" && e->Attribute("name"))
                        visit(e->Attribute("name"), e);
                    else if (tag == "Panels")
                        panels(e);
                }
            };
            // The root is not null here, because the first pass dropped files without one before
            // storing them.
            const TiXmlElement* root = doc->RootElement();
            if (std::string(root->Value()) == "Panel" && root->Attribute("name"))
                visit(root->Attribute("name"), root);
            else
                panels(root);
        }
    }

    // A model's picture box as its node lays its text out in it: its Rect
    // when it has one, else its sprites' rectangles together (frames of its
    // animations too). False when it has neither.
    static bool ModelBox(const TiXmlElement* model, CaptionPlace& box) {
        // A Rect settles the matter alone. If it is empty or turned inside out, the result is
        // false and the sprites are not tried.
        if (const TiXmlElement* rect = model->FirstChildElement("Rect")) {
            rect->QueryIntAttribute("xmin", &box.minX);
            rect->QueryIntAttribute("ymin", &box.minY);
            rect->QueryIntAttribute("xmax", &box.maxX);
            rect->QueryIntAttribute("ymax", &box.maxY);
            return box.maxX > box.minX && box.maxY > box.minY;
        }
        bool any = false;
        std::function<void(const TiXmlElement*)> sprites = [&](const TiXmlElement* parent) {
            for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
                if (std::string(e->Value()) == "Animation") {
                    sprites(e);
                    continue;
                }
                if (std::string(e->Value()) != "Sprite") continue;
                int dx = 0, dy = 0, w = 0, h = 0;
                e->QueryIntAttribute("dx", &dx);
                e->QueryIntAttribute("dy", &dy);
                e->QueryIntAttribute("w", &w);
                e->QueryIntAttribute("h", &h);
                // A sprite without a size draws nothing, and its offset must not stretch the box.
                if (w <= 0 || h <= 0) continue;
                // The first sprite sets the box instead of widening a zero one, which would pull
                // the origin in. Sprites of 20 x 20 at (10, 10) and 10 x 10 at (25, 5) together
                // give the box from (10, 5) to (35, 30).
                if (!any) {
                    box.minX = dx, box.minY = dy, box.maxX = dx + w, box.maxY = dy + h;
                } else {
                    box.minX = std::min(box.minX, dx), box.minY = std::min(box.minY, dy);
                    box.maxX = std::max(box.maxX, dx + w), box.maxY = std::max(box.maxY, dy + h);
                }
                any = true;
            }
        };
        sprites(model);
        return any;
    }

    // Looks up each name a manifest says it uses in what the finished tree defines, generated
    // files included. The fault is put at the line of the use, not where the thing should have
    // been defined.
    void Uses() {
        const Known& k = tree_known_;
        for (const Manifest& m : tree_.manifests)
            for (const Use& u : m.uses) {
                auto miss = [&](const std::string& name, const char* what) {
                    faults_.push_back({m.file, u.line, std::string(what) + " " + Q(name) + " is not in the tree"});
                };
                switch (u.kind) {
                    case UseKind::Text:
                        // With a count of 0 the bare key must exist. With a count of 2 the keys
                        // ending in _0 and _1 must exist, and the bare one is not asked for.
                        if (u.count == 0 && !k.texts.count(u.name)) miss(u.name, "text");
                        for (int i = 0; i < u.count; ++i)
                            if (!k.texts.count(u.name + "_" + std::to_string(i)))
                                miss(u.name + "_" + std::to_string(i), "text");
                        break;
                    case UseKind::Sound: if (!k.sounds.count(u.name)) miss(u.name, "sound"); break;
                    case UseKind::Anim: if (!k.anims.count(u.name)) miss(u.name, "animation"); break;
                    case UseKind::Model: if (!k.models.count(u.name)) miss(u.name, "model"); break;
                    case UseKind::Particle: if (!k.particles.count(u.name)) miss(u.name, "particle"); break;
                    case UseKind::Font: if (!k.fonts.count(u.name)) miss(u.name, "font"); break;
                    case UseKind::Item: if (!k.models.count(u.name)) miss(u.name, "item model"); break;
                    // Absence is tested first, so an unknown panel gives one fault and is not also
                    // blamed for its destroyFunc.
                    case UseKind::Panel:
                        if (!k.panels.count(u.name))
                            miss(u.name, "panel");
                        else if (u.pause && !k.resumingPanels.count(u.name))
                            faults_.push_back({m.file, u.line, Q(u.name) +
                                                                   " is opened under a pause but its destroyFunc is "
                                                                   "not \"resume\": the pause would stay"});
                        break;
                    // The at() cannot throw here: the reader records the full-screen flag together
                    // with the name, and the name was just found. The flag is true only if every
                    // State has a Rect that covers the whole screen.
                    case UseKind::Tutorial:
                    case UseKind::Dialog:
                        if (!k.tutorials.count(u.name))
                            miss(u.name, u.kind == UseKind::Dialog ? "dialog" : "tutorial");
                        else if (u.wait && !k.tutorialFullScreen.at(u.name))
                            faults_.push_back({m.file, u.line, "tutorial " + Q(u.name) +
                                                                   " waits for the scene but a state of it has no "
                                                                   "full-screen Rect: the pointer would be held"});
                        break;
                    case UseKind::Movie: if (!k.panels.count(u.name)) miss(u.name, "movie panel"); break;
                }
            }
    }

    // Holds the rules that go beyond a name's existence. The eraser is shared by all searches, so
    // it is checked once, at the first Labels pool met.
    void Rules() {
        bool search = false;
        for (const Manifest& m : tree_.manifests) {
            for (const Pool& p : m.pools)
                if (p.kind == PoolKind::Labels && !search) {
                    search = true;
                    // The entry exists only when the model has an animation with a positive fps,
                    // so a model without a usable speed is reported like a missing one. The first
                    // such animation gives the length.
                    auto it = tree_known_.frameSeconds.find("eraser");
                    if (it == tree_known_.frameSeconds.end())
                        faults_.push_back({m.file, p.line, "the search needs the model \"eraser\" with its frames"});
                    else if (it->second > 0.5 + 1e-9)
                        faults_.push_back({m.file, p.line, "the \"eraser\" lasts " + std::to_string(it->second) +
                                                               " s, more than 0.5 s"});
                }
            // A minigame's own board rules, when it registered some (Boards.h).
            if (m.kind == ManifestKind::Minigame)
                if (BoardCheck check = FindBoardCheck(m.name)) check(m, faults_);
        }
        HitMasks();
    }

    // `hit=alpha` writes a mask file that only a node whose code loads its
    // mask reads (LoadsHitMask); elsewhere the click still hits the box.
    void HitMasks() {
        for (const Manifest& m : tree_.manifests)
            for (const Node& n : m.nodes)
                if (n.hit == Hit::Alpha && !LoadsHitMask(m, n))
                    faults_.push_back({m.file, n.line, "hit=alpha on " + Q(n.path) +
                                                           ", whose code loads no hit mask (a list search's things "
                                                           "to find and the minigames' nodes of tools/scenekit/"
                                                           "Known.cpp do); hit=poly shapes the others"});
    }

    // Checks flags first and literals after, because a flag may be read in one file and written in
    // a later one: all files must be scanned before any flag is judged unwritten.
    void Code() {
        const std::vector<CodeFile> code = ReadCode(in_.code, {"scenes", "minigames"});
        // These files are read for the flags they write and nothing more. Their literals are not
        // compared with the manifests.
        const std::vector<CodeFile> writers = ReadCode(in_.code, {"game"});
        // Shared by all files, so an unknown literal is reported at its first use only and later
        // uses of the same text stay quiet.
        std::set<std::string> reported;
        // Flags: read by Get*Flag("..."); written when named anywhere else.
        std::map<std::string, std::pair<std::string, int>> reads;
        std::set<std::string> written;
        auto scanFlags = [&](const CodeFile& f, bool checked) {
            const std::vector<Token>& t = f.tokens;
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i].kind != Tok::String) continue;
                // A read is the three tokens GetGlobalFlag or GetSceneFlag, "(" and the literal.
                // Testing i first keeps the look back inside the list. A name passed in as a
                // variable is not seen as a read.
                const bool read = i >= 2 && t[i - 1].text == "(" &&
                                  (t[i - 2].text == "GetGlobalFlag" || t[i - 2].text == "GetSceneFlag");
                if (read && checked) {
                    if (!reads.count(t[i].text)) reads[t[i].text] = {f.rel, t[i].line};
                } else if (!read) {
                    // Any other mention counts as a write, whatever it is used for. This keeps
                    // false faults away at the price of missing some unwritten flags. Reads in
                    // files scanned with checked false are neither recorded nor counted as writes.
                    written.insert(t[i].text);
                }
            }
        };
        for (const CodeFile& f : code) scanFlags(f, true);
        for (const CodeFile& f : writers) scanFlags(f, false);
        // The scene base stores every node's state under its name.
        for (const Manifest& m : tree_.manifests)
            for (const std::string& n : m.NodeNames()) written.insert(n);
        for (const auto& [flag, at] : reads)
            if (!written.count(flag))
                faults_.push_back({at.first, at.second, "flag " + Q(flag) + " is read but no code writes it", flag});

        for (const CodeFile& f : code) {
            const std::vector<const Manifest*> own = OwnManifests(tree_, f.rel);
            // The union over the file's manifests: a literal passes when any one of them offers
            // the name.
            std::set<std::string> names;
            for (const Manifest* m : own) {
                const std::set<std::string> n = ManifestNames(*m);
                names.insert(n.begin(), n.end());
            }
            const std::vector<Token>& t = f.tokens;
            for (size_t i = 0; i < t.size(); ++i) {
                // A call through "." or "->" is a member of some object and is left alone. After
                // "::" it is still faulted, so std::rand is caught, while platform::Rand and
                // math::random are different identifiers.
                if (t[i].kind == Tok::Ident && (t[i].text == "rand" || t[i].text == "srand") && i + 1 < t.size() &&
                    t[i + 1].text == "(" && !(i > 0 && (t[i - 1].text == "." || t[i - 1].text == "->")))
                    faults_.push_back({f.rel, t[i].line, t[i].text +
                                                             "() draws from the C library: scenes draw with "
                                                             "platform::Rand, minigames with math::random",
                                                         t[i].text});
                // Only a call with two plain numbers is understood, such as RefillList(12, 3,
                // which asks for 12 entries and 3 silhouettes. Arguments that are variables or
                // expressions are not checked.
                if (t[i].kind == Tok::Ident && t[i].text == "RefillList" && i + 5 < t.size() &&
                    t[i + 1].text == "(" && t[i + 2].kind == Tok::Number && t[i + 3].text == "," &&
                    t[i + 4].kind == Tok::Number)
                    Refill(f, own, t[i].line, std::atoi(t[i + 2].text.c_str()), std::atoi(t[i + 4].text.c_str()));
                if (t[i].kind != Tok::String || !IsCheckedLiteral(t[i].text)) continue;
                const std::string pattern = Pattern(t[i].text);
                // The exact lookup settles most literals. Only a pattern with a star has to be
                // tried against the names one by one.
                bool found = names.count(pattern) > 0;
                if (!found && pattern.find('*') != std::string::npos)
                    for (const std::string& n : names)
                        if (Glob(pattern.c_str(), n.c_str())) {
                            found = true;
                            break;
                        }
                if (!found && reported.insert(t[i].text).second)
                    faults_.push_back({f.rel, t[i].line, Q(t[i].text) + " is in no manifest", t[i].text});
            }
        }
    }

    // A refill of E entries (and S silhouettes) needs that many keys (and "Shape_" nodes).
    void Refill(const CodeFile& f, const std::vector<const Manifest*>& own, int line, int entries, int silhouettes) {
        // With several candidate manifests there is no telling which scene's pools the refill
        // draws from, so a shared file is not checked.
        if (own.size() != 1 || own[0]->kind != ManifestKind::Scene) return;
        const Manifest& m = *own[0];
        // Counts the different keys, not the number of texts each has: a key with a count of 3
        // still fills one entry.
        const int keys = static_cast<int>(SearchKeys(m).size());
        int shapes = 0;
        for (const std::string& n : m.NodeNames())
            if (n.find("Shape_") != std::string::npos) ++shapes;
        // The fault is put where keys would be added: at the last pool that is not of the Labels
        // kind, or at the manifest's own line when there is none.
        int at = m.line;
        for (const Pool& p : m.pools)
            if (p.kind != PoolKind::Labels) at = p.line;
        if (keys < entries)
            faults_.push_back({m.file, at, "the pools give " + std::to_string(keys) + " keys to find, fewer than the " +
                                               std::to_string(entries) + " entries of the refill at " + f.rel + ":" +
                                               std::to_string(line)});
        if (shapes < silhouettes)
            faults_.push_back({m.file, at, std::to_string(shapes) + " silhouettes, fewer than the " +
                                               std::to_string(silhouettes) + " of the refill at " + f.rel + ":" +
                                               std::to_string(line)});
    }

    const LintInput& in_;
    std::vector<Fault>& faults_;
    // The parsed manifests. Several checks keep pointers to them, so the list must not change once
    // Run has parsed it.
    Tree tree_;
    // What the finished tree defines, filled by Run before the first check reads it. The sources'
    // definitions go straight to the generator and are not mixed in here.
    Known tree_known_;
};

}  // namespace

// Reads one allowance a line, NAME: reason, with the name optionally in quotes. A file that does
// not exist means no allowances and is no fault. Bad lines are reported and skipped while the good
// ones are still taken, and the result is false if any were bad. Either of the last two arguments
// may be null.
bool ReadLintAllow(const std::string& path, std::map<std::string, std::string>& allowed, std::vector<Fault>& faults,
                   std::map<std::string, int>* lines, std::set<std::string>* walkOnly) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return true;
    // The list may already hold faults of the caller's, so success is judged by whether it grew.
    const size_t before = faults.size();
    std::istringstream in(ReadAll(path));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        // "walk NAME: reason": a name only a walk's miss meets (the data leaves
        // it undefined and no manifest or code literal the lint reads names it),
        // so no lint fault can ever need it.
        bool walk = false;
        if (line.compare(start, 5, "walk ") == 0) {
            walk = true;
            start = line.find_first_not_of(" \t", start + 5);
            // A line with nothing after "walk " leaves start at the end of the string, where
            // indexing gives a null character. The name and reason then come out empty, and the
            // line is reported as lacking a reason.
            if (start == std::string::npos) start = line.size();
        }
        std::string name, reason;
        // Quotes let a name contain a colon, since the colon that starts the reason is looked for
        // only after the closing quote. An unquoted name ends at its first colon.
        if (line[start] == '"') {
            const size_t end = line.find('"', start + 1);
            if (end == std::string::npos) {
                faults.push_back({path, number, "a quote is not closed"});
                continue;
            }
            name = line.substr(start + 1, end - start - 1);
            const size_t colon = line.find(':', end);
            if (colon != std::string::npos) reason = line.substr(colon + 1);
        } else {
            const size_t colon = line.find(':', start);
            name = line.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            if (colon != std::string::npos) reason = line.substr(colon + 1);
        }
        const size_t r = reason.find_first_not_of(" \t\r");
        reason = r == std::string::npos ? std::string() : reason.substr(r);
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
        // The reason is required, so a name alone does not silence anything: the line is faulted
        // and the allowance is not recorded.
        if (reason.empty()) {
            faults.push_back({path, number, Q(name) + " is allowed without a reason"});
            continue;
        }
        // When a name appears twice, the last reason and line stand.
        allowed[name] = reason;
        if (walk) {
            // A walk name goes into the allowed names but gets no line number. LintTree looks for
            // stale allowances only among those with a line, so it does not complain that no lint
            // fault needs this one.
            if (walkOnly) walkOnly->insert(name);
        } else if (lines) {
            (*lines)[name] = number;
        }
    }
    return faults.size() == before;
}

// Runs the checks, drops allowed and repeated faults, and prints the rest. Returns 0 when nothing
// is left and 1 otherwise, so a caller can use it as an exit status.
int LintTree(const LintInput& input, std::ostream& out) {
    std::vector<Fault> faults;
    Linter(input, faults).Run();
    std::map<std::string, std::string> allowed;
    std::map<std::string, int> allowLines;
    std::vector<Fault> allowFaults;
    const std::string allowFile = (fs::path(input.manifests) / "lint-allow.txt").string();
    ReadLintAllow(allowFile, allowed, allowFaults, &allowLines);
    // Faults of the allow file come first in the report and are not subject to allowances
    // themselves.
    std::vector<Fault> kept = allowFaults;
    std::set<std::string> used;   // the allowances some fault needs
    std::set<std::string> lines;  // one fault a line is enough (the generator and the lint may both see it)
    for (const Fault& f : faults) {
        // An allowance lets pass only the kind of fault it is for, by the
        // name that fault is about: a zone allowed as a name the code reads
        // is still faulted when it is not drawn.
        // An allowed fault takes no line's place: another fault on its line
        // is still named.
        if (!f.allow.empty() && allowed.count(f.allow)) {
            used.insert(f.allow);
            continue;
        }
        if (f.line > 0 && !lines.insert(f.file + ":" + std::to_string(f.line)).second) continue;
        kept.push_back(f);
    }
    // An allowance no fault needs any more would let a later fault of that name pass unseen.
    for (const auto& [name, line] : allowLines)
        if (!used.count(name)) kept.push_back({allowFile, line, Q(name) + " is allowed but no fault names it any more"});
    // Includes the stale allowances added just above, so a run whose only problem is an outdated
    // allowance still fails.
    for (const Fault& f : kept) out << f.Text() << "\n";
    if (kept.empty()) {
        out << "lint ok\n";
        return 0;
    }
    out << "lint: " << kept.size() << " fault" << (kept.size() == 1 ? "" : "s") << "\n";
    return 1;
}

// Works out the folders from the run directory and the source folder fixed at build time, then
// hands over to LintTree. The data tree is expected as "demo-data" beside the run directory.
int Lint(const std::string& runDir, const std::string& manifestDir, std::ostream& out) {
    // Trailing slashes must go first, because the parent of "work/run/" is "work/run" and not
    // "work". The size test keeps a lone "/" from becoming empty.
    std::string run = runDir;
    while (run.size() > 1 && run.back() == '/') run.pop_back();
    LintInput input;
    std::error_code ec;
    input.tree = (fs::absolute(run, ec).parent_path() / "demo-data").string();
    input.manifests = manifestDir;
    input.code = QH_SOURCE_DIR;
    input.sources = std::string(QH_SOURCE_DIR) + "/data";
    return LintTree(input, out);
}

}  // namespace scenekit
