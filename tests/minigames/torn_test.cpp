// The torn paper on the fixture board (tests/fixtures/game/mg_panels.xml):
// the board "pp_bg" at (20, 10), the place "rdy" at world (320, 210) with
// the hidden note "ready" and its labels "label_n1"/"label_n2", the pieces
// "pp_1".."pp_5" (100 x 50 sheets) and "pp_6" (100 x 100, drawn only in its
// lower right quarter). Entered through the game manager as the office
// scene does; the pointer is the player's (moves, presses, releases).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhUnique.h"
#include "minigames/qhPaperCracked.h"
#include "scene/SpriteText.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

const char* const kTornPieces[] = {"pp_1", "pp_2", "pp_3", "pp_4", "pp_5", "pp_6"};
const math::vector2 kPlace(320.0f, 210.0f);
const math::vector2 kBoardOrigin(20.0f, 10.0f);

class torn : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        qhPaperCracked::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("mg_pc", 1);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        qhPaperCracked::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    qhPaperCracked* Start() { return StartBoard<qhPaperCracked>("PaperCracked", 1); }
    // The minigame's panel and HUD close, as the next scene's HUD closes them.
    void Leave() {
        for (const char* name : {"PaperCracked", "MinigameMenu", "AdvTutorial"})
            if (PaneObject* pane = Open(name)) pane->Release();
    }

    Model* Piece(const char* name) const {
        PaneObject* board = Open("PaperCracked");
        return board ? board->FindChild<Model>(name) : nullptr;
    }
    std::string ParentOf(const char* name) const {
        Model* piece = Piece(name);
        return piece && piece->GetParent() ? piece->GetParent()->GetName() : "";
    }
    // The middle of what is drawn of the piece, from the fixture's pictures.
    math::vector2 DrawnCentre(const char* name) const {
        const math::vector2 offset = std::string(name) == "pp_6" ? math::vector2(75.0f, 75.0f)
                                                                  : math::vector2(50.0f, 25.0f);
        return Piece(name)->GetWorldPosition() + offset;
    }
    // Puts the piece's origin at a world point (the board is not turned).
    void PutAt(const char* name, const math::vector2& world) { Piece(name)->SetPosition(world - kBoardOrigin); }
    // A point inside what is drawn of the piece.
    math::vector2 OnPiece(const char* name) const { return DrawnCentre(name); }

    void MoveTo(const math::vector2& p) { MinigameTest::MoveTo(static_cast<int>(p.x), static_cast<int>(p.y)); }
    void Down(const math::vector2& at) {
        MoveTo(at);
        Frame();
        Press(true);
        Frame();
    }
    void Up(const math::vector2& at) {
        MoveTo(at);
        Frame();
        Press(false);
        Frame();
    }
    // Press on the piece, move by the way from its origin to the point, release.
    void DragTo(const char* name, const math::vector2& origin) {
        const math::vector2 at = OnPiece(name);
        const math::vector2 by = origin - Piece(name)->GetWorldPosition();
        Down(at);
        Up(at + by);
    }
    // Each piece's origin on a whole point of its own, apart from the others
    // and the place: the pointer's points are whole.
    void LayOut() {
        for (int i = 0; i < 6; ++i)
            PutAt(kTornPieces[i], math::vector2(40.0f + 125.0f * static_cast<float>(i % 3), i < 3 ? 20.0f : 380.0f));
        Frame();
    }
    std::vector<std::string> Loose(qhPaperCracked* game) const {
        std::vector<std::string> out;
        for (const ref<Model>& piece : game->GetLoose()) out.push_back(piece->GetName());
        return out;
    }
    const qhPaperCracked::Record* RecordOf(const std::string& name) const {
        for (const qhPaperCracked::Record& r : qhPaperCracked::Records())
            if (r.name == name) return &r;
        return nullptr;
    }
    // What a player sees of each piece: where it lies, how it is drawn.
    std::map<std::string, std::tuple<std::string, float, float, int32_t, uint32_t>> Board() const {
        std::map<std::string, std::tuple<std::string, float, float, int32_t, uint32_t>> out;
        for (const char* name : kTornPieces) {
            Model* piece = Piece(name);
            out[name] = {ParentOf(name), piece->GetPosition().x, piece->GetPosition().y, piece->GetSort(true, false),
                         piece->GetColor()};
        }
        return out;
    }
    static std::string TextOf(TransformNode* node) {
        auto* model = dynamic_cast<Model*>(node);
        std::string shown;
        if (model && model->FindTextSprite())
            for (char16_t ch : model->FindTextSprite()->GetCharCodes())
                if (ch) shown += static_cast<char>(ch);
        return shown;
    }
    static int32_t Clue(int32_t n) { return qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)]; }
    void ExpectOnTheNote(const char* name) const {
        SCOPED_TRACE(name);
        Model* piece = Piece(name);
        EXPECT_EQ(ParentOf(name), "rdy");
        EXPECT_EQ(piece->GetPosition().x, 0.0f);
        EXPECT_EQ(piece->GetPosition().y, 0.0f);
        EXPECT_EQ(piece->GetSort(true, false), 4);
        EXPECT_EQ(piece->GetColor(), 0xFFFFFFFFu);
        const qhPaperCracked::Record* record = RecordOf(name);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->loose);
        EXPECT_EQ(record->x, 0.0f);
        EXPECT_EQ(record->y, 0.0f);
        EXPECT_EQ(record->sort, 4);
        EXPECT_EQ(record->colour, 0xFFFFFFFFu);
    }
};

TEST_F(torn, TheInstructionsShowOnTheFirstEntryAndTheSkipKeepsItsOwnTime) {
    SetGlobalFlag("mg_pc", 0);
    qhPaperCracked* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetShownText(), "$ID_MG_PAPERCRACKED");
    EXPECT_EQ(GetGlobalFlag("mg_pc"), 1);
    ASSERT_NE(SkipTimer(), nullptr);
    EXPECT_EQ(SkipTimer()->GetFlagName(), "mg_skip_pc");
    EXPECT_EQ(GetGlobalFlag("mg_skip_pc"), 30000);
    EXPECT_FALSE(SkipTimer()->IsDisabled());
    Leave();
    game = Start();
    EXPECT_EQ(game->GetShownText(), "");
}

// Every entry scatters the pieces: piece i's drawn middle at a point of the
// i-th of the 24 shuffled cells (the 6 x 4 grid of [0, 800] x [0, 500],
// each cell grown by 0.4 of its size on every side), pulled back onto that
// area; the stack from the bottom sorts and counts 8, 12, 16, ..., tinted.
TEST_F(torn, ThePiecesAreScatteredOverTheCellsWholeOnTheScreen) {
    std::vector<math::rect> grid;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            const float w = 800.0f / 6.0f, h = 500.0f / 4.0f;
            grid.emplace_back(w * c - 0.4f * w, h * r - 0.4f * h, w * (c + 1) + 0.4f * w, h * (r + 1) + 0.4f * h);
        }
    auto same = [](const math::rect& a, const math::rect& b) {
        return std::abs(a.min.x - b.min.x) < 1e-3f && std::abs(a.min.y - b.min.y) < 1e-3f &&
               std::abs(a.max.x - b.max.x) < 1e-3f && std::abs(a.max.y - b.max.y) < 1e-3f;
    };
    std::set<int> firstCells;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        qhPaperCracked::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(seed);
        qhPaperCracked* game = Start();
        ASSERT_NE(game, nullptr);
        const std::vector<math::rect>& cells = game->GetCells();
        ASSERT_EQ(cells.size(), 24u);
        std::vector<bool> used(24, false);
        for (const math::rect& cell : cells) {
            const auto it = std::find_if(grid.begin(), grid.end(), [&](const math::rect& g) { return same(g, cell); });
            ASSERT_NE(it, grid.end());
            const auto k = static_cast<size_t>(it - grid.begin());
            EXPECT_FALSE(used[k]);
            used[k] = true;
        }
        firstCells.insert(static_cast<int>(std::find_if(grid.begin(), grid.end(),
                                                        [&](const math::rect& g) { return same(g, cells[0]); }) -
                                           grid.begin()));
        ASSERT_EQ(Loose(game), std::vector<std::string>(std::begin(kTornPieces), std::end(kTornPieces)));
        ASSERT_EQ(qhPaperCracked::Records().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kTornPieces[i]);
            const math::vector2 centre = DrawnCentre(kTornPieces[i]);
            EXPECT_GE(centre.x, -1e-3f);
            EXPECT_LE(centre.x, 800.0f + 1e-3f);
            EXPECT_GE(centre.y, -1e-3f);
            EXPECT_LE(centre.y, 500.0f + 1e-3f);
            // Whole on the board, above the HUD's strip.
            const math::vector2 half = i == 5 ? math::vector2(25.0f, 25.0f) : math::vector2(50.0f, 25.0f);
            EXPECT_GE(centre.x - half.x, -1e-3f);
            EXPECT_LE(centre.x + half.x, 800.0f + 1e-3f);
            EXPECT_GE(centre.y - half.y, -1e-3f);
            EXPECT_LE(centre.y + half.y, 500.0f + 1e-3f);
            const math::rect& cell = cells[static_cast<size_t>(i)];
            EXPECT_GE(centre.x, std::max(cell.min.x, 0.0f) - 1e-3f);
            EXPECT_LE(centre.x, std::min(cell.max.x, 800.0f) + 1e-3f);
            EXPECT_GE(centre.y, std::max(cell.min.y, 0.0f) - 1e-3f);
            EXPECT_LE(centre.y, std::min(cell.max.y, 500.0f) + 1e-3f);
            Model* piece = Piece(kTornPieces[i]);
            EXPECT_EQ(ParentOf(kTornPieces[i]), "pp_bg");
            EXPECT_EQ(piece->GetSort(true, false), 8 + 4 * i);
            EXPECT_EQ(piece->GetValue(), 8 + 4 * i);
            EXPECT_EQ(piece->GetColor(), 0xFFBBBBBBu);
            const qhPaperCracked::Record& record = qhPaperCracked::Records()[static_cast<size_t>(i)];
            EXPECT_EQ(record.name, kTornPieces[i]);
            EXPECT_TRUE(record.loose);
            EXPECT_EQ(record.x, piece->GetPosition().x);
            EXPECT_EQ(record.y, piece->GetPosition().y);
            EXPECT_EQ(record.sort, 8 + 4 * i);
            EXPECT_EQ(record.colour, 0xFFBBBBBBu);
        }
        EXPECT_FALSE(Piece("ready")->IsOwnVisible());
        Leave();
    }
    EXPECT_GT(firstCells.size(), 16u);
}

// More pieces than cells: piece i takes cell i mod 24.
TEST_F(torn, ATwentyFifthPieceSharesTheFirstCell) {
    ASSERT_TRUE(LoadPanels("mg_odd_panels.xml"));
    qhPaperCracked* game = Start();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetLoose().size(), 25u);
    const std::vector<math::rect>& cells = game->GetCells();
    for (size_t i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        const math::rect cell = cells[i % 24];
        const math::vector2 centre = Piece(("pp_" + std::to_string(i + 1)).c_str())->GetWorldPosition() +
                                     math::vector2(8.0f, 8.0f);
        EXPECT_GE(centre.x, std::max(cell.min.x, 0.0f) - 1e-3f);
        EXPECT_LE(centre.x, std::min(cell.max.x, 800.0f) + 1e-3f);
        EXPECT_GE(centre.y, std::max(cell.min.y, 0.0f) - 1e-3f);
        EXPECT_LE(centre.y, std::min(cell.max.y, 500.0f) + 1e-3f);
    }
    EXPECT_EQ(Piece("pp_25")->GetSort(true, false), 8 + 4 * 24);
    EXPECT_EQ(qhPaperCracked::Records().size(), 25u);
}

// A piece let go nearer than 25 to the place (its origin against the
// place's origin) snaps onto it; at 25 or more it stays where it was let go.
TEST_F(torn, APieceLetGoNearerThan25ToItsPlaceSnaps) {
    const struct {
        float dx, dy;
        bool snaps;
    } cases[] = {{15, 19, true}, {15, 20, false}, {0, -24, true}, {-25, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        qhPaperCracked::RestoreState(nullptr);
        qhPaperCracked* game = Start();
        ASSERT_NE(game, nullptr);
        LayOut();
        const math::vector2 at = OnPiece("pp_3");
        const math::vector2 to = kPlace + math::vector2(c.dx, c.dy);
        const math::vector2 end = at + (to - Piece("pp_3")->GetWorldPosition());
        Down(at);
        ASSERT_EQ(game->GetDragged(), Piece("pp_3"));
        MoveTo(end);
        Frame();
        EXPECT_EQ(game->GetDragged(), Piece("pp_3")) << "still in hand";
        Up(end);
        EXPECT_EQ(game->GetDragged(), nullptr);
        if (c.snaps) {
            ExpectOnTheNote("pp_3");
            EXPECT_EQ(Loose(game), (std::vector<std::string>{"pp_1", "pp_2", "pp_4", "pp_5", "pp_6"}));
        } else {
            EXPECT_EQ(ParentOf("pp_3"), "pp_bg");
            EXPECT_NEAR(Piece("pp_3")->GetWorldPosition().x, to.x, 1e-3f);
            EXPECT_NEAR(Piece("pp_3")->GetWorldPosition().y, to.y, 1e-3f);
            EXPECT_EQ(Piece("pp_3")->GetColor(), 0xFFBBBBBBu);
            const qhPaperCracked::Record* record = RecordOf("pp_3");
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->loose);
            EXPECT_NEAR(record->x, to.x - kBoardOrigin.x, 1e-3f);
            EXPECT_NEAR(record->y, to.y - kBoardOrigin.y, 1e-3f);
            EXPECT_EQ(Loose(game).back(), "pp_3") << "on top";
        }
        EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), -1);
        Leave();
    }
}

// A press takes the piece drawn on top (the greatest value) of those under
// the pointer, and brings it to the top of the stack: the stack is counted
// again from the bottom.
TEST_F(torn, APressTakesTheTopPieceUnderThePointerToTheTop) {
    qhPaperCracked* game = Start();
    LayOut();
    // pp_1 taken and let go apart: the top of the stack.
    DragTo("pp_1", math::vector2(600.0f, 20.0f));
    EXPECT_EQ(Loose(game), (std::vector<std::string>{"pp_2", "pp_3", "pp_4", "pp_5", "pp_6", "pp_1"}));
    // pp_3 and pp_5 on one spot, pp_5 drawn above: a press there takes pp_5.
    PutAt("pp_3", math::vector2(300.0f, 300.0f));
    PutAt("pp_5", math::vector2(300.0f, 300.0f));
    Frame();
    Down(math::vector2(350.0f, 325.0f));
    EXPECT_EQ(game->GetDragged(), Piece("pp_5"));
    const std::vector<std::string> order{"pp_2", "pp_3", "pp_4", "pp_6", "pp_1", "pp_5"};
    EXPECT_EQ(Loose(game), order);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(Piece(order[i].c_str())->GetValue(), 8 + 4 * static_cast<int32_t>(i));
        EXPECT_EQ(Piece(order[i].c_str())->GetSort(true, false), 8 + 4 * static_cast<int32_t>(i));
    }
    Up(math::vector2(350.0f, 325.0f));
    EXPECT_EQ(ParentOf("pp_5"), "pp_bg");
    // Now pp_3 is below: pressed again, the spot gives pp_5 still.
    Down(math::vector2(350.0f, 325.0f));
    EXPECT_EQ(game->GetDragged(), Piece("pp_5"));
    Up(math::vector2(350.0f, 325.0f));
    // pp_6 is hit only where it is drawn.
    Down(Piece("pp_6")->GetWorldPosition() + math::vector2(25.0f, 25.0f));
    EXPECT_EQ(game->GetDragged(), nullptr);
    Up(Piece("pp_6")->GetWorldPosition() + math::vector2(25.0f, 25.0f));
    Down(OnPiece("pp_6"));
    EXPECT_EQ(game->GetDragged(), Piece("pp_6"));
}

TEST_F(torn, TheLastPieceCompletesThePaperAndTheNoteFadesInBeforeTheWayBack) {
    qhPaperCracked* game = Start();
    LayOut();
    for (const char* name : kTornPieces) {
        DragTo(name, kPlace);
        if (std::string(name) != "pp_6") {
            EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), -1);
        }
    }
    for (const char* name : kTornPieces) ExpectOnTheNote(name);
    EXPECT_TRUE(game->GetLoose().empty());
    EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), 1);
    EXPECT_EQ(Clue(5), 1);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), 1);
    EXPECT_FALSE(Control("PaperCracked", "mini_back")->IsEnabled());
    TransformNode* note = Piece("ready");
    EXPECT_TRUE(note->IsOwnVisible());
    EXPECT_NE(game->PendingWork(), "");
    // The note fades in for 0.75 s; then the skip is over, and 2.5 s later the way back.
    Run(0.7f, 0.05f);
    EXPECT_FALSE(SkipTimer()->IsDisabled());
    Run(0.1f, 0.05f);
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    Run(2.35f, 0.05f);
    EXPECT_EQ(PendingScene(), "");
    EXPECT_NE(game->PendingWork(), "");
    Run(0.2f, 0.05f);
    EXPECT_EQ(PendingScene(), "Office");
    EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), 1);
}

TEST_F(torn, ThePiecesOutliveLeavingSavingAndLoading) {
    qhPaperCracked* game = Start();
    LayOut();
    DragTo("pp_2", kPlace);
    DragTo("pp_4", kPlace);
    DragTo("pp_1", math::vector2(500.0f, 200.0f));
    Act("MGBack", Control("PaperCracked", "mini_back"));
    EXPECT_EQ(PendingScene(), "Office");
    const auto before = Board();
    ASSERT_EQ(std::get<0>(before.at("pp_2")), "rdy");
    ASSERT_EQ(std::get<0>(before.at("pp_1")), "pp_bg");
    Leave();

    // Back again with another scatter: the records win.
    qhMinigame::SetSeedForTests(77u);
    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Board(), before);
    // The stack as it was left: pp_1 on top, and its value says so.
    EXPECT_EQ(Loose(game), (std::vector<std::string>{"pp_3", "pp_5", "pp_6", "pp_1"}));
    EXPECT_EQ(Piece("pp_1")->GetValue(), 20);
    EXPECT_EQ(Piece("pp_3")->GetValue(), 8);
    for (const char* name : {"pp_2", "pp_4"}) ExpectOnTheNote(name);
    EXPECT_FALSE(Piece("ready")->IsOwnVisible());
    Leave();

    // Saved with the player, a new game forgets it, loading brings it back.
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(qhPaperCracked::Records().empty());
        qhMinigame::SetSeedForTests(991u);
    }));
    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Board(), before);
    // The board still plays: the rest go onto the note.
    LayOut();
    for (const char* name : {"pp_3", "pp_5", "pp_6", "pp_1"}) DragTo(name, kPlace);
    EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), 1);
}

// A skip while a piece is in hand lets it go and places every piece.
TEST_F(torn, ASkipWithAPieceInHandPutsAllSixOnTheNote) {
    qhPaperCracked* game = Start();
    LayOut();
    DragTo("pp_2", kPlace);
    Down(OnPiece("pp_5"));
    MoveTo(math::vector2(700.0f, 450.0f));
    Frame();
    ASSERT_EQ(game->GetDragged(), Piece("pp_5"));
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_EQ(game->GetDragged(), nullptr);
    EXPECT_EQ(game->GetHand()->GetFirstChild(), nullptr);
    for (const char* name : kTornPieces) ExpectOnTheNote(name);
    EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), 1);
    EXPECT_EQ(Clue(5), 1);
    // Letting go now changes nothing.
    Up(math::vector2(700.0f, 450.0f));
    ExpectOnTheNote("pp_5");
    // The skip still shows the note for 0.75 + 2.5 s.
    EXPECT_TRUE(Piece("ready")->IsOwnVisible());
    Run(3.1f, 0.05f);
    EXPECT_EQ(PendingScene(), "");
    Run(0.2f, 0.05f);
    EXPECT_EQ(PendingScene(), "Office");
}

TEST_F(torn, RecordsNamingNoPieceArePassedOver) {
    qhPaperCracked::Records() = {
        {"pp_2", 4, 0.0f, 0.0f, false, 0xFFFFFFFF},
        {"nothing", 4, 0.0f, 0.0f, false, 0xFFFFFFFF},
        {"rdy", 8, 5.0f, 5.0f, true, 0xFFBBBBBB},
        {"pp_bg", 4, 9.0f, 9.0f, false, 0xFFFFFFFF},
        {"pp_*", 4, 0.0f, 0.0f, false, 0xFFFFFFFF},
        {"", 4, 0.0f, 0.0f, false, 0xFFFFFFFF},
        {"pp_5", 12, 123.0f, 45.0f, true, 0xFFBBBBBB},
    };
    qhPaperCracked* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ParentOf("pp_2"), "rdy");
    EXPECT_EQ(Piece("pp_2")->GetSort(true, false), 4);
    EXPECT_EQ(ParentOf("pp_5"), "pp_bg");
    EXPECT_EQ(Piece("pp_5")->GetPosition().x, 123.0f);
    EXPECT_EQ(Piece("pp_5")->GetPosition().y, 45.0f);
    EXPECT_EQ(ParentOf("rdy"), "pp_bg");
    EXPECT_EQ(Piece("rdy")->GetPosition().x, 300.0f);
    EXPECT_EQ(ParentOf("pp_bg"), "PaperCracked");
    EXPECT_EQ(Piece("pp_bg")->GetPosition().x, 20.0f);
    EXPECT_EQ(Loose(game).size(), 5u);
    // The board still plays.
    LayOut();
    for (const char* name : {"pp_1", "pp_3", "pp_4", "pp_5", "pp_6"}) DragTo(name, kPlace);
    EXPECT_EQ(GetGlobalFlag("ch1_PaperCracked_complete"), 1);
}

// A loose piece stored where no number or nothing of the board is (the
// 800 x 600 screen: the piece, a 100 x 50 sheet below the board at (20, 10),
// wholly off it, where no pointer reaches): it is dealt as on a first
// entry, the same seed giving the same deal, with a line naming it; what is
// written back is what the board shows. A piece showing a unit of itself on
// the screen is still taken.
TEST_F(torn, AStoredPlaceOffTheBoardIsDealtAnewWithALineNamingIt) {
    Start();
    const auto dealt = Board();
    Leave();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y;
        bool kept;
    } cases[] = {{std::nanf(""), 40.0f, false}, {40.0f, inf, false},   {-inf, 40.0f, false},
                 {1e9f, 40.0f, false},          {40.0f, -1e6f, false}, {1300.0f, 300.0f, false},
                 {-250.0f, 300.0f, false},      {-120.0f, 300.0f, false}, {-119.0f, 300.0f, true},
                 {780.0f, 300.0f, false},       {779.0f, 300.0f, true},   {40.0f, -60.0f, false},
                 {40.0f, -59.0f, true},         {40.0f, 590.0f, false},   {40.0f, 589.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Its dealt sort: a kept place leaves the stack as it was.
        qhPaperCracked::Records() = {{"pp_5", std::get<3>(dealt.at("pp_5")), c.x, c.y, true, 0xFFBBBBBB}};
        ClearLog();
        qhPaperCracked* game = Start();
        ASSERT_NE(game, nullptr);
        const bool named = LogText().find("torn paper: pp_5 stored at (") != std::string::npos;
        EXPECT_EQ(named, !c.kept) << LogText();
        auto expected = dealt;
        if (c.kept) {
            std::get<1>(expected["pp_5"]) = c.x;
            std::get<2>(expected["pp_5"]) = c.y;
        }
        EXPECT_EQ(Board(), expected);
        ASSERT_EQ(qhPaperCracked::Records().size(), 6u);
        const qhPaperCracked::Record* record = RecordOf("pp_5");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->x, std::get<1>(expected["pp_5"]));
        EXPECT_EQ(record->y, std::get<2>(expected["pp_5"]));
        EXPECT_TRUE(record->loose);
        Leave();
    }
    // The dealt piece plays.
    Start();
    LayOut();
    DragTo("pp_5", kPlace);
    ExpectOnTheNote("pp_5");
}

// "pp_6" draws only its lower right quarter (50..100 of its 100 x 100
// box; the board at (20, 10) on the 800 x 600 screen): stored where its box
// reaches onto the screen but nothing of that quarter does, nothing of it
// could be seen or taken, and it is dealt anew with its line; ten units of
// the quarter on the screen are taken.
TEST_F(torn, AStoredPieceIsTakenOnlyWhereSomethingItDrawsShows) {
    Start();
    const auto dealt = Board();
    Leave();
    const struct {
        const char* what;
        float x, y;
        bool kept;
    } cases[] = {
        {"its box at the right edge, its quarter past it", 740.0f, 300.0f, false},
        {"its quarter ten units in from the right", 720.0f, 300.0f, true},
        {"its box at the bottom, its quarter below the screen", 300.0f, 550.0f, false},
        {"its quarter ten units up from the bottom", 300.0f, 530.0f, true},
        {"its quarter ten units in from the left", -110.0f, 300.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qhPaperCracked::Records() = {{"pp_6", std::get<3>(dealt.at("pp_6")), c.x, c.y, true, 0xFFBBBBBB}};
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        const bool named = LogText().find("torn paper: pp_6 stored at (") != std::string::npos;
        EXPECT_EQ(named, !c.kept) << LogText();
        auto expected = dealt;
        if (c.kept) {
            std::get<1>(expected["pp_6"]) = c.x;
            std::get<2>(expected["pp_6"]) = c.y;
        }
        EXPECT_EQ(Board(), expected);
        Leave();
    }
    // Let go by the player with its quarter over the screen's right edge: the
    // player file brings it back there.
    Start();
    LayOut();
    Down(OnPiece("pp_6"));
    Up(math::vector2(795.0f, 300.0f));
    ASSERT_EQ(ParentOf("pp_6"), "pp_bg");
    const auto left = Board();
    Leave();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] { EXPECT_TRUE(qhPaperCracked::Records().empty()); }));
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(LogText().find("torn paper:"), std::string::npos) << LogText();
    EXPECT_EQ(Board(), left);
}

// The note shows the safe's numbers, "-1" for one the game has not drawn.
TEST_F(torn, TheNoteShowsTheSafesNumbers) {
    const struct {
        int32_t first, second;  // 0: absent
        const char* shown1;
        const char* shown2;
    } cases[] = {{3, 7, "3", "7"}, {0, 0, "-1", "-1"}, {12, 0, "12", "-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown1) + " " + c.shown2);
        qhUnique::Current()->Reset();
        SetGlobalFlag("mg_pc", 1);
        if (c.first) SetGlobalFlag("ch1_Seif_number1", c.first);
        if (c.second) SetGlobalFlag("ch1_Seif_number2", c.second);
        Start();
        PaneObject* panel = Open("PaperCracked");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(TextOf(panel->FindByPath<TransformNode>("pp_bg/rdy/ready/label_n1")), c.shown1);
        EXPECT_EQ(TextOf(panel->FindByPath<TransformNode>("pp_bg/rdy/ready/label_n2")), c.shown2);
        Leave();
    }
}

// Once complete, an entry shows the note with every piece on it and offers
// only the way back.
TEST_F(torn, AFinishedPaperShowsTheNoteAndOffersOnlyBack) {
    Start();
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    // Through the note's fade-in, the wait and the fade back to the office.
    Run(5.0f, 0.05f);
    ASSERT_NE(app_->GetCurrentLevel(), nullptr);
    EXPECT_EQ(app_->GetCurrentLevel()->GetSceneName(), "Office");
    EXPECT_EQ(Open("PaperCracked"), nullptr);
    qhMinigame::SetSeedForTests(5u);
    qhPaperCracked* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(Piece("ready")->IsOwnVisible());
    for (const char* name : kTornPieces) ExpectOnTheNote(name);
    EXPECT_TRUE(game->GetLoose().empty());
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    EXPECT_EQ(game->PendingWork(), "");
    // Presses on the note move nothing and win nothing again.
    Down(math::vector2(kPlace.x + 50.0f, kPlace.y + 25.0f));
    EXPECT_EQ(game->GetDragged(), nullptr);
    Up(math::vector2(kPlace.x + 50.0f, kPlace.y + 25.0f));
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(PendingScene(), "");
    Act("MGBack", Control("PaperCracked", "mini_back"));
    EXPECT_EQ(PendingScene(), "Office");
}

TEST_F(torn, TheFactoryMakesTheTornPaper) {
    EXPECT_STREQ(MinigameClassFor("PaperCracked"), "qhPaperCracked");
    qhLevel* made = manager_->MakeMinigame("PaperCracked");
    EXPECT_NE(dynamic_cast<qhPaperCracked*>(made), nullptr);
    delete made;
}

}  // namespace
}  // namespace mgtest
