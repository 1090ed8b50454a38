// The table searched twice (scenes.ch7.TableHO.*): set up on the first
// entry with the key and never the scissors, searched only once the box
// opened it; the key at the end of the first search, the scissors' search
// on the first entry after the lamp opened it, the scissors at its end;
// each back to the entrance.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch7/TableHO.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

class TableHO : public Ch7Test {
protected:
    void LoadData() override {
        Ch7Test::LoadData();
        Difficulty(1);
    }
    qhAdvCh7_TableHO* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh7_TableHO>("TableHO");
    }
    static std::string FirstLabel(qhAdventure* search) {
        const auto& slots = search->GetLabelSlots();
        return !slots.empty() && slots[0].Get() ? slots[0].Get()->GetName() : "";
    }
};

TEST_F(TableHO, TheFirstEntrySetsUpTheKeysListWhichWaitsForTheBox) {
    // Before the box was entered the way here is hidden; entered anyway,
    // the table shows without its list.
    SetGlobalFlag("ch7_TableHO2_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_GE(EntryOf(search, "key"), 0);
    EXPECT_EQ(EntryOf(search, "scissors"), -1) << "the second search's, even when it is open";
}

TEST_F(TableHO, TheStagesRunFromTheKeyToTheScissorsEachBackToTheEntrance) {
    SetGlobalFlag("ch7_TableHO1_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_TRUE(search->IsListSearchOn());
    EXPECT_EQ(FirstLabel(search).rfind("label_ho1_", 0), 0u) << FirstLabel(search);
    EXPECT_GE(EntryOf(search, "key"), 0);
    EXPECT_EQ(EntryOf(search, "scissors"), -1);
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch7_key"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_FALSE(Has("ch7_scissors"));
    EXPECT_EQ(GetGlobalFlag("ch7_TableHO1_finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Entrance");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Entrance");

    // Done, and the second not opened yet: nothing to search.
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());

    SetGlobalFlag("ch7_TableHO2_unloked", 1);
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_GE(EntryOf(search, "scissors"), 0);
    EXPECT_EQ(EntryOf(search, "key"), -1) << "found in the first";
    EXPECT_EQ(FirstLabel(search).rfind("label_ho2_", 0), 0u) << FirstLabel(search);
    alive = ref<qhLevel>(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch7_scissors"));
    EXPECT_EQ(GetGlobalFlag("ch7_TableHO2_finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(search->GetReturnScene(), "Entrance");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Entrance");

    // Done stays done.
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
}

TEST_F(TableHO, TheFireIsHeardUntilTheLastFireIsOut) {
    for (int32_t out : {-1, 1}) {
        SCOPED_TRACE(out);
        SetGlobalFlag("ch7_fire2_off", out);
        auto* search = Enter();
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(Looping(search, "ch7_fire"), out < 0);
    }
}

}  // namespace
}  // namespace ch7test
