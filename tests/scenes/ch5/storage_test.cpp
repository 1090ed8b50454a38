// The storage search (scenes.ch5.Storage.*): the first visit's list and its
// forced entries, never the light bulbs; the knight put back on his horse and
// the slab slid aside before the horseman and the idol can be found; the
// spear at the end of the first search; the second search only once the
// office opened it, counting the bulbs on its one label, and the four lamps;
// the knight asked for again on every visit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "scenes/ch5/Storage.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;

class Storage : public Ch5Test {
protected:
    void LoadData() override {
        Ch5Test::LoadData();
        SetGlobalFlag("ch1_StorageHO1_unloked", 1);
        Difficulty(1);
    }
    // The search as before the first visit: its scene gone, its flags cleared.
    void Forget() {
        LeaveScenes();
        for (const char* name : {"$m_stage", "m_knight_on", "m_box_opened", "m_stone_opened", "cavalierhorse",
                                 "spear", "idol", "light bulbs", "light bulbs_1", "light bulbs_2", "light bulbs_3"})
            SetFlagOf("Storage", name, -1);
        for (int i = 1; i <= 17; ++i) SetFlagOf("Storage", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    // The first visit drawn with the seed, entered as the factory enters it.
    qhAdvCh5_StorageHO* Fresh(uint32_t seed) {
        Forget();
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh5_StorageHO*>(manager_->CreateScene("Storage", 5, "", -1));
    }
    // The first visit of the first seed whose draw the test wants.
    qhAdvCh5_StorageHO* FreshWhere(const std::function<bool(qhAdvCh5_StorageHO*)>& wanted) {
        return FirstDrawWhere<qhAdvCh5_StorageHO>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool BothOnShow(qhAdvCh5_StorageHO* search) {
        return OnShow(search, "cavalierhorse") && OnShow(search, "idol");
    }
    // The knight taken from the floor and put on his horse.
    void MountKnight(qhAdvCh5_StorageHO* search) {
        ClickZone(search, "zone_knight");
        ClickZone(search, "zone_horse");
    }
    // The storage entered with the first search done.
    qhAdvCh5_StorageHO* AfterFirstSearch() {
        Forget();
        SetFlagOf("Storage", "$m_stage", 1);
        return Go<qhAdvCh5_StorageHO>("Storage");
    }
};

TEST_F(Storage, TheFirstVisitListsTwentyWithTheForcedThreeAndNeverTheBulbs) {
    int horseShown = 0, idolShown = 0;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh5_StorageHO* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        ASSERT_EQ(search->GetEntries().size(), 20u);
        ASSERT_EQ(search->GetLabelSlots().size(), 8u);
        for (const auto& slot : search->GetLabelSlots()) {
            EXPECT_EQ(std::string(slot.Get()->GetName()).rfind("label_ho1_", 0), 0u) << slot.Get()->GetName();
            // The base's labels fade in (the second search's do not).
            EXPECT_NE(AnimationManager::Instance()->FindAnimator(slot.Get()), nullptr);
        }
        std::set<std::string> keys;
        for (const auto& entry : search->GetEntries()) keys.insert(entry.key);
        for (const char* key : {"cavalierhorse", "spear", "idol"}) EXPECT_EQ(keys.count(key), 1u) << key;
        EXPECT_EQ(keys.count("light bulbs"), 0u);
        for (const char* bulb : {"light bulbs", "light bulbs_1", "light bulbs_2", "light bulbs_3"})
            EXPECT_LT(ValueOf(search, bulb), 0) << bulb << " is not to find";
        // The horseman and the idol wait for their deeds; the horseman is not there yet.
        for (const char* key : {"cavalierhorse", "idol"})
            EXPECT_TRUE(search->GetEntries()[static_cast<size_t>(EntryOf(search, key))].needsAction) << key;
        EXPECT_FALSE(Visible(search, "cavalierhorse"));
        const bool horse = OnShow(search, "cavalierhorse"), idol = OnShow(search, "idol");
        EXPECT_EQ(search->IsHorseAvailable(), horse);
        EXPECT_EQ(Visible(search, "zone_knight"), horse);
        EXPECT_EQ(Visible(search, "zone_horse"), horse);
        EXPECT_EQ(search->IsIdolAvailable(), idol);
        EXPECT_EQ(Visible(search, "zone_stone"), idol);
        horseShown += horse ? 1 : 0;
        idolShown += idol ? 1 : 0;
    }
    // The draw decides which entries are on show first.
    EXPECT_GT(horseShown, 0);
    EXPECT_LT(horseShown, 50);
    EXPECT_GT(idolShown, 0);
    EXPECT_LT(idolShown, 50);
}

TEST_F(Storage, TheKnightOnHisHorseMakesTheHorsemanFindable) {
    qhAdvCh5_StorageHO* search = FreshWhere([](qhAdvCh5_StorageHO* s) { return OnShow(s, "cavalierhorse"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_horse");
    EXPECT_EQ(search->GetShownText(), "$ID_CH5_Storage_horse_click");
    EXPECT_EQ(ValueOf(search, "cavalierhorse"), 5) << "not findable without its rider";

    ClickZone(search, "zone_knight");
    TransformNode* knight = search->GetHeldItem();
    ASSERT_NE(knight, nullptr);
    EXPECT_STREQ(knight->GetName(), "bg_cavalier");
    Calls();
    ClickZone(search, "zone_horse");
    const Strings calls = Calls();
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_TRUE(search->IsKnightOn());
    EXPECT_EQ(SceneFlag("Storage", "m_knight_on"), 1);
    EXPECT_EQ(Played(calls, "ch3_mg_take"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_FALSE(Visible(search, "bg_horse"));
    EXPECT_FALSE(Visible(search, "zone_horse"));
    EXPECT_FALSE(Visible(search, "zone_knight"));
    EXPECT_TRUE(Visible(search, "cavalierhorse"));
    const int32_t at = EntryOf(search, "cavalierhorse");
    EXPECT_FALSE(search->GetEntries()[static_cast<size_t>(at)].needsAction);
    EXPECT_EQ(search->GetLabelSlots()[static_cast<size_t>(at)].Get()->GetColor(), 0xFFFFFFFFu);
    ASSERT_EQ(ValueOf(search, "cavalierhorse"), 1);
    // A press on it finds it.
    Run(0.6f, 0.02f);
    const math::vector2 figure = search->FindNode("cavalierhorse")->GetWorldPosition();
    Click(static_cast<int>(figure.x) + 5, static_cast<int>(figure.y) + 5);
    EXPECT_LT(ValueOf(search, "cavalierhorse"), 0);
}

TEST_F(Storage, TheSlabSlidesAsideInOneSecondThenTheIdolIsFindableAndTheSlabStaysAside) {
    qhAdvCh5_StorageHO* search = FreshWhere([](qhAdvCh5_StorageHO* s) { return OnShow(s, "idol"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    EXPECT_EQ(ValueOf(search, "idol"), 5);
    PanelControl* stone = search->FindNode("bg_stone");
    ASSERT_NE(stone, nullptr);
    const math::vector2 start = stone->GetPosition();
    const math::vector2 open(362.0f, 58.0f);
    Calls();
    ClickZone(search, "zone_stone");  // 0.2 s of it
    const Strings calls = Calls();
    EXPECT_TRUE(search->IsStoneOpened());
    EXPECT_EQ(SceneFlag("Storage", "m_stone_opened"), 1);
    EXPECT_EQ(Played(calls, "ch5_plita"), 1u);
    EXPECT_FALSE(Visible(search, "zone_stone"));
    EXPECT_EQ(ValueOf(search, "idol"), 1);
    EXPECT_EQ(search->PendingWork(), "the slab sliding");
    Run(0.6f, 0.02f);  // 0.8 s
    const math::vector2 midway = stone->GetPosition();
    EXPECT_GT((midway - start).Length(), 1.0f);
    EXPECT_GT((open - midway).Length(), 1.0f) << "still on its way at 0.8 s";
    EXPECT_EQ(search->PendingWork(), "the slab sliding");
    Run(0.3f, 0.02f);  // 1.1 s
    EXPECT_NEAR(stone->GetPosition().x, open.x, 1e-3f);
    EXPECT_NEAR(stone->GetPosition().y, open.y, 1e-3f);
    EXPECT_EQ(search->PendingWork(), "");

    // Then the idol is found by a press.
    const math::vector2 idol = search->FindNode("idol")->GetWorldPosition();
    Click(static_cast<int>(idol.x) + 5, static_cast<int>(idol.y) + 5);
    EXPECT_LT(ValueOf(search, "idol"), 0);

    // Another visit finds the slab aside at once.
    ASSERT_NE(Go<qhAdventure>("Corridor"), nullptr);
    search = Go<qhAdvCh5_StorageHO>("Storage");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsStoneOpened());
    stone = search->FindNode("bg_stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->GetPosition().x, open.x);
    EXPECT_EQ(stone->GetPosition().y, open.y);
    EXPECT_FALSE(stone->GetMover().IsValid()) << "placed, not moved";
    EXPECT_FALSE(Visible(search, "zone_stone"));
}

TEST_F(Storage, LeavingWithTheKnightPlacedAsksForHimAgain) {
    qhAdvCh5_StorageHO* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    MountKnight(search);
    ASSERT_TRUE(search->IsKnightOn());
    ASSERT_NE(Go<qhAdventure>("Corridor"), nullptr);
    search = Go<qhAdvCh5_StorageHO>("Storage");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsKnightOn());
    EXPECT_TRUE(search->IsHorseAvailable());
    EXPECT_FALSE(Visible(search, "cavalierhorse"));
    EXPECT_TRUE(Visible(search, "bg_horse"));
    EXPECT_TRUE(Visible(search, "bg_cavalier"));
    EXPECT_TRUE(Visible(search, "zone_knight"));
    EXPECT_TRUE(Visible(search, "zone_horse"));
    ASSERT_TRUE(OnShow(search, "cavalierhorse"));
    EXPECT_TRUE(search->GetEntries()[static_cast<size_t>(EntryOf(search, "cavalierhorse"))].needsAction);
    EXPECT_EQ(ValueOf(search, "cavalierhorse"), 5);
    // And he can be put on again.
    Run(0.6f, 0.02f);
    MountKnight(search);
    EXPECT_TRUE(search->IsKnightOn());
    EXPECT_EQ(ValueOf(search, "cavalierhorse"), 1);
}

TEST_F(Storage, TheFirstSearchDoneGivesTheSpearAndGoesBackToTheCorridor) {
    qhAdvCh5_StorageHO* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    MountKnight(search);
    ClickZone(search, "zone_stone");
    Run(1.0f, 0.02f);
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch5spear"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    for (const char* lamp : {"ch5lamp1", "ch5lamp2", "ch5lamp3", "ch5lamp4"}) EXPECT_FALSE(Has(lamp)) << lamp;
    EXPECT_EQ(GetGlobalFlag("ch1_StorageHO1_finished"), 1);
    EXPECT_LE(GetGlobalFlag("ch1_StorageHO2_finished"), 0);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Corridor");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor");
    EXPECT_EQ(SceneFlag("Storage", "$m_stage"), 1);
}

TEST_F(Storage, TheSecondSearchWaitsForTheOfficeThenCountsTheBulbsAndGivesTheFourLamps) {
    // Before the office: nothing to do here.
    qhAdvCh5_StorageHO* search = AfterFirstSearch();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    // The horseman was found: his horse and his knight are not left apart.
    EXPECT_FALSE(Visible(search, "bg_horse"));
    EXPECT_FALSE(Visible(search, "bg_cavalier"));
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(search->GetEntries().empty());
    EXPECT_EQ(search->GetShownText(), "");

    SetGlobalFlag("ch1_StorageHO2_unloked", 1);
    search = AfterFirstSearch();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_FALSE(Visible(search, "bg_horse"));
    EXPECT_FALSE(Visible(search, "bg_cavalier"));
    EXPECT_TRUE(search->IsListSearchOn());
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].key, "light bulbs");
    ASSERT_EQ(search->GetLabelSlots().size(), 1u);
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_ho2_1");
    EXPECT_EQ(search->GetShownText(), "$ID_CH5_StorageHO_SHint");
    // No fade-in: the label is there at once, at full strength.
    EXPECT_EQ(Label("label_ho2_1"), "Light bulbs (4)");
    search->ShowListEntry(0);
    EXPECT_EQ(AnimationManager::Instance()->FindAnimator(search->GetLabelSlots()[0].Get()), nullptr);

    ref<qhLevel> alive(search);
    const char* counts[] = {"Light bulbs (3)", "Light bulbs (2)", "Light bulbs (1)", ""};
    const char* bulbs[] = {"light bulbs_2", "light bulbs", "light bulbs_3", "light bulbs_1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(bulbs[i]);
        ASSERT_TRUE(alive.IsValid());
        ASSERT_EQ(ValueOf(search, bulbs[i]), 1);
        search->FindObject(search->FindNode(bulbs[i]), false, true);
        Play(2.0f);
        EXPECT_EQ(Label("label_ho2_1"), counts[i]);
    }
    PlayWhileListSearchOn(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(GetGlobalFlag("ch1_StorageHO2_finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(search->GetReturnScene(), "Corridor");
    Strings given;
    for (const auto& record : Inv()->GetRecords()) given.push_back(record.name);
    EXPECT_EQ(given, (Strings{"ch5lamp1", "ch5lamp2", "ch5lamp3", "ch5lamp4"}));
    EXPECT_EQ(Open("InvInfo"), nullptr) << "from the centre, without a popup";
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor");

    // Done stays done: a later visit starts nothing.
    search = Go<qhAdvCh5_StorageHO>("Storage");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
}

}  // namespace
}  // namespace ch5test
