// The office (scenes.ch4.Office.*): the bird count drawn once, the entry
// table over the office's flags, the locker and the scrapes asking for oil
// and swapping their highlights, the oiled floor, the locker sliding aside
// under its lock, the other zones, and the chapter's end on an entry with
// the task done, kept for the next entry when the office is left first.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "platform/base/Crt.h"
#include "scenes/ch4/Office.h"
#include "tests/scenes/ch4/Ch4Fixture.h"
#include "ui/PanelControl.h"

namespace ch4test {
namespace {

// Sets stored flags, makes the office on them, and compares the visibility, highlights, texts,
// flags and input lock that follow. Flags have to be set before the scene is made, since its entry
// is what turns them into the look of the room. They outlive the scene, so a second entry within a
// test starts from what the first one left. Clicks act at once on flags and highlights, while
// fades, slides and scene changes need Run to step the time. The bool helpers give false for a
// missing node or record, so a highlight that must be gone is compared with nullptr instead.
class Office : public Ch4Test {
protected:
    // The office made afresh as the scene factory makes it, on the flags as
    // they are.
    qhAdvCh4_Office* Enter() {
        LeaveScenes();
        // The cast gives null if the factory makes nothing or another type of scene, so callers
        // assert on the result before using it.
        return dynamic_cast<qhAdvCh4_Office*>(manager_->CreateScene("Office", 4, "", -1));
    }
    static bool Middle(qhAdventure* scene, const char* name) {
        const HighlightRecord* record = HighlightOf(scene, name);
        return record && record->priority == 2 && record->follow;
    }
    // The glow model's highlight, no particles.
    static bool Plain(qhAdventure* scene, const char* name) {
        const HighlightRecord* record = HighlightOf(scene, name);
        return record && record->useModel;
    }
    // Counts records instead of finding one, because a second highlight on the same node would not
    // show through HighlightOf. The check on node keeps a record whose target is gone from
    // matching a node that was not found, as both would be null.
    static size_t HighlightsOf(qhAdventure* scene, const char* name) {
        TransformNode* node = scene->FindNode(name);
        size_t n = 0;
        for (const auto& record : scene->GetHighlights()) n += node && record->target.Get() == node ? 1 : 0;
        return n;
    }
    // Exact comparison with no tolerance: a slide has to end on the very values an entry with the
    // locker moved uses, not near them.
    static bool LockerAt(qhAdventure* scene, float x, float y) {
        PanelControl* locker = scene->FindNode("bg_Locker");
        return locker && locker->GetPosition().x == x && locker->GetPosition().y == y;
    }
};

TEST_F(Office, TheBirdsAreDrawnOnceFromFourToEight) {
    std::set<int32_t> drawn;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // Back to -1, the undrawn state, or every seed after the first would find the count
        // already kept.
        SetGlobalFlag("ch4_birds", -1);
        platform::Srand(seed);
        ASSERT_NE(Enter(), nullptr);
        const int32_t birds = GetGlobalFlag("ch4_birds");
        ASSERT_GE(birds, 4) << seed;
        ASSERT_LE(birds, 8) << seed;
        drawn.insert(birds);
    }
    // With each count held to 4..8 by the asserts above, five distinct values can only be 4, 5, 6,
    // 7 and 8.
    EXPECT_EQ(drawn.size(), 5u) << "every count comes up";
    SetGlobalFlag("ch4_birds", 6);
    // Three seeds instead of one, since a single redraw could land on 6 by chance and look like a
    // kept count.
    for (uint32_t seed : {7u, 8u, 9u}) {
        platform::Srand(seed);
        ASSERT_NE(Enter(), nullptr);
        EXPECT_EQ(GetGlobalFlag("ch4_birds"), 6) << "kept";
    }
    ASSERT_NE(Go<qhAdvCh4_Office>("Office"), nullptr);
    EXPECT_EQ(GetGlobalFlag("ch4_birds"), 6);
    EXPECT_EQ(Clue(1), 1) << "the locker, learned on entering";
}

TEST_F(Office, EntryFollowsTheOfficesFlags) {
    // Each row goes one step further through the office, with -1 for a flag never set. The scrapes
    // shine when nothing has been asked yet, or when oil is asked for and not yet on; the locker
    // shines from the wish to move it until it has moved; the way to the safe from then until the
    // safe is open; the painting between seeing the safe and opening it.
    const struct {
        const char* what;
        int32_t needMove, needOil, oil, moved, visited, open;
        bool scrapesShine, lockerShines, seifShines, paintingShines;
    } cases[] = {
        {"fresh", -1, -1, -1, -1, -1, -1, true, false, false, false},
        {"scrapes looked at", 1, -1, -1, -1, -1, -1, false, true, false, false},
        {"locker asked for oil", 1, 1, -1, -1, -1, -1, true, true, false, false},
        {"oiled", 1, 1, 1, -1, -1, -1, false, true, false, false},
        {"moved", 1, 1, 1, 1, -1, -1, false, false, true, false},
        {"safe seen", 1, 1, 1, 1, 1, -1, false, false, true, true},
        {"safe open", 1, 1, 1, 1, 1, 1, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All six flags are written for every row, as those of the row before are still stored.
        SetFlagOf("Office", "m_need_move", c.needMove);
        SetFlagOf("Office", "m_need_oil", c.needOil);
        SetFlagOf("Office", "m_oil_on", c.oil);
        SetFlagOf("Office", "m_locker_moved", c.moved);
        SetFlagOf("Office", "m_seif_visited", c.visited);
        SetGlobalFlag("ch4_seif_open", c.open);
        auto* office = Enter();
        ASSERT_NE(office, nullptr);
        const bool moved = c.moved > 0;
        EXPECT_EQ(office->IsInputLocked(), !moved);
        // The entry locks input for 1.5 s while the locker stands in its place. No frame has run
        // yet, so the countdown is still whole.
        if (!moved) {
            EXPECT_FLOAT_EQ(office->GetUnlockCountdown(), 1.5f);
        }
        EXPECT_TRUE(moved ? LockerAt(office, 214.0f, 285.0f) : LockerAt(office, 101.0f, 295.0f));
        EXPECT_EQ(Visible(office, "zone_locker"), !moved);
        EXPECT_EQ(Visible(office, "zone_goto_Seif"), moved);
        EXPECT_EQ(Visible(office, "bg_oilspot"), c.oil > 0);
        EXPECT_EQ(Middle(office, "zone_scrapes"), c.scrapesShine);
        EXPECT_EQ(Plain(office, "zone_locker"), c.lockerShines);
        EXPECT_EQ(Plain(office, "zone_goto_Seif"), c.seifShines);
        EXPECT_EQ(Plain(office, "zone_gomini_Painting"), c.paintingShines);
    }
}

TEST_F(Office, TheLockerAndTheScrapesAskForOilAndSwapTheirHighlights) {
    Difficulty(1);
    auto* office = Go<qhAdvCh4_Office>("Office");
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(Click(office, "zone_locker"));
    EXPECT_EQ(SceneFlag("Office", "m_need_oil"), 1);
    EXPECT_EQ(SceneFlag("Office", "m_need_move"), 1);
    // The click takes the highlight off the locker for this visit, although an entry on the same
    // two flags would show it, as in the table's third row.
    EXPECT_EQ(HighlightOf(office, "zone_locker"), nullptr);
    EXPECT_TRUE(Middle(office, "zone_scrapes"));
    EXPECT_EQ(HighlightsOf(office, "zone_scrapes"), 1u) << "the one of the entry, not a second";
    EXPECT_EQ(office->GetShownText(), "$ID_CH4_OFFICE_CB_0");
    const qhInventory::Record* needed = Inv()->FindRecord("ch4OilCan");
    ASSERT_NE(needed, nullptr) << "its silhouette is on the bar";
    // A record with a count of 0 is an item that is asked for but not owned.
    EXPECT_EQ(needed->count, 0);
    Run(5.5f, 0.05f);
    EXPECT_TRUE(Click(office, "zone_locker"));
    EXPECT_EQ(office->GetShownText(), "$ID_CH4_OFFICE_CB_1") << "the next hint, flags as they were";
    EXPECT_EQ(HighlightOf(office, "zone_locker"), nullptr);

    // The scrapes first: the locker takes the highlight.
    SetFlagOf("Office", "m_need_oil", -1);
    SetFlagOf("Office", "m_need_move", -1);
    // With both flags at -1 again, this entry is like a first visit: the scrapes shine and the
    // locker does not.
    office = Go<qhAdvCh4_Office>("Office");
    ASSERT_NE(office, nullptr);
    ASSERT_TRUE(Middle(office, "zone_scrapes"));
    EXPECT_TRUE(Click(office, "zone_scrapes"));
    EXPECT_EQ(Clue(2), 1);
    EXPECT_EQ(SceneFlag("Office", "m_need_move"), 1);
    // Looking at the scrapes sets the wish to move the locker but does not ask for oil; the click
    // on the locker does that.
    EXPECT_EQ(SceneFlag("Office", "m_need_oil"), -1);
    EXPECT_EQ(HighlightOf(office, "zone_scrapes"), nullptr);
    EXPECT_TRUE(Plain(office, "zone_locker"));
    EXPECT_EQ(office->GetShownText(), "$ID_CH4_OFFICE_SCRATCH_0");
    // Then the locker: the scrapes shine again, the locker no more.
    Run(5.5f, 0.05f);
    EXPECT_TRUE(Click(office, "zone_locker"));
    EXPECT_EQ(SceneFlag("Office", "m_need_oil"), 1);
    EXPECT_TRUE(Middle(office, "zone_scrapes"));
    EXPECT_EQ(HighlightOf(office, "zone_locker"), nullptr);
    EXPECT_EQ(HighlightsOf(office, "zone_scrapes"), 1u);
    // The hidden way behind the locker leads nowhere and marks nothing.
    EXPECT_FALSE(Click(office, "zone_goto_Seif"));
    EXPECT_EQ(SceneFlag("Office", "m_seif_visited"), -1);
}

TEST_F(Office, TheOiledScrapesLetTheLockerSlideAside) {
    Difficulty(1);
    // Starts where the test above ended, with the locker wanted aside and the oil asked for.
    SetFlagOf("Office", "m_need_move", 1);
    SetFlagOf("Office", "m_need_oil", 1);
    auto* office = Go<qhAdvCh4_Office>("Office");
    ASSERT_NE(office, nullptr);
    Run(1.0f, 0.05f);
    TransformNode* can = HoldFromBar(office, "ch4OilCan");
    ASSERT_NE(can, nullptr);
    // Drops the calls recorded while entering, so that the sound counted below comes from the
    // oiling.
    StandInCalls().clear();
    // The press goes on to the base, which has nothing for the scrapes.
    EXPECT_FALSE(office->OnZoneClick(office->FindNode("zone_scrapes"), can));
    // A bare-handed click leaves this clue at 1, as the test above shows. Here the scrapes were
    // never clicked without the oil, so it goes straight to 3.
    EXPECT_EQ(Clue(2), 3) << "learned and settled at once";
    EXPECT_TRUE(office->IsOilOn());
    EXPECT_EQ(SceneFlag("Office", "m_oil_on"), 1);
    EXPECT_EQ(office->GetHeldItem(), nullptr);
    EXPECT_EQ(HighlightOf(office, "zone_scrapes"), nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect ch4_oil").size(), 1u);
    EXPECT_TRUE(Visible(office, "bg_oilspot"));
    Run(0.5f, 0.02f);
    // Half of the fade is about 0x80 of 0xFF; the bounds at a quarter and three quarters leave
    // room for the frame steps.
    EXPECT_GT(Alpha(office, "bg_oilspot"), 0x40u) << "fading in over 1.0 s";
    EXPECT_LT(Alpha(office, "bg_oilspot"), 0xC0u);
    // 1.04 s in all, two frames past the end of the fade, so rounding in the summed steps cannot
    // leave it short.
    Run(0.54f, 0.02f);
    EXPECT_EQ(Alpha(office, "bg_oilspot"), 0xFFu);
    EXPECT_FALSE(Has("ch4OilCan")) << "used up";

    StandInCalls().clear();
    EXPECT_TRUE(Click(office, "zone_locker"));
    EXPECT_EQ(Clue(1), 3);
    EXPECT_TRUE(office->IsLockerMoved());
    EXPECT_EQ(SceneFlag("Office", "m_locker_moved"), 1);
    EXPECT_TRUE(office->IsInputLocked());
    EXPECT_FLOAT_EQ(office->GetUnlockCountdown(), 2.0f);
    EXPECT_FALSE(Visible(office, "zone_locker"));
    EXPECT_TRUE(Visible(office, "zone_goto_Seif"));
    EXPECT_TRUE(Plain(office, "zone_goto_Seif"));
    EXPECT_EQ(HighlightOf(office, "zone_locker"), nullptr);
    EXPECT_EQ(Lines("PlaySoundEffect ch4_move").size(), 1u);
    Run(1.0f, 0.02f);
    PanelControl* locker = office->FindNode("bg_Locker");
    ASSERT_NE(locker, nullptr);
    // At half of the 2.0 s an even slide from 101 to 214 would be near 157. The wide bounds prove
    // that it is moving without fixing its pace.
    EXPECT_GT(locker->GetPosition().x, 120.0f) << "on its way";
    EXPECT_LT(locker->GetPosition().x, 200.0f);
    EXPECT_TRUE(office->IsInputLocked());
    // 2.04 s in all, just past the lock, so the slide and the lock must both have ended.
    Run(1.04f, 0.02f);
    EXPECT_TRUE(LockerAt(office, 214.0f, 285.0f));
    EXPECT_FALSE(office->IsInputLocked());
    // A later visit finds it aside, with no lock.
    office = Enter();
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(LockerAt(office, 214.0f, 285.0f));
    EXPECT_FALSE(office->IsInputLocked());
}

TEST_F(Office, TheFireTheBooksAndTheWayToTheSafe) {
    // The moved flag alone brings out the way to the safe, so the oil steps are not needed here.
    SetFlagOf("Office", "m_locker_moved", 1);
    auto* office = Go<qhAdvCh4_Office>("Office");
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(Click(office, "zone_fire"));
    EXPECT_EQ(office->GetShownText(), "$ID_CH4_OFFICE_FIRE");
    Run(5.5f, 0.05f);
    EXPECT_TRUE(Click(office, "zone_books"));
    EXPECT_EQ(office->GetShownText(), "$ID_CH4_OFFICE_BOOKS");
    EXPECT_FALSE(office->IsSafeVisited());
    EXPECT_TRUE(Click(office, "zone_goto_Seif"));
    // Read before any frame runs: the click itself stores the visit, ahead of the scene change.
    EXPECT_EQ(SceneFlag("Office", "m_seif_visited"), 1);
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Seif");
}

TEST_F(Office, EndSurvivesLeaving) {
    SetFlagOf("Office", "m_locker_moved", 1);
    SetGlobalFlag("ch4_seif_open", 1);
    SetGlobalFlag("ch4_complete", 1);
    const std::string before = qhUnique::Current()->GetLocationScene();
    // If the location were Koridor1 already, finding it unchanged later would prove nothing.
    ASSERT_NE(before, "Koridor1");
    ASSERT_NE(Enter(), nullptr);
    // Stops halfway to the ending, which comes 1.0 s after the entry, so its call is still waiting
    // when the scene is left.
    Run(0.5f, 0.02f);
    LeaveScenes();
    // Goes past the moment the call was due, 1.5 s after the entry.
    Run(1.0f, 0.02f);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "the call went with the scene";
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), before);

    // The next entry ends the chapter again.
    ASSERT_NE(Enter(), nullptr);
    // 0.96 s and then 0.06 s more put the ending between 0.96 and 1.02 s after the entry.
    Run(0.96f, 0.02f);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "not yet";
    Run(0.06f, 0.02f);
    const GameCommand* movie = manager_->GetFadeCommand();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->name, "StartMovie");
    EXPECT_EQ(movie->argument, "Main_death certificate");
    EXPECT_EQ(movie->chapter, 4);
    EXPECT_EQ(movie->second, "skip");
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Koridor1");
    // The location moves to chapter 3 while the movie's command still carries chapter 4.
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 3);
}

}  // namespace
}  // namespace ch4test
