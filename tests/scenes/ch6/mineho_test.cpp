// The mine's search (scenes.ch6.MineHO.*): set up on the first entry with
// the valve and never a dynamite stick, searched only once the mine opened
// it; the valve at its end; the sticks' search on the first entry after the
// entrance hall opened it, counted on its one label, its hint once; the
// dynamite at its end, once; each back to the mine; done stays done.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch6/MineHO.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

const char* const kSticks[] = {"dynamite stick", "dynamite stick_1", "dynamite stick_2", "dynamite stick_3"};

class MineHO : public Ch6Test {
protected:
    void LoadData() override {
        Ch6Test::LoadData();
        Difficulty(1);
    }
    qhAdvCh3_MineHO* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh3_MineHO>("MineHO");
    }
    // The search completed with its reward, its flag, its stage and the way
    // back set; that way leads to a mine the fixture does not have, whose
    // refusal is let pass before the next entry.
    void FindAllAndLeave(qhAdvCh3_MineHO* search, const char* reward, const char* flag, int32_t stage) {
        ref<qhLevel> alive(search);
        FindAll(search);
        ASSERT_TRUE(alive.IsValid());
        EXPECT_FALSE(search->IsListSearchOn());
        EXPECT_TRUE(Has(reward)) << reward;
        EXPECT_EQ(GetGlobalFlag(flag), 1) << flag;
        EXPECT_EQ(search->GetStage(), stage);
        EXPECT_EQ(search->GetReturnScene(), "Mine");
        Run(3.0f, 0.02f);
    }
};

TEST_F(MineHO, TheFirstEntrySetsUpTheValvesListWhichWaitsForTheMine) {
    SetGlobalFlag("ch6_MineHO2_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_GE(EntryOf(search, "faucet"), 0);
    EXPECT_EQ(EntryOf(search, "dynamite stick"), -1) << "the second search's, even when it is open";
    for (const char* stick : kSticks) EXPECT_NE(ValueOf(search, stick), 1) << stick << " findable";
}

TEST_F(MineHO, TheStagesRunFromTheValveToTheCountedSticksAndStayDone) {
    SetGlobalFlag("ch6_MineHO1_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsListSearchOn());
    ASSERT_FALSE(search->GetLabelSlots().empty());
    EXPECT_EQ(std::string(search->GetLabelSlots()[0].Get()->GetName()).rfind("label_ho1_", 0), 0u);
    FindAllAndLeave(search, "ch6valve", "ch6_MineHO1_finished", 1);
    EXPECT_FALSE(Has("ch6dinamit"));

    // Done, and the second not opened yet: nothing to search.
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetShownText(), "");

    SetGlobalFlag("ch6_MineHO2_unloked", 1);
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_TRUE(search->IsListSearchOn());
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].key, "dynamite stick");
    ASSERT_EQ(search->GetLabelSlots().size(), 1u);
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_ho2_1");
    EXPECT_EQ(search->GetShownText(), "$ID_CH6_MineHO_SHint");
    EXPECT_EQ(Label("label_ho2_1"), "Dynamite (4)");
    for (const char* stick : kSticks) EXPECT_EQ(ValueOf(search, stick), 1) << stick;

    // Coming back mid-search: the same one entry, no hint again, the count goes on.
    search->FindObject(search->FindNode("dynamite stick_2"), false, true);
    Play(2.0f);
    EXPECT_EQ(Label("label_ho2_1"), "Dynamite (3)");
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    EXPECT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetShownText(), "");
    EXPECT_EQ(Label("label_ho2_1"), "Dynamite (3)");

    Inv()->Clear();
    FindAllAndLeave(search, "ch6dinamit", "ch6_MineHO2_finished", 3);
    EXPECT_FALSE(Has("ch6valve")) << "the first reward is not given again";

    // Done stays done: no search, no second dynamite.
    Inv()->Clear();
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
    Play(1.0f);
    EXPECT_FALSE(Has("ch6dinamit"));
}

}  // namespace
}  // namespace ch6test
