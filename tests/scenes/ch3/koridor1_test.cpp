// The mine's first corridor (scenes.ch3.Koridor1.*): what each entry shows
// over the chapter's flags (the grate, the crowbar, the cable, the worker
// and his shadow, the way renamed once "Koridor2" was entered, the search's
// way and the fan's hum), the chapter's track forced on every entry, and the
// cable: a hint and the cutters' silhouette without them, the wire from the
// zone with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch3/Koridor1.h"
#include "tests/scenes/ch3/Ch3Fixture.h"

namespace ch3test {
namespace {

class Koridor1 : public Ch3Test {
protected:
    // The worker's shadow in the scene's second panel; null when missing.
    static PanelControl* Shadow(qhAdventure* scene) { return scene->FindNode("6_shadow.png", scene->GetMainPanel()); }
};

TEST_F(Koridor1, EachEntryShowsTheCorridorAsTheFlagsSay) {
    Difficulty(1);
    const struct {
        int32_t grate, crowbar, koridor2, cable, worker, listDone, shapesDone;
        bool searchWay;
    } cases[] = {
        // The first entry: the list search waits.
        {-1, -1, -1, -1, -1, -1, -1, true},
        // The list done, the fan not yet jammed: nothing to search.
        {-1, -1, -1, -1, -1, 1, -1, false},
        // The fan jammed: the silhouettes wait, the grate is down.
        {1, 1, -1, -1, -1, 1, -1, true},
        // Koridor2 entered and the worker at work; the cable cut.
        {1, 1, 1, 1, 1, 1, -1, true},
        // Everything done.
        {1, 1, 1, 1, 1, 1, 1, false},
        // Flags at 0 read as not set.
        {0, 0, 0, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.grate) + " " + std::to_string(c.crowbar) + " " + std::to_string(c.koridor2) +
                     " " + std::to_string(c.cable) + " " + std::to_string(c.worker) + " " +
                     std::to_string(c.listDone) + " " + std::to_string(c.shapesDone));
        SetGlobalFlag("ch3_reshetka_off", c.grate);
        SetGlobalFlag("ch3_lom_on", c.crowbar);
        SetGlobalFlag("ch3_koridor2_on", c.koridor2);
        SetGlobalFlag("ch3_worker_on", c.worker);
        SetGlobalFlag("ch3_Koridor4_HO_Finished", c.listDone);
        SetGlobalFlag("ch3_Koridor4_Shapes_Finished", c.shapesDone);
        SetFlagOf("Koridor1", "m_kabel_off", c.cable);
        SetFlagOf("Koridor1", "zone_Wire_highlight", -1);
        auto* corridor = Go<qhAdvCh3_Koridor1>("Koridor1");
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(corridor->GetStage(), 0);

        EXPECT_EQ(Visible(corridor, "bg_reshetka_on_wall"), c.grate != 1);
        EXPECT_EQ(Visible(corridor, "bg_reshetka_on_floor"), c.grate == 1);
        EXPECT_EQ(Visible(corridor, "bg_lom"), c.crowbar == 1);
        EXPECT_EQ(corridor->IsCableOff(), c.cable == 1);
        EXPECT_EQ(Visible(corridor, "bg_Wire"), c.cable != 1);
        EXPECT_EQ(Visible(corridor, "zone_Wire"), c.cable != 1);
        EXPECT_EQ(Visible(corridor, "bg_man"), c.worker == 1);
        EXPECT_EQ(corridor->FindLoopSound("ch3_vent") != nullptr, c.crowbar != 1) << "the fan hums until jammed";

        PanelControl* shadow = Shadow(corridor);
        ASSERT_NE(shadow, nullptr);
        if (c.worker == 1) {
            EXPECT_FLOAT_EQ(shadow->GetPosition().x, 100.0f) << "where the panel has it";
        } else {
            EXPECT_FLOAT_EQ(shadow->GetPosition().x, -10000.0f);
            EXPECT_FLOAT_EQ(shadow->GetPosition().y, 0.0f);
        }

        // The way to the worker's corridors leads to Koridor2 once it was entered.
        const bool renamed = c.koridor2 == 1;
        EXPECT_EQ(corridor->FindNode("zone_goto_Koridor2") != nullptr, renamed);
        EXPECT_EQ(corridor->FindNode("zone_goto_Koridor3") != nullptr, !renamed);
        // The cable shines once Koridor2 was entered (its flag cleared above).
        HighlightRecord* cable = HighlightOf(corridor, "zone_Wire");
        if (renamed) {
            ASSERT_NE(cable, nullptr);
            EXPECT_EQ(cable->priority, 3);
        } else {
            EXPECT_EQ(cable, nullptr);
        }

        EXPECT_EQ(Visible(corridor, "zone_goto_Koridor4ho"), c.searchWay);
        HighlightRecord* way = HighlightOf(corridor, "zone_goto_Koridor4ho");
        if (c.searchWay) {
            ASSERT_NE(way, nullptr);
            EXPECT_EQ(way->priority, 1) << "strong";
            EXPECT_TRUE(way->forced);
        } else {
            EXPECT_EQ(way, nullptr);
        }
    }
}

TEST_F(Koridor1, TheRenamedWayLeadsToKoridor2AndAHiddenSearchWayIsRefused) {
    SetGlobalFlag("ch3_koridor2_on", 1);
    SetGlobalFlag("ch3_Koridor4_HO_Finished", 1);
    auto* corridor = Go<qhAdvCh3_Koridor1>("Koridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Koridor4ho"), nullptr)) << "hidden";
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor1");
    EXPECT_TRUE(corridor->OnZoneClick(corridor->FindNode("zone_goto_Koridor2"), nullptr));
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Koridor2");
}

TEST_F(Koridor1, EveryEntryForcesTheChaptersTrack) {
    // Forced: the chapter's first track is the last one asked for on every
    // entry, after the chapter's own draw, even while it plays or the music
    // is held; a call that is not forced draws any track of the chapter, and
    // asks for none while one plays or is held.
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        if (entry == 2) qhGameManager::Instance()->StopMusic(true);
        MusicAsked();
        ASSERT_NE(Go<qhAdvCh3_Koridor1>("Koridor1"), nullptr);
        const std::vector<std::string> asked = MusicAsked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), "A_Stringy_Horror_Story - Mine");
    }
}

TEST_F(Koridor1, TheCableAsksForTheCuttersAndGivesTheWireFromItsZone) {
    Difficulty(1);
    SetGlobalFlag("ch3_koridor2_on", 1);
    auto* corridor = Go<qhAdvCh3_Koridor1>("Koridor1");
    ASSERT_NE(corridor, nullptr);
    Run(0.6f, 0.02f);
    PanelControl* zone = corridor->FindNode("zone_Wire");
    ASSERT_NE(zone, nullptr);

    EXPECT_TRUE(corridor->OnZoneClick(zone, nullptr));
    EXPECT_EQ(corridor->GetShownText(), "$ID_CH3_KORIDOR1_CABLE_0");
    const qhInventory::Record* needed = Inv()->FindRecord("Kusachki");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_FALSE(corridor->IsCableOff());
    EXPECT_NE(HighlightOf(corridor, "zone_Wire"), nullptr) << "it still shines";

    ASSERT_TRUE(Inv()->AddFromCenter("Kusachki", false));
    TransformNode* cutters = HoldFromBar(corridor, "Kusachki");
    ASSERT_NE(cutters, nullptr);
    const math::vector2 at = zone->GetWorldPosition();
    StandInCalls().clear();
    ASSERT_TRUE(corridor->OnZoneClick(zone, cutters));
    EXPECT_TRUE(corridor->IsCableOff());
    EXPECT_EQ(SceneFlag("Koridor1", "m_kabel_off"), 1);
    EXPECT_EQ(corridor->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("Kusachki")) << "used up";
    EXPECT_FALSE(Visible(corridor, "zone_Wire"));
    EXPECT_EQ(HighlightOf(corridor, "zone_Wire"), nullptr);
    EXPECT_EQ(SceneFlag("Koridor1", "zone_Wire_highlight"), 1) << "for good";
    EXPECT_EQ(Played(StandInCalls(), "ch3_cut"), 1u);
    qhItem* wire = Inv()->FindItemNode("Wire");
    ASSERT_NE(wire, nullptr);
    EXPECT_FLOAT_EQ(wire->GetWorldPosition().x, at.x);
    EXPECT_FLOAT_EQ(wire->GetWorldPosition().y, at.y);
    Frame();
    EXPECT_NEAR(wire->GetScale().x, 1.5f, 0.1f) << "half as large again at first";
    Run(0.5f, 0.02f);
    EXPECT_EQ(Alpha(corridor, "bg_Wire"), 0u);
    Run(1.5f, 0.02f);
    EXPECT_TRUE(Has("Wire"));

    // Cut it stays: the next entry shows no cable, and a press there does nothing of its own.
    corridor = Go<qhAdvCh3_Koridor1>("Koridor1");
    ASSERT_NE(corridor, nullptr);
    EXPECT_FALSE(Visible(corridor, "bg_Wire"));
    EXPECT_FALSE(Visible(corridor, "zone_Wire"));
    EXPECT_EQ(HighlightOf(corridor, "zone_Wire"), nullptr);
    corridor->OnZoneClick(corridor->FindNode("zone_Wire"), nullptr);
    EXPECT_NE(corridor->GetShownText(), "$ID_CH3_KORIDOR1_CABLE_1");
}

}  // namespace
}  // namespace ch3test
