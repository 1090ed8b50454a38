// qh_mksnd's WAV and Ogg Vorbis files, and qhwav's measures of them.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/DSound.h"
#include "tests/common/TempDir.h"

namespace {

// Runs the sound tools through the shell and checks their output down to single bytes. WAV headers
// are read at fixed offsets by U32 and U16, which take little-endian bytes and do not check the
// length, so a test has to know the string is long enough. Ogg files are decoded with vorbisfile
// in DecodeOgg, and what qhwav prints is compared whole. Run rewrites stdout.txt and stderr.txt in
// the fixture's temporary directory, so Stderr speaks of the latest run only.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
// The casts to uint8_t keep a signed char from spreading its sign over the upper bits: bytes 44 AC
// give 0xAC44, 44100.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// The defaults describe a file that did not open. total starts at -1 so that it differs from the 0
// of an empty stream.
struct Decoded {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    long long total = -1;
    std::vector<int16_t> samples;
    bool readError = false;
};

Decoded DecodeOgg(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    // On failure vf holds nothing to release, so the return skips ov_clear and opened stays false.
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    d.opened = true;
    d.channels = ov_info(&vf, -1)->channels;
    d.rate = ov_info(&vf, -1)->rate;
    // A link of -1 means the whole file here. The total counts frames, while samples holds one
    // entry per channel: 6000 stereo frames give 12000 samples.
    d.total = ov_pcm_total(&vf, -1);
    char buffer[4096];
    int section = 0;
    for (;;) {
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, which the memcpy
        // below puts straight into int16_t. The result is a count of bytes, 0 at the end of the
        // stream and negative on an error.
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        // An error ends the loop but keeps the samples read so far; readError tells this from a
        // normal end.
        if (n < 0) {
            d.readError = true;
            break;
        }
        const size_t at = d.samples.size();
        // Resized before data() is taken, since growing the vector may move its storage.
        d.samples.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(d.samples.data() + at, buffer, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return d;
}

// Make returns the bytes of the file and Wav its path, for qhwav to measure. Both only record a
// failed run and return anyway.
class Tools : public testing::Test {
protected:
    // Runs a tool; its exit code, with stdout in *out.
    int Run(const std::string& exe, const std::string& args, std::string* out = nullptr) {
        const std::string command = exe + " " + args + " >'" + (dir_ / "stdout.txt") + "' 2>'" +
                                    (dir_ / "stderr.txt") + "'";
        const int status = std::system(command.c_str());
        if (out) *out = testutil::ReadFile(dir_ / "stdout.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stderr() { return testutil::ReadFile(dir_ / "stderr.txt"); }

    // qh_mksnd with success expected; the file's bytes.
    std::string Make(const std::string& args, const std::string& name = "out.wav") {
        // The name also picks the format: no option asks for Ogg, and the tests get it by ending
        // the name in .ogg.
        const std::string out = dir_ / name;
        EXPECT_EQ(Run(QH_MKSND_EXE, args + " '" + out + "'"), 0) << Stderr();
        return testutil::ReadFile(out);
    }

    std::string Wav(const std::string& args) {
        const std::string path = dir_ / "measured.wav";
        EXPECT_EQ(Run(QH_MKSND_EXE, args + " '" + path + "'"), 0) << Stderr();
        return path;
    }

    testutil::TempDir dir_;
};

TEST_F(Tools, WavHeaderFollowsTheOptions) {
    const struct {
        const char* args;
        uint32_t fmtSize;
        uint16_t tag, channels, bits, align;
        // dataAt is the offset of the "data" tag, dataSize the size its header claims, fileSize
        // the real length. A plain file has 12 + 8 + 16 = 36 bytes before the tag, then 8 and 20
        // more, 64 in all. LIST:25 adds 8 + 25 + 1 pad = 34, so the tag moves to 70. With
        // --data-size only the claim changes.
        uint32_t rate, dataAt, dataSize, fileSize;
    } cases[] = {
        {"--frames 10", 16, 1, 1, 16, 2, 48000, 36, 20, 64},
        {"--frames 10 --fmt-size 18", 18, 1, 1, 16, 2, 48000, 38, 20, 66},
        {"--frames 10 --fmt-size 40", 40, 1, 1, 16, 2, 48000, 60, 20, 88},
        {"--frames 10 --rate 22050 --channels 2 --bits 8", 16, 1, 2, 8, 2, 22050, 36, 20, 64},
        {"--frames 10 --tag 3 --block-align 7", 16, 3, 1, 16, 7, 48000, 36, 20, 64},
        // An odd chunk keeps its RIFF pad byte; "data" comes after it.
        {"--frames 10 --chunk LIST:25", 16, 1, 1, 16, 2, 48000, 70, 20, 98},
        {"--frames 10 --chunk LIST:26 --chunk-after junk:3", 16, 1, 1, 16, 2, 48000, 70, 20, 110},
        {"--frames 10 --data-size 1000000", 16, 1, 1, 16, 2, 48000, 36, 1000000, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string b = Make(c.args);
        // Stops the row on a wrong length, since the reads below index the string unchecked.
        ASSERT_EQ(b.size(), c.fileSize);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(b, 4), c.fileSize - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(b, 16), c.fmtSize);
        EXPECT_EQ(U16(b, 20), c.tag);
        EXPECT_EQ(U16(b, 22), c.channels);
        EXPECT_EQ(U32(b, 24), c.rate);
        // The byte rate follows the align field even where it is overridden: 48000 * 7 = 336000
        // for tag 3.
        EXPECT_EQ(U32(b, 28), c.rate * c.align);
        EXPECT_EQ(U16(b, 32), c.align);
        EXPECT_EQ(U16(b, 34), c.bits);
        if (c.fmtSize > 16) {
            // 16 bytes of format and the 2 of this field come first, so 18 leaves 0 and 40 leaves
            // 22.
            EXPECT_EQ(U16(b, 36), c.fmtSize - 18);  // the extension's size
        }
        EXPECT_EQ(b.substr(c.dataAt, 4), "data");
        EXPECT_EQ(U32(b, c.dataAt + 4), c.dataSize);
    }
}

TEST_F(Tools, WavSamplesCarryLevelsAndSteps) {
    std::string b = Make("--frames 4 --constant 16384");
    // 44 is the size of the plain header. The explicit length of 8 is needed because the literal
    // holds zero bytes.
    EXPECT_EQ(b.substr(44), std::string("\x00\x40\x00\x40\x00\x40\x00\x40", 8));
    b = Make("--frames 3 --bits 8 --channels 2 --constant -16384");
    // 8-bit WAV samples are unsigned around 128: -16384 / 256 = -64, and 128 - 64 = 0x40. Three
    // frames of two channels make six bytes.
    EXPECT_EQ(b.substr(44), std::string(6, '\x40'));
    b = Make("--frames 3 --steps -100:250");
    EXPECT_EQ(b.substr(44), std::string("\x9c\xff\x96\x00\x90\x01", 6));  // -100, 150, 400
    // Levels add up and clamp.
    b = Make("--frames 1 --constant 30000 --steps 30000:0");
    // 30000 + 30000 = 60000 clamps to 32767, 0x7FFF, rather than wrapping to a negative sample.
    EXPECT_EQ(b.substr(44), std::string("\xff\x7f", 2));
    b = Make("--frames 100 --cut 50");
    EXPECT_EQ(b.size(), 50u);
    b = Make("--frames 100 --garbage 44:4");
    // --garbage takes offset:count. The file is otherwise silent, so the zeros that follow show
    // that only those 4 bytes changed.
    EXPECT_NE(b.substr(44, 4), std::string(4, '\0'));
    EXPECT_EQ(b.substr(48, 8), std::string(8, '\0'));
}

TEST_F(Tools, RecipesGiveToneRampAndFormat) {
    const std::string recipe = dir_.Write("beep.wav.snd",
                                          "# a beep\n"
                                          "rate 24000\n"
                                          "channels 2\n"
                                          "bits 16\n"
                                          "length 200\n"
                                          "tone 1000 0 100 -6   # the first half\n"
                                          "ramp 10\n");
    const std::string b = Make("--recipe '" + recipe + "'");
    // 200 ms at 24 frames a millisecond and 4 bytes a frame is 19200 bytes after the header.
    ASSERT_EQ(b.size(), 44u + 200u * 24u * 4u);
    EXPECT_EQ(U32(b, 24), 24000u);
    EXPECT_EQ(U16(b, 22), 2u);
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> s;
    std::string error;
    // Reads the out.wav that Make has just written under its default name.
    ASSERT_TRUE(platform::dsound::ReadWav16(dir_ / "out.wav", &rate, &channels, &s, &error)) << error;
    // Ramped in from 0; -6 dBFS at full level; both sides alike; silent after 100 ms.
    EXPECT_EQ(s[0], 0);
    int peak = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        ASSERT_EQ(s[i], s[i + 1]);
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        // The samples are interleaved, so i / 2 is the frame; 100 ms at 24 kHz is 2400 frames.
        if (i / 2 >= 2400) {
            ASSERT_EQ(s[i], 0) << "frame " << i / 2;
        }
        if (i / 2 < 240) {
            // The 10 ms ramp is 240 frames long, and no sample may pass its straight line: at
            // frame 120 the limit is 8211 + 1. The 1 leaves room for rounding.
            ASSERT_LE(std::abs(s[i]), static_cast<int>(16423 * (i / 2) / 240.0) + 1);
        }
    }
    // -6 dB is a factor of 0.5012, and 32768 times that is about 16423.
    EXPECT_NEAR(peak, 16423, 2);

    const std::string bad = dir_.Write("bad.wav.snd", "rate 48000\ntone 440 0\n");
    EXPECT_EQ(Run(QH_MKSND_EXE, "--recipe '" + bad + "' '" + (dir_ / "x.wav") + "'"), 2);
    EXPECT_NE(Stderr().find("bad.wav.snd:2: bad recipe line"), std::string::npos) << Stderr();
    EXPECT_EQ(Run(QH_MKSND_EXE, "--bits 12 x.wav"), 2);
    EXPECT_EQ(Run(QH_MKSND_EXE, "--frames 10"), 2);  // no output
}

TEST_F(Tools, OggVorbisIsExactInLengthAndRepeatsByteForByte) {
    const std::string args = "--rate 44100 --channels 2 --frames 6000 --tone 440:0:1000:-9";
    const std::string first = Make(args, "a.ogg");
    EXPECT_EQ(first, Make(args, "b.ogg"));  // a fixed serial: the same bytes
    EXPECT_EQ(first.substr(0, 4), "OggS");
    // An Ogg page keeps its stream serial at byte 14, after the 4-byte tag, version, flags and
    // 8-byte granule position.
    EXPECT_EQ(U32(first, 14), 0x51480001u);
    const Decoded d = DecodeOgg(dir_ / "a.ogg");
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    // Vorbis codes whole blocks; the granule position of the last page trims the end to the exact
    // length.
    EXPECT_EQ(d.total, 6000);
    EXPECT_EQ(d.samples.size(), 12000u);
    EXPECT_FALSE(d.readError);
    int peak = 0;
    for (int16_t v : d.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // 32768 * 10^(-9/20) is about 11627; the wide tolerance allows for the coding loss.
    EXPECT_NEAR(peak, 11627, 600);  // -9 dBFS, lossy

    Make("--rate 22050 --frames 100 --serial 7", "mono.ogg");
    const Decoded mono = DecodeOgg(dir_ / "mono.ogg");
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.total, 100);

    Make("--rate 44100 --channels 2 --empty", "empty.ogg");
    const Decoded empty = DecodeOgg(dir_ / "empty.ogg");
    ASSERT_TRUE(empty.opened);
    // A stream with headers and no audio has total 0, not the -1 left by a failed open.
    EXPECT_EQ(empty.total, 0);
    EXPECT_TRUE(empty.samples.empty());

    Make("--rate 44100 --frames 4000 --cut 100", "cut.ogg");
    // The first Vorbis page takes 58 bytes, so 100 bytes cut off the remaining headers, and
    // vorbisfile needs all three to open.
    EXPECT_FALSE(DecodeOgg(dir_ / "cut.ogg").opened);
}

TEST_F(Tools, QhwavFindsOnsetsAfterHalfASecondOfQuiet) {
    // Loud at 0, 700 (after 600 ms of quiet), 1000 (only 200 ms after) and 1800;
    // a -41 dBFS tone at 1300 stays quiet.
    const std::string wav = Wav(
        "--length 2000 --tone 1000:0:100:-6 --tone 1000:700:800:-6 --tone 1000:1000:1050:-20 "
        "--tone 1000:1300:1400:-41 --tone 1000:1800:1900:-30");
    std::string out;
    ASSERT_EQ(Run(QH_QHWAV_EXE, "onsets '" + wav + "'", &out), 0) << Stderr();
    // If the -41 dBFS tone counted as loud, 1800 would come only 400 ms after its end and drop out
    // of the list. The tone at 0 counts although no quiet goes before it.
    EXPECT_EQ(out, "0\n700\n1800\n");
}

TEST_F(Tools, QhwavPeakInDbfsOrSilent) {
    const std::string wav = Wav("--length 1000 --channels 2 --tone 1000:100:200:-6 --tone 250:500:600:-20");
    // Ranges are in milliseconds. The last one runs past the 1000 ms file and measures just what
    // is there.
    const struct {
        const char* range;
        const char* expected;
    } cases[] = {{"0 100", "silent\n"},   {"100 200", "-6.00\n"}, {"0 1000", "-6.00\n"},
                 {"300 500", "silent\n"}, {"500 600", "-20.00\n"}, {"900 5000", "silent\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        std::string out;
        ASSERT_EQ(Run(QH_QHWAV_EXE, std::string("peak '") + wav + "' " + c.range, &out), 0) << Stderr();
        EXPECT_EQ(out, c.expected);
    }
    // Exit code 2 stands for wrong arguments, such as a reversed range or an unknown command; a
    // file that cannot be measured gives 1.
    EXPECT_EQ(Run(QH_QHWAV_EXE, "peak '" + wav + "' 200 100"), 2);
    EXPECT_EQ(Run(QH_QHWAV_EXE, "loudness '" + wav + "'"), 2);
    // Twelve bytes, the RIFF header with no chunk after it, so the search for "data" comes up
    // empty.
    const std::string notWav = dir_.Write("x.wav", "RIFF....WAVE");
    EXPECT_EQ(Run(QH_QHWAV_EXE, "onsets '" + notWav + "'"), 1);
    EXPECT_NE(Stderr().find("no data chunk"), std::string::npos);
}

}  // namespace
