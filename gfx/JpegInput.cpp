// The JPEG decoder's input: the buffer refilled from the stream, and the bit
// buffers of the marker reader and of the entropy decoder (their inline
// readers are in JpegInternal.h).
#include "gfx/JpegDecoder.h"

#include "gfx/JpegInternal.h"

using namespace jpeg_internal;

void JpegDecoder::FillInputBuffer() {
    uint8_t* start = inBuf_ + kInBufSpare;
    inPos_ = start;
    inLeft_ = 0;
    if (!endOfData_) {
        do {
            int n = stream_->Read(start + inLeft_, kInBufSize - inLeft_, &endOfData_);
            if (n < 0) Fail(kJpegStreamRead);
            if (n == 0 && !endOfData_) endOfData_ = true;  // a stream that stalls has nothing more
            inLeft_ += n;
        } while (inLeft_ < kInBufSize && !endOfData_);
    }
    // An end-of-image marker behind the data, for reads that run ahead.
    for (int i = 0; i < kInBufPad / 2; i++) {
        start[inLeft_ + 2 * i] = 0xFF;
        start[inLeft_ + 2 * i + 1] = M_EOI;
    }
}

void JpegDecoder::RefillEntropy() {
    while (entBits_ <= 56) {
        if (TakeCleanBytes(entBuf_, entBits_)) continue;
        entBuf_ |= static_cast<uint64_t>(ReadEntropyByte()) << (56 - entBits_);
        entBits_ += 8;
    }
}

void JpegDecoder::StartEntropy() {
    entBuf_ = 0;
    entBits_ = 0;
    RefillEntropy();
}

void JpegDecoder::PrimeRaw() {
    bitsLeft_ = 16;
    GetBitsRaw(16);
    GetBitsRaw(16);
}

void JpegDecoder::RealignBitBuffer() {
    // Give back the whole bytes the marker reader fetched ahead.
    if (bitsLeft_ == 16) PushBackByte(static_cast<uint8_t>(bitBuf_ & 0xFF));
    if (bitsLeft_ >= 8) PushBackByte(static_cast<uint8_t>((bitBuf_ >> 8) & 0xFF));
    PushBackByte(static_cast<uint8_t>((bitBuf_ >> 16) & 0xFF));
    PushBackByte(static_cast<uint8_t>((bitBuf_ >> 24) & 0xFF));
    StartEntropy();
}
