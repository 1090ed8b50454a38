// The diary's pages and the walkthrough book's slides the kit makes from the
// chapters' `clue`, `story` and `slide` lines (and the diary texts written
// by hand): where each line and step lands, the slides still to come, the
// pages put into the hand-written diary panel, and the faults that name
// file and line.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tests/tools/scenekit/ExpectedTree.h"
#include "game/DiaryBookTables.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"

namespace fs = std::filesystem;
using namespace scenekit;
using scenekit_test::FaultText;
using scenekit_test::WriteFile;

namespace {

std::map<std::string, std::vector<std::string>> Panels(const Output& out, const std::string& path);

// A source tree: the models the diary's and the book's data stand on, a
// hand-written slide, the strings table with the given lines; the manifests
// below scenes/.
class Books : public ::testing::Test {
protected:
    void Data(const std::string& texts, const std::string& panels = "") {
        WriteFile(root() / "data/models/m.xml",
                  "<Models><Model id=\"DiaryLine\"><Rect xmin=\"0\" ymin=\"0\" xmax=\"260\" ymax=\"40\"/></Model>"
                  "<Model id=\"DiaryPhoto\"/><Model id=\"BookStep\"/><Model id=\"WSpot\"/></Models>");
        WriteFile(root() / "data/panels/p.xml", "<Panels>" + panels + "</Panels>");
        WriteFile(root() / "data/EN/texts.txt.utf8", "ID_OK;OK\n" + texts);
    }
    void AddManifest(const std::string& rel, const std::string& text) { WriteFile(root() / "scenes" / rel, text); }
    bool Make(Output& out, std::vector<Fault>& faults) {
        Tree tree;
        if (!ParseTree((root() / "scenes").string(), tree, faults, "scenes")) return false;
        return Generate(tree, ReadKnown(root().string(), true), out, faults);
    }
    // What the manifests make (the test fails on a fault) and chapter 1's panels of it.
    std::map<std::string, std::vector<std::string>> ChapterOnePanels(Output& out) {
        std::vector<Fault> faults;
        EXPECT_TRUE(Make(out, faults)) << FaultText(faults);
        return Panels(out, "data/scenes/ch1/panels.xml");
    }
    fs::path root() const { return dir_.path(); }

    testutil::TempDir dir_;
};

// Every control of an XML fragment (or of a panel of a file) as
// "path @x,y model text", children after their parents.
void Flatten(const TiXmlElement* e, const std::string& parent, std::vector<std::string>& out) {
    for (; e; e = e->NextSiblingElement("PanelControl")) {
        const std::string path = parent + e->Attribute("name");
        const TiXmlElement* text = e->FirstChildElement("Text");
        std::string line = path + " @" + e->Attribute("x") + "," + e->Attribute("y");
        if (e->Attribute("mdl_idx")) line += std::string(" ") + e->Attribute("mdl_idx");
        if (text && text->Attribute("text")) line += std::string(" ") + text->Attribute("text");
        out.push_back(line);
        Flatten(e->FirstChildElement("PanelControl"), path + "/", out);
    }
}
std::vector<std::string> Controls(const std::string& fragment) {
    TiXmlDocument doc;
    doc.Parse(("<r>" + fragment + "</r>").c_str());
    std::vector<std::string> out;
    if (doc.RootElement()) Flatten(doc.RootElement()->FirstChildElement("PanelControl"), "", out);
    return out;
}
// The panels of a generated panels file: name -> its controls.
std::map<std::string, std::vector<std::string>> Panels(const Output& out, const std::string& path) {
    std::map<std::string, std::vector<std::string>> panels;
    for (const GeneratedFile& f : out.files) {
        if (f.path != path) continue;
        TiXmlDocument doc;
        doc.Parse(f.bytes.c_str());
        for (const TiXmlElement* p = doc.RootElement()->FirstChildElement("Panel"); p; p = p->NextSiblingElement("Panel"))
            Flatten(p->FirstChildElement("PanelControl"), "", panels[p->Attribute("name")]);
    }
    return panels;
}
std::map<std::string, std::string> Texts(const Output& out) {
    std::map<std::string, std::string> texts;
    for (const TextEntry& t : out.texts) texts[t.key] = t.value;
    return texts;
}

}  // namespace

// Clues stand on the page the game's table gives them, by their rank among
// that page's numbers: four on the left, then two on the right below the
// photo; the demo room's hand-written texts join their chapter's pages.
// Story entries: eight to a page in the order of their numbers. Chapter 2's
// clues are the diary's chapter 3.
TEST_F(Books, DiaryLinesStandWhereTheirNumbersPutThem) {
    Data("ID_DIARY_CH1_CL_6;The demo's own clue\nID_DIARY_CH1_ST_6;The demo's own entry\n");
    AddManifest("ch1/A.scn", "scene A 1\nclue 0 \"First\"\nclue 4 \"On page one\"\nstory 0 \"Told\"\nstory 9 \"Later\"\n");
    AddManifest("ch2/B.scn", "scene B 2\nclue 7 \"Elsewhere\"\nclue 1 \"Second\"\n");
    Output out;
    std::vector<Fault> faults;
    ASSERT_TRUE(Make(out, faults)) << FaultText(faults);
    EXPECT_EQ(Controls(out.diaryClues),
              (std::vector<std::string>{
                  "ch1 @0,0",
                  "ch1/pg0 @0,0",
                  "ch1/pg0/cl_0 @130,100 DiaryLine $ID_DIARY_CH1_CL_0",
                  "ch1/pg0/cl_6 @430,290 DiaryLine $ID_DIARY_CH1_CL_6",
                  "ch1/pg0/photo @460,140 DiaryPhoto",
                  "ch1/pg1 @0,0",
                  "ch1/pg1/cl_4 @130,100 DiaryLine $ID_DIARY_CH1_CL_4",
                  "ch1/pg1/photo @460,140 DiaryPhoto",
                  "ch3 @0,0",
                  "ch3/pg0 @0,0",
                  "ch3/pg0/cl_1 @130,180 DiaryLine $ID_DIARY_CH2_CL_1",
                  "ch3/pg0/photo @460,140 DiaryPhoto",
                  "ch3/pg1 @0,0",
                  "ch3/pg1/cl_7 @130,100 DiaryLine $ID_DIARY_CH2_CL_7",
                  "ch3/pg1/photo @460,140 DiaryPhoto",
              }));
    EXPECT_EQ(Controls(out.diaryStory), (std::vector<std::string>{
                                            "1 @0,0",
                                            "1/pg0 @0,0",
                                            "1/pg0/st_0 @130,100 DiaryLine $ID_DIARY_CH1_ST_0",
                                            "1/pg0/st_6 @430,260 DiaryLine $ID_DIARY_CH1_ST_6",
                                            "1/pg1 @0,0",
                                            "1/pg1/st_9 @130,180 DiaryLine $ID_DIARY_CH1_ST_9",
                                        }));
    // The lines are dark text wrapped in their box; the manifests' texts are
    // made, the hand-written ones left alone.
    EXPECT_NE(out.diaryClues.find("<Text text=\"$ID_DIARY_CH1_CL_0\" font=\"small\" align=\"LEFT|TOP|EXPAND\" "
                                  "color=\"FF3A2A1A\"/>"),
              std::string::npos);
    const std::map<std::string, std::string> texts = Texts(out);
    EXPECT_EQ(texts.at("ID_DIARY_CH1_CL_0"), "First");
    EXPECT_EQ(texts.at("ID_DIARY_CH2_CL_7"), "Elsewhere");
    EXPECT_EQ(texts.at("ID_DIARY_CH1_ST_9"), "Later");
    EXPECT_EQ(texts.count("ID_DIARY_CH1_CL_6"), 0u);
    // Each line's text is measured in its box.
    std::set<std::string> measured;
    for (const TextBox& box : out.textBoxes)
        if (box.panel == "Diary") measured.insert(box.control + " " + box.key + " " + std::to_string(box.w) + "x" +
                                                  std::to_string(box.h));
    EXPECT_EQ(measured.count("clues_open/ch1/pg0/cl_0 ID_DIARY_CH1_CL_0 260x72"), 1u);
    EXPECT_EQ(measured.count("clues_open/ch1/pg0/cl_6 ID_DIARY_CH1_CL_6 260x60"), 1u);
    EXPECT_EQ(measured.count("story_open/1/pg1/st_9 ID_DIARY_CH1_ST_9 260x72"), 1u);
}

// Chapter 2's first page holds seven clues: five stand on the left, closer
// together, so that the right page below the photo keeps room for two.
TEST_F(Books, APageOfSevenCluesPutsFiveOnTheLeft) {
    Data("");
    AddManifest("ch2/A.scn", "scene A 2\nclue 0 a\nclue 1 b\nclue 2 c\nclue 3 d\nclue 4 e\nclue 5 f\nclue 6 g\n");
    Output out;
    std::vector<Fault> faults;
    ASSERT_TRUE(Make(out, faults)) << FaultText(faults);
    EXPECT_EQ(Controls(out.diaryClues), (std::vector<std::string>{
                                            "ch3 @0,0",
                                            "ch3/pg0 @0,0",
                                            "ch3/pg0/cl_0 @130,100 DiaryLine $ID_DIARY_CH2_CL_0",
                                            "ch3/pg0/cl_1 @130,164 DiaryLine $ID_DIARY_CH2_CL_1",
                                            "ch3/pg0/cl_2 @130,228 DiaryLine $ID_DIARY_CH2_CL_2",
                                            "ch3/pg0/cl_3 @130,292 DiaryLine $ID_DIARY_CH2_CL_3",
                                            "ch3/pg0/cl_4 @130,356 DiaryLine $ID_DIARY_CH2_CL_4",
                                            "ch3/pg0/cl_5 @430,290 DiaryLine $ID_DIARY_CH2_CL_5",
                                            "ch3/pg0/cl_6 @430,360 DiaryLine $ID_DIARY_CH2_CL_6",
                                            "ch3/pg0/photo @460,140 DiaryPhoto",
                                        }));
    std::set<std::string> measured;
    for (const TextBox& box : out.textBoxes)
        if (box.panel == "Diary") measured.insert(box.control + " " + std::to_string(box.w) + "x" + std::to_string(box.h));
    EXPECT_EQ(measured.count("clues_open/ch3/pg0/cl_4 260x60"), 1u);
    EXPECT_EQ(measured.count("clues_open/ch3/pg0/cl_6 260x60"), 1u);
}

TEST_F(Books, ThePagesGoIntoTheHandWrittenDiaryPanel) {
    Output out;
    out.diaryClues = "      <PanelControl name=\"ch1\" x=\"0\" y=\"0\"/>\n";
    out.diaryStory = "      <PanelControl name=\"1\" x=\"0\" y=\"0\"/>\n";
    const std::string frame =
        "<Panels>\n  <Panel name=\"Diary\">\n    <PanelControl name=\"clues_open\" x=\"0\" y=\"0\">\n"
        "    </PanelControl>\n    <PanelControl name=\"story_open\" x=\"0\" y=\"0\">\n"
        "      <PanelControl name=\"diary_1\" x=\"0\" y=\"0\"/>\n    </PanelControl>\n  </Panel>\n</Panels>\n";
    std::string result;
    ASSERT_TRUE(AddToDiary(frame, out, result));
    EXPECT_EQ(result,
              "<Panels>\n  <Panel name=\"Diary\">\n    <PanelControl name=\"clues_open\" x=\"0\" y=\"0\">\n"
              "      <PanelControl name=\"ch1\" x=\"0\" y=\"0\"/>\n"
              "    </PanelControl>\n    <PanelControl name=\"story_open\" x=\"0\" y=\"0\">\n"
              "      <PanelControl name=\"1\" x=\"0\" y=\"0\"/>\n"
              "      <PanelControl name=\"diary_1\" x=\"0\" y=\"0\"/>\n    </PanelControl>\n  </Panel>\n</Panels>\n");
    // No room: an empty element, or no such control at all.
    EXPECT_FALSE(AddToDiary("<PanelControl name=\"clues_open\" x=\"0\" y=\"0\"/>\n<PanelControl name=\"story_open\">"
                            "</PanelControl>",
                            out, result));
    EXPECT_FALSE(AddToDiary("<PanelControl name=\"clues_open\"></PanelControl>", out, result));
    // Nothing to add: the file as it is.
    ASSERT_TRUE(AddToDiary("<Panels/>", Output(), result));
    EXPECT_EQ(result, "<Panels/>");
}

// A slide shows its manifest's panel as made (hidden parts left out, nothing
// to click, no name the book's rules read), its steps in order and a ring on
// a marked node at that step only; the numbers up to the book chapter's last
// slide that nothing makes are slides still to come, and a slide the data
// writes by hand is left to it.
TEST_F(Books, SlidesShowTheirScenesAndTheRestOfTheChapterIsStillToCome) {
    Data("", "<Panel name=\"ch0_Slide14\"/>");
    AddManifest("ch1/A.scn",
             "scene A 1\nnode bg_wall 0 0 800 200\nnode shelf 100 100 200 100\nnode shelf/cup 20 10 40 40\n"
             "node lid 400 300 60 60 hidden\nnode lid/knob 10 10 20 20\ngoto B 600 200 100 100\nitem key 40 300\n"
             "slide 1 \"Take the key.\" mark=item_key\nslide 1 \"Look at the cup.\" mark=shelf/cup\n"
             "slide 1 \"Go on.\" mark=zone_goto_B\n");
    AddManifest("ch1/B.scn", "scene B 1\nstub\n");
    AddManifest("mg/M.scn", "minigame M 1\nnode board 100 100 200 200\nslide 2 \"Solve it.\" mark=board\n");
    Output out;
    const std::map<std::string, std::vector<std::string>> panels = ChapterOnePanels(out);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(panels.count("ch0_Slide1"), 1u);
    EXPECT_EQ(panels.at("ch0_Slide1"), (std::vector<std::string>{
                                           "bg_pic1 @0,0 ch1_A.bg_back",
                                           "bg_pic2 @0,0 ch1_A.bg_wall",
                                           "bg_pic3 @100,100 ch1_A.shelf",
                                           "bg_pic4 @120,110 ch1_A.shelf/cup",
                                           "bg_pic5 @600,200 ch1_A.bg_way_goto_B",
                                           "bg_pic6 @600,200 ch1_A.zone_goto_B",
                                           "bg_pic7 @40,300 key",
                                           "text_1 @841,27 BookStep $ID_W0_1_1",
                                           "mark1_visible1 @24,284 WSpot",
                                           "text_2 @841,101 BookStep $ID_W0_1_2",
                                           "mark2_visible2 @92,82 WSpot",
                                           "text_3 @841,175 BookStep $ID_W0_1_3",
                                           "mark3_visible3 @602,202 WSpot",
                                       }));
    ASSERT_EQ(panels.count("ch0_Slide2"), 1u);
    EXPECT_EQ(panels.at("ch0_Slide2").back(), "mark1_visible1 @152,152 WSpot");
    EXPECT_EQ(panels.at("ch0_Slide2").front(), "bg_pic1 @0,0 M.bg_back");
    for (int n = 3; n <= 13; ++n) {
        const std::string name = "ch0_Slide" + std::to_string(n);
        ASSERT_EQ(panels.count(name), 1u) << name;
        EXPECT_EQ(panels.at(name), (std::vector<std::string>{"bg_picture @0,0 book_ch0_to_come",
                                                             "text_1 @841,27 BookStep $ID_BOOK_TO_COME"}))
            << name;
    }
    EXPECT_EQ(panels.count("ch0_Slide14"), 0u) << "written by hand";
    EXPECT_EQ(panels.count("ch0_Slide15"), 0u) << "chapter 1's book ends at its own last slide, 14";
    const std::map<std::string, std::string> texts = Texts(out);
    EXPECT_EQ(texts.at("ID_W0_1_2"), "Look at the cup.");
    EXPECT_EQ(texts.at("ID_W0_2_1"), "Solve it.");
    EXPECT_EQ(texts.count("ID_BOOK_TO_COME"), 1u);
    // The steps, clickable, on their plate.
    for (const GeneratedFile& f : out.files)
        if (f.path == "data/scenes/ch1/panels.xml") {
            EXPECT_NE(f.bytes.find("<PanelControl name=\"text_1\" type=\"Button\" mdl_idx=\"BookStep\" x=\"841\" "
                                   "y=\"27\">\n      <Text text=\"$ID_W0_1_1\" font=\"small\" align=\"Center\" "
                                   "color=\"FFF5F0E0\"/>\n      <Action name=\"SlideSelect\"/>"),
                      std::string::npos);
        }
    // The picture still to come is the chapter's, in its texture block.
    bool toCome = false;
    for (const GeneratedFile& f : out.files)
        if (f.path == "data/scenes/ch1/models.xml")
            toCome = f.bytes.find("<Model id=\"book_ch0_to_come\"><Sprite texture=\"data/scenes/ch1/gfx/book/"
                                  "book_ch0_to_come.png\" w=\"800\" h=\"600\" sort=\"1\" txt_block=\"1\"/>") !=
                     std::string::npos;
    EXPECT_TRUE(toCome);
}

// A slide leaves out what `hide=` names (with what lies under it) and rings
// a node at the picture's edge inside the picture. A slide whose steps act
// in several scenes shows each step's scene: a picture panel per scene (a
// close-up's and a front-end panel's too), each with the rings of its
// steps, named by "_setpanel<k>_" at every step where the scene changes.
TEST_F(Books, StepsShowTheSceneTheyActIn) {
    Data("", "<Panel name=\"Minigame\"/>");
    AddManifest("ch1/A.scn",
                "scene A 1\nnode bg_wall 0 0 800 200\nnode flash 0 0 800 520\nnode flash/spark 10 10 20 20\n"
                "node desk 740 470 60 50\ngomini B 600 200 100 100\nitem key 40 300\n"
                "slide 1 \"Look at the desk.\" mark=desk hide=flash\n"
                "slide 2 \"Look at the box.\" mark=zone_gomini_B\n"
                "slide 2 \"Open it.\" scene=B mark=zone_box hide=bg_cover\n"
                "slide 2 \"Answer.\" scene=Q mark=yes\n"
                "slide 2 \"Take the key.\" mark=item_key\n");
    AddManifest("ch1/B.scn", "scene B 1 closeup\nnode bg_cover 0 0 532 398\nnode zone_box 500 350 60 60\n");
    AddManifest("ui/Q.scn", "panel Q\nnode bg_back 200 100 400 300\nnode yes 560 360 40 40\n");
    Output out;
    const std::map<std::string, std::vector<std::string>> panels = ChapterOnePanels(out);
    ASSERT_FALSE(HasFailure());
    // The first slide: A's picture without the flash and its spark, the
    // desk's ring pushed inside the picture's corner.
    ASSERT_EQ(panels.count("ch0_Slide1"), 1u);
    const std::vector<std::string>& one = panels.at("ch0_Slide1");
    EXPECT_EQ(one.size(), 8u);
    for (const std::string& control : one) EXPECT_EQ(control.find("flash"), std::string::npos) << control;
    EXPECT_EQ(one.back(), "mark1_visible1 @704,424 WSpot");
    ASSERT_EQ(panels.count("ch0_Slide2"), 1u);
    EXPECT_EQ(panels.at("ch0_Slide2"), (std::vector<std::string>{
                                           "text_1 @841,27 BookStep $ID_W0_2_1",
                                           "_setpanel1_ch0_Slide2_A @0,0",
                                           "text_2 @841,101 BookStep $ID_W0_2_2",
                                           "_setpanel2_ch0_Slide2_B @0,0",
                                           "text_3 @841,175 BookStep $ID_W0_2_3",
                                           "_setpanel3_ch0_Slide2_Q @0,0",
                                           "text_4 @841,249 BookStep $ID_W0_2_4",
                                           "_setpanel4_ch0_Slide2_A @0,0",
                                       }));
    // The other slide's picture of A keeps what the first leaves out, and
    // rings the steps shown on it.
    ASSERT_EQ(panels.count("ch0_Slide2_A"), 1u);
    const std::vector<std::string>& a = panels.at("ch0_Slide2_A");
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[2], "bg_pic3 @0,0 ch1_A.flash");
    EXPECT_EQ(a[3], "bg_pic4 @10,10 ch1_A.flash/spark");
    EXPECT_EQ(std::vector<std::string>(a.end() - 2, a.end()),
              (std::vector<std::string>{"mark1_visible1 @602,202 WSpot", "mark4_visible4 @24,284 WSpot"}));
    // The close-up's pane without its cover; the ring inside the pane.
    ASSERT_EQ(panels.count("ch0_Slide2_B"), 1u);
    EXPECT_EQ(panels.at("ch0_Slide2_B"), (std::vector<std::string>{
                                             "bg_pic1 @0,0 ch1_B.bg_back",
                                             "bg_pic2 @500,350 ch1_B.zone_box",
                                             "mark2_visible2 @436,302 WSpot",
                                         }));
    // The front-end panel's ring inside its backdrop.
    ASSERT_EQ(panels.count("ch0_Slide2_Q"), 1u);
    EXPECT_EQ(panels.at("ch0_Slide2_Q").back(), "mark3_visible3 @504,304 WSpot");
    EXPECT_EQ(panels.at("ch0_Slide2_Q").size(), 3u);
}

// Each fault names the line (or, for a hand-written text, the strings table).
TEST_F(Books, FaultsNameFileAndLine) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // below scenes/
        const char* fault;
        std::string texts = "";
        std::string panels = "";
    };
    const Case cases[] = {
        {{{"ch1/A.scn", "scene A 1\nclue 0 a\nclue 1 b\nclue 2 c\nclue 3 d\nclue 6 e\nclue 7 f\nclue 8 g\nclue 9 h\n"}},
         "scenes/ch1/A.scn:9: clue 9 is number 8 of page 0 of the diary's chapter 1, which has room for 7"},
        {{{"ch9/A.scn", "scene A 9\n\nclue 0 a\n"}}, "scenes/ch9/A.scn:3: chapter 9 has clues, but the diary has chapters 0..8"},
        {{{"ch7/A.scn", "scene A 7\nstory 0 a\n"}},
         "scenes/ch7/A.scn:2: chapter 7 has story entries, but the story has chapters 1..6"},
        {{{"ch1/A.scn", "scene A 1\nslide 15 a\n"}}, "scenes/ch1/A.scn:2: the book's chapter \"ch0\" ends at slide 14"},
        {{{"ch9/A.scn", "scene A 9\nslide 1 a\n"}},
         "scenes/ch9/A.scn:2: the walkthrough book has no chapter for chapter 9"},
        {{{"ch1/A.scn", "scene A 1\nslide 2 a\n"}, {"ch1/B.scn", "scene B 1\n\nslide 2 b\n"}},
         "scenes/ch1/B.scn:3: slide 2 of chapter 1 is made by scenes/ch1/A.scn:2 already"},
        {{{"ch1/A.scn", "scene A 1\nslide 1 a\nslide 1 b\nslide 1 c\nslide 1 d\nslide 1 e\nslide 1 f\nslide 1 g\n"
                        "slide 1 h\nslide 1 i\n"}},
         "scenes/ch1/A.scn:10: a slide has room for 8 steps"},
        {{{"ch1/A.scn", "scene A 1\nslide 3 a\n"}},
         "scenes/ch1/A.scn:2: panel \"ch0_Slide3\" is also written by hand in the data",
         "",
         "<Panel name=\"ch0_Slide3\"/>"},
        {{{"ch1/A.scn", "scene A 1\n\nslide 1 a\n"}}, "scenes/ch1/A.scn:3: a step shows where it acts: mark=NODE"},
        {{{"ch1/A.scn", "scene A 1\nslide 1 a scene=C mark=n\n"}, {"ch2/C.scn", "scene C 2\nnode n 0 0 9 9\n"}},
         "scenes/ch1/A.scn:2: scene=C: chapter 1 has no scene or minigame, and the data no front-end panel, of that "
         "name"},
        {{{"ch1/A.scn", "scene A 1\nslide 1 a scene=B mark=zone_x\n"}, {"ch1/B.scn", "scene B 1\nstub\n"}},
         "scenes/ch1/A.scn:2: mark on 'zone_x', which \"B\" does not declare"},
        {{{"ch1/A.scn", "scene A 1\nslide 1 a scene=B mark=n hide=m\n"}, {"ch1/B.scn", "scene B 1\nnode n 0 0 9 9\n"}},
         "scenes/ch1/A.scn:2: hide= names 'm', which \"B\" does not declare"},
        {{{"ch1/A.scn", "scene A 1\nclue 0 a\n"}},
         "scenes/ch1/A.scn:2: text \"ID_DIARY_CH1_CL_0\" is also in the strings table",
         "ID_DIARY_CH1_CL_0;By hand\n"},
        {{{"ch1/A.scn", "scene A 1\n"}}, "data/EN/texts.txt.utf8: text \"ID_DIARY_CH1_ST_25\" names story entry 25",
         "ID_DIARY_CH1_ST_25;Too far\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(root() / "scenes");
        Data(c.texts, c.panels);
        for (const auto& [rel, text] : c.files) AddManifest(rel, text);
        Output out;
        std::vector<Fault> faults;
        EXPECT_FALSE(Make(out, faults));
        const std::string text = FaultText(faults);
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    }
    // The models the pages and slides stand on must be in the data.
    fs::remove_all(root());
    WriteFile(root() / "data/EN/texts.txt.utf8", "ID_OK;OK\n");
    AddManifest("ch1/A.scn", "scene A 1\nclue 0 a\nslide 1 b\n");
    Output out;
    std::vector<Fault> faults;
    EXPECT_FALSE(Make(out, faults));
    const std::string text = FaultText(faults);
    for (const char* model : {"DiaryLine", "DiaryPhoto", "BookStep", "WSpot"})
        EXPECT_NE(text.find(std::string("need the model \"") + model + "\" of the data"), std::string::npos)
            << model << "\n"
            << text;
}

// The lines' own faults: where they may stand, their numbers, their marks.
TEST_F(Books, LinesOutsideTheirPlaceAreFaults) {
    const std::pair<const char*, const char*> cases[] = {
        {"panel P\nclue 0 a\n", "'clue' belongs in a scene or minigame manifest"},
        {"scene A 1\nclue 20 a\n", "clue 20 is outside 0..19"},
        {"scene A 1\nstory -1 a\n", "story entry -1 is outside 0..19"},
        {"scene A 1\nclue 2 a\nclue 2 b\n", "clue 2 given twice"},
        {"scene A 1\nslide 0 a\n", "slide 0 is outside 1..99"},
        {"scene A 1\nslide 1 a nomark\n", "unknown option 'nomark' (mark=NODE, scene=SCENE, hide=NODE,...)"},
        {"scene A 1\nnode b 0 0 9 9\nslide 1 a mark=b mark=b\n", "option 'mark=' given twice"},
        {"scene A 1\nnode b 0 0 9 9\nslide 1 a mark=b hide=b,\n", "hide= names an empty node"},
        {"scene A 1\nslide 1 a mark=zone_none\n",
         "mark on 'zone_none', which no node, way, item or pool line declares"},
        {"scene A 1\npool object cup 2\nslide 1 a mark=mug\n", "mark on 'mug', which no node, way, item or pool line"},
        {"scene A 1\nnode b 0 0 9 9\nslide 1 a mark=b hide=c\n",
         "hide= names 'c', which no node, way, item or pool line declares"},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(text);
        scenekit::Manifest m;
        std::vector<Fault> faults;
        EXPECT_FALSE(ParseManifest(text, "A.scn", m, faults));
        EXPECT_NE(FaultText(faults).find(fault), std::string::npos) << FaultText(faults);
    }
}
