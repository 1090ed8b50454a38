// The panel manager's 'PNLS' file-map section: written and read back, and
// damaged records read without harm.
#include "tests/common/MapFile.h"
#include "tests/common/MemoryLoader.h"
#include "tests/ui/panels/Dump.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

using testutil::MemoryLoader;
using testutil::Words;

constexpr uint32_t kNull = kFileMapNull;

// A panel record without transitions whose first control follows it; the
// position of its control reference is returned.
uint32_t PanelRecord(Words& w, uint32_t fadeInCount = 0) {
    w.U(PANEL_DESCRIPTOR::kClassValue).U(0).U(0).U(0);
    w.U(0).U(fadeInCount);
    w.U(0);                        // exposure
    w.U(kNull).U(kNull).U(kNull);  // handler keys
    w.U(0).U(0);                   // layer, dynamic
    const uint32_t controlRef = w.Here();
    w.U(w.Here() + 20);         // the control right after this record
    w.U(kNull).U(0).U(0).U(0);  // music, position, no points
    return controlRef;
}

// A plain control record; the positions of its next, child and text
// references are written to refs.
uint32_t ControlRecord(Words& w, uint32_t refs[3], uint32_t classValue = CONTROL_PLAIN) {
    const uint32_t at = w.Here();
    w.U(classValue).U(kNull).U(0).U(0).U(0x3F800000).U(0x3F800000).U(0).U(kNull);
    for (int i = 0; i < 3; ++i) {
        refs[i] = w.Here();
        w.U(kNull);
    }
    w.U(1).U(0).U(0).U(kNull).U(0).U(0).U(0).U(0).U(0).U(0);
    return at;
}

class PanelMapTest : public UiTest {
protected:
    void TearDown() override {
        std::filesystem::remove(MapPath());
        UiTest::TearDown();
    }
    std::string MapPath() const { return log_ / "qh.data"; }
    bool WriteMap() const { return testutil::WriteFileMap(MapPath()); }
    std::vector<uint8_t> MapBytes() const { return testutil::ReadBytes(MapPath()); }
    IFileMapperObject* Read(Words& w) {
        MemoryLoader loader(w.bytes, w.Here(), w.Here());
        return Panels()->LoadObject(&loader, MemoryLoader::kStart);
    }
    // A new run: fresh functors with the game's names registered in another
    // order, a fresh panel manager, and the map read by the reader of the program.
    void NewRunReadingTheMap() {
        trace_.reset();
        Singleton<PanelManager>::Destroy();
        Singleton<AnimationManager>::Destroy();
        Singleton<Functors>::Destroy();
        Functors* functors = Functors::Instance();
        functors->Init();
        functors->AddAction("third_act", &TestAction);
        functors->AddAction("test_act", &TestAction);
        functors->AddPanelCreate("first_create", &OnCreateHandler);
        functors->AddPanelCreate("on_create", &OnCreateHandler);
        trace_ = std::make_unique<SignalTrace>();
        ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(MapPath()));
    }
};

// Panels, locales and styles come back field by field; action and handler
// names resolve again in a run that registered them in another order, and
// an action this run does not know reads back as -1.
TEST_F(PanelMapTest, RoundTrip) {
    ASSERT_TRUE(LoadPanels());
    Functors* f = Functors::Instance();
    f->AddAction("other_act", &TestAction);
    BUTTON_DESCRIPTOR* extra = ButtonAt("extra", 1, 2, 5);
    extra->AddAction(f->FindAction("other_act"), "gone");
    extra->AddAction(f->FindAction("test_act"), nullptr);
    PANEL_DESCRIPTOR* withPoints = Define("Extra", {extra});
    withPoints->points = std::make_unique<POINT_DESCRIPTOR>();
    withPoints->points->points = {math::vector2(1, 2), math::vector2(3, 4)};
    withPoints->points->sorts = {7, 8};
    withPoints->points->names = {"a", nullptr};
    const std::vector<std::string> styles{"menu", "plain"};
    const std::string before = DumpManager(Panels(), styles);
    const std::string loaderKeys = HandlerKeys(Panels()->GetPanelDescriptor("Loader"));
    const int32_t testActBefore = f->FindAction("test_act");
    ASSERT_TRUE(WriteMap());

    NewRunReadingTheMap();
    const PanelRegistryEntry& entry = Panels()->GetRegistry().at("Menu");
    EXPECT_FALSE(entry.loaded);  // panels are read on first use
    EXPECT_NE(entry.offset, kFileMapNull);
    PANEL_DESCRIPTOR* menu = Panels()->GetPanelDescriptor("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(entry.loaded);
    EXPECT_EQ(menu->registryEntry, &entry);
    EXPECT_STREQ(menu->name, "Menu");

    f = Functors::Instance();
    EXPECT_NE(f->FindAction("test_act"), testActBefore);
    const std::string after = DumpManager(Panels(), styles);
    // Every record but "Extra", whose first action this run does not know.
    const size_t cut = before.find("panel \"Extra\"");
    const size_t end = before.find("panel \"Loader\"");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(after.substr(0, cut), before.substr(0, cut));
    EXPECT_EQ(after.substr(after.find("panel \"Loader\"")), before.substr(end));
    EXPECT_EQ(HandlerKeys(Panels()->GetPanelDescriptor("Loader")), loaderKeys);
    EXPECT_EQ(Panels()->GetPanelDescriptor("Loader")->createHandler, f->FindPanelCreate("on_create"));

    auto* b = dynamic_cast<BUTTON_DESCRIPTOR*>(Panels()->GetPanelDescriptor("Extra")->firstControl);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ActionCount(), 2);
    EXPECT_EQ(b->ActionIndex(0), -1);
    EXPECT_STREQ(b->ActionParam(0), "gone");
    EXPECT_EQ(b->ActionIndex(1), f->FindAction("test_act"));
    EXPECT_EQ(b->ActionParam(1), nullptr);
    const POINT_DESCRIPTOR* points = Panels()->GetPanelDescriptor("Extra")->points.get();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->GetCount(), 2u);
    EXPECT_VEC2(points->points[1], 3, 4);
    EXPECT_EQ(points->sorts[1], 8);
    EXPECT_STREQ(points->NameAt(0), "a");

    // The localisation table came back with the styles, before any panel.
    EXPECT_TRUE(Panels()->HasLocalisation("ID_OPEN"));
    EXPECT_EQ(std::u16string(Panels()->GetLocalisation("ID_ALPHABET")), u"\u00E9 -");
    // A loaded panel opens like a defined one.
    EXPECT_NE(Panels()->AddPanel("Dialog", nullptr), nullptr);
}

// Without a "locales" entry the table stays as it is.
TEST_F(PanelMapTest, WithoutLocalesTheTableStays) {
    Words w;
    MemoryLoader loader(w.bytes, w.Here(), w.Here());
    Panels()->FinishLoading(&loader);
    EXPECT_EQ(std::u16string(Panels()->GetLocalisation("ID_OK")), u"OK");
}

// A map cut at every byte of the panel records reads a record or nothing,
// never past what is there.
TEST_F(PanelMapTest, TruncatedAtEveryCut) {
    ASSERT_TRUE(LoadPanels());
    ASSERT_TRUE(WriteMap());
    NewRunReadingTheMap();
    const uint32_t offset = Panels()->GetRegistry().at("Loader").offset;
    const std::vector<uint8_t> bytes = MapBytes();
    const uint32_t table = testutil::WordAt(bytes, 4);
    int nothing = 0, records = 0;
    for (uint32_t cut = offset; cut <= table; ++cut) {
        MemoryLoader loader(bytes, cut, table);
        IFileMapperObject* record = Panels()->LoadObject(&loader, offset);
        if (record)
            ++records;
        else
            ++nothing;
        delete record;
    }
    EXPECT_GT(nothing, 0);
    EXPECT_GE(records, 1);  // at least the whole map
    ASSERT_NE(Panels()->GetPanelDescriptor("Loader"), nullptr);
}

// Hand-made records: sound ones read, damaged ones give nothing.
TEST_F(PanelMapTest, DamagedRecords) {
    struct Case {
        const char* name;
        void (*damage)(Words& w, uint32_t controlRef, uint32_t control, const uint32_t refs[3]);
        bool reads;
        const char* log;
    } cases[] = {
        {"Sound", [](Words&, uint32_t, uint32_t, const uint32_t*) {}, true, ""},
        {"SelfSibling", [](Words& w, uint32_t, uint32_t control, const uint32_t* refs) { w.Patch(refs[0], control); },
         false, ""},
        {"SelfChild", [](Words& w, uint32_t, uint32_t control, const uint32_t* refs) { w.Patch(refs[1], control); },
         false, ""},
        {"AncestorAsChild",
         [](Words& w, uint32_t, uint32_t, const uint32_t* refs) { w.Patch(refs[1], MemoryLoader::kStart); }, false, ""},
        {"ControlOutsideTheFile", [](Words& w, uint32_t ref, uint32_t, const uint32_t*) { w.Patch(ref, 0x7FFFFFF0u); },
         false, ""},
        {"TextOutsideTheFile",
         [](Words& w, uint32_t, uint32_t, const uint32_t* refs) { w.Patch(refs[2], 0xFFFFFFF0u); }, false, ""},
        {"NameOutsideTheStrings",
         [](Words& w, uint32_t, uint32_t control, const uint32_t*) { w.Patch(control + 4, 5); }, false, ""},
        {"BadClass", [](Words& w, uint32_t, uint32_t control, const uint32_t*) { w.Patch(control, 9); }, false,
         "PNLS: bad record class 9\n"},
        {"HugeTransitionCount",
         [](Words& w, uint32_t, uint32_t, const uint32_t*) { w.Patch(MemoryLoader::kStart + 20, 0x10000000u); }, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Words w;
        const uint32_t controlRef = PanelRecord(w);
        uint32_t refs[3];
        const uint32_t control = ControlRecord(w, refs);
        c.damage(w, controlRef, control, refs);
        ClearLog();
        IFileMapperObject* record = Read(w);
        EXPECT_EQ(record != nullptr, c.reads);
        EXPECT_EQ(LogText(), c.log);
        if (record) {
            auto* panel = dynamic_cast<PANEL_DESCRIPTOR*>(record);
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(panel->firstControl, nullptr);
            EXPECT_VEC2(panel->firstControl->scale, 1, 1);
        }
        delete record;
    }
}

// A record met again on its own load path ends the read at once: each record
// of the cycle is read once, not again and again down to the depth limit.
TEST_F(PanelMapTest, ACycleIsReadOnce) {
    struct Case {
        const char* name;
        void (*damage)(Words& w, uint32_t control, const uint32_t refs[3]);
    } cases[] = {
        {"SelfSibling", [](Words& w, uint32_t control, const uint32_t* refs) { w.Patch(refs[0], control); }},
        {"SelfChild", [](Words& w, uint32_t control, const uint32_t* refs) { w.Patch(refs[1], control); }},
        {"AncestorAsChild", [](Words& w, uint32_t, const uint32_t* refs) { w.Patch(refs[1], MemoryLoader::kStart); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Words w;
        PanelRecord(w);
        uint32_t refs[3];
        const uint32_t control = ControlRecord(w, refs);
        c.damage(w, control, refs);
        MemoryLoader loader(w.bytes, w.Here(), w.Here());
        EXPECT_EQ(Panels()->LoadObject(&loader, MemoryLoader::kStart), nullptr);
        EXPECT_EQ(loader.Visits(MemoryLoader::kStart), 1u);
        EXPECT_EQ(loader.Visits(control), 1u);
    }
}

// Children nest up to the depth limit; one more level is refused.
TEST_F(PanelMapTest, NestingDepth) {
    for (uint32_t levels :
         {static_cast<uint32_t>(PanelManager::kMaxLoadDepth) - 1, static_cast<uint32_t>(PanelManager::kMaxLoadDepth)}) {
        SCOPED_TRACE(levels);
        Words w;
        PanelRecord(w);
        uint32_t refs[3];
        for (uint32_t i = 0; i < levels; ++i) {
            ControlRecord(w, refs);
            if (i + 1 < levels) w.Patch(refs[1], w.Here());
        }
        IFileMapperObject* record = Read(w);
        // The panel is one level itself.
        EXPECT_EQ(record != nullptr, levels + 1 <= PanelManager::kMaxLoadDepth);
        delete record;
    }
}

}  // namespace
}  // namespace uitest
