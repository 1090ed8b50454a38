// Reading sound files into sound buffers: the WAV reader, and Ogg Vorbis
// decoding through the virtual file layer (whole files, and the first part of
// a stream whose later parts the managers refill).
//
// Every reader works through the virtual file layer, so sounds come from disk
// or from the data pack alike. ParseWav works on bytes alone (no device, no
// file), so a fuzz target is a call to it; the Ogg readers take a path of the
// file layer.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dsound/DSound.h"

namespace audio {

// The largest whole-file Ogg buffer (bytes); a longer file is refused.
constexpr int64_t kMaxWholeOggBytes = 64 * 1024 * 1024;

// A vorbisfile decoder over a file of the virtual file layer, and whether it
// holds an open file. The file is closed with the decoder.
struct OggStream {
    OggVorbis_File file{};
    bool open = false;

    OggStream() = default;
    ~OggStream() { Close(); }
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Opens the decoder on the file (closing an open one first); false, with
    // nothing open, when the file is missing or is not Ogg Vorbis (then error,
    // when given, gets vorbisfile's code, or 0 for a file that cannot be opened).
    bool Open(const char* path, int* error = nullptr);
    void Close();
    // Back to the first sample; false when the stream cannot seek.
    bool Rewind();
};

// A WAV file's format and its sample bytes (pointing into the parsed bytes).
struct WavData {
    platform::dsound::WaveFormat format;
    const uint8_t* pcm = nullptr;
    uint32_t bytes = 0;
};

// Reads a RIFF WAVE image: "RIFF", "WAVE", then "fmt " as the first chunk (a
// size above 0; its first 18 bytes at most are the format, the rest is
// skipped; the tag must be PCM), then chunks until "data"; other chunks are
// skipped by their size, with no pad byte after an odd size. The data size is
// cut to the bytes that follow it, in whole frames of the format's block
// align. False when a check fails, the header is cut short, or no whole frame
// of data is left. The format itself is checked by the buffer creation.
// On false, why (when given) says which check failed.
bool ParseWav(const uint8_t* data, size_t size, WavData* out, std::string* why = nullptr);

// A buffer (control of frequency, pan and volume, global focus) holding the
// WAV file at path; null when the file cannot be read or parsed, or the
// device refuses its format. Null without a device.
platform::dsound::Buffer* LoadWavBuffer(platform::dsound::Device* device, const char* path);
// The same for WAV bytes already read; on null, why (when given) says why
// (ParseWav's reason, or what the device refuses in the format).
platform::dsound::Buffer* MakeWavBuffer(platform::dsound::Device* device, const uint8_t* data, size_t size,
                                        std::string* why = nullptr);

// Decodes Ogg Vorbis from path into a buffer of 16-bit samples (control of
// pan and volume, global focus; no frequency control).
//  stream null: the whole file, into a new buffer of ov_pcm_total x 4 bytes
//    (a mono file fills half of it; the rest stays silent); a file whose total
//    is unknown, 0 or above kMaxWholeOggBytes / 4 is refused.
//  stream given: the stream is (re)opened on the file and the first
//    bytes / divisor bytes are decoded into a buffer of bytes bytes; buffer is
//    reused when its channels and rate are the stream's, else released and a
//    new one made.
// The result is the buffer when at least one byte was decoded; otherwise null
// and no buffer is left over (a given one is released too). On failure an
// open stream stays open (its caller closes it). Null without a device. On
// null, why (when given) says why: vorbisfile's error code and its name, a
// length outside the limits, or no decoded sample.
platform::dsound::Buffer* DecodeOggBuffer(platform::dsound::Device* device, const char* path, OggStream* stream,
                                          platform::dsound::Buffer* buffer, uint32_t bytes, uint32_t divisor,
                                          std::string* why = nullptr);
// DecodeOggBuffer(device, path, null, null, 0, 1, why).
platform::dsound::Buffer* DecodeOggWhole(platform::dsound::Device* device, const char* path,
                                         std::string* why = nullptr);

// Fills data with up to length bytes of 16-bit signed little-endian samples
// from the decoder, reading until the length is filled or the stream ends. A
// decoding error fails the whole call (error, when given, gets its code; 0
// when the stream simply had nothing). False when nothing was decoded;
// otherwise *decoded gets the byte count.
bool DecodeInto(uint8_t* data, uint32_t length, OggVorbis_File* decoder, uint32_t* decoded, long* error = nullptr);

// A vorbisfile error code in words: "Vorbis error -132 (OV_ENOTVORBIS: not Vorbis data)".
std::string VorbisError(long code);

// Refills bytes bytes of buffer from offset with the stream's next samples;
// a looping stream rewinds at its end and goes on from its start, otherwise
// the rest is zeros. Returns the bytes decoded before any rewind; -1 when the
// part could not be locked (nothing changed).
int64_t RefillPart(platform::dsound::Buffer* buffer, uint32_t offset, uint32_t bytes, OggStream* stream, bool loop);

}  // namespace audio
