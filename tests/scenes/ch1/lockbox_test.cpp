// Chapter 1's lock box and the entrance search (scenes.ch1.*): the screws
// asked for and taken out, the zones of no screw, the cover rolling off into
// the minigame with a cross-fade, the box entered open, the resistor search
// with its counting label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "platform/base/Text.h"
#include "scene/AnimationManager.h"
#include "scene/SpriteText.h"
#include "scenes/ch1/EntranceHO.h"
#include "scenes/ch1/LockBox.h"
#include "tests/scenes/ch1/Ch1Fixture.h"

namespace ch1test {
namespace {

// Each lock box test runs at difficulty 1: it is set after the shared fixture has loaded its data,
// and before the test's own body runs.
class LockBox : public Ch1Test {
protected:
    void LoadData() override {
        Ch1Test::LoadData();
        Difficulty(1);
    }
};
class EntranceHO : public Ch1Test {
protected:
    void LoadData() override {
        Ch1Test::LoadData();
        Difficulty(1);
    }
    std::string Label() {
        PaneObject* hud = Open("Gameplay");
        auto* label = hud ? hud->FindChild<Model>("label_ho1_1") : nullptr;
        SpriteText* text = label ? label->FindTextSprite() : nullptr;
        if (!text) return "<none>";
        const std::vector<char16_t>& codes = text->GetCharCodes();
        return platform::ToUtf8(std::u16string(codes.begin(), codes.end()));
    }
};

// The number is read from the digits after the prefix, so "07" is 7 and the letter in "3a" ends
// it. The long number is 2^32 + 1: cut to 32 bits it would be 1 and name the first screw, so it
// has to be refused before it is narrowed.
TEST_F(LockBox, AZoneNameNamesAScrewOnlyByANumberFromOneToSeven) {
    const struct {
        const char* name;
        int32_t screw;
    } cases[] = {
        {"zone_screw_1", 1}, {"zone_screw_7", 7},  {"zone_screw_07", 7}, {"zone_screw_3a", 3},
        {"zone_screw_0", 0}, {"zone_screw_8", 0},  {"zone_screw_", 0},   {"zone_screw_-", 0},
        {"zone_screw_-1", 0}, {"zone_screw_4294967297", 0}, {"zone_screw_x1", 0}, {"zone_door", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(qhAdvCh1_LockBox::ScrewOfZone(c.name), c.screw);
    }
}

// With nothing in hand a screw's zone puts the missing tool on the bar, shows a text and raises
// clue 1. The door's zone only replaces the text, and neither click leaves the scene.
TEST_F(LockBox, AScrewWithoutTheScrewdriverAsksForItAndTheDoorExplains) {
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Visible(box, "bg_Layer 1"));
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    ClickZone(box, "zone_screw_3");
    const qhInventory::Record* needed = Inv()->FindRecord("ch1_Screwdriver");
    ASSERT_NE(needed, nullptr) << "its silhouette is on the bar";
    // A record with count 0 is an item asked for but not owned, so finding the record alone would
    // not prove which of the two it is.
    EXPECT_EQ(needed->count, 0);
    EXPECT_EQ(box->GetShownText(), "$ID_CH1_LOCKBOX_VINT_0");
    EXPECT_EQ(Clue(1), 1);
    Run(0.5f, 0.02f);
    ClickZone(box, "zone_door");
    EXPECT_EQ(box->GetShownText(), "$ID_CH1_LOCKBOX_DOOR_0");
    EXPECT_EQ(CurrentScene(), "LockBox");
}

// OnZoneClick returning false hands the click on to the base class. These names start like a
// screw's zone but give no number from 1 to 7, so the box must do nothing of its own: no item, no
// text, no clue.
TEST_F(LockBox, AZoneOfNoScrewIsTheBases) {
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    for (const char* name : {"zone_screw_0", "zone_screw_8", "zone_screw_", "zone_screw_-", "zone_screw_-1",
                             "zone_screw_4294967297"}) {
        SCOPED_TRACE(name);
        PanelControl* zone = box->FindNode(name);
        ASSERT_NE(zone, nullptr);
        EXPECT_FALSE(box->OnZoneClick(zone, nullptr));
        EXPECT_FALSE(Has("ch1_Screwdriver"));
        EXPECT_EQ(box->GetShownText(), "");
        EXPECT_EQ(Clue(1), 0);
    }
    // The same names once more with the right tool in hand: the refusal must come from the zone's
    // number and not from the empty hand, and the tool must not be used up by it.
    TransformNode* screwdriver = HoldFromBar(box, "ch1_Screwdriver");
    ASSERT_NE(screwdriver, nullptr);
    for (const char* name : {"zone_screw_0", "zone_screw_8", "zone_screw_4294967297"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(box->OnZoneClick(box->FindNode(name), screwdriver));
        EXPECT_EQ(box->GetHeldItem(), screwdriver);
    }
    for (int32_t n = 1; n <= 7; ++n) EXPECT_FALSE(box->IsScrewOut(n)) << n;
}

TEST_F(LockBox, ScrewsComeOutOneByOneAndTheLastRollsTheCoverIntoTheMinigame) {
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(HoldFromBar(box, "ch1_Screwdriver"), nullptr);
    // Six screws share one course and the seventh stands apart below, since it uses up the
    // screwdriver and ends the scene.
    for (int32_t n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const std::string zone = "zone_screw_" + std::to_string(n);
        const std::string screw = "bg_screw" + std::to_string(n);
        // Emptied before each click, so the one screwdriver sound counted below belongs to this
        // screw and not to the one before.
        StandInCalls().clear();
        ClickZone(box, zone.c_str());
        EXPECT_TRUE(box->IsScrewOut(n));
        EXPECT_EQ(SceneFlag("LockBox", ("screw" + std::to_string(n)).c_str()), 1);
        EXPECT_EQ(Lines("PlaySoundEffect ch1_screwdriver").size(), 1u);
        ASSERT_NE(box->GetHeldItem(), nullptr) << "the screwdriver stays in hand";
        Run(0.6f, 0.02f);
        EXPECT_FALSE(Visible(box, screw.c_str())) << "hidden when its turn ends";
        // Again with the screwdriver: taken, nothing else.
        StandInCalls().clear();
        // With the tool held, a screw already out still returns true, so the base does not answer
        // the click. With an empty hand, further down, the same kind of zone returns false.
        EXPECT_TRUE(box->OnZoneClick(box->FindNode(zone.c_str()), box->GetHeldItem()));
        EXPECT_TRUE(Lines("PlaySoundEffect").empty());
    }
    // A screw that is out, clicked with nothing in hand, is the base's.
    TransformNode* screwdriver = box->GetHeldItem();
    // The screwdriver goes back to the bar first, because the next check needs a click with no
    // item. It is then taken up again for the last screw.
    ASSERT_TRUE(box->ReleaseHeldItem(true));
    Run(1.0f, 0.02f);
    EXPECT_FALSE(box->OnZoneClick(box->FindNode("zone_screw_2"), nullptr));
    EXPECT_EQ(box->GetShownText(), "");
    screwdriver = HoldFromBar(box, "ch1_Screwdriver");
    ASSERT_NE(screwdriver, nullptr);

    StandInCalls().clear();
    Trace();
    ClickZone(box, "zone_screw_7");
    EXPECT_EQ(box->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch1_Screwdriver")) << "used up";
    // The flag and the opened state are set by the click itself, while the cover's sound and the
    // minigame wait for the end of the roll. Leaving during the roll would thus still find the box
    // open.
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_opened"), 1);
    EXPECT_TRUE(box->IsOpened());
    EXPECT_TRUE(Visible(box, "bg_screw7")) << "still rolling";
    EXPECT_TRUE(Lines("PlaySoundEffect ch1_cover").empty());
    // This reference watches the pane without keeping it alive: it turns invalid once the pane is
    // deleted, which is how the end of the fade is seen below.
    ref<PaneObject> panel(box->GetMainPane());
    // 0.2 s of the 0.6-s roll have passed.
    Run(0.3f, 0.02f);
    StandInCalls().clear();
    Run(0.2f, 0.02f);
    // The roll's end: the minigame starts at once behind a 1.0 s cross-fade.
    const std::vector<std::string> calls = StandInCalls();
    bool cover = false;
    bool entered = false;
    for (const std::string& line : calls) {
        // A match at position 0 means that the line starts with this text. The space at its end
        // keeps out longer sound names that begin with ch1_cover.
        cover = cover || line.rfind("PlaySoundEffect ch1_cover ", 0) == 0;
        entered = entered || line == "level lockbox enter LockBox 1 LockBox";
    }
    EXPECT_TRUE(cover);
    EXPECT_TRUE(entered);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    ASSERT_TRUE(panel.IsValid());
    EXPECT_TRUE(panel->IsClosing());
    // Against a fade of 1.0 s: after 0.8 s the old pane must still be there, and after 0.4 s more,
    // at least 1.2 s in all, it must be gone.
    Run(0.8f, 0.02f);
    EXPECT_TRUE(panel.IsValid()) << "the scene still fades out";
    Run(0.4f, 0.02f);
    EXPECT_FALSE(panel.IsValid());
    delete Current();
}

// OnLeave rewrites the command it is given. Each case starts as a plain fade of 0.3 s, and only
// the argument "LockBox" turns it into a cross-fade of 1.0 s. "LockBox2" shows that the whole name
// is compared, not just its start.
TEST_F(LockBox, OnlyLeavingForTheMinigameIsACrossFade) {
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    const struct {
        const char* argument;
        int32_t kind;
        float duration;
    } cases[] = {{"LockBox", GameCommand::KIND_CROSS_FADE, 1.0f}, {"Entrance", GameCommand::KIND_FADE, 0.3f},
                 {"LockBox2", GameCommand::KIND_FADE, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        GameCommand command("StartMinigame", c.argument, 1, 0.3f, -1.0f, GameCommand::KIND_FADE);
        box->OnLeave(&command);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_FLOAT_EQ(command.duration, c.duration);
    }
    // Leaving without a command is allowed: the call only has to return.
    box->OnLeave(nullptr);
}

// An open box passes the player on by the search's flag: 0, a search begun but not finished, leads
// to the search, while 1 (finished) and -1 (never begun) lead to the minigame. In each case the
// pause count has to be back at 0.
TEST_F(LockBox, EnteredOpenTheBoxGoesOnAtOnceWithThePauseReleased) {
    const struct {
        int32_t search;
        const char* next;
    } cases[] = {{0, "EntranceHO"}, {1, "LockBox"}, {-1, "LockBox"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        SetGlobalFlag("ch1_LockBox_opened", 1);
        SetGlobalFlag("ch1_EntranceHO1_finished", c.search);
        Trace();
        manager_->StartAdventure("LockBox", 1, true);
        Run(0.4f, 0.02f);
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        EXPECT_EQ(CurrentScene(), c.next);
        if (c.search == 0) {
            EXPECT_NE(dynamic_cast<qhAdvCh1_EntranceHO*>(Current()), nullptr);
            EXPECT_EQ(GetGlobalFlag("ch1_EntranceHO1_finished"), 0);
        } else {
            EXPECT_TRUE(Saw("level lockbox enter LockBox 1 LockBox"));
            // The minigame's test level is deleted here, so the next case does not start with it
            // still current.
            delete Current();
        }
        EXPECT_EQ(Open("ch1_LockBox"), nullptr);
        Run(0.5f, 0.02f);
    }
}

// The scene is made while input is blocked for 5 s, so the box cannot pass the player on. It
// stays, logs that it did not leave, and must still give back its pause, or the game would stand
// still under it.
TEST_F(LockBox, EnteredOpenWhileTheGameIsBlockedTheBoxLeavesNoPauseBehind) {
    SetGlobalFlag("ch1_LockBox_opened", 1);
    SetGlobalFlag("ch1_EntranceHO1_finished", 1);
    manager_->BlockInput(5.0f);
    ClearLog();
    ASSERT_NE(dynamic_cast<qhAdvCh1_LockBox*>(manager_->CreateScene("LockBox", 1, "", -1)), nullptr);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(LogText(), "input blocked, lock box not left:LockBox\n");
}

// The flags are written before the scene is entered, because entry is when the box reads them. Two
// screws of seven are not enough to open it, so the stage stays 0.
TEST_F(LockBox, ScrewsOutStayOutOnTheNextEntry) {
    SetFlagOf("LockBox", "screw2", 1);
    SetFlagOf("LockBox", "screw5", 1);
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    for (int32_t n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const bool out = n == 2 || n == 5;
        EXPECT_EQ(box->IsScrewOut(n), out);
        EXPECT_EQ(Visible(box, ("bg_screw" + std::to_string(n)).c_str()), !out);
    }
    EXPECT_EQ(box->GetStage(), 0);
}

// The receiver is a plain struct, so the notification does not depend on a scene. It outlives the
// animation here, as the call goes to a raw pointer to it.
TEST_F(LockBox, TheMemberNotifyCallsOnceAtTheAnimationsOwnLength) {
    auto* box = Go<qhAdvCh1_LockBox>("LockBox");
    ASSERT_NE(box, nullptr);
    struct Receiver {
        std::vector<std::string> ends;
        void Done(TransformNode* node) { ends.push_back(node ? node->GetName() : ""); }
    } receiver;
    PanelControl* screw = box->FindNode("bg_screw4");
    ASSERT_NE(TransformNode::PlayAnimationMemberNotify(screw, "roll_screw", &Receiver::Done, &receiver), nullptr);
    EXPECT_NEAR(screw->GetDuration(), 0.6f, 1e-4f);
    // The roll takes 0.6 s: nothing is reported at 0.5 s, one end at 0.7 s, and still only that
    // one at 1.7 s. The node handed over is the one that was animated.
    Run(0.5f, 0.02f);
    EXPECT_TRUE(receiver.ends.empty());
    Run(0.2f, 0.02f);
    EXPECT_EQ(receiver.ends, (std::vector<std::string>{"bg_screw4"}));
    Run(1.0f, 0.02f);
    EXPECT_EQ(receiver.ends.size(), 1u);
    // With no node there is nothing to play, and the call reports that by returning null.
    EXPECT_EQ(TransformNode::PlayAnimationMemberNotify<Receiver>(nullptr, "roll_screw", &Receiver::Done, &receiver),
              nullptr);
}

// The lock box is marked open first, since the finished search leads back to it and only an open
// box goes on to the minigame by itself.
TEST_F(EntranceHO, TheLabelCountsTheResistorsLeftAndTheFinishedSearchLeadsBack) {
    SetGlobalFlag("ch1_LockBox_opened", 1);
    auto* search = Go<qhAdvCh1_EntranceHO>("EntranceHO");
    ASSERT_NE(search, nullptr);
    // Entering the search turns its flag to 0, the value by which an open lock box sends the
    // player here again.
    EXPECT_EQ(GetGlobalFlag("ch1_EntranceHO1_finished"), 0);
    ASSERT_EQ(search->GetEntries().size(), 1u);
    EXPECT_EQ(search->GetEntries()[0].remaining, 4);
    EXPECT_EQ(Label(), "Resistor (4)");
    EXPECT_EQ(search->GetShownText(), "$ID_CH1_EntranceHO_SHint");
    // One resistor of four is found, so the label goes from 4 to 3. That count must survive
    // leaving the scene and coming back.
    search->FindObject(search->FindNode("resist_2"), false, true);
    Play(2.0f);
    EXPECT_EQ(Label(), "Resistor (3)");

    // Left unfinished: the flag stays 0, the stage 0, and the hint shows no more.
    ASSERT_NE(Go<qhAdventure>("Entrance"), nullptr);
    EXPECT_EQ(GetGlobalFlag("ch1_EntranceHO1_finished"), 0);
    search = Go<qhAdvCh1_EntranceHO>("EntranceHO");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetShownText(), "");
    EXPECT_EQ(Label(), "Resistor (3)");

    // The last find may end the scene, so the pointer is checked through this reference before
    // each use. The three finds take the count from 3 to 0, which empties the label and sets the
    // flag to 1.
    ref<qhLevel> alive(search);
    for (const char* name : {"resist_1", "resist_3", "resist_4"}) {
        ASSERT_TRUE(alive.IsValid());
        search->FindObject(search->FindNode(name), false, true);
        Play(2.0f);
    }
    EXPECT_EQ(GetGlobalFlag("ch1_EntranceHO1_finished"), 1);
    EXPECT_EQ(Label(), "");
    Trace();
    Run(1.5f, 0.02f);
    // Back to the lock box, which goes on to its minigame.
    EXPECT_TRUE(Saw("level lockbox enter LockBox 1 LockBox"));
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    // Deleted only if it really is the minigame's test level: had the way back failed, another
    // scene would be current here.
    if (dynamic_cast<gametest::TestLevel*>(Current())) delete Current();
}

// In stage 1 the label comes from the base class and carries no count. Back in stage 0 the indices
// 5 and -1 lie outside the list, so both calls must leave the label as it was.
TEST_F(EntranceHO, AfterTheSearchTheLabelsAreTheBases) {
    auto* search = Go<qhAdvCh1_EntranceHO>("EntranceHO");
    ASSERT_NE(search, nullptr);
    search->SetStage(1);
    search->ShowListEntry(0);
    EXPECT_EQ(Label(), "ID_CH1_EntranceHO_resist_4") << "an unknown text shows its id";
    search->SetStage(0);
    search->ShowListEntry(5);
    search->ShowListEntry(-1);
    EXPECT_EQ(Label(), "ID_CH1_EntranceHO_resist_4") << "an unknown text shows its id";
}

}  // namespace
}  // namespace ch1test
