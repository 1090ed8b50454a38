/*
 * Decodes the merged picture of a PSD file into 32-bit ARGB pixels. Load walks the sections in
 * file order, and each step must leave position_ where the next section starts. The header gives
 * size, depth and mode, the colour mode data gives the palette and the resources give the indexed
 * colour count; ReadImageData then gathers the samples and Convert turns them into pixels_, which
 * TakePixels hands over. Data that is cut short or in an unsupported layout can still end in
 * kPsdOk with no picture made, so a caller must check the pixels as well as the result.
 */
#include "gfx/PsdReader.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

enum PsdMode { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kMultichannel = 7, kDuotone = 8, kLab = 9 };

constexpr uint32_t kSignature8BIM = 0x3842494Du;

// PSD numbers are stored high byte first: bytes 01 02 give 258. Each byte is widened to unsigned
// before its shift, so a high top byte cannot reach a sign bit.
inline uint32_t BigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Nothing is masked here, so each part must already be 0 to 255; a larger one would spill into its
// neighbour.
inline uint32_t MakeArgb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// The fraction is cut off, not rounded; a caller that wants rounding adds 0.5 first, as InkToRgb
// does.
inline int ClampByte(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

// a * b when it stays at or below limit.
inline bool MulWithin(int64_t a, int64_t b, int64_t limit, int64_t& out) {
    if (a < 0 || b < 0) return false;
    // Dividing the limit avoids an overflowing product: for 3 * 5 with limit 14, 14 / 3 is 4 and 5
    // is above it, so the answer is false. out is not set in that case.
    if (a != 0 && b > limit / a) return false;
    out = a * b;
    return out <= limit;
}

// C, M, Y, K as ink amounts (0 = none) to an sRGB byte triple.
void InkToRgb(double c, double m, double y, double k, int& r, int& g, int& b) {
    auto channel = [k](double ink) {
        // Black covers its share first and the ink covers part of what is left: with k = 0.5 and
        // ink = 0.5 the cover is 0.75, v is 63.75 and the channel becomes 64.
        double v = 255.0 * (1.0 - (k + (1.0 - k) * ink));
        return ClampByte(std::floor(v + 0.5));
    };
    r = channel(c);
    g = channel(m);
    b = channel(y);
}

void LabToRgb(int L, int a, int bb, int& r, int& g, int& b) {
    // The usual CIE steps: Lab to XYZ against the D65 white point, then the sRGB matrix and curve.
    // L = 100 with a and b at 0 gives fx = fy = fz = 1, which is the white point itself.
    double fy = (L + 16) / 116.0;
    double fx = fy + a / 500.0;
    double fz = fy - bb / 200.0;
    auto finv = [](double f) {
        double f3 = f * f * f;
        // Near black the cube gives way to a straight line; L = 0 gives f = 16 / 116, which the
        // line turns into exactly 0.
        return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
    };
    double x = finv(fx) * 95.047 / 100.0;
    double y = finv(fy) * 100.0 / 100.0;
    double z = finv(fz) * 108.883 / 100.0;
    double rgb[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                     0.0557 * x - 0.2040 * y + 1.0570 * z};
    int out[3];
    for (int i = 0; i < 3; i++) {
        double c = rgb[i];
        // Colours outside sRGB can come out negative; they take the linear branch, so pow never
        // sees a negative base, and ClampByte makes them 0.
        c = c > 0.0031308 ? 1.055 * std::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
        // Scaling by 256 and cutting the fraction gives the 256 levels equal steps: 0.5 becomes
        // 128, and 1.0 becomes 256, which is clamped to 255.
        double v = std::trunc(c * 256.0);
        out[i] = ClampByte(v);
    }
    r = out[0];
    g = out[1];
    b = out[2];
}

}  // namespace

PsdReader::~PsdReader() { delete[] colourData_; }

// Ownership goes to the caller, so a second call gives null unless another picture has been read.
std::unique_ptr<uint32_t[]> PsdReader::TakePixels() { return std::move(pixels_); }

// ---------------------------------------------------------------------------
// Reading

bool PsdReader::ReadBytes(void* buffer, int64_t count) {
    if (count <= 0) return count == 0;
    // A request past the end reads what is there and then fails; position_ counts the bytes
    // actually read, which ReadResourceBlock needs for its total.
    int64_t n = count < BytesLeft() ? count : BytesLeft();
    size_t got = n > 0 ? file::Read(buffer, 1, static_cast<size_t>(n), file_) : 0;
    position_ += static_cast<int64_t>(got);
    return static_cast<int64_t>(got) == count;
}

bool PsdReader::ReadU16(uint32_t& value) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    value = BigEndian16(b);
    return true;
}

bool PsdReader::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    value = BigEndian32(b);
    return true;
}

// Returns how far it moved, which may be less than asked, so callers compare the result with their
// count. Zero and negative counts move nothing.
int64_t PsdReader::Skip(int64_t count) {
    if (count <= 0) return 0;
    int64_t n = count < BytesLeft() ? count : BytesLeft();
    // Seek takes a long, which has 32 bits on Windows, so a longer distance is refused rather than
    // cut.
    if (n > LONG_MAX || file::Seek(file_, static_cast<long>(n), 1) != 0) {
        position_ = fileSize_;  // cannot move: treat the rest as gone
        return 0;
    }
    position_ += n;
    return n;
}

// ---------------------------------------------------------------------------
// Sections

int PsdReader::Load(file::Handle file) {
    if (!file) return kPsdNoFile;
    file_ = file;
    long start = file::Tell(file);
    if (start < 0 || file::Seek(file, 0, 2) != 0) return kPsdNoFile;
    long end = file::Tell(file);
    if (end < start || file::Seek(file, start, 0) != 0) return kPsdNoFile;
    // Positions count from where the handle stood, so a picture may begin inside a larger file: a
    // handle at 200 in a file of 1000 bytes gives a size of 800. The handle is not closed here.
    fileSize_ = end - start;
    position_ = 0;

    int result = ReadHeader();
    if (result == 0) result = ReadColourModeData();
    if (result == 0) result = ReadImageResources();
    if (result == 0) result = SkipLayerAndMaskInfo();
    if (result == 0) result = ReadImageData();
    return result;
}

int PsdReader::ReadHeader() {
    uint8_t h[26];
    if (!ReadBytes(h, 26)) return kPsdBadHeader;
    // Only version 1 is accepted, and the six reserved bytes after it must be zero.
    if (std::memcmp(h, "8BPS", 4) != 0 || BigEndian16(h + 4) != 1) return kPsdBadHeader;
    for (int i = 6; i < 12; i++)
        if (h[i] != 0) return kPsdBadHeader;
    channels_ = static_cast<int>(BigEndian16(h + 12));
    // Height comes before width in the header. Size, depth and mode are only stored here;
    // ReadImageData judges them.
    height_ = BigEndian32(h + 14);
    width_ = BigEndian32(h + 18);
    depth_ = static_cast<int>(BigEndian16(h + 22));
    mode_ = static_cast<int>(BigEndian16(h + 24));
    return kPsdOk;
}

int PsdReader::ReadColourModeData() {
    delete[] colourData_;
    colourData_ = nullptr;
    colourDataLength_ = 0;
    uint32_t length;
    if (!ReadU32(length)) return kPsdBadColourModeData;
    // The length is taken as signed, so one with the top bit set counts as no data.
    int64_t n = static_cast<int32_t>(length);
    if (n <= 0) return kPsdOk;
    if (n > BytesLeft()) return kPsdBadColourModeData;
    colourData_ = new (std::nothrow) uint8_t[static_cast<size_t>(n)];
    if (!colourData_) return kPsdBadColourModeData;
    if (!ReadBytes(colourData_, n)) return kPsdBadColourModeData;
    // Set only after the whole block is read, so Convert never takes a partly read palette for a
    // full one.
    colourDataLength_ = n;
    return kPsdOk;
}

int PsdReader::ReadImageResources() {
    uint32_t length;
    if (!ReadU32(length)) return kPsdBadResources;
    if (static_cast<int64_t>(length) > BytesLeft()) return kPsdBadResources;
    int64_t counted = 0;
    while (position_ < fileSize_ && counted < static_cast<int64_t>(length)) {
        if (!ReadResourceBlock(counted)) break;
    }
    // The blocks must add up to exactly the section's length. A block that fails still adds the
    // bytes it used, so this total alone decides the result.
    return counted == static_cast<int64_t>(length) ? kPsdOk : kPsdBadResources;
}

bool PsdReader::ReadResourceBlock(int64_t& counted) {
    int64_t start = position_;
    // The parsing sits in a lambda so that every early return still reaches the byte count below
    // it.
    bool ok = [&]() {
        uint32_t signature;
        if (!ReadU32(signature)) return false;
        lastSignature_ = signature;
        // Anything else is not parsed: the next 4 bytes are the next signature.
        if (signature != kSignature8BIM) return true;
        uint32_t id;
        if (!ReadU16(id)) return false;
        lastId_ = static_cast<int>(id);
        uint8_t nameLength;
        if (!ReadBytes(&nameLength, 1)) return false;
        // The length byte and the name together take an even number of bytes: a name of 3 needs no
        // padding, a name of 4 is followed by one byte, and an empty name still has one.
        int64_t nameBytes = nameLength + ((nameLength % 2 == 0) ? 1 : 0);
        if (Skip(nameBytes) != nameBytes) return false;
        uint32_t rawSize;
        if (!ReadU32(rawSize)) return false;
        // Data is padded to an even size, so 5 becomes 6. The sum is made in 64 bits, as
        // 0xFFFFFFFF + 1 would wrap to 0 in 32.
        int64_t size = (static_cast<int64_t>(rawSize) + 1) & ~static_cast<int64_t>(1);
        lastSize_ = size;
        if (size == 0) return true;

        uint8_t d[28];
        auto u16 = [&d](int at) { return static_cast<int>(BigEndian16(d + at)); };
        auto u32 = [&d](int at) { return static_cast<int>(BigEndian32(d + at)); };
        switch (id) {
            case 1000:
                if (!ReadBytes(d, 10)) return false;
                for (int i = 0; i < 5; i++) headerCopy_[i] = u16(i * 2);
                return true;
            case 1005:
                if (!ReadBytes(d, 16)) return false;
                resolutionInfo_[0] = u16(0);
                resolutionInfo_[1] = u32(2);
                resolutionInfo_[2] = u16(6);
                resolutionInfo_[3] = u16(8);
                resolutionInfo_[4] = u32(10);
                resolutionInfo_[5] = u16(14);
                return true;
            case 1007:
                if (!ReadBytes(d, 14)) return false;
                for (int i = 0; i < 6; i++) colourSpace_[i] = u16(i * 2);
                colourSpace_[6] = d[12] == 1;
                return true;
            case 1033:
            case 1036: {
                if (!ReadBytes(d, 28)) return false;
                for (int i = 0; i < 6; i++) thumbnail_[i] = u32(i * 4);
                thumbnail_[6] = u16(24);
                thumbnail_[7] = u16(26);
                int64_t rest = size - 28;  // the thumbnail's bytes are not kept
                // Skip answers 0 for a negative rest, so the expected value is brought to 0 as
                // well.
                return Skip(rest) == (rest > 0 ? rest : 0);
            }
            case 1034:
                if (!ReadBytes(d, 2)) return false;
                copyrighted_ = u16(0) == 1;
                return true;
            case 1037:
                if (!ReadBytes(d, 4)) return false;
                globalAngle_ = u32(0);
                return true;
            case 1046:
                if (!ReadBytes(d, 2)) return false;
                // Convert refuses an indexed picture unless this count is above zero.
                indexedColourCount_ = u16(0);
                return true;
            case 1047:
                if (!ReadBytes(d, 2)) return false;
                transparencyIndex_ = u16(0);
                return true;
            default:
                return Skip(size) == size;
        }
    }();
    counted += position_ - start;
    return ok;
}

int PsdReader::SkipLayerAndMaskInfo() {
    uint32_t length;
    if (!ReadU32(length)) return kPsdBadLayerInfo;
    if (static_cast<int64_t>(length) > BytesLeft()) return kPsdBadLayerInfo;
    // A short move means the image data cannot be found, so it is an error here and not just a
    // missing picture.
    if (Skip(length) != static_cast<int64_t>(length)) return kPsdBadLayerInfo;
    return kPsdOk;
}

// ---------------------------------------------------------------------------
// Image data

int PsdReader::ReadImageData() {
    // A file that ends before its image data is accepted without a picture; its header and
    // resources have been read.
    if (position_ >= fileSize_) return kPsdOk;
    uint32_t compression;
    if (!ReadU16(compression)) return kPsdOk;
    if (compression > 3) return kPsdBadCompression;
    // Compression 0 is raw and 1 is PackBits; the two zip forms get results of their own.
    if (compression == 2) return kPsdZip;
    if (compression == 3) return kPsdZipPrediction;
    if (depth_ == 1) return kPsdDepth1;
    if (depth_ != 8 && depth_ != 16) return kPsdBadDepth;

    // Sizes that cannot make a picture give none.
    if (width_ < 1 || height_ < 1 || width_ > INT_MAX || height_ > INT_MAX || channels_ < 1) return kPsdOk;
    const int d = depth_ / 8;
    // No section can give more than 128 samples per byte left in the file.
    const int64_t packLimit = BytesLeft() > INT64_MAX / 128 ? INT64_MAX : 128 * BytesLeft();
    int64_t pixels;
    // Refuses sizes the file cannot back before anything is allocated: 30000 x 30000 is 900
    // million pixels, so at least 7,031,250 bytes must be left.
    if (!MulWithin(width_, height_, packLimit, pixels)) return kPsdOk;

    std::unique_ptr<uint8_t[]> samples;
    int64_t pixelStride, channelStride;
    int sampleBytes;
    if (compression == 0) {
        int64_t planes;  // planes read from the file, each pixels x d bytes
        // The two strides tell Convert where a sample lies: pixel * pixelStride + channel *
        // channelStride. Grey, duotone and indexed data stay plane after plane; the other modes
        // are interleaved, so 16-bit CMYK with four channels has strides 8 and 2.
        switch (mode_) {
            case kGrey:
            case kDuotone:
            case kIndexed:
                // Stored planar: the first plane holds the first channel.
                planes = channels_;
                pixelStride = d;
                channelStride = pixels * d;
                sampleBytes = d;
                break;
            case kRgb:
                if (channels_ != 3) return kPsdOk;  // an alpha plane makes the count differ
                planes = 3;
                pixelStride = 3;
                channelStride = 1;
                sampleBytes = 1;  // the high byte of 16-bit samples
                break;
            case kCmyk:
                planes = channels_;
                pixelStride = static_cast<int64_t>(channels_) * d;
                channelStride = d;
                sampleBytes = d;
                break;
            case kLab:
                if (channels_ != 3) return kPsdOk;
                planes = 3;
                pixelStride = 3 * d;
                channelStride = d;
                sampleBytes = d;
                break;
            default:
                return kPsdOk;  // bitmap and multichannel raw data is not read
        }
        int64_t planeBytes, fileBytes;
        if (!MulWithin(pixels, d, BytesLeft(), planeBytes)) return kPsdOk;
        if (!MulWithin(planeBytes, planes, BytesLeft(), fileBytes)) return kPsdOk;
        // RGB keeps one byte per sample: 100 pixels at 16 bits are 600 bytes in the file and 300
        // here. The other modes keep the file's size.
        int64_t bufferBytes = mode_ == kRgb ? pixels * 3 : fileBytes;
        samples.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bufferBytes)]);
        if (!samples) return kPsdNoMemory;
        std::unique_ptr<uint8_t[]> plane(new (std::nothrow) uint8_t[static_cast<size_t>(planeBytes)]);
        if (!plane) return kPsdNoMemory;
        for (int64_t c = 0; c < planes; c++) {
            if (!ReadBytes(plane.get(), planeBytes)) return kPsdOk;  // cut: the count would differ
            uint8_t* base = samples.get() + c * channelStride;
            if (mode_ == kRgb) {
                // Samples are big-endian, so the byte at i * d is the high one at 16 bits and the
                // whole sample at 8.
                for (int64_t i = 0; i < pixels; i++) base[i * pixelStride] = plane[i * d];
            } else if (channelStride == planeBytes) {
                std::memcpy(base, plane.get(), static_cast<size_t>(planeBytes));
            } else {
                for (int64_t i = 0; i < pixels; i++) std::memcpy(base + i * pixelStride, plane.get() + i * d, d);
            }
        }
    } else {
        // PackBits gives one byte per sample; 16-bit data would not line up.
        if (d != 1) return kPsdOk;
        // Steps over the table of packed row lengths, two bytes for each row of each channel: 3
        // channels of 100 rows make 600 bytes. ReadPackBits does not need it, since it decodes
        // until a channel has all its pixels.
        int64_t tableBytes = static_cast<int64_t>(channels_) * height_ * 2;
        if (Skip(tableBytes) != tableBytes) return kPsdOk;
        int64_t outBytes;
        if (!MulWithin(pixels, channels_, packLimit, outBytes)) return kPsdOk;
        samples.reset(new (std::nothrow) uint8_t[static_cast<size_t>(outBytes)]);
        if (!samples) return kPsdNoMemory;
        if (!ReadPackBits(samples.get())) return kPsdOk;
        pixelStride = channels_;
        channelStride = 1;
        sampleBytes = 1;
    }

    pixels_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(pixels)]);
    if (!pixels_) return kPsdNoMemory;
    // A mode or channel count that Convert refuses drops the buffer, so unfilled pixels are never
    // handed out.
    if (!Convert(samples.get(), pixelStride, channelStride, sampleBytes)) pixels_.reset();
    return kPsdOk;
}

bool PsdReader::ReadPackBits(uint8_t* samples) {
    const int64_t pixels = width_ * height_;
    const int channels = channels_;
    uint8_t chunk[128];
    for (int c = 0; c < channels; c++) {
        // Runs are counted over the whole channel and not row by row; the next channel starts when
        // this one has width * height samples.
        int64_t done = 0;
        while (done < pixels) {
            uint8_t n;
            if (!ReadBytes(&n, 1)) return false;
            // 128 is a filler code with no data after it.
            if (n == 128) continue;
            // Below 128, n + 1 literal bytes follow: 2 means 3 bytes, and 127 fills chunk exactly.
            // Above it, one byte is repeated 257 - n times: 254 means 3 and 129 means 128.
            int64_t count = n < 128 ? n + 1 : 257 - n;
            if (count > pixels - done) return false;  // a run past its channel
            if (n < 128) {
                if (!ReadBytes(chunk, count)) return false;
                // Writing every channels-th byte interleaves the channels, matching the strides
                // set in ReadImageData.
                for (int64_t i = 0; i < count; i++) samples[(done + i) * channels + c] = chunk[i];
            } else {
                uint8_t v;
                if (!ReadBytes(&v, 1)) return false;
                for (int64_t i = 0; i < count; i++) samples[(done + i) * channels + c] = v;
            }
            done += count;
        }
    }
    return true;
}

bool PsdReader::Convert(const uint8_t* samples, int64_t pixelStride, int64_t channelStride, int sampleBytes) {
    const int64_t pixels = width_ * height_;
    auto sample = [&](int64_t pixel, int channel) -> uint32_t {
        const uint8_t* p = samples + pixel * pixelStride + channel * channelStride;
        return sampleBytes == 2 ? BigEndian16(p) : p[0];
    };
    const double full = std::ldexp(1.0, depth_);  // 2^depth
    switch (mode_) {
        case kGrey:
        case kDuotone:
            for (int64_t i = 0; i < pixels; i++) {
                uint32_t v = sample(i, 0);
                // Keeps the high byte: 0xABCD becomes 0xAB.
                if (depth_ == 16) v /= 256;
                pixels_[i] = MakeArgb(255, v, v, v);
            }
            return true;
        case kIndexed:
            // The palette is 256 reds, then 256 greens, then 256 blues: index 10 uses bytes 10,
            // 266 and 522. One-byte samples keep the index within each table.
            if (colourDataLength_ != 768 || indexedColourCount_ <= 0 || sampleBytes != 1) return false;
            for (int64_t i = 0; i < pixels; i++) {
                uint32_t v = sample(i, 0);
                pixels_[i] = MakeArgb(255, colourData_[v], colourData_[256 + v], colourData_[512 + v]);
            }
            return true;
        case kRgb:
            if (channels_ < 3) return false;
            for (int64_t i = 0; i < pixels; i++) {
                // Only a picture of exactly four channels has its fourth taken as alpha.
                // ReadImageData turns such raw data away, so this happens with PackBits only.
                int a = channels_ == 4 ? static_cast<int>(sample(i, 3)) : 255;
                pixels_[i] = MakeArgb(a, sample(i, 0), sample(i, 1), sample(i, 2));
            }
            return true;
        case kCmyk:
        case kMultichannel: {
            // Multichannel data is treated as cyan, magenta and yellow, with a fourth channel, if
            // there is one, as black.
            int inks = mode_ == kCmyk ? 4 : 3;
            if (channels_ < inks) return false;
            bool hasK = mode_ == kCmyk || channels_ > 3;
            for (int64_t i = 0; i < pixels; i++) {
                // Samples are stored inverted: 0 is full ink, and 128 at 8 bits is 1 - 128 / 256 =
                // 0.5.
                double c = 1.0 - sample(i, 0) / full;
                double m = 1.0 - sample(i, 1) / full;
                double y = 1.0 - sample(i, 2) / full;
                double k = hasK ? 1.0 - sample(i, 3) / full : 0.0;
                int r, g, b;
                InkToRgb(c, m, y, k, r, g, b);
                pixels_[i] = MakeArgb(255, r, g, b);
            }
            return true;
        }
        case kLab:
            if (channels_ < 3) return false;
            for (int64_t i = 0; i < pixels; i++) {
                // Scales samples to L from 0 to 100 and to a and b around 0: at 8 bits 128 gives L
                // = 50 or a = 0, and at 16 bits 32768 gives the same.
                int L = static_cast<int>(std::trunc(sample(i, 0) / (full / 100.0)));
                int a = static_cast<int>(std::trunc(sample(i, 1) / (full / 256.0) - 128.0));
                int b = static_cast<int>(std::trunc(sample(i, 2) / (full / 256.0) - 128.0));
                int r, g, bl;
                LabToRgb(L, a, b, r, g, bl);
                pixels_[i] = MakeArgb(255, r, g, bl);
            }
            return true;
        default:
            return false;
    }
}
