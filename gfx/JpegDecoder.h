// The engine's own JPEG decoder: Huffman-coded baseline, extended-sequential
// and progressive pictures with 8-bit samples, grey or YCbCr (luma sampled
// 1x1, 2x1, 1x2 or 2x2, chroma 1x1), delivered line by line as R, G, B and a
// spare byte per pixel (one byte per pixel for grey).
//
// Call order: construct over a stream -> GetErrorCode() == 0 -> sizes ->
// Begin() -> DecodeLine() until it returns non-zero -> GetErrorCode() ->
// destroy the decoder, then the stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/File.h"

// Status codes recorded by the decoder (GetErrorCode); 0 = no failure.
enum JpegStatus : int {
    kJpegOk = 0,
    kJpegBadDhtCounts = -200,        // counts add up to 256 or more, or over-subscribe the code space
    kJpegBadDhtIndex = -201,         // table number gives a slot above 7
    kJpegBadDhtMarker = -202,        // DHT segment shorter than 2 or than its tables
    kJpegBadDqtMarker = -203,        // DQT segment shorter than 2
    kJpegBadDqtTable = -204,         // DQT table number above 3
    kJpegBadPrecision = -205,        // frame precision other than 8 bits
    kJpegBadHeight = -206,           // frame height 0 or above 8192
    kJpegBadWidth = -207,            // frame width 0 or above 8192
    kJpegTooManyComponents = -208,   // more than 4 frame components
    kJpegBadSofLength = -209,        // frame header length other than 8 + 3 x components
    kJpegBadVariableMarker = -210,   // skipped segment shorter than 2
    kJpegBadDriLength = -211,        // DRI length other than 4
    kJpegBadSosLength = -212,        // scan header with 0 or more than 4 components or a bad length
    kJpegBadSosComponentId = -213,   // scan component that no frame component has
    kJpegNoArithmetic = -215,        // arithmetic coding (DAC, SOF9)
    kJpegUnexpectedMarker = -216,    // marker out of place, no usable first scan
    kJpegNotJpeg = -217,             // no start-of-image marker
    kJpegUnsupportedMarker = -218,   // frame type other than SOF0, SOF1, SOF2
    kJpegBadDqtLength = -219,        // DQT segment shorter than its tables
    kJpegTooManyBlocks = -221,       // all 100 block slots in use
    kJpegUndefinedQuantTable = -222, // scan component without its quantisation table
    kJpegUndefinedHuffTable = -223,  // scan component without its Huffman table
    kJpegUnsupportedColourspace = -225,  // component count other than 1 or 3
    kJpegUnsupportedSampling = -226, // sampling factors the converters do not handle
    kJpegDecodeError = -227,         // corrupt entropy-coded data
    kJpegBadRestartMarker = -228,    // restart marker missing or out of sequence
    kJpegAssertion = -229,           // too many blocks per MCU row, block position outside its buffer
    kJpegBadSosSpectral = -230,      // bad spectral selection in a progressive scan
    kJpegBadSosSuccessive = -231,    // bad successive approximation in a progressive refinement
    kJpegStreamRead = -232,          // the stream reported a read error
    kJpegOutOfMemory = -233,
};

// Where the decoder's bytes come from.
class jpeg_decoder_stream {
public:
    jpeg_decoder_stream() = default;
    virtual ~jpeg_decoder_stream() = default;
    jpeg_decoder_stream(const jpeg_decoder_stream&) = delete;
    jpeg_decoder_stream& operator=(const jpeg_decoder_stream&) = delete;

    // Copies up to maxBytes into buffer; sets *endOfData once the data is
    // exhausted. Answers the count copied, or -1 on a read error.
    virtual int Read(uint8_t* buffer, int maxBytes, bool* endOfData) = 0;
    virtual void OnDecoderStart() {}
    virtual void OnDecoderRelease() {}
};

// A stream over an open file of the virtual file layer (not owned: the caller
// opens and closes the file).
class jpeg_decoder_file_stream : public jpeg_decoder_stream {
public:
    // Clears the flags and keeps the handle; true (failure) for a null handle.
    bool Open(file::Handle file);
    void Close();
    int Read(uint8_t* buffer, int maxBytes, bool* endOfData) override;

private:
    file::Handle file_ = nullptr;
    bool endOfData_ = false;
    bool error_ = false;
};

// A stream over bytes in memory (not copied; they must outlive the stream).
class jpeg_decoder_memory_stream : public jpeg_decoder_stream {
public:
    jpeg_decoder_memory_stream(const void* data, size_t size);
    int Read(uint8_t* buffer, int maxBytes, bool* endOfData) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

class JpegDecoder {
public:
    // Reads up to the frame header; a failure is only recorded (GetErrorCode).
    explicit JpegDecoder(jpeg_decoder_stream* stream);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // 0 when ready (or already begun), -1 on failure. Progressive pictures are
    // entropy-decoded completely here.
    int Begin();
    // 0 with the next line (top to bottom; valid until the next call), 1 when
    // every line was returned, -1 when a status is recorded or Begin did not
    // succeed, -227 when decoding fails during this call.
    int DecodeLine(const uint8_t** line, int* length);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetComponentCount() const { return compsInFrame_; }
    int GetBytesPerPixel() const { return destBytesPerPixel_; }  // valid after Begin
    int GetErrorCode() const { return status_; }

private:
    static constexpr int kMaxComponents = 4;
    static constexpr int kMaxHuffTables = 8;
    static constexpr int kMaxQuantTables = 4;
    static constexpr int kMaxBlocksPerMcu = 10;
    static constexpr int kMaxBlocksPerRow = 6144;
    static constexpr int kMaxBlockSlots = 100;
    static constexpr int kInBufSize = 4096;
    static constexpr int kInBufSpare = 128;
    static constexpr int kInBufPad = 128;
    // Bits of look-ahead in the entropy decoder's tables (at most 16).
    static constexpr int kFastBits = 11;
    // Flag of a fastAc entry whose code ends the block (no coefficient follows).
    static constexpr int32_t kEndOfBlock = 0x8000;

    struct HuffLookup {
        int32_t lookUp[256];    // symbol for codes up to 8 bits, tree node below, or "no code"
        uint8_t codeSize[256];  // code length of the lookUp entry
        int32_t tree[512];      // pairs of slots for the longer codes
        // The entropy decoder's tables, with kFastBits of look-ahead: codes up
        // to that length in one step, longer ones by canonical code ranges.
        uint16_t fast[1 << kFastBits];   // code length << 8 | symbol; 0 for a longer code or none
        // An AC code and its extra bits in the look-ahead: value << 16 | run << 8 | bits,
        // or kEndOfBlock | bits for a code that ends the block; else 0.
        int32_t fastAc[1 << kFastBits];
        // A DC code and its extra bits in the look-ahead: difference << 16 | bits; else 0.
        int32_t fastDc[1 << kFastBits];
        int32_t maxCode[17];             // largest code of each length, -1 when there is none
        int32_t valueOffset[17];         // index in values of a length's code 0
        uint8_t values[256];
    };
    struct CoeffBuffer {
        int16_t* data = nullptr;
        int blocksX = 0;
        int blocksY = 0;
        int blockLen = 0;  // coefficients per block
    };
    using BlockDecoder = void (JpegDecoder::*)(int component, int blockX, int blockY);

    [[noreturn]] void Fail(int status);
    void FreeAllBlocks();
    void* AllocBlock(size_t bytes);

    void DecodeInit();
    void StartDecoding();

    // Input and bits.
    void FillInputBuffer();
    uint32_t ReadByte();
    uint32_t ReadByte(bool* padding);
    void PushBackByte(uint8_t byte);
    uint32_t ReadEntropyByte();
    uint32_t GetBitsRaw(int count);
    uint32_t GetBits(int count);
    void RealignBitBuffer();
    void PrimeRaw();
    void StartEntropy();
    void RefillEntropy();
    // Eight input bytes at once into buf when none is 0xFF (no stuffing, no
    // marker); false, with nothing taken, otherwise or near the input's end.
    bool TakeCleanBytes(uint64_t& buf, int& bits);
    int HuffmanDecode(const HuffLookup* table);
    // The entropy bit reader copied into locals for a hot loop: refilled
    // exactly as RefillEntropy refills the members (same bytes consumed).
    // Needs bits <= 56.
    void RefillBits(uint64_t& buf, int& bits);
    // The symbol of the code at the top of buf (16 bits or more there),
    // consumed; -1 when no code of the table matches.
    static int DecodeSymbol(const HuffLookup* table, uint64_t& buf, int& bits);

    // Markers.
    void LocateSOI();
    int NextMarker();
    int ProcessMarkers();
    void LocateSOF();
    bool LocateSOS();
    void ReadDHT();
    void ReadDQT();
    void ReadSOF();
    void ReadDRI();
    void ReadSOS();
    void SkipVariableMarker();
    void FindEOI();

    // Set-up.
    void BuildHuffmanTable(int slot, HuffLookup* table);
    void InitFrame();
    bool InitScan();
    void ComputeMcuLayout();
    void InitSequential();
    void InitProgressive();
    void BuildColourTables();
    CoeffBuffer OpenCoeffBuffer(int blocksX, int blocksY, int blockLen);
    int16_t* CoeffBlock(CoeffBuffer& buffer, int blockX, int blockY);

    // Entropy decoding.
    void DecodeNextRowBaseline();
    // One block of a baseline scan into p (cleared beyond its DC coefficient
    // by the caller's rules); answers the count of coefficients set in zigzag order.
    int DecodeBlockBaseline(int component, int16_t* p, uint64_t& buf, int& bits);
    void ProcessRestart();
    void DecodeScanProgressive(BlockDecoder decode);
    // Decodes the next DC difference of a component and returns its new DC value.
    uint32_t NextDc(int component);
    void DecodeBlockDcFirst(int component, int blockX, int blockY);
    void DecodeBlockDcRefine(int component, int blockX, int blockY);
    void DecodeBlockAcFirst(int component, int blockX, int blockY);
    void DecodeBlockAcRefine(int component, int blockX, int blockY);
    void LoadNextRowProgressive();

    // Pixels.
    void TransformRow();
    static void InverseDct(const int16_t* block, uint8_t* out, int setCount);
    void ConvertGrey();
    void ConvertH1V1();
    void ConvertH2V1();
    void ConvertH1V2();
    void ConvertH2V2();

    jpeg_decoder_stream* stream_ = nullptr;

    // Picture.
    int width_ = 0;
    int height_ = 0;
    int compsInFrame_ = 0;
    bool progressive_ = false;
    bool ready_ = false;
    int status_ = 0;

    // Frame components.
    int compIdent_[kMaxComponents] = {};
    int compH_[kMaxComponents] = {};
    int compV_[kMaxComponents] = {};
    int compQuant_[kMaxComponents] = {};
    int compHBlocks_[kMaxComponents] = {};
    int compVBlocks_[kMaxComponents] = {};

    // Tables.
    uint8_t* huffNum_[kMaxHuffTables] = {};  // 17 bytes: counts for lengths 1..16 at [1..16]
    uint8_t* huffVal_[kMaxHuffTables] = {};
    HuffLookup* huffTab_[kMaxHuffTables] = {};
    uint16_t* quant_[kMaxQuantTables] = {};  // zigzag order

    // Scan.
    int compsInScan_ = 0;
    int compList_[kMaxComponents] = {};
    int compDcTab_[kMaxComponents] = {};
    int compAcTab_[kMaxComponents] = {};
    int spectralStart_ = 0;
    int spectralEnd_ = 0;
    int succHigh_ = 0;
    int succLow_ = 0;

    // Layout.
    int scanType_ = 0;  // 0 grey, 1 H1V1, 2 H2V1, 3 H1V2, 4 H2V2
    int maxMcuX_ = 0;
    int maxMcuY_ = 0;
    int maxBlocksPerMcu_ = 0;
    int blocksPerMcu_ = 0;
    int mcusPerRow_ = 0;
    int mcusPerCol_ = 0;
    int mcuOrg_[kMaxBlocksPerMcu] = {};
    int maxMcusPerRow_ = 0;
    int maxMcusPerCol_ = 0;
    int maxBlocksPerRow_ = 0;
    int totalLinesLeft_ = 0;
    int mcuLinesLeft_ = 0;
    int destBytesPerPixel_ = 0;
    int realDestBytesPerLine_ = 0;
    int destBytesPerLine_ = 0;

    // Entropy state.
    int lastDc_[kMaxComponents] = {};
    int eobRun_ = 0;
    int restartInterval_ = 0;
    int restartsLeft_ = 0;
    int nextRestartNum_ = 0;

    // Input.
    uint8_t inBuf_[kInBufSpare + kInBufSize + kInBufPad] = {};
    uint8_t* inPos_ = nullptr;
    int inLeft_ = 0;
    bool endOfData_ = false;
    int temFlag_ = 0;

    // Bit reader of the markers: a 16-bit window plus 16 bits of look-ahead.
    uint32_t bitBuf_ = 0;
    int bitsLeft_ = 0;
    // Bit reader of the entropy-coded data (after byte unstuffing): entBits_
    // bits at the top of entBuf_, zeros below them.
    uint64_t entBuf_ = 0;
    int entBits_ = 0;

    // Blocks.
    void* blocks_[kMaxBlockSlots] = {};
    int16_t* rowBlocks_ = nullptr;  // 64 coefficients per block of the MCU row
    int blockSetCount_[kMaxBlocksPerRow] = {};
    uint8_t* sampleBuf_ = nullptr;
    uint8_t* line0_ = nullptr;
    uint8_t* line1_ = nullptr;
    CoeffBuffer dcCoeffs_[kMaxComponents];
    CoeffBuffer acCoeffs_[kMaxComponents];  // zigzag order: the scans walk it front to back
    int blockYMcu_[kMaxComponents] = {};

    // Colour conversion.
    int crr_[256] = {};
    int cbb_[256] = {};
    int crg_[256] = {};
    int cbg_[256] = {};
};
