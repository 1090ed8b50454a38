// The car search (scenes.ch2.CarHO.*): every key of the car on its list of
// twenty; the five tools hidden in the locked tray until one of them asked
// for opens it; the revolver loaded with its bullet before it can be found,
// and the loading no wrong click; the flashlight at the end and the way back
// to the gate; the tray and the revolver as left on a later visit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "scenes/ch2/CarHO.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

using Strings = std::vector<std::string>;

// Plays the car search from creation to its way back to the gate. Fresh clears what the scene has
// stored, seeds the draw and creates the search, so each test starts from a known state;
// FreshWhere repeats this for a test that needs certain entries on show. The tests then click
// zones and read the outcome three ways: on the live scene, in the scene flags, and in the
// recorded sound calls. Persistence is checked by leaving for Gate and entering again without
// clearing. The tray and the revolver are separate gates: each must be dealt with before its
// entries can be found.
const char* const kTools[] = {"pipe wrench", "screw-driver", "monkey wrench", "ratchet", "postcard"};

class CarHO : public Ch2Test {
protected:
    // The base data loads first, then the flags go on top. The unlocked flag must stand before a
    // search is created: with 0 the scene comes up without its list, as the end of the first test
    // shows.
    void LoadData() override {
        Ch2Test::LoadData();
        SetGlobalFlag("ch2_CarHO1_unloked", 1);
        Difficulty(1);
    }
    // The search as before the first visit: its scene gone, its flags cleared.
    void Forget() {
        LeaveScenes();
        // Two kinds of flag are cleared: the scene's own state and one flag for each entry by its
        // key. The entries add up to lantern and RevolverClosed, five tools and 13 decoys: 2 + 5 +
        // 13 = 20, the length of the list. A key left out here would carry over from one seed to
        // the next.
        for (const char* name : {"$m_stage", "m_verh_opened", "m_gun_loaded", "lantern", "RevolverClosed"})
            SetFlagOf("CarHO", name, -1);
        for (const char* tool : kTools) SetFlagOf("CarHO", tool, -1);
        for (int i = 1; i <= 13; ++i) SetFlagOf("CarHO", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    qhAdvCh3_CarHO* Fresh(uint32_t seed) {
        Forget();
        // Seeded after Forget and directly before the creation, so nothing drawn while clearing
        // can shift the result and a seed gives the same list again.
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh3_CarHO*>(manager_->CreateScene("CarHO", 2, "", -1));
    }
    // Which entries are on show depends on the draw, so a test hands over the condition it needs
    // instead of relying on a fixed seed. Callers assert the result before using it.
    qhAdvCh3_CarHO* FreshWhere(const std::function<bool(qhAdvCh3_CarHO*)>& wanted) {
        return FirstDrawWhere<qhAdvCh3_CarHO>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool AToolOnShow(qhAdvCh3_CarHO* search) {
        for (const char* tool : kTools)
            if (OnShow(search, tool)) return true;
        return false;
    }
    // For a test that needs both zones from the start: zone_door comes with a tool on show,
    // zone_gun and zone_bullet with the revolver.
    static bool BothOnShow(qhAdvCh3_CarHO* search) {
        return AToolOnShow(search) && OnShow(search, "RevolverClosed");
    }
    // The order matters: the first click takes the bullet in hand, the second uses it on the gun.
    // The other way round the gun only answers with its hint and stays unloaded.
    void LoadGun(qhAdvCh3_CarHO* search) {
        ClickZone(search, "zone_bullet");
        ClickZone(search, "zone_gun");
    }
};

TEST_F(CarHO, TheFirstVisitListsEveryKeyWithTheToolsInTheLockedTrayAndTheRevolverOpen) {
    // Counted over all seeds so that the zone checks cannot pass on one case alone: a tool must be
    // on show at least once, and the revolver in some draws but not in all 30.
    int toolShown = 0, gunShown = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh3_CarHO* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        EXPECT_EQ(search->GetLabelSlots().size(), 8u);
        std::set<std::string> keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        // The set drops duplicates, so 20 entries and 20 distinct keys together mean that no key
        // is listed twice.
        EXPECT_EQ(keys.size(), 20u);
        for (const char* key : {"lantern", "RevolverClosed"}) EXPECT_EQ(keys.count(key), 1u) << key;
        EXPECT_FALSE(NeedsAction(search, "lantern"));
        EXPECT_TRUE(NeedsAction(search, "RevolverClosed"));
        for (const char* tool : kTools) {
            EXPECT_EQ(keys.count(tool), 1u) << tool;
            EXPECT_TRUE(NeedsAction(search, tool)) << tool;
            EXPECT_FALSE(Visible(search, tool)) << tool << " lies in the closed tray";
        }
        EXPECT_TRUE(Visible(search, "bg_LotokClose"));
        EXPECT_FALSE(Visible(search, "bg_LotokOpen"));
        EXPECT_TRUE(Visible(search, "bg_RevolverOpened"));
        EXPECT_TRUE(Visible(search, "bg_bullet"));
        EXPECT_FALSE(Visible(search, "RevolverClosed"));
        // The zones come with the entries that ask for them.
        const bool tool = AToolOnShow(search), gun = OnShow(search, "RevolverClosed");
        // Comparing the two booleans checks both directions: a zone missing while its entry is
        // asked for fails, and so does a zone present while it is not.
        EXPECT_EQ(Visible(search, "zone_door"), tool);
        EXPECT_EQ(Visible(search, "zone_gun"), gun);
        EXPECT_EQ(Visible(search, "zone_bullet"), gun);
        toolShown += tool ? 1 : 0;
        gunShown += gun ? 1 : 0;
    }
    EXPECT_GT(toolShown, 0);
    EXPECT_GT(gunShown, 0);
    EXPECT_LT(gunShown, 30);

    // Before the car is unlocked the scene shows without its list.
    SetGlobalFlag("ch2_CarHO1_unloked", 0);
    // Fresh clears only the scene's flags, so the global 0 set above is still there when the scene
    // is created.
    qhAdvCh3_CarHO* search = Fresh(1);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
}

TEST_F(CarHO, TheTrayOpensOnceAToolIsAskedForAndShowsTheFiveTools) {
    qhAdvCh3_CarHO* search = FreshWhere(&AToolOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Empties the record, so that the next reading holds only what the click on the tray caused.
    Calls();
    ClickZone(search, "zone_door");
    const Strings calls = Calls();
    EXPECT_TRUE(search->IsTrayOpen());
    EXPECT_EQ(SceneFlag("CarHO", "m_verh_opened"), 1);
    EXPECT_EQ(Played(calls, "ch2_door2"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_TRUE(Visible(search, "bg_LotokOpen"));
    EXPECT_TRUE(Visible(search, "bg_LotokOpenShadow"));
    EXPECT_FALSE(Visible(search, "zone_door"));
    for (const char* tool : kTools) {
        EXPECT_TRUE(Visible(search, tool)) << tool;
        EXPECT_FALSE(NeedsAction(search, tool)) << tool;
    }

    // It stays open: a later visit shows the tools at once and asks nothing.
    ASSERT_NE(Go<qhAdventure>("Gate"), nullptr);
    // Entered with Go and not with Fresh, which would clear m_verh_opened and bring the closed
    // tray back.
    search = Go<qhAdvCh3_CarHO>("CarHO");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsTrayOpen());
    EXPECT_FALSE(Visible(search, "bg_LotokClose"));
    EXPECT_TRUE(Visible(search, "bg_LotokOpen"));
    EXPECT_FALSE(Visible(search, "zone_door"));
    for (const char* tool : kTools) {
        EXPECT_TRUE(Visible(search, tool)) << tool;
        EXPECT_FALSE(NeedsAction(search, tool)) << tool;
    }
}

TEST_F(CarHO, LoadingTheRevolverIsNoWrongClick) {
    qhAdvCh3_CarHO* search = FreshWhere([](qhAdvCh3_CarHO* s) { return OnShow(s, "RevolverClosed"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Empty-handed, the click gives only the hint. The entry's value is 5 while the revolver is
    // open and 1 once it is loaded, changing together with NeedsAction.
    ClickZone(search, "zone_gun");
    EXPECT_EQ(search->GetShownText(), "$ID_CH2_CarHO_Revolver_click");
    EXPECT_EQ(ValueOf(search, "RevolverClosed"), 5) << "not findable unloaded";

    ClickZone(search, "zone_bullet");
    TransformNode* bullet = search->GetHeldItem();
    ASSERT_NE(bullet, nullptr);
    EXPECT_STREQ(bullet->GetName(), "bg_bullet");
    // Taken with the bullet already in hand, so the comparison below covers the loading click
    // alone. An exact float comparison is right, as the count must not be touched at all.
    const float wrong = search->GetWrongClicks();
    Calls();
    ClickZone(search, "zone_gun");
    const Strings calls = Calls();
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_EQ(search->GetWrongClicks(), wrong);
    EXPECT_EQ(Played(calls, "ch1_radio"), 1u);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_TRUE(search->IsGunLoaded());
    EXPECT_EQ(SceneFlag("CarHO", "m_gun_loaded"), 1);
    EXPECT_TRUE(Visible(search, "RevolverClosed"));
    EXPECT_FALSE(Visible(search, "zone_gun"));
    EXPECT_FALSE(Visible(search, "zone_bullet"));
    EXPECT_FALSE(NeedsAction(search, "RevolverClosed"));
    EXPECT_EQ(ValueOf(search, "RevolverClosed"), 1);

    // Loaded it stays: a later visit shows the closed revolver, no bullet.
    ASSERT_NE(Go<qhAdventure>("Gate"), nullptr);
    search = Go<qhAdvCh3_CarHO>("CarHO");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsGunLoaded());
    EXPECT_TRUE(Visible(search, "RevolverClosed"));
    EXPECT_FALSE(Visible(search, "bg_RevolverOpened"));
    EXPECT_FALSE(Visible(search, "bg_bullet"));
    EXPECT_FALSE(NeedsAction(search, "RevolverClosed"));
}

TEST_F(CarHO, TheSearchDoneGivesTheFlashlightAndGoesBackToTheGate) {
    qhAdvCh3_CarHO* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // Both gates are opened before FindAll: until then the tools and the closed revolver are not
    // visible and still need their action.
    LoadGun(search);
    ClickZone(search, "zone_door");
    // Finding the last entry ends the search, so the ref is asked whether the scene still exists
    // before the plain pointer is read again.
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("fonarik"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch2_CarHO1_finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Gate");
    // The reward, flag and stage are set at once, but the scene changes only as time runs. After
    // this the old pointer is not read until Go gives a new one.
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Gate");
    EXPECT_EQ(SceneFlag("CarHO", "$m_stage"), 1);

    // Done stays done.
    search = Go<qhAdvCh3_CarHO>("CarHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());
}

}  // namespace
}  // namespace ch2test
