// Reads the flattened composite image of a layered-document (".psd") file into
// 32-bit pixel words 0xAARRGGBB: grey, duotone, indexed, RGB, CMYK,
// multichannel and Lab, raw or PackBits, 8 or 16 bits per sample.
#pragma once

#include <cstdint>
#include <memory>

#include "core/File.h"

// Results of PsdReader::Load.
enum PsdResult : int {
    kPsdOk = 0,                // success (the pixels may still be missing)
    kPsdNoFile = -1,
    kPsdBadHeader = -2,        // signature, version, reserved bytes; or no memory
    kPsdBadColourModeData = -3,  // no memory, or a length beyond the file
    kPsdBadResources = -4,     // section not consumed exactly, or a length beyond the file
    kPsdBadLayerInfo = -5,     // section cut short or beyond the file
    kPsdNoMemory = -6,
    kPsdDepth1 = -7,
    kPsdBadDepth = -8,
    kPsdZip = -10,
    kPsdZipPrediction = -11,
    kPsdBadCompression = -12,
};

class PsdReader {
public:
    PsdReader() = default;
    ~PsdReader();
    PsdReader(const PsdReader&) = delete;
    PsdReader& operator=(const PsdReader&) = delete;

    // Header, colour mode data, image resources, layer section (skipped) and
    // image data in turn; 0 or the first failing step's result.
    int Load(file::Handle file);

    int GetWidth() const { return static_cast<int>(width_); }
    int GetHeight() const { return static_cast<int>(height_); }
    int GetBits() const { return channels_ * 8; }
    // Hands the pixel array over (null when none was made).
    std::unique_ptr<uint32_t[]> TakePixels();

private:
    int ReadHeader();
    int ReadColourModeData();
    int ReadImageResources();
    int SkipLayerAndMaskInfo();
    int ReadImageData();
    bool ReadResourceBlock(int64_t& counted);

    // Reading: every read and skip stops at the end of the file.
    bool ReadBytes(void* buffer, int64_t count);
    bool ReadU16(uint32_t& value);
    bool ReadU32(uint32_t& value);
    int64_t Skip(int64_t count);  // bytes actually skipped
    int64_t BytesLeft() const { return fileSize_ - position_; }

    bool ReadRaw(uint8_t* samples, int64_t& used);
    bool ReadPackBits(uint8_t* samples);
    bool Convert(const uint8_t* samples, int64_t pixelStride, int64_t channelStride, int sampleBytes);

    file::Handle file_ = nullptr;
    int64_t fileSize_ = 0;
    int64_t position_ = 0;

    std::unique_ptr<uint32_t[]> pixels_;

    // Header.
    int channels_ = -1;
    int64_t height_ = -1;
    int64_t width_ = -1;
    int depth_ = -1;
    int mode_ = -1;

    // Colour mode data (the palette of indexed images).
    int64_t colourDataLength_ = 0;
    uint8_t* colourData_ = nullptr;

    // Resources kept.
    int resolutionInfo_[6] = {-1, -1, -1, -1, -1, -1};  // 1005
    int colourSpace_[7] = {-1, -1, -1, -1, -1, -1, -1};  // 1007 (last: kind flag)
    int thumbnail_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // 1033 / 1036 header
    bool copyrighted_ = false;                           // 1034
    int globalAngle_ = 30;                               // 1037
    int indexedColourCount_ = -1;                        // 1046
    int transparencyIndex_ = -1;                         // 1047
    int headerCopy_[5] = {-1, -1, -1, -1, -1};           // 1000

    // The last resource block read.
    uint32_t lastSignature_ = 0;
    int lastId_ = -1;
    int64_t lastSize_ = 0;
};
