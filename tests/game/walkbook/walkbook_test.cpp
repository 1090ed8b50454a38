// The walkthrough book from the main menu, played by node names through the
// walk driver: "Extras", the chapter page, the first chapter behind its
// loading page, then its first slide (chapter 1's stairs) at its two steps
// and the second (the front door) at its first two, each on an exact golden
// of the walk's shot; and every page of every chapter, "Next" after "Next",
// its scene's picture drawn and a ring on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

#include "game/DiaryBookTables.h"
#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ModelDescriptor.h"
#include "platform/d3d/D3D.h"
#include "platform/win/Window.h"
#include "tests/common/WalkFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

using WalkthroughBook = testutil::FlowWalkTest;

// The frame the game shows now, drawn (the walk draws none of its own).
platform::win::Image DrawnFrame() {
    auto* gfx = dynamic_cast<Gfx_DX8*>(Gfx::Instance());
    platform::d3d::Device* device = gfx ? gfx->GetDevice() : nullptr;
    if (!device) return {};
    platform::d3d::SetRasterEnabled(true);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    platform::d3d::SetRasterEnabled(false);
    return platform::win::LastPresented();
}

// Whether a part draws the book's ring (the step's mark).
bool IsRing(PanelControl* control) {
    const MODEL_DESCRIPTOR* model = control->Model::GetDescriptor();
    return model && model->name && strcasecmp(model->name, "WSpot") == 0;
}

bool Inside(const math::rect& inner, const math::rect& outer) {
    const float slack = 0.5f;
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

std::string Box(const math::rect& r) {
    return "(" + std::to_string(static_cast<int>(r.min.x)) + ", " + std::to_string(static_cast<int>(r.min.y)) +
           ")-(" + std::to_string(static_cast<int>(r.max.x)) + ", " + std::to_string(static_cast<int>(r.max.y)) + ")";
}

// The page on screen: at least one ring shows, and every ring lies inside
// the picture of the panel its step shows (the largest of that panel's parts
// but its step texts) and on the page; that picture is drawn, no one colour
// covering all of it (a picture not loaded, or one covered by a plain one,
// shows as a blank).
void ExpectSceneAndRing(WalktroughLocation* at) {
    PaneObject* shown = at->GetShownPanel();
    ASSERT_NE(shown, nullptr);
    PanelControl* picture = nullptr;
    float largest = 0.0f;
    for (PanelControl* part : shown->FindChildren<PanelControl>("*", false)) {
        if (part->GetSpriteCount() == 0 || std::string(part->GetName()).rfind("text_", 0) == 0) continue;
        const math::rect& r = part->GetWorldBounds();
        const float area = (r.max.x - r.min.x) * (r.max.y - r.min.y);
        if (area > largest) largest = area, picture = part;
    }
    ASSERT_NE(picture, nullptr) << shown->GetName() << " has no picture";
    EXPECT_TRUE(picture->IsVisible(true)) << shown->GetName() << "/" << picture->GetName();
    const math::rect box = picture->GetWorldBounds();
    int32_t width = 0, height = 0;
    Gfx::Instance()->GetRenderSize(&width, &height);
    const math::rect page(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    EXPECT_TRUE(Inside(box, page)) << "picture at " << Box(box);

    std::vector<math::rect> rings;
    for (PanelControl* part : at->GetHolder()->FindChildren<PanelControl>("*", true)) {
        if (!IsRing(part) || !part->IsVisible(true) || !walkthrough::OnOpenPanel(part)) continue;
        const math::rect ring = part->GetWorldBounds();
        rings.push_back(ring);
        EXPECT_TRUE(Inside(ring, box)) << part->GetName() << " at " << Box(ring) << ", the picture at " << Box(box);
        EXPECT_TRUE(Inside(ring, page)) << part->GetName() << " at " << Box(ring);
    }

    // The drawn picture, its rings aside: a scene's flat wall may fill most
    // of it, but its outlines, signs and labels show.
    const platform::win::Image frame = DrawnFrame();
    ASSERT_FALSE(frame.pixels.empty());
    const float sx = static_cast<float>(frame.width) / static_cast<float>(width);
    const float sy = static_cast<float>(frame.height) / static_cast<float>(height);
    // The colours of the picture's pixels outside every ring, then the most
    // common one's count: only a colour over half of them can cover 99%, so a
    // majority vote names the one candidate and a second pass counts it.
    std::vector<uint32_t> colours;
    std::vector<math::rect> rowRings;
    for (int y = std::max(0, static_cast<int>(box.min.y * sy)); y < std::min(frame.height, static_cast<int>(box.max.y * sy));
         ++y) {
        const float py = static_cast<float>(y) / sy;
        rowRings.clear();
        for (const math::rect& r : rings)
            if (py >= r.min.y && py < r.max.y) rowRings.push_back(r);
        const uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        for (int x = std::max(0, static_cast<int>(box.min.x * sx));
             x < std::min(frame.width, static_cast<int>(box.max.x * sx)); ++x) {
            const float px = static_cast<float>(x) / sx;
            bool inRing = false;
            for (const math::rect& r : rowRings) inRing = inRing || (px >= r.min.x && px < r.max.x);
            if (!inRing) colours.push_back(row[x] & 0xFFFFFFu);
        }
    }
    uint32_t candidate = 0;
    size_t votes = 0;
    for (uint32_t colour : colours) {
        if (votes == 0) candidate = colour;
        votes = colour == candidate ? votes + 1 : votes - 1;
    }
    const size_t most = static_cast<size_t>(std::count(colours.begin(), colours.end(), candidate));
    const size_t pixels = colours.size();
    ASSERT_GT(pixels, 0u);
    EXPECT_LT(most * 100, pixels * 99) << shown->GetName() << " is blank: one colour covers " << most * 100 / pixels
                                       << "% of its picture";
    EXPECT_FALSE(rings.empty()) << "no ring on " << shown->GetName();
}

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

// The whole book, "Next" after "Next" from chapter 1's first page to the
// last chapter's last: every page shows the picture of the scene its step
// acts in and a ring inside it, and every slide of every chapter is met.
TEST_F(WalkthroughBook, EveryPageShowsItsSceneAndARingInsideIt) {
    StartWalk({}, /*withPlayer=*/false);
    ASSERT_FALSE(HasFatalFailure());
    Steps({"click MainMenu/Extras", "click Extras/btn_Chapters", "click Chapters/ch0"});
    ASSERT_FALSE(HasFatalFailure());
    WalktroughManager* book = WalktroughManager::Instance();
    std::map<std::string, std::set<int32_t>> slides;
    size_t pages = 0;
    for (int guard = 0; guard < 2000; ++guard) {
        // The step's parts fade in and out for 0.3 s.
        ASSERT_TRUE(walk_->Frames(25));
        WalktroughLocation* at = book->GetLocation();
        ASSERT_NE(at, nullptr);
        const auto where = std::make_tuple(book->GetChapter(), book->GetSlide(), at->GetStep());
        SCOPED_TRACE(book->GetChapter() + "_Slide" + std::to_string(book->GetSlide()) + " step " +
                     std::to_string(at->GetStep() + 1));
        ExpectSceneAndRing(at);
        if (HasFatalFailure()) return;
        slides[book->GetChapter()].insert(book->GetSlide());
        ++pages;
        Step("click SlideInterface/rightbtn");
        if (HasFatalFailure()) return;
        // At the book's last page "Next" leads nowhere.
        if (std::make_tuple(book->GetChapter(), book->GetSlide(), book->GetLocation()->GetStep()) == where) break;
    }
    for (const diarybook::BookChapter& chapter : diarybook::kBookChapters) {
        std::set<int32_t> all;
        for (int32_t n = 1; n <= chapter.lastSlide; ++n) all.insert(n);
        EXPECT_EQ(slides[chapter.name], all) << chapter.name;
    }
    EXPECT_GT(pages, 290u);
}

}  // namespace
