// Chapter 1's diary, walkthrough book, item bar and newspaper cutting as a
// player meets them in the built game (the run folder's data, made from
// chapter 1's manifests), played in process through the walk driver: the
// diary shows chapter 1's clues and story and nothing of the demo room's,
// the book's first chapter shows chapter 1's scenes with their steps, and
// Esc closes the diary and leaves the book's pages as it leaves the other
// screens; hovering an item names it as the texts do, on a plate clear of
// the scene's way signs; the magazines open the cutting with its title and
// its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/Log.h"
#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "game/qhInventory.h"
#include "gfx/ModelDescriptor.h"
#include "scene/SpriteText.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace {

// The built game from its settled menu, with no player chosen.
class ChapterOne : public testutil::FlowWalkTest {
protected:
    void SetUp() override {
        FlowWalkTest::SetUp();
        StartWalk({}, /*withPlayer=*/false);
    }
    void Play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) ASSERT_TRUE(walk_->Step(step)) << step << ": " << walk_->Failure();
    }
    static PaneObject* OpenPanel(const char* name) {
        PaneObject* pane = PanelManager::Instance()->FindPanel(name);
        return pane && !pane->IsClosing() ? pane : nullptr;
    }
    // The text key a control shows, as its panel data gives it ("$ID_...").
    static std::string Key(const PanelControl* control) {
        const CONTROL_DESCRIPTOR* d = control->GetDescriptor();
        return d && d->text && d->text->text ? d->text->text : "";
    }
    // The localised text of a "$ID_..." key.
    static std::u16string Localised(const std::string& key) {
        const char16_t* text = PanelManager::Instance()->GetLocalisation(key.substr(1).c_str());
        return text ? text : u"";
    }
    // "name key" of every control below the node that shows on the screen and carries a text.
    static std::set<std::string> ShownTexts(TransformNode* node) {
        std::set<std::string> shown;
        for (PanelControl* c : node->FindChildren<PanelControl>("*", true))
            if (c->IsVisible(true) && !Key(c).empty()) shown.insert(std::string(c->GetName()) + " " + Key(c));
        return shown;
    }
    // The letters a control shows on the screen, its blanks and line breaks
    // aside (a wrapped text breaks where its box does); "" when it is hidden
    // or shows none.
    static std::u16string Letters(PanelControl* control) {
        std::u16string out;
        if (!control || !control->IsVisible(true) || !control->FindTextSprite()) return out;
        for (char16_t c : control->FindTextSprite()->GetCharCodes())
            if (c > u' ') out += c;
        return out;
    }
    // A text of the table ("$ID_..."), its blanks aside as Letters gives them.
    static std::u16string Letters(const std::string& key) {
        std::u16string out;
        for (char16_t c : Localised(key))
            if (c > u' ') out += c;
        return out;
    }
    static bool Overlap(const math::rect& a, const math::rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }

};

// Past the wardrobe search: the door's clue learned, the screws' clue
// settled. The clue side shows those two as chapter 1's manifests word
// them, the story side the screws' entry; nothing of the demo room's clues
// or story, no line about names outside the tables; Esc closes the diary.
TEST_F(ChapterOne, DiaryShowsOnlyChapterOnesCluesAndStoryAndEscClosesIt) {
    Play({"new-game", "click item_ch1_Housekey", "click zone_goto_StairsDoor", "click \"Difficulty/Piece of Cake\"",
          "click ch1_Housekey", "click zone_door", "click zone_door", "click \"Tut_Tutorial3/ok_1\"",
          "click zone_goto_GarderobHO", "find *", "click zone_knife", "click zone_apple", "click zone_box", "find *",
          "expect level Entrance 1", "expect clue 0 active", "expect clue 1 done", "click Inventory/diary_start"});
    PaneObject* diary = OpenPanel("Diary");
    ASSERT_NE(diary, nullptr);
    auto* clues = diary->FindByPath<PanelControl>("clues_open");
    ASSERT_NE(clues, nullptr);
    EXPECT_EQ(ShownTexts(clues),
              (std::set<std::string>{"cl_0 $ID_DIARY_CH1_CL_0", "cl_1 $ID_DIARY_CH1_CL_1"}));
    EXPECT_EQ(Localised("$ID_DIARY_CH1_CL_0"),
              u"The door to the corridor is boarded up. Something must move the boards.");
    // The demo room's own clues are in the chapter's pages, and out of sight.
    for (const char* demo : {"clues_open/ch1/pg0/cl_6", "clues_open/ch1/pg0/cl_7"}) {
        auto* node = diary->FindByPath<PanelControl>(demo);
        ASSERT_NE(node, nullptr) << demo;
        EXPECT_FALSE(node->IsVisible(true)) << demo;
    }

    Play({"click Diary/diary_story_close"});
    auto* story = diary->FindByPath<PanelControl>("story_open");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(ShownTexts(story), (std::set<std::string>{"st_1 $ID_DIARY_CH1_ST_1"}));
    EXPECT_EQ(Localised("$ID_DIARY_CH1_ST_1"), u"The wardrobe gave up a screwdriver.");
    const std::string log = testutil::ReadFile(GetLogPath());
    EXPECT_EQ(log.find("outside its table"), std::string::npos) << log;
    EXPECT_EQ(log.find("diary: no "), std::string::npos) << log;

    Play({"key ESC", "expect level Entrance 1"});
    EXPECT_EQ(OpenPanel("Diary"), nullptr);
}

// The book's "Chapter One": chapter 1's first scenes, each step the
// pictures of the scene it acts in (the first slide its own, the second the
// difficulty's question first, then the front door, then the hall inside)
// with the manifests'
// steps and a ring on the step's node; then Esc goes back from the slide to
// the extras' page and from there to the menu.
TEST_F(ChapterOne, WalktroughShowsChapterOnesScenesAndEscLeavesItsPages) {
    Play({"click MainMenu/Extras", "click Extras/btn_Chapters", "click Chapters/ch0"});
    WalktroughManager* book = WalktroughManager::Instance();
    ASSERT_NE(book->GetLocation(), nullptr);
    EXPECT_EQ(book->GetChapter(), "ch0");
    EXPECT_EQ(book->GetSlide(), 1);
    const struct {
        const char* slide;
        std::vector<std::string> steps;
        std::vector<std::pair<std::string, std::string>> shown;  // per step: the panel shown, whose pictures
    } slides[] = {
        {"ch0_Slide1",
         {"$ID_W0_1_1", "$ID_W0_1_2"},
         {{"ch0_Slide1", "ch1_HouseStairs."}, {"ch0_Slide1", "ch1_HouseStairs."}}},
        {"ch0_Slide2",
         {"$ID_W0_2_1", "$ID_W0_2_2", "$ID_W0_2_3", "$ID_W0_2_4"},
         {{"ch0_Slide2_Difficulty", "Difficulty."},
          {"ch0_Slide2_StairsDoor", "ch1_StairsDoor."},
          {"ch0_Slide2_StairsDoor", "ch1_StairsDoor."},
          {"ch0_Slide2_Entrance", "ch1_Entrance."}}},
    };
    for (const auto& s : slides) {
        SCOPED_TRACE(s.slide);
        PaneObject* slide = book->GetLocation()->GetSlidePanel();
        ASSERT_NE(slide, nullptr);
        EXPECT_STREQ(slide->GetName(), s.slide);
        std::vector<std::string> steps;
        for (int32_t i = 0; i < book->GetLocation()->GetStepCount(); ++i)
            steps.push_back(Key(book->GetLocation()->GetStepControl(i)));
        EXPECT_EQ(steps, s.steps);
        // Step by step: every picture is the scene's (or an item's icon of
        // the bar); the book's own parts are the steps' plates and the
        // rings. The ring of the step shown marks its node, the others are
        // out of sight.
        for (int32_t step = 0; step < book->GetLocation()->GetStepCount(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step + 1));
            if (step > 0) {
                Play({"click SlideInterface/rightbtn"});
                // The ring of the step before fades out in 0.3 s, which nothing waits for.
                ASSERT_TRUE(walk_->Frames(30));
            }
            EXPECT_EQ(book->GetLocation()->GetStep(), step);
            const auto& [panel, scene] = s.shown[static_cast<size_t>(step)];
            PaneObject* shown = book->GetLocation()->GetShownPanel();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->GetName(), panel);
            for (PanelControl* c : shown->FindChildren<PanelControl>("*", true)) {
                const MODEL_DESCRIPTOR* model = c->Model::GetDescriptor();
                const std::string id = model && model->name ? model->name : "";
                const bool own = id.rfind(scene, 0) == 0 || id == "ch1_Housekey" || id == "BookStep" || id == "WSpot";
                EXPECT_TRUE(own) << c->GetName() << " shows " << id;
            }
            for (PanelControl* mark : shown->FindChildren<PanelControl>("mark*", false)) {
                const bool mine = std::string(mark->GetName()).rfind("mark" + std::to_string(step + 1) + "_", 0) == 0;
                EXPECT_EQ(mark->IsVisible(true), mine) << mark->GetName();
            }
        }
        Play({"click SlideInterface/rightbtn"});
    }
    EXPECT_EQ(Localised("$ID_W0_1_1"), u"Take the key from the steps.");

    Play({"key ESC"});
    EXPECT_NE(OpenPanel("Extras"), nullptr);
    EXPECT_EQ(OpenPanel("SlideInterface"), nullptr);
    Play({"key ESC"});
    EXPECT_NE(OpenPanel("MainMenu"), nullptr);
    EXPECT_EQ(OpenPanel("Extras"), nullptr);
}

// At the front door, whose way back lies at the bottom middle: the house
// key on the bar, hovered, is named "House key" (its text, not its id), on
// the tooltip's plate, which lies clear of every way sign of the scene; off
// the bar the tooltip goes.
TEST_F(ChapterOne, TheBarNamesAnItemClearOfTheWaySigns) {
    Play({"new-game", "click item_ch1_Housekey", "click zone_goto_StairsDoor", "click \"Difficulty/Piece of Cake\""});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SceneName(), "StairsDoor");
    PaneObject* bar = qhInventory::Instance()->GetPanel();
    ASSERT_NE(bar, nullptr);
    auto* slot = bar->FindChild<PanelControl>("btn_0");
    auto* tip = bar->FindChild<PanelControl>("text");
    ASSERT_TRUE(slot && tip);
    const math::rect& at = slot->GetWorldBounds();
    Play({"move " + std::to_string((at.min.x + at.max.x) / 2) + " " + std::to_string((at.min.y + at.max.y) / 2)});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Letters("$ID_ch1_Housekey").empty());
    EXPECT_EQ(Letters(tip), Letters("$ID_ch1_Housekey"));
    EXPECT_EQ(Letters(tip), u"Housekey");
    const math::rect& plate = tip->GetWorldBounds();
    EXPECT_GT(plate.max.x - plate.min.x, 0.0f);
    size_t signs = 0;
    PaneObject* scene = OpenPanel("ch1_StairsDoor");
    ASSERT_NE(scene, nullptr);
    for (PanelControl* sign : scene->FindChildren<PanelControl>("bg_way_*", true)) {
        if (!sign->IsVisible(true)) continue;
        ++signs;
        EXPECT_FALSE(Overlap(plate, sign->GetWorldBounds())) << sign->GetName();
    }
    EXPECT_GT(signs, 0u);
    Play({"move 400 300"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Letters(tip), u"");
}

// The couch's magazines open the newspaper cutting: a title and its text,
// each a text of the table that shows as words, and the way out.
TEST_F(ChapterOne, TheMagazinesShowTheNewspaperCutting) {
    Play({"new-game", "start Couch 1", "click zone_magazines"});
    ASSERT_FALSE(HasFatalFailure());
    PaneObject* cutting = OpenPanel("Info_Press");
    ASSERT_NE(cutting, nullptr);
    std::vector<std::u16string> texts;
    for (PanelControl* c : cutting->FindChildren<PanelControl>("*", true))
        if (!Letters(c).empty()) texts.push_back(Letters(c));
    for (const char* key : {"$ID_INFO_PRESS_TITLE", "$ID_INFO_PRESS", "$ID_OK"}) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(Letters(key).empty());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Letters(key)), 1);
    }
    EXPECT_EQ(texts.size(), 3u);
    Play({"click Info_Press/close"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(OpenPanel("Info_Press"), nullptr);
}

}  // namespace
