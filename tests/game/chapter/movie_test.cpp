// What follows a movie (game.movie.*): the story's order, a command left
// waiting for the movie, the way back to the cut-scene gallery, the intro's
// steps with the rain under them, and the movie panels' callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Application.h"
#include "game/MovieCallbacks.h"
#include "scene/AnimationManager.h"
#include "tests/game/chapter/ChapterFixture.h"
#include "ui/PanelControl.h"

namespace chaptertest {
namespace {

// No movie has to play here. RunAfterMovie and the movie callbacks leave the next step in the
// manager, where the tests read it: GetFadeCommand is what the fade will start, and
// GetPendingAfterMovie is what will run once that next movie has ended.
class movie : public ChapterTest {
protected:
    void LoadData() override {
        ChapterTest::LoadData();
        // The chapters' loading is the chapter tests' own.
        manager_->SetChapterSwitching(false);
    }
    // The pointer is taken from its ref just before each release, so a panel that has gone by then
    // is passed over.
    void ReleaseAllPanels() {
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
    }
    // Nothing waits for the end of a movie any more; the fade waits for a movie nobody ends.
    void ForgetPending() { manager_->StartMovieThen("Main_Unlisted", -1, nullptr, true, true); }
    // Null when the panel is not open or has no such control. Open only finds a panel that is
    // there; it does not bring one up.
    PanelControl* Control(const char* panel, const char* name) {
        PaneObject* pane = Open(panel);
        return pane ? pane->FindChild<PanelControl>(name) : nullptr;
    }
};

TEST_F(movie, TheStoryOrderFollowsTheMovieThatEnded) {
    // A null in the last column means that the next movie has a row of its own to go on from.
    // Main_White_Paint leads to Main_P2, then Main_Cementery, then the phone call, and only there
    // does "StartAdventure Corridor 4" wait, for the end of the flashback. The chapter belongs to
    // the next step: Main_Origins is started with chapter 4, but leads to Main_Mine with chapter
    // 3.
    const struct {
        const char* ended;
        const char* next;  // the command the fade waits for: a movie, or the scene
        int32_t chapter;
        const char* then;  // what waits for that movie's end; null: nothing
    } cases[] = {
        {"Main_Photos of QH", "Main_P1", 5, "StartAdventure Hall 5"},
        {"Main_M2_Museum_Departing", "Main_House Picture", 2, "StartAdventure Gate 2"},
        {"Main_White_Paint", "Main_P2", 4, nullptr},
        {"Main_P2", "Main_Cementery", 4, nullptr},
        {"Main_Cementery", "Main_Cementery_Phone_Call", 4, nullptr},
        {"Main_Cementery_Phone_Call", "Main_Dad_house_Flashback", 4, "StartAdventure Corridor 4"},
        {"Main_death certificate", "Main_Origins", 4, nullptr},
        {"Main_Origins", "Main_Mine", 3, nullptr},
        {"Main_Mine", "Main_mine_knockout", 3, "StartAdventure Koridor1 3"},
        {"Main_Daughter Vamp", "Entrance", 7, nullptr},
        {"Main_talisman", "Main_TempleOpens", 6, nullptr},
        {"Main_TempleOpens", "Main_Vampire_explains", 6, nullptr},
        {"Main_Vampire_explains", "Main_temple_presentation", 6, nullptr},
        {"Main_temple_presentation", "Main_Death_of_traitor", 6, "StartAdventure Cell 6"},
        {"Main_Temple_destruction", "Main_Happy_end", 6, nullptr},
        {"Main_Happy_end", "Main_Vampire_queen", 6, nullptr},
        {"Main_Vampire_queen", "Main_Credits", 6, "NewPanel MainMenu -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ended);
        // A command left by the row before, such as "StartAdventure Hall 5" from the first, would
        // otherwise run in place of this row's story step.
        ForgetPending();
        PaneObject* ended = Panels()->AddPanel(c.ended, nullptr);
        ASSERT_NE(ended, nullptr);
        manager_->RunAfterMovie(ended);
        const GameCommand* fade = manager_->GetFadeCommand();
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->argument, c.next);
        EXPECT_EQ(fade->chapter, c.chapter);
        EXPECT_EQ(fade->kind, GameCommand::KIND_FADE);
        // This is the one row where the fade leads straight into a scene, so its command has
        // another name and the "skip" argument is not checked.
        const bool scene = std::string(c.ended) == "Main_Daughter Vamp";
        EXPECT_EQ(fade->name, scene ? "StartAdventure" : "StartMovie");
        if (!scene) {
            EXPECT_EQ(fade->second, "skip");
        }
        const GameCommand* then = manager_->GetPendingAfterMovie();
        EXPECT_EQ(then != nullptr, c.then != nullptr);
        // EXPECT_EQ does not stop the test, so a mismatch would still get this far with a null on
        // one side.
        if (then && c.then) {
            // Name, argument and chapter are joined by spaces to fit the table's text, as in
            // "NewPanel MainMenu -1".
            EXPECT_EQ(then->name + " " + then->argument + " " + std::to_string(then->chapter), c.then);
            EXPECT_EQ(then->kind, GameCommand::KIND_FADE);
            EXPECT_FLOAT_EQ(then->duration, 0.3f);
        }
        ReleaseAllPanels();
        if (scene) SetGlobalPause(false);  // the paused form's
    }
    // A movie outside the story's order is followed by nothing.
    ForgetPending();
    manager_->RunAfterMovie(Panels()->AddPanel("Main_Unlisted", nullptr));
    // Still the argument set by ForgetPending, which shows that RunAfterMovie left the fade alone.
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Main_Unlisted");
    EXPECT_EQ(manager_->GetPendingAfterMovie(), nullptr);
}

TEST_F(movie, ACommandLeftWaitingWinsOverTheStoryAndTheGallery) {
    // Three things could follow this movie: the gallery through this flag, the story, as Main_Mine
    // has a row there, and the command handed over below.
    manager_->SetReturnToGallery(true);
    // The waiting command passes to the manager by unique_ptr. The first flag is false, so the
    // movie opens at once and its panel is returned; ForgetPending passes true and leaves the
    // movie to the fade.
    PaneObject* mine = manager_->StartMovieThen("Main_Mine", -1,
                                                std::make_unique<GameCommand>("AddPanel", "FrameBig", -1, 0.0f, -1.0f, 0),
                                                false, true);
    ASSERT_NE(mine, nullptr);
    manager_->RunAfterMovie(mine);
    // The command has run and is used up. An empty fade shows that the story did not go on, and
    // the absent main menu that the gallery did not either.
    EXPECT_NE(Open("FrameBig"), nullptr);
    EXPECT_EQ(manager_->GetPendingAfterMovie(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(Open("MainMenu"), nullptr);
}

TEST_F(movie, TheGalleryGoesOnToTheIntrosLastMovieOrBackToTheMenu) {
    manager_->SetReturnToGallery(true);
    PaneObject* second = manager_->StartMovie("Main_Intro2", -1, false, true);
    ASSERT_NE(second, nullptr);
    // Starting the movie may have left calls behind; only those made by RunAfterMovie are to be
    // counted.
    StandInCalls().clear();
    manager_->RunAfterMovie(second);
    EXPECT_EQ(Lines("PlaySoundEffect rain_wind").size(), 1u);
    const int32_t rain = manager_->GetRainHandle();
    EXPECT_NE(rain, -1);
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    // The gallery goes from the second intro movie to the fourth. The third leads to the
    // new-player screen, as the next test shows.
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Main_Intro4");
    EXPECT_EQ(manager_->GetFadeCommand()->second, "skip");
    // A second pass keeps the one rain.
    manager_->RunAfterMovie(second);
    EXPECT_TRUE(Lines("PlaySoundEffect rain_wind").empty());

    // The gallery flag is still set, so the end of Main_Mine leads to the main menu and not to its
    // story successor. The rain has to stop with it: one stop call with the handle kept above, and
    // the handle back at -1.
    PaneObject* mine = manager_->StartMovie("Main_Mine", -1, false, true);
    ASSERT_NE(mine, nullptr);
    manager_->RunAfterMovie(mine);
    EXPECT_EQ(Lines("SoundManager::Stop #" + std::to_string(rain)).size(), 1u);
    EXPECT_EQ(manager_->GetRainHandle(), -1);
    EXPECT_NE(Open("MainMenu"), nullptr);
}

TEST_F(movie, TheIntroGoesFromMovieToMovieToTheNewPlayerAndIntoTheGame) {
    // The first movie ends by itself.
    PaneObject* first = manager_->StartMovie("Main_Intro1", 1, false, true);
    ASSERT_NE(first, nullptr);
    movies::IntroAnimComplete(first);
    ASSERT_NE(Open("Main_Intro2"), nullptr);
    EXPECT_TRUE(Control("Movie_widescreen", "Movie_widescreen")->IsEnabled());
    EXPECT_FLOAT_EQ(Control("Movie_widescreen", "VideoSkip")->GetDuration(), 1.0f);
    EXPECT_EQ(manager_->GetRainHandle(), -1);

    // The second is skipped; the third has no skip and the rain begins.
    movies::IntroAction(Control("Movie_widescreen", "VideoSkip"));
    ASSERT_NE(Open("Main_Intro3"), nullptr);
    EXPECT_FALSE(Control("Movie_widescreen", "Movie_widescreen")->IsEnabled());
    const int32_t rain = manager_->GetRainHandle();
    EXPECT_NE(rain, -1);

    // After the third, the new-player screen with the plain cursor.
    manager_->SetCursor(5);
    manager_->RunAfterMovie(Open("Main_Intro3"));
    EXPECT_NE(Open("NewProfile"), nullptr);
    EXPECT_EQ(manager_->GetRequestedCursor(), 0);
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    // The same handle as before: the rain goes on under the new-player screen without being
    // started again.
    EXPECT_EQ(manager_->GetRainHandle(), rain);

    // After the last, the game: the pause goes and the rain stops.
    ReleaseAllPanels();
    PaneObject* last = manager_->StartMovie("Main_Intro4", 1, false, true);
    ASSERT_NE(last, nullptr);
    // The pause is set just before the callback, so that a count of 0 afterwards shows that the
    // callback released it.
    SetGlobalPause(true);
    StandInCalls().clear();
    movies::VideoOverAction(last->FindChild<PanelControl>("skip"));
    // The button is disabled by its own click while the panel is still there, so it cannot be
    // pressed a second time during the fade.
    EXPECT_FALSE(last->FindChild<PanelControl>("skip")->IsEnabled());
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    const GameCommand* fade = manager_->GetFadeCommand();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->name, "StartAdventure");
    EXPECT_EQ(fade->argument, "HouseStairs");
    EXPECT_EQ(fade->chapter, 1);
    EXPECT_FLOAT_EQ(fade->duration, 0.8f);
    EXPECT_EQ(Lines("SoundManager::Stop #" + std::to_string(rain)).size(), 1u);
    EXPECT_EQ(manager_->GetRainHandle(), -1);
}

TEST_F(movie, TheWideButtonUnderAMovieOnlyMakesTheSkipButtonBlink) {
    PaneObject* mine = manager_->StartMovie("Main_Mine", -1, false, true);
    ASSERT_NE(mine, nullptr);
    // Starting the movie has hidden the pointer. The check makes sure of it, as the wide button
    // must be what brings the pointer back.
    ASSERT_FALSE(Gfx::Instance()->IsCursorShown());
    PanelControl* skip = Control("Movie_widescreen", "VideoSkip");
    // The same callback ends a movie when it is given the skip button. Given the wide button it
    // only shows the pointer and starts an animation on VideoSkip: the movie stays open, no fade
    // is set and the wide button stays enabled.
    movies::VideoOverAction(Control("Movie_widescreen", "Movie_widescreen"));
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    EXPECT_FLOAT_EQ(skip->GetDuration(), 0.4f);
    EXPECT_NE(AnimationManager::Instance()->FindAnimator(skip), nullptr);
    EXPECT_EQ(Open("Main_Mine"), mine);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_TRUE(Control("Movie_widescreen", "Movie_widescreen")->IsEnabled());

    // Played to its end, the movie goes on in the story.
    Gfx::Instance()->HideCursor();
    movies::VideoOverAnimComplete(mine);
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Main_mine_knockout");
}

TEST_F(movie, AMovieButtonPlaysItsMovieOutsideTheGallery) {
    // The gallery flag and the pause are both set beforehand, so that the callback has something
    // to clear.
    manager_->SetReturnToGallery(true);
    PaneObject* buttons = Panels()->AddPanel("MovieButtons", nullptr);
    ASSERT_NE(buttons, nullptr);
    SetGlobalPause(true);
    // The button carries the movie's name, and that name becomes the argument of the StartMovie
    // command. The chapter is -1, as the button belongs to no chapter.
    movies::StartMovieAction(buttons->FindChild<PanelControl>("Main_Mine"));
    EXPECT_FALSE(manager_->GetReturnToGallery());
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    const GameCommand* fade = manager_->GetFadeCommand();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->name, "StartMovie");
    EXPECT_EQ(fade->argument, "Main_Mine");
    EXPECT_EQ(fade->chapter, -1);
    EXPECT_EQ(fade->second, "skip");
}

}  // namespace
}  // namespace chaptertest
