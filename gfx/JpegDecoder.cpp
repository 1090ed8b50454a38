#include "gfx/JpegDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gfx/JpegSimd.h"
#include "platform/sys/Simd.h"

namespace {

// Natural position of each zigzag index.
constexpr int kZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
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
constexpr int32_t kNoCode = 0x100;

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

}  // namespace

// ---------------------------------------------------------------------------
// Streams

bool jpeg_decoder_file_stream::Open(file::Handle file) {
    endOfData_ = false;
    error_ = false;
    file_ = file;
    return file == nullptr;
}

void jpeg_decoder_file_stream::Close() {
    endOfData_ = false;
    error_ = false;
}

int jpeg_decoder_file_stream::Read(uint8_t* buffer, int maxBytes, bool* endOfData) {
    if (!file_) return -1;
    if (endOfData_) {
        *endOfData = true;
        return 0;
    }
    if (error_) return -1;
    size_t want = maxBytes > 0 ? static_cast<size_t>(maxBytes) : 0;
    size_t got = file::Read(buffer, 1, want, file_);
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
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    if (n < want) *endOfData = true;
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Life cycle

JpegDecoder::JpegDecoder(jpeg_decoder_stream* stream) {
    stream_ = stream;
    try {
        DecodeInit();
    } catch (const JpegAbort&) {
    }
}

JpegDecoder::~JpegDecoder() { FreeAllBlocks(); }

void JpegDecoder::Fail(int status) {
    status_ = status;
    FreeAllBlocks();
    throw JpegAbort{};
}

void JpegDecoder::FreeAllBlocks() {
    if (stream_) {
        stream_->OnDecoderRelease();
        stream_ = nullptr;
    }
    for (void*& block : blocks_) {
        std::free(block);
        block = nullptr;
    }
}

void* JpegDecoder::AllocBlock(size_t bytes) {
    int slot = 0;
    while (slot < kMaxBlockSlots && blocks_[slot]) slot++;
    if (slot == kMaxBlockSlots) Fail(kJpegTooManyBlocks);
    void* block = std::calloc(1, bytes + 8);
    if (!block) Fail(kJpegOutOfMemory);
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
// Input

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
            return t ? M_EOI : 0xFF;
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

inline uint32_t JpegDecoder::GetBits(int count) {
    if (!count) return 0;
    if (entBits_ < count) RefillEntropy();
    uint32_t value = static_cast<uint32_t>(entBuf_ >> (64 - count));
    entBuf_ <<= count;
    entBits_ -= count;
    return value;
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

// ---------------------------------------------------------------------------
// Markers

void JpegDecoder::LocateSOI() {
    uint32_t last = GetBitsRaw(8);
    uint32_t current = GetBitsRaw(8);
    if (last == 0xFF && current == M_SOI) return;
    // Other data may come first: up to 511 bytes of it.
    int bytesLeft = 512;
    for (;;) {
        if (--bytesLeft == 0) Fail(kJpegNotJpeg);
        last = current;
        current = GetBitsRaw(8);
        if (last == 0xFF && current == M_SOI) break;
    }
    // A marker must follow the start of image.
    if (((bitBuf_ >> 24) & 0xFF) != 0xFF) Fail(kJpegNotJpeg);
}

int JpegDecoder::NextMarker() {
    uint32_t c;
    do {
        do {
            c = GetBitsRaw(8);
        } while (c != 0xFF);
        do {
            c = GetBitsRaw(8);
        } while (c == 0xFF);
    } while (c == 0);
    return static_cast<int>(c);
}

int JpegDecoder::ProcessMarkers() {
    for (;;) {
        int c = NextMarker();
        switch (c) {
            case M_SOF0: case M_SOF1: case M_SOF2: case M_SOF3:
            case M_SOF5: case M_SOF6: case M_SOF7:
            case M_SOF9: case M_SOF10: case M_SOF11:
            case M_SOF13: case M_SOF14: case M_SOF15:
            case M_SOI: case M_EOI: case M_SOS:
                return c;
            case M_DHT:
                ReadDHT();
                break;
            case M_DAC:
                Fail(kJpegNoArithmetic);
            case M_DQT:
                ReadDQT();
                break;
            case M_DRI:
                ReadDRI();
                break;
            case M_JPG:
            case M_TEM:
            case M_RST0: case M_RST0 + 1: case M_RST0 + 2: case M_RST0 + 3:
            case M_RST0 + 4: case M_RST0 + 5: case M_RST0 + 6: case M_RST7:
                Fail(kJpegUnexpectedMarker);
            default:
                SkipVariableMarker();
                break;
        }
    }
}

void JpegDecoder::LocateSOF() {
    LocateSOI();
    int c = ProcessMarkers();
    switch (c) {
        case M_SOF2:
            progressive_ = true;
            ReadSOF();
            break;
        case M_SOF0:
        case M_SOF1:
            ReadSOF();
            break;
        case M_SOF9:
            Fail(kJpegNoArithmetic);
        default:
            Fail(kJpegUnsupportedMarker);
    }
}

bool JpegDecoder::LocateSOS() {
    int c = ProcessMarkers();
    if (c == M_EOI) return false;
    if (c != M_SOS) Fail(kJpegUnexpectedMarker);
    ReadSOS();
    return true;
}

void JpegDecoder::SkipVariableMarker() {
    uint32_t left = GetBitsRaw(16);
    if (left < 2) Fail(kJpegBadVariableMarker);
    left -= 2;
    while (left) {
        GetBitsRaw(8);
        left--;
    }
}

void JpegDecoder::ReadDHT() {
    uint8_t counts[17];
    uint8_t values[256];
    uint32_t left = GetBitsRaw(16);
    if (left < 2) Fail(kJpegBadDhtMarker);
    left -= 2;
    while (left) {
        int index = static_cast<int>(GetBitsRaw(8));
        counts[0] = 0;
        int total = 0;
        for (int i = 1; i <= 16; i++) {
            counts[i] = static_cast<uint8_t>(GetBitsRaw(8));
            total += counts[i];
        }
        if (total > 255) Fail(kJpegBadDhtCounts);
        // Codes of each length must fit in what the shorter ones leave free;
        // more would be wider than their length and overrun the lookup.
        int available = 1;
        for (int i = 1; i <= 16; i++) {
            available = available * 2 - counts[i];
            if (available < 0) Fail(kJpegBadDhtCounts);
        }
        for (int i = 0; i < total; i++) values[i] = static_cast<uint8_t>(GetBitsRaw(8));
        std::memset(values + total, 0, sizeof(values) - total);
        uint32_t used = 1 + 16 + static_cast<uint32_t>(total);
        if (left < used) Fail(kJpegBadDhtMarker);
        left -= used;
        int slot = (index & 0x0F) + ((index & 0x10) >> 4) * (kMaxHuffTables / 2);
        if (slot >= kMaxHuffTables) Fail(kJpegBadDhtIndex);
        if (!huffNum_[slot]) huffNum_[slot] = static_cast<uint8_t*>(AllocBlock(17));
        if (!huffVal_[slot]) huffVal_[slot] = static_cast<uint8_t*>(AllocBlock(256));
        std::memcpy(huffNum_[slot], counts, 17);
        std::memcpy(huffVal_[slot], values, 256);
    }
}

void JpegDecoder::ReadDQT() {
    uint32_t left = GetBitsRaw(16);
    if (left < 2) Fail(kJpegBadDqtMarker);
    left -= 2;
    while (left) {
        int n = static_cast<int>(GetBitsRaw(8));
        int precision = n >> 4;
        n &= 0x0F;
        if (n >= kMaxQuantTables) Fail(kJpegBadDqtTable);
        if (!quant_[n]) quant_[n] = static_cast<uint16_t*>(AllocBlock(64 * sizeof(uint16_t)));
        for (int i = 0; i < 64; i++) {
            uint32_t v = GetBitsRaw(8);
            if (precision) v = (v << 8) + GetBitsRaw(8);
            quant_[n][i] = static_cast<uint16_t>(v);
        }
        uint32_t used = precision ? 129 : 65;
        if (left < used) Fail(kJpegBadDqtLength);
        left -= used;
    }
}

void JpegDecoder::ReadSOF() {
    uint32_t length = GetBitsRaw(16);
    if (GetBitsRaw(8) != 8) Fail(kJpegBadPrecision);
    height_ = static_cast<int>(GetBitsRaw(16));
    if (height_ < 1 || height_ > 8192) Fail(kJpegBadHeight);
    width_ = static_cast<int>(GetBitsRaw(16));
    if (width_ < 1 || width_ > 8192) Fail(kJpegBadWidth);
    compsInFrame_ = static_cast<int>(GetBitsRaw(8));
    if (compsInFrame_ > kMaxComponents) Fail(kJpegTooManyComponents);
    if (length != static_cast<uint32_t>(compsInFrame_ * 3 + 8)) Fail(kJpegBadSofLength);
    for (int i = 0; i < compsInFrame_; i++) {
        compIdent_[i] = static_cast<int>(GetBitsRaw(8));
        compH_[i] = static_cast<int>(GetBitsRaw(4));
        compV_[i] = static_cast<int>(GetBitsRaw(4));
        compQuant_[i] = static_cast<int>(GetBitsRaw(8));
    }
}

void JpegDecoder::ReadDRI() {
    if (GetBitsRaw(16) != 4) Fail(kJpegBadDriLength);
    restartInterval_ = static_cast<int>(GetBitsRaw(16));
}

void JpegDecoder::ReadSOS() {
    uint32_t length = GetBitsRaw(16);
    int n = static_cast<int>(GetBitsRaw(8));
    compsInScan_ = n;
    if (n < 1 || n > kMaxComponents || length != static_cast<uint32_t>(6 + 2 * n)) {
        compsInScan_ = 0;
        Fail(kJpegBadSosLength);
    }
    for (int i = 0; i < n; i++) {
        int id = static_cast<int>(GetBitsRaw(8));
        int tables = static_cast<int>(GetBitsRaw(8));
        int ci = 0;
        while (ci < compsInFrame_ && compIdent_[ci] != id) ci++;
        if (ci >= compsInFrame_) Fail(kJpegBadSosComponentId);
        compList_[i] = ci;
        compDcTab_[ci] = (tables >> 4) & 15;
        compAcTab_[ci] = (tables & 15) + kMaxHuffTables / 2;
    }
    spectralStart_ = static_cast<int>(GetBitsRaw(8));
    spectralEnd_ = static_cast<int>(GetBitsRaw(8));
    succHigh_ = static_cast<int>(GetBitsRaw(4));
    succLow_ = static_cast<int>(GetBitsRaw(4));
    if (!progressive_) {
        spectralStart_ = 0;
        spectralEnd_ = 63;
    }
}

void JpegDecoder::FindEOI() {
    if (!progressive_) {
        PrimeRaw();
        ProcessMarkers();
    }
}

// ---------------------------------------------------------------------------
// Set-up

void JpegDecoder::BuildHuffmanTable(int slot, HuffLookup* table) {
    uint8_t sizes[257];
    uint32_t codes[257];
    const uint8_t* counts = huffNum_[slot];
    const uint8_t* values = huffVal_[slot];

    int p = 0;
    for (int length = 1; length <= 16; length++)
        for (int i = 0; i < counts[length]; i++) sizes[p++] = static_cast<uint8_t>(length);
    sizes[p] = 0;
    int last = p;

    uint32_t code = 0;
    int size = sizes[0];
    p = 0;
    while (sizes[p]) {
        while (sizes[p] == size) codes[p++] = code++;
        code <<= 1;
        size++;
    }

    for (int i = 0; i < 256; i++) {
        table->lookUp[i] = kNoCode;
        table->codeSize[i] = 0;
    }
    for (int32_t& node : table->tree) node = kNoCode;

    int nextFree = -1;
    for (p = 0; p < last; p++) {
        int symbol = values[p];
        code = codes[p];
        size = sizes[p];
        if (size <= 8) {
            uint32_t c = code << (8 - size);
            for (int n = 1 << (8 - size); n > 0; n--, c++) {
                if (c > 255) Fail(kJpegBadDhtCounts);
                table->lookUp[c] = symbol;
                table->codeSize[c] = static_cast<uint8_t>(size);
            }
            continue;
        }
        uint32_t subtree = (code >> (size - 8)) & 0xFF;
        int current = table->lookUp[subtree];
        if (current == kNoCode) {
            if (nextFree < -511) Fail(kJpegBadDhtCounts);
            table->lookUp[subtree] = current = nextFree;
            nextFree -= 2;
        } else if (current >= 0) {
            Fail(kJpegBadDhtCounts);
        }
        code <<= (16 - (size - 8));
        for (int l = size; l > 9; l--) {
            if ((code & 0x8000) == 0) current--;
            int32_t& next = table->tree[-current - 1];
            if (next == kNoCode) {
                if (nextFree < -511) Fail(kJpegBadDhtCounts);
                next = nextFree;
                current = nextFree;
                nextFree -= 2;
            } else if (next >= 0) {
                Fail(kJpegBadDhtCounts);
            } else {
                current = next;
            }
            code <<= 1;
        }
        if ((code & 0x8000) == 0) current--;
        table->tree[-current - 1] = symbol;
    }
    // The look-ahead tables of the entropy decoder.
    std::memcpy(table->values, values, 256);
    std::memset(table->fast, 0, sizeof(table->fast));
    std::memset(table->fastAc, 0, sizeof(table->fastAc));
    std::memset(table->fastDc, 0, sizeof(table->fastDc));
    for (int length = 0; length <= 16; length++) {
        table->maxCode[length] = -1;
        table->valueOffset[length] = 0;
    }
    for (p = 0; p < last;) {
        int length = sizes[p];
        table->valueOffset[length] = p - static_cast<int>(codes[p]);
        while (p < last && sizes[p] == length) p++;
        table->maxCode[length] = static_cast<int32_t>(codes[p - 1]);
    }
    for (p = 0; p < last && sizes[p] <= kFastBits; p++) {
        int length = sizes[p];
        uint32_t first = codes[p] << (kFastBits - length);
        for (uint32_t i = 0; i < (1u << (kFastBits - length)) && first + i < (1u << kFastBits); i++) {
            uint32_t index = first + i;
            int rs = values[p];
            table->fast[index] = static_cast<uint16_t>(length << 8 | rs);
            int run = rs >> 4, extra = rs & 15;
            if (extra && length + extra <= kFastBits) {
                uint32_t bits = (index >> (kFastBits - length - extra)) & ((1u << extra) - 1);
                table->fastAc[index] = Extend(bits, extra) * 65536 + run * 256 + length + extra;
            } else if (!extra) {
                // A run of 16 zeros is a zero coefficient after 15 zeros (the
                // block's coefficients there are zero already); any other
                // code without extra bits ends the block.
                table->fastAc[index] = run == 15 ? 15 * 256 + length : kEndOfBlock + length;
            }
            // As a DC table: the symbol is the count of extra bits.
            if (rs == 0) {
                table->fastDc[index] = length;
            } else if (rs < 16 && length + rs <= kFastBits) {
                uint32_t bits = (index >> (kFastBits - length - rs)) & ((1u << rs) - 1);
                table->fastDc[index] = Extend(bits, rs) * 65536 + length + rs;
            }
        }
    }
}

void JpegDecoder::InitFrame() {
    for (int i = 0; i < compsInFrame_; i++)
        if (compH_[i] == 0 || compV_[i] == 0) Fail(kJpegUnsupportedSampling);
    if (compsInFrame_ == 1) {
        scanType_ = 0;
        maxBlocksPerMcu_ = 1;
        maxMcuX_ = 8;
        maxMcuY_ = 8;
    } else if (compsInFrame_ == 3) {
        if (compH_[1] != 1 || compV_[1] != 1 || compH_[2] != 1 || compV_[2] != 1)
            Fail(kJpegUnsupportedSampling);
        // Luma sampling factors -> scan type, blocks per MCU, MCU size.
        struct Layout {
            int h, v, scanType, blocks, mcuX, mcuY;
        };
        static constexpr Layout kLayouts[] = {
            {1, 1, 1, 3, 8, 8}, {2, 1, 2, 4, 16, 8}, {1, 2, 3, 4, 8, 16}, {2, 2, 4, 6, 16, 16}};
        const Layout* layout = nullptr;
        for (const Layout& l : kLayouts)
            if (compH_[0] == l.h && compV_[0] == l.v) layout = &l;
        if (!layout) Fail(kJpegUnsupportedSampling);
        scanType_ = layout->scanType;
        maxBlocksPerMcu_ = layout->blocks;
        maxMcuX_ = layout->mcuX;
        maxMcuY_ = layout->mcuY;
    } else {
        Fail(kJpegUnsupportedColourspace);
    }

    maxMcusPerRow_ = (width_ + maxMcuX_ - 1) / maxMcuX_;
    maxMcusPerCol_ = (height_ + maxMcuY_ - 1) / maxMcuY_;
    destBytesPerPixel_ = scanType_ == 0 ? 1 : 4;
    destBytesPerLine_ = ((width_ + 15) & ~15) * destBytesPerPixel_;
    realDestBytesPerLine_ = width_ * destBytesPerPixel_;
    line0_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(destBytesPerLine_)));
    line1_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(destBytesPerLine_)));
    maxBlocksPerRow_ = maxMcusPerRow_ * maxBlocksPerMcu_;
    if (maxBlocksPerRow_ > kMaxBlocksPerRow) Fail(kJpegAssertion);
    rowBlocks_ = static_cast<int16_t*>(AllocBlock(static_cast<size_t>(maxBlocksPerRow_) * 64 * sizeof(int16_t)));
    for (int i = 0; i < maxBlocksPerRow_; i++) blockSetCount_[i] = 64;
    sampleBuf_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(maxBlocksPerRow_) * 64));
    totalLinesLeft_ = height_;
    mcuLinesLeft_ = 0;
    BuildColourTables();
}

void JpegDecoder::BuildColourTables() {
    for (int i = 0; i < 256; i++) {
        int k = i - 128;
        crr_[i] = (91882 * k + 32768) >> 16;
        cbb_[i] = (116130 * k + 32768) >> 16;
        crg_[i] = -46802 * k;
        cbg_[i] = -22554 * k + 32768;
    }
}

void JpegDecoder::ComputeMcuLayout() {
    int maxH = 0, maxV = 0;
    for (int c = 0; c < compsInFrame_; c++) {
        maxH = std::max(maxH, compH_[c]);
        maxV = std::max(maxV, compV_[c]);
    }
    for (int c = 0; c < compsInFrame_; c++) {
        compHBlocks_[c] = ((width_ * compH_[c] + maxH - 1) / maxH + 7) / 8;
        compVBlocks_[c] = ((height_ * compV_[c] + maxV - 1) / maxV + 7) / 8;
    }
    if (compsInScan_ == 1) {
        mcusPerRow_ = compHBlocks_[compList_[0]];
        mcusPerCol_ = compVBlocks_[compList_[0]];
        mcuOrg_[0] = compList_[0];
        blocksPerMcu_ = 1;
        return;
    }
    mcusPerRow_ = ((width_ + 7) / 8 + maxH - 1) / maxH;
    mcusPerCol_ = ((height_ + 7) / 8 + maxV - 1) / maxV;
    blocksPerMcu_ = 0;
    for (int i = 0; i < compsInScan_; i++) {
        int c = compList_[i];
        int blocks = compH_[c] * compV_[c];
        // A component named twice would overrun the MCU's block list.
        if (blocksPerMcu_ + blocks > kMaxBlocksPerMcu) Fail(kJpegBadSosLength);
        while (blocks--) mcuOrg_[blocksPerMcu_++] = c;
    }
}

bool JpegDecoder::InitScan() {
    if (!LocateSOS()) return false;
    ComputeMcuLayout();
    for (int i = 0; i < compsInScan_; i++) {
        int c = compList_[i];
        if (compQuant_[c] >= kMaxQuantTables || !quant_[compQuant_[c]]) Fail(kJpegUndefinedQuantTable);
        if (spectralStart_ == 0 && (compDcTab_[c] >= kMaxHuffTables || !huffNum_[compDcTab_[c]]))
            Fail(kJpegUndefinedHuffTable);
        if (spectralEnd_ > 0 && (compAcTab_[c] >= kMaxHuffTables || !huffNum_[compAcTab_[c]]))
            Fail(kJpegUndefinedHuffTable);
    }
    for (int slot = 0; slot < kMaxHuffTables; slot++) {
        if (!huffNum_[slot]) continue;
        if (!huffTab_[slot]) huffTab_[slot] = static_cast<HuffLookup*>(AllocBlock(sizeof(HuffLookup)));
        BuildHuffmanTable(slot, huffTab_[slot]);
    }
    for (int& dc : lastDc_) dc = 0;
    eobRun_ = 0;
    if (restartInterval_) {
        restartsLeft_ = restartInterval_;
        nextRestartNum_ = 0;
    }
    RealignBitBuffer();
    return true;
}

void JpegDecoder::InitSequential() {
    if (!InitScan()) Fail(kJpegUnexpectedMarker);
    // Only the first scan is decoded, so it must hold every component in frame order.
    bool complete = compsInScan_ == compsInFrame_;
    for (int i = 0; complete && i < compsInScan_; i++) complete = compList_[i] == i;
    if (!complete) Fail(kJpegUnexpectedMarker);
}

JpegDecoder::CoeffBuffer JpegDecoder::OpenCoeffBuffer(int blocksX, int blocksY, int blockLen) {
    CoeffBuffer buffer;
    buffer.blocksX = blocksX;
    buffer.blocksY = blocksY;
    buffer.blockLen = blockLen;
    size_t count = static_cast<size_t>(blocksX) * static_cast<size_t>(blocksY) * static_cast<size_t>(blockLen);
    buffer.data = static_cast<int16_t*>(AllocBlock(count * sizeof(int16_t)));
    return buffer;
}

inline int16_t* JpegDecoder::CoeffBlock(CoeffBuffer& buffer, int blockX, int blockY) {
    if (blockX < 0 || blockY < 0 || blockX >= buffer.blocksX || blockY >= buffer.blocksY) Fail(kJpegAssertion);
    size_t index = static_cast<size_t>(blockY) * static_cast<size_t>(buffer.blocksX) + static_cast<size_t>(blockX);
    return buffer.data + index * static_cast<size_t>(buffer.blockLen);
}

void JpegDecoder::InitProgressive() {
    if (compsInFrame_ == 4) Fail(kJpegUnsupportedColourspace);
    for (int c = 0; c < compsInFrame_; c++) {
        dcCoeffs_[c] = OpenCoeffBuffer(maxMcusPerRow_ * compH_[c], maxMcusPerCol_ * compV_[c], 1);
        acCoeffs_[c] = OpenCoeffBuffer(maxMcusPerRow_ * compH_[c], maxMcusPerCol_ * compV_[c], 64);
    }
    while (InitScan()) {
        bool dcScan = spectralStart_ == 0;
        bool refinement = succHigh_ != 0;
        if (spectralStart_ > spectralEnd_ || spectralEnd_ > 63) Fail(kJpegBadSosSpectral);
        if (dcScan) {
            if (spectralEnd_) Fail(kJpegBadSosSpectral);
        } else if (compsInScan_ != 1) {
            Fail(kJpegBadSosSpectral);
        }
        if (refinement && succLow_ != succHigh_ - 1) Fail(kJpegBadSosSuccessive);
        BlockDecoder decode;
        if (dcScan)
            decode = refinement ? &JpegDecoder::DecodeBlockDcRefine : &JpegDecoder::DecodeBlockDcFirst;
        else
            decode = refinement ? &JpegDecoder::DecodeBlockAcRefine : &JpegDecoder::DecodeBlockAcFirst;
        DecodeScanProgressive(decode);
        PrimeRaw();
    }
    compsInScan_ = compsInFrame_;
    for (int c = 0; c < compsInFrame_; c++) compList_[c] = c;
    ComputeMcuLayout();
}

// ---------------------------------------------------------------------------
// Entropy decoding

void JpegDecoder::ProcessRestart() {
    int i;
    uint32_t c = 0;
    for (i = 1536; i > 0; i--)
        if (ReadByte() == 0xFF) break;
    if (i == 0) Fail(kJpegBadRestartMarker);
    for (; i > 0; i--)
        if ((c = ReadByte()) != 0xFF) break;
    if (i == 0) Fail(kJpegBadRestartMarker);
    if (c != static_cast<uint32_t>(M_RST0 + nextRestartNum_)) Fail(kJpegBadRestartMarker);
    for (int& dc : lastDc_) dc = 0;
    eobRun_ = 0;
    restartsLeft_ = restartInterval_;
    nextRestartNum_ = (nextRestartNum_ + 1) & 7;
    StartEntropy();
}

inline int JpegDecoder::DecodeBlockBaseline(int comp, int16_t* p, uint64_t& buf, int& bits) {
    const uint16_t* q = quant_[compQuant_[comp]];
    const HuffLookup* dcTable = huffTab_[compDcTab_[comp]];

    // The DC difference: the refills fall where HuffmanDecode and GetBits make them.
    if (bits < 16) RefillBits(buf, bits);
    int diff;
    const int32_t d = dcTable->fastDc[buf >> (64 - kFastBits)];
    if (d) {
        const int length = d & 0xFF;
        buf <<= length;
        bits -= length;
        diff = d >> 16;
    } else {
        const int s = DecodeSymbol(dcTable, buf, bits);
        if (s < 0 || s > 16) Fail(kJpegDecodeError);
        diff = 0;
        if (s) {
            if (bits < s) RefillBits(buf, bits);
            diff = Extend(static_cast<uint32_t>(buf >> (64 - s)), s);
            buf <<= s;
            bits -= s;
        }
    }
    // Wrapping sums: corrupt data may push the predictor anywhere.
    const uint32_t dc = static_cast<uint32_t>(lastDc_[comp]) + static_cast<uint32_t>(diff);
    lastDc_[comp] = static_cast<int>(dc);
    p[0] = static_cast<int16_t>(dc * q[0]);

    const HuffLookup* ac = huffTab_[compAcTab_[comp]];
    int k = 1;
    while (k < 64) {
        if (bits < 32) RefillBits(buf, bits);
        // A short code with its extra bits in the look-ahead: one step.
        const int32_t e = ac->fastAc[buf >> (64 - kFastBits)];
        if (e) {
            const int length = e & 0xFF;
            buf <<= length;
            bits -= length;
            if (e & kEndOfBlock) break;
            const int r = (e >> 8) & 15;
            if (k + r > 63) Fail(kJpegDecodeError);
            k += r;
            p[kZag[k]] = static_cast<int16_t>((e >> 16) * static_cast<int>(q[k]));
            k++;
            continue;
        }
        // 32 bits or more in the buffer: the code and its extra bits need no refill.
        const int rs = DecodeSymbol(ac, buf, bits);
        if (rs < 0) Fail(kJpegDecodeError);
        const int r = rs >> 4;
        const int s = rs & 15;
        if (s) {
            if (k + r > 63) Fail(kJpegDecodeError);
            k += r;
            const int v = Extend(static_cast<uint32_t>(buf >> (64 - s)), s);
            buf <<= s;
            bits -= s;
            p[kZag[k]] = static_cast<int16_t>(v * static_cast<int>(q[k]));
            k++;
        } else if (r == 15) {
            if (k + 15 > 63) Fail(kJpegDecodeError);
            k += 16;
        } else {
            break;
        }
    }
    return k;
}

void JpegDecoder::DecodeNextRowBaseline() {
    // The bit reader lives in registers over the row, in the members only
    // around the steps that use them.
    uint64_t buf = entBuf_;
    int bits = entBits_;
    int rowBlock = 0;
    for (int mcu = 0; mcu < mcusPerRow_; mcu++) {
        if (restartInterval_ && restartsLeft_ == 0) {
            ProcessRestart();
            buf = entBuf_;
            bits = entBits_;
        }
        for (int b = 0; b < blocksPerMcu_; b++, rowBlock++) {
            int16_t* p = rowBlocks_ + rowBlock * 64;
            // Coefficients the block's previous occupant set are cleared; the rest are zero already.
            if (blockSetCount_[rowBlock] > 1) std::memset(p, 0, 64 * sizeof(int16_t));
            blockSetCount_[rowBlock] = DecodeBlockBaseline(mcuOrg_[b], p, buf, bits);
        }
        restartsLeft_--;
    }
    entBuf_ = buf;
    entBits_ = bits;
}

void JpegDecoder::DecodeScanProgressive(BlockDecoder decode) {
    int blockYMcu[kMaxComponents] = {};
    for (int mcuRow = 0; mcuRow < mcusPerCol_; mcuRow++) {
        int blockXMcu[kMaxComponents] = {};
        for (int mcuCol = 0; mcuCol < mcusPerRow_; mcuCol++) {
            int xOfs = 0, yOfs = 0;
            if (restartInterval_ && restartsLeft_ == 0) ProcessRestart();
            for (int b = 0; b < blocksPerMcu_; b++) {
                int comp = mcuOrg_[b];
                (this->*decode)(comp, blockXMcu[comp] + xOfs, blockYMcu[comp] + yOfs);
                if (compsInScan_ == 1) {
                    blockXMcu[comp]++;
                } else if (++xOfs == compH_[comp]) {
                    xOfs = 0;
                    if (++yOfs == compV_[comp]) {
                        yOfs = 0;
                        blockXMcu[comp] += compH_[comp];
                    }
                }
            }
            restartsLeft_--;
        }
        if (compsInScan_ == 1) {
            blockYMcu[compList_[0]]++;
        } else {
            for (int i = 0; i < compsInScan_; i++) blockYMcu[compList_[i]] += compV_[compList_[i]];
        }
    }
}

uint32_t JpegDecoder::NextDc(int comp) {
    const int s = HuffmanDecode(huffTab_[compDcTab_[comp]]);
    int diff = 0;
    if (s) {
        if (s > 16) Fail(kJpegDecodeError);
        diff = Extend(GetBits(s), s);
    }
    // Wrapping sums: corrupt data may push the predictor anywhere.
    const uint32_t dc = static_cast<uint32_t>(lastDc_[comp]) + static_cast<uint32_t>(diff);
    lastDc_[comp] = static_cast<int>(dc);
    return dc;
}

void JpegDecoder::DecodeBlockDcFirst(int comp, int blockX, int blockY) {
    int16_t* p = CoeffBlock(dcCoeffs_[comp], blockX, blockY);
    p[0] = static_cast<int16_t>(NextDc(comp) << succLow_);
}

void JpegDecoder::DecodeBlockDcRefine(int comp, int blockX, int blockY) {
    if (GetBits(1)) {
        int16_t* p = CoeffBlock(dcCoeffs_[comp], blockX, blockY);
        p[0] = static_cast<int16_t>(static_cast<uint32_t>(p[0]) | (1u << succLow_));
    }
}

void JpegDecoder::DecodeBlockAcFirst(int comp, int blockX, int blockY) {
    if (eobRun_) {
        eobRun_--;
        return;
    }
    int16_t* p = CoeffBlock(acCoeffs_[comp], blockX, blockY);
    const HuffLookup* table = huffTab_[compAcTab_[comp]];
    for (int k = spectralStart_; k <= spectralEnd_; k++) {
        int rs = HuffmanDecode(table);
        int r = rs >> 4;
        int s = rs & 15;
        if (s) {
            if ((k += r) > 63) Fail(kJpegDecodeError);
            int v = Extend(GetBits(s), s);
            p[k] = static_cast<int16_t>(static_cast<uint32_t>(v) << succLow_);
        } else if (r == 15) {
            if ((k += 15) > 63) Fail(kJpegDecodeError);
        } else {
            eobRun_ = 1 << r;
            if (r) eobRun_ += static_cast<int>(GetBits(r));
            eobRun_--;
            break;
        }
    }
}

void JpegDecoder::DecodeBlockAcRefine(int comp, int blockX, int blockY) {
    const int p1 = static_cast<int>(1u << succLow_);
    const int m1 = -p1;
    int16_t* p = CoeffBlock(acCoeffs_[comp], blockX, blockY);
    const HuffLookup* table = huffTab_[compAcTab_[comp]];
    int k = spectralStart_;

    auto correct = [&](int16_t* coef) {
        if (GetBits(1) && (*coef & p1) == 0)
            *coef = static_cast<int16_t>(*coef >= 0 ? *coef + p1 : *coef + m1);
    };

    if (Vectors()) {
        // The same walk over a mask of the nonzero coefficients: runs of
        // zeros and the coefficients to correct are found without a branch
        // per coefficient. Corrections never make a coefficient zero.
        const int end = spectralEnd_;
        const uint64_t band = (end >= 63 ? ~0ull : (2ull << end) - 1) & (~0ull << k);
        uint64_t nonzero = jpeg_simd::NonzeroMaskSse2(p) & band;
        // Corrects the nonzero coefficients in [from, to).
        auto correctRange = [&](int from, int to) {
            uint64_t m = nonzero & (to >= 64 ? ~0ull : (1ull << to) - 1) & (~0ull << from);
            for (; m; m &= m - 1) correct(p + __builtin_ctzll(m));
        };
        if (eobRun_ == 0) {
            for (; k <= end; k++) {
                int rs = HuffmanDecode(table);
                int r = rs >> 4;
                int s = rs & 15;
                if (s) {
                    // A newly significant coefficient is always +-1 at this bit position.
                    if (s != 1) Fail(kJpegDecodeError);
                    s = GetBits(1) ? p1 : m1;
                } else if (r != 15) {
                    eobRun_ = 1 << r;
                    if (r) eobRun_ += static_cast<int>(GetBits(r));
                    break;
                }
                // Stop at the zero coefficient that ends the run of r zeros, or past the band.
                uint64_t zeros = ~nonzero & band & (~0ull << k);
                for (int j = 0; j < r && zeros; j++) zeros &= zeros - 1;
                const int stop = zeros ? __builtin_ctzll(zeros) : end + 1;
                correctRange(k, stop);
                k = stop;
                if (s && k < 64) {
                    p[k] = static_cast<int16_t>(s);
                    nonzero |= (1ull << k) & band;
                }
            }
        }
        if (eobRun_ > 0) {
            correctRange(k, end + 1);
            eobRun_--;
        }
        return;
    }

    if (eobRun_ == 0) {
        for (; k <= spectralEnd_; k++) {
            int rs = HuffmanDecode(table);
            int r = rs >> 4;
            int s = rs & 15;
            if (s) {
                // A newly significant coefficient is always +-1 at this bit position.
                if (s != 1) Fail(kJpegDecodeError);
                s = GetBits(1) ? p1 : m1;
            } else if (r != 15) {
                eobRun_ = 1 << r;
                if (r) eobRun_ += static_cast<int>(GetBits(r));
                break;
            }
            do {
                int16_t* coef = p + k;
                if (*coef != 0) {
                    correct(coef);
                } else if (--r < 0) {
                    break;
                }
                k++;
            } while (k <= spectralEnd_);
            if (s && k < 64) p[k] = static_cast<int16_t>(s);
        }
    }
    if (eobRun_ > 0) {
        for (; k <= spectralEnd_; k++) {
            int16_t* coef = p + k;
            if (*coef != 0) correct(coef);
        }
        eobRun_--;
    }
}

void JpegDecoder::LoadNextRowProgressive() {
    int blockXMcu[kMaxComponents] = {};
    int rowBlock = 0;
    for (int mcuCol = 0; mcuCol < mcusPerRow_; mcuCol++) {
        int xOfs = 0, yOfs = 0;
        for (int b = 0; b < blocksPerMcu_; b++, rowBlock++) {
            int comp = mcuOrg_[b];
            // A component that no scan named has had its table checked nowhere.
            if (compQuant_[comp] >= kMaxQuantTables || !quant_[compQuant_[comp]]) Fail(kJpegUndefinedQuantTable);
            const uint16_t* q = quant_[compQuant_[comp]];
            int16_t* p = rowBlocks_ + rowBlock * 64;
            int x = blockXMcu[comp] + xOfs;
            int y = blockYMcu_[comp] + yOfs;
            const int16_t* ac = CoeffBlock(acCoeffs_[comp], x, y);
            const int16_t* dc = CoeffBlock(dcCoeffs_[comp], x, y);
            // The AC coefficients wait in zigzag order; the row gets them in natural order.
            int i = 63;
            while (i > 0 && !ac[i]) i--;
            blockSetCount_[rowBlock] = i + 1;
            p[0] = static_cast<int16_t>(dc[0] * static_cast<int>(q[0]));
            for (int k = 1; k < 64; k++) p[kZag[k]] = static_cast<int16_t>(ac[k] * static_cast<int>(q[k]));
            if (compsInScan_ == 1) {
                blockXMcu[comp]++;
            } else if (++xOfs == compH_[comp]) {
                xOfs = 0;
                if (++yOfs == compV_[comp]) {
                    yOfs = 0;
                    blockXMcu[comp] += compH_[comp];
                }
            }
        }
    }
    if (compsInScan_ == 1) {
        blockYMcu_[compList_[0]]++;
    } else {
        for (int i = 0; i < compsInScan_; i++) blockYMcu_[compList_[i]] += compV_[compList_[i]];
    }
}

// ---------------------------------------------------------------------------
// Pixels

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

void JpegDecoder::ConvertGrey() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d = line0_;
    const uint8_t* s = sampleBuf_ + row * 8;
    for (int i = maxBlocksPerRow_; i > 0; i--, s += 64, d += 8) std::memcpy(d, s, 8);
}

void JpegDecoder::ConvertH1V1() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d = line0_;
    const uint8_t* s = sampleBuf_ + row * 8;
    if (Vectors()) {
        jpeg_simd::ConvertH1V1Sse2(s, maxMcusPerRow_, d);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--, s += 64 * 3) {
        for (int j = 0; j < 8; j++, d += 4) {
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
    const uint8_t* c = sampleBuf_ + 2 * 64 + row * 8;
    if (Vectors()) {
        jpeg_simd::ConvertH2V1Sse2(y, c, maxMcusPerRow_, d);
        return;
    }
    for (int i = maxMcusPerRow_; i > 0; i--) {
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
        y += 64 * 4 - 64 * 2;
        c += 64 * 4 - 8;
    }
}

void JpegDecoder::ConvertH1V2() {
    int row = maxMcuY_ - mcuLinesLeft_;
    uint8_t* d0 = line0_;
    uint8_t* d1 = line1_;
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
        y += 64 * 6 - 64 * 2;
        c += 64 * 6 - 8;
    }
}

int JpegDecoder::DecodeLine(const uint8_t** line, int* length) {
    if (status_ || !ready_) return -1;
    if (totalLinesLeft_ == 0) return 1;
    if (mcuLinesLeft_ == 0) {
        try {
            if (progressive_)
                LoadNextRowProgressive();
            else
                DecodeNextRowBaseline();
            if (totalLinesLeft_ <= maxMcuY_) FindEOI();
            TransformRow();
        } catch (const JpegAbort&) {
            return kJpegDecodeError;
        }
        mcuLinesLeft_ = maxMcuY_;
    }
    switch (scanType_) {
        case 4:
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
    mcuLinesLeft_--;
    totalLinesLeft_--;
    return 0;
}
