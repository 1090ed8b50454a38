// The kit's options on a fixture of their own (fixtures/kit): a pool named
// by a pattern and pools with silhouettes, a recipe beside its manifest, hit
// masks and a ring's hit polygons, a close-up, a plain panel, looping and
// played animations and the fixed meanings of used ones. The generator gives
// the expected files twice; misuse is named by file and line; qhdatagen
// draws the same tree from a recipe beside the manifest as from its twin
// under the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tests/tools/scenekit/ExpectedTree.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"

namespace fs = std::filesystem;
using namespace scenekit;
using scenekit_test::FaultText;
using scenekit_test::ReadFile;
using scenekit_test::WriteFile;

namespace {

const std::string kKit = std::string(QH_SCENEKIT_FIXTURES) + "/kit";

bool GenerateKit(Output& out, std::vector<Fault>& faults) {
    Tree tree;
    if (!ParseTree(kKit + "/src/scenes", tree, faults, "data/scenes")) return false;
    return Generate(tree, ReadKnown(kKit + "/src", true), out, faults);
}

// The text of a generated file; empty when it is not made.
std::string Made(const Output& out, const std::string& path) {
    for (const GeneratedFile& f : out.files)
        if (f.path == path) return f.bytes;
    return std::string();
}

// The element of a panel control or model that begins with HEAD, up to its end.
std::string Element(const std::string& xml, const std::string& head, const std::string& end) {
    const size_t at = xml.find(head);
    if (at == std::string::npos) return std::string();
    return xml.substr(at, xml.find(end, at) + end.size() - at);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// The expected files were read through once by hand; SCENEKIT_WRITE_EXPECTED=1
// writes new ones in place for a look.
TEST(KitOptions, FixtureMakesTheExpectedFilesTwice) {
    scenekit_test::ExpectGeneratedTwice(&GenerateKit, kKit + "/expected");
}

// A search's things lie scattered on its board (the largest picture under
// them), never over its edges nor over the scene's smaller pictures; a
// silhouette says what its object is.
TEST(KitOptions, ASearchsThingsLieOnItsBoard) {
    testutil::TempDir dir;
    WriteFile(dir.path() / "ch1" / "Den.scn",
              "scene Den 1\n"
              "node bg_table 100 80 600 400\n"
              "node bg_drawer 300 300 120 60 label=Drawer\n"
              "pool labels label_ 8\n"
              "pool object cup 1 shapes\n"
              "pool decoys 14 \"names=Thimble,Button,Marble,Feather,Ribbon,Pencil,Teaspoon,Domino,Acorn,"
              "Seashell,Whistle,Compass,Spool,Dice\"\n");
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(dir.str(), tree, faults, "data/scenes")) << FaultText(faults);
    Output out;
    ASSERT_TRUE(Generate(tree, ReadKnown(kKit + "/src", true), out, faults)) << FaultText(faults);
    const std::string panels = Made(out, "data/scenes/ch1/panels.xml");
    const std::string models = Made(out, "data/scenes/ch1/models.xml");
    int things = 0;
    std::set<int> rows;
    for (size_t at = panels.find("<PanelControl name=\""); at != std::string::npos;
         at = panels.find("<PanelControl name=\"", at + 1)) {
        const std::string control = panels.substr(at, panels.find('>', at) - at);
        const size_t nameAt = control.find('"') + 1;
        const std::string name = control.substr(nameAt, control.find('"', nameAt) - nameAt);
        if (name.rfind("bg_", 0) == 0 || name.rfind("label_", 0) == 0 || name.rfind("Shape_", 0) == 0 ||
            name.rfind("zone_", 0) == 0 || control.find("mdl_idx=\"ch1_Den.") == std::string::npos)
            continue;
        SCOPED_TRACE(name);
        ++things;
        const int x = std::atoi(control.c_str() + control.find(" x=\"") + 4);
        const int y = std::atoi(control.c_str() + control.find(" y=\"") + 4);
        const std::string sprite = Element(models, "<Model id=\"ch1_Den." + name + "\">", "/>");
        const int w = std::atoi(sprite.c_str() + sprite.find(" w=\"") + 4);
        const int h = std::atoi(sprite.c_str() + sprite.find(" h=\"") + 4);
        EXPECT_TRUE(x >= 100 && y >= 80 && x + w <= 700 && y + h <= 480) << control << " " << w << "x" << h;
        EXPECT_FALSE(x < 420 && 300 < x + w && y < 360 && 300 < y + h) << control << " over the drawer";
        rows.insert(y);
    }
    EXPECT_EQ(things, 15);
    // Hidden about the board, not laid out in rows from its corner.
    EXPECT_GT(rows.size(), 6u);
    EXPECT_NE(Element(panels, "<PanelControl name=\"Shape_cup\"", "</PanelControl>").find("$ID_CH1_Den_cup"),
              std::string::npos)
        << panels;
}

// What each option stands for, beyond the bytes above.
TEST(KitOptions, EachOptionMakesWhatItSays) {
    Output out;
    std::vector<Fault> faults;
    ASSERT_TRUE(GenerateKit(out, faults)) << FaultText(faults);
    const std::string panels = Made(out, "data/scenes/ch1/panels.xml");
    const std::string models = Made(out, "data/scenes/ch1/models.xml");

    // The named pool's objects and every pool object's hidden silhouette,
    // centred on its object.
    for (const char* name : {"screwdriver_00", "screwdriver_01", "screwdriver_02", "cup", "cup_1"}) {
        SCOPED_TRACE(name);
        const std::string object = Element(panels, "<PanelControl name=\"" + std::string(name) + "\"", "/>");
        const std::string shape = Element(panels, "<PanelControl name=\"Shape_" + std::string(name) + "\"", "/>");
        ASSERT_FALSE(object.empty()) << panels;
        ASSERT_FALSE(shape.empty()) << panels;
        EXPECT_NE(shape.find("hide=\"true\""), std::string::npos) << shape;
        const int ox = std::atoi(object.c_str() + object.find(" x=\"") + 4);
        const int sx = std::atoi(shape.c_str() + shape.find(" x=\"") + 4);
        // 56 wide, or as wide as its caption needs ("screwdriver").
        const std::string sprite = Element(models, "<Model id=\"ch1_Shed." + std::string(name) + "\">", "/>");
        const int w = std::atoi(sprite.c_str() + sprite.find(" w=\"") + 4);
        EXPECT_EQ(w, std::string(name).rfind("screwdriver", 0) == 0 ? 64 : 56) << sprite;
        EXPECT_EQ(sx, ox + w / 2) << object << "\n" << shape;
    }
    // The pictures say what a player reads: a thing to find its list's
    // caption, an item its text, a node its label=.
    std::string recipes;
    for (const RecipeJob& j : out.pictures) recipes += "== " + j.path + "\n" + j.recipe;
    auto picture = [&](const std::string& path) { return Element(recipes, "== " + path + "\n", "\n== "); };
    EXPECT_NE(picture("data/scenes/ch1/gfx/ch1_shed/cup_1.png").find("\"Tea\"\ntext 28 20 12 center FFFFFFFF \"cup\""),
              std::string::npos)
        << recipes;
    EXPECT_NE(picture("data/scenes/gfx/items/ch1_coin.png").find("\"Gold\"\ntext 32 32 12 center FFFFFFFF \"coin\""),
              std::string::npos)
        << recipes;
    EXPECT_NE(picture("data/scenes/ch1/gfx/ch1_shed/bg_crate.png").find("\"Old crate\""), std::string::npos)
        << recipes;
    // ...and the list's keys: one entry per pool.
    Tree tree;
    ASSERT_TRUE(ParseTree(kKit + "/src/scenes", tree, faults, "data/scenes")) << FaultText(faults);
    const std::vector<std::pair<std::string, int>> keys = SearchKeys(*tree.FindScene("Shed", 1));
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{{"lamp", 1}, {"jar", 1}, {"fan", 1},
                                                               {"screwdriver", 3}, {"cup", 2}}));

    // The lamp shows the picture of the recipe beside its manifest.
    EXPECT_NE(Element(models, "<Model id=\"ch1_Shed.lamp\">", "</Model>").find("texture=\"data/scenes/ch1/lamp.png\""),
              std::string::npos)
        << models;
    bool drawn = false;
    for (const RecipeJob& j : out.pictures) drawn = drawn || j.path == "data/scenes/ch1/lamp.png";
    EXPECT_TRUE(drawn);

    // A hit mask per hit=alpha node, from its sprite's rectangle.
    ASSERT_EQ(out.masks.size(), 2u);
    EXPECT_EQ(out.masks[0].path, "mask/ch1_Shed.lamp.msk");
    EXPECT_EQ(out.masks[0].picture, "data/scenes/ch1/lamp.png");
    EXPECT_EQ(out.masks[0].w, 64);
    EXPECT_EQ(out.masks[1].path, "mask/ch1_Shed.jar.msk");
    EXPECT_EQ(out.masks[1].w, 60);

    // The ring's hit: 16 quads.
    const std::string well = Element(models, "<Model id=\"ch1_Shed.zone_well\">", "</Model>");
    EXPECT_EQ(Count(well, "<Senszone>"), 16u) << well;
    EXPECT_EQ(Count(well, "<Vector"), 64u) << well;

    // The fan turns from the start, for ever.
    EXPECT_NE(Element(panels, "<PanelControl name=\"fan\"", "/>").find("animation=\"spin\""), std::string::npos);
    EXPECT_NE(Made(out, "data/scenes/anim/spin.xml").find("<Splines loop=\"true\">"), std::string::npos);
    // "hide" fades out and "show" fades in.
    EXPECT_NE(Made(out, "data/scenes/anim/hide.xml").find("<Point t=\"0\" x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/>"),
              std::string::npos);
    EXPECT_NE(Made(out, "data/scenes/anim/show.xml").find("<Point t=\"0\" x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/>"),
              std::string::npos);

    // The close-up: no "Main_" twin, a backdrop the size of the frame's
    // inside, no way back of its own although it is a stub.
    EXPECT_NE(panels.find("<Panel name=\"ch1_Drawer\">"), std::string::npos);
    EXPECT_EQ(panels.find("Main_ch1_Drawer"), std::string::npos);
    EXPECT_NE(Element(models, "<Model id=\"ch1_Drawer.bg_back\">", "</Model>").find("w=\"532\" h=\"398\""),
              std::string::npos)
        << models;
    EXPECT_EQ(Element(panels, "<Panel name=\"ch1_Drawer\">", "</Panel>").find("zone_goto"), std::string::npos);

    // The plain panels: one layer above the scene's, not modal, empty; the
    // close-up's above its frame (layer 5 in the data).
    const std::string ui = Made(out, "data/scenes/ui.xml");
    EXPECT_NE(ui.find("<Panel name=\"Overlay\" layer=\"1\">\n  </Panel>"), std::string::npos) << ui;
    EXPECT_NE(ui.find("<Panel name=\"Lid\" layer=\"6\">\n  </Panel>"), std::string::npos) << ui;
}

// Each misuse is named by its manifest's file and line.
TEST(KitOptions, FaultsNameFileAndLine) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // below the tree
        const char* fault;
    };
    const Case cases[] = {
        {{{"scenes/ch1/A.scn", "scene A 1\nnode fan 0 0 10 10 play=whirl\n"}},
         "scenes/ch1/A.scn:2: \"fan\" plays \"whirl\", which neither the data nor an 'anim' or 'uses anim' line makes"},
        {{{"scenes/ch1/A.scn", "scene A 1 closeup\n"}},
         "scenes/ch1/A.scn:1: a close-up opens in the frame \"Minigame\", which the data does not define"},
        {{{"scenes/ch1/A.scn", "scene A 1\ngoto B 0 0 10 10\n"},
          {"scenes/ch1/B.scn", "scene B 1 closeup\n"},
          {"data/panels/frame.xml", "<Panels><Panel name=\"Minigame\"/></Panels>"}},
         "scenes/ch1/A.scn:2: \"zone_goto_B\" goes to the close-up \"B\", which opens in its frame by 'gomini'"},
        {{{"scenes/ch1/A.scn", "scene A 1\ngomini B 0 0 10 10\n"}, {"scenes/ch1/B.scn", "scene B 1\n"}},
         "scenes/ch1/A.scn:2: \"zone_gomini_B\" opens \"B\" in the close-ups' frame, but it is no close-up "
         "('scene B 1 closeup')"},
        {{{"scenes/ch1/A.scn", "scene A 1\nuses panel Over plain\n"}, {"scenes/ch1/B.scn", "scene B 1\nuses panel Over\n"}},
         "scenes/ch1/B.scn:2: \"Over\" is made as a plain panel for another 'uses panel' line"},
        {{{"scenes/ch1/A.scn", "scene A 1\nuses panel Hand plain\n"},
          {"data/panels/hand.xml", "<Panels><Panel name=\"Hand\"/></Panels>"}},
         "scenes/ch1/A.scn:2: \"Hand\" is a plain panel here, but the data or a manifest defines it"},
        {{{"scenes/ch1/A.scn", "scene A 1\nnode pic 0 0 10 10 art=gone.png\n"}, {"scenes/ch2/gone.png.img", "size 1 1\n"}},
         "scenes/ch1/A.scn:2: art \"gone.png\" is no picture of the data nor a recipe beside the manifest"},
        {{{"scenes/ch1/A.scn", "scene A 1\nnode pic 0 0 10 10 art=../../x.png\n"}, {"x.png.img", "size 1 1\n"}},
         "scenes/ch1/A.scn:2: art \"../../x.png\" is no picture of the data nor a recipe beside the manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        testutil::TempDir temp;
        const fs::path root = temp.path();
        WriteFile(root / "data/EN/texts.txt.utf8", "ID_OK;OK\n");
        for (const auto& [rel, text] : c.files) WriteFile(root / rel, text);
        Tree tree;
        std::vector<Fault> faults;
        ASSERT_TRUE(ParseTree((root / "scenes").string(), tree, faults, "scenes")) << FaultText(faults);
        Output out;
        EXPECT_FALSE(Generate(tree, ReadKnown(root.string(), true), out, faults));
        const std::string text = FaultText(faults);
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    }
}

// Recipes beside the manifests: in a manifest's folder or below it, PNG only.
TEST(KitOptions, RecipesBesideTheManifests) {
    testutil::TempDir temp;
    const fs::path root = temp.path();
    WriteFile(root / "ch1/A.scn", "scene A 1\nnode a 0 0 8 8 art=art/a.png\nnode b 0 0 8 8 art=../mg/b.png\n");
    WriteFile(root / "ch1/art/a.png.img", "size 8 8\n");
    WriteFile(root / "mg/b.png.img", "size 8 8\n");
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(root.string(), tree, faults, "m")) << FaultText(faults);
    EXPECT_EQ(tree.recipes.size(), 2u);
    Output out;
    ASSERT_TRUE(Generate(tree, Known(), out, faults)) << FaultText(faults);
    const std::string models = Made(out, "data/scenes/ch1/models.xml");
    EXPECT_NE(models.find("texture=\"data/scenes/ch1/art/a.png\""), std::string::npos) << models;
    EXPECT_NE(models.find("texture=\"data/scenes/mg/b.png\""), std::string::npos) << models;

    WriteFile(root / "top.png.img", "size 1 1\n");
    WriteFile(root / "ch1/photo.jpg.img", "size 1 1\n");
    EXPECT_FALSE(ParseTree(root.string(), tree, faults, "m"));
    const std::string text = FaultText(faults);
    EXPECT_NE(text.find("m/top.png.img: picture recipes live below ch<N>/, mg/ or ui/, beside their manifests"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("m/ch1/photo.jpg.img: a picture recipe beside the manifests is named NAME.png.img"),
              std::string::npos)
        << text;
}

// `cut`: the node's picture is its art's recipe whole, then cleared (copy,
// clear) but for the node's polygon laid on its part of the art; the sprite
// shows that part of it, and its hit mask is read from it. Without a
// polygon or a part there is nothing to cut by; a cut needs a recipe.
TEST(KitOptions, ACutNodeShowsItsPolygonOfTheArtAndNothingElse) {
    testutil::TempDir temp;
    const fs::path root = temp.path();
    const std::string whole = "size 40 30\nfill FF112233\n";
    WriteFile(root / "mg/whole.png.img", whole);
    WriteFile(root / "mg/Jig.scn",
              "minigame Jig 8\nnode piece 5 5 10 12 shape=poly:0,0;10,0;0,12 hit=alpha art=whole.png@4,6,10,12 cut\n");
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(root.string(), tree, faults, "m")) << FaultText(faults);
    Output out;
    ASSERT_TRUE(Generate(tree, Known(), out, faults)) << FaultText(faults);
    std::string cutPath;
    for (const RecipeJob& j : out.pictures)
        if (j.recipe == whole + "\nblend copy\npoly 00000000 0,0 4096,0 4096,4096 0,4096 0,0 4,6 14,6 4,18 4,6\n")
            cutPath = j.path;
    ASSERT_FALSE(cutPath.empty()) << "no picture cut to the polygon";
    const std::string models = Made(out, "data/scenes/ch8/models.xml");
    EXPECT_NE(models.find("texture=\"" + cutPath + "\" tx=\"4\" ty=\"6\" w=\"10\" h=\"12\""), std::string::npos)
        << models;
    bool masked = false;
    for (const MaskJob& mask : out.masks) masked = masked || mask.picture == cutPath;
    EXPECT_TRUE(masked) << "the hit mask is not read from the cut picture";

    const struct {
        const char* node;
        const char* fault;
    } cases[] = {
        {"node piece 0 0 10 10 art=whole.png@0,0,10,10 cut", "cut needs shape=poly:... and art=FILE@X,Y,W,H"},
        {"node piece 0 0 10 10 shape=poly:0,0;10,0;0,10 art=whole.png cut", "cut needs shape=poly"},
        {"node piece 0 0 10 10 shape=poly:0,0;10,0;0,10 art=data/gfx/a.png@0,0,10,10 cut",
         "cut art \"data/gfx/a.png\" is no recipe beside the manifest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        WriteFile(root / "mg/Jig.scn", std::string("minigame Jig 8\n") + c.node + "\n");
        Tree bad;
        std::vector<Fault> badFaults;
        Known known;
        known.files.insert("data/gfx/a.png");
        Output badOut;
        const bool parsed = ParseTree(root.string(), bad, badFaults, "m");
        if (parsed) {
            EXPECT_FALSE(Generate(bad, known, badOut, badFaults));
        }
        EXPECT_NE(FaultText(badFaults).find(c.fault), std::string::npos) << FaultText(badFaults);
    }
}

// `looks`: a button's art gives its four looks, each h + 4 below the last;
// only a button has looks.
TEST(KitOptions, AButtonsArtLooksLieOneUnderAnother) {
    testutil::TempDir temp;
    const fs::path root = temp.path();
    WriteFile(root / "mg/skip.png.img", "size 30 60\n");
    WriteFile(root / "mg/Jig.scn", "minigame Jig 8\nnode go 0 0 10 8 action=MGBack art=skip.png@20,2,10,8 looks\n");
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(root.string(), tree, faults, "m")) << FaultText(faults);
    Output out;
    ASSERT_TRUE(Generate(tree, Known(), out, faults)) << FaultText(faults);
    const std::string models = Made(out, "data/scenes/ch8/models.xml");
    const std::string looks[] = {"tx=\"20\" ty=\"2\" w=\"10\" h=\"8\" sort=\"20\" flag=\"B_NORMAL\"",
                                 "tx=\"20\" ty=\"14\" w=\"10\" h=\"8\" sort=\"20\" flag=\"B_ACTIVE\"",
                                 "tx=\"20\" ty=\"26\" w=\"10\" h=\"8\" sort=\"20\" flag=\"B_PRESSED\"",
                                 "tx=\"20\" ty=\"38\" w=\"10\" h=\"8\" sort=\"20\" flag=\"B_DISABLED\""};
    for (const std::string& look : looks) EXPECT_NE(models.find(look), std::string::npos) << look << "\n" << models;

    WriteFile(root / "mg/Jig.scn", "minigame Jig 8\nnode plate 0 0 10 8 art=skip.png@20,2,10,8 looks\n");
    Tree bad;
    ASSERT_TRUE(ParseTree(root.string(), bad, faults, "m")) << FaultText(faults);
    Output badOut;
    EXPECT_FALSE(Generate(bad, Known(), badOut, faults));
    EXPECT_NE(FaultText(faults).find("Jig.scn:2: \"plate\" is no button: looks are a button's"), std::string::npos)
        << FaultText(faults);
}

// `key=`: the button's panel entry names the key that presses it; a key on
// a node with no action, or a key the panels do not know, is a fault.
TEST(KitOptions, AKeyPressesAButton) {
    testutil::TempDir temp;
    const fs::path root = temp.path();
    WriteFile(root / "mg/Jig.scn", "minigame Jig 8\nnode shut 0 0 10 8 action=MGBack key=ESC\n");
    Tree tree;
    std::vector<Fault> faults;
    ASSERT_TRUE(ParseTree(root.string(), tree, faults, "m")) << FaultText(faults);
    Output out;
    ASSERT_TRUE(Generate(tree, Known(), out, faults)) << FaultText(faults);
    const std::string panels = Made(out, "data/scenes/ch8/panels.xml");
    const size_t shut = panels.find("<PanelControl name=\"shut\"");
    ASSERT_NE(shut, std::string::npos) << panels;
    const size_t end = panels.find("</PanelControl>", shut);
    EXPECT_NE(panels.substr(shut, end - shut).find("<Shortcut val=\"ESC\"/>"), std::string::npos) << panels;

    for (const auto& [node, fault] : std::vector<std::pair<std::string, std::string>>{
             {"node shut 0 0 10 8 key=ESC", "Jig.scn:2: key=ESC needs an action=..."},
             {"node shut 0 0 10 8 action=MGBack key=F1", "Jig.scn:2: unknown key 'F1' (ESC, ENTER)"}}) {
        SCOPED_TRACE(node);
        WriteFile(root / "mg/Jig.scn", "minigame Jig 8\n" + node + "\n");
        Tree bad;
        std::vector<Fault> badFaults;
        EXPECT_FALSE(ParseTree(root.string(), bad, badFaults, "m"));
        EXPECT_NE(FaultText(badFaults).find(fault), std::string::npos) << FaultText(badFaults);
    }
}

#ifdef QHDATAGEN_EXE
namespace {

bool RunQhdatagen(const fs::path& src, const fs::path& out, const fs::path& log) {
    const std::string command =
        std::string(QHDATAGEN_EXE) + " " + src.string() + " " + out.string() + " 2>" + log.string();
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> TreeFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// The lamp's recipe beside its manifest (art=lamp.png) or under the data at
// data/scenes/ch1/ (art=data/scenes/ch1/lamp.png): the same tree, byte for
// byte, and its hit mask the picture's alpha.
TEST(KitOptions, QhdatagenDrawsTheSameTreeFromARecipeBesideTheManifestOrUnderTheData) {
    testutil::TempDir temp;
    const fs::path base = temp.path();
    fs::copy(kKit + "/src", base / "beside", fs::copy_options::recursive);
    fs::copy(kKit + "/src", base / "under", fs::copy_options::recursive);
    fs::create_directories(base / "under/data/scenes/ch1");
    fs::rename(base / "under/scenes/ch1/lamp.png.img", base / "under/data/scenes/ch1/lamp.png.img");
    const fs::path shed = base / "under/scenes/ch1/Shed.scn";
    std::string text = ReadFile(shed);
    const size_t at = text.find("art=lamp.png");
    ASSERT_NE(at, std::string::npos);
    WriteFile(shed, text.replace(at, 12, "art=data/scenes/ch1/lamp.png"));

    ASSERT_TRUE(RunQhdatagen(base / "beside", base / "a", base / "log.txt")) << ReadFile(base / "log.txt");
    ASSERT_TRUE(RunQhdatagen(base / "under", base / "b", base / "log.txt")) << ReadFile(base / "log.txt");
    const std::vector<std::string> files = TreeFiles(base / "a");
    EXPECT_EQ(files, TreeFiles(base / "b"));
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ReadFile(base / "a" / f), ReadFile(base / "b" / f));
    }

    // The lamp's mask: 64 x 64 cells, clear in the corner, solid in the middle.
    const std::string mask = ReadFile(base / "a/mask/ch1_Shed.lamp.msk");
    ASSERT_EQ(mask.size(), 12u + 64u * 64u);
    EXPECT_EQ(mask.substr(0, 12), std::string("KSAM\x04\x10\x00\x00\x40\x00\x40\x00", 12));
    EXPECT_EQ(static_cast<unsigned char>(mask[12 + 2 * 64 + 2]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(mask[12 + 32 * 64 + 32]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(mask[12 + 32 * 64 + 7]), 0x00) << "left of the disc";
    EXPECT_EQ(static_cast<unsigned char>(mask[12 + 32 * 64 + 9]), 0xFF) << "the disc's left edge";
}

// A fault in a recipe beside a manifest names the recipe's own line.
TEST(KitOptions, QhdatagenNamesTheLineOfARecipeBesideItsManifest) {
    testutil::TempDir temp;
    const fs::path base = temp.path();
    fs::copy(kKit + "/src", base / "src", fs::copy_options::recursive);
    WriteFile(base / "src/scenes/ch1/lamp.png.img", "size 64 64\ncircle 32 32\n");
    EXPECT_FALSE(RunQhdatagen(base / "src", base / "out", base / "log.txt"));
    const std::string log = ReadFile(base / "log.txt");
    EXPECT_NE(log.find("/src/scenes/ch1/lamp.png.img:2: "), std::string::npos) << log;
}
#endif
