// The outputs that run threads: the Clocked null output on a virtual clock,
// SDL's audio thread on its dummy driver, and the choice made from QH_AUDIO.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/dsound/DSound.h"
#include "platform/dsound/Outputs.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Fs.h"
#include "platform/win/Window.h"
#include "tests/common/TempDir.h"

namespace {

using namespace platform::dsound;
using platform::S_OK;

constexpr int64_t kMs = 1000000;

WaveFormat Mono16(uint32_t rate) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = 1;
    f.bitsPerSample = 16;
    f.samplesPerSec = rate;
    f.blockAlign = 2;
    f.avgBytesPerSec = rate * 2;
    return f;
}

// A looping or one-shot 16-bit mono buffer holding one value.
Buffer* Constant(Device* device, uint32_t frames, int16_t value) {
    const WaveFormat f = Mono16(48000);
    BufferDesc desc;
    desc.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    desc.bufferBytes = frames * 2;
    desc.format = &f;
    Buffer* b = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), S_OK);
    if (!b) return nullptr;
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), S_OK);
    const std::vector<int16_t> samples(frames, value);
    std::memcpy(p, samples.data(), n);
    EXPECT_EQ(b->Unlock(p, n, nullptr, 0), S_OK);
    return b;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

TEST(ClockedOutput, MixesFortyEightFramesPerMillisecondOnTheClock) {
    platform::ScopedFakeClock clock;
    testutil::TempDir dir;
    const std::string wav = dir / "clocked.wav";
    SetOutputFactory([&] { return std::make_unique<NullOutput>(NullOutput::Clocked, wav); });
    clock->Advance(35 * kMs);

    // The output opens with the first device, 35 ms into the clock: the capture
    // starts at the clock's 0 with silence.
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    auto* output = dynamic_cast<NullOutput*>(CurrentOutput());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->FramesMixed(), 35u * 48u);
    EXPECT_EQ(output->Pump(100), 0u);  // only the clock moves a Clocked output

    Buffer* tone = Constant(device, 480, 16384);
    ASSERT_NE(tone, nullptr);
    clock->Advance(15 * kMs);
    EXPECT_EQ(output->FramesMixed(), 50u * 48u);
    // Started at 50 ms of the clock: it begins 50 ms into the capture.
    ASSERT_EQ(tone->Play(0, 0, 0), S_OK);
    clock->Advance(25 * kMs);
    EXPECT_EQ(output->FramesMixed(), 70u * 48u);  // mixed at each 10 ms mark
    clock->Advance(10 * kMs);
    EXPECT_EQ(output->FramesMixed(), 80u * 48u);
    uint32_t status = 1;
    EXPECT_EQ(tone->GetStatus(&status), S_OK);
    EXPECT_EQ(status, 0u);
    tone->Release();
    device->Release();

    SetOutputFactory(nullptr);  // closes the output: the capture is written
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    std::string error;
    ASSERT_TRUE(ReadWav16(wav, &rate, &channels, &samples, &error)) << error;
    EXPECT_EQ(rate, 48000u);
    ASSERT_EQ(channels, 2u);
    ASSERT_EQ(samples.size(), 2u * 80u * 48u);
    for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
        const int expected = frame >= 2400 && frame < 2880 ? 16384 : 0;
        ASSERT_EQ(samples[2 * frame], expected) << "frame " << frame;
        ASSERT_EQ(samples[2 * frame + 1], expected) << "frame " << frame;
    }
}

TEST(ClockedOutput, WithoutAFactoryNoDeviceIsMade) {
    SetOutputFactory(nullptr);
    Device* device = reinterpret_cast<Device*>(1);
    EXPECT_EQ(Create(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    // An output that cannot open: creation fails, and a later one tries again.
    int tries = 0;
    const OutputBackend* sdl = FindOutputBackend("sdl");
#if QH_WITH_SDL
    ASSERT_NE(sdl, nullptr);
#endif
    SetOutputFactory([&]() -> std::unique_ptr<IAudioOutput> {
        ++tries;
        return sdl ? sdl->make("") : nullptr;  // SDL's audio was never started here
    });
    EXPECT_EQ(Create(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(Create(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(CurrentOutput(), nullptr);
    SetOutputFactory(nullptr);
}

TEST(SdlOutput, DummyDriverOpensRendersAndCloses) {
#if QH_WITH_SDL
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const OutputBackend* sdl = FindOutputBackend("sdl");
    ASSERT_NE(sdl, nullptr);
    std::string error;
    ASSERT_TRUE(sdl->start(&error)) << error;
    SetOutputFactory([sdl] { return sdl->make(""); });
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    ASSERT_NE(CurrentOutput(), nullptr);
    EXPECT_EQ(dynamic_cast<NullOutput*>(CurrentOutput()), nullptr);
    Buffer* tone = Constant(device, 48000, 1000);
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), S_OK);

    // SDL's thread asks for blocks at its own pace: wait for one, bounded.
    const uint64_t before = Mixer::Instance().FramesRendered();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    uint32_t cursor = 0;
    while ((Mixer::Instance().FramesRendered() < before + 1024 || cursor == 0) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(tone->GetCurrentPosition(&cursor, nullptr), S_OK);
    }
    EXPECT_GE(Mixer::Instance().FramesRendered(), before + 1024);
    EXPECT_GT(cursor, 0u);

    SetOutputFactory(nullptr);  // closes the device (SDL waits for a running callback)
    EXPECT_EQ(CurrentOutput(), nullptr);
    tone->Release();
    device->Release();
    sdl->stop();
#else
    GTEST_SKIP() << "built without SDL";
#endif
}

TEST(AudioHooks, NullWritesItsCaptureAtShutdown) {
    platform::ScopedFakeClock clock;
    testutil::TempDir dir;
    const std::string wav = dir / "hook.wav";
    ScopedEnv audio("QH_AUDIO", "null");
    ScopedEnv path("QH_AUDIO_WAV", wav.c_str());
    InitFromEnvironment();
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    EXPECT_NE(dynamic_cast<NullOutput*>(CurrentOutput()), nullptr);
    clock->Advance(20 * kMs);
    device->Release();
    Shutdown();
    EXPECT_EQ(CurrentOutput(), nullptr);
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    std::string error;
    ASSERT_TRUE(ReadWav16(wav, &rate, &channels, &samples, &error)) << error;
    EXPECT_EQ(samples.size(), 2u * 20u * 48u);
    platform::Remove(wav);

    // Asked for but never opened: nothing written, and stderr says so.
    InitFromEnvironment();
    ::testing::internal::CaptureStderr();
    Shutdown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "QH_AUDIO_WAV: no sound device was opened; " + wav + " not written\n");
    EXPECT_FALSE(platform::Exists(wav));
}

TEST(AudioHooks, AnUnknownOutputFallsBackToSdl) {
    ScopedEnv audio("QH_AUDIO", "loud");
    ScopedEnv path("QH_AUDIO_WAV", nullptr);
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ::testing::internal::CaptureStderr();
    InitFromEnvironment();
    const std::string err = ::testing::internal::GetCapturedStderr();
#if QH_WITH_SDL
    EXPECT_NE(err.find("QH_AUDIO: unknown output 'loud' (sdl or null); using the default\n"), std::string::npos);
#else
    // The table lacks SDL's row: the names say so, and there is no default.
    EXPECT_NE(err.find("QH_AUDIO: unknown output 'loud' (null); using the default\n"), std::string::npos) << err;
    EXPECT_NE(err.find("audio: this build has no default output; no sound\n"), std::string::npos) << err;
#endif
#if QH_WITH_SDL
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    EXPECT_NE(CurrentOutput(), nullptr);
    EXPECT_EQ(dynamic_cast<NullOutput*>(CurrentOutput()), nullptr);
    device->Release();
#endif
    Shutdown();
    EXPECT_EQ(CurrentOutput(), nullptr);
}

TEST(AudioHooks, SdlWithoutADriverMakesNoDevice) {
    ScopedEnv audio("QH_AUDIO", nullptr);
    ScopedEnv driver("SDL_AUDIODRIVER", "none");
    ::testing::internal::CaptureStderr();
    InitFromEnvironment();
    const std::string err = ::testing::internal::GetCapturedStderr();
#if QH_WITH_SDL
    EXPECT_NE(err.find("audio: SDL audio could not start"), std::string::npos) << err;
#else
    EXPECT_NE(err.find("audio: this build has no default output; no sound\n"), std::string::npos) << err;
#endif
    Device* device = nullptr;
    EXPECT_EQ(Create(nullptr, &device, nullptr), DSERR_NODRIVER);
    Shutdown();
}

// A capture path goes only to the output that writes one: another output says
// which does, opens without it, and nothing is reported missing at exit.
TEST(AudioHooks, OnlyTheNullOutputTakesTheCapture) {
#if QH_WITH_SDL
    testutil::TempDir dir;
    const std::string wav = dir / "unused.wav";
    ScopedEnv audio("QH_AUDIO", "sdl");
    ScopedEnv path("QH_AUDIO_WAV", wav.c_str());
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ::testing::internal::CaptureStderr();
    InitFromEnvironment();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "QH_AUDIO_WAV: only the null output (QH_AUDIO=null) writes a capture\n");
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    EXPECT_EQ(dynamic_cast<NullOutput*>(CurrentOutput()), nullptr);
    device->Release();
    ::testing::internal::CaptureStderr();
    Shutdown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(platform::Exists(wav));
#else
    GTEST_SKIP() << "built without SDL";
#endif
}

// The whole chain of a headless fixed-step run: the window layer's frame clock,
// the Clocked output's turns on it, the capture written at Shutdown.
TEST(AudioHooks, AFixedStepRunCapturesOnTheFrameClock) {
    testutil::TempDir dir;
    const std::string wav = dir / "run.wav";
    ScopedEnv video("QH_VIDEO", "headless");
    ScopedEnv step("QH_FIXED_STEP_MS", "80");
    ScopedEnv frames("QH_EXIT_AFTER_FRAMES", nullptr);
    ScopedEnv audio("QH_AUDIO", "null");
    ScopedEnv path("QH_AUDIO_WAV", wav.c_str());
    ASSERT_TRUE(platform::Init());
    using namespace platform::win;
    WindowClass cls;
    cls.proc = [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult { return DefWindowProc(w, m, wp, lp); };
    cls.name = "AudioRun";
    RegisterClass(cls);
    ASSERT_NE(CreateWindowEx(0, "AudioRun", "AudioRun", WS_POPUP, 0, 0, 100, 100, nullptr), nullptr);
    Device* device = nullptr;
    ASSERT_EQ(Create(nullptr, &device, nullptr), S_OK);
    Buffer* tone = Constant(device, 4800, 8000);  // 100 ms
    ASSERT_NE(tone, nullptr);

    // Idle turns as the application runs them; frame 3's update starts the tone.
    Message msg;
    for (int idle = 0; idle < 8;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
            continue;
        }
        if (idle == 3) {
            EXPECT_EQ(platform::Milliseconds(), 320u);
            ASSERT_EQ(tone->Play(0, 0, 0), S_OK);
        }
        ++idle;
    }
    tone->Release();
    device->Release();
    platform::Shutdown();

    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    std::string error;
    ASSERT_TRUE(ReadWav16(wav, &rate, &channels, &samples, &error)) << error;
    ASSERT_EQ(samples.size(), 2u * 640u * 48u);  // 8 frames of 80 ms
    for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
        const int expected = frame >= 320 * 48 && frame < 420 * 48 ? 8000 : 0;
        ASSERT_EQ(samples[2 * frame], expected) << "frame " << frame;
    }
}

}  // namespace
