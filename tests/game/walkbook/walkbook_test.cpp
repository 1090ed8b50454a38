// The walkthrough book from the main menu, played by node names through the
// walk driver: "Extras", the chapter page, the first chapter behind its
// loading page, then its first slide (chapter 1's stairs) at its two steps
// and the second (the front door) at its first two, each on an exact golden
// of the walk's shot.
#include <gtest/gtest.h>

#include <string>

#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"

namespace {

using WalkthroughBook = testutil::FlowWalkTest;

TEST_F(WalkthroughBook, TheFirstSlidesOfTheBookStepByStep) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());

    // The book's pages at 1280 x 1024; the chapter's loading page before the slide.
    Step("click MainMenu/Extras");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Open("Extras"), nullptr);
    EXPECT_NE(Open("FrameBig"), nullptr);
    int32_t w = 0, h = 0;
    Gfx::Instance()->GetRenderSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    Step("click Extras/btn_Chapters");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Open("Chapters"), nullptr);
    Step("click Chapters/ch0");
    ASSERT_FALSE(HasFatalFailure());
    // The chapter's pictures came in behind its loading page.
    bool picture = false;
    for (const Gfx::LoadedBlock& block : Gfx::Instance()->GetLoadedBlocks())
        picture = picture || (block.name == "data/scenes/ch1/gfx/ch1_housestairs/bg_back.png" && block.handle != -1);
    EXPECT_TRUE(picture);

    WalktroughManager* book = WalktroughManager::Instance();
    // Each step after the one before: "Next" clicked, then the pointer off
    // the page's buttons so that none shows its hover in the picture, and
    // the step's parts faded in and out.
    const struct {
        bool next;
        int32_t slide, step;
        const char* golden;
    } steps[] = {
        {false, 1, 0, "tests/golden/game/walkthrough_ch0_step1.png"},
        {true, 1, 1, "tests/golden/game/walkthrough_ch0_step2.png"},
        {true, 2, 0, "tests/golden/game/walkthrough_ch0_step3.png"},
        {true, 2, 1, "tests/golden/game/walkthrough_ch0_step4.png"},
    };
    int shot = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.golden);
        if (s.next) {
            Step("click SlideInterface/rightbtn");
            ASSERT_FALSE(HasFatalFailure());
        }
        Step("move 1262 533");
        ASSERT_FALSE(HasFatalFailure());
        const std::string slide = "ch0_Slide" + std::to_string(s.slide);
        EXPECT_NE(Open(slide.c_str()), nullptr);
        UntilStill(slide.c_str());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(book->GetLocation(), nullptr);
        EXPECT_EQ(book->GetChapter(), "ch0");
        EXPECT_EQ(book->GetSlide(), s.slide);
        EXPECT_EQ(book->GetLocation()->GetStep(), s.step);
        ExpectShotMatches("step" + std::to_string(++shot), s.golden);
    }
}

}  // namespace
