// Reading sounds: the WAV reader, Ogg Vorbis decoded whole, the "Sound" and
// "Music" definitions with their defaults, includes and duplicates, and
// definitions and sounds read from the data pack.
#include "tests/audio/AudioTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/File.h"
#include "core/Pack.h"
#include "tests/common/DebugCapture.h"
#include "tests/data/DataTestUtil.h"

namespace audiotest {
namespace {

using namespace platform::dsound;
using audio::WavData;

// The WAV and Ogg tests call the decoders directly on a device and own the buffers they get. The
// definition tests go through the managers instead and read back descriptors and log lines.
class LoadTest : public AudioTest {
protected:
    // Only needed by tests that load no "Sounds" element, since that element makes the device
    // itself. The device stays the manager's, so tests do not release it.
    Device* MakeDevice() {
        EXPECT_TRUE(Sounds()->Init());
        return Sounds()->GetDevice();
    }
    // The search resumes one character after each hit, so overlapping matches count too. A needle
    // without its closing newline also matches longer lines that start the same way, which is why
    // most callers include the "\n".
    int Count(const std::string& needle) {
        const std::string text = log_.Text();
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

std::vector<uint8_t> AsBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Writes v low byte first over four existing bytes; the string does not grow, so at + 4 must lie
// within it. For example 0x00100000 is stored as 00 00 10 00.
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// ---- WAV ----

TEST_F(LoadTest, WavFilesOfTheFixtures) {
    // The sizes follow from the formats: 9600 bytes are 4800 mono 16-bit frames, 0.1 s at 48000
    // Hz, and 8820 bytes are 4410 stereo 8-bit frames, 0.2 s at 22050 Hz. In refused rows the
    // zeros are placeholders that the loop does not compare.
    const struct {
        const char* file;
        bool ok;
        uint16_t channels, bits;
        uint32_t rate, bytes;
        const char* why;  // the reader's reason when it refuses
    } cases[] = {
        {"tone16.wav", true, 1, 16, 48000, 9600, ""},
        {"fmt18.wav", true, 1, 16, 48000, 9600, ""},
        {"fmt40.wav", true, 1, 16, 48000, 9600, ""},  // its last 22 bytes skipped
        {"list_before_data.wav", true, 1, 16, 48000, 9600, ""},
        // No pad byte is skipped: the next id is off by one.
        {"odd_list.wav", false, 0, 0, 0, 0, "no \"data\" chunk"},
        {"tag3.wav", false, 0, 0, 0, 0, "format tag 3 (only PCM, 1, plays)"},
        {"data_past_end.wav", true, 1, 16, 48000, 9600, ""},  // cut to what the file holds
        {"cut_header.wav", false, 0, 0, 0, 0, "the \"fmt \" chunk is cut short"},
        {"stereo8.wav", true, 2, 8, 22050, 8820, ""},
    };
    Device* device = MakeDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = FixtureBytes(c.file);
        ASSERT_FALSE(bytes.empty());
        WavData wav;
        std::string why;
        // Each file takes two routes, parsed from memory here and loaded from disk below, and both
        // must agree on whether it is usable.
        ASSERT_EQ(audio::ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &wav, &why), c.ok);
        // On success the reason must still be empty, so the accepted rows check that too.
        EXPECT_EQ(why, c.why);
        Buffer* buffer = audio::LoadWavBuffer(device, SoundFixture(c.file).c_str());
        ASSERT_EQ(buffer != nullptr, c.ok);
        // A refused file has no buffer, and the checks below would dereference null.
        if (!c.ok) continue;
        EXPECT_EQ(wav.bytes, c.bytes);
        EXPECT_EQ(buffer->Bytes(), c.bytes);
        EXPECT_EQ(buffer->Format().channels, c.channels);
        EXPECT_EQ(buffer->Format().bitsPerSample, c.bits);
        EXPECT_EQ(buffer->Format().samplesPerSec, c.rate);
        // The samples themselves, as the file holds them.
        const std::vector<uint8_t> held = Contents(buffer);
        EXPECT_EQ(0, std::memcmp(held.data(), wav.pcm, wav.bytes));
        buffer->Release();
    }
}

// Each case damages one thing in a good file, so the reason reported can be tied to that change.
TEST_F(LoadTest, DamagedWavCopies) {
    const std::string good = FixtureBytes("tone16.wav");
    // Every offset below relies on this plain layout: RIFF header at 0, "WAVE" at 8, "fmt " at 12
    // with its size at 16, channels at 22, rate at 24, block align at 32, bits at 34, "data" at 36
    // with its size at 40, and samples from 44.
    ASSERT_EQ(good.size(), 44u + 9600u);
    // Replaces as many bytes as it is given, so the file keeps its length and the later offsets
    // stay valid.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    auto size32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        Put32(s, at, v);
        return s;
    };
    // Changes two bytes and leaves the neighbouring field alone: size16(32, 3) alters the block
    // align but not the bits at 34, whereas a 32-bit write at 32 sets both.
    auto size16 = [&](size_t at, uint16_t v) {
        std::string s = good;
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
        return s;
    };
    const std::string noData = "no \"data\" chunk";
    // "ok" is the parser's verdict and "why" the buffer maker's, and they can differ. Sizes are
    // rounded down to whole frames: a data size of 9599 holds 4799 two-byte frames, so 9598 bytes
    // remain, and cutting the file's last byte leaves the same 9599 available.
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        uint32_t dataBytes;
        std::string why;  // the reason MakeWavBuffer gives when it makes no buffer
    } cases[] = {
        {"not RIFF", with(0, "RIFX"), false, 0, "not a RIFF WAVE file"},
        {"not WAVE", with(8, "AVI "), false, 0, "not a RIFF WAVE file"},
        {"fmt not first", with(12, "LIST"), false, 0, "the first chunk is not \"fmt \""},
        {"fmt size 0", size32(16, 0), false, 0, "an empty \"fmt \" chunk"},
        {"data size 0", size32(40, 0), false, 0, "no whole frame in the \"data\" chunk"},
        {"data size of half a frame", size32(40, 1), false, 0, "no whole frame in the \"data\" chunk"},
        {"data size odd", size32(40, 9599), true, 9598, ""},
        {"data cut inside a frame", good.substr(0, good.size() - 1), true, 9598, ""},
        {"no data chunk", with(36, "junk"), false, 0, noData},
        {"cut before data", good.substr(0, 44), false, 0, "no whole frame in the \"data\" chunk"},
        {"cut inside the data header", good.substr(0, 40), false, 0, noData},
        {"empty", std::string(), false, 0, "not a RIFF WAVE file"},
        {"block align 0", size32(32, 0x00100000), false, 0, "block align 0"},  // align 0, bits 16
        // Formats the reader passes and the device refuses.
        {"3 bytes a frame for 16-bit mono", size16(32, 3), true, 9600, "block align 3 (channels x bits / 8 is 2)"},
        {"6 channels", size16(22, 6), true, 9600, "6 channels (1 or 2 play)"},
        {"24 bits", size16(34, 24), true, 9600, "24 bits a sample (8 or 16 play)"},
        {"50 Hz", size32(24, 50), true, 9600, "50 Hz (100 to 200000 play)"},
    };
    Device* device = MakeDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WavData wav;
        // For the empty case data() may be null with a size of 0, so the reader has to refuse by
        // length before it looks at a byte.
        const std::vector<uint8_t> bytes = AsBytes(c.bytes);
        // The reason argument is left out here, so the parser must also work without anywhere to
        // put its text.
        EXPECT_EQ(audio::ParseWav(bytes.data(), bytes.size(), &wav), c.ok);
        if (c.ok) {
            EXPECT_EQ(wav.bytes, c.dataBytes);
        }
        std::string why;
        Buffer* buffer = audio::MakeWavBuffer(device, bytes.data(), bytes.size(), &why);
        // The expectation follows "why", not "ok": the 6-channel file parses with 9600 bytes and
        // still makes no buffer.
        EXPECT_EQ(buffer != nullptr, c.why.empty());
        EXPECT_EQ(why, c.why);
        if (buffer) buffer->Release();
    }
    // Without a device nothing is made.
    EXPECT_EQ(audio::LoadWavBuffer(nullptr, SoundFixture("tone16.wav").c_str()), nullptr);
}

// ---- Ogg Vorbis ----

TEST_F(LoadTest, OggFilesDecodedWhole) {
    Device* device = MakeDevice();
    Buffer* mono = audio::DecodeOggWhole(device, SoundFixture("mono22k.ogg").c_str());
    ASSERT_NE(mono, nullptr);
    // Four bytes a sample frame whatever the channels: a mono file fills half.
    EXPECT_EQ(mono->Bytes(), 44100u * 4);
    EXPECT_EQ(mono->Format().channels, 1);
    EXPECT_EQ(mono->Format().samplesPerSec, 22050u);
    EXPECT_EQ(mono->Format().bitsPerSample, 16);
    const std::vector<uint8_t> held = Contents(mono);
    int loud = 0;
    // Joins two bytes, low first, and the cast to int16_t restores the sign: 00 C0 is 0xC000,
    // which becomes -16384 and counts as 16384. Only the first 88200 bytes are scanned, the 44100
    // mono samples.
    for (size_t i = 0; i < 44100 * 2; i += 2) loud = std::max(loud, std::abs(static_cast<int16_t>(held[i] | held[i + 1] << 8)));
    // A peak at -9 dBFS is about 11600 of 32767; the lower bound leaves room for the changes a
    // lossy codec makes.
    EXPECT_GT(loud, 8000);  // -9 dBFS
    // The other half, 176400 - 88200 = 88200 bytes, must be all zero, so whatever plays past the
    // samples is silence and not leftover memory.
    EXPECT_EQ(std::count(held.begin() + 44100 * 2, held.end(), 0), 44100 * 2);
    uint32_t hz = 0;
    // The refused call must also leave the rate as it was, which the next two checks read back.
    EXPECT_NE(mono->SetFrequency(30000), platform::S_OK);  // no frequency control
    EXPECT_EQ(mono->GetFrequency(&hz), platform::S_OK);
    EXPECT_EQ(hz, 22050u);
    mono->Release();

    Buffer* stereo = audio::DecodeOggWhole(device, SoundFixture("stereo44k.ogg").c_str());
    ASSERT_NE(stereo, nullptr);
    // With two 16-bit channels the four bytes a frame are used in full: 176400 frames, 4 s at
    // 44100 Hz, fill 705600 bytes with no silent half.
    EXPECT_EQ(stereo->Bytes(), 176400u * 4);
    EXPECT_EQ(stereo->Format().channels, 2);
    stereo->Release();

    // The files fail at different stages: opening, reading the headers, finding no samples, and
    // decoding. The damaged one fails only once decoding is under way, and even then the result is
    // null and not a partly filled buffer.
    const struct {
        const char* file;
        const char* why;
    } bad[] = {
        {"garbage_mid.ogg", "Vorbis error -3 (OV_HOLE: a gap or damaged page in the data) while decoding"},
        {"empty.ogg", "no samples"},
        {"cut_headers.ogg", "Vorbis error -132 (OV_ENOTVORBIS: not Vorbis data)"},
        {"tone16.wav", "Vorbis error -132 (OV_ENOTVORBIS: not Vorbis data)"},
        {"nothing_here.ogg", "the file cannot be opened"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.file);
        std::string why;
        EXPECT_EQ(audio::DecodeOggWhole(device, SoundFixture(c.file).c_str(), &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
    std::string why;
    // The file is a good one, so the reason can only come from the missing device.
    EXPECT_EQ(audio::DecodeOggWhole(nullptr, SoundFixture("mono22k.ogg").c_str(), &why), nullptr);
    EXPECT_EQ(why, "without a sound device");
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection).
uint32_t OggCrc(const std::string& page) {
    // Starts at 0, takes the high bit first and applies no final inversion. A single byte 0x01
    // becomes 0x01000000, seven shifts bring it to 0x80000000, and the eighth drops that bit and
    // leaves 0x04C11DB7. The page's own checksum field has to be zero when it is passed in.
    uint32_t crc = 0;
    // Reading the characters as unsigned matters: a negative char would be sign-extended and
    // disturb the lower bits.
    for (unsigned char byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The file with its last page's granule position (its sample count) set.
std::string WithLastGranule(std::string ogg, uint64_t granule) {
    // Takes the last "OggS" as the start of the last page, which holds as long as those four bytes
    // do not also occur inside that page's data.
    const size_t at = ogg.rfind("OggS");
    const size_t segments = static_cast<uint8_t>(ogg[at + 26]);
    // A page is a 27-byte header, a table of one byte per segment, and the segments themselves,
    // whose sizes the table gives. Segments of 255, 255 and 10 make 27 + 3 + 520 = 550 bytes.
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<uint8_t>(ogg[at + 27 + i]);
    // The granule position is eight bytes at offset 6 of the page header, low byte first.
    for (int i = 0; i < 8; ++i) ogg[at + 6 + static_cast<size_t>(i)] = static_cast<char>((granule >> (8 * i)) & 0xFF);
    // The checksum is defined over the page with this field zeroed, so clearing it must come
    // before the CRC is taken. Without a matching checksum the Ogg library would drop the page,
    // and the new position with it.
    Put32(ogg, at + 22, 0);
    Put32(ogg, at + 22, OggCrc(ogg.substr(at, length)));
    return ogg;
}

// The limit is 16 * 1024 * 1024 = 16777216 samples at four bytes each, 67108864 bytes. The test
// steps one sample to either side of it and does not try the limit itself.
TEST_F(LoadTest, AWholeOggBufferIsLimitedTo64MiB) {
    Device* device = MakeDevice();
    const std::string ogg = FixtureBytes("stereo44k.ogg");  // several audio pages
    // The sizes come from the stream's last position: just below the limit a
    // buffer is made (the file's own samples decoded), just above none.
    const std::string below = dir_.Write("below.ogg", WithLastGranule(ogg, 16 * 1024 * 1024 - 1));
    // One sample over the limit gives the 16777217 quoted in the reason below. The file on disk
    // stays small, as only its last page header is changed.
    const std::string above = dir_.Write("above.ogg", WithLastGranule(ogg, 16 * 1024 * 1024 + 1));
    Buffer* made = audio::DecodeOggWhole(device, below.c_str());
    ASSERT_NE(made, nullptr);
    // The lower bound shows that the size came from the altered position: the real samples would
    // need only 705600 bytes.
    EXPECT_GT(made->Bytes(), 63u * 1024 * 1024);
    EXPECT_LE(made->Bytes(), 64u * 1024 * 1024);
    made->Release();
    std::string why;
    EXPECT_EQ(audio::DecodeOggWhole(device, above.c_str(), &why), nullptr);
    EXPECT_EQ(why, "16777217 samples (a whole sound holds at most 16777216)");
}

// ---- definitions ----

TEST_F(LoadTest, SoundDefinitionsAndTheirDefaults) {
    testutil::DebugCapture debug;
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="plain" filename="@S/tone16.wav"/>
        <Sound name="zero" filename="@S/tone16.wav" multi="0" volume="0"/>
        <Sound name="negative" filename="@S/tone16.wav" multi="-3"/>
        <Sound name="three" filename="@S/tone16.wav" multi="3" volume="0.4" looped="true" pitch="0.1"
               music_volume="0.2" music_time="1.5" key="q"/>
        <Sound name="wavstream" filename="@S/tone16.wav" stream="true" multi="2"/>
        <Sound name="oggstream" filename="@S/mono22k.ogg" stream="true" multi="2"/>
        <Sound name="oggwhole" filename="@S/mono22k.ogg" multi="2"/>
        <Sound name="Plain" filename="@S/stereo8.wav" volume="0.9"/>
        </Sounds>)"));
    ASSERT_NE(Sounds()->GetDevice(), nullptr);  // "Sounds" made the device
    const SOUND_DESCRIPTOR* plain = Sounds()->FindSound("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->instanceCount, 1);
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    EXPECT_FLOAT_EQ(plain->musicVolume, -1.0f);
    EXPECT_FLOAT_EQ(plain->musicTime, 0.0f);
    EXPECT_FALSE(plain->looped);
    EXPECT_EQ(plain->key, 0);
    EXPECT_EQ(plain->baseFrequency, 48000u);
    // Sound names ignore case, so the later "Plain" is a duplicate and is dropped. Had it replaced
    // the first, the format would be 8 bits and the volume above 0.9.
    EXPECT_EQ(plain->instances[0].buffer->Format().bitsPerSample, 16);  // the first "plain" stays
    // A "multi" of 0 or below becomes one instance. The volume of 0 in "zero" reads back as 1, the
    // same as a missing one, so a definition cannot make a sound silent that way.
    for (const char* name : {"zero", "negative"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Sounds()->FindSound(name), nullptr);
        EXPECT_EQ(Sounds()->FindSound(name)->instanceCount, 1);
        EXPECT_EQ(Sounds()->FindSound(name)->instances.size(), 1u);
        EXPECT_FLOAT_EQ(Sounds()->FindSound(name)->volume, 1.0f);
    }
    // Looked up in capitals on purpose, to show that the search ignores case as well; music tracks
    // behave differently.
    const SOUND_DESCRIPTOR* three = Sounds()->FindSound("THREE");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->instances.size(), 3u);
    for (const SoundInstance& i : three->instances) EXPECT_NE(i.buffer, nullptr);
    EXPECT_FLOAT_EQ(three->volume, 0.4f);
    EXPECT_TRUE(three->looped);
    EXPECT_FLOAT_EQ(three->pitch, 0.1f);
    EXPECT_FLOAT_EQ(three->musicVolume, 0.2f);
    EXPECT_FLOAT_EQ(three->musicTime, 1.5f);
    // The attribute's character is stored as its code; without the attribute the field is 0, as
    // "plain" shows.
    EXPECT_EQ(three->key, 'q');
    // A WAV file is never streamed.
    const SOUND_DESCRIPTOR* wavStream = Sounds()->FindSound("wavstream");
    ASSERT_NE(wavStream, nullptr);
    EXPECT_FALSE(wavStream->IsStreamed());
    for (const SoundInstance& i : wavStream->instances) {
        EXPECT_NE(i.buffer, nullptr);
        EXPECT_FALSE(i.streamSlot);
    }
    // A streamed sound holds no sample buffers after loading. Its instances are marked as stream
    // slots, and the descriptor keeps the file's path.
    const SOUND_DESCRIPTOR* oggStream = Sounds()->FindSound("oggstream");
    ASSERT_NE(oggStream, nullptr);
    EXPECT_TRUE(oggStream->IsStreamed());
    EXPECT_EQ(oggStream->file, SoundFixture("mono22k.ogg"));
    for (const SoundInstance& i : oggStream->instances) {
        EXPECT_EQ(i.buffer, nullptr);
        EXPECT_TRUE(i.streamSlot);
    }
    // Each instance of a whole Ogg sound decodes a buffer of its own.
    const SOUND_DESCRIPTOR* oggWhole = Sounds()->FindSound("oggwhole");
    ASSERT_NE(oggWhole, nullptr);
    EXPECT_NE(oggWhole->instances[0].buffer, oggWhole->instances[1].buffer);
    // The inequality above would also hold if the second buffer were null, so that is ruled out
    // here.
    EXPECT_NE(oggWhole->instances[1].buffer, nullptr);
    EXPECT_EQ(oggWhole->baseFrequency, 22050u);
    // None of the eight definitions logs a load failure, and that includes the dropped duplicate.
    EXPECT_EQ(log_.Text().find("Can't"), std::string::npos);
}

// "multi" sizes the instance list, each a buffer of the whole file (or a
// decoder): past kMaxInstances it is cut there, with one log line.
TEST_F(LoadTest, HugeInstanceCountsAreCapped) {
    // "most" sits exactly on the cap and must pass without a log line, while 2147483647 is the
    // largest signed 32-bit value, where any arithmetic on the uncapped count could overflow.
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="most" filename="@S/tone16.wav" multi="64"/>
        <Sound name="huge" filename="@S/tone16.wav" multi="2000000000"/>
        <Sound name="hugestream" filename="@S/stereo44k.ogg" stream="true" multi="2147483647"/>
        </Sounds>)"));
    const struct {
        const char* name;
        bool streamed;
        int lines;
    } cases[] = {{"most", false, 0}, {"huge", false, 1}, {"hugestream", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SOUND_DESCRIPTOR* sound = Sounds()->FindSound(c.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->instanceCount, SOUND_DESCRIPTOR::kMaxInstances);
        // The literal beside the constant pins the cap itself: changing kMaxInstances makes this
        // test fail.
        EXPECT_EQ(sound->instances.size(), 64u);
        EXPECT_EQ(sound->IsStreamed(), c.streamed);
        if (c.streamed) {
            EXPECT_EQ(sound->decoders.size(), 64u);
        }
        // The space after the name keeps "huge" from also counting the line for "hugestream".
        EXPECT_EQ(Count(std::string("Sound multi capped:") + c.name + " "), c.lines);
        // Every instance plays, and the next play finds them all busy.
        for (int i = 0; i < 64; ++i) ASSERT_NE(Sounds()->Play(c.name, -1.0f), -1) << i;
        // The output is not pumped in this test, so no instance reaches its end and frees itself;
        // with all 64 taken, Play has none to give and returns -1.
        EXPECT_EQ(Sounds()->Play(c.name, -1.0f), -1);
    }
    EXPECT_EQ(Count("Sound multi capped:huge 2000000000 -> 64\n"), 1);
}

// A pitch range that is no number would make the played frequency none:
// the sound plays at its own rate.
TEST_F(LoadTest, PitchesThatAreNoNumberAreIgnored) {
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="nan" filename="@S/tone16.wav" pitch="nan"/>
        <Sound name="inf" filename="@S/tone16.wav" pitch="-inf"/>
        </Sounds>)"));
    for (const char* name : {"nan", "inf"}) {
        SCOPED_TRACE(name);
        const SOUND_DESCRIPTOR* sound = Sounds()->FindSound(name);
        ASSERT_NE(sound, nullptr);
        // The comparison also excludes NaN, which equals nothing, so the stored pitch really was
        // replaced by 0.
        EXPECT_EQ(sound->pitch, 0.0f);
        EXPECT_EQ(Count(std::string("Sound pitch ignored:") + name + "\n"), 1);
        const int32_t handle = Sounds()->Play(name, -1.0f);
        ASSERT_NE(handle, -1);
        EXPECT_EQ(Frequency(BufferOf(handle)), 48000u);
        // A pitch can also be set on a playing instance, so that path needs the same guard: NaN
        // must leave the frequency at 48000.
        Sounds()->SetInstancePitch(handle, std::nanf(""));
        EXPECT_EQ(Frequency(BufferOf(handle)), 48000u);
    }
}

TEST_F(LoadTest, FilesThatCannotBeReadOrDecodedAreLoggedAndLeftOut) {
    // Load still succeeds although none of the four sounds can be used: a bad sound is left out
    // without failing its file.
    ASSERT_TRUE(Load(R"(<Sounds>
        <Sound name="missing" filename="@S/nothing_here.wav"/>
        <Sound name="garbage" filename="@S/garbage_mid.ogg"/>
        <Sound name="float" filename="@S/tag3.wav"/>
        <Sound name="nostream" filename="@S/nothing_here.ogg" stream="true"/>
        </Sounds>)"));
    for (const char* name : {"missing", "garbage", "float", "nostream"}) {
        SCOPED_TRACE(name);
        // A failed sound leaves no descriptor behind, so Play treats it as an unknown name and
        // returns -1 without meeting an entry that has no buffer.
        EXPECT_EQ(Sounds()->FindSound(name), nullptr);
        EXPECT_EQ(Sounds()->Play(name, -1.0f), -1);
    }
    // The counts tell the failures apart. A missing WAV gets one "file" line and one "buffer"
    // line, while a file that was read but could not be used gets the "buffer" line twice.
    EXPECT_EQ(Count("Can't load sound file:" + SoundFixture("nothing_here.wav") + "\n"), 1);
    EXPECT_EQ(Count("Can't load sound buffer:" + SoundFixture("nothing_here.wav") + "\n"), 1);
    EXPECT_EQ(Count("Can't load sound buffer:" + SoundFixture("garbage_mid.ogg") + "\n"), 2);
    EXPECT_EQ(Count("Can't load sound buffer:" + SoundFixture("tag3.wav") + "\n"), 2);
    EXPECT_EQ(Count("Can't load sound file:" + SoundFixture("nothing_here.ogg") + "\n"), 1);
    // A file that was read but made no buffer says why, once, after the first
    // of its two lines: the WAV reader's reason for a RIFF file, vorbisfile's
    // otherwise; a missing file has its own line already.
    EXPECT_EQ(Count("Can't load sound buffer:" + SoundFixture("tag3.wav") + "\nsound refused:" +
                    SoundFixture("tag3.wav") + ": format tag 3 (only PCM, 1, plays)\n"),
              1);
    // The needle spans two log lines, so it checks their order as well: the reason must directly
    // follow a "buffer" line.
    EXPECT_EQ(Count("Can't load sound buffer:" + SoundFixture("garbage_mid.ogg") + "\nsound refused:" +
                    SoundFixture("garbage_mid.ogg") +
                    ": Vorbis error -3 (OV_HOLE: a gap or damaged page in the data) while decoding\n"),
              1);
    // Two in total, for the two files that could be read; the missing ones add no reason of their
    // own.
    EXPECT_EQ(Count("sound refused:"), 2);
}

TEST_F(LoadTest, MusicDefinitions) {
    testutil::DebugCapture debug;
    ASSERT_TRUE(LoadMusic(R"(<Music name="plain" val="@S/stereo44k.ogg"/>
        <Music name="quiet" val="@S/stereo44k.ogg" volume="0.5" loop="false"/>
        <Music name="looped" val="@S/mono22k.ogg" volume="1" loop="true"/>
        <Music name="plain" val="@S/mono22k.ogg" volume="1"/>
        <Music name="Plain" val="@S/mono22k.ogg" volume="0.25"/>
        <Music name="gone" val="@S/nothing_here.ogg" volume="1"/>)"));
    // One descriptor is reused for all lookups, so each FindTrack is asserted first; otherwise a
    // failed lookup would leave the previous track's values to be compared.
    MUSIC_DESCRIPTOR track;
    ASSERT_TRUE(Music()->FindTrack("plain", &track));
    EXPECT_EQ(track.path, SoundFixture("stereo44k.ogg"));  // the first definition stays
    EXPECT_FLOAT_EQ(track.volume, 0.0f);                   // no "volume": 0
    EXPECT_TRUE(track.loop);                               // no "loop": loops
    ASSERT_TRUE(Music()->FindTrack("quiet", &track));
    EXPECT_FLOAT_EQ(track.volume, 0.5f);
    EXPECT_FALSE(track.loop);
    ASSERT_TRUE(Music()->FindTrack("looped", &track));
    EXPECT_TRUE(track.loop);
    ASSERT_TRUE(Music()->FindTrack("Plain", &track));  // names keep their case
    EXPECT_FLOAT_EQ(track.volume, 0.25f);
    EXPECT_FALSE(Music()->HasTrack("gone"));
    // Exactly one duplicate is reported, the second "plain"; "Plain" differs in case and is a
    // track of its own.
    EXPECT_EQ(Count("Music exists:plain\n"), 1);
    EXPECT_EQ(Count("Music file don't exist:" + SoundFixture("nothing_here.ogg") + "\n"), 1);
    // Written once for the whole set of definitions, not once per track.
    EXPECT_EQ(debug.Count("Music loaded\n"), 1);
}

TEST_F(LoadTest, ElementsOutsideTheirContainerIncludeAFile) {
    datatest::DataHost host;
    // The included files have to exist before the document that names them is loaded. Write also
    // expands "@S/" in them.
    Write(R"(<Sounds><Sound name="inner" filename="@S/tone16.wav"/></Sounds>)", "sounds.xml");
    Write(R"(<Musics><Music name="track" val="@S/mono22k.ogg"/></Musics>)", "music.xml");
    // Outside its container an element's "name" is taken as the path of a file to load. The
    // "Music" inside "Sounds" counts as outside, since only "Musics" is its container, and its
    // missing file does not make the whole load fail.
    ASSERT_TRUE(Load("<Defs><Sound name=\"" + (dir_ / "sounds.xml") + "\" filename=\"@S/tone16.wav\"/>" +
                     "<Music name=\"" + (dir_ / "music.xml") + "\" val=\"@S/mono22k.ogg\"/>" +
                     "<Sounds><Music name=\"" + (dir_ / "none.xml") + "\"/></Sounds></Defs>"));
    EXPECT_NE(Sounds()->FindSound("inner"), nullptr);
    EXPECT_TRUE(Music()->HasTrack("track"));
    // The including elements define nothing themselves.
    EXPECT_EQ(Sounds()->FindSound((dir_ / "sounds.xml").c_str()), nullptr);
    EXPECT_FALSE(Music()->HasTrack(dir_ / "music.xml"));
    EXPECT_EQ(Count("can't load data:" + (dir_ / "none.xml")), 1);
}

TEST_F(LoadTest, DefinitionsAndSoundsFromThePack) {
    datatest::DataHost host;
    const std::string defs = R"(<Audio><Sounds>
        <Sound name="wav" filename="snd/tone.wav"/>
        <Sound name="whole" filename="snd/mono.ogg"/>
        <Sound name="stream" filename="snd/mono.ogg" stream="true"/>
        </Sounds><Musics><Music name="track" val="snd/mono.ogg" volume="1"/></Musics></Audio>)";
    // The sounds are stored under the same relative paths that the definitions use, so nothing
    // here refers to the fixture folder.
    const std::string pack = datatest::BuildPack(
        datatest::Coder::Identity(),
        {{"snd/defs.xml", defs}, {"snd/tone.wav", FixtureBytes("tone16.wav")}, {"snd/mono.ogg", FixtureBytes("mono22k.ogg")}});
    // The pack must be open before the definitions are loaded, because both they and the sounds
    // they name are looked up in it.
    ASSERT_TRUE(file::OpenPack(dir_.Write("audio.dat", pack)));
    EXPECT_TRUE(LoadDataFile("snd/defs.xml", nullptr));
    ASSERT_NE(Sounds()->FindSound("wav"), nullptr);
    ASSERT_NE(Sounds()->FindSound("whole"), nullptr);
    // The same 176400 bytes as when the file is decoded from disk, so the pack delivered all of
    // it.
    EXPECT_EQ(Sounds()->FindSound("whole")->instances[0].buffer->Bytes(), 44100u * 4);
    const int32_t stream = Sounds()->Play("stream", 1.0f);
    ASSERT_NE(stream, -1);
    const int32_t track = Music()->Play("track");
    ASSERT_GT(track, 0);
    // Both decoders read the pack as the sound plays.
    std::vector<int16_t> mixed;
    // Each block of 960 frames is 20 ms at 48 kHz, matching the 0.02 s given to both managers, so
    // output and updates advance together. Forty steps make 38400 frames, 0.8 s.
    for (int step = 0; step < 40; ++step) {
        const std::vector<int16_t> block = Pump(960);
        mixed.insert(mixed.end(), block.begin(), block.end());
        Sounds()->Update(0.02f);
        Music()->Update(0.02f);
    }
    // The samples are interleaved stereo, so index 60000 is frame 30000, 0.625 s in. Sound that
    // late shows that playback went on well past the start; the mix does not tell the two sources
    // apart.
    EXPECT_GT(Peak(mixed, 2 * 30000), 1000);
    // The decoders close before the pack does.
    singletons_.Reset();
    // TearDown resets the singletons too, but only after this body has ended, which would be too
    // late for a pack closed here.
    file::ClosePack();
}

}  // namespace
}  // namespace audiotest
