// The right tube's search (scenes.ch6.TubeRightHO.*): set up once with the
// flask on the first entry, searched only once the intersection opened it;
// the empty bottle at its end, back to the intersection; done stays done.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch6/TubeRightHO.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Plays the tube's list search in one visit and reads what a second visit makes of it. Each test
// settles ch6_TubeRightHO1_unloked before Enter(), because the search state is checked straight
// after the entry. Progress shows through the stage, the list, the global flags and the inventory.
// Every Enter() hands back a new scene pointer, which has to replace the one from the visit
// before.
class TubeRightHO : public Ch6Test {
protected:
    void LoadData() override {
        Ch6Test::LoadData();
        Difficulty(1);
    }
    qhAdvCh3_TubeRightHO* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh3_TubeRightHO>("TubeRightHO");
    }
};

TEST_F(TubeRightHO, BeforeTheIntersectionOpensItTheListIsSetUpButNotSearched) {
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_GE(EntryOf(search, "flask"), 0);
}

TEST_F(TubeRightHO, ComingBackMidSearchGoesOnWithTheSameList) {
    SetGlobalFlag("ch6_TubeRightHO1_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->IsListSearchOn());
    TransformNode* first = nullptr;
    // No break, so the last match wins. The flask is passed over because it must still be listed
    // after the return.
    for (const auto& object : search->GetListObjects()) {
        TransformNode* node = object.Get();
        if (node && node->GetValue() == 1 && std::string(node->GetName()) != "flask") first = node;
    }
    ASSERT_NE(first, nullptr);
    // Copied as a string, since the node belongs to the scene that the next Enter() replaces.
    const std::string found = first->GetName();
    search->FindObject(first, false, true);
    Play(2.0f);

    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_TRUE(search->IsListSearchOn());
    // 20 entries at set-up less the one found makes 19.
    EXPECT_EQ(search->GetEntries().size(), 19u) << "the one found stays found";
    EXPECT_EQ(EntryOf(search, found.c_str()), -1) << found;
    EXPECT_GE(EntryOf(search, "flask"), 0);
}

TEST_F(TubeRightHO, TheSearchGivesTheEmptyBottleAndGoesBackToTheIntersectionOnce) {
    SetGlobalFlag("ch6_TubeRightHO1_unloked", 1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->IsListSearchOn());
    ASSERT_FALSE(search->GetLabelSlots().empty());
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_1");
    // Finishing the search leads out of the scene, so this reference proves it still exists before
    // the raw pointer is read again.
    ref<qhLevel> alive(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch6bottle_empty"));
    EXPECT_NE(Open("InvInfo"), nullptr) << "shown with its popup";
    EXPECT_EQ(GetGlobalFlag("ch6_TubeRightHO1_finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_EQ(search->GetReturnScene(), "Intersection");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Intersection");

    // Done stays done, however often the intersection opens it again.
    Inv()->Clear();
    // With the inventory just emptied, a bottle seen after this entry could only come from a
    // second giving.
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_FALSE(Has("ch6bottle_empty"));
}

}  // namespace
}  // namespace ch6test
