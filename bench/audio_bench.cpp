// The sound mixer. Both benchmarks mix the same scene: 16 looping 16-bit
// stereo 44.1 kHz voices of one second each, volumes from 0 to -1500, every
// other voice played at 33075 Hz, to 48 kHz stereo in 1024-frame blocks. One
// iteration is one second of output (48000 frames).
//
// BM_Mix16Voices: the layer's mixer, through the Manual null output.
// BM_MixReference: the same mix as a plain scalar loop (frame by frame, every
// voice per frame, double positions). Goals (Release): the mixer is not slower
// than the reference, and mixes a second in under 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/DSound.h"

namespace {

using namespace platform::dsound;

constexpr int kVoices = 16;
constexpr uint32_t kVoiceRate = 44100;
constexpr uint32_t kOtherRate = 33075;
constexpr uint32_t kOutputRate = 48000;
constexpr uint32_t kBlock = 1024;

// Voice v's samples: a deterministic noise, interleaved stereo.
std::vector<int16_t> VoiceSamples(int v) {
    std::vector<int16_t> s(2 * kVoiceRate);
    uint32_t x = 12345u + static_cast<uint32_t>(v) * 7919u;
    for (int16_t& sample : s) {
        x = x * 214013u + 2531011u;
        sample = static_cast<int16_t>(static_cast<int>((x >> 16) & 0x7FFF) - 16384);
    }
    return s;
}

int32_t VolumeOf(int v) { return -100 * v; }
uint32_t RateOf(int v) { return v % 2 ? kOtherRate : kVoiceRate; }

void BM_Mix16Voices(benchmark::State& state) {
    NullOutput* output = nullptr;
    SetOutputFactory([&] {
        auto o = std::make_unique<NullOutput>(NullOutput::Manual);
        output = o.get();
        return o;
    });
    Device* device = nullptr;
    if (Create(nullptr, &device, nullptr) != platform::S_OK) {
        state.SkipWithError("no device");
        return;
    }
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = 2;
    f.bitsPerSample = 16;
    f.samplesPerSec = kVoiceRate;
    f.blockAlign = 4;
    f.avgBytesPerSec = kVoiceRate * 4;
    std::vector<Buffer*> buffers;
    for (int v = 0; v < kVoices; ++v) {
        BufferDesc desc;
        desc.flags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
        desc.bufferBytes = kVoiceRate * 4;
        desc.format = &f;
        Buffer* b = nullptr;
        device->CreateSoundBuffer(&desc, &b, nullptr);
        const std::vector<int16_t> samples = VoiceSamples(v);
        void* p = nullptr;
        uint32_t n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        std::memcpy(p, samples.data(), n);
        b->Unlock(p, n, nullptr, 0);
        b->SetVolume(VolumeOf(v));
        b->SetFrequency(RateOf(v));
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<int16_t> out;
    out.reserve(2 * kBlock);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kOutputRate;) {
            const uint32_t n = std::min(kBlock, kOutputRate - done);
            out.clear();
            output->Pump(n, &out);
            done += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kOutputRate);
    for (Buffer* b : buffers) b->Release();
    device->Release();
    SetOutputFactory(nullptr);
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMillisecond);

struct ReferenceVoice {
    std::vector<int16_t> samples;
    double position = 0;
    double step = 0;
    float gain = 1;
};

void BM_MixReference(benchmark::State& state) {
    std::vector<ReferenceVoice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        voices[v].samples = VoiceSamples(v);
        voices[v].step = static_cast<double>(RateOf(v)) / kOutputRate;
        voices[v].gain = static_cast<float>(std::pow(10.0, VolumeOf(v) / 2000.0));
    }
    std::vector<int16_t> out(2 * kBlock);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kOutputRate;) {
            const uint32_t n = std::min(kBlock, kOutputRate - done);
            for (uint32_t k = 0; k < n; ++k) {
                float left = 0, right = 0;
                for (ReferenceVoice& voice : voices) {
                    const size_t frames = voice.samples.size() / 2;
                    const size_t i = static_cast<size_t>(voice.position);
                    const size_t j = (i + 1) % frames;
                    const float f = static_cast<float>(voice.position - static_cast<double>(i));
                    const int16_t* s = voice.samples.data();
                    left += (s[2 * i] + (s[2 * j] - s[2 * i]) * f) * voice.gain;
                    right += (s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * f) * voice.gain;
                    voice.position += voice.step;
                    if (voice.position >= static_cast<double>(frames)) voice.position -= static_cast<double>(frames);
                }
                out[2 * k] = static_cast<int16_t>(std::lrint(std::clamp(left, -32768.0f, 32767.0f)));
                out[2 * k + 1] = static_cast<int16_t>(std::lrint(std::clamp(right, -32768.0f, 32767.0f)));
            }
            done += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kOutputRate);
}
BENCHMARK(BM_MixReference)->Unit(benchmark::kMillisecond);

}  // namespace
