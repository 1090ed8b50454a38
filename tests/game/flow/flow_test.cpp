// The demo in process: from the main menu into the room, its pause panel,
// and back to the menu, with the real game application and data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/qhApplication.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"

namespace {

class FlowTest : public testutil::PlayerRunTest {
protected:
    static size_t Levels() { return qhApplication::Instance()->GetLevels().size(); }
    static bool Has(const std::vector<std::string>& trace, const std::string& line) {
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }
};

TEST_F(FlowTest, TheDemoRoomItsPauseAndBackToTheMenu) {
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 3000)) << "no main menu";
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Levels(), 0u);
    ASSERT_TRUE(RunUntil(&ChapterSelectUp, 3000)) << "no chapter select";
    TakeTrace();

    const std::string script = std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/flow_demo.txt";
    ASSERT_TRUE(driver_->Load(script));
    BeginScript();
    RunFrames(243);
    // "Demo room": one level, the location stored.
    std::vector<std::string> trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "dbg qhGameManager::StartAdventure pause:true"));
    EXPECT_TRUE(Has(trace, "dbg qhGameManager::StartAdventure pause:false"));
    ASSERT_EQ(Levels(), 1u);
    EXPECT_EQ(qhApplication::Instance()->GetCurrentLevel()->GetSceneName(), "DemoRoom");
    ASSERT_NE(qhUnique::Current(), nullptr);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "DemoRoom");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 1);
    EXPECT_NE(FindPanelNode("Inventory"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);

    // "Pause": the modal panel, the game paused.
    RunFrames(40);
    EXPECT_TRUE(Has(TakeTrace(), "dbg Panel_DemoCreate pause:true"));
    EXPECT_NE(FindPanelNode("DemoPause"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);

    // "Resume": closed, the game runs.
    RunFrames(40);
    EXPECT_EQ(FindPanelNode("DemoPause"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(Levels(), 1u);

    // "Menu": no level, paused as at start.
    RunFrames(60);
    EXPECT_TRUE(driver_->AllFed());
    EXPECT_TRUE(MenuUp());
    EXPECT_EQ(Levels(), 0u);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
}

}  // namespace
