// The demo data as the game will read it (the generated tree that goes into
// the pack): every file, model, font, animation, particle effect, panel,
// action, handler, text, sound and track the definitions name exists, every
// callback they name is one of the game's built ones (not a stand-in still to
// come), and the configuration keeps the order the loading phase relies on.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/FrontEnd.h"
#include "game/GameCallbacks.h"
#include "platform/base/Text.h"
#include "platform/dsound/DSound.h"
#include "tests/common/ShellQuote.h"
#include "tests/common/TempDir.h"
#include "tests/tools/demo/DecodeJpeg.h"
#include "tools/scenekit/Captions.h"
#include "tools/scenekit/Generate.h"

namespace {

namespace fs = std::filesystem;

std::string TreeRoot() { return std::string(QH_BINARY_DIR) + "/demo-data"; }

// The engine's built-in actions, and what the game's code names.
const std::set<std::string> kBuiltInActions{"close",      "addpanel", "newpanel",   "pause",     "resume",   "forceresume",
                                            "fadein",     "fadeout",  "exit",       "fullscreen", "tut_close", "tut_click"};
const char* const kGameModels[] = {"Cursor", "Black_screen"};
const char* const kGamePanels[] = {"MainMenu", "GlobalPause", "Inventory", "GameplayBackground"};
// The HUD "Inventory": the bar's controls the inventory binds, the book the
// diary hides while open.
const char* const kHudControls[] = {"gameplay_bgr", "btn_0",  "btn_1",  "btn_2",  "btn_3",  "btn_4", "btn_5",
                                    "b_prev",       "b_next", "text_0", "text_1", "text_2", "text_3", "text_4",
                                    "text_5",       "text",   "book",   "diary_start"};
const char* const kGameAnimations[] = {"fadein", "fadeout"};
// What the hidden-object search and the highlights read by name.
const char* const kSearchModels[] = {"eraser", "highlightMain_selectMain_select1"};
const char* const kSearchPanels[] = {"Gameplay", "ch1_DemoSearch", "Main_ch1_DemoSearch"};
const char* const kSearchAnimations[] = {"fd_fly", "fadeout2", "highlightmain_select_anim"};
const char* const kSearchParticles[] = {"HO_find_item"};
const char* const kSearchSounds[] = {"finditem", "ho_wrong"};
// What a scene says when a shown zone takes no click: with an item in hand, without.
const char* const kSceneTexts[] = {"ID_ZONE_NO_USE", "ID_ZONE_NOTHING"};
// What the inventory's code names: the items' models and texts, the needed
// mark, the info panel, the flights' animations and the arrival's sound.
const char* const kInventoryModels[] = {"Question", "DemoKey", "DemoGear", "DemoMedal", "DemoGem"};
const char* const kInventoryPanels[] = {"InvInfo"};
const char* const kInventoryAnimations[] = {"ad_fly", "item_center", "item_panel", "bw_dis", "bw_app", "_s8"};
const char* const kInventorySounds[] = {"additem"};
const char* const kInventoryTexts[] = {"ID_DISABLED", "ID_DemoKey", "ID_DemoGear", "ID_DemoMedal", "ID_DemoGem",
                                       "ID_ITEMHELP_DemoGear"};
// What the diary's code names: the book's models, the backdrop, the panel
// and the controls it binds there (its direct children), the done clues' font.
const char* const kDiaryModels[] = {"diary_open", "diary_stand", "diary_page", "BlackScreen2"};
const char* const kDiaryPanels[] = {"Diary"};
const char* const kDiaryControls[] = {"page",       "diary_next",        "diary_prev", "bg_note_close",
                                      "clues_open", "diary_clues_close", "story_open", "diary_story_close"};
const char* const kDiaryFonts[] = {"diary_line"};
// The sounds the engine plays by name: the buttons', and the "snd" slider's.
const char* const kEngineSounds[] = {"btn_over", "btn_press", "default"};
constexpr int kFrontEndBlock = 0x200;

// Callbacks and panels that the data names while their code or data is
// being made beside it (the chapters and the movies). Each entry must still be missing: once it is built, it leaves this
// list and the full checks apply to it.
const std::set<std::string> kPendingCallbacks{};
// Panels that buttons open before they are defined.
const std::set<std::string> kPendingPanels{};

// What the main menu, options, player screens, cursors, hover reactions and
// hints read by name.
const char* const kFrontEndModels[] = {"Cursor",     "Cursor_use",  "Cursor_zoom",  "Cursor_take", "Cursor_question",
                                       "ArrowDown",  "ArrowLeftUp", "ArrowRightUp", "ArrowUp",     "opt_ntml0",
                                       "opt_adv0"};
const char* const kFrontEndPanels[] = {"MainMenu",   "Main_MM",     "Main_start_begin", "Main_start_cicle",
                                       "Main_profile", "HarloweDeny", "Options",        "DevNote",
                                       "SelProfile", "DelProfile",  "NewProfile",       "Gameplay",
                                       "MinigameMenu"};
const char* const kFrontEndFonts[] = {"and_22"};
const char* const kFrontEndAnimations[] = {"fadeins", "fadeout"};
const char* const kFrontEndParticles[] = {"flow"};
const char* const kFrontEndTexts[] = {"ID_DIF_Current", "ID_DIF_Nightmare", "ID_DIF_PieceOfCake", "ID_HINT",
                                      "ID_SKIP",        "ID_CURSOR_EXIT",   "ID_CH3_CODE"};
// The chapters' first scenes, as the chapter select starts them.
const std::pair<int, const char*> kFirstScenes[] = {{1, "HouseStairs"}, {2, "Gate"}, {3, "Koridor1"},
                                                    {4, "Corridor"},    {5, "Hall"}, {6, "Cell"},
                                                    {7, "Entrance"},    {8, "Entrance"}};

bool IsPendingCallback(const std::string& name) { return kPendingCallbacks.count(name) == 1; }

// The game's named callbacks of one table: name -> whether it is built
// (false: a stand-in of a part still to come).
std::map<std::string, bool> GameNames(CallbackTable table) {
    std::map<std::string, bool> names;
    const std::vector<GameCallback>& rows = GameCallbacks();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].table == table) names[rows[i].name] = !IsStandInCallback(i);
    return names;
}

// A name the data gives a callback of that table: the game registers it and
// it is not a stand-in.
void ExpectBuiltCallback(CallbackTable table, const std::string& name) {
    const std::map<std::string, bool> names = GameNames(table);
    auto it = names.find(name);
    EXPECT_TRUE(it != names.end()) << name << " is not a callback of the game";
    if (it != names.end() && !IsPendingCallback(name)) {
        EXPECT_TRUE(it->second) << name << " is still a stand-in";
    }
}

const char* Attr(const TiXmlElement* e, const char* name) {
    const char* value = e->Attribute(name);
    return value ? value : "";
}

// All elements below (and including) e, depth first in document order.
void Walk(const TiXmlElement* e, std::vector<const TiXmlElement*>& out) {
    out.push_back(e);
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) Walk(c, out);
}

// An animation chain's name: the file name without folders, cut at its first '.'.
std::string ChainName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    return name.substr(0, name.find('.'));
}

// Why a text a player reads is no text of words: empty, a key of the
// strings table ("ID_..."), its own key, or one word with '_' (a name of
// the data); "" when it reads.
std::string NotWords(const std::string& key, const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "empty";
    if (text == key || text.compare(start, 3, "ID_") == 0) return "a key";
    if (text.find('_') != std::string::npos && text.find(' ') == std::string::npos) return "a name of the data";
    return "";
}

// The demo read the way the loading phase reads it.
class DemoContent : public ::testing::Test {
protected:
    struct ConfigElement {
        std::string name;
        const TiXmlElement* element;
    };

    void SetUp() override {
        config_ = Parse("data/config.xml");
        ASSERT_TRUE(config_ && config_->RootElement());
        for (const TiXmlElement* e = config_->RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            elements_.push_back({e->Value(), e});
        for (const ConfigElement& c : elements_) {
            const std::string name = Attr(c.element, "name");
            if (c.name == "Data") ReadDefinitions(name);
            if (c.name == "Localisation") ReadStrings(Localised(name));
            if (c.name == "Logo")
                for (const std::string& file : LogoFiles(c.element)) {
                    logoFiles_.insert(file);
                    ReadDefinitions(file);
                }
        }
    }

    bool Exists(const std::string& path) const { return fs::is_regular_file(TreeRoot() + "/" + path); }
    // A panel logo's files, read with the logo.
    static std::vector<std::string> LogoFiles(const TiXmlElement* logo) {
        std::vector<std::string> files;
        std::string piece;
        for (const char* p = Attr(logo, "files");; ++p) {
            if (*p == ',' || !*p) {
                if (!piece.empty()) files.push_back(piece);
                piece.clear();
                if (!*p) break;
            } else {
                piece += *p;
            }
        }
        return files;
    }
    static std::string Localised(std::string path) {
        const size_t at = path.find("%%");
        if (at != std::string::npos) path.replace(at, 2, "EN");
        return path;
    }

    TiXmlDocument* Parse(const std::string& path) {
        auto& doc = docs_[path];
        if (!doc) {
            doc = std::make_unique<TiXmlDocument>();
            if (!doc->LoadFile((TreeRoot() + "/" + path).c_str())) {
                ADD_FAILURE() << "cannot read " << path;
                return doc.get();
            }
        }
        return doc.get();
    }

    void ReadDefinitions(const std::string& path) {
        if (!Exists(path)) return;  // reported by the file test
        const TiXmlElement* root = Parse(path)->RootElement();
        if (!root) return;
        std::vector<const TiXmlElement*> all;
        Walk(root, all);
        for (const TiXmlElement* e : all) {
            const std::string tag = e->Value();
            if (tag == "Model" || tag == "Reference") {
                models_[Attr(e, "id")] = path;
            } else if (tag == "Sprite" && e->Attribute("texture")) {
                int block = 0;
                e->QueryIntAttribute("txt_block", &block);
                textures_[Attr(e, "texture")] |= block;
                const TiXmlElement* model = e->Parent()->ToElement();
                if (model && block) blockModels_[Attr(model, "id")] |= block;
            } else if (tag == "Font" && e->Attribute("file")) {
                fonts_[Attr(e, "name")] = path;
                fontFiles_.push_back(Attr(e, "file"));
            } else if (tag == "Panel") {
                panels_[Attr(e, "name")] = {e, path};
            } else if (tag == "Sound" && e->Parent()->ToElement() &&
                       std::string(e->Parent()->ToElement()->Value()) == "Sounds") {
                sounds_[Attr(e, "name")] = {Attr(e, "filename"), path};
            } else if (tag == "Music" && e->Parent()->ToElement() &&
                       std::string(e->Parent()->ToElement()->Value()) == "Musics") {
                tracks_[Attr(e, "name")] = Attr(e, "val");
            } else if (tag == "Animation" && std::string(root->Value()) == "Animations") {
                animationFiles_[path].push_back(Attr(e, "name"));
                chains_.insert(ChainName(Attr(e, "name")));
            } else if (tag == "Particle") {
                particles_.insert(Attr(e, "name"));
                if (e->Attribute("texture")) textures_[Attr(e, "texture")] |= 0;
            }
        }
        // A file of splines read on its own is a chain named after the file.
        if (std::string(root->Value()) == "Splines") chains_.insert(ChainName(path));
    }

    void ReadStrings(const std::string& path) {
        stringsPath_ = path;
        const std::string bytes = testutil::ReadFile(TreeRoot() + "/" + path);
        ASSERT_GE(bytes.size(), 2u);
        ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(u"\r\n", start);
            if (end == std::u16string::npos) end = text.size();
            const std::u16string line = text.substr(start, end - start);
            const size_t semi = line.find(u';');
            if (semi != std::u16string::npos) {
                keys_.insert(platform::ToUtf8(line.substr(0, semi)));
                strings_[platform::ToUtf8(line.substr(0, semi))] = platform::ToUtf8(line.substr(semi + 1));
            }
            start = end + 2;
        }
    }

    // Index of the first configuration element with that tag (and name, when given); -1 when none.
    int IndexOf(const std::string& tag, const std::string& name = "") const {
        for (size_t i = 0; i < elements_.size(); ++i)
            if (elements_[i].name == tag && (name.empty() || name == Attr(elements_[i].element, "name")))
                return static_cast<int>(i);
        return -1;
    }

    // Every element of a panel's definition.
    std::vector<const TiXmlElement*> PanelElements(const std::string& panel) const {
        std::vector<const TiXmlElement*> all;
        auto it = panels_.find(panel);
        if (it != panels_.end()) Walk(it->second.first, all);
        return all;
    }

    std::map<std::string, std::unique_ptr<TiXmlDocument>> docs_;
    TiXmlDocument* config_ = nullptr;
    std::vector<ConfigElement> elements_;
    std::map<std::string, std::string> models_;       // model -> defining file
    std::map<std::string, int> textures_;             // texture -> block mask
    std::map<std::string, int> blockModels_;          // model -> block mask of its sprites
    std::map<std::string, std::string> fonts_;        // font -> registering file
    std::vector<std::string> fontFiles_;
    std::map<std::string, std::pair<const TiXmlElement*, std::string>> panels_;  // panel -> element, file
    std::map<std::string, std::vector<std::string>> animationFiles_;             // list file -> files
    std::set<std::string> chains_;
    std::set<std::string> particles_;
    std::set<std::string> logoFiles_;
    std::map<std::string, std::pair<std::string, std::string>> sounds_;  // sound -> file, defining file
    std::map<std::string, std::string> tracks_;                          // track -> file
    std::set<std::string> keys_;
    std::map<std::string, std::string> strings_;  // key -> its text (UTF-8)
    std::string stringsPath_;
};

TEST_F(DemoContent, EveryNamedFileExists) {
    for (const ConfigElement& c : elements_) {
        const std::string name = Attr(c.element, "name");
        if (c.name == "Data" || c.name == "Thread" || (c.name == "Logo" && !c.element->Attribute("panel"))) {
            EXPECT_TRUE(Exists(name)) << c.name << " " << name;
        }
        if (c.name == "Logo" && c.element->Attribute("panel")) {
            EXPECT_FALSE(LogoFiles(c.element).empty()) << Attr(c.element, "panel");
            for (const std::string& file : LogoFiles(c.element)) EXPECT_TRUE(Exists(file)) << file;
            EXPECT_EQ(panels_.count(Attr(c.element, "panel")), 1u) << Attr(c.element, "panel");
        }
        if (c.name == "Localisation") {
            EXPECT_TRUE(Exists(Localised(name))) << name;
        }
    }
    EXPECT_FALSE(stringsPath_.empty());
    for (const std::string& file : fontFiles_) {
        ASSERT_TRUE(Exists(file)) << file;
        const TiXmlElement* font = Parse(file)->RootElement();
        ASSERT_NE(font, nullptr) << file;
        EXPECT_TRUE(Exists(Attr(font, "texture"))) << file;
    }
    for (const auto& [texture, block] : textures_) EXPECT_TRUE(Exists(texture)) << texture;
    for (const auto& [list, files] : animationFiles_)
        for (const std::string& file : files) {
            ASSERT_TRUE(Exists(file)) << file;
            EXPECT_STREQ(Parse(file)->RootElement()->Value(), "Splines") << file;
        }
}

TEST_F(DemoContent, EverythingThePanelsAndTheGameNameExists) {
    for (const char* model : kGameModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* panel : kGamePanels) EXPECT_EQ(panels_.count(panel), 1u) << panel;
    for (const char* chain : kGameAnimations) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* model : kSearchModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* panel : kSearchPanels) EXPECT_EQ(panels_.count(panel), 1u) << panel;
    for (const char* chain : kSearchAnimations) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* particle : kSearchParticles) EXPECT_EQ(particles_.count(particle), 1u) << particle;
    for (const char* sound : kSearchSounds) EXPECT_EQ(sounds_.count(sound), 1u) << sound;
    for (const char* key : kSceneTexts) EXPECT_EQ(keys_.count(key), 1u) << key;
    for (const char* model : kInventoryModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* panel : kInventoryPanels) EXPECT_EQ(panels_.count(panel), 1u) << panel;
    for (const char* chain : kInventoryAnimations) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* sound : kInventorySounds) EXPECT_EQ(sounds_.count(sound), 1u) << sound;
    for (const char* key : kInventoryTexts) EXPECT_EQ(keys_.count(key), 1u) << key;
    for (const char* model : kDiaryModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* panel : kDiaryPanels) EXPECT_EQ(panels_.count(panel), 1u) << panel;
    for (const char* font : kDiaryFonts) EXPECT_EQ(fonts_.count(font), 1u) << font;
    if (panels_.count("Diary")) {
        std::set<std::string> direct;
        for (const TiXmlElement* c = panels_["Diary"].first->FirstChildElement("PanelControl"); c;
             c = c->NextSiblingElement("PanelControl"))
            direct.insert(Attr(c, "name"));
        for (const char* control : kDiaryControls) EXPECT_EQ(direct.count(control), 1u) << control;
    }
    std::set<std::string> hud;
    for (const TiXmlElement* e : PanelElements("Inventory"))
        if (std::string(e->Value()) == "PanelControl") hud.insert(Attr(e, "name"));
    for (const char* control : kHudControls) EXPECT_EQ(hud.count(control), 1u) << control;
    ASSERT_NE(IndexOf("Loading"), -1);
    EXPECT_EQ(panels_.count(Attr(elements_[static_cast<size_t>(IndexOf("Loading"))].element, "name")), 1u);

    for (const auto& [panel, where] : panels_) {
        SCOPED_TRACE(panel);
        const TiXmlElement* p = where.first;
        const std::pair<const char*, CallbackTable> handlers[] = {{"createFunc", CallbackTable::PanelCreate},
                                                                  {"destroyFunc", CallbackTable::PanelDestroy},
                                                                  {"animFunc", CallbackTable::PanelAnimComplete}};
        for (const auto& [handler, table] : handlers)
            if (p->Attribute(handler)) ExpectBuiltCallback(table, Attr(p, handler));
        for (const TiXmlElement* e : PanelElements(panel)) {
            const std::string tag = e->Value();
            if (tag == "PanelControl") {
                if (e->Attribute("mdl_idx")) {
                    EXPECT_EQ(models_.count(Attr(e, "mdl_idx")), 1u) << Attr(e, "mdl_idx");
                }
                if (e->Attribute("animation")) {
                    EXPECT_EQ(chains_.count(Attr(e, "animation")), 1u) << Attr(e, "animation");
                }
            } else if (tag == "FadeIn" || tag == "FadeOut") {
                EXPECT_EQ(chains_.count(Attr(e, "name")), 1u) << Attr(e, "name");
            } else if (tag == "Text") {
                if (e->Attribute("font")) {
                    EXPECT_EQ(fonts_.count(Attr(e, "font")), 1u) << Attr(e, "font");
                }
                const std::string text = Attr(e, "text");
                if (text.rfind("$ID_", 0) == 0) {
                    EXPECT_EQ(keys_.count(text.substr(1)), 1u) << text;
                }
            } else if (tag == "Action") {
                const std::string action = Attr(e, "name");
                if (kBuiltInActions.count(action) == 0) ExpectBuiltCallback(CallbackTable::Action, action);
                if ((action == "addpanel" || action == "newpanel") && kPendingPanels.count(Attr(e, "param")) == 0) {
                    EXPECT_EQ(panels_.count(Attr(e, "param")), 1u) << Attr(e, "param");
                }
            }
        }
    }
}

// What the game's callbacks look up in the panels that name them.
TEST_F(DemoContent, PanelsHoldWhatTheirCallbacksLookUp) {
    for (const auto& [panel, where] : panels_) {
        SCOPED_TRACE(panel);
        const std::string create = Attr(where.first, "createFunc");
        std::map<std::string, const TiXmlElement*> controls;
        for (const TiXmlElement* e : PanelElements(panel))
            if (std::string(e->Value()) == "PanelControl") controls[Attr(e, "name")] = e;
        if (create == "logo") {
            EXPECT_EQ(particles_.count("bbl_bfg"), 1u);
            ASSERT_EQ(controls.count("logo_fader"), 1u);
            EXPECT_NE(controls["logo_fader"]->Attribute("animation"), nullptr);
        }
        if (create == "load") {
            ASSERT_EQ(controls.count("progress"), 1u);
            const TiXmlElement* house = controls["progress"]->FirstChildElement("PanelControl");
            ASSERT_NE(house, nullptr);
            EXPECT_STREQ(Attr(house, "name"), "house");
        }
        // "TestHO" jumps to scene "TE<chapter>_<scene>", whose two panels the scene opens.
        for (const auto& [name, control] : controls) {
            for (const TiXmlElement* a = control->FirstChildElement("Action"); a; a = a->NextSiblingElement("Action")) {
                if (std::string(Attr(a, "name")) != "TestHO") continue;
                ASSERT_GE(name.size(), 5u) << name;
                const std::string suffix = std::string(1, name[2]) + "_" + name.substr(4);
                EXPECT_EQ(panels_.count("ch" + suffix), 1u) << name;
                EXPECT_EQ(panels_.count("Main_ch" + suffix), 1u) << name;
            }
        }
    }
}

// The search scene: its labels, the silhouettes' objects, the zones, the
// texts its list shows, and the search HUD's controls.
TEST_F(DemoContent, TheSearchSceneHoldsWhatTheSearchReads) {
    std::map<std::string, const TiXmlElement*> controls;
    for (const TiXmlElement* e : PanelElements("ch1_DemoSearch"))
        if (std::string(e->Value()) == "PanelControl") controls[Attr(e, "name")] = e;
    for (const char* name : {"label_1", "label_2", "label_3", "zone_goto_DemoRoom", "zone_shelf"})
        EXPECT_EQ(controls.count(name), 1u) << name;
    ASSERT_EQ(controls.count("zone_shelf"), 1u);
    EXPECT_STREQ(Attr(controls["zone_shelf"], "hide"), "true");
    for (const char* name : {"vase", "lamp", "clock"}) {
        EXPECT_EQ(controls.count(name), 1u) << name;
        EXPECT_EQ(controls.count(std::string("Shape_") + name), 1u) << name;
    }
    // The list's objects and the texts of their entries (the cups are one entry of three).
    for (const char* name : {"cup", "cup_1", "cup_2", "pen", "bell", "coin"}) EXPECT_EQ(controls.count(name), 1u) << name;
    for (const char* key : {"cup", "cup_2", "cup_3", "pen", "bell", "coin"})
        EXPECT_EQ(keys_.count(std::string("ID_CH1_DemoSearch_") + key), 1u) << key;
    // Every other control is a layer ("bg_"), a label, a zone or a silhouette: nothing else is found.
    const std::set<std::string> things{"cup", "cup_1", "cup_2", "pen", "bell", "coin", "vase", "lamp", "clock"};
    for (const auto& [name, e] : controls) {
        const bool kind = name.rfind("bg_", 0) == 0 || name.rfind("label_", 0) == 0 ||
                          name.rfind("zone_", 0) == 0 || name.rfind("Shape_", 0) == 0;
        EXPECT_TRUE(kind || things.count(name) == 1) << name;
    }
    std::set<std::string> hud;
    for (const TiXmlElement* e : PanelElements("Gameplay"))
        if (std::string(e->Value()) == "PanelControl") hud.insert(Attr(e, "name"));
    for (const char* name : {"HO_bgr", "Items_left", "Items_total", "Hint_text"}) EXPECT_EQ(hud.count(name), 1u) << name;
    ASSERT_EQ(panels_.count("Gameplay"), 1u);
    EXPECT_STREQ(Attr(panels_["Gameplay"].first, "createFunc"), "hintskip");
}

// ---- The movies, the chapters' loading screens, their sounds and music ----
// The movie panels and the callback each ends through: every one
// "OnVideoOver", so that what follows a movie is decided in one place (the
// intro's steps, the way back to the gallery, the story's order).
const std::pair<const char*, const char*> kMoviePanels[] = {
    {"Main_Intro1", "OnVideoOver"},  {"Main_Intro2", "OnVideoOver"},  {"Main_Intro3", "OnVideoOver"},
    {"Main_Intro4", "OnVideoOver"},  {"Main_Credits", "OnVideoOver"}, {"Main_HR01", "OnVideoOver"}};
const char* const kMovieModels[] = {"LCDay", "LCNight"};
const char* const kMovieAnimations[] = {"show", "video_skip_blink"};
const char* const kChapterSounds[] = {"inter-chapter", "rain_wind"};
// Every name of the chapters' music table.
const char* const kChapterTracks[] = {
    "qh_dream",          "Ambient_Ghost_Whispers",        "qh_quill_hart",
    "ambiance-01",       "ambiance-02",                   "Forest_Horror",
    "Vampire_Night_Ambience", "Dungeon_Nightmare",        "A_Stringy_Horror_Story - Mine",
    "Horrific_Slomo_Voices", "Nightmare_Texture",         "Classical_Haunted_Thriller_Theme",
    "The_Haunted_Childrens_Cupboard", "qh_twilight",      "Twilight",
    "Drum-n-Bass"};
// The panels the game opens by name and the controls it looks up in them.
const std::pair<const char*, std::vector<const char*>> kMovieControls[] = {
    {"Movie_widescreen", {"Movie_widescreen", "VideoSkip"}},
    {"GameLoading", {"progress"}},
    {"CHLoading", {"back", "caption", "text", "progress"}},
    {"SelMovies", {"sm_0", "zone", "name", "Ok"}}};

// A Theora clip's picture size, frame rate and frame count (from the last
// page's granule position); false when the bytes are no Theora stream.
struct ClipFormat {
    uint32_t width = 0, height = 0, fpsNum = 0, fpsDen = 0;
    uint64_t frames = 0;
};
bool ReadClipFormat(const std::string& bytes, ClipFormat* out) {
    const size_t id = bytes.find("\x80theora");
    if (bytes.compare(0, 4, "OggS") != 0 || id == std::string::npos || bytes.size() < id + 30) return false;
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    const size_t at = id + 7 + 3 + 4;  // past the codec id, the version and the frame's macroblock counts
    out->width = be(at, 3);
    out->height = be(at + 3, 3);
    out->fpsNum = be(at + 8, 4);
    out->fpsDen = be(at + 12, 4);
    uint64_t granule = 0;
    for (size_t page = bytes.find("OggS"); page != std::string::npos && page + 14 <= bytes.size();
         page = bytes.find("OggS", page + 4)) {
        uint64_t g = 0;
        for (int i = 7; i >= 0; --i) g = g << 8 | static_cast<uint8_t>(bytes[page + 6 + static_cast<size_t>(i)]);
        if (g != ~uint64_t{0}) granule = g;
    }
    // The encoder's key frame shift is 6; the first frame's position is 1.
    out->frames = (granule >> 6) + (granule & 63);
    return true;
}

TEST_F(DemoContent, MoviesLastAsLongAsTheirPanelsAndEndThroughTheirFadeIn) {
    for (const auto& [panel, callback] : kMoviePanels) {
        SCOPED_TRACE(panel);
        ASSERT_EQ(panels_.count(panel), 1u);
        const TiXmlElement* p = panels_[panel].first;
        EXPECT_STREQ(Attr(p, "animFunc"), callback);
        int fadeIns = 0, duration = 0;
        std::string clip;
        for (const TiXmlElement* e : PanelElements(panel)) {
            const std::string tag = e->Value();
            EXPECT_NE(tag, "FadeOut") << "a fade-out would raise the callback again";
            if (tag == "FadeIn") {
                ++fadeIns;
                e->QueryIntAttribute("duration", &duration);
            }
            if (tag == "PanelControl" && std::string(Attr(e, "name")) == "video") {
                ASSERT_EQ(models_.count(Attr(e, "mdl_idx")), 1u);
                const TiXmlElement* model = nullptr;
                for (const TiXmlElement* m = Parse(models_[Attr(e, "mdl_idx")])->RootElement()->FirstChildElement("Model");
                     m; m = m->NextSiblingElement("Model"))
                    if (std::string(Attr(m, "id")) == Attr(e, "mdl_idx")) model = m;
                ASSERT_NE(model, nullptr);
                clip = Attr(model->FirstChildElement("Sprite"), "texture");
            }
        }
        EXPECT_EQ(fadeIns, 1);
        ASSERT_FALSE(clip.empty()) << "no control \"video\"";
        ASSERT_TRUE(Exists(clip)) << clip;
        ClipFormat format;
        ASSERT_TRUE(ReadClipFormat(testutil::ReadFile(TreeRoot() + "/" + clip), &format)) << clip;
        EXPECT_EQ(format.width, 320u);
        EXPECT_EQ(format.height, 176u);
        EXPECT_EQ(format.fpsNum, 25u * format.fpsDen);
        EXPECT_GE(format.frames, 25u);
        EXPECT_LE(format.frames, 50u);
        EXPECT_EQ(static_cast<uint64_t>(duration), format.frames * 40) << "the fade-in lasts as long as the clip";
    }
    for (const char* model : kMovieModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* chain : kMovieAnimations) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const auto& [panel, controls] : kMovieControls) {
        SCOPED_TRACE(panel);
        ASSERT_EQ(panels_.count(panel), 1u);
        std::set<std::string> names;
        for (const TiXmlElement* e : PanelElements(panel))
            if (std::string(e->Value()) == "PanelControl") names.insert(Attr(e, "name"));
        for (const char* control : controls) EXPECT_EQ(names.count(control), 1u) << control;
    }
    // Chapter 1's scene pictures form texture block 1, what "GameLoading"'s
    // bar loads (with the walkthrough book's pictures of that chapter and
    // the pictures made from chapter 1's manifests, its minigames' among them,
    // and the game's own pictures that every chapter's block holds: the HUDs).
    int chapterOne = 0;
    for (const auto& [texture, blocks] : textures_) {
        if (!(blocks & 1)) continue;
        if ((blocks & 0xFF) == 0xFF) {
            EXPECT_EQ(texture.rfind("data/gfx/game/", 0), 0u) << texture;
            continue;
        }
        ++chapterOne;
        EXPECT_TRUE(texture.rfind("data/gfx/ch1/", 0) == 0 || texture.rfind("data/gfx/book/", 0) == 0 ||
                    texture.rfind("data/scenes/ch1/", 0) == 0 || texture.rfind("data/scenes/mg/", 0) == 0)
            << texture;
    }
    EXPECT_GT(chapterOne, 0);
    // The loading screens' texts, by story position.
    for (int n = 1; n <= 7; ++n)
        for (int part = 0; part <= 1; ++part) {
            const std::string key = "ID_CHL" + std::to_string(n) + "_" + std::to_string(part);
            EXPECT_EQ(keys_.count(key), 1u) << key;
        }
}

// The gallery once the story is finished: every movie the game can play
// (every panel that ends through "OnVideoOver") is one of its buttons' or
// pairs', each button labelled and each hover zone captioned.
TEST_F(DemoContent, TheGalleryOffersEveryMovie) {
    // The gallery's pairs: "sm_<N>" plays pair N's two movies.
    const std::vector<GalleryPair>& pairs = GalleryPairs();
    std::set<std::string> movies;
    for (const auto& [name, element] : panels_)
        if (std::string(Attr(element.first, "animFunc")) == "OnVideoOver") movies.insert(name);
    ASSERT_GE(movies.size(), 6u);
    std::set<std::string> offered;
    int zones = 0;
    for (const TiXmlElement* e : PanelElements("SelMovies")) {
        if (std::string(e->Value()) != "PanelControl") continue;
        const std::string name = Attr(e, "name");
        int value = 0;
        e->QueryIntAttribute("data", &value);
        if (name == "zone") {
            ++zones;
            EXPECT_EQ(keys_.count("ID_CUTSCENE" + std::to_string(value)), 1u) << "caption " << value;
            continue;
        }
        if (std::string(Attr(e, "type")) != "Button" || name == "Ok") continue;
        const TiXmlElement* text = e->FirstChildElement("Text");
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(keys_.count(std::string(Attr(text, "text")).substr(1)), 1u) << name;
        EXPECT_GE(value, 1) << name;
        if (name.rfind("sm_", 0) == 0) {
            const int pair = std::atoi(name.c_str() + 3);
            ASSERT_TRUE(pair >= 0 && pair < static_cast<int>(pairs.size())) << name;
            offered.insert(pairs[pair].first);
            offered.insert(pairs[pair].second);
        } else {
            offered.insert(name);
        }
    }
    std::vector<std::string> missing, unknown;
    std::set_difference(movies.begin(), movies.end(), offered.begin(), offered.end(), std::back_inserter(missing));
    std::set_difference(offered.begin(), offered.end(), movies.begin(), movies.end(), std::back_inserter(unknown));
    EXPECT_EQ(missing, std::vector<std::string>{}) << "movies the gallery does not offer";
    EXPECT_EQ(unknown, std::vector<std::string>{}) << "buttons that play no movie";
    EXPECT_GT(zones, 0);
}

TEST_F(DemoContent, TheChaptersSoundsAndEveryTrackOfTheirMusicTable) {
    // name -> the element that defines it.
    std::map<std::string, const TiXmlElement*> sounds, tracks;
    for (const auto& [path, doc] : docs_) {
        if (!doc || !doc->RootElement()) continue;
        std::vector<const TiXmlElement*> all;
        Walk(doc->RootElement(), all);
        for (const TiXmlElement* e : all) {
            if (std::string(e->Value()) == "Sound") sounds[Attr(e, "name")] = e;
            if (std::string(e->Value()) == "Music") tracks[Attr(e, "name")] = e;
        }
    }
    for (const char* sound : kChapterSounds) {
        SCOPED_TRACE(sound);
        ASSERT_EQ(sounds_.count(sound), 1u);
        EXPECT_TRUE(Exists(sounds_[sound].first));
    }
    ASSERT_EQ(sounds.count("rain_wind"), 1u);
    EXPECT_STREQ(Attr(sounds["rain_wind"], "looped"), "true");
    for (const char* track : kChapterTracks) {
        SCOPED_TRACE(track);
        ASSERT_EQ(tracks.count(track), 1u);
        EXPECT_STREQ(Attr(tracks[track], "loop"), "false") << "a track ends, so that the next one is drawn";
        EXPECT_TRUE(Exists(tracks_[track]));
    }
}

// The pending lists hold only what is still missing: a callback built or a
// panel defined since leaves them.
TEST_F(DemoContent, PendingNamesAreStillMissing) {
    for (const std::string& name : kPendingCallbacks) {
        bool named = false, standIn = false;
        for (CallbackTable table : {CallbackTable::Action, CallbackTable::PanelCreate, CallbackTable::PanelDestroy,
                                    CallbackTable::PanelAnimComplete}) {
            const std::map<std::string, bool> names = GameNames(table);
            auto it = names.find(name);
            if (it == names.end()) continue;
            named = true;
            standIn = standIn || !it->second;
        }
        EXPECT_TRUE(named) << name;
        EXPECT_TRUE(standIn) << name << " is built now: drop it from kPendingCallbacks";
    }
    for (const std::string& panel : kPendingPanels)
        EXPECT_EQ(panels_.count(panel), 0u) << panel << " is defined now: drop it from kPendingPanels";
}

// Every control's name in a panel -> its element.
std::map<std::string, const TiXmlElement*> ControlsOf(const std::vector<const TiXmlElement*>& elements) {
    std::map<std::string, const TiXmlElement*> controls;
    for (const TiXmlElement* e : elements)
        if (std::string(e->Value()) == "PanelControl") controls[Attr(e, "name")] = e;
    return controls;
}

bool HasAction(const TiXmlElement* control, const std::string& action) {
    for (const TiXmlElement* a = control->FirstChildElement("Action"); a; a = a->NextSiblingElement("Action"))
        if (action == Attr(a, "name")) return true;
    return false;
}

int IntAttr(const TiXmlElement* e, const char* name) {
    int value = 0;
    e->QueryIntAttribute(name, &value);
    return value;
}

TEST_F(DemoContent, TheFrontEndsNamesExist) {
    for (const char* model : kFrontEndModels) EXPECT_EQ(models_.count(model), 1u) << model;
    for (const char* panel : kFrontEndPanels) EXPECT_EQ(panels_.count(panel), 1u) << panel;
    for (const char* font : kFrontEndFonts) EXPECT_EQ(fonts_.count(font), 1u) << font;
    for (const char* chain : kFrontEndAnimations) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* particle : kFrontEndParticles) EXPECT_EQ(particles_.count(particle), 1u) << particle;
    for (const char* key : kFrontEndTexts) EXPECT_EQ(keys_.count(key), 1u) << key;
}

// The main menu: its callbacks, the buttons "start" and "HRbutton" tell
// apart by name, the bonus button's animated twin, the decoration panels.
TEST_F(DemoContent, TheMainMenuHoldsWhatItsCallbacksRead) {
    ASSERT_EQ(panels_.count("MainMenu"), 1u);
    const TiXmlElement* menu = panels_["MainMenu"].first;
    EXPECT_STREQ(Attr(menu, "createFunc"), "mainmenu");
    EXPECT_STREQ(Attr(menu, "animFunc"), "mainmenu");
    // A fade-out would raise the animation-complete callback again.
    const std::vector<const TiXmlElement*> elements = PanelElements("MainMenu");
    for (const TiXmlElement* e : elements) EXPECT_STRNE(e->Value(), "FadeOut");
    std::map<std::string, const TiXmlElement*> controls = ControlsOf(elements);
    ASSERT_EQ(controls.count("mm_tv"), 1u);
    EXPECT_STRNE(Attr(controls["mm_tv"], "hide"), "true");
    ASSERT_EQ(controls.count("mm_Start"), 1u);
    EXPECT_TRUE(HasAction(controls["mm_Start"], "start"));
    // The buttons that start a chapter over, reset the game or leave for the
    // demo's room live on their own page, which the menu opens; none of them
    // stands among the player's buttons.
    ASSERT_EQ(controls.count("chapters"), 1u);
    EXPECT_TRUE(HasAction(controls["chapters"], "addpanel"));
    ASSERT_EQ(panels_.count("ChapterSelect"), 1u);
    const std::map<std::string, const TiXmlElement*> page = ControlsOf(PanelElements("ChapterSelect"));
    for (const char* name : {"Start1", "Start2", "Start3", "Start4", "Start5", "Start6", "Start7", "Start8",
                             "StartMG_LockBox", "StartMG_PrisonMine", "StartMG_Lamps", "StartMG_Reset",
                             "TE1_DemoRoom", "close"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(controls.count(name), 0u);
        ASSERT_EQ(page.count(name), 1u);
        EXPECT_STREQ(Attr(page.at(name), "type"), "Button");
        if (std::string(name).rfind("Start", 0) == 0) { EXPECT_TRUE(HasAction(page.at(name), "start")); }
    }
    EXPECT_TRUE(HasAction(page.at("TE1_DemoRoom"), "TestHO"));
    EXPECT_EQ(IntAttr(page.at("StartMG_LockBox"), "data"), 1);
    EXPECT_EQ(IntAttr(page.at("StartMG_PrisonMine"), "data"), 6);
    EXPECT_EQ(IntAttr(page.at("StartMG_Lamps"), "data"), 7);
    for (const char* name : {"HRbutton", "HRbutton_disabled"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(controls.count(name), 1u);
        EXPECT_TRUE(HasAction(controls[name], "HRbutton"));
    }
    // Without a player the story is not complete: the locked twin shows.
    EXPECT_STREQ(Attr(controls["HRbutton"], "hide"), "true");
    EXPECT_STRNE(Attr(controls["HRbutton_disabled"], "hide"), "true");
    // The hover starts the first sprite when it is animated.
    const std::string model = Attr(controls["HRbutton_disabled"], "mdl_idx");
    ASSERT_EQ(models_.count(model), 1u);
    const TiXmlElement* definition = nullptr;
    std::vector<const TiXmlElement*> all;
    Walk(Parse(models_[model])->RootElement(), all);
    for (const TiXmlElement* e : all)
        if (std::string(e->Value()) == "Model" && model == Attr(e, "id")) definition = e;
    ASSERT_NE(definition, nullptr);
    const TiXmlElement* first = definition->FirstChildElement();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Value(), "Animation");
    // Each opening button opens what exists (or is pending).
    const std::pair<const char*, const char*> opens[] = {{"options", "Options"}, {"profiles", "SelProfile"},
                                                         {"gallery", "SelMovies"}};
    for (const auto& [button, panel] : opens) {
        SCOPED_TRACE(button);
        ASSERT_EQ(controls.count(button), 1u);
        const TiXmlElement* action = controls[button]->FirstChildElement("Action");
        ASSERT_NE(action, nullptr);
        EXPECT_STREQ(Attr(action, "name"), "addpanel");
        EXPECT_STREQ(Attr(action, "param"), panel);
    }
    ASSERT_EQ(panels_.count("Main_start_begin"), 1u);
    EXPECT_STREQ(Attr(panels_["Main_start_begin"].first, "animFunc"), "OnStartAnimComplete");
    bool fadeIn = false;
    for (const TiXmlElement* e : PanelElements("Main_start_begin")) fadeIn = fadeIn || std::string(e->Value()) == "FadeIn";
    EXPECT_TRUE(fadeIn) << "the begin panel ends through its fade-in";
    EXPECT_EQ(ControlsOf(PanelElements("Main_profile")).count("2_player_text2"), 1u);
}

// The options: two 200-pixel sliders, the check boxes, the difficulty
// buttons, credits and the developer's note, each reporting to "options".
TEST_F(DemoContent, TheOptionsHoldWhatTheirCallbackReads) {
    ASSERT_EQ(panels_.count("Options"), 1u);
    EXPECT_STREQ(Attr(panels_["Options"].first, "createFunc"), "options");
    std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements("Options"));
    for (const char* name : {"mus", "snd"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(controls.count(name), 1u);
        EXPECT_STREQ(Attr(controls[name], "type"), "Sliderhor");
        EXPECT_EQ(IntAttr(controls[name], "offset"), 200);
    }
    for (const char* name : {"fullscreen", "widescreen", "custom", "mus_checkbox", "snd_checkbox"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(controls.count(name), 1u);
        EXPECT_STREQ(Attr(controls[name], "type"), "Checkbox");
        EXPECT_TRUE(HasAction(controls[name], "options"));
    }
    for (const char* name : {"dif_nrml", "dif_adv", "credits", "devnote"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(controls.count(name), 1u);
        EXPECT_STREQ(Attr(controls[name], "type"), "Button");
        EXPECT_TRUE(HasAction(controls[name], "options"));
    }
    EXPECT_EQ(panels_.count("DevNote"), 1u);
}

// The player screens: the list's rows and buttons, the deletion's name and
// button, the new player's edit box whose Enter clicks "CreateOk".
TEST_F(DemoContent, ThePlayerScreensHoldWhatTheirCallbackReads) {
    ASSERT_EQ(panels_.count("SelProfile"), 1u);
    EXPECT_STREQ(Attr(panels_["SelProfile"].first, "createFunc"), "profile");
    std::map<std::string, const TiXmlElement*> list = ControlsOf(PanelElements("SelProfile"));
    for (int i = 0; i < 8; ++i) {
        const std::string name = "Name" + std::to_string(i);
        SCOPED_TRACE(name);
        ASSERT_EQ(list.count(name), 1u);
        EXPECT_TRUE(HasAction(list[name], "profile"));
        EXPECT_NE(list[name]->FirstChildElement("Text"), nullptr);
    }
    // The current row's colour ("Name1") differs from the others' ("Name0").
    EXPECT_STRNE(Attr(list["Name1"]->FirstChildElement("Text"), "color"),
                 Attr(list["Name0"]->FirstChildElement("Text"), "color"));
    for (const char* name : {"Next", "Prev", "Ok", "New"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(list.count(name), 1u);
        EXPECT_TRUE(HasAction(list[name], "profile"));
    }

    // "DelProfile" gets the callback from the application's hook, not twice.
    ASSERT_EQ(panels_.count("DelProfile"), 1u);
    EXPECT_EQ(panels_["DelProfile"].first->Attribute("createFunc"), nullptr);
    std::map<std::string, const TiXmlElement*> del = ControlsOf(PanelElements("DelProfile"));
    EXPECT_EQ(del.count("TextProf"), 1u);
    ASSERT_EQ(del.count("DelOk"), 1u);
    EXPECT_TRUE(HasAction(del["DelOk"], "profile"));

    ASSERT_EQ(panels_.count("NewProfile"), 1u);
    EXPECT_STREQ(Attr(panels_["NewProfile"].first, "createFunc"), "profile");
    std::map<std::string, const TiXmlElement*> create = ControlsOf(PanelElements("NewProfile"));
    ASSERT_EQ(create.count("TextProf"), 1u);
    EXPECT_STREQ(Attr(create["TextProf"], "type"), "Editbox");
    EXPECT_STREQ(Attr(create["TextProf"], "ok_btn"), "CreateOk");
    ASSERT_EQ(create.count("CreateOk"), 1u);
    EXPECT_TRUE(HasAction(create["CreateOk"], "profile"));
}

// The hint and skip HUDs: what the timer binds, the recharge time on
// "light", the hint button's action.
TEST_F(DemoContent, TheHintAndSkipHudsHoldWhatTheTimerBinds) {
    const std::pair<const char*, const char*> huds[] = {{"Gameplay", "GM_hint_button"},
                                                        {"MinigameMenu", "MG_skip_button"}};
    for (const auto& [panel, ready] : huds) {
        SCOPED_TRACE(panel);
        ASSERT_EQ(panels_.count(panel), 1u);
        EXPECT_STREQ(Attr(panels_[panel].first, "createFunc"), "hintskip");
        std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements(panel));
        for (const char* name : {ready, "MG_disabled_button"}) {
            ASSERT_EQ(controls.count(name), 1u) << name;
            EXPECT_STREQ(Attr(controls[name], "type"), "Button") << name;
        }
        ASSERT_EQ(controls.count("Progress"), 1u);
        EXPECT_STREQ(Attr(controls["Progress"], "type"), "Progress");
        ASSERT_EQ(controls.count("light"), 1u);
        EXPECT_EQ(IntAttr(controls["light"], "data"), 30000);
        EXPECT_EQ(controls.count("Hint_text"), 1u);
        // Ready when it opens: the bar and the glow wait for a recharge.
        EXPECT_STREQ(Attr(controls["Progress"], "hide"), "true");
        EXPECT_STREQ(Attr(controls["light"], "hide"), "true");
    }
    std::map<std::string, const TiXmlElement*> search = ControlsOf(PanelElements("Gameplay"));
    EXPECT_TRUE(HasAction(search["GM_hint_button"], "HOHint"));
}

// The chapters' first scenes: both panels of each; chapter 1's leads to the
// front door and its pictures are in texture block 1.
TEST_F(DemoContent, TheChaptersFirstScenesExist) {
    for (const auto& [chapter, scene] : kFirstScenes) {
        const std::string suffix = std::to_string(chapter) + "_" + scene;
        SCOPED_TRACE(suffix);
        EXPECT_EQ(panels_.count("ch" + suffix), 1u);
        EXPECT_EQ(panels_.count("Main_ch" + suffix), 1u);
    }
    std::map<std::string, const TiXmlElement*> stairs = ControlsOf(PanelElements("ch1_HouseStairs"));
    EXPECT_EQ(stairs.count("zone_goto_StairsDoor"), 1u);
    bool inBlock1 = false;
    for (const auto& [name, control] : stairs)
        if (control->Attribute("mdl_idx")) inBlock1 = inBlock1 || (blockModels_[Attr(control, "mdl_idx")] & 1) != 0;
    EXPECT_TRUE(inBlock1);
}

// A panel logo is read before the fonts and the texts: it shows pictures only.
TEST_F(DemoContent, LogoPanelsUseNoFontsOrTexts) {
    for (const auto& [panel, where] : panels_) {
        if (logoFiles_.count(where.second) == 0) continue;
        SCOPED_TRACE(panel);
        for (const TiXmlElement* e : PanelElements(panel)) EXPECT_STRNE(e->Value(), "Text");
    }
}

TEST_F(DemoContent, ConfigurationKeepsTheLoadingOrder) {
    // A "Thread" precedes the one "Data" that loads its file.
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].name != "Thread") continue;
        const std::string file = Attr(elements_[i].element, "name");
        const int data = IndexOf("Data", file);
        EXPECT_GT(data, static_cast<int>(i)) << file;
        EXPECT_EQ(IndexOf("Animations", file), -1) << file;
    }

    const int loading = IndexOf("Loading");
    ASSERT_NE(loading, -1);
    const TiXmlElement* load = elements_[static_cast<size_t>(loading)].element;
    EXPECT_STREQ(Attr(load, "load"), "true");
    int mask = 0;
    load->QueryIntAttribute("val", &mask);
    EXPECT_EQ(mask, kFrontEndBlock);

    // Fonts, strings, the loading panel and everything its block holds are
    // defined by files read before "Loading": by a "Data" element before it,
    // or with a panel logo (the first pass reads those).
    std::vector<std::string> logoFiles;
    for (size_t i = 0; i < static_cast<size_t>(loading); ++i) {
        if (elements_[i].name != "Logo" || !elements_[i].element->Attribute("files")) continue;
        std::stringstream list(Attr(elements_[i].element, "files"));
        for (std::string file; std::getline(list, file, ',');) logoFiles.push_back(file);
    }
    auto before = [&](const std::string& file) {
        const int at = IndexOf("Data", file);
        return (at != -1 && at < loading) ||
               std::find(logoFiles.begin(), logoFiles.end(), file) != logoFiles.end();
    };
    EXPECT_LT(IndexOf("Localisation"), loading);
    for (const auto& [font, file] : fonts_) EXPECT_TRUE(before(file)) << font;
    const std::string panel = Attr(load, "name");
    ASSERT_EQ(panels_.count(panel), 1u);
    EXPECT_TRUE(before(panels_.at(panel).second));
    bool hasBar = false;
    for (const TiXmlElement* e : PanelElements(panel)) {
        if (std::string(e->Value()) != "PanelControl") continue;
        if (e->Attribute("mdl_idx")) {
            EXPECT_TRUE(before(models_[Attr(e, "mdl_idx")])) << Attr(e, "mdl_idx");
        }
        hasBar = hasBar || (std::string(Attr(e, "name")) == "progress" && std::string(Attr(e, "type")) == "Progress");
    }
    EXPECT_TRUE(hasBar);
    int blockTextures = 0;
    for (const auto& [model, blocks] : blockModels_)
        if (blocks & mask) {
            EXPECT_TRUE(before(models_[model])) << model;
        }
    for (const auto& [texture, blocks] : textures_) blockTextures += (blocks & mask) ? 1 : 0;
    EXPECT_GT(blockTextures, 0);
}

TEST_F(DemoContent, ThreadFileListsOnlyAnimationsThatNothingOpenWhileLoadingUses) {
    std::vector<std::string> threaded;
    for (const ConfigElement& c : elements_)
        if (c.name == "Thread") threaded.push_back(Attr(c.element, "name"));
    ASSERT_EQ(threaded.size(), 1u);
    const TiXmlElement* root = Parse(threaded[0])->RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "Animations");
    EXPECT_EQ(root->Attribute("name"), nullptr);
    int count = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement(), ++count)
        EXPECT_STREQ(e->Value(), "Animation");
    // One step per animation: the weight is the count.
    int weight = 0;
    elements_[static_cast<size_t>(IndexOf("Thread"))].element->QueryIntAttribute("val", &weight);
    EXPECT_EQ(weight, count);

    std::set<std::string> loaded;
    for (const std::string& file : animationFiles_[threaded[0]]) loaded.insert(ChainName(file));
    const int loading = IndexOf("Loading");
    const std::string panel = Attr(elements_[static_cast<size_t>(loading)].element, "name");
    for (const TiXmlElement* e : PanelElements(panel)) {
        const std::string tag = e->Value();
        if (tag == "FadeIn" || tag == "FadeOut") {
            EXPECT_EQ(loaded.count(Attr(e, "name")), 0u) << Attr(e, "name");
        }
        if (tag == "PanelControl" && e->Attribute("animation")) {
            EXPECT_EQ(loaded.count(Attr(e, "animation")), 0u) << Attr(e, "animation");
        }
    }
}

}  // namespace

namespace {

// The channels and rate of an Ogg Vorbis file's identification header; false
// when the file does not start with one.
bool VorbisFormat(const std::string& bytes, int* channels, uint32_t* rate) {
    const size_t at = bytes.find("\x01vorbis");
    if (bytes.compare(0, 4, "OggS") != 0 || at == std::string::npos || at > 64 || bytes.size() < at + 16) return false;
    *channels = static_cast<uint8_t>(bytes[at + 11]);
    *rate = 0;
    for (int i = 0; i < 4; ++i) *rate |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 12 + static_cast<size_t>(i)])) << (8 * i);
    return true;
}

TEST_F(DemoContent, EverySoundAndTrackIsMadeAndNamed) {
    for (const char* sound : kEngineSounds) EXPECT_EQ(sounds_.count(sound), 1u) << sound;
    // The buttons' sounds are read before the loading panel shows.
    const int loading = IndexOf("Loading");
    for (const auto& [sound, where] : sounds_) {
        SCOPED_TRACE(sound);
        const int at = IndexOf("Data", where.second);
        EXPECT_TRUE(at != -1 && at < loading) << where.second;
        ASSERT_TRUE(Exists(where.first)) << where.first;
    }
    // 16-bit mono 48 kHz: the hover tick 50 ms, the press 100 ms, the slider's sample 150 ms.
    const std::map<std::string, size_t> lengths{{"btn_over", 2400}, {"btn_press", 4800}, {"default", 7200}};
    for (const auto& [sound, frames] : lengths) {
        SCOPED_TRACE(sound);
        const std::string path = TreeRoot() + "/" + sounds_[sound].first;
        const std::string bytes = testutil::ReadFile(path);
        ASSERT_GE(bytes.size(), 36u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[34]), 16);  // bits per sample
        uint32_t rate = 0;
        uint16_t channels = 0;
        std::vector<int16_t> samples;
        std::string error;
        ASSERT_TRUE(platform::dsound::ReadWav16(path, &rate, &channels, &samples, &error)) << error;
        EXPECT_EQ(rate, 48000u);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(samples.size(), frames);
    }
    // Every track's file is Ogg Vorbis; the dialog's tune is stereo 44.1 kHz.
    ASSERT_EQ(tracks_.count("about_theme"), 1u);
    ASSERT_EQ(tracks_.count("null"), 1u);
    for (const auto& [track, file] : tracks_) {
        SCOPED_TRACE(track);
        ASSERT_TRUE(Exists(file)) << file;
        int channels = 0;
        uint32_t rate = 0;
        ASSERT_TRUE(VorbisFormat(testutil::ReadFile(TreeRoot() + "/" + file), &channels, &rate));
        if (track == "about_theme") {
            EXPECT_EQ(channels, 2);
            EXPECT_EQ(rate, 44100u);
        }
    }
    // The panels' tracks: the menu's is the silent one, the dialog's the tune.
    for (const auto& [panel, where] : panels_) {
        if (const char* music = where.first->Attribute("music")) {
            EXPECT_EQ(tracks_.count(music), 1u) << panel << " " << music;
        }
    }
    ASSERT_EQ(panels_.count("MainMenu"), 1u);
    ASSERT_EQ(panels_.count("About"), 1u);
    EXPECT_STREQ(Attr(panels_["MainMenu"].first, "music"), "null");
    EXPECT_STREQ(Attr(panels_["About"].first, "music"), "about_theme");
}

// The high-score screen: the main menu's button opens it; the holder finds
// its controls by path from the panel; its texts exist; no server file ships.
const TiXmlElement* ControlAt(const TiXmlElement* panel, const std::string& path) {
    const TiXmlElement* at = panel;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string piece = path.substr(start, end - start);
        const TiXmlElement* found = nullptr;
        for (const TiXmlElement* c = at->FirstChildElement("PanelControl"); c && !found;
             c = c->NextSiblingElement("PanelControl"))
            if (piece == Attr(c, "name")) found = c;
        at = found;
        start = end + 1;
    }
    return at;
}

TEST_F(DemoContent, TheHighScoreScreenHoldsWhatItsHolderBinds) {
    ASSERT_EQ(panels_.count("MainMenu"), 1u);
    const TiXmlElement* button = ControlAt(panels_["MainMenu"].first, "highscores");
    ASSERT_NE(button, nullptr);
    const TiXmlElement* opens = button->FirstChildElement("Action");
    ASSERT_NE(opens, nullptr);
    EXPECT_STREQ(Attr(opens, "name"), "addpanel");
    EXPECT_STREQ(Attr(opens, "param"), "highscores");

    ASSERT_EQ(panels_.count("highscores"), 1u);
    const TiXmlElement* panel = panels_["highscores"].first;
    EXPECT_STREQ(Attr(panel, "createFunc"), "highscores");
    for (int i = 1; i <= 8; ++i) {
        const std::string row = "back/name/0" + std::to_string(i);
        SCOPED_TRACE(row);
        EXPECT_NE(ControlAt(panel, row), nullptr);
        EXPECT_NE(ControlAt(panel, row + "/val"), nullptr);
    }
    EXPECT_EQ(ControlAt(panel, "back/name/09"), nullptr);
    for (const char* path : {"back/plates/mode", "back/plates/inet", "back/plates/page", "back/plates/page/curp",
                             "back/plates/page/maxp", "back/caption1"})
        EXPECT_NE(ControlAt(panel, path), nullptr) << path;
    for (const char* path : {"back/plates/mode/next_mode", "back/plates/mode/prev_mode", "back/plates/inet/next_inet",
                             "back/plates/inet/prev_inet", "back/plates/page/next_page",
                             "back/plates/page/prev_page", "back/switch"}) {
        SCOPED_TRACE(path);
        const TiXmlElement* c = ControlAt(panel, path);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(Attr(c, "type"), "Button");
        EXPECT_TRUE(HasAction(c, "highscores"));
    }
    EXPECT_NE(ControlAt(panel, "connecting"), nullptr);
    bool closes = false;
    for (const TiXmlElement* e : PanelElements("highscores"))
        if (std::string(e->Value()) == "PanelControl") closes = closes || HasAction(e, "close");
    EXPECT_TRUE(closes) << "no way back to the menu";
    for (const char* key : {"ID_HIGHSCORES", "ID_ADVENTURE", "ID_MODE0", "ID_MODE1", "ID_24H", "ID_ALLTIMES",
                            "ID_WEEK", "ID_MONTH", "ID_GLOBAL", "ID_LOCAL", "ID_GLOBALSCORES", "ID_LOCALSCORES",
                            "ID_CONNECTING"})
        EXPECT_EQ(keys_.count(key), 1u) << key;
    EXPECT_FALSE(Exists("data/EN/server.xml"));
}

// ---------------------------------------------------------------------------
// The extras: comics, soundtrack, wallpapers

// Whether a control of the panel has the name and runs the action.
bool PanelHasButton(const std::vector<const TiXmlElement*>& elements, const std::string& name,
                    const std::string& action) {
    const std::map<std::string, const TiXmlElement*> controls = ControlsOf(elements);
    auto it = controls.find(name);
    return it != controls.end() && HasAction(it->second, action);
}

TEST_F(DemoContent, TheExtrasPagesHoldWhatTheirCallbacksRead) {
    for (const char* key : {"ID_COMIX", "ID_SOUNDS", "ID_WALLPAPERS"}) EXPECT_EQ(keys_.count(key), 1u) << key;
    for (int page = 1; page <= 36; ++page) EXPECT_EQ(models_.count("comik-" + std::to_string(page)), 1u) << page;
    EXPECT_EQ(models_.count("comik-37"), 0u);
    ASSERT_EQ(models_.count("WallPaperModel"), 1u);
    // "FrameBig" carries the caption the pages set.
    EXPECT_EQ(ControlsOf(PanelElements("FrameBig")).count("btn_CurChapter"), 1u);

    ASSERT_EQ(panels_.count("Comix"), 1u);
    EXPECT_STREQ(Attr(panels_["Comix"].first, "createFunc"), "Comix_create");
    for (const char* button : {"leftbtn", "rightbtn"})
        EXPECT_TRUE(PanelHasButton(PanelElements("Comix"), button, "Comix_nextprev")) << button;

    ASSERT_EQ(panels_.count("Soundtrack"), 1u);
    EXPECT_STREQ(Attr(panels_["Soundtrack"].first, "createFunc"), "Sound_create");
    int trackButtons = 0;
    for (const auto& [name, control] : ControlsOf(PanelElements("Soundtrack"))) {
        if (!HasAction(control, "SoundBtn")) continue;
        SCOPED_TRACE(name);
        // Every other button plays the track it is named after.
        if (name != "stop" && name.find("dwnl_") == std::string::npos) {
            EXPECT_EQ(tracks_.count(name), 1u);
            ++trackButtons;
        }
    }
    EXPECT_GE(trackButtons, 2);
    EXPECT_TRUE(PanelHasButton(PanelElements("Soundtrack"), "stop", "SoundBtn"));
    EXPECT_TRUE(PanelHasButton(PanelElements("Soundtrack"), "dwnl_all", "SoundBtn"));

    ASSERT_EQ(panels_.count("Wallpapers"), 1u);
    EXPECT_STREQ(Attr(panels_["Wallpapers"].first, "createFunc"), "Wallpapers_create");
    for (const char* button : {"leftbtn", "rightbtn", "SetWallpaperBig", "SetWallpaperSmall"})
        EXPECT_TRUE(PanelHasButton(PanelElements("Wallpapers"), button, "Wall_nextprev")) << button;
    ASSERT_EQ(panels_.count("WallInstall"), 1u);
    for (const char* button : {"Yes", "No"}) {
        EXPECT_TRUE(PanelHasButton(PanelElements("WallInstall"), button, "QUESTION_BTN")) << button;
        EXPECT_TRUE(PanelHasButton(PanelElements("WallInstall"), button, "close")) << button;
    }
}

// The wallpapers lie loose beside the program (the desktop is given their
// path), not in the pack; each decodes with the engine's decoder at its size.
TEST_F(DemoContent, TheWallpapersDecodeAtTheirSizesBesideTheProgram) {
    const std::string run = std::string(QH_BINARY_DIR) + "/game/wallpapers/";
    for (int n : {0, 1, 2, 4, 5, 6, 7, 8}) {
        for (const auto& [width, height] : {std::pair<int, int>{1280, 1024}, std::pair<int, int>{1920, 1200}}) {
            const std::string name = std::to_string(width) + "_0" + std::to_string(n) + ".jpg";
            SCOPED_TRACE(name);
            EXPECT_FALSE(Exists("wallpapers/" + name));
            demotest::DecodedJpeg jpeg;
            ASSERT_TRUE(demotest::DecodeJpeg(testutil::ReadFile(run + name), &jpeg));
            EXPECT_EQ(jpeg.width, width);
            EXPECT_EQ(jpeg.height, height);
        }
    }
    EXPECT_FALSE(fs::exists(run + "1280_03.jpg"));
}

// The walkthrough book: the main menu's way in, its pages and the controls
// its code looks up, one slide for every number of the chapter table with
// its steps, each made from its chapter's manifests (none still to come,
// none written by hand after the chapter's own end), and the chapters'
// pictures in their texture blocks.
TEST_F(DemoContent, TheWalkthroughBookHoldsWhatItsCodeReads) {
    ASSERT_EQ(panels_.count("MainMenu"), 1u);
    std::map<std::string, const TiXmlElement*> menu = ControlsOf(PanelElements("MainMenu"));
    ASSERT_EQ(menu.count("Extras"), 1u);
    EXPECT_TRUE(HasAction(menu["Extras"], "StartWalktrough"));
    EXPECT_TRUE(HasAction(menu["Extras"], "newpanel"));
    ASSERT_EQ(panels_.count("Extras"), 1u);
    EXPECT_STREQ(Attr(panels_["Extras"].first, "createFunc"), "wmainmenu");
    const std::pair<const char*, std::vector<const char*>> pages[] = {
        {"Extras", {"btn_Chapters", "btn_Comix", "btn_Soundtrack", "btn_Wallpapers"}},
        {"FrameBig", {"btn_CurChapter"}},
        {"Chapters", {"ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7"}},
        {"SlideInterface", {"leftbtn", "rightbtn", "hoitem_1", "hoitem_2", "hoitem_3", "hoitem_4", "hoitem_5"}},
        {"wCHLoading", {"back", "caption", "text", "progress"}},
        {"FrameMiddle", {}},
        {"wMinigame", {}},
    };
    for (const auto& [page, names] : pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(panels_.count(page), 1u);
        std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements(page));
        for (const char* name : names) EXPECT_EQ(controls.count(name), 1u) << name;
    }
    EXPECT_STREQ(Attr(panels_["Chapters"].first, "createFunc"), "Chapters_Create");
    for (const char* model : {"LCDay", "LCNight"}) EXPECT_EQ(models_.count(model), 1u) << model;
    EXPECT_EQ(particles_.count("flow"), 1u);
    for (const char* chain : {"fadeout", "fadeins"}) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* key : {"ID_Interface_Chapters", "ID_OBJECTS"}) EXPECT_EQ(keys_.count(key), 1u) << key;

    const struct {
        const char* chapter;
        int last;
        uint32_t block;
        int gameChapter;  // whose manifests make its slides
    } chapters[] = {{"ch0", 14, 0x1, 1},  {"ch1", 11, 0x10, 5}, {"ch2", 14, 0x2, 2},  {"ch3", 4, 0x8, 4},
                    {"ch4", 13, 0x4, 3},  {"ch5", 9, 0x40, 7},  {"ch6", 21, 0x20, 6}, {"ch7", 10, 0x80, 8}};
    for (const auto& c : chapters) {
        SCOPED_TRACE(c.chapter);
        for (int part = 0; part <= 1; ++part)
            EXPECT_EQ(keys_.count("ID_CHL" + std::string(1, c.chapter[2]) + "_" + std::to_string(part)), 1u);
        for (int n = 1; n <= c.last + 1; ++n) {
            const std::string slide = std::string(c.chapter) + "_Slide" + std::to_string(n);
            // One past the last is none: moving on goes to the next chapter.
            EXPECT_EQ(panels_.count(slide), n <= c.last ? 1u : 0u) << slide;
            if (n > c.last) continue;
            // The chapter's own page, from its scenes: a page still to come
            // or one written by hand (another room's) would end or break
            // the chapter's walkthrough on something its story never asks.
            const std::string scenes = "data/scenes/ch" + std::to_string(c.gameChapter) + "/panels.xml";
            const std::string& file = panels_[slide].second;
            EXPECT_TRUE(file.size() >= scenes.size() && file.compare(file.size() - scenes.size(), scenes.size(),
                                                                     scenes) == 0)
                << slide << " comes from " << file;
            std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements(slide));
            EXPECT_EQ(controls.count("text_1"), 1u) << slide;
            for (const auto& [name, control] : controls) {
                if (name.rfind("text_", 0) == 0) {
                    EXPECT_TRUE(HasAction(control, "SlideSelect")) << slide << " " << name;
                }
                // The slide's pictures are in its chapter's texture block.
                const std::string model = Attr(control, "mdl_idx");
                EXPECT_EQ(model.find("_to_come"), std::string::npos) << slide << " is still to come";
                if (model.rfind("wpic_", 0) != 0) continue;
                ASSERT_EQ(models_.count(model), 1u) << model;
                for (const TiXmlElement* m = Parse(models_[model])->RootElement()->FirstChildElement("Model"); m;
                     m = m->NextSiblingElement("Model"))
                    if (model == Attr(m, "id")) {
                        const std::string texture = Attr(m->FirstChildElement("Sprite"), "texture");
                        ASSERT_EQ(textures_.count(texture), 1u) << texture;
                        EXPECT_EQ(textures_[texture], c.block) << texture;
                    }
            }
        }
    }
}

// The safes of chapters 1 and 4: the scene turns a dial's knob by the
// dial's angle and its ring of digits back by the same angle (the safes'
// scene tests hold them to it), and the mark above the ring reads the digit
// the ring turns under it. Each knob hangs from its ring, at the ring's
// centre, so that its turn on the screen is the two added up, none at any
// angle: its grip stays upright under the mark, pointing at the digit the
// mark reads.
TEST_F(DemoContent, EachSafeKnobHangsFromItsRingAtItsCentre) {
    for (const char* panel : {"ch1_SeifFront", "ch4_Seif"}) {
        const std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements(panel));
        for (const std::string side : {"Top", "Bottom"}) {
            SCOPED_TRACE(std::string(panel) + " " + side);
            const auto knob = controls.find("bg_" + side + "Ruchka");
            const auto ring = controls.find("bg_" + side + "Numbers");
            ASSERT_TRUE(knob != controls.end() && ring != controls.end());
            EXPECT_EQ(knob->second->Parent(), ring->second) << "the ring's turn is the knob's too";
            // Panel positions are the screen's: one place is one centre (both pivot=center).
            EXPECT_EQ(IntAttr(knob->second, "x"), IntAttr(ring->second, "x"));
            EXPECT_EQ(IntAttr(knob->second, "y"), IntAttr(ring->second, "y"));
        }
    }
}

// Chapter 1's scenes as the scene classes read them: every scene's two
// panels with the nodes its code names, the pictures in texture block 1, the
// key on the stairs, the difficulty choice under a pause it releases, the
// tutorials, and every sound and text the scenes play or show.
TEST_F(DemoContent, ChapterOneScenesHoldWhatTheirCodeReads) {
    const std::pair<const char*, std::vector<const char*>> scenes[] = {
        {"HouseStairs", {"item_ch1_Housekey", "zone_goto_StairsDoor"}},
        {"StairsDoor",
         {"zone_bell", "zone_window", "zone_door", "zone_lock", "zone_Handle", "bg_open", "bg_close",
          "zone_goto_HouseStairs"}},
        {"Entrance",
         {"zone_floor", "zone_cobweb", "zone_goto_Corridor", "zone_goto_LockBox", "zone_goto_GarderobHO", "bg_boardA",
          "bg_boardB", "bg_boxclose"}},
        {"Corridor", {"zone_mirror", "zone_goto_Entrance", "zone_goto_Room1"}},
        {"GarderobHO",
         {"bg_boxclose", "bg_apple", "applehalf", "zone_apple", "zone_knife", "zone_box", "bg_knife", "label_1",
          "label_8", "screwdriver", "boomerang", "hand mirror", "toes", "feather", "flashlight", "scarf"}},
        {"LockBox", {"bg_Layer 1", "bg_screw1", "bg_screw7", "zone_screw_1", "zone_screw_7", "zone_door",
                     "zone_goto_Entrance"}},
        {"EntranceHO", {"label_ho1_1", "resist_1", "resist_2", "resist_3", "resist_4", "zone_goto_Entrance"}},
        {"Room1", {"zone_goto_Corridor"}},
    };
    for (const auto& [scene, names] : scenes) {
        SCOPED_TRACE(scene);
        const std::string panel = std::string("ch1_") + scene;
        ASSERT_EQ(panels_.count(panel), 1u);
        EXPECT_EQ(panels_.count("Main_" + panel), 1u);
        std::map<std::string, const TiXmlElement*> controls = ControlsOf(PanelElements(panel));
        for (const char* name : names) EXPECT_EQ(controls.count(name), 1u) << name;
        // The scene's own pictures load with the chapter (the item's icon is the bar's).
        for (const auto& [name, control] : controls) {
            const std::string model = Attr(control, "mdl_idx");
            if (model.empty() || name.rfind("item_", 0) == 0) continue;
            EXPECT_EQ(blockModels_[model], 1) << name;
        }
    }
    // The wardrobe's list: the searched objects and the decoys fill a refill of 15.
    int objects = 0;
    for (const auto& [name, control] : ControlsOf(PanelElements("ch1_GarderobHO")))
        if (name.find('_') == std::string::npos) ++objects;
    EXPECT_GE(objects, 15);

    ASSERT_EQ(panels_.count("Difficulty"), 1u);
    EXPECT_STREQ(Attr(panels_["Difficulty"].first, "destroyFunc"), "resume");
    std::map<std::string, const TiXmlElement*> choice = ControlsOf(PanelElements("Difficulty"));
    for (const char* button : {"Piece of Cake", "Nightmare"}) {
        ASSERT_EQ(choice.count(button), 1u) << button;
        EXPECT_TRUE(HasAction(choice[button], "Difficulty")) << button;
        EXPECT_TRUE(HasAction(choice[button], "close")) << button;
    }
    for (const char* hover : {"dif_normal", "dif_advance"}) EXPECT_EQ(choice.count(hover), 1u) << hover;

    for (const char* model : {"ch1_Housekey", "ch1_Screwdriver"}) EXPECT_EQ(models_.count(model), 1u) << model;
    std::set<std::string> tutorials;
    for (const auto& [path, doc] : docs_) {
        if (!doc || !doc->RootElement() || std::string(doc->RootElement()->Value()) != "Tutorials") continue;
        for (const TiXmlElement* t = doc->RootElement()->FirstChildElement("Tutorial"); t;
             t = t->NextSiblingElement("Tutorial"))
            tutorials.insert(Attr(t, "name"));
    }
    for (const char* tutorial : {"Tutorial1", "Tutorial2", "Tutorial3"})
        EXPECT_EQ(tutorials.count(tutorial), 1u) << tutorial;
    for (const char* chain : {"fadein", "fadeout", "roll_screw"}) EXPECT_EQ(chains_.count(chain), 1u) << chain;
    for (const char* sound : {"rain_wind", "bgr_rustle", "bgr_kids", "bgr_ScratchFloor", "bgr_voice", "lighting1",
                              "lighting2", "lighting3", "thunder1", "thunder2", "thunder3", "ch1_key2",
                              "ch1_entrance", "ch1_apple", "ch1_box", "ch1_screwdriver", "ch1_cover"})
        EXPECT_EQ(sounds_.count(sound), 1u) << sound;
    for (const char* key :
         {"ID_CH1_First", "ID_CH1_DOOR_BELL_0", "ID_CH1_DOOR_BELL_1", "ID_CH1_DOOR_WINDOW", "ID_CH1_DOOR_DOOR_0",
          "ID_CH1_DOOR_DOOR_1", "ID_CH1_ENTRANCE_FLOOR", "ID_CH1_ENTRANCE_COBWEB_0", "ID_CH1_ENTRANCE_COBWEB_1",
          "ID_CH1_ENTRANCE_DOOR_0", "ID_CH1_ENTRANCE_DOOR_1", "ID_CH1_CORRIDOR_MIRROR", "ID_CH1_GARDEROB_APPLE",
          "ID_CH1_LOCKBOX_VINT_0", "ID_CH1_LOCKBOX_VINT_1", "ID_CH1_LOCKBOX_DOOR_0", "ID_CH1_LOCKBOX_DOOR_1",
          "ID_CH1_EntranceHO_SHint", "ID_CH1_EntranceHO_resist", "ID_CH1_GarderobHO_screwdriver",
          "ID_CH1_GarderobHO_hand mirror"})
        EXPECT_EQ(keys_.count(key), 1u) << key;
    // The hand-written stairs are gone with their pictures.
    EXPECT_EQ(models_.count("HouseStairs"), 0u);
    EXPECT_FALSE(Exists("data/gfx/ch1/house_stairs.png"));
}

// Every text a player is shown names a text of the strings table that reads
// as words (not a key, not a name of the data, not empty): the panels' and
// tutorials' "$ID_" texts, and those the game's code shows by name.
TEST_F(DemoContent, EveryTextAPlayerIsShownReadsAsWords) {
    std::map<std::string, std::string> shown;  // key -> where
    for (const auto& [name, panel] : panels_)
        for (const TiXmlElement* e : PanelElements(name)) {
            const std::string text = Attr(e, "text");
            if (text.rfind("$ID_", 0) == 0) shown.emplace(text.substr(1), "panel " + name);
        }
    for (const auto& [path, doc] : docs_) {
        if (!doc || !doc->RootElement() || std::string(doc->RootElement()->Value()) != "Tutorials") continue;
        for (const TiXmlElement* t = doc->RootElement()->FirstChildElement("Tutorial"); t;
             t = t->NextSiblingElement("Tutorial"))
            for (const TiXmlElement* state = t->FirstChildElement("State"); state;
                 state = state->NextSiblingElement("State"))
                if (state->Attribute("text"))
                    shown.emplace(std::string(Attr(t, "prefix")).substr(1) + Attr(state, "text"),
                                  std::string("tutorial ") + Attr(t, "name"));
    }
    // The code's names of texts (a name made with a number is left to the
    // scenes' own tests).
    const std::regex literal("\"\\$(ID_[A-Za-z0-9_ ]+)\"");
    for (const char* folder : {"game", "scenes", "minigames"})
        for (const auto& entry : fs::recursive_directory_iterator(std::string(QH_SOURCE_DIR) + "/" + folder)) {
            if (entry.path().extension() != ".cpp") continue;
            const std::string code = testutil::ReadFile(entry.path().string());
            for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator(); ++it)
                shown.emplace((*it)[1].str(), fs::relative(entry.path(), QH_SOURCE_DIR).string());
        }
    EXPECT_GT(shown.size(), 300u);
    for (const auto& [key, where] : shown) {
        SCOPED_TRACE(key + " (" + where + ")");
        // A name the code numbers ("ID_X" shown as "ID_X_0", "ID_X_1", ...).
        if (!strings_.count(key) && strings_.count(key + "_0")) continue;
        auto it = strings_.find(key);
        ASSERT_TRUE(it != strings_.end()) << "not in the strings table";
        EXPECT_EQ(NotWords(key, it->second), "") << it->second;
    }
}

// The chapters' loading screens show their picture and nothing a player
// would read as the game's own note to itself ("Loading: day").
TEST_F(DemoContent, TheLoadingScreensSayNothing) {
    for (const char* recipe : {"lc_day.png.img", "lc_night.png.img"}) {
        SCOPED_TRACE(recipe);
        const std::string text =
            testutil::ReadFile(std::string(QH_SOURCE_DIR) + "/data/data/gfx/chapters/" + recipe);
        ASSERT_NE(text.find("size 800 600"), std::string::npos);
        EXPECT_EQ(text.find("\ntext "), std::string::npos) << text;
    }
}

// Every text a picture or clip of the demo says reads as words (no id, key
// or file name): the hand-written recipes' and those the scene kit makes
// from the manifests (captions, backdrops, ways' signs, clips' titles).
TEST_F(DemoContent, EveryTextAPictureSaysReadsAsWords) {
    std::vector<std::pair<std::string, std::string>> recipes;  // where, recipe
    const std::string data = std::string(QH_SOURCE_DIR) + "/data";
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (name.size() > 4 && (name.substr(name.size() - 4) == ".img" ||
                                                           name.substr(name.size() - 4) == ".vid")))
            recipes.push_back({fs::relative(entry.path(), QH_SOURCE_DIR).string(), testutil::ReadFile(entry.path().string())});
    }
    scenekit::Tree tree;
    std::vector<scenekit::Fault> faults;
    ASSERT_TRUE(scenekit::ParseTree(data + "/scenes", tree, faults));
    scenekit::Output out;
    ASSERT_TRUE(scenekit::Generate(tree, scenekit::ReadKnown(data, true), out, faults));
    for (const std::vector<scenekit::RecipeJob>* jobs : {&out.pictures, &out.clips})
        for (const scenekit::RecipeJob& j : *jobs) recipes.push_back({j.path, j.recipe});
    EXPECT_GT(recipes.size(), 2000u);
    const std::regex text("^text -?[0-9]+ -?[0-9]+ [0-9]+ [a-z]+ [0-9A-F]{8} \"((?:[^\"\\\\]|\\\\.)*)\"");
    size_t texts = 0;
    for (const auto& [where, recipe] : recipes) {
        std::istringstream lines(recipe);
        std::smatch match;
        for (std::string line; std::getline(lines, line);) {
            if (!std::regex_search(line, match, text)) continue;
            ++texts;
            SCOPED_TRACE(where + ": " + line);
            EXPECT_EQ(scenekit::CaptionFault(match[1].str()), "");
        }
    }
    EXPECT_GT(texts, 1500u);
}

// Every item is named: its text "ID_<item>" is written (by a manifest's
// `text` line or in the strings table, not left to the default, the item's
// own name) and reads as words, and its icon says it: the demo's icon is,
// byte for byte, the one the data tool draws for the item labelled with
// that text.
TEST_F(DemoContent, EveryItemIsLabelledWithItsName) {
    std::set<std::string> written;
    const std::regex line("^text (ID_[^ ]+)");
    for (const auto& entry : fs::recursive_directory_iterator(std::string(QH_SOURCE_DIR) + "/data/scenes")) {
        if (entry.path().extension() != ".scn") continue;
        std::istringstream in(testutil::ReadFile(entry.path().string()));
        std::smatch match;
        for (std::string text; std::getline(in, text);)
            if (std::regex_search(text, match, line)) written.insert(match[1].str());
    }
    std::istringstream table(testutil::ReadFile(std::string(QH_SOURCE_DIR) + "/data/data/EN/texts.txt.utf8"));
    for (std::string text; std::getline(table, text);) written.insert(text.substr(0, text.find(';')));

    // The items' icons: the models of items.xml drawn from gfx/items/.
    std::map<std::string, std::string> icons;  // item -> its picture
    const TiXmlElement* root = Parse("data/scenes/items.xml")->RootElement();
    ASSERT_NE(root, nullptr);
    for (const TiXmlElement* m = root->FirstChildElement("Model"); m; m = m->NextSiblingElement("Model"))
        for (const TiXmlElement* sprite = m->FirstChildElement("Sprite"); sprite;
             sprite = sprite->NextSiblingElement("Sprite"))
            if (std::string(Attr(sprite, "texture")).rfind("data/scenes/gfx/items/", 0) == 0)
                icons[Attr(m, "id")] = Attr(sprite, "texture");
    EXPECT_GT(icons.size(), 80u);

    testutil::TempDir dir;
    std::string manifest = "scene Items 1\n";
    for (const auto& [item, picture] : icons) {
        SCOPED_TRACE(item);
        auto it = strings_.find("ID_" + item);
        ASSERT_TRUE(it != strings_.end()) << "no text ID_" << item;
        EXPECT_EQ(NotWords(it->first, it->second), "") << it->second;
        EXPECT_EQ(written.count(it->first), 1u) << "no text line names the item: it says its own name";
        std::string quoted;
        for (char c : it->second) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        manifest += "uses item " + item + "\ntext ID_" + item + " \"" + quoted + "\"\n";
    }
    dir.Write("src/data/EN/texts.txt.utf8", "ID_OK;OK\n");
    dir.Write("src/data/config.xml",
              "<Config>\n  <Localisation name=\"data/%%/texts.txt\"/>\n"
              "  <Loading name=\"Loading\" val=\"512\" offset=\"0\" load=\"true\"/>\n</Config>\n");
    dir.Write("scenes/ch1/Items.scn", manifest);
    const std::string command = testutil::Quote(QHDATAGEN_EXE) + " --fontgen " + testutil::Quote(HOST_FONTGEN_EXE) +
                                " --scenes " + testutil::Quote(dir / "scenes") + " " + testutil::Quote(dir / "src") +
                                " " + testutil::Quote(dir / "out") + " >" + testutil::Quote(dir / "log.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testutil::ReadFile(dir / "log.txt");
    for (const auto& [item, picture] : icons) {
        SCOPED_TRACE(item);
        const std::string drawn = testutil::ReadFile(dir / ("out/" + picture));
        ASSERT_FALSE(drawn.empty()) << "no icon drawn at " << picture;
        EXPECT_TRUE(drawn == testutil::ReadFile(TreeRoot() + "/" + picture))
            << picture << " says something else than " << strings_["ID_" + item];
    }
}

}  // namespace
