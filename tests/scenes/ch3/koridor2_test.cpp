// The vent's corridor (scenes.ch3.Koridor2.*): each entry's stage and talk
// over the vent's flags (the first visit's talk only on a first visit, the
// jammed fan's talk until its end unlocks the code lock), what the entry
// shows, and the worker's talks, each once a game, with the clicks that
// fall through to the gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Koridor2.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

using Strings = std::vector<std::string>;

class Koridor2 : public Ch3Test {
protected:
    qhAdvCh3_Koridor2* Enter() { return Go<qhAdvCh3_Koridor2>("Koridor2"); }
    // The corridor entered with its stage stored and the vent's flags as
    // asked.
    qhAdvCh3_Koridor2* EnterWith(int32_t stage, bool hint, bool grate, bool crowbar) {
        // A silhouette joining the bar holds the ways for a moment.
        Run(0.6f, 0.02f);
        LeaveScenes();
        SetFlagOf("Koridor2", "$m_stage", stage);
        SetGlobalFlag("ch3_vint_hint_on", hint ? 1 : -1);
        SetGlobalFlag("ch3_reshetka_off", grate ? 1 : -1);
        SetGlobalFlag("ch3_lom_on", crowbar ? 1 : -1);
        return Enter();
    }
};

TEST_F(Koridor2, EachEntryMovesTheStageAndTalksAsTheVentStands) {
    const struct {
        int32_t stored;
        bool hint, grate, crowbar;
        int32_t stage;
        Strings dialogs;
    } cases[] = {
        {-1, false, false, false, 0, {"dialog_ch3_3"}},
        {0, false, false, false, 0, {}},
        {0, true, false, false, 1, {}},
        {0, false, true, false, 2, {}},
        {1, true, true, false, 2, {}},
        {0, true, true, true, 2, {"dialog_ch3_6"}},
        {1, true, true, true, 2, {"dialog_ch3_6"}},
        {2, true, true, true, 2, {"dialog_ch3_6"}},
        // Everything done before the first visit: the fan's talk, not the first visit's.
        {-1, true, true, true, 2, {"dialog_ch3_6"}},
        {3, true, true, true, 3, {}},
        // A stage no visit stores: a first visit.
        {7, false, false, false, 0, {"dialog_ch3_3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.hint) + std::to_string(c.grate) +
                     std::to_string(c.crowbar));
        SetGlobalFlag("ch3_koridor2_on", -1);
        auto* corridor = EnterWith(c.stored, c.hint, c.grate, c.crowbar);
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch3_koridor2_on"), 1);
        EXPECT_EQ(corridor->GetStage(), c.stage);
        EXPECT_EQ(corridor->GetTutorialNames(), c.dialogs);
        EXPECT_EQ(Visible(corridor, "bg_out_active"), !c.crowbar);
        EXPECT_EQ(Visible(corridor, "bg_vent_anim"), !c.crowbar);
        EXPECT_EQ(Visible(corridor, "bg_lom_inside"), c.crowbar);
        EXPECT_EQ(Visible(corridor, "bg_reshetka"), !c.grate);
        EXPECT_EQ(Visible(corridor, "bg_reshetka_on_floor"), c.grate);
        EXPECT_FALSE(Visible(corridor, "bg_in_active"));
        EXPECT_EQ(Looping(corridor, "ch3_vent"), !c.crowbar);
        if (!c.dialogs.empty()) EndDialog();
    }
}

TEST_F(Koridor2, TheFansTalkEndUnlocksTheCodeLockAndAsksForTheCamera) {
    auto* corridor = EnterWith(2, true, true, true);
    ASSERT_NE(corridor, nullptr);
    ASSERT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch3_6"});
    EndDialog();
    EXPECT_EQ(corridor->GetStage(), 3);
    EXPECT_EQ(GetGlobalFlag("ch3_unlock_code"), 1);
    const qhInventory::Record* needed = Inv()->FindRecord("Photocamera");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_EQ(Clue(8), 1);

    // A talk's end at another stage unlocks nothing.
    SetGlobalFlag("ch3_unlock_code", -1);
    corridor = EnterWith(-1, false, false, false);
    ASSERT_NE(corridor, nullptr);
    EndDialog();
    EXPECT_EQ(corridor->GetStage(), 0);
    EXPECT_EQ(GetGlobalFlag("ch3_unlock_code"), -1);
}

TEST_F(Koridor2, EachOfTheWorkersTalksComesOnceAndTheRestIsTheGate) {
    const struct {
        const char* name;
        int32_t stored;
        bool hint, grate, crowbar, screwdriver;
        const char* dialog;  // null: the gate's text
    } cases[] = {
        {"stage 0", 0, false, false, false, false, "dialog_ch3_4"},
        {"stage 1 without the screwdriver", 1, true, false, false, false, "dialog_ch3_5"},
        {"stage 1 with the screwdriver", 1, true, false, false, true, nullptr},
        {"stage 2", 2, true, true, false, false, nullptr},
        {"stage 3", 3, true, true, true, false, "dialog_ch3_6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* d : {"dialog_ch3_4", "dialog_ch3_5", "dialog_ch3_6"}) SetSeenCount(d, -1);
        Inv()->RemoveByName("Screw-driver");
        if (c.screwdriver) {
            ASSERT_TRUE(Inv()->AddFromCenter("Screw-driver", false));
        }
        auto* corridor = EnterWith(c.stored, c.hint, c.grate, c.crowbar);
        ASSERT_NE(corridor, nullptr);
        ASSERT_EQ(corridor->GetStage(), c.stored);
        ASSERT_TRUE(corridor->GetTutorialNames().empty());
        for (int click = 0; click < 2; ++click) {
            SCOPED_TRACE(click);
            corridor->CloseTutorialText();
            EXPECT_TRUE(Click(corridor, "zone_Man"));
            if (c.dialog) {
                EXPECT_EQ(Count(corridor->GetTutorialNames(), c.dialog), 1u) << "once";
                EXPECT_EQ(GetSeenCount(c.dialog), 1);
                EXPECT_NE(corridor->GetShownText(), "$ID_CH3_GATE");
                if (click == 0) EndDialog();
            } else {
                EXPECT_TRUE(corridor->GetTutorialNames().empty());
                EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_GATE");
            }
        }
        // The gate itself, at every stage.
        corridor->CloseTutorialText();
        EXPECT_TRUE(Click(corridor, "zone_Gate"));
        EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_GATE");
    }
}

}  // namespace
}  // namespace ch3test
