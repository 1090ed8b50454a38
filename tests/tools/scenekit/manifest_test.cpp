// The manifest parser: what each line makes, and the faults of bad lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/scenekit/Manifest.h"
#include "tools/scenekit/Pictures.h"

namespace fs = std::filesystem;
using namespace scenekit;

namespace {

// Joins the faults' texts, one to a line, in list order; no faults give an empty string. The
// assertions stream it as their failure message, so a wrong fault count shows what the parser
// said, and the tree tests search the joined text.
std::string Faults(const std::vector<Fault>& faults) {
    std::string text;
    for (const Fault& f : faults) text += f.Text() + "\n";
    return text;
}

// For texts the parser should accept. A refusal marks the test as failed, but the manifest is
// still returned with whatever was read, so callers check a list's size with ASSERT before they
// index into it.
Manifest Parse(const std::string& text) {
    Manifest m;
    std::vector<Fault> faults;
    // EXPECT and not ASSERT: a failing ASSERT does a plain return, which does not compile in a
    // function that returns a value.
    EXPECT_TRUE(ParseManifest(text, "t.scn", m, faults)) << Faults(faults);
    return m;
}

}  // namespace

// One text holds the lines of a scene, and the checks then go through the lists they fill. The
// literals join into a single string, so the \n marks the end of a manifest line: the Background
// node is split over two literals with no \n after action=Sound:click, and so stays one line.
TEST(Manifest, SceneLinesMakeTheirParts) {
    const Manifest m = Parse(
        "# a comment line\n"
        "scene Entrance 1   # trailing comment\n"
        "stub\n"
        "node \"bg_Layer 1\" 0 0 1024 768 sort=-5\n"
        "node Background 10 20 300 200 value=0x10002 hidden shape=ring:4 action=MGBack action=Sound:click "
        "text=ID_X art=data/gfx/a.png@1,2,3,4 pivot=center\n"
        "node Background/z_1 5 6 40 40 value=-3 shape=poly:0,0;40,0;20,30 hit=poly\n"
        "main node sign 280 60 100 20\n"
        "goto Corridor 10 10 50 80\n"
        "gomg LockBox 100 100 50 50 hidden\n"
        "item ch1_Housekey 300 400 hidden\n"
        "point Background/z_1 p1 3 4\n"
        "frames zone_goto_Corridor 6 12 loop labels=ID_F\n"
        "pool labels label_ 3\n"
        "pool object apple 2 hidden\n"
        "pool decoys 2\n"
        "uses text ID_A:3\n"
        "uses particle explode burst\n"
        "uses panel Difficulty pause\n"
        "uses tutorial Tutorial1 wait\n"
        "uses dialog Talk 2\n"
        "uses movie Intro 2.5\n"
        "uses sound ch1_bell\n"
        "text ID_HELLO \"Hello, \\\"you\\\"\"\n"
        "text ID_SAME\n"
        "anim boards 3 move:-10,20\n"
        "anim spin 0.5 turn:90\n");
    EXPECT_EQ(m.kind, ManifestKind::Scene);
    EXPECT_EQ(m.name, "Entrance");
    EXPECT_EQ(m.chapter, 1);
    EXPECT_EQ(m.line, 2);
    EXPECT_TRUE(m.stub);
    EXPECT_EQ(m.PanelName(), "ch1_Entrance");
    EXPECT_EQ(m.MainPanelName(), "Main_ch1_Entrance");
    // Three node lines and one main node. Ways, items and pools go to lists of their own and add
    // nothing here, though they do name nodes in NodeNames().
    ASSERT_EQ(m.nodes.size(), 4u);
    EXPECT_EQ(m.nodes[0].path, "bg_Layer 1");
    EXPECT_EQ(m.nodes[0].sort, -5);
    const Node& bg = m.nodes[1];
    // Values are read as hex after 0x and as decimal otherwise, with a sign allowed, as z_1 with
    // -3 shows.
    EXPECT_EQ(bg.value, 0x10002);
    EXPECT_TRUE(bg.hidden);
    EXPECT_EQ(bg.shape, Shape::Ring);
    EXPECT_EQ(bg.ring, 4);
    // action= may be repeated and the actions keep their order, whereas sort= given twice is a
    // fault. A colon parts the name from its parameter: Sound:click gives "Sound" and "click".
    ASSERT_EQ(bg.actions.size(), 2u);
    EXPECT_EQ(bg.actions[1].name, "Sound");
    EXPECT_EQ(bg.actions[1].param, "click");
    EXPECT_EQ(bg.text, "ID_X");
    // The rectangle after @ is cut off the path and read into its own fields; for @1,2,3,4 the
    // last number, 4, is the height.
    EXPECT_EQ(bg.art, "data/gfx/a.png");
    EXPECT_TRUE(bg.hasArtRect);
    EXPECT_EQ(bg.artH, 4);
    EXPECT_TRUE(bg.pivotCenter);
    const Node& z = m.nodes[2];
    // The path is split at its slash: Name() is the last part and Parent() what stands before it.
    // A parent must be declared on an earlier line.
    EXPECT_EQ(z.Name(), "z_1");
    EXPECT_EQ(z.Parent(), "Background");
    EXPECT_EQ(z.value, -3);
    EXPECT_EQ(z.poly.size(), 3u);
    EXPECT_EQ(z.hit, Hit::Poly);
    EXPECT_TRUE(m.nodes[3].main);
    // goto and gomg lines share one list in the order written. The node name is built from zone_,
    // the line's own word and the target, so "goto Corridor" makes zone_goto_Corridor.
    ASSERT_EQ(m.ways.size(), 2u);
    EXPECT_EQ(m.ways[0].NodeName(), "zone_goto_Corridor");
    EXPECT_EQ(m.ways[1].NodeName(), "zone_gomg_LockBox");
    EXPECT_TRUE(m.ways[1].hidden);
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_TRUE(m.items[0].hidden);
    ASSERT_EQ(m.frames.size(), 1u);
    EXPECT_TRUE(m.frames[0].loop);
    EXPECT_EQ(m.frames[0].labels, "ID_F");
    // The seven uses lines land in one list in line order, whatever their kind, so the indexes
    // below follow the text. A change to the order of those lines must be carried over here.
    ASSERT_EQ(m.uses.size(), 7u);
    EXPECT_EQ(m.uses[0].count, 3);
    EXPECT_EQ(m.uses[0].name, "ID_A");
    EXPECT_TRUE(m.uses[1].burst);
    EXPECT_TRUE(m.uses[2].pause);
    EXPECT_TRUE(m.uses[3].wait);
    EXPECT_EQ(m.uses[4].count, 2);
    EXPECT_DOUBLE_EQ(m.uses[5].secs, 2.5);
    ASSERT_EQ(m.texts.size(), 2u);
    // The C++ escapes come off first: the parser sees \"you\" inside the quoted word and drops the
    // backslashes itself.
    EXPECT_EQ(m.texts[0].value, "Hello, \"you\"");
    // A text line without words of its own takes its id as the value.
    EXPECT_EQ(m.texts[1].value, "ID_SAME");
    ASSERT_EQ(m.anims.size(), 2u);
    EXPECT_EQ(m.anims[0].kind, AnimKind::Move);
    EXPECT_EQ(m.anims[0].dx, -10);
    EXPECT_EQ(m.anims[1].deg, 90);
    // The names come without their parent path, so Background/z_1 is listed as z_1, and the main
    // node "sign" is left out, as it is on the other panel. Point and frames lines add no names.
    const std::vector<std::string> names = m.NodeNames();
    // The three pools number differently. Labels run from 1 (label_1 to label_3), decoys run from
    // 1 with no underscore, and an object pool begins with the bare key: apple 2 gives apple and
    // apple_1.
    const std::vector<std::string> want{"bg_Layer 1", "Background", "z_1", "zone_goto_Corridor", "zone_gomg_LockBox",
                                        "item_ch1_Housekey", "label_1", "label_2", "label_3", "apple", "apple_1",
                                        "decoy1", "decoy2"};
    EXPECT_EQ(names, want);
}

TEST(Manifest, MinigameAndPanelHeads) {
    Manifest mg = Parse("minigame LockBox 1 panel=LockBoxPanel\nnode mini_back 0 0 10 10 action=MGBack\n");
    EXPECT_EQ(mg.kind, ManifestKind::Minigame);
    // panel= sets a minigame's panel name outright, while a scene's is put together from chapter
    // and name, as in ch1_Entrance.
    EXPECT_EQ(mg.PanelName(), "LockBoxPanel");
    EXPECT_EQ(mg.MainPanelName(), "");
    Manifest ui = Parse("panel Difficulty modal layer=3 create=hintskip destroy=resume anim=fd fade=0.3 title=ID_DIF\n");
    EXPECT_EQ(ui.kind, ManifestKind::Panel);
    EXPECT_TRUE(ui.modal);
    EXPECT_EQ(ui.layer, 3);
    EXPECT_EQ(ui.createFunc, "hintskip");
    EXPECT_EQ(ui.destroyFunc, "resume");
    EXPECT_EQ(ui.animFunc, "fd");
    EXPECT_DOUBLE_EQ(ui.fade, 0.3);
    EXPECT_EQ(ui.title, "ID_DIF");
}

// Each bad line is named by its file and line; the good lines around it still read.
TEST(Manifest, BadLinesNameFileAndLine) {
    struct Case {
        const char* body;  // lines after "scene S 1"
        int line;
        const char* reason;  // a part of the reason
    };
    const Case cases[] = {
        {"node a 1 2 3\n", 2, "usage: node PATH"},
        {"node a 1 2 x 4\n", 2, "width is not a whole number: 'x'"},
        {"node a 1 2 3 4 value=12q\n", 2, "value '12q'"},
        {"node a 1 2 3 4 value=0x123456789\n", 2, "more than 8 hex digits"},
        {"node a 1 2 3 4 shiny\n", 2, "unknown node option 'shiny'"},
        {"node a 1 2 3 4 shape=star\n", 2, "unknown shape 'star'"},
        {"node a 1 2 3 4 shape=poly:0,0;1,1\n", 2, "at least three corners"},
        {"node a 1 2 3 4 hit=poly\n", 2, "hit=poly needs shape=poly"},
        {"node a 1 2 3 4 sort=1 sort=2\n", 2, "option 'sort' given twice"},
        {"node a/b 1 2 3 4\n", 2, "parent 'a' of 'a/b' is not declared above"},
        {"node a 1 2 3 4\nnode a 0 0 1 1\n", 3, "node 'a' declared twice"},
        {"node zone_goto_X 1 2 3 4\ngoto X 1 2 3 4\n", 3, "node 'zone_goto_X' declared twice"},
        {"node \"bg_open 1 2 3 4\n", 2, "a quote is not closed"},
        {"frobnicate 1\n", 2, "unknown line 'frobnicate'"},
        {"goto X 1 2 3\n", 2, "usage: goto|gomini|gomg"},
        {"item key 1 2 shown\n", 2, "unknown option 'shown'"},
        {"pool labels label_ 0\n", 2, "count 0 is outside 1..100"},
        {"pool decoys 2\npool decoys 3\n", 3, "'pool decoys' given twice"},
        {"pool things x 3\n", 2, "unknown pool 'things'"},
        {"uses colour red\n", 2, "unknown 'uses' kind 'colour'"},
        {"uses text ID_A:x\n", 2, "text count is not a whole number"},
        {"uses panel P now\n", 2, "unknown or repeated option 'now' (pause, plain)"},
        {"uses model m bg_fire\n", 2, "unknown option 'bg_fire' (like=NODE, label=WORDS)"},
        {"uses model m like=\n", 2, "unknown option 'like=' (like=NODE, label=WORDS)"},
        {"pool decoys 3 names=Cup,Spoon\n", 2, "names= names 2 things for 3 decoys"},
        {"pool decoys 2 names=Cup,\n", 2, "an empty name in names="},
        {"pool decoys 2 things=Cup,Spoon\n", 2, "unknown option 'things=Cup,Spoon' (names=THING,...)"},
        {"place Hall\nplace Room\n", 3, "'place' given twice"},
        {"uses movie M 2 Intro\n", 2, "unknown option 'Intro' (title=WORDS)"},
        {"uses sound s like=bg_fire\n", 2, "usage: uses sound|anim|model|font|item NAME"},
        {"uses movie M -1\n", 2, "not a number of seconds"},
        {"anim a 0 fadein\n", 2, "more than 0 seconds"},
        {"anim a 1 wobble\n", 2, "unknown animation 'wobble'"},
        {"text ID_A x\ntext ID_A y\n", 3, "text 'ID_A' given twice"},
        {"point nowhere p 1 2\n", 2, "point on 'nowhere', which no line declares"},
        {"frames nowhere 3 10\n", 2, "frames of 'nowhere', which no line declares"},
        {"scene T 2\n", 2, "a second head line"},
        {"main nod x 1 2 3 4\n", 2, "usage: main node"},
        {"stub\nstub\n", 3, "'stub' given twice"},
    };
    for (const Case& c : cases) {
        // The rows run through the same assertions, so without this trace a failure would not tell
        // which row it came from.
        SCOPED_TRACE(c.body);
        Manifest m;
        std::vector<Fault> faults;
        // The node "ok" comes after the bad line, to show that parsing goes on past a fault even
        // though the call as a whole returns false.
        EXPECT_FALSE(ParseManifest(std::string("scene S 1\n") + c.body + "node ok 0 0 1 1\n", "ch1/S.scn", m, faults));
        // Exactly one fault: a bad line must not set off others further down. ASSERT also keeps
        // faults[0] from being read in an empty list; when it fails it leaves the whole test, so
        // the rows after it are not run.
        ASSERT_EQ(faults.size(), 1u) << Faults(faults);
        EXPECT_EQ(faults[0].line, c.line);
        const std::string text = faults[0].Text();
        EXPECT_EQ(text.compare(0, 10 + std::to_string(c.line).size(), "ch1/S.scn:" + std::to_string(c.line)), 0)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_FALSE(m.nodes.empty());
        // The last node is the good one, also for the row with an open quote: a quote that is not
        // closed ends with its line and does not swallow the next.
        EXPECT_EQ(m.nodes.back().path, "ok");
    }
}

// A clue's deed: `flag:` or `sceneflag:` parts, each with `>=N`, `&` binding
// before `|`; the walks hold the game's crossing out to it.
TEST(Manifest, ClueDeedsReadAsAnyOfAll) {
    const Manifest m = Parse(
        "scene S 1\n"
        "clue 3 \"Light the lamps.\" done=flag:a>=2&sceneflag:Hall:$m_stage>=0|flag:b&item:lamp\n"
        "clue 4 \"No deed.\"\n");
    ASSERT_EQ(m.clues.size(), 2u);
    const DiaryText& clue = m.clues[0];
    EXPECT_EQ(clue.line, 2);
    // The index is the number written on the line, not the clue's place in the list: the first
    // clue here has index 3.
    EXPECT_EQ(clue.index, 3);
    EXPECT_EQ(clue.text, "Light the lamps.");
    // The outer list holds the choices parted by | and each inner list the parts joined by &. The
    // deed above becomes {a at least 2, Hall's $m_stage at least 0} or {b, the item lamp}: two
    // choices of two parts.
    ASSERT_EQ(clue.done.size(), 2u);
    ASSERT_EQ(clue.done[0].size(), 2u);
    EXPECT_EQ(clue.done[0][0].scene, "");
    EXPECT_EQ(clue.done[0][0].flag, "a");
    EXPECT_EQ(clue.done[0][0].atLeast, 2);
    EXPECT_EQ(clue.done[0][1].scene, "Hall");
    EXPECT_EQ(clue.done[0][1].flag, "$m_stage");
    // A written 0 is kept as 0 and must not be taken for "no value given", which reads as 1, as
    // for flag b below.
    EXPECT_EQ(clue.done[0][1].atLeast, 0);
    EXPECT_EQ(clue.done[0][1].item, "");
    ASSERT_EQ(clue.done[1].size(), 2u);
    EXPECT_EQ(clue.done[1][0].flag, "b");
    EXPECT_EQ(clue.done[1][0].atLeast, 1);
    // An item part fills just the item field. Flag and scene stay empty, and by that a reader of
    // the deed can tell the kinds of part apart.
    EXPECT_EQ(clue.done[1][1].item, "lamp");
    EXPECT_EQ(clue.done[1][1].flag, "");
    EXPECT_EQ(clue.done[1][1].scene, "");
    // A clue without done= has no choices at all, which differs from one choice with no parts in
    // it.
    EXPECT_TRUE(m.clues[1].done.empty());
}

// Each bad deed is one fault at its file and line, with what a deed may be.
TEST(Manifest, ClueDeedFaults) {
    // These two texts must match the parser's wording to the letter, since the rows are compared
    // whole. The second ends in "not " and a row adds the refused part in quotes.
    const std::string usage =
        "usage: clue N \"text\" [done=DEED] (DEED: flag:NAME or sceneflag:SCENE:NAME, each with >=N or not, "
        "or item:NAME, joined by & (both) and | (either))";
    const std::string kinds = "done needs flag:NAME or sceneflag:SCENE:NAME (>=N), or item:NAME (& and |), not ";
    struct Case {
        const char* line;
        std::string fault;  // the whole text after "ch1/S.scn:3: "
    };
    // An empty part is quoted as '', whether it comes from a trailing &, a doubled | or a leading
    // |. A value is cut at the first >=, so flag:b>=1>=2 leaves '1>=2' as the number. -1 and
    // 1000001 lie one step outside the range on either side. An item takes no >=, so there the
    // whole part is quoted.
    const Case cases[] = {
        {"clue 0 a done=flag:b extra", usage},
        {"clue 0", usage},
        {"clue 0 a when=flag:b", "unknown option 'when' (done)"},
        {"clue 0 a done=flag:", kinds + "'flag:'"},
        {"clue 0 a done=flag", kinds + "'flag'"},
        {"clue 0 a done=bag:b", kinds + "'bag:b'"},
        {"clue 0 a done=flag:b:c", kinds + "'flag:b:c'"},
        {"clue 0 a done=sceneflag:Hall", kinds + "'sceneflag:Hall'"},
        {"clue 0 a done=sceneflag::b", kinds + "'sceneflag::b'"},
        {"clue 0 a done=sceneflag:Hall:", kinds + "'sceneflag:Hall:'"},
        {"clue 0 a done=flag:b&", kinds + "''"},
        {"clue 0 a done=flag:b||flag:c", kinds + "''"},
        {"clue 0 a done=|flag:b", kinds + "''"},
        {"clue 0 a done=flag:b>=", "done's value is not a whole number: ''"},
        {"clue 0 a done=flag:b>=x", "done's value is not a whole number: 'x'"},
        {"clue 0 a done=flag:b>=1>=2", "done's value is not a whole number: '1>=2'"},
        {"clue 0 a done=flag:b>=-1", "done's value -1 is outside 0..1000000"},
        {"clue 0 a done=flag:b>=1000001", "done's value 1000001 is outside 0..1000000"},
        {"clue 0 a done=>=1", kinds + "'>=1'"},
        {"clue 0 a done=item:", kinds + "'item:'"},
        {"clue 0 a done=item:lamp>=2", kinds + "'item:lamp>=2'"},
        {"clue 0 a done=item:lamp:2", kinds + "'item:lamp:2'"},
        {"clue 0 a done=", kinds + "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Manifest m;
        std::vector<Fault> faults;
        EXPECT_FALSE(ParseManifest(std::string("scene S 1\n\n") + c.line + "\nclue 1 ok\n", "ch1/S.scn", m, faults));
        ASSERT_EQ(faults.size(), 1u) << Faults(faults);
        EXPECT_EQ(faults[0].Text(), "ch1/S.scn:3: " + c.fault);
        // One clue and not two: the clue with the bad deed is left out of the manifest rather than
        // kept without its deed.
        ASSERT_EQ(m.clues.size(), 1u) << "the lines after it are read";
        EXPECT_EQ(m.clues[0].index, 1);
    }
}

// The texts are parsed just as they stand, with no head line put before them, because the head
// itself is on trial. The last three rows have a good head, but of a kind that does not allow the
// line below it.
TEST(Manifest, HeadFaults) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"", 0, "no 'scene', 'minigame' or 'panel' line"},
        {"# only a comment\n\n", 0, "no 'scene'"},
        {"node a 1 2 3 4\n", 1, "the first line is 'scene NAME N'"},
        {"scene A\n", 1, "usage: scene NAME N"},
        {"scene A x\n", 1, "chapter is not a whole number"},
        {"minigame M 1 board=x\n", 1, "unknown option 'board=x' (panel=P)"},
        {"panel P modal modal\n", 1, "option 'modal' given twice"},
        {"panel P layer=\n", 1, "layer is not a whole number"},
        {"panel P title=\n", 1, "title text id is empty"},
        {"panel P title=A title=B\n", 1, "option 'title' given twice"},
        {"panel P\nstub\n", 2, "'stub' belongs in a scene manifest"},
        {"minigame M 1\nmain node a 1 2 3 4\n", 2, "'main node' belongs in a scene manifest"},
        {"panel P\npool decoys 3\n", 2, "'pool' belongs in a scene manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest m;
        std::vector<Fault> faults;
        EXPECT_FALSE(ParseManifest(c.text, "x.scn", m, faults));
        ASSERT_EQ(faults.size(), 1u) << Faults(faults);
        EXPECT_EQ(faults[0].line, c.line);
        EXPECT_NE(faults[0].Text().find(c.reason), std::string::npos) << faults[0].Text();
    }
}

TEST(Manifest, WordsAndQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A # opens a comment only at the start of a word and outside quotes, so a#b stays whole and
    // so does "a # b". Quotes may open in the middle of a word, as after art=, and are dropped
    // from the result. The backslash row reads "\\" in the manifest and gives a single backslash.
    const Case cases[] = {
        {"  a\tb  ", {"a", "b"}},
        {"node \"bg_Layer 1\" 1", {"node", "bg_Layer 1", "1"}},
        {"text ID \"a # b\" # c", {"text", "ID", "a # b"}},
        {"x a#b", {"x", "a#b"}},
        {"x \"\\\\\"", {"x", "\\"}},
        {"art=\"my file.png\"", {"art=my file.png"}},
        {"# all comment", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> words;
        // A line that is all comment is no failure: the call succeeds and leaves the list empty.
        ASSERT_TRUE(SplitWords(c.line, words));
        EXPECT_EQ(words, c.words);
    }
}

// Gives a test a real folder on disk to fill with Put() and read with ParseTree(). GoogleTest
// builds a new fixture object for each test, so dir_ is not shared between them.
class ManifestTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the tests of this fixture in separate folders. The seed alone
        // would not, as it is the same for the tests of one run.
        dir_ = fs::temp_directory_path() /
               ("scenekit_tree_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left the folder behind, and the seed can repeat. Old files in it
        // would be read as part of the tree, so it is emptied first; removing a folder that does
        // not exist is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT in the test body as well, so the folder goes in
    // that case too.
    void TearDown() override { fs::remove_all(dir_); }
    // Writes one file at a path relative to the test's folder. The parent folders are made first,
    // because an ofstream does not create them and would fail without a word.
    void Put(const std::string& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before ParseTree() opens it.
        std::ofstream(dir_ / rel) << text;
    }
    fs::path dir_;
};

// The files are put down out of order (Stairs before Attic) to show that the result is sorted by
// path and does not follow the order of creation. notes.txt is passed over without a fault, as it
// is no .scn file.
TEST_F(ManifestTree, ReadsEveryFolderInOrder) {
    Put("ch1/Stairs.scn", "scene Stairs 1\n");
    Put("ch1/Attic.scn", "scene Attic 1\n");
    Put("ch2/Attic.scn", "scene Attic 2\n");
    Put("mg/Box.scn", "minigame Box 1\n");
    Put("ui/Menu.scn", "panel Menu modal\n");
    Put("ui/notes.txt", "not a manifest\n");
    Tree tree;
    std::vector<Fault> faults;
    // "m" stands in for the real folder in the file names, so the expected paths do not depend on
    // where the temporary folder lies.
    ASSERT_TRUE(ParseTree(dir_.string(), tree, faults, "m")) << Faults(faults);
    std::vector<std::string> files;
    for (const Manifest& m : tree.manifests) files.push_back(m.file);
    EXPECT_EQ(files, (std::vector<std::string>{"m/ch1/Attic.scn", "m/ch1/Stairs.scn", "m/ch2/Attic.scn",
                                               "m/mg/Box.scn", "m/ui/Menu.scn"}));
    // Two chapters have a scene called Attic, so the chapter number must decide. ASSERT guards the
    // next line, which follows the pointer.
    ASSERT_NE(tree.FindScene("Attic", 2), nullptr);
    EXPECT_EQ(tree.FindScene("Attic", 2)->file, "m/ch2/Attic.scn");
    EXPECT_EQ(tree.FindScene("Cellar"), nullptr);
    EXPECT_NE(tree.Find(ManifestKind::Minigame, "Box"), nullptr);
}

// Five of the files have one thing wrong each, and the others should come through. A fault in one
// file must not stop the rest of the tree from being read.
TEST_F(ManifestTree, MisplacedAndClashingManifests) {
    Put("ch1/Stairs.scn", "scene Stairs 2\n");
    Put("ch1/Hall.scn", "scene Porch 1\n");
    Put("mg/Box.scn", "scene Box 1\n");
    Put("other/X.scn", "scene X 1\n");
    Put("ui/ch1_Cellar.scn", "panel ch1_Cellar\n");
    Put("ch1/Cellar.scn", "scene Cellar 1\nnode a 1 2\n");
    Put("ch3/Cellar.scn", "scene Cellar 3\n");
    Put("ui/Box.scn", "panel Box\n");
    Tree tree;
    std::vector<Fault> faults;
    EXPECT_FALSE(ParseTree(dir_.string(), tree, faults, "m"));
    // The faults are searched as one text, so neither their order nor their number is fixed here.
    // The fault for other/X.scn has no line number, since it is about where the file lies and not
    // what it says.
    const std::string text = Faults(faults);
    for (const char* want : {"m/ch1/Stairs.scn:1: chapter 2 in folder ch1",
                             "m/ch1/Hall.scn:1: the name 'Porch' is not the file's ('Hall')",
                             "m/mg/Box.scn:1: a manifest in mg/ begins with 'minigame'",
                             "m/other/X.scn: manifests live in ch<N>/, mg/ or ui/",
                             "m/ch1/Cellar.scn:2: usage: node PATH"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // The scene in ch3 and the panel "Box" are fine; the ui panel named like a scene panel clashes
    // with nothing, since ch1/Cellar.scn failed.
    EXPECT_NE(tree.FindScene("Cellar", 3), nullptr);
    EXPECT_NE(tree.Find(ManifestKind::Panel, "Box"), nullptr);
    EXPECT_NE(tree.Find(ManifestKind::Panel, "ch1_Cellar"), nullptr);
}

// Scene Cellar of chapter 1 makes the panel ch1_Cellar, the very name the ui manifest declares.
// Both files are good on their own, so the clash shows up only when the tree is read as a whole.
// The ui file is blamed, and the text names the other one.
TEST_F(ManifestTree, PanelMadeTwice) {
    Put("ch1/Cellar.scn", "scene Cellar 1\n");
    Put("ui/ch1_Cellar.scn", "panel ch1_Cellar\n");
    Tree tree;
    std::vector<Fault> faults;
    EXPECT_FALSE(ParseTree(dir_.string(), tree, faults, "m"));
    ASSERT_EQ(faults.size(), 1u) << Faults(faults);
    EXPECT_EQ(faults[0].Text(), "m/ui/ch1_Cellar.scn:1: panel 'ch1_Cellar' is made by m/ch1/Cellar.scn too");
}

// The kit's lines and options as written, one accepted form each.
TEST(Manifest, KitOptionsAccepted) {
    const Manifest m = Parse(
        "scene Drawer 1 closeup\n"
        "stub\n"
        "node fan 0 0 40 40 play=spin\n"
        "node well 0 0 80 80 shape=ring:20 hit=poly\n"
        "node lamp 0 0 64 64 art=lamp.png hit=alpha\n"
        "pool object screwdriver 12 names=screwdriver_%02d shapes\n"
        "pool object cup 2 shapes hidden\n"
        "pool object nail 3 names=nail_%d\n"
        "uses panel Overlay plain\n"
        "uses panel Sheet pause plain\n"
        "anim spin 2 turn:360 loop\n"
        "anim blink 0.5 pulse\n");
    EXPECT_TRUE(m.closeup);
    EXPECT_TRUE(m.stub);
    EXPECT_EQ(m.PanelName(), "ch1_Drawer");
    EXPECT_EQ(m.MainPanelName(), "") << "a close-up has no Main_ twin";
    ASSERT_EQ(m.nodes.size(), 3u);
    EXPECT_EQ(m.nodes[0].play, "spin");
    // hit=poly works with a ring as well as with corners; with shape=disc it is a fault.
    EXPECT_EQ(m.nodes[1].hit, Hit::Poly);
    EXPECT_EQ(m.nodes[1].shape, Shape::Ring);
    EXPECT_EQ(m.nodes[2].hit, Hit::Alpha);
    ASSERT_EQ(m.pools.size(), 3u);
    EXPECT_TRUE(m.pools[0].shapes);
    // With a pattern the numbers start at 0, so a pool of 12 runs from screwdriver_00 to
    // screwdriver_11. The silhouette takes the same name behind Shape_.
    EXPECT_EQ(m.pools[0].NodeName(0), "screwdriver_00");
    EXPECT_EQ(m.pools[0].NodeName(11), "screwdriver_11");
    EXPECT_EQ(m.pools[0].ShapeName(7), "Shape_screwdriver_07");
    EXPECT_TRUE(m.pools[1].hidden);
    // Without a pattern the first object has the bare key, so index 1 gives cup_1.
    EXPECT_EQ(m.pools[1].NodeName(1), "cup_1");
    // The nail pool has 3 objects, yet index 10 is answered: the name is formatted from the
    // pattern with no check against the count. %d adds no zeros in front.
    EXPECT_EQ(m.pools[2].NodeName(10), "nail_10");
    ASSERT_EQ(m.uses.size(), 2u);
    EXPECT_TRUE(m.uses[0].plain);
    EXPECT_FALSE(m.uses[0].pause);
    EXPECT_TRUE(m.uses[1].plain && m.uses[1].pause);
    ASSERT_EQ(m.anims.size(), 2u);
    EXPECT_TRUE(m.anims[0].loop);
    EXPECT_FALSE(m.anims[1].loop);
    // The pools' objects and silhouettes are nodes of the panel, in order.
    const std::vector<std::string> names = m.NodeNames();
    // 3 nodes, then 12 screwdrivers and 2 cups counted twice for their silhouettes (24 and 4),
    // then 3 nails without any: 34 names.
    ASSERT_EQ(names.size(), 3u + 24u + 4u + 3u);
    // Skips the three nodes. A silhouette directly follows its own object; they are not gathered
    // behind the pool.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.begin() + 7),
              (std::vector<std::string>{"screwdriver_00", "Shape_screwdriver_00", "screwdriver_01", "Shape_screwdriver_01"}));
    EXPECT_EQ(names.back(), "nail_2");
}

// What shows a zone: a sign of its own is a picture line made before the
// zone, in its place, shape and state, saying the sign's text; drawn= names
// pictures already there; a namesake picture shows a zone that says nothing;
// look leaves it to say a line; a way has its sign.
TEST(Manifest, WhatShowsAZone) {
    const Manifest m = Parse(
        "scene Shed 1\n"
        "node shelf 100 100 300 200\n"
        "node shelf/zone_jar 10 10 40 60 shape=disc hidden sign=\"Jam jar\"\n"
        "node bg_Lamp 400 40 60 60\n"
        "node zone_lamp 400 40 60 60\n"
        "node zone_hook 500 40 20 20 drawn=bg_Lamp,shelf\n"
        "node zone_crack 600 40 20 80 look\n"
        "node zone_nail 700 40 10 10\n"
        "goto Yard 20 20 80 120\n");
    // Seven node lines and the one node made for sign=. The goto line adds none here, though its
    // zone has a picture too.
    ASSERT_EQ(m.nodes.size(), 8u);
    const Node& sign = m.nodes[1];
    // The sign's name is the zone's with zone_ replaced by bg_sign_, under the same parent. It
    // stands at index 1 and its zone at 2, so the sign comes first in the panel.
    EXPECT_EQ(sign.path, "shelf/bg_sign_jar");
    EXPECT_EQ(sign.label, "Jam jar");
    EXPECT_EQ(std::vector<int>({sign.x, sign.y, sign.w, sign.h}), std::vector<int>({10, 10, 40, 60}));
    EXPECT_EQ(sign.shape, Shape::Disc);
    EXPECT_TRUE(sign.hidden) << "shown and hidden with its zone";
    EXPECT_EQ(m.nodes[2].path, "shelf/zone_jar");
    bool look = false;
    EXPECT_EQ(ZonePictures(m, "shelf/zone_jar"), std::vector<std::string>{"shelf/bg_sign_jar"});
    EXPECT_EQ(ZonePictures(m, "zone_lamp"), std::vector<std::string>{"bg_Lamp"}) << "its namesake, the case aside";
    // drawn= keeps the order in which the pictures were written.
    EXPECT_EQ(ZonePictures(m, "zone_hook"), (std::vector<std::string>{"bg_Lamp", "shelf"}));
    EXPECT_TRUE(ZonePictures(m, "zone_crack", &look).empty());
    EXPECT_TRUE(look);
    // zone_nail has no picture either, so the empty list alone does not tell it from zone_crack;
    // the flag does. It still holds true from the call before, so this also shows that the
    // function sets it to false and does not merely leave it alone.
    EXPECT_TRUE(ZonePictures(m, "zone_nail", &look).empty());
    EXPECT_FALSE(look);
    EXPECT_EQ(ZonePictures(m, "zone_goto_Yard"), std::vector<std::string>{"bg_way_goto_Yard"});
}

// A dial's frames say its digits, 0 up, and nothing else (no prefix, as a
// `labels=` gives, nor the count from 1).
TEST(Manifest, ADialsFramesSayTheirDigits) {
    const Manifest m = Parse("scene Lock 1\nnode bg_ring 0 0 40 40\nframes bg_ring 10 1 digits\n");
    ASSERT_EQ(m.frames.size(), 1u);
    EXPECT_TRUE(m.frames[0].digits);
    EXPECT_EQ(m.frames[0].labels, "");
    // The frame count and the digits flag go in together: 10 frames should give the labels 0 to 9.
    // The empty labels string means no prefix.
    const std::string recipe = FramesPictureRecipe("bg_ring", 40, 40, 10, m.frames[0].labels, m.frames[0].digits);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The quotes are part of the search, so the digit 1 cannot be found by chance inside a
        // size or a longer number.
        EXPECT_NE(recipe.find("\"" + std::to_string(i) + "\""), std::string::npos) << recipe;
    }
    // Counting from 1 would label the tenth frame 10, so its absence settles where the count
    // starts.
    EXPECT_EQ(recipe.find("\"10\""), std::string::npos) << "counted from 0";
}

// Each misuse of the kit's lines, named by file and line.
TEST(Manifest, KitOptionFaults) {
    struct Case {
        const char* text;
        const char* fault;  // the whole "file:line: reason"
    };
    // Some rows rest on the names a pool makes. names=cup_%02d for 2 objects gives cup_00 and
    // cup_01, so a node cup_01 above clashes, and with shapes the second cup brings Shape_cup_1.
    // In those rows the later line is blamed. A line with too many words, such as "plain pause
    // now", gets the usage text instead of a fault about the extra word.
    const Case cases[] = {
        {"scene S 1 zoom\n", "ch1/S.scn:1: unknown option 'zoom' (closeup)"},
        {"scene S 1 closeup\nmain node a 1 2 3 4\n", "ch1/S.scn:2: a close-up has no \"Main_\" panel for 'main node'"},
        {"scene S 1\nnode a 1 2 3 4 play=\n", "ch1/S.scn:2: animation name is empty"},
        {"scene S 1\nnode a 1 2 3 4 shape=disc hit=poly\n", "ch1/S.scn:2: hit=poly needs shape=poly:... or shape=ring:R"},
        {"scene S 1\npool object cup 2 shapes shapes\n", "ch1/S.scn:2: option 'shapes' given twice"},
        {"scene S 1\npool object cup 2 round\n", "ch1/S.scn:2: unknown option 'round' (hidden, shapes, names=PATTERN)"},
        {"scene S 1\npool object cup 2 names=cup_%02d names=cup_%d\n", "ch1/S.scn:2: option 'names' given twice"},
        {"scene S 1\npool object cup 2 names=cup_\n",
         "ch1/S.scn:2: names pattern 'cup_' needs one number field (%d or %02d) and no other '%'"},
        {"scene S 1\npool object cup 2 names=cup_%d_%d\n",
         "ch1/S.scn:2: names pattern 'cup_%d_%d' needs one number field (%d or %02d) and no other '%'"},
        {"scene S 1\npool object cup 2 names=cup_%2d\n",
         "ch1/S.scn:2: names pattern 'cup_%2d' needs one number field (%d or %02d) and no other '%'"},
        {"scene S 1\npool object cup 2 names=cup_%s\n",
         "ch1/S.scn:2: names pattern 'cup_%s' needs one number field (%d or %02d) and no other '%'"},
        {"scene S 1\npool object cup 2 names=mug_%d\n",
         "ch1/S.scn:2: names pattern 'mug_%d' does not begin with the key 'cup_' (the objects share one list entry)"},
        {"scene S 1\npool object cup 2 names=cup%d\n",
         "ch1/S.scn:2: names pattern 'cup%d' does not begin with the key 'cup_' (the objects share one list entry)"},
        {"scene S 1\nnode Shape_cup_1 0 0 10 10\npool object cup 2 shapes\n", "ch1/S.scn:3: node 'Shape_cup_1' declared twice"},
        {"scene S 1\nnode cup_01 0 0 10 10\npool object cup 2 names=cup_%02d\n", "ch1/S.scn:3: node 'cup_01' declared twice"},
        {"scene S 1\nuses panel P plain plain\n", "ch1/S.scn:2: unknown or repeated option 'plain' (pause, plain)"},
        {"scene S 1\nuses panel P plain pause now\n", "ch1/S.scn:2: usage: uses panel NAME [pause] [plain]"},
        {"scene S 1\nanim a 1 pulse again\n", "ch1/S.scn:2: unknown option 'again' (loop)"},
        {"scene S 1\nanim a 1 pulse loop loop\n",
         "ch1/S.scn:2: usage: anim NAME SECS fadein|fadeout|pulse|move:DX,DY|turn:DEG [loop]"},
        {"scene S 1\nnode a 1 2 3 4\nframes a 3 8 digits labels=d\n",
         "ch1/S.scn:3: unknown or repeated frames option 'labels=d'"},
        {"scene S 1\nnode bg_door 1 2 3 4 sign=Door\n", "ch1/S.scn:2: look, sign=, drawn= and say= are a zone's options"},
        {"scene S 1\nnode bg_door 1 2 3 4 say=Shut\n", "ch1/S.scn:2: look, sign=, drawn= and say= are a zone's options"},
        {"scene S 1\nnode zone_door 1 2 3 4 say=\n", "ch1/S.scn:2: say=TEXT says nothing"},
        {"scene S 1\nmain node zone_door 1 2 3 4 say=Shut\n", "ch1/S.scn:2: say= is for a zone of a scene's panel"},
        {"minigame S 1\nnode zone_door 1 2 3 4 say=Shut\n", "ch1/S.scn:2: say= is for a zone of a scene's panel"},
        {"scene S 1\nnode zone_door 1 2 3 4 look sign=Door\n", "ch1/S.scn:2: a zone takes one of look, sign= and drawn="},
        {"scene S 1\nnode zone_door 1 2 3 4 sign=\n", "ch1/S.scn:2: sign=TEXT says nothing"},
        {"scene S 1\nnode zone_door 1 2 3 4 drawn=bg_a,,bg_b\n", "ch1/S.scn:2: node path '' has an empty part"},
        {"scene S 1\nnode bg_sign_door 1 2 3 4\nnode zone_door 1 2 3 4 sign=Door\n",
         "ch1/S.scn:3: node 'bg_sign_door' declared twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest m;
        std::vector<Fault> faults;
        EXPECT_FALSE(ParseManifest(c.text, "ch1/S.scn", m, faults));
        ASSERT_EQ(faults.size(), 1u) << Faults(faults);
        // The whole text is compared, file and line included, so a change of wording in the parser
        // must be made in these rows too.
        EXPECT_EQ(faults[0].Text(), c.fault);
    }
}
