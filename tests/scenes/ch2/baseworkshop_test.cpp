// The basement's workshop searches (scenes.ch2.BaseWorkshop.*): the list of
// twenty with the tape and the letter still to draw, and six silhouettes,
// the valve among them, chosen on the first visit; the letter drawn with the
// marker in the dark, under the darkness; the silhouettes stored above ten
// when the scene is left and brought back on entering; the tape, the step to
// the silhouettes once the pipes were seen, the valve and the way back to
// the small room.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "gfx/Gfx.h"
#include "scenes/ch2/BaseWorkshop.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

using Names = std::set<std::string>;

const char* const kShapes[] = {"valve", "hammer", "pliers", "saw", "oilcan", "chisel"};

class BaseWorkshop : public Ch2Test {
protected:
    void LoadData() override {
        Ch2Test::LoadData();
        SetGlobalFlag("ch2_BaseWorkshop_HO1_unloked", 1);
        SetGlobalFlag("ch2_Basement_Light_on", 1);
        Difficulty(1);
    }
    // The search as before the first visit: its scene gone, its flags
    // cleared; with the marker already used when asked.
    void Forget(bool markerUsed) {
        LeaveScenes();
        for (const char* name : {"$m_stage", "m_flomaster_off", "izolenta", "M"})
            SetFlagOf("BaseWorkshop", name, -1);
        for (const char* shape : kShapes) SetFlagOf("BaseWorkshop", shape, -1);
        for (int i = 1; i <= 18; ++i) SetFlagOf("BaseWorkshop", ("decoy" + std::to_string(i)).c_str(), -1);
        if (markerUsed) SetFlagOf("BaseWorkshop", "m_flomaster_off", 1);
    }
    // Entered as the game enters it: the inventory's bar is there to tell
    // whether the player owns the flashlight.
    qhAdvCh3_BaseWorkshop* Fresh(uint32_t seed, bool markerUsed = false) {
        Forget(markerUsed);
        platform::Srand(seed);
        return Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    }
    qhAdvCh3_BaseWorkshop* FreshWhere(const std::function<bool(qhAdvCh3_BaseWorkshop*)>& wanted) {
        return FirstDrawWhere<qhAdvCh3_BaseWorkshop>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool LetterOnShow(qhAdvCh3_BaseWorkshop* search) { return OnShow(search, "M"); }
    // The darkness's pictures on the pointer: 0 none, 1 dark, 2 with the
    // flashlight's hole.
    static int32_t DarknessLook() {
        auto* dark = Gfx::Instance()->GetCursorNode()->GetChild<Model>("Black_Screen");
        return dark ? dark->GetSpriteCount() : 0;
    }
    void FindShape(qhAdventure* search, const char* name) {
        ASSERT_TRUE(search->FindObject(search->FindNode(name), true, true)) << name;
        Play(2.0f);
    }
};

TEST_F(BaseWorkshop, TheFirstVisitListsTwentyAndKeepsSixSilhouettesWithTheValve) {
    const Names all(std::begin(kShapes), std::end(kShapes));
    int shown = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh3_BaseWorkshop* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        EXPECT_FALSE(search->IsShapeSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        EXPECT_EQ(search->GetLabelSlots().size(), 8u);
        Names keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        EXPECT_EQ(keys.size(), 20u);
        EXPECT_EQ(keys.count("izolenta"), 1u);
        EXPECT_EQ(keys.count("M"), 1u);
        EXPECT_FALSE(NeedsAction(search, "izolenta"));
        EXPECT_TRUE(NeedsAction(search, "M"));
        EXPECT_FALSE(Visible(search, "M")) << "the paper is blank";
        EXPECT_TRUE(Visible(search, "bg_flomaster"));
        // The silhouettes wait for the second search, off the list.
        EXPECT_EQ(ActiveShapes(search), all);
        for (const char* shape : kShapes) {
            EXPECT_EQ(keys.count(shape), 0u) << shape;
            EXPECT_EQ(ValueOf(search, shape), 2) << shape;
            EXPECT_FALSE(Visible(search, ("Shape_" + std::string(shape)).c_str())) << shape;
        }
        // The marker's and the paper's zones come with the letter's entry.
        const bool letter = LetterOnShow(search);
        EXPECT_EQ(search->IsLetterActive(), letter);
        EXPECT_EQ(Visible(search, "zone_flomaster"), letter);
        EXPECT_EQ(Visible(search, "zone_M"), letter);
        shown += letter ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 20);

    // Before the basement is reached the workshop shows without a search.
    SetGlobalFlag("ch2_BaseWorkshop_HO1_unloked", 0);
    qhAdvCh3_BaseWorkshop* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), -1);
    EXPECT_FALSE(search->IsSearching());
    EXPECT_TRUE(search->GetEntries().empty());
    EXPECT_TRUE(search->GetActiveShapes().empty());
}

TEST_F(BaseWorkshop, TheLetterIsDrawnAndFoundInTheDarkUnderTheDarkness) {
    const struct {
        int32_t light;
        bool flashlight;
        int32_t look;
    } cases[] = {{1, false, 0}, {0, false, 1}, {0, true, 2}};  // the flashlight's case last
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.light) + (c.flashlight ? " flashlight" : ""));
        if (c.flashlight) {
            ASSERT_NE(Go<qhAdventure>("Small1"), nullptr);
            ASSERT_TRUE(Inv()->AddFromCenter("fonarik", false));
            Run(1.0f, 0.02f);
            ASSERT_NE(Inv()->FindItemNode("fonarik"), nullptr);
        }
        SetGlobalFlag("ch2_Basement_Light_on", c.light);
        qhAdvCh3_BaseWorkshop* search = FreshWhere(&LetterOnShow);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->IsLit(), c.light == 1);
        EXPECT_EQ(DarknessLook(), c.look);
        Run(0.6f, 0.02f);

        ClickZone(search, "zone_M");
        EXPECT_EQ(search->GetShownText(), "$ID_CH2_BaseWorkshop_paper_click");
        EXPECT_EQ(ValueOf(search, "M"), 5) << "nothing to find before it is drawn";
        ClickZone(search, "zone_flomaster");
        TransformNode* marker = search->GetHeldItem();
        ASSERT_NE(marker, nullptr);
        EXPECT_STREQ(marker->GetName(), "bg_flomaster");
        const float wrong = search->GetWrongClicks();
        Calls();
        ClickZone(search, "zone_M");
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Played(calls, "ch2_letter"), 1u);
        EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
        EXPECT_EQ(search->GetWrongClicks(), wrong);
        EXPECT_EQ(search->GetHeldItem(), nullptr);
        EXPECT_FALSE(Visible(search, "bg_flomaster")) << "used up";
        EXPECT_TRUE(search->IsMarkerUsed());
        EXPECT_EQ(SceneFlag("BaseWorkshop", "m_flomaster_off"), 1);
        EXPECT_TRUE(Visible(search, "M"));
        EXPECT_FALSE(NeedsAction(search, "M"));
        EXPECT_FALSE(Visible(search, "zone_flomaster"));
        EXPECT_FALSE(Visible(search, "zone_M"));
        EXPECT_EQ(DarknessLook(), c.look) << "the darkness stays over the search";

        // A press on the drawn letter finds it, dark or not.
        Run(0.6f, 0.02f);
        const math::vector2 at = search->FindNode("M")->GetWorldPosition();
        Click(static_cast<int>(at.x) + 4, static_cast<int>(at.y) + 4);
        Run(0.2f, 0.02f);
        EXPECT_LT(ValueOf(search, "M"), 1) << "found";
        Play(2.0f);  // its flight and the eraser

        // Used it stays: a later visit shows the letter and no marker.
        ASSERT_NE(Go<qhAdventure>("Small1"), nullptr);
        ASSERT_EQ(CurrentScene(), "Small1");
        search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(search->IsMarkerUsed());
        EXPECT_FALSE(Visible(search, "bg_flomaster"));
        EXPECT_FALSE(Visible(search, "zone_M"));
        EXPECT_FALSE(search->IsLetterActive());
    }
}

TEST_F(BaseWorkshop, TheMarkerAndThePaperWaitForTheLettersEntry) {
    // Hidden zones still take presses: the entry off the list keeps them inert.
    qhAdvCh3_BaseWorkshop* search = FreshWhere([](qhAdvCh3_BaseWorkshop* s) { return !LetterOnShow(s); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_flomaster");
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    ClickZone(search, "zone_M");
    EXPECT_NE(search->GetShownText(), "$ID_CH2_BaseWorkshop_paper_click");
    EXPECT_FALSE(search->IsMarkerUsed());
    EXPECT_TRUE(NeedsAction(search, "M"));
}

TEST_F(BaseWorkshop, TheSilhouettesAreStoredAboveTenAndComeBack) {
    const Names all(std::begin(kShapes), std::end(kShapes));
    qhAdvCh3_BaseWorkshop* search = Fresh(1, true);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(Go<qhAdventure>("Small1"), nullptr);
    for (const char* shape : kShapes) EXPECT_EQ(SceneFlag("BaseWorkshop", shape), 12) << shape;

    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_EQ(ActiveShapes(search), all);
    for (const char* shape : kShapes) EXPECT_EQ(ValueOf(search, shape), 2) << shape;
    FindAll(search);
    ASSERT_EQ(search->GetStage(), 1);
    Run(3.0f, 0.02f);
    ASSERT_EQ(CurrentScene(), "Small1");
    for (const char* shape : kShapes) EXPECT_EQ(SceneFlag("BaseWorkshop", shape), 12) << shape;

    ASSERT_NE(Go<qhAdventure>("HousePipes"), nullptr);
    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->IsShapeSearchOn());
    FindShape(search, "valve");
    FindShape(search, "hammer");
    ASSERT_NE(Go<qhAdventure>("Small1"), nullptr);
    EXPECT_EQ(SceneFlag("BaseWorkshop", "$m_stage"), 2);
    for (const char* shape : kShapes) {
        const bool found = std::string(shape) == "valve" || std::string(shape) == "hammer";
        EXPECT_EQ(SceneFlag("BaseWorkshop", shape), found ? 0 : 11) << shape;
    }

    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsShapeSearchOn());
    EXPECT_EQ(ActiveShapes(search), (Names{"pliers", "saw", "oilcan", "chisel"}));
    for (const char* shape : kShapes) {
        SCOPED_TRACE(shape);
        const bool found = std::string(shape) == "valve" || std::string(shape) == "hammer";
        EXPECT_EQ(Visible(search, shape), !found);
        EXPECT_EQ(Visible(search, ("Shape_" + std::string(shape)).c_str()), !found);
        if (!found) {
            EXPECT_EQ(ValueOf(search, shape), 1);
        }
    }
}

TEST_F(BaseWorkshop, TheListGivesTheTapeAndThePipesOpenTheSilhouettesForTheValve) {
    qhAdvCh3_BaseWorkshop* search = Fresh(1, true);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("skotch"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch2_BaseWorkshop_HO1_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Small1");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Small1");

    // Until the pipes are seen the workshop waits with nothing to find.
    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsSearching());

    ASSERT_NE(Go<qhAdventure>("HousePipes"), nullptr);
    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsShapeSearchOn());
    EXPECT_FALSE(search->IsListSearchOn());
    for (const char* shape : kShapes) {
        EXPECT_TRUE(Visible(search, ("Shape_" + std::string(shape)).c_str())) << shape;
        EXPECT_EQ(ValueOf(search, shape), 1) << shape;
    }
    EXPECT_FALSE(Has("valve"));
    alive = ref<qhLevel>(search);
    FindEveryShape(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsShapeSearchOn());
    EXPECT_TRUE(Has("valve"));
    EXPECT_EQ(GetGlobalFlag("ch2_BaseWorkshop_HO2_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Small1");

    // Both done stay done.
    search = Go<qhAdvCh3_BaseWorkshop>("BaseWorkshop");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsSearching());
}

}  // namespace
}  // namespace ch2test
