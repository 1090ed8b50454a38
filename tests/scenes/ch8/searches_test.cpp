// Chapter 8's two searches (scenes.ch8.Searches.*), the canteen's and the
// reliquary's, one pattern with their own values: the first list set up on
// the first entry without the second's object, searched only once its flag
// is set; its end gives the first reward once and goes back; the second
// list from the first entry after its flag, its reward once, back again;
// done stays done.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch8/CaninaHO.h"
#include "scenes/ch8/ReliquaireHO.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

class Searches : public Ch8Test {
protected:
    void LoadData() override {
        Ch8Test::LoadData();
        Difficulty(1);
    }
    qhAdvCh8_Search* Enter(const char* scene) {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh8_Search>(scene);
    }
    static std::string FirstLabel(qhAdventure* search) {
        const auto& slots = search->GetLabelSlots();
        return !slots.empty() && slots[0].Get() ? slots[0].Get()->GetName() : "";
    }
    static int32_t Count(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record ? record->count : 0;
    }
};

TEST_F(Searches, EachSearchRunsItsStagesFromTheFirstRewardToTheSecond) {
    struct Case {
        const char* scene;
        const Ch8SearchValues& values;
        // The key the second list asks for (its object's).
        const char* secondKey;
    };
    const Case cases[] = {
        {"CaninaHO", qhAdvCh8_CaninaHO::kValues, "egg"},
        {"ReliquaireHO", qhAdvCh8_ReliquaireHO::kValues, "mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const Ch8SearchValues& v = c.values;

        // Opened as the game opens it before the first entry.
        SetGlobalFlag(v.firstFlag, 1);
        auto* search = Enter(c.scene);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 0);
        EXPECT_EQ(search->GetEntries().size(), static_cast<size_t>(v.firstRefill));
        EXPECT_GE(EntryOf(search, v.firstObject), 0);
        EXPECT_EQ(EntryOf(search, c.secondKey), -1) << "kept for the second search";
        EXPECT_TRUE(search->IsListSearchOn());
        EXPECT_EQ(FirstLabel(search).rfind("label_ho1_", 0), 0u) << FirstLabel(search);
        ref<qhLevel> alive(search);
        FindAll(search);
        ASSERT_TRUE(alive.IsValid());
        EXPECT_EQ(search->GetStage(), 1);
        EXPECT_EQ(Count(v.firstReward), 1);
        EXPECT_EQ(GetGlobalFlag(v.firstDoneFlag), 1);
        EXPECT_EQ(search->GetReturnScene(), v.returnScene);
        Run(3.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), v.returnScene);

        // Done, the second not open: nothing to search, no second reward.
        search = Enter(c.scene);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 1);
        EXPECT_FALSE(search->IsListSearchOn());
        EXPECT_EQ(Count(v.firstReward), 1);

        SetGlobalFlag(v.secondFlag, 1);
        search = Enter(c.scene);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 2);
        EXPECT_TRUE(search->IsListSearchOn());
        EXPECT_EQ(search->GetEntries().size(), static_cast<size_t>(v.secondRefill));
        EXPECT_GE(EntryOf(search, c.secondKey), 0);
        EXPECT_EQ(EntryOf(search, v.firstObject), -1) << "found in the first";
        EXPECT_EQ(FirstLabel(search).rfind("label_ho2_", 0), 0u) << FirstLabel(search);
        alive = ref<qhLevel>(search);
        FindAll(search);
        ASSERT_TRUE(alive.IsValid());
        EXPECT_EQ(search->GetStage(), 3);
        EXPECT_EQ(Count(v.secondReward), 1);
        EXPECT_EQ(Count(v.firstReward), 1);
        EXPECT_EQ(GetGlobalFlag(v.secondDoneFlag), 1);
        Run(3.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), v.returnScene);

        search = Enter(c.scene);
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->GetStage(), 3);
        EXPECT_FALSE(search->IsListSearchOn());
        EXPECT_EQ(Count(v.secondReward), 1);
    }
}

// Entered before its flag, a search sets up its list and waits; the list,
// never searched, is not kept, and the next entry sets it up again rather
// than end an empty search with its reward. The second search's flag set
// before the first search was done waits for the first search.
TEST_F(Searches, AnEarlyEntryAndAnEarlySecondFlagWaitForTheFirstSearch) {
    auto* search = Enter("CaninaHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 12u);

    SetGlobalFlag("ch8_CaninaHO1_unloked", 1);
    SetGlobalFlag("ch8_CaninaHO2_unloked", 1);
    search = Enter("CaninaHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_TRUE(search->IsListSearchOn());
    EXPECT_FALSE(Has("ch8_knife"));
    EXPECT_GE(EntryOf(search, "knife"), 0);
    EXPECT_EQ(EntryOf(search, "egg"), -1);
    FindAll(search);
    Run(3.0f, 0.02f);
    search = Enter("CaninaHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_GE(EntryOf(search, "egg"), 0);
}

}  // namespace
}  // namespace ch8test
