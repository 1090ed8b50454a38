// The back yard (scenes.ch2.Back.*) and the tank close up
// (scenes.ch2.TankZoom.*): the tank's pictures in both, redrawn on the way
// back from the close-up; the manor search's and the tank's highlights; the
// shut window; the bowl, the plug and the full bowl.
#include <gtest/gtest.h>

#include <string>

#include "scenes/ch2/Back.h"
#include "scenes/ch2/TankZoom.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

// Enters the back yard and the tank close-up with chosen global flags and checks what each scene
// then shows, says and does to the inventory. The flags are the state the two scenes share: the
// close-up writes the bowl's and the plug's, and the yard draws its own tank from them. A flag
// nobody has set reads -1, so -1, 0 and 1 are three different states here. Tests set flags before
// Go, because a scene already open does not follow a flag by itself; the yard catches up in
// OnResume.
class Back : public Ch2Test {};
class TankZoom : public Ch2Test {
protected:
    // A record with a count of 0 marks an item the player has been told about but does not own.
    // Without a record the answer is false, and so it is once the item is owned.
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
};

TEST_F(Back, ShowsTheTankAndTheWindowByTheFlagsAndRedrawsTheTankOnItsWayBack) {
    // The oil shows only with the bowl set and the plug out: {1, 1} gives oil, {1, -1} still has
    // the plug, and {0, 1} is the tank after the full bowl was taken, with none of the three
    // pictures.
    const struct {
        int32_t bowl, plugOut, window;
        bool oil, plug, miska;
    } cases[] = {
        {-1, -1, -1, false, true, false}, {1, -1, -1, false, true, true},
        {1, 1, 1, true, false, true},     {0, 1, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bowl) + " " + std::to_string(c.plugOut) + " " + std::to_string(c.window));
        SetGlobalFlag("ch2_tank_banka_set", c.bowl);
        SetGlobalFlag("ch2_tank_probka_out", c.plugOut);
        SetGlobalFlag("ch2_wnd_open", c.window);
        auto* back = Go<qhAdvCh2_Back>("Back");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Visible(back, "bg_oil"), c.oil);
        EXPECT_EQ(Visible(back, "bg_probka"), c.plug);
        EXPECT_EQ(Visible(back, "bg_miska"), c.miska);
        EXPECT_EQ(Visible(back, "bg_close_win"), c.window != 1);
        EXPECT_EQ(Visible(back, "zone_goto_Portrait"), c.window == 1);
    }

    // The close-up set the bowl and knocked the plug out meanwhile.
    SetGlobalFlag("ch2_tank_banka_set", -1);
    SetGlobalFlag("ch2_tank_probka_out", -1);
    auto* back = Go<qhAdvCh2_Back>("Back");
    ASSERT_NE(back, nullptr);
    SetGlobalFlag("ch2_tank_banka_set", 1);
    SetGlobalFlag("ch2_tank_probka_out", 1);
    // No new Go here: the same scene object must redraw, so the changed pictures can come from
    // OnResume alone.
    back->OnResume();
    EXPECT_TRUE(Visible(back, "bg_oil"));
    EXPECT_FALSE(Visible(back, "bg_probka"));
    EXPECT_TRUE(Visible(back, "bg_miska"));
}

TEST_F(Back, TheManorSearchShinesWhileOneIsOpenAndTheTankOnceThePaintingWasSeen) {
    // A search counts as open when its first flag is 1 and its finished flag is not 1, and either
    // of the two is enough. In {1, 1, 1, -1} the first is done but the second keeps the zone
    // visible; in {1, 0, -1, -1} a finished flag of 0 still means unfinished.
    const struct {
        int32_t open1, done1, open2, done2;
        bool search;
    } cases[] = {
        {1, -1, -1, -1, true}, {-1, -1, -1, -1, false}, {1, 1, -1, -1, false},
        {1, 1, 1, -1, true},   {1, 1, 1, 1, false},     {1, 0, -1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.open1) + " " + std::to_string(c.done1) + " " + std::to_string(c.open2) + " " +
                     std::to_string(c.done2));
        SetGlobalFlag("ch2_ManorHO1_unloked", c.open1);
        SetGlobalFlag("ch2_ManorHO1_finished", c.done1);
        SetGlobalFlag("ch2_ManorHO2_unloked", c.open2);
        SetGlobalFlag("ch2_ManorHO2_finished", c.done2);
        auto* back = Go<qhAdvCh2_Back>("Back");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Visible(back, "zone_goto_ManorHO"), c.search);
        HighlightRecord* way = HighlightOf(back, "zone_goto_ManorHO");
        // The null test comes first because a closed search may leave no record at all to read.
        EXPECT_EQ(way != nullptr && way->priority == 1 && way->forced, c.search);
        EXPECT_EQ(HighlightOf(back, "zone_gomini_TankZoom"), nullptr);
    }

    // The last case's flags still stand, so the manor search is open too while the tank's
    // highlight is checked.
    SetGlobalFlag("ch2_painting_explored", 1);
    auto* back = Go<qhAdvCh2_Back>("Back");
    ASSERT_NE(back, nullptr);
    HighlightRecord* tank = HighlightOf(back, "zone_gomini_TankZoom");
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->priority, 2);
    // Looked at once, it shines no more.
    back->OnZoneClick(back->FindNode("zone_gomini_TankZoom"), nullptr);
    EXPECT_EQ(HighlightOf(back, "zone_gomini_TankZoom"), nullptr);
    // The painting's flag is still 1 on this new visit, so the scene must remember the look at the
    // tank beyond its own lifetime.
    back = Go<qhAdvCh2_Back>("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(HighlightOf(back, "zone_gomini_TankZoom"), nullptr);
}

TEST_F(Back, TheShutWindowHintsAndLeadsNowhere) {
    Difficulty(1);
    auto* back = Go<qhAdvCh2_Back>("Back");
    ASSERT_NE(back, nullptr);
    // The zone is hidden while the window is shut, so the handler is called directly; true means
    // it took the click itself.
    EXPECT_TRUE(back->OnZoneClick(back->FindNode("zone_goto_Portrait"), nullptr));
    EXPECT_EQ(back->GetShownText(), "$ID_CH2_Back_Window_0");
    // A run of this length is enough for the lit door in the Basement1 tests to change the scene,
    // so a way wrongly taken would show here.
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Back");
}

// The refusal must leave everything as it was, except that the bowl now becomes a needed item: the
// crowbar returns to the bar, the plug stays in and its flag stays unset.
TEST_F(TankZoom, TheCrowbarWithoutTheBowlAsksForItAndGoesBack) {
    Difficulty(1);
    auto* tank = Go<qhAdvCh2_TankZoom>("TankZoom");
    ASSERT_NE(tank, nullptr);
    EXPECT_FALSE(Visible(tank, "bg_stream"));
    ASSERT_NE(HoldFromBar(tank, "lom"), nullptr);
    ClickZone(tank, "zone_probka");
    EXPECT_EQ(tank->GetShownText(), "$ID_CH2_Back_Miska_0");
    EXPECT_TRUE(Needed("miska"));
    EXPECT_EQ(tank->GetHeldItem(), nullptr);
    EXPECT_TRUE(Has("lom"));
    EXPECT_EQ(GetGlobalFlag("ch2_tank_probka_out"), -1);
    EXPECT_TRUE(Visible(tank, "bg_probka"));
}

// Follows the one order that works: bowl, crowbar, wait, bowl again. The zone of the bowl serves
// twice, first to set the empty one and, once the oil has run, to take the full one.
TEST_F(TankZoom, TheBowlThenTheCrowbarLetTheOilRunAndTheFullBowlIsTaken) {
    Difficulty(1);
    auto* tank = Go<qhAdvCh2_TankZoom>("TankZoom");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(HoldFromBar(tank, "miska"), nullptr);
    // The result is dropped on purpose: this call clears what was logged so far, so the count
    // after the click holds that click's sound alone.
    Lines("PlaySoundEffect ch1_set_handle");
    ClickZone(tank, "zone_miska");
    EXPECT_EQ(tank->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("miska")) << "used up";
    EXPECT_EQ(GetGlobalFlag("ch2_tank_banka_set"), 1);
    EXPECT_TRUE(Visible(tank, "bg_miska"));
    EXPECT_EQ(Lines("PlaySoundEffect ch1_set_handle").size(), 1u);

    ASSERT_NE(HoldFromBar(tank, "lom"), nullptr);
    ClickZone(tank, "zone_probka");
    EXPECT_EQ(GetGlobalFlag("ch2_tank_probka_out"), 1);
    EXPECT_FALSE(Visible(tank, "bg_probka"));
    EXPECT_TRUE(Visible(tank, "bg_oil"));
    EXPECT_TRUE(Visible(tank, "bg_stream"));
    EXPECT_FALSE(Visible(tank, "zone_probka"));
    EXPECT_FALSE(Visible(tank, "zone_tank"));
    EXPECT_TRUE(tank->IsInputLocked()) << "while the oil runs";
    EXPECT_TRUE(Has("lom")) << "the crowbar goes back";
    EXPECT_EQ(tank->GetHeldItem(), nullptr);
    // The run has to outlast the lock, since the next click needs the input free again.
    Run(3.0f, 0.05f);
    EXPECT_FALSE(tank->IsInputLocked());

    ClickZone(tank, "zone_miska");
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("miska_full"));
    // Taking the bowl stores 0 and not -1. Together with the plug's 1 this is the {0, 1} pair for
    // which the yard shows an empty tank.
    EXPECT_EQ(GetGlobalFlag("ch2_tank_banka_set"), 0);
    EXPECT_EQ(GetGlobalFlag("ch2_tank_probka_out"), 1) << "the plug stays out";
    EXPECT_FALSE(Visible(tank, "bg_miska"));
    EXPECT_FALSE(Visible(tank, "bg_oil"));

    // The next visit: no bowl, no plug, nothing more to take.
    tank = Go<qhAdvCh2_TankZoom>("TankZoom");
    ASSERT_NE(tank, nullptr);
    EXPECT_FALSE(Visible(tank, "bg_miska"));
    EXPECT_FALSE(Visible(tank, "bg_probka"));
    EXPECT_FALSE(Visible(tank, "bg_oil"));
}

// The same two zones answer differently once the bowl stands there: the plug changes its text, and
// the tank's zone stops taking the click and returns false.
TEST_F(TankZoom, ThePlugAndTheTankHintByWhatIsThere) {
    Difficulty(1);
    auto* tank = Go<qhAdvCh2_TankZoom>("TankZoom");
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->OnZoneClick(tank->FindNode("zone_tank"), nullptr));
    EXPECT_EQ(tank->GetShownText(), "$ID_CH2_Back_Tank_0");
    Run(5.0f, 0.05f);
    EXPECT_TRUE(tank->OnZoneClick(tank->FindNode("zone_probka"), nullptr));
    EXPECT_EQ(tank->GetShownText(), "$ID_CH2_Back_Prob_0");

    SetGlobalFlag("ch2_tank_banka_set", 1);
    // Entered again so that the scene starts out with the bowl's flag already set.
    tank = Go<qhAdvCh2_TankZoom>("TankZoom");
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->OnZoneClick(tank->FindNode("zone_probka"), nullptr));
    EXPECT_EQ(tank->GetShownText(), "$ID_CH2_Back_ProbMiska_0");
    EXPECT_FALSE(tank->OnZoneClick(tank->FindNode("zone_tank"), nullptr)) << "the bowl is there: no tank hint";
}

}  // namespace
}  // namespace ch2test
