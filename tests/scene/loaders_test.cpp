// Model definition files: what every element gives, the registry's first-wins
// and reference rules, XML against its binary twin, and loading threads.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/scene/RecordText.h"
#include "tests/scene/SceneFixture.h"

namespace scenetest {
namespace {

class LoadersTest : public SceneTest {
protected:
    const MODEL_DESCRIPTOR* Record(const char* name) {
        for (const auto& [key, entry] : Registry().GetEntries())
            if (key == name) return entry.record;
        return nullptr;
    }
    // Loads a definition written into the test's own folder.
    bool LoadText(const std::string& xml) {
        const std::string path = log_.Write("defs.xml", xml);
        return LoadModelsFile(path.c_str());
    }
};

TEST(FrameIndicesTest, CommasSplitAndEveryPieceReadsAsADecimal) {
    using V = std::vector<int32_t>;
    EXPECT_EQ(ParseFrameIndices("0,2,1"), (V{0, 2, 1}));
    EXPECT_EQ(ParseFrameIndices("0, 1"), (V{0, -1})) << "a leading space gives -1";
    EXPECT_EQ(ParseFrameIndices("1,"), (V{1, -1})) << "a trailing comma adds -1";
    EXPECT_EQ(ParseFrameIndices(",,"), (V{-1, -1, -1}));
    EXPECT_EQ(ParseFrameIndices("-3,x,12ab"), (V{-3, -1, 12}));
    EXPECT_EQ(ParseFrameIndices(nullptr), V{});
    // A piece of any length is read without overflowing anything.
    EXPECT_EQ(ParseFrameIndices((std::string(5000, '7') + ",2").c_str()).size(), 2u);
}

TEST_F(LoadersTest, EveryElementOfTheFixtureGivesItsFields) {
    ASSERT_TRUE(LoadModels());
    const std::string log = LogText();
    EXPECT_NE(log.find("model exists:sq_red"), std::string::npos) << log;
    EXPECT_NE(log.find("invalid ref:nope"), std::string::npos) << log;

    // Registered: the ids, and the forward reference; not the model without an
    // id, the failed reference or the points outside a model.
    std::vector<std::string> names;
    for (const auto& [name, entry] : Registry().GetEntries()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"flag", "holes", "path", "rows", "sq_blue", "sq_green", "sq_red",
                                               "strip", "strip_alias", "zone_circle", "zone_poly"}));
    EXPECT_EQ(Record("strip_alias"), Record("strip"));
    EXPECT_STREQ(Record("strip_alias")->name, "strip");
    EXPECT_EQ(Registry().GetPendingReferenceCount(), 0u);

    // The first sq_red stays.
    const MODEL_DESCRIPTOR* red = Record("sq_red");
    ASSERT_EQ(red->sprites.size(), 1u);
    EXPECT_EQ(red->sprites[0].sort, 1);
    EXPECT_EQ(red->sprites[0].tx, 0);
    EXPECT_STREQ(red->sprites[0].texture, "tex/quads.png");
    EXPECT_EQ(red->sprites[0].reserved, -1);
    EXPECT_EQ(Record("sq_green")->sprites[0].texture, red->sprites[0].texture) << "one interned text";

    const MODEL_DESCRIPTOR* holes = Record("holes");
    EXPECT_TRUE(holes->fadeable);
    EXPECT_EQ(holes->sprites[0].color, 0x80FF8040u);
    EXPECT_EQ(holes->sprites[0].blend, static_cast<uint32_t>(BLEND_ALPHAREF));
    EXPECT_EQ(holes->sprites[0].count, 0x10u) << "the flag bits without num";
    EXPECT_TRUE(Record("flag")->sprites[0].flipx);
    EXPECT_FALSE(Record("flag")->sprites[0].flipy);

    const ANIM_DESCRIPTOR& strip = Record("strip")->animations.at(0);
    EXPECT_EQ(strip.fps, 4.0f);
    EXPECT_EQ(strip.GetFrameCount(), 4u);
    EXPECT_EQ(strip.frames[3].tx, 48);
    EXPECT_EQ(strip.GetListCount(), 0u);

    const MODEL_DESCRIPTOR* rows = Record("rows");
    const ANIM_DESCRIPTOR& anim = rows->animations.at(0);
    EXPECT_EQ(anim.flags, 0x180000u);
    EXPECT_EQ(anim.frames[0].count, 2u) << "num";
    ASSERT_EQ(anim.GetListCount(), 2u);
    EXPECT_EQ(anim.indexLists[0], (std::vector<uint32_t>{3, 0, 2, 1}));
    EXPECT_EQ(anim.indexLists[1], (std::vector<uint32_t>{3, 1, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    const MORPH_DESCRIPTOR& morph = rows->morphs.at(0);
    EXPECT_STREQ(morph.className, "cloth");
    EXPECT_STREQ(morph.data, "flag_data");
    EXPECT_EQ(morph.gridX, 2);
    EXPECT_EQ(morph.gridY, 3);
    EXPECT_EQ(morph.sprite.sort, 6);
    EXPECT_EQ(morph.sprite.ty, 32);

    // Positions: a plain number stays, a missing or non-numeric sort is the
    // Positions' own; names for every point once any has one; a Vector
    // directly in the Model joins too.
    const POINT_DESCRIPTOR& points = *Record("path")->positions;
    ASSERT_EQ(points.GetCount(), 5u);
    EXPECT_EQ(points.sorts, (std::vector<int32_t>{3, 7, 7, -2, 0}));
    ASSERT_TRUE(points.HasNames());
    EXPECT_STREQ(points.NameAt(0), "start");
    EXPECT_EQ(points.NameAt(1), nullptr);
    EXPECT_STREQ(points.NameAt(2), "corner");
    EXPECT_EQ(points.NameAt(3), nullptr);
    EXPECT_STREQ(points.NameAt(4), "loose");
    EXPECT_EQ(points.points[2].y, 10.5f);
    PositionTable table(&points);
    EXPECT_EQ(table.GetSortOf("corner", true), -3);
    EXPECT_EQ(table.GetPoint("loose").x, 5.0f);
    EXPECT_FALSE(table.Has("stray"));
    EXPECT_EQ(table.GetIntAt(5), 0);

    const MODEL_DESCRIPTOR* poly = Record("zone_poly");
    ASSERT_EQ(poly->hitPolygons.size(), 1u);
    EXPECT_EQ(poly->hitPolygons[0].Count(), 4);
    ASSERT_TRUE(poly->bounds.has_value());
    EXPECT_EQ(poly->bounds->min.x, -8.0f);
    EXPECT_EQ(poly->sort, 4);
    EXPECT_EQ(Record("zone_circle")->hitPolygons.at(0).Count(), 2) << "two vectors: a circle";
    EXPECT_FALSE(Record("zone_circle")->bounds.has_value());
    EXPECT_FALSE(Record("sq_red")->positions.has_value());

    // Texture blocks: the masks of one name are ORed (the dropped sq_red adds none).
    EXPECT_EQ(gfx_->GetTextureBlockMask("tex/quads.png"), 3u);
    EXPECT_EQ(gfx_->GetTextureBlockMask("tex/holes.png"), 0u);
    EXPECT_EQ(gfx_->GetTextureBlockCount(), 2);
}

TEST_F(LoadersTest, AbsentAttributesAndElementsWithoutTheirParent) {
    ASSERT_TRUE(LoadText(R"(<Models>
  <Model id="bare"><Sprite/><Animation><Sprite/></Animation></Model>
  <Animation fps="3"><Sprite/><Frame index="1"/></Animation>
  <Frame index="2"/>
  <Senszone><Vector x="1" y="1"/></Senszone>
  <Sprite texture="loose.png"/>
  <Model id="odd"><Positions><Rect/><Sprite/></Positions><Vector sort="5" x="1"/></Model>
  <Reference ref="bare"/>
</Models>)"));
    const MODEL_DESCRIPTOR* bare = Record("bare");
    ASSERT_NE(bare, nullptr);
    const SPRITE_DESCRIPTOR& s = bare->sprites.at(0);
    EXPECT_EQ(s.w, 0);
    EXPECT_EQ(s.h, 0);
    EXPECT_EQ(s.color, 0xFFFFFFFFu);
    EXPECT_EQ(s.blend, 0u);
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.reserved, -1);
    EXPECT_EQ(bare->animations.at(0).fps, 0.0f) << "no fps";
    EXPECT_FALSE(bare->fadeable);

    // Children of Positions other than Vectors are ignored; a loose Vector
    // keeps its own sort and has no name (no names array at all).
    const MODEL_DESCRIPTOR* odd = Record("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->sprites.empty());
    EXPECT_FALSE(odd->bounds.has_value());
    ASSERT_TRUE(odd->positions.has_value());
    EXPECT_EQ(odd->positions->sorts, std::vector<int32_t>{5});
    EXPECT_FALSE(odd->positions->HasNames());
    EXPECT_EQ(Registry().GetCount(), 2u);
}

TEST_F(LoadersTest, TheBinaryTwinRegistersTheSameRecords) {
    ASSERT_TRUE(LoadModels("models.xml"));
    const std::string fromXml = recordtext::Registry(Registry());
    const std::string xmlLog = LogText();
    Singleton<Gfx>::Destroy();  // a renderer with an empty registry
    ClearLog();
    ASSERT_TRUE(LoadModels("models.xmlb"));
    EXPECT_EQ(recordtext::Registry(*Gfx::Instance()->GetModelRegistry()), fromXml);
    EXPECT_NE(fromXml.find("model strip_alias"), std::string::npos);
    for (const char* line : {"model exists:sq_red", "invalid ref:nope"}) {
        EXPECT_NE(xmlLog.find(line), std::string::npos);
        EXPECT_NE(LogText().find(line), std::string::npos);
    }
}

TEST_F(LoadersTest, ReferencesResolveInOrderAtTheEndOfModelsAndReplaceAnEntry) {
    ASSERT_TRUE(LoadText(R"(<Models>
  <Model id="a"><Sprite sort="1"/></Model>
  <Model id="b"><Sprite sort="2"/></Model>
  <Reference id="a" ref="b"/>
  <Reference id="c" ref="a"/>
</Models>)"));
    // a now names b's record; c, resolved after it, does too.
    EXPECT_EQ(Record("a"), Record("b"));
    EXPECT_EQ(Record("c"), Record("b"));
    EXPECT_EQ(Record("a")->sprites[0].sort, 2);

    // A reference outside any "Models" waits for the next one to end.
    Gfx::Instance()->AddModelReference("d", "a");
    EXPECT_EQ(Record("d"), nullptr);
    ASSERT_TRUE(LoadText("<Models/>"));
    EXPECT_EQ(Record("d"), Record("b"));

    // Acquiring counts on the entry.
    EXPECT_EQ(Gfx::Instance()->AcquireModelDescriptor("b"), Record("b"));
    EXPECT_EQ(Gfx::Instance()->AcquireModelDescriptor("nope"), nullptr);
    EXPECT_EQ(Gfx::Instance()->AcquireModelDescriptor(nullptr), nullptr);
    EXPECT_TRUE(Gfx::Instance()->GetModelPositions("b").empty());
    for (const auto& [name, entry] : Registry().GetEntries()) {
        if (name == "b") {
            EXPECT_EQ(entry.refCount, 2);
        }
    }
}

TEST_F(LoadersTest, LoadingThreadsRegisterWhileTheMainThreadLooksUp) {
    // Two files of many models walked at once, as "Thread" files are, while
    // this thread keeps acquiring.
    auto file = [this](char prefix) {
        std::string xml = "<Models>";
        for (int i = 0; i < 150; ++i) {
            const std::string id = std::string(1, prefix) + std::to_string(i);
            xml += "<Model id=\"" + id + "\"><Sprite texture=\"t" + std::to_string(i % 7) + ".png\" txt_block=\"" +
                   std::to_string(1 << (i % 5)) + "\"/><Positions><Vector id=\"p" + std::to_string(i) +
                   "\"/></Positions></Model><Reference id=\"r" + id + "\" ref=\"" + id + "\"/>";
        }
        return log_.Write(std::string(1, prefix) + ".xml", xml + "</Models>");
    };
    const std::string a = file('a'), b = file('b');
    Gfx::Instance();  // made before the threads start
    std::atomic<bool> okA{false}, okB{false};
    std::thread ta([&] { okA = LoadModelsFile(a.c_str()); });
    std::thread tb([&] { okB = LoadModelsFile(b.c_str()); });
    int found = 0;
    for (int i = 0; i < 2000; ++i) found += Gfx::Instance()->AcquireModelDescriptor("a0") != nullptr;
    ta.join();
    tb.join();
    ASSERT_TRUE(okA);
    ASSERT_TRUE(okB);
    EXPECT_EQ(Registry().GetCount(), 600u);
    EXPECT_EQ(Record("ra149"), Record("a149"));
    EXPECT_STREQ(Record("b7")->positions->NameAt(0), "p7");
    (void)found;
}

}  // namespace
}  // namespace scenetest
