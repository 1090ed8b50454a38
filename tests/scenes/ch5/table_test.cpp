// The table search in the hall (scenes.ch5.TableHO.*): the list every draw
// makes, the cup locked in the table's box and the hourglass behind the
// computer, the key on the box handled as it should be (no wrong click),
// the table and the computer kept across visits, and the brush at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scenes/ch5/TableHO.h"
#include "tests/scenes/ch5/Ch5Fixture.h"

namespace ch5test {
namespace {

using Strings = std::vector<std::string>;

// Runs the search in the hall on the shared chapter fixture, with its unlock flag set before a
// test enters it. The helpers rebuild a first visit as often as a test needs one, so one test can
// go through many random draws.
class TableHO : public Ch5Test {
protected:
    void LoadData() override {
        Ch5Test::LoadData();
        SetGlobalFlag("ch5_TableHO1_unloked", 1);
        Difficulty(1);
    }
    // The search as on the first visit: its scene gone, its flags cleared.
    void Forget() {
        // The scene is left before its flags are cleared, so they are not reset under a search
        // that is still running.
        LeaveScenes();
        // These hold what a visit leaves behind: the stage, the deeds done and the state of the
        // three forced things. A flag missing here would carry over from one seed to the next, and
        // that draw would no longer be a first visit.
        for (const char* name : {"$m_stage", "m_table_opened", "m_verh_opened", "m_comp_on", "m_gun_loaded",
                                 "paintbrush", "hourglass", "cup"})
            SetFlagOf("TableHO", name, -1);
        // The 17 decoys and the three forced things above make up the 20 entries the tests expect.
        for (int i = 1; i <= 17; ++i) SetFlagOf("TableHO", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    // The first visit drawn with the seed, entered as the factory enters it.
    qhAdvCh5_TableHO* Fresh(uint32_t seed) {
        Forget();
        // Seeded after Forget and right before the scene is created, so random numbers used while
        // leaving the old scene cannot shift the draw and a seed gives the same list again.
        platform::Srand(seed);
        // The cast gives null if the scene is missing or of another type, so callers assert the
        // result before using it.
        return dynamic_cast<qhAdvCh5_TableHO*>(manager_->CreateScene("TableHO", 5, "", -1));
    }
    // The first visit of the first seed whose draw the test wants.
    qhAdvCh5_TableHO* FreshWhere(const std::function<bool(qhAdvCh5_TableHO*)>& wanted) {
        // Going through Fresh for a seed clears what a rejected draw left in the flags before the
        // next one is made.
        return FirstDrawWhere<qhAdvCh5_TableHO>([this](uint32_t seed) { return Fresh(seed); }, wanted);
    }
    static bool BothOnShow(qhAdvCh5_TableHO* search) {
        return OnShow(search, "cup") && OnShow(search, "hourglass");
    }
    // A set drops the order and merges duplicates, so two lists compare by content alone; the
    // number of entries has to be checked separately.
    static std::set<std::string> Keys(qhAdventure* scene) {
        std::set<std::string> keys;
        for (const auto& entry : scene->GetEntries()) keys.insert(entry.key);
        return keys;
    }
    // The key taken from the table and used on the box.
    void OpenTable(qhAdvCh5_TableHO* search) {
        // The key has to be in hand first, since a press on the box without it opens nothing. Both
        // zones are hidden unless the cup's entry is on show, so the caller must pick such a draw.
        ClickZone(search, "zone_key");
        ClickZone(search, "zone_box");
    }
};

TEST_F(TableHO, EveryDrawListsTwentyThingsWithTheCupAndTheHourglassWaitingForTheirDeeds) {
    int cupShown = 0, cupSpare = 0, hourglassShown = 0, hourglassSpare = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        qhAdvCh5_TableHO* search = Fresh(seed);
        ASSERT_NE(search, nullptr);
        ASSERT_EQ(search->GetEntries().size(), 20u);
        ASSERT_EQ(search->GetLabelSlots().size(), 8u);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_TRUE(search->IsListSearchOn());
        const std::set<std::string> keys = Keys(search);
        for (const char* key : {"paintbrush", "hourglass", "cup"}) EXPECT_EQ(keys.count(key), 1u) << key;
        // The value tells an entry's state: 1 is on show and findable, 2 is still spare. An entry
        // waiting for its deed reads 4 higher, so the cup and the hourglass below give 5 on show
        // and 6 spare. A found thing reads below zero.
        EXPECT_EQ(ValueOf(search, "paintbrush"), OnShow(search, "paintbrush") ? 1 : 2);
        for (const char* key : {"cup", "hourglass"}) {
            SCOPED_TRACE(key);
            const int32_t at = EntryOf(search, key);
            const bool shown = OnShow(search, key);
            EXPECT_TRUE(search->GetEntries()[static_cast<size_t>(at)].needsAction);
            EXPECT_FALSE(Visible(search, key));
            EXPECT_EQ(ValueOf(search, key), shown ? 5 : 6);
            if (shown) {
                // Entries on show share their index with the label slots, so the entry's position
                // also picks its label. A spare entry has no label to look at, hence the
                // condition.
                TransformNode* slot = search->GetLabelSlots()[static_cast<size_t>(at)].Get();
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(slot->GetColor(), 0xFFFFAA00u) << "orange";
            }
        }
        const bool cup = OnShow(search, "cup"), hourglass = OnShow(search, "hourglass");
        EXPECT_EQ(search->IsKeyAvailable(), cup);
        EXPECT_EQ(Visible(search, "zone_key"), cup);
        EXPECT_EQ(Visible(search, "zone_box"), cup);
        EXPECT_EQ(search->IsComputerAvailable(), hourglass);
        EXPECT_EQ(Visible(search, "zone_comp"), hourglass);
        // The key is drawn in every draw, even when its zone is hidden and it cannot be taken yet.
        EXPECT_TRUE(Visible(search, "bg_key"));
        EXPECT_FALSE(Visible(search, "bg_TableOPEN"));
        EXPECT_FALSE(Visible(search, "bg_ComputerON"));
        (cup ? cupShown : cupSpare)++;
        (hourglass ? hourglassShown : hourglassSpare)++;
    }
    // The draw decides which entries are on show first.
    EXPECT_GT(cupShown, 0);
    // Both outcomes must turn up for each thing, or the checks in the loop would have tested one
    // side of the condition alone.
    EXPECT_GT(cupSpare, 0);
    EXPECT_GT(hourglassShown, 0);
    EXPECT_GT(hourglassSpare, 0);
}

TEST_F(TableHO, TheBoxAnswersOnlyOnceTheCupsEntryIsOnShow) {
    const struct {
        bool cupShown;
        const char* text;
        size_t wrong;
    } cases[] = {
        {false, "", 1},  // the base: a hidden zone, a wrong click
        {true, "$ID_CH5_TableHO_boxlocked", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cupShown);
        qhAdvCh5_TableHO* search =
            FreshWhere([&](qhAdvCh5_TableHO* s) { return OnShow(s, "cup") == c.cupShown; });
        ASSERT_NE(search, nullptr);
        Run(0.6f, 0.02f);
        // Calls hands over the recorded calls and empties the record, so this drops those made on
        // entering and the next one holds just the click's.
        Calls();
        ClickZone(search, "zone_box");
        const Strings calls = Calls();
        EXPECT_EQ(search->GetShownText(), c.text);
        EXPECT_EQ(Played(calls, "ho_wrong"), c.wrong);
        EXPECT_FALSE(search->IsTableOpened());
        EXPECT_EQ(search->GetHeldItem(), nullptr);
    }
}

TEST_F(TableHO, TheKeyOnTheBoxOpensTheTableAndIsNoWrongClick) {
    qhAdvCh5_TableHO* search = FreshWhere([](qhAdvCh5_TableHO* s) { return OnShow(s, "cup"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    ClickZone(search, "zone_key");
    TransformNode* key = search->GetHeldItem();
    ASSERT_NE(key, nullptr);
    // The held item is the key's own picture node from the scene.
    EXPECT_STREQ(key->GetName(), "bg_key");
    Calls();
    ClickZone(search, "zone_box");
    const Strings calls = Calls();
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_TRUE(search->IsTableOpened());
    EXPECT_EQ(Played(calls, "ch1_key2"), 1u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    // The counter is checked besides the sound, so a silent penalty would show up too.
    EXPECT_EQ(search->GetWrongClicks(), 0.0f);
    EXPECT_EQ(SceneFlag("TableHO", "m_table_opened"), 1);
    // One deed raises both flags, so both belong in Forget's list.
    EXPECT_EQ(SceneFlag("TableHO", "m_verh_opened"), 1);
    EXPECT_FALSE(Visible(search, "bg_key"));
    EXPECT_TRUE(Visible(search, "bg_TableOPEN"));
    EXPECT_TRUE(Visible(search, "bg_TableOPEN_Foreground"));
    EXPECT_FALSE(Visible(search, "zone_key"));
    EXPECT_FALSE(Visible(search, "zone_box"));
    const int32_t at = EntryOf(search, "cup");
    EXPECT_FALSE(search->GetEntries()[static_cast<size_t>(at)].needsAction);
    // White replaces the orange of a waiting entry once the deed is done.
    EXPECT_EQ(search->GetLabelSlots()[static_cast<size_t>(at)].Get()->GetColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(Visible(search, "cup"));
    ASSERT_EQ(ValueOf(search, "cup"), 1);
    // Findable: a press on it finds it.
    Run(0.6f, 0.02f);
    // The press lands 5 pixels right of and below the node's position: a cup at (100, 50) is
    // pressed at (105, 55).
    const math::vector2 cup = search->FindNode("cup")->GetWorldPosition();
    Click(static_cast<int>(cup.x) + 5, static_cast<int>(cup.y) + 5);
    EXPECT_LT(ValueOf(search, "cup"), 0);
}

TEST_F(TableHO, TheComputerSwitchedOnShowsTheHourglass) {
    qhAdvCh5_TableHO* search = FreshWhere([](qhAdvCh5_TableHO* s) { return OnShow(s, "hourglass"); });
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    Calls();
    ClickZone(search, "zone_comp");
    Strings calls = Calls();
    EXPECT_TRUE(search->IsComputerOn());
    EXPECT_EQ(Played(calls, "ch5_comp_on"), 1u);
    EXPECT_EQ(SceneFlag("TableHO", "m_comp_on"), 1);
    EXPECT_EQ(SceneFlag("TableHO", "m_gun_loaded"), 1);
    EXPECT_TRUE(Visible(search, "bg_ComputerON"));
    EXPECT_TRUE(Visible(search, "bg_ScreenON"));
    EXPECT_TRUE(Visible(search, "hourglass"));
    EXPECT_EQ(ValueOf(search, "hourglass"), 1);
    EXPECT_FALSE(Visible(search, "zone_comp"));
    // Once on, the hidden zone is the base's: nothing more happens.
    ClickZone(search, "zone_comp");
    calls = Calls();
    EXPECT_EQ(Played(calls, "ch5_comp_on"), 0u);
    EXPECT_EQ(Played(calls, "ho_wrong"), 1u);
}

TEST_F(TableHO, TheTableAndTheComputerStayAsTheyWereAcrossAVisitToTheHall) {
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened);
        qhAdvCh5_TableHO* search = FreshWhere(&BothOnShow);
        ASSERT_NE(search, nullptr);
        const std::set<std::string> keys = Keys(search);
        Run(0.6f, 0.02f);
        if (opened) {
            OpenTable(search);
            ClickZone(search, "zone_comp");
            ASSERT_TRUE(search->IsTableOpened());
            ASSERT_TRUE(search->IsComputerOn());
        }
        SetFlagOf("Hall", "bnot_first", 1);
        ASSERT_NE(Go<qhAdventure>("Hall"), nullptr);
        // Entered without Forget, so the list and the deeds must come back from what was kept. The
        // pointer is taken afresh, as the one from before the trip may no longer hold.
        search = Go<qhAdvCh5_TableHO>("TableHO");
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_EQ(Keys(search), keys) << "the same list";
        EXPECT_EQ(search->IsTableOpened(), opened);
        EXPECT_EQ(search->IsComputerOn(), opened);
        EXPECT_EQ(Visible(search, "bg_TableOPEN"), opened);
        EXPECT_EQ(Visible(search, "bg_TableOPEN_Foreground"), opened);
        EXPECT_EQ(Visible(search, "bg_key"), !opened);
        EXPECT_EQ(Visible(search, "bg_ComputerON"), opened);
        EXPECT_EQ(Visible(search, "bg_ScreenON"), opened);
        for (const char* key : {"cup", "hourglass"}) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(OnShow(search, key));
            EXPECT_EQ(Visible(search, key), opened);
            EXPECT_EQ(ValueOf(search, key), opened ? 1 : 5);
            EXPECT_EQ(search->GetEntries()[static_cast<size_t>(EntryOf(search, key))].needsAction, !opened);
        }
        // Available means that the entry is on show and its deed is still to do: here the cup is
        // on show in both cases, yet an opened table leaves the key unavailable.
        EXPECT_EQ(search->IsKeyAvailable(), !opened);
        EXPECT_EQ(search->IsComputerAvailable(), !opened);
        EXPECT_EQ(Visible(search, "zone_key"), !opened);
        EXPECT_EQ(Visible(search, "zone_box"), !opened);
        EXPECT_EQ(Visible(search, "zone_comp"), !opened);
    }
}

TEST_F(TableHO, CompletingTheSearchGivesTheBrushAndGoesBackToTheHallAfterTheBlock) {
    SetFlagOf("Hall", "bnot_first", 1);
    // With both entries on show from the start, the two deeds can be done up front and no entry is
    // left waiting when FindAll runs.
    qhAdvCh5_TableHO* search = FreshWhere(&BothOnShow);
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    OpenTable(search);
    ClickZone(search, "zone_comp");
    ref<qhLevel> alive(search);
    FindAll(search);
    // Completing the search leads out of the scene, so its survival is checked before the pointer
    // is used again.
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch5brush"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch5_TableHO1_finished"), 1);
    EXPECT_EQ(GetGlobalFlag("ch5_brush_finded"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Hall");
    EXPECT_EQ(CurrentScene(), "TableHO") << "the brush's popup holds the game";
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Hall");
    // The stage is read from the stored flag this time, since the search has been left by now.
    EXPECT_EQ(SceneFlag("TableHO", "$m_stage"), 1);
}

}  // namespace
}  // namespace ch5test
