// The walk driver on the demo game in process: when it counts the game as
// settled (fades, input blocks, level locks, movies; a lock past 20 s fails
// the step), what `&` leaves unsettled, misses failing a walk unless a reason
// allows them, a save and a new start on the same HOME, and the lines the
// tool prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Misses.h"
#include "core/Ref.h"
#include "app/Application.h"
#include "game/GameCommand.h"
#include "gfx/Gfx.h"
#include "core/Mouse.h"
#include "game/PublishedValues.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhLevel.h"
#include "platform/base/Crt.h"
#include "tests/common/TempDir.h"
#include "tools/qhwalk/Walk.h"
#include "scene/Animation.h"
#include "scene/AnimationManager.h"
#include "platform/sys/Clock.h"
#include "scene/Model.h"
#include "scene/ParticleManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace {

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) oldHome_ = home;
        std::filesystem::create_directories(home_.path() / "Documents");
        setenv("HOME", home_.str().c_str(), 1);
        unsetenv("QH_PLAYER");
    }
    void TearDown() override {
        walk_.reset();
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        else unsetenv("HOME");
    }

    // Frames undrawn unless a case needs them (a shot, the report's frames):
    // what a step does does not depend on them (scenes.walk.fixture_porch.no_raster).
    walk::Options Options() {
        walk::Options o;
        o.noRaster = true;
        o.runDir = std::string(QH_BINARY_DIR) + "/game";
        o.allowFile = allowFile_;
        return o;
    }
    // The game at its settled main menu.
    void Start() {
        walk_ = std::make_unique<walk::Walk>(Options());
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    // The demo room entered and settled.
    void StartInRoom() {
        Start();
        ASSERT_TRUE(walk_->Step("start DemoRoom 1")) << walk_->Failure();
        ASSERT_TRUE(walk_->Step("expect level DemoRoom 1")) << walk_->Failure();
    }
    std::string Why() const {
        std::string why;
        return walk_->Settled(&why) ? std::string("settled") : why;
    }
    static qhLevel* Level() { return qhApplication::Instance()->GetCurrentLevel(); }
    bool Logged(const std::string& what) const {
        for (const std::string& line : walk_->Log())
            if (line.substr(line.find(' ') + 1) == what) return true;
        return false;
    }

    // A walk file of this text played by RunFile: its exit code and the lines it printed.
    struct FileRun {
        int code = -1;
        std::vector<std::string> lines;
        std::string file;
        // An expected line with "@" standing for the file's path.
        std::string At(std::string expected) const {
            if (const size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file);
            return expected;
        }
    };
    // A file beside the walk files RunText plays; its path.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = (home_.path() / name).string();
        std::ofstream(path) << text;
        return path;
    }
    FileRun RunText(const std::string& text, bool report = false) {
        return RunWalk(WriteFile("case.walk", text), report);
    }
    // A walk file played, with the manifests of sceneDirs read for what it checks.
    FileRun RunWalk(const std::string& file, bool report = false, const std::vector<std::string>& sceneDirs = {}) {
        FileRun run;
        run.file = file;
        std::ostringstream out;
        walk::Options o = Options();
        o.log = &out;
        o.report = report;
        o.sceneDirs = sceneDirs;
        walk::Walk walk(o);
        run.code = walk.RunFile(run.file);
        EXPECT_FALSE(walk.IsRunning());
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) run.lines.push_back(line);
        return run;
    }

    // Each step fails, with its failure text.
    struct Fault {
        const char* step;
        const char* failure;
    };
    void ExpectFaults(const std::vector<Fault>& faults) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(fault.step);
            EXPECT_FALSE(walk_->Step(fault.step));
            EXPECT_EQ(walk_->Failure(), fault.failure);
        }
    }

    testutil::TempDir home_;
    std::optional<std::string> oldHome_;
    std::string allowFile_;
    std::unique_ptr<walk::Walk> walk_;
};

// The receiver of a delayed call the settling waits for.
struct DelayedReceiver {
    static DelayedReceiver& Instance() {
        static DelayedReceiver receiver;
        return receiver;
    }
    void Run(int value) { runs += value; }
    int runs = 0;
};

// Each condition holds the step back until it ends, and for as long as it lasts.
TEST_F(WalkTest, SettlingWaitsForBlocksLocksDelayedCallsFadesAndMovies) {
    StartInRoom();
    struct Case {
        const char* name;
        std::function<void()> cause;
        const char* why;
        double seconds;  // at least this long unsettled
    };
    const std::vector<Case> cases = {
        {"input block", [] { qhGameManager::Instance()->BlockInput(2.0f); }, "input block", 1.9},
        {"level lock", [] { Level()->LockInputFor(3.0f); }, "level lock", 2.9},
        {"delayed call",
         [] { qhGameManager::Instance()->CallLater(1.5f, 1, &DelayedReceiver::Run, &DelayedReceiver::Instance()); },
         "delayed call", 1.4},
        {"movie",
         [] {
             auto menu = std::make_unique<GameCommand>("NewPanel", "MainMenu", -1, 0.0f, -1.0f, 0);
             qhGameManager::Instance()->StartMovieThen("Main_HR01", -1, std::move(menu), false, true);
         },
         "movie", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Level()) {
            ASSERT_TRUE(walk_->Step("start DemoRoom 1")) << walk_->Failure();
        }
        c.cause();
        EXPECT_EQ(Why(), c.why);
        const uint64_t from = walk_->FrameNumber();
        ASSERT_TRUE(walk_->Settle("settle")) << walk_->Failure();
        EXPECT_GE(static_cast<double>(walk_->FrameNumber() - from) * 0.016, c.seconds);
        EXPECT_EQ(Why(), "settled");
    }
    // The movie's command ran once it was over, the delayed call once its time came.
    EXPECT_TRUE(Logged("cmd NewPanel MainMenu -1"));
    EXPECT_EQ(DelayedReceiver::Instance().runs, 1);
}

// A dialog locks the scene without pausing the game: once its page's button
// shows it waits for the player, which is settled; its pages are clicked
// through by name and its end unlocks the scene.
TEST_F(WalkTest, AnOpenDialogIsSettledAndItsPagesClickThrough) {
    StartInRoom();
    auto* room = dynamic_cast<qhAdventure*>(Level());
    ASSERT_NE(room, nullptr);
    room->StartDialog("DemoDialog");
    ASSERT_TRUE(walk_->Step("settle")) << walk_->Failure();
    EXPECT_TRUE(room->IsInputLocked());
    EXPECT_EQ(Why(), "settled");
    ASSERT_TRUE(walk_->Step("click DemoTalk/click_1")) << walk_->Failure();
    EXPECT_TRUE(room->IsInputLocked());
    ASSERT_TRUE(walk_->Step("click DemoTalk/ok_1")) << walk_->Failure();
    EXPECT_FALSE(room->IsInputLocked());
    EXPECT_EQ(Why(), "settled");
    // A level locked with no dialog waiting is still unsettled.
    Level()->SetInputLock(true);
    EXPECT_EQ(Why(), "level lock");
    Level()->SetInputLock(false);
}

// A fade through black: `&` comes back in the middle of it; without `&` the
// step ends in the next scene, settled.
TEST_F(WalkTest, TrailingAmpersandSkipsSettling) {
    StartInRoom();
    ASSERT_TRUE(walk_->Step("click zone_goto_DemoHall &")) << walk_->Failure();
    EXPECT_NE(Why(), "settled");
    ASSERT_TRUE(walk_->Step("expect level DemoRoom")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("wait 2")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect level DemoHall")) << walk_->Failure();

    ASSERT_TRUE(walk_->Step("click zone_goto_DemoRoom")) << walk_->Failure();
    EXPECT_EQ(Why(), "settled");
    EXPECT_TRUE(walk_->Step("expect level DemoRoom")) << walk_->Failure();
}

// The HUD's background picture, which every scene shows, is decoded once
// while scenes change under it.
TEST_F(WalkTest, TheHudPictureIsDecodedOnceAcrossSceneChanges) {
    StartInRoom();
    const char* hud = "data/gfx/game/gameplay_bg.png";
    const int32_t decoded = Gfx::Instance()->GetDecodeCount(hud);
    ASSERT_GE(decoded, 1) << "shown in the room";
    for (const char* step : {"click zone_goto_DemoHall", "click zone_goto_DemoRoom", "click zone_goto_DemoHall"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect level DemoHall")) << walk_->Failure();
    EXPECT_EQ(Gfx::Instance()->GetDecodeCount(hud), decoded);
    EXPECT_EQ(Gfx::Instance()->GetDecodeCount("no/such/picture.png"), 0);
}

// The basement's darkness with the flashlight is one of chapter 2's
// pictures: loaded with the chapter, not decoded by the fuse box's click that
// puts the light out, nor again as the player walks on in the dark.
TEST_F(WalkTest, TheTorchDarknessIsLoadedWithChapterTwo) {
    Start();
    const char* torch = "data/gfx/game/bscreen_torch.png";
    for (const char* step : {"new-game", "given item fonarik", "given flag ch2_EBox_lock_off 1",
                             "given flag ch2_EBox_opened 1", "start EBox 2", "expect level EBox 2"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    ASSERT_EQ(Gfx::Instance()->GetDecodeCount(torch), 1) << "loaded with the chapter, before any darkness";
    for (const char* step : {"click zone_right", "expect flag ch2_Basement_Light_on 0", "expect level Corridor1 2",
                             "click zone_goto_Basement1", "expect level Basement1 2"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    EXPECT_NE(Gfx::Instance()->GetCursorNode()->GetChild<Model>("Black_Screen"), nullptr);
    EXPECT_EQ(Gfx::Instance()->GetDecodeCount(torch), 1);
}

// The pictures every chapter shows (the HUDs, the popups, the frames; the
// pointers with the menu's) are in every chapter's block: a chapter's loading
// loads them behind its screen, and its first scene finds them there instead
// of decoding them.
TEST_F(WalkTest, TheHudPicturesAreLoadedBehindTheChaptersScreen) {
    Start();
    for (const char* step : {"new-game", "start EBox 2", "expect level EBox 2"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    const std::vector<Gfx::LoadedBlock>& blocks = Gfx::Instance()->GetLoadedBlocks();
    for (const char* picture :
         {"data/gfx/game/gameplay_bg.png", "data/gfx/game/hud_strip.png", "data/gfx/game/hud_slot.png",
          "data/gfx/game/tut_frame.png", "data/gfx/game/search_strip.png", "data/gfx/game/hint_button.png",
          "data/gfx/game/minigame_frame.png", "data/gfx/ui/cursor.png"}) {
        SCOPED_TRACE(picture);
        auto held = std::find_if(blocks.begin(), blocks.end(),
                                 [&](const Gfx::LoadedBlock& b) { return b.name == picture; });
        ASSERT_NE(held, blocks.end());
        EXPECT_NE(held->handle, -1);
        EXPECT_EQ(Gfx::Instance()->GetDecodeCount(picture), 1);
    }
}

TEST_F(WalkTest, ALockPastTwentySecondsFailsTheStep) {
    StartInRoom();
    Level()->LockInputFor(25.0f);
    EXPECT_FALSE(walk_->Step("move 100 100"));
    EXPECT_EQ(walk_->Failure(), "step: move 100 100: expected settled within 20 s, got level lock");
}

// `settle-limit` moves the limit for the steps after it, either way.
TEST_F(WalkTest, TheSettleLimitIsTheWalksToSet) {
    StartInRoom();
    ASSERT_TRUE(walk_->Step("settle-limit 0.5")) << walk_->Failure();
    Level()->LockInputFor(1.5f);
    EXPECT_FALSE(walk_->Step("move 120 100"));
    EXPECT_EQ(walk_->Failure(), "step: move 120 100: expected settled within 0.5 s, got level lock");
    ASSERT_TRUE(walk_->Step("settle-limit 2")) << walk_->Failure();
    Level()->LockInputFor(1.5f);
    EXPECT_TRUE(walk_->Step("move 100 100")) << walk_->Failure();
    EXPECT_FALSE(walk_->Step("settle-limit 0"));
    EXPECT_EQ(walk_->Failure(), "step: settle-limit 0: expected seconds above 0, got settle-limit 0");
}

// Each lookup by name that finds nothing lands in the sink as "<kind> <name>",
// once per lookup; with the sink off nothing is kept.
TEST_F(WalkTest, EveryKindOfLookupReportsItsMiss) {
    StartInRoom();
    auto* scene = dynamic_cast<qhAdventure*>(Level());
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* miss;
        std::function<void()> lookup;
    };
    const std::vector<Case> cases = {
        {"panel NoPanel", [] { PanelManager::Instance()->AddPanel("NoPanel", nullptr); }},
        {"model NoModel", [] { std::unique_ptr<Model> m(Model::Create(nullptr)); m->Load("NoModel"); }},
        {"animation NoAnim", [scene] { scene->GetMainPane()->PlayAnimation("NoAnim", 1.0f); }},
        {"sound NoSound", [] { PlaySoundEffect("NoSound", -1.0f); }},
        {"track NoTrack", [] { MusicManager::Instance()->Play("NoTrack"); }},
        {"text ID_NO_TEXT", [] { PanelManager::Instance()->GetLocalisation("ID_NO_TEXT"); }},
        {"tutorial NoTutorial", [] { TutorialManager::Instance()->GetTutorial("NoTutorial"); }},
        {"particle NoParticle", [] { ParticleManager::Instance()->GetDescriptor("NoParticle"); }},
        {"node zone_nowhere", [scene] { scene->FindNode("zone_nowhere"); }},
        {"minigame NoGame", [] { qhGameManager::Instance()->MakeMinigame("NoGame"); }},
        {"ref Null ptr from ref", [] { ref<PaneObject> empty; (void)empty.GetChecked(); }},
    };
    (void)misses::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.miss);
        c.lookup();
        EXPECT_THAT(misses::Take(), ::testing::ElementsAre(c.miss));
    }
    // What is there is no miss.
    PanelManager::Instance()->GetLocalisation("ID_DEMO_BELL_0");
    scene->FindNode("bell");
    EXPECT_TRUE(misses::Take().empty());
    misses::SetEnabled(false);
    PlaySoundEffect("NoSound", -1.0f);
    EXPECT_TRUE(misses::Take().empty());
    misses::SetEnabled(true);
}

// A name the engine does not find fails the step that looked it up; a
// reason in the allow list lets it pass.
TEST_F(WalkTest, AMissFailsTheWalkUnlessAReasonAllowsIt) {
    Start();
    EXPECT_FALSE(walk_->Step("start-mg NoSuchGame 1", "x.walk:3"));
    EXPECT_EQ(walk_->Failure(), "x.walk:3: start-mg NoSuchGame 1: expected no miss, got miss minigame NoSuchGame");
    walk_.reset();

    const std::string allow = (home_.path() / "allow.txt").string();
    std::ofstream(allow) << "# name: why it may be missing\n"
                         << "NoSuchGame: a fixture asks for a minigame nobody made\n"
                         << "walk NoSuchBoard: only a walk meets it\n"
                         << "NoReason:\n";
    allowFile_ = allow;
    Start();
    EXPECT_TRUE(walk_->Step("start-mg NoSuchGame 1")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("start-mg NoSuchBoard 1")) << walk_->Failure();
    EXPECT_TRUE(walk_->Misses().empty());
    // A line without a reason allows nothing.
    EXPECT_FALSE(walk_->Step("start-mg NoReason 1"));
}

// A scene the data has no panels for (its miss allowed): logged and
// released, and the game goes back, to the main menu from the menu and to
// the scene it was started from otherwise. Under the sanitizer build a
// scene left unreleased fails the run at its exit too (the leak check).
TEST_F(WalkTest, AStartedSceneWithoutPanelsIsReleasedAndTheGameGoesBack) {
    const std::string allow = (home_.path() / "allow.txt").string();
    std::ofstream(allow) << "ch1_Nowhere: a scene no data has\n";
    allowFile_ = allow;
    Start();
    ASSERT_TRUE(walk_->Step("start Nowhere 1")) << walk_->Failure();
    EXPECT_TRUE(Logged("miss panel ch1_Nowhere"));
    EXPECT_TRUE(walk_->Step("expect level none")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect visible MainMenu/mm_Start")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("start DemoRoom 1")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("start Nowhere 1")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect level DemoRoom 1")) << walk_->Failure();
}

// The normal exit stores the player; the new start on the same HOME finds it.
TEST_F(WalkTest, SaveReloadKeepsThePlayerAcrossANewStart) {
    Start();
    ASSERT_TRUE(walk_->Step("new-game")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("expect level HouseStairs 1")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("given flag walk_flag 7")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("save-reload")) << walk_->Failure();
    EXPECT_TRUE(Logged("dbg Out app"));
    EXPECT_TRUE(walk_->Step("expect level none")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect flag walk_flag 7")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect location HouseStairs 1")) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("click MainMenu/mm_Start")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect level HouseStairs 1")) << walk_->Failure();
}

// Pointer steps through the demo: an item picked up, taken from the bar and
// used on the hatch it opens, then the search behind it found through, key
// by key and then all of it.
TEST_F(WalkTest, ItemsAreUsedAndSearchesFoundThrough) {
    setenv("QH_PLAYER", "Walker", 1);
    Start();
    const std::vector<std::string> steps = {
        "start DemoHall 1",
        "click item_DemoKey",
        "expect item DemoKey",
        "click zone_goto_DemoRoom",
        "expect level DemoRoom 1",
        "expect hidden zone_goto_DemoSearch",
        "use DemoKey zone_hatch",
        "expect no-item DemoKey",
        "expect held none",
        "expect sceneflag DemoRoom 1 m_hatch_open 1",
        "expect visible zone_goto_DemoSearch",
        "click zone_goto_DemoSearch",
        "expect level DemoSearch",
        "find cup",
        "expect no-item DemoMedal",
        "find *",
        "expect item DemoMedal",
    };
    for (const std::string& step : steps) ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    // Nothing findable is left: the step says so.
    EXPECT_FALSE(walk_->Step("find *"));
    EXPECT_EQ(walk_->Failure(), "step: find *: expected a findable object of *, got none");
    EXPECT_FALSE(walk_->Step("use DemoKey zone_hatch"));
    EXPECT_EQ(walk_->Failure(), "step: use DemoKey zone_hatch: expected item DemoKey on the bar, got none");
    unsetenv("QH_PLAYER");
}

// Points of the game picture: a click at a node's point does what clicking
// the node does; a drag ends with the pointer at its second point; a label
// is a log line; `settle` settles what a step with `&` left unsettled.
TEST_F(WalkTest, PointStepsSettleAndLabel) {
    Start();
    ASSERT_TRUE(walk_->Step("label hall")) << walk_->Failure();
    EXPECT_TRUE(Logged("label hall"));
    ASSERT_TRUE(walk_->Step("start DemoHall 1 &")) << walk_->Failure();
    EXPECT_NE(Why(), "settled") << "the hall still fades in";
    ASSERT_TRUE(walk_->Step("settle")) << walk_->Failure();
    EXPECT_EQ(Why(), "settled");

    math::vector2 key;
    ASSERT_TRUE(walk_->PointOn(walk_->Find("item_DemoKey"), &key));
    ASSERT_TRUE(walk_->Step("click " + std::to_string(key.x) + " " + std::to_string(key.y))) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("expect item DemoKey")) << walk_->Failure();

    ASSERT_TRUE(walk_->Step("drag 100 120 300 340")) << walk_->Failure();
    const math::vector2 at = Mouse::Instance()->GetPosition();
    EXPECT_NEAR(at.x, 300.0f, 1.5f);
    EXPECT_NEAR(at.y, 340.0f, 1.5f);

    ExpectFaults({
        {"click 10 20 30", "step: click 10 20 30: expected [PANEL/]PATH or X Y, got click 10 20 30"},
        {"click 10", "step: click 10: expected node 10, got none"},
        {"drag 1 2 3 x", "step: drag 1 2 3 x: expected PATH X Y or X1 Y1 X2 Y2, got drag 1 2 3 x"},
        {"settle now", "step: settle now: expected 0 arguments, got 1"},
        {"label", "step: label: expected 1 arguments, got 0"},
    });
}

// A node wholly off the screen (a damaged save can put one there) is no
// place to click or drag from: the step fails naming it and where it lies.
// A point step far off lands on the window's edge.
TEST_F(WalkTest, AStepAimedAtANodeWhollyOffTheScreenFailsNamingIt) {
    StartInRoom();
    auto* scene = dynamic_cast<qhAdventure*>(Level());
    ASSERT_NE(scene, nullptr);
    TransformNode* bell = scene->FindNode("bell");
    ASSERT_NE(bell, nullptr);
    for (const math::vector2 far : {math::vector2(1e9f, 300.0f), math::vector2(400.0f, -5000.0f)}) {
        SCOPED_TRACE(std::to_string(far.x) + ", " + std::to_string(far.y));
        bell->SetWorldPosition(far);
        for (const char* step : {"click bell", "drag bell 100 100"}) {
            EXPECT_FALSE(walk_->Step(step));
            EXPECT_THAT(walk_->Failure(),
                        ::testing::StartsWith(std::string("step: ") + step +
                                              ": expected a point on bell on the screen, got it lies wholly off the "
                                              "800 x 600 screen, at ("));
        }
    }
    bell->SetWorldPosition(math::vector2(1e9f, 1e9f));
    EXPECT_TRUE(walk_->Step("click 1e9 300")) << walk_->Failure();
}

// The generator is seeded with the walk's seed after the start: the same seed
// draws the same numbers, another seed others.
TEST_F(WalkTest, TheSeedDecidesTheDraws) {
    auto draws = [this](uint32_t seed) {
        walk::Options o = Options();
        o.seed = seed;
        walk::Walk run(o);
        std::vector<int> out;
        EXPECT_TRUE(run.Start()) << run.Failure();
        for (int i = 0; i < 4; ++i) out.push_back(platform::Rand());
        run.End();
        return out;
    };
    const std::vector<int> first = draws(1);
    EXPECT_EQ(draws(1), first);
    EXPECT_NE(draws(2), first);
}

// `expect no-item *` holds while the bar is empty; `expect node PATH STATE`
// says what `expect visible|hidden PATH` says.
TEST_F(WalkTest, TheEmptyBarAndNodeStates) {
    setenv("QH_PLAYER", "Walker", 1);
    Start();
    unsetenv("QH_PLAYER");
    for (const char* step : {"start DemoHall 1", "expect no-item *", "expect node item_DemoKey visible",
                             "click item_DemoKey", "expect node item_DemoKey hidden", "expect node nowhere hidden"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    ExpectFaults({
        {"expect no-item *", "step: expect no-item *: expected no item, got DemoKey"},
        {"expect node item_DemoKey visible", "step: expect node item_DemoKey visible: expected item_DemoKey visible, got hidden"},
        {"expect node item_DemoKey shown",
         "step: expect node item_DemoKey shown: expected expect node PATH visible|hidden, got expect node item_DemoKey shown"},
    });
}

// Animations whose end a callback waits for hold the step back; paused ones
// and loops do not. The lock box's win counts down to its way back: a
// solved board settles in the scene the win leads to.
int g_animationEnds = 0;
void OnAnimationEnd(TransformNode*) { ++g_animationEnds; }

TEST_F(WalkTest, SettlingWaitsForAwaitedAnimationsAndAMinigamesWin) {
    StartInRoom();
    PaneObject* pane = Level()->GetMainPane();
    ASSERT_NE(pane, nullptr);
    g_animationEnds = 0;
    pane->PlayAnimationIdNotify(-1, 1.5f, &OnAnimationEnd);
    EXPECT_EQ(Why(), "animation");
    uint64_t from = walk_->FrameNumber();
    ASSERT_TRUE(walk_->Step("settle")) << walk_->Failure();
    EXPECT_GE(static_cast<double>(walk_->FrameNumber() - from) * 0.016, 1.4);
    EXPECT_EQ(g_animationEnds, 1);

    // Paused, or looping: nobody waits for an end.
    pane->PlayAnimationIdNotify(-1, 1.5f, &OnAnimationEnd)->SetPaused(true);
    EXPECT_EQ(Why(), "settled");
    Animator* looping = AnimationManager::Instance()->CreateAnimator(pane);
    auto* loop = new AnimEmpty();
    loop->SetLoop(true);
    looping->AddAnimation(loop);
    loop->Release();
    looping->Assign(CompletionFunction(&OnAnimationEnd));
    EXPECT_EQ(Why(), "settled");
    AnimationManager::Instance()->RemoveAnimator(pane);
    walk_.reset();

    // The lock box solved with no wait: the win's countdown and the way back
    // are part of the last press's settling.
    Start();
    for (const char* step : {"new-game", "given flag ch1_EntranceHO1_finished 1", "start-mg LockBox 1",
                             "expect value lockbox.placed = 0", "solve LockBox", "expect flag ch1_LockBox_finished 1",
                             "expect level Entrance 1"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
}

// The sliding blocks' solver takes only bars resting on the frame's cells:
// a bar far off (once a cast of 1e30 to an int) or between two cells fails
// the step with its place; back on its cell the board is solved.
TEST_F(WalkTest, TheSlidingBlocksSolverFailsOnABarOffTheFramesCells) {
    Start();
    for (const char* step : {"new-game", "start-mg TemplePrison 6"})
        ASSERT_TRUE(walk_->Step(step)) << walk_->Failure();
    PaneObject* pane = PanelManager::Instance()->FindPanel("TemplePrison");
    ASSERT_NE(pane, nullptr);
    auto* bar = pane->FindByPath<TransformNode>("back/matrix/bv2_1");
    ASSERT_NE(bar, nullptr);
    const math::vector2 home = bar->GetPosition();
    const struct {
        float x;
        const char* failure;
    } cases[] = {{1e30f, "solve TemplePrison: expected the bar bv2_1 resting on the frame's cells, got (1e+30, 122)"},
                 {457.5f, "solve TemplePrison: expected the bar bv2_1 resting on the frame's cells, got (457.5, 122)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        bar->SetPosition(math::vector2(c.x, home.y));
        EXPECT_FALSE(walk_->Step("solve TemplePrison"));
        EXPECT_THAT(walk_->Failure(), ::testing::HasSubstr(c.failure));
    }
    bar->SetPosition(home);
    EXPECT_TRUE(walk_->Step("solve TemplePrison")) << walk_->Failure();
}

// A walk file runs another's steps in place of an include line (relative to
// its own folder, from a label when one is given, also one inside the
// included file's own includes); a failure inside names the included line
// and the include; cycles, depth and missing labels are faults.
TEST_F(WalkTest, IncludesRunAnotherWalksSteps) {
    const std::string part = WriteFile("part.walk", "start DemoRoom 1\nlabel inside\nexpect level DemoRoom 1\n");
    WriteFile("later.walk", "expect level Attic\nlabel go\nstart DemoHall 1\n");
    // The label two includes down; the steps before it, its own and its includers', are skipped.
    WriteFile("nest.walk", "expect level Attic\ninclude nest2.walk\nexpect level DemoHall 1\n");
    const std::string nest2 = WriteFile("nest2.walk", "expect level Attic\ninclude later.walk\n");
    WriteFile("wrong.walk", "start DemoRoom 1\nexpect level Attic\n");
    const std::string a = WriteFile("a.walk", "include b.walk\n");
    const std::string b = WriteFile("b.walk", "include a.walk\n");
    for (int i = 0; i < 9; ++i)
        WriteFile("d" + std::to_string(i) + ".walk", "include d" + std::to_string(i + 1) + ".walk\n");
    WriteFile("d9.walk", "expect pause 1\n");
    struct Case {
        const char* name;
        const char* walk;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"in place", "include part.walk\nexpect level DemoRoom 1\n", "walk ok level=DemoRoom chapter=1 misses=0"},
        {"from a label", "include later.walk from go\nexpect level DemoHall 1\n",
         "walk ok level=DemoHall chapter=1 misses=0"},
        {"a failure inside", "include wrong.walk\n",
         "walk failed " + (home_.path() / "wrong.walk").string() +
             ":2 (included at @:1): expect level Attic: expected level Attic, got DemoRoom"},
        {"a cycle", "include a.walk\n",
         "walk failed " + b + ":1 (included at " + a + ":1 (included at @:1)): include a.walk: expected no include cycle, got " + a + " includes itself"},
        {"too deep", "include d0.walk\n", ""},
        {"from a label in a nested include", "include nest.walk from go\nexpect level DemoHall 1\n",
         "walk ok level=DemoHall chapter=1 misses=0"},
        {"no such label", "include part.walk from nowhere\n",
         "walk failed @:1: include part.walk from nowhere: expected a line label nowhere in " + part +
             " or its includes, got none"},
        {"no such label in the nested includes", "include nest2.walk from inside\n",
         "walk failed @:1: include nest2.walk from inside: expected a line label inside in " + nest2 +
             " or its includes, got none"},
        {"no such file", "include none.walk\n",
         "walk failed @:1: include none.walk: expected a walk file " + (home_.path() / "none.walk").string() + ", got none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRun run = RunText(c.walk);
        ASSERT_FALSE(run.lines.empty());
        if (c.last.empty()) {
            EXPECT_EQ(run.code, 1);
            EXPECT_THAT(run.lines.back(), ::testing::HasSubstr("expected includes at most 8 deep, got deeper"));
        } else {
            EXPECT_EQ(run.code, c.last.rfind("walk ok", 0) == 0 ? 0 : 1);
            EXPECT_EQ(run.lines.back(), run.At(c.last));
        }
    }
    Start();
    EXPECT_FALSE(walk_->Step("include part.walk"));
}

// A frame that takes memory and CPU time of its own, run as the game
// manager's delayed call: it keeps `megabytes` resident and works its thread
// for longer than any frame the walk has run so far (by the report's own
// figure), so it is the slowest frame whatever else the machine runs.
struct HeavyFrame {
    static HeavyFrame& Instance() {
        static HeavyFrame heavy;
        return heavy;
    }
    void Run(int megabytes) {
        const int64_t began = platform::ThreadCpuCounter();
        double slowestMs = 0;
        const std::vector<std::string> lines = walk->ReportLines();
        if (lines.size() == 2) std::sscanf(lines[1].c_str(), "report slowest-frame %lf", &slowestMs);
        ranAt = walk->FrameNumber();
        kept.assign(static_cast<size_t>(megabytes) << 20, 1);  // every page written: resident
        const int64_t until = began + static_cast<int64_t>((slowestMs + 300) * 1e6);
        volatile uint64_t sink = 0;
        while (platform::ThreadCpuCounter() < until) sink = sink + 1;
        workedMs = static_cast<double>(platform::ThreadCpuCounter() - began) / 1e6;
    }
    walk::Walk* walk = nullptr;
    std::vector<char> kept;
    uint64_t ranAt = 0;
    double workedMs = 0;
};

// --report names where the walk was largest and slowest: here one frame in the
// demo room does both, past anything the start did. The peak may sit on a
// later frame, as whatever the game allocates after it adds to the memory
// the heavy frame keeps (an allocator that holds freed memory, as the
// sanitizer's does, keeps it resident anyway), but never on an earlier one.
// RunFile prints both lines before its verdict.
TEST_F(WalkTest, TheReportNamesThePeakAndTheSlowestFrame) {
    walk::Options o = Options();
    o.report = true;
    walk_ = std::make_unique<walk::Walk>(o);
    ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("start DemoRoom 1")) << walk_->Failure();
    HeavyFrame& heavy = HeavyFrame::Instance();
    heavy = HeavyFrame{};
    heavy.walk = walk_.get();
    qhGameManager::Instance()->CallLater(0.1f, 256, &HeavyFrame::Run, &heavy);
    ASSERT_TRUE(walk_->Settle("settle")) << walk_->Failure();
    const std::vector<std::string> lines = walk_->ReportLines();
    heavy.kept = {};
    ASSERT_GT(heavy.workedMs, 0.0) << "the heavy frame never ran";
    ASSERT_EQ(lines.size(), 2u);
    const char* where = "level=DemoRoom chapter=1 frame=[0-9]+";
    EXPECT_THAT(lines[0], ::testing::MatchesRegex(std::string("report peak-rss [0-9]+\\.[0-9] ") + where));
    EXPECT_THAT(lines[1], ::testing::MatchesRegex(std::string("report slowest-frame [0-9]+\\.[0-9] ") + where));
    double megabytes = 0, ms = 0;
    unsigned long long peakFrame = 0, slowFrame = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "report peak-rss %lf level=DemoRoom chapter=1 frame=%llu", &megabytes,
                          &peakFrame), 2);
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "report slowest-frame %lf level=DemoRoom chapter=1 frame=%llu", &ms,
                          &slowFrame), 2);
    EXPECT_GE(megabytes, 256.0);
    // The slowest is the heavy frame (numbered once its work is done), at
    // least what it worked; the peak is there or later.
    EXPECT_EQ(slowFrame, heavy.ranAt + 1);
    EXPECT_GE(ms, heavy.workedMs - 0.1);
    EXPECT_GE(peakFrame, slowFrame);
    walk_.reset();

    const FileRun run = RunText("start DemoRoom 1\n", true);
    ASSERT_GE(run.lines.size(), 3u);
    const size_t n = run.lines.size();
    EXPECT_THAT(run.lines[n - 3], ::testing::StartsWith("report peak-rss "));
    EXPECT_THAT(run.lines[n - 2], ::testing::StartsWith("report slowest-frame "));
    EXPECT_EQ(run.lines[n - 1], "walk ok level=DemoRoom chapter=1 misses=0");
    EXPECT_TRUE(RunText("start DemoRoom 1\n").lines.size() < n) << "no report lines without --report";
}

// The report's CPU clock in the test: it moves only where the test makes a
// frame work, so that the heaviest frames are the test's to name. The frame
// in which the start-up's configuration is read (the application lets go of
// its path once the whole file has been read) works 700 ms, and a delayed
// call of the game manager (Work) its argument in milliseconds.
struct FakeCpu {
    int64_t Read() {
        if (configFrame == 0 && qhApplication::Exists()) {
            const bool pathKept = *qhApplication::Instance()->GetConfigPath() != '\0';
            if (pathKept) {
                configPending = true;
            } else if (configPending) {
                configFrame = walk->FrameNumber();  // read as the frame ends
                ns += 700'000'000;
            }
        }
        return ns;
    }
    void Work(int milliseconds) {
        playedFrame = walk->FrameNumber() + 1;  // the frame under way
        ns += int64_t{milliseconds} * 1'000'000;
    }
    walk::Walk* walk = nullptr;
    int64_t ns = 0;
    bool configPending = false;
    uint64_t configFrame = 0, playedFrame = 0;
};

// The report's other lines: the resident set where the chapter changed (the
// menu's 0, then the demo room's 1), the five frames the main thread spent
// most on, heaviest first, with " loading" after each behind a loading panel,
// then the five heaviest away from one. The frame that reads the
// configuration is a loading frame, though the menu may replace the loading
// panel it opens before the frame ends. RunFile prints the lines before the
// peak's line.
TEST_F(WalkTest, TheReportNamesChapterChangesAndTheHeaviestFrames) {
    FakeCpu cpu;
    walk::Options o = Options();
    o.report = true;
    o.cpuClock = [&cpu] { return cpu.Read(); };
    walk_ = std::make_unique<walk::Walk>(o);
    cpu.walk = walk_.get();
    ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    ASSERT_NE(cpu.configFrame, 0u) << "the configuration was never read";
    ASSERT_TRUE(walk_->Step("start DemoRoom 1")) << walk_->Failure();
    qhGameManager::Instance()->CallLater(0.1f, 500, &FakeCpu::Work, &cpu);
    ASSERT_TRUE(walk_->Settle("settle")) << walk_->Failure();
    ASSERT_NE(cpu.playedFrame, 0u) << "the delayed call never ran";
    const std::vector<std::string> lines = walk_->FrameReportLines();
    ASSERT_EQ(lines.size(), 12u) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("report chapter-rss [0-9]+\\.[0-9] level=none chapter=0 frame=[0-9]+"));
    EXPECT_THAT(lines[1],
                ::testing::MatchesRegex("report chapter-rss [0-9]+\\.[0-9] level=DemoRoom chapter=1 frame=[0-9]+"));
    const std::string config = "level=none chapter=0 frame=" + std::to_string(cpu.configFrame);
    const std::string played = "level=DemoRoom chapter=1 frame=" + std::to_string(cpu.playedFrame);
    EXPECT_EQ(lines[2], "report cpu-frame 700.0 " + config + " loading");
    EXPECT_EQ(lines[3], "report cpu-frame 500.0 " + played);
    for (size_t i = 4; i < 7; ++i) EXPECT_THAT(lines[i], ::testing::StartsWith("report cpu-frame 0.0 level="));
    EXPECT_EQ(lines[7], "report cpu-frame-played 500.0 " + played);
    for (size_t i = 8; i < 12; ++i) EXPECT_THAT(lines[i], ::testing::StartsWith("report cpu-frame-played 0.0 level="));
    EXPECT_EQ(walk_->ReportLines()[1], "report slowest-frame 700.0 " + config);
    walk_.reset();

    const FileRun run = RunText("start DemoRoom 1\n", true);
    const size_t n = run.lines.size();
    ASSERT_GE(n, 15u);
    EXPECT_THAT(run.lines[n - 15], ::testing::StartsWith("report chapter-rss "));
    EXPECT_THAT(run.lines[n - 9], ::testing::StartsWith("report cpu-frame "));
    EXPECT_THAT(run.lines[n - 4], ::testing::StartsWith("report cpu-frame-played "));
}

// The diary's clues, values the game publishes and the location the player's
// file holds, each passing and failing with what it found.
TEST_F(WalkTest, CluesValuesAndTheSavedLocation) {
    int32_t count = 4;
    bool present = true;
    published::Publish("walk_test.count", [&count, &present](int32_t* value) {
        *value = count;
        return present;
    });
    Start();
    ASSERT_TRUE(walk_->Step("new-game")) << walk_->Failure();
    qhDiary::Instance()->ActivateClue(3);
    for (const char* step : {"expect clue 3 active", "expect clue 4 unseen", "expect value walk_test.count = 4",
                             "expect value walk_test.count != 5", "expect value walk_test.count < 5",
                             "expect value walk_test.count > 3"})
        EXPECT_TRUE(walk_->Step(step)) << walk_->Failure();
    ExpectFaults({
        {"expect clue 3 done", "step: expect clue 3 done: expected clue 3 done, got active"},
        {"expect clue 20 done", "step: expect clue 20 done: expected expect clue N (0-19) unseen|active|early|done, got expect clue 20 done"},
        {"expect value walk_test.count > 4", "step: expect value walk_test.count > 4: expected value walk_test.count > 4, got 4"},
        {"expect value walk_test.count = 3", "step: expect value walk_test.count = 3: expected value walk_test.count = 3, got 4"},
        {"expect value walk_test.count >= 3", "step: expect value walk_test.count >= 3: expected expect value NAME =|!=|<|> N, got expect value walk_test.count >= 3"},
        {"expect value nothing = 1", "step: expect value nothing = 1: expected a published value nothing, got none of that name"},
        {"expect saved-location HouseStairs 1", "step: expect saved-location HouseStairs 1: expected a save-reload before it, got new-game"},
    });
    present = false;
    ExpectFaults({{"expect value walk_test.count = 4",
                   "step: expect value walk_test.count = 4: expected value walk_test.count = 4, got no value now"}});
    ASSERT_TRUE(walk_->Step("save-reload")) << walk_->Failure();
    EXPECT_TRUE(walk_->Step("expect saved-location HouseStairs 1")) << walk_->Failure();
    ExpectFaults({{"expect saved-location Entrance 1",
                   "step: expect saved-location Entrance 1: expected saved location Entrance 1, got HouseStairs 1"}});
    published::Publish("walk_test.count", nullptr);
}

// The diary's clues held to the deeds their manifests give: a clue crossed
// out before its deed fails the walk at the step that crossed it out, naming
// the clue's line and the deed still to do; one left open fails it at the
// step that did its deed, naming the deed, or at its chapter's end.
TEST_F(WalkTest, AClueCrossedOutBeforeItsDeedOrNeverFailsTheWalk) {
    const std::string dir = std::string(QH_SOURCE_DIR) + "/tests/tools/walk/clues/";
    struct Case {
        const char* fixture;
        int line;  // the walk's failing line
        std::string failure;
    };
    const Case cases[] = {
        {"early", 6,
         "click zone_socket: expected clue 6 of chapter 1 (ch1/DemoRoomClue.scn:5) crossed out only after its deed, "
         "got crossed out with flag walk_clue_deed at -1 (1 or more)"},
        {"open", 8,
         "use DemoKey zone_hatch: expected clue 6 of chapter 1 (ch1/DemoRoomClue.scn:5) crossed out at its deed, "
         "got it still open with sceneflag DemoRoom m_hatch_open at 1 (1 or more)"},
        {"end", 5,
         "start Hall 5: expected clue 6 of chapter 1 (ch1/DemoRoomClue.scn:4) crossed out by its chapter's end, "
         "got it still open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const FileRun run = RunWalk(dir + c.fixture + ".walk", false, {dir + c.fixture});
        EXPECT_EQ(run.code, 1);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), run.At("walk failed @:" + std::to_string(c.line) + ": " + c.failure));
    }
}

// A walk that runs past its frames fails at the step that went past them.
TEST_F(WalkTest, AWalkPastItsFramesFails) {
    walk::Options o = Options();
    walk::Walk probe(o);
    ASSERT_TRUE(probe.Start()) << probe.Failure();
    const uint64_t menu = probe.FrameNumber();
    probe.End();
    o.maxFrames = menu + 100;
    walk_ = std::make_unique<walk::Walk>(o);
    ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    ASSERT_TRUE(walk_->Step("wait 1")) << walk_->Failure();  // 63 frames
    EXPECT_FALSE(walk_->Step("wait 1"));
    EXPECT_EQ(walk_->Failure(), "step: wait 1: expected the walk within " + std::to_string(menu + 100) + " frames, got " +
                                    std::to_string(walk_->FrameNumber()));
}

// A walk file's first step may set the seed, printed as the log's first line;
// anywhere else, or without a number, it is a fault.
TEST_F(WalkTest, ASeedLineComesFirst) {
    struct Case {
        const char* name;
        const char* walk;
        int code;
        const char* first;
        const char* last;
    };
    const std::vector<Case> cases = {
        {"the file's seed", "# a comment first\nseed 5\nexpect pause 1\n", 0, "seed 5",
         "walk ok level=none chapter=0 misses=0"},
        {"the driver's seed", "expect pause 1\n", 0, "seed 1", "walk ok level=none chapter=0 misses=0"},
        {"a seed later on", "expect pause 1\nseed 3\n", 1, "seed 1",
         "walk failed @:2: seed 3: expected seed N as the walk's first step, got seed 3"},
        {"no number", "seed x\n", 1, nullptr, "walk failed @:1: seed x: expected seed N (0 or more), got seed x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRun run = RunText(c.walk);
        EXPECT_EQ(run.code, c.code);
        ASSERT_FALSE(run.lines.empty());
        if (c.first) { EXPECT_EQ(run.lines.front(), c.first); }
        EXPECT_EQ(run.lines.back(), run.At(c.last));
    }
}

// The tool's last line: ok with the level, or the failing line with what was expected.
TEST_F(WalkTest, AWalkFileEndsWithOneVerdictLine) {
    struct Case {
        const char* name;
        const char* walk;
        int code;
        const char* last;
    };
    const std::vector<Case> cases = {
        {"ok in a scene", "start DemoRoom 1\nclick bell\nexpect text $ID_DEMO_BELL_0\n", 0,
         "walk ok level=DemoRoom chapter=1 misses=0"},
        {"ok at the menu", "# nothing but the menu\n\nexpect pause 1\n", 0, "walk ok level=none chapter=0 misses=0"},
        {"a wrong level", "start DemoRoom 1\nexpect level Attic\n", 1,
         "walk failed @:2: expect level Attic: expected level Attic, got DemoRoom"},
        {"an unknown node", "start DemoRoom 1\nclick nowhere\n", 1,
         "walk failed @:2: click nowhere: expected node nowhere, got none"},
        {"an unknown step", "jump\n", 1, "walk failed @:1: jump: expected a step, got \"jump\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileRun run = RunText(c.walk);
        EXPECT_EQ(run.code, c.code);
        std::string last;
        for (const std::string& line : run.lines)
            if (line.rfind("walk ", 0) == 0) last = line;
        EXPECT_EQ(last, run.At(c.last));
    }
}

}  // namespace
