// Tutorial definitions: "Tutorial", "State", "Object" and "Rect" elements
// compiled into states and a transition table.
#include "tests/ui/controls/TutorialDump.h"

namespace ctltest {
namespace {

class TutorialLoadTest : public ControlTest {
protected:
    Tutorial* Compile(const std::string& states, const std::string& attributes = "panel=\"TutPanel\"") {
        static int n = 0;
        const std::string name = "t" + std::to_string(n++);
        const std::string xml = "<Tutorial name=\"" + name + "\" " + attributes + ">" + states + "</Tutorial>";
        EXPECT_TRUE(WalkText(dir_, name + ".xml", xml));
        return TutorialManager::Instance()->GetTutorial(name.c_str());
    }
    testutil::TempDir dir_;
};

// Rows are the state names in order of first appearance; columns are BEGIN,
// CLICK, ANIM. Cells read {next row, state to show}.
TEST_F(TutorialLoadTest, Tables) {
    const struct Case {
        const char* name;
        std::string states;
        size_t stateCount;
        std::string cells;
        std::string log;
    } cases[] = {
        {"ThreeOnClick",
         "<State val=\"0\" plus=\"CLICK\"/><State val=\"1\" plus=\"CLICK\"/><State val=\"2\" plus=\"CLICK\"/>", 3,
         "{-1,-1}{1,0}{-1,-1}|{-1,-1}{2,1}{-1,-1}|{-1,-1}{-2,2}{-1,-1}", ""},
        // The later link, the "minus" one, wins the cell it shares with "plus".
        {"MinusWins",
         "<State val=\"0\" plus=\"CLICK\"/><State val=\"1\" plus=\"CLICK\"/>"
         "<State val=\"2\" plus=\"CLICK\" minus=\"CLICK\"/>",
         3, "{-1,-1}{1,0}{-1,-1}|{-1,-1}{2,1}{-1,-1}|{-1,-1}{1,0}{-1,-1}", ""},
        {"MinusOnAnotherEvent", "<State val=\"0\" plus=\"CLICK\"/><State val=\"1\" plus=\"CLICK\" minus=\"ANIM\"/>", 2,
         "{-1,-1}{1,0}{-1,-1}|{-1,-1}{-2,1}{0,-1}", ""},
        // Numbers 0 and 5: six states, two rows; "1" names no state, so state
        // 0's link ends the tutorial.
        {"Gap", "<State val=\"0\" plus=\"ANIM\"/><State val=\"5\" plus=\"ANIM\"/>", 6,
         "{-1,-1}{-1,-1}{-2,0}|{-1,-1}{-1,-1}{-2,5}", ""},
        // An unknown or absent event name links on BEGIN.
        {"UnknownEvents", "<State val=\"0\" plus=\"JUMP\"/><State val=\"1\"/>", 2,
         "{1,0}{-1,-1}{-1,-1}|{-2,1}{-1,-1}{-1,-1}", "Event not found:JUMP\nEvent not found:\n"},
        // A number without digits counts as 0, a negative one too; two states
        // of one number fill one entry and keep both names.
        {"OddNumbers", "<State val=\"x\" plus=\"CLICK\"/><State val=\"-4\" plus=\"ANIM\"/>", 1,
         "{-1,-1}{-2,0}{-1,-1}|{-1,-1}{-1,-1}{-2,0}", ""},
        // Above 4095 the state is dropped whole, with a log line.
        {"TooLarge", "<State val=\"0\" plus=\"CLICK\"/><State val=\"5000\" plus=\"CLICK\"/>", 1, "{-1,-1}{-2,0}{-1,-1}",
         "State val too large:5000\n"},
        {"LargestAllowed", "<State val=\"4095\" plus=\"CLICK\"/>", 4096, "{-1,-1}{-2,4095}{-1,-1}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        Tutorial* t = Compile(c.states);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetStates().size(), c.stateCount);
        EXPECT_EQ(t->GetColumnCount(), 3u);
        EXPECT_EQ(Cells(t), c.cells);
        EXPECT_EQ(LogWithoutLoading(), c.log);
    }
}

// The pause flag rides on "plus" links; "minus" links carry false.
TEST_F(TutorialLoadTest, Flags) {
    Tutorial* t = Compile(
        "<State val=\"0\" plus=\"CLICK\" pause=\"true\"/>"
        "<State val=\"1\" plus=\"CLICK\" minus=\"ANIM\" pause=\"true\"/>");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->GetCell(0, Tutorial::EVENT_CLICK)->flag);
    EXPECT_TRUE(t->GetCell(1, Tutorial::EVENT_CLICK)->flag);
    EXPECT_FALSE(t->GetCell(1, Tutorial::EVENT_ANIM)->flag);
}

// A state's fields, objects and rectangles; the text id takes the prefix.
TEST_F(TutorialLoadTest, StateContents) {
    Tutorial* t = Compile(
        "<State val=\"1\" plus=\"CLICK\" text=\"hello\" caption=\"12.5\" x=\"3\" y=\"4\" click=\"true\" ok=\"true\" "
        "skip=\"true\" fadein=\"text_in\" fadeout=\"text_out\" mdl=\"knob\">"
        "<Object name=\"arrow\" x=\"10\" y=\"20\" rot=\"90\" fadein=\"obj_in\" fadeout=\"obj_out\" delayin=\"0.25\" "
        "delayout=\"0.5\"/>"
        "<Object x=\"1\"/>"
        "<Rect xmin=\"1\" ymin=\"2\" xmax=\"3\" ymax=\"4\"/>"
        "<Rect xmin=\"5\" ymin=\"6\" xmax=\"7\" ymax=\"8\"/>"
        "<Unknown/>"
        "</State>"
        "<State val=\"0\" plus=\"CLICK\"/>",
        "panel=\"TutPanel\" prefix=\"$ID_\" animin=\"1\" animout=\"-1\"");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(DumpTutorial(t),
              "state 0 text '' at (0,0) click 0 ok 0 skip 0 offset (0,0) in '' out '' model ''\n"
              "state 1 text '$ID_hello' at (3,4) click 1 ok 1 skip 1 offset (0,12.5) in 'text_in' out 'text_out' "
              "model 'knob'\n"
              "  object 'arrow' at (10,20) rot 1.5708 in 'obj_in' 0.25 out 'obj_out' 0.5\n"
              "  rect (1,2) (3,4)\n"
              "  rect (5,6) (7,8)\n"
              "table 2 x 3\n"
              "  {-1,-1,0} {-2,1,0} {-1,-1,0}\n"
              "  {-1,-1,0} {0,0,0} {-1,-1,0}\n"
              "row 0 panel 'TutPanel' fade 1 -1\n");
    EXPECT_FLOAT_EQ(t->GetStates()[1].objects[0].rotation, 1.5707964f);
}

// Elements without the parent they need are ignored; a taken name keeps its
// first tutorial; a tutorial without "panel" is still built.
TEST_F(TutorialLoadTest, Misplaced) {
    ASSERT_TRUE(WalkText(dir_, "loose.xml",
                         "<Root><State val=\"0\" plus=\"CLICK\"><Object name=\"arrow\"/></State>"
                         "<Object name=\"arrow\"/></Root>"));
    EXPECT_EQ(TutorialManager::Instance()->GetTutorialCount(), 0u);

    ASSERT_TRUE(WalkText(dir_, "first.xml",
                         "<Tutorial name=\"twice\" panel=\"TutPanel\"><State val=\"0\" plus=\"CLICK\"/></Tutorial>"));
    ClearLog();
    ASSERT_TRUE(WalkText(dir_, "second.xml",
                         "<Tutorial name=\"twice\" panel=\"Other\"><State val=\"3\" plus=\"CLICK\"/></Tutorial>"));
    EXPECT_EQ(LogWithoutLoading(), "Tutorial twice exists\n");
    Tutorial* t = TutorialManager::Instance()->GetTutorial("twice");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetPanelName(), "TutPanel");
    EXPECT_EQ(t->GetStates().size(), 1u);

    ASSERT_TRUE(WalkText(dir_, "nopanel.xml", "<Tutorial name=\"bare\"><State val=\"0\" plus=\"CLICK\"/></Tutorial>"));
    t = TutorialManager::Instance()->GetTutorial("bare");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPanelName(), nullptr);
    EXPECT_EQ(t->GetFadeInIndex(), 0);
    EXPECT_EQ(t->GetFadeOutIndex(), 0);
}

// The binary twin of tut.xml makes the same tutorial.
TEST_F(TutorialLoadTest, BinaryDefinition) {
    ASSERT_TRUE(WalkDocument("tut.xml"));
    const std::string fromXml = DumpTutorial(TutorialManager::Instance()->GetTutorial("tut_intro"));
    Singleton<TutorialManager>::Destroy();
    ASSERT_TRUE(WalkDocument("tut.xmlb"));
    EXPECT_EQ(DumpTutorial(TutorialManager::Instance()->GetTutorial("tut_intro")), fromXml);
    EXPECT_NE(fromXml.find("state 2 text '$ID_TUT_2'"), std::string::npos) << fromXml;
}

}  // namespace
}  // namespace ctltest
