// The temple's entrance hall (scenes.ch6.EntranceHall.*): every entry opens
// the mine's second search; the way to the temple shines, the way to the
// mine only once the temple was seen; taking the way to the mine opens the
// mine's door whether or not the temple was seen; the shut door explains
// itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch6/EntranceHall.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

class EntranceHall : public Ch6Test {
protected:
    qhAdvCh3_EntranceHall* Enter() { return Go<qhAdvCh3_EntranceHall>("EntranceHall"); }
    // The middle highlight the hall keeps on the node, lit ("", "middle",
    // "middle forced"; "other" for any other kind).
    static std::string Shine(qhAdventure* scene, const char* name) {
        const HighlightRecord* record = HighlightOf(scene, name);
        if (!record || !record->shown) return "";
        if (record->effect != "Middle_Highlight_object") return "other";
        return record->forced ? "middle forced" : "middle";
    }
};

TEST_F(EntranceHall, TheTempleWayShinesAndTheMineWayOnlyAfterTheTemple) {
    const struct {
        int32_t visited;
        const char* mine;
    } cases[] = {{-1, ""}, {1, "middle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visited);
        SetGlobalFlag("ch6_TempleVisited", c.visited);
        SetGlobalFlag("ch6_MineHO2_unloked", -1);
        auto* hall = Enter();
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(GetGlobalFlag("ch6_MineHO2_unloked"), 1) << "every entry";
        EXPECT_EQ(Shine(hall, "zone_goto_Temple"), "middle");
        EXPECT_EQ(Shine(hall, "zone_goto_Mine"), c.mine);
    }
    // Put out once, the highlights stay out.
    SetFlagOf("EntranceHall", "zone_goto_Temple_highlight", 1);
    SetFlagOf("EntranceHall", "zone_goto_Mine_highlight", 1);
    auto* hall = Enter();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(Shine(hall, "zone_goto_Temple"), "");
    EXPECT_EQ(Shine(hall, "zone_goto_Mine"), "");
}

TEST_F(EntranceHall, TheWaysStoreTheirMarksAndTheMineWayOpensTheMinesDoor) {
    const struct {
        int32_t visited;
        const char* zone;
        const char* scene;
        int32_t opened;  // "ch6_entrance_to_mine_opened" after the click
        int32_t mark;    // the zone's stored highlight mark
    } cases[] = {
        {-1, "zone_goto_Mine", "Mine", 1, -1},
        {1, "zone_goto_Mine", "Mine", 1, 1},
        {-1, "zone_goto_Temple", "Temple", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.visited));
        SetGlobalFlag("ch6_TempleVisited", c.visited);
        SetGlobalFlag("ch6_entrance_to_mine_opened", -1);
        SetFlagOf("EntranceHall", "zone_goto_Mine_highlight", -1);
        SetFlagOf("EntranceHall", "zone_goto_Temple_highlight", -1);
        auto* hall = Enter();
        ASSERT_NE(hall, nullptr);
        Click(hall, c.zone);
        EXPECT_EQ(GetGlobalFlag("ch6_entrance_to_mine_opened"), c.opened);
        EXPECT_EQ(SceneFlag("EntranceHall", (std::string(c.zone) + "_highlight").c_str()), c.mark);
        EXPECT_EQ(FadeCommand().rfind(std::string("StartAdventure ") + c.scene + " 6", 0), 0u) << FadeCommand();
        Run(1.0f, 0.02f);
    }
}

TEST_F(EntranceHall, TheShutDoorExplainsItself) {
    auto* hall = Enter();
    ASSERT_NE(hall, nullptr);
    for (const char* shown :
         {"$ID_CH6_EntranceHall_Door_0", "$ID_CH6_EntranceHall_Door_1", "$ID_CH6_EntranceHall_Door_2"}) {
        ASSERT_TRUE(Click(hall, "zone_door"));
        EXPECT_EQ(hall->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
    EXPECT_EQ(FadeCommand(), "");
    EXPECT_EQ(GetGlobalFlag("ch6_entrance_to_mine_opened"), -1);
}

}  // namespace
}  // namespace ch6test
