// The reliquary (scenes.ch8.Reliquaire.*) and its emblem close-up
// (scenes.ch8.ReliquaireGerb.*): the press in every order of olives,
// bucket and stone; the wall texts with and without the mirror; the
// emblem knocked down once both texts are read, its fall shown once and
// that entry alone blocked for two seconds; the jigsaw
// before the eggs; the search's way.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch8/Reliquaire.h"
#include "scenes/ch8/ReliquaireGerb.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

constexpr char kJigsawEntered[] = "level gerbmg enter GerbMG 8 Reliquaire";

// Each test enters the reliquary through Enter(), which leaves the scenes before it, and works on
// its zones with Use() or a bare click. State that must outlive an entry sits in global and scene
// flags, which the tests set beforehand or read back after entering again.
class Reliquaire : public Ch8Test {
protected:
    // Leaving first makes a second call a true new entry, built from the saved flags, even when
    // the reliquary is the current scene. Callers replace their old pointer with the one returned.
    qhAdvCh8_Reliquaire* Enter() {
        LeaveScenes();
        Run(0.1f, 0.05f);
        return Go<qhAdvCh8_Reliquaire>("Reliquaire");
    }
    // The item alone in the bar, taken onto the zone: whether the scene
    // took it. What was in hand goes back first.
    bool Use(qhAdventure* scene, const char* item, const char* zone) {
        // The held item goes back before the bar is cleared. In the other order it would return to
        // the emptied bar, and the new item would not be alone there.
        if (scene->GetHeldItem()) scene->ReleaseHeldItem(true);
        Inv()->Clear();
        TransformNode* held = HoldFromBar(scene, item);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The
        // result is false both for a refused item and for one that could not be held; the failure
        // recorded here tells the two apart.
        EXPECT_NE(held, nullptr) << item;
        return held && scene->OnZoneClick(scene->FindNode(zone), held);
    }
    // The emblem lies on the floor as its close-up leaves it.
    void KnockedDown() { SetGlobalFlag("ch8_gerb_on_floor", 1); }
};

// The player's moves on the press, in order: an item's name puts it on the
// press, "press" clicks it with nothing in hand.
TEST_F(Reliquaire, ThePressGivesOilOnlyAfterTheStoneWithOlivesAndBucket) {
    struct Case {
        const char* moves;
        int32_t olives, bucket;
        bool oil;
    };
    // Olives and bucket read -1 while absent, 0 when put on the press and 1 when done. In the
    // first row both go from -1 to 0, the stone takes the olives to 1, and the click takes the oil
    // and sets the bucket to 1. A stone that comes too early changes nothing, so the third row
    // ends at 0 and 0. The last row stops before the click: olives 1, bucket 0, no oil yet.
    const Case cases[] = {
        {"ch8_olives ch8_bucket ch8_stone press", 1, 1, true},
        {"ch8_bucket ch8_olives ch8_stone press", 1, 1, true},
        {"ch8_stone ch8_olives ch8_bucket press", 0, 0, false},
        {"ch8_olives ch8_stone press", 0, -1, false},
        {"ch8_bucket ch8_stone press", -1, 0, false},
        {"ch8_olives ch8_bucket press", 0, 0, false},
        {"ch8_olives ch8_bucket ch8_stone", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        // The flags outlive an entry, so without the reset a row would start with the previous
        // row's olives and bucket on the press.
        SetFlagOf("Reliquaire", "m_olives", -1);
        SetFlagOf("Reliquaire", "m_vedro", -1);
        auto* reliquary = Enter();
        ASSERT_NE(reliquary, nullptr);
        // Reading with >> splits the moves at the spaces, one word for each turn of the loop.
        std::istringstream moves(c.moves);
        for (std::string move; moves >> move;) {
            if (move == "press") {
                // The stone may still be in hand after its move, and the click is meant to be
                // bare-handed.
                if (reliquary->GetHeldItem()) reliquary->ReleaseHeldItem(true);
                Inv()->Clear();
                EXPECT_TRUE(Click(reliquary, "zone_davilka"));
            } else {
                // The press must handle each item even when it achieves nothing, such as the stone
                // on an empty press; the outcome shows in the state checked after the loop.
                EXPECT_TRUE(Use(reliquary, move.c_str(), "zone_davilka")) << move;
            }
            // This outlasts the stream's 1.5 s, so the next move, or the checks after the last
            // one, do not meet a press still running.
            Run(2.2f, 0.05f);
        }
        EXPECT_EQ(reliquary->GetOlives(), c.olives);
        EXPECT_EQ(reliquary->GetBucket(), c.bucket);
        // The same two values are read from the saved flags, because those are what the next entry
        // is built from.
        EXPECT_EQ(SceneFlag("Reliquaire", "m_olives"), c.olives);
        EXPECT_EQ(SceneFlag("Reliquaire", "m_vedro"), c.bucket);
        EXPECT_EQ(Has("ch8_oil"), c.oil);
        // The highlight stays until the oil is taken; in the last row the press has worked but
        // still shines.
        EXPECT_EQ(HighlightOf(reliquary, "zone_davilka") == nullptr, c.oil);
        // The press as it stands on the next entry (the fades of this one
        // leave their nodes shown).
        reliquary = Enter();
        ASSERT_NE(reliquary, nullptr);
        // The pictures follow from the two numbers. Olives and bucket show while their own value
        // is 0; the filled bucket needs olives 1 with bucket 0, which of these rows just the last
        // one leaves behind.
        EXPECT_EQ(Visible(reliquary, "bg_olivki"), c.olives == 0);
        EXPECT_EQ(Visible(reliquary, "bg_vedro"), c.bucket == 0);
        EXPECT_EQ(Visible(reliquary, "bg_oil vedro"), c.olives == 1 && c.bucket == 0);
        EXPECT_EQ(Visible(reliquary, "bg_oil 00"), c.olives == 1 && c.bucket == 0);
        // The stream belongs to the moment of pressing and must not come back on entry, even with
        // the oil still waiting.
        EXPECT_FALSE(Visible(reliquary, "bg_struya"));
        EXPECT_EQ(HighlightOf(reliquary, "zone_davilka") == nullptr, c.oil);
    }
}

// This takes one press through its answers: empty, olives without a bucket, then the full pressing
// with its timing and clues.
TEST_F(Reliquaire, TheStoneWithoutTheBucketAsksForItAndTheEmptyPressSaysWhatItWants) {
    auto* reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    ASSERT_TRUE(Click(reliquary, "zone_davilka"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Bowl_0");
    Run(0.5f, 0.05f);
    ASSERT_TRUE(Use(reliquary, "ch8_olives", "zone_davilka"));
    Run(0.6f, 0.05f);
    ASSERT_TRUE(Use(reliquary, "ch8_stone", "zone_davilka"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_StoneWithoutBucket_0");
    EXPECT_TRUE(Needed("ch8_bucket"));
    // The olives stay at 0, not pressed, so the stone can be tried again once the bucket is there.
    EXPECT_EQ(reliquary->GetOlives(), 0);
    // Putting the stone back and emptying the bar leaves the hand free for the click that asks for
    // the olives' text.
    reliquary->ReleaseHeldItem(true);
    Inv()->Clear();
    Run(0.5f, 0.05f);
    ASSERT_TRUE(Click(reliquary, "zone_davilka"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_OlivesInBowl");
    Run(0.5f, 0.05f);

    // With the bucket the stone presses: the stream runs for 1.5 s, and the
    // press gives the oil, which the diary's oil clues wait for.
    ASSERT_TRUE(Use(reliquary, "ch8_bucket", "zone_davilka"));
    Run(0.6f, 0.05f);
    // Earlier sounds are dropped, so the one pour counted below is this pressing's.
    Calls();
    ASSERT_TRUE(Use(reliquary, "ch8_stone", "zone_davilka"));
    EXPECT_TRUE(reliquary->IsInputLocked());
    EXPECT_TRUE(Visible(reliquary, "bg_struya"));
    EXPECT_EQ(Played(Calls(), "ch8_pour"), 1u);
    // The two waits lie on either side of the 1.5 s: at 1.4 s the stream is still fully opaque, at
    // 2.1 s its fade has begun.
    Run(1.4f, 0.05f);
    EXPECT_EQ(Alpha(reliquary, "bg_struya"), 255u);
    Run(0.7f, 0.05f);
    EXPECT_LT(Alpha(reliquary, "bg_struya"), 255u) << "the stream fades after 1.5 s";
    // The pressing alone does not settle the oil clue; that happens with the click that takes the
    // oil.
    EXPECT_NE(Clue(ch8::kClueOil), kSettled);
    Inv()->Clear();
    ASSERT_TRUE(Click(reliquary, "zone_davilka"));
    // The three clues settle at the click itself, while the oil is looked for in the bar a second
    // later.
    for (int32_t clue : {ch8::kClueOil, ch8::kCluePress, ch8::kClueSecretOil}) EXPECT_EQ(Clue(clue), kSettled) << clue;
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Has("ch8_oil"));
}

// The two texts differ in what they do to the mirror. The first can be read again and again and
// leaves it in hand; the second takes it, sets the flags and counts as the text being read.
TEST_F(Reliquaire, TheWallTextsAreReadWithTheMirrorTheSecondUsingItUp) {
    auto* reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    EXPECT_NE(HighlightOf(reliquary, "zone_text1"), nullptr);
    EXPECT_NE(HighlightOf(reliquary, "zone_text2"), nullptr);
    ASSERT_TRUE(Click(reliquary, "zone_text2"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_TextMirrored_0");
    EXPECT_TRUE(Needed("ch8_mirror"));
    // The click without the mirror opens this clue; the first reading with it settles the clue
    // again.
    EXPECT_EQ(Clue(ch8::kClueUnreadText), kOpen);
    Run(0.5f, 0.05f);

    // The first text as often as wished: the mirror stays in hand.
    for (const char* shown : {"$ID_CH8_Reliq_Text1_0", "$ID_CH8_Reliq_Text1_1"}) {
        // Use() puts the mirror back and takes it up anew for each reading, and the check on the
        // hand shows that the scene did not take it away.
        ASSERT_TRUE(Use(reliquary, "ch8_mirror", "zone_text1"));
        EXPECT_EQ(reliquary->GetShownText(), shown);
        EXPECT_EQ(HeldName(reliquary), "ch8_mirror");
        Run(0.5f, 0.05f);
    }
    EXPECT_EQ(Clue(ch8::kClueWallText), kSettled);
    EXPECT_EQ(Clue(ch8::kClueUnreadText), kSettled);
    // Reading the first text is not enough: IsTextRead() turns true with the second.
    EXPECT_FALSE(reliquary->IsTextRead());
    EXPECT_EQ(HighlightOf(reliquary, "zone_text1"), nullptr);
    ASSERT_TRUE(Click(reliquary, "zone_text1")) << "without the mirror: still mirrored";
    // The mirrored text goes on from _0, shown at the other zone, to _1 here, so both zones step
    // through the same series.
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_TextMirrored_1");
    Run(0.5f, 0.05f);

    ASSERT_TRUE(Use(reliquary, "ch8_mirror", "zone_text2"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Text2");
    EXPECT_TRUE(reliquary->IsTextRead());
    EXPECT_EQ(GetGlobalFlag("ch8_text_readed"), 1);
    // The global flag is read by other scenes such as the emblem's close-up, while mirror_used is
    // kept under the reliquary's own name.
    EXPECT_EQ(SceneFlag("Reliquaire", "mirror_used"), 1);
    EXPECT_EQ(Clue(ch8::kClueSecondText), kOpen);
    // The hand is empty at once, but the bar is checked only after half a second of frames.
    EXPECT_EQ(HeldName(reliquary), "");
    Run(0.5f, 0.05f);
    EXPECT_FALSE(Has("ch8_mirror")) << "used up";

    // Read once with the mirror, both answer without it.
    ASSERT_TRUE(Click(reliquary, "zone_text1"));
    // The series goes on from the two readings with the mirror, _0 and _1, so the reading without
    // it shows _2.
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Text1_2");
    Run(0.5f, 0.05f);
    ASSERT_TRUE(Click(reliquary, "zone_text2"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Text2");
    Run(0.5f, 0.05f);
    ASSERT_TRUE(Click(reliquary, "zone_books"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Books");

    // A new entry rebuilds the highlights from the saved flags, so this checks that both readings
    // were kept.
    reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    EXPECT_EQ(HighlightOf(reliquary, "zone_text1"), nullptr);
    EXPECT_EQ(HighlightOf(reliquary, "zone_text2"), nullptr);
}

// The first entry has the emblem on the wall, the second shows the fall and blocks input, and the
// later ones must do neither.
TEST_F(Reliquaire, TheFallShowsOnceAndOnlyItsEntryWaits) {
    auto* reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    EXPECT_TRUE(Visible(reliquary, "bg_gerb wall"));
    EXPECT_TRUE(Visible(reliquary, "zone_gomini_ReliquaireGerb"));
    EXPECT_FALSE(Visible(reliquary, "zone_gomg_GerbMG"));
    EXPECT_EQ(Open("Main_ch8_gerb"), nullptr);
    // A negative timer means input is free; a positive one means that it is blocked.
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);

    KnockedDown();
    // The scene is started through the manager, so the test can stop at the frame in which the
    // block begins and measure the two seconds from there.
    manager_->StartAdventure("Reliquaire", 8, true);
    // The scene being left has the same name, so the name alone could be met before the change.
    // Waiting for the timer as well picks out the new entry; the loop gives up after 40 frames of
    // 0.02 s, 0.8 s in all.
    for (int frame = 0; frame < 40 && (!Current() || Current()->GetSceneName() != "Reliquaire" ||
                                       manager_->GetInputBlockTimer() < 0.0f);
         ++frame)
        Run(0.02f, 0.02f);
    reliquary = dynamic_cast<qhAdvCh8_Reliquaire*>(Current());
    ASSERT_NE(reliquary, nullptr);
    EXPECT_NE(Open("Main_ch8_gerb"), nullptr) << "the fall";
    EXPECT_TRUE(reliquary->IsInputLocked());
    // The flag is set already while the fall is running, and it is what keeps later entries from
    // showing it again.
    EXPECT_EQ(SceneFlag("Reliquaire", "bgerb_fall"), 1);
    EXPECT_FALSE(Visible(reliquary, "bg_gerb floor")) << "the fall shows it";
    EXPECT_FALSE(Visible(reliquary, "bg_gerb wall"));
    EXPECT_TRUE(Visible(reliquary, "zone_gomg_GerbMG"));
    EXPECT_NE(HighlightOf(reliquary, "zone_gomg_GerbMG"), nullptr);
    EXPECT_FALSE(Visible(reliquary, "zone_gomini_ReliquaireGerb"));
    // After 1.9 s the block still holds and no text shows; 0.2 s more makes 2.1 s, past the two
    // seconds, and the text appears as the block ends.
    Run(1.9f, 0.02f);
    EXPECT_EQ(reliquary->GetShownText(), "");
    EXPECT_GT(manager_->GetInputBlockTimer(), 0.0f);
    Run(0.2f, 0.02f);
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Broke_emblem") << "two seconds after";
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
    EXPECT_FALSE(reliquary->IsInputLocked());

    // Later entries neither show the fall nor wait for it: the first click
    // of a visit counts, with the emblem on the floor or taken.
    for (int32_t taken : {-1, 1}) {
        SCOPED_TRACE(taken);
        // The flag for the emblem on the floor stays at 1 in both rounds; taken alone decides
        // whether it still lies there.
        SetGlobalFlag("ch8_gerb_taken", taken);
        LeaveScenes();
        // A fall panel left over from the entry before is closed, so that finding none further
        // down speaks for the new entry.
        if (PaneObject* fall = Open("Main_ch8_gerb")) fall->Close(false, true);
        Run(0.1f, 0.05f);
        manager_->StartAdventure("Reliquaire", 8, true);
        // The scenes were left beforehand, so here the name is enough to recognise the new entry.
        for (int frame = 0; frame < 40 && (!Current() || Current()->GetSceneName() != "Reliquaire"); ++frame)
            Run(0.02f, 0.02f);
        reliquary = dynamic_cast<qhAdvCh8_Reliquaire*>(Current());
        ASSERT_NE(reliquary, nullptr);
        // Past the way's fade (0.3 s), well within the fall's two seconds.
        Run(0.5f, 0.05f);
        EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f);
        EXPECT_FALSE(reliquary->IsInputLocked());
        EXPECT_EQ(Open("Main_ch8_gerb"), nullptr);
        // An emblem still on the floor shows together with its jigsaw's way; a taken one hides
        // both.
        EXPECT_EQ(Visible(reliquary, "bg_gerb floor"), taken < 0);
        EXPECT_EQ(Visible(reliquary, "zone_gomg_GerbMG"), taken < 0);
        // With the 0.5 s before, this makes 2.6 s, well past the moment at which the fall's text
        // would come.
        Run(2.1f, 0.05f);
        EXPECT_EQ(reliquary->GetShownText(), "") << "the fall's text only once";
    }
}

// The same eggs are tried before and after the jigsaw. Before it they are refused and nothing
// changes; after it they glue the emblem, which goes to the bar.
TEST_F(Reliquaire, TheEggsGlueTheEmblemOnlyOnceTheJigsawIsWon) {
    KnockedDown();
    // The fall is marked as already shown, so the entry neither plays it nor blocks the clicks
    // that follow.
    SetFlagOf("Reliquaire", "bgerb_fall", 1);
    auto* reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    Run(2.1f, 0.05f);
    EXPECT_FALSE(Use(reliquary, "ch8_eggs", "zone_gomg_GerbMG")) << "the base's: nothing to glue yet";
    EXPECT_FALSE(Has("ch8_emblem"));
    EXPECT_FALSE(reliquary->IsEmblemGlued());
    reliquary->ReleaseHeldItem(true);
    Inv()->Clear();
    Calls();
    // A click during a block would be lost, so frames run until the timer is no longer positive,
    // for 150 frames or 3 s at most.
    for (int frame = 0; frame < 150 && manager_->GetInputBlockTimer() > 0.0f; ++frame) Run(0.02f, 0.02f);
    ASSERT_TRUE(Click(reliquary, "zone_gomg_GerbMG"));
    Run(1.0f, 0.02f);
    EXPECT_EQ(Count(Calls(), kJigsawEntered), 1u) << "the jigsaw, through the base";
    // The stand-in has no panel to own it.
    if (dynamic_cast<gametest::TestLevel*>(Current())) delete Current();

    SetGlobalFlag("ch8_EmblemMG_Complete", 1);
    reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_AfterMG");
    // This flag records that the text after the jigsaw was shown, which is why the last entry of
    // the test shows none.
    EXPECT_EQ(SceneFlag("Reliquaire", "m_mg_complete_hint"), 1);
    Run(2.1f, 0.05f);
    Calls();
    // Won, the jigsaw's way goes: the fallen emblem itself answers.
    EXPECT_FALSE(Visible(reliquary, "zone_gomg_GerbMG"));
    EXPECT_TRUE(Visible(reliquary, "zone_emblem"));
    ASSERT_TRUE(Click(reliquary, "zone_emblem"));
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_EmblemGlue_0");
    Run(1.0f, 0.05f);
    // The second of frames before this gives a level time to start, so a count of 0 means that the
    // click opened none.
    EXPECT_EQ(Count(Calls(), kJigsawEntered), 0u) << "won: no second game";

    Calls();
    ASSERT_TRUE(Use(reliquary, "ch8_eggs", "zone_emblem"));
    // Gluing and taking are one step: the single use of the eggs sets both states, saves the
    // global flag and hides the zone before any frame has run.
    EXPECT_TRUE(reliquary->IsEmblemGlued());
    EXPECT_TRUE(reliquary->IsEmblemTaken());
    EXPECT_EQ(GetGlobalFlag("ch8_gerb_taken"), 1);
    EXPECT_EQ(SceneFlag("Reliquaire", "m_gerb_clued"), 1);
    EXPECT_FALSE(Visible(reliquary, "zone_emblem"));
    EXPECT_EQ(Clue(ch8::kClueGlue), kSettled);
    EXPECT_EQ(Clue(ch8::kClueWholeEmblem), kSettled);
    EXPECT_EQ(Played(Calls(), "finditem"), 1u);
    // The emblem's arrival in the bar and the eggs' loss are checked after this second, unlike the
    // flags above.
    Run(1.0f, 0.05f);
    EXPECT_TRUE(Has("ch8_emblem"));
    EXPECT_FALSE(Has("ch8_eggs"));

    // The after-jigsaw text was shown once.
    reliquary = Enter();
    ASSERT_NE(reliquary, nullptr);
    EXPECT_EQ(reliquary->GetShownText(), "");
    EXPECT_FALSE(Visible(reliquary, "bg_gerb floor"));
}

// A search waits when it is unlocked and not finished, and the second counts only after the first
// is finished. So {1, 1, -1, 1} shines, while {-1, -1, -1, 1} does not although the second search
// is unlocked.
TEST_F(Reliquaire, TheSearchWayShinesWhileASearchWaits) {
    struct Case {
        int32_t f1, u1, f2, u2;
        bool shines;
    };
    const Case cases[] = {
        {-1, -1, -1, -1, false}, {-1, 1, -1, -1, true}, {1, 1, -1, -1, false},
        {1, 1, -1, 1, true},     {1, 1, 1, 1, false},   {-1, -1, -1, 1, false},
    };
    for (const Case& c : cases) {
        // The four numbers run together without spaces, so the second row is traced as "-11-1-1".
        SCOPED_TRACE(testing::Message() << c.f1 << c.u1 << c.f2 << c.u2);
        // All four flags are written in each round, because global flags carry over from the row
        // before.
        SetGlobalFlag("ch8_ReliquaireHO1_finished", c.f1);
        SetGlobalFlag("ch8_ReliquaireHO1_unloked", c.u1);
        SetGlobalFlag("ch8_ReliquaireHO2_finished", c.f2);
        SetGlobalFlag("ch8_ReliquaireHO2_unloked", c.u2);
        auto* reliquary = Enter();
        ASSERT_NE(reliquary, nullptr);
        EXPECT_EQ(Visible(reliquary, "zone_goto_ReliquaireHO"), c.shines);
        // The way and its highlight come and go together. The record is null in the rows that do
        // not shine, so its priority and force are read only when it exists.
        const HighlightRecord* record = HighlightOf(reliquary, "zone_goto_ReliquaireHO");
        EXPECT_EQ(record != nullptr, c.shines);
        if (record) {
            EXPECT_EQ(record->priority, 1) << "strong";
            EXPECT_TRUE(record->forced);
        }
    }
}

// Deriving from the reliquary's fixture gives these tests Enter(), Use() and KnockedDown(); the
// reliquary's own tests are not run again.
class ReliquaireGerb : public Reliquaire {
protected:
    // The close-up is opened over a reliquary already entered, so callers use Enter() first. The
    // cast gives null when another level is current after half a second, and each caller checks
    // for that.
    qhAdvCh8_ReliquaireGerb* Closeup() {
        manager_->StartMiniAdventure("ReliquaireGerb", 8);
        Run(0.5f, 0.02f);
        return dynamic_cast<qhAdvCh8_ReliquaireGerb*>(Current());
    }
};

// The text shown depends on both readings, the wall's and the secret one: neither gives Emblems1,
// the wall's alone Emblems2, the secret alone Emblems3, both Emblems4.
TEST_F(ReliquaireGerb, TheEmblemsAnswerByWhatWasRead) {
    struct Case {
        int32_t text, secret;
        const char* zone;
        const char* shown;
    };
    const Case cases[] = {
        {-1, -1, "zone_all_gerbs", "$ID_CH8_Reliq_Emblems1"},
        {1, -1, "zone_all_gerbs", "$ID_CH8_Reliq_Emblems2"},
        {-1, 1, "zone_all_gerbs", "$ID_CH8_Reliq_Emblems3"},
        {1, 1, "zone_gerb", "$ID_CH8_Reliq_Emblems4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetGlobalFlag("ch8_text_readed", c.text);
        SetGlobalFlag("ch8_secret_readed", c.secret);
        // The reliquary is entered anew in each round, after the flags are written, so the
        // close-up opens on this row's state.
        ASSERT_NE(Enter(), nullptr);
        auto* closeup = Closeup();
        ASSERT_NE(closeup, nullptr);
        // Both readings together switch the zones: the one for all emblems gives way to the single
        // emblem, which is where the knife works.
        const bool both = c.text > 0 && c.secret > 0;
        EXPECT_EQ(Visible(closeup, "zone_all_gerbs"), !both);
        EXPECT_EQ(Visible(closeup, "zone_gerb"), both);
        EXPECT_TRUE(Visible(closeup, "bg_gerb"));
        ASSERT_TRUE(Click(closeup, c.zone));
        EXPECT_EQ(closeup->GetShownText(), c.shown);
        // The knife before both texts is the base's.
        if (!both) {
            // The zone is hidden here but still found by name, so the refusal comes from the
            // scene's own condition and the emblem stays on the wall.
            EXPECT_FALSE(Use(closeup, "ch8_knife", "zone_gerb"));
            EXPECT_EQ(GetGlobalFlag("ch8_gerb_on_floor"), -1);
        }
    }
}

// This is the way from the close-up to the fall, run by the scenes themselves and not by flags set
// for the emblem.
TEST_F(ReliquaireGerb, TheKnifeKnocksTheEmblemDownAndTheReliquaryShowsTheFall) {
    SetGlobalFlag("ch8_text_readed", 1);
    SetGlobalFlag("ch8_secret_readed", 1);
    ASSERT_NE(Enter(), nullptr);
    auto* closeup = Closeup();
    ASSERT_NE(closeup, nullptr);
    // The close-up goes away during the frames below, after which the raw pointer must not be
    // used; the reference can still be asked whether its level exists.
    ref<qhLevel> alive(closeup);
    ASSERT_TRUE(Use(closeup, "ch8_knife", "zone_gerb"));
    EXPECT_EQ(GetGlobalFlag("ch8_gerb_on_floor"), 1);
    // Knocking the emblem down also unlocks the canteen's second search.
    EXPECT_EQ(GetGlobalFlag("ch8_CaninaHO2_unloked"), 1);
    EXPECT_EQ(Clue(ch8::kClueGlue), kOpen);
    EXPECT_EQ(Clue(ch8::kClueBrokenEmblem), kOpen);
    EXPECT_EQ(Clue(ch8::kClueEmblemOnWall), kSettled);
    EXPECT_EQ(Clue(ch8::kClueSecondText), kSettled);
    // This second covers the close-up closing and the reliquary behind it beginning the fall,
    // without the reliquary being entered again by the test.
    Run(1.0f, 0.02f);
    EXPECT_FALSE(alive.IsValid()) << "the close-up closed itself";
    EXPECT_FALSE(Has("ch8_knife")) << "used up";
    auto* reliquary = dynamic_cast<qhAdvCh8_Reliquaire*>(Current());
    ASSERT_NE(reliquary, nullptr);
    EXPECT_TRUE(reliquary->IsEmblemOnFloor());
    EXPECT_NE(Open("Main_ch8_gerb"), nullptr);
    EXPECT_TRUE(Visible(reliquary, "zone_gomg_GerbMG"));
    EXPECT_FALSE(Visible(reliquary, "zone_gomini_ReliquaireGerb"));
    // Together with the second before it, 2.5 s have passed since the knife: enough for the
    // closing and the fall's two seconds.
    Run(1.5f, 0.02f);
    EXPECT_EQ(reliquary->GetShownText(), "$ID_CH8_Reliq_Broke_emblem");

    // Back in the close-up, the wall is bare.
    Run(1.0f, 0.02f);
    // The earlier pointer is replaced by the new close-up's, which reads the emblem's flag on
    // opening and so shows neither picture nor zone.
    closeup = Closeup();
    ASSERT_NE(closeup, nullptr);
    EXPECT_FALSE(Visible(closeup, "bg_gerb"));
    EXPECT_FALSE(Visible(closeup, "zone_gerb"));
}

}  // namespace
}  // namespace ch8test
