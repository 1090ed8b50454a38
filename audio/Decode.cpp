/*
 * Turns sound files into filled DirectSound buffers and keeps streamed ones supplied. WAV data is
 * parsed in memory and its samples copied into the buffer; Ogg Vorbis is read by vorbisfile
 * through the file callbacks, and DecodeInto writes the PCM straight into the locked buffer.
 * DecodeOggBuffer serves whole sounds with a decoder of its own, and streams with the caller's
 * OggStream, which stays open so that RefillPart goes on where the first fill stopped. The
 * functions that make buffers return null on failure.
 */
#include "audio/Decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/File.h"

using platform::dsound::Buffer;
using platform::dsound::BufferDesc;
using platform::dsound::Device;
using platform::dsound::WaveFormat;

namespace audio {

namespace {

// ---- vorbisfile's input, through the virtual file layer ----

size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
    return file::Read(out, size, count, static_cast<file::Handle>(source));
}

// Offsets reach the file layer as their low 32 bits: sound files are far
// smaller than 2 GiB.
int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    // The casts through unsigned keep the sign of a small negative offset: -1 becomes 0xFFFFFFFF
    // and then -1 again.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(offset)));
    return file::Seek(static_cast<file::Handle>(source), static_cast<long>(low), origin);
}

int CloseCallback(void* source) { return file::Close(static_cast<file::Handle>(source)); }

long TellCallback(void* source) { return file::Tell(static_cast<file::Handle>(source)); }

// The order is that of ov_callbacks: read, seek, close, tell. Seek and tell must be there for
// ov_pcm_seek and ov_pcm_total to work.
const ov_callbacks kFileLayer = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// Opens vf on path; the file is closed again when vorbisfile refuses it
// (error gets its code; 0 when the file cannot be opened).
bool OpenDecoder(const char* path, OggVorbis_File* vf, int* error) {
    if (error) *error = 0;
    if (!path) return false;
    file::Handle handle = file::Open(path, "rb");
    if (!handle) return false;
    // vorbisfile leaves the source to the caller when opening fails, hence the close here. After a
    // success ov_clear closes it through CloseCallback, so nobody else may.
    if (const int result = ov_open_callbacks(handle, vf, nullptr, 0, kFileLayer); result < 0) {
        file::Close(handle);
        if (error) *error = result;
        return false;
    }
    return true;
}

void Say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

std::string Number(long long value) { return std::to_string(value); }

// Assembles a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 10 01 00 00 (hex) gives 0x110, or 272.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Only whole WAV buffers ask for frequency control. DirectSound refuses SetFrequency on a buffer
// made without that flag, as the Ogg buffers below are.
constexpr uint32_t kWholeWavFlags = platform::dsound::DSBCAPS_CTRLFREQUENCY | platform::dsound::DSBCAPS_CTRLPAN |
                                    platform::dsound::DSBCAPS_CTRLVOLUME | platform::dsound::DSBCAPS_GLOBALFOCUS;
constexpr uint32_t kOggFlags =
    platform::dsound::DSBCAPS_CTRLPAN | platform::dsound::DSBCAPS_CTRLVOLUME | platform::dsound::DSBCAPS_GLOBALFOCUS;

Buffer* CreateBuffer(Device* device, const WaveFormat& format, uint32_t bytes, uint32_t flags) {
    BufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = bytes;
    desc.format = &format;
    Buffer* made = nullptr;
    if (platform::Failed(device->CreateSoundBuffer(&desc, &made, nullptr)) || !made) return nullptr;
    // The buffer-8 interface, as the engine keeps it; the first reference goes.
    void* eight = nullptr;
    // A successful QueryInterface adds a reference. Releasing the first one leaves the caller with
    // exactly one, and destroys the buffer if the query failed.
    const bool ok = platform::Succeeded(made->QueryInterface(platform::dsound::IID_SoundBuffer8, &eight));
    made->Release();
    return ok ? static_cast<Buffer*>(eight) : nullptr;
}

}  // namespace

// ---- Ogg streams ----

bool OggStream::Open(const char* path, int* error) {
    // Closing first lets one OggStream be opened again without leaking the previous decoder and
    // its file.
    Close();
    open = OpenDecoder(path, &file, error);
    return open;
}

void OggStream::Close() {
    if (!open) return;
    ov_clear(&file);
    open = false;
}

// Goes back to the first sample; false when the stream is closed or the seek fails.
bool OggStream::Rewind() { return open && ov_pcm_seek(&file, 0) == 0; }

// ---- WAV ----

bool ParseWav(const uint8_t* data, size_t size, WavData* out, std::string* why) {
    if (!out) return false;
    if (!data) size = 0;
    size_t at = 0;
    // Hands out the next n bytes, or null without moving when fewer remain. Since at never passes
    // size, size - at cannot wrap around.
    auto take = [&](size_t n) -> const uint8_t* {
        if (size - at < n) return nullptr;
        const uint8_t* p = data + at;
        at += n;
        return p;
    };
    auto refuse = [why](const char* text) {
        Say(why, text);
        return false;
    };
    const uint8_t* riff = take(12);
    if (!riff || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return refuse("not a RIFF WAVE file");
    const uint8_t* fmt = take(8);
    if (!fmt || std::memcmp(fmt, "fmt ", 4) != 0) return refuse("the first chunk is not \"fmt \"");
    const uint32_t fmtSize = Read32(fmt + 4);
    if (fmtSize == 0) return refuse("an empty \"fmt \" chunk");
    WaveFormat format;
    // At most one WaveFormat is copied, however long the file says the record is; a shorter record
    // fills only the leading fields.
    const size_t recordBytes = std::min<size_t>(fmtSize, sizeof(WaveFormat));
    const uint8_t* record = take(recordBytes);
    if (!record) return refuse("the \"fmt \" chunk is cut short");
    std::memcpy(&format, record, recordBytes);
    if (format.formatTag != platform::dsound::WAVE_FORMAT_PCM) {
        Say(why, platform::dsound::FormatProblem(format));
        return false;
    }
    // The rest of a longer record, skipped up to the end of the file.
    at += std::min<size_t>(fmtSize - recordBytes, size - at);

    while (at < size) {
        const uint8_t* chunk = take(8);
        // Fewer than eight trailing bytes cannot be a chunk header; the walk ends and the file is
        // refused for lack of "data".
        if (!chunk) break;
        const uint32_t chunkSize = Read32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A size that claims more than the file holds is cut to what
            // follows, in whole frames: the file never steers the allocation.
            if (format.blockAlign == 0) return refuse("block align 0");
            // With a block align of 4, a chunk that claims 1000 bytes where 402 remain is cut to
            // 402 and then to 400, which is 100 whole frames.
            size_t bytes = std::min<size_t>(chunkSize, size - at);
            bytes -= bytes % format.blockAlign;
            if (bytes == 0) return refuse("no whole frame in the \"data\" chunk");
            out->format = format;
            out->pcm = data + at;
            out->bytes = static_cast<uint32_t>(bytes);
            return true;
        }
        // No pad byte after an odd size.
        at += std::min<size_t>(chunkSize, size - at);
    }
    return refuse("no \"data\" chunk");
}

Buffer* MakeWavBuffer(Device* device, const uint8_t* data, size_t size, std::string* why) {
    WavData wav;
    if (!device) {
        Say(why, "without a sound device");
        return nullptr;
    }
    if (!ParseWav(data, size, &wav, why)) return nullptr;
    Buffer* buffer = CreateBuffer(device, wav.format, wav.bytes, kWholeWavFlags);
    if (!buffer) {
        const std::string problem = platform::dsound::FormatProblem(wav.format);
        Say(why, problem.empty() ? "the sound device made no buffer of " + Number(wav.bytes) + " bytes" : problem);
        return nullptr;
    }
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // DSBLOCK_ENTIREBUFFER makes DirectSound ignore the offset and size, which is why both are 0.
    if (platform::Failed(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, platform::dsound::DSBLOCK_ENTIREBUFFER))) {
        buffer->Release();
        Say(why, "the sound buffer could not be locked");
        return nullptr;
    }
    // The smaller size bounds the copy, so it neither writes past the locked region nor reads past
    // the samples.
    std::memcpy(p1, wav.pcm, std::min(n1, wav.bytes));
    buffer->Unlock(p1, n1, nullptr, 0);
    return buffer;
}

Buffer* LoadWavBuffer(Device* device, const char* path) {
    if (!device || !path) return nullptr;
    FileBuffer bytes(path);
    if (!bytes.IsLoaded()) return nullptr;
    // The file's bytes need to live only until this call returns, because the samples are copied
    // into the sound buffer.
    return MakeWavBuffer(device, bytes.GetData(), bytes.GetSize());
}

// ---- Ogg Vorbis ----

std::string VorbisError(long code) {
    const char* name = "an unknown code";
    switch (code) {
        case OV_FALSE: name = "OV_FALSE: no data"; break;
        case OV_EOF: name = "OV_EOF: the end of the stream"; break;
        case OV_HOLE: name = "OV_HOLE: a gap or damaged page in the data"; break;
        case OV_EREAD: name = "OV_EREAD: a read error"; break;
        case OV_EFAULT: name = "OV_EFAULT: an internal fault of the decoder"; break;
        case OV_EIMPL: name = "OV_EIMPL: a feature the decoder lacks"; break;
        case OV_EINVAL: name = "OV_EINVAL: an invalid argument"; break;
        case OV_ENOTVORBIS: name = "OV_ENOTVORBIS: not Vorbis data"; break;
        case OV_EBADHEADER: name = "OV_EBADHEADER: a damaged Vorbis header"; break;
        case OV_EVERSION: name = "OV_EVERSION: a Vorbis version the decoder does not read"; break;
        case OV_ENOTAUDIO: name = "OV_ENOTAUDIO: not audio"; break;
        case OV_EBADPACKET: name = "OV_EBADPACKET: a damaged packet"; break;
        case OV_EBADLINK: name = "OV_EBADLINK: a damaged link between streams"; break;
        case OV_ENOSEEK: name = "OV_ENOSEEK: the stream cannot seek"; break;
        default: break;
    }
    return "Vorbis error " + Number(code) + " (" + name + ")";
}

// Fills data until length bytes are written or the stream ends. One ov_read usually gives far less
// than asked, hence the loop. A decoder error returns false even after some bytes were written and
// leaves decoded untouched; a stream already at its end returns false with error 0.
bool DecodeInto(uint8_t* data, uint32_t length, OggVorbis_File* decoder, uint32_t* decoded, long* error) {
    if (error) *error = 0;
    uint32_t position = 0;
    while (position < length) {
        int bitstream = 0;
        const uint32_t left = length - position;
        // ov_read takes an int, so a request is capped at 1 GiB to stay positive.
        const int ask = static_cast<int>(std::min<uint32_t>(left, 1u << 30));
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching the format
        // DecodeOggBuffer gives its buffers.
        const long got = ov_read(decoder, reinterpret_cast<char*>(data + position), ask, 0, 2, 1, &bitstream);
        if (got < 0) {
            if (error) *error = got;
            return false;
        }
        if (got == 0) break;
        position += static_cast<uint32_t>(got);
    }
    if (position < 1) return false;
    if (decoded) *decoded = position;
    return true;
}

// Without a stream the whole file is decoded and its length sets the buffer size. With one, bytes
// is the buffer size and only the first 1/divisor of it is filled. A buffer passed in is reused if
// its shape fits; either way it belongs to this function, which returns it or releases it.
Buffer* DecodeOggBuffer(Device* device, const char* path, OggStream* stream, Buffer* buffer, uint32_t bytes,
                        uint32_t divisor, std::string* why) {
    // Captures buffer by reference, so it releases whichever buffer is current at the time, passed
    // in or made here.
    auto fail = [&](std::string reason) -> Buffer* {
        if (buffer) buffer->Release();
        Say(why, std::move(reason));
        return nullptr;
    };
    if (!device) return fail("without a sound device");
    OggStream local;
    OggStream& decoder = stream ? *stream : local;
    int openError = 0;
    // openError stays 0 when the file itself could not be opened, which separates that case from
    // vorbisfile's refusal.
    if (!decoder.Open(path, &openError)) return fail(openError ? VorbisError(openError) : "the file cannot be opened");

    const vorbis_info* info = ov_info(&decoder.file, -1);
    if (!info || info->channels < 1 || info->rate < 1) return fail("no channel or no sample rate in the Vorbis header");
    const auto channels = static_cast<uint16_t>(std::min(info->channels, 0xFFFF));
    const auto rate = static_cast<uint32_t>(info->rate);
    uint32_t size = bytes;
    if (!stream) {
        const ogg_int64_t total = ov_pcm_total(&decoder.file, -1);
        if (total <= 0) return fail(total < 0 ? VorbisError(static_cast<long>(total)) + " for the length" : "no samples");
        // Compared by division before the multiplication below, so size stays within
        // kMaxWholeOggBytes.
        if (total > kMaxWholeOggBytes / 4)
            return fail(Number(total) + " samples (a whole sound holds at most " + Number(kMaxWholeOggBytes / 4) + ")");
        size = static_cast<uint32_t>(total * 4);
    }
    // A buffer of another shape would play the stream at the wrong speed.
    if (buffer && (buffer->Format().channels != channels || buffer->Format().samplesPerSec != rate)) {
        buffer->Release();
        // Cleared so that fail cannot release it a second time and the block below makes a
        // replacement.
        buffer = nullptr;
    }
    if (!buffer) {
        WaveFormat format;
        format.formatTag = platform::dsound::WAVE_FORMAT_PCM;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.bitsPerSample = 16;
        format.blockAlign = static_cast<uint16_t>(channels * 2);
        // For stereo at 44100 Hz the block align is 4 and this gives 176400 bytes a second.
        format.avgBytesPerSec = rate * format.blockAlign;
        buffer = CreateBuffer(device, format, size, kOggFlags);
        if (!buffer) {
            const std::string problem = platform::dsound::FormatProblem(format);
            return fail(problem.empty() ? "the sound device made no buffer of " + Number(size) + " bytes" : problem);
        }
    }

    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (platform::Failed(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, platform::dsound::DSBLOCK_ENTIREBUFFER)))
        return fail("the sound buffer could not be locked");
    // For a stream of 176400 bytes and divisor 4 the first fill is 44100 bytes. A divisor of 0
    // counts as 1, which avoids a division by zero.
    const uint32_t length = stream ? std::min(n1, bytes / std::max(divisor, 1u)) : n1;
    uint32_t decoded = 0;
    long decodeError = 0;
    const bool ok = DecodeInto(static_cast<uint8_t*>(p1), length, &decoder.file, &decoded, &decodeError);
    // Must run on failure too, or the buffer would stay locked; the count tells DirectSound how
    // many bytes were written.
    buffer->Unlock(p1, ok ? decoded : 0, nullptr, 0);
    if (!ok) return fail(decodeError ? VorbisError(decodeError) + " while decoding" : "no sample decoded");
    return buffer;
}

Buffer* DecodeOggWhole(Device* device, const char* path, std::string* why) {
    return DecodeOggBuffer(device, path, nullptr, nullptr, 0, 1, why);
}

// Refills one part of a playing stream's buffer. The result counts only the bytes decoded before
// any rewind, so a value below the part's size means the stream ended or failed there; -1 means no
// buffer or no lock. With 300 bytes left for a 1000-byte part it returns 300, and the other 700
// come from the start when looping or are silence otherwise.
int64_t RefillPart(Buffer* buffer, uint32_t offset, uint32_t bytes, OggStream* stream, bool loop) {
    void* p1 = nullptr;
    uint32_t n1 = 0;
    void* p2 = nullptr;
    uint32_t n2 = 0;
    if (!buffer || platform::Failed(buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0))) return -1;
    // A part never wraps: parts divide the buffer.
    auto* data = static_cast<uint8_t*>(p1);
    uint32_t first = 0;
    // After a decoder error the part counts as empty, so whatever was written is overwritten by
    // the rewound stream or by silence.
    if (!stream || !stream->open || !DecodeInto(data, n1, &stream->file, &first)) first = 0;
    uint32_t filled = first;
    // Rewinds at most once per call; if the stream is shorter than the rest of the part, the
    // remainder stays silent.
    if (filled < n1 && loop && stream && stream->Rewind()) {
        uint32_t more = 0;
        if (DecodeInto(data + filled, n1 - filled, &stream->file, &more)) filled += more;
    }
    // Zero is silence in signed 16-bit samples; without this the part's old sound would be heard
    // again.
    std::memset(data + filled, 0, n1 - filled);
    if (n2) std::memset(p2, 0, n2);
    buffer->Unlock(p1, n1, p2, n2);
    return first;
}

}  // namespace audio
