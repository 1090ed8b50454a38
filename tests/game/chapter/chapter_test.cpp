// Chapter changes (game.chapter.*): the loading screens and their resource
// masks, the texture switch after the screen's time, the command that waits
// for it, the diary's chapter, chapter 3's code, and a missing screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameFlags.h"
#include "game/MovieCallbacks.h"
#include "game/SceneFactory.h"
#include "player/Profile.h"
#include "game/qhDiary.h"
#include "scene/SpriteText.h"
#include "tests/game/chapter/ChapterFixture.h"
#include "ui/PanelManager.h"

namespace chaptertest {
namespace {

using gametest::TestLevel;

class chapter : public ChapterTest {
protected:
    void TearDown() override {
        // The chapter's own classes (linked in) come back after a stand-in.
        for (const auto& [name, make] : replaced_) {
            UnregisterSceneClass(name.c_str());
            if (make) RegisterSceneClass(name.c_str(), make);
        }
        ChapterTest::TearDown();
    }
    // The stand-in is made for the class's rows until the test ends.
    bool StandIn(const char* className, SceneMaker make) {
        // The old maker has to be looked up before the class is unregistered, or there would be
        // nothing left to restore.
        replaced_.emplace_back(className, FindSceneClass(className));
        UnregisterSceneClass(className);
        return RegisterSceneClass(className, make);
    }
    std::vector<std::pair<std::string, SceneMaker>> replaced_;
    // The defaults give a movie that opens at once. With kind 1 and no delay it goes through a
    // fade, and a delay of 0 or more seconds, such as 2, puts it in the timed queue.
    static std::unique_ptr<GameCommand> Movie(int32_t chapterOf, float delay = -1.0f, int32_t kind = 0) {
        return std::make_unique<GameCommand>("StartMovie", "Main_Cementery", chapterOf, 0.3f, delay, kind);
    }
    // Gives an empty string when the panel, the model or its text is absent, so a check for ""
    // also passes without a text. Zero codes are skipped, and the narrowing to char suits only
    // plain ASCII texts.
    static std::string TextOf(PaneObject* pane, const char* name) {
        auto* model = pane ? pane->FindChild<Model>(name) : nullptr;
        std::string out;
        if (model && model->FindTextSprite())
            for (char16_t c : model->FindTextSprite()->GetCharCodes())
                if (c) out += static_cast<char>(c);
        return out;
    }
    // Works on a list of references taken beforehand; one whose panel has already gone gives null
    // and is skipped.
    void ReleaseAllPanels() {
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
    }
};

// The result and the command go together. True means nothing has to load and the caller still owns
// the command; false means a load has begun and the command was taken, leaving the caller's
// pointer null. The values 0, -1 and 9 are no chapters, and 4 counts as a change only the first
// time.
TEST_F(chapter, ANoChapterOrTheLoadedOneLoadsNothing) {
    for (int32_t none : {0, -1, 9}) {
        SCOPED_TRACE(none);
        auto command = Movie(none);
        EXPECT_TRUE(manager_->ChangeChapter(none, command));
        EXPECT_NE(command, nullptr) << "the caller keeps its command";
        EXPECT_EQ(manager_->GetChapter(), -1);
        EXPECT_EQ(Panels()->FindPanel("*Loading"), nullptr);
    }
    auto first = Movie(4);
    EXPECT_FALSE(manager_->ChangeChapter(4, first));
    EXPECT_EQ(first, nullptr);
    // Closes the screen opened by the first change, so the search at the end could only find a
    // newly opened one.
    ReleaseAllPanels();
    auto again = Movie(4);
    EXPECT_TRUE(manager_->ChangeChapter(4, again));
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(Panels()->FindPanel("*Loading"), nullptr);
}

// The mask is the chapter's own bit, 1 shifted left by chapter minus 1, plus the shared bit 0x200.
// Chapter 6 gives 0x20 and so 0x220; chapter 8 gives 0x80 and so 0x280.
TEST_F(chapter, EachChapterShowsItsScreenWithItsMask) {
    const struct {
        int32_t chapter;
        const char* panel;
        uint32_t mask;
        const char* back;  // null: the screen has no picture to change
        const char* caption;
    } cases[] = {
        {1, "GameLoading", 0x201, nullptr, ""},
        {2, "CHLoading", 0x202, "LCDay", "Chapter two"},
        {6, "CHLoading", 0x220, "LCNight", "Chapter six"},
        {8, "CHLoading", 0x280, "LCDay", ""},  // its texts are not in the table: the data's stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        // Shown again for each case, so that finding it hidden is the work of this change and not
        // of the one before.
        Gfx::Instance()->ShowCursor();
        StandInCalls().clear();
        auto command = Movie(c.chapter);
        EXPECT_FALSE(manager_->ChangeChapter(c.chapter, command));
        // The chapter number changes at once, while the command is still waiting for the pictures.
        EXPECT_EQ(manager_->GetChapter(), c.chapter);
        EXPECT_NE(manager_->GetPendingAfterLoading(), nullptr);
        PaneObject* screen = Open(c.panel);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(screen->GetValue()), c.mask);
        EXPECT_FALSE(Gfx::Instance()->IsCursorShown());
        // Only the screen with a changing picture plays the sound; chapter 1's screen opens
        // without it.
        EXPECT_EQ(Lines("PlaySoundEffect inter-chapter").size(), c.back ? 1u : 0u);
        if (c.back) {
            EXPECT_TRUE(Looks(screen->FindChild<Model>("back"), c.back));
            EXPECT_EQ(TextOf(screen, "caption"), c.caption);
        }
        ReleaseAllPanels();
    }
}

// The code is padded with zeros to a width of four in which the sign counts, so -1 becomes "-001".
// A longer number is not cut: 12345 keeps its five digits.
TEST_F(chapter, ChapterThreeWritesItsCodeInFourDigits) {
    const struct {
        int32_t flag;  // -1: absent
        const char16_t* code;
    } cases[] = {{42, u"0042"}, {-1, u"-001"}, {12345, u"12345"}};
    EXPECT_EQ(GetGlobalFlag("ch3_code"), -1) << "absent";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        SetGlobalFlag("ch3_code", c.flag);
        auto command = Movie(3);
        ASSERT_FALSE(manager_->ChangeChapter(3, command));
        EXPECT_EQ(std::u16string(Panels()->GetLocalisation("ID_CH3_CODE")), c.code);
        // Moves to another chapter before the next case. Asking for chapter 3 while it is loaded
        // changes nothing, and the code would not be written again.
        auto away = Movie(4);
        manager_->ChangeChapter(4, away);
        ReleaseAllPanels();
    }
}

// Compares with DiaryChapterOf(5) and not with 5, since the diary keeps its chapter as that
// function maps it.
TEST_F(chapter, TheDiaryFollowsTheChapter) {
    auto command = Movie(5);
    ASSERT_FALSE(manager_->ChangeChapter(5, command));
    EXPECT_EQ(qhDiary::Instance()->GetState().chapter, qhDiary::DiaryChapterOf(5));
}

// The chapter's textures switch once the screen has shown for 3 s; then the
// waiting command runs, and its own chapter change has nothing to do.
TEST_F(chapter, TheBlocksLoadAfterThreeSecondsThenTheCommandRuns) {
    // Chapter 1's screen has the mask 0x201, which shares a bit with 0x1 but none with 0x2, so of
    // the two blocks only "box.png" may load.
    Gfx* gfx = Gfx::Instance();
    // The font's picture in chapter 1's block, a picture nobody has in chapter 2's.
    gfx->InsertTextureBlock("box.png", 0x1);
    gfx->InsertTextureBlock("chapter2.png", 0x2);
    // Null because the panel is not open yet: the movie has become the command waiting behind the
    // screen.
    ASSERT_EQ(manager_->StartMovie("Main_Cementery", 1, false, true), nullptr);
    ASSERT_NE(Open("GameLoading"), nullptr);
    Run(2.9f);
    EXPECT_TRUE(gfx->GetLoadedBlocks().empty());
    EXPECT_EQ(Open("Main_Cementery"), nullptr);
    EXPECT_NE(manager_->GetPendingAfterLoading(), nullptr);
    // Brings the total to 3.1 s, just past the switch at 3 s. The loop below allows a few more
    // frames for the command to run, with a limit so that a failure ends the test.
    Run(0.2f);
    for (int i = 0; i < 5 && !Open("Main_Cementery"); ++i) Frame();
    ASSERT_EQ(gfx->GetLoadedBlocks().size(), 1u);
    EXPECT_EQ(gfx->GetLoadedBlocks()[0].name, "box.png");
    EXPECT_NE(gfx->GetLoadedBlocks()[0].handle, -1);
    EXPECT_NE(Open("Main_Cementery"), nullptr);
    EXPECT_EQ(manager_->GetPendingAfterLoading(), nullptr);
    EXPECT_EQ(manager_->GetChapter(), 1);
    // The movie hides the cursor again; the loading end had shown it.
    EXPECT_EQ(LogText(), "");
}

// Once the next chapter's screen opens, the chapter before lets go of its
// pictures (no scene of it is drawn behind the screen), while the shared
// ones stay; the new chapter's pictures still wait for the screen's time.
TEST_F(chapter, TheChapterBeforeLetsGoOfItsPicturesWhenTheNextScreenOpens) {
    // Three blocks, one for each fate: "box.png" (0x1) goes with chapter 1, "shared.png" (0x200)
    // is in both masks and stays, and "chapter2.png" (0x2) comes only with mask 0x202.
    Gfx* gfx = Gfx::Instance();
    gfx->InsertTextureBlock("box.png", 0x1);
    gfx->InsertTextureBlock("shared.png", 0x200);
    gfx->InsertTextureBlock("chapter2.png", 0x2);
    // Sorted, so the checks depend on which blocks are loaded and not on the order they were
    // loaded in.
    auto names = [gfx] {
        std::vector<std::string> out;
        for (const Gfx::LoadedBlock& block : gfx->GetLoadedBlocks()) out.push_back(block.name);
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(manager_->StartMovie("Main_Cementery", 1, false, true), nullptr);
    Run(3.1f);
    for (int i = 0; i < 5 && !Open("Main_Cementery"); ++i) Frame();
    ASSERT_EQ(names(), (std::vector<std::string>{"box.png", "shared.png"}));

    ASSERT_EQ(manager_->StartMovie("Main_Cementery", 2, false, true), nullptr);
    ASSERT_NE(Open("CHLoading"), nullptr);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.png"});
    Run(2.9f);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.png"});
    Run(0.2f);
    // Waits for the pending command to go and not for the panel, since "Main_Cementery" may still
    // be open from chapter 1.
    for (int i = 0; i < 5 && manager_->GetPendingAfterLoading(); ++i) Frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"chapter2.png", "shared.png"}));
    EXPECT_EQ(manager_->GetChapter(), 2);
}

// Calls the end of loading by hand and checks that the command then takes the route its delay and
// kind ask for: opened at once, faded to, or queued. Each case names a different chapter, so each
// one is a real change that takes the command.
TEST_F(chapter, TheWaitingCommandRunsAsACommandWould) {
    TestLevel* level = NewLevel("x");
    const struct {
        int32_t chapter;
        float delay;
        int32_t kind;
        bool open, fading, queued;
    } cases[] = {
        {2, -1.0f, 0, true, false, false},
        {4, -1.0f, 1, false, true, false},
        {5, 2.0f, 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        auto command = Movie(c.chapter, c.delay, c.kind);
        // Set in all three cases, yet only the queued command may lock the level's input; the
        // other two must leave "level x lock" out of the trace.
        command->lockWhenQueued = true;
        ASSERT_FALSE(manager_->ChangeChapter(c.chapter, command));
        Trace();
        manager_->OnChapterLoaded();
        EXPECT_EQ(manager_->GetPendingAfterLoading(), nullptr);
        EXPECT_EQ(Open("Main_Cementery") != nullptr, c.open);
        EXPECT_EQ(manager_->GetFadeCommand() != nullptr, c.fading);
        EXPECT_EQ(manager_->GetTimedCommands().size(), c.queued ? 1u : 0u);
        EXPECT_EQ(Saw("level x lock"), c.queued);
        // Undoes the lock of the queued case, so it does not carry on into what follows.
        level->SetInputLock(false);
        // What runs later finds its chapter loaded.
        Run(3.5f);
        // The 3.5 s just run cover both the 2 s delay of the queued case and the 3 s of the
        // loading screen.
        EXPECT_NE(Open("Main_Cementery"), nullptr);
        EXPECT_EQ(Panels()->FindPanel("*Loading"), nullptr);
        EXPECT_EQ(manager_->GetChapter(), c.chapter);
        ReleaseAllPanels();
    }
    delete level;
}

// A scene that counts how often it was told the difficulty.
class CountingScene : public qhAdventure {
public:
    // Counts the call and still passes it on, so the scene behaves like an ordinary one.
    void ApplyDifficulty() override {
        ++applied;
        qhAdventure::ApplyDifficulty();
    }
    int applied = 0;
};
qhAdventure* MakeCounting() { return new CountingScene(); }

// The first scene asks for the difficulty and hears of the choice twice;
// any other scene once.
TEST_F(chapter, TheChoiceIsThePlayersAndTheFirstSceneHearsItAgain) {
    // Both scenes are swapped for the counting class. The dynamic_cast below fails with null if
    // the factory made anything else.
    ASSERT_TRUE(StandIn("qhAdvCh1_StairsDoor", &MakeCounting));
    ASSERT_TRUE(StandIn("qhAdvCh1_Room1", &MakeCounting));
    PaneObject* choice = Panels()->AddPanel("DifficultyChoice", nullptr);
    ASSERT_NE(choice, nullptr);
    const struct {
        const char* scene;
        const char* button;
        int32_t difficulty;
        const char16_t* text;
        int applied;
    } cases[] = {
        {"StairsDoor", "Nightmare", 2, u"Nightmare", 2},
        {"StairsDoor", "Piece of Cake", 1, u"Piece of cake", 2},
        {"Room1", "Nightmare", 2, u"Nightmare", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        // The scene of the case before must be gone, so that the choice reaches only the new one,
        // whose counter starts at 0.
        LeaveScenes();
        auto* scene = dynamic_cast<CountingScene*>(manager_->CreateScene(c.scene, 1, "", -1));
        ASSERT_NE(scene, nullptr);
        // The button's name decides the difficulty: "Nightmare" gives 2 and "Piece of Cake" gives
        // 1. The text shown is a separate string, with a small c in "cake".
        movies::DifficultyAction(choice->FindChild<PanelControl>(c.button));
        EXPECT_EQ(manager_->GetDifficulty(), c.difficulty);
        EXPECT_EQ(std::u16string(Panels()->GetLocalisation("ID_DIF_Current")), c.text);
        EXPECT_EQ(scene->applied, c.applied);
    }
}

// The difficulty is kept with the player. With the profile destroyed it reads -1, and setting 2
// does not change that, though the text shown still follows the choice.
TEST_F(chapter, WithoutAPlayerOnlyTheTextChanges) {
    Profile::Destroy();
    ASSERT_EQ(qhUnique::Current(), nullptr);
    EXPECT_EQ(manager_->GetDifficulty(), -1);
    manager_->SetDifficulty(2);
    EXPECT_EQ(manager_->GetDifficulty(), -1);
    EXPECT_EQ(std::u16string(Panels()->GetLocalisation("ID_DIF_Current")), u"Nightmare");
}

// The test's name matters: the fixture looks for "WithoutItsScreen" in it and then leaves the
// loading panels out, so renaming the test would bring the screens back. Chapters 1 and 3 cover
// the two screens.
TEST_F(chapter, WithoutItsScreenTheBlocksSwitchAtOnceAndTheCommandRuns) {
    for (int32_t c : {1, 3}) {
        SCOPED_TRACE(c);
        // The log is compared as a whole below, so the line of the chapter before has to be
        // cleared first.
        ClearLog();
        manager_->StartMovie("Main_Cementery", c, false, true);
        Frame();
        Frame();
        const std::string panel = c == 1 ? "GameLoading" : "CHLoading";
        EXPECT_EQ(LogText(), "can't open panel:" + panel + "\n");
        EXPECT_EQ(manager_->GetChapter(), c);
        EXPECT_EQ(manager_->GetPendingAfterLoading(), nullptr);
        EXPECT_NE(Open("Main_Cementery"), nullptr);
    }
}

}  // namespace
}  // namespace chaptertest
