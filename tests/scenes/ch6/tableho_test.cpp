// The prison's table (scenes.ch6.TableHO.*): the first search's tooth,
// candle and helmet asked for only once their tools were used, the tools
// taken from the table itself; the deeds kept across visits; the yellow
// tube at the first search's end, the counted logs' search on the first
// entry after the laboratory opened it, the wood once, each back to the
// prison, and no search after the second.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "platform/base/Crt.h"
#include "scenes/ch6/TableHO.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Plays the table's two list searches by clicking zones and reads the result from the list
// entries, the visible nodes, the scene's flags and the inventory. A tool clicked at its zone goes
// into the hand, and a click on its target then records a deed, which frees the target's list
// entry from needing an action. The deeds and the stage are kept in flags, so a test chooses
// between forgetting them and entering again with them. The stage goes from 0 to 1 at the first
// search's end, to 2 on an entry after the second is unlocked, and to 3 at its end.
class TableHO : public Ch6Test {
protected:
    // The first search is unlocked for every test here, since these tests enter the table without
    // passing through the prison; the test of the stages takes the unlocking back to see the
    // closed table.
    void LoadData() override {
        Ch6Test::LoadData();
        Difficulty(1);
        SetGlobalFlag("ch6_TableHO1_unloked", 1);
    }
    // The search as before the first visit: the scene gone, its flags cleared.
    void Forget() {
        // The old scene is left and given time to go before the flags are cleared, so the clearing
        // is the last word on them.
        LeaveScenes();
        Run(0.1f, 0.05f);
        for (const char* name : {"$m_stage", "m_skull_cracked", "m_candle_on", "m_feather_added0", "m_feather_added1",
                                 "m_feather_added2", "tooth", "helmet", "candle", "log"})
            SetFlagOf("TableHO", name, -1);
        // The names run from decoy1 to decoy20, with 20 included.
        for (int i = 1; i <= 20; ++i) SetFlagOf("TableHO", ("decoy" + std::to_string(i)).c_str(), -1);
    }
    // The seed is set after the forgetting and right before the entry, so that the frames run
    // while leaving cannot shift the draw made on entering. The same seed then gives the same
    // list.
    qhAdvCh3_TableHO* Fresh(uint32_t seed) {
        Forget();
        platform::Srand(seed);
        return Go<qhAdvCh3_TableHO>("TableHO");
    }
    // A first visit whose list shows the tooth, the candle and the helmet.
    qhAdvCh3_TableHO* FreshWithAllThree() {
        // The list shows only part of its entries at a time, so seeds are tried until one draw has
        // the three wanted together. The callers check the result for null.
        return FirstDrawWhere<qhAdvCh3_TableHO>([this](uint32_t seed) { return Fresh(seed); },
                                                [](qhAdvCh3_TableHO* search) {
                                                    return OnShow(search, "tooth") && OnShow(search, "candle") &&
                                                           OnShow(search, "helmet");
                                                });
    }
    // Unlike a fresh visit this keeps all flags, so the scene comes back with the deeds, finds and
    // stage it was left with.
    qhAdvCh3_TableHO* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh3_TableHO>("TableHO");
    }
    // Every thing found, each deed done as soon as its entry is on show.
    void FindAllPreparing(qhAdvCh3_TableHO* search) {
        // Finding the last thing can lead out of the scene, so the reference is asked first in the
        // loop's condition, before the raw pointer is used.
        ref<qhLevel> alive(search);
        // The limit of ten rounds turns a search that cannot be finished into a failed check in
        // the caller instead of an endless loop.
        for (int round = 0; round < 10 && alive.IsValid() && search->IsListSearchOn(); ++round) {
            // An entry may come on show only after others were found, so the deeds are looked at
            // again in every round, and one already done is skipped.
            if (OnShow(search, "tooth") && NeedsAction(search, "tooth")) Use(search, "zone_pliers", "zone_skull");
            if (OnShow(search, "candle") && NeedsAction(search, "candle")) Use(search, "zone_lighter", "zone_candle");
            // The need is asked anew before each feather: it holds until the third is added, so
            // one round with the helmet on show uses all three.
            for (const char* feather : {"zone_feather0", "zone_feather1", "zone_feather2"})
                if (OnShow(search, "helmet") && NeedsAction(search, "helmet")) Use(search, feather, "zone_helmet");
            FindEveryListEntry(search);
        }
        PlayWhileListSearchOn(search);
    }
    // The tool taken at its zone and used on the target's.
    void Use(qhAdvCh3_TableHO* search, const char* tool, const char* target) {
        // The order matters: the first click fills the hand, and the second is answered by what
        // the hand holds. With an empty hand the target would only give its hint.
        ClickZone(search, tool);
        ClickZone(search, target);
    }
    int32_t Flag(const char* name) const { return SceneFlag("TableHO", name); }
};

TEST_F(TableHO, ToolsTakenFromTheTableMakeTheirThingsFindableAndNoPressCountsAsWrong) {
    auto* search = FreshWithAllThree();
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    for (const char* key : {"tooth", "candle", "helmet"}) EXPECT_TRUE(NeedsAction(search, key)) << key;
    // While the deed is still to do, the tooth's targets are the tool and the place to use it, not
    // the tooth itself. The helmet's targets include the helmet beside its three feathers.
    EXPECT_EQ(TargetsOf(search, "tooth"), (std::set<std::string>{"bg_wire-cutters", "bg_skull"}));
    EXPECT_EQ(TargetsOf(search, "helmet"), (std::set<std::string>{"bg_feather_hidden0", "bg_feather_hidden1",
                                                                  "bg_feather_hidden2", "helmet"}));
    EXPECT_FALSE(Visible(search, "bg_cnd_fire"));
    // Reading the calls also empties the record, so this drops those of the entry; each later
    // reading holds just what happened since the one before.
    Calls();

    // Bare hands: each target says what it wants.
    const struct {
        const char* zone;
        const char* text;
    } bare[] = {{"zone_skull", "$ID_CH6_TableHO_Scull_click"},
                {"zone_helmet", "$ID_CH6_TableHO_Helmet_click"},
                {"zone_candle", "$ID_CH6_TableHO_candle_notb"}};
    // The hints are checked before any tool is taken, because a deed done hides its target's zone.
    for (const auto& c : bare) {
        SCOPED_TRACE(c.zone);
        ClickZone(search, c.zone);
        EXPECT_EQ(search->GetShownText(), c.text);
        Run(1.0f, 0.02f);
    }

    ClickZone(search, "zone_pliers");
    EXPECT_EQ(HeldName(search), "bg_wire-cutters");
    ClickZone(search, "zone_skull");
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Played(calls, "ch1_radio"), 1u);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_FALSE(Visible(search, "bg_wire-cutters")) << "used up";
    EXPECT_TRUE(search->IsSkullCracked());
    EXPECT_EQ(Flag("m_skull_cracked"), 1);
    EXPECT_FALSE(NeedsAction(search, "tooth"));
    // Cracking the skull finds the tooth in the same press. The candle and the helmet differ:
    // after their deeds their value is 1 and they still have to be clicked in the list search.
    EXPECT_NE(ValueOf(search, "tooth"), 1) << "found at once";
    EXPECT_FALSE(Visible(search, "zone_skull"));
    EXPECT_FALSE(Visible(search, "zone_pliers"));

    ClickZone(search, "zone_lighter");
    EXPECT_EQ(HeldName(search), "bg_lighter");
    ClickZone(search, "zone_candle");
    calls = Calls();
    EXPECT_EQ(Played(calls, "ch6_lighter"), 1u);
    EXPECT_EQ(search->GetHeldItem(), nullptr);
    EXPECT_FALSE(Visible(search, "bg_lighter")) << "used up";
    EXPECT_TRUE(search->IsCandleOn());
    EXPECT_EQ(Flag("m_candle_on"), 1);
    EXPECT_TRUE(Visible(search, "bg_cnd_fire"));
    EXPECT_FALSE(NeedsAction(search, "candle"));
    EXPECT_EQ(ValueOf(search, "candle"), 1) << "to be found now";
    EXPECT_FALSE(Visible(search, "zone_candle"));
    EXPECT_FALSE(Visible(search, "zone_lighter"));

    // At the start of the rounds 0, 1 and 2 feathers are on the helmet, and it must still ask for
    // more each time. After each use the feather has moved from its hiding place to the helmet.
    for (int32_t k = 0; k < qhAdvCh3_TableHO::kFeathers; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        EXPECT_TRUE(NeedsAction(search, "helmet"));
        EXPECT_TRUE(Visible(search, "zone_helmet"));
        ClickZone(search, ("zone_feather" + n).c_str());
        EXPECT_EQ(HeldName(search), "bg_feather_hidden" + n);
        ClickZone(search, "zone_helmet");
        calls = Calls();
        EXPECT_EQ(Played(calls, "ch3_mg_take"), 1u);
        EXPECT_EQ(search->GetHeldItem(), nullptr);
        EXPECT_TRUE(search->IsFeatherAdded(k));
        EXPECT_EQ(Flag(("m_feather_added" + n).c_str()), 1);
        EXPECT_TRUE(Visible(search, ("bg_feather_" + n).c_str()));
        EXPECT_FALSE(Visible(search, ("bg_feather_hidden" + n).c_str()));
    }
    EXPECT_FALSE(NeedsAction(search, "helmet"));
    EXPECT_EQ(ValueOf(search, "helmet"), 1) << "to be found now";
    for (const char* zone : {"zone_helmet", "zone_feather0", "zone_feather1", "zone_feather2"})
        EXPECT_FALSE(Visible(search, zone)) << zone;

    // The skull's and the candle's zones were hidden by their own presses:
    // handled there, neither press was a wrong one.
    EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
    EXPECT_EQ(search->GetWrongClicks(), 0.0f);
}

TEST_F(TableHO, AFeatherCountsOnceAndOnlyTheThreeFeathersNameOne) {
    auto* search = FreshWithAllThree();
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    TransformNode* helmet = search->FindNode("zone_helmet");
    // The same feather twice, then a second: two of three, still wanted.
    EXPECT_TRUE(search->OnZoneClick(helmet, search->FindNode("bg_feather_hidden0")));
    // The repeated feather is accepted as handled but adds nothing: feathers 0, 0 and 1 make two,
    // not three, so the helmet stays wanted.
    EXPECT_TRUE(search->OnZoneClick(helmet, search->FindNode("bg_feather_hidden0")));
    EXPECT_TRUE(search->OnZoneClick(helmet, search->FindNode("bg_feather_hidden1")));
    EXPECT_TRUE(NeedsAction(search, "helmet"));
    EXPECT_TRUE(Visible(search, "zone_helmet"));
    EXPECT_FALSE(search->IsFeatherAdded(2));
    Calls();

    // One name has no number at the end and the other has 7, outside the range 0 to 2; neither may
    // be taken for a feather.
    for (const char* name : {"bg_feather_hidden", "bg_feather_hidden7"}) {
        SCOPED_TRACE(name);
        // These nodes have no zone of their own to click, so they are put in the hand directly.
        search->TakeInHand(search->FindNode(name), false);
        Run(0.2f, 0.02f);
        ASSERT_EQ(HeldName(search), name);
        ClickZone(search, "zone_helmet");
        EXPECT_EQ(HeldName(search), "") << "refused, back in the bar";
        EXPECT_FALSE(search->IsFeatherAdded(2));
        // Not above zero covers both an unset flag, -1, and one written as 0.
        EXPECT_LE(Flag("m_feather_added2"), 0);
        EXPECT_TRUE(NeedsAction(search, "helmet"));
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Played(calls, "ch3_mg_take"), 0u);
        EXPECT_EQ(Played(calls, "ho_wrong"), 0u);
        EXPECT_EQ(search->GetWrongClicks(), 0.0f);
        // The second name must start with an empty hand and nothing still on its way back.
        search->ReleaseHeldItem(true);
        Run(1.0f, 0.02f);
    }
}

TEST_F(TableHO, TheDeedsDoneStayDoneOnTheNextVisit) {
    const struct {
        int32_t skull, candle, feathers[3];
        bool toothWanted, candleWanted, helmetWanted;
    } cases[] = {
        {-1, -1, {-1, -1, -1}, true, true, true},
        {1, -1, {1, -1, 1}, false, true, true},
        {-1, 1, {1, 1, 1}, true, false, false},
    };
    // In the second row the skull is cracked, the candle unlit and feathers 0 and 2 are added. So
    // the tooth is free, the candle and helmet are still wanted, and only feather 1 lies in its
    // hiding place.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skull << c.candle << c.feathers[0] << c.feathers[1] << c.feathers[2]);
        // This has to come before the flags are set, as it puts all of them back to -1.
        Forget();
        SetFlagOf("TableHO", "m_skull_cracked", c.skull);
        SetFlagOf("TableHO", "m_candle_on", c.candle);
        for (int32_t k = 0; k < 3; ++k)
            SetFlagOf("TableHO", ("m_feather_added" + std::to_string(k)).c_str(), c.feathers[k]);
        auto* search = Go<qhAdvCh3_TableHO>("TableHO");
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(NeedsAction(search, "tooth"), c.toothWanted);
        EXPECT_EQ(NeedsAction(search, "candle"), c.candleWanted);
        EXPECT_EQ(NeedsAction(search, "helmet"), c.helmetWanted);
        // The flame is shown exactly when the candle was lit, which is also when the candle no
        // longer needs its deed.
        EXPECT_EQ(Visible(search, "bg_cnd_fire"), !c.candleWanted);
        // A used tool is gone from the table.
        EXPECT_EQ(Visible(search, "bg_wire-cutters"), c.skull <= 0) << "the cutters, used on the skull";
        EXPECT_EQ(Visible(search, "bg_lighter"), c.candle <= 0) << "the lighter, used on the candle";
        for (int32_t k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k);
            EXPECT_EQ(Visible(search, ("bg_feather_" + n).c_str()), c.feathers[k] > 0) << k;
            EXPECT_EQ(Visible(search, ("bg_feather_hidden" + n).c_str()), c.feathers[k] <= 0) << k;
            // The zone is required to be hidden only once the helmet has all three feathers; for a
            // helmet still wanting some, this line asks nothing.
            EXPECT_FALSE(Visible(search, ("zone_feather" + n).c_str()) && !c.helmetWanted) << k;
        }
        // A helmet with its feathers is an ordinary thing: no zone over it.
        if (!c.helmetWanted) { EXPECT_FALSE(Visible(search, "zone_helmet")); }
    }
}

// The helmet and the candle found, the search left before its end: on the
// next visit their feathers and flame are not left on the table, nor the
// tools used on them.
TEST_F(TableHO, WhatWentWithAFoundThingStaysGoneOnTheNextVisit) {
    auto* search = FreshWithAllThree();
    ASSERT_NE(search, nullptr);
    Run(0.6f, 0.02f);
    // The skull is left alone on purpose: its tooth keeps the search open after the other two
    // things are found.
    ClickZone(search, "zone_lighter");
    ClickZone(search, "zone_candle");
    for (const char* feather : {"zone_feather0", "zone_feather1", "zone_feather2"}) {
        ClickZone(search, feather);
        ClickZone(search, "zone_helmet");
    }
    ASSERT_FALSE(NeedsAction(search, "candle"));
    ASSERT_FALSE(NeedsAction(search, "helmet"));
    for (const char* thing : {"candle", "helmet"}) {
        ref<qhLevel> alive(search);
        // The thing is found directly, without a click at its place on the table.
        search->FindObject(search->FindNode(thing), false, true);
        ASSERT_TRUE(alive.IsValid());
        Play(2.0f);
    }
    ASSERT_TRUE(search->IsListSearchOn()) << "the tooth is still to find";
    // A found entry's value is no longer 1, the value it had while it was still to be found.
    for (const char* gone : {"candle", "helmet"}) ASSERT_LE(ValueOf(search, gone), 0) << gone << " found";

    search = Enter();
    ASSERT_NE(search, nullptr);
    // Two things found do not end the search, so the stage is still that of the first one.
    EXPECT_EQ(search->GetStage(), 0);
    for (const char* gone : {"candle", "helmet", "bg_cnd_fire", "bg_feather_0", "bg_feather_1", "bg_feather_2",
                             "bg_lighter", "bg_feather_hidden0", "bg_feather_hidden1", "bg_feather_hidden2"})
        EXPECT_FALSE(Visible(search, gone)) << gone;
    EXPECT_TRUE(Visible(search, "bg_wire-cutters")) << "not used yet";
}

TEST_F(TableHO, TheStagesRunFromTheYellowTubeToTheCountedLogsAndStayDone) {
    // Takes back the unlocking done when the data was loaded, which would otherwise start the
    // search at once.
    SetGlobalFlag("ch6_TableHO1_unloked", -1);
    auto* search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 0);
    EXPECT_FALSE(search->IsListSearchOn()) << "not before the prison opened it";
    // The first search's twenty entries are there even while it is closed. The log is not one of
    // them, as it belongs to the second search.
    EXPECT_EQ(search->GetEntries().size(), 20u);
    EXPECT_EQ(EntryOf(search, "log"), -1);

    // The prison opens it on every entry, before any way in.
    Forget();
    SetGlobalFlag("ch6_TableHO1_unloked", 1);
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsListSearchOn());
    for (const char* key : {"tooth", "candle", "helmet"}) EXPECT_GE(EntryOf(search, key), 0) << key;
    // Guards the pointer through the search's end, since the checks after it still read the
    // finished scene.
    ref<qhLevel> alive(search);
    FindAllPreparing(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch6probirka_yellow"));
    // Each search gives its own reward; the wood must not come with the first.
    EXPECT_FALSE(Has("ch6wood"));
    EXPECT_EQ(GetGlobalFlag("ch6_TableHO1_finished"), 1);
    EXPECT_EQ(search->GetStage(), 1);
    // The candle and the helmet found, their flame and feathers went with them.
    for (const char* left : {"bg_cnd_fire", "bg_feather_0", "bg_feather_1", "bg_feather_2"})
        EXPECT_FALSE(Visible(search, left)) << left;
    // The way back is set as soon as the search ends, but the scene changes only during the
    // seconds run next.
    EXPECT_EQ(search->GetReturnScene(), "Prison");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Prison");

    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 1);
    // With the second search still locked, a return after the first finds nothing to search and
    // leaves the stage at 1.
    EXPECT_FALSE(search->IsListSearchOn());
    for (const char* left : {"bg_cnd_fire", "bg_feather_0", "bg_feather_1", "bg_feather_2"})
        EXPECT_FALSE(Visible(search, left)) << left << " on the next visit";

    // The flag alone changes nothing in a scene already running; the stage moves from 1 to 2 on
    // the entry that follows.
    SetGlobalFlag("ch6_TableHO2_unloked", 1);
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetStage(), 2);
    // The logs share a single entry and a single label, and the number still to find stands in the
    // label's text, four at the start.
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].key, "log");
    ASSERT_EQ(search->GetLabelSlots().size(), 1u);
    EXPECT_STREQ(search->GetLabelSlots()[0].Get()->GetName(), "label_ho2_1");
    EXPECT_EQ(search->GetShownText(), "$ID_CH6_TableHO_SHint");
    EXPECT_EQ(Label("label_ho2_1"), "Logs (4)");
    // The stage is already 2 on this entry, so the search goes on with the same entry but without
    // its hint.
    search = Enter();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetShownText(), "") << "the hint once";
    EXPECT_EQ(search->GetEntries().size(), 1u);

    // Emptied so that the checks below see only what the second search gives: the wood, and no
    // second yellow tube.
    Inv()->Clear();
    // Pointed at the new scene, because the one it watched before was left long ago.
    alive = ref<qhLevel>(search);
    FindAll(search);
    ASSERT_TRUE(alive.IsValid());
    EXPECT_FALSE(search->IsListSearchOn());
    EXPECT_TRUE(Has("ch6wood"));
    EXPECT_FALSE(Has("ch6probirka_yellow"));
    EXPECT_EQ(GetGlobalFlag("ch6_TableHO2_finished"), 1);
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_EQ(search->GetReturnScene(), "Prison");
    Run(3.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Prison");

    // Done for good: a later entry (a game continued here) gives no second wood.
    Inv()->Clear();
    search = Enter();
    ASSERT_NE(search, nullptr);
    // Stage 3 is the last: both unlocking flags are still set, yet no search starts.
    EXPECT_EQ(search->GetStage(), 3);
    EXPECT_FALSE(search->IsListSearchOn());
    // Time for a reward to arrive in the bar, so that its absence means that none was given.
    Play(3.0f);
    EXPECT_FALSE(Has("ch6wood"));
}

}  // namespace
}  // namespace ch6test
