// The lint over a generated fixture tree, its manifests and a small code
// tree: clean, it says "lint ok"; each broken name or rule is named, and
// so is an allowance nothing needs; each minigame answers to its own board
// check.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tools/scenekit/Boards.h"
#include "tools/scenekit/Captions.h"
#include "tools/scenekit/Lint.h"
#include "tools/scenekit/Ways.h"

namespace fs = std::filesystem;
using namespace scenekit;

#ifdef QHDATAGEN_EXE

namespace {

// A std::string made from the build's macro, so that the fixture can append "/src" and
// "/src/scenes" with operator+. These are the sources themselves, not a copy: tests read them but
// change their copies under base_.
const std::string kLintFixtures = QH_SCENEKIT_FIXTURES;

// The fixture's scene code: every name it reads is in Hall.scn.
const char kHallCode[] = R"(// The hall.
#include "scenes/ch1/Hall.h"
void Hall::Enter() {
    FindNode("zone_bell");
    FindNode("bg_rug");
    StartListSearch("label_");
    ShowHintText("$ID_HALL_SIGN", 1); ShowHintText("$ID_HALL_BELL", 2);
    FindNode("item_ch1_Key");
    if (GetSceneFlag("m_open") < 0) SetSceneFlag("m_open", 1);
    RefillList(4, 1);
    FindNode(StrFormat("zone_goto_%s", "Attic"));
    const char* text = "a bg_ word inside is fine"; // "zone_nothing"
    /* "zone_none" */
    (void)text;
}
)";

// Two lifetimes meet here. The generated tree is copied once for the suite and shared by its
// tests, while the manifests (base_/m) and the code (base_/code) are laid out anew by SetUp. A
// test that writes into base_/tree must therefore put the file back itself, as
// AButtonCaptionMustLieOnItsPicture does. The helpers are public so that the lambdas in the case
// tables can call them through a Lint&.
class Lint : public ::testing::Test {
public:
    // gtest calls this once, before the suite's first test. Copying the tree here rather than in
    // SetUp matters because SetUp runs again for most cases of the tables below, and the lint does
    // not change what it reads in between.
    static void SetUpTestSuite() {
        temp_ = new testutil::TempDir();
        base_ = temp_->path();
        // The fixture sources through the whole data tool (made at build
        // time), a copy of its own: a test may change it.
        std::error_code ec;
        // The error_code overload reports a failed copy through ec instead of throwing, so the
        // assertion below can name the path and the reason.
        fs::copy(QH_LINT_TREE, base_ / "tree", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << QH_LINT_TREE << ": " << ec.message();
        // A folder that copies well may still not be a generated tree. Without this check each
        // later test would fail with a long list of faults that says nothing of the cause.
        ASSERT_TRUE(fs::is_directory(base_ / "tree/data")) << QH_LINT_TREE;
    }
    static void TearDownTestSuite() {
        // The pointer is cleared after the delete, so that a later SetUpTestSuite, as with gtest's
        // repeated runs, starts from a known state and no test can reach the old folder through
        // it.
        delete temp_;
        temp_ = nullptr;
    }

    // gtest runs this before each test, and the table tests call it again before a case to drop
    // what the last case changed. It resets the manifests and the code alone; base_/tree keeps
    // whatever was written into it.
    void SetUp() override {
        fs::remove_all(base_ / "m");
        fs::remove_all(base_ / "code");
        fs::copy(kLintFixtures + "/src/scenes", base_ / "m", fs::copy_options::recursive);
        Put("code/scenes/ch1/Hall.cpp", kHallCode);
        Put("code/game/Flags.cpp", "void F() { SetGlobalFlag(\"g_seen\", 1); }\n");
    }

    // Writes a file below base_, making its folders and replacing any former content. The path is
    // relative to base_, so "m/..." reaches a manifest, "code/..." the scene code and "tree/..."
    // the shared tree. The stream is a temporary that closes at the end of its statement, so the
    // text is on disk before the lint runs.
    void Put(const std::string& rel, const std::string& text) {
        fs::create_directories((base_ / rel).parent_path());
        std::ofstream(base_ / rel) << text;
    }
    // Changes the first occurrence of from in a file below base_, so from must be long enough to
    // pick out the right place. When it is not found, the ASSERT records a failure and returns
    // from Replace only: the file stays as it was and the calling test goes on.
    void Replace(const std::string& rel, const std::string& from, const std::string& to) {
        std::ifstream in(base_ / rel);
        std::stringstream s;
        // The whole file is read into memory before the write below opens the same path, which
        // truncates it.
        s << in.rdbuf();
        std::string text = s.str();
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(base_ / rel) << text;
    }

    // Runs the lint over the three folders under base_ and replaces text with what it wrote, so
    // one string can serve several runs. The result is the lint's exit code: the tests expect 0
    // for a clean run and 1 when faults were named.
    int Run(std::string& text) {
        LintInput in;
        in.tree = (base_ / "tree").string();
        in.manifests = (base_ / "m").string();
        in.code = (base_ / "code").string();
        // The sources are the fixture's own folder, not the copy in base_/m. A fault in a
        // hand-written panel is therefore reported under this path even when a test changed the
        // panel in the tree.
        in.sources = kLintFixtures + "/src";
        std::ostringstream out;
        const int code = LintTree(in, out);
        text = out.str();
        return code;
    }

    // A board's case: a replacement in the board's good text (none when
    // from is empty) and the fault the lint then names (empty: none about
    // the board).
    struct BoardCase {
        // The label goes to SCOPED_TRACE, which is what tells a failing case from its neighbours
        // in the same loop.
        const char* what;
        std::string from, to;
        // Must point to a string, as CheckBoard reads its first character: "" says that no fault
        // is expected, a null pointer would be read through.
        const char* fault;
    };
    // The lint's output less its faults of what pictures say (the caption
    // checks', EveryCaptionReadsAsWords): a board's own rules name nothing else.
    static std::string WithoutCaptions(const std::string& out) {
        // Filters line by line on two phrases of the caption checks. The boards in these tests use
        // bare node names such as "pp_1" or "z_2", so caption faults are to be expected beside the
        // board's own. If the wording of those faults changes, this filter has to follow, or the
        // "good" boards start to fail.
        std::istringstream lines(out);
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.find("made from its name") == std::string::npos && line.find("reads as no words") == std::string::npos)
                kept += line + "\n";
        return kept;
    }
    // The lint over a fresh tree whose board manifest m/mg/<board>.scn holds
    // the text: it names the fault, or nothing in that manifest.
    void CheckBoard(const std::string& board, const std::string& text, const char* fault) {
        // It must come before the Put below, since SetUp deletes the whole m folder and would take
        // the new board with it.
        SetUp();  // a case after the first has only its own fault to show
        Put("m/mg/" + board + ".scn", text);
        std::string out;
        // The exit code is left aside on purpose: caption faults may make it 1 even for a board
        // that keeps its own rules.
        Run(out);
        if (*fault == 0) {
            // Any fault located in this manifest has the form "<board>.scn:<line>", so the search
            // for the name with its colon covers faults whose text the case does not know. Faults
            // located in other files do not fail the case.
            EXPECT_EQ(WithoutCaptions(out).find(board + ".scn:"), std::string::npos) << out;
        } else {
            // Here the unfiltered output is searched for one fault as a substring. Other faults
            // may stand beside it, because one change often breaks more than one rule: a switch
            // cut down to one state, for example, still carries the value 2.
            EXPECT_NE(out.find(fault), std::string::npos) << out;
        }
    }
    // Turns a table of small replacements into whole boards. Each case starts from a fresh copy of
    // good, so changes do not add up. When a from is not in the text, the ASSERT ends the function
    // and the cases after it are not run.
    void CheckBoardCases(const std::string& board, const std::string& good, const std::vector<BoardCase>& cases) {
        for (const BoardCase& c : cases) {
            SCOPED_TRACE(c.what);
            std::string text = good;
            // An empty from stands for the unchanged board. Passed to find it would match at
            // position 0, so it is kept out of the replacement.
            if (!c.from.empty()) {
                const size_t at = text.find(c.from);
                ASSERT_NE(at, std::string::npos) << c.from;
                text.replace(at, c.from.size(), c.to);
            }
            CheckBoard(board, text, c.fault);
        }
    }

    static testutil::TempDir* temp_;
    static fs::path base_;
};

// Static members that are not inline need one definition outside the class. The pointer starts
// null and gets its folder in SetUpTestSuite.
testutil::TempDir* Lint::temp_ = nullptr;
fs::path Lint::base_;

}  // namespace

// The baseline for the rest of the suite: the untouched fixture yields exactly "lint ok" and
// nothing more. That is what lets the other tests blame a fault on the one change they make, so if
// this test fails, look at it before the others.
TEST_F(Lint, CleanTreeIsOk) {
    std::string text;
    EXPECT_EQ(Run(text), 0) << text;
    EXPECT_EQ(text, "lint ok\n");
}

// Each case breaks one thing; the lint names it (file and line) and fails.
TEST_F(Lint, EachFaultIsNamed) {
    struct Case {
        const char* what;
        // The change is a function and not a from/to pair because the cases touch different files
        // in different ways, some by a new file, some by a replacement. It receives the fixture as
        // its argument, so the lambdas capture nothing.
        std::function<void(Lint&)> change;
        const char* fault;  // a line of the output, after the lint's folder prefixes
    };
    const std::string m = (base_ / "m").string();
    const Case cases[] = {
        {"undeclared node",
         [](Lint& t) { t.Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "void X() { FindNode(\"zone_window\"); }\n"); },
         "scenes/ch1/Hall.cpp:16: \"zone_window\" is in no manifest"},
        {"bg_screw%i without screws",
         [](Lint& t) { t.Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "void X() { F(\"bg_screw%i\"); }\n"); },
         "scenes/ch1/Hall.cpp:16: \"bg_screw%i\" is in no manifest"},
        {"a flag never written",
         [](Lint& t) { t.Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "int X() { return GetSceneFlag(\"m_ghost\"); }\n"); },
         "scenes/ch1/Hall.cpp:16: flag \"m_ghost\" is read but no code writes it"},
        {"rand()",
         [](Lint& t) { t.Put("code/minigames/qhBox.cpp", "int Deal() {\n    return std::rand() % 6;\n}\n"); },
         "minigames/qhBox.cpp:2: rand() draws from the C library"},
        {"an edge to nowhere", [](Lint& t) { t.Put("m/ch1/Attic.scn", "scene Attic 1\nstub\ngoto Cellar 0 0 50 50\n"); },
         "/ch1/Attic.scn:3: \"zone_goto_Cellar\" leads to \"Cellar\", which no chapter 1 scene manifest declares"},
        {"a short pool", [](Lint& t) { t.Replace("code/scenes/ch1/Hall.cpp", "RefillList(4, 1)", "RefillList(15, 0)"); },
         "/ch1/Hall.scn:18: the pools give 4 keys to find, fewer than the 15 entries of the refill at "
         "scenes/ch1/Hall.cpp:10"},
        {"a pause kept", [](Lint& t) { t.Replace("m/ch1/Hall.scn", "uses panel Ask pause", "uses panel Inventory pause"); },
         "/ch1/Hall.scn:23: \"Inventory\" is opened under a pause but its destroyFunc is not \"resume\""},
        {"a missing silhouette", [](Lint& t) { t.Replace("code/scenes/ch1/Hall.cpp", "RefillList(4, 1)", "RefillList(4, 2)"); },
         "/ch1/Hall.scn:18: 1 silhouettes, fewer than the 2 of the refill"},
        {"a text the code names but no manifest",
         [](Lint& t) { t.Replace("code/scenes/ch1/Hall.cpp", "$ID_HALL_SIGN", "$ID_HALL_DOOR"); },
         "scenes/ch1/Hall.cpp:7: \"$ID_HALL_DOOR\" is in no manifest"},
        {"a bad manifest line", [](Lint& t) { t.Put("m/ui/Ask.scn", "panel Ask modal\nnode x 1 2\n"); },
         "/ui/Ask.scn:2: usage: node PATH X Y W H [options]"},
        {"a generated file the tree lacks", [](Lint& t) { t.Put("m/ch1/Porch.scn", "scene Porch 1\n"); },
         "/tree: \"data/scenes/ch1/gfx/ch1_porch/bg_back.png\" is not in the generated tree"},
        {"a text wider than its box", [](Lint& t) { t.Replace("m/ui/Ask.scn", "question 200 160 400 200", "question 200 160 40 20"); },
         "/ui/Ask.scn:2: text \"ID_ASK\" does not fit its box \"Ask/question\" (24 x 12 in font \"small\"): the word "
         "\"ID_ASK\" is"},
        {"a caption taller than its box", [](Lint& t) { t.Replace("m/ui/Ask.scn", "question 200 160 400 200", "question 200 160 400 12"); },
         "/ui/Ask.scn:2: text \"ID_ASK\" does not fit its box \"Ask/question\" (384 x 12 in font \"small\"): its lines take"},
        {"a label cut short", [](Lint& t) { t.Replace("m/ch1/Hall.scn", "node bg_rug", "node tinybox 10 300 30 20\nnode bg_rug"); },
         "/ch1/Hall.scn:4: label \"Tinybox\" does not fit its picture \"ch1_Hall/tinybox\" (30 x 20): it is drawn cut short"},
        {"an allowance without a reason", [](Lint& t) { t.Put("m/lint-allow.txt", "# names\nzone_window\n"); },
         "/lint-allow.txt:2: \"zone_window\" is allowed without a reason"},
        {"an allowance nothing needs", [](Lint& t) { t.Put("m/lint-allow.txt", "# names\nzone_gone: it was there once\n"); },
         "/lint-allow.txt:2: \"zone_gone\" is allowed but no fault names it any more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest ran SetUp once for the whole test. Without this call the second case would still
        // carry the first one's fault, and the last cases would share a folder with all the
        // earlier ones.
        SetUp();
        c.change(*this);
        std::string text;
        // Exactly 1, not just non-zero, and no "lint ok" below: a run that names a fault must not
        // also claim success. The fault is searched without the folder in front of it, since the
        // temporary folder differs from run to run.
        EXPECT_EQ(Run(text), 1) << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
        EXPECT_EQ(text.find("lint ok"), std::string::npos);
    }
    (void)m;
}

// A button's caption lies on its picture as the game places it (its
// alignment and offset, in its font), 4 pixels clear of either side: in a
// hand-written panel, named by its file's line, and in a panel a manifest
// makes, named by the node's line. What fits is not named.
TEST_F(Lint, AButtonCaptionMustLieOnItsPicture) {
    // This panel lies in the shared tree, which SetUp does not lay out again. The test therefore
    // keeps the shipped text and writes it back at the end.
    const std::string panels = "tree/data/panels/game.xml";
    const std::string shipped = testutil::ReadFile((base_ / panels).string());
    // Writes the shipped panel back from its destructor, so the tree is restored on whatever way
    // the test is left, a thrown exception included. Without it the tests that run later would
    // lint the last case's panel.
    struct Restore {
        fs::path path;
        std::string text;
        ~Restore() { std::ofstream(path) << text; }
    } restore{base_ / panels, shipped};
    // The test edits the tree's copy of the panel, but the lint names the hand-written source it
    // came from, so this is the path expected in front of ":11:".
    const std::string source = kLintFixtures + "/src/data/panels/game.xml";
    // Must match the shipped panel to the letter. The loop hands the result of find straight to
    // replace, and a text that is not there would give npos and throw std::out_of_range.
    const std::string text = "<Text text=\"$ID_OK\" font=\"small\" align=\"Center\"/>";
    struct Case {
        const char* what;
        std::string panelText;  // in place of the button's Text (empty: as shipped)
        std::string askNode;    // in place of Ask.scn's button line (empty: as shipped)
        const char* fault;      // empty: no caption is named
    };
    // The frame case in numbers: "OKOKOKOK" is 96 wide on a picture of 100, so centred it starts
    // at (100 - 96) / 2 = 2 and ends at 98. It lies on the picture but breaks the 4 pixels that
    // stay clear at each side, which would need 4..96. In the offset case the text starts 90
    // pixels from the left, where even a short "OK" runs past the edge.
    const Case cases[] = {
        {"a caption that fits", "", "", ""},
        {"wider than the picture", "<Text text=\"A caption far too long\" font=\"small\" align=\"Center\"/>", "",
         ":11: caption \"A caption far too long\" of button \"Menu/ok\" does not fit its picture \"MenuButton\" (100 "
         "x 40 in font \"small\"): \"A caption far too long\" is "},
        {"onto the frame", "<Text text=\"OKOKOKOK\" font=\"small\" align=\"Center\"/>", "",
         ":11: caption \"OKOKOKOK\" of button \"Menu/ok\" does not fit its picture \"MenuButton\" (100 x 40 in font "
         "\"small\"): \"OKOKOKOK\" is 96 pixels wide, at x 2..98 on the picture's 0..100 (4 pixels stay clear at each "
         "side)"},
        {"pushed off by its offset", "<Text text=\"$ID_OK\" font=\"small\" align=\"LEFT|TOP\" x=\"90\"/>", "",
         ":11: caption \"ID_OK\" of button \"Menu/ok\" does not fit its picture \"MenuButton\" (100 x 40 in font "
         "\"small\"): \"OK\" is "},
        {"lines below the picture", "<Text text=\"OK|OK|OK\" font=\"small\" align=\"Center\"/>", "",
         ":11: caption \"OK|OK|OK\" of button \"Menu/ok\" does not fit its picture \"MenuButton\" (100 x 40 in font "
         "\"small\"): 3 lines stand at y "},
        {"a made button's picture", "", "node yes 240 320 40 40 action=close text=ID_ASK art=data/gfx/button.png",
         "/ui/Ask.scn:3: caption \"ID_ASK\" of button \"Ask/yes\" does not fit its picture"},
        {"a made button that fits", "", "node yes 240 320 200 40 action=close text=ID_ASK art=data/gfx/button.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Each case starts from the shipped panel and writes it even when panelText is empty. That
        // undoes the former case's panel, which SetUp leaves in the tree.
        std::string panel = shipped;
        if (!c.panelText.empty()) panel.replace(panel.find(text), text.size(), c.panelText);
        Put(panels, panel);
        if (!c.askNode.empty()) Replace("m/ui/Ask.scn", "node yes 240 320 120 40 action=close", c.askNode);
        std::string out;
        const int code = Run(out);
        if (*c.fault == 0) {
            EXPECT_EQ(out.find("caption \""), std::string::npos) << out;
            // A fitting caption must leave the run wholly clean, so these cases also show that the
            // replaced button line brings no other fault.
            EXPECT_EQ(code, 0) << out;
        } else {
            EXPECT_EQ(code, 1) << out;
            // An empty panelText means that the case changed Ask.scn, whose faults carry the
            // manifest folder; otherwise the fault belongs to the hand-written panel and carries
            // its source path.
            const std::string where = c.panelText.empty() ? (base_ / "m").string() : source;
            EXPECT_NE(out.find(where + c.fault), std::string::npos) << out;
        }
    }
}

// First the patterns, then the allowances, in one test without a SetUp in between: the added
// bg_screw3 stays in the manifest for the second half, while the code that reads it is replaced.
TEST_F(Lint, PatternsAndAllowances) {
    // "bg_screw%i" matches a declared "bg_screw3"; a trailing "_" matches any run.
    Replace("m/ch1/Hall.scn", "node bg_rug", "node bg_screw3 10 10 0 0\nnode bg_rug");
    // The names are passed to a function F that means nothing to the scene, so what is tested is
    // the string itself and not the call around it. "%i" and "%02i" both have to match the one
    // declared number 3.
    Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "void X() { F(\"bg_screw%i\"); F(\"bg_screw%02i\"); F(\"ID_CH1_Hall_\"); }\n");
    std::string text;
    Run(text);
    EXPECT_EQ(text.find("bg_screw"), std::string::npos) << text;
    // The closing quote keeps the search to the bare prefix; longer names that begin with
    // ID_CH1_Hall_ would not match it.
    EXPECT_EQ(text.find("ID_CH1_Hall_\""), std::string::npos) << text;
    // An undeclared name with a reason passes.
    Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "void X() { FindNode(\"zone_window\"); GetSceneFlag(\"m_ghost\"); }\n");
    // One allowance a line: the name, a colon and the reason. The flag is written with its quotes,
    // the zone without. The result 0 below shows more than that the faults pass: an allowance that
    // matched nothing would itself be a fault.
    Put("m/lint-allow.txt", "zone_window: the window comes with the next chapter\n\"m_ghost\": written by the save file\n");
    EXPECT_EQ(Run(text), 0) << text;
}

// Only the allowance that no fault needs is named; those that let a fault
// pass (a name, the C library's rand) are not, nor one only a walk's miss
// can need.
TEST_F(Lint, AnAllowanceNoFaultNeedsIsItselfAFault) {
    // Two faults are planted, an undeclared zone and a rand(), and four allowances are given. The
    // first two are used up by those faults; the third, for "m_ghost", has no reader left in the
    // code.
    Put("code/scenes/ch1/Hall.cpp", std::string(kHallCode) + "void X() { FindNode(\"zone_window\"); }\n");
    Put("code/minigames/qhBox.cpp", "int Deal() {\n    return std::rand() % 6;\n}\n");
    Put("m/lint-allow.txt",
        "zone_window: the window comes with the next chapter\nrand: the box deals as it did\n"
        "\"m_ghost\": its reader is gone\nwalk fadeeins: undefined in the data on purpose\n");
    std::string text;
    EXPECT_EQ(Run(text), 1) << text;
    EXPECT_EQ(text, (base_ / "m/lint-allow.txt").string() +
                        ":3: \"m_ghost\" is allowed but no fault names it any more\nlint: 1 fault\n");
}

namespace {
// A board check of the tests' own: a "Dials" board needs a node "dial".
void CheckDials(const Manifest& m, std::vector<Fault>& faults) {
    // Leaves at the first node called "dial"; the fault below is reached only when the loop found
    // none. It is placed on the manifest's own line, as there is no node to point at, and appears
    // as "Dials.scn:1" in the test.
    for (const Node& n : m.nodes)
        if (n.Name() == "dial") return;
    faults.push_back({m.file, m.line, "the board has no \"dial\""});
}
}  // namespace

// Each minigame answers to the board check registered under its name, and
// to no other; one without a check is held only to the common rules.
TEST_F(Lint, AMinigameIsCheckedByTheBoardCheckOfItsName) {
    // Nodes that break the lock box's rules, on three boards.
    const std::string nodes = "node Background 0 0 10 10\nnode Background/s1 0 0 10 10\nnode shelf 20 0 10 10\n";
    Put("m/mg/LockBox.scn", "minigame LockBox 1\n" + nodes);
    Put("m/mg/Dials.scn", "minigame Dials 1\n" + nodes);
    Put("m/mg/Plain.scn", "minigame Plain 1\n" + nodes);
    // The registration holds until it is taken back and is not tied to the fixture, so SetUp does
    // not clear it. The call with nullptr further down both tests the removal and leaves no
    // "Dials" check to later tests.
    RegisterBoardCheck("Dials", &CheckDials);
    std::string text;
    EXPECT_EQ(Run(text), 1);
    const std::string mg = (base_ / "m/mg").string();
    EXPECT_NE(text.find(mg + "/LockBox.scn:3: switch \"s1\" has 0 state(s), fewer than 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(mg + "/LockBox.scn:4: \"shelf\" begins with 's' or 'z'"), std::string::npos) << text;
    EXPECT_NE(text.find(mg + "/Dials.scn:1: the board has no \"dial\"\n"), std::string::npos) << text;
    EXPECT_EQ(WithoutCaptions(text).find(mg + "/Dials.scn:3"), std::string::npos) << text;
    EXPECT_EQ(WithoutCaptions(text).find(mg + "/Plain.scn:"), std::string::npos) << text;
    // Without its check, the board is held to the common rules only.
    RegisterBoardCheck("Dials", nullptr);
    Run(text);
    EXPECT_EQ(WithoutCaptions(text).find(mg + "/Dials.scn:"), std::string::npos) << text;
    // Taking one check away must leave the others registered, so the lock box's fault is looked
    // for once more in the second run.
    EXPECT_NE(text.find(mg + "/LockBox.scn:3:"), std::string::npos) << text;
}

TEST_F(Lint, LockBoxBoard) {
    // The smallest board with one of everything: two slots that name the pieces el1 and el2, a
    // switch with the states v0 to v2 and as many places as slots. The value 0x10002 is 2 with a
    // higher bit set, and the board passes with it although it has no piece beyond el2.
    const std::string good =
        "minigame LockBox 1\n"
        "node Background 100 80 600 400\n"
        "node Background/z_1 40 40 80 80 value=1\n"
        "node Background/z_1/el1 0 0 80 80\n"
        "node Background/z_2 140 40 80 80 value=0x10002\n"
        "node Background/z_2/el2 0 0 80 80\n"
        "node Background/s1 300 40 60 60 value=2\n"
        "node Background/s1/v0 0 0 60 60\n"
        "node Background/s1/v1 0 0 60 60 hidden\n"
        "node Background/s1/v2 0 0 60 60 hidden\n"
        "node place 100 420 400 60\n"
        "node place/p1 0 0 60 60\n"
        "node place/p2 80 0 60 60\n"
        "node board 640 460 120 40 action=lockbox\n";
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"slot names a missing piece", "z_2 140 40 80 80 value=0x10002", "z_2 140 40 80 80 value=3",
         "/mg/LockBox.scn:5: slot \"z_2\" names piece \"el3\", which is not on the board"},
        {"a one-state switch", "node Background/s1/v1 0 0 60 60 hidden\nnode Background/s1/v2 0 0 60 60 hidden\n", "",
         "/mg/LockBox.scn:7: switch \"s1\" has 1 state(s), fewer than 2"},
        {"a switch value past its states", "s1 300 40 60 60 value=2", "s1 300 40 60 60 value=3",
         "/mg/LockBox.scn:7: switch \"s1\" has the value 3, not a state 0..2"},
        {"fewer places than slots", "node place/p2 80 0 60 60\n", "",
         "/mg/LockBox.scn:1: 1 places under \"place\" for 2 slots"},
        {"an 's' name off the board", "node board", "node shelf 0 0 10 10\nnode board",
         "/mg/LockBox.scn:14: \"shelf\" begins with 's' or 'z' but is no switch or slot"},
    };
    CheckBoardCases("LockBox", good, cases);
}

TEST_F(Lint, PaperCrackedBoard) {
    const std::string good =
        "minigame PaperCracked 1\n"
        "node pp_bg 0 0 800 520\n"
        "node pp_bg/rdy 250 150 300 200\n"
        "node pp_bg/rdy/ready 0 0 300 200 hidden\n"
        "node pp_bg/pp_1 0 0 300 200\n"
        "node pp_bg/pp_2 0 0 300 200\n";
    std::string pieces24;
    // Numbers 3 to 24 together with the two pieces of good give exactly 24, the upper limit; one
    // more in the table below gives 25. Both sides of the limit are tested that way.
    for (int i = 3; i <= 24; ++i) pieces24 += "node pp_bg/pp_" + std::to_string(i) + " 0 0 300 200\n";
    struct Case {
        const char* what;
        std::string text;
        const char* fault;  // empty: none
    };
    // Returns a copy of the good board without the given lines. A line has to be written exactly
    // as in good, newline included: otherwise find yields npos and erase throws std::out_of_range.
    const auto without = [&good](std::initializer_list<const char*> lines) {
        std::string text = good;
        for (const std::string line : lines) text.erase(text.find(line), line.size());
        return text;
    };
    // These cases carry whole boards because some need a removal and an addition at once, which
    // one replacement cannot express. The count takes pieces at any depth below "pp_bg", as the
    // pile shows, while "pp_2x" outside the paper leaves it at 0.
    const Case cases[] = {
        {"good", good, ""},
        {"24 pieces", good + pieces24, ""},
        {"a piece in a group below the board", good + "node pp_bg/pile 0 0 10 10\nnode pp_bg/pile/pp_9 0 0 10 10\n",
         ""},
        {"25 pieces", good + pieces24 + "node pp_bg/pp_25 0 0 300 200\n",
         "/mg/PaperCracked.scn:1: 25 pieces \"pp_*\" below \"pp_bg\", not 1..24"},
        {"no piece", without({"node pp_bg/pp_1 0 0 300 200\n", "node pp_bg/pp_2 0 0 300 200\n"}) + "node pp_2x 0 0 10 10\n",
         "/mg/PaperCracked.scn:1: 0 pieces \"pp_*\" below \"pp_bg\", not 1..24"},
        {"a piece below the place", good + "node pp_bg/rdy/pp_7 0 0 300 200\n",
         "/mg/PaperCracked.scn:7: piece \"pp_bg/rdy/pp_7\" lies below the place \"pp_bg/rdy\""},
        {"no note", without({"node pp_bg/rdy/ready 0 0 300 200 hidden\n"}),
         "/mg/PaperCracked.scn:1: the note \"pp_bg/rdy/ready\" is missing"},
        {"the note off the place", without({"node pp_bg/rdy/ready 0 0 300 200 hidden\n"}) + "node pp_bg/ready 0 0 9 9\n",
         "/mg/PaperCracked.scn:1: the note \"pp_bg/rdy/ready\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CheckBoard lays the fixture out anew by itself, so this loop needs no SetUp of its own.
        CheckBoard("PaperCracked", c.text, c.fault);
    }
}


TEST_F(Lint, PuzzleCircleBoard) {
    const std::string good =
        "minigame PuzzleCircle 5\n"
        "node back 100 20 460 460\n"
        "node back/pc_1 230 230 160 160 sort=3 shape=ring:50 hit=poly pivot=center\n"
        "node back/pc_2 230 230 300 300 sort=3 shape=ring:70 hit=poly pivot=center\n"
        "node back/pc_0 230 230 60 60 sort=4 shape=disc pivot=center\n";
    // Two cases sit right at a limit. A ring one pixel off, at (231, 230), is already a fault, and
    // a centre with the same sort as the rings, 3 and 3, is one as well: it has to be greater, not
    // equal. Renaming pc_2 to pc_3 shows that the numbers must run without a gap.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"three rings", "node back/pc_0",
         "node back/pc_3 230 230 440 440 sort=3 shape=ring:70 hit=poly pivot=center\nnode back/pc_0", ""},
        {"one ring", "node back/pc_2 230 230 300 300 sort=3 shape=ring:70 hit=poly pivot=center\n", "",
         "/mg/PuzzleCircle.scn:1: 1 ring(s) from \"back/pc_1\" on, not 2 or more"},
        {"a gap", "back/pc_2", "back/pc_3", "/mg/PuzzleCircle.scn:4: ring \"pc_3\" follows a gap: \"pc_2\" is missing"},
        {"a ring hit by its box", "ring:70 hit=poly", "ring:70",
         "/mg/PuzzleCircle.scn:4: ring \"pc_2\" needs shape=ring:R hit=poly pivot=center"},
        {"a disc for a ring", "shape=ring:50 hit=poly", "shape=disc",
         "/mg/PuzzleCircle.scn:3: ring \"pc_1\" needs shape=ring:R hit=poly pivot=center"},
        {"a ring placed by its corner", "ring:50 hit=poly pivot=center", "ring:50 hit=poly",
         "/mg/PuzzleCircle.scn:3: ring \"pc_1\" needs shape=ring:R hit=poly pivot=center"},
        {"a ring off the centre", "pc_2 230 230", "pc_2 231 230",
         "/mg/PuzzleCircle.scn:4: ring \"pc_2\" lies at (231, 230), not at the centre's (230, 230)"},
        {"the centre not above the rings", "sort=4", "sort=3",
         "/mg/PuzzleCircle.scn:5: the centre \"pc_0\" needs a sort= above ring \"pc_1\"'s"},
        {"the centre without a sort", " sort=4", "",
         "/mg/PuzzleCircle.scn:5: the centre \"pc_0\" needs a sort= above ring \"pc_1\"'s"},
        {"the centre no disc", "60 60 sort=4 shape=disc", "60 60 sort=4",
         "/mg/PuzzleCircle.scn:5: the centre \"pc_0\" needs shape=disc pivot=center"},
        {"no centre", "node back/pc_0 230 230 60 60 sort=4 shape=disc pivot=center\n", "",
         "/mg/PuzzleCircle.scn:1: the centre \"back/pc_0\" is missing"},
        {"a pc_ node off the board", "node back/pc_0", "node pc_9 0 0 10 10\nnode back/pc_0",
         "/mg/PuzzleCircle.scn:5: \"pc_9\" is named \"pc_*\" but is no ring"},
        {"a pc_ node in a ring", "node back/pc_0", "node back/pc_1/pc_5 0 0 10 10\nnode back/pc_0",
         "/mg/PuzzleCircle.scn:5: \"back/pc_1/pc_5\" is named \"pc_*\" but is no ring"},
        {"a pc_ name without a number", "node back/pc_0", "node back/pc_x 0 0 10 10\nnode back/pc_0",
         "/mg/PuzzleCircle.scn:5: \"back/pc_x\" is named \"pc_*\" but is no ring"},
    };
    CheckBoardCases("PuzzleCircle", good, cases);
}

// The lift puzzle: nine tiles whose homes join both inlets to their
// outlets (column 0 straight down in green; red from (0, 2) down, left at
// row 2 and down column 1), cells 80 apart, nine places on the tray; tiles
// and their children centred on their positions.
TEST_F(Lint, RGPuzzleBoard) {
    // One tile of the solved board: its home cell and the sides its conduits open to, with the
    // green line in the low four bits and the red line in the high four.
    struct T {
        int row, column, value;
    };
    // Within each half 1 is up, 2 right, 4 down and 8 left, as the route shows. 0x05 is green up
    // and down. The red line comes down with 0x50, turns at (2, 2) with 0x90, up and left, enters
    // (2, 1) from the right and leaves it downwards with 0x60, and ends with 0x50 at (3, 1).
    const T tiles[] = {{0, 0, 0x05}, {1, 0, 0x05}, {2, 0, 0x05}, {3, 0, 0x05}, {0, 2, 0x50},
                       {1, 2, 0x50}, {2, 2, 0x90}, {2, 1, 0x60}, {3, 1, 0x50}};
    std::string good =
        "minigame RGPuzzle 3\n"
        "node back 0 0 8 8\n"
        "node back/rectm 440 40 260 340\n";
    for (const T& t : tiles) {  // lines 4 + 5k .. 8 + 5k
        const std::string path = "back/rgpz_" + std::to_string(t.row) + "_" + std::to_string(t.column);
        // The home is the tile's middle, 80 apart: row 1, column 0 is at (496, 176). The value is
        // written in decimal, so the cases below look for 80 where the table has 0x50 and for 96
        // where it has 0x60.
        good += "node " + path + " " + std::to_string(496 + 80 * t.column) + " " + std::to_string(96 + 80 * t.row) +
                " 72 72 value=" + std::to_string(t.value) + " pivot=center\n";
        for (const char* child : {"green", "red", "sh_out", "sh_in"})
            good += "node " + path + "/" + child + " 0 0 72 72 pivot=center\n";
    }
    // Four places to a row, 84 apart, which is just more than the tile's 72 and 10. pos5 comes out
    // at (76, 200) and pos9 at (76, 284), the figures that the cases replace.
    for (int i = 0; i < 9; ++i)  // lines 49..57
        good += "node back/pos" + std::to_string(i + 1) + " " + std::to_string(76 + 84 * (i % 4)) + " " +
                std::to_string(116 + 84 * (i / 4)) + " 8 8\n";
    // Some figures lie close to a limit. From the middle of its 8-wide place at 401 a tile reaches
    // 401 + 4 + 36 = 441, one pixel into the area that starts at 440. For the lines, value 1
    // leaves green without its way down, 16 (0x10) does the same to red at the outlet, and 38
    // (0x26) gives the tile a green bend while red keeps only its right side.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"a tile name without a cell", "node back/pos1 ", "node back/rgpz_x 0 0 10 10\nnode back/pos1 ",
         "/mg/RGPuzzle.scn:49: \"back/rgpz_x\" is no \"rgpz_<row>_<column>\" name"},
        {"a tile without its lying shadow", "node back/rgpz_0_0/sh_in 0 0 72 72 pivot=center\n", "",
         "/mg/RGPuzzle.scn:4: tile \"back/rgpz_0_0\" has no child \"sh_in\""},
        {"the board moved off the corner", "node back 0 0", "node back 10 0",
         "/mg/RGPuzzle.scn:2: \"back\" stands at (10, 0), not (0, 0)"},
        {"no board area", "node back/rectm 440 40 260 340\n", "",
         "/mg/RGPuzzle.scn:1: the board's area \"back/rectm\" is missing"},
        {"a tile whose position is its corner", "rgpz_1_0 496 176 72 72 value=5 pivot=center",
         "rgpz_1_0 496 176 72 72 value=5",
         "/mg/RGPuzzle.scn:9: tile \"back/rgpz_1_0\" is not centred on its position (pivot=center)"},
        {"a lit overlay whose position is its corner", "rgpz_1_0/red 0 0 72 72 pivot=center",
         "rgpz_1_0/red 0 0 72 72", "/mg/RGPuzzle.scn:11: \"back/rgpz_1_0/red\" is not centred on its position"},
        {"two homes 60 apart", "rgpz_1_0 496 176", "rgpz_1_0 496 156",
         "/mg/RGPuzzle.scn:9: the homes of \"back/rgpz_1_0\" and \"back/rgpz_0_0\" lie closer than 70"},
        {"a place too few", "node back/pos9 76 284 8 8\n", "",
         "/mg/RGPuzzle.scn:1: 8 start places \"pos*\" for 9 tiles"},
        {"a place whose tile meets the board's area", "pos9 76 284", "pos9 401 284",
         "/mg/RGPuzzle.scn:57: a tile dealt on \"back/pos9\" lies on the board's area"},
        {"a place within a drop of a home", "pos9 76 284", "pos9 476 326",
         "/mg/RGPuzzle.scn:57: \"back/pos9\" lies within a drop of the home of \"back/rgpz_3_0\""},
        {"two places closer than a tile and 10", "pos9 76 284", "pos9 136 236",
         "/mg/RGPuzzle.scn:57: \"back/pos9\" and \"back/pos5\" lie closer than a tile and 10"},
        {"a green line broken in the middle", "rgpz_1_0 496 176 72 72 value=5", "rgpz_1_0 496 176 72 72 value=1",
         "/mg/RGPuzzle.scn:1: the tiles on their homes do not win: the green line"},
        {"a red line that reaches its outlet but does not leave it down", "rgpz_3_1 576 336 72 72 value=80",
         "rgpz_3_1 576 336 72 72 value=16", "/mg/RGPuzzle.scn:1: the tiles on their homes do not win: the red line"},
        {"a green conduit where the red one should be", "rgpz_2_1 576 256 72 72 value=96",
         "rgpz_2_1 576 256 72 72 value=38", "the tiles on their homes do not win: the red line"},
    };
    CheckBoardCases("RGPuzzle", good, cases);
}

// The rotating icons: five discs in a row 120 apart (100 wide), the fork
// under the cover.
TEST_F(Lint, PrisonMineBoard) {
    const std::string good =
        "minigame PrisonMine 6\n"
        "node icon0 160 160 100 100 shape=disc pivot=center\n"
        "node icon1 280 160 100 100 shape=disc pivot=center\n"
        "node icon2 400 160 100 100 shape=disc pivot=center\n"
        "node icon3 520 160 100 100 shape=disc pivot=center\n"
        "node icon4 640 160 100 100 shape=disc pivot=center\n"
        "node item 340 300 120 100 sort=4 hidden action=prisonmine\n"
        "node cover 320 280 160 140 sort=5\n";
    // The overlap is tested on both sides of its limit: icon1 moved to 250 is 90 from icon0 at
    // 160, less than the two radii of 50, and is a fault; at 260 the distance is exactly 100, the
    // discs touch, and that passes.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"an icon missing", "node icon3 520 160 100 100 shape=disc pivot=center\n", "",
         "/mg/PrisonMine.scn:1: the icon \"icon3\" is missing"},
        {"a sixth icon", "node item", "node icon5 760 160 20 20 shape=disc pivot=center\nnode item",
         "/mg/PrisonMine.scn:7: \"icon5\" is named \"icon*\" but is none of the panel's icons"},
        {"an icon below another node", "node cover", "node item/icon1 0 0 10 10\nnode cover",
         "/mg/PrisonMine.scn:8: \"item/icon1\" is named \"icon*\" but is none"},
        {"an icon hit as a box", "icon2 400 160 100 100 shape=disc", "icon2 400 160 100 100 shape=rect",
         "/mg/PrisonMine.scn:4: the icon \"icon2\" needs shape=disc pivot=center"},
        {"an icon turning about its corner", "icon4 640 160 100 100 shape=disc pivot=center",
         "icon4 640 160 100 100 shape=disc", "/mg/PrisonMine.scn:6: the icon \"icon4\" needs shape=disc pivot=center"},
        {"two icons overlapping", "icon1 280 160", "icon1 250 160",
         "/mg/PrisonMine.scn:3: the icons \"icon1\" and \"icon0\" overlap"},
        {"two icons just touching", "icon1 280 160", "icon1 260 160", ""},
        {"no item", "node item 340 300 120 100 sort=4 hidden action=prisonmine\n", "",
         "/mg/PrisonMine.scn:1: the reward \"item\" is missing"},
        {"the item shown from the start", "sort=4 hidden", "sort=4",
         "/mg/PrisonMine.scn:7: the reward \"item\" must start hidden"},
        {"the item without its action", " action=prisonmine", "",
         "/mg/PrisonMine.scn:7: the reward \"item\" needs action=prisonmine"},
        {"the item on another action", "action=prisonmine", "action=lockbox",
         "/mg/PrisonMine.scn:7: the reward \"item\" needs action=prisonmine"},
        {"no cover", "node cover 320 280 160 140 sort=5\n", "", "/mg/PrisonMine.scn:1: the cover \"cover\" is missing"},
        {"the cover under the item", "140 sort=5", "140 sort=3",
         "/mg/PrisonMine.scn:8: the cover \"cover\" needs a sort= above the reward \"item\"'s"},
    };
    CheckBoardCases("PrisonMine", good, cases);
}

// The lamp wiring: 56 tiles whose rotations lead along row 5, up column 3
// and along row 1 out of (0, 7) through the lamps at (5, 2), (3, 3), (1, 4)
// and (1, 6); the lamp at (3, 5) lies off the path. Off the path every
// tile is a straight wire at rotation 1.
TEST_F(Lint, LampsBoard) {
    // The solution drawn as text, one string a row. '-' and '|' are straight wires, 'J' joins left
    // and up, 'r' joins down and right, and '.' is a tile off the path. Read from the left of row
    // 5: three tiles right, up column 3, right along row 1, up at column 7 and out to the right in
    // row 0.
    const char* const picture[] = {".......r", "...r---J", "...|....", "...|....", "...|....", "---J....", "........"};
    // The order of these characters is used as data below: the index gives the rotation, counted
    // from 0 for the two straight wires and again from 0 for the four bends, so the string must
    // not be reordered.
    const std::string cells = "-|J7rL";
    std::string good = "minigame Lamps 7\n";
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 8; ++column) {
            // A '.' is not in the string and gives npos, which the next two lines have to test for
            // before they use the index as a number.
            const size_t at = cells.find(picture[row][column]);
            const int kind = at == std::string::npos || at < 2 ? 5 : 9;
            // Examples: '|' has index 1 and gives rotation 1 of kind 5; 'r' has index 4 and gives
            // rotation 4 - 2 = 2 of kind 9, which is the "value=2" that the outlet case looks for
            // at (0, 7).
            const int rotation = at == std::string::npos ? 1 : at < 2 ? static_cast<int>(at) : static_cast<int>(at) - 2;
            const std::string path = "l_" + std::to_string(row) + "_c" + std::to_string(column);
            // The tile's own node carries the rotation and its child "l" the kind. A case that
            // turns a tile and swaps its wire has to change both lines.
            good += "node " + path + " " + std::to_string(160 + 60 * column) + " " + std::to_string(50 + 60 * row) +
                    " 60 60 value=" + std::to_string(rotation) + "\n";
            good += "node " + path + "/l 30 30 60 60 value=" + std::to_string(kind) + " pivot=center\n";
            const bool lamp = (row == 5 && column == 2) || (row == 3 && column == 3) || (row == 1 && column == 4) ||
                              (row == 1 && column == 6) || (row == 3 && column == 5);
            // The two lamp pictures come as a pair, the lit one hidden. Four of these cells lie on
            // the path and (3, 5) does not, and the check counts both: removing the pair at (1, 6)
            // leaves 3 on the path, removing the one at (3, 5) leaves none off it.
            if (lamp) good += "node " + path + "/lamp_off 18 18 22 22\nnode " + path + "/lamp_on 18 18 22 22 hidden\n";
        }
    // Each from repeats position and value because the names alone occur again in the children's
    // paths. Turning (5, 1) to rotation 1 stands its wire upright in a row that needs to run
    // across. In the outlet case the tile at (0, 7) becomes a '-', which has no opening towards
    // the path coming up from below.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"a tile missing", "node l_6_c7 580 410 60 60 value=1\nnode l_6_c7/l 30 30 60 60 value=5 pivot=center\n", "",
         "/mg/Lamps.scn:1: 55 tiles \"l_R_cC\", not 56"},
        {"a name without its cell", "l_6_c7 580 410 60 60 value=1\nnode l_6_c7/",
         "l_6_x7 580 410 60 60 value=1\nnode l_6_x7/", "\"l_6_x7\" is no \"l_R_cC\" name"},
        {"a tile off the board", "l_6_c7 580 410 60 60 value=1\nnode l_6_c7/",
         "l_9_c7 580 410 60 60 value=1\nnode l_9_c7/", "\"l_9_c7\" lies off the 7 x 8 board"},
        {"a second tile of a cell inside another", "node l_0_c0/l 30 30 60 60 value=5 pivot=center\n",
         "node l_0_c0/l 30 30 60 60 value=5 pivot=center\nnode l_0_c0/l_6_c6 0 0 60 60 value=1\n"
         "node l_0_c0/l_6_c6/l 30 30 60 60 value=5\n",
         "two tiles name the cell (6, 6)"},
        {"a rotation past 3", "l_6_c6 520 410 60 60 value=1", "l_6_c6 520 410 60 60 value=4",
         "tile \"l_6_c6\" has the rotation 4, not 0 to 3"},
        {"a tile without its wire", "node l_6_c6/l 30 30 60 60 value=5 pivot=center\n", "",
         "tile \"l_6_c6\" has no wire \"l\""},
        {"a wire of no kind", "node l_6_c6/l 30 30 60 60 value=5", "node l_6_c6/l 30 30 60 60 value=7",
         "wire \"l_6_c6/l\" has the kind 7, not 5 or 9"},
        {"a lamp without its light", "node l_3_c5/lamp_on 18 18 22 22 hidden\n", "",
         "tile \"l_3_c5\" has \"lamp_off\" without \"lamp_on\""},
        {"a gap on the path", "l_5_c1 220 350 60 60 value=0", "l_5_c1 220 350 60 60 value=1",
         "/mg/Lamps.scn:1: the tiles' rotations lead no power from the left of (5, 0)"},
        {"the path reaches the outlet from below, the outlet opens left and right",
         "node l_0_c7 580 50 60 60 value=2\nnode l_0_c7/l 30 30 60 60 value=9", "node l_0_c7 580 50 60 60 value=0\nnode l_0_c7/l 30 30 60 60 value=5",
         "/mg/Lamps.scn:1: the tiles' rotations lead no power from the left of (5, 0)"},
        {"three lamps on the path",
         "node l_1_c6/lamp_off 18 18 22 22\nnode l_1_c6/lamp_on 18 18 22 22 hidden\n", "",
         "/mg/Lamps.scn:1: the solved path lights 3 lamps, not 4"},
        {"no lamp off the path",
         "node l_3_c5/lamp_off 18 18 22 22\nnode l_3_c5/lamp_on 18 18 22 22 hidden\n", "",
         "/mg/Lamps.scn:1: no lamp lies off the solved path"},
    };
    CheckBoardCases("Lamps", good, cases);
}

// The sliding blocks: the game's board in its frame, solved by "bh3_1" to
// column 0, "bv3_1" down to row 3, "bv2_1" up to row 0.
TEST_F(Lint, TemplePrisonBoard) {
    // Cells are 61 pixels, so the frame of 549 x 366 holds 9 x 6. A bar's name gives its kind and
    // length: bv3_1 stands 3 cells high, 183 pixels. The key bar bm3 lies in row 2 at the left,
    // and the bars in columns 4 and 7 cross that row. bh3_1 has to move first, as it lies in row 4
    // where bv3_1 must pass to reach rows 3 to 5.
    const std::string good =
        "minigame TemplePrison 6\n"
        "node back 110 50 580 420\n"
        "node back/matrix 15 27 549 366\n"
        "node back/matrix/bm3 0 122 183 61\n"
        "node back/matrix/bv3_1 244 0 61 183\n"
        "node back/matrix/bh3_1 183 244 183 61\n"
        "node back/matrix/bv2_1 427 122 61 122\n";
    // The last two boards obey the rules of layout and fail only because they have no solution.
    // bv6 fills its column of 6 rows and cannot move out of row 2. bh7 is 7 long in a row of 9, so
    // it can shift by two at most and covers columns 2 to 6 wherever it lies; bv3_1 in column 4
    // can then never leave rows 0 to 2.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"a bar between cells", "bv2_1 427 122", "bv2_1 430 122",
         "/mg/TemplePrison.scn:7: the bar \"bv2_1\" at (430, 122) is off the cells of 61"},
        {"a bar past the right side", "bh3_1 183 244", "bh3_1 427 244",
         "/mg/TemplePrison.scn:6: the bar \"bh3_1\" reaches out of the 9 x 6 frame"},
        {"a bar left of the frame", "bm3 0 122", "bm3 -61 122",
         "/mg/TemplePrison.scn:4: the bar \"bm3\" reaches out of the 9 x 6 frame"},
        {"two bars on one cell", "bh3_1 183 244", "bh3_1 183 122",
         "/mg/TemplePrison.scn:6: the bars \"bh3_1\" and \"bv3_1\" overlap"},
        {"no key bar", "matrix/bm3 ", "matrix/bh3 ", "/mg/TemplePrison.scn:1: 0 key bars \"bm*\", not one"},
        {"two key bars", "node back/matrix/bv2_1", "node back/matrix/bm3b 0 305 183 61\nnode back/matrix/bv2_1",
         "/mg/TemplePrison.scn:1: 2 key bars \"bm*\", not one"},
        {"a bar of no kind", "matrix/bv2_1", "matrix/bx2_1",
         "/mg/TemplePrison.scn:7: the bar \"bx2_1\" has no kind 'm', 'h' or 'v'"},
        {"a bar without its length", "matrix/bv3_1", "matrix/bv_1",
         "/mg/TemplePrison.scn:5: the bar \"bv_1\" has no length after its kind"},
        {"a bar inside a bar", "node back/matrix/bv2_1", "node back/matrix/bm3/bh2 0 0 122 61\nnode back/matrix/bv2_1",
         "/mg/TemplePrison.scn:7: \"back/matrix/bm3/bh2\" is named \"b*\" below the frame but not directly in it"},
        {"a standing bar across the key bar's way that cannot move", "bv2_1 427 122 61 122", "bv6 427 0 61 366",
         "/mg/TemplePrison.scn:1: the key bar \"bm3\" can never slide out"},
        {"a lying bar of 7 always under the standing bar in the key bar's way", "bv3_1 244 0 61 183",
         "bv3_1 244 0 61 183\nnode back/matrix/bh7 0 183 427 61",
         "/mg/TemplePrison.scn:1: the key bar \"bm3\" can never slide out"},
    };
    CheckBoardCases("TemplePrison", good, cases);
}

// The emblem jigsaw: the cloth and the 23 fragments on the panel itself,
// each number 0 to 22 once; the cloth above the HUD, each fragment fitting
// it and all of them covering at most a third of it.
TEST_F(Lint, GerbMGBoard) {
    std::string good = "minigame GerbMG 8 panel=ch8_GerbMG\nnode background 20 20 760 430\n";
    for (int i = 0; i < 23; ++i) {
        char line[64];
        // %02d writes the number with two digits, as in "oskolki_07", and x follows from it as 40
        // + 30 * i, which is 250 for that fragment. The cases spell out these figures, so a change
        // here has to be carried over to them. The longest line is about 30 characters, well
        // within the buffer.
        std::snprintf(line, sizeof line, "node oskolki_%02d %d 200 20 20\n", i, 40 + 30 * i);
        good += line;
    }
    // The area rule in numbers: 23 fragments of 20 x 20 cover 9200. A cloth of 760 x 36 is 27360,
    // a third of that is 9120, and 9200 is too much. A cloth of 690 x 40 is 27600, whose third is
    // exactly 9200, and that passes. The HUD case ends at 100 + 421 = 521, one pixel below the
    // limit of 520.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"no cloth", "node background 20 20 760 430\n", "", "/mg/GerbMG.scn:1: the cloth \"background\" is missing"},
        {"a fragment missing", "node oskolki_07 250 200 20 20\n", "",
         "/mg/GerbMG.scn:1: the fragment \"oskolki_07\" is missing"},
        {"a number twice", "oskolki_07 ", "oskolki_8 ",
         "/mg/GerbMG.scn:11: the fragment \"oskolki_08\" has the number of \"oskolki_8\""},
        {"a number past the table", "oskolki_22 ", "oskolki_23 ",
         "/mg/GerbMG.scn:25: \"oskolki_23\" carries no fragment number 0-22 at index 8"},
        {"no number", "oskolki_22 ", "oskolki_x ", "/mg/GerbMG.scn:25: \"oskolki_x\" carries no fragment number"},
        {"a fragment below the cloth", "node oskolki_05 ", "node background/oskolki_05 ",
         "/mg/GerbMG.scn:8: the fragment \"background/oskolki_05\" must lie on the panel itself"},
        {"a cloth into the HUD", "background 20 20 760 430", "background 20 100 760 421",
         "/mg/GerbMG.scn:2: the cloth \"background\" reaches into the minigame HUD (below y 520): fragments dealt "
         "there could not be seen or taken"},
        {"a fragment wider than the cloth", "oskolki_03 130 200 20 20", "oskolki_03 130 200 761 20",
         "/mg/GerbMG.scn:6: the fragment \"oskolki_03\" is larger than the cloth: it cannot be dealt whole on it"},
        {"a fragment taller than the cloth", "oskolki_03 130 200 20 20", "oskolki_03 130 200 20 431",
         "/mg/GerbMG.scn:6: the fragment \"oskolki_03\" is larger than the cloth: it cannot be dealt whole on it"},
        {"fragments covering more than a third", "background 20 20 760 430", "background 20 20 760 36",
         "/mg/GerbMG.scn:2: the fragments cover 9200 of the cloth's 27360 square pixels, more than a third: they "
         "cannot be dealt clear of one another"},
        {"fragments covering a third", "background 20 20 760 430", "background 20 20 690 40", ""},
    };
    CheckBoardCases("GerbMG", good, cases);
}

// The first character of a pot's or spot's name is its paint, and a tip is found by its number, so
// the names here are data. The spots 1a, 2b, 1c and 2d need paint and 0e does not, which puts the
// good board right at the minimum of four.
TEST_F(Lint, MuseumCorridorBoard) {
    // Two tips, two pots, four spots that need paint and one that stays bare.
    const std::string good =
        "minigame MuseumCorridor 5\n"
        "node shadow 0 0 200 300\n"
        "node shadow/1pot 10 10 60 80\n"
        "node shadow/2pot 10 100 60 80\n"
        "node mask 250 40 300 440\n"
        "node mask/stroke 0 0 0 0\n"
        "node mask/stroke/1a 10 10 40 40\n"
        "node mask/stroke/2b 60 10 40 40\n"
        "node mask/stroke/1c 10 60 40 40\n"
        "node mask/stroke/2d 60 60 40 40\n"
        "node mask/stroke/0e 10 110 40 40\n"
        "node mask/point 0 -20 0 0\n"
        "node brush 600 60 140 140\n"
        "node brush/1spot 0 0 40 40 hidden\n"
        "node brush/2spot 0 0 40 40 hidden\n"
        "node eraser 680 330 110 70\n";
    // The tips are counted from 1 until one is missing. Renaming 2spot to 3spot therefore leaves a
    // run of 1..1, the same as removing it, and the passing case with a pot of paint 5 has to add
    // the tips 3 and 4 as well. Giving spot 2d the digit 0 or moving it out of "stroke" each
    // brings the count to 3.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"a pot of paint 5 with its tip", "node eraser",
         "node shadow/5pot 90 10 60 80\nnode brush/3spot 0 0 4 4\nnode brush/4spot 0 0 4 4\n"
         "node brush/5spot 0 0 4 4\nnode eraser",
         ""},
        {"a pot without its tip", "node brush/2spot 0 0 40 40 hidden\n", "",
         "/mg/MuseumCorridor.scn:4: pot \"shadow/2pot\" has no brush tip \"brush/2spot\" (the tips run 1..1)"},
        {"a tip past a gap is never found", "node brush/2spot", "node brush/3spot",
         "/mg/MuseumCorridor.scn:4: pot \"shadow/2pot\" has no brush tip \"brush/2spot\" (the tips run 1..1)"},
        {"a pot without a paint's digit", "shadow/2pot", "shadow/pot",
         "/mg/MuseumCorridor.scn:4: pot \"shadow/pot\" does not begin with a paint's digit 1..5"},
        {"a pot of digit 6", "shadow/2pot", "shadow/6pot",
         "/mg/MuseumCorridor.scn:4: pot \"shadow/6pot\" does not begin with a paint's digit 1..5"},
        {"a spot without a paint's digit", "stroke/2d", "stroke/nose",
         "/mg/MuseumCorridor.scn:10: spot \"mask/stroke/nose\" does not begin with a paint's digit 0..5"},
        {"a spot of digit 7", "stroke/2d", "stroke/7d",
         "/mg/MuseumCorridor.scn:10: spot \"mask/stroke/7d\" does not begin with a paint's digit 0..5"},
        {"no goal", "node mask/point 0 -20 0 0\n", "",
         "/mg/MuseumCorridor.scn:1: the mask's goal \"mask/point\" is missing"},
        {"the goal off the mask", "node mask/point", "node point",
         "/mg/MuseumCorridor.scn:1: the mask's goal \"mask/point\" is missing"},
        {"three spots to paint", "stroke/2d", "stroke/0d",
         "/mg/MuseumCorridor.scn:1: 3 spots below \"mask/stroke\" need paint, not 4 or more"},
        {"a spot off the stroke counts for nothing", "node mask/stroke/2d", "node mask/2d",
         "/mg/MuseumCorridor.scn:1: 3 spots below \"mask/stroke\" need paint, not 4 or more"},
    };
    CheckBoardCases("MuseumCorridor", good, cases);
}

// `hit=alpha` only where the code loads the node's hit mask: a list
// search's things to find and the minigames' nodes of Known.cpp's table.
TEST_F(Lint, HitAlphaOnlyWhereTheCodeLoadsAMask) {
    struct Case {
        const char* what;
        // The folder decides how the text is used: under "mg/" it is a whole manifest, elsewhere a
        // line added to a manifest of the fixture.
        const char* file;  // below the manifests
        // Null for the case that adds nothing and instead marks the hall's own cabinet, a thing
        // its search has to find. It is tested before the text is used in any string.
        const char* text;
        const char* fault;  // empty: none about hit=alpha
    };
    const Case cases[] = {
        {"a thing to find of the hall's search", "ch1/Hall.scn", nullptr, ""},
        {"a zone", "ch1/Hall.scn", "node zone_hole 10 10 40 40 hit=alpha look",
         "/ch1/Hall.scn:31: hit=alpha on \"zone_hole\", whose code loads no hit mask"},
        {"a part of a control", "ch1/Hall.scn", "node cabinet/knob 4 4 10 10 hit=alpha",
         "/ch1/Hall.scn:31: hit=alpha on \"cabinet/knob\", whose code loads no hit mask"},
        {"a node of the Main_ twin", "ch1/Hall.scn", "main node lamp 10 10 40 40 hit=alpha",
         "/ch1/Hall.scn:31: hit=alpha on \"lamp\", whose code loads no hit mask"},
        {"an object of a scene without a search", "ch1/Attic.scn", "node lamp 10 10 40 40 hit=alpha",
         "/ch1/Attic.scn:3: hit=alpha on \"lamp\", whose code loads no hit mask"},
        {"a torn paper's piece", "mg/PaperCracked.scn",
         "minigame PaperCracked 1\nnode pp_bg 0 0 400 300\nnode pp_bg/pp_3 10 10 40 40 hit=alpha", ""},
        {"a torn paper's node off the paper", "mg/PaperCracked.scn",
         "minigame PaperCracked 1\nnode pp_bg 0 0 400 300\nnode pp_4 10 10 40 40 hit=alpha",
         "/mg/PaperCracked.scn:3: hit=alpha on \"pp_4\", whose code loads no hit mask"},
        {"a mask painting's spot", "mg/MuseumCorridor.scn",
         "minigame MuseumCorridor 5\nnode mask 0 0 400 300\nnode mask/stroke 0 0 1 1\nnode mask/stroke/eye 4 4 20 20 "
         "hit=alpha",
         ""},
        {"a jigsaw's fragment", "mg/GerbMG.scn", "minigame GerbMG 8\nnode oskolki_01 10 10 40 40 hit=alpha", ""},
        {"another minigame's node", "mg/Box.scn", "minigame Box 1\nnode piece 10 10 40 40 hit=alpha",
         "/mg/Box.scn:2: hit=alpha on \"piece\", whose code loads no hit mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (!c.text) {
            Replace("m/ch1/Hall.scn", "node cabinet 520 120 160 200 value=0x10002",
                    "node cabinet 520 120 160 200 value=0x10002 hit=alpha");
        } else if (std::string(c.file).compare(0, 3, "mg/") == 0) {
            Put("m/" + std::string(c.file), std::string(c.text) + "\n");
        } else {
            // After the file's last line.
            std::ifstream in(base_ / "m" / c.file);
            // The file is read to its end before Put opens the same path for writing and empties
            // it.
            std::stringstream s;
            s << in.rdbuf();
            Put("m/" + std::string(c.file), s.str() + c.text + "\n");
        }
        std::string out;
        // The exit code is not tested, because the short minigame manifests here are not complete
        // boards and may bring faults of their own. The search is for the words "hit=alpha" alone.
        Run(out);
        if (*c.fault == 0)
            EXPECT_EQ(out.find("hit=alpha"), std::string::npos) << out;
        else
            EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
}


// Nothing a player must click (a thing to find, an item or part to take, a
// way) lies under what is drawn over the scene: a waiting tutorial's box,
// a text box, the item bar, the text popup; on a close-up, where the frame
// puts its pane.
TEST_F(Lint, NothingToClickLiesUnderATipATextBoxOrTheHud) {
    // from and to are applied to Hall.scn. The first case replaces the item's line by itself: that
    // changes nothing, but still fails if the fixture no longer holds the line the other cases
    // build on.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* fault;  // empty: nothing lies under anything
    };
    // The item is 64 x 64. At (100, 420) it ends at x 164 and y 484, left of the popup that starts
    // at 180 and above the bar at 520, so it is clear. At y 480 it reaches 544 and is partly under
    // the bar. The plug is given relative to the cabinet at (520, 120): 0, 390 becomes (520, 510),
    // as the fault reports it.
    const Case cases[] = {
        {"an item clear of all", "item ch1_Key 100 420", "item ch1_Key 100 420", ""},
        {"an item under the waiting tutorial's box", "item ch1_Key 100 420", "item ch1_Key 300 60",
         "/ch1/Hall.scn:13: \"item_ch1_Key\" (300, 60, 64 x 64) of \"ch1_Hall\" lies under \"Tut_Tutorial9/text_1\" "
         "(160, 40, 480 x 64): a player must click it"},
        {"an item half under the item bar", "item ch1_Key 100 420", "item ch1_Key 100 480",
         "/ch1/Hall.scn:13: \"item_ch1_Key\" (100, 480, 64 x 64) of \"ch1_Hall\" lies under \"Inventory/gameplay_bgr\" "
         "(0, 520, 800 x 80)"},
        {"an item under the text popup", "item ch1_Key 100 420", "item ch1_Key 200 420",
         "\"item_ch1_Key\" (200, 420, 64 x 64) of \"ch1_Hall\" lies under \"AdvTutorial/frame\" (180, 410, 440 x 96)"},
        {"a thing to find under a text box", "item ch1_Key 100 420", "item ch1_Key 100 420\nnode bg_notetext 500 200 100 40",
         "/ch1/Hall.scn:5: \"cabinet\" (520, 120, 160 x 200) of \"ch1_Hall\" lies under \"bg_notetext\""},
        {"a part of a control under the item bar", "item ch1_Key 100 420",
         "item ch1_Key 100 420\nnode cabinet/plug_Parts 0 390 40 40", "\"plug_Parts\" (520, 510, 40 x 40)"},
        {"a way under the waiting tutorial's box", "goto Attic 680 40 100 200", "goto Attic 600 40 120 200",
         "\"zone_goto_Attic\" (600, 40, 120 x 200) of \"ch1_Hall\" lies under \"Tut_Tutorial9/text_1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Replace("m/ch1/Hall.scn", c.from, c.to);
        std::string out;
        Run(out);
        if (*c.fault == 0)
            EXPECT_EQ(out.find("lies under"), std::string::npos) << out;
        else
            EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
    // An overlay the scene opens over itself draws over its way's sign; a
    // picture it hides until the code shows it (the code's own state) and a
    // modal dialog, under which nothing is clicked, do not count.
    const struct {
        const char* what;
        const char* overlay;
        // Whether the one fault built in the loop below must appear; the four overlays differ only
        // in what makes the shade count or not.
        bool fault;
    } overlays[] = {
        {"a way under an overlay's picture", "panel Over layer=1\nnode shade 660 20 60 60\n", true},
        {"an overlay's picture beside the way", "panel Over layer=1\nnode shade 560 20 60 60\n", false},
        {"an overlay's hidden picture", "panel Over layer=1\nnode shade 660 20 60 60 hidden\n", false},
        {"a modal dialog", "panel Over modal\nnode shade 660 20 60 60\n", false},
    };
    for (const auto& c : overlays) {
        SCOPED_TRACE(c.what);
        SetUp();
        Put("m/ui/Over.scn", c.overlay);
        // Writing the panel's manifest is not enough: the scene has to name it in a "uses" line
        // for the panel to be one that it opens over itself.
        Replace("m/ch1/Hall.scn", "uses panel Ask pause", "uses panel Ask pause\nuses panel Over");
        std::string out;
        Run(out);
        // The way spans x 680 to 780 and y 40 to 240, the shade x 660 to 720 and y 20 to 80, so
        // they share a corner. Moved to x 560 the shade ends at 620 and is clear of the way.
        const std::string fault = "/ch1/Hall.scn:11: \"zone_goto_Attic\" (680, 40, 100 x 200) of \"ch1_Hall\" lies under "
                                  "\"Over/shade\" (660, 20, 60 x 60): a player must click it";
        // Comparing two booleans checks both directions in one line: the fault must be there when
        // c.fault is true and must be absent when it is false.
        EXPECT_EQ(out.find(fault) != std::string::npos, c.fault) << out;
    }
    // A close-up's nodes lie in its pane, which the frame "Minigame" at
    // (400, 300) puts at (134, 101): its item at (10, 320) lies under the popup.
    SetUp();
    Put("m/ch1/Drawer.scn", "scene Drawer 1 closeup\nitem ch1_Coin 10 320\n");
    // Gives the hall a way into the new close-up. The offsets then add up: (10, 320) in the drawer
    // plus the pane's (134, 101) is (144, 421), and 64 pixels further right the item reaches 208,
    // past the popup's left edge at 180.
    Replace("m/ch1/Hall.scn", "goto Attic", "gomini Drawer 10 300 40 40\ngoto Attic");
    std::string out;
    Run(out);
    EXPECT_NE(out.find("/ch1/Drawer.scn:2: \"item_ch1_Coin\" (144, 421, 64 x 64) of \"ch1_Drawer\" lies under "
                       "\"AdvTutorial/frame\""),
              std::string::npos)
        << out;
}

// Every way is drawn in its scene at all times: the ways the kit makes carry
// their signs (the clean tree, a hidden way's too); a zone named like a way
// but made by a `node` line has none, and one below another control none
// that the scene would show.
TEST_F(Lint, AWayWithoutASignDrawnAtAllTimesIsAFault) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* fault;  // empty: every way has its sign
    };
    const Case cases[] = {
        {"the kit's ways, one hidden", "gomg Box 300 200 80 60 hidden", "gomg Box 300 200 80 60 hidden", ""},
        {"a way made by a node line", "node zone_bell", "node zone_goto_Cellar 640 260 120 100\nnode zone_bell",
         "/ch1/Hall.scn:7: way \"zone_goto_Cellar\" of \"ch1_Hall\" has no sign drawn at all times: the panel has no "
         "\"bg_way_goto_Cellar\" beside it"},
        {"a way below a control", "node zone_bell", "node cabinet/zone_gomini_Drawer 10 10 40 40\nnode zone_bell",
         "/ch1/Hall.scn:7: way \"zone_gomini_Drawer\" of \"ch1_Hall\" has no sign drawn at all times: it lies below "
         "another control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Replace("m/ch1/Hall.scn", c.from, c.to);
        std::string out;
        Run(out);
        if (*c.fault == 0)
            EXPECT_EQ(out.find("has no sign drawn"), std::string::npos) << out;
        else
            EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
}

// Every zone a player must click is drawn: the fixture's bell by its sign;
// each case takes that away or puts something wrong in its place, and the
// lint names the scene and the zone.
TEST_F(Lint, AZoneNothingShowsIsAFault) {
    struct Case {
        const char* what;
        const char* to;     // in place of the bell's sign
        const char* fault;  // after "/ch1/Hall.scn:N: zone \"zone_bell\" of \"ch1_Hall\" is not drawn: "; empty: none
        // A default for the cases that do not give a line; a case that put something above the
        // bell would have to set its own.
        int line = 7;
    };
    // The zone's middle is (110, 100), which is what a picture has to cover; the bell rope at (80,
    // 60, 60 x 80) has the same middle. Size counts too: 140 x 160 around that point is accepted,
    // 800 x 520 is called a backdrop. The last case has no "drawn=" at all: a node "bg_bell"
    // beside "zone_bell" is taken as its picture by name.
    const Case cases[] = {
        {"its sign", "sign=Bell", ""},
        {"a click only says a line", "look", ""},
        {"a picture there, in words", "drawn=bg_bellrope\nnode bg_bellrope 80 60 60 80 label=\"Bell rope\"", ""},
        {"nothing at all", "", "nothing shows what it is"},
        {"a picture elsewhere", "drawn=bg_rug", "its middle (110, 100) lies on none of \"bg_rug\""},
        {"a picture the panel lacks", "drawn=bg_bellrope", "\"bg_bellrope\" is no node of the panel"},
        {"a picture saying its node name", "drawn=bg_bellrope\nnode bg_bellrope 80 60 60 80",
         "\"bg_bellrope\" says its node name: give it label=... in the player's words"},
        {"a label that reads as an id", "drawn=bg_bellrope\nnode bg_bellrope 80 60 60 80 label=bell_rope",
         "\"bg_bellrope\"'s label \"bell_rope\" reads as an id"},
        {"a picture hidden while the zone shows", "drawn=bg_bellrope\nnode bg_bellrope 80 60 60 80 hidden label=Rope",
         "it shows when the scene opens, while \"bg_bellrope\" at its middle is hidden"},
        {"one picture at the middle, hidden, another shown elsewhere",
         "drawn=bg_bellrope,bg_rug\nnode bg_bellrope 80 60 60 80 hidden label=Rope",
         "it shows when the scene opens, while \"bg_bellrope\" at its middle is hidden"},
        {"a backdrop many times its size", "drawn=bg_wall\nnode bg_wall 0 0 800 520 label=Wall",
         "\"bg_wall\" (800 x 520) is a backdrop to it, not its picture"},
        {"a picture somewhat larger than it", "drawn=bg_wall\nnode bg_wall 40 20 140 160 label=Wall", ""},
        {"a namesake without words", "\nnode bg_bell 80 60 60 80", "\"bg_bell\" says its node name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Only the sign is exchanged and the ring shape stays, so the zone keeps its size and
        // middle in all the cases. An empty replacement leaves a trailing space, which the
        // manifest format has to accept.
        Replace("m/ch1/Hall.scn", "shape=ring:6 sign=Bell", std::string("shape=ring:6 ") + c.to);
        std::string out;
        Run(out);
        if (*c.fault == 0)
            EXPECT_EQ(out.find("is not drawn"), std::string::npos) << out;
        else
            EXPECT_NE(out.find("/ch1/Hall.scn:" + std::to_string(c.line) +
                               ": zone \"zone_bell\" of \"ch1_Hall\" is not drawn: " + c.fault),
                      std::string::npos)
                << out;
    }
}

// A thing shown as the scene opens does not lie under a shown way, whose
// zone would take the click a person gives the thing; under a hidden way it
// is the walk by sight that checks it.
TEST_F(Lint, AZoneUnderAShownWayIsAFault) {
    struct Case {
        const char* what;
        const char* way;
        bool fault;
    };
    // The bell's middle (110, 100) lies inside a way at (60, 40, 120 x 120), which reaches to
    // (180, 160). The second case differs from the first by the word "hidden" alone, the third
    // puts the way back where the fixture has it.
    const Case cases[] = {
        {"a way over the bell", "goto Attic 60 40 120 120", true},
        {"a hidden way over the bell", "goto Attic 60 40 120 120 hidden", false},
        {"a way beside it", "goto Attic 680 40 100 200", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Replace("m/ch1/Hall.scn", "goto Attic 680 40 100 200", c.way);
        std::string out;
        Run(out);
        const std::string fault = "/ch1/Hall.scn:7: zone \"zone_bell\" of \"ch1_Hall\" lies under the way "
                                  "\"zone_goto_Attic\": a click at its middle goes through the way";
        // The same text is looked for in all the cases, and its presence has to equal c.fault; a
        // fault in the case of the hidden way would fail the test just as a missing one does.
        EXPECT_EQ(out.find(fault) != std::string::npos, c.fault) << out;
    }
}

// A zone lying over a way's arrow or plate takes the click a person gives
// the sign, whatever it shows or says.
TEST_F(Lint, AZoneOverAWaysSignIsAFault) {
    struct Case {
        const char* what;
        const char* zone;
        const char* fault;  // after "zone \"zone_curtain\" of \"ch1_Hall\" lies over the "; empty: none
    };
    // The way is 200 high from y 40, so the curtain at y 200 with a height of 40 covers exactly
    // its lowest strip, where the plate is; the one at (700, 60) lies over the arrow near the top.
    // The curtains carry "look", which saves them from the rule that a zone must be drawn and
    // leaves this fault to be seen.
    const Case cases[] = {
        {"over the plate", "node zone_curtain 680 200 100 40 look", "plate of the way \"zone_goto_Attic\""},
        {"over the arrow", "node zone_curtain 700 60 40 40 look", "arrow of the way \"zone_goto_Attic\""},
        {"beside the sign", "node zone_curtain 560 200 100 40 look", ""},
        {"hidden as the scene opens", "node zone_curtain 680 200 100 40 hidden look", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Replace("m/ch1/Hall.scn", "goto Attic 680 40 100 200", std::string(c.zone) + "\ngoto Attic 680 40 100 200");
        std::string out;
        Run(out);
        if (*c.fault == 0)
            EXPECT_EQ(out.find("lies over the"), std::string::npos) << out;
        else
            EXPECT_NE(out.find("/ch1/Hall.scn:11: zone \"zone_curtain\" of \"ch1_Hall\" lies over the " +
                               std::string(c.fault) + ": it takes the click a person gives the way's sign"),
                      std::string::npos)
                << out;
    }
}

// An allowance lets pass the one kind of fault it is for (a name the code
// reads that no manifest makes, a flag no code writes, rand), not any other
// fault that quotes the name: an allowed zone left undrawn is still named,
// and the allowance, needed by no fault of its kind, is stale.
TEST_F(Lint, AnAllowanceLetsPassOnlyItsKindOfFault) {
    // Taking the sign away leaves the bell undrawn. Its name is declared in the manifest, so the
    // code that reads it causes no fault of the kind the allowance on the next line could serve.
    Replace("m/ch1/Hall.scn", "shape=ring:6 sign=Bell", "shape=ring:6");
    Put("m/lint-allow.txt", "zone_bell: the bell is read by containment\n");
    std::string out;
    EXPECT_EQ(Run(out), 1) << out;
    EXPECT_NE(out.find(": zone \"zone_bell\" of \"ch1_Hall\" is not drawn: nothing shows what it is"),
              std::string::npos)
        << out;
    // Both faults have to appear in the same run: the undrawn zone, which the allowance does not
    // cover, and the allowance itself, which has found nothing to do.
    EXPECT_NE(out.find("lint-allow.txt:1: \"zone_bell\" is allowed but no fault names it any more"),
              std::string::npos)
        << out;
}

// An allowed fault takes no line's place: a name no manifest makes, read on
// the line of an allowed flag, is still named.
TEST_F(Lint, AnAllowedFaultHidesNoOtherFaultOfItsLine) {
    Put("code/scenes/ch1/Hall.cpp",
        std::string(kHallCode) + "void X() {\n    if (GetSceneFlag(\"m_ghost\") > 0) ShowHintText(\"$ID_HALL_GONE\", 1);\n}\n");
    Put("m/lint-allow.txt", "\"m_ghost\": written by the save file\n");
    std::string out;
    EXPECT_EQ(Run(out), 1) << out;
    EXPECT_NE(out.find("scenes/ch1/Hall.cpp:17: \"$ID_HALL_GONE\" is in no manifest"), std::string::npos) << out;
    // The flag must not be mentioned in any way: neither as read without a writer, nor as an
    // allowance that nothing needs.
    EXPECT_EQ(out.find("m_ghost"), std::string::npos) << out;
}

// A pool's silhouettes count for the refill as "Shape_" nodes do.
TEST_F(Lint, PoolSilhouettesFillTheRefill) {
    Replace("m/ch1/Hall.scn", "node Shape_vase 0 0 56 56 shape=disc\n", "");
    Replace("m/ch1/Hall.scn", "pool object vase 2", "pool object vase 2 shapes");
    Replace("code/scenes/ch1/Hall.cpp", "RefillList(4, 1)", "RefillList(4, 2)");
    std::string out;
    Run(out);
    EXPECT_EQ(out.find("silhouettes, fewer than"), std::string::npos) << out;
    // There is no SetUp between the two runs: this builds on the code changed above, looking for
    // "RefillList(4, 2)" and asking for three. Passing at 2 and failing at 3 shows that the pool
    // gives exactly two silhouettes.
    Replace("code/scenes/ch1/Hall.cpp", "RefillList(4, 2)", "RefillList(4, 3)");
    Run(out);
    EXPECT_NE(out.find("/ch1/Hall.scn:17: 2 silhouettes, fewer than the 3 of the refill"), std::string::npos) << out;
}

// The material sorting's board: the table "back" and the pliers and pieces
// it holds are convex polygons that decide hits; pieces carry a material;
// two lie on the pliers; the floor takes them all.
TEST_F(Lint, MuseumEntranceBoard) {
    // All positions are relative to the table. The pliers cover x 60 to 140 and y 80 to 120; me1
    // covers x 50 to 100 and y 70 to 120 and overlaps them, as does the triangle me2, while me3
    // ends at (50, 50) and lies free. That gives the required two pieces on the pliers and no
    // more, so moving one of them away is a fault.
    const std::string good =
        "minigame MuseumEntrance 5\n"
        "node back 300 100 200 200 shape=poly:0,0;200,0;200,200;0,200 hit=poly\n"
        "node back/item 60 80 80 40 shape=poly:0,0;80,0;80,40;0,40 hit=poly\n"
        "node back/me1 50 70 50 50 value=0 shape=poly:0,0;50,0;50,50;0,50 hit=poly\n"
        "node back/me2 100 90 50 50 value=2 shape=poly:25,0;50,50;0,50 hit=poly\n"
        "node back/me3 10 10 40 40 value=1 shape=poly:0,0;40,0;40,40;0,40 hit=poly\n"
        "node mini_back 16 456 120 48 action=MGBack\n";
    // The edge case in numbers: me1 moved to x 10 ends at 10 + 50 = 60, just where the pliers
    // begin, and touching does not count as lying on them. The polygon that is not convex gets a
    // fifth corner at (20, 10), which dents it inwards. In the last case the table takes the 800 x
    // 520 of the whole floor.
    const std::vector<BoardCase> cases = {
        {"good", "", "", ""},
        {"a piece without hit=poly", "value=2 shape=poly:25,0;50,50;0,50 hit=poly", "value=2 shape=poly:25,0;50,50;0,50",
         "/mg/MuseumEntrance.scn:5: \"back/me2\" needs shape=poly:... hit=poly"},
        {"the table without its polygon", "node back 300 100 200 200 shape=poly:0,0;200,0;200,200;0,200 hit=poly",
         "node back 300 100 200 200", "/mg/MuseumEntrance.scn:2: \"back\" needs shape=poly:... hit=poly"},
        {"a piece that is not convex", "shape=poly:0,0;40,0;40,40;0,40", "shape=poly:0,0;40,0;20,10;40,40;0,40",
         "/mg/MuseumEntrance.scn:6: \"back/me3\"'s polygon is not convex"},
        {"a material of 3", "value=1", "value=3",
         "/mg/MuseumEntrance.scn:6: piece \"back/me3\" needs a material 0..2 as its value"},
        {"a piece without a material", "value=1 ", "",
         "/mg/MuseumEntrance.scn:6: piece \"back/me3\" needs a material 0..2 as its value"},
        {"a piece below another", "node back/me3 10 10", "node back/me1/me3 10 10",
         "/mg/MuseumEntrance.scn:6: \"back/me1/me3\" begins with \"me\" but is no piece"},
        {"one piece on the pliers", "node back/me2 100 90", "node back/me2 150 150",
         "/mg/MuseumEntrance.scn:3: 1 pieces lie on the pliers at the start, not 2 or more"},
        {"a piece touching the pliers' edge lies beside them", "node back/me1 50 70", "node back/me1 10 70",
         "/mg/MuseumEntrance.scn:3: 1 pieces lie on the pliers at the start, not 2 or more"},
        {"no pliers", "node back/item", "node item",
         "/mg/MuseumEntrance.scn:1: the pliers \"back/item\" are missing"},
        {"a table over the whole floor", "node back 300 100 200 200 shape=poly:0,0;200,0;200,200;0,200",
         "node back 0 0 800 520 shape=poly:0,0;800,0;800,520;0,520",
         "/mg/MuseumEntrance.scn:4: the floor off \"back\" has no room left for piece \"back/me1\""},
    };
    CheckBoardCases("MuseumEntrance", good, cases);
}


// Every text a picture of the data says reads as words: each case puts one
// that does not in the fixture's hall, and the lint names it.
TEST_F(Lint, EveryCaptionReadsAsWords) {
    struct Case {
        const char* what;
        // Empty for the last case, which changes no line of Hall.scn and writes a picture recipe
        // of its own instead.
        const char* from;
        const char* to;
        const char* fault;
    };
    const Case cases[] = {
        {"a label that is an id", "node bg_rug 200 380 300 80 shape=disc",
         "node bg_rug 200 380 300 80 shape=disc label=rug_big",
         "\"data/scenes/ch1/gfx/ch1_hall/bg_rug.png\" says \"rug_big\", which reads as no words: it holds '_'"},
        {"a label running into a capital", "node bg_rug 200 380 300 80 shape=disc",
         "node bg_rug 200 380 300 80 shape=disc label=RugOpen", "a small letter runs into a capital"},
        {"a name in no English", "node zone_bell", "node bg_reshetka 20 300 100 60\nnode zone_bell",
         "/ch1/Hall.scn:7: \"ch1_Hall/bg_reshetka\" says \"Reshetka\", made from its name, and \"reshetka\" is no word "
         "of the game's English texts"},
        {"decoys the list numbers", "pool decoys 2 \"names=Tin cup,Spoon\"", "pool decoys 2",
         "\"ch1_Hall/decoy1\" says \"Decoy 1\", made from its name"},
        {"a movie named by its id", "uses movie Intro9 1.2 \"title=The hall at night\"", "uses movie Intro9 1.2",
         "\"video/Intro9\" says \"Intro 9\", made from its name"},
        {"copies told apart by a number", "node zone_bell", "node bg_key_0 20 300 40 60\nnode zone_bell",
         "/ch1/Hall.scn:7: \"ch1_Hall/bg_key_0\" says \"Key 0\", made from its name, and \"0\" is no word"},
        {"a label makes no word of a name", "node bg_rug 200 380 300 80 shape=disc",
         "node bg_rug 200 380 300 80 shape=disc label=Reshetka\nnode bg_reshetka 20 300 100 60",
         "/ch1/Hall.scn:5: \"ch1_Hall/bg_reshetka\" says \"Reshetka\", made from its name, and \"reshetka\" is no word"},
        {"a label in no English", "node bg_rug 200 380 300 80 shape=disc",
         "node bg_rug 200 380 300 80 shape=disc label=Fonarik",
         "/ch1/Hall.scn:4: \"bg_rug\"'s label \"Fonarik\": \"fonarik\" is no English word nor a word of the game's texts"},
        {"a decoy in no English", "\"names=Tin cup,Spoon\"", "\"names=Tin cup,Oskolki\"",
         "/ch1/Hall.scn:18: the decoy \"Oskolki\": \"oskolki\" is no English word"},
        {"a movie's title in no English", "\"title=The hall at night\"", "\"title=The fonarik at night\"",
         "/ch1/Hall.scn:26: \"Intro9\"'s title \"The fonarik at night\": \"fonarik\" is no English word"},
        {"a hand-written recipe in no English", "", "",
         "/ch1/note.png.img:2: \"data/scenes/ch1/note.png\" says \"Oskolki here\", and \"oskolki\" is no English word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (*c.from)
            Replace("m/ch1/Hall.scn", c.from, c.to);
        else
            Put("m/ch1/note.png.img", "size 80 20\ntext 40 4 12 center FFFFFFFF \"Oskolki here\"\n");
        std::string out;
        Run(out);
        EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    }
}

// Why a drawn text reads as no words: ids, keys and file names; words,
// numbers and a dial's digits read.
TEST(CaptionFault, IdsKeysAndFileNamesAreNoWords) {
    const struct {
        const char* text;
        // True when the text reads as words, which is when CaptionFault must return an empty
        // string.
        bool words;
    } cases[] = {
        {"Office door", true}, {"Chapter 7", true}, {"8", true}, {"Loading: day", true}, {"Bulbs (2)", true},
        {"OK", true}, {"Intro, part 1", true}, {"3D glasses", true},
        {"vampire_drinks", false}, {"ID_CH1_X", false}, {"$ID_X", false}, {"4 water doun [00 11]", false},
        {"shadow.png", false}, {"LotokOpen", false}, {"GameLoading", false}, {"LCDay", false}, {"me1", false},
        {"bv3", false}, {"ch6", false}, {"intro.ogv", false}, {"SHADOW.PNG", false}, {"Wall.Jpg", false},
        {"wall.tga", false}, {"photo.jpeg", false}, {"Night.OGG", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The two lists mark the limits. A number set off by a space passes ("Chapter 7") and one
        // stuck to small letters does not ("me1"), while "3D glasses" is accepted. File endings
        // are caught in any case of letters, as "SHADOW.PNG" and "Wall.Jpg" show.
        EXPECT_EQ(CaptionFault(c.text).empty(), c.words) << CaptionFault(c.text);
    }
}

// Every way's sign points as the README says and names its place; no
// caption lies under a sign, nor across its frame. The generator keeps it; each case breaks what
// it handed the lint in one way.
TEST(Captions, EveryWaysSignNamesItsPlaceAndPointsAsTheReadmeSays) {
    // A plain TEST without the fixture: the manifests are parsed from strings and the generator's
    // output is filled in by hand, so the signs can be wrong in ways that the generator itself
    // would not produce.
    Tree tree;
    std::vector<Fault> faults;
    const std::pair<const char*, const char*> manifests[] = {
        {"ch1/Porch.scn", "scene Porch 1\nplace \"Front porch\"\ngoto Hall 300 100 100 200\n"
                          "slide 1 \"Go in.\" mark=zone_goto_Hall\n"},
        {"ch1/Hall.scn", "scene Hall 1\ngoto Porch 300 100 100 200\ngoto Find 500 100 100 200\n"},
        {"ch1/Find.scn", "scene Find 1\ngoto Hall 340 460 120 56\npool labels label_ 8\n"},
    };
    for (const auto& [file, text] : manifests) {
        Manifest m;
        ASSERT_TRUE(ParseManifest(text, file, m, faults)) << file;
        // The parser is handed a text and not a file on disk, so the relative path is set by hand
        // before the manifest is stored.
        m.rel = file;
        tree.manifests.push_back(m);
    }
    // Taken after the loop, when the list of manifests no longer grows and the reference cannot be
    // left behind by a move of its elements.
    const Manifest& hall = *tree.FindScene("Hall");
    EXPECT_TRUE(WayLeadsBack(tree, hall, hall.ways[0]));   // to the porch, where the chapter starts
    EXPECT_FALSE(WayLeadsBack(tree, hall, hall.ways[1]));  // on, into the search
    // The scene Find has a pool of labels, which is what makes it a search. Its way back to the
    // hall counts as leading back although the hall is not where the chapter starts.
    EXPECT_TRUE(WayOpensSearch(tree, hall, hall.ways[1]));
    EXPECT_TRUE(WayLeadsBack(tree, *tree.FindScene("Find"), tree.FindScene("Find")->ways[0]));  // out of a search

    // What a right generator would hand over for the hall's two ways. The two flags are "down",
    // set for the way that leads back, and "search", set for the one into the search; the last
    // four numbers are the box. The porch has a "place" line and is shown as "Front porch", while
    // Find has none and keeps its scene name.
    const WaySign good[] = {
        {"ch1/Hall.scn", 2, "ch1_Hall", "zone_goto_Porch", "Porch", "Front porch", true, false, 300, 100, 100, 200},
        {"ch1/Hall.scn", 3, "ch1_Hall", "zone_goto_Find", "Find", "Find", false, true, 500, 100, 100, 200},
    };
    struct Case {
        const char* what;
        std::function<void(Output&)> change;
        const char* fault;  // empty: none
    };
    // The caption cases all use the porch's sign, a box from (300, 100) to (400, 300). At y 160 a
    // caption meets the arrow, at y 282 the plate near the bottom, and at y 250 it fits between
    // the two. One from x 290 to 330 crosses the left edge at 300 and is partly hidden by the
    // frame.
    const Case cases[] = {
        {"as made", [](Output&) {}, ""},
        {"a way back drawn up", [](Output& o) { o.waySigns[0].down = false; },
         "ch1/Hall.scn:2: the sign of \"zone_goto_Porch\" of \"ch1_Hall\" points up (on), while the way leads back"},
        {"a search drawn as an arrow", [](Output& o) { o.waySigns[1].search = false; },
         "ch1/Hall.scn:3: the sign of \"zone_goto_Find\" of \"ch1_Hall\" shows no glass, while the way opens a search"},
        {"a way back as low as those along a scene's bottom", [](Output& o) { o.waySigns[0].h = kWayPlateMinH; }, ""},
        {"a way too low for its plate",
         [](Output& o) { o.waySigns[0].y = 300, o.waySigns[0].w = 100, o.waySigns[0].h = 30; },
         "ch1/Hall.scn:2: the sign of \"zone_goto_Porch\" of \"ch1_Hall\" (100 x 30) has no room for the plate naming "
         "its place: a way's box is at least 40 x 46"},
        {"a way too narrow for its plate", [](Output& o) { o.waySigns[1].w = 36; },
         "the sign of \"zone_goto_Find\" of \"ch1_Hall\" (36 x 200) has no room for the plate"},
        {"a sign naming the scene by its id", [](Output& o) { o.waySigns[0].place = "Porch"; },
         "says \"Porch\", not the place it leads to, \"Front porch\""},
        {"a caption under the arrow",
         [](Output& o) { o.captionBoxes.push_back({"ch1/Hall.scn", 9, "ch1_Hall", "bg_door", "Door", 330, 160, 40, 14}); },
         "ch1/Hall.scn:9: the caption \"Door\" of \"bg_door\" lies under the arrow of the sign of \"zone_goto_Porch\""},
        {"a caption under the plate",
         [](Output& o) { o.captionBoxes.push_back({"ch1/Hall.scn", 9, "ch1_Hall", "bg_door", "Door", 330, 282, 40, 14}); },
         "lies under the plate of the sign of \"zone_goto_Porch\""},
        {"a caption beside the sign", 
         [](Output& o) { o.captionBoxes.push_back({"ch1/Hall.scn", 9, "ch1_Hall", "bg_door", "Door", 200, 160, 40, 14}); },
         ""},
        {"a caption across the sign's frame",
         [](Output& o) { o.captionBoxes.push_back({"ch1/Hall.scn", 9, "ch1_Hall", "bg_box", "Box", 290, 260, 40, 14}); },
         "ch1/Hall.scn:9: the caption \"Box\" of \"bg_box\" lies partly under the frame of the sign of "
         "\"zone_goto_Porch\" of \"ch1_Hall\", which hides a part of it"},
        {"a caption within the sign's frame, clear of its arrow and plate",
         [](Output& o) { o.captionBoxes.push_back({"ch1/Hall.scn", 9, "ch1_Hall", "bg_door", "Door", 320, 250, 40, 14}); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output out;
        // A fresh copy of the good signs for each case, so that a change to one sign or an added
        // caption does not reach the next.
        out.waySigns.assign(std::begin(good), std::end(good));
        c.change(out);
        std::vector<Fault> found;
        CheckCaptions({&tree, &out, std::string()}, found);
        std::string text;
        for (const Fault& f : found) text += f.Text() + "\n";
        if (*c.fault == 0)
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    }
}

// A passage the story opens later between two places already reached (a
// window opened from inside, hidden at both ends) brings neither nearer the
// start: the way on into the room stays on, the window out of it leads back.
TEST(Captions, AWayOpenedLaterAtBothEndsLeavesWhereThePlayerCameFrom) {
    // Counted in steps from the porch, the yard and the cellar are 1, the stairs 2, the hall 3 and
    // the room 4. If the hidden window between yard and room counted, the room would be 2 steps
    // away, nearer than the hall, and the way from the hall into it would wrongly lead back.
    Tree tree;
    std::vector<Fault> faults;
    const std::pair<const char*, const char*> manifests[] = {
        {"ch1/Porch.scn", "scene Porch 1\ngoto Yard 300 100 100 200\ngoto Cellar 500 100 100 200\n"
                          "slide 1 \"Go in.\" mark=zone_goto_Cellar\n"},
        {"ch1/Yard.scn", "scene Yard 1\ngoto Room 300 100 100 200 hidden\ngoto Porch 340 460 120 46\n"},
        {"ch1/Cellar.scn", "scene Cellar 1\ngoto Stairs 300 100 100 200\ngoto Porch 340 460 120 46\n"},
        {"ch1/Stairs.scn", "scene Stairs 1\ngoto Hall 300 100 100 200\ngoto Cellar 340 460 120 46\n"},
        {"ch1/Hall.scn", "scene Hall 1\ngoto Room 300 100 100 200\ngoto Stairs 340 460 120 46\n"},
        {"ch1/Room.scn", "scene Room 1\ngoto Yard 600 60 150 200 hidden\ngoto Hall 340 460 120 46\n"},
    };
    for (const auto& [file, text] : manifests) {
        Manifest m;
        ASSERT_TRUE(ParseManifest(text, file, m, faults)) << file;
        m.rel = file;
        tree.manifests.push_back(m);
    }
    struct Case {
        const char* from;
        // The index of the "goto" line within its manifest, from 0. In the room 0 is the window to
        // the yard and 1 the door to the hall, so the order of the lines in the texts above
        // matters.
        size_t way;
        bool back;
    };
    const Case cases[] = {
        {"Hall", 0, false},  // on into the room, whatever the window opens later
        {"Room", 1, true},   // back to the hall the player came from
        {"Room", 0, true},   // out of the window to the yard, near the start
        {"Yard", 0, false},  // in through the window
        {"Hall", 1, true},
    };
    for (const Case& c : cases) {
        const Manifest& m = *tree.FindScene(c.from);
        SCOPED_TRACE(std::string(c.from) + " to " + m.ways[c.way].target);
        EXPECT_EQ(WayLeadsBack(tree, m, m.ways[c.way]), c.back);
    }
}

// A way's sign names its place on a plate wherever its box is no smaller
// than the ways along a scene's bottom edge, and the plate's box (which the
// lint keeps captions out of) is where the recipe writes the place.
TEST(Captions, AWaysSignNamesItsPlaceDownToTheWaysAlongTheBottom) {
    struct Case {
        int w, h;
        bool plate;
    };
    // The limit is 40 wide and 46 high, and the cases test it from both sides: 46 high has a plate
    // and 45 has none, and a box of 36 x 200 is high enough but too narrow.
    const Case cases[] = {{120, 46, true}, {80, 46, true}, {160, 56, true}, {150, 320, true},
                          {100, 30, false}, {120, 45, false}, {36, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Rect2 mark, plate;
        WaySignMarks(c.w, c.h, mark, plate);
        // A box without room is told by an empty plate, with a width of 0. The recipe has to
        // decide the same way, so the next line looks for the quoted place name in it: the two
        // must agree, or the lint would keep captions clear of a plate that is not drawn, or miss
        // one that is.
        EXPECT_EQ(plate.w > 0, c.plate);
        EXPECT_EQ(WaySignRecipe(c.w, c.h, true, false, "Hall").find("\"Hall\"") != std::string::npos, c.plate);
        EXPECT_GT(mark.w, 0);  // the arrow shows either way
        if (c.plate) {
            // The plate must not cover the arrow and must end within the box, even at the smallest
            // height of 46.
            EXPECT_FALSE(mark.Meets(plate));
            EXPECT_LE(plate.y + plate.h, c.h);
        }
    }
}

// The words cannot be checked without the word list: that is a fault, not a pass.
TEST(Captions, AWordListThatCannotBeReadIsAFault) {
    // Tree and output stay empty, so there is no text to check, and the one fault found can come
    // only from the word list.
    Tree tree;
    Output out;
    std::vector<Fault> found;
    CaptionInput in{&tree, &out, std::string()};
    // Replaces the path that CaptionInput has by default with one that does not exist, so the
    // result does not depend on whether the machine has a word list installed.
    in.words = "/nonexistent/words";
    CheckCaptions(in, found);
    // An ASSERT and not an EXPECT: with an empty vector the access to found[0] below would be
    // undefined, so the test has to stop here.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Text(), "/nonexistent/words: the English word list cannot be read (Debian's wamerican installs "
                               "it): no drawn text's words can be checked");
}

#endif
