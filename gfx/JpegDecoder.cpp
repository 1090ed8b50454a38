// The JPEG decoder's streams, its life cycle and the line-by-line output that
// drives the stages: the input buffer and bit readers (JpegInput.cpp),
// markers and tables (JpegMarkers.cpp), frame and scan set-up
// (JpegScans.cpp), entropy decoding (JpegEntropy.cpp), the inverse transform
// (JpegTransform.cpp) and colour output (JpegColour.cpp), the last three
// with vector forms of their pixel loops (JpegSimd.cpp).
#include "gfx/JpegDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/JpegInternal.h"

using namespace jpeg_internal;

// ---------------------------------------------------------------------------
// Streams

bool jpeg_decoder_file_stream::Open(file::Handle file) {
    endOfData_ = false;
    error_ = false;
    file_ = file;
    return file == nullptr;
}

// Resets the flags but keeps the handle, and leaves the file open for its owner.
void jpeg_decoder_file_stream::Close() {
    endOfData_ = false;
    error_ = false;
}

int jpeg_decoder_file_stream::Read(uint8_t* buffer, int maxBytes, bool* endOfData) {
    if (!file_) return -1;
    // Once the end has been met, later calls report it again without touching the file.
    if (endOfData_) {
        *endOfData = true;
        return 0;
    }
    if (error_) return -1;
    size_t want = maxBytes > 0 ? static_cast<size_t>(maxBytes) : 0;
    size_t got = file::Read(buffer, 1, want, file_);
    // A short count means either an error or the end. An error is remembered and drops the bytes
    // just read; at the end they are still returned along with the flag.
    if (got < want) {
        if (file::Error(file_)) {
            error_ = true;
            return -1;
        }
        endOfData_ = true;
        *endOfData = true;
    }
    return static_cast<int>(got);
}

jpeg_decoder_memory_stream::jpeg_decoder_memory_stream(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

int jpeg_decoder_memory_stream::Read(uint8_t* buffer, int maxBytes, bool* endOfData) {
    size_t left = size_ - position_;
    size_t want = maxBytes > 0 ? static_cast<size_t>(maxBytes) : 0;
    size_t n = std::min(left, want);
    // With null data the size is 0, so n is 0 and memcpy is not given a null pointer.
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    // A read that takes exactly the last bytes does not report the end; the next one does, with a
    // count of 0.
    if (n < want) *endOfData = true;
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Life cycle

JpegDecoder::JpegDecoder(jpeg_decoder_stream* stream) {
    stream_ = stream;
    // Fail has stored the status before throwing, so nothing is lost by swallowing the exception
    // here, and the object is complete enough for its destructor to run.
    try {
        DecodeInit();
    } catch (const JpegAbort&) {
    }
}

JpegDecoder::~JpegDecoder() { FreeAllBlocks(); }

// Records the status, frees the blocks and unwinds to the public call. Pointers into the blocks
// are stale afterwards; the non-zero status keeps DecodeLine from using them.
void JpegDecoder::Fail(int status) {
    status_ = status;
    FreeAllBlocks();
    throw JpegAbort{};
}

void JpegDecoder::FreeAllBlocks() {
    // Both Fail and the destructor come here. Clearing the stream and the slots makes a second
    // call harmless, so the stream is told once and no block is freed twice.
    if (stream_) {
        stream_->OnDecoderRelease();
        stream_ = nullptr;
    }
    for (void*& block : blocks_) {
        std::free(block);
        block = nullptr;
    }
}

// Gives zeroed memory aligned to 8 bytes, owned by the decoder until FreeAllBlocks.
void* JpegDecoder::AllocBlock(size_t bytes) {
    int slot = 0;
    while (slot < kMaxBlockSlots && blocks_[slot]) slot++;
    if (slot == kMaxBlockSlots) Fail(kJpegTooManyBlocks);
    void* block = std::calloc(1, bytes + 8);
    if (!block) Fail(kJpegOutOfMemory);
    // The slot keeps the address from calloc, which free needs, while the caller gets the rounded
    // one. An address ending in 4 moves up to the next 8, within the 8 spare bytes.
    blocks_[slot] = block;
    uintptr_t address = (reinterpret_cast<uintptr_t>(block) + 7) & ~static_cast<uintptr_t>(7);
    return reinterpret_cast<void*>(address);
}

void JpegDecoder::DecodeInit() {
    if (!stream_) Fail(kJpegStreamRead);
    stream_->OnDecoderStart();
    FillInputBuffer();
    PrimeRaw();
    LocateSOF();
}

int JpegDecoder::Begin() {
    if (ready_) return 0;
    if (status_) return -1;
    try {
        StartDecoding();
    } catch (const JpegAbort&) {
        return -1;
    }
    ready_ = true;
    return 0;
}

void JpegDecoder::StartDecoding() {
    InitFrame();
    if (progressive_)
        InitProgressive();
    else
        InitSequential();
}

// ---------------------------------------------------------------------------
// Lines

int JpegDecoder::DecodeLine(const uint8_t** line, int* length) {
    if (status_ || !ready_) return -1;
    if (totalLinesLeft_ == 0) return 1;
    // The lines of the last MCU row are used up, or none has been decoded yet, so the next row is
    // decoded and transformed.
    if (mcuLinesLeft_ == 0) {
        try {
            if (progressive_)
                LoadNextRowProgressive();
            else
                DecodeNextRowBaseline();
            // True for the last MCU row, for example with 4 lines left and 16 lines to a row. If
            // FindEOI fails, that row is not delivered.
            if (totalLinesLeft_ <= maxMcuY_) FindEOI();
            TransformRow();
        } catch (const JpegAbort&) {
            // The caller gets this fixed code, while GetErrorCode holds the specific one that Fail
            // recorded.
            return kJpegDecodeError;
        }
        mcuLinesLeft_ = maxMcuY_;
    }
    switch (scanType_) {
        case 4:
            // One conversion fills two lines. With 16 lines left it runs and line0_ is returned;
            // with 15 left the line1_ made by that call is returned.
            if ((mcuLinesLeft_ & 1) == 0) {
                ConvertH2V2();
                *line = line0_;
            } else {
                *line = line1_;
            }
            break;
        case 3:
            if ((mcuLinesLeft_ & 1) == 0) {
                ConvertH1V2();
                *line = line0_;
            } else {
                *line = line1_;
            }
            break;
        case 2:
            ConvertH2V1();
            *line = line0_;
            break;
        case 1:
            ConvertH1V1();
            *line = line0_;
            break;
        default:
            ConvertGrey();
            *line = line0_;
            break;
    }
    *length = realDestBytesPerLine_;
    // Lowered after the conversion, which finds its row from this counter. totalLinesLeft_ may
    // reach 0 inside an MCU row, so the padding lines below the picture are not delivered.
    mcuLinesLeft_--;
    totalLinesLeft_--;
    return 0;
}
