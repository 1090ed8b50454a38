// The mine (scenes.ch6.Mine.*): every entry opens the first search; the
// icons' door shines until the icons are won, the searches' way while a
// search waits, the door to the entrance hall is there once the hall's side
// opened it and shines after the second search; the stone tells of itself
// and its heap answers afterwards; the shut door explains itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch6/Mine.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

class Mine : public Ch6Test {
protected:
    qhAdvCh6_Mine* Enter() { return Go<qhAdvCh6_Mine>("Mine"); }
    // "shown" or "hidden", then the highlight the scene keeps on the node
    // ("strong" / "middle", "forced", "lit" when on show); what the
    // scene's Enter made of it, as one word list.
    static std::string Look(qhAdventure* scene, const char* name) {
        std::string look = Visible(scene, name) ? "shown" : "hidden";
        if (const HighlightRecord* record = HighlightOf(scene, name)) {
            look += record->effect == "Strong_Highlight_object"   ? " strong"
                    : record->effect == "Middle_Highlight_object" ? " middle"
                                                                  : " " + record->effect;
            if (record->forced) look += " forced";
            if (record->shown) look += " lit";
        }
        return look;
    }
    static void Flags(int32_t won, int32_t opened, int32_t finished1, int32_t unlocked2, int32_t finished2) {
        SetGlobalFlag("ch6PrisonMine_complete", won);
        SetGlobalFlag("ch6_entrance_to_mine_opened", opened);
        SetGlobalFlag("ch6_MineHO1_unloked", -1);
        SetGlobalFlag("ch6_MineHO1_finished", finished1);
        SetGlobalFlag("ch6_MineHO2_unloked", unlocked2);
        SetGlobalFlag("ch6_MineHO2_finished", finished2);
    }
};

TEST_F(Mine, TheFlagsDecideWhichWaysAreThereAndWhichShine) {
    const struct {
        int32_t won, opened, finished1, unlocked2, finished2;
        const char* icons;
        const char* search;
        const char* hall;
    } cases[] = {
        {-1, -1, -1, -1, -1, "shown middle forced lit", "shown strong forced lit", "hidden"},
        {1, -1, 1, -1, -1, "hidden", "hidden", "hidden"},
        {1, -1, 1, 1, -1, "hidden", "shown strong forced lit", "hidden"},
        {1, 1, 1, 1, -1, "hidden", "shown strong forced lit", "shown"},
        {1, -1, 1, 1, 1, "hidden", "hidden", "hidden"},
        {1, 1, 1, 1, 1, "hidden", "hidden", "shown middle lit"},
        // The second search done before the first (a game continued
        // inside the searches): the first still waits.
        {-1, 1, -1, 1, 1, "shown middle forced lit", "shown strong forced lit", "shown middle lit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.won) + " " + std::to_string(c.opened) + " " + std::to_string(c.finished1) +
                     " " + std::to_string(c.unlocked2) + " " + std::to_string(c.finished2));
        Flags(c.won, c.opened, c.finished1, c.unlocked2, c.finished2);
        auto* mine = Enter();
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch6_MineHO1_unloked"), 1) << "every entry";
        EXPECT_EQ(Look(mine, "zone_gomg_PrisonMine"), c.icons);
        EXPECT_EQ(Look(mine, "zone_goto_MineHO"), c.search);
        EXPECT_EQ(Look(mine, "zone_goto_EntranceHall"), c.hall);
        EXPECT_EQ(Visible(mine, "bg_open"), c.opened > 0);
        EXPECT_EQ(mine->IsEntranceOpened(), c.opened > 0);
    }
    // The door's highlight, once put out, stays out.
    SetFlagOf("Mine", "zone_goto_EntranceHall_highlight", 1);
    auto* mine = Enter();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Look(mine, "zone_goto_EntranceHall"), "shown");
}

TEST_F(Mine, NightmareLightsOnlyTheForcedHighlights) {
    Difficulty(2);
    Flags(-1, 1, -1, 1, 1);
    auto* mine = Enter();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Look(mine, "zone_gomg_PrisonMine"), "shown middle forced lit");
    EXPECT_EQ(Look(mine, "zone_goto_MineHO"), "shown strong forced lit");
    EXPECT_EQ(Look(mine, "zone_goto_EntranceHall"), "shown middle");
}

TEST_F(Mine, TheIconsDoorStartsTheRotatingIcons) {
    auto* mine = Enter();
    ASSERT_NE(mine, nullptr);
    Trace();
    ASSERT_TRUE(Click(mine, "zone_gomg_PrisonMine"));
    Run(0.8f, 0.02f);
    EXPECT_TRUE(Saw("level prisonmine enter PrisonMine 6 Mine"));
    delete Current();  // the stand-in, which nothing else ends
    Run(0.2f, 0.02f);
}

TEST_F(Mine, TheStoneTellsOfItselfAndItsHeapAnswersOnTheNextEntry) {
    auto* mine = Enter();
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->IsStoneTaken());
    EXPECT_FALSE(Visible(mine, "zone_stones"));
    EXPECT_FALSE(Click(mine, "zone_stones")) << "nothing taken yet: the base's";
    ClickZone(mine, "item_ch6stone");
    EXPECT_TRUE(mine->IsStoneTaken());
    EXPECT_EQ(SceneFlag("Mine", "m_stone_taken"), 1);
    EXPECT_EQ(mine->GetShownText(), "$ID_CH6_Mine_Stone");
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("ch6stone"));

    mine = Enter();
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsStoneTaken());
    EXPECT_TRUE(Visible(mine, "zone_stones"));
    EXPECT_FALSE(Visible(mine, "item_ch6stone"));
    for (const char* shown : {"$ID_CH6_Mine_Stone2_0", "$ID_CH6_Mine_Stone2_1"}) {
        ASSERT_TRUE(Click(mine, "zone_stones"));
        EXPECT_EQ(mine->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
}

TEST_F(Mine, TheShutDoorExplainsItselfAndTheOpenOneLeadsToTheHall) {
    Flags(1, -1, 1, 1, 1);
    auto* mine = Enter();
    ASSERT_NE(mine, nullptr);
    // Hidden, the door still takes the click and explains itself.
    for (const char* shown : {"$ID_CH6_Mine_Door_0", "$ID_CH6_Mine_Door_1", "$ID_CH6_Mine_Door_2"}) {
        ASSERT_TRUE(Click(mine, "zone_goto_EntranceHall"));
        EXPECT_EQ(mine->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
    EXPECT_EQ(FadeCommand(), "");

    const struct {
        int32_t finished2;
        int32_t mark;
    } cases[] = {{-1, -1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finished2);
        Flags(1, 1, 1, 1, c.finished2);
        SetFlagOf("Mine", "zone_goto_EntranceHall_highlight", -1);
        mine = Enter();
        ASSERT_NE(mine, nullptr);
        Click(mine, "zone_goto_EntranceHall");
        EXPECT_EQ(mine->GetShownText(), "");
        EXPECT_EQ(FadeCommand().rfind("StartAdventure EntranceHall 6", 0), 0u) << FadeCommand();
        EXPECT_EQ(SceneFlag("Mine", "zone_goto_EntranceHall_highlight"), c.mark);
        Run(1.0f, 0.02f);
    }
}

}  // namespace
}  // namespace ch6test
