// Reads an Ogg Theora file with libogg and libtheora alone, the textbook way
// (whole file in memory, th_decode_ycbcr_out per frame): the reference the
// player and the writer tool are checked against.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plaintheora {

struct Plane {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;  // rows of width bytes, top row first
    uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * width + x]; }
};

struct Frame {
    Plane planes[3];
    int64_t granule = -1;
    double time = 0.0;
};

struct Clip {
    int bosStreams = 0;      // streams begun in the file
    bool theora = false;     // a stream whose first packet is a Theora header
    int headerPackets = 0;   // Theora headers accepted
    bool headersComplete = false;
    th_info info{};
    std::vector<std::string> comments;
    int dataPackets = 0;
    std::vector<Frame> frames;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes up to maxFrames frames (every data packet is still counted).
inline Clip Decode(const std::string& bytes, int maxFrames = INT_MAX) {
    Clip clip;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));

    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    bool haveStream = false;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) != 0) {
        if (ogg_page_bos(&page)) {
            ++clip.bosStreams;
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            if (!haveStream && ogg_stream_packetpeek(&test, &packet) == 1 &&
                th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                stream = test;
                haveStream = true;
                clip.theora = true;
                ogg_stream_packetout(&stream, &packet);
                clip.headerPackets = 1;
            } else {
                ogg_stream_clear(&test);
            }
            continue;
        }
        if (!haveStream) continue;
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (!clip.headersComplete) {
                const int r = th_decode_headerin(&info, &comment, &setup, &packet);
                if (r > 0) {
                    ++clip.headerPackets;
                    if (clip.headerPackets == 3) {
                        clip.headersComplete = true;
                        decoder = th_decode_alloc(&info, setup);
                    }
                    continue;
                }
                if (r < 0) break;
            }
            ++clip.dataPackets;
            if (!decoder || static_cast<int>(clip.frames.size()) >= maxFrames) continue;
            Frame frame;
            if (th_decode_packetin(decoder, &packet, &frame.granule) < 0) continue;
            frame.time = th_granule_time(decoder, frame.granule);
            th_ycbcr_buffer out;
            th_decode_ycbcr_out(decoder, out);
            for (int p = 0; p < 3; ++p) {
                Plane& plane = frame.planes[p];
                plane.width = out[p].width;
                plane.height = out[p].height;
                plane.bytes.resize(static_cast<size_t>(plane.width) * plane.height);
                for (int y = 0; y < plane.height; ++y)
                    std::memcpy(&plane.bytes[static_cast<size_t>(y) * plane.width],
                                out[p].data + static_cast<ptrdiff_t>(y) * out[p].stride, plane.width);
            }
            clip.frames.push_back(std::move(frame));
        }
    }
    clip.info = info;
    for (int i = 0; i < comment.comments; ++i)
        clip.comments.emplace_back(comment.user_comments[i], static_cast<size_t>(comment.comment_lengths[i]));
    // The copy keeps no pointers, so the original can be cleared.
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    if (haveStream) ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return clip;
}

inline Clip DecodeFile(const std::string& path, int maxFrames = INT_MAX) { return Decode(ReadBytes(path), maxFrames); }

// The index a flat frame carries in its luma (16 + 4k), nearest.
inline int FlatIndex(int luma) { return (luma - 16 + 2) / 4; }

}  // namespace plaintheora
