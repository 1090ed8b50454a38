// The lock box on the fixture board (tests/fixtures/game/mg_panels.xml):
// slots "z_1".."z_3" (values 1..3) holding "el1".."el3", switches "s1"
// (states 0..2, correct 2) and "sf1" (states 0..1, correct 1), start places
// "p1".."p4". Entered through the game manager as the menu and the scene do.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/SceneFactory.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

const char* const kPieces[] = {"el1", "el2", "el3"};
const char* const kSlots[] = {"z_1", "z_2", "z_3"};
const char* const kSwitches[] = {"s1", "sf1"};

class lockbox : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        SetGlobalFlag("ch1_EntranceHO1_finished", 1);
    }

    qhLockBox* Start() {
        auto* game = dynamic_cast<qhLockBox*>(manager_->StartMinigame("LockBox", 1, false));
        StandInCalls().clear();
        return game;
    }
    // The minigame's panel and HUD close, as the next scene's HUD closes them.
    void Leave() {
        if (PaneObject* board = Open("LockBox")) board->Release();
        if (PaneObject* hud = Open("MinigameMenu")) hud->Release();
        if (PaneObject* popup = Open("AdvTutorial")) popup->Release();
    }

    TransformNode* Node(const char* name) const {
        PaneObject* board = Open("LockBox");
        return board ? board->FindChild<TransformNode>(name) : nullptr;
    }
    std::string ParentOf(const char* name) const {
        TransformNode* node = Node(name);
        return node && node->GetParent() ? node->GetParent()->GetName() : "";
    }
    bool Marked(const char* name) const { return qhLockBox::HasMark(Node(name)); }
    void Click(const char* name) { Act("lockbox", dynamic_cast<PanelControl*>(Node(name))); }
    // Clicks the switch until it shows its correct state.
    void SetRight(const char* sw) {
        for (int i = 0; i < 4 && !Marked(sw); ++i) Click(sw);
    }
    void Solve() {
        for (const char* sw : kSwitches) SetRight(sw);
        for (int i = 0; i < 3; ++i) {
            Click(ParentOf(kPieces[i]).c_str());
            Click(kSlots[i]);
        }
    }

    // What a player sees of the board: each piece's place, each switch's
    // state, each mark.
    std::map<std::string, std::string> Board(qhLockBox* game) const {
        std::map<std::string, std::string> out;
        for (const char* piece : kPieces) out[piece] = ParentOf(piece);
        for (const char* sw : kSwitches)
            out[sw] = std::to_string(game->GetSwitchState(Node(sw))) + (Marked(sw) ? "+" : "");
        for (const char* slot : kSlots) out[slot] = Marked(slot) ? "+" : "";
        return out;
    }
};

TEST_F(lockbox, NoSwitchStartsInItsCorrectStateAndThePiecesAreDealtOntoThePlaces) {
    std::set<std::string> deals;
    std::set<int32_t> firstStates;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        qhLockBox::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(seed);
        qhLockBox* game = Start();
        ASSERT_NE(game, nullptr);
        ASSERT_FALSE(game->IsBreakApart());
        for (const char* sw : kSwitches) {
            TransformNode* node = Node(sw);
            int shown = 0;
            for (TransformNode* state : node->FindChildren<TransformNode>("*", true)) shown += state->IsOwnVisible();
            EXPECT_EQ(shown, 1);
            EXPECT_NE(game->GetSwitchState(node), qhLockBox::Unmarked(node->GetValue()));
            EXPECT_FALSE(Marked(sw));
        }
        firstStates.insert(game->GetSwitchState(Node("s1")));
        std::set<std::string> places;
        std::string deal;
        for (const char* piece : kPieces) {
            const std::string place = ParentOf(piece);
            EXPECT_EQ(place[0], 'p');
            places.insert(place);
            deal += place;
        }
        EXPECT_EQ(places.size(), 3u);
        deals.insert(deal);
        Leave();
    }
    EXPECT_EQ(firstStates, (std::set<int32_t>{0, 1}));
    EXPECT_GT(deals.size(), 12u);
}

TEST_F(lockbox, TheFirstVisitRecordsTheBoardAndTheInstructionsShowOnce) {
    qhLockBox* game = Start();
    ASSERT_NE(game, nullptr);
    const std::vector<qhLockBox::Record>& records = qhLockBox::Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].name, "s1");
    EXPECT_EQ(records[0].parent, "");
    EXPECT_EQ(records[0].number, game->GetSwitchState(Node("s1")));
    EXPECT_EQ(records[1].name, "sf1");
    // Then the pieces, in the panel's order.
    std::vector<std::string> pieces;
    for (TransformNode* piece : Open("LockBox")->FindChildren<TransformNode>("el*", true))
        pieces.push_back(piece->GetName());
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[2 + i].name, pieces[i]);
        EXPECT_EQ(records[2 + i].parent, ParentOf(pieces[i].c_str()));
        EXPECT_FALSE(records[2 + i].solved);
    }
    EXPECT_EQ(game->GetShownText(), "$ID_MG_LOCKBOX");
    EXPECT_EQ(GetGlobalFlag("ID_MG_LOCKBOX"), 1);
    ASSERT_NE(SkipTimer(), nullptr);
    EXPECT_EQ(SkipTimer()->GetFlagName(), "mg_skip_lb");
    EXPECT_EQ(GetGlobalFlag("mg_skip_lb"), 30000);
    Leave();
    game = Start();
    EXPECT_EQ(game->GetShownText(), "");
}

TEST_F(lockbox, ASwitchTurnsThroughEveryStateToItsCorrectOneAndWraps) {
    qhLockBox* game = Start();
    TransformNode* sw = Node("s1");
    const int32_t first = game->GetSwitchState(sw);
    for (int32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // No frame between the clicks: a state still fading out is past.
        Click("s1");
        const int32_t state = (first + i) % 3;
        EXPECT_EQ(game->GetSwitchState(sw), state);
        EXPECT_EQ(Marked("s1"), state == 2);
        EXPECT_EQ(qhLockBox::Records()[0].number, state);
        EXPECT_EQ(qhLockBox::Records()[0].solved, state == 2);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"ch1_lb_switch"});
    }
    // Once the fades are over, one state shows.
    Run(0.5f);
    int shown = 0;
    for (TransformNode* state : sw->FindChildren<TransformNode>("*", true)) shown += state->IsOwnVisible();
    EXPECT_EQ(shown, 1);
}

TEST_F(lockbox, ClicksMoveThePiecesAsTheRulesSay) {
    qhLockBox* game = Start();
    const std::string home1 = ParentOf("el1");
    const std::string home2 = ParentOf("el2");
    // The first start place in panel order that is free once el1 and el2 have left.
    std::string firstFree;
    for (TransformNode* p : Node("place")->FindChildren<TransformNode>("p*", true))
        if (firstFree.empty() && (!p->GetFirstChild() || p->GetName() == home1 || p->GetName() == home2))
            firstFree = p->GetName();
    const struct {
        const char* name;
        std::string click;
        const char* carried;  // "" nothing
        std::map<std::string, std::string> parents;
        std::map<std::string, bool> marks;
        int moves;  // sounds of a move
    } steps[] = {
        {"empty slot, nothing carried", "z_1", "", {{"el1", home1}}, {{"z_1", false}}, 0},
        {"piece from its place", home1, "el1", {{"el1", "cr"}}, {}, 1},
        {"into its own slot", "z_1", "", {{"el1", "z_1"}}, {{"z_1", true}}, 1},
        {"out of its marked slot", "z_1", "el1", {{"el1", "cr"}}, {{"z_1", false}}, 1},
        {"into a wrong slot", "z_2", "", {{"el1", "z_2"}}, {{"z_2", false}}, 1},
        {"another piece", home2, "el2", {{"el2", "cr"}}, {}, 1},
        {"swap into its own slot", "z_2", "el1", {{"el2", "z_2"}, {"el1", "cr"}}, {{"z_2", true}}, 2},
        {"a full place while carrying", ParentOf("el3"), "el1", {{"el1", "cr"}}, {}, 0},
        {"the board sends it home", "board", "", {{"el1", firstFree}}, {}, 1},
        {"the board with nothing carried", "board", "", {{"el1", firstFree}}, {}, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Click(s.click.c_str());
        TransformNode* carried = game->GetCarried();
        EXPECT_EQ(carried ? carried->GetName() : "", std::string(s.carried));
        if (carried) {
            EXPECT_EQ(carried->GetSort(true, false), 8);
        }
        for (const auto& [piece, parent] : s.parents) EXPECT_EQ(ParentOf(piece.c_str()), parent) << piece;
        for (const auto& [slot, mark] : s.marks) EXPECT_EQ(Marked(slot.c_str()), mark) << slot;
        EXPECT_EQ(Sounds(), std::vector<std::string>(s.moves, "ch1_lb_radio"));
        // The records follow every click.
        for (const qhLockBox::Record& r : qhLockBox::Records())
            if (!r.parent.empty()) {
                EXPECT_EQ(r.parent, ParentOf(r.name.c_str())) << r.name;
                EXPECT_EQ(r.solved, Marked(r.parent.c_str())) << r.name;
            }
    }
    // A piece put down lands on its target's origin with sort 2.
    Run(1.0f);
    TransformNode* piece = Node("el2");
    EXPECT_EQ(piece->GetSort(true, false), 2);
    EXPECT_NEAR(piece->GetPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(piece->GetPosition().y, 0.0f, 0.01f);
}

TEST_F(lockbox, TheWinSoundsInTheMarkingFrameAndCompletesOneSecondLater) {
    qhLockBox* game = Start();
    Frame();
    Solve();
    Sounds();
    EXPECT_FALSE(game->IsSolved());
    Frame(0.1f);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), 1);
    EXPECT_TRUE(game->IsSolved());
    Frame(0.1f);
    // The skip is off from the frame after the win; a recharge ending does not bring it back.
    PanelControl* skip = Control("MinigameMenu", "MG_skip_button");
    EXPECT_FALSE(skip->IsEnabled());
    for (int i = 0; i < 7; ++i) Frame(0.1f);
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_finished"), -1);
    EXPECT_EQ(PendingScene(), "");
    Trace();
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_finished"), 1);
    EXPECT_EQ(PendingScene(), "Entrance");
    EXPECT_FALSE(Control("LockBox", "mini_back")->IsEnabled());
    // A skip now changes nothing.
    Act("MGMenu", skip);
    int starts = 0;
    for (const std::string& line : Trace()) starts += line == "dbg qhGameManager::StartAdventure pause:true";
    EXPECT_EQ(starts, 1);
}

TEST_F(lockbox, LeavingDuringTheWinSecondCompletesNothing) {
    Start();
    Solve();
    Frame(0.1f);
    Act("MGBack", Control("LockBox", "mini_back"));
    EXPECT_EQ(PendingScene(), "Entrance");
    Run(3.0f, 0.1f);
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_finished"), -1);
}

TEST_F(lockbox, SkipIsAWin) {
    Start();
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_finished"), 1);
    EXPECT_EQ(PendingScene(), "Entrance");
    EXPECT_FALSE(Control("LockBox", "mini_back")->IsEnabled());
}

TEST_F(lockbox, TheBoardOutlivesLeavingSavingAndLoading) {
    qhLockBox* game = Start();
    SetRight("sf1");
    Click(ParentOf("el1").c_str());
    Click("z_1");
    Click("s1");
    Click(ParentOf("el3").c_str());
    const std::map<std::string, std::string> before = Board(game);
    ASSERT_EQ(before.at("el3"), "cr");
    ASSERT_EQ(before.at("z_1"), "+");
    Leave();

    // Back again with another deal: the records win, the piece is carried again.
    qhMinigame::SetSeedForTests(77u);
    game = Start();
    EXPECT_EQ(Board(game), before);
    ASSERT_NE(game->GetCarried(), nullptr);
    EXPECT_STREQ(game->GetCarried()->GetName(), "el3");
    EXPECT_EQ(game->GetCarried()->GetSort(true, false), 8);
    Leave();

    // Saved with the player, a new game forgets it, loading brings it back.
    const std::vector<qhLockBox::Record> saved = qhLockBox::Records();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(qhLockBox::Records().empty());
        SetGlobalFlag("ch1_EntranceHO1_finished", 1);
        qhMinigame::SetSeedForTests(991u);
    }));
    EXPECT_EQ(qhLockBox::Records().size(), saved.size());
    game = Start();
    EXPECT_EQ(Board(game), before);
}

TEST_F(lockbox, ANewGameStartsWithAnEmptyBoard) {
    Start();
    Leave();
    ASSERT_FALSE(qhLockBox::Records().empty());
    qhUnique::Current()->Reset();
    EXPECT_TRUE(qhLockBox::Records().empty());
}

TEST_F(lockbox, RecordsThatNameNoPlaceArePassedOver) {
    Start();
    const std::map<std::string, std::string> dealt = {
        {"el2", ParentOf("el2")}, {"el3", ParentOf("el3")}};
    Leave();
    // Same seed: the same deal. Each record, and whether it is laid out.
    qhLockBox::Records() = {
        {"s1", "", 2, true},             // a switch: laid out
        {"el1", "z_1", 2, true},         // laid out
        {"nothing", "z_2", 2, false},    // no such node
        {"el2", "nowhere", 2, false},    // no such parent
        {"el3", "el3", 2, false},        // its own parent
        {"Background", "z_3", 2, true},  // a parent below the node
        {"", "p1", 2, true},             // no name
        {"place", "", 1, true},          // not a switch: its children are shown by value
    };
    qhLockBox* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ParentOf("el1"), "z_1");
    EXPECT_TRUE(Marked("z_1"));
    EXPECT_EQ(game->GetSwitchState(Node("s1")), 2);
    EXPECT_TRUE(Marked("s1"));
    EXPECT_EQ(ParentOf("el2"), dealt.at("el2"));
    EXPECT_EQ(ParentOf("el3"), dealt.at("el3"));
    EXPECT_EQ(ParentOf("Background"), "LockBox");
    EXPECT_FALSE(Marked("z_3"));
    // The board still plays.
    Click("z_1");
    EXPECT_STREQ(game->GetCarried()->GetName(), "el1");
}

// A record the box never writes, from a damaged file: the hand "cr" in the
// slot "z_2". It is passed over with a line naming it, so two clicks on the
// slot find no hand to take up into itself; the board plays on, and what is
// written back is what it holds.
TEST_F(lockbox, TheHandRecordedInASlotIsPassedOverAndTwoClicksPlayOn) {
    Start();
    Leave();
    qhLockBox::Records().push_back({"cr", "z_2", 8, false});
    ClearLog();
    qhLockBox* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_NE(LogText().find("lockbox: cr is none of the box's pieces, its record passed over"), std::string::npos)
        << LogText();
    EXPECT_EQ(ParentOf("cr"), "LockBox");
    Click("z_2");
    Click("z_2");
    EXPECT_EQ(ParentOf("cr"), "LockBox");
    EXPECT_EQ(game->GetCarried(), nullptr);
    for (const qhLockBox::Record& record : qhLockBox::Records()) EXPECT_NE(record.name, "cr");
    // A piece taken from its place goes into the slot.
    Click(ParentOf("el2").c_str());
    ASSERT_NE(game->GetCarried(), nullptr);
    EXPECT_STREQ(game->GetCarried()->GetName(), "el2");
    Click("z_2");
    EXPECT_EQ(ParentOf("el2"), "z_2");
    EXPECT_TRUE(Marked("z_2"));
}

TEST_F(lockbox, ExtraSlotsKeepTheirPiecesAndAOneStateSwitchShowsIt) {
    ASSERT_TRUE(LoadPanels("mg_odd_panels.xml"));
    qhLockBox* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ParentOf("el3"), "z_3");
    EXPECT_TRUE(Marked("z_3"));
    EXPECT_TRUE(Node("v0")->IsOwnVisible());
    EXPECT_TRUE(Marked("s1"));
    // Clicking it shows it again.
    Click("s1");
    EXPECT_EQ(game->GetSwitchState(Node("s1")), 0);
    EXPECT_TRUE(Marked("s1"));
    // No free start place: the board keeps the piece in hand.
    Click("z_3");
    ASSERT_NE(game->GetCarried(), nullptr);
    Click("board");
    ASSERT_NE(game->GetCarried(), nullptr);
    EXPECT_STREQ(game->GetCarried()->GetName(), "el3");
    // Solvable.
    Click("z_3");
    for (const char* piece : {"el1", "el2"}) {
        Click(ParentOf(piece).c_str());
        Click(piece == std::string("el1") ? "z_1" : "z_2");
    }
    Frame();
    EXPECT_TRUE(game->IsSolved());
}

TEST_F(lockbox, BeforeTheEntranceSearchTheBoxBurstsAndLeadsToTheSearch) {
    SetGlobalFlag("ch1_EntranceHO1_finished", 0);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        qhMinigame::SetSeedForTests(seed);
        qhLockBox* game = Start();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->IsBreakApart());
        auto* burst = Open("LockBox")->FindByPath<ElementsDestroy>("ed");
        ASSERT_NE(burst, nullptr);
        ASSERT_EQ(burst->GetElements().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const ElementsDestroy::Element& e = burst->GetElements()[i];
            EXPECT_EQ(e.node.Get(), Node(kSlots[i]));
            EXPECT_GE(e.delay, 0.5f);
            EXPECT_LT(e.delay, 1.5f);
            const float speed = std::sqrt(e.velocity.x * e.velocity.x + e.velocity.y * e.velocity.y);
            EXPECT_GE(speed, 35.0f - 1e-3f);
            EXPECT_LT(speed, 65.0f);
            // (0, -speed) turned by the angle.
            const float angle = std::atan2(e.velocity.x, -e.velocity.y);
            EXPECT_GE(angle, -0.8f - 1e-4f);
            EXPECT_LT(angle, 0.0f + 1e-6f);
        }
        for (const char* sw : kSwitches) EXPECT_NE(game->GetSwitchState(Node(sw)), Node(sw)->GetValue());
        EXPECT_EQ(Node("mini_back"), nullptr);
        EXPECT_FALSE(Control("MinigameMenu", "MG_skip_button")->IsEnabled());
        EXPECT_TRUE(qhLockBox::Records().empty());
        Leave();
    }
    EXPECT_EQ(GetGlobalFlag("ID_MG_LOCKBOX"), -1);

    qhLockBox* game = Start();
    // Clicks do nothing.
    const int32_t state = game->GetSwitchState(Node("s1"));
    Click("s1");
    Click("z_1");
    EXPECT_EQ(game->GetSwitchState(Node("s1")), state);
    EXPECT_EQ(ParentOf("el1"), "z_1");
    const math::vector2 start = Node("z_1")->GetPosition();
    int cracks = 0;
    for (int i = 0; i < 34; ++i) {
        Frame(0.1f);
        for (const std::string& s : Sounds()) cracks += s == "ch1_lb_crack";
    }
    EXPECT_EQ(cracks, 1);
    EXPECT_NE(Node("z_1")->GetPosition().y, start.y);
    EXPECT_EQ(PendingScene(), "");
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(PendingScene(), "EntranceHO");
    EXPECT_EQ(Node("ed"), nullptr);
    EXPECT_EQ(GetGlobalFlag("ch1_LockBox_finished"), -1);
    EXPECT_TRUE(qhLockBox::Records().empty());
}

TEST_F(lockbox, TheFactoryMakesTheLockBox) {
    EXPECT_STREQ(MinigameClassFor("LockBox"), "qhLockBox");
    qhLevel* made = manager_->MakeMinigame("LockBox");
    EXPECT_NE(dynamic_cast<qhLockBox*>(made), nullptr);
    delete made;
}

}  // namespace
}  // namespace mgtest
