// Vector forms of the JPEG decoder's pixel stages: the integer inverse DCT and
// the YCbCr to RGB conversion of one line. Each computes exactly the bytes of
// the decoder's own scalar code (JpegDecoder::InverseDct and the Convert*
// functions), which stay the definition; the decoder picks these through
// platform::simd::Active().
#pragma once

#include <cstdint>

namespace jpeg_simd {

// Integer 8x8 inverse DCT of a dequantised block in natural order: 64 samples, row by row.
void InverseDctSse2(const int16_t* block, uint8_t* out);

// Bit i set where the 64 coefficients of a block have c[i] != 0.
uint64_t NonzeroMaskSse2(const int16_t* c);

// One output line from the sample buffer's blocks (layouts as in JpegDecoder):
// 4 bytes per pixel, R, G, B and 0.
//   H1V1: s = the line's row in the MCU's Y block (Cb and Cr follow at +64, +128).
//   H2V1, H1V2, H2V2: y = the line's row in the first Y block that holds it,
//   c = the chroma row in the Cb block (Cr at +64); H1V2 and H2V2 write two lines.
void ConvertH1V1Sse2(const uint8_t* s, int mcus, uint8_t* d);
void ConvertH2V1Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d);
void ConvertH1V2Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d0, uint8_t* d1);
void ConvertH2V2Sse2(const uint8_t* y, const uint8_t* c, int mcus, uint8_t* d0, uint8_t* d1);

}  // namespace jpeg_simd
