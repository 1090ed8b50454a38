// Music: two streamed slots, the cross-fade, ducking, the switch, the end of a
// track that does not loop, and the slots' buffers across track changes. The
// music is stepped by hand (Update(0.02)); the thread's own tests are in
// thread_test.cpp.
#include "platform/sys/Diag.h"
#include "tests/audio/AudioTestUtil.h"

#include "core/Signal.h"

namespace audiotest {
namespace {

using namespace platform::dsound;

class MusicTest : public AudioTest {
protected:
    // Tracks a, A and b (4 s of stereo 44.1 kHz), c (the same at volume 0.5), "mono" (2 s of mono 22.05 kHz)
    // and "bad" (cut inside its headers).
    bool LoadTracks(const std::string& more = "") {
        return LoadMusic(R"(<Music name="a" val="@S/stereo44k.ogg" volume="1"/>
            <Music name="A" val="@S/stereo44k.ogg" volume="1"/>
            <Music name="b" val="@S/stereo44k.ogg" volume="1"/>
            <Music name="c" val="@S/stereo44k.ogg" volume="0.5"/>
            <Music name="mono" val="@S/mono22k.ogg" volume="1"/>
            <Music name="bad" val="@S/cut_headers.ogg" volume="1"/>)" +
                         more);
    }
};

TEST_F(MusicTest, TheLastRequestedTrackIsRefusedIgnoringCase) {
    ASSERT_TRUE(LoadTracks());
    EXPECT_STREQ(Music()->GetCurrentMusic(), "");
    const int32_t a = Music()->Play("a");
    ASSERT_GT(a, 0);
    EXPECT_EQ(MusicBuffer(a)->Bytes(), 4 * MusicManager::kPartBytes);
    EXPECT_EQ(Status(MusicBuffer(a)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Volume(MusicBuffer(a)), DSBVOLUME_MIN);  // the fade brings it in
    Steps(10);
    const int32_t level = Volume(MusicBuffer(a));
    EXPECT_EQ(Music()->Play("a"), -1);
    EXPECT_EQ(Music()->Play("A"), -1);  // a track of its own, but the name was asked for last
    EXPECT_EQ(Music()->Play("nothing"), -1);
    EXPECT_EQ(Music()->Play(nullptr), -1);
    EXPECT_STREQ(Music()->GetCurrentMusic(), "a");
    EXPECT_EQ(Volume(MusicBuffer(a)), level);  // the refusals changed nothing
    EXPECT_GT(PlayMusic("b", -1.0f), 0);
    EXPECT_STREQ(Music()->GetCurrentMusic(), "b");
}

// The configuration's loader sets the cross-fade time inside the application
// lock (rank 1), where the music lock may not be taken: the lock checker
// aborts the process if it is.
TEST_F(MusicTest, TheFadeTimeIsSetInsideTheApplicationLock) {
    platform::CriticalSection application{platform::kRankApplication, "application"};
    {
        platform::CsLock hold(application);
        Music()->SetFadeTime(1.5f);
        EXPECT_EQ(Music()->GetFadeTime(), 1.5f);
    }
    ASSERT_TRUE(LoadTracks());
    const int32_t a = Music()->Play("a");
    Steps(38);  // 0.76 s: half of the fade
    EXPECT_GT(Volume(MusicBuffer(a)), DSBVOLUME_MIN);
    Steps(38);
    EXPECT_EQ(Volume(MusicBuffer(a)), VolumeToAttenuation(0.75f));  // the whole 1.5 s fade is over
}

TEST_F(MusicTest, HalfWayThroughAFadeBothSlotsPlayAtHalf) {
    ASSERT_TRUE(LoadTracks());
    Music()->SetFadeTime(3.0f);
    const int32_t a = Music()->Play("a");
    Steps(151);
    EXPECT_EQ(Volume(MusicBuffer(a)), VolumeToAttenuation(0.75f));
    const int32_t b = Music()->Play("b");
    ASSERT_GT(b, 0);
    ASSERT_NE(b, a);
    Steps(75);
    // 0.75 x 1 x 0.5 each.
    EXPECT_EQ(Volume(MusicBuffer(b)), -1419);
    EXPECT_EQ(Volume(MusicBuffer(a)), -1419);
    EXPECT_EQ(Status(MusicBuffer(a)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Steps(76);
    EXPECT_EQ(Volume(MusicBuffer(b)), -416);
    EXPECT_EQ(Status(MusicBuffer(a)), 0u);  // the old slot stops when the fade is over
}

TEST_F(MusicTest, ADuckLowersTheTrackAtTheNextStepAndEndsAfterItsTime) {
    ASSERT_TRUE(LoadTracks());
    const int32_t a = Music()->Play("a");
    Steps(151);
    ASSERT_EQ(Volume(MusicBuffer(a)), -416);
    Music()->Duck(2.0f, 0.3f);
    Steps(1);
    EXPECT_EQ(Volume(MusicBuffer(a)), -2159);  // 0.75 x 0.3
    Steps(98);
    EXPECT_EQ(Volume(MusicBuffer(a)), -2159);
    Steps(2);
    EXPECT_EQ(Volume(MusicBuffer(a)), -416);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 1.0f);
    EXPECT_LT(Music()->GetDuckTime(), 0.0f);
}

TEST_F(MusicTest, SetVolumeActsAtOnceOnlyOutsideAFade) {
    ASSERT_TRUE(LoadTracks());
    const int32_t c = Music()->Play("c");  // track volume 0.5
    Music()->SetVolume(0.5f);
    EXPECT_EQ(Volume(MusicBuffer(c)), DSBVOLUME_MIN);  // the fade owns the level
    Steps(1);
    const float b = (3.0f - 0.02f) / 3.0f;
    EXPECT_EQ(Volume(MusicBuffer(c)), VolumeToAttenuation((1.0f - b) * 0.5f * 0.5f * 1.0f));
    Steps(150);
    EXPECT_EQ(Volume(MusicBuffer(c)), VolumeToAttenuation(0.25f));
    // Outside a fade: at once, without the track's volume.
    Music()->SetVolume(0.8f);
    EXPECT_EQ(Volume(MusicBuffer(c)), VolumeToAttenuation(0.8f));
}

TEST_F(MusicTest, TheSwitchAndTheFocusStopAndResumeAtThePlainVolume) {
    ASSERT_TRUE(LoadTracks());
    const int32_t a = Music()->Play("a");
    Steps(151);
    const int32_t c = Music()->Play("c");
    Steps(10);
    Music()->Disable();
    EXPECT_FALSE(Music()->IsEnabled());
    EXPECT_EQ(Status(MusicBuffer(a)), 0u);
    EXPECT_EQ(Status(MusicBuffer(c)), 0u);
    EXPECT_EQ(Music()->Play("b"), -1);
    const int32_t level = Volume(MusicBuffer(c));
    Steps(5);  // nothing runs while off
    EXPECT_EQ(Volume(MusicBuffer(c)), level);
    Music()->Enable();
    EXPECT_EQ(Status(MusicBuffer(c)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Volume(MusicBuffer(c)), -416);  // the music volume alone
    EXPECT_EQ(Status(MusicBuffer(a)), 0u);

    Music()->Pause();
    EXPECT_EQ(Status(MusicBuffer(c)), 0u);
    Music()->Resume();
    EXPECT_EQ(Status(MusicBuffer(c)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Resuming while off plays nothing.
    Music()->Disable();
    Music()->Resume();
    EXPECT_EQ(Status(MusicBuffer(c)), 0u);
}

TEST_F(MusicTest, ATrackThatDoesNotLoopEndsOnceAfterTwoEmptyRefills) {
    ASSERT_TRUE(LoadMusic(R"(<Music name="once" val="@S/half_part.ogg" volume="1" loop="false"/>
        <Music name="again" val="@S/half_part.ogg" volume="1"/>)"));
    MUSIC_DESCRIPTOR track;
    ASSERT_TRUE(Music()->FindTrack("once", &track));
    EXPECT_FALSE(track.loop);
    ASSERT_TRUE(Music()->FindTrack("again", &track));
    EXPECT_TRUE(track.loop);

    const int32_t once = Music()->Play("once");
    int ended = 0;
    std::vector<int16_t> mixed;
    for (int step = 0; step < 100; ++step) {
        const std::vector<int16_t> block = Pump(960);
        mixed.insert(mixed.end(), block.begin(), block.end());
        const uint32_t cursor = Cursor(MusicBuffer(once));
        Music()->Update(0.02f);
        const bool now = Music()->TakeTrackEnded();
        // The first refill (part 1) finds nothing, the second (part 2, once
        // the cursor is in part 1) too: the track has ended.
        if (now) {
            EXPECT_GE(cursor, MusicManager::kPartBytes);
        } else if (ended == 0) {
            EXPECT_LT(cursor, MusicManager::kPartBytes);
        }
        ended += now ? 1 : 0;
    }
    EXPECT_EQ(ended, 1);
    // It goes on as silence.
    EXPECT_EQ(Status(MusicBuffer(once)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_GT(Peak(mixed, 0, 2 * 6000), 0);
    EXPECT_EQ(Peak(mixed, 2 * 7000), 0);

    // A looping track starts again from the top of the next part.
    const int32_t again = Music()->Play("again");
    mixed.clear();
    for (int step = 0; step < 100; ++step) {
        const std::vector<int16_t> block = Pump(960);
        mixed.insert(mixed.end(), block.begin(), block.end());
        Music()->Update(0.02f);
        EXPECT_FALSE(Music()->TakeTrackEnded());
    }
    ASSERT_NE(MusicBuffer(again), nullptr);
    const size_t part1 = static_cast<size_t>(MusicManager::kPartBytes / 4 * 48000.0 / 44100.0);
    EXPECT_GT(Peak(mixed, 2 * (part1 + 100), 2 * (part1 + 3000)), 0);
}

TEST_F(MusicTest, AnUndecodableTrackReleasesItsSlotAndTheOldTrackFadesOutAlone) {
    ASSERT_TRUE(LoadTracks());
    const int32_t a = Music()->Play("a");  // slot 1
    Steps(151);
    const int32_t b = Music()->Play("b");  // slot 0
    Steps(151);
    ASSERT_EQ(Status(MusicBuffer(a)), 0u);
    ASSERT_NE(MusicBuffer(a), nullptr);
    // Slot 1 again: its old buffer goes; nothing of "a" fades back in.
    EXPECT_EQ(Music()->Play("bad"), -1);
    EXPECT_EQ(MusicBuffer(a), nullptr);
    EXPECT_STREQ(Music()->GetCurrentMusic(), "bad");
    EXPECT_EQ(Music()->Play("BAD"), -1);
    Steps(75);
    EXPECT_EQ(Volume(MusicBuffer(b)), -1419);
    Steps(76);
    EXPECT_EQ(Status(MusicBuffer(b)), 0u);
    // The next track plays on the slot that kept its buffer.
    EXPECT_EQ(Music()->Play("a"), b);
}

TEST_F(MusicTest, ASlotKeepsItsBufferOnlyForTheSameChannelsAndRate) {
    ASSERT_TRUE(LoadTracks());
    const int32_t a = Music()->Play("a");     // slot 1
    const int32_t b = Music()->Play("b");     // slot 0
    const int32_t mono = Music()->Play("mono");  // slot 1: another shape
    ASSERT_GT(mono, 0);
    EXPECT_NE(mono, a);
    EXPECT_EQ(MusicBuffer(a), nullptr);
    EXPECT_EQ(MusicBuffer(mono)->Format().channels, 1);
    EXPECT_EQ(MusicBuffer(mono)->Format().samplesPerSec, 22050u);
    EXPECT_EQ(Music()->Play("c"), b);  // slot 0: the same shape, the same buffer
    const int32_t again = Music()->Play("a");  // slot 1: stereo again after mono
    EXPECT_GT(again, 0);
    EXPECT_NE(again, mono);
    EXPECT_EQ(MusicBuffer(mono), nullptr);
}

TEST_F(MusicTest, WithoutADeviceNothingPlaysAndTheLogSaysSoOnce) {
    platform::dsound::SetOutputFactory(nullptr);
    ASSERT_TRUE(LoadTracks());
    EXPECT_EQ(Sounds()->GetDevice(), nullptr);
    EXPECT_EQ(Music()->Play("a"), -1);
    EXPECT_STREQ(Music()->GetCurrentMusic(), "");
    Music()->Pause();
    Music()->Resume();
    Steps(3);
    size_t count = 0;
    const std::string log = log_.Text();
    for (size_t at = log.find("no sound device"); at != std::string::npos; at = log.find("no sound device", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

// The sound library's own lines (a card that fails says why through them)
// reach the game's log with its "no sound device": the first few of them,
// once; every line still goes to the debug output.
TEST_F(MusicTest, WithoutADeviceTheLogGivesTheSoundLibrarysFirstLines) {
    ASSERT_TRUE(platform::dsound::TakeLibraryErrors().empty()) << "no line of the library came before the test's";
    std::string debug;
    platform::SetDebugSink([&debug](const char* text) { debug += text; });
    const size_t lines = platform::dsound::kKeptLibraryErrors + 2;
    for (size_t i = 1; i <= lines; ++i) platform::dsound::NoteLibraryError("ALSA lib line " + std::to_string(i));
    platform::SetDebugSink(nullptr);
    platform::dsound::SetOutputFactory(nullptr);
    ASSERT_TRUE(LoadTracks());
    EXPECT_EQ(Sounds()->GetDevice(), nullptr);
    Sounds()->Init();
    const std::string log = log_.Text();
    const size_t noDevice = log.find("no sound device");
    ASSERT_NE(noDevice, std::string::npos);
    size_t at = noDevice;
    for (size_t i = 1; i <= lines; ++i) {
        SCOPED_TRACE(i);
        const std::string line = "sound library: ALSA lib line " + std::to_string(i);
        const size_t found = log.find(line, at);
        EXPECT_EQ(found != std::string::npos, i <= platform::dsound::kKeptLibraryErrors) << log;
        if (found != std::string::npos) at = found;
        EXPECT_NE(debug.find("ALSA lib line " + std::to_string(i) + "\n"), std::string::npos);
    }
    EXPECT_EQ(log.find("sound library:", log.rfind("sound library: ALSA lib line " +
                                                   std::to_string(platform::dsound::kKeptLibraryErrors)) + 1),
              std::string::npos)
        << "each line once";
}

struct FakeSlider {
    const char* name;
    bool slider;
    float value;
};

bool ReadFakeSlider(const void* control, audio::ControlReading* out) {
    const auto* c = static_cast<const FakeSlider*>(control);
    out->name = c->name;
    out->horizontalSlider = c->slider;
    out->value = c->value;
    return true;
}

TEST_F(MusicTest, AMusSliderSetsTheVolumeAndAnEndCallsTheBoundFunction) {
    audio::SetControlReader(&ReadFakeSlider);
    ASSERT_TRUE(LoadTracks());
    const FakeSlider mus{"mus_volume", true, 0.4f}, box{"mus_on", false, 0.9f}, snd{"snd_volume", true, 0.1f};
    for (const FakeSlider* c : {&box, &snd}) GetSignal(SIGNAL_SLIDER_MOVED)->Emit(static_cast<const void*>(c));
    EXPECT_FLOAT_EQ(Music()->GetVolume(), 0.75f);
    GetSignal(SIGNAL_SLIDER_MOVED)->Emit(static_cast<const void*>(&mus));
    EXPECT_FLOAT_EQ(Music()->GetVolume(), 0.4f);
    audio::SetControlReader(nullptr);

    static int calls = 0;
    calls = 0;
    Music()->PlayWithCallback("a", [](void*) { ++calls; });
    EXPECT_STREQ(Music()->GetCurrentMusic(), "a");
    EXPECT_FALSE(Music()->TakeTrackEnded());
    Music()->SetTrackEnded();
    ASSERT_TRUE(Music()->TakeTrackEnded());
    EXPECT_FALSE(Music()->TakeTrackEnded());
    EXPECT_TRUE(Music()->Invoke(nullptr));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace audiotest
