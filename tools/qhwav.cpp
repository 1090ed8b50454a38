// qhwav: measures a WAV capture (QH_AUDIO_WAV) or any 8/16-bit PCM WAV file.
//
//   qhwav onsets FILE             the start (ms) of each 10-ms window whose peak
//                                 is above -40 dBFS after at least 500 ms at or
//                                 below it (the file's start counts as quiet),
//                                 one a line
//   qhwav peak FILE FROM_MS TO_MS the peak of [FROM, TO) in dBFS (two decimals),
//                                 or "silent" when every sample there is 0
//
// Exit codes: 0 measured, 1 the file is not a readable PCM WAV file, 2 bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsound/DSound.h"

namespace {

constexpr double kLoudAbove = 327.68;  // -40 dBFS of 32768
constexpr int kQuietMs = 500;

int Usage(const char* why) {
    std::fprintf(stderr, "qhwav: %s\nusage: qhwav onsets FILE | qhwav peak FILE FROM_MS TO_MS\n", why);
    return 2;
}

bool ParseMs(const char* text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

int PeakOf(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage("missing arguments");
    const std::string command = argv[1];
    long fromMs = 0, toMs = 0;
    if (command == "onsets") {
        if (argc != 3) return Usage("onsets takes one file");
    } else if (command == "peak") {
        if (argc != 5 || !ParseMs(argv[3], &fromMs) || !ParseMs(argv[4], &toMs) || toMs < fromMs)
            return Usage("peak takes a file and two times in ms, FROM <= TO");
    } else {
        return Usage("unknown command");
    }
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    std::string error;
    if (!platform::dsound::ReadWav16(argv[2], &rate, &channels, &samples, &error)) {
        std::fprintf(stderr, "qhwav: %s\n", error.c_str());
        return 1;
    }
    if (rate < 100) {
        std::fprintf(stderr, "qhwav: %s: rate %u is too low to measure\n", argv[2], rate);
        return 1;
    }
    const size_t frames = samples.size() / channels;
    if (command == "peak") {
        const size_t from = static_cast<size_t>(static_cast<uint64_t>(fromMs) * rate / 1000);
        const size_t to = static_cast<size_t>(static_cast<uint64_t>(toMs) * rate / 1000);
        const int peak = PeakOf(samples, from * channels, std::min(to, frames) * channels);
        if (peak == 0)
            std::printf("silent\n");
        else
            std::printf("%.2f\n", 20.0 * std::log10(peak / 32768.0));
        return 0;
    }
    const size_t window = rate / 100;  // 10 ms
    int quietMs = kQuietMs;
    for (size_t start = 0, index = 0; start < frames; start += window, ++index) {
        const int peak = PeakOf(samples, start * channels, std::min(start + window, frames) * channels);
        if (peak > kLoudAbove) {
            if (quietMs >= kQuietMs) std::printf("%zu\n", index * 10);
            quietMs = 0;
        } else {
            quietMs += 10;
        }
    }
    return 0;
}
