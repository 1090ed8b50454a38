// The water cooler (scenes.ch3.Cooler.*): the stack's one glass, the pour's
// timetable (its panel, lock, bubbles and the glass filled at 3.5 s), the
// taps without a glass or with a full one, the pictures each entry shows by
// the stored glass, and a pour cut short by leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Ref.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scene/ParticleEmitter.h"
#include "scenes/ch3/Cooler.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ChapterFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace ch3test {
namespace {

// One pour panel for each tap. The tests check that the used tap's panel opens and that the other
// stays closed.
constexpr char kHotPanel[] = "Main_ch3_Cooler_hotdrink";
constexpr char kColdPanel[] = "Main_ch3_Cooler_colddrink";

// Drives the real scene through the chapter fixture. EnterWith chooses the stored glass, PutGlass
// sets up a pour, and the tests then advance time in small steps and compare the scene, the saved
// flags and the inventory.
class Cooler : public scenetest::ChapterSceneTest {
protected:
    Cooler() : ChapterSceneTest({3, {"ch3_models.xml"}, {"ch3_panels.xml"}, {}, {}}) {}

    // Besides the chapter's fixture: the bottle's bubbles.
    void LoadData() override {
        ChapterSceneTest::LoadData();
        // The emitter must be called "bubbles", the name the hot pour's test reads back. Its
        // intensity must be above zero, or the check that the bubbles are flowing could not be
        // told apart from the one that they have stopped.
        const std::string bubbles = data_.Write(
            "cooler_particles.xml",
            "<Particles><Particle name=\"bubbles\" limit=\"20\" intensity=\"10\" texture=\"data/tex/box.png\">"
            "<lifetime val=\"0.3\"/></Particle></Particles>");
        ASSERT_TRUE(LoadDataFile(bubbles.c_str(), nullptr));
    }

    // The cooler entered with the glass stored as asked (-100: never stored).
    qhAdvCh3_Cooler* EnterWith(int32_t glass) {
        // The old scene goes first and two frames pass, so nothing it does while leaving can come
        // after the flag written below.
        LeaveScenes();
        Run(0.1f, 0.05f);
        // -100 lies outside the glass states (-1 to 2). It leaves the flag as it is rather than
        // clearing it, so a second EnterWith(-100) in a test meets whatever the first visit
        // stored.
        if (glass != -100) SetFlagOf("Cooler", "m_stakan_on", glass);
        return Go<qhAdvCh3_Cooler>("Cooler");
    }
    // An empty glass put under the taps from the bar.
    void PutGlass(qhAdvCh3_Cooler* cooler) {
        // A failed ASSERT in here ends only this helper. The calling test is marked as failed but
        // runs on.
        TransformNode* glass = HoldFromBar(cooler, "Plastic_glass");
        ASSERT_NE(glass, nullptr);
        ASSERT_TRUE(cooler->OnZoneClick(cooler->FindNode("zone_stakan"), glass));
    }

    testutil::TempDir data_;
};

TEST_F(Cooler, TheStackGivesOneGlass) {
    auto* cooler = EnterWith(-100);
    ASSERT_NE(cooler, nullptr);
    EXPECT_EQ(cooler->GetGlass(), -1);
    EXPECT_TRUE(Visible(cooler, "zone_stakans"));
    EXPECT_TRUE(Visible(cooler, "bg_stakan_taken"));
    // Read before the click, which hides the zone: the new item has to start its flight from this
    // spot.
    const math::vector2 at = cooler->FindNode("zone_stakans")->GetWorldPosition();
    StandInCalls().clear();
    ASSERT_TRUE(Click(cooler, "zone_stakans"));
    EXPECT_TRUE(cooler->IsTaken());
    EXPECT_EQ(SceneFlag("Cooler", "m_stakan_taken"), 1);
    EXPECT_FALSE(Visible(cooler, "zone_stakans"));
    EXPECT_EQ(Played(Calls(), "ch3_take_glass"), 1u);
    qhItem* glass = Inv()->FindItemNode("Plastic_glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_FLOAT_EQ(glass->GetWorldPosition().x, at.x);
    EXPECT_FLOAT_EQ(glass->GetWorldPosition().y, at.y);
    // One frame lets the flight set its scale, while the glass is still close to its starting
    // size.
    Frame();
    EXPECT_NEAR(glass->GetScale().x, 2.5f, 0.1f) << "two and a half times as large at first";
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(cooler, "bg_stakan_taken"), 0u);
    Run(1.5f, 0.02f);
    EXPECT_TRUE(Has("Plastic_glass"));

    // Again, in this visit and the next: the hidden stack gives nothing.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // Visit 0 stays in the scene where the glass was taken. Visit 1 enters anew, so the
        // pointer has to be replaced, and only the saved flag can keep the stack hidden.
        if (visit == 1) cooler = EnterWith(-100);
        ASSERT_NE(cooler, nullptr);
        EXPECT_FALSE(Visible(cooler, "zone_stakans"));
        // Faded out in the visit it was taken, hidden from the next one on.
        EXPECT_TRUE(visit == 0 ? Alpha(cooler, "bg_stakan_taken") == 0u : !Visible(cooler, "bg_stakan_taken"));
        ClickZone(cooler, "zone_stakans");
        Run(2.0f, 0.05f);
        // The sound was counted once above and no clear follows it in this visit, so the zero
        // relies on Calls() giving only what was played since it was last read.
        EXPECT_EQ(Played(Calls(), "ch3_take_glass"), 0u);
        EXPECT_EQ(Inv()->FindRecord("Plastic_glass")->count, 1);
    }
}

// The empty glass held to either tap goes under the taps, as on the drip tray.
TEST_F(Cooler, TheEmptyGlassHeldToATapGoesUnderTheTaps) {
    for (const char* tap : {"zone_hot", "zone_cold"}) {
        SCOPED_TRACE(tap);
        // Stored outright as -1, because the first pass leaves 0 behind: with an empty glass
        // already standing there, the second tap would be tried in another state.
        auto* cooler = EnterWith(-1);  // no glass stored
        ASSERT_NE(cooler, nullptr);
        Run(0.5f, 0.05f);
        TransformNode* glass = HoldFromBar(cooler, "Plastic_glass");
        ASSERT_NE(glass, nullptr);
        EXPECT_TRUE(cooler->OnZoneClick(cooler->FindNode(tap), glass));
        EXPECT_EQ(cooler->GetGlass(), 0);
        // The place has value 3 while a glass stands in it, empty or full, and 0 when it is free.
        EXPECT_EQ(ValueOf(cooler, "zone_stakan"), 3);
        EXPECT_TRUE(Visible(cooler, "bg_Plastic_glass"));
        EXPECT_EQ(cooler->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has("Plastic_glass")) << "it stands on the cooler";
    }
}

TEST_F(Cooler, TheHotTapFillsTheGlassAtThreeAndAHalfSeconds) {
    auto* cooler = EnterWith(-100);
    ASSERT_NE(cooler, nullptr);
    Run(0.5f, 0.05f);
    StandInCalls().clear();
    PutGlass(cooler);
    EXPECT_EQ(cooler->GetGlass(), 0);
    EXPECT_EQ(SceneFlag("Cooler", "m_stakan_on"), 0);
    EXPECT_EQ(ValueOf(cooler, "zone_stakan"), 3);
    EXPECT_TRUE(Visible(cooler, "bg_Plastic_glass"));
    EXPECT_EQ(cooler->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("Plastic_glass")) << "it stands on the cooler";
    EXPECT_EQ(Played(Calls(), "ch3_put_glass"), 1u);
    Run(0.3f, 0.05f);

    // Time zero of the pour. The Run calls below add up from here, so changing one shifts every
    // later check.
    ASSERT_TRUE(Click(cooler, "zone_hot"));
    EXPECT_EQ(cooler->GetPending(), 1);
    ASSERT_NE(Open(kHotPanel), nullptr);
    EXPECT_EQ(cooler->GetPourPanel(), Open(kHotPanel));
    EXPECT_EQ(Open(kColdPanel), nullptr);
    EXPECT_TRUE(Visible(cooler, "bg_red_active"));
    EXPECT_FALSE(Visible(cooler, "bg_blue_active"));
    EXPECT_TRUE(cooler->IsInputLocked());
    EXPECT_EQ(Played(Calls(), "ch3_cooler"), 1u);

    // The bubbles rise from the bottle's point from 1.5 s on.
    Run(1.45f, 0.01f);
    EXPECT_EQ(cooler->GetBubbles(), nullptr);
    Run(0.1f, 0.01f);
    // The test holds its own reference because the cooler drops its pointer at the filling, and
    // the emitter is still examined after that.
    ref<ParticleEmitter> bubbles(cooler->GetBubbles());
    ASSERT_TRUE(bubbles.IsValid());
    PanelControl* bottle = cooler->FindNode("bg_Background");
    EXPECT_EQ(bubbles->GetParent(), bottle);
    EXPECT_STREQ(bubbles->GetName(), "bubbles");
    EXPECT_FLOAT_EQ(bubbles->GetPosition().x, bottle->GetPositions().GetPoint("bubbles").x);
    EXPECT_FLOAT_EQ(bubbles->GetPosition().y, bottle->GetPositions().GetPoint("bubbles").y);
    EXPECT_GT(bubbles->GetParticleSprite()->GetIntensity(), 0.0f);
    // Kept for the moment when the emitter changes parents: its local position may change then,
    // its place on the screen may not.
    const math::vector2 onScreen = bubbles->GetWorldPosition();

    // Filled at 3.5 s, the scene's input back just after.
    Run(1.9f, 0.01f);  // 3.45 s
    EXPECT_EQ(cooler->GetGlass(), 0);
    EXPECT_TRUE(cooler->IsInputLocked());
    Run(0.1f, 0.01f);  // 3.55 s
    EXPECT_EQ(cooler->GetGlass(), 1);
    EXPECT_EQ(SceneFlag("Cooler", "m_stakan_on"), 1);
    EXPECT_EQ(cooler->GetBubbles(), nullptr);
    ASSERT_TRUE(bubbles.IsValid());
    // The emitter moves from the bottle to the scene root and its intensity falls to 0, so no new
    // bubbles start and those in flight can finish where they are.
    EXPECT_EQ(bubbles->GetParent(), TransformNode::GetSceneRoot());
    EXPECT_FLOAT_EQ(bubbles->GetWorldPosition().x, onScreen.x);
    EXPECT_FLOAT_EQ(bubbles->GetWorldPosition().y, onScreen.y);
    EXPECT_EQ(bubbles->GetParticleSprite()->GetIntensity(), 0.0f);
    EXPECT_TRUE(cooler->IsInputLocked());
    Run(0.1f, 0.01f);  // 3.65 s
    EXPECT_FALSE(cooler->IsInputLocked());
    Run(0.5f, 0.05f);
    EXPECT_EQ(Alpha(cooler, "bg_red_active"), 0u);
    EXPECT_EQ(Alpha(cooler, "bg_red_default"), 255u);
    EXPECT_FALSE(Visible(cooler, "bg_whater")) << "the water shows on the next entry";
    EXPECT_NE(Open(kHotPanel), nullptr) << "open until the glass is taken";

    // Taken: the hot glass flies out of the place, the panel closes.
    ASSERT_TRUE(Click(cooler, "zone_stakan"));
    // The state and the flag change with the click itself. The flight, the fade and the closing of
    // the panel take time, so they are checked after the two seconds below.
    EXPECT_EQ(cooler->GetGlass(), -1);
    EXPECT_EQ(SceneFlag("Cooler", "m_stakan_on"), -1);
    EXPECT_EQ(ValueOf(cooler, "zone_stakan"), 0);
    EXPECT_EQ(cooler->GetPourPanel(), nullptr);
    EXPECT_NE(Inv()->FindItemNode("Plastic_glass_hot"), nullptr);
    Run(2.0f, 0.05f);
    EXPECT_EQ(Open(kHotPanel), nullptr);
    EXPECT_TRUE(Has("Plastic_glass_hot"));
    EXPECT_EQ(Alpha(cooler, "bg_Plastic_glass"), 0u);
    // A finished pour leaves no timed call waiting that could act on the scene later.
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Cooler, TheColdTapAndTheTapsWithoutAnEmptyGlass) {
    auto* cooler = EnterWith(-100);
    ASSERT_NE(cooler, nullptr);
    // No glass: the taps only say so.
    for (const char* tap : {"zone_hot", "zone_cold"}) {
        SCOPED_TRACE(tap);
        // Closes the text left by the tap before. Both taps show the same one, so a leftover would
        // let the second pass without having answered.
        cooler->CloseTutorialText();
        EXPECT_TRUE(Click(cooler, tap));
        EXPECT_EQ(cooler->GetShownText(), "$ID_CH3_COOLER_KRAN");
        EXPECT_EQ(cooler->GetPourPanel(), nullptr);
        EXPECT_FALSE(cooler->IsInputLocked());
    }

    PutGlass(cooler);
    Run(0.3f, 0.05f);
    ASSERT_TRUE(Click(cooler, "zone_cold"));
    EXPECT_EQ(cooler->GetPending(), 2);
    EXPECT_NE(Open(kColdPanel), nullptr);
    EXPECT_EQ(Open(kHotPanel), nullptr);
    EXPECT_TRUE(Visible(cooler, "bg_blue_active"));
    // 0.6 s and then 0.65 s enclose the cold bubbles' start at 0.63 s, which needs the fine step
    // of 0.01 s.
    Run(0.6f, 0.01f);
    EXPECT_EQ(cooler->GetBubbles(), nullptr);
    Run(0.05f, 0.01f);
    EXPECT_NE(cooler->GetBubbles(), nullptr) << "the cold water's bubbles from 0.63 s";
    // Brings the pour to 3.65 s, past the filling at 3.5 s.
    Run(3.0f, 0.05f);
    EXPECT_EQ(cooler->GetGlass(), 2);
    Run(0.5f, 0.05f);
    EXPECT_EQ(Alpha(cooler, "bg_blue_active"), 0u);
    EXPECT_EQ(Alpha(cooler, "bg_blue_default"), 255u);

    // A full glass: the taps are the base's, nothing pours.
    for (const char* tap : {"zone_hot", "zone_cold"}) {
        SCOPED_TRACE(tap);
        // The click is not handled here, unlike the one without a glass, which returned true and
        // showed a text.
        EXPECT_FALSE(Click(cooler, tap));
        EXPECT_FALSE(cooler->IsInputLocked());
        EXPECT_EQ(cooler->GetGlass(), 2);
    }
    ASSERT_TRUE(Click(cooler, "zone_stakan"));
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("Plastic_glass_cold"));
    EXPECT_EQ(Open(kColdPanel), nullptr);
    EXPECT_FALSE(Click(cooler, "zone_stakan")) << "no glass left to take";
}

TEST_F(Cooler, EachEntryShowsTheStoredGlass) {
    // The states are -1 for no glass, 0 for an empty one, 1 for hot and 2 for cold. Both full ones
    // show water, but only the hot one steams.
    const struct {
        int32_t glass;
        bool water, steam, cup;
        int32_t value;
    } cases[] = {{-1, false, false, false, 0},
                 {0, false, false, true, 3},
                 {1, true, true, true, 3},
                 {2, true, false, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glass);
        auto* cooler = EnterWith(c.glass);
        ASSERT_NE(cooler, nullptr);
        EXPECT_EQ(cooler->GetGlass(), c.glass);
        EXPECT_EQ(Visible(cooler, "bg_whater"), c.water);
        EXPECT_EQ(Visible(cooler, "bg_par"), c.steam);
        EXPECT_EQ(Visible(cooler, "bg_Plastic_glass"), c.cup);
        EXPECT_EQ(ValueOf(cooler, "zone_stakan"), c.value);
        EXPECT_FALSE(Visible(cooler, "bg_red_active"));
        EXPECT_FALSE(Visible(cooler, "bg_blue_active"));
    }
    // The glass that stood filled comes back as it was poured.
    ASSERT_TRUE(Click(dynamic_cast<qhAdvCh3_Cooler*>(Current()), "zone_stakan"));
    // The last row stored 2, so the cold glass is the one that arrives. Reordering the rows
    // changes the item expected below.
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("Plastic_glass_cold"));
}

// Only a completed pour changes the stored glass, so leaving early must keep it at 0 and let the
// next visit pour from the start.
TEST_F(Cooler, LeftMidPourTheEmptyGlassWaitsForTheNextVisit) {
    auto* cooler = EnterWith(-100);
    ASSERT_NE(cooler, nullptr);
    PutGlass(cooler);
    Run(0.3f, 0.05f);
    ASSERT_TRUE(Click(cooler, "zone_cold"));
    // One second is after the cold bubbles begin and well before the filling, so the pour is truly
    // under way when the menu opens.
    Run(1.0f, 0.02f);
    ASSERT_NE(cooler->GetBubbles(), nullptr);
    Panels()->NewPanel("MainMenu", nullptr);
    // Runs to 5 s after the click, beyond the filling at 3.5 s. A pour's end that had survived the
    // scene would have stored 2 by now.
    Run(4.0f, 0.05f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "the pour's end dropped";
    EXPECT_EQ(Open(kColdPanel), nullptr);
    EXPECT_EQ(SceneFlag("Cooler", "m_stakan_on"), 0);

    cooler = Go<qhAdvCh3_Cooler>("Cooler");
    ASSERT_NE(cooler, nullptr);
    EXPECT_EQ(cooler->GetGlass(), 0);
    EXPECT_FALSE(cooler->IsInputLocked());
    ASSERT_TRUE(Click(cooler, "zone_cold"));
    // The second pour needs its full time again. 3.7 s covers the filling and the unlocking, so
    // the glass can be clicked.
    Run(3.7f, 0.05f);
    ASSERT_TRUE(Click(cooler, "zone_stakan"));
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("Plastic_glass_cold"));
}

}  // namespace
}  // namespace ch3test
