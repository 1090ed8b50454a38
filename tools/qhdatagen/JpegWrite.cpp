#include "tools/qhdatagen/JpegWrite.h"

#include <array>
#include <stdexcept>

namespace qhdatagen {
namespace {

// The usual DC table (categories 0..11): code lengths 1..16 and symbols.
const uint8_t kDcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The AC table needs one symbol only: end of block, coded as one 0 bit.
const uint8_t kAcCounts[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kAcSymbols[1] = {0x00};
// A DC quantiser of 8 makes the stored value the block's mean less 128, which
// a decoder's inverse transform turns back into that mean exactly.
constexpr int kDcQuant = 8;

struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;
};

// Canonical codes of a table, by symbol.
std::array<Code, 256> MakeCodes(const uint8_t counts[16], const uint8_t* symbols) {
    std::array<Code, 256> codes{};
    uint16_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i) codes[symbols[k++]] = {code++, static_cast<uint8_t>(length)};
        code = static_cast<uint16_t>(code << 1);
    }
    return codes;
}

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1u);
            if (++filled_ == 8) Flush();
        }
    }
    // Pads the last byte with 1 bits.
    void Finish() {
        while (filled_ != 0) Put(1, 1);
    }

private:
    void Flush() {
        const char b = static_cast<char>(byte_ & 0xFF);
        out_ += b;
        if ((byte_ & 0xFF) == 0xFF) out_ += '\0';  // a data 0xFF is stuffed
        byte_ = 0;
        filled_ = 0;
    }
    std::string& out_;
    uint32_t byte_ = 0;
    int filled_ = 0;
};

void PutWord(std::string& out, int value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void PutMarker(std::string& out, int marker) {
    out += static_cast<char>(0xFF);
    out += static_cast<char>(marker);
}

void PutHuffmanTable(std::string& out, int classAndSlot, const uint8_t counts[16], const uint8_t* symbols) {
    int total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    PutMarker(out, 0xC4);
    PutWord(out, 2 + 1 + 16 + total);
    out += static_cast<char>(classAndSlot);
    for (int i = 0; i < 16; ++i) out += static_cast<char>(counts[i]);
    for (int i = 0; i < total; ++i) out += static_cast<char>(symbols[i]);
}

// The block's mean Y, Cb, Cr (JFIF's full range, rounded to whole levels)
// from its sums of colour channels times alpha (laid over black). The
// conversion is linear, so the mean of the converted pixels is the converted
// mean.
void BlockMeans(const int64_t sum[3], int out[3]) {
    const int64_t r = sum[0], g = sum[1], b = sum[2];
    // The weights are JFIF's times 65536; the sums are 64 pixels times 255 (alpha).
    constexpr int64_t kDivisor = int64_t{64} * 255 * 65536;
    const int64_t centre = int64_t{128} * kDivisor;
    const int64_t values[3] = {19595 * r + 38470 * g + 7471 * b, -11059 * r - 21709 * g + 32768 * b + centre,
                               32768 * r - 27439 * g - 5329 * b + centre};
    for (int k = 0; k < 3; ++k) {
        const int64_t level = (values[k] + kDivisor / 2) / kDivisor;
        out[k] = static_cast<int>(level < 0 ? 0 : level > 255 ? 255 : level);
    }
}

int Category(int value) {
    int magnitude = value < 0 ? -value : value;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

}  // namespace

std::string EncodeBaselineJpeg(const std::vector<uint32_t>& argb, int width, int height) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535 ||
        argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw std::invalid_argument("picture size");
    std::string out;
    PutMarker(out, 0xD8);
    // JFIF header: version 1.1, no density, no thumbnail.
    PutMarker(out, 0xE0);
    PutWord(out, 16);
    out.append("JFIF\0", 5);
    out += '\x01';
    out += '\x01';
    out += '\0';
    PutWord(out, 1);
    PutWord(out, 1);
    out += '\0';
    out += '\0';
    // One quantisation table: the DC quantiser, the rest (never used) 1.
    PutMarker(out, 0xDB);
    PutWord(out, 2 + 1 + 64);
    out += '\0';
    out += static_cast<char>(kDcQuant);
    out.append(63, '\x01');
    // Baseline frame, three components with one block each per unit.
    PutMarker(out, 0xC0);
    PutWord(out, 8 + 3 * 3);
    out += '\x08';
    PutWord(out, height);
    PutWord(out, width);
    out += '\x03';
    for (int id = 1; id <= 3; ++id) {
        out += static_cast<char>(id);
        out += '\x11';
        out += '\0';
    }
    PutHuffmanTable(out, 0x00, kDcCounts, kDcSymbols);
    PutHuffmanTable(out, 0x10, kAcCounts, kAcSymbols);
    PutMarker(out, 0xDA);
    PutWord(out, 6 + 2 * 3);
    out += '\x03';
    for (int id = 1; id <= 3; ++id) {
        out += static_cast<char>(id);
        out += '\0';
    }
    out += '\0';
    out += '\x3F';
    out += '\0';

    const std::array<Code, 256> dc = MakeCodes(kDcCounts, kDcSymbols);
    const std::array<Code, 256> ac = MakeCodes(kAcCounts, kAcSymbols);
    BitWriter bits(out);
    int previous[3] = {0, 0, 0};
    const int blocksX = (width + 7) / 8, blocksY = (height + 7) / 8;
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            // The block's sums; rows and columns past the picture repeat its
            // last ones, as encoders pad partial blocks.
            int64_t sum[3] = {0, 0, 0};
            for (int y = 0; y < 8; ++y) {
                const int py = by * 8 + y < height ? by * 8 + y : height - 1;
                const uint32_t* row = argb.data() + static_cast<size_t>(py) * width;
                for (int x = 0; x < 8; ++x) {
                    const uint32_t pixel = row[bx * 8 + x < width ? bx * 8 + x : width - 1];
                    const uint32_t a = pixel >> 24;
                    sum[0] += ((pixel >> 16) & 0xFF) * a;
                    sum[1] += ((pixel >> 8) & 0xFF) * a;
                    sum[2] += (pixel & 0xFF) * a;
                }
            }
            int means[3];
            BlockMeans(sum, means);
            for (int k = 0; k < 3; ++k) {
                // The stored value is the mean less the level shift.
                const int value = means[k] - 128;
                const int diff = value - previous[k];
                previous[k] = value;
                const int category = Category(diff);
                bits.Put(dc[category].bits, dc[category].length);
                if (category > 0) {
                    const int extra = diff < 0 ? diff + (1 << category) - 1 : diff;
                    bits.Put(static_cast<uint32_t>(extra), category);
                }
                bits.Put(ac[0].bits, ac[0].length);
            }
        }
    }
    bits.Finish();
    PutMarker(out, 0xD9);
    return out;
}

}  // namespace qhdatagen
