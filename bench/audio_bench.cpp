// The sound mixer. Both benchmarks mix the same scene: 16 looping 16-bit
// stereo 44.1 kHz voices of one second each, volumes from 0 to -1500, every
// other voice played at 33075 Hz, to 48 kHz stereo in 1024-frame blocks. One
// iteration is one second of output (48000 frames).
//
// BM_Mix16Voices: the layer's mixer, through the Manual null output.
// BM_MixReference: the same mix as a plain scalar loop (frame by frame, every
// voice per frame, double positions). Goals (Release): the mixer is not slower
// than the reference, and mixes a second in under 10 ms.
//
// BM_OggDecodeEngine: a 10 s stereo 44.1 kHz Ogg Vorbis clip decoded whole
// into a sound buffer the engine's way (DecodeOggWhole: vorbisfile reading
// through the virtual file layer). BM_OggDecodeBare: vorbisfile decoding the
// same bytes from memory into a plain array. Goal: within 10 % of each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/Decode.h"
#include "core/File.h"
#include "platform/dsound/DSound.h"

namespace {

using namespace platform::dsound;

// Sixteen voices also set the attenuation range, because VolumeOf goes down by 100 for each voice.
constexpr int kVoices = 16;
constexpr uint32_t kVoiceRate = 44100;
constexpr uint32_t kOtherRate = 33075;
constexpr uint32_t kOutputRate = 48000;
// A second is not a whole number of blocks: 46 blocks of 1024 make 47104 frames, so the last one
// is cut to 896.
constexpr uint32_t kBlock = 1024;

// Voice v's samples: a deterministic noise, interleaved stereo.
std::vector<int16_t> VoiceSamples(int v) {
    // Two samples per frame for one second: 88200 samples or 176400 bytes, exactly the bufferBytes
    // that BM_Mix16Voices asks for.
    std::vector<int16_t> s(2 * kVoiceRate);
    // The seed depends only on v, so both benchmarks mix identical samples while the voices differ
    // from one another.
    uint32_t x = 12345u + static_cast<uint32_t>(v) * 7919u;
    for (int16_t& sample : s) {
        x = x * 214013u + 2531011u;
        // Fifteen bits, 0..32767, moved down by 16384 give -16384..16383, half of the 16-bit
        // range.
        sample = static_cast<int16_t>(static_cast<int>((x >> 16) & 0x7FFF) - 16384);
    }
    return s;
}

// In hundredths of a decibel: voice 15 gets -1500, which is -15 dB.
int32_t VolumeOf(int v) { return -100 * v; }
uint32_t RateOf(int v) { return v % 2 ? kOtherRate : kVoiceRate; }

void BM_Mix16Voices(benchmark::State& state) {
    NullOutput* output = nullptr;
    // The factory gives the output away but leaves a plain pointer in output, through which the
    // timed loop pulls frames with Pump.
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
        // DirectSound accepts SetFrequency and SetVolume only on buffers created with the matching
        // control flags.
        desc.flags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
        desc.bufferBytes = kVoiceRate * 4;
        desc.format = &f;
        Buffer* b = nullptr;
        device->CreateSoundBuffer(&desc, &b, nullptr);
        const std::vector<int16_t> samples = VoiceSamples(v);
        void* p = nullptr;
        uint32_t n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        // n is the size the lock granted; samples holds that many bytes because both are sized
        // from kVoiceRate.
        std::memcpy(p, samples.data(), n);
        b->Unlock(p, n, nullptr, 0);
        b->SetVolume(VolumeOf(v));
        b->SetFrequency(RateOf(v));
        // Looping keeps all sixteen voices sounding through every iteration; a pass takes 4/3
        // seconds at 33075 Hz and one second at 44100 Hz.
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<int16_t> out;
    // Room for a full stereo block, 2048 samples; clear keeps that capacity between blocks.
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
    // The factory's lambda refers to the local variable output, so it is taken out once the device
    // is gone.
    SetOutputFactory(nullptr);
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMillisecond);

// One looping source of the scalar mix. position and step count source frames, not samples;
// between output frames position stays at or above 0 and below the number of frames.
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
        // 44100 / 48000 = 0.91875 source frames per output frame, and 0.6890625 for the 33075 Hz
        // voices.
        voices[v].step = static_cast<double>(RateOf(v)) / kOutputRate;
        // A factor of ten in amplitude is 20 dB, or 2000 hundredths: -1500 gives 10 ^ -0.75, about
        // 0.178.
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
                    // Past the last frame, 44099, the interpolation continues with frame 0, as a
                    // looping voice does.
                    const size_t j = (i + 1) % frames;
                    const float f = static_cast<float>(voice.position - static_cast<double>(i));
                    const int16_t* s = voice.samples.data();
                    left += (s[2 * i] + (s[2 * j] - s[2 * i]) * f) * voice.gain;
                    right += (s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * f) * voice.gain;
                    voice.position += voice.step;
                    // One subtraction is enough because step is below 1; keeping the remainder
                    // avoids a phase jump at the loop point.
                    if (voice.position >= static_cast<double>(frames)) voice.position -= static_cast<double>(frames);
                }
                // The sixteen gains add up to about 7.7, so samples of up to 16384 could sum to
                // over 120000; without the clamp the cast to 16 bits would not hold them.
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

// ---- Ogg Vorbis decoding ----

const std::string kOggClip = std::string(QH_SOUND_FIXTURES) + "/ten_seconds.ogg";

void BM_OggDecodeEngine(benchmark::State& state) {
    SetOutputFactory([] { return std::make_unique<NullOutput>(NullOutput::Manual); });
    Device* device = nullptr;
    if (Create(nullptr, &device, nullptr) != platform::S_OK) {
        state.SkipWithError("no device");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        // Every iteration decodes the clip anew, and the returned buffer is released here before
        // the next one.
        Buffer* buffer = audio::DecodeOggWhole(device, kOggClip.c_str());
        if (!buffer) {
            state.SkipWithError("cannot decode the clip");
            break;
        }
        bytes += buffer->Bytes();
        buffer->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    device->Release();
    SetOutputFactory(nullptr);
}
BENCHMARK(BM_OggDecodeEngine)->Unit(benchmark::kMillisecond);

// vorbisfile's input from bytes in memory.
struct MemoryFile {
    // Borrowed: the string must outlive the decoder that reads through this struct.
    const std::string* bytes = nullptr;
    size_t at = 0;
};

// Follows fread: it returns whole items and leaves a partial one unread. With 10 bytes left and a
// size of 4 it copies 8 bytes and returns 2; a size of 0 returns early, before the division.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (f->bytes->size() - f->at) / size);
    std::memcpy(out, f->bytes->data() + f->at, n * size);
    f->at += n * size;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* f = static_cast<MemoryFile*>(source);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(f->at)
                                                                      : static_cast<int64_t>(f->bytes->size());
    const int64_t to = base + offset;
    // A target before the start fails and leaves the position as it was.
    if (to < 0) return -1;
    f->at = static_cast<size_t>(to);
    return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

void BM_OggDecodeBare(benchmark::State& state) {
    std::string clip;
    // The clip is read once, outside the timed loop. If it does not open, clip stays empty and
    // ov_open_callbacks below fails, which skips the benchmark.
    if (file::Handle h = file::Open(kOggClip, "rb")) {
        char chunk[65536];
        for (size_t n; (n = file::Read(chunk, 1, sizeof chunk, h)) > 0;) clip.append(chunk, n);
        file::Close(h);
    }
    // No close callback: ov_clear has nothing to close, as the bytes belong to clip.
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
    uint64_t bytes = 0;
    std::vector<char> pcm;
    for (auto _ : state) {
        MemoryFile source{&clip, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) < 0) {
            state.SkipWithError("cannot open the clip");
            break;
        }
        // Four bytes per stereo 16-bit frame: ten seconds at 44100 Hz are 441000 frames, or
        // 1764000 bytes. The vector keeps its memory between iterations.
        pcm.assign(static_cast<size_t>(ov_pcm_total(&vf, -1)) * 4, 0);
        size_t at = 0;
        int bitstream = 0;
        // ov_read may return less than asked, so it is called until the array is full, the stream
        // ends (0) or an error comes back (negative). The arguments 0, 2, 1 ask for little-endian,
        // 16-bit, signed samples.
        for (long got; at < pcm.size() &&
                       (got = ov_read(&vf, pcm.data() + at, static_cast<int>(pcm.size() - at), 0, 2, 1, &bitstream)) > 0;)
            at += static_cast<size_t>(got);
        ov_clear(&vf);
        benchmark::DoNotOptimize(pcm.data());
        bytes += pcm.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OggDecodeBare)->Unit(benchmark::kMillisecond);

}  // namespace
