// Playing as a person does: taps (the pointer's move and the press in one
// frame) act on every kind of button, a modal panel keeps its clicks from the
// scene beneath, a zone's outline goes out with its hover and as soon as a
// dialog or a close-up covers it, a press begun during a movie is not the
// HUD's that follows it, and the walk by sight fails where a node is drawn
// over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhDiary.h"
#include "game/qhLevel.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "tests/common/TempDir.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {

std::string GameRun() { return std::string(QH_BINARY_DIR) + "/game"; }
std::string FixtureRun() { return std::string(QH_BINARY_DIR) + "/fixtures/scenes/walk_porch"; }

class SightWalk : public ::testing::Test {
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
    // Frames undrawn: a look by sight draws the frame it looks at all the same.
    walk::Options Base(const std::string& run) const {
        walk::Options o;
        o.noRaster = true;
        o.runDir = run;
        // The manifests the run's data was made from: the fixture's over the data's.
        o.sceneDirs = {std::string(QH_SOURCE_DIR) + "/data/scenes"};
        if (run == FixtureRun()) o.sceneDirs.push_back(std::string(QH_SOURCE_DIR) + "/tests/tools/walk/fixture");
        return o;
    }
    void Start(walk::Options o) {
        walk_ = std::make_unique<walk::Walk>(o);
        ASSERT_TRUE(walk_->Start()) << walk_->Failure();
    }
    void Steps(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) ASSERT_TRUE(walk_->Step(step)) << step << ": " << walk_->Failure();
    }
    // The walk fixture's shed, its zones aimed at by sight.
    void StartShedBySight() {
        walk::Options sight = Base(FixtureRun());
        sight.bySight = true;
        ASSERT_NO_FATAL_FAILURE(Start(sight));
        Steps({"start WalkShed 1", "expect level WalkShed 1"});
    }
    // By sight the zone is pressed on the picture of that name.
    void ExpectPressedOn(TransformNode* zone, const char* picture) {
        math::vector2 at;
        std::string expected;
        EXPECT_EQ(walk_->SightPoint(zone, &at, &expected), "");
        EXPECT_EQ(expected, "seen");
        auto* shown = dynamic_cast<Model*>(walk_->Find(picture));
        ASSERT_NE(shown, nullptr) << picture;
        EXPECT_TRUE(shown->HitTest(at)) << "pressed off " << picture << ", at " << at.x << ", " << at.y;
    }
    static PaneObject* Panel(const char* name) { return PanelManager::Instance()->FindPanel(name); }
    static qhLevel* Level() { return qhApplication::Instance()->GetCurrentLevel(); }
    static uint32_t Alpha(TransformNode* node) { return node ? node->GetColor() >> 24 : 0u; }

    // A walk file of this text played whole: its exit code and printed lines.
    struct FileRun {
        int code = -1;
        std::vector<std::string> lines;
        bool Has(const std::string& part) const {
            for (const std::string& line : lines)
                if (line.find(part) != std::string::npos) return true;
            return false;
        }
    };
    FileRun RunText(walk::Options o, const std::string& text) {
        const std::string path = (home_.path() / "case.walk").string();
        std::ofstream(path) << text;
        std::ostringstream out;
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

    testutil::TempDir home_;
    std::optional<std::string> oldHome_;
    std::unique_ptr<walk::Walk> walk_;
};

// A tap acts where it lands: the menu's button, the HUD's book, a dialog's
// buttons, the diary's tab. Without the hover brought up to date before the
// press, each of these taps did nothing.
TEST_F(SightWalk, TapsActOnMenuHudDialogButtonsAndDiaryTabs) {
    walk::Options o = Base(GameRun());
    o.taps = true;
    Start(o);
    Steps({"click MainMenu/about"});
    ASSERT_NE(Panel("About"), nullptr) << "the menu's button";
    Steps({"click About/close"});
    EXPECT_EQ(Panel("About"), nullptr) << "the dialog's button";

    Steps({"start DemoRoom 1", "expect level DemoRoom 1", "click Inventory/diary_start"});
    ASSERT_NE(Panel("Diary"), nullptr) << "the HUD's book";
    ASSERT_EQ(qhDiary::Instance()->GetState().view, 0);
    Steps({"click Diary/diary_story_close"});
    EXPECT_EQ(qhDiary::Instance()->GetState().view, 1) << "the diary's tab";
    Steps({"click Diary/bg_note_close"});
    EXPECT_EQ(Panel("Diary"), nullptr);

    auto* room = dynamic_cast<qhAdventure*>(Level());
    ASSERT_NE(room, nullptr);
    room->StartDialog("DemoDialog");
    Steps({"settle", "click DemoTalk/click_1", "click DemoTalk/ok_1"});
    EXPECT_FALSE(room->IsInputLocked()) << "a tutorial dialog's pages";
}

// A tap away from the button the pointer rested on goes to the button under
// the tap, and the rested one loses its hover.
TEST_F(SightWalk, ATapLeavesTheHoveredButtonForTheOneTapped) {
    walk::Options o = Base(GameRun());
    o.taps = true;
    Start(o);
    auto* about = walk_->Find("MainMenu/about");
    ASSERT_NE(about, nullptr);
    math::vector2 on;
    ASSERT_TRUE(walk_->PointOn(about, &on));
    ASSERT_TRUE(walk_->MoveTo(on));
    ASSERT_TRUE(walk_->Frames(3));
    Steps({"click MainMenu/credits"});
    EXPECT_NE(Panel("Credits"), nullptr);
    EXPECT_EQ(Panel("About"), nullptr);
}

// The diary is modal: a tap on its story tab, where the porch's way to the
// yard lies beneath, never walks into the yard, whichever frame of the
// diary's opening it comes at.
TEST_F(SightWalk, AModalDiaryKeepsItsClicksFromTheSceneAtEveryFrameOfItsOpening) {
    walk::Options o = Base(FixtureRun());
    o.taps = true;
    Start(o);
    Steps({"start WalkPorch 1", "expect level WalkPorch 1"});
    // How many frames the opening takes.
    Steps({"click Inventory/diary_start &"});
    int opening = 0;
    std::string why;
    while (!walk_->Settled(&why) && opening < 400) {
        ASSERT_TRUE(walk_->Frames(1));
        ++opening;
    }
    ASSERT_GT(opening, 5);
    ASSERT_LT(opening, 400);
    Steps({"key ESC"});
    for (int at = 0; at <= opening; ++at) {
        SCOPED_TRACE("frame " + std::to_string(at) + " of the opening");
        Steps({"click Inventory/diary_start &"});
        ASSERT_TRUE(walk_->Frames(at));
        // The story tab's middle, over the way to the yard (shown or not yet).
        Steps({"click 748 120", "settle"});
        ASSERT_EQ(Level()->GetSceneName(), "WalkPorch");
        ASSERT_NE(Panel("Diary"), nullptr) << "the click closed the diary";
        Steps({"key ESC"});
        ASSERT_EQ(Panel("Diary"), nullptr);
    }
    Steps({"click 748 120"});
    EXPECT_EQ(Level()->GetSceneName(), "WalkYard") << "the way is there once the diary is closed";
}

// Entered with the pointer over a zone, the scene lights its outline. When
// the hover ends another way (a dialog the scene starts, as scenes do on
// entry) and the pointer then leaves, the outline goes out: it does not wait
// for the pointer to pass over the zone again.
TEST_F(SightWalk, AZoneOutlineGoesOutWithItsHover) {
    Start(Base(FixtureRun()));
    Steps({"move 140 130", "start WalkPorch 1", "expect level WalkPorch 1"});
    TransformNode* bell = walk_->Find("zone_bell");
    ASSERT_NE(bell, nullptr);
    EXPECT_GT(Alpha(bell), 0x80u) << "hovered from where the pointer is";
    auto* porch = dynamic_cast<qhAdventure*>(Level());
    ASSERT_NE(porch, nullptr);
    porch->StartDialog("DemoDialog");
    Steps({"settle", "click DemoTalk/click_1", "click DemoTalk/ok_1", "move 400 450"});
    ASSERT_TRUE(walk_->Frames(30));
    EXPECT_EQ(Alpha(bell), 0u);
    // Over it and straight onto the coin: the coin's hover takes over and
    // the outline goes out.
    Steps({"move 140 130"});
    ASSERT_TRUE(walk_->Frames(30));
    EXPECT_GT(Alpha(bell), 0x80u);
    Steps({"move 400 450"});
    ASSERT_TRUE(walk_->Frames(30));
    EXPECT_EQ(Alpha(bell), 0u);
}

// A dialog or a close-up opened over the scene takes the pointer from it:
// the outline of the zone the pointer rested on goes out at once, not when
// the dialog or the close-up is gone.
TEST_F(SightWalk, AZoneOutlineGoesOutWhenADialogOrACloseupOpensOverTheScene) {
    struct Case {
        const char* name;
        const char* scene;
        const char* zone;
        const char* covering;  // the panel over the scene
        bool dialog;           // the scene starts a dialog (else the zone's click opens a close-up)
    };
    const Case cases[] = {
        {"dialog", "WalkPorch", "zone_bell", "DemoTalk", true},
        {"close-up", "WalkDesk", "zone_gomini_WalkDrawer", "Minigame", false},
    };
    Start(Base(FixtureRun()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps({"move 0 0", std::string("start ") + c.scene + " 1", std::string("expect level ") + c.scene + " 1"});
        TransformNode* zone = walk_->Find(c.zone);
        ASSERT_NE(zone, nullptr);
        math::vector2 on;
        ASSERT_TRUE(walk_->PointOn(zone, &on));
        ASSERT_TRUE(walk_->MoveTo(on));
        ASSERT_TRUE(walk_->Frames(30));
        ASSERT_GT(Alpha(zone), 0x80u) << "lit under the pointer";
        if (c.dialog) {
            auto* scene = dynamic_cast<qhAdventure*>(Level());
            ASSERT_NE(scene, nullptr);
            scene->StartDialog("DemoDialog");
        } else {
            Steps({std::string("click ") + c.zone + " &"});
        }
        ASSERT_TRUE(walk_->Frames(30));
        ASSERT_NE(Panel(c.covering), nullptr) << "still open";
        EXPECT_EQ(Alpha(zone), 0u) << "the outline behind the " << c.name;
        if (c.dialog) Steps({"settle", "click DemoTalk/click_1", "click DemoTalk/ok_1"});
    }
}

// By sight, a coin under a note is not there to click: the step fails
// naming the note; with the note moved aside, or a thin veil over the coin in
// its place, the same walk passes. The plain
// walk clicks the coin through the note (its hit test takes the point).
TEST_F(SightWalk, BySightAClickOnANodeUnderATextBoxFailsNamingTheBox) {
    const std::string covered = "start WalkNote 1\nclick item_ch1_WalkCoin\nexpect item ch1_WalkCoin\n";
    const std::string aside = "start WalkNoteAside 1\nclick item_ch1_WalkCoin\nexpect item ch1_WalkCoin\n";
    walk::Options sight = Base(FixtureRun());
    sight.bySight = true;

    FileRun fails = RunText(sight, covered);
    EXPECT_EQ(fails.code, 1);
    ASSERT_FALSE(fails.lines.empty());
    EXPECT_NE(fails.lines.back().find("click item_ch1_WalkCoin: expected ch1_WalkNote/item_ch1_WalkCoin seen, got "
                                      "ch1_WalkNote/item_ch1_WalkCoin covered at ("),
              std::string::npos)
        << fails.lines.back();
    EXPECT_NE(fails.lines.back().find(") by ch1_WalkNote/note_box"), std::string::npos) << fails.lines.back();

    FileRun passes = RunText(sight, aside);
    EXPECT_EQ(passes.code, 0) << passes.lines.back();

    // Under a thin veil the coin shows through: a person clicks it there.
    FileRun veiled = RunText(sight, "start WalkVeil 1\nclick item_ch1_WalkCoin\nexpect item ch1_WalkCoin\n");
    EXPECT_EQ(veiled.code, 0) << veiled.lines.back();

    FileRun plain = RunText(Base(FixtureRun()), covered);
    EXPECT_EQ(plain.code, 0) << plain.lines.back();

    // Going on: the failure is listed, the step played as without sight, the walk still fails.
    sight.keepGoing = true;
    FileRun onward = RunText(sight, covered + "expect level WalkNote 1\n");
    EXPECT_EQ(onward.code, 1);
    EXPECT_TRUE(onward.Has("sight ")) << "the step's line";
    EXPECT_TRUE(onward.Has("walk failed 1 steps failed by sight, the first ")) << onward.lines.back();
    EXPECT_FALSE(onward.Has("expected item ch1_WalkCoin")) << "played on as the plain walk plays it";
}

// By sight a zone is pressed on what shows it: its sign, the picture its
// manifest names. A zone nothing shows fails, naming what is seen there (the
// wall), while the plain walk clicks it all the same; a zone that only says a
// line is aimed at through what lies there.
TEST_F(SightWalk, BySightAZoneIsPressedOnWhatShowsItAndFailsWhereNothingDoes) {
    walk::Options sight = Base(FixtureRun());
    sight.bySight = true;
    sight.taps = true;
    struct Case {
        const char* zone;
        const char* picture;  // what the press must land on; null: the step fails
    };
    const Case cases[] = {{"zone_hatch", "bg_sign_hatch"}, {"zone_lamp", "bg_lamp_glass"}, {"zone_crack", nullptr}};
    Start(sight);
    Steps({"start WalkShed 1", "expect level WalkShed 1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        TransformNode* zone = walk_->Find(c.zone);
        ASSERT_NE(zone, nullptr);
        math::vector2 at;
        std::string expected;
        ASSERT_EQ(walk_->SightPoint(zone, &at, &expected), "");
        EXPECT_EQ(expected, "seen");
        if (c.picture) {
            auto* picture = dynamic_cast<Model*>(walk_->Find(c.picture));
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->HitTest(at)) << "pressed off the picture, at " << at.x << ", " << at.y;
        }
    }
    TransformNode* hook = walk_->Find("zone_hook");
    ASSERT_NE(hook, nullptr);
    math::vector2 at;
    std::string expected;
    const std::string why = walk_->SightPoint(hook, &at, &expected);
    EXPECT_EQ(expected, "drawn");
    EXPECT_EQ(why.rfind("ch1_WalkShed/bg_wall at (", 0), 0u) << why;
    walk_.reset();

    // As a walk step: the failure's line, and the plain walk's click all the same.
    FileRun fails = RunText(sight, "start WalkShed 1\nclick zone_hook\n");
    EXPECT_EQ(fails.code, 1);
    EXPECT_TRUE(fails.Has("click zone_hook: expected ch1_WalkShed/zone_hook drawn, got ch1_WalkShed/bg_wall at ("))
        << fails.lines.back();
    FileRun plain = RunText(Base(FixtureRun()), "start WalkShed 1\nclick zone_hook\nexpect level WalkShed 1\n");
    EXPECT_EQ(plain.code, 0) << plain.lines.back();
}

// The darkness a scene lays on the pointer (with a torch's hole round it or
// none) is the pointer's own picture, which hides nothing: a zone under it is
// still pressed on what shows it, and one nothing shows still fails naming
// the wall there, not the darkness.
TEST_F(SightWalk, BySightTheDarknessOnThePointerHidesNoZone) {
    walk::Options sight = Base(FixtureRun());
    sight.bySight = true;
    sight.taps = true;
    Start(sight);
    Steps({"start WalkShed 1", "expect level WalkShed 1", "move 780 20"});
    for (const bool torch : {false, true}) {
        SCOPED_TRACE(torch ? "torch" : "no torch");
        auto* scene = dynamic_cast<qhAdventure*>(Level());
        ASSERT_NE(scene, nullptr);
        scene->SetDarkness(true, torch);
        for (const auto& [zone, picture] : {std::pair<const char*, const char*>{"zone_hatch", "bg_sign_hatch"},
                                            std::pair<const char*, const char*>{"zone_lamp", "bg_lamp_glass"}}) {
            SCOPED_TRACE(zone);
            math::vector2 at;
            ASSERT_EQ(walk_->SightPoint(walk_->Find(zone), &at), "");
            auto* shown = dynamic_cast<Model*>(walk_->Find(picture));
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->HitTest(at)) << "pressed off the picture, at " << at.x << ", " << at.y;
        }
        math::vector2 at;
        std::string expected;
        const std::string why = walk_->SightPoint(walk_->Find("zone_hook"), &at, &expected);
        EXPECT_EQ(expected, "drawn");
        EXPECT_EQ(why.rfind("ch1_WalkShed/bg_wall at (", 0), 0u) << why;
        auto* pointer = Gfx::Instance()->GetCursorNode();
        ASSERT_NE(pointer, nullptr);
        EXPECT_TRUE(pointer->IsOwnVisible()) << "the pointer is shown again after the look";
        EXPECT_NE(pointer->GetChild<TransformNode>("Black_Screen"), nullptr);
    }
}

// A zone under the pointer shows its outline (a click on it a moment
// before): by sight it is still pressed on the picture that shows it, below
// the zone or drawn above it, never on its outline, nor failed as covered
// by that picture.
TEST_F(SightWalk, BySightAZoneUnderThePointerIsPressedOnWhatShowsIt) {
    ASSERT_NO_FATAL_FAILURE(StartShedBySight());
    const struct {
        const char* zone;
        const char* picture;
        const char* move;
    } cases[] = {{"zone_lamp", "bg_lamp_glass", "move 330 100"}, {"zone_chest", "bg_chest", "move 90 310"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Steps({c.move, "wait 1"});
        TransformNode* zone = walk_->Find(c.zone);
        ASSERT_NE(zone, nullptr);
        ASSERT_NE(Alpha(zone), 0u) << "the outline shows under the pointer";
        ExpectPressedOn(zone, c.picture);
    }
}

// A zone its scene renames at run time (a way that becomes a lock) is no
// node of its manifest: by sight it is pressed on the sign the scene keeps
// with it; renamed, a zone with no sign still fails as nothing showing it.
TEST_F(SightWalk, BySightAZoneRenamedAtRunTimeIsPressedOnTheSignItsSceneKeeps) {
    ASSERT_NO_FATAL_FAILURE(StartShedBySight());
    TransformNode* hatch = walk_->Find("zone_hatch");
    ASSERT_NE(hatch, nullptr);
    hatch->SetName("zone_trapdoor");
    ExpectPressedOn(hatch, "bg_sign_hatch");

    TransformNode* hook = walk_->Find("zone_hook");
    ASSERT_NE(hook, nullptr);
    hook->SetName("zone_peg");
    math::vector2 at;
    std::string expected;
    const std::string why = walk_->SightPoint(hook, &at, &expected);
    EXPECT_EQ(expected, "drawn");
    EXPECT_EQ(why.rfind("ch1_WalkShed/bg_wall at (", 0), 0u) << why;
}

// A zone hidden now draws nothing, and a scene may still give it the click:
// by sight it is pressed on a picture that shows it and fails where none
// does, naming what is seen there (the wall). Nor does a backdrop many
// times its size show a zone, nor may a shown way's zone lie over it.
TEST_F(SightWalk, BySightAHiddenZoneABackdropAndAWayOverAZoneFail) {
    ASSERT_NO_FATAL_FAILURE(StartShedBySight());
    TransformNode* lamp = walk_->Find("zone_lamp");
    TransformNode* hook = walk_->Find("zone_hook");
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(hook, nullptr);
    lamp->SetVisible(false);
    hook->SetVisible(false);
    ExpectPressedOn(lamp, "bg_lamp_glass");
    struct Case {
        const char* zone;
        const char* got;  // the start of why the step fails
    };
    const Case cases[] = {
        {"zone_hook", "ch1_WalkShed/bg_wall at ("},
        {"zone_floor", "ch1_WalkShed/bg_wall at ("},
        {"zone_rake", "ch1_WalkShed/zone_rake lies at ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        math::vector2 at;
        std::string expected;
        const std::string why = walk_->SightPoint(walk_->Find(c.zone), &at, &expected);
        EXPECT_EQ(why.rfind(c.got, 0), 0u) << why;
    }
    math::vector2 at;
    EXPECT_NE(walk_->SightPoint(walk_->Find("zone_rake"), &at).find("under the way ch1_WalkShed/zone_goto_WalkPorch"),
              std::string::npos);
}

// By sight a way is taken where its sign shows whole and owns its click: a
// picture drawn over its plate, or a zone lying over the plate that takes a
// click there, fails the step naming the scene's way and what hides it or
// takes its click. The plain walk takes each way all the same (a press on
// the arrow reaches it).
TEST_F(SightWalk, BySightAWaysSignShowsWholeAndOwnsItsClick) {
    struct Case {
        const char* target;
        const char* why;  // what the step fails with, then what hides or takes the sign; null: the way is taken
        const char* by;
    };
    const Case cases[] = {
        {"WalkYard", nullptr, nullptr},
        {"WalkPorch", " (way to Walk porch) is covered: ", " pixels of its plate show ch1_WalkSigns/bg_crate"},
        {"WalkShed", " (way to Walk shed) at (", ") reaches ch1_WalkSigns/zone_mat, not the way"},
    };
    walk::Options sight = Base(FixtureRun());
    sight.bySight = true;
    sight.taps = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string way = std::string("zone_goto_") + c.target;
        const std::string text = "start WalkSigns 1\nclick " + way + "\nexpect level " + c.target + " 1\n";
        FileRun run = RunText(sight, text);
        ASSERT_FALSE(run.lines.empty());
        const std::string& line = run.lines.back();
        if (!c.why) {
            EXPECT_EQ(run.code, 0) << line;
            continue;
        }
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(line.find("click " + way + ": expected ch1_WalkSigns/" + way + " seen, got "), std::string::npos)
            << line;
        EXPECT_NE(line.find("the sign of ch1_WalkSigns/" + way + c.why), std::string::npos) << line;
        EXPECT_NE(line.find(c.by), std::string::npos) << line;
        FileRun plain = RunText(Base(FixtureRun()), text);
        EXPECT_EQ(plain.code, 0) << plain.lines.back();
    }
}

// The walk by sight checks every zone against the manifests of its scene
// folders: one it cannot read fails the walk at its start rather than let
// every zone of its scenes pass unchecked.
TEST_F(SightWalk, BySightAFolderOfScenesThatCannotBeReadFailsTheWalk) {
    walk::Options sight = Base(FixtureRun());
    sight.bySight = true;
    sight.sceneDirs.push_back((home_.path() / "no-such-folder").string());
    walk::Walk walk(sight);
    EXPECT_FALSE(walk.Start());
    EXPECT_NE(walk.Failure().find("no-such-folder"), std::string::npos) << walk.Failure();
}

// Taps by sight on the fixture: the HUD's book button and the diary's close
// button, an item and a way all take the one-frame press.
TEST_F(SightWalk, TapsOnTheFixturesItemAndWay) {
    walk::Options o = Base(FixtureRun());
    o.taps = true;
    o.bySight = true;
    FileRun run = RunText(o,
                          "start WalkPorch 1\nclick Inventory/diary_start\nexpect visible Diary/bg_note_close\n"
                          "click Diary/bg_note_close\nclick item_ch1_WalkCoin\nexpect item ch1_WalkCoin\n"
                          "click zone_goto_WalkYard\nexpect level WalkYard 1\n");
    EXPECT_EQ(run.code, 0) << run.lines.back();
}

// Chapter 6's window plays a one-second movie over the cell and comes back
// with the HUD. A press begun during the movie where the HUD's "Pause" comes
// back and let go once the HUD is back belongs to the movie: it does not
// pause the game. A press begun after the movie does.
TEST_F(SightWalk, APressBegunDuringAMovieIsNotTheHudsWhenLetGoAfterIt) {
    walk::Options o = Base(GameRun());
    o.taps = true;
    Start(o);
    Steps({"start CellWindow 6", "expect level CellWindow 6"});
    TransformNode* pause = walk_->Find("Inventory/Pause");
    ASSERT_NE(pause, nullptr);
    math::vector2 on;
    ASSERT_TRUE(walk_->PointOn(pause, &on));
    Steps({"click zone_window &"});
    ASSERT_NE(walk_->Find("Movie_widescreen/VideoSkip"), nullptr) << "the movie began";
    ASSERT_TRUE(walk_->PressAt(on));
    int held = 0;
    auto hudBack = [] {
        PaneObject* hud = Panel("Inventory");
        return hud && hud->IsInteractive(true) && !Panel("Movie_widescreen");
    };
    while (!hudBack() && held < 600) {
        ASSERT_TRUE(walk_->Frames(1));
        ++held;
    }
    ASSERT_LT(held, 600) << "the movie ended";
    ASSERT_GT(held, 5) << "pressed while the movie played";
    ASSERT_TRUE(walk_->Frames(3));
    ASSERT_TRUE(walk_->Release());
    ASSERT_TRUE(walk_->Frames(3));
    EXPECT_EQ(Panel("DemoPause"), nullptr) << "the press begun during the movie paused the game";
    Steps({"click Inventory/Pause"});
    EXPECT_NE(Panel("DemoPause"), nullptr) << "a press begun after the movie";
}

}  // namespace
