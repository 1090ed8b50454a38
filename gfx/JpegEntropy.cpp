// The JPEG decoder's entropy decoding: a baseline row of blocks at a time, or
// every progressive scan into the coefficient buffers, from which rows are
// then loaded.
#include "gfx/JpegDecoder.h"

#include <cstring>

#include "gfx/JpegInternal.h"
#include "gfx/JpegSimd.h"

using namespace jpeg_internal;

// Turns entropy-coded bits into rows of dequantized coefficient blocks in rowBlocks_. Baseline
// data goes straight there, one MCU row per call. Progressive data takes two steps: each scan runs
// a block decoder over the whole picture and gathers unscaled coefficients in dcCoeffs_ and
// acCoeffs_, then a row loader multiplies and reorders them. Both routes record in blockSetCount_
// how far into zigzag order a block may be nonzero. The decoders share the bit buffer, the DC
// predictors in lastDc_, the end-of-band run in eobRun_ and the restart countdown, all of which a
// restart marker resets.
inline int16_t* JpegDecoder::CoeffBlock(CoeffBuffer& buffer, int blockX, int blockY) {
    if (blockX < 0 || blockY < 0 || blockX >= buffer.blocksX || blockY >= buffer.blocksY) Fail(kJpegAssertion);
    size_t index = static_cast<size_t>(blockY) * static_cast<size_t>(buffer.blocksX) + static_cast<size_t>(blockX);
    return buffer.data + index * static_cast<size_t>(buffer.blockLen);
}

// Finds the expected restart marker and resets the state that must not cross it. The two loops
// share one budget of 1536 bytes: the first looks for 0xFF, the second skips repeated 0xFF up to
// the marker code.
void JpegDecoder::ProcessRestart() {
    int i;
    uint32_t c = 0;
    for (i = 1536; i > 0; i--)
        if (ReadByte() == 0xFF) break;
    if (i == 0) Fail(kJpegBadRestartMarker);
    for (; i > 0; i--)
        if ((c = ReadByte()) != 0xFF) break;
    if (i == 0) Fail(kJpegBadRestartMarker);
    // Restart markers count 0 to 7 and wrap, so one that is missing or out of order ends the
    // decode.
    if (c != static_cast<uint32_t>(M_RST0 + nextRestartNum_)) Fail(kJpegBadRestartMarker);
    for (int& dc : lastDc_) dc = 0;
    eobRun_ = 0;
    restartsLeft_ = restartInterval_;
    nextRestartNum_ = (nextRestartNum_ + 1) & 7;
    // Comes after the marker has been read, because it drops the leftover bits and refills from
    // the bytes that follow.
    StartEntropy();
}

// Decodes one block, dequantized and in natural order. Zero coefficients are skipped, not written,
// so p[1] to p[63] must be zero on entry. Returns the zigzag index after the last one reached,
// which the caller uses to decide whether the block needs clearing next time.
inline int JpegDecoder::DecodeBlockBaseline(int comp, int16_t* p, uint64_t& buf, int& bits) {
    const uint16_t* q = quant_[compQuant_[comp]];
    const HuffLookup* dcTable = huffTab_[compDcTab_[comp]];

    // The DC difference: the refills fall where HuffmanDecode and GetBits make them.
    if (bits < 16) RefillBits(buf, bits);
    int diff;
    // An entry packs the total bit length in its low byte and the signed difference above bit 16:
    // 0xFFFD0006 consumes 6 bits and gives -3. Zero means the look-ahead doesn't settle it.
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
        // A size of 0 has no extra bits, and shifting the 64-bit buffer by 64 would be undefined.
        if (s) {
            if (bits < s) RefillBits(buf, bits);
            // With s = 3 and bits 010, the value 2 is below 4, so the difference is 2 - 8 + 1 =
            // -5.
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
        // The longest step is a 16-bit code plus 15 extra bits, 31 in all.
        if (bits < 32) RefillBits(buf, bits);
        // A short code with its extra bits in the look-ahead: one step.
        const int32_t e = ac->fastAc[buf >> (64 - kFastBits)];
        if (e) {
            const int length = e & 0xFF;
            buf <<= length;
            bits -= length;
            if (e & kEndOfBlock) break;
            const int r = (e >> 8) & 15;
            // Keeps k inside the 64 entries of kZag and q: k = 60 with a run of 4 would reach 64.
            if (k + r > 63) Fail(kJpegDecodeError);
            k += r;
            // The quantizer is indexed in zigzag order, the block in natural order: k = 2 uses
            // q[2] and writes p[8].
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
            // Sixteen zeros without a value. From k = 48 this ends the block exactly at 64; from
            // 49 it fails.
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
            // The local bits need no writing back first, since StartEntropy discards them; the
            // fresh ones must be reloaded afterwards.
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

// Runs one block decoder over every MCU of a scan, tracking each component's block position.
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
                // A lone component advances block by block. Otherwise its blocks fill a compH_ by
                // compV_ tile: at 2 by 2 the offsets go (0,0), (1,0), (0,1), (1,1), then the
                // column moves on by 2.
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

// Returns the updated predictor. lastDc_ keeps it unshifted, so later differences add at the same
// scale.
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
    // The shift leaves room for bits from refinement scans: with succLow_ = 1, a DC of -3 is
    // stored as -6.
    p[0] = static_cast<int16_t>(NextDc(comp) << succLow_);
}

// Reads one plain bit per block and sets it at position succLow_. In two's complement this also
// suits negative values: -6 with bit 0 set becomes -5.
void JpegDecoder::DecodeBlockDcRefine(int comp, int blockX, int blockY) {
    if (GetBits(1)) {
        int16_t* p = CoeffBlock(dcCoeffs_[comp], blockX, blockY);
        p[0] = static_cast<int16_t>(static_cast<uint32_t>(p[0]) | (1u << succLow_));
    }
}

void JpegDecoder::DecodeBlockAcFirst(int comp, int blockX, int blockY) {
    // A block inside an end-of-band run reads no bits at all.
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
            // Stored at zigzag index k; reordering waits for LoadNextRowProgressive.
            p[k] = static_cast<int16_t>(static_cast<uint32_t>(v) << succLow_);
        } else if (r == 15) {
            // Adds 15 because the loop's own k++ supplies the sixteenth zero.
            if ((k += 15) > 63) Fail(kJpegDecodeError);
        } else {
            // The run counts this block too: r = 3 with extra bits 101 gives 8 + 5 = 13 blocks,
            // leaving 12 after the decrement.
            eobRun_ = 1 << r;
            if (r) eobRun_ += static_cast<int>(GetBits(r));
            eobRun_--;
            break;
        }
    }
}

// Adds one bit of precision to a band. Every already nonzero coefficient passed takes a correction
// bit, interleaved with the codes for new ones, so both walks below must read bits in exactly the
// same order.
void JpegDecoder::DecodeBlockAcRefine(int comp, int blockX, int blockY) {
    const int p1 = static_cast<int>(1u << succLow_);
    const int m1 = -p1;
    int16_t* p = CoeffBlock(acCoeffs_[comp], blockX, blockY);
    const HuffLookup* table = huffTab_[compAcTab_[comp]];
    int k = spectralStart_;

    auto correct = [&](int16_t* coef) {
        // The bit is consumed whatever the coefficient holds. A set bit moves the value away from
        // zero by p1: at p1 = 2, -4 becomes -6.
        if (GetBits(1) && (*coef & p1) == 0)
            *coef = static_cast<int16_t>(*coef >= 0 ? *coef + p1 : *coef + m1);
    };

    if (Vectors()) {
        // The same walk over a mask of the nonzero coefficients: runs of
        // zeros and the coefficients to correct are found without a branch
        // per coefficient. Corrections never make a coefficient zero.
        const int end = spectralEnd_;
        // Bits k to end: for k = 1 and end = 5 this is 63 without bit 0, or 0x3E.
        const uint64_t band = (end >= 63 ? ~0ull : (2ull << end) - 1) & (~0ull << k);
        uint64_t nonzero = jpeg_simd::NonzeroMaskSse2(p) & band;
        // Corrects the nonzero coefficients in [from, to).
        auto correctRange = [&](int from, int to) {
            uint64_t m = nonzero & (to >= 64 ? ~0ull : (1ull << to) - 1) & (~0ull << from);
            // Goes from the lowest set bit upwards, matching the order of the correction bits in
            // the stream.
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
                    // From here s holds the value to store. Its sign bit comes before the
                    // correction bits of the run.
                    s = GetBits(1) ? p1 : m1;
                } else if (r != 15) {
                    eobRun_ = 1 << r;
                    if (r) eobRun_ += static_cast<int>(GetBits(r));
                    break;
                }
                // Stop at the zero coefficient that ends the run of r zeros, or past the band.
                uint64_t zeros = ~nonzero & band & (~0ull << k);
                // Each step drops the lowest zero position. With k = 1, end = 5, r = 1 and
                // coefficient 2 nonzero, the zeros 1, 3, 4, 5 lose 1, so the walk stops at 3 and
                // corrects 2 on the way.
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
        // The run was either active on entry or has just begun at k, so what remains of the band
        // holds nothing but corrections.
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
                // Nonzero coefficients don't count towards the run. With r = 1 the walk passes one
                // zero and stops at the second.
                if (*coef != 0) {
                    correct(coef);
                } else if (--r < 0) {
                    break;
                }
                k++;
            } while (k <= spectralEnd_);
            // For a run of 15 without a value, s is 0 and the sixteenth zero stays as it is.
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

// Dequantizes the next MCU row from the coefficient buffers. blockYMcu_ carries the vertical
// position from call to call, so rows come out in sequence.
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
            // If the last nonzero AC value is at zigzag index 5, the count is 6; a block with none
            // gets 1 for its DC.
            blockSetCount_[rowBlock] = i + 1;
            p[0] = static_cast<int16_t>(dc[0] * static_cast<int>(q[0]));
            // Writes all 63 AC positions, zeros included, so the previous row's contents need no
            // clearing.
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
