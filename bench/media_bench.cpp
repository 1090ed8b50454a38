// Video: the build-time clip moving640.ogv (640 x 360, 25 fps, 120 moving
// frames) decoded whole per iteration: BM_VideoPlain640x360 by plain
// libtheora (demux, th_decode_packetin, th_decode_ycbcr_out per frame),
// BM_Video640x360 by gfxVideo::Update into a 1024 x 512 texture, one shown
// frame per update. Both read the file through the file layer in 4096-byte
// pieces. bench/ratios.sh runs the two interleaved: the player's frame rate
// over plain libtheora's is what our YCbCr conversion (straight from the
// decoder's planes into the texture) and the player's own steps cost.
//
// BM_VideoUnshown640x360: the same player with no texture, so nothing is
// converted: what the player costs besides the conversion, and, against
// BM_Video640x360 in the same run, what the conversion costs in place.
//
// BM_YuvToArgb640x360: the conversion of one 4:2:0 picture alone.
//
// Particles, through the particle manager on a headless 800 x 600 renderer:
// BM_ParticleStep/n: one Simulate (1/60 s) of a continuous effect of about n
// live particles with a wobble (so fixed 0.025 s steps: two frames in three
// run one); particles_per_second = live particles times the steps the
// simulated time holds, per second.
// BM_ParticleFrame/n: the manager's update, the scene's draw of about n
// ADDITIVE 16 x 16 particles and the device flush, as one frame of the game.
// BM_EmptyFrame: the same renderer's frame with nothing to draw: the fixed
// per-frame work (clears, the full-screen copy, band wake-ups, the present)
// that every BM_ParticleFrame row includes.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Singleton.h"
#include "gfx/Gfx.h"
#include "gfx/Video.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"

namespace {

const std::string kClip = std::string(QH_VIDEO_FIXTURES) + "/moving640.ogv";

// Plain libtheora over the whole clip; the frame count (0 on failure).
int PlainDecode(const std::string& path, VideoPlane* firstFrame = nullptr) {
    file::Handle f = file::Open(path, "rb");
    if (!f) return 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool haveStream = false;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    int headers = 0, frames = 0;
    ogg_page page;
    ogg_packet packet;
    for (;;) {
        char* buffer = ogg_sync_buffer(&sync, 4096);
        const size_t n = file::Read(buffer, 1, 4096, f);
        ogg_sync_wrote(&sync, static_cast<long>(n));
        if (n == 0) break;
        while (ogg_sync_pageout(&sync, &page) > 0) {
            if (ogg_page_bos(&page)) {
                if (haveStream) continue;
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                haveStream = true;
            }
            if (ogg_stream_pagein(&stream, &page) != 0) continue;
            while (ogg_stream_packetout(&stream, &packet) > 0) {
                if (headers < 3) {
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0 && ++headers == 3)
                        decoder = th_decode_alloc(&info, setup);
                    continue;
                }
                ogg_int64_t granule = 0;
                if (!decoder || th_decode_packetin(decoder, &packet, &granule) < 0) continue;
                th_ycbcr_buffer out;
                th_decode_ycbcr_out(decoder, out);
                benchmark::DoNotOptimize(out[0].data[0]);
                if (frames == 0 && firstFrame) {
                    for (int p = 0; p < 3; ++p) {
                        VideoPlane& plane = firstFrame[p];
                        plane.width = out[p].width;
                        plane.height = out[p].height;
                        plane.stride = out[p].width;
                        plane.hshift = out[p].width < out[0].width ? 1 : 0;
                        plane.vshift = out[p].height < out[0].height ? 1 : 0;
                        plane.bytes.resize(static_cast<size_t>(plane.width) * plane.height);
                        for (int y = 0; y < plane.height; ++y)
                            std::memcpy(&plane.bytes[static_cast<size_t>(y) * plane.width],
                                        out[p].data + static_cast<ptrdiff_t>(y) * out[p].stride, plane.width);
                    }
                }
                ++frames;
            }
        }
    }
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    if (haveStream) ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    file::Close(f);
    return frames;
}

// The player over the whole clip, one shown frame per update; the frame count.
int PlayerDecode(int32_t texture, int frames) {
    gfxVideo player;
    if (!player.Open(kClip, 640, 360, false)) return 0;
    player.SetTexture(texture);
    // Each update lands in the middle of the next frame's display time.
    double previous = 0.0;
    int shown = 0;
    for (int k = 0; k < frames; ++k) {
        const double target = (k + 0.5) / 25.0;
        if (!player.Update(static_cast<float>(target - previous))) break;
        previous = target;
        ++shown;
    }
    return shown;
}

void BM_VideoPlain640x360(benchmark::State& state) {
    if (PlainDecode(kClip) != 120) {
        state.SkipWithError(("clip missing or short: " + kClip).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PlainDecode(kClip));
    state.counters["frames_per_second"] =
        benchmark::Counter(120.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoPlain640x360)->Unit(benchmark::kMillisecond);

void BM_Video640x360(benchmark::State& state) {
    Gfx* gfx = Gfx::Instance();
    if (!gfx->Init(800, 600, true, 32, false, true)) {
        state.SkipWithError("no renderer");
        return;
    }
    const int32_t texture = gfx->CreateTexture(1024, 512, 0);
    const int frames = 120;
    if (texture == -1 || PlayerDecode(texture, frames) != frames) {
        state.SkipWithError(("clip missing or short: " + kClip).c_str());
    } else {
        for (auto _ : state)
            if (PlayerDecode(texture, frames) != frames) state.SkipWithError("the player showed fewer frames");
        state.counters["frames_per_second"] = benchmark::Counter(
            static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    if (texture != -1) gfx->ReleaseTexture(texture);
    Singleton<Gfx>::Destroy();
}
BENCHMARK(BM_Video640x360)->Unit(benchmark::kMillisecond);

void BM_VideoUnshown640x360(benchmark::State& state) {
    const int frames = 120;
    if (PlayerDecode(-1, frames) != frames) {
        state.SkipWithError(("clip missing or short: " + kClip).c_str());
        return;
    }
    for (auto _ : state)
        if (PlayerDecode(-1, frames) != frames) state.SkipWithError("the player decoded fewer frames");
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoUnshown640x360)->Unit(benchmark::kMillisecond);

void BM_YuvToArgb640x360(benchmark::State& state) {
    VideoPlane planes[3];
    if (PlainDecode(kClip, planes) == 0) {
        state.SkipWithError(("clip missing: " + kClip).c_str());
        return;
    }
    std::vector<uint32_t> texture(1024u * 512u);
    for (auto _ : state) {
        VideoYCbCrToArgb(planes, 0, 0, 640, 360, texture.data(), 1024 * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YuvToArgb640x360)->Unit(benchmark::kMicrosecond);

// ---- particles ----

// An effect that keeps about n particles alive: a life of 2 s, n / 2 births a
// second over most of the screen, run for 4 s before measuring.
class ParticleScene {
public:
    ParticleScene(int n, bool wobble) {
        gfx_ = Gfx::Instance();
        ok_ = gfx_->Init(800, 600, true, 32, false, true);
        if (!ok_) return;
        // A 16 x 16 soft dot, found by name like a loaded picture.
        texture_ = gfx_->CreateTexture(32, 32, 0);
        int32_t pitch = 0;
        if (auto* bits = static_cast<uint8_t*>(gfx_->LockTexture(texture_, &pitch))) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int d = std::abs(2 * x - 15) + std::abs(2 * y - 15);
                    const uint32_t a = d >= 30 ? 0u : static_cast<uint32_t>(255 - d * 8);
                    const uint32_t texel = a << 24 | a << 16 | a << 8 | a;
                    std::memcpy(bits + y * pitch + x * 4, &texel, 4);
                }
            gfx_->UnlockTexture(texture_);
        }
        gfx_->SetTextureName(texture_, "bench_spark");
        PARTICLE_DESCRIPTOR d;
        ParticleDescriptorSetDefaults(d);
        d.limit = static_cast<uint32_t>(n);
        d.intensity = static_cast<float>(n) / 2.0f;
        d.lifetime = 2.0f;
        d.lifetimeSpread = 0.0f;
        d.blend = BLEND_ADDITIVE;
        d.texture = "bench_spark";
        d.beginSize = d.middleSize = d.endSize = 16.0f;
        d.zoneSize = math::vector2(700.0f, 500.0f);
        d.typeBits = PARTICLE_VELOCITY_NORMAL;
        d.gravity = math::vector2(0.0f, 20.0f);
        if (wobble) {
            d.timeDeviationScale = 0.5f;
            d.timeDeviationFrequency = 4.0f;
        }
        ParticleManager* manager = ParticleManager::Instance();
        manager->AddDescriptor("bench", d);
        emitter_ = manager->CreateEmitter(nullptr, "bench", 400.0f, 300.0f);
        ok_ = emitter_ != nullptr;
        if (!ok_) return;
        for (int i = 0; i < 240; ++i) manager->Update(1.0f / 60.0f);
    }
    ~ParticleScene() {
        Singleton<ParticleManager>::Destroy();
        if (texture_ != -1) gfx_->ReleaseTexture(texture_);
        Singleton<Gfx>::Destroy();
    }
    bool Ok() const { return ok_; }
    ParticleSprite* Sprite() const { return emitter_->GetParticleSprite(); }
    Gfx* Renderer() const { return gfx_; }

private:
    Gfx* gfx_ = nullptr;
    int32_t texture_ = -1;
    ParticleEmitter* emitter_ = nullptr;
    bool ok_ = false;
};

void BM_ParticleStep(benchmark::State& state) {
    ParticleScene scene(static_cast<int>(state.range(0)), true);
    if (!scene.Ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    ParticleSprite* sprite = scene.Sprite();
    double live = 0.0;
    for (auto _ : state) {
        sprite->Simulate(1.0f / 60.0f);
        live += sprite->GetLiveCount();
    }
    // A call that only adds to the step accumulator simulates nothing: the
    // steps are those the simulated time holds (1/60 s per call, 0.025 s per step).
    const double steps = static_cast<double>(state.iterations()) / 60.0 / static_cast<double>(ParticleSprite::kFixedStep);
    const double perCall = state.iterations() ? live / static_cast<double>(state.iterations()) : 0.0;
    state.counters["live"] = static_cast<double>(sprite->GetLiveCount());
    state.counters["particles_per_second"] = benchmark::Counter(perCall * steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrame(benchmark::State& state) {
    ParticleScene scene(static_cast<int>(state.range(0)), false);
    if (!scene.Ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    ParticleManager* manager = ParticleManager::Instance();
    Gfx* gfx = scene.Renderer();
    for (auto _ : state) {
        manager->Update(1.0f / 60.0f);
        gfx->Render();
    }
    state.counters["live"] = static_cast<double>(scene.Sprite()->GetLiveCount());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The device draws on band threads: frames per second of the wall clock.
BENCHMARK(BM_ParticleFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state) {
    Gfx* gfx = Gfx::Instance();
    if (!gfx->Init(800, 600, true, 32, false, true)) {
        state.SkipWithError("no renderer");
        return;
    }
    for (auto _ : state) gfx->Render();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Singleton<Gfx>::Destroy();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
