// The lift (scenes.ch3.Lift.*): what each entry shows and starts, the note
// that holds the scene until its close button (read on the note; the way
// down, hidden until the lift opens, takes no press), the fuel and the water
// draining on its timetable, the puzzle's zone by stage, the opening after
// the puzzle (dropped whole when the scene goes first) and the way down and
// back up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Functors.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "scenes/ch3/Lift.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ChapterFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace ch3test {
namespace {

// Chapter 3's fixture with the lift puzzle's stand-in.
class Lift : public scenetest::ChapterSceneTest {
protected:
    Lift() : ChapterSceneTest({3, {"ch3_models.xml"}, {"ch3_panels.xml"}, {}, {"RGPuzzle"}}) {}

    // Besides the chapter's fixture: the pump's endless turn, the note's
    // arrival, the lift's two motions (each an alpha ramp, so the alpha
    // tells how far it has run), the light's blink and the cable's sparks.
    void LoadData() override {
        ChapterSceneTest::LoadData();
        const struct {
            const char* name;
            const char* spline;
        } splines[] = {
            {"pompa_turn", "<Splines loop=\"true\"><Spline type=\"rotation\" time=\"1\"><Point t=\"0\" x=\"0\"/>"
                           "<Point t=\"1\" x=\"6.28\"/></Spline></Splines>"},
            {"note_app", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"0.5\"><Point t=\"0\" "
                         "x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/></Spline></Splines>"},
            {"lift_down_beg", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"1.5\"><Point t=\"0\" "
                              "x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/></Spline></Splines>"},
            {"lift_up_end", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"2\"><Point t=\"0\" "
                            "x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/></Spline></Splines>"},
            {"blinkmain_blink_anim", "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"0.6\"><Point t=\"0\" "
                                     "x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/></Spline></Splines>"},
        };
        for (const auto& s : splines)
            ASSERT_TRUE(LoadSplinesFile(data_.Write(std::string(s.name) + ".xml", s.spline).c_str())) << s.name;
        const std::string sparks = data_.Write(
            "lift_particles.xml",
            "<Particles><Particle name=\"sparkles\" limit=\"20\" intensity=\"10\" texture=\"data/tex/box.png\">"
            "<lifetime val=\"0.3\"/></Particle></Particles>");
        ASSERT_TRUE(LoadDataFile(sparks.c_str(), nullptr));
    }

    // The lift entered behind the fade, stepped in small frames so that the
    // test's clock starts in the frame the scene entered.
    qhAdvCh3_Lift* EnterNow() {
        manager_->StartAdventure("Lift", 3, true);
        for (int frame = 0; frame < 100; ++frame) {
            Frame(0.01f);
            if (auto* lift = dynamic_cast<qhAdvCh3_Lift*>(Current())) return lift;
        }
        return nullptr;
    }
    // The lift at a stage, with the fuel in from stage 1 on and the puzzle
    // won as asked.
    qhAdvCh3_Lift* EnterAt(int32_t stage, bool won) {
        // The scene on show would store its own stage over the test's.
        LeaveScenes();
        Run(0.1f, 0.05f);
        SetFlagOf("Lift", "$m_stage", stage);
        if (stage >= 1) SetFlagOf("Lift", "m_bensin_on", 1);
        if (won) SetGlobalFlag("LiftPuzzleComplete", 1);
        return EnterNow();
    }

    // The pump's wheel turns (its animation runs and is not paused).
    static bool PumpRuns() {
        PaneObject* pump = PanelManager::Instance()->FindPanel("Main_pompa");
        PanelControl* wheel = pump ? pump->FindChild<PanelControl>("pompa_wheel") : nullptr;
        Animator* turning = wheel ? AnimationManager::Instance()->FindAnimator(wheel) : nullptr;
        return turning && !turning->IsPaused();
    }
    static bool HasCaption() {
        TransformNode* pointer = Gfx::Instance()->GetCursorNode();
        return pointer && pointer->FindChild<TransformNode>("_caption_") != nullptr;
    }
    // How many of the item the player carries (0 for one only asked for).
    static int32_t Carried(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record ? record->count : 0;
    }
    static void RunNoteClose() {
        Functors* functors = Functors::Instance();
        functors->RunAction(functors->FindAction("LiftNoteClose"), nullptr);
    }

    testutil::TempDir data_;
};

TEST_F(Lift, EachEntryShowsTheStageAndHoldsThePumpStill) {
    auto* lift = EnterNow();
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->GetStage(), 0);
    EXPECT_EQ(Clue(0), kOpen);
    EXPECT_EQ(Clue(1), 0);
    EXPECT_NE(Open("Main_ch3_Lift_1"), nullptr);
    EXPECT_NE(Open("Main_pompa"), nullptr);
    EXPECT_FALSE(PumpRuns());
    ASSERT_NE(lift->GetSparkles(), nullptr);
    EXPECT_EQ(lift->GetSparkles()->GetParent(), lift->FindNode("bg_sparkles"));
    EXPECT_NE(lift->FindLoopSound("ch3_cable"), nullptr);
    EXPECT_NE(HighlightOf(lift, "zone_note"), nullptr);
    EXPECT_NE(HighlightOf(lift, "zone_nasos"), nullptr);
    EXPECT_NE(HighlightOf(lift, "zone_gomg_RGPuzzle"), nullptr);

    // Which layers each stage shows (the note and its black screen never).
    const std::vector<const char*> names{"bg_foreground_0A",   "bg_cover_on", "bg_cover_off", "bg_Chain_opend",
                                         "bg_Chain_closed",    "bg_whater",   "bg_puzzle",    "bg_lift_light_off",
                                         "zone_nasos",         "zone_goto_Dig", "zone_gomg_RGPuzzle",
                                         "zone_note"};
    const struct {
        int32_t stage;
        std::vector<bool> shown;  // in the order of names
    } cases[] = {
        {0, {false, false, true, false, true, true, true, true, true, false, true, true}},
        {1, {true, false, true, false, true, false, true, true, false, false, true, true}},
        {2, {true, true, false, true, false, false, false, false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        lift = EnterAt(c.stage, c.stage == 2);
        ASSERT_NE(lift, nullptr);
        EXPECT_EQ(lift->GetStage(), c.stage);
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Visible(lift, names[i]), c.shown[i]) << names[i];
        EXPECT_FALSE(Visible(lift, "bg_lift_note"));
        EXPECT_FALSE(Visible(lift, "bg_black_screen"));
        EXPECT_FALSE(Visible(lift, "bg_note_close"));
        EXPECT_FALSE(PumpRuns());
        EXPECT_EQ(lift->FindLoopSound("ch3_cable") != nullptr, c.stage == 0);
        EXPECT_EQ(lift->GetSparkles() != nullptr, c.stage == 0);
        EXPECT_EQ(lift->IsFuelIn(), c.stage >= 1);
        EXPECT_EQ(HighlightOf(lift, "zone_goto_Dig") != nullptr, c.stage == 2);
    }
}

TEST_F(Lift, TheNoteHoldsTheSceneUntilItsCloseButton) {
    auto* lift = EnterNow();
    ASSERT_NE(lift, nullptr);
    Run(0.5f, 0.02f);
    // The hidden way down takes no press of its own, with or without the
    // fuel: the note does.
    for (const int32_t stage : {0, 1}) {
        SCOPED_TRACE(stage);
        lift = EnterAt(stage, false);
        ASSERT_NE(lift, nullptr);
        EXPECT_FALSE(Click(lift, "zone_goto_Dig"));
        EXPECT_FALSE(lift->IsNoteOpen());
        EXPECT_FALSE(Visible(lift, "bg_lift_note"));
        EXPECT_EQ(Clue(1), 0);
    }
    SetFlagOf("Lift", "m_bensin_on", -1);
    lift = EnterAt(0, false);
    ASSERT_NE(lift, nullptr);
    Run(0.5f, 0.02f);
    // Pressed where the note and the hidden way lie both.
    ClickZone(lift, "zone_note");
    EXPECT_TRUE(lift->IsNoteOpen());
    EXPECT_EQ(CurrentScene(), "Lift") << "no way down yet";
    EXPECT_TRUE(Visible(lift, "bg_lift_note"));
    EXPECT_TRUE(Visible(lift, "bg_black_screen"));
    EXPECT_TRUE(Visible(lift, "bg_note_close"));
    EXPECT_EQ(HighlightOf(lift, "zone_note"), nullptr);
    EXPECT_EQ(Clue(1), kOpen);
    EXPECT_EQ(Clue(2), kOpen);
    EXPECT_TRUE(lift->IsInputLocked());

    // Locked for good: the pump's hint does not come.
    Run(2.0f, 0.05f);
    ClickZone(lift, "zone_nasos");
    EXPECT_TRUE(lift->IsInputLocked());
    EXPECT_EQ(lift->GetShownText(), "");

    // The close button, with its caption on the pointer.
    Gfx::Instance()->SetCursorCaption("$ID_CURSOR_EXIT", "box", nullptr);
    ASSERT_TRUE(HasCaption());
    const math::vector2 close = lift->FindNode("bg_note_close")->GetWorldPosition();
    Click(static_cast<int>(close.x) + 4, static_cast<int>(close.y) + 4);
    Run(0.1f, 0.02f);
    EXPECT_FALSE(lift->IsNoteOpen());
    EXPECT_FALSE(lift->IsInputLocked());
    EXPECT_FALSE(Visible(lift, "bg_note_close"));
    EXPECT_FALSE(HasCaption());
    Run(0.4f, 0.02f);
    EXPECT_EQ(Alpha(lift, "bg_lift_note"), 0u);
    EXPECT_EQ(Alpha(lift, "bg_black_screen"), 0u);
    ClickZone(lift, "zone_nasos");
    EXPECT_EQ(lift->GetShownText(), "$ID_CH3_LIFT1_NASOS_0");

    // Without a note open the action leaves the scene's lock alone.
    lift->SetInputLock(true);
    RunNoteClose();
    EXPECT_TRUE(lift->IsInputLocked());
    lift->SetInputLock(false);

    // Elsewhere it does nothing either.
    auto* corridor = Go<qhAdventure>("Koridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(Open("Main_pompa"), nullptr) << "the lift's panels go with it";
    EXPECT_EQ(Open("Main_ch3_Lift_1"), nullptr);
    corridor->SetInputLock(true);
    RunNoteClose();
    EXPECT_TRUE(corridor->IsInputLocked());
}

// The fuel can fills the tank whether it is poured on the pump or on its
// tank; then the full tank says so.
TEST_F(Lift, TheFuelCanOnTheTankFillsItAsOnThePump) {
    auto* lift = EnterNow();
    ASSERT_NE(lift, nullptr);
    ASSERT_TRUE(Inv()->AddFromCenter("tank", false));
    Run(1.5f, 0.05f);  // into the bar
    TransformNode* can = HoldFromBar(lift, "tank");
    ASSERT_NE(can, nullptr);
    ASSERT_TRUE(lift->OnZoneClick(lift->FindNode("zone_tank"), can));
    EXPECT_EQ(lift->GetStage(), 1);
    EXPECT_EQ(SceneFlag("Lift", "m_bensin_on"), 1);
    EXPECT_EQ(Carried("tank"), 0) << "used up";
    EXPECT_FALSE(Visible(lift, "zone_nasos")) << "the pump has its fuel";
    Run(4.0f, 0.05f);
    lift->CloseTutorialText();
    EXPECT_TRUE(lift->OnZoneClick(lift->FindNode("zone_tank"), nullptr));
    EXPECT_EQ(lift->GetShownText(), "$ID_CH3_LIFT1_TANK_FULL");
}

TEST_F(Lift, TheFuelRunsThePumpUntilTheWaterIsGone) {
    auto* lift = EnterNow();
    ASSERT_NE(lift, nullptr);
    // Without the fuel: the pump asks for it, the tank and the puzzle hint.
    const struct {
        const char* zone;
        const char* text;
    } hints[] = {{"zone_nasos", "$ID_CH3_LIFT1_NASOS_0"},
                 {"zone_tank", "$ID_CH3_LIFT1_TANK_0"},
                 {"zone_gomg_RGPuzzle", "$ID_CH3_LIFT1_MG_0"}};
    for (const auto& h : hints) {
        SCOPED_TRACE(h.zone);
        lift->CloseTutorialText();
        Run(0.5f, 0.05f);
        EXPECT_TRUE(lift->OnZoneClick(lift->FindNode(h.zone), nullptr));
        EXPECT_EQ(lift->GetShownText(), h.text);
    }
    EXPECT_EQ(HighlightOf(lift, "zone_nasos"), nullptr);
    EXPECT_TRUE(Has("tank"));
    EXPECT_EQ(Carried("tank"), 0) << "asked for, not owned";

    ASSERT_TRUE(Inv()->AddFromCenter("tank", false));
    TransformNode* can = HoldFromBar(lift, "tank");
    ASSERT_NE(can, nullptr);
    StandInCalls().clear();
    ParticleEmitter* sparkles = lift->GetSparkles();
    ASSERT_NE(sparkles, nullptr);
    ASSERT_TRUE(lift->OnZoneClick(lift->FindNode("zone_nasos"), can));
    EXPECT_EQ(lift->GetStage(), 1);
    EXPECT_EQ(SceneFlag("Lift", "m_bensin_on"), 1);
    EXPECT_EQ(Clue(1), kSettled);
    EXPECT_EQ(Carried("tank"), 0) << "used up";
    EXPECT_FALSE(Visible(lift, "zone_nasos"));
    EXPECT_EQ(lift->FindLoopSound("ch3_cable"), nullptr);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(Played(calls, "ch3_nasos"), 1u);
    EXPECT_EQ(Played(calls, "ch3_benzin"), 1u);
    EXPECT_EQ(sparkles->GetParticleSprite()->GetIntensity(), 0.0f);
    EXPECT_TRUE(PumpRuns());

    // Each step: the time since the fuel, and what shows by then.
    const struct {
        float at;
        bool draining, drained, locked;
    } steps[] = {{1.9f, false, false, true},
                 {2.2f, true, false, true},
                 {3.4f, true, false, true},
                 {3.6f, true, true, false}};
    // The water drains solid: its surface sinks to its bottom edge, which
    // stays, and the water goes once it is down.
    PanelControl* water = lift->FindNode("bg_whater");
    ASSERT_NE(water, nullptr);
    const math::rect rest = water->GetWorldBounds();
    float now = 0.0f, surface = rest.min.y;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        Run(s.at - now, 0.02f);
        now = s.at;
        EXPECT_EQ(Alpha(lift, "bg_whater"), 255u);
        EXPECT_EQ(Visible(lift, "bg_whater"), !s.drained);
        if (!s.drained) {
            const math::rect box = water->GetWorldBounds();
            EXPECT_EQ(box.min.y > surface, s.draining) << "the surface at " << box.min.y << ", before " << surface;
            EXPECT_NEAR(box.max.y, rest.max.y, 0.01f);
            EXPECT_NEAR(box.min.x, rest.min.x, 0.01f);
            EXPECT_NEAR(box.max.x, rest.max.x, 0.01f);
            surface = box.min.y;
        }
        EXPECT_EQ(Visible(lift, "bg_foreground_0A"), s.drained);
        EXPECT_EQ(PumpRuns(), !s.drained);
        EXPECT_EQ(lift->IsInputLocked(), s.locked);
    }
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Lift, ThePuzzleZoneByStage) {
    const struct {
        int32_t stage;
        bool handled;
        const char* hint;  // shown, or empty
        bool puzzle;       // the puzzle starts
        bool hover;
    } cases[] = {{0, true, "$ID_CH3_LIFT1_MG_0", false, false},
                 {1, true, "", true, true},
                 {2, false, "", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        auto* lift = EnterAt(c.stage, c.stage == 2);
        ASSERT_NE(lift, nullptr);
        Run(2.5f, 0.05f);  // past the opening at stage 2
        TransformNode* zone = lift->FindNode("zone_gomg_RGPuzzle");
        EXPECT_EQ(lift->OnZoneHover(zone, nullptr, true), c.hover);
        lift->OnZoneHover(zone, nullptr, false);
        Trace();
        EXPECT_EQ(lift->OnZoneClick(zone, nullptr), c.handled);
        EXPECT_EQ(lift->GetShownText(), c.hint);
        EXPECT_EQ(HighlightOf(lift, "zone_gomg_RGPuzzle"), nullptr);
        Run(1.0f, 0.05f);
        EXPECT_EQ(Saw("level rgpuzzle enter RGPuzzle 3 Lift"), c.puzzle);
        EXPECT_EQ(CurrentScene() == "Lift", !c.puzzle);
        // The puzzle's stand-in has no panel to own it.
        if (dynamic_cast<gametest::TestLevel*>(Current())) delete Current();
        LeaveScenes();
        Run(0.5f, 0.05f);
    }
}

TEST_F(Lift, TheWonPuzzleOpensTheLiftOnTheNextEntry) {
    auto* lift = EnterAt(1, true);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->GetStage(), 2);
    EXPECT_EQ(Clue(2), kSettled);
    EXPECT_FALSE(Visible(lift, "zone_goto_Dig"));

    // Each step: the time since the entry, and what shows by then.
    const struct {
        float at;
        bool lid, chain;
    } steps[] = {{0.44f, false, false}, {0.5f, true, false}, {1.44f, true, false}, {1.5f, true, true}};
    float now = 0.0f;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        Run(s.at - now, 0.01f);
        now = s.at;
        EXPECT_EQ(Visible(lift, "bg_cover_on"), s.lid);
        EXPECT_EQ(Visible(lift, "zone_goto_Dig"), s.lid);
        EXPECT_EQ(Visible(lift, "zone_note"), !s.lid) << "the note comes down as the way opens";
        EXPECT_EQ(Visible(lift, "zone_gomg_RGPuzzle"), !s.lid);
        EXPECT_EQ(lift->IsInputLocked(), s.lid) << "2.0 s from the lid";
        EXPECT_EQ(Visible(lift, "bg_Chain_opend"), s.chain);
        EXPECT_EQ(HighlightOf(lift, "zone_goto_Dig") != nullptr, s.chain);
    }
    Run(1.0f, 0.05f);
    EXPECT_LT(Alpha(lift, "bg_cover_off"), 255u);
    EXPECT_EQ(Alpha(lift, "bg_Chain_closed"), 0u);
    EXPECT_EQ(Alpha(lift, "bg_lift_light_off"), 0u);
    EXPECT_FALSE(lift->IsInputLocked());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Lift, LeftBeforeOpening) {
    auto* lift = EnterAt(1, true);
    ASSERT_NE(lift, nullptr);
    Run(0.2f, 0.02f);
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);

    lift = EnterNow();
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->GetStage(), 2);
    EXPECT_TRUE(Visible(lift, "bg_cover_on"));
    EXPECT_FALSE(Visible(lift, "bg_cover_off"));
    EXPECT_TRUE(Visible(lift, "zone_goto_Dig"));
    EXPECT_FALSE(Visible(lift, "zone_gomg_RGPuzzle"));
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "nothing left to open";
}

TEST_F(Lift, DownToTheDigAndBackUp) {
    auto* lift = EnterAt(2, true);
    ASSERT_NE(lift, nullptr);
    Run(0.5f, 0.05f);
    EXPECT_EQ(Alpha(lift, "bg_lift"), 255u);
    StandInCalls().clear();
    ASSERT_TRUE(lift->OnZoneClick(lift->FindNode("zone_goto_Dig"), nullptr));
    EXPECT_EQ(Clue(0), kSettled);
    EXPECT_EQ(HighlightOf(lift, "zone_goto_Dig"), nullptr);
    EXPECT_EQ(Played(Calls(), "ch3_lift"), 1u);
    ASSERT_EQ(manager_->GetTimedCommands().size(), 1u);
    const GameCommand& down = *manager_->GetTimedCommands().front();
    EXPECT_EQ(down.argument, "Dig");
    EXPECT_FLOAT_EQ(down.delay, 0.5f);
    EXPECT_FLOAT_EQ(down.duration, 1.0f);
    EXPECT_EQ(down.kind, GameCommand::KIND_FADE);
    EXPECT_TRUE(lift->IsInputLocked()) << "no other way while the lift sinks";

    // The lift sinks while the command waits, then the fade through black.
    Run(0.4f, 0.02f);
    EXPECT_LT(Alpha(lift, "bg_lift"), 255u);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    Run(0.2f, 0.02f);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_FLOAT_EQ(manager_->GetFadeCommand()->duration, 1.0f);
    Run(0.8f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Lift");
    Run(0.4f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Dig");
    EXPECT_EQ(Current()->GetChapter(), 3);

    // Up again, after the dig's 0.5-s wait and 1.0-s fade: the lift arrives,
    // its climb's end from 1.5 s of 2 on.
    auto* dig = dynamic_cast<qhAdventure*>(Current());
    ASSERT_NE(dig, nullptr);
    Run(1.0f, 0.05f);
    ASSERT_TRUE(dig->OnZoneClick(dig->FindNode("zone_goto_Lift"), nullptr));
    for (int frame = 0; frame < 200 && !dynamic_cast<qhAdvCh3_Lift*>(Current()); ++frame) Frame(0.01f);
    lift = dynamic_cast<qhAdvCh3_Lift*>(Current());
    ASSERT_NE(lift, nullptr);
    Frame(0.01f);
    EXPECT_NEAR(static_cast<double>(Alpha(lift, "bg_lift")), 0.75 * 255, 8.0);
    Run(0.6f, 0.05f);
    EXPECT_EQ(Alpha(lift, "bg_lift"), 255u);
}

}  // namespace
}  // namespace ch3test
