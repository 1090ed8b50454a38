// Chapter 1's item bar and the couch's newspaper cutting as a player meets
// them in the built game (the run folder's data), played in process through
// the walk driver: hovering an item names it as the texts do, on a plate
// clear of the scene's way signs; the magazines open the cutting with its
// title and its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "game/qhInventory.h"
#include "scene/SpriteText.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace {

class ChapterOneItems : public testutil::FlowWalkTest {
protected:
    void SetUp() override {
        FlowWalkTest::SetUp();
        StartWalk({}, /*withPlayer=*/false);
    }
    void Play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) ASSERT_TRUE(walk_->Step(step)) << step << ": " << walk_->Failure();
    }
    static std::u16string Localised(const char* key) {
        PanelManager* panels = PanelManager::Instance();
        return panels->HasLocalisation(key) ? panels->GetLocalisation(key) : u"";
    }
    // The letters a control shows on the screen, its blanks and line breaks
    // aside (a wrapped text breaks where its box does); "" when it is hidden
    // or shows none.
    static std::u16string Shown(PanelControl* control) {
        std::u16string out;
        if (!control || !control->IsVisible(true) || !control->FindTextSprite()) return out;
        for (char16_t c : control->FindTextSprite()->GetCharCodes())
            if (c > u' ') out += c;
        return out;
    }
    // A text of the table, its blanks aside as Shown gives them.
    static std::u16string Letters(const char* key) {
        std::u16string out;
        for (char16_t c : Localised(key))
            if (c > u' ') out += c;
        return out;
    }
    static bool Overlap(const math::rect& a, const math::rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
};

// At the front door, whose way back lies at the bottom middle: the house
// key on the bar, hovered, is named "House key" (its text, not its id), on
// the tooltip's plate, which lies clear of every way sign of the scene; off
// the bar the tooltip goes.
TEST_F(ChapterOneItems, TheBarNamesAnItemClearOfTheWaySigns) {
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
    ASSERT_FALSE(Localised("ID_ch1_Housekey").empty());
    EXPECT_EQ(Shown(tip), Letters("ID_ch1_Housekey"));
    EXPECT_EQ(Shown(tip), u"Housekey");
    const math::rect& plate = tip->GetWorldBounds();
    EXPECT_GT(plate.max.x - plate.min.x, 0.0f);
    size_t signs = 0;
    PaneObject* scene = Open("ch1_StairsDoor");
    ASSERT_NE(scene, nullptr);
    for (PanelControl* sign : scene->FindChildren<PanelControl>("bg_way_*", true)) {
        if (!sign->IsVisible(true)) continue;
        ++signs;
        EXPECT_FALSE(Overlap(plate, sign->GetWorldBounds())) << sign->GetName();
    }
    EXPECT_GT(signs, 0u);
    Play({"move 400 300"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Shown(tip), u"");
}

// The couch's magazines open the newspaper cutting: a title and its text,
// each a text of the table that shows as words, and the way out.
TEST_F(ChapterOneItems, TheMagazinesShowTheNewspaperCutting) {
    Play({"new-game", "start Couch 1", "click zone_magazines"});
    ASSERT_FALSE(HasFatalFailure());
    PaneObject* cutting = Open("Info_Press");
    ASSERT_NE(cutting, nullptr);
    std::vector<std::u16string> texts;
    for (PanelControl* c : cutting->FindChildren<PanelControl>("*", true))
        if (!Shown(c).empty()) texts.push_back(Shown(c));
    for (const char* key : {"ID_INFO_PRESS_TITLE", "ID_INFO_PRESS", "ID_OK"}) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(Localised(key).empty());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Letters(key)), 1);
    }
    EXPECT_EQ(texts.size(), 3u);
    Play({"click Info_Press/close"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Open("Info_Press"), nullptr);
}

}  // namespace
