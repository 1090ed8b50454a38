// The JPEG decoder's set-up of the frame and of each scan: sampling layout,
// line and block buffers, the MCU layout of a scan and its tables, and the
// progressive decoder's coefficient buffers, filled scan by scan.
#include "gfx/JpegDecoder.h"

#include <algorithm>

#include "gfx/JpegInternal.h"

using namespace jpeg_internal;

void JpegDecoder::InitFrame() {
    // If every factor were zero, ComputeMcuLayout would divide by zero.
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
    // Lines are padded to 16 pixels because whole MCUs are converted at a time. A colour image 17
    // pixels wide gets 128 bytes a line, of which realDestBytesPerLine_ counts 68.
    destBytesPerLine_ = ((width_ + 15) & ~15) * destBytesPerPixel_;
    realDestBytesPerLine_ = width_ * destBytesPerPixel_;
    line0_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(destBytesPerLine_)));
    line1_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(destBytesPerLine_)));
    // Within ReadSOF's limits the most is 4096, for 1x2 sampling at width 8192: 1024 MCUs of 4
    // blocks.
    maxBlocksPerRow_ = maxMcusPerRow_ * maxBlocksPerMcu_;
    if (maxBlocksPerRow_ > kMaxBlocksPerRow) Fail(kJpegAssertion);
    rowBlocks_ = static_cast<int16_t*>(AllocBlock(static_cast<size_t>(maxBlocksPerRow_) * 64 * sizeof(int16_t)));
    // A count above 1 makes TransformRow run the full transform; 1 or less means that only the DC
    // coefficient is used.
    for (int i = 0; i < maxBlocksPerRow_; i++) blockSetCount_[i] = 64;
    sampleBuf_ = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(maxBlocksPerRow_) * 64));
    totalLinesLeft_ = height_;
    mcuLinesLeft_ = 0;
    BuildColourTables();
}

void JpegDecoder::ComputeMcuLayout() {
    int maxH = 0, maxV = 0;
    for (int c = 0; c < compsInFrame_; c++) {
        maxH = std::max(maxH, compH_[c]);
        maxV = std::max(maxV, compV_[c]);
    }
    for (int c = 0; c < compsInFrame_; c++) {
        // The component's own size, rounded up to whole samples and then to whole blocks. At width
        // 17 a half-width chroma component has 9 samples, so 2 blocks.
        compHBlocks_[c] = ((width_ * compH_[c] + maxH - 1) / maxH + 7) / 8;
        compVBlocks_[c] = ((height_ * compV_[c] + maxV - 1) / maxV + 7) / 8;
    }
    // A scan of one component is not interleaved: its MCU is a single block, and the blocks that
    // only pad the frame's MCUs are absent. At width 17, luma sampled 2x1 has 3 blocks a row here,
    // not the 4 of two whole MCUs.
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

// Reads through the next scan header and readies the tables and counters for its data; false at
// the end of image. The table numbers that ReadSOS stored unchecked are checked here, before they
// index anything.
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
    // Every defined slot is rebuilt for each scan, since a DHT segment between scans may have
    // replaced its contents.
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

void JpegDecoder::InitProgressive() {
    if (compsInFrame_ == 4) Fail(kJpegUnsupportedColourspace);
    for (int c = 0; c < compsInFrame_; c++) {
        // Sized by whole MCUs, so that the blocks an interleaved scan codes beyond the image's
        // edge have room.
        dcCoeffs_[c] = OpenCoeffBuffer(maxMcusPerRow_ * compH_[c], maxMcusPerCol_ * compV_[c], 1);
        acCoeffs_[c] = OpenCoeffBuffer(maxMcusPerRow_ * compH_[c], maxMcusPerCol_ * compV_[c], 64);
    }
    // One turn per scan. Each fills in a band or one more bit of precision in the coefficient
    // buffers, until InitScan meets the end of image.
    while (InitScan()) {
        bool dcScan = spectralStart_ == 0;
        bool refinement = succHigh_ != 0;
        if (spectralStart_ > spectralEnd_ || spectralEnd_ > 63) Fail(kJpegBadSosSpectral);
        // DC and AC coefficients can't share a scan, and an AC scan must hold a single component.
        if (dcScan) {
            if (spectralEnd_) Fail(kJpegBadSosSpectral);
        } else if (compsInScan_ != 1) {
            Fail(kJpegBadSosSpectral);
        }
        // A refinement adds exactly one bit: with succHigh_ 2 the scan must have succLow_ 1.
        if (refinement && succLow_ != succHigh_ - 1) Fail(kJpegBadSosSuccessive);
        BlockDecoder decode;
        if (dcScan)
            decode = refinement ? &JpegDecoder::DecodeBlockDcRefine : &JpegDecoder::DecodeBlockDcFirst;
        else
            decode = refinement ? &JpegDecoder::DecodeBlockAcRefine : &JpegDecoder::DecodeBlockAcFirst;
        DecodeScanProgressive(decode);
        // The next InitScan starts with raw marker reads, so the bit reader has to leave the
        // entropy-coded data first.
        PrimeRaw();
    }
    // The last scan may have held a single component, so the layout is set back to an MCU of all
    // the frame's components in order.
    compsInScan_ = compsInFrame_;
    for (int c = 0; c < compsInFrame_; c++) compList_[c] = c;
    ComputeMcuLayout();
}
