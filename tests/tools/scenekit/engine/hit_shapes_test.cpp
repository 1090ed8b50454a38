// The engine on what the kit makes (qhdatagen on fixtures/kit): a ring's hit
// polygons let a click in its hole through and take one on its rim; a
// `hit=alpha` node's mask file loads as the engine's own, its clear cells
// missing.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/TempDir.h"
#include "tests/scene/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

class GeneratedHitShapes : public scenetest::SceneTest {
public:
    static void SetUpTestSuite() {
        temp_ = new testutil::TempDir();
        const std::string command = std::string(QHDATAGEN_EXE) + " " + QH_SCENEKIT_FIXTURES + "/kit/src " +
                                    (temp_->path() / "tree").string();
        made_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }

protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(made_);
        ASSERT_TRUE(platform::SetWorkingDir((temp_->path() / "tree").string()));
        ASSERT_TRUE(LoadModelsFile("data/scenes/ch1/models.xml"));
    }

    static testutil::TempDir* temp_;
    static bool made_;
};

testutil::TempDir* GeneratedHitShapes::temp_ = nullptr;
bool GeneratedHitShapes::made_ = false;

// zone_well: 120 x 120 at (80, 160), shape=ring:30 hit=poly: centre (140,
// 220), the rim from 30 to 60 from it.
TEST_F(GeneratedHitShapes, ARingsHoleLetsAClickThroughAndItsRimTakesIt) {
    Model* well = Place("ch1_Shed.zone_well", 80.0f, 160.0f);
    Frame();
    ASSERT_EQ(well->GetHitPolygonCount(), 16);
    struct Case {
        float x, y;
        bool hit;
        const char* where;
    } cases[] = {
        {140, 220, false, "the hole's middle"},
        {140 + 20, 220, false, "in the hole"},
        {140, 220 - 25, false, "in the hole, above the middle"},
        {140 + 45, 220, true, "the rim, right"},
        {140, 220 + 45, true, "the rim, below"},
        {140 - 31, 220 - 31, true, "the rim, up left"},
        {140 + 40, 220 + 18, true, "the rim between two corners"},
        {140 + 58, 220 + 2, true, "the rim's outer edge"},
        {140 + 62, 220, false, "outside the ring"},
        {82, 162, false, "the box's corner, outside the ring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(well->HitTest(math::vector2(c.x, c.y)), c.hit) << c.x << "," << c.y;
    }
}

// lamp: 64 x 64 at (600, 40) from the recipe beside its manifest, a disc of
// radius 24 in the middle. Its picture is taken away: the mask can come
// from the file alone.
TEST_F(GeneratedHitShapes, AnAlphaMaskFileLoadsAsTheEnginesOwn) {
    fs::remove(temp_->path() / "tree/data/scenes/ch1/lamp.png");
    Model* lamp = Place("ch1_Shed.lamp", 600.0f, 40.0f);
    Frame();
    ClearLog();
    ASSERT_TRUE(lamp->LoadMask(nullptr));
    EXPECT_EQ(LogText().find("bad mask"), std::string::npos) << LogText();
    ASSERT_EQ(lamp->GetMaskWidth(), 64);
    ASSERT_EQ(lamp->GetMaskHeight(), 64);
    EXPECT_EQ(lamp->GetMaskCell(32, 32), 0xFF);
    EXPECT_EQ(lamp->GetMaskCell(2, 2), 0);
    EXPECT_TRUE(lamp->HitTest(math::vector2(632.0f, 72.0f))) << "the disc";
    EXPECT_FALSE(lamp->HitTest(math::vector2(603.0f, 43.0f))) << "the clear corner";
}

}  // namespace
