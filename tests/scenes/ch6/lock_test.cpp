// The cell door's lock (scenes.ch6.Lock.*): the knife turns the six screws
// out in any order, the last opening the door into the sliding blocks with
// a cross-fade; without the knife a screw asks for it; a zone of no screw
// is the base's; entered open the lock goes straight into the blocks, and a
// start refused under an input block leaves no pause behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scenes/ch6/Lock.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Looked up with Saw() after Trace(), so the tests prove that the blocks were entered from the
// lock and not merely that the lock went away.
constexpr char kBlocksEntered[] = "level templeprison enter TemplePrison 6 Lock";

class Lock : public Ch6Test {
protected:
    void LoadData() override {
        Ch6Test::LoadData();
        ASSERT_TRUE(LoadSplinesFile("roll_screw.xml"));
    }
    qhAdvCh6_Lock* Enter() { return Go<qhAdvCh6_Lock>("Lock"); }
    // True only for an item that has a record with count 0, that is, asked for but not owned. An
    // item without a record gives false.
    static bool Needed(const char* item) {
        const qhInventory::Record* record = Inv()->FindRecord(item);
        return record && record->count == 0;
    }
    // Screw("bg_screw_", 2) gives "bg_screw_2". The string is a temporary, so its c_str() may be
    // used only within the same full expression.
    static std::string Screw(const char* prefix, int32_t n) { return prefix + std::to_string(n); }
};

// Leading digits count and the rest is ignored: "05" gives 5 and "3a" gives 3, while a sign is
// refused. 4294967296 is 2^32, which would wrap to screw 0 in 32 bits, so it has to come out as
// -1.
TEST_F(Lock, AZoneNameNamesAScrewOnlyByANumberFromZeroToFive) {
    const struct {
        const char* name;
        int32_t screw;
    } cases[] = {
        {"zone_screw_0", 0},  {"zone_screw_5", 5},          {"zone_screw_05", 5},   {"zone_screw_3a", 3},
        {"zone_screw_6", -1}, {"zone_screw_9", -1},         {"zone_screw_", -1},    {"zone_screw_-1", -1},
        {"zone_screw_+1", -1}, {"zone_screw_4294967296", -1}, {"zone_lock", -1},    {nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(qhAdvCh6_Lock::ScrewOfZone(c.name), c.screw);
    }
}

TEST_F(Lock, WithoutTheKnifeAScrewAsksForItTheLockTellsAndANumberOfNoScrewIsTheBases) {
    auto* lock = Enter();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(Visible(lock, "bg_closed"));
    // The number at the end of the text counts the clicks, not the screws: the first click on
    // screw 2 shows screw_0.
    for (const char* shown : {"$ID_CH6_Lock_screw_0", "$ID_CH6_Lock_screw_1", "$ID_CH6_Lock_screw_2"}) {
        ASSERT_TRUE(Click(lock, "zone_screw_2"));
        EXPECT_EQ(lock->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
    EXPECT_TRUE(Needed("ch6knife"));
    EXPECT_FALSE(lock->IsScrewOut(2));
    ASSERT_TRUE(Click(lock, "zone_lock"));
    EXPECT_EQ(lock->GetShownText(), "$ID_CH6_Lock_Lock");

    EXPECT_FALSE(Click(lock, "zone_screw_9"));
    EXPECT_EQ(lock->GetShownText(), "$ID_CH6_Lock_Lock") << "nothing new shown";
    // The refused clicks left a knife record with count 0, so the inventory is emptied before the
    // knife is put in hand.
    Inv()->Clear();
    ASSERT_NE(HoldFromBar(lock, "ch6knife"), nullptr);
    EXPECT_FALSE(lock->OnZoneClick(lock->FindNode("zone_screw_9"), lock->GetHeldItem()));
    for (int32_t n = 0; n < qhAdvCh6_Lock::kScrews; ++n) EXPECT_FALSE(lock->IsScrewOut(n)) << n;
}

TEST_F(Lock, TheKnifeTurnsTheScrewsOutInAnyOrderAndTheSixthOpensTheDoorIntoTheBlocks) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // All seeds share one test, so the flags of the previous pass go back to -1. Otherwise the
        // second pass would enter with the screws out and the door open.
        for (int32_t n = 0; n < qhAdvCh6_Lock::kScrews; ++n) SetFlagOf("Lock", Screw("screw_", n).c_str(), -1);
        SetFlagOf("Lock", "m_door_opened", -1);
        Inv()->Clear();
        platform::Srand(seed);
        std::vector<int32_t> order = {0, 1, 2, 3, 4, 5};
        // A seeded shuffle from the back: at i = 5 the partner is one of 0 to 5, at i = 1 one of 0
        // and 1. Stopping at 1 keeps the unsigned index from passing below zero.
        for (size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[static_cast<size_t>(platform::Rand()) % (i + 1)]);
        auto* lock = Enter();
        ASSERT_NE(lock, nullptr);
        ASSERT_NE(HoldFromBar(lock, "ch6knife"), nullptr);
        // The pane is watched through a ref because it ends during the Run calls below, where a
        // raw pointer would dangle.
        ref<PaneObject> panel(lock->GetMainPane());
        // Stops one short of the end, since the sixth screw opens the door and is checked
        // separately below.
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const int32_t n = order[i];
            SCOPED_TRACE(n);
            StandInCalls().clear();
            ASSERT_TRUE(lock->OnZoneClick(lock->FindNode(Screw("zone_screw_", n).c_str()), lock->GetHeldItem()));
            // The screw counts as out and its flag is set at the click itself; only the picture
            // waits for the turn to end.
            EXPECT_TRUE(lock->IsScrewOut(n));
            EXPECT_EQ(SceneFlag("Lock", Screw("screw_", n).c_str()), 1);
            EXPECT_EQ(Played(Calls(), "ch1_screwdriver"), 1u);
            EXPECT_TRUE(Visible(lock, Screw("bg_screw_", n).c_str())) << "still turning";
            Run(0.7f, 0.02f);
            EXPECT_FALSE(Visible(lock, Screw("bg_screw_", n).c_str())) << "hidden when its turn ends";
            EXPECT_NE(lock->GetHeldItem(), nullptr) << "the knife stays in hand";
            // Again: taken, nothing else.
            ASSERT_TRUE(lock->OnZoneClick(lock->FindNode(Screw("zone_screw_", n).c_str()), lock->GetHeldItem()));
            // No clear stands between this and the first count, so the 0 relies on Calls() having
            // emptied the list when it was read.
            EXPECT_EQ(Played(Calls(), "ch1_screwdriver"), 0u);
            EXPECT_FALSE(lock->IsDoorOpened());
        }
        EXPECT_EQ(SceneFlag("Lock", "m_door_opened"), -1);
        Trace();
        StandInCalls().clear();
        ASSERT_TRUE(
            lock->OnZoneClick(lock->FindNode(Screw("zone_screw_", order.back()).c_str()), lock->GetHeldItem()));
        EXPECT_TRUE(lock->IsDoorOpened());
        EXPECT_EQ(SceneFlag("Lock", "m_door_opened"), 1);
        EXPECT_EQ(lock->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has("ch6knife")) << "used up";
        // Copied once so that both sounds are counted from the same list.
        const std::vector<std::string> calls = StandInCalls();
        EXPECT_EQ(Played(calls, "ch1_screwdriver"), 1u);
        EXPECT_EQ(Played(calls, "ch1_cover"), 1u);
        // Behind a 1.0 s cross-fade, not the 0.3 s fade.
        Run(0.8f, 0.02f);
        // 0.8 s is past a 0.3 s fade but short of 1.0 s, so a pane still closing here proves the
        // longer one. The next 0.4 s make 1.2 s, when it must be gone.
        EXPECT_TRUE(Saw(kBlocksEntered));
        ASSERT_TRUE(panel.IsValid()) << "the scene still fades out";
        EXPECT_TRUE(panel->IsClosing());
        Run(0.4f, 0.02f);
        EXPECT_FALSE(panel.IsValid());
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        delete Current();
        Run(0.2f, 0.02f);
    }
}

TEST_F(Lock, ScrewsOutStayOutOnTheNextEntry) {
    SetFlagOf("Lock", "screw_1", 1);
    SetFlagOf("Lock", "screw_4", 1);
    auto* lock = Enter();
    ASSERT_NE(lock, nullptr);
    for (int32_t n = 0; n < qhAdvCh6_Lock::kScrews; ++n) {
        SCOPED_TRACE(n);
        const bool out = n == 1 || n == 4;
        EXPECT_EQ(lock->IsScrewOut(n), out);
        EXPECT_EQ(Visible(lock, Screw("bg_screw_", n).c_str()), !out);
        // The zone goes along with the picture, so a screw already out offers nothing to click.
        EXPECT_EQ(Visible(lock, Screw("zone_screw_", n).c_str()), !out);
    }
}

TEST_F(Lock, OnlyLeavingForTheBlocksIsACrossFade) {
    auto* lock = Enter();
    ASSERT_NE(lock, nullptr);
    const struct {
        const char* argument;
        int32_t kind;
        float duration;
    } cases[] = {{"TemplePrison", GameCommand::KIND_CROSS_FADE, 1.0f},
                 {"Cell", GameCommand::KIND_FADE, 0.3f},
                 {"TemplePrison2", GameCommand::KIND_FADE, 0.3f}};
    // Each command starts as a 0.3 s fade and OnLeave rewrites it in place. "TemplePrison2" shows
    // that the whole name must match, not just its beginning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        GameCommand command("StartMinigame", c.argument, 6, 0.3f, -1.0f, GameCommand::KIND_FADE);
        lock->OnLeave(&command);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_FLOAT_EQ(command.duration, c.duration);
    }
    lock->OnLeave(nullptr);
}

TEST_F(Lock, EnteredOpenTheLockGoesStraightIntoTheBlocksAndARefusedStartLeavesNoPause) {
    SetFlagOf("Lock", "m_door_opened", 1);
    // The second visit shows that the open flag outlasts the first passage.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Trace();
        manager_->StartAdventure("Lock", 6, true);
        Run(0.4f, 0.02f);
        EXPECT_TRUE(Saw(kBlocksEntered));
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(Open("ch6_Lock"), nullptr);
        delete Current();
        Run(0.5f, 0.02f);
    }

    manager_->BlockInput(5.0f);
    ClearLog();
    // The scene is still created while input is blocked; only its leaving is refused. The pause
    // count must be 0 at once, with no Run to settle it, and the log was cleared so that the line
    // found comes from this call.
    ASSERT_NE(dynamic_cast<qhAdvCh6_Lock*>(manager_->CreateScene("Lock", 6, "", -1)), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_NE(LogText().find("input blocked, lock not left:TemplePrison\n"), std::string::npos);
}

}  // namespace
}  // namespace ch6test
