// The cell and its window (scenes.ch6.Cell.*, scenes.ch6.CellWindow.*) and
// the chapter base's wrong torch (scenes.ch6.base.*): the first visit's
// track and the two clues of every entry; the ways shining until taken; the
// window's movie once, then the knife; the wall's torch answered by whether
// the real one is in the bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scenes/ch6/Cell.h"
#include "scenes/ch6/CellWindow.h"
#include "scenes/ch6/Corridor2.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Enters the chapter's scenes by name, clicks their zones and reads the outcome from scene flags,
// clue states, highlights, music requests and the inventory. The three fixtures add nothing to the
// chapter's own; they give the tests their group names. Time moves on through Run, so a check
// placed before it sees what the click did at once and a check after it sees the settled result.
// Stored flags outlive an entry, and the loops over the ways and the looks depend on that, while
// the torch cases empty the inventory first.
class Cell : public Ch6Test {};
class CellWindow : public Ch6Test {};
class base : public Ch6Test {};

TEST_F(Cell, TheFirstVisitStartsTheTrackAndEveryVisitOpensBothClues) {
    // Called for its side effect: music asked for before this point is dropped, so the next read
    // tells of this entry alone.
    MusicAsked();
    auto* cell = Go<qhAdvCh6_Cell>("Cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(MusicAsked().empty());
    EXPECT_EQ(cell->GetStage(), 0);
    EXPECT_EQ(Clue(0), kOpen);
    EXPECT_EQ(Clue(1), kOpen);

    cell = Go<qhAdvCh6_Cell>("Cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(MusicAsked().empty()) << "only the first visit";
    EXPECT_EQ(Clue(0), kOpen);
    EXPECT_EQ(Clue(1), kOpen);
}

TEST_F(Cell, BothWaysShineUntilTakenAndThenLead) {
    // The second case begins with the first way's mark already stored, so it also shows that
    // taking one way leaves the other one shining.
    const struct {
        const char* way;
        const char* other;
        const char* scene;
    } cases[] = {{"zone_goto_CellWindow", "zone_goto_Lock", "CellWindow"},
                 {"zone_goto_Lock", "zone_goto_CellWindow", "Lock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        auto* cell = Go<qhAdvCh6_Cell>("Cell");
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(HighlightOf(cell, c.way), nullptr);
        ASSERT_TRUE(Click(cell, c.way));
        // Read before any time passes: the mark is stored at the press, not when the next scene
        // arrives.
        EXPECT_EQ(SceneFlag("Cell", (std::string(c.way) + "_highlight").c_str()), 1);
        Run(1.0f, 0.02f);
        EXPECT_EQ(CurrentScene(), c.scene);
        cell = Go<qhAdvCh6_Cell>("Cell");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(HighlightOf(cell, c.way), nullptr) << "never again";
    }
    auto* cell = Go<qhAdvCh6_Cell>("Cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(HighlightOf(cell, "zone_goto_Lock"), nullptr);
}

TEST_F(CellWindow, TheFirstLookPlaysTheMovieAndTheEntryAfterItGivesTheKnife) {
    MusicAsked();
    auto* window = Go<qhAdvCh6_CellWindow>("CellWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKnifeState(), -1);
    EXPECT_NE(HighlightOf(window, "zone_window"), nullptr);
    // The movie takes the scene's place at once.
    ASSERT_TRUE(Click(window, "zone_window"));
    // The value goes from -1 (never looked) to 0 (movie asked for, knife still owed) to 1 (knife
    // given), the last step falling on the entry after the movie.
    EXPECT_EQ(SceneFlag("CellWindow", "ch6_Knife_taken"), 0);
    EXPECT_EQ(SceneFlag("CellWindow", "zone_window_highlight"), 1);
    PaneObject* movie = Open("Main_T1_Temple_prison");
    ASSERT_NE(movie, nullptr) << "no fade before the movie";
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    // The restart of the window scene waits behind the movie as a pending command; without it
    // nothing would lead to the entry that gives the knife.
    const GameCommand* then = manager_->GetPendingAfterMovie();
    ASSERT_NE(then, nullptr);
    EXPECT_EQ(then->name + " " + then->argument + " " + std::to_string(then->chapter), "StartAdventure CellWindow 6");
    EXPECT_FALSE(Has("ch6knife")) << "not before the movie";
    MusicAsked();

    // Ends the movie by hand instead of waiting for it, then leaves the restarted scene 0.8 s to
    // arrive.
    manager_->RunAfterMovie(movie);
    Run(0.8f, 0.02f);
    // The restart makes the earlier pointer stale, so the current scene is fetched anew; the cast
    // gives null if another scene stands there.
    window = dynamic_cast<qhAdvCh6_CellWindow*>(Current());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetKnifeState(), 1);
    EXPECT_EQ(SceneFlag("CellWindow", "ch6_Knife_taken"), 1);
    EXPECT_TRUE(Has("ch6knife"));
    EXPECT_EQ(Clue(1), kSettled);
    EXPECT_FALSE(MusicAsked().empty()) << "the chapter's track back after the movie";
    EXPECT_EQ(HighlightOf(window, "zone_window"), nullptr);

    // Later looks only tell, the knife comes once.
    for (const char* shown : {"$ID_CH6_Window_0", "$ID_CH6_Window_1"}) {
        ASSERT_TRUE(Click(window, "zone_window"));
        EXPECT_EQ(window->GetShownText(), shown);
        Run(0.5f, 0.02f);
    }
    EXPECT_EQ(manager_->GetPendingAfterMovie(), nullptr);
    window = Go<qhAdvCh6_CellWindow>("CellWindow");
    ASSERT_NE(window, nullptr);
    // A further entry with the flag at 1 must leave the count at 1, not raise it to 2.
    EXPECT_EQ(Inv()->FindRecord("ch6knife")->count, 1) << "one knife";
}

TEST_F(base, TheWallsTorchIsAnsweredByWhetherTheRealOneIsInTheBar) {
    const struct {
        const char* scene;
        bool torch;
    } cases[] = {{"Cell", false}, {"Cell", true}, {"Corridor2", false}, {"Corridor2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.torch ? " torch" : ""));
        // Without this the torch of the second case would still be in the bar for the third, which
        // expects none.
        Inv()->Clear();
        if (c.torch) { ASSERT_TRUE(Inv()->AddFromCenter("ch6Torch", false)); }
        platform::Srand(1);
        auto* scene = Go<qhAdvCh6>(c.scene);
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> shown;
        for (int click = 0; click < 2; ++click) {
            ASSERT_TRUE(Click(scene, "zone_wrong_fakel"));
            shown.push_back(scene->GetShownText());
            Run(0.5f, 0.02f);
        }
        if (c.torch) {
            EXPECT_EQ(shown[0], "$ID_CH6_Window_Fakel_Wrong2");
        } else {
            // The hint's two lines in turn.
            std::sort(shown.begin(), shown.end());
            // Sorted first, so either line may come first, but the same line twice fails.
            EXPECT_EQ(shown, (std::vector<std::string>{"$ID_CH6_Window_Fakel_Wrong1_0",
                                                       "$ID_CH6_Window_Fakel_Wrong1_1"}));
        }
        EXPECT_EQ(Has("ch6Torch"), c.torch) << "nothing changes";
    }
}

}  // namespace
}  // namespace ch6test
