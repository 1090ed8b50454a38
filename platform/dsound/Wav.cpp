// 16-bit PCM WAV files for captures and the sound tools.
#include <cstring>

#include "platform/dsound/DSound.h"
#include "platform/sys/Fs.h"

namespace platform::dsound {

namespace {

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12. Put32 builds on this,
// low half first.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Copies exactly four characters, so id must have at least that many; a literal's terminator is
// not written.
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The top byte is widened to unsigned before its shift, as a value of 0x80 or more would not fit
// in a signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns false so that a caller can set the reason and leave in one statement; a null error drops
// the reason.
bool Fail(std::string* error, const std::string& path, const char* why) {
    if (error) *error = path + ": " + why;
    return false;
}

}  // namespace

bool WriteWav16(const std::string& path, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples,
                std::string* error) {
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    // The RIFF size field has 32 bits and counts 36 header bytes besides the samples, so the data
    // may take at most 4294967259 bytes.
    if (channels == 0 || dataBytes > 0xFFFFFFFFull - 36) return Fail(error, path, "too much audio for a WAV file");
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutId(out, "RIFF");
    // The 44-byte header less the 8 bytes of the RIFF id and this field leaves 36.
    Put32(out, static_cast<uint32_t>(36 + dataBytes));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, WAVE_FORMAT_PCM);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second: 48000 Hz in stereo gives 192000.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(dataBytes));
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    if (!WriteWholeFile(path, out.data(), out.size())) return Fail(error, path, "cannot be written");
    return true;
}

bool ReadWav16(const std::string& path, uint32_t* rate, uint16_t* channels, std::vector<int16_t>* samples,
               std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file)) return Fail(error, path, "cannot be read");
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return Fail(error, path, "not a RIFF WAVE file");
    const uint8_t* fmt = nullptr;
    size_t at = 12;
    // A whole 8-byte chunk header must remain, which also keeps left from wrapping below zero.
    while (at + 8 <= file.size()) {
        const uint8_t* chunk = file.data() + at;
        const size_t left = file.size() - at - 8;
        const uint32_t size = Get32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The data branch reads 16 bytes through fmt, so they must all lie inside the file.
            if (size < 16 || size > left) return Fail(error, path, "bad fmt chunk");
            fmt = chunk + 8;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!fmt) return Fail(error, path, "data before fmt");
            const uint16_t tag = Get16(fmt), ch = Get16(fmt + 2), align = Get16(fmt + 12), bits = Get16(fmt + 14);
            // A nonzero ch and a matching align also keep the division by align below from
            // dividing by zero.
            if (tag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16) || ch == 0 || align != ch * bits / 8)
                return Fail(error, path, "not 8- or 16-bit PCM");
            // A data size past the end of the file reads what is there.
            const size_t bytes = (size < left ? size : left) / align * align;
            // bytes now covers whole frames only: with align 4, 10 bytes present count as 8.
            const uint8_t* data = chunk + 8;
            // Every failure returns before this point, so a failed read leaves the caller's
            // samples, rate and channels as they were.
            samples->clear();
            if (bits == 16) {
                samples->resize(bytes / 2);
                for (size_t i = 0; i < bytes / 2; ++i) (*samples)[i] = static_cast<int16_t>(Get16(data + 2 * i));
            } else {
                samples->resize(bytes);
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                for (size_t i = 0; i < bytes; ++i) (*samples)[i] = static_cast<int16_t>((data[i] - 128) * 256);
            }
            *rate = Get32(fmt + 4);
            *channels = ch;
            return true;
        }
        // Chunks are padded to even length: a size of 5 advances 14 bytes. A size past the end of
        // the file ends the loop.
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return Fail(error, path, "no data chunk");
}

}  // namespace platform::dsound
