// A quick tap on a movie's skip button (the pointer's move, the press and the
// release delivered to the window in one frame) ends the movie and nothing
// more: the scene that follows never opens paused, whether the tap comes
// while the movie plays, in its last frame (the movie ends on its own under
// the press) or in the frame right after it ended, nor a few frames later,
// when the skip button is gone from where it stood.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Application.h"
#include "game/qhGameManager.h"
#include "platform/win/Keys.h"
#include "tests/common/WalkFixture.h"

namespace {

class MovieTap : public testutil::FlowWalkTest {
protected:
    // Chapter 3's mine movie, entered from a scene as the story enters it:
    // the fade, the movie, then the fade into "Koridor1" with its HUD.
    void StartMovie() {
        std::filesystem::remove_all(DataFolder());
        walk::Options o;
        o.taps = true;
        ASSERT_NO_FATAL_FAILURE(StartWalk(o));
        Steps({"start CellWindow 6", "expect level CellWindow 6"});
        if (HasFatalFailure()) return;
        qhGameManager::Instance()->StartMovieThenAdventure("Main_Mine", 3, 3, "Koridor1", true, true);
        for (int guard = 0; guard < 600 && !Open("Movie_widescreen"); ++guard) ASSERT_TRUE(walk_->Frames(1));
        ASSERT_NE(Open("Movie_widescreen"), nullptr) << "the movie began";
    }
    static bool MovieOn() { return Open("Movie_widescreen") != nullptr; }
};

TEST_F(MovieTap, ATapOnTheSkipNeverOpensTheSceneThatFollowsPaused) {
    // The movie's frames, its skip button shown, and where a tap lands on it.
    ASSERT_NO_FATAL_FAILURE(StartMovie());
    int frames = 0;
    math::vector2 skipAt;
    bool skipSeen = false;
    while (MovieOn() && frames < 2000) {
        TransformNode* skip = walk_->Find("Movie_widescreen/VideoSkip");
        if (!skipSeen && skip && skip->IsVisible(false) && walk_->PointOn(skip, &skipAt)) skipSeen = true;
        ASSERT_TRUE(walk_->Frames(1));
        ++frames;
    }
    ASSERT_FALSE(MovieOn()) << "the movie ended on its own";
    ASSERT_TRUE(skipSeen) << "the skip button showed";
    walk_.reset();

    // The tap's press frame, counted from the movie's first: its last frame
    // is `frames`.
    const struct {
        const char* name;
        int pressFrame;
    } cases[] = {
        {"while the movie plays", frames - 20},
        {"its press in the movie's second last frame, its release in the last", frames - 1},
        {"in the movie's last frame", frames},
        {"in the frame right after the movie ended", frames + 1},
        {"a few frames after it ended", frames + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartMovie());
        ASSERT_TRUE(walk_->Frames(c.pressFrame - 1));
        ASSERT_TRUE(walk_->TapAt(skipAt));
        std::string why;
        for (int guard = 0; guard < 600 && !walk_->Settled(&why); ++guard) ASSERT_TRUE(walk_->Frames(1));
        EXPECT_FALSE(MovieOn());
        EXPECT_EQ(SceneName(), "Koridor1");
        EXPECT_EQ(Open("DemoPause"), nullptr) << "the scene opened paused";
        EXPECT_EQ(GetGlobalPauseCount(), 0);
        walk_.reset();
    }
}

// A tap on the skip button ends the movie as Esc does: each, given at the
// same frame of the movie, ends it within the same few frames.
TEST_F(MovieTap, ATapOnTheSkipAndEscEachEndTheMovieWithinTheSameFewFrames) {
    ASSERT_NO_FATAL_FAILURE(StartMovie());
    int shownAt = 0;
    math::vector2 skipAt;
    for (; MovieOn() && shownAt < 2000; ++shownAt) {
        TransformNode* skip = walk_->Find("Movie_widescreen/VideoSkip");
        if (skip && skip->IsVisible(false) && walk_->PointOn(skip, &skipAt)) break;
        ASSERT_TRUE(walk_->Frames(1));
    }
    ASSERT_TRUE(MovieOn()) << "the skip button showed while the movie played";
    walk_.reset();

    // Frames from the tap or the key to the movie's end, both given a few
    // frames after the skip button showed.
    auto framesToEnd = [&](bool tap) {
        int frames = -1;
        StartMovie();
        if (HasFatalFailure() || !walk_->Frames(shownAt + 5)) return frames;
        if (!MovieOn()) return frames;
        if (!(tap ? walk_->TapAt(skipAt) : walk_->TapKey(platform::win::VK_ESCAPE))) return frames;
        for (frames = 0; MovieOn() && frames < 600; ++frames)
            if (!walk_->Frames(1)) return -1;
        walk_.reset();
        return frames;
    };
    const int byTap = framesToEnd(true);
    const int byEsc = framesToEnd(false);
    ASSERT_GE(byTap, 0) << "the tap was given while the movie played";
    ASSERT_GE(byEsc, 0) << "Esc was given while the movie played";
    // A few frames: far fewer than the movie has left (hundreds).
    EXPECT_LE(byTap, 30);
    EXPECT_LE(byEsc, 30);
    EXPECT_LE(std::abs(byTap - byEsc), 3) << "the tap took " << byTap << " frames, Esc " << byEsc;
}

}  // namespace
