// The JPEG decoder's colour output: one line of the sample buffer as grey
// bytes, or YCbCr upsampled as the luma sampling asks and converted to R, G,
// B and a spare byte.
#include "gfx/JpegDecoder.h"

#include <cstring>

#include "gfx/JpegInternal.h"
#include "gfx/JpegSimd.h"

using namespace jpeg_internal;

void JpegDecoder::BuildColourTables() {
    for (int i = 0; i < 256; i++) {
        int k = i - 128;
        crr_[i] = (91882 * k + 32768) >> 16;
        cbb_[i] = (116130 * k + 32768) >> 16;
        // The two green parts stay unshifted so that their sum is rounded once. The 32768 is
        // therefore in only one of them, and users must add both before shifting by 16.
        crg_[i] = -46802 * k;
        cbg_[i] = -22554 * k + 32768;
    }
}

void JpegDecoder::ConvertGrey() {
    // mcuLinesLeft_ counts down, so this is the line's index from the top of the MCU row.
    // DecodeLine lowers the counter after the conversion, not before.
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d = line0_;
    const uint8_t* s = sampleBuf_ + row * 8;
    // Blocks lie one after another as 64 bytes each, so the same row of the next block is 64 bytes
    // on.
    for (int i = maxBlocksPerRow_; i > 0; i--, s += 64, d += 8) std::memcpy(d, s, 8);
}

void JpegDecoder::ConvertH1V1() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d = line0_;
    const uint8_t* s = sampleBuf_ + row * 8;
    // The vector form replaces the loop below and gets the same pointers, so a change to the
    // sample layout must be made in both.
    if (Vectors()) {
        jpeg_simd::ConvertH1V1Sse2(s, maxMcusPerRow_, d);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--, s += 64 * 3) {
        for (int j = 0; j < 8; j++, d += 4) {
            // An MCU is three blocks, Y, Cb and Cr, at offsets 0, 64 and 128.
            int y = s[j], cb = s[64 + j], cr = s[128 + j];
            d[0] = Clamp255(y + crr_[cr]);
            d[1] = Clamp255(y + ((crg_[cr] + cbg_[cb]) >> 16));
            d[2] = Clamp255(y + cbb_[cb]);
        }
    }
}

void JpegDecoder::ConvertH2V1() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d = line0_;
    const uint8_t* y = sampleBuf_ + row * 8;
    // The MCU is two Y blocks, then Cb and Cr, so chroma starts after 128 bytes.
    const uint8_t* c = sampleBuf_ + 2 * 64 + row * 8;
    if (Vectors()) {
        jpeg_simd::ConvertH2V1Sse2(y, c, maxMcusPerRow_, d);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--) {
        // One chroma sample serves two pixels across. The left Y block uses chroma samples 0 to 3
        // and the right one 4 to 7, so c runs on between the blocks.
        for (int l = 0; l < 2; l++) {
            for (int j = 0; j < 4; j++, c++, d += 8) {
                int cb = c[0], cr = c[64];
                int rc = crr_[cr], gc = (crg_[cr] + cbg_[cb]) >> 16, bc = cbb_[cb];
                int yy = y[j << 1];
                d[0] = Clamp255(yy + rc);
                d[1] = Clamp255(yy + gc);
                d[2] = Clamp255(yy + bc);
                yy = y[(j << 1) + 1];
                d[4] = Clamp255(yy + rc);
                d[5] = Clamp255(yy + gc);
                d[6] = Clamp255(yy + bc);
            }
            y += 64;
        }
        // The loop has moved y by 128 and c by 8; these steps bring both to the next MCU, 256
        // bytes after the start of this one.
        y += 64 * 4 - 64 * 2;
        c += 64 * 4 - 8;
    }
}

// Converts two lines at once, since both share a chroma row. DecodeLine calls this for the first
// line of a pair and hands out line1_ on its next call.
void JpegDecoder::ConvertH1V2() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d0 = line0_;
    uint8_t* d1 = line1_;
    // Rows 8 to 15 lie in the second Y block: row 10 starts at 64 + 2 * 8 = 80, and its chroma row
    // 5 at 128 + 40 = 168.
    const uint8_t* y = row < 8 ? sampleBuf_ + row * 8 : sampleBuf_ + 64 + (row & 7) * 8;
    const uint8_t* c = sampleBuf_ + 64 * 2 + (row >> 1) * 8;
    if (Vectors()) {
        jpeg_simd::ConvertH1V2Sse2(y, c, maxMcusPerRow_, d0, d1);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--) {
        for (int j = 0; j < 8; j++, d0 += 4, d1 += 4) {
            int cb = c[j], cr = c[64 + j];
            int rc = crr_[cr], gc = (crg_[cr] + cbg_[cb]) >> 16, bc = cbb_[cb];
            int yy = y[j];
            d0[0] = Clamp255(yy + rc);
            d0[1] = Clamp255(yy + gc);
            d0[2] = Clamp255(yy + bc);
            // The row is even here, so the row below it, 8 bytes on, is still in the same block.
            yy = y[8 + j];
            d1[0] = Clamp255(yy + rc);
            d1[1] = Clamp255(yy + gc);
            d1[2] = Clamp255(yy + bc);
        }
        y += 64 * 4;
        c += 64 * 4;
    }
}

void JpegDecoder::ConvertH2V2() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d0 = line0_;
    uint8_t* d1 = line1_;
    // The MCU is four Y blocks, two above two, then Cb and Cr. Row 10 starts in the third block,
    // at 128 + 16 = 144, and its chroma at 256 + 40 = 296.
    const uint8_t* y = row < 8 ? sampleBuf_ + row * 8 : sampleBuf_ + 64 * 2 + (row & 7) * 8;
    const uint8_t* c = sampleBuf_ + 64 * 4 + (row >> 1) * 8;
    if (Vectors()) {
        jpeg_simd::ConvertH2V2Sse2(y, c, maxMcusPerRow_, d0, d1);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--) {
        for (int l = 0; l < 2; l++) {
            for (int j = 0; j < 8; j += 2, c++, d0 += 8, d1 += 8) {
                int cb = c[0], cr = c[64];
                int rc = crr_[cr], gc = (crg_[cr] + cbg_[cb]) >> 16, bc = cbb_[cb];
                // One chroma pair colours a square of four pixels: y[j] and y[j + 1] go to the
                // upper line, y[j + 8] and y[j + 9] to the lower.
                int yy = y[j];
                d0[0] = Clamp255(yy + rc);
                d0[1] = Clamp255(yy + gc);
                d0[2] = Clamp255(yy + bc);
                yy = y[j + 1];
                d0[4] = Clamp255(yy + rc);
                d0[5] = Clamp255(yy + gc);
                d0[6] = Clamp255(yy + bc);
                yy = y[j + 8];
                d1[0] = Clamp255(yy + rc);
                d1[1] = Clamp255(yy + gc);
                d1[2] = Clamp255(yy + bc);
                yy = y[j + 9];
                d1[4] = Clamp255(yy + rc);
                d1[5] = Clamp255(yy + gc);
                d1[6] = Clamp255(yy + bc);
            }
            y += 64;
        }
        // As in ConvertH2V1, but the MCU is six blocks, 384 bytes.
        y += 64 * 6 - 64 * 2;
        c += 64 * 6 - 8;
    }
}
