// The tutorial manager's 'TUTL' file-map section: written and read back,
// read lazily, never redefined from a definition file, and damaged or cut
// records read without harm.
#include "core/FileMap.h"
#include "tests/common/MapFile.h"
#include "tests/common/MemoryLoader.h"
#include "tests/ui/controls/TutorialDump.h"

namespace ctltest {
namespace {

using testutil::MemoryLoader;
using testutil::WordAt;

class TutorialMapTest : public ControlTest {
protected:
    std::string MapPath() const { return log_ / "qh.data"; }
    bool WriteMap() const { return testutil::WriteFileMap(MapPath()); }
    std::vector<uint8_t> MapBytes() const { return testutil::ReadBytes(MapPath()); }
    void WriteBytes(const std::vector<uint8_t>& bytes) const { testutil::WriteBytes(MapPath(), bytes); }
    // A new run: a fresh tutorial manager fed by the program's reader.
    void NewRunReadingTheMap() {
        Singleton<TutorialManager>::Destroy();
        ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(MapPath()));
    }
    static TutorialManager* Tutorials() { return TutorialManager::Instance(); }

    // One state with one object and one rectangle; one row of three columns.
    static Tutorial* MakeProbe() {
        Tutorial* t = Tutorials()->CreateTutorial("probe");
        TutorialState& s = t->GetStates().emplace_back();
        s.textId = "$ID_TUT_0";
        s.objects.push_back({"arrow", math::vector2(1.0f, 2.0f), 0.5f, "obj_in", "obj_out", 0.25f, 0.75f});
        s.mouseRects.emplace_back(1.0f, 2.0f, 3.0f, 4.0f);
        t->ResetTable(1, 3);
        *t->GetCell(0, Tutorial::EVENT_CLICK) = {TutorialTransition::END, 0, true};
        t->SetPanelName("TutPanel");
        return t;
    }
    // Where the probe's fields lie in its record.
    static constexpr uint32_t kStateCount = 0, kObjectCount = 16, kRectCount = 52, kRows = 104, kColumns = 108,
                              kClickCell = 112 + 12;
};

TEST_F(TutorialMapTest, RoundTrip) {
    Tutorials()->AddEventName("JUMP");
    ASSERT_TRUE(WalkDocument("tut.xml"));
    Tutorial* odd = Tutorials()->CreateTutorial("odd");
    TutorialState& s = odd->GetStates().emplace_back();
    s.position = math::vector2(-1.5f, 2.0f);
    s.click = true;
    s.skip = true;
    s.textOffset = math::vector2(0.0f, 7.0f);
    s.textFadeIn = "text_in";
    s.modelName = "knob";
    s.mouseRects.emplace_back(5.0f, 6.0f, 7.0f, 8.0f);
    odd->ResetTable(1, 3);  // made before an event was added: written with four columns
    *odd->GetCell(0, 3 - 1) = {0, 0, true};
    odd->SetFadeIndexes(3, -1);
    odd->SetCurrentRow(-1);
    const std::string intro = DumpTutorial(Tutorials()->GetTutorial("tut_intro"));
    ASSERT_NE(intro.find("table 3 x 4"), std::string::npos) << intro;
    ASSERT_TRUE(WriteMap());

    NewRunReadingTheMap();
    // Read on first use; the event names are appended again.
    EXPECT_NE(Tutorials()->GetFileMapOffset("tut_intro"), kFileMapNull);
    EXPECT_EQ(Tutorials()->GetEventNames(),
              (std::vector<std::string>{"BEGIN", "CLICK", "ANIM", "BEGIN", "CLICK", "ANIM", "JUMP"}));
    EXPECT_EQ(DumpTutorial(Tutorials()->GetTutorial("tut_intro")), intro);
    Tutorial* back = Tutorials()->GetTutorial("odd");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetColumnCount(), 4u);
    EXPECT_EQ(DumpTutorial(back),
              "state 0 text '' at (-1.5,2) click 1 ok 0 skip 1 offset (0,7) in 'text_in' out '' model 'knob'\n"
              "  rect (5,6) (7,8)\n"
              "table 1 x 4\n"
              "  {-1,-1,0} {-1,-1,0} {0,0,1} {-1,-1,0}\n"
              "row -1 panel null fade 3 -1\n");

    // A name the map holds is not defined again.
    ClearLog();
    EXPECT_EQ(Tutorials()->CreateTutorial("tut_intro"), nullptr);
    ASSERT_TRUE(WalkDocument("tut.xml"));
    EXPECT_EQ(LogWithoutLoading(), "Tutorial tut_intro exists\nTutorial tut_intro exists\n");
    EXPECT_EQ(DumpTutorial(Tutorials()->GetTutorial("tut_intro")), intro);
    // The loaded tutorial runs.
    EXPECT_TRUE(Tutorials()->StartTutorial("tut_intro"));
    EXPECT_EQ(Tutorials()->GetTutorial("tut_intro")->GetCurrentRow(), 1);
}

// The record cut at every byte reads back only whole.
TEST_F(TutorialMapTest, TruncatedAtEveryCut) {
    ASSERT_TRUE(WalkDocument("tut.xml"));
    ASSERT_TRUE(WriteMap());
    NewRunReadingTheMap();
    const uint32_t offset = Tutorials()->GetFileMapOffset("tut_intro");
    ASSERT_NE(offset, kFileMapNull);
    const std::vector<uint8_t> bytes = MapBytes();
    const uint32_t table = WordAt(bytes, 4);
    uint32_t firstWhole = 0;
    for (uint32_t cut = offset; cut <= table; ++cut) {
        MemoryLoader loader(bytes, cut, table);
        IFileMapperObject* record = Tutorials()->LoadObject(&loader, offset);
        if (record && !firstWhole) firstWhole = cut;
        EXPECT_EQ(record != nullptr, firstWhole != 0) << "cut at " << cut;
        delete record;
    }
    ASSERT_NE(firstWhole, 0u);
    EXPECT_GT(firstWhole, offset + 100);
}

// Damaged counts give no tutorial and one log line, whatever they ask for;
// a cell pointing past the table is read and its event ignored.
TEST_F(TutorialMapTest, DamagedRecords) {
    MakeProbe();
    ASSERT_TRUE(WriteMap());
    NewRunReadingTheMap();
    const uint32_t offset = Tutorials()->GetFileMapOffset("probe");
    ASSERT_NE(offset, kFileMapNull);
    const std::vector<uint8_t> sound = MapBytes();
    ASSERT_EQ(WordAt(sound, offset + kStateCount), 1u);
    ASSERT_EQ(WordAt(sound, offset + kObjectCount), 1u);
    ASSERT_EQ(WordAt(sound, offset + kRectCount), 1u);
    ASSERT_EQ(WordAt(sound, offset + kRows), 1u);
    ASSERT_EQ(WordAt(sound, offset + kColumns), 3u);
    ASSERT_EQ(WordAt(sound, offset + kClickCell), static_cast<uint32_t>(TutorialTransition::END));

    const struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> patches;
        bool reads;
    } cases[] = {
        {"Sound", {}, true},
        {"HugeStateCount", {{kStateCount, 0x10000000u}}, false},
        {"AllStates", {{kStateCount, 0xFFFFFFFFu}}, false},
        {"HugeObjectCount", {{kObjectCount, 0x08000000u}}, false},
        {"HugeRectCount", {{kRectCount, 0xFFFFFFFFu}}, false},
        {"NegativeRows", {{kRows, 0xFFFFFFFFu}}, false},
        {"CellsPastTheFile", {{kRows, 0x10000u}, {kColumns, 0x10000u}}, false},
        // No cells, so nothing to allocate: it reads, and no event has a column.
        {"ManyRowsNoColumns", {{kRows, 0x7FFFFFFFu}, {kColumns, 0u}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sound;
        for (const auto& [at, value] : c.patches) testutil::PatchWord(bytes, offset + at, value);
        WriteBytes(bytes);
        NewRunReadingTheMap();
        ClearLog();
        Tutorial* t = Tutorials()->GetTutorial("probe");
        EXPECT_EQ(t != nullptr, c.reads);
        EXPECT_EQ(LogText(), c.reads ? "" : "TUTL: can't read tutorial:probe\n");
    }

    std::vector<uint8_t> bytes = sound;
    testutil::PatchWord(bytes, offset + kClickCell, 99);
    WriteBytes(bytes);
    NewRunReadingTheMap();
    Tutorial* t = Tutorials()->GetTutorial("probe");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCell(0, Tutorial::EVENT_CLICK)->nextRow, 99);
    Events();
    EXPECT_TRUE(Tutorials()->StartTutorial("probe"));
    EXPECT_EQ(t->GetCurrentRow(), 0);
    EXPECT_EQ(EventsStarting("sig14"), Trace{});
}

}  // namespace
}  // namespace ctltest
