// qh_mkogv: writes Ogg Theora test videos with libtheora's encoder, so that no
// video has to live in the source tree. The pictures are synthetic:
//
//   flat     every frame one colour carrying its index k: luma 16 + 4 (k mod 60),
//            both chroma planes 128 (the default);
//   moving   a diagonal luma ramp and chroma ramps that move with k, and a bright
//            48 x 48 square travelling across the picture;
//   picture  (--picture FILE.png) every frame that picture, with a white bar
//            travelling along its bottom edge from the left end (first frame)
//            to the right end (last frame), so that a playing clip shows it
//            moves. Transparent pixels are laid over black; the picture's
//            size is the clip's (a --size that differs is refused).
//
// Usage: qh_mkogv [options] OUT
//   --size WxH          picture size (default 64x48)
//   --offset X,Y        picture offset inside the frame (default 0,0)
//   --frame WxH         frame size, sides multiples of 16 (default: picture and
//                       offset rounded up to 16)
//   --fps N[/D]         frame rate (default 25)
//   --frames N          frame count (default 25)
//   --format 420|422|444  pixel format (default 420)
//   --pattern flat|moving
//   --picture FILE.png  every frame that picture and the moving bar (instead of a pattern)
//   --quality Q         0..63 (default 48)
//   --headers-only      the three header packets and no frame
//   --cut N             keeps only the first N bytes of the file
//   --cut-in-headers    keeps the first page whole and half of the other header pages
//   --non-theora        an Ogg stream of another codec id instead (junk packets)
//
// Exit codes: 0 written, 1 the encoder refused or the file could not be
// written, 2 bad arguments.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "platform/testing/Png.h"

namespace {

enum class Pattern { Flat, Moving, Picture };

struct Options {
    int width = 64, height = 48;
    int offsetX = 0, offsetY = 0;
    int frameWidth = 0, frameHeight = 0;  // 0: derived
    int fpsNum = 25, fpsDen = 1;
    int frames = 25;
    th_pixel_fmt format = TH_PF_420;
    Pattern pattern = Pattern::Flat;
    int quality = 48;
    bool headersOnly = false;
    long cut = -1;
    bool cutInHeaders = false;
    bool nonTheora = false;
    bool sizeGiven = false;
    std::string picturePath;
    platform::testing::Image picture;  // ARGB, the picture's own size
    std::string out;
};

int Usage(const char* why) {
    std::fprintf(stderr, "qh_mkogv: %s\n", why);
    std::fprintf(stderr,
                 "usage: qh_mkogv [--size WxH] [--offset X,Y] [--frame WxH] [--fps N[/D]] [--frames N]\n"
                 "                [--format 420|422|444] [--pattern flat|moving] [--picture FILE.png] [--quality Q]\n"
                 "                [--headers-only] [--cut N] [--cut-in-headers] [--non-theora] OUT\n");
    return 2;
}

bool ParseInt(const char* text, long low, long high, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// "AxB" or "A,B" (sep) into two ints.
bool ParsePair(const char* text, char sep, long low, long high, int* a, int* b) {
    const char* at = std::strchr(text, sep);
    if (!at) return false;
    const std::string first(text, at);
    return ParseInt(first.c_str(), low, high, a) && ParseInt(at + 1, low, high, b);
}

int RoundUp16(int v) { return (v + 15) & ~15; }

// The bar along the picture's bottom edge in frame k: an eighth of the width
// wide, a thirty-second of the height tall (at least one pixel each), its left
// end moving evenly from 0 (first frame) to width - bar width (last frame).
struct Bar {
    int x, y, w, h;
};
Bar BarOf(const Options& o, int k) {
    Bar bar{};
    bar.w = o.width / 8 > 0 ? o.width / 8 : 1;
    bar.h = o.height / 32 > 0 ? o.height / 32 : 1;
    bar.y = o.height - bar.h;
    const long travel = o.width - bar.w;
    bar.x = o.frames > 1 ? static_cast<int>(travel * k / (o.frames - 1)) : 0;
    return bar;
}

// The picture's pixel (x, y) of frame k as full-range Y'CbCr (the matrix the
// player converts back with: Kr 0.299, Kb 0.114), laid over black.
void PictureSample(const Options& o, const Bar& bar, int x, int y, double* ycc) {
    double r = 255.0, g = 255.0, b = 255.0;
    if (!(x >= bar.x && x < bar.x + bar.w && y >= bar.y && y < bar.y + bar.h)) {
        const uint32_t argb = o.picture.At(x, y);
        const double a = static_cast<double>(argb >> 24) / 255.0;
        r = a * static_cast<double>((argb >> 16) & 0xFF);
        g = a * static_cast<double>((argb >> 8) & 0xFF);
        b = a * static_cast<double>(argb & 0xFF);
    }
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    ycc[0] = luma;
    ycc[1] = 128.0 + (b - luma) / (2.0 * (1.0 - 0.114));
    ycc[2] = 128.0 + (r - luma) / (2.0 * (1.0 - 0.299));
}

unsigned char ToByte(double v) {
    const double rounded = v + 0.5;
    return static_cast<unsigned char>(rounded < 0.0 ? 0 : rounded > 255.0 ? 255 : static_cast<int>(rounded));
}

// The picture's frame k: every sample the mean of the picture pixels it
// covers; outside the picture black.
void FillPictureFrame(const Options& o, const th_info& info, int k, th_ycbcr_buffer planes) {
    const Bar bar = BarOf(o, k);
    for (int p = 0; p < 3; ++p) {
        th_img_plane& plane = planes[p];
        const int hs = p > 0 && !(info.pixel_fmt & 1) ? 1 : 0;
        const int vs = p > 0 && !(info.pixel_fmt & 2) ? 1 : 0;
        for (int y = 0; y < plane.height; ++y) {
            unsigned char* row = plane.data + static_cast<ptrdiff_t>(y) * plane.stride;
            for (int x = 0; x < plane.width; ++x) {
                double sum = 0.0;
                int count = 0;
                for (int dy = 0; dy < (1 << vs); ++dy) {
                    for (int dx = 0; dx < (1 << hs); ++dx) {
                        const int px = (x << hs) + dx - o.offsetX, py = (y << vs) + dy - o.offsetY;
                        if (px < 0 || py < 0 || px >= o.width || py >= o.height) continue;
                        double ycc[3];
                        PictureSample(o, bar, px, py, ycc);
                        sum += ycc[p];
                        ++count;
                    }
                }
                row[x] = count > 0 ? ToByte(sum / count) : (p == 0 ? 0 : 128);
            }
        }
    }
}

// Fills the frame's three planes for frame k. Positions are taken relative to
// the picture, so the content does not depend on the offset.
void FillFrame(const Options& o, const th_info& info, int k, th_ycbcr_buffer planes) {
    if (o.pattern == Pattern::Picture) {
        FillPictureFrame(o, info, k, planes);
        return;
    }
    for (int p = 0; p < 3; ++p) {
        th_img_plane& plane = planes[p];
        const int hs = p > 0 && !(info.pixel_fmt & 1) ? 1 : 0;
        const int vs = p > 0 && !(info.pixel_fmt & 2) ? 1 : 0;
        const int originX = o.offsetX >> hs, originY = o.offsetY >> vs;
        for (int y = 0; y < plane.height; ++y) {
            unsigned char* row = plane.data + static_cast<ptrdiff_t>(y) * plane.stride;
            for (int x = 0; x < plane.width; ++x) {
                int v;
                if (o.pattern == Pattern::Flat) {
                    v = p == 0 ? 16 + 4 * (k % 60) : 128;
                } else {
                    // Picture coordinates of this sample (luma units).
                    const int px = (x - originX) * (1 << hs), py = (y - originY) * (1 << vs);
                    if (p == 0) {
                        const int boxX = (k * 5) % (o.width > 48 ? o.width - 48 : 1);
                        const int boxY = (k * 3) % (o.height > 48 ? o.height - 48 : 1);
                        const bool inBox = px >= boxX && px < boxX + 48 && py >= boxY && py < boxY + 48;
                        v = inBox ? 235 : 16 + (((2 * px + py + 3 * k) % 220) + 220) % 220;
                    } else if (p == 1) {
                        v = 96 + (((px + 2 * k) % 64) + 64) % 64;
                    } else {
                        v = 96 + (((py + k) % 64) + 64) % 64;
                    }
                }
                row[x] = static_cast<unsigned char>(v);
            }
        }
    }
}

void AppendPage(std::string* out, const ogg_page& page) {
    out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// An Ogg stream whose packets belong to no codec we know: a first packet with
// another codec id, then a few packets of junk spread over several pages.
bool WriteNonTheora(std::string* out) {
    ogg_stream_state os;
    if (ogg_stream_init(&os, 0x51484A4B) != 0) return false;
    std::vector<unsigned char> bytes(6000);
    ogg_packet packet{};
    const char id[] = "\x01qhjunk";
    std::memcpy(bytes.data(), id, sizeof id);
    packet.packet = bytes.data();
    packet.bytes = 30;
    packet.b_o_s = 1;
    ogg_stream_packetin(&os, &packet);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
    uint32_t state = 12345;
    for (int n = 0; n < 8; ++n) {
        for (unsigned char& b : bytes) {
            state = state * 1103515245u + 12345u;
            b = static_cast<unsigned char>(state >> 24);
        }
        ogg_packet data{};
        data.packet = bytes.data();
        data.bytes = static_cast<long>(bytes.size());
        data.packetno = n + 1;
        data.granulepos = n + 1;
        data.e_o_s = n == 7;
        ogg_stream_packetin(&os, &data);
        while (ogg_stream_pageout(&os, &page) != 0) AppendPage(out, page);
    }
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
    ogg_stream_clear(&os);
    return true;
}

// The Theora stream. headerBytes: the size of the header pages; firstPage: of
// the first one.
bool WriteTheora(const Options& o, std::string* out, size_t* firstPage, size_t* headerBytes) {
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(o.frameWidth);
    info.frame_height = static_cast<ogg_uint32_t>(o.frameHeight);
    info.pic_width = static_cast<ogg_uint32_t>(o.width);
    info.pic_height = static_cast<ogg_uint32_t>(o.height);
    info.pic_x = static_cast<ogg_uint32_t>(o.offsetX);
    info.pic_y = static_cast<ogg_uint32_t>(o.offsetY);
    info.fps_numerator = static_cast<ogg_uint32_t>(o.fpsNum);
    info.fps_denominator = static_cast<ogg_uint32_t>(o.fpsDen);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = o.format;
    info.target_bitrate = 0;
    info.quality = o.quality;
    info.keyframe_granule_shift = 6;

    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        std::fprintf(stderr, "qh_mkogv: the encoder does not take these settings (pixel format %d, %dx%d)\n",
                     static_cast<int>(o.format), o.frameWidth, o.frameHeight);
        th_info_clear(&info);
        return false;
    }
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51484F47);
    th_comment comment;
    th_comment_init(&comment);
    th_comment_add_tag(&comment, const_cast<char*>("TITLE"), const_cast<char*>("qh_mkogv test video"));

    ogg_packet packet;
    ogg_page page;
    bool ok = true;
    // The first header alone on the first page, the other two on their own pages.
    if (th_encode_flushheader(encoder, &comment, &packet) <= 0) ok = false;
    if (ok) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
        *firstPage = out->size();
        int r;
        while ((r = th_encode_flushheader(encoder, &comment, &packet)) > 0) ogg_stream_packetin(&os, &packet);
        if (r < 0) ok = false;
        while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
        *headerBytes = out->size();
    }

    if (ok && !o.headersOnly) {
        std::vector<unsigned char> storage[3];
        th_ycbcr_buffer planes;
        for (int p = 0; p < 3; ++p) {
            const int hs = p > 0 && !(info.pixel_fmt & 1) ? 1 : 0;
            const int vs = p > 0 && !(info.pixel_fmt & 2) ? 1 : 0;
            planes[p].width = o.frameWidth >> hs;
            planes[p].height = o.frameHeight >> vs;
            planes[p].stride = planes[p].width;
            storage[p].resize(static_cast<size_t>(planes[p].width) * static_cast<size_t>(planes[p].height));
            planes[p].data = storage[p].data();
        }
        for (int k = 0; k < o.frames && ok; ++k) {
            FillFrame(o, info, k, planes);
            if (th_encode_ycbcr_in(encoder, planes) != 0) {
                std::fprintf(stderr, "qh_mkogv: the encoder refused frame %d\n", k);
                ok = false;
                break;
            }
            while (th_encode_packetout(encoder, k + 1 == o.frames, &packet) > 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) AppendPage(out, page);
            }
        }
        while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
    }

    th_comment_clear(&comment);
    ogg_stream_clear(&os);
    th_encode_free(encoder);
    th_info_clear(&info);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--size") {
            if (!(v = value()) || !ParsePair(v, 'x', 1, 1 << 20, &o.width, &o.height)) return Usage("bad --size");
            o.sizeGiven = true;
        } else if (a == "--offset") {
            if (!(v = value()) || !ParsePair(v, ',', 0, 255, &o.offsetX, &o.offsetY)) return Usage("bad --offset");
        } else if (a == "--frame") {
            if (!(v = value()) || !ParsePair(v, 'x', 16, 1 << 20, &o.frameWidth, &o.frameHeight))
                return Usage("bad --frame");
        } else if (a == "--fps") {
            if (!(v = value())) return Usage("bad --fps");
            if (std::strchr(v, '/')) {
                if (!ParsePair(v, '/', 1, 1000000, &o.fpsNum, &o.fpsDen)) return Usage("bad --fps");
            } else if (!ParseInt(v, 1, 1000000, &o.fpsNum)) {
                return Usage("bad --fps");
            }
        } else if (a == "--frames") {
            if (!(v = value()) || !ParseInt(v, 0, 1000000, &o.frames)) return Usage("bad --frames");
        } else if (a == "--format") {
            if (!(v = value())) return Usage("bad --format");
            const std::string f = v;
            if (f == "420")
                o.format = TH_PF_420;
            else if (f == "422")
                o.format = TH_PF_422;
            else if (f == "444")
                o.format = TH_PF_444;
            else
                return Usage("bad --format");
        } else if (a == "--pattern") {
            if (!(v = value())) return Usage("bad --pattern");
            const std::string p = v;
            if (p == "flat")
                o.pattern = Pattern::Flat;
            else if (p == "moving")
                o.pattern = Pattern::Moving;
            else
                return Usage("bad --pattern");
        } else if (a == "--picture") {
            if (!(v = value()) || !*v) return Usage("bad --picture");
            o.picturePath = v;
        } else if (a == "--quality") {
            if (!(v = value()) || !ParseInt(v, 0, 63, &o.quality)) return Usage("bad --quality");
        } else if (a == "--headers-only") {
            o.headersOnly = true;
        } else if (a == "--cut") {
            int n = 0;
            if (!(v = value()) || !ParseInt(v, 0, 0x7FFFFFFF, &n)) return Usage("bad --cut");
            o.cut = n;
        } else if (a == "--cut-in-headers") {
            o.cutInHeaders = true;
        } else if (a == "--non-theora") {
            o.nonTheora = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (o.out.empty()) {
            o.out = a;
        } else {
            return Usage("more than one output file");
        }
    }
    if (o.out.empty()) return Usage("no output file");
    if (!o.picturePath.empty()) {
        std::string error;
        if (!platform::testing::ReadPng(o.picturePath, &o.picture, &error))
            return Usage(("cannot read the picture " + o.picturePath + ": " + error).c_str());
        if (o.sizeGiven && (o.width != o.picture.width || o.height != o.picture.height))
            return Usage(("the picture is " + std::to_string(o.picture.width) + "x" +
                          std::to_string(o.picture.height) + ", not the --size")
                             .c_str());
        o.width = o.picture.width;
        o.height = o.picture.height;
        o.pattern = Pattern::Picture;
    }

    if (o.frameWidth == 0) o.frameWidth = RoundUp16(o.width + o.offsetX);
    if (o.frameHeight == 0) o.frameHeight = RoundUp16(o.height + o.offsetY);
    if (o.frameWidth % 16 != 0 || o.frameHeight % 16 != 0) return Usage("frame sides must be multiples of 16");
    if (o.width + o.offsetX > o.frameWidth || o.height + o.offsetY > o.frameHeight)
        return Usage("the picture does not fit in the frame");

    std::string bytes;
    size_t firstPage = 0, headerBytes = 0;
    const bool ok = o.nonTheora ? WriteNonTheora(&bytes) : WriteTheora(o, &bytes, &firstPage, &headerBytes);
    if (!ok) return 1;
    if (o.cutInHeaders && !o.nonTheora) bytes.resize(firstPage + (headerBytes - firstPage) / 2);
    if (o.cut >= 0 && static_cast<size_t>(o.cut) < bytes.size()) bytes.resize(static_cast<size_t>(o.cut));

    FILE* f = platform::Open(o.out, "wb");
    if (!f) {
        std::fprintf(stderr, "qh_mkogv: cannot write %s\n", o.out.c_str());
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "qh_mkogv: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
