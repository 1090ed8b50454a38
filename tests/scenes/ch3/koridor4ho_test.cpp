// The corridor searched twice (scenes.ch3.Koridor4ho.*): the first visit's
// list of twenty with the fuel can and the grenade, and its six silhouettes,
// the wire cutters among them, kept for later; the lattice over the grenade,
// which the screwdriver opens once the grenade's entry is on show; the list
// giving the fuel can, the silhouettes waiting for the jammed fan and giving
// the cutters, each back to the first corridor.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch3/Koridor4ho.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

using Names = std::set<std::string>;

const char* const kShapes[] = {"kusachki", "kaska", "molotok", "fonar", "kirka", "verevka"};

class Koridor4ho : public Ch3Test {
protected:
    void LoadData() override {
        Ch3Test::LoadData();
        Difficulty(1);
    }
    // The search as before the first visit: its scene gone, its flags
    // cleared; with the lattice already open when asked.
    void Forget(bool latticeOff) {
        LeaveScenes();
        for (const char* name : {"$m_stage", "m_lattice_off", "Kanistra", "granata"})
            SetFlagOf("Koridor4ho", name, -1);
        for (const char* shape : kShapes) SetFlagOf("Koridor4ho", shape, -1);
        for (int i = 1; i <= 18; ++i) SetFlagOf("Koridor4ho", ("decoy" + std::to_string(i)).c_str(), -1);
        if (latticeOff) SetFlagOf("Koridor4ho", "m_lattice_off", 1);
    }
    qhAdvCh3_Koridor4* Fresh(uint32_t seed, bool latticeOff = false) {
        Forget(latticeOff);
        platform::Srand(seed);
        return Go<qhAdvCh3_Koridor4>("Koridor4ho");
    }
    qhAdvCh3_Koridor4* FreshWhere(const std::function<bool(qhAdvCh3_Koridor4*)>& wanted) {
        return FirstDrawWhere<qhAdvCh3_Koridor4>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool GrenadeOnShow(qhAdvCh3_Koridor4* search) { return OnShow(search, "granata"); }
};

TEST_F(Koridor4ho, TheFirstVisitListsTwentyAndKeepsSixSilhouettesWithTheCutters) {
    const Names all(std::begin(kShapes), std::end(kShapes));
    int shown = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh3_Koridor4* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        EXPECT_FALSE(search->IsShapeSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        Names keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        EXPECT_EQ(keys.size(), 20u);
        EXPECT_EQ(keys.count("Kanistra"), 1u);
        EXPECT_EQ(keys.count("granata"), 1u);
        EXPECT_FALSE(NeedsAction(search, "Kanistra"));
        EXPECT_TRUE(NeedsAction(search, "granata")) << "behind the lattice";
        EXPECT_TRUE(Visible(search, "bg_Lattice_in"));
        EXPECT_TRUE(Visible(search, "bg_screwdriver"));
        EXPECT_FALSE(Visible(search, "bg_Lattice_out"));
        // The silhouettes wait for the second search, off the list.
        EXPECT_EQ(ActiveShapes(search), all);
        for (const char* shape : kShapes) {
            EXPECT_EQ(keys.count(shape), 0u) << shape;
            EXPECT_EQ(ValueOf(search, shape), 2) << shape;
            EXPECT_FALSE(Visible(search, ("Shape_" + std::string(shape)).c_str())) << shape;
        }
        // The lattice's and the screwdriver's zones come with the grenade's entry.
        const bool grenade = GrenadeOnShow(search);
        EXPECT_EQ(search->IsGrenadeUnlocked(), grenade);
        EXPECT_EQ(Visible(search, "zone_lattice"), grenade);
        EXPECT_EQ(Visible(search, "zone_screwdriver"), grenade);
        shown += grenade ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 20);
}

TEST_F(Koridor4ho, TheScrewdriverOpensTheLatticeOverTheGrenade) {
    qhAdvCh3_Koridor4* search = FreshWhere(&GrenadeOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_lattice");
    EXPECT_EQ(search->GetShownText(), "$ID_CH3_Koridor4ho_reshetka");
    EXPECT_FALSE(search->IsLatticeOff());
    ClickZone(search, "zone_screwdriver");
    TransformNode* screwdriver = search->GetHeldItem();
    ASSERT_NE(screwdriver, nullptr);
    EXPECT_STREQ(screwdriver->GetName(), "bg_screwdriver");
    const float wrong = search->GetWrongClicks();
    Calls();
    ClickZone(search, "zone_lattice");
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(Played(calls, "ch1_screwdriver"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_EQ(search->GetWrongClicks(), wrong);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_FALSE(Visible(search, "bg_screwdriver")) << "used up";
    EXPECT_TRUE(search->IsLatticeOff());
    EXPECT_EQ(SceneFlag("Koridor4ho", "m_lattice_off"), 1);
    EXPECT_TRUE(Visible(search, "bg_Lattice_out"));
    EXPECT_FALSE(NeedsAction(search, "granata"));
    EXPECT_EQ(ValueOf(search, "granata"), 1) << "to be found now";
    EXPECT_FALSE(Visible(search, "zone_lattice"));
    EXPECT_FALSE(Visible(search, "zone_screwdriver"));
    Play(0.6f);
    EXPECT_EQ(Alpha(search, "bg_Lattice_in"), 0u);

    // Open it stays: a later visit shows the open lattice and no screwdriver.
    ASSERT_NE(Go<qhAdventure>("Koridor1"), nullptr);
    search = Go<qhAdvCh3_Koridor4>("Koridor4ho");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsLatticeOff());
    EXPECT_FALSE(Visible(search, "bg_Lattice_in"));
    EXPECT_FALSE(Visible(search, "bg_screwdriver"));
    EXPECT_TRUE(Visible(search, "bg_Lattice_out"));
    EXPECT_FALSE(NeedsAction(search, "granata"));
    EXPECT_FALSE(search->IsGrenadeUnlocked());
    EXPECT_FALSE(Visible(search, "zone_lattice"));
}

TEST_F(Koridor4ho, TheLatticeAndTheScrewdriverWaitForTheGrenadesEntry) {
    // Hidden zones still take presses: the entry off the list keeps them inert.
    qhAdvCh3_Koridor4* search = FreshWhere([](qhAdvCh3_Koridor4* s) { return !GrenadeOnShow(s); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_screwdriver");
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    ClickZone(search, "zone_lattice");
    EXPECT_NE(search->GetShownText(), "$ID_CH3_Koridor4ho_reshetka");
    EXPECT_FALSE(search->IsLatticeOff());
    EXPECT_TRUE(NeedsAction(search, "granata"));
}

TEST_F(Koridor4ho, TheListGivesTheFuelCanAndTheJammedFanOpensTheSilhouettesForTheCutters) {
    qhAdvCh3_Koridor4* search = Fresh(1, true);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("tank"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch3_Koridor4_HO_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Koridor1");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor1");

    // Until the fan is jammed the corridor waits with nothing to find.
    for (int32_t crowbar : {-1, 0}) {
        SCOPED_TRACE(crowbar);
        SetGlobalFlag("ch3_lom_on", crowbar);
        search = Go<qhAdvCh3_Koridor4>("Koridor4ho");
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 1);
        EXPECT_FALSE(search->IsSearching());
    }

    SetGlobalFlag("ch3_lom_on", 1);
    search = Go<qhAdvCh3_Koridor4>("Koridor4ho");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsShapeSearchOn());
    EXPECT_FALSE(search->IsListSearchOn());
    for (const char* shape : kShapes) {
        EXPECT_TRUE(Visible(search, ("Shape_" + std::string(shape)).c_str())) << shape;
        EXPECT_EQ(ValueOf(search, shape), 1) << shape;
    }
    EXPECT_FALSE(Has("Kusachki"));
    alive = ref<qhLevel>(search);
    FindEveryShape(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsShapeSearchOn());
    EXPECT_TRUE(Has("Kusachki"));
    EXPECT_EQ(GetGlobalFlag("ch3_Koridor4_Shapes_Finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(search->GetReturnScene(), "Koridor1");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor1");

    // Both done stay done.
    search = Go<qhAdvCh3_Koridor4>("Koridor4ho");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsSearching());
}

}  // namespace
}  // namespace ch3test
