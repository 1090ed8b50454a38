// Video: the build-time clip moving640.ogv (640 x 360, 25 fps, 120 moving
// frames) decoded whole per iteration twice: by plain libtheora (demux,
// th_decode_packetin, th_decode_ycbcr_out per frame) and by gfxVideo::Update
// into a 1024 x 512 texture, one shown frame per update. Both read the file
// through the file layer in 4096-byte pieces. The frame rates are those of the
// fastest pass of each; ratio = player fps / plain fps: what the stripe copies
// and our YCbCr conversion cost.
//
// BM_YuvToArgb640x360: the conversion of one 4:2:0 picture alone.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Singleton.h"
#include "gfx/Gfx.h"
#include "gfx/Video.h"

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

void BM_Video640x360(benchmark::State& state) {
    Gfx* gfx = Gfx::Instance();
    if (!gfx->Init(800, 600, true, 32, false, true)) {
        state.SkipWithError("no renderer");
        return;
    }
    const int32_t texture = gfx->CreateTexture(1024, 512, 0);
    const int frames = PlainDecode(kClip);
    if (frames != 120 || texture == -1) {
        state.SkipWithError(("clip missing or short: " + kClip).c_str());
        return;
    }
    PlayerDecode(texture, frames);  // warms the player's path as the count above warmed the plain one
    // The fastest pass of each: the machine's other load only ever slows a pass down.
    double plain = 1e9, player = 1e9;
    int shown = frames;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int decoded = PlainDecode(kClip);
        const auto t1 = std::chrono::steady_clock::now();
        shown = std::min(shown, PlayerDecode(texture, frames));
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decoded);
        plain = std::min(plain, std::chrono::duration<double>(t1 - t0).count());
        player = std::min(player, std::chrono::duration<double>(t2 - t1).count());
    }
    if (shown != frames) state.SkipWithError("the player showed fewer frames");
    const double plainFps = frames / plain;
    const double playerFps = frames / player;
    state.counters["plain_fps"] = plainFps;
    state.counters["player_fps"] = playerFps;
    state.counters["ratio"] = playerFps / plainFps;
    gfx->ReleaseTexture(texture);
    Singleton<Gfx>::Destroy();
}
BENCHMARK(BM_Video640x360)->Unit(benchmark::kMillisecond);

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

}  // namespace
