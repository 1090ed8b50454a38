// The emblem jigsaw on the fixture board "ch8_GerbMG"
// (tests/fixtures/game/mg_panels.xml): the cloth "background" covers
// (300..400, 250..300); four 16 x 16 fragments whose centre marks lie
// (16, 16), (0, 16), (16, 0) and (0, 0) from their corners ("oskolki_00",
// "_01", "_05", "_13"; 0 and 13 are no neighbours). A case lays the groups
// out through the stored records, by where each group's centre mark lies;
// fragments it does not use are parked one above another at the cloth's
// right edge, their marks far apart. Entered
// through the game manager, in chapter 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "minigames/qhGerb.h"
#include "scene/Model.h"
#include "tests/minigames/MinigameFixture.h"

namespace mgtest {
namespace {

using Board = qhGerb;

const char* const kNames[] = {"oskolki_00", "oskolki_01", "oskolki_05", "oskolki_13"};

// Where a fragment's centre mark lies from its corner.
math::vector2 MarkOffset(const std::string& name) {
    const std::map<std::string, math::vector2> offsets = {{"oskolki_00", {16.0f, 16.0f}},
                                                          {"oskolki_01", {0.0f, 16.0f}},
                                                          {"oskolki_05", {16.0f, 0.0f}},
                                                          {"oskolki_13", {0.0f, 0.0f}}};
    return offsets.at(name);
}

float Distance(const math::vector2& a, const math::vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// A point as text, to a ten-thousandth.
std::string Text(const math::vector2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.4f, %.4f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// A group: its fragment's mark at (x, y), its joined fragments as the
// emblem lays them out.
struct Group {
    const char* name;
    float x, y;
    std::vector<const char*> joined = {};
};

// A box as a person sees it drawn: the corners of the model's picture
// carried through its world matrix (turned, scaled, moved), then the box
// round them.
math::rect DrawnBox(Model* m) {
    const math::rect& local = m->GetLocalBounds();
    const math::matrix3& world = m->GetWorldMatrix();
    math::rect box;
    box.SetEmpty();
    for (const math::vector2& c : {local.min, local.max, math::vector2(local.min.x, local.max.y),
                                   math::vector2(local.max.x, local.min.y)})
        box.Expand(c.Transform(world));
    return box;
}

bool Within(const math::rect& inner, const math::rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

bool Overlapping(const math::rect& a, const math::rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Text(const math::rect& r) { return Text(r.min) + "-" + Text(r.max); }

class gerb : public MinigameTest {
protected:
    void LoadData() override {
        MinigameTest::LoadData();
        Board::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        Board::RestoreState(nullptr);
        MinigameTest::TearDown();
    }

    Board* Start() { return game_ = StartBoard<Board>("GerbMG", 8); }
    // A first entry dealt with the seed (the log cleared before it); the
    // cloth as it is drawn. False when the board did not start.
    bool DealWith(uint32_t seed, math::rect* cloth) {
        Board::RestoreState(nullptr);
        Board::SetSeedForTests(seed);
        ClearLog();
        if (!Start()) return false;
        *cloth = DrawnBox(game_->GetBackground());
        return true;
    }
    void Leave() {
        CloseBoard("ch8_GerbMG");
        Frame();
    }
    Model* Fragment(const char* name) const { return BoardNode("ch8_GerbMG", name); }
    math::vector2 Mark(const char* name) const { return Board::PointOf(Fragment(name))->GetWorldPosition(); }
    // The stored board: the groups in stacking order (layer = index), every
    // fragment no group names parked at the cloth's right edge.
    static void Layout(const std::vector<Group>& groups) {
        Board::Records().clear();
        std::vector<std::string> used;
        for (const Group& g : groups) {
            const math::vector2 corner = math::vector2(g.x, g.y) - MarkOffset(g.name);
            Board::Record record{g.name, corner.x, corner.y, static_cast<int32_t>(Board::Records().size()), {}};
            used.emplace_back(g.name);
            for (const char* part : g.joined) {
                const math::vector2 at = MarkOffset(g.name) - MarkOffset(part);
                record.parts.push_back({part, at.x, at.y});
                used.emplace_back(part);
            }
            Board::Records().push_back(record);
        }
        float parked = 251.0f;
        for (const char* name : kNames) {
            if (std::find(used.begin(), used.end(), name) != used.end()) continue;
            Board::Records().push_back({name, 384.0f, parked, static_cast<int32_t>(Board::Records().size()), {}});
            parked += 16.0f;
        }
    }
    // The button pressed on the middle of the fragment's picture.
    void Take(const char* name) {
        const math::vector2 at = Fragment(name)->GetWorldPosition();
        x_ = static_cast<int>(std::floor(at.x)) + 8;
        y_ = static_cast<int>(std::floor(at.y)) + 8;
        MoveTo(x_, y_);
        Frame();
        Press(true);
        Frame();
    }
    // Carried by (dx, dy) and let go; frames until every glide is over.
    void DropBy(int dx, int dy) {
        x_ += dx;
        y_ += dy;
        MoveTo(x_, y_);
        Frame();
        Press(false);
        Frame();
        Settle();
    }
    void Settle(float dt = 0.01f) {
        for (int i = 0; i < 1000 && game_->IsBusy(); ++i) Frame(dt);
    }
    std::string ParentOf(const char* name) const { return Fragment(name)->GetParent()->GetName(); }
    // Every fragment's parent and world position, by name.
    // Every fragment's world position, by name: where the board dealt them.
    std::map<std::string, std::string> Places() const {
        std::map<std::string, std::string> out;
        for (const char* name : kNames) out[name] = Text(Fragment(name)->GetWorldPosition());
        return out;
    }
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const char* name : kNames) out[name] = ParentOf(name) + " " + Text(Fragment(name)->GetWorldPosition());
        return out;
    }
    void WinsWith(float dt);

    Board* game_ = nullptr;
    int x_ = 0;
    int y_ = 0;
};

TEST_F(gerb, EveryEntryDealsOnTheClothWithTheMarksAtTheCentreAndNoInstructions) {
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(game_->GetShownText(), "");
    ASSERT_NE(SkipTimer(), nullptr);
    EXPECT_EQ(SkipTimer()->GetFlagName(), "mg_skipgerb");
    EXPECT_FALSE(Fragment("gerb")->IsOwnVisible());
    ASSERT_EQ(Board::Records().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kNames[i]);
        const Board::Record& record = Board::Records()[i];
        EXPECT_EQ(record.name, kNames[i]);
        EXPECT_EQ(record.layer, static_cast<int32_t>(i));
        EXPECT_TRUE(record.parts.empty());
        const math::vector2 corner = Fragment(kNames[i])->GetWorldPosition();
        EXPECT_EQ(record.x, corner.x);
        EXPECT_TRUE(game_->GetBackground()->HitTest(corner));
        EXPECT_LT(Distance(Mark(kNames[i]) - corner, MarkOffset(kNames[i])), 1e-3f);
        // Stacked by layer: the sprites' sort 5, five places a layer, four steps each.
        EXPECT_EQ(Fragment(kNames[i])->GetSort(true, false), 5 + 5 * 4 * static_cast<int32_t>(i));
    }
    // Its own bit and its neighbours' of the four.
    EXPECT_EQ(Fragment("oskolki_00")->GetValue(), Board::NeighbourMask(0));
    EXPECT_EQ(Board::NeighbourMask(0), (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 21) | (1 << 22));
    EXPECT_EQ(Board::NeighbourMask(13) & 1, 0);
    EXPECT_EQ(Board::NeighbourMask(1) & (1 << 13), 1 << 13);
}

TEST_F(gerb, TheNeighbourTableIsMutualAndOnlyNumbersZeroToTwentyTwoCount) {
    for (int32_t a = 0; a < Board::kFragments; ++a) {
        EXPECT_NE(Board::NeighbourMask(a) & (1 << a), 0) << a;
        for (int32_t b = 0; b < Board::kFragments; ++b)
            EXPECT_EQ((Board::NeighbourMask(a) >> b) & 1, (Board::NeighbourMask(b) >> a) & 1) << a << " " << b;
    }
    const struct {
        const char* name;
        int32_t number;
    } cases[] = {{"oskolki_00", 0}, {"oskolki_07", 7},   {"oskolki_22", 22}, {"oskolki_23", -1},
                 {"oskolki_99", -1}, {"oskolki_", -1}, {"oskolki_x1", -1}, {"oskolki_-1", -1}};
    for (const auto& c : cases) EXPECT_EQ(Board::NumberOf(c.name), c.number) << c.name;
    EXPECT_EQ(Board::NeighbourMask(-1), 0);
    EXPECT_EQ(Board::NeighbourMask(99), 0);
}

// Every deal, whatever its seed, on a cloth with room for all: each
// fragment (scaled, turned) lies whole on the cloth, clear of what the HUD
// shows and of the board's back control, and clear of every other fragment;
// a hidden node of the HUD keeps no fragment away.
TEST_F(gerb, EveryDealLaysEachFragmentWholeOnTheClothClearOfTheHudAndOfEachOther) {
    ASSERT_TRUE(LoadPanels("mg_gerb_deal_panels.xml"));
    bool underHidden = false;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        math::rect cloth;
        ASSERT_TRUE(DealWith(seed, &cloth));
        std::vector<std::pair<std::string, math::rect>> away;
        for (Model* hud : Open("MinigameMenu")->FindChildren<Model>("*", true))
            if (hud->IsVisible(false)) away.push_back({hud->GetName(), DrawnBox(hud)});
        away.push_back({"mini_back", DrawnBox(Fragment("mini_back"))});
        ASSERT_GE(away.size(), 6u);
        const math::rect hidden = DrawnBox(Open("MinigameMenu")->FindChild<Model>("shade"));
        std::vector<std::pair<std::string, math::rect>> dealt;
        for (const ref<Model>& f : game_->GetFragments()) {
            const math::rect box = DrawnBox(f.Get());
            const std::string name = f->GetName();
            EXPECT_TRUE(Within(box, cloth)) << name << " " << Text(box) << " on " << Text(cloth);
            for (const auto& [what, b] : away) EXPECT_FALSE(Overlapping(box, b)) << name << " under " << what;
            for (const auto& [other, b] : dealt) EXPECT_FALSE(Overlapping(box, b)) << name << " over " << other;
            underHidden = underHidden || Overlapping(box, hidden);
            dealt.push_back({name, box});
        }
        ASSERT_EQ(dealt.size(), 23u);
        EXPECT_EQ(LogText().find("emblem jigsaw"), std::string::npos) << LogText();
        Leave();
    }
    EXPECT_TRUE(underHidden) << "no deal put a fragment where the hidden node lies";
}

// A cloth that cannot hold them all clear of one another takes each whole
// all the same, over the others; one wider than the cloth lies by its
// corner alone. Said in one line.
TEST_F(gerb, ACrowdedClothTakesEachFragmentWholeOverTheOthersAndSaysSo) {
    ASSERT_TRUE(LoadPanels("mg_gerb_crowded_panels.xml"));
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        math::rect cloth;
        ASSERT_TRUE(DealWith(seed, &cloth));
        for (const ref<Model>& f : game_->GetFragments()) {
            const std::string name = f->GetName();
            if (name == "oskolki_22") {
                EXPECT_TRUE(game_->GetBackground()->HitTest(f->GetWorldPosition())) << "its corner on the cloth";
                continue;
            }
            EXPECT_TRUE(Within(DrawnBox(f.Get()), cloth)) << name << " " << Text(DrawnBox(f.Get()));
        }
        const std::string log = LogText();
        const size_t at = log.find("emblem jigsaw: the cloth has no room for ");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(" fragments clear of the others, 1 of them not even whole clear of the HUD: dealt over "
                           "them, those by their corner alone\n",
                           at),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("emblem jigsaw", at + 1), std::string::npos) << log;
        Leave();
    }
}

// A fragment let go where it lies: it joins a neighbour whose mark is
// closer than 10 units, and only a neighbour.
TEST_F(gerb, MarksCloserThanTenUnitsJoinNeighboursOnly) {
    const struct {
        const char* what;
        const char* dropped;
        float apart;
        bool joins;
    } cases[] = {
        {"a neighbour 9 apart", "oskolki_01", 9.0f, true},
        {"a neighbour 9.99 apart", "oskolki_01", 9.99f, true},
        {"a neighbour 10.0 apart", "oskolki_01", 10.0f, false},
        {"a neighbour 11 apart", "oskolki_01", 11.0f, false},
        {"no neighbour on the same point", "oskolki_13", 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout({{"oskolki_00", 340.0f, 280.0f}, {c.dropped, 340.0f + c.apart, 280.0f}});
        ASSERT_NE(Start(), nullptr);
        const math::vector2 before = Fragment(c.dropped)->GetWorldPosition();
        Take(c.dropped);
        ASSERT_EQ(game_->GetCarried(), Fragment(c.dropped));
        DropBy(0, 0);
        EXPECT_EQ(game_->GetCarried(), nullptr);
        if (c.joins) {
            EXPECT_EQ(ParentOf(c.dropped), "oskolki_00");
            EXPECT_LT(Distance(Mark(c.dropped), Mark("oskolki_00")), 1e-3f);
            EXPECT_EQ(Text(Mark("oskolki_00")), Text(math::vector2(340.0f, 280.0f)));
            ASSERT_EQ(game_->GetGroups().size(), 3u);
            ASSERT_EQ(Board::Records().size(), 3u);
            const Board::Record* record = nullptr;
            for (const Board::Record& r : Board::Records())
                if (r.name == "oskolki_00") record = &r;
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->parts.size(), 1u);
            EXPECT_EQ(record->parts[0].name, c.dropped);
            EXPECT_NEAR(record->parts[0].x, 16.0f, 1e-3f);
            EXPECT_NEAR(record->parts[0].y, 0.0f, 1e-3f);
        } else {
            EXPECT_EQ(ParentOf(c.dropped), "ch8_GerbMG");
            EXPECT_EQ(Text(Fragment(c.dropped)->GetWorldPosition()), Text(before));
            EXPECT_EQ(game_->GetGroups().size(), 4u);
            EXPECT_EQ(Board::Records().size(), 4u);
        }
        Leave();
    }
}

// A press on any fragment of a group takes the group; of overlapping
// groups the one on top. The taken group goes on top, the rest keep their order.
TEST_F(gerb, AnyFragmentTakesItsGroupAndTheTopOneWins) {
    // "oskolki_05" laid over the joined "oskolki_01" (its corner at (340, 264)).
    const struct {
        const char* what;
        bool groupOnTop;
        const char* taken;
    } cases[] = {{"the group above", true, "oskolki_00"}, {"the lone fragment above", false, "oskolki_05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Group group{"oskolki_00", 340.0f, 280.0f, {"oskolki_01"}};
        const Group lone{"oskolki_05", 356.0f, 264.0f};
        if (c.groupOnTop) Layout({lone, group});
        else Layout({group, lone});
        ASSERT_NE(Start(), nullptr);
        Take("oskolki_01");
        ASSERT_NE(game_->GetCarried(), nullptr);
        EXPECT_STREQ(game_->GetCarried()->GetName(), c.taken);
        // Three groups: the taken one on layer 2, its joined fragments stacked with it.
        EXPECT_EQ(Board::PointOf(Fragment(c.taken))->GetStackLayer(), 2);
        EXPECT_EQ(Fragment(c.taken)->GetSort(true, false), 5 + 5 * 4 * 2);
        EXPECT_EQ(Fragment("oskolki_01")->GetSort(true, false), Fragment("oskolki_00")->GetSort(true, false));
        const char* other = c.groupOnTop ? "oskolki_05" : "oskolki_00";
        EXPECT_EQ(Board::PointOf(Fragment(other))->GetStackLayer(), 0);
        Press(false);
        Frame();
        Settle();
        Leave();
    }
    // Taken through its own fragment as well.
    Layout({{"oskolki_00", 340.0f, 280.0f, {"oskolki_01"}}});
    ASSERT_NE(Start(), nullptr);
    Take("oskolki_00");
    ASSERT_EQ(game_->GetCarried(), Fragment("oskolki_00"));
}

// Let go off the cloth, a group glides back to where it was taken at 800
// units a second; presses meanwhile take nothing, and the board's records
// stay as they were.
TEST_F(gerb, AGroupLetGoOffTheClothGlidesBackAndPressesWaitMeanwhile) {
    Layout({{"oskolki_05", 340.0f, 270.0f}, {"oskolki_13", 380.0f, 280.0f}});
    ASSERT_NE(Start(), nullptr);
    const std::vector<Board::Record> records = Board::Records();
    const math::vector2 home = Fragment("oskolki_05")->GetWorldPosition();
    Take("oskolki_05");
    y_ += 300;
    MoveTo(x_, y_);
    Frame();
    EXPECT_EQ(Text(Fragment("oskolki_05")->GetWorldPosition()), Text(home + math::vector2(0.0f, 300.0f)));
    Press(false);
    Frame();
    ASSERT_TRUE(game_->IsBusy());
    EXPECT_EQ(game_->PendingWork(), "a fragment gliding");
    EXPECT_EQ(ParentOf("oskolki_05"), "ch8_GerbMG");
    Frame(0.1f);
    const float from = Fragment("oskolki_05")->GetWorldPosition().y;
    Frame(0.1f);
    EXPECT_NEAR(from - Fragment("oskolki_05")->GetWorldPosition().y, 80.0f, 0.5f);
    // A press on the other fragment during the glide.
    const math::vector2 other = Fragment("oskolki_13")->GetWorldPosition();
    Click(static_cast<int>(other.x) + 8, static_cast<int>(other.y) + 8);
    EXPECT_EQ(game_->GetCarried(), nullptr);
    Settle();
    EXPECT_EQ(Text(Fragment("oskolki_05")->GetWorldPosition()), Text(home));
    EXPECT_EQ(Text(Fragment("oskolki_13")->GetWorldPosition()), Text(other));
    EXPECT_EQ(game_->PendingWork(), "");
    ASSERT_EQ(Board::Records().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Board::Records()[i].name, records[i].name);
        EXPECT_EQ(Board::Records()[i].x, records[i].x);
        EXPECT_EQ(Board::Records()[i].y, records[i].y);
    }
}

// The last join: the emblem glides until its centre lies at (400, 300),
// and completes on the first frame that takes it past half a second after
// that, also when the frames land exactly on it. The way back stays
// pending for the rest of a test: one win a test.
void gerb::WinsWith(float dt) {
    Layout({{"oskolki_00", 340.0f, 280.0f, {"oskolki_01", "oskolki_05"}}, {"oskolki_13", 343.0f, 284.0f}});
    ASSERT_NE(Start(), nullptr);
    Sounds();
    // 13 joins through its neighbours 1 and 5.
    Take("oskolki_13");
    Press(false);
    Frame(dt);
    for (int i = 0; i < 100 && game_->GetCountdown() < 0.0f; ++i) Frame(dt);
    ASSERT_EQ(game_->GetGroups().size(), 1u);
    for (const char* name : kNames) EXPECT_LT(Distance(Mark(name), math::vector2(400.0f, 300.0f)), 1e-3f) << name;
    EXPECT_EQ(game_->PendingWork(), "win countdown");
    float left = game_->GetCountdown();
    int frames = 0;
    while (!game_->IsFinished() && frames < 100) {
        ASSERT_EQ(GetGlobalFlag("ch8_EmblemMG_Complete"), -1);
        ASSERT_EQ(PendingScene(), "");
        Frame(dt);
        left -= dt;
        ++frames;
    }
    EXPECT_LT(left, 0.0f);
    EXPECT_GE(left + dt, 0.0f);
    EXPECT_TRUE(game_->IsFinished());
}

void ExpectCompleted(const std::vector<std::string>& sounds) {
    EXPECT_EQ(GetGlobalFlag("ch8_EmblemMG_Complete"), 1);
    EXPECT_EQ(qhDiary::Instance()->GetState().clues[11], 1);
    EXPECT_EQ(qhDiary::Instance()->GetState().clues[10], 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cmn_mg_win"), 1);
}

TEST_F(gerb, TheLastJoinCentresTheEmblemAndCompletesHalfASecondLater) {
    ASSERT_NO_FATAL_FAILURE(WinsWith(0.05f));
    ExpectCompleted(Sounds());
    EXPECT_EQ(PendingScene(), "Reliquaire");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->chapter, 8);
}

TEST_F(gerb, FramesLandingExactlyOnHalfASecondCompleteOnTheNext) { ASSERT_NO_FATAL_FAILURE(WinsWith(0.125f)); }

TEST_F(gerb, ASkipCompletesAsAWinAndBackLeavesTheBoard) {
    ASSERT_NE(Start(), nullptr);
    const std::vector<Board::Record> records = Board::Records();
    Click(308, 28);
    EXPECT_EQ(PendingScene(), "Reliquaire");
    EXPECT_TRUE(game_->IsFinished());
    EXPECT_EQ(GetGlobalFlag("ch8_EmblemMG_Complete"), -1);
    EXPECT_EQ(Board::Records().size(), records.size());
    Leave();

    ASSERT_NE(Start(), nullptr);
    Sounds();
    Act("MGMenu", Control("MinigameMenu", "MG_skip_button"));
    EXPECT_TRUE(game_->IsFinished());
    ExpectCompleted(Sounds());
    EXPECT_EQ(PendingScene(), "Reliquaire");
}

// The board as it was left: on re-entry, and through the player file; a
// new game deals afresh.
TEST_F(gerb, TheBoardComesBackOnReEntryAndFromThePlayerFile) {
    Layout({{"oskolki_00", 340.0f, 280.0f}, {"oskolki_01", 343.0f, 282.0f}});
    ASSERT_NE(Start(), nullptr);
    Take("oskolki_01");
    DropBy(0, 0);
    ASSERT_EQ(ParentOf("oskolki_01"), "oskolki_00");
    const auto left = Snapshot();
    Leave();

    qhMinigame::SetSeedForTests(7u);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Snapshot(), left);
    Leave();

    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] { EXPECT_TRUE(Board::Records().empty()); }));
    ASSERT_EQ(Board::Records().size(), 3u);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Snapshot(), left);
    Leave();

    Board::RestoreState(nullptr);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(Board::Records().size(), 4u);
    EXPECT_EQ(ParentOf("oskolki_01"), "ch8_GerbMG");
}

// A group dropped as a person drops it, with its corner on the cloth and a
// joined fragment reaching past the cloth's edge: the drop takes it, and
// leaving, the player file and entering again bring it back as it lay.
TEST_F(gerb, AGroupDroppedAtTheClothsEdgeComesBackWhole) {
    Layout({{"oskolki_00", 340.0f, 280.0f, {"oskolki_01"}}});
    ASSERT_NE(Start(), nullptr);
    Take("oskolki_00");
    ASSERT_EQ(game_->GetCarried(), Fragment("oskolki_00"));
    // Its corner from (324, 264) to (390, 264): "oskolki_01" lies at 406..422, wholly past the cloth.
    DropBy(66, 0);
    ASSERT_EQ(Text(Fragment("oskolki_00")->GetWorldPosition()), Text(math::vector2(390.0f, 264.0f)));
    ASSERT_EQ(ParentOf("oskolki_01"), "oskolki_00");
    const auto left = Snapshot();
    Leave();
    ASSERT_NO_FATAL_FAILURE(SaveResetAndLoad([] { EXPECT_TRUE(Board::Records().empty()); }));
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(LogText().find("emblem jigsaw:"), std::string::npos) << LogText();
    EXPECT_EQ(Snapshot(), left);
    EXPECT_EQ(game_->GetGroups().size(), 3u);
}

// A drop joins every group whose mark lies within 10 units of its own and
// that neighbours it: "oskolki_01" dropped with its mark on "oskolki_00"'s
// joins that one and "oskolki_13", whose mark lies 2 units off (0 and 13
// are no neighbours of each other), in one glide; the board is recorded
// once, as one group and the parked "oskolki_05".
TEST_F(gerb, ADropJoinsEveryNeighbourWithinTenUnits) {
    Layout({{"oskolki_00", 340.0f, 280.0f}, {"oskolki_13", 342.0f, 280.0f}, {"oskolki_01", 360.0f, 280.0f}});
    ASSERT_NE(Start(), nullptr);
    Take("oskolki_01");
    ASSERT_EQ(game_->GetCarried(), Fragment("oskolki_01"));
    DropBy(-20, 0);
    ASSERT_EQ(game_->GetGroups().size(), 2u);
    const std::string top = ParentOf("oskolki_01");
    EXPECT_EQ(ParentOf("oskolki_13"), top);
    EXPECT_EQ(top == "oskolki_00" ? ParentOf("oskolki_13") : ParentOf("oskolki_00"), top);
    for (const char* name : {"oskolki_00", "oskolki_01", "oskolki_13"})
        EXPECT_LT(Distance(Mark(name), Mark(top.c_str())), 1e-3f) << name;
    ASSERT_EQ(Board::Records().size(), 2u);
    size_t parts = 0;
    for (const Board::Record& r : Board::Records()) parts += r.parts.size();
    EXPECT_EQ(parts, 2u);
    EXPECT_EQ(game_->PendingWork(), "");
}

// A stored group's joined fragments must lie where they join (their marks
// on the group's): a pile or a row of fragments stored as one group, or a
// fragment a unit off, deals the whole group anew with a line, and a board
// stored as one such group does not complete.
TEST_F(gerb, AStoredGroupWhosePartsDoNotJoinIsDealtAnew) {
    Start();
    const std::map<std::string, std::string> dealt = Places();
    Leave();
    const struct {
        const char* what;
        std::vector<Board::Part> parts;
        const char* line;
    } cases[] = {
        {"a pile of all four", {{"oskolki_01", 0.0f, 0.0f}, {"oskolki_05", 0.0f, 0.0f}, {"oskolki_13", 0.0f, 0.0f}},
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_01 in it at (0, 0), not where it joins: dealt "
         "anew with its joined fragments\n"},
        {"a row of all four", {{"oskolki_01", 16.0f, 0.0f}, {"oskolki_05", 32.0f, 0.0f}, {"oskolki_13", 48.0f, 0.0f}},
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_05 in it at (32, 0), not where it joins: dealt "
         "anew with its joined fragments\n"},
        {"one a unit off", {{"oskolki_01", 16.0f, 0.0f}, {"oskolki_05", 0.0f, 16.0f}, {"oskolki_13", 17.0f, 16.0f}},
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_13 in it at (17, 16), not where it joins: dealt "
         "anew with its joined fragments\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board::Records() = {{"oskolki_00", 330.0f, 260.0f, 0, c.parts}};
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
        for (const char* name : kNames) {
            EXPECT_EQ(Text(Fragment(name)->GetWorldPosition()), dealt.at(name)) << name;
            EXPECT_EQ(ParentOf(name), "ch8_GerbMG") << name;
        }
        EXPECT_EQ(game_->GetGroups().size(), 4u);
        EXPECT_EQ(Board::Records().size(), 4u);
        for (int i = 0; i < 50; ++i) Frame(0.05f);
        EXPECT_FALSE(game_->IsFinished());
        Leave();
    }
}

// The joined fragments of a player file are kept as its records are: 256
// over the whole board at most, the first of a name in its group, each
// dropped one counted in the records' line; so a swollen file shrinks at
// its next save.
TEST_F(gerb, StoredJoinedFragmentsHaveTheRecordsCap) {
    Saver out;
    out.OpenWriteMemory();
    out.WriteInt(2);
    for (const char* group : {"oskolki_00", "oskolki_05"}) {
        out.WriteString(group);
        out.WriteFloat(330.0f);
        out.WriteFloat(260.0f);
        out.WriteInt(0);
        out.WriteInt(201);
        for (int i = 0; i < 201; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "stray_%03d", i == 200 ? 0 : i);
            out.WriteString(name);
            out.WriteFloat(1.0f);
            out.WriteFloat(2.0f);
        }
    }
    Saver in;
    in.OpenReadBytes(out.GetBytes());
    ClearLog();
    Board::LoadState(in);
    ASSERT_EQ(Board::Records().size(), 2u);
    EXPECT_EQ(Board::Records()[0].parts.size(), 200u);
    EXPECT_EQ(Board::Records()[1].parts.size(), 56u);
    EXPECT_NE(LogText().find("emblem jigsaw: 2 later records of a name read before, 0 names longer than 255 bytes and "
                             "144 records past the first 256 dropped from the player file"),
              std::string::npos)
        << LogText();
    Saver again;
    again.OpenWriteMemory();
    Board::SaveState(again);
    EXPECT_LT(again.GetBytes().size(), out.GetBytes().size() * 2 / 3);
}

// Records a damaged player file may hold: names of no fragment or named
// twice passed over, counted in one line; a place far off the board or no
// number leaves its fragment where it was dealt, named in a line of its
// own. Every fragment ends in exactly one group and the board plays.
TEST_F(gerb, BadRecordsArePassedOverInOneLine) {
    // Where the same seed deals the fragment.
    Start();
    const math::vector2 dealt13 = Fragment("oskolki_13")->GetWorldPosition();
    Leave();
    Board::Records() = {
        {"oskolki_00", 330.0f, 260.0f, 0, {{"oskolki_00", 1.0f, 1.0f}, {"oskolki_01", 16.0f, 0.0f}}},
        {"oskolki_07", 300.0f, 260.0f, 1, {{"oskolki_05", 0.0f, 16.0f}}},
        {"background", 0.0f, 0.0f, 2, {}},
        {"oskolki_01", 360.0f, 260.0f, 3, {}},
        {"oskolki_13", 1e9f, 300.0f, 4, {}},
        {"oskolki_05", 360.0f, 280.0f, 1 << 30, {{"oskolki_ab", 0.0f, 0.0f}, {"oskolki_00", 1e30f, std::nanf("")}}},
    };
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    const std::string log = LogText();
    EXPECT_NE(log.find("emblem jigsaw: oskolki_13 stored at (1e+09, 300), off the cloth: dealt anew\n"),
              std::string::npos)
        << log;
    const std::string said = "emblem jigsaw: 3 stored groups and 3 joined fragments passed over (no such fragment, "
                             "or one named twice), 1 fragments left where dealt, 1 layers brought into 0-25\n";
    const size_t line = log.find(said);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.find("emblem jigsaw:", line + 1), std::string::npos) << log;
    EXPECT_EQ(Text(Fragment("oskolki_13")->GetWorldPosition()), Text(dealt13));
    EXPECT_EQ(Text(Open("ch8_GerbMG")->FindChild<Model>("background")->GetWorldPosition()), Text(math::vector2(300.0f, 250.0f)));
    EXPECT_EQ(ParentOf("oskolki_01"), "oskolki_00");
    EXPECT_EQ(Text(Fragment("oskolki_00")->GetWorldPosition()), Text(math::vector2(330.0f, 260.0f)));
    EXPECT_EQ(ParentOf("oskolki_05"), "ch8_GerbMG");
    EXPECT_EQ(ParentOf("oskolki_13"), "ch8_GerbMG");
    ASSERT_EQ(game_->GetGroups().size(), 3u);
    EXPECT_EQ(Board::PointOf(Fragment("oskolki_05"))->GetStackLayer(), Board::kPickedLayer);
    // Still played: 13, a group of its own, is taken.
    Take("oskolki_13");
    EXPECT_EQ(game_->GetCarried(), Fragment("oskolki_13"));
}

// Stored places a person could not have left a fragment in, nor reach it
// at: each fragment is dealt anew, named in its line; the places a drop
// takes stay. (The cloth covers (300..400, 250..300); the HUD's skip
// button lies at (40..56, 200..216).)
TEST_F(gerb, AStoredFragmentOffTheClothOrUnderTheHudIsDealtAnew) {
    Start();
    const std::map<std::string, std::string> dealt = Places();
    Leave();
    const struct {
        const char* what;
        Board::Record record;
        const char* moved;  // the fragment dealt anew, or null
        const char* line;
    } cases[] = {
        {"a group at (0, 0)", {"oskolki_00", 0.0f, 0.0f, 0, {}}, "oskolki_00",
         "emblem jigsaw: oskolki_00 stored at (0, 0), off the cloth: dealt anew\n"},
        {"a group beside the cloth", {"oskolki_00", 280.0f, 260.0f, 0, {}}, "oskolki_00",
         "emblem jigsaw: oskolki_00 stored at (280, 260), off the cloth: dealt anew\n"},
        {"a group off the screen", {"oskolki_00", -150.0f, 700.0f, 0, {}}, "oskolki_00",
         "emblem jigsaw: oskolki_00 stored at (-150, 700), off the cloth: dealt anew\n"},
        {"a joined fragment under the skip button", {"oskolki_00", 330.0f, 260.0f, 0, {{"oskolki_01", -290.0f, -60.0f}}},
         "oskolki_01",
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_01 in it at (-290, -60), not where it joins: dealt "
         "anew with its joined fragments\n"},
        {"a joined fragment wholly beside the cloth", {"oskolki_00", 330.0f, 260.0f, 0, {{"oskolki_01", 100.0f, 0.0f}}},
         "oskolki_01",
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_01 in it at (100, 0), not where it joins: dealt anew "
         "with its joined fragments\n"},
        {"a joined fragment at no number",
         {"oskolki_00", 330.0f, 260.0f, 0, {{"oskolki_01", 1e30f, std::nanf("")}}}, "oskolki_01",
         "emblem jigsaw: oskolki_00 stored at (330, 260), oskolki_01 in it at (1e+30, nan), no number: dealt anew "
         "with its joined fragments\n"},
        {"a group at the cloth's edge, a joined fragment reaching past it",
         {"oskolki_00", 380.0f, 260.0f, 0, {{"oskolki_01", 16.0f, 0.0f}}}, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board::Records() = {c.record};
        ClearLog();
        ASSERT_NE(Start(), nullptr);
        const std::string log = LogText();
        if (c.moved) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
            EXPECT_EQ(Text(Fragment(c.moved)->GetWorldPosition()), dealt.at(c.moved));
            EXPECT_EQ(ParentOf(c.moved), "ch8_GerbMG");
        } else {
            EXPECT_EQ(log.find("dealt anew"), std::string::npos) << log;
            EXPECT_EQ(Text(Fragment("oskolki_00")->GetWorldPosition()), Text(math::vector2(380.0f, 260.0f)));
            EXPECT_EQ(ParentOf("oskolki_01"), "oskolki_00");
        }
        EXPECT_EQ(game_->GetGroups().size(), c.moved ? 4u : 3u);
        Leave();
    }
}

// A board stored whole (left within the last join's glide) has nothing
// left to join: entered, it completes as the last join does.
TEST_F(gerb, ABoardStoredAsOneGroupCompletesOnEntry) {
    Layout({{"oskolki_00", 340.0f, 280.0f, {"oskolki_01", "oskolki_05", "oskolki_13"}}});
    ASSERT_NE(Start(), nullptr);
    Sounds();
    ASSERT_EQ(game_->GetGroups().size(), 1u);
    for (int i = 0; i < 200 && !game_->IsFinished(); ++i) Frame(0.05f);
    EXPECT_TRUE(game_->IsFinished());
    for (const char* name : kNames) EXPECT_LT(Distance(Mark(name), math::vector2(400.0f, 300.0f)), 1e-3f) << name;
    ExpectCompleted(Sounds());
    EXPECT_EQ(PendingScene(), "Reliquaire");
}

// Without the cloth nothing is dealt and every drop goes back; a fragment
// numbered past the table joins nothing. Each said once.
TEST_F(gerb, WithoutTheClothEveryDropGoesBackAndNumbersPastTheTableJoinNothing) {
    ASSERT_TRUE(LoadPanels("mg_odd_panels.xml"));
    ClearLog();
    ASSERT_NE(Start(), nullptr);
    const std::string log = LogText();
    EXPECT_NE(log.find("emblem jigsaw: no \"background\", the fragments stay where the panel puts them and every "
                       "drop goes back\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("emblem jigsaw: oskolki_99 has no number 0-22 at index 8, it joins nothing\n"), std::string::npos)
        << log;
    EXPECT_EQ(Text(Fragment("oskolki_00")->GetWorldPosition()), Text(math::vector2(384.0f, 284.0f)));
    EXPECT_EQ(Fragment("oskolki_99")->GetValue(), 0);
    Take("oskolki_01");
    ASSERT_EQ(game_->GetCarried(), Fragment("oskolki_01"));
    MoveTo(x_ - 30, y_);
    Frame();
    Press(false);
    Frame();
    EXPECT_TRUE(game_->IsBusy());
    Settle();
    EXPECT_EQ(Text(Fragment("oskolki_01")->GetWorldPosition()), Text(math::vector2(400.0f, 284.0f)));
    // Undealt, every mark lies at the centre: 0 finds its neighbour 1 there,
    // 99 no group at all.
    EXPECT_EQ(game_->FindJoinTarget(Fragment("oskolki_99"), Fragment("oskolki_99")), nullptr);
    EXPECT_EQ(game_->FindJoinTarget(Fragment("oskolki_00"), Fragment("oskolki_00")), Fragment("oskolki_01"));
}

}  // namespace
}  // namespace mgtest
