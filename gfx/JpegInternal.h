// What the JPEG decoder's stages share (JpegDecoder.cpp, JpegInput.cpp,
// JpegMarkers.cpp, JpegScans.cpp, JpegEntropy.cpp, JpegTransform.cpp,
// JpegColour.cpp): the format's constants, the abort that Fail throws, small
// sample helpers, and the byte and bit readers, inline here so that the marker
// reader and the entropy decoder's hot loops keep them inline.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/JpegDecoder.h"
#include "platform/sys/Simd.h"

namespace jpeg_internal {

// Natural position of each zigzag index.
inline constexpr int kZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

enum Marker : int {
    M_SOF0 = 0xC0, M_SOF1 = 0xC1, M_SOF2 = 0xC2, M_SOF3 = 0xC3,
    M_SOF5 = 0xC5, M_SOF6 = 0xC6, M_SOF7 = 0xC7, M_JPG = 0xC8,
    M_SOF9 = 0xC9, M_SOF10 = 0xCA, M_SOF11 = 0xCB, M_SOF13 = 0xCD,
    M_SOF14 = 0xCE, M_SOF15 = 0xCF, M_DHT = 0xC4, M_DAC = 0xCC,
    M_RST0 = 0xD0, M_RST7 = 0xD7, M_SOI = 0xD8, M_EOI = 0xD9,
    M_SOS = 0xDA, M_DQT = 0xDB, M_DRI = 0xDD, M_TEM = 0x01,
};

// Lookup and tree entries at or above this value are "no code here".
inline constexpr int32_t kNoCode = 0x100;

// Thrown by Fail; caught by the public operation under way.
struct JpegAbort {};

inline int Extend(uint32_t bits, int size) {
    // A magnitude category s and s further bits r give r when r >= 2^(s-1), else r - 2^s + 1.
    int r = static_cast<int>(bits);
    return r < (1 << (size - 1)) ? r - (1 << size) + 1 : r;
}

inline bool Vectors() { return platform::simd::Active() >= platform::simd::Level::Sse2; }

inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace jpeg_internal

// ---------------------------------------------------------------------------
// Bytes and bits

inline uint32_t JpegDecoder::ReadByte() {
    bool padding;
    return ReadByte(&padding);
}

inline uint32_t JpegDecoder::ReadByte(bool* padding) {
    if (!inLeft_) {
        FillInputBuffer();
        if (!inLeft_) {
            // Past the end: an endless end-of-image marker.
            *padding = true;
            int t = temFlag_;
            temFlag_ ^= 1;
            return t ? jpeg_internal::M_EOI : 0xFF;
        }
    }
    *padding = false;
    inLeft_--;
    return *inPos_++;
}

inline void JpegDecoder::PushBackByte(uint8_t byte) {
    *(--inPos_) = byte;
    inLeft_++;
}

inline uint32_t JpegDecoder::ReadEntropyByte() {
    bool padding;
    uint32_t c = ReadByte(&padding);
    if (c != 0xFF || padding) return c;
    c = ReadByte(&padding);
    if (padding) {
        PushBackByte(0xFF);
        return 0xFF;
    }
    if (c == 0x00) return 0xFF;
    // A marker: keep reading 1-bits while it waits in the input.
    PushBackByte(static_cast<uint8_t>(c));
    PushBackByte(0xFF);
    return 0xFF;
}

inline uint32_t JpegDecoder::GetBitsRaw(int count) {
    if (!count) return 0;
    uint32_t value = bitBuf_ >> (32 - count);
    if ((bitsLeft_ -= count) <= 0) {
        bitBuf_ <<= (count += bitsLeft_);
        uint32_t c1 = ReadByte();
        uint32_t c2 = ReadByte();
        bitBuf_ = (bitBuf_ & 0xFFFF0000u) | (c1 << 8) | c2;
        bitBuf_ <<= -bitsLeft_;
        bitsLeft_ += 16;
    } else {
        bitBuf_ <<= count;
    }
    return value;
}

// Fills the entropy bit buffer to more than 56 bits. Where the next eight bytes
// hold no 0xFF (no stuffing, no marker) they go in at once; otherwise byte by
// byte through ReadEntropyByte, which also keeps returning 1-bits at a marker.
// Either way the bits are those of the unstuffed byte sequence.
inline bool JpegDecoder::TakeCleanBytes(uint64_t& buf, int& bits) {
    if (inLeft_ < 8) return false;
    uint64_t word;
    std::memcpy(&word, inPos_, 8);
    // A byte of 0xFF is a zero byte of ~word.
    const uint64_t inv = ~word;
    if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) != 0) return false;
    word = __builtin_bswap64(word);
    const int bytes = (64 - bits) >> 3;
    buf |= word >> bits;
    bits += bytes * 8;
    if (bits < 64) buf &= ~0ull << (64 - bits);
    inPos_ += bytes;
    inLeft_ -= bytes;
    return true;
}

inline uint32_t JpegDecoder::GetBits(int count) {
    if (!count) return 0;
    if (entBits_ < count) RefillEntropy();
    uint32_t value = static_cast<uint32_t>(entBuf_ >> (64 - count));
    entBuf_ <<= count;
    entBits_ -= count;
    return value;
}

inline int JpegDecoder::DecodeSymbol(const HuffLookup* table, uint64_t& buf, int& bits) {
    uint32_t entry = table->fast[buf >> (64 - kFastBits)];
    if (entry) {
        int length = static_cast<int>(entry >> 8);
        buf <<= length;
        bits -= length;
        return static_cast<int>(entry & 0xFF);
    }
    // Longer than the look-ahead: the canonical code of each length in turn.
    uint32_t top = static_cast<uint32_t>(buf >> 48);
    for (int length = kFastBits + 1; length <= 16; length++) {
        int32_t code = static_cast<int32_t>(top >> (16 - length));
        if (code <= table->maxCode[length]) {
            buf <<= length;
            bits -= length;
            return table->values[(table->valueOffset[length] + code) & 0xFF];
        }
    }
    return -1;
}

inline int JpegDecoder::HuffmanDecode(const HuffLookup* table) {
    if (entBits_ < 16) RefillEntropy();
    const int symbol = DecodeSymbol(table, entBuf_, entBits_);
    if (symbol < 0) Fail(kJpegDecodeError);
    return symbol;
}

inline void JpegDecoder::RefillBits(uint64_t& buf, int& bits) {
    // RefillEntropy's first step, on the locals: eight bytes without 0xFF in one go.
    if (TakeCleanBytes(buf, bits)) return;
    entBuf_ = buf;
    entBits_ = bits;
    RefillEntropy();
    buf = entBuf_;
    bits = entBits_;
}
