// Morph sprites with their cloth and rope: grids and their refusals, morph
// keys, constraints, the time bank, the fixed top row, dragging with the
// mouse (and grids too small to drag), coinciding points, and two goldens.
#include <cmath>
#include <string>
#include <vector>

#include "core/Functors.h"
#include "core/Mouse.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ModelDescriptor.h"
#include "platform/win/Window.h"
#include "scene/MorphControl.h"
#include "scene/SpriteMorph.h"
#include "tests/scene/fx/FxFixture.h"

namespace fxtest {
namespace {

// The device renderer, recording the lines queued between frames.
class LineRecorder : public Gfx_DX8 {
public:
    struct Line {
        math::vector2 from, to;
        uint32_t argb;
    };
    // Records the line and still passes it on, so that it is drawn: the rope golden needs the
    // cross in the picture.
    void AddLine(const math::vector2& from, const math::vector2& to, uint32_t argb) override {
        lines.push_back({from, to, argb});
        Gfx_DX8::AddLine(from, to, argb);
    }
    // Grows until a test clears it, so tests empty it just before the update they count.
    std::vector<Line> lines;
};
Gfx* MakeRecorder() { return new LineRecorder(); }

class MorphTest : public FxTest {
protected:
    void SetUp() override {
        // Set before the base set-up, which makes the renderer; otherwise gfx_ would not be the
        // LineRecorder that Lines() casts it to.
        SetGfxFactory(&MakeRecorder);
        FxTest::SetUp();
        // The morph classes the panels' set-up registers (ui/PanelActions.h).
        Functors::Instance()->AddMorphClass("cloth", CreateClothMC);
        Functors::Instance()->AddMorphClass("tug", CreateTugMC);
        ASSERT_TRUE(LoadModels("models.xml"));
    }
    void TearDown() override {
        FxTest::TearDown();
        SetGfxFactory(nullptr);
    }

    LineRecorder* Lines() { return static_cast<LineRecorder*>(gfx_); }
    static SpriteMorph* Grid(Model* m) {
        for (int32_t i = 0; i < m->GetSpriteCount(); ++i)
            if (auto* g = dynamic_cast<SpriteMorph*>(m->GetSprite(i))) return g;
        return nullptr;
    }
    // Null when the model has no grid, and also when the grid's control is missing or of another
    // class.
    static ClothMC* Cloth(Model* m) { return Grid(m) ? dynamic_cast<ClothMC*>(Grid(m)->GetControl()) : nullptr; }
    // Sends the move first and then the button, both with the same position. The button stays as
    // sent until the next call.
    static void MouseAt(int x, int y, bool down) {
        WinMouse* mouse = GetWinMouse();
        mouse->HandleMessage(nullptr, platform::win::WM_MOUSEMOVE, 0, platform::win::MakeMouseLParam(x, y));
        mouse->HandleMessage(nullptr, down ? platform::win::WM_LBUTTONDOWN : platform::win::WM_LBUTTONUP, 0,
                             platform::win::MakeMouseLParam(x, y));
    }
};

TEST_F(MorphTest, AClothGridJoinsEachPairOnceByItsLeftOrUpperPoint) {
    Model* m = Place("cloth32");
    ClothMC* cloth = Cloth(m);
    ASSERT_NE(cloth, nullptr);
    EXPECT_TRUE(updates_.Contains(cloth));
    ASSERT_EQ(cloth->GetPointColumns(), 4);
    ASSERT_EQ(cloth->GetPointRows(), 3);
    const std::vector<ClothMC::Constraint>& all = cloth->GetConstraints();
    ASSERT_EQ(all.size(), 17u) << "9 across, 8 down";
    int across = 0;
    for (const ClothMC::Constraint& k : all) {
        EXPECT_LT(k.a, k.b);
        across += k.b == k.a + 1;
        // Pairs that start in the top row (points 0 to 3) have weight 0 on that side. Points 8 to
        // 11 have nothing below them, so k.a >= 8 picks the pairs across the bottom row.
        EXPECT_EQ(k.weightA, k.a < 4 ? 0.0f : 1.0f);
        EXPECT_EQ(k.weightB, k.a >= 8 ? 5.0f : 1.0f);
    }
    EXPECT_EQ(across, 9);
    // The rest length is a cell's width in cloth units of 200 pixels: 64 / 3 = 21.33 pixels, or
    // about 0.107.
    EXPECT_FLOAT_EQ(all[0].rest, (64.0f / 3.0f) / 200.0f);
    // Neighbours: right, up, left, down; odd directions and the outside give none.
    EXPECT_EQ(cloth->GetNeighbourIndex(0, 0, 0), 1);
    EXPECT_EQ(cloth->GetNeighbourIndex(1, 1, 2), 1);
    EXPECT_EQ(cloth->GetNeighbourIndex(0, 0, 4), -1);
    EXPECT_EQ(cloth->GetNeighbourIndex(0, 0, 6), 4);
    // An odd direction gives 0 here, not the -1 of a place outside the grid.
    EXPECT_EQ(cloth->GetNeighbourIndex(0, 0, 1), 0);
    EXPECT_EQ(cloth->GetNeighbour(0, 0, 3), nullptr);
    EXPECT_EQ(cloth->GetPoint(4, 0), nullptr);
    EXPECT_TRUE(cloth->HasConstraint(1, 0));
    EXPECT_FALSE(cloth->HasConstraint(0, 5));
    // Init logs every point: column, row and z.
    EXPECT_NE(LogText().find("3 2 0.000000\n"), std::string::npos) << LogText();
}

TEST_F(MorphTest, TheBankRunsWholeStepsOnly) {
    Model* m = Place("cloth32");
    ClothMC* cloth = Cloth(m);
    ASSERT_NE(cloth, nullptr);
    const std::vector<math::vector2> start = Grid(m)->GetPoints();
    // Less than one step of 0.007 s, so the time is only saved up.
    cloth->Update(0.005f);
    EXPECT_FLOAT_EQ(cloth->GetTimeBank(), 0.005f);
    for (const math::vector3& a : cloth->GetAccelerations()) EXPECT_EQ(a.y, 0.0f) << "accelerations untouched";
    EXPECT_EQ(Grid(m)->GetPoints()[11].y, start[11].y);

    // A fresh model, because the first already holds 0.005 s. Here 0.02 s pays for two steps
    // (0.014 s) and leaves 0.006 s.
    Model* n = Place("cloth32");
    ClothMC* other = Cloth(n);
    other->Update(0.02f);
    EXPECT_NEAR(other->GetTimeBank(), 0.006f, 1e-6f) << "two steps of 0.007 s";
    EXPECT_EQ(other->GetAccelerations()[0].y, 0.0f) << "no gravity on row 0";
    EXPECT_FLOAT_EQ(other->GetAccelerations()[4].y, 9.8f);
    EXPECT_GT(Grid(n)->GetPoints()[11].y, start[11].y) << "written back";
}

TEST_F(MorphTest, TheTopRowStaysWhereTheDefinitionPutIt) {
    for (const char* name : {"curtain", "rope"}) {
        SCOPED_TRACE(name);
        Model* m = Place(name);
        SpriteMorph* grid = Grid(m);
        ASSERT_NE(grid, nullptr);
        const std::vector<math::vector2> start = grid->GetPoints();
        // Just over one step, so that rounding cannot leave an update without one. The surplus,
        // 200 * 0.000001 = 0.0002 s, does not add up to an extra step.
        for (int i = 0; i < 200; ++i) Cloth(m)->Update(0.007001f);
        const std::vector<math::vector2>& now = grid->GetPoints();
        const int topPoints = grid->GetColumns() + 1;
        for (int i = 0; i < topPoints; ++i) {
            // Compared exactly, not as nearly equal floats: the row may not drift at all.
            EXPECT_EQ(now[static_cast<size_t>(i)].x, start[static_cast<size_t>(i)].x) << i;
            EXPECT_EQ(now[static_cast<size_t>(i)].y, start[static_cast<size_t>(i)].y) << i;
        }
        for (const math::vector2& p : now) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(MorphTest, HoldingTheButtonPullsTheDragPointAndShowsTheCrossAndLine) {
    Model* m = Place("rope", 80.0f, 10.0f);
    ClothMC* rope = Cloth(m);
    ASSERT_NE(rope, nullptr);
    ASSERT_EQ(rope->GetDragPoint(), 15);
    Step(0.0f);  // the grid learns its world matrix
    Lines()->lines.clear();
    const float before = rope->GetCurrent()[15].x;
    MouseAt(150, 60, true);
    // Runs two steps, yet three lines are expected: they are drawn once an update, not once a
    // step.
    rope->Update(0.02f);
    ASSERT_EQ(Lines()->lines.size(), 3u) << "a cross of two lines and the line to the pointer";
    const LineRecorder::Line& pull = Lines()->lines[2];
    EXPECT_EQ(pull.argb, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(pull.to.x, 150.0f);
    // Uses the position from before the update, turned from cloth units into pixels (200 each) and
    // moved by the model's x of 80.
    EXPECT_FLOAT_EQ(pull.from.x, 80.0f + 200.0f * before) << "the anchor: the drag point on the screen";
    EXPECT_GT(rope->GetCurrent()[15].x, before) << "pulled toward the pointer";
    EXPECT_FLOAT_EQ(rope->GetAccelerations()[15].x, 150.0f - pull.from.x);

    MouseAt(150, 60, false);
    Lines()->lines.clear();
    rope->Update(0.02f);
    EXPECT_TRUE(Lines()->lines.empty());
    EXPECT_FLOAT_EQ(rope->GetAccelerations()[15].x, 0.0f) << "back to gravity";
}

TEST_F(MorphTest, GridsTooSmallForTheDragPointAreNotDragged) {
    Model* m = Place("grid40");
    ClothMC* cloth = Cloth(m);
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->GetCurrent().size(), 40u);
    MouseAt(10, 10, true);
    // The button is down, but no point may be pulled, so the sideways accelerations checked below
    // stay 0.
    cloth->Update(0.02f);
    EXPECT_TRUE(Lines()->lines.empty());
    for (size_t i = 8; i < 40; ++i) EXPECT_EQ(cloth->GetAccelerations()[i].x, 0.0f) << i;
}

TEST_F(MorphTest, CoincidingPointsStayFinite) {
    Model* m = Place("thin");
    ASSERT_NE(Cloth(m), nullptr);
    // Two points in one place have no direction between them. Dividing by their distance of 0
    // would give NaN, which the constraints would pass on to their neighbours.
    for (int i = 0; i < 100; ++i) Cloth(m)->Update(0.02f);
    for (const math::vector2& p : Grid(m)->GetPoints()) {
        EXPECT_TRUE(std::isfinite(p.x)) << p.x;
        EXPECT_TRUE(std::isfinite(p.y)) << p.y;
    }
}

TEST_F(MorphTest, GridsWithoutCellsOrWithTooManyPointsAreNotBuilt) {
    for (const char* name : {"nogrid", "hugegrid"}) {
        SCOPED_TRACE(name);
        // Each name must write the line itself; one left over from the name before would hide its
        // absence.
        ClearLog();
        Model* m = Place(name);
        EXPECT_EQ(Grid(m), nullptr);
        EXPECT_NE(LogText().find("bad morph grid:tex/cloth.png\n"), std::string::npos) << LogText();
    }
    EXPECT_EQ(Place("nogrid")->GetSpriteCount(), 1) << "the model's other pictures stay";
}

// (columns + 1) x (rows + 1) points, at most kMaxPoints (256 x 256).
TEST(MorphGrid, PointsUpToTheLimitAreBuiltAndNoMore) {
    struct Case {
        int32_t x, y;
        bool valid;
    };
    // Points are counted, not cells: 256 * 256 = 65536 passes and 257 * 256 = 65792 does not; 2 *
    // 32768 passes and 2 * 32769 does not. The last two rows catch 32-bit sums: 65536 * 65536
    // would wrap to 0, and 2147483647 + 1 overflows.
    const Case cases[] = {
        {1, 1, true},           {255, 255, true},  {256, 255, false}, {1, 32767, true},
        {1, 32768, false},      {0, 5, false},     {5, -1, false},    {65535, 65535, false},
        {2147483647, 1, false},
    };
    for (const Case& c : cases) {
        MORPH_DESCRIPTOR record;
        record.gridX = c.x;
        record.gridY = c.y;
        EXPECT_EQ(SpriteMorph::IsValidGrid(record), c.valid) << c.x << " x " << c.y;
    }
}

TEST_F(MorphTest, KeysWriteInsideTheGridOnlyAndCellsFollowThePoints) {
    Model* m = Place("keyed", 20.0f, 30.0f);
    SpriteMorph* grid = Grid(m);
    ASSERT_NE(grid, nullptr);
    // A definition without a morph class still gets its grid; only the control is missing, and the
    // keys alone move the points.
    EXPECT_EQ(grid->GetControl(), nullptr);
    EXPECT_NE(LogText().find("Can't create morph_class:(null)\n"), std::string::npos);
    ASSERT_EQ(grid->GetPoints().size(), 6u);
    const std::vector<math::vector2> start = grid->GetPoints();
    m->BeginMorph(0);
    // The grid's 3 by 2 points end at index 5, so 99 is ignored.
    m->SetMorphVertex(99, math::vector2(1.0f, 1.0f));
    EXPECT_EQ(grid->GetPoints()[5].x, start[5].x);
    m->SetMorphVertex(5, math::vector2(40.0f, 20.0f));  // the bottom-right corner
    m->EndMorph();
    Step(0.0f);
    const GfxQuad& cell = grid->GetCells()[static_cast<size_t>(grid->GetCellIndex(1, 0))];
    // The corner's (40, 20) plus the model's place, (20, 30).
    EXPECT_FLOAT_EQ(cell.v[3].x, 60.0f) << "no half-pixel shift";
    EXPECT_FLOAT_EQ(cell.v[3].y, 50.0f);
    EXPECT_FLOAT_EQ(cell.v[0].x, 36.0f);
    EXPECT_FLOAT_EQ(cell.v[1].u, 32.0f / 64.0f);
    EXPECT_EQ(cell.v[0].colour, 0xFFFFFFFFu);
}

// A curtain pulled far aside for 40 frames, then let go: frame 120.
TEST_F(MorphTest, ClothGolden) {
    gfx_->SetClearColor(0xFF000000u);
    Place("curtain", 80.0f, 16.0f);
    // The pointer is far outside the 160 pixels of the screen, which makes the pull strong, as it
    // grows with the distance.
    MouseAt(600, 60, true);
    for (int frame = 1; frame <= 120; ++frame) {
        // Let go before the 41st step, so exactly 40 frames are pulled; the remaining 80 swing
        // freely.
        if (frame == 41) MouseAt(600, 60, false);
        Step(1.0f / 60.0f);
    }
    platform::testing::ExpectMatchesGolden(Shown(), "tests/golden/scene/cloth_f120.png");
}

// A rope held to the right for 60 frames, with the cross and the line.
TEST_F(MorphTest, RopeDragGolden) {
    gfx_->SetClearColor(0xFF000000u);
    Place("rope", 60.0f, 8.0f);
    MouseAt(130, 90, true);
    // The button is still down at the last frame, so the cross and the line are in the picture.
    for (int frame = 1; frame <= 60; ++frame) Step(1.0f / 60.0f);
    platform::testing::ExpectMatchesGolden(Shown(), "tests/golden/scene/rope_drag.png");
}

}  // namespace
}  // namespace fxtest
