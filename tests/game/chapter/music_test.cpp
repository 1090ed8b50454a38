// The chapter music (game.music.*): the forced main track, the draws among a
// chapter's tracks, the 10-s pause after a track that counts only while no
// track plays, the hold, and a track the music manager refuses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "platform/base/Crt.h"
#include "tests/game/chapter/ChapterFixture.h"

namespace chaptertest {
namespace {

// Calls the chapter manager's music methods and compares the track names that reached the music
// manager with those a chapter may ask for. MusicAsked() hands over the names gathered since its
// last call and empties the list, so each check sees just the requests made after the one before,
// and some calls drop the result to clear it. A stop shows up there as the name "null". Starts,
// stops, holds and the pause timer share one manager within a test, so the order of calls decides
// each result.
class music : public ChapterTest {
protected:
    void EndTrack() {
        // The end is only marked here; the frame after it lets the manager take notice and set its
        // pause.
        MusicManager::Instance()->SetTrackEnded();
        Frame();
    }
};

TEST_F(music, AForcedStartTakesTheChaptersFirstTrackEvenWhileHeld) {
    manager_->PlayChapterMusic(5, true);
    EXPECT_EQ(MusicAsked(), std::vector<std::string>{"qh_twilight"});
    EXPECT_TRUE(manager_->IsMusicPlaying());
    manager_->StopMusic(true);
    EXPECT_EQ(MusicAsked(), std::vector<std::string>{"null"});
    // The stop above set the hold, so an unforced start asks for nothing.
    manager_->PlayChapterMusic(4, false);
    EXPECT_TRUE(MusicAsked().empty());
    manager_->PlayChapterMusic(4, true);
    EXPECT_EQ(MusicAsked(), std::vector<std::string>{"Classical_Haunted_Thriller_Theme"});
    EXPECT_TRUE(manager_->IsMusicHeld()) << "a forced start keeps the hold";
}

TEST_F(music, ADrawPicksOnlyAmongTheChaptersTracks) {
    // A fixed seed makes the 300 draws the same on each run.
    platform::Srand(7);
    std::set<std::string> drawn;
    for (int i = 0; i < 300; ++i) {
        // A playing track would block the next draw, so each pass stops it first, without a hold.
        // The stop adds a "null" of its own, which the loop below leaves out.
        manager_->StopMusic(false);
        manager_->PlayChapterMusic(5, false);
        for (const std::string& name : MusicAsked())
            if (name != "null") drawn.insert(name);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"qh_twilight", "qh_dream", "qh_quill_hart"}));
}

TEST_F(music, AChapterOutsideOneToEightPlaysNothing) {
    for (int32_t none : {0, 9, -1}) {
        SCOPED_TRACE(none);
        for (bool forced : {false, true}) manager_->PlayChapterMusic(none, forced);
        EXPECT_TRUE(MusicAsked().empty());
        EXPECT_FALSE(manager_->IsMusicPlaying());
    }
}

TEST_F(music, ARefusedTrackLeavesTheChapterIdleAndTheNextCallDrawsAgain) {
    MusicManager::Instance()->Disable();
    for (int i = 0; i < 2; ++i) {
        manager_->PlayChapterMusic(1, false);
        // A refused track still counts as asked for: one request per pass, yet nothing plays, so
        // the second pass draws again.
        EXPECT_EQ(MusicAsked().size(), 1u);
        EXPECT_FALSE(manager_->IsMusicPlaying());
    }
    // No callback was set for a refused track.
    MusicManager::Instance()->SetTrackEnded();
    Frame();
    // Below zero means no pause is running: the end signal of a track that never started must not
    // begin the 10 seconds.
    EXPECT_LT(manager_->GetMusicPauseTimer(), 0.0f);

    MusicManager::Instance()->Enable();
    MusicAsked();
    manager_->PlayChapterMusic(1, false);
    EXPECT_EQ(MusicAsked().size(), 1u);
    EXPECT_TRUE(manager_->IsMusicPlaying());
    manager_->PlayChapterMusic(1, false);
    EXPECT_TRUE(MusicAsked().empty()) << "a track plays";
}

TEST_F(music, AfterATrackTenSecondsPassWhileNothingPlays) {
    manager_->PlayChapterMusic(1, true);
    MusicAsked();
    EndTrack();
    EXPECT_FALSE(manager_->IsMusicPlaying());
    EXPECT_FLOAT_EQ(manager_->GetMusicPauseTimer(), 10.0f);
    // 10 s less 4 s leaves 6 s, and an unforced start within them stays silent.
    Run(4.0f);
    EXPECT_NEAR(manager_->GetMusicPauseTimer(), 6.0f, 0.01f);
    manager_->PlayChapterMusic(1, false);
    EXPECT_TRUE(MusicAsked().empty());

    // A forced track stops the count while it plays.
    manager_->PlayChapterMusic(2, true);
    EXPECT_EQ(MusicAsked(), std::vector<std::string>{"Vampire_Night_Ambience"});
    Run(3.0f);
    EXPECT_NEAR(manager_->GetMusicPauseTimer(), 6.0f, 0.01f);
    EndTrack();
    // The second end sets the full 10 s anew and does not add to the 6 s left over.
    EXPECT_FLOAT_EQ(manager_->GetMusicPauseTimer(), 10.0f);
    // 9.9 s leave 0.1 s of pause, still enough to block a start; the 0.2 s below carry the timer
    // past zero.
    Run(9.9f);
    manager_->PlayChapterMusic(1, false);
    EXPECT_TRUE(MusicAsked().empty());
    Run(0.2f);
    manager_->PlayChapterMusic(1, false);
    EXPECT_EQ(MusicAsked().size(), 1u);
    EXPECT_TRUE(manager_->IsMusicPlaying());
}

TEST_F(music, AHoldLastsUntilAChapterChangeOrAStopWithoutIt) {
    const struct {
        const char* end;
    } cases[] = {{"chapter"}, {"stop"}};
    int32_t next = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        manager_->StopMusic(true);
        manager_->PlayChapterMusic(1, false);
        EXPECT_FALSE(manager_->IsMusicPlaying());
        EXPECT_EQ(MusicAsked(), std::vector<std::string>{"null"});
        if (std::string(c.end) == "chapter") {
            auto command = std::make_unique<GameCommand>("AddPanel", "FrameBig", next, 0.0f, -1.0f, 0);
            EXPECT_FALSE(manager_->ChangeChapter(next++, command));
        } else {
            manager_->StopMusic(false);
        }
        EXPECT_FALSE(manager_->IsMusicHeld());
        // Lifting the hold asks for "null" once more, by either road; the start below then plays
        // at once, with no pause to wait out.
        EXPECT_EQ(MusicAsked(), std::vector<std::string>{"null"});
        manager_->PlayChapterMusic(1, false);
        EXPECT_EQ(MusicAsked().size(), 1u);
        EXPECT_TRUE(manager_->IsMusicPlaying());
        // A track of no chapter-1 row last: the music manager refuses the
        // track it was asked for last, and the next case draws from chapter 1.
        manager_->PlayChapterMusic(8, true);
        MusicAsked();
    }
}

}  // namespace
}  // namespace chaptertest
