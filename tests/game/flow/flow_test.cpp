// The demo in process, played by node names: from the main menu's chapter
// select into the room, its pause panel, and back to the menu, with the real
// game application and data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/qhApplication.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"

namespace {

class FlowTest : public testutil::FlowWalkTest {
protected:
    static size_t Levels() { return qhApplication::Instance()->GetLevels().size(); }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(FlowTest, TheDemoRoomItsPauseAndBackToTheMenu) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Levels(), 0u);
    Step("click MainMenu/chapters");
    ASSERT_NE(Open("ChapterSelect"), nullptr) << "no chapter select";

    // "Demo room": one level, the location stored.
    Step("click ChapterSelect/TE1_DemoRoom");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> started = StepLines("dbg");
    EXPECT_TRUE(Has(started, "qhGameManager::StartAdventure pause:true"));
    EXPECT_TRUE(Has(started, "qhGameManager::StartAdventure pause:false"));
    ASSERT_EQ(Levels(), 1u);
    EXPECT_EQ(qhApplication::Instance()->GetCurrentLevel()->GetSceneName(), "DemoRoom");
    ASSERT_NE(qhUnique::Current(), nullptr);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "DemoRoom");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 1);
    EXPECT_NE(Open("Inventory"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);

    // "Pause": the modal panel, the game paused.
    Step("click Inventory/Pause");
    EXPECT_TRUE(Has(StepLines("dbg"), "Panel_DemoCreate pause:true"));
    EXPECT_NE(Open("DemoPause"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 1);

    // "Resume": closed, the game runs.
    Step("click DemoPause/Resume");
    EXPECT_EQ(Open("DemoPause"), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(Levels(), 1u);

    // "Menu": no level, paused as at start.
    Step("click Inventory/Menu");
    PaneObject* menu = Open("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsInteractive(true) && !menu->IsClosing());
    EXPECT_EQ(Levels(), 0u);
    EXPECT_EQ(GetGlobalPauseCount(), 1);
}

}  // namespace
