// The dig (scenes.ch3.Dig.*): the worker asks for a cold drink, gives the
// hot one back as an empty glass and takes the cold one, which starts his
// dialog; its end leads on to "Koridor3", and only until then does an
// entry start it again. The lift's arrival and the ways' timings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scenes/ch3/Dig.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

using Strings = std::vector<std::string>;

class Dig : public Ch3Test {
protected:
    // The lift's two motions at the dig, each an alpha ramp, so the alpha
    // tells how far it has run.
    void LoadData() override {
        Ch3Test::LoadData();
        const struct {
            const char* name;
            const char* spline;
        } splines[] = {
            {"lift_down_end", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"2\"><Point t=\"0\" "
                              "x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/></Spline></Splines>"},
            {"lift_up_beg", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"1.5\"><Point t=\"0\" "
                            "x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/></Spline></Splines>"},
        };
        for (const auto& s : splines)
            ASSERT_TRUE(LoadSplinesFile(data_.Write(std::string(s.name) + ".xml", s.spline).c_str())) << s.name;
    }

    // The dig at a stage, with the worker on as asked; the scene on show
    // would store its own stage over the test's.
    qhAdvCh3_Dig* EnterAt(int32_t stage, bool workerOn) {
        LeaveScenes();
        Run(0.1f, 0.05f);
        SetFlagOf("Dig", "$m_stage", stage);
        SetGlobalFlag("ch3_worker_on", workerOn ? 1 : -1);
        return Go<qhAdvCh3_Dig>("Dig");
    }
    // How many of the item the player carries (0 for one only asked for).
    static int32_t Carried(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record ? record->count : 0;
    }
    // The command the game fades through; null when none.
    const GameCommand* Fade() const { return manager_->GetFadeCommand(); }

    testutil::TempDir data_;
};

TEST_F(Dig, TheWorkerWantsAColdDrinkAndThenLeadsOn) {
    auto* dig = EnterAt(-1, false);
    ASSERT_NE(dig, nullptr);
    EXPECT_EQ(dig->GetStage(), 0);
    EXPECT_EQ(Clue(3), kOpen);
    EXPECT_TRUE(Visible(dig, "bg_man"));
    EXPECT_TRUE(Visible(dig, "zone_man"));
    EXPECT_NE(HighlightOf(dig, "zone_man"), nullptr);
    EXPECT_NE(HighlightOf(dig, "zone_goto_DigZoom"), nullptr);
    EXPECT_TRUE(dig->GetTutorialNames().empty());

    // Nothing in hand: he asks for the cold drink.
    EXPECT_TRUE(Click(dig, "zone_man"));
    EXPECT_EQ(dig->GetShownText(), "$ID_CH3_DIG_WORKER_0");
    EXPECT_TRUE(Has("Plastic_glass_cold"));
    EXPECT_EQ(Carried("Plastic_glass_cold"), 0) << "asked for, not owned";
    EXPECT_EQ(HighlightOf(dig, "zone_man"), nullptr);
    Inv()->Clear();

    // The hot one: poured out, the empty glass comes back.
    Run(0.5f, 0.05f);
    TransformNode* hot = HoldFromBar(dig, "Plastic_glass_hot");
    ASSERT_NE(hot, nullptr);
    StandInCalls().clear();
    ASSERT_TRUE(dig->OnZoneClick(dig->FindNode("zone_man"), hot));
    EXPECT_EQ(dig->GetShownText(), "$ID_CH3_DIG_WORKER_HOT");
    EXPECT_FALSE(Has("Plastic_glass_hot"));
    EXPECT_EQ(Carried("Plastic_glass"), 1);
    EXPECT_EQ(Played(Calls(), "ch3_water"), 1u);
    EXPECT_FALSE(dig->IsWorkerOn());
    EXPECT_EQ(GetGlobalFlag("ch3_worker_on"), -1);

    // The empty glass is no drink: the base has it.
    Run(0.5f, 0.05f);
    TransformNode* empty = HoldFromBar(dig, "Plastic_glass");
    ASSERT_NE(empty, nullptr);
    dig->OnZoneClick(dig->FindNode("zone_man"), empty);
    EXPECT_FALSE(dig->IsWorkerOn());
    dig->ReleaseHeldItem(true);
    Inv()->Clear();

    // The cold one: he drinks, works and talks.
    Run(0.5f, 0.05f);
    TransformNode* cold = HoldFromBar(dig, "Plastic_glass_cold");
    ASSERT_NE(cold, nullptr);
    ASSERT_TRUE(dig->OnZoneClick(dig->FindNode("zone_man"), cold));
    EXPECT_TRUE(dig->IsWorkerOn());
    EXPECT_EQ(GetGlobalFlag("ch3_worker_on"), 1);
    EXPECT_EQ(dig->GetStage(), 1);
    EXPECT_EQ(Clue(3), kSettled);
    EXPECT_EQ(Carried("Plastic_glass_cold"), 0) << "used up";
    EXPECT_EQ(dig->GetTutorialNames(), Strings{"dialog_ch3_0"});
    EXPECT_TRUE(dig->IsInputLocked());
    EXPECT_EQ(Played(Calls(), "ch3_water"), 1u);
    Run(1.1f, 0.05f);
    EXPECT_EQ(Alpha(dig, "bg_man"), 0u);

    // A working worker takes no clicks of his own.
    EXPECT_FALSE(Click(dig, "zone_man"));

    EndDialog();
    EXPECT_EQ(dig->GetStage(), 2);
    const GameCommand* fade = Fade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->name, "StartAdventure");
    EXPECT_EQ(fade->argument, "Koridor3");
    EXPECT_EQ(fade->chapter, 3);
    EXPECT_EQ(fade->kind, GameCommand::KIND_FADE);
    EXPECT_FLOAT_EQ(fade->duration, 1.3f);
}

TEST_F(Dig, EachEntryByStage) {
    const struct {
        int32_t stage;
        bool workerOn;
        int32_t after;  // the stage the entry leaves
        bool dialog;
    } cases[] = {
        {-1, false, 0, false}, {0, false, 0, false}, {1, true, 1, true}, {2, true, 2, false}, {3, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        auto* dig = EnterAt(c.stage, c.workerOn);
        ASSERT_NE(dig, nullptr);
        EXPECT_EQ(dig->GetStage(), c.after);
        EXPECT_EQ(dig->GetTutorialNames().empty(), !c.dialog);
        EXPECT_EQ(Visible(dig, "bg_man"), !c.workerOn);
        EXPECT_EQ(Visible(dig, "zone_man"), !c.workerOn);
        EXPECT_EQ(HighlightOf(dig, "zone_man") != nullptr, !c.workerOn);
    }
    // The lamp shines once the close-up's lamp is mended.
    for (const bool lit : {false, true}) {
        SetGlobalFlag("ch3_Dig_light_on", lit ? 1 : -1);
        auto* dig = EnterAt(2, true);
        ASSERT_NE(dig, nullptr);
        EXPECT_EQ(Visible(dig, "bg_Light"), lit);
    }
}

TEST_F(Dig, TheLiftArrivesAndLeavesSlowly) {
    // From the lift: its arrival from 1.5 s of 2 on.
    ASSERT_NE(Go<qhAdventure>("Lift"), nullptr);
    manager_->StartAdventure("Dig", 3, true);
    qhAdvCh3_Dig* dig = nullptr;
    // The lift's own way down: a 0.5-s wait, then a 1.0-s fade.
    for (int frame = 0; frame < 200 && !dig; ++frame) {
        Frame(0.01f);
        dig = dynamic_cast<qhAdvCh3_Dig*>(Current());
    }
    ASSERT_NE(dig, nullptr);
    Frame(0.01f);
    EXPECT_NEAR(static_cast<double>(Alpha(dig, "bg_lift")), 0.75 * 255, 8.0);
    Run(0.6f, 0.05f);
    EXPECT_EQ(Alpha(dig, "bg_lift"), 255u);

    // From elsewhere the lift stands still.
    dig = EnterAt(0, false);
    ASSERT_NE(dig, nullptr);
    EXPECT_EQ(Alpha(dig, "bg_lift"), 255u);

    // Up: a 0.5-s wait with the lift rising, then a 1.0-s fade.
    StandInCalls().clear();
    ASSERT_TRUE(dig->OnZoneClick(dig->FindNode("zone_goto_Lift"), nullptr));
    EXPECT_EQ(Played(Calls(), "ch3_lift"), 1u);
    ASSERT_EQ(manager_->GetTimedCommands().size(), 1u);
    const GameCommand& up = *manager_->GetTimedCommands().front();
    EXPECT_EQ(up.argument, "Lift");
    EXPECT_FLOAT_EQ(up.delay, 0.5f);
    EXPECT_FLOAT_EQ(up.duration, 1.0f);
    EXPECT_EQ(up.kind, GameCommand::KIND_FADE);
    EXPECT_TRUE(dig->IsInputLocked()) << "no other way while the lift rises";
    Run(0.4f, 0.02f);
    EXPECT_LT(Alpha(dig, "bg_lift"), 255u);
    EXPECT_EQ(Fade(), nullptr);
    Run(0.2f, 0.02f);
    ASSERT_NE(Fade(), nullptr);
    EXPECT_FLOAT_EQ(Fade()->duration, 1.0f);
    Run(1.2f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Lift");

    // The close-up keeps the base's timing; the worker's corridor fades
    // over 1.3 s (the last step: the fixture has no corridor to enter).
    const struct {
        const char* way;
        bool slow;
    } ways[] = {{"zone_goto_DigZoom", false}, {"zone_goto_Koridor3", true}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        dig = EnterAt(2, true);
        ASSERT_NE(dig, nullptr);
        ASSERT_TRUE(dig->OnZoneClick(dig->FindNode(w.way), nullptr));
        EXPECT_TRUE(manager_->GetTimedCommands().empty());
        ASSERT_NE(Fade(), nullptr);
        EXPECT_EQ(Fade()->argument, std::string(w.way).substr(10));
        EXPECT_EQ(Fade()->duration == 1.3f, w.slow);
        if (!w.slow) Run(2.0f, 0.05f);
    }
}

}  // namespace
}  // namespace ch3test
