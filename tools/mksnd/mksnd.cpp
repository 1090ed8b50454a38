// qh_mksnd: writes WAV and Ogg Vorbis sounds (libvorbisenc), so that no sound
// has to live in the source tree: the demo data's sounds from their recipes,
// and test fixtures, including damaged ones. The same input gives the same
// bytes (the Ogg stream serial is fixed).
//
// Usage: qh_mksnd [options] OUT        (OUT ending in .ogg: Ogg Vorbis, else WAV)
// Sound (samples on the 16-bit scale; tones and levels add up, then clamp):
//   --recipe FILE        reads the lines of a recipe (below) first
//   --rate HZ            sample rate (default 48000)
//   --channels 1|2       (default 1)
//   --bits 8|16          WAV sample size (default 16; Ogg decodes to 16)
//   --length MS          length (default 1000)
//   --frames N           length in frames (instead of --length)
//   --tone HZ:FROM:TO:DBFS  a sine of HZ from FROM to TO ms at DBFS (peak), on every channel
//   --ramp MS            each tone fades in and out over MS (default 0)
//   --constant V         V added to every sample
//   --steps START:STEP   sample k (of every channel) gets START + k x STEP added
// WAV layout:
//   --fmt-size 16|18|40  size of the "fmt " chunk (default 16; 40 adds 22 bytes of extension)
//   --tag N              format tag written (default 1, PCM)
//   --block-align N      block align written (default channels x bits / 8)
//   --chunk ID:SIZE      an extra chunk of SIZE bytes before "data" (repeatable; an odd
//                        size is followed by the RIFF pad byte)
//   --chunk-after ID:SIZE  the same after "data"
//   --data-size N        the size written in the "data" header, whatever follows
// Ogg Vorbis:
//   --quality Q          -0.1 .. 1 (default 0.4)
//   --serial N           stream serial (default 0x51480001)
//   --empty              the headers and an end of stream, no sample
// Damage (either format):
//   --garbage AT:LEN     LEN bytes from AT replaced by a fixed pattern
//   --cut N              keeps only the first N bytes
//
// Recipe (NAME.wav.snd, NAME.ogg.snd): one setting a line, '#' starts a comment:
//   rate HZ | channels N | bits N | length MS | tone HZ FROM TO DBFS | ramp MS
//
// Exit codes: 0 written, 1 the encoder refused or the file could not be
// written, 2 bad arguments or recipe.
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Tone {
    double hz = 0, fromMs = 0, toMs = 0, dbfs = 0;
};

struct Chunk {
    std::string id;
    uint32_t size = 0;
};

struct Options {
    uint32_t rate = 48000;
    int channels = 1;
    int bits = 16;
    double lengthMs = 1000;
    long frames = -1;  // -1: from lengthMs
    std::vector<Tone> tones;
    double rampMs = 0;
    double constant = 0;
    bool steps = false;
    double stepStart = 0, stepSize = 0;

    int fmtSize = 16;
    long tag = 1;
    long blockAlign = -1;
    std::vector<Chunk> chunksBefore, chunksAfter;
    long long dataSize = -1;

    bool ogg = false;
    float quality = 0.4f;
    long serial = 0x51480001;
    bool empty = false;

    long garbageAt = -1, garbageLen = 0;
    long cut = -1;
    std::string out;
};

int Usage(const char* why) {
    std::fprintf(stderr, "qh_mksnd: %s\n", why);
    std::fprintf(stderr,
                 "usage: qh_mksnd [--recipe FILE] [--rate HZ] [--channels N] [--bits N] [--length MS | --frames N]\n"
                 "                [--tone HZ:FROM:TO:DBFS]... [--ramp MS] [--constant V] [--steps START:STEP]\n"
                 "                [--fmt-size 16|18|40] [--tag N] [--block-align N] [--chunk ID:SIZE]...\n"
                 "                [--chunk-after ID:SIZE]... [--data-size N] [--quality Q] [--serial N] [--empty]\n"
                 "                [--garbage AT:LEN] [--cut N] OUT\n");
    return 2;
}

bool ParseLong(const std::string& text, long long low, long long high, long long* out) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::string& text, double low, double high, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    *out = v;
    return true;
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

bool ParseTone(const std::vector<std::string>& f, Tone* t) {
    return f.size() == 4 && ParseDouble(f[0], 0, 100000, &t->hz) && ParseDouble(f[1], 0, 3600000, &t->fromMs) &&
           ParseDouble(f[2], 0, 3600000, &t->toMs) && t->toMs >= t->fromMs && ParseDouble(f[3], -200, 0, &t->dbfs);
}

bool ParseChunk(const std::string& text, Chunk* c) {
    const std::vector<std::string> f = Split(text, ':');
    long long size = 0;
    if (f.size() != 2 || f[0].size() != 4 || !ParseLong(f[1], 0, 1 << 24, &size)) return false;
    c->id = f[0];
    c->size = static_cast<uint32_t>(size);
    return true;
}

// One recipe setting ("name value..."); false for anything unknown or malformed.
bool ApplySetting(const std::vector<std::string>& words, Options* o) {
    if (words.empty()) return true;
    const std::string& key = words[0];
    long long n = 0;
    if (key == "rate" && words.size() == 2 && ParseLong(words[1], 1000, 200000, &n)) {
        o->rate = static_cast<uint32_t>(n);
    } else if (key == "channels" && words.size() == 2 && ParseLong(words[1], 1, 2, &n)) {
        o->channels = static_cast<int>(n);
    } else if (key == "bits" && words.size() == 2 && ParseLong(words[1], 8, 16, &n) && (n == 8 || n == 16)) {
        o->bits = static_cast<int>(n);
    } else if (key == "length" && words.size() == 2) {
        return ParseDouble(words[1], 0, 3600000, &o->lengthMs);
    } else if (key == "ramp" && words.size() == 2) {
        return ParseDouble(words[1], 0, 3600000, &o->rampMs);
    } else if (key == "tone") {
        Tone t;
        if (!ParseTone(std::vector<std::string>(words.begin() + 1, words.end()), &t)) return false;
        o->tones.push_back(t);
    } else {
        return false;
    }
    return true;
}

bool ReadRecipe(const std::string& path, Options* o) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        std::fprintf(stderr, "qh_mksnd: cannot read the recipe %s\n", path.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (!ApplySetting(words, o)) {
            std::fprintf(stderr, "%s:%d: bad recipe line '%s'\n", path.c_str(), number, line.c_str());
            return false;
        }
    }
    return true;
}

// The samples, interleaved, on the 16-bit scale (not yet clamped).
std::vector<double> Render(const Options& o) {
    const size_t frames =
        o.frames >= 0 ? static_cast<size_t>(o.frames) : static_cast<size_t>(std::llround(o.lengthMs * o.rate / 1000.0));
    std::vector<double> mono(frames, o.constant);
    if (o.steps)
        for (size_t k = 0; k < frames; ++k) mono[k] += o.stepStart + static_cast<double>(k) * o.stepSize;
    for (const Tone& t : o.tones) {
        const double amplitude = std::pow(10.0, t.dbfs / 20.0) * 32767.0;
        const size_t from = std::min(frames, static_cast<size_t>(std::llround(t.fromMs * o.rate / 1000.0)));
        const size_t to = std::min(frames, static_cast<size_t>(std::llround(t.toMs * o.rate / 1000.0)));
        const double ramp = o.rampMs * o.rate / 1000.0;
        for (size_t k = from; k < to; ++k) {
            double gain = 1.0;
            if (ramp > 0) gain = std::min({1.0, (k - from) / ramp, (to - k) / ramp});
            mono[k] += amplitude * gain * std::sin(2.0 * kPi * t.hz * static_cast<double>(k - from) / o.rate);
        }
    }
    std::vector<double> out(frames * o.channels);
    for (size_t k = 0; k < frames; ++k)
        for (int c = 0; c < o.channels; ++c) out[k * o.channels + c] = mono[k];
    return out;
}

int16_t To16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutChunk(std::vector<uint8_t>& out, const Chunk& c) {
    out.insert(out.end(), c.id.begin(), c.id.end());
    Put32(out, c.size);
    for (uint32_t i = 0; i < c.size; ++i) out.push_back(static_cast<uint8_t>('a' + i % 26));
    if (c.size & 1) out.push_back(0);
}

std::vector<uint8_t> MakeWav(const Options& o, const std::vector<double>& samples) {
    std::vector<uint8_t> data;
    for (double v : samples) {
        const int16_t s = To16(v);
        if (o.bits == 8)
            data.push_back(static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor((s + 128) / 256.0)) + 128, 0, 255)));
        else
            Put16(data, static_cast<uint16_t>(s));
    }
    const uint32_t align =
        o.blockAlign >= 0 ? static_cast<uint32_t>(o.blockAlign) : static_cast<uint32_t>(o.channels * o.bits / 8);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(out, static_cast<uint32_t>(o.fmtSize));
    Put16(out, static_cast<uint32_t>(o.tag));
    Put16(out, static_cast<uint32_t>(o.channels));
    Put32(out, o.rate);
    Put32(out, o.rate * align);
    Put16(out, align);
    Put16(out, static_cast<uint32_t>(o.bits));
    if (o.fmtSize >= 18) Put16(out, static_cast<uint32_t>(o.fmtSize - 18));
    for (int i = 18; i < o.fmtSize; ++i) out.push_back(static_cast<uint8_t>(i));
    for (const Chunk& c : o.chunksBefore) PutChunk(out, c);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, o.dataSize >= 0 ? static_cast<uint32_t>(o.dataSize) : static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
    for (const Chunk& c : o.chunksAfter) PutChunk(out, c);
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

bool MakeOgg(const Options& o, const std::vector<double>& samples, std::vector<uint8_t>* out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, o.channels, static_cast<long>(o.rate), o.quality) != 0) {
        vorbis_info_clear(&vi);
        std::fprintf(stderr, "qh_mksnd: the Vorbis encoder refuses %d channels at %u Hz, quality %.2f\n", o.channels,
                     o.rate, o.quality);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "qh_mksnd");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(o.serial));

    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(*out, page);

    const size_t frames = o.empty ? 0 : samples.size() / o.channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t k = 0; k < n; ++k)
                for (int c = 0; c < o.channels; ++c)
                    buffer[c][k] = static_cast<float>(To16(samples[(done + k) * o.channels + c]) / 32768.0);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    AppendPage(*out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is written; flush what the stream still holds.
            while (ogg_stream_flush(&os, &page) != 0) AppendPage(*out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        long long n = 0;
        double d = 0;
        if (a == "--recipe") {
            if (!ReadRecipe(value(), &o)) return 2;
        } else if (a == "--rate") {
            if (!ParseLong(value(), 100, 200000, &n)) return Usage("bad --rate");
            o.rate = static_cast<uint32_t>(n);
        } else if (a == "--channels") {
            if (!ParseLong(value(), 1, 2, &n)) return Usage("bad --channels");
            o.channels = static_cast<int>(n);
        } else if (a == "--bits") {
            if (!ParseLong(value(), 8, 16, &n) || (n != 8 && n != 16)) return Usage("bad --bits");
            o.bits = static_cast<int>(n);
        } else if (a == "--length") {
            if (!ParseDouble(value(), 0, 3600000, &o.lengthMs)) return Usage("bad --length");
        } else if (a == "--frames") {
            if (!ParseLong(value(), 0, 1 << 28, &n)) return Usage("bad --frames");
            o.frames = static_cast<long>(n);
        } else if (a == "--tone") {
            Tone t;
            if (!ParseTone(Split(value(), ':'), &t)) return Usage("bad --tone");
            o.tones.push_back(t);
        } else if (a == "--ramp") {
            if (!ParseDouble(value(), 0, 3600000, &o.rampMs)) return Usage("bad --ramp");
        } else if (a == "--constant") {
            if (!ParseDouble(value(), -65536, 65536, &o.constant)) return Usage("bad --constant");
        } else if (a == "--steps") {
            const std::vector<std::string> f = Split(value(), ':');
            if (f.size() != 2 || !ParseDouble(f[0], -65536, 65536, &o.stepStart) ||
                !ParseDouble(f[1], -65536, 65536, &o.stepSize))
                return Usage("bad --steps");
            o.steps = true;
        } else if (a == "--fmt-size") {
            if (!ParseLong(value(), 16, 40, &n) || (n != 16 && n != 18 && n != 40)) return Usage("bad --fmt-size");
            o.fmtSize = static_cast<int>(n);
        } else if (a == "--tag") {
            if (!ParseLong(value(), 0, 0xFFFF, &n)) return Usage("bad --tag");
            o.tag = static_cast<long>(n);
        } else if (a == "--block-align") {
            if (!ParseLong(value(), 0, 0xFFFF, &n)) return Usage("bad --block-align");
            o.blockAlign = static_cast<long>(n);
        } else if (a == "--chunk" || a == "--chunk-after") {
            Chunk c;
            if (!ParseChunk(value(), &c)) return Usage("bad chunk (ID:SIZE, ID four characters)");
            (a == "--chunk" ? o.chunksBefore : o.chunksAfter).push_back(c);
        } else if (a == "--data-size") {
            if (!ParseLong(value(), 0, 0xFFFFFFFFll, &o.dataSize)) return Usage("bad --data-size");
        } else if (a == "--quality") {
            if (!ParseDouble(value(), -0.1, 1.0, &d)) return Usage("bad --quality");
            o.quality = static_cast<float>(d);
        } else if (a == "--serial") {
            if (!ParseLong(value(), 0, 0x7FFFFFFF, &n)) return Usage("bad --serial");
            o.serial = static_cast<long>(n);
        } else if (a == "--empty") {
            o.empty = true;
        } else if (a == "--garbage") {
            const std::vector<std::string> f = Split(value(), ':');
            long long at = 0, len = 0;
            if (f.size() != 2 || !ParseLong(f[0], 0, 1 << 30, &at) || !ParseLong(f[1], 1, 1 << 30, &len))
                return Usage("bad --garbage");
            o.garbageAt = static_cast<long>(at);
            o.garbageLen = static_cast<long>(len);
        } else if (a == "--cut") {
            if (!ParseLong(value(), 0, 1 << 30, &n)) return Usage("bad --cut");
            o.cut = static_cast<long>(n);
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (o.out.empty()) {
            o.out = a;
        } else {
            return Usage("more than one output");
        }
    }
    if (o.out.empty()) return Usage("no output");
    o.ogg = o.out.size() >= 4 && o.out.compare(o.out.size() - 4, 4, ".ogg") == 0;

    const std::vector<double> samples = Render(o);
    std::vector<uint8_t> bytes;
    if (o.ogg) {
        if (!MakeOgg(o, samples, &bytes)) return 1;
    } else {
        bytes = MakeWav(o, samples);
    }
    if (o.garbageAt >= 0) {
        for (long i = 0; i < o.garbageLen && o.garbageAt + i < static_cast<long>(bytes.size()); ++i)
            bytes[o.garbageAt + i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
    }
    if (o.cut >= 0 && static_cast<size_t>(o.cut) < bytes.size()) bytes.resize(static_cast<size_t>(o.cut));
    if (!platform::WriteWholeFile(o.out, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "qh_mksnd: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
