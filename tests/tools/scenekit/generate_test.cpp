// The generator: a fixture tree of manifests gives the expected files, the
// same twice; broken rules and names are named by file and line; qhdatagen
// writes what the generator makes, the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tests/tools/scenekit/ExpectedTree.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"
#include "tools/scenekit/Pictures.h"

namespace fs = std::filesystem;
using namespace scenekit;
using scenekit_test::FaultText;
using scenekit_test::ReadFile;
using scenekit_test::WriteFile;

namespace {

// This tree has two halves: src, with the manifests in scenes and the hand-written data in data,
// and expected, with the files the generator must make of them. The tool's tests pass src whole;
// GenerateOne copies only its data half.
const std::string kFixtures = QH_SCENEKIT_FIXTURES;

// Makes the fixture's output in this process, without drawing pictures or writing tones.
// ExpectGeneratedTwice takes it as a function, and each call parses into a Tree of its own, so no
// run can lean on what an earlier one left. On false the reasons are in faults, and after a parse
// fault Generate is not reached.
bool GenerateFixture(Output& out, std::vector<Fault>& faults) {
    Tree tree;
    if (!ParseTree(kFixtures + "/src/scenes", tree, faults, "scenes")) return false;
    // ReadKnown takes the directory above data, not data itself; the names it finds there are
    // those the manifests may use without making them again.
    return Generate(tree, ReadKnown(kFixtures + "/src", true), out, faults);
}

// What the one manifest ch1/A.scn of this text makes over the fixture's
// data (a failure when it does not generate).
Output GenerateOne(const std::string& manifest) {
    testutil::TempDir tempDir;
    const fs::path root = tempDir.path();
    // The directories must come first: an ofstream does not make them, and a failed open would
    // drop the manifest without a word.
    fs::create_directories(root / "scenes/ch1");
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // ParseTree reads it.
    std::ofstream(root / "scenes/ch1/A.scn") << manifest;
    fs::create_directories(root / "data");
    // Only the fixture's data is copied, not its scenes, so whatever comes out was made from this
    // one manifest.
    fs::copy(kFixtures + "/src/data", root / "data", fs::copy_options::recursive);
    Tree tree;
    std::vector<Fault> faults;
    Output out;
    // Generate runs only on a tree that parsed. Both steps report into the same list, so the
    // message below shows the reason whichever of them failed.
    const bool made = ParseTree((root / "scenes").string(), tree, faults) &&
                      Generate(tree, ReadKnown(root.string(), true), out, faults);
    // An ASSERT cannot stand here, as it returns without a value and this function returns an
    // Output. After a failure the caller therefore goes on with whatever out holds, and its own
    // checks may fail too.
    EXPECT_TRUE(made) << FaultText(faults);
    return out;
}

// Gives the text of chapter 1's models file, or an empty string when none was made. A check that
// something is missing from it also passes on the empty string, so a test needs one for something
// present beside it, as KnownNamesAreNotMadeAgain has with "Fresh".
std::string ChapterOneModels(const Output& out) {
    for (const GeneratedFile& f : out.files)
        if (f.path == "data/scenes/ch1/models.xml") return f.bytes;
    return std::string();
}

}  // namespace

// The fixture's expected files were read through once by hand; a change to
// the generator that changes them shows here. SCENEKIT_WRITE_EXPECTED=1
// writes the new ones in place for a look.
TEST(Generate, FixtureMakesTheExpectedFilesTwice) {
    // The function itself is passed, not an Output made here, so that the helper can run the
    // generation anew.
    scenekit_test::ExpectGeneratedTwice(&GenerateFixture, kFixtures + "/expected");
}

// Works on text alone: the lists are filled by hand and the named files need not exist. In the
// expected result the early file stands after the fonts line and before Loading, while the late
// ones follow the last Data line, before Version, in the order of their list.
TEST(Generate, ConfigNamesEachFileInItsPlace) {
    Output out;
    out.early = {"data/scenes/items.xml"};
    out.late = {"data/scenes/ch1/models.xml", "data/scenes/ch1/panels.xml"};
    const std::string config =
        "<Config>\n  <Data name=\"data/fonts/fonts.xml\"/>\n  <Loading name=\"Loading\" val=\"512\"/>\n"
        "  <Data name=\"data/panels/game.xml\"/>\n  <Version major=\"1\"/>\n</Config>\n";
    std::string result;
    // The text in result means something only when the call succeeds, so a false ends the test
    // here.
    ASSERT_TRUE(AddToConfig(config, out, result));
    EXPECT_EQ(result,
              "<Config>\n  <Data name=\"data/fonts/fonts.xml\"/>\n  <Data name=\"data/scenes/items.xml\"/>\n"
              "  <Loading name=\"Loading\" val=\"512\"/>\n  <Data name=\"data/panels/game.xml\"/>\n"
              "  <Data name=\"data/scenes/ch1/models.xml\"/>\n  <Data name=\"data/scenes/ch1/panels.xml\"/>\n"
              "  <Version major=\"1\"/>\n</Config>\n");
    // This config has no Data, Loading or Version line to place the names by, and the call must
    // say so by returning false.
    EXPECT_FALSE(AddToConfig("<Config>\n</Config>\n", out, result));
}

// Each broken rule or missing name is named by the manifest's file and line.
TEST(Generate, FaultsNameFileAndLine) {
    // One small tree and the fault it must give. The paths are relative to scenes/, and the fault
    // leaves that prefix out, as the check at the loop's end puts it back.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // below scenes/
        const char* fault;
    };
    const Case cases[] = {
        {{{"ch1/A.scn", "scene A 1\ngoto Nowhere 0 0 10 10\n"}},
         "ch1/A.scn:2: \"zone_goto_Nowhere\" leads to \"Nowhere\", which no chapter 1 scene manifest declares"},
        {{{"ch1/A.scn", "scene A 1\ngomg Puzzle 0 0 10 10\n"}},
         "ch1/A.scn:2: \"zone_gomg_Puzzle\" leads to \"Puzzle\", which no minigame manifest declares"},
        {{{"ch1/A.scn", "scene A 1\nuses font fancy\n"}}, "ch1/A.scn:2: font \"fancy\" is not in the data"},
        {{{"ch1/A.scn", "scene A 1\ntext ID_OK \"Fine\"\n"}},
         "ch1/A.scn:2: text \"ID_OK\" is also in the strings table"},
        {{{"ch1/A.scn", "scene A 1\ntext ID_X a\n"}, {"ch1/B.scn", "scene B 1\n\ntext ID_X b\n"}},
         "ch1/B.scn:3: text \"ID_X\" is also made at scenes/ch1/A.scn:2"},
        {{{"ch1/A.scn", "scene A 1\nnode zone_door 1 2 3 4 \"say=It is shut.\"\ntext ID_ch1_A_zone_door \"Shut\"\n"}},
         "ch1/A.scn:2: text \"ID_ch1_A_zone_door\" is also made at scenes/ch1/A.scn:3"},
        {{{"ch1/A.scn", "scene A 1\nuses panel Ask pause\n"}, {"ui/Ask.scn", "panel Ask destroy=quit\n"}},
         "ui/Ask.scn:1: \"Ask\" is opened under a pause (scenes/ch1/A.scn:2) but its destroy function is \"quit\""},
        {{{"ch1/A.scn", "scene A 1\nuses panel Hand pause\n"}},
         "ch1/A.scn:2: \"Hand\" is opened under a pause but its destroyFunc is not \"resume\""},
        {{{"ch1/A.scn", "scene A 1\nanim fadein 1 pulse\n"}}, "ch1/A.scn:2: animation \"fadein\" is also in the data"},
        {{{"ch1/A.scn", "scene A 1\nnode big 0 0 800 520\npool object cup 90\n"}},
         "ch1/A.scn:3: no room left in the scene for"},
        {{{"ch1/A.scn", "scene A 1\nnode shelf 10 10 0 0\npool labels label_ 2\n"}},
         "ch1/A.scn:2: \"shelf\" would be a thing to find in the search"},
        {{{"ui/Hand.scn", "panel Hand\n"}},
         "ui/Hand.scn:1: panel \"Hand\" is also written by hand in the data: one of them goes"},
        {{{"ch1/A.scn", "scene A 1\nnode pic 0 0 10 10 art=data/gfx/none.png\n"}},
         "ch1/A.scn:2: art \"data/gfx/none.png\" is no picture of the data"},
        {{{"ch1/A.scn", "scene A 1\nnode bg_fire 0 0 10 10\nuses model burning like=bg_fir\n"}},
         "ch1/A.scn:3: uses model \"burning\" like=\"bg_fir\": \"bg_fir\" is no node of the manifest"},
        {{{"ch1/A.scn", "scene A 1\nnode label_fire 0 0 10 10\nuses model burning like=label_fire\n"}},
         "ch1/A.scn:3: uses model \"burning\" like=\"label_fire\": \"label_fire\" has no picture"},
        {{{"ch1/A.scn", "scene A 1\nnode bg_fire 0 0 10 10\nuses model burning like=bg_fire\n"},
          {"ch1/B.scn", "scene B 1\nnode bg_fire 0 0 20 20\nuses model burning like=bg_fire\n"}},
         "ch1/B.scn:3: uses model \"burning\" like=\"bg_fire\": the model is made otherwise elsewhere"},
    };
    testutil::TempDir tempDir;
    const fs::path root = tempDir.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The manifests of the case before must go: a B.scn left behind would be parsed with the
        // next case's A.scn and add faults of its own. The data files may stay, as each round
        // writes the same ones over them.
        fs::remove_all(root / "scenes");
        fs::create_directories(root / "data/panels");
        // This hand-written panel serves two cases: its destroyFunc "close" is not the "resume"
        // that opening under a pause needs, and its name clashes with the manifest ui/Hand.scn.
        std::ofstream(root / "data/panels/p.xml") << "<Panels><Panel name=\"Hand\" destroyFunc=\"close\"/></Panels>";
        fs::create_directories(root / "data/anim");
        // Only the list is written, not data/anim/fadein.xml, so the known name "fadein" has to
        // come from the path in the list.
        std::ofstream(root / "data/anim/list.xml") << "<Animations><Animation name=\"data/anim/fadein.xml\"/></Animations>";
        fs::create_directories(root / "data/EN");
        // The one known text, key before the semicolon. The case that makes ID_OK again in a
        // manifest clashes with it.
        std::ofstream(root / "data/EN/texts.txt.utf8") << "ID_OK;OK\n";
        for (const auto& [rel, text] : c.files) {
            // A case's files lie in different folders (ch1, ui), so each one's own folder is made
            // before it is written.
            fs::create_directories((root / "scenes" / rel).parent_path());
            std::ofstream(root / "scenes" / rel) << text;
        }
        Tree tree;
        std::vector<Fault> faults;
        // Each manifest here is well formed, and its fault is one Generate has to find; a parse
        // failure would mean the case tests something else. The label "scenes" matters for faults
        // that name a second place: "also made at scenes/ch1/A.scn:2" is matched as written,
        // without the temporary directory's path.
        ASSERT_TRUE(ParseTree((root / "scenes").string(), tree, faults, "scenes")) << FaultText(faults);
        Output out;
        EXPECT_FALSE(Generate(tree, ReadKnown(root.string(), true), out, faults));
        const std::string text = FaultText(faults);
        // The fault may stand anywhere in the text, so others beside it do no harm, and a case may
        // give only the start of a message, as "no room left in the scene for" does.
        EXPECT_NE(text.find(std::string("scenes/") + c.fault), std::string::npos) << text;
    }
}

TEST(Generate, KnownNamesAreNotMadeAgain) {
    // The fixture's data defines "MenuButton", "ID_OK" and the font "small":
    // a manifest using them makes none of them.
    const Output out = GenerateOne("scene A 1\nuses model MenuButton\nuses text ID_OK\nuses font small\n"
                                   "uses sound hum\nuses model Fresh\n");
    // ID_OK is the only text the manifest names, and the data has it, so the list of new texts
    // must be empty.
    EXPECT_TRUE(out.texts.empty());
    const std::string models = ChapterOneModels(out);
    EXPECT_EQ(models.find("\"MenuButton\""), std::string::npos);
    // This also shows that the models file was made at all, without which the check above would
    // pass on an empty string.
    EXPECT_NE(models.find("<Model id=\"Fresh\">"), std::string::npos);
}

// A zone's own line: the text "ID_<panel>_<zone>" the scene says when no
// code takes a click on it, with its words as written.
TEST(Generate, AZonesLineIsATextOfItsPanelAndName) {
    // The quotes around the whole "say=..." keep its spaces from splitting it. The zone sits below
    // shelf, but the key takes only the last part of its path: "ID_" + "ch1_A" + "_zone_jar".
    const Output out = GenerateOne("scene A 1 closeup\nnode shelf 0 0 100 100\n"
                                   "node shelf/zone_jar 10 10 20 20 \"say=The jar is empty.\"\n");
    // The lines below read texts[0], so the test must stop here when the list is empty.
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(out.texts[0].key, "ID_ch1_A_zone_jar");
    EXPECT_EQ(out.texts[0].value, "The jar is empty.");
}

// A model the code loads into a node (a fire's burning look) made like the
// node: the node's own sprite, size, sort and label, and not the plain
// 64 x 64 picture of a name the code reads.
TEST(Generate, AModelMadeLikeANodeIsTheNodesPicture) {
    // The second pair checks what the first does not: a node of the main panel, whose id starts
    // with "Main_ch1_A", a name with a space, which needs the quotes both where it is declared and
    // in like=, and a sort of the node's own.
    const std::string models = ChapterOneModels(GenerateOne("scene A 1\nnode bg_fire 40 240 180 200 \"label=Flames\"\n"
                                                            "main node \"bg_smoke 1\" 0 0 30 20 sort=4\n"
                                                            "uses model burning like=bg_fire\n"
                                                            "uses model \"smoking\" \"like=bg_smoke 1\"\n"));
    // The sprites a model's line holds, after its id.
    auto inner = [&](const std::string& id) {
        // The closing quote and bracket belong to the search, so an id that only begins with this
        // one does not match.
        const size_t at = models.find("<Model id=\"" + id + "\">");
        // The answer for a missing model holds its id. Were both models of a case missing, two
        // empty strings would compare equal and the test would pass; these two differ and it
        // fails.
        if (at == std::string::npos) return std::string("(no model " + id + ")");
        const size_t from = models.find('>', at) + 1;
        return models.substr(from, models.find("</Model>", from) - from);
    };
    const struct {
        const char* model;
        const char* node;
        const char* size;
    } cases[] = {{"burning", "ch1_A.bg_fire", "w=\"180\" h=\"200\""},
                 {"smoking", "Main_ch1_A.bg_smoke 1", "w=\"30\" h=\"20\" sort=\"4\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(inner(c.model), inner(c.node));
        // Being equal is not enough, as both could be wrong in the same way; the node's written
        // size (and sort for the smoke) must be there too.
        EXPECT_NE(inner(c.model).find(c.size), std::string::npos) << inner(c.model);
    }
}

// What a player sees of the generated data: captions once, texts in boxes
// that hold them, panels and tutorials on their layers, arrows matching the
// pointer. Each case names what it looks for in one generated file.
TEST(Generate, LayoutOfTheGeneratedData) {
    testutil::TempDir tempDir;
    const fs::path root = tempDir.path();
    // Small manifests whose numbers the cases below build on. In Close.scn bg_screw and bg_lid
    // cover the same spot on bg_cover, one without a sort and one with its own; Go has a caption
    // and Stay has none. Box and Tray both have a ground over the full 800 x 520, but only Tray's
    // node lies where the title would be.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"ch1/Close.scn",
         "scene Close 1\n"
         "node bg_cover 100 40 400 400\n"
         "node bg_screw 120 60 40 40\n"
         "node bg_lid 120 60 40 40 sort=2\n"
         "node sign 200 300 200 60 text=ID_SIGN\n"
         "node Hint_text 200 380 200 40\n"
         "node zone_text 20 300 160 60 sign=Notice\n"
         "node Go 520 40 120 48 action=close text=ID_GO\n"
         "node Stay 520 120 120 48 action=close\n"
         "node bg_door 560 180 200 200\n"
         "goto Search 600 200 120 120\n"
         "goto Search2 340 460 120 56\n"
         "uses tutorial Wait1 wait\n"
         "uses tutorial Told1\n"
         "uses dialog Talk1 2\n"},
        {"ch1/Search.scn", "scene Search 1\ngoto Close 340 460 120 56 hidden\ngoto Search2 40 60 100 100\n"
                           "pool labels label_ 8\npool decoys 13\n"},
        {"ch1/Search2.scn", "scene Search2 1\nplace \"Back door\"\ngoto Close 40 40 100 100\n"},
        {"ch1/Porch.scn", "scene Porch 1\ngoto Search2 40 40 100 100\n"},  // where the chapter starts
        {"mg/Box.scn", "minigame Box 1\nnode board 600 40 100 400 action=lockbox\nnode card 100 100 200 100\n"
                       "node card/label_sum 10 10 80 30 text=ID_SUM\nnode bg_ground 0 0 800 520 sort=-5\n"},
        {"mg/Tray.scn", "minigame Tray 1\nnode bg_ground 0 0 800 520 sort=-5\nnode tray 100 20 600 400\n"},
        {"ui/Ask.scn", "panel Ask modal title=ID_ASK_TITLE\nnode bg_back 200 150 400 240\n"},
        {"ui/Own.scn", "panel Own modal layer=3\n"},
    };
    for (const auto& [rel, text] : files) {
        fs::create_directories((root / "scenes" / rel).parent_path());
        std::ofstream(root / "scenes" / rel) << text;
    }
    fs::create_directories(root / "data");
    fs::copy(kFixtures + "/src/data", root / "data", fs::copy_options::recursive);
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree((root / "scenes").string(), tree, faults)) << FaultText(faults);
    Output out;
    ASSERT_TRUE(Generate(tree, ReadKnown(root.string(), true), out, faults)) << FaultText(faults);
    // Listing gives every generated text by its path, with the pictures' drawing recipes together
    // under "recipes.txt".
    const std::map<std::string, std::string> made = scenekit_test::Listing(out);
    // A file that was not made reads as empty, so the case looking into it fails on its expected
    // fragment instead of the test breaking off.
    auto file = [&](const std::string& path) {
        const auto it = made.find(path);
        return it == made.end() ? std::string() : it->second;
    };
    // The recipe of one picture (up to the next "== ").
    auto recipe = [&](const std::string& path) {
        const std::string all = file("recipes.txt");
        // The line break after the path makes the match whole: a longer path that starts with this
        // one is passed over.
        const size_t at = all.find("== " + path + "\n");
        if (at == std::string::npos) return std::string();
        // The search starts 3 characters on, past this recipe's own "== ", or it would find itself
        // and cut out nothing. The last recipe has no follower and runs to the end of the text.
        const size_t end = all.find("== ", at + 3);
        return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    // Picture paths are in lower case whatever the case of the names: panel ch1_Close gives
    // ch1_close, and its node Go gives go.png.
    const std::string ch1 = "data/scenes/ch1/", gfx = "data/scenes/ch1/gfx/ch1_close/";
    struct Case {
        const char* what;
        std::string text;  // where to look
        const char* has;   // must be there
        const char* lacks; // must not be there (may be empty)
    };
    // Positions in panels.xml are absolute: label_sum at 10,10 in card at 100,100 stands at
    // 110,110. A boxed text keeps 8 from the sides and 4 from top and bottom: the 200 x 60 sign
    // gives a Rect from 8,4 to 192,56. The way back's plate fits within its frame, 3 thick: x from
    // 3 to 117 of 120, bottom at 35 + 18 = 53 of 56, its words centred at 60. Text over a frame of
    // sort 5 takes 6.
    const Case cases[] = {
        {"a button with a caption shows only the caption", recipe(gfx + "go.png"), "rect 0 0 120 48", "\"Go\""},
        {"a button without one keeps its name", recipe(gfx + "stay.png"), "\"Stay\"", ""},
        {"a caption wraps in its button", file(ch1 + "panels.xml"),
         "<PanelControl name=\"Go\" type=\"Button\" mdl_idx=\"ch1_Close.Go\" x=\"520\" y=\"40\">\n"
         "      <Text text=\"$ID_GO\" font=\"small\" align=\"Expand\"",
         ""},
        {"a text box is opaque and nameless", recipe(gfx + "sign.png"), "rect 0 0 200 60 FF1E1A2A", "\"sign\""},
        {"its text lies inside it, above its picture", file(ch1 + "models.xml"),
         "<Model id=\"ch1_Close.sign\"><Sprite texture=\"data/scenes/ch1/gfx/ch1_close/sign.png\" w=\"200\" h=\"60\" "
         "sort=\"3\" txt_block=\"1\"/><Rect xmin=\"8\" ymin=\"4\" xmax=\"192\" ymax=\"56\" sort=\"4\"/></Model>",
         ""},
        {"a box named for a text is one too", recipe(gfx + "hint_text.png"), "FF1E1A2A", "\"Hint_text\""},
        {"a zone's sign says its words, also a text's zone's", recipe(gfx + "bg_sign_text.png"), "\"Notice\"",
         "FF1E1A2A"},
        {"a decoration on an earlier one draws above it", file(ch1 + "models.xml"),
         "ch1_close/bg_screw.png\" w=\"40\" h=\"40\" sort=\"3\"", ""},
        {"an own sort stays", file(ch1 + "models.xml"), "ch1_close/bg_lid.png\" w=\"40\" h=\"40\" sort=\"2\"", ""},
        {"a way up: the up arrow's pointer", file(ch1 + "panels.xml"),
         "<PanelControl name=\"zone_goto_Search\" mdl_idx=\"ch1_Close.zone_goto_Search\" x=\"600\" y=\"200\" "
         "data=\"13\"/>",
         ""},
        {"a way back: the down arrow, the navigation pointer", file(ch1 + "panels.xml"),
         "<PanelControl name=\"zone_goto_Search2\" mdl_idx=\"ch1_Close.zone_goto_Search2\" x=\"340\" y=\"460\"/>", ""},
        {"a way is drawn in the scene at all times: its sign a picture of its own beside its zone, below it",
         file(ch1 + "panels.xml"),
         "    <PanelControl name=\"bg_way_goto_Search2\" mdl_idx=\"ch1_Close.bg_way_goto_Search2\" x=\"340\" "
         "y=\"460\"/>\n    <PanelControl name=\"zone_goto_Search2\"",
         ""},
        {"the sign lies below its zone", file(ch1 + "models.xml"),
         "<Model id=\"ch1_Close.bg_way_goto_Search2\"><Sprite texture=\"data/scenes/ch1/gfx/ch1_close/"
         "bg_way_goto_search2.png\" w=\"120\" h=\"56\" sort=\"5\"",
         ""},
        {"a hidden way's sign is hidden with it", file(ch1 + "panels.xml"),
         "    <PanelControl name=\"bg_way_goto_Close\" mdl_idx=\"ch1_Search.bg_way_goto_Close\" x=\"340\" y=\"460\" "
         "hide=\"true\"/>\n    <PanelControl name=\"zone_goto_Close\" mdl_idx=\"ch1_Search.zone_goto_Close\" "
         "x=\"340\" y=\"460\" hide=\"true\"/>",
         ""},
        {"the way back's sign: a solid doorway's frame, the place it leads to on a solid plate along its bottom",
         recipe(gfx + "bg_way_goto_search2.png"),
         "frame 0 0 120 56 3 FFE8D8A8\nrect 3 35 114 18 FF302418\ntext 60 36 12 center FFE8D8A8 \"Back door\"\n", ""},
        {"... and above it a solid painted arrow pointing down", recipe(gfx + "bg_way_goto_search2.png"),
         "poly FF302418 60,28 ", ""},
        {"a way's zone shows only its outline", recipe(gfx + "zone_goto_search2.png"), "frame 0 0 120 56 2 50FFFFFF",
         "poly"},
        {"a way into a search shows a magnifying glass, no arrow", recipe(gfx + "bg_way_goto_search.png"),
         "circle ", "poly FFE8D8A8"},
        {"a picture over the whole backdrop is the scene's ground: the place's title at its top, no word in its "
         "middle",
         recipe(ch1 + "gfx/box/bg_ground.png"), "\nrect 0 0 800 520 ", "\"Ground\""},
        {"... titled at its top where nothing is drawn over the title", recipe(ch1 + "gfx/box/bg_ground.png"),
         "\"Box\"\n", ""},
        {"... and nothing where a picture over it would cut the title", recipe(ch1 + "gfx/tray/bg_ground.png"),
         "\nrect 0 0 800 520 ", "text "},
        {"a minigame above every scene", file(ch1 + "panels.xml"), "<Panel name=\"Box\" layer=\"7\">", ""},
        {"a modal panel above the highlights", file("data/scenes/ui.xml"),
         "<Panel name=\"Ask\" modal=\"true\" layer=\"10\">", ""},
        {"a modal panel's own layer stays", file("data/scenes/ui.xml"), "<Panel name=\"Own\" modal=\"true\" layer=\"3\">",
         ""},
        {"a title across the top of the backdrop", file("data/scenes/ui.xml"),
         "<PanelControl name=\"title\" mdl_idx=\"Ask.title\" x=\"200\" y=\"154\">\n"
         "      <Text text=\"$ID_ASK_TITLE\" font=\"small\" align=\"Expand\"",
         ""},
        {"the titled backdrop carries no name", recipe("data/scenes/gfx/ask/bg_back.png"), "rect 0 0 400 240",
         "\"bg_back\""},
        {"a waiting tutorial's text: a box at its place", file("data/scenes/tutorials.xml"),
         "<State val=\"0\" plus=\"CLICK\" text=\"0\" x=\"160\" y=\"40\">", ""},
        {"... wrapped from its left edge", file("data/scenes/ui.xml"),
         "<PanelControl name=\"text_1\" mdl_idx=\"Tut_Wait1.text\" x=\"160\" y=\"40\">\n"
         "      <Text font=\"small\" align=\"LEFT|TOP|EXPAND\"",
         ""},
        {"... opaque, the text above it", file("data/scenes/items.xml"),
         "<Model id=\"Tut_Wait1.text\"><Sprite texture=\"data/scenes/gfx/panels/tut_wait1_text.png\" w=\"480\" h=\"64\" "
         "sort=\"1\" txt_block=\"512\"/><Rect xmin=\"8\" ymin=\"4\" xmax=\"472\" ymax=\"60\" sort=\"2\"/>",
         ""},
        {"a framed tutorial's text inside the frame's margin", file("data/scenes/ui.xml"),
         "<PanelControl name=\"text_1\" mdl_idx=\"Tut_Told1.text\" x=\"190\" y=\"116\">", ""},
        {"... above the frame (sort 5)", file("data/scenes/items.xml"),
         "<Model id=\"Tut_Told1.text\"><Rect xmin=\"0\" ymin=\"0\" xmax=\"420\" ymax=\"176\" sort=\"6\"/>", ""},
        {"a dialog's pages at the text's place", file("data/scenes/tutorials.xml"),
         "<State val=\"1\" plus=\"CLICK\" ok=\"true\" text=\"1\" x=\"190\" y=\"116\"/>", ""},
        {"a captioned label's text sorts above its parent's picture", file(ch1 + "models.xml"),
         "<Model id=\"Box.card/label_sum\"><Rect xmin=\"0\" ymin=\"0\" xmax=\"80\" ymax=\"30\" sort=\"4\"/></Model>",
         ""},
        {"... on its box's model", file(ch1 + "panels.xml"),
         "<PanelControl name=\"label_sum\" mdl_idx=\"Box.card/label_sum\" x=\"110\" y=\"110\">\n"
         "        <Text text=\"$ID_SUM\" font=\"small\" align=\"Expand\"",
         ""},
        {"eight labels in four columns of the list", file(ch1 + "panels.xml"),
         "<PanelControl name=\"label_4\" x=\"518\" y=\"550\">", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fragments are matched byte for byte, line breaks and indentation included, so a
        // change in how the XML is laid out fails here as well as a change in its values.
        EXPECT_NE(c.text.find(c.has), std::string::npos) << c.text;
        // An empty lacks has to be skipped: an empty string is found at 0 in any text, so the
        // check would fail each time.
        if (*c.lacks) { EXPECT_EQ(c.text.find(c.lacks), std::string::npos) << c.text; }
    }
    // A picture under a way says its caption clear of the way's sign (its
    // arrow or glass and its plate), where the picture has room.
    Rect2 mark, plate;
    // The marks are for a way of 120 x 120, the size of Close.scn's goto Search, and count from
    // the way's own corner; the checks below add its place, 600,200. The whole way, 600 to 720 by
    // 200 to 320, lies on bg_door, which covers 560 to 760 by 180 to 380.
    WaySignMarks(120, 120, mark, plate);
    int doors = 0;
    for (const CaptionBox& c : out.captionBoxes) {
        if (c.node != "bg_door") continue;
        ++doors;
        const Rect2 box{c.x, c.y, c.w, c.h};
        EXPECT_FALSE(box.Meets({600 + mark.x, 200 + mark.y, mark.w, mark.h})) << c.x << "," << c.y;
        EXPECT_FALSE(box.Meets({600 + plate.x, 200 + plate.y, plate.w, plate.h})) << c.x << "," << c.y;
        // Without this a caption moved right off its door would pass the two checks above.
        EXPECT_TRUE(box.Meets({560, 180, 200, 200}));
    }
    // One and only one caption: with none, the loop would have checked nothing and the test would
    // still pass.
    EXPECT_EQ(doors, 1);
    // The signs as the lint reads them: back down, on up, a search's glass;
    // back is where the player came from, wherever the way lies.
    std::map<std::string, std::string> signs;
    // The glass is asked for first, so a way into a search reads "glass" whichever direction it
    // has. The key holds the panel too, because zones of the same name, such as zone_goto_Close,
    // are in two scenes.
    for (const WaySign& w : out.waySigns)
        signs[w.panel + "/" + w.zone] = w.place + (w.search ? " glass" : w.down ? " down" : " up");
    // From Porch, the start, the player reaches Search2, then Close, then Search. So Close to
    // Search2 leads back (down) and Search2 to Close leads on (up). "Back door" is the place line
    // of Search2.scn; Close has no such line and goes by its scene name.
    EXPECT_EQ(signs["ch1_Close/zone_goto_Search2"], "Back door down");
    EXPECT_EQ(signs["ch1_Close/zone_goto_Search"], "Search glass");
    EXPECT_EQ(signs["ch1_Search/zone_goto_Close"], "Close down");
    EXPECT_EQ(signs["ch1_Search/zone_goto_Search2"], "Back door down");  // high on the wall, out of the search
    EXPECT_EQ(signs["ch1_Search2/zone_goto_Close"], "Close up");
    EXPECT_EQ(signs["ch1_Porch/zone_goto_Search2"], "Back door up");
    // The decoys stay below the backdrop's title line.
    const std::string panels = file(ch1 + "panels.xml");
    // Each round looks from one past the last find, or it would stop at the same decoy for ever.
    for (size_t at = panels.find("name=\"decoy"); at != std::string::npos; at = panels.find("name=\"decoy", at + 1)) {
        const size_t y = panels.find(" y=\"", at);
        // Skips the 4 characters of the attribute's opening to reach the digits; atoi stops at the
        // closing quote.
        EXPECT_GE(std::atoi(panels.c_str() + y + 4), 40) << panels.substr(at, 80);
    }
    // The texts the lint measures: the boxes' captions, the tutorials' pages
    // in their areas, the list's captions in a column each.
    std::map<std::string, std::string> boxes;
    // Each box becomes one line of text, so a failed check shows its size and wrapping together.
    // The sizes are compared without decimals, so w and h have to stay whole numbers.
    for (const TextBox& b : out.textBoxes)
        boxes[b.panel + "/" + b.control + " " + b.key] =
            std::to_string(b.w) + "x" + std::to_string(b.h) + (b.wrap ? " wrap" : "");
    // A box with a picture loses 8 on each side and 4 above and below: the sign 200 x 60 becomes
    // 184 x 52, and the tutorial's 480 x 64 becomes 464 x 56. Go's caption has the button's full
    // 120 x 48.
    EXPECT_EQ(boxes["ch1_Close/sign ID_SIGN"], "184x52 wrap");
    EXPECT_EQ(boxes["ch1_Close/Go ID_GO"], "120x48 wrap");
    EXPECT_EQ(boxes["Tut_Wait1/text_1 ID_Wait1_0"], "464x56 wrap");
    EXPECT_EQ(boxes["Dlg_Talk1/text_1 ID_Talk1_1"], "420x176 wrap");
    // The list's captions are filed under the one control name "label_*", and decoy13 is the last
    // of the 13 that Search.scn asks for. A column's caption is not wrapped, so it must fit its
    // 111 in one line.
    EXPECT_EQ(boxes["Gameplay/label_* ID_CH1_Search_decoy13"], "111x28");
    EXPECT_EQ(boxes["Ask/title ID_ASK_TITLE"], "384x32 wrap");
}

#ifdef QHDATAGEN_EXE
// The whole tool: pictures drawn, tones written, texts joined, the same bytes twice.
TEST(Generate, QhdatagenWritesTheSameTreeTwice) {
    testutil::TempDir tempDir;
    const fs::path base = tempDir.path();
    // Both runs read the same source and write to separate directories, so the second cannot pick
    // up files of the first.
    for (const char* run : {"a", "b"}) {
        const std::string command = std::string(QHDATAGEN_EXE) + " " + kFixtures + "/src " + (base / run).string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::vector<std::string> files;
    // Paths are kept relative, to be looked up under b as well, and with forward slashes on every
    // platform.
    for (const auto& entry : fs::recursive_directory_iterator(base / "a"))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), base / "a").generic_string());
    // A directory is listed in no promised order; sorting makes failures come out in the same
    // order each time.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ReadFile(base / "a" / f), ReadFile(base / "b" / f));
    }
    // Every picture and clip of the generator is there; manifests are not.
    Output out;
    std::vector<Fault> faults;
    // The generator run in this process tells which pictures, clips and config names to expect;
    // the tool's tree on disk is then held against that.
    ASSERT_TRUE(GenerateFixture(out, faults)) << FaultText(faults);
    for (const RecipeJob& j : out.pictures) EXPECT_TRUE(fs::is_regular_file(base / "a" / j.path)) << j.path;
    for (const RecipeJob& j : out.clips) EXPECT_TRUE(fs::is_regular_file(base / "a" / j.path)) << j.path;
    EXPECT_FALSE(fs::exists(base / "a/scenes"));
    const std::string wav = ReadFile(base / "a/data/scenes/sound/tone4.wav");
    // A plain PCM wave file has a header of 44 bytes, so more than that means there are samples
    // behind it.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Bytes 4 to 7 hold the RIFF size, which depends on the clip's length, and are left out.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // The texts joined the table after the hand-written ones (UTF-16LE).
    const std::string table = ReadFile(base / "a/data/EN/texts.txt");
    std::string ascii;
    // Starts after the two bytes of the byte order mark and keeps the low byte of each pair, which
    // is the whole character for ASCII. The lines looked for below are all ASCII.
    for (size_t i = 2; i + 1 < table.size(); i += 2) ascii += table[i];
    // Found at 0 means that the hand-written lines open the table, in their old order, with the
    // generated ones somewhere after them.
    EXPECT_EQ(ascii.find("ID_OK;OK\r\nID_NEXT;Next\r\n"), 0u) << ascii;
    // The line break before the key shows that the entry starts a line of its own.
    EXPECT_NE(ascii.find("\r\nID_HALL_SIGN;The hall\r\n"), std::string::npos) << ascii;
    const std::string config = ReadFile(base / "a/data/config.xml");
    for (const std::string& f : out.late) EXPECT_NE(config.find("<Data name=\"" + f + "\"/>"), std::string::npos) << f;
}

// With --scenes the manifests come from that directory, while the data still comes from the source
// tree. The fixture's own chapter 1 manifests must then leave no trace, neither as files nor as
// names in the config.
TEST(Generate, QhdatagenTakesTheManifestsFromElsewhere) {
    testutil::TempDir tempDir;
    const fs::path base = tempDir.path();
    // The chapter folders lie directly in the directory given to --scenes, with no scenes folder
    // between.
    fs::create_directories(base / "m/ch2");
    std::ofstream(base / "m/ch2/Porch.scn") << "scene Porch 2\nnode zone_gate 10 10 40 40\n";
    const std::string command = std::string(QHDATAGEN_EXE) + " --scenes " + (base / "m").string() + " " + kFixtures +
                                "/src " + (base / "out").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string panels = ReadFile(base / "out/data/scenes/ch2/panels.xml");
    EXPECT_NE(panels.find("<Panel name=\"ch2_Porch\">"), std::string::npos) << panels;
    EXPECT_FALSE(fs::exists(base / "out/data/scenes/ch1"));
    const std::string config = ReadFile(base / "out/data/config.xml");
    EXPECT_NE(config.find("data/scenes/ch2/panels.xml"), std::string::npos);
    EXPECT_EQ(config.find("data/scenes/ch1/"), std::string::npos);
}

// A fault in a manifest must reach the caller in two ways: as a failing exit status, and as a
// message on the error stream with file and line.
TEST(Generate, QhdatagenStopsOnAManifestFault) {
    testutil::TempDir tempDir;
    const fs::path base = tempDir.path();
    fs::create_directories(base / "src/scenes/ch1");
    fs::create_directories(base / "src/data");
    std::ofstream(base / "src/scenes/ch1/A.scn") << "scene A 1\nnode x 1 2 3\n";
    const std::string log = (base / "log.txt").string();
    const std::string command = std::string(QHDATAGEN_EXE) + " " + (base / "src").string() + " " +
                                (base / "out").string() + " 2>" + log;
    // Only zero or not is checked, because how std::system packs the exit status differs between
    // platforms.
    EXPECT_NE(std::system(command.c_str()), 0);
    // The message carries the manifest's full path here; the search begins at /src because the
    // temporary directory before it changes from run to run.
    EXPECT_NE(ReadFile(log).find("/src/scenes/ch1/A.scn:2: usage: node PATH X Y W H"), std::string::npos)
        << ReadFile(log);
}
#endif
