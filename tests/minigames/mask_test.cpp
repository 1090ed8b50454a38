// The mask painting on the fixture board (tests/fixtures/game/mg_panels.xml):
// the pots "1pot".."4pot" along y = 80 (and "5pot", "0pot", which are no
// pots), the spots below "mask/stroke" ("1a", "2b", "3c", "4d", "2f" along
// y = 20, "3g" and "0h" below them, "1e" drawn only in the lower right
// quarter of its box at (130, 20)), the brush at (20, 130), the eraser at
// (130, 130), the back zone at (300, 20) and the buttons zone at (300, 100).
// Entered through the game manager as the corridor enters it, in chapter 5,
// whose fixture HUD "Inventory" (tests/fixtures/game/ch5_panels.xml) takes
// the reward; the pointer is the player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "minigames/qhMuseumCorridor.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Mask = qhMuseumCorridor;

// Where a press lands on each node (the middle of a 16 x 16 box; the drawn
// quarter of "1e").
const std::map<std::string, std::pair<int, int>> kAt = {
    {"1pot", {28, 88}},  {"2pot", {48, 88}},  {"3pot", {68, 88}}, {"4pot", {88, 88}}, {"5pot", {108, 88}},
    {"0pot", {28, 108}}, {"1a", {28, 28}},    {"2b", {48, 28}},   {"3c", {68, 28}},   {"4d", {88, 28}},
    {"2f", {108, 28}},   {"3g", {28, 58}},    {"0h", {48, 58}},   {"1e", {205, 95}},  {"brush", {70, 155}},
    {"eraser", {180, 155}}, {"back", {308, 28}}, {"buttons", {308, 108}}, {"off", {260, 220}},
};
const char* const kSpots[] = {"1a", "2b", "3c", "4d", "1e", "2f", "3g", "0h"};
// The paint index each spot asks for, by its name.
int32_t Right(const std::string& spot) { return spot[0] - '0'; }

class mask : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        // Chapter 5's HUD with its bar, and the corridor the painting returns to.
        ASSERT_NO_FATAL_FAILURE(LoadChapter5Hud());
        Mask::RestoreState(nullptr);
        SetGlobalFlag("ch5_colors_finded", 1);
        SetGlobalFlag("ch5_brush_finded", 1);
        // The instructions seen: a first press is the board's.
        SetGlobalFlag("$ID_MG_MASK", 1);
    }
    void TearDown() override {
        Mask::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    Mask* Start() { return StartBoard<Mask>("MuseumCorridor", 5); }
    // The minigame's panel and HUD close, as the next scene's HUD closes them.
    void Leave() { CloseBoard("MuseumCorridor"); }
    Model* Node(const char* name) const { return BoardNode("MuseumCorridor", name); }
    void At(const char* where) {
        const auto& p = kAt.at(where);
        Hover(p.first, p.second);
    }
    void ClickOn(const char* where) {
        const auto& p = kAt.at(where);
        Click(p.first, p.second);
    }
    // The brush into the hand (from wherever the hand is empty).
    void TakeBrush() { ClickOn("brush"); }
    // With the brush in hand: the pot of the paint, then the spot.
    void PaintWithBrush(const char* spot, int32_t paint) {
        ClickOn((std::to_string(paint) + "pot").c_str());
        ClickOn(spot);
    }
    // Paint each spot right, brush in hand.
    void PaintRight(std::initializer_list<const char*> spots) {
        for (const char* spot : spots) PaintWithBrush(spot, Right(spot));
    }
    int32_t RecordOf(const std::string& name) const {
        for (const Mask::Record& r : Mask::Records())
            if (r.name == name) return r.index;
        return -100;
    }
    // What the player sees of the board: each spot's paint and colour.
    std::map<std::string, std::pair<int32_t, uint32_t>> Paint() const {
        std::map<std::string, std::pair<int32_t, uint32_t>> out;
        for (const char* name : kSpots) out[name] = {Node(name)->GetValue(), Node(name)->GetColor()};
        return out;
    }
    // The children of "stroke": the spots and any old paint still fading.
    size_t StrokeChildren() const {
        size_t n = 0;
        for (TransformNode* c = Node("stroke")->GetFirstChild(); c; c = c->GetNextSibling()) ++n;
        return n;
    }
    static bool Has(const char* item) { return qhInventory::Instance()->FindRecord(item) != nullptr; }
    static int32_t Clue(int32_t n) { return qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)]; }
    static int Count(const std::vector<std::string>& sounds, const char* name) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    static bool Near(const math::vector2& a, const math::vector2& b, float within) {
        return (a - b).Length() <= within;
    }
};

// Four right strokes leave three wrong spots: the mask is painted. The tools
// fly home at once and the skip is over; a second later Complete: the game's
// input held 0.5 s, the flag, the win sound, the mask rising to its point in
// 0.45 s; then it fades, the bar is back with "ch5mask" flying in from the
// screen's middle at 2.5 times its size, clue 4 is done, and 1.2 s later the
// way back to the corridor.
TEST_F(mask, FourRightStrokesPaintTheMaskAndTheWinPlaysOut) {
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    qhDiary::Instance()->ActivateClue(4);
    TakeBrush();
    ASSERT_EQ(game->GetTool(), game->GetBrush());
    PaintRight({"1a", "2b", "3c"});
    EXPECT_EQ(game->CountWrongSpots(), 4);
    EXPECT_FALSE(game->IsPainted());
    EXPECT_EQ(game->PendingWork(), "");
    EXPECT_FALSE(SkipTimer()->IsDisabled());

    ClickOn("4pot");
    Sounds();
    ClickOn("4d");
    EXPECT_EQ(game->CountWrongSpots(), 3);
    EXPECT_TRUE(game->IsPainted());
    EXPECT_NE(game->PendingWork(), "");
    EXPECT_TRUE(SkipTimer()->IsDisabled());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch5_mc_stroke"});
    // The tools home, no colour chosen.
    EXPECT_EQ(game->GetTool(), nullptr);
    EXPECT_EQ(game->GetBrush()->GetParent(), Open("MuseumCorridor"));
    EXPECT_EQ(game->GetHand()->GetValue(), -1);
    Run(0.2f, 0.05f);
    EXPECT_EQ(game->GetBrush()->GetPosition().x, 20.0f);
    EXPECT_EQ(game->GetBrush()->GetPosition().y, 130.0f);
    // Strokes are over.
    ClickOn("1e");
    EXPECT_EQ(Node("1e")->GetValue(), 0);
    EXPECT_EQ(GetGlobalFlag("ch5_Mask_Painted"), -1);

    // 1.0 s after the stroke.
    Run(0.6f, 0.05f);
    EXPECT_EQ(GetGlobalFlag("ch5_Mask_Painted"), -1);
    EXPECT_TRUE(Control("MuseumCorridor", "mini_back")->IsEnabled());
    Run(0.15f, 0.05f);
    EXPECT_EQ(GetGlobalFlag("ch5_Mask_Painted"), 1);
    EXPECT_EQ(Count(Sounds(), "cmn_mg_win"), 1);
    EXPECT_FALSE(Control("MuseumCorridor", "mini_back")->IsEnabled());
    EXPECT_GT(manager_->GetInputBlockTimer(), 0.3f);
    EXPECT_LE(manager_->GetInputBlockTimer(), 0.5f);
    // The mask flies to its point (60, 0) from (20, 20); the reward waits.
    TransformNode* theMask = game->GetMask();
    Run(0.2f, 0.05f);
    EXPECT_GT(theMask->GetPosition().x, 20.0f);
    EXPECT_LT(theMask->GetPosition().x, 60.0f);
    EXPECT_EQ(Open("Inventory"), nullptr);
    EXPECT_EQ(Clue(4), 1);
    // Its arrival, found in small steps: the reward starts in the middle.
    qhItem* reward = nullptr;
    for (int i = 0; i < 40 && !reward; ++i) {
        Frame(0.01f);
        reward = qhInventory::Instance()->FindItemNode("ch5mask");
    }
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(Near(theMask->GetPosition(), math::vector2(60.0f, 0.0f), 0.01f));
    EXPECT_NE(Open("Inventory"), nullptr);
    EXPECT_TRUE(Near(reward->GetWorldPosition(), math::vector2(160.0f, 120.0f), 6.0f));
    EXPECT_GT(reward->GetScale().x, 2.3f);
    EXPECT_EQ(Clue(4), 3) << "done";
    // 1.2 s later the way back.
    Run(1.1f, 0.05f);
    EXPECT_EQ(PendingScene(), "");
    EXPECT_NE(game->PendingWork(), "");
    Run(0.15f, 0.05f);
    EXPECT_EQ(PendingScene(), "Corridor");
    EXPECT_TRUE(Has("ch5mask"));
}

// The win test on entry: a stored board with at most three wrong spots is a
// painted mask without a click; four wrong are not.
TEST_F(mask, AStoredBoardWithAtMostThreeWrongSpotsWinsOnEntry) {
    const struct {
        const char* what;
        std::map<std::string, int32_t> paint;  // the rest bare
        int32_t wrong;
    } cases[] = {
        {"all right", {{"1a", 1}, {"2b", 2}, {"3c", 3}, {"4d", 4}, {"1e", 1}, {"2f", 2}, {"3g", 3}}, 0},
        {"three wrong", {{"1a", 1}, {"2b", 2}, {"3c", 3}, {"4d", 4}}, 3},
        {"four wrong", {{"1a", 1}, {"2b", 2}, {"3c", 3}}, 4},
        {"the chin painted", {{"1a", 1}, {"2b", 2}, {"3c", 3}, {"4d", 4}, {"0h", 5}}, 4},
        {"three wrong, one in a wrong colour", {{"1a", 1}, {"2b", 2}, {"3c", 3}, {"4d", 4}, {"1e", 1}, {"2f", 3}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetGlobalFlag("ch5_Mask_Painted", -1);
        Mask::Records().clear();
        for (const char* spot : kSpots) Mask::Records().push_back({spot, c.paint.count(spot) ? c.paint.at(spot) : 0});
        Mask* game = Start();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->CountWrongSpots(), c.wrong);
        const bool wins = c.wrong <= 3;
        EXPECT_EQ(game->IsPainted(), wins);
        Run(1.1f, 0.05f);
        EXPECT_EQ(GetGlobalFlag("ch5_Mask_Painted"), wins ? 1 : -1);
        Leave();
        Run(0.5f, 0.05f);
        Leave();
    }
}

// The tools in hand: the brush dips into a pot (its tip shows that paint)
// and paints; the sponge's wet look shows while it is held and it washes a
// spot bare: index 0, see-through, its record 0. The old paint fades out
// below the spot, then goes.
TEST_F(mask, TheBrushPaintsAndTheSpongeWashesASpotBare) {
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    TakeBrush();
    ClickOn("2pot");
    EXPECT_EQ(game->GetHand()->GetValue(), 2);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch5_mc_wet"});
    EXPECT_TRUE(game->GetTips()[2]->IsOwnVisible());
    ClickOn("3pot");
    EXPECT_EQ(game->GetHand()->GetValue(), 3);
    EXPECT_TRUE(game->GetTips()[3]->IsOwnVisible());
    Run(0.2f, 0.05f);
    EXPECT_FALSE(game->GetTips()[2]->IsOwnVisible()) << "the old tip faded";
    Sounds();

    const size_t spots = StrokeChildren();
    ClickOn("1a");
    EXPECT_EQ(Node("1a")->GetValue(), 3);
    EXPECT_EQ(RecordOf("1a"), 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch5_mc_stroke"});
    // The new paint fades in.
    EXPECT_LT(Node("1a")->GetColor() >> 24, 0xFFu);
    Run(0.1f, 0.05f);
    EXPECT_EQ(Node("1a")->GetColor(), 0xFFC6BA2Eu);

    // The sponge: the brush goes home, its tips away, the wet look on.
    ClickOn("eraser");
    EXPECT_EQ(game->GetTool(), game->GetEraser());
    EXPECT_EQ(game->GetHand()->GetValue(), 0);
    EXPECT_TRUE(game->GetEraserTip()->IsOwnVisible());
    Run(0.2f, 0.05f);
    EXPECT_FALSE(game->GetTips()[3]->IsOwnVisible());
    EXPECT_EQ(game->GetBrush()->GetPosition().x, 20.0f);
    // A pot is out of reach with the sponge.
    ClickOn("4pot");
    EXPECT_EQ(game->GetHand()->GetValue(), 0);
    EXPECT_TRUE(Sounds().empty());

    ClickOn("1a");
    EXPECT_EQ(Node("1a")->GetValue(), 0);
    EXPECT_EQ(Node("1a")->GetColor(), 0x00000000u);
    EXPECT_EQ(RecordOf("1a"), 0);
    EXPECT_EQ(StrokeChildren(), spots + 1) << "the old paint, fading";
    Run(0.3f, 0.05f);
    EXPECT_EQ(StrokeChildren(), spots);

    // Back to the brush: no paint chosen until it is dipped again.
    TakeBrush();
    EXPECT_EQ(game->GetTool(), game->GetBrush());
    EXPECT_EQ(game->GetHand()->GetValue(), -1);
    ClickOn("1a");
    EXPECT_EQ(Node("1a")->GetValue(), 0);
    Run(0.2f, 0.05f);
    EXPECT_FALSE(game->GetEraserTip()->IsOwnVisible());
}

// A spot given the paint it carries only sounds: no fading copy, no change.
// A spot is hit only where it is drawn.
TEST_F(mask, ASpotsOwnPaintOnlySoundsAndASpotIsHitWhereItIsDrawn) {
    Mask* game = Start();
    TakeBrush();
    PaintWithBrush("2b", 2);
    Run(0.3f, 0.05f);
    Sounds();
    const size_t spots = StrokeChildren();
    ClickOn("2b");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ch5_mc_stroke"});
    EXPECT_EQ(StrokeChildren(), spots);
    EXPECT_EQ(Node("2b")->GetValue(), 2);

    ClickOn("1pot");
    Sounds();
    Click(150, 40);  // in "1e"'s box, where it is see-through
    EXPECT_EQ(Node("1e")->GetValue(), 0);
    EXPECT_TRUE(Sounds().empty());
    ClickOn("1e");
    EXPECT_EQ(Node("1e")->GetValue(), 1);
    EXPECT_FALSE(game->IsPainted());
}

// What was found decides the text on every entry (the full instructions
// once per player), whether there are pots and a brush, and which items
// leave the bar.
TEST_F(mask, TheToolsFoundDecideTextPotsBrushAndItems) {
    const struct {
        bool paints, brush;
        const char* text;  // on the first entry
        const char* again;  // on the second
    } cases[] = {
        {false, false, "$ID_MG_MASK_BP", "$ID_MG_MASK_BP"},
        {true, false, "$ID_MG_MASK_B", "$ID_MG_MASK_B"},
        {false, true, "$ID_MG_MASK_P", "$ID_MG_MASK_P"},
        {true, true, "$ID_MG_MASK", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.paints ? "paints" : "no paints") + (c.brush ? ", brush" : ", no brush"));
        qhUnique::Current()->Reset();
        SetGlobalFlag("ch5_colors_finded", c.paints ? 1 : 0);
        if (c.brush) SetGlobalFlag("ch5_brush_finded", 1);
        std::vector<qhInventory::Record>& bar = qhInventory::Instance()->GetRecords();
        bar = {{"ch5colors", 0, 1, 1}, {"ch5brush", 1, 1, 1}, {"ch5key", 2, 1, 1}};
        Mask* game = Start();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetShownText(), c.text);
        EXPECT_EQ(Has("ch5colors"), !c.paints);
        EXPECT_EQ(Has("ch5brush"), !c.brush);
        EXPECT_TRUE(Has("ch5key"));
        EXPECT_EQ(game->GetPots().size(), c.paints ? 4u : 0u);
        EXPECT_EQ(Node("shadow") != nullptr, c.paints);
        EXPECT_EQ(Node("brush")->IsOwnVisible(), c.brush);
        // The way out leaves the tools where they are now.
        Act("MGBack", Control("MuseumCorridor", "mini_back"));
        EXPECT_EQ(PendingScene(), "Corridor");
        Leave();
        Run(0.5f, 0.05f);
        Leave();
        game = Start();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetShownText(), c.again);
        EXPECT_EQ(Has("ch5colors"), !c.paints);
        Leave();
    }
    EXPECT_EQ(GetGlobalFlag("$ID_MG_MASK"), 1);
}

// A pot's digit picks the tip and the paint: "5pot" (no tip 5) and "0pot"
// (no paint's digit) are no pots, and pressing them changes nothing.
TEST_F(mask, APotWhoseDigitNamesNoTipIsNoPot) {
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    std::vector<std::string> pots;
    for (const ref<Model>& pot : game->GetPots()) pots.push_back(pot->GetName());
    std::sort(pots.begin(), pots.end());
    EXPECT_EQ(pots, (std::vector<std::string>{"1pot", "2pot", "3pot", "4pot"}));
    EXPECT_EQ(game->GetTips().size(), 5u);
    const std::string log = LogText();
    EXPECT_NE(log.find("mask painting: 5pot is no pot"), std::string::npos) << log;
    EXPECT_NE(log.find("mask painting: 0pot is no pot"), std::string::npos) << log;
    TakeBrush();
    ClickOn("1pot");
    Sounds();
    for (const char* where : {"5pot", "0pot"}) {
        SCOPED_TRACE(where);
        ClickOn(where);
        EXPECT_EQ(game->GetHand()->GetValue(), 1);
        EXPECT_TRUE(Sounds().empty());
    }
}

// Holding the sponge, a press where the brush lies unfound takes nothing:
// hit tests see hidden nodes, the swap asks for a shown brush, as the empty
// hand does.
TEST_F(mask, AHiddenBrushIsNeverTaken) {
    SetGlobalFlag("ch5_brush_finded", 0);
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->GetBrush()->IsOwnVisible());
    TakeBrush();
    EXPECT_EQ(game->GetTool(), nullptr);
    ClickOn("eraser");
    ASSERT_EQ(game->GetTool(), game->GetEraser());
    TakeBrush();
    EXPECT_EQ(game->GetTool(), game->GetEraser());
    EXPECT_EQ(game->GetBrush()->GetParent(), Open("MuseumCorridor"));
    EXPECT_FALSE(game->GetBrush()->IsOwnVisible());
    EXPECT_EQ(game->GetHand()->GetValue(), 0);
}

// A skip completes an unpainted mask: strokes stop at once (the tools go
// home), so a winning stroke before the way back is ignored and Complete
// runs once.
TEST_F(mask, AfterASkipAWinningStrokeIsIgnored) {
    Mask::Records().clear();
    for (const char* spot : kSpots) Mask::Records().push_back({spot, 0});
    Mask::Records()[0].index = 1;
    Mask::Records()[1].index = 2;
    Mask::Records()[2].index = 3;
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->CountWrongSpots(), 4);
    TakeBrush();
    ClickOn("4pot");
    Sounds();
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_TRUE(game->IsPainted());
    EXPECT_EQ(GetGlobalFlag("ch5_Mask_Painted"), 1);
    Frame();
    EXPECT_EQ(game->GetTool(), nullptr);
    // Past the game's input block, before the way back, where the spot has
    // flown with the mask.
    Run(0.6f, 0.05f);
    const math::vector2 spot = Node("4d")->GetWorldPosition();
    Click(static_cast<int>(spot.x) + 8, static_cast<int>(spot.y) + 8);
    EXPECT_EQ(Node("4d")->GetValue(), 0);
    EXPECT_EQ(RecordOf("4d"), 0);
    Run(1.1f, 0.05f);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(Count(sounds, "cmn_mg_win"), 1);
    EXPECT_EQ(Count(sounds, "ch5_mc_stroke"), 0);
    EXPECT_EQ(PendingScene(), "Corridor");
    const qhInventory::Record* reward = qhInventory::Instance()->FindRecord("ch5mask");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->count, 1);
}

// With a tool in hand the tool is the pointer: the system pointer hides. Over
// the back zone the tool hides and the pointer shows the back cursor (10),
// over the buttons the plain one; off them the tool is back. Without a tool
// the zones are the base's.
TEST_F(mask, AToolInHandIsThePointerAndGivesWayOverTheZones) {
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    At("back");
    EXPECT_EQ(Cursor(), 10);
    At("off");
    EXPECT_EQ(Cursor(), 0);
    TakeBrush();
    Model* brush = game->GetBrush();
    EXPECT_EQ(Cursor(), -1);
    EXPECT_FALSE(Gfx::Instance()->IsCursorShown());
    EXPECT_TRUE(brush->IsOwnVisible());
    At("back");
    EXPECT_FALSE(brush->IsOwnVisible());
    EXPECT_EQ(Cursor(), 10);
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    At("buttons");
    EXPECT_FALSE(brush->IsOwnVisible());
    EXPECT_EQ(Cursor(), 0);
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    At("off");
    EXPECT_TRUE(brush->IsOwnVisible());
    EXPECT_EQ(Cursor(), -1);
    EXPECT_FALSE(Gfx::Instance()->IsCursorShown());
    // The tool follows the pointer.
    Run(0.2f, 0.05f);
    const auto& off = kAt.at("off");
    EXPECT_TRUE(Near(brush->GetWorldPosition(), math::vector2(off.first, off.second), 0.01f));
    // A skip over the buttons sends the hidden brush home shown.
    At("buttons");
    ASSERT_FALSE(brush->IsOwnVisible());
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    Frame();
    EXPECT_EQ(game->GetTool(), nullptr);
    EXPECT_TRUE(brush->IsOwnVisible());
    EXPECT_EQ(Cursor(), 0);
}

// Every spot's paint outlives leaving, saving and loading.
TEST_F(mask, ThePaintOutlivesLeavingSavingAndLoading) {
    Mask* game = Start();
    TakeBrush();
    PaintWithBrush("1a", 1);
    PaintWithBrush("2b", 4);
    PaintWithBrush("0h", 4);
    PaintWithBrush("1e", 3);
    ClickOn("eraser");
    ClickOn("1e");
    EXPECT_FALSE(game->IsPainted());
    Act("MGBack", Control("MuseumCorridor", "mini_back"));
    EXPECT_EQ(PendingScene(), "Corridor");
    const auto before = Paint();
    ASSERT_EQ(before.at("2b"), std::make_pair(4, 0xFF2F318Du));
    ASSERT_EQ(before.at("1e"), std::make_pair(0, 0x00000000u));
    Leave();
    Run(0.5f, 0.05f);
    Leave();

    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Paint(), before);
    EXPECT_EQ(game->GetTool(), nullptr) << "the tools start at home";
    Leave();

    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] {
        EXPECT_TRUE(Mask::Records().empty());
        SetGlobalFlag("$ID_MG_MASK", 1);
    }));
    game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Paint(), before);
    // The board still plays.
    TakeBrush();
    PaintRight({"4d", "3g", "2f"});
    EXPECT_FALSE(game->IsPainted());
    PaintRight({"3c"});
    EXPECT_TRUE(game->IsPainted());
}

// Records from the player file: one naming no spot is passed over, a paint
// outside the table reads 0 (its record too); the board still plays.
TEST_F(mask, RecordsNamingNoSpotOrNoPaintArePassedOver) {
    Mask::Records() = {{"nothing", 2}, {"1a", 9}, {"2b", 2}, {"", 1}, {"3c", -1}, {"stroke", 3}, {"4d", 4}};
    Mask* game = Start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Node("1a")->GetValue(), 0);
    EXPECT_EQ(Node("1a")->GetColor(), 0x00000000u);
    EXPECT_EQ(RecordOf("1a"), 0);
    EXPECT_EQ(Node("3c")->GetValue(), 0);
    EXPECT_EQ(RecordOf("3c"), 0);
    EXPECT_EQ(Node("2b")->GetValue(), 2);
    EXPECT_EQ(Node("2b")->GetColor(), 0xFF850604u);
    EXPECT_EQ(Node("4d")->GetValue(), 4);
    EXPECT_EQ(Node("stroke")->GetValue(), 0);
    // Spots without a record get one.
    EXPECT_EQ(RecordOf("0h"), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("mask painting: no spot nothing"), std::string::npos) << log;
    EXPECT_NE(log.find("mask painting: spot 1a has paint 9, read as none"), std::string::npos) << log;
    EXPECT_EQ(game->CountWrongSpots(), 5);
    TakeBrush();
    PaintRight({"1a", "3c"});
    EXPECT_TRUE(game->IsPainted());
}

TEST_F(mask, TheFactoryMakesTheMaskPainting) {
    EXPECT_STREQ(MinigameClassFor("MuseumCorridor"), "qhMuseumCorridor");
    qhLevel* made = manager_->MakeMinigame("MuseumCorridor");
    EXPECT_NE(dynamic_cast<Mask*>(made), nullptr);
    delete made;
}

}  // namespace
}  // namespace mgtest
