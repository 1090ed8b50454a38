// The audio managers with other threads: a binary definition file read on a
// loading thread (its loaders run inside the application lock; the lock
// ranks are checked in debug builds) while the main thread plays, and the
// music thread started, played, ducked and ended again and again.
#include "tests/audio/AudioTestUtil.h"

#include <chrono>
#include <thread>

#include "platform/sys/Clock.h"

namespace audiotest {
namespace {

constexpr auto kHang = std::chrono::seconds(60);  // bounds waits that only fail when something hangs

using ThreadTest = AudioTest;

TEST_F(ThreadTest, ABinaryDefinitionFileOnALoadingThread) {
    MusicManager::SetThreadStarts(true);  // the loading thread starts the music thread, in the lock
    DataLoader loader;
    SetDataLoader(&loader);
    ResetLoadingState();
    const std::string path = std::string(QH_BINARY_DIR) + "/fixtures/audio/threaded.xmlb";
    loader.AddLoadingFile(path.c_str(), 5);
    ASSERT_TRUE(loader.LoadDocument(path.c_str(), nullptr, false));
    // The main thread looks sounds and tracks up while they are added.
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    int played = 0;
    while (GetLoadingThreadCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        played += Sounds()->Play("t_wav", -1.0f) != -1 ? 1 : 0;
        Sounds()->Update(0.0f);
        PlayMusic(played % 2 ? "t_track" : "t_mono", -1.0f);
        std::this_thread::yield();
    }
    ASSERT_EQ(GetLoadingThreadCount(), 0);
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);  // one step per "Sound" element

    for (const char* name : {"t_wav", "t_stereo8", "t_whole", "t_stream"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Sounds()->FindSound(name), nullptr);
    }
    EXPECT_EQ(Sounds()->FindSound("t_missing"), nullptr);
    EXPECT_FLOAT_EQ(Sounds()->FindSound("t_wav")->volume, 0.5f);
    EXPECT_TRUE(Sounds()->FindSound("t_stream")->IsStreamed());
    MUSIC_DESCRIPTOR track;
    ASSERT_TRUE(Music()->FindTrack("t_track", &track));
    EXPECT_FALSE(track.loop);
    EXPECT_FLOAT_EQ(track.volume, 0.8f);
    ASSERT_TRUE(Music()->FindTrack("t_mono", &track));
    EXPECT_TRUE(track.loop);
    EXPECT_FLOAT_EQ(track.volume, 0.0f);
    EXPECT_NE(Sounds()->Play("t_stream", -1.0f), -1);

    singletons_.Reset();
    SetDataLoader(nullptr);
    ResetLoadingState();
}

// Each round makes the music manager, starts its thread, plays, ducks and
// destroys it; the destructor ends the thread, asleep or in a step, every time.
TEST_F(ThreadTest, StartPlayDuckDestroyAHundredTimes) {
    ASSERT_TRUE(Load(R"(<Sounds/>)"));
    ASSERT_NE(Sounds()->GetDevice(), nullptr);
    MusicManager::SetThreadStarts(true);
    MUSIC_DESCRIPTOR track;
    track.path = SoundFixture("stereo44k.ogg");
    track.volume = 1.0f;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds on a virtual clock, whose sleepers wait for advances.
        std::unique_ptr<platform::ScopedFakeClock> clock;
        if (round % 2) clock = std::make_unique<platform::ScopedFakeClock>();
        MusicManager* music = Music();
        music->AddTrack("a", track);
        music->AddTrack("b", track);
        music->Start();
        EXPECT_GT(music->Play(round % 3 ? "a" : "b"), 0);
        music->Duck(2.0f, 0.3f);
        if (clock) (*clock)->AdvanceMs(60);
        Pump(480);
        Singleton<MusicManager>::Destroy();
    }
}

}  // namespace
}  // namespace audiotest
