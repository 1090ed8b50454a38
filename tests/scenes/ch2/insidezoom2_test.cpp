// The painted wall close up (scenes.ch2.InsideZoom2.*): looking at it asks
// for the kit's missing parts; the parts alone and the empty bowl are
// refused and stay in hand; any held item opens the wall's clues and lights
// the window; the kit ends the chapter a second later, and an end broken
// off by the main menu keeps the kit, so the wall ends it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Math.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "scenes/ch2/Inside_zoom2.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"

namespace ch2test {
namespace {

class InsideZoom2 : public Ch2Test {
protected:
    // The wall opened from the portrait's room, as its way opens it.
    qhAdvCh2_Portrait_zoom2* OpenWall() {
        if (!Go<qhAdventure>("Portrait")) return nullptr;
        auto* wall = dynamic_cast<qhAdvCh2_Portrait_zoom2*>(manager_->StartMiniAdventure("Inside_zoom2", 2));
        // The game's frame puts the close-up's corner off the fixtures'
        // small screen: here it goes to the frame's corner.
        if (PaneObject* pane = wall ? wall->GetMainPane() : nullptr) pane->SetPosition(math::vector2(0.0f, 0.0f));
        Run(0.2f, 0.02f);
        return wall;
    }
    // Owned and complete, as the bar shows it.
    static void Own(const char* item) {
        ASSERT_TRUE(Inv()->AddFromCenter(item, false)) << item;
    }
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // The kit put on the wall (another item owned beside it when named);
    // the click's frames follow (0.2 s).
    void CleanWith3in1(qhAdvCh2_Portrait_zoom2* wall, const char* other = nullptr) {
        ASSERT_NE(HoldFromBar(wall, "3in1"), nullptr);
        if (other) Own(other);
        Lines("");
        ClickZone(wall, "zone_wall");
    }
};

TEST_F(InsideZoom2, LookingWithoutAnItemAsksForWhatTheKitStillLacks) {
    const struct {
        std::vector<const char*> owned;
        std::vector<const char*> needed;
        bool window;
    } cases[] = {
        {{}, {"Gloves", "miska_full", "mochalka"}, true},
        {{"Gloves", "mochalka"}, {"miska_full"}, true},
        // The oil is in hand: the window need not shine.
        {{"miska_full"}, {"Gloves", "mochalka"}, false},
        {{"3in1"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owned.empty() ? "nothing" : c.owned.front());
        // The bar is made again from the emptied records on entering.
        Inv()->Clear();
        SetGlobalFlag("ch2_highlight_window", -1);
        SetGlobalFlag("ch2_painting_explored", -1);
        auto* wall = Go<qhAdvCh2_Portrait_zoom2>("Inside_zoom2");
        ASSERT_NE(wall, nullptr);
        for (const char* item : c.owned) Own(item);
        Run(0.5f, 0.02f);
        EXPECT_EQ(GetGlobalFlag("ch2_painting_explored"), 1) << "entering is enough";
        EXPECT_EQ(Clue(9), 0);

        ClickZone(wall, "zone_wall");
        // The hint's three variants go on from visit to visit.
        EXPECT_EQ(wall->GetShownText().rfind("$ID_CH2_Wall_Painting_", 0), 0u) << wall->GetShownText();
        EXPECT_EQ(Clue(9), 1);
        EXPECT_EQ(Clue(10), 1);
        for (const char* part : {"Gloves", "miska_full", "mochalka"}) {
            const bool asked = std::find(c.needed.begin(), c.needed.end(), std::string(part)) != c.needed.end();
            EXPECT_EQ(Needed(part), asked) << part;
        }
        for (const char* item : c.owned) EXPECT_TRUE(Inv()->IsComplete(item)) << item;
        EXPECT_EQ(GetGlobalFlag("ch2_highlight_window") == 1, c.window);
        EXPECT_FALSE(wall->IsInputLocked());
        EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
        qhDiary::Instance()->GetState().clues[9] = 0;
        qhDiary::Instance()->GetState().clues[10] = 0;
        Run(5.0f, 0.05f);  // the hint's popup gone
    }
}

TEST_F(InsideZoom2, AnyHeldItemOpensTheCluesAndOnlyTheKitCleans) {
    const struct {
        const char* item;
        const char* zone;
        const char* text;
        bool refusedInHand;  // the wall's refusal keeps it in hand; the base puts it back
    } cases[] = {
        {"miska_full", "zone_wall", "$ID_CH2_Wall_Wrong", true}, {"miska", "zone_wall", "$ID_CH2_Wall_Wrong", true},
        {"Gloves", "zone_wall", "$ID_CH2_Wall_Wrong", true},     {"mochalka", "zone_wall", "$ID_CH2_Wall_Wrong", true},
        // Not the wall's: the base's, which refuses what a shown zone does not take.
        {"lom", "zone_wall", "$ID_ZONE_NO_USE", false},
        {"3in1", "zone_frame", "$ID_ZONE_NO_USE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + c.zone);
        Inv()->Clear();
        SetGlobalFlag("ch2_highlight_window", -1);
        qhDiary::Instance()->GetState().clues[9] = 0;
        qhDiary::Instance()->GetState().clues[10] = 0;
        auto* wall = Go<qhAdvCh2_Portrait_zoom2>("Inside_zoom2");
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(HoldFromBar(wall, c.item), nullptr);
        ClickZone(wall, c.zone);
        EXPECT_EQ(Clue(9), 1);
        EXPECT_EQ(Clue(10), 1);
        EXPECT_EQ(GetGlobalFlag("ch2_highlight_window"), 1);
        EXPECT_EQ(wall->GetShownText(), c.text);
        EXPECT_TRUE(Has(c.item));
        if (c.refusedInHand)
            EXPECT_NE(wall->GetHeldItem(), nullptr) << "refused, still in hand";
        else
            EXPECT_EQ(wall->GetHeldItem(), nullptr) << "the base puts it back";
        EXPECT_FALSE(wall->IsInputLocked()) << "no end";
        EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
        Run(5.0f, 0.05f);  // the text's popup gone
    }
}

TEST_F(InsideZoom2, TheKitEndsTheChapterAfterASecond) {
    auto* wall = OpenWall();
    ASSERT_NE(wall, nullptr);
    CleanWith3in1(wall, "lom");
    EXPECT_EQ(wall->GetHeldItem(), nullptr);
    EXPECT_TRUE(Inv()->IsComplete("3in1")) << "back in the bar until the end";
    EXPECT_TRUE(wall->IsInputLocked());
    EXPECT_NEAR(wall->GetUnlockCountdown(), 1.3f, 0.03f) << "1.5 s from the click";
    EXPECT_EQ(Lines("PlaySoundEffect ch2_clear").size(), 1u);
    EXPECT_EQ(Clue(9), 3) << "crossed out at the kit's use, its deed";

    Run(0.76f, 0.02f);  // 0.96 s from the click
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_TRUE(Has("3in1"));
    EXPECT_EQ(Location(), "Portrait/2");

    Run(0.06f, 0.02f);
    EXPECT_TRUE(Inv()->GetRecords().empty()) << "the whole inventory goes";
    EXPECT_TRUE(Inv()->GetPanel()->FindChildren<qhItem>("*", true).empty()) << "the bar too, before the movie";
    EXPECT_EQ(FadeCommand(), "StartMovie Main_White_Paint 2 skip");
    EXPECT_EQ(Location(), "Corridor/4");
    Run(1.0f, 0.02f);
    PaneObject* movie = Open("Main_White_Paint");
    ASSERT_NE(movie, nullptr);
    // The story's chain goes on into chapter 4.
    manager_->RunAfterMovie(movie);
    EXPECT_EQ(FadeCommand(), "StartMovie Main_P2 4 skip");
}

TEST_F(InsideZoom2, AnInterruptedEndKeeps3in1) {
    auto* wall = OpenWall();
    ASSERT_NE(wall, nullptr);
    CleanWith3in1(wall);
    Run(0.3f, 0.02f);  // 0.5 s from the click
    Panels()->NewPanel("MainMenu", nullptr);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u) << "the end went with the wall";
    EXPECT_TRUE(Inv()->IsComplete("3in1"));
    EXPECT_EQ(Location(), "Portrait/2");

    // A continued game: the wall works again.
    wall = OpenWall();
    ASSERT_NE(wall, nullptr);
    CleanWith3in1(wall);
    Run(0.82f, 0.02f);
    EXPECT_FALSE(Has("3in1"));
    EXPECT_EQ(FadeCommand(), "StartMovie Main_White_Paint 2 skip");
    EXPECT_EQ(Location(), "Corridor/4");
}

}  // namespace
}  // namespace ch2test
