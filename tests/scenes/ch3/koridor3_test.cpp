// The worker's corridor (scenes.ch3.Koridor3.*): the worker's way from his
// first talk (the tools room's key, the toolbox asked for) through his work
// behind the black screen with every panel locked to his last talk and the
// way on; a scene ended during the work; the hints before that; and the
// lockers' code, drawn once and shown with four digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "platform/base/Crt.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "scenes/ch3/Koridor3.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ch3/Ch3Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace ch3test {
namespace {

using Strings = std::vector<std::string>;

class Koridor3 : public Ch3Test {
protected:
    // Besides the chapter's fixture: the worker's work, an alpha ramp of 3 s.
    void LoadData() override {
        Ch3Test::LoadData();
        ASSERT_TRUE(LoadSplinesFile(data_.Write("worker_work.xml",
                                                "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"3\">"
                                                "<Point t=\"0\" x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/>"
                                                "</Spline></Splines>")
                                        .c_str()));
    }
    qhAdvCh3_Koridor3* Enter() { return Go<qhAdvCh3_Koridor3>("Koridor3"); }
    static bool AnyPanelEnabled() {
        for (PaneObject* pane : PanelManager::Instance()->FindPanels("*"))
            if (pane->IsEnabled()) return true;
        return false;
    }
    static bool AllPanelsEnabled() {
        for (PaneObject* pane : PanelManager::Instance()->FindPanels("*"))
            if (!pane->IsEnabled()) return false;
        return true;
    }
    static std::string CodeText() {
        const char16_t* text = PanelManager::Instance()->GetLocalisation("ID_CH3_CODE");
        return text ? platform::ToUtf8(std::u16string(text)) : "<none>";
    }

    testutil::TempDir data_;
};

TEST_F(Koridor3, TheWorkerTalksTakesHisToolboxWorksAndOpensTheWay) {
    Difficulty(1);
    // Before his drink he is not here: stage 0, no talk, and the hints.
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(corridor->GetStage(), 0);
    EXPECT_FALSE(corridor->IsWorkerOn());
    EXPECT_FALSE(Visible(corridor, "zone_Man"));
    EXPECT_FALSE(Visible(corridor, "bg_man"));
    EXPECT_TRUE(corridor->GetTutorialNames().empty());
    EXPECT_TRUE(Looping(corridor, "ch3_vent"));
    EXPECT_TRUE(Click(corridor, "zone_Pult"));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_KORIDOR3_PULT_0");
    corridor->CloseTutorialText();
    EXPECT_TRUE(Click(corridor, "zone_goto_Koridor2")) << "hidden, and still taken";
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_KORIDOR3_VENT_0");
    corridor->CloseTutorialText();
    EXPECT_TRUE(Click(corridor, "zone_Gate"));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_GATE");
    Run(0.5f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor3");

    // With his drink (the stage stored as never entered): his first talk.
    LeaveScenes();
    SetFlagOf("Koridor3", "$m_stage", -1);
    SetGlobalFlag("ch3_worker_on", 1);
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(corridor->GetStage(), 1);
    EXPECT_TRUE(Visible(corridor, "zone_Man"));
    EXPECT_TRUE(Visible(corridor, "bg_man"));
    EXPECT_EQ(corridor->GetTutorialNames(), Strings{"dialog_ch3_1"});

    // Its end: the key from the screen's centre, the toolbox asked for.
    EndDialog();
    EXPECT_EQ(corridor->GetStage(), 2);
    const qhInventory::Record* needed = Inv()->FindRecord("Toolbox");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_EQ(Clue(4), kOpen);
    qhItem* key = Inv()->FindItemNode("ToolsKey");
    ASSERT_NE(key, nullptr);
    EXPECT_NEAR(key->GetWorldPosition().x, 160.0f, 1.0f) << "from the centre";
    Run(2.0f, 0.02f);
    EXPECT_TRUE(Has("ToolsKey"));
    EXPECT_TRUE(Click(corridor, "zone_Man"));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_KORIDOR3_WORKER_0");
    corridor->CloseTutorialText();
    Click(corridor, "zone_Pult");
    EXPECT_EQ(corridor->GetShownText(), "") << "no hint once he has talked: the base's";

    // The toolbox: his work behind the black screen, every panel locked.
    // The key goes to its door; the toolbox fills its silhouette.
    Inv()->RemoveByName("ToolsKey");
    ASSERT_TRUE(Inv()->AddFromCenter("Toolbox", false));
    Run(1.0f, 0.02f);
    TransformNode* toolbox = HoldFromBar(corridor, "Toolbox");
    ASSERT_NE(toolbox, nullptr);
    Calls();
    ASSERT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_Man"), toolbox));
    EXPECT_EQ(corridor->GetStage(), 3);
    EXPECT_EQ(Clue(4), kSettled);
    EXPECT_FALSE(Has("Toolbox")) << "used up";
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_EQ(Played(Calls(), "ch3_worker"), 1u);
    EXPECT_FALSE(AnyPanelEnabled());
    Model* work = corridor->GetWorkModel();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->GetSort(true, true), 9000);
    EXPECT_TRUE(corridor->IsInputLocked());
    EXPECT_NEAR(corridor->GetUnlockCountdown(), 3.1f, 0.01f);
    EXPECT_TRUE(Visible(corridor, "zone_goto_Koridor2"));
    EXPECT_TRUE(Visible(corridor, "bg_pult"));
    ref<Model> alive(work);
    Run(2.9f, 0.02f);
    EXPECT_TRUE(alive.IsValid()) << "still working";
    EXPECT_FALSE(AnyPanelEnabled());
    Run(0.2f, 0.02f);
    EXPECT_FALSE(alive.IsValid()) << "the black screen gone";
    EXPECT_TRUE(AllPanelsEnabled());
    EXPECT_EQ(Count(corridor->GetTutorialNames(), "dialog_ch3_2"), 1u);
    EXPECT_EQ(Clue(5), kOpen);

    // His last talk's end: the way on shines strong.
    EndDialog();
    HighlightRecord* way = HighlightOf(corridor, "zone_goto_Koridor2");
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(way->priority, 1);
    EXPECT_TRUE(way->forced);
    Run(0.5f, 0.02f);
    EXPECT_TRUE(Click(corridor, "zone_goto_Koridor2"));
    EXPECT_EQ(Clue(5), kSettled);
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor2");

    // Back again: no talk, the way open and shining.
    corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    EXPECT_EQ(corridor->GetStage(), 3);
    EXPECT_TRUE(corridor->GetTutorialNames().empty());
    EXPECT_TRUE(Visible(corridor, "zone_goto_Koridor2"));
    EXPECT_TRUE(Visible(corridor, "bg_pult"));
}

TEST_F(Koridor3, ASceneEndedDuringTheWorkTakesTheBlackScreenAndThePanelLockWithIt) {
    SetFlagOf("Koridor3", "$m_stage", 2);
    SetGlobalFlag("ch3_worker_on", 1);
    auto* corridor = Enter();
    ASSERT_NE(corridor, nullptr);
    TransformNode* toolbox = HoldFromBar(corridor, "Toolbox");
    ASSERT_NE(toolbox, nullptr);
    ASSERT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_Man"), toolbox));
    ref<Model> work(corridor->GetWorkModel());
    ASSERT_TRUE(work.IsValid());
    ASSERT_FALSE(AnyPanelEnabled());
    Run(1.0f, 0.02f);
    LeaveScenes();
    Run(0.1f, 0.02f);
    EXPECT_FALSE(work.IsValid());
    EXPECT_TRUE(AllPanelsEnabled());
    // The work counts as done: the next entry finds the way open.
    EXPECT_EQ(SceneFlag("Koridor3", "$m_stage"), 3);
}

TEST_F(Koridor3, TheCodeIsDrawnOnceAndShownWithFourDigits) {
    const struct {
        int32_t stored;
        const char* shown;  // null: drawn
    } cases[] = {{-1, nullptr}, {4096, "4096"}, {42, "0042"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetGlobalFlag("ch3_code", c.stored);
        ASSERT_NE(Enter(), nullptr);
        const int32_t code = GetGlobalFlag("ch3_code");
        if (c.shown) {
            EXPECT_EQ(code, c.stored) << "kept";
            EXPECT_EQ(CodeText(), c.shown);
        } else {
            EXPECT_GE(code, 1000);
            EXPECT_LE(code, 9999);
            EXPECT_EQ(CodeText(), std::to_string(code));
            // Kept on the next entry.
            ASSERT_NE(Enter(), nullptr);
            EXPECT_EQ(GetGlobalFlag("ch3_code"), code);
        }
    }
    // Many draws all land in range.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        platform::Srand(seed);
        SetGlobalFlag("ch3_code", -1);
        ASSERT_NE(Enter(), nullptr);
        const int32_t code = GetGlobalFlag("ch3_code");
        EXPECT_GE(code, 1000) << seed;
        EXPECT_LE(code, 9999) << seed;
    }
}

}  // namespace
}  // namespace ch3test
