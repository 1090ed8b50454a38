// The walkthrough book from the main menu, driven by the input script
// tests/fixtures/game/scripts/walkthrough_ch0.txt at 40 ms a frame (the
// program's QH_FIXED_STEP_MS=40): "Extras", the chapter page, the first
// chapter behind its loading page, then its first slide (chapter 1's stairs)
// at its two steps and the second (the front door) at its first two, each
// on an exact golden.
#include <gtest/gtest.h>

#include <string>

#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "platform/testing/Golden.h"
#include "platform/win/Window.h"
#include "tests/common/GameRun.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {

constexpr double kFrameMs = 40.0;

std::string Script(const char* name) {
    return std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/" + name;
}

class periphery_script : public testutil::ScreenRunTest {};

TEST_F(periphery_script, TheFirstSlidesOfTheBookStepByStep) {
    SetStepMs(kFrameMs);
    StartGame();
    ASSERT_TRUE(RunUntil(&MenuUp, 2000)) << "no main menu";
    ASSERT_TRUE(driver_->Load(Script("walkthrough_ch0.txt")));
    BeginScript();

    // The book's pages at 1280 x 1024; the chapter's loading page before the slide.
    RunFrames(20);
    ASSERT_NE(FindPanelNode("Extras"), nullptr);
    EXPECT_NE(FindPanelNode("FrameBig"), nullptr);
    int32_t w = 0, h = 0;
    Gfx::Instance()->GetRenderSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    RunFrames(20);
    ASSERT_NE(FindPanelNode("Chapters"), nullptr);
    RunFrames(24);
    // The chapter's pictures came in behind its loading page (which the
    // loading step, all of it within one frame here, drew once).
    PanelManager* panels = PanelManager::Instance();
    bool picture = false;
    for (const Gfx::LoadedBlock& block : Gfx::Instance()->GetLoadedBlocks())
        picture = picture || (block.name == "data/scenes/ch1/gfx/ch1_housestairs/bg_back.png" && block.handle != -1);
    EXPECT_TRUE(picture);

    WalktroughManager* book = WalktroughManager::Instance();
    const struct {
        int frames;  // until the picture settles (the fades take 0.3 s)
        int32_t slide, step;
        const char* golden;
    } steps[] = {
        {110 - 64, 1, 0, "tests/golden/game/walkthrough_ch0_step1.png"},
        {40, 1, 1, "tests/golden/game/walkthrough_ch0_step2.png"},
        {40, 2, 0, "tests/golden/game/walkthrough_ch0_step3.png"},
        {40, 2, 1, "tests/golden/game/walkthrough_ch0_step4.png"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.golden);
        RunFrames(s.frames);
        ASSERT_NE(book->GetLocation(), nullptr);
        EXPECT_EQ(book->GetChapter(), "ch0");
        EXPECT_EQ(book->GetSlide(), s.slide);
        EXPECT_EQ(book->GetLocation()->GetStep(), s.step);
        EXPECT_NE(panels->FindPanel(("ch0_Slide" + std::to_string(s.slide)).c_str()), nullptr);
        platform::testing::ExpectMatchesGolden(platform::win::LastPresented(), s.golden);
    }
    EXPECT_TRUE(driver_->AllFed());
}

}  // namespace
