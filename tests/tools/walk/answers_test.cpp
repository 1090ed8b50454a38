// The answers check (qhwalk --answers): at a settled step every shown zone
// of the scene that is drawn for what it is is tapped in a forked copy of the
// game, with nothing held and with the bar's first item, and one that answers
// nothing fails the walk, named with its label and the item. The fixture's
// scene (tests/tools/walk/fixture/ch1/WalkAnswers.scn) has its code here: its
// bell says a line and takes a coin, its box answers nothing, its crack is
// `look`. The walk itself goes on as without the probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>


#include <chrono>
#include <thread>

#include "game/SceneFactory.h"
#include "game/qhAdventure.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "platform/testing/ForkedChild.h"
#include "tests/common/TempDir.h"
#include "tools/qhwalk/Walk.h"

namespace {

// The bell: a line with nothing held; a coin held is used up. The dial: its
// next digit with nothing held (a coin held goes to the game, which refuses
// it with its line). The gate: the yard at once, the player's file saved.
// The box: taken by the scene, which only tints its see-through zone (the
// game takes that for an act and says nothing; a player sees nothing).
class AnswersScene : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override {
        qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
        // The dial stands at its digit, as a dial does.
        if (SpriteAnim* frames = Dial()) {
            frames->SetPlaying(false);
            frames->SetFrame(0);
        }
    }
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override {
        const std::string name = zone ? zone->GetName() : "";
        if (name == "zone_bell") {
            if (!held) ShowTutorialText("ID_WALK_BELL");
            else ReleaseHeldItem(false);
            return true;
        }
        if (name == "zone_dial" && !held) {
            if (SpriteAnim* frames = Dial()) frames->SetFrame(static_cast<uint32_t>(frames->GetCurrentFrame() + 1) % 10);
            return true;
        }
        if (name == "zone_box") {
            zone->SetColor(zone->GetColor() ^ 0x00010101u, 1);
            return true;
        }
        if (name == "zone_gate") {
            qhGameManager::Instance()->StartAdventure("WalkYard", GetChapter(), false);
            return true;
        }
        return qhAdventure::OnZoneClick(zone, held);
    }

private:
    SpriteAnim* Dial() const {
        PaneObject* pane = GetMainPane();
        auto* dial = pane ? pane->FindChild<Model>("bg_dial") : nullptr;
        return dial ? dynamic_cast<SpriteAnim*>(dial->GetSprite(0)) : nullptr;
    }
};

qhAdventure* MakeAnswersScene() { return new AnswersScene(); }
SceneRegistration answersRow("WalkAnswers", 1, &MakeAnswersScene);

// The lever: a tap on it never ends (only a probe's copy ever taps it).
class ProbesScene : public qhAdventure {
public:
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override {
        if (zone && std::string(zone->GetName()) == "zone_lever") platform::testing::ForkedChild::BlockForever();
        return qhAdventure::OnZoneClick(zone, held);
    }
};

qhAdventure* MakeProbesScene() { return new ProbesScene(); }
SceneRegistration probesRow("WalkProbes", 1, &MakeProbesScene);

// The lamp: unlit, a click lights it; lit, the scene takes a click and
// only tints its see-through zone (an act to the game, nothing to a player).
class LampScene : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override {
        qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
        if (SpriteAnim* frames = Lamp()) {
            frames->SetPlaying(false);
            frames->SetFrame(0);
        }
        // The cup as a fade-out leaves a thing taken away: shown, its alpha gone.
        if (PaneObject* pane = GetMainPane())
            if (auto* cup = pane->FindChild<Model>("bg_cup")) cup->SetColor(cup->GetColor() & 0x00FFFFFFu, 0);
    }
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override {
        // The jug's hidden zone: taken, and only its own tint changed (an
        // act to the game, nothing to a player).
        if (zone && std::string(zone->GetName()) == "zone_jug") {
            zone->SetColor(zone->GetColor() ^ 0x00010101u, 1);
            return true;
        }
        if (zone && std::string(zone->GetName()) == "zone_lamp" && !held) {
            if (SpriteAnim* frames = Lamp(); frames && frames->GetCurrentFrame() == 0) frames->SetFrame(1);
            else zone->SetColor(zone->GetColor() ^ 0x00010101u, 1);
            return true;
        }
        return qhAdventure::OnZoneClick(zone, held);
    }

private:
    SpriteAnim* Lamp() const {
        PaneObject* pane = GetMainPane();
        auto* lamp = pane ? pane->FindChild<Model>("bg_lamp") : nullptr;
        return lamp ? dynamic_cast<SpriteAnim*>(lamp->GetSprite(0)) : nullptr;
    }
};

qhAdventure* MakeLampScene() { return new LampScene(); }
SceneRegistration lampRow("WalkLamp", 1, &MakeLampScene);

using platform::testing::ForkedChild;

std::string AnswersRun() { return std::string(QH_BINARY_DIR) + "/fixtures/scenes/walk_porch"; }

class AnswersWalk : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) oldHome_ = home;
        setenv("HOME", home_.str().c_str(), 1);
        unsetenv("QH_PLAYER");
    }
    void TearDown() override {
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }
    static walk::Options Options(bool answers) {
        walk::Options o;
        o.noRaster = true;
        o.runDir = AnswersRun();
        o.sceneDirs = {std::string(QH_SOURCE_DIR) + "/data/scenes", std::string(QH_SOURCE_DIR) + "/tests/tools/walk/fixture"};
        o.taps = true;
        o.bySight = true;
        o.answers = answers;
        return o;
    }
    // The walk file played whole from a fresh Documents folder: its exit
    // code and printed lines.
    struct FileRun {
        int code = -1;
        std::vector<std::string> lines;
        std::vector<std::string> With(const std::string& part) const {
            std::vector<std::string> out;
            for (const std::string& line : lines)
                if (line.find(part) != std::string::npos) out.push_back(line);
            return out;
        }
    };
    FileRun Run(const walk::Options& options, const std::string& text) {
        std::filesystem::remove_all(home_.path() / "Documents");
        std::filesystem::create_directories(home_.path() / "Documents");
        const std::string path = (home_.path() / "case.walk").string();
        std::ofstream(path) << text;
        std::ostringstream out;
        walk::Options o = options;
        o.log = &out;
        FileRun run;
        {
            walk::Walk walk(o);
            run.code = walk.RunFile(path);
        }
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) run.lines.push_back(line);
        return run;
    }

    // The player's files the run left, by name.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path() / "Documents")) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().lexically_relative(home_.path()).string()] = bytes.str();
        }
        return files;
    }

    testutil::TempDir home_;
    std::optional<std::string> oldHome_;
};

// The scene first with an empty bar (nothing held only), then with the coin
// on it (each zone again with the coin held). After the coin's pick-up the
// walk holds nothing, so the coin's probes take it from the bar themselves.
const char kAnswersWalk[] =
    "start WalkAnswers 1\n"
    "expect level WalkAnswers 1\n"
    "click item_ch1_WalkCoin\n"
    "expect item ch1_WalkCoin\n"
    "expect held none\n";

TEST_F(AnswersWalk, AZoneThatAnswersNothingFailsTheWalkNamedWithItsLabelAndTheItemHeld) {
    const FileRun run = Run(Options(true), kAnswersWalk);
    EXPECT_EQ(run.code, 1);
    // The box, with nothing held and with the coin; the bell and the gate
    // answer both ways, the dial with nothing held by its frame alone and
    // with the coin by the game's refusal; the crack (look) is never probed.
    const std::vector<std::string> silent = {
        "answers WalkAnswers 1 ch1_WalkAnswers/zone_box \"Box\" with nothing held: answers nothing",
        "answers WalkAnswers 1 ch1_WalkAnswers/zone_box \"Box\" with ch1_WalkCoin held: answers nothing",
    };
    std::vector<std::string> listed;
    for (const std::string& line : run.lines)
        if (line.rfind("answers WalkAnswers", 0) == 0) listed.push_back(line);
    EXPECT_EQ(listed, silent);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "walk failed 2 zones answered nothing, the first WalkAnswers 1 "
                                "ch1_WalkAnswers/zone_box \"Box\" with nothing held: answers nothing");
    // What the bell answered, logged at the step that met it.
    EXPECT_EQ(run.With("zone_bell \"Bell\" with nothing held: text ID_WALK_BELL").size(), 1u);
    EXPECT_EQ(run.With("zone_bell \"Bell\" with ch1_WalkCoin held: the item bar changed").size(), 1u);
    EXPECT_TRUE(run.With("zone_crack").empty());
    EXPECT_EQ(run.With("zone_gate \"Gate\" with ch1_WalkCoin held: cmd StartAdventure WalkYard 1").size(), 1u)
        << ::testing::PrintToString(run.With("zone_gate"));
    EXPECT_EQ(run.With("zone_dial \"Dial\" with nothing held: ch1_WalkAnswers/bg_dial shows another frame").size(), 1u);
    EXPECT_EQ(run.With("zone_dial \"Dial\" with ch1_WalkCoin held: text $ID_ZONE_NO_USE").size(), 1u)
        << ::testing::PrintToString(run.With("zone_dial"));
    // The figures: the coin, an item and so a captioned picture no zone
    // stands for, is probed too (taken); the dial's refusal is the game's
    // line, the bell's text its own.
    const std::vector<std::string> summary = run.With("answers probed ");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].substr(0, summary[0].find(';')),
              "answers probed 9 (4 with an item held, 1 on pictures): 1 own lines, 1 the game's lines, 5 acts, "
              "2 answered nothing (0 pictures), 0 could not probe, 0 not probed (a note)");
    EXPECT_NE(summary[0].find("; the copies' CPU "), std::string::npos);
    EXPECT_EQ(run.With("with ch1_WalkCoin held: text $ID_ZONE_NO_USE (the game's line)").size(), 1u);
}

// A probe that cannot check fails the walk, named with why: a tap whose
// copy hangs (killed, with whatever it forked, by the copy of the state
// that made it) and a zone whose sign lies under another picture (nothing
// to aim at). No copy is left running, by the walk's end or ever after.
TEST_F(AnswersWalk, AProbeThatHangsOrCannotAimFailsTheWalkAndLeavesNoProcess) {
    ASSERT_TRUE(ForkedChild::AdoptOrphans(true));
    walk::Options options = Options(true);
    options.probeGuardMs = 30000;
    const FileRun run = Run(options, "start WalkProbes 1\nexpect level WalkProbes 1\n");
    EXPECT_EQ(ForkedChild::LiveChildren(), std::vector<std::string>());
    ForkedChild::AdoptOrphans(false);
    EXPECT_EQ(run.code, 1);
    std::vector<std::string> listed;
    for (const std::string& line : run.lines)
        if (line.rfind("answers WalkProbes", 0) == 0) listed.push_back(line);
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "answers WalkProbes 1 ch1_WalkProbes/zone_lever \"Lever\" with nothing held: could not probe: "
                          "the tap's copy hung (no word in 15 s): killed",
                          "answers WalkProbes 1 ch1_WalkProbes/zone_plate \"Plate\" with nothing held: could not probe: "
                          "expected ch1_WalkProbes/zone_plate drawn, got ch1_WalkProbes/bg_slab at (379.5, 119.5)",
                      }));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "walk failed 2 probes could not check, the first " + listed.front().substr(8));
}

// A zone is probed again when its state changes: the lamp answers a click
// while unlit (it lights), and once lit answers nothing, which fails the walk.
TEST_F(AnswersWalk, AZoneThatFallsSilentAfterItsStateChangesIsReported) {
    const FileRun run = Run(Options(true), "start WalkLamp 1\nclick zone_lamp\nexpect level WalkLamp 1\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.With("zone_lamp \"Lamp\" with nothing held: ch1_WalkLamp/bg_lamp shows another frame").size(), 1u);
    // The vase, a captioned picture no zone stands for, is probed too (once:
    // its state does not change), and counted apart.
    EXPECT_EQ(run.With("answers WalkLamp 1 ch1_WalkLamp/bg_vase \"Vase\" with nothing held: ").size(), 1u);
    EXPECT_EQ(run.With("answers probed 4 (0 with an item held, 2 on pictures): ").size(), 1u);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(),
              "walk failed 1 zone answered nothing, the first WalkLamp 1 ch1_WalkLamp/zone_lamp \"Lamp\" with nothing "
              "held: answers nothing");
    // The jug, a captioned picture that answers nothing, is listed with the
    // failures as the silent zone is.
    EXPECT_FALSE(run.With("answers WalkLamp 1 ch1_WalkLamp/bg_jug \"Jug\" with nothing held: answers nothing").empty());
}

// A captioned picture that answers nothing is counted apart from the zones
// and fails the walk on its own, named: the lamp is left unlit (it answers
// by lighting), so only the jug, under a hidden zone its scene only tints,
// is silent.
TEST_F(AnswersWalk, ACaptionedPictureThatAnswersNothingIsCountedApartAndFailsTheWalk) {
    const FileRun run = Run(Options(true), "start WalkLamp 1\nexpect level WalkLamp 1\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.With("1 answered nothing (1 pictures)").size(), 1u);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(),
              "walk failed 1 picture answered nothing, the first WalkLamp 1 ch1_WalkLamp/bg_jug \"Jug\" with nothing "
              "held: answers nothing");
}

// A picture faded out to nothing (the cup: shown, its alpha gone, as a thing
// taken away is left) draws neither itself nor its caption: it is not
// probed, and so not counted silent.
TEST_F(AnswersWalk, APictureFadedOutToNothingIsNotProbed) {
    const FileRun run = Run(Options(true), "start WalkLamp 1\nexpect level WalkLamp 1\n");
    EXPECT_EQ(run.With("bg_cup"), std::vector<std::string>());
    // The vase beside it, drawn, is probed.
    EXPECT_EQ(run.With("answers WalkLamp 1 ch1_WalkLamp/bg_vase \"Vase\" with nothing held: ").size(), 1u);
}

// The probes run in copies of the game: the walk's own lines and frames are
// those of the walk without them, and no copy writes a file of the player's
// (the gate's probes with the coin, met at the coin's pick-up, which saves
// nothing itself, save on their way into the yard).
TEST_F(AnswersWalk, TheWalkGoesOnAsWithoutTheProbesAndTheirCopiesWriteNoFile) {
    struct Played {
        std::vector<std::string> log;
        uint64_t frame = 0;
        // Before the pick-up and after it (and its probes).
        std::map<std::string, std::string> before, after;
    };
    auto play = [this](bool answers) {
        std::filesystem::remove_all(home_.path() / "Documents");
        std::filesystem::create_directories(home_.path() / "Documents");
        Played played;
        walk::Walk walk(Options(answers));
        EXPECT_TRUE(walk.Start()) << walk.Failure();
        for (const char* step : {"new-game", "start WalkAnswers 1"})
            EXPECT_TRUE(walk.Step(step)) << step << ": " << walk.Failure();
        played.before = Files();
        EXPECT_TRUE(walk.Step("click item_ch1_WalkCoin")) << walk.Failure();
        played.after = Files();
        for (const std::string& line : walk.Log())
            if (line.find(" answers ") == std::string::npos) played.log.push_back(line);
        played.frame = walk.FrameNumber();
        EXPECT_EQ(walk.SilentZones().size(), answers ? 2u : 0u);
        // What the probes cost: their copies' CPU time and the walk's own in
        // forking and waiting.
        EXPECT_EQ(walk.Answers().childCpuNs > 0, answers);
        EXPECT_EQ(walk.Answers().forkNs > 0, answers);
        return played;
    };
    // Each frame's game clock and panels logged too: the same frames, not
    // only the same steps' lines.
    setenv("QH_WALK_DEBUG", "1", 1);
    const Played with = play(true);
    const Played without = play(false);
    unsetenv("QH_WALK_DEBUG");
    EXPECT_NE(std::find_if(with.log.begin(), with.log.end(),
                           [](const std::string& line) { return line.find(" state clock=") != std::string::npos; }),
              with.log.end());
    EXPECT_EQ(with.log, without.log);
    EXPECT_EQ(with.frame, without.frame);
    EXPECT_FALSE(with.before.empty());
    EXPECT_EQ(with.after, with.before);
    EXPECT_EQ(without.after, without.before);
}

// A way is labelled with the place its sign names: its target's in the
// way's own chapter. The table's search is the "Desk" in chapter 5 and the
// "Table" in chapters 6 and 7; chapter 7's entrance leads to its table.
TEST_F(AnswersWalk, AWayIsLabelledWithTheTargetOfItsOwnChapter) {
    walk::Walk walk(Options(false));
    ASSERT_TRUE(walk.Start()) << walk.Failure();
    ASSERT_TRUE(walk.Step("start Entrance 7")) << walk.Failure();
    TransformNode* way = walk.Find("zone_goto_TableHO");
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(walk.ZoneLabel(way), "way to Table");
}

}  // namespace
