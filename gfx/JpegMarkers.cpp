// The JPEG decoder's markers and tables: finding the frame and the scans,
// reading the Huffman and quantisation tables, the frame and scan headers,
// and building the Huffman lookups from the tables read.
#include "gfx/JpegDecoder.h"

#include <cstring>

#include "gfx/JpegInternal.h"

using namespace jpeg_internal;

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

// Skips to an 0xFF, then over fill bytes of 0xFF, and returns the first byte that differs. A zero
// there is a stuffed data byte, not a marker, so the search starts again: 12 FF 00 FF FF C4
// returns 0xC4.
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

// Reads or skips the other segments itself and returns at a frame header, a scan header, or the
// start or end of image. The marker is consumed by then but its segment is not, so the caller must
// read that next.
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

// Only SOF2 sets progressive_, which later decides how ReadSOS treats the spectral band and
// whether FindEOI has work to do.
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

// Tables that stand before the scan header are read on the way. False means the end of image,
// which ends InitProgressive's loop through InitScan.
bool JpegDecoder::LocateSOS() {
    int c = ProcessMarkers();
    if (c == M_EOI) return false;
    if (c != M_SOS) Fail(kJpegUnexpectedMarker);
    ReadSOS();
    return true;
}

void JpegDecoder::SkipVariableMarker() {
    uint32_t left = GetBitsRaw(16);
    // The length counts its own two bytes, so 2 is an empty segment and anything less would wrap
    // the unsigned subtraction below to a huge count.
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
        // The counts can add up to 16 * 255, far past the end of values, so the sum is checked
        // before a symbol is stored.
        if (total > 255) Fail(kJpegBadDhtCounts);
        // Codes of each length must fit in what the shorter ones leave free;
        // more would be wider than their length and overrun the lookup.
        int available = 1;
        for (int i = 1; i <= 16; i++) {
            // With no code of length 1 and two of length 2 this goes 1, 2, 2: two prefixes stay
            // free for longer codes. Three codes of length 1 give 2 - 3 = -1 and fail.
            available = available * 2 - counts[i];
            if (available < 0) Fail(kJpegBadDhtCounts);
        }
        for (int i = 0; i < total; i++) values[i] = static_cast<uint8_t>(GetBitsRaw(8));
        std::memset(values + total, 0, sizeof(values) - total);
        uint32_t used = 1 + 16 + static_cast<uint32_t>(total);
        // Without this check a table longer than its segment would wrap left, and the loop would
        // read on.
        if (left < used) Fail(kJpegBadDhtMarker);
        left -= used;
        // Bit 4 of the index byte is the class: DC tables take the lower half of the slots, AC
        // tables the upper half. ReadSOS adds the same offset to its AC table numbers, so the two
        // must change together.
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
    // Eight fixed bytes and three per component, so 17 for three. A count of zero passes here with
    // length 8 and is refused by InitFrame.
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
    // A sequential scan covers the whole block whatever its header says, which also makes InitScan
    // demand both a DC and an AC table.
    if (!progressive_) {
        spectralStart_ = 0;
        spectralEnd_ = 63;
    }
}

// A progressive image needs nothing here, since InitProgressive has already read up to the
// end-of-image marker. PrimeRaw must come before the raw marker reads, as it does between
// progressive scans.
void JpegDecoder::FindEOI() {
    if (!progressive_) {
        PrimeRaw();
        ProcessMarkers();
    }
}

// ---------------------------------------------------------------------------
// Huffman tables

void JpegDecoder::BuildHuffmanTable(int slot, HuffLookup* table) {
    // Turns the counts and symbols of a slot into an 8-bit lookup with a tree for longer codes,
    // per-length limits, and direct tables over kFastBits bits. ReadDHT caps the codes at 255, so
    // 257 entries also hold the terminating zero.
    uint8_t sizes[257];
    uint32_t codes[257];
    const uint8_t* counts = huffNum_[slot];
    const uint8_t* values = huffVal_[slot];

    int p = 0;
    for (int length = 1; length <= 16; length++)
        for (int i = 0; i < counts[length]; i++) sizes[p++] = static_cast<uint8_t>(length);
    sizes[p] = 0;
    int last = p;

    // Codes are consecutive within a length and double when the length grows by one. One code of
    // length 2 and two of length 3 give 00, 010, 011.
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

    // A negative value -k names a pair of entries: tree[k - 1] for a 1 bit and tree[k] for a 0
    // bit. Pairs are handed out as -1, -3, -5 and so on; -511 is the last allowed and takes
    // entries 510 and 511.
    int nextFree = -1;
    for (p = 0; p < last; p++) {
        int symbol = values[p];
        code = codes[p];
        size = sizes[p];
        if (size <= 8) {
            // A short code owns every index that begins with it: 010 becomes 64 and fills the 32
            // entries 64 to 95.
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
        // Walks all but the last of the bits after the 8-bit prefix, adding pairs where none
        // exist; the last bit picks the leaf after the loop. A 9-bit code skips the loop.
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
    // Zero marks an entry that is not filled. A filled one can't be zero, as it holds a code
    // length of at least 1.
    std::memset(table->fast, 0, sizeof(table->fast));
    std::memset(table->fastAc, 0, sizeof(table->fastAc));
    std::memset(table->fastDc, 0, sizeof(table->fastDc));
    for (int length = 0; length <= 16; length++) {
        // No code is below 0, so -1 can't match for a length without codes.
        table->maxCode[length] = -1;
        table->valueOffset[length] = 0;
    }
    for (p = 0; p < last;) {
        int length = sizes[p];
        // Adding this to a code gives its symbol's place in values. With the codes 00, 010, 011,
        // length 3 gets 1 - 2 = -1, so 011 leads to entry 2.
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
                // The value sits in the upper 16 bits, the zero run from bit 8 and the bits to
                // consume in the low byte. A 3-bit code for symbol 0x12 has run 1 and 2 extra
                // bits, so its lower part is 256 + 5.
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
