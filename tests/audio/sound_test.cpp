// Sound effects: playing by name with instances, master volume, pitch,
// ducking, pause and resume, the player's switch, streams and their refill.
#include "tests/audio/AudioTestUtil.h"

#include <set>

#include "core/Signal.h"

namespace audiotest {
namespace {

using namespace platform::dsound;

using SoundTest = AudioTest;

TEST_F(SoundTest, VolumesBecomeAttenuationsAndBack) {
    const struct {
        float volume;
        int32_t attenuation;
    } cases[] = {{1.0f, 0}, {0.5f, -1003}, {0.75f, -416}, {0.00001f, -10000}, {0.0f, -10000},
                 {-1.0f, -10000}, {2.0f, 0}, {0.225f, -2159}, {0.375f, -1419}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation);
    }
    EXPECT_FLOAT_EQ(AttenuationToVolume(0), 1.0f);
    EXPECT_NEAR(AttenuationToVolume(-1003), 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(AttenuationToVolume(500), 1.0f);
    EXPECT_NEAR(AttenuationToVolume(-10000), 0.001f, 0.0001f);
}

TEST_F(SoundTest, PlayRefusesWithoutDeviceDisabledUnknownOrBusy) {
    // No "Sounds" element yet: no device.
    EXPECT_EQ(Sounds()->Play("one", -1.0f), -1);
    ASSERT_TRUE(LoadSound(R"(<Sound name="One" filename="@S/tone16.wav" multi="2"/>)"));
    ASSERT_NE(Sounds()->GetDevice(), nullptr);
    EXPECT_EQ(Sounds()->Play("nothing", -1.0f), -1);
    EXPECT_EQ(Sounds()->Play(nullptr, -1.0f), -1);
    Sounds()->Disable();
    EXPECT_FALSE(Sounds()->IsEnabled());
    EXPECT_EQ(Sounds()->Play("one", -1.0f), -1);
    Sounds()->Enable();
    // Names ignore case; two instances give two handles, then every one is busy.
    EXPECT_EQ(Sounds()->Play("one", -1.0f), 1);
    EXPECT_EQ(Sounds()->Play("ONE", -1.0f), 2);
    EXPECT_EQ(Sounds()->Play("one", -1.0f), -1);
    // A finished instance is free again and keeps its handle.
    Pump(48000 / 10 + 10);
    EXPECT_FALSE(Sounds()->IsPlaying(1));
    EXPECT_EQ(Sounds()->Play("one", -1.0f), 1);
}

TEST_F(SoundTest, HandlesAreNumberedAsInstancesFirstPlay) {
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="a" filename="@S/tone16.wav" multi="3"/>
        <Sound name="b" filename="@S/tone16.wav"/></Sounds>)"));
    EXPECT_EQ(Sounds()->Play("b", -1.0f), 1);
    EXPECT_EQ(Sounds()->Play("a", -1.0f), 2);
    EXPECT_EQ(Sounds()->Play("a", -1.0f), 3);
    Sounds()->Stop(2);
    EXPECT_EQ(Sounds()->Play("a", -1.0f), 2);  // the stopped instance, its number
    EXPECT_EQ(Sounds()->Play("a", -1.0f), 4);
    EXPECT_TRUE(Sounds()->IsValidHandle(4));
    EXPECT_FALSE(Sounds()->IsValidHandle(5));
    EXPECT_FALSE(Sounds()->IsValidHandle(-1));
    EXPECT_FALSE(Sounds()->IsValidHandle(0));
}

TEST_F(SoundTest, VolumeIsTheAskedOrOwnTimesTheMasterAtStart) {
    ASSERT_TRUE(LoadSound(R"(<Sound name="s" filename="@S/tone16.wav" volume="0.5" multi="4"/>)"));
    const int32_t own = Sounds()->Play("s", -1.0f);
    EXPECT_EQ(Volume(BufferOf(own)), VolumeToAttenuation(0.5f * 0.75f));
    const int32_t asked = Sounds()->Play("s", 1.0f);
    EXPECT_EQ(Volume(BufferOf(asked)), VolumeToAttenuation(0.75f));
    // The master volume reaches later plays only.
    Sounds()->SetVolume(0.3f);
    EXPECT_EQ(Volume(BufferOf(own)), VolumeToAttenuation(0.5f * 0.75f));
    const int32_t later = Sounds()->Play("s", -1.0f);
    EXPECT_EQ(Volume(BufferOf(later)), VolumeToAttenuation(0.5f * 0.3f));
    Sounds()->SetInstanceVolume(later, 1.0f);
    EXPECT_EQ(Volume(BufferOf(later)), VolumeToAttenuation(0.3f));
}

TEST_F(SoundTest, PitchVariesWholeFilesAndLeavesOggBuffersAlone) {
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="wav" filename="@S/tone16.wav" pitch="0.2"/>
        <Sound name="ogg" filename="@S/mono22k.ogg" pitch="0.2"/></Sounds>)"));
    std::set<uint32_t> seen;
    for (int i = 0; i < 20; ++i) {
        const int32_t h = Sounds()->Play("wav", -1.0f);
        ASSERT_EQ(h, 1);
        const uint32_t hz = Frequency(BufferOf(h));
        EXPECT_GE(hz, 48000u * 8 / 10);
        EXPECT_LE(hz, 48000u * 12 / 10);
        seen.insert(hz);
        Sounds()->Stop(h);
    }
    EXPECT_GT(seen.size(), 1u);
    const int32_t ogg = Sounds()->Play("ogg", -1.0f);
    ASSERT_NE(ogg, -1);
    EXPECT_EQ(Frequency(BufferOf(ogg)), 22050u);
    // By hand too: a factor on the base rate, nothing on an Ogg buffer.
    Sounds()->SetInstancePitch(1, 0.5f);
    EXPECT_EQ(Frequency(BufferOf(1)), 24000u);
    Sounds()->SetInstancePitch(ogg, 2.0f);
    EXPECT_EQ(Frequency(BufferOf(ogg)), 22050u);
}

TEST_F(SoundTest, DuckingKeepsTheLongerTimeAndTheSmallerFactor) {
    ASSERT_TRUE(Load(R"(<Audio><Sounds>
        <Sound name="long" filename="@S/tone16.wav" music_time="2" music_volume="0.3" multi="2"/>
        <Sound name="short" filename="@S/tone16.wav" music_time="1" music_volume="0.5"/>
        <Sound name="deep" filename="@S/tone16.wav" music_time="0.5" music_volume="0.1"/>
        <Sound name="none" filename="@S/tone16.wav" music_volume="0.05"/>
        </Sounds><Musics/></Audio>)"));
    EXPECT_FLOAT_EQ(Music()->GetDuckTime(), -1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 1.0f);
    Sounds()->Play("short", -1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckTime(), 1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 0.5f);
    Sounds()->Play("long", -1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckTime(), 2.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 0.3f);
    Sounds()->Play("deep", -1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckTime(), 2.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 0.1f);
    // Without a time nothing ducks.
    Sounds()->Play("none", -1.0f);
    EXPECT_FLOAT_EQ(Music()->GetDuckFactor(), 0.1f);
}

// What pausing, resuming and the switch do to a one-shot, a looped sound and a
// stream, each playing or started while paused.
TEST_F(SoundTest, PauseResumeAndTheSwitch) {
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="shot" filename="@S/tone16.wav" multi="2"/>
        <Sound name="loop" filename="@S/tone16.wav" looped="true" multi="2"/>
        <Sound name="stream" filename="@S/stereo44k.ogg" stream="true" multi="2"/></Sounds>)"));
    const int32_t shot = Sounds()->Play("shot", 1.0f);
    const int32_t loop = Sounds()->Play("loop", 1.0f);
    const int32_t stream = Sounds()->Play("stream", 1.0f);
    EXPECT_EQ(Status(BufferOf(shot)), DSBSTATUS_PLAYING);
    EXPECT_EQ(Status(BufferOf(loop)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Status(BufferOf(stream)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Pump(480);

    Sounds()->Pause();
    EXPECT_FALSE(Sounds()->IsActive());
    // The one-shot plays on, silent; the others stop where they are.
    EXPECT_EQ(Status(BufferOf(shot)), DSBSTATUS_PLAYING);
    EXPECT_EQ(Volume(BufferOf(shot)), DSBVOLUME_MIN);
    EXPECT_EQ(Status(BufferOf(loop)), 0u);
    EXPECT_EQ(Status(BufferOf(stream)), 0u);
    const uint32_t streamAt = Cursor(BufferOf(stream));
    EXPECT_GT(streamAt, 0u);
    // Started while paused: a one-shot plays muted, a looped sound waits. A
    // stopped instance counts as free: the paused loop's first instance is taken.
    const int32_t shot2 = Sounds()->Play("shot", 0.5f);
    const int32_t loop2 = Sounds()->Play("loop", 0.5f);
    EXPECT_EQ(Status(BufferOf(shot2)), DSBSTATUS_PLAYING);
    EXPECT_EQ(Volume(BufferOf(shot2)), DSBVOLUME_MIN);
    EXPECT_EQ(loop2, loop);
    EXPECT_EQ(Status(BufferOf(loop2)), 0u);
    EXPECT_EQ(Cursor(BufferOf(loop2)), 0u);
    EXPECT_EQ(Peak(Pump(480)), 0);

    Sounds()->Resume();
    EXPECT_TRUE(Sounds()->IsActive());
    EXPECT_EQ(Volume(BufferOf(shot)), VolumeToAttenuation(0.75f));
    EXPECT_EQ(Volume(BufferOf(shot2)), VolumeToAttenuation(0.5f * 0.75f));
    EXPECT_EQ(Status(BufferOf(loop)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Status(BufferOf(stream)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Cursor(BufferOf(stream)), streamAt);  // from where it stopped

    // The switch: off pauses and refuses plays, on resumes.
    Sounds()->Disable();
    EXPECT_EQ(Status(BufferOf(loop)), 0u);
    EXPECT_EQ(Volume(BufferOf(shot)), DSBVOLUME_MIN);
    EXPECT_EQ(Sounds()->Play("shot", 1.0f), -1);
    Sounds()->Enable();
    EXPECT_EQ(Status(BufferOf(loop)), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Volume(BufferOf(shot)), VolumeToAttenuation(0.75f));
    // A muted one-shot that ended before the resume stays ended.
    Sounds()->Pause();
    Pump(48000 / 5);
    Sounds()->Resume();
    EXPECT_EQ(Status(BufferOf(shot)), 0u);
}

TEST_F(SoundTest, PlayByKeyPlaysEverySoundOfTheKey) {
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="k1" filename="@S/tone16.wav" key="kx"/>
        <Sound name="k2" filename="@S/tone16.wav" key="k"/>
        <Sound name="other" filename="@S/tone16.wav" key="z"/>
        <Sound name="none" filename="@S/tone16.wav"/></Sounds>)"));
    EXPECT_EQ(Sounds()->FindSound("k1")->key, 'k');
    EXPECT_EQ(Sounds()->FindSound("none")->key, 0);
    StandInCalls().clear();
    Sounds()->PlayByKey('k');
    EXPECT_EQ(StandInCalls(), (std::vector<std::string>{"PlaySoundEffect k1 -1.000 #1", "PlaySoundEffect k2 -1.000 #2"}));
    StandInCalls().clear();
    Sounds()->PlayByKey('q');
    Sounds()->PlayByKey(0);
    EXPECT_TRUE(StandInCalls().empty());
}

TEST_F(SoundTest, TheTraceNamesEveryCall) {
    ASSERT_TRUE(LoadSound(R"(<Sound name="s" filename="@S/tone16.wav"/>)"));
    StandInCalls().clear();
    const int32_t h = PlaySoundEffect("s", 0.5f);
    PlaySoundEffect("gone", -1.0f);
    Sounds()->Stop(h);
    Sounds()->Stop(-1);
    Sounds()->Update(0.0f);
    Sounds()->Pause();
    Sounds()->Resume();
    Music()->Pause();
    Music()->Resume();
    PlayMusic("x", -1.0f);
    EXPECT_EQ(StandInCalls(),
              (std::vector<std::string>{"PlaySoundEffect s 0.500 #1", "PlaySoundEffect gone -1.000 #-1",
                                        "SoundManager::Stop #1", "SoundManager::Stop #-1", "SoundManager::Update",
                                        "SoundManager::Pause", "SoundManager::Resume", "MusicManager::Pause",
                                        "MusicManager::Resume", "PlayMusic x"}));
}

struct FakeControl {
    const char* name;
    bool slider;
    float value;
};

bool ReadFake(const void* control, audio::ControlReading* out) {
    const auto* c = static_cast<const FakeControl*>(control);
    out->name = c->name;
    out->horizontalSlider = c->slider;
    out->value = c->value;
    return true;
}

TEST_F(SoundTest, AnSndSliderSetsTheMasterVolumeAndPlaysDefault) {
    audio::SetControlReader(&ReadFake);
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="default" filename="@S/tone16.wav" volume="0.5" multi="4"/></Sounds>)"));
    const FakeControl slider{"snd_volume", true, 0.3f};
    const FakeControl box{"snd_on", false, 0.9f};
    const FakeControl other{"mus_volume", true, 0.1f};
    StandInCalls().clear();
    GetSignal(SIGNAL_SLIDER_VALUE_SET)->Emit(static_cast<const void*>(&slider));
    EXPECT_FLOAT_EQ(Sounds()->GetVolume(), 0.3f);
    EXPECT_EQ(Volume(BufferOf(1)), VolumeToAttenuation(0.5f * 0.3f));
    // Any "snd" control plays it; only a slider sets the volume; others do nothing.
    GetSignal(SIGNAL_SLIDER_VALUE_SET)->Emit(static_cast<const void*>(&box));
    GetSignal(SIGNAL_SLIDER_VALUE_SET)->Emit(static_cast<const void*>(&other));
    EXPECT_FLOAT_EQ(Sounds()->GetVolume(), 0.3f);
    EXPECT_EQ(StandInCalls(), (std::vector<std::string>{"PlaySoundEffect default -1.000 #1",
                                                        "PlaySoundEffect default -1.000 #2"}));
    audio::SetControlReader(nullptr);
}

// ---- streams ----

TEST_F(SoundTest, AStoppedStreamGivesItsInstanceBack) {
    ASSERT_TRUE(LoadSound(R"(<Sound name="s" filename="@S/stereo44k.ogg" stream="true"/>)"));
    const int32_t h = Sounds()->Play("s", -1.0f);
    ASSERT_EQ(h, 1);
    ASSERT_NE(BufferOf(h), nullptr);
    EXPECT_EQ(BufferOf(h)->Bytes(), 4 * SoundManager::kStreamPartBytes);
    EXPECT_EQ(Sounds()->Play("s", -1.0f), -1);  // busy while it has a buffer
    Sounds()->Stop(h);
    EXPECT_EQ(BufferOf(h), nullptr);
    EXPECT_EQ(Sounds()->Play("s", -1.0f), h);
    EXPECT_NE(BufferOf(h), nullptr);
}

TEST_F(SoundTest, AnUndecodableStreamPlaysNothingAndStaysFree) {
    ASSERT_TRUE(Load(R"(<Audio><Sounds>
        <Sound name="cut" filename="@S/cut_headers.ogg" stream="true" music_time="2" music_volume="0.3"/>
        <Sound name="empty" filename="@S/empty.ogg" stream="true"/>
        <Sound name="gone" filename="@S/nothing_here.ogg" stream="true"/></Sounds><Musics/></Audio>)"));
    // A file that can be read is defined, whatever it holds; a missing one is not.
    ASSERT_NE(Sounds()->FindSound("cut"), nullptr);
    ASSERT_NE(Sounds()->FindSound("empty"), nullptr);
    EXPECT_EQ(Sounds()->FindSound("gone"), nullptr);
    for (const char* name : {"cut", "empty", "gone"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sounds()->Play(name, -1.0f), -1);
        EXPECT_EQ(Sounds()->Play(name, -1.0f), -1);
    }
    // No buffer, no ducking, nothing in the loop list: Update and Pause find nothing.
    EXPECT_FLOAT_EQ(Music()->GetDuckTime(), -1.0f);
    EXPECT_EQ(Sounds()->FindSound("cut")->instances[0].buffer, nullptr);
    EXPECT_EQ(Sounds()->FindSound("cut")->handles[0], -1);
    Sounds()->Update(0.0f);
    Sounds()->Pause();
    Sounds()->Resume();
}

// A stream holding half a part of audio: it plays, then silence, and its
// buffer goes at the first refill whose cursor has passed the zero-filled
// parts (byte 96000).
TEST_F(SoundTest, AHalfPartStreamEndsTwoPartsAfterItsData) {
    ASSERT_TRUE(LoadSound(R"(<Sound name="half" filename="@S/half_part.ogg" stream="true"/>)"));
    const int32_t h = Sounds()->Play("half", 1.0f);
    ASSERT_EQ(h, 1);
    std::vector<int16_t> mixed;
    bool released = false;
    uint32_t lastCursor = 0;
    for (int step = 0; step < 200 && !released; ++step) {
        const std::vector<int16_t> block = Pump(480);
        mixed.insert(mixed.end(), block.begin(), block.end());
        Buffer* b = BufferOf(h);
        ASSERT_NE(b, nullptr);
        const uint32_t cursor = Cursor(b);
        Sounds()->Update(0.01f);
        released = BufferOf(h) == nullptr;
        EXPECT_EQ(released, cursor >= 2 * SoundManager::kStreamPartBytes) << cursor;
        lastCursor = cursor;
    }
    ASSERT_TRUE(released);
    EXPECT_LT(lastCursor, 2 * SoundManager::kStreamPartBytes + 4 * 480);
    // 6000 frames at 44.1 kHz: about 6531 output frames of sound, then silence.
    EXPECT_GT(Peak(mixed, 0, 2 * 6400), 1000);
    EXPECT_EQ(Peak(mixed, 2 * 6700), 0);
    // Gone from the loop list: a resume does not start it again.
    Sounds()->Pause();
    Sounds()->Resume();
    EXPECT_EQ(BufferOf(h), nullptr);
    EXPECT_EQ(Sounds()->Play("half", 1.0f), h);
}

TEST_F(SoundTest, ALoopedStreamRewindsAtItsEnd) {
    ASSERT_TRUE(LoadSound(R"(<Sound name="half" filename="@S/half_part.ogg" stream="true" looped="true"/>)"));
    const int32_t h = Sounds()->Play("half", 1.0f);
    std::vector<int16_t> mixed;
    for (int step = 0; step < 150; ++step) {
        const std::vector<int16_t> block = Pump(480);
        mixed.insert(mixed.end(), block.begin(), block.end());
        Sounds()->Update(0.01f);
    }
    ASSERT_NE(BufferOf(h), nullptr);
    // The buffer's second half starts with the sound again: the decoder went back to its start.
    const size_t secondHalf = static_cast<size_t>(SoundManager::kStreamPartBytes / 4 * 48000.0 / 44100.0);
    EXPECT_GT(Peak(mixed, 2 * (secondHalf + 100), 2 * (secondHalf + 3000)), 1000);
}

}  // namespace
}  // namespace audiotest
