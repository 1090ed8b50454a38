// The prison (scenes.ch6.Prison.*): every entry opens the first table
// search, whose way shines while a search waits; the camera door asks for
// its key, answers a "ch6_fakel" with its own hint and sends other items
// back; the key opens it, and the dialog behind it leads to the vampire
// guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/Prison.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Drives the prison scene through the chapter's fixture: a test sets global flags or puts an item
// in hand, enters or clicks, then reads back flags, visible nodes and shown text. The flags
// outlive the scene object, so a second entry in the same test meets what the first one left. The
// camera door moves from closed to open with the key, and its dialog comes after the fade.
// Entering returns a new scene pointer, so the old one is replaced before it is used again.
class Prison : public Ch6Test {
protected:
    qhAdvCh6_Prison* Enter() { return Go<qhAdvCh6_Prison>("Prison"); }
    // True only if the zone has a highlight record and that record is forced; a missing record
    // counts as not shining rather than failing.
    static bool Strong(qhAdventure* scene, const char* name) {
        const HighlightRecord* record = HighlightOf(scene, name);
        return record && record->forced;
    }
};

TEST_F(Prison, EveryEntryOpensTheFirstSearchAndTheWayShinesWhileASearchWaits) {
    const struct {
        int32_t finished1, unlocked2, finished2;
        bool shown;
    } cases[] = {
        {-1, -1, -1, true}, {1, -1, -1, false}, {1, 1, -1, true}, {1, 1, 1, false}, {-1, 1, 1, true},
    };
    // The way shines if the first search is unfinished, or if the second is unlocked and
    // unfinished. So 1, 1, -1 shines for the second search, while -1, 1, 1 shines for the first
    // although the second is done.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.finished1) + " " + std::to_string(c.unlocked2) + " " +
                     std::to_string(c.finished2));
        // Put back to -1 in each round, so that the 1 expected below can only come from this
        // entry.
        SetGlobalFlag("ch6_TableHO1_unloked", -1);
        SetGlobalFlag("ch6_TableHO1_finished", c.finished1);
        SetGlobalFlag("ch6_TableHO2_unloked", c.unlocked2);
        SetGlobalFlag("ch6_TableHO2_finished", c.finished2);
        auto* prison = Enter();
        ASSERT_NE(prison, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch6_TableHO1_unloked"), 1);
        EXPECT_EQ(Visible(prison, "zone_goto_TableHO"), c.shown);
        EXPECT_EQ(Strong(prison, "zone_goto_TableHO"), c.shown);
        EXPECT_FALSE(Visible(prison, "bg_door2"));
    }
}

TEST_F(Prison, TheCameraDoorAnswersNothingTheTorchAndAFakelEachInItsWay) {
    auto* prison = Enter();
    ASSERT_NE(prison, nullptr);
    // Two empty-handed clicks give two different texts in this order.
    for (const char* shown : {"$ID_CH6_Prison_Door_0", "$ID_CH6_Prison_Door_1"}) {
        ASSERT_TRUE(Click(prison, "zone_camera"));
        EXPECT_EQ(prison->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
    // The torch is not what the door wants: the base sends it back.
    TransformNode* torch = HoldFromBar(prison, "ch6Torch");
    ASSERT_NE(torch, nullptr);
    EXPECT_FALSE(prison->OnZoneClick(prison->FindNode("zone_camera"), torch));
    ASSERT_TRUE(prison->ReleaseHeldItem(true));
    Run(1.0f, 0.02f);
    EXPECT_TRUE(Has("ch6Torch"));
    Inv()->Clear();
    TransformNode* fakel = HoldFromBar(prison, "ch6_fakel");
    ASSERT_NE(fakel, nullptr);
    ASSERT_TRUE(prison->OnZoneClick(prison->FindNode("zone_camera"), fakel));
    EXPECT_EQ(prison->GetShownText(), "$ID_CH6_Cell2_LockFakel_0");
    EXPECT_NE(prison->GetHeldItem(), nullptr) << "kept in hand";
    EXPECT_FALSE(prison->IsCameraOpen());
    // Still -1 after the refused items; the key moves it to 0 in the next test.
    EXPECT_EQ(GetGlobalFlag("ch6_Blood_Translated"), -1);
}

TEST_F(Prison, TheKeyOpensTheDoorAndTheDialogBehindItLeadsToTheGuard) {
    auto* prison = Enter();
    ASSERT_NE(prison, nullptr);
    TransformNode* key = HoldFromBar(prison, "ch6key");
    ASSERT_NE(key, nullptr);
    // Emptied here so that the single door sound counted below belongs to the key's press.
    StandInCalls().clear();
    ASSERT_TRUE(prison->OnZoneClick(prison->FindNode("zone_camera"), key));
    EXPECT_TRUE(prison->IsCameraOpen());
    EXPECT_EQ(SceneFlag("Prison", "m_camera_open"), 1);
    EXPECT_EQ(GetGlobalFlag("ch6_Blood_Translated"), 0);
    EXPECT_EQ(prison->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch6key")) << "used up";
    EXPECT_FALSE(Visible(prison, "zone_camera"));
    EXPECT_TRUE(Visible(prison, "bg_door2"));
    EXPECT_EQ(Played(Calls(), "ch6_prison_door"), 1u);
    EXPECT_TRUE(prison->GetTutorialNames().empty()) << "the door still fades";
    // At 0.4 seconds the dialog has not begun, at 0.6 it has: the check brackets the door's fade
    // instead of fixing its exact end.
    Run(0.4f, 0.02f);
    EXPECT_TRUE(prison->GetTutorialNames().empty());
    Run(0.2f, 0.02f);
    EXPECT_EQ(prison->GetTutorialNames(), std::vector<std::string>{"dialog_ch6_0"});

    EndDialog();
    // The end of the dialog leaves the scene change waiting as the fade's command, read here
    // before it is carried out.
    const GameCommand* fade = manager_->GetFadeCommand();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->name + " " + fade->argument + " " + std::to_string(fade->chapter),
              "StartAdventure VampireGuard 6");

    // Open, the door is shown and takes no more clicks of its own.
    prison = Enter();
    ASSERT_NE(prison, nullptr);
    EXPECT_TRUE(prison->IsCameraOpen());
    EXPECT_TRUE(Visible(prison, "bg_door2"));
    EXPECT_FALSE(Click(prison, "zone_camera"));
    EXPECT_EQ(prison->GetShownText(), "");
}

}  // namespace
}  // namespace ch6test
