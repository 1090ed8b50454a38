// The JPEG decoder's inverse transform: a row of dequantised blocks to samples.
#include "gfx/JpegDecoder.h"

#include <cstring>

#include "gfx/JpegInternal.h"
#include "gfx/JpegSimd.h"

using namespace jpeg_internal;

namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// One 8-point pass of the integer inverse DCT over d[0], d[s], ... d[7s].
// r[i] receives output i before the pass's rounding shift.
inline void Idct8(const int16_t* d, int s, int32_t r[8]) {
    int32_t z2 = d[2 * s], z3 = d[6 * s];
    int32_t z1 = (z2 + z3) * 4433;
    int32_t tmp2 = z1 + z3 * -15137;
    int32_t tmp3 = z1 + z2 * 6270;
    int32_t tmp0 = (d[0] + d[4 * s]) * (1 << kConstBits);
    int32_t tmp1 = (d[0] - d[4 * s]) * (1 << kConstBits);
    int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    tmp0 = d[7 * s];
    tmp1 = d[5 * s];
    tmp2 = d[3 * s];
    tmp3 = d[s];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    int32_t z4 = tmp1 + tmp3;
    int32_t z5 = (z3 + z4) * 9633;
    tmp0 *= 2446;
    tmp1 *= 16819;
    tmp2 *= 25172;
    tmp3 *= 12299;
    z1 *= -7373;
    z2 *= -20995;
    z3 *= -16069;
    z4 *= -3196;
    z3 += z5;
    z4 += z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    r[0] = tmp10 + tmp3;
    r[7] = tmp10 - tmp3;
    r[1] = tmp11 + tmp2;
    r[6] = tmp11 - tmp2;
    r[2] = tmp12 + tmp1;
    r[5] = tmp12 - tmp1;
    r[3] = tmp13 + tmp0;
    r[4] = tmp13 - tmp0;
}

}  // namespace

// Integer 8x8 inverse DCT (Loeffler, Ligtenberg, Moschytz) with 13-bit
// constants: rows first keeping 2 extra bits, then columns.
void JpegDecoder::InverseDct(const int16_t* block, uint8_t* out, int setCount) {
    if (setCount <= 1) {
        // DC only: every sample is the same.
        int dc = static_cast<int16_t>(block[0] * 4);
        uint8_t v = Clamp255(((dc + 16) >> 5) + 128);
        std::memset(out, v, 64);
        return;
    }

    // Row outputs are kept in 16 bits: with 16-bit inputs no 32-bit sum can
    // overflow in either pass, whatever corrupt data put into the block.
    int16_t ws[64];
    int32_t r[8];
    for (int row = 0; row < 8; row++) {
        const int16_t* d = block + row * 8;
        int16_t* w = ws + row * 8;
        if ((d[1] | d[2] | d[3] | d[4] | d[5] | d[6] | d[7]) == 0) {
            int16_t dc = static_cast<int16_t>(d[0] * (1 << kPass1Bits));
            for (int i = 0; i < 8; i++) w[i] = dc;
            continue;
        }
        Idct8(d, 1, r);
        constexpr int kShift = kConstBits - kPass1Bits;
        constexpr int32_t kRound = 1 << (kShift - 1);
        for (int i = 0; i < 8; i++) w[i] = static_cast<int16_t>((r[i] + kRound) >> kShift);
    }

    for (int col = 0; col < 8; col++) {
        const int16_t* d = ws + col;
        uint8_t* o = out + col;
        if ((d[8] | d[16] | d[24] | d[32] | d[40] | d[48] | d[56]) == 0) {
            uint8_t v = Clamp255(((d[0] + 16) >> 5) + 128);
            for (int i = 0; i < 8; i++) o[i * 8] = v;
            continue;
        }
        Idct8(d, 8, r);
        constexpr int kShift = kConstBits + kPass1Bits + 3;
        constexpr int32_t kRound = 1 << (kShift - 1);
        for (int i = 0; i < 8; i++) o[i * 8] = Clamp255(((r[i] + kRound) >> kShift) + 128);
    }
}

void JpegDecoder::TransformRow() {
    const int16_t* block = rowBlocks_;
    uint8_t* out = sampleBuf_;
    if (platform::simd::Active() >= platform::simd::Level::Sse2) {
        for (int i = 0; i < maxBlocksPerRow_; i++, block += 64, out += 64) {
            if (blockSetCount_[i] <= 1)
                InverseDct(block, out, blockSetCount_[i]);
            else
                jpeg_simd::InverseDctSse2(block, out);
        }
        return;
    }
    for (int i = 0; i < maxBlocksPerRow_; i++, block += 64, out += 64) InverseDct(block, out, blockSetCount_[i]);
}
