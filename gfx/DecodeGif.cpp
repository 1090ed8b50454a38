// GIF, alpha merge only: the first image's colour indices give the alpha of a
// picture decoded before (a JPEG's companion).
#include <cstring>

#include "gfx/ImageDecoders.h"

namespace {

constexpr int kMaxCodes = 4096;

// The result is signed: a stored 0x8000 or more comes out negative, and DecodeGIF refuses an image
// of such a size.
inline int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The low three bits of `flags` give the size: 0 means 2 entries, 7 means 256, the most both
// arrays can hold. Later entries keep the caller's values, so the caller zeroes the array first.
bool ReadPalette(file::Handle file, int flags, uint32_t palette[256]) {
    int entries = 2 << (flags & 7);
    uint8_t rgb[256 * 3];
    if (file::Read(rgb, 1, static_cast<size_t>(entries) * 3, file) != static_cast<size_t>(entries) * 3) return false;
    for (int i = 0; i < entries; i++)
        palette[i] = 0xFF000000u | rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return true;
}

// LSB-first codes taken from the image's data sub-blocks.
class GifCodeReader {
public:
    explicit GifCodeReader(file::Handle file) : file_(file) {}
    // The next code of `width` bits, or -1 when the sub-blocks run out.
    int Next(int width) {
        // New bytes go in above the bits still waiting; codes leave from the bottom. With width 3,
        // byte 0x8C gives code 4, then 1, and leaves 2 bits for the next byte to join. Widths stay
        // at 12 or less, so acc_ holds at most 11 + 8 = 19 bits.
        while (bits_ < width) {
            if (pos_ == length_) {
                int n = ReadGifSubBlock(file_, block_);
                if (n <= 0) return -1;
                length_ = n;
                pos_ = 0;
            }
            acc_ |= static_cast<uint32_t>(block_[pos_++]) << bits_;
            bits_ += 8;
        }
        int code = static_cast<int>(acc_ & ((1u << width) - 1));
        acc_ >>= width;
        bits_ -= width;
        return code;
    }

private:
    file::Handle file_;
    uint8_t block_[256] = {};
    int length_ = 0;
    int pos_ = 0;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

// Places decoded indices: rows of the image's own width starting at (0, 0),
// in order or in the four interlace passes, clipped to the target.
class GifPixelSink {
public:
    GifPixelSink(uint32_t* target, int targetWidth, int targetHeight, int imageWidth, int imageHeight, bool interlaced,
                 const uint32_t* palette, int transparent, int channel)
        : target_(target), targetWidth_(targetWidth), targetHeight_(targetHeight), imageWidth_(imageWidth),
          imageHeight_(imageHeight), interlaced_(interlaced), palette_(palette), transparent_(transparent),
          channel_(channel) {}

    bool Full() const { return row_ >= imageHeight_; }

    // A clipped pixel still advances x_, so the pixels after it keep their places. The old alpha
    // is removed first, so a channel outside 0 to 2 leaves alpha 0.
    void Put(uint8_t index) {
        if (Full()) return;
        if (x_ < targetWidth_ && row_ < targetHeight_) {
            uint32_t& px = target_[static_cast<size_t>(row_) * static_cast<size_t>(targetWidth_) + static_cast<size_t>(x_)];
            px &= 0x00FFFFFFu;
            if (index == transparent_) {
                px = 0;
            } else if (channel_ >= 0 && channel_ <= 2) {
                // Channel 0 shifts by 16, 1 by 8 and 2 by 0: entry 0xFF204060 gives 0x40 for
                // channel 1.
                uint32_t value = (palette_[index] >> (16 - 8 * channel_)) & 0xFF;
                px |= value << kPixelAlphaShift;
            }
        }
        if (++x_ == imageWidth_) {
            x_ = 0;
            NextRow();
        }
    }

private:
    void NextRow() {
        if (!interlaced_) {
            row_++;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        row_ += kStep[pass_];
        // A loop, because a short image may have no row in a pass: height 3 gives rows 0, 2, 1.
        // Height 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. After the last pass row_
        // stays past the end, which Full tests.
        while (row_ >= imageHeight_ && pass_ < 3) {
            pass_++;
            row_ = kStart[pass_];
        }
    }

    uint32_t* target_;
    int targetWidth_, targetHeight_;
    int imageWidth_, imageHeight_;
    bool interlaced_;
    const uint32_t* palette_;
    int transparent_;
    int channel_;
    int x_ = 0;
    int row_ = 0;
    int pass_ = 0;
};

// Each table entry is an earlier code plus one byte. When the codes run out or make no sense,
// decoding just stops and the remaining target pixels keep their values.
void DecodeLzw(file::Handle file, int minCodeSize, GifPixelSink& sink) {
    // Literal codes must be bytes; other sizes decode nothing.
    if (minCodeSize < 1 || minCodeSize > 8) return;
    // With minCodeSize 2 the literals are 0 to 3, clear is 4, the end code 5, and entries start at
    // 6 with 3-bit codes.
    const int clear = 1 << minCodeSize;
    const int endCode = clear + 1;
    const int firstFree = clear + 2;
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t stack[kMaxCodes + 1];

    GifCodeReader reader(file);
    int width = minCodeSize + 1;
    int nextFree = firstFree;
    int prev = -1;
    while (!sink.Full()) {
        int code = reader.Next(width);
        // A code above nextFree has no entry yet; refusing it keeps the unset part of prefix and
        // suffix from being read.
        if (code < 0 || code == endCode || code > nextFree) return;
        if (code == clear) {
            width = minCodeSize + 1;
            nextFree = firstFree;
            prev = -1;
            continue;
        }
        // A full table takes no more entries: decoding ends at the next code.
        if (nextFree >= kMaxCodes) return;
        if (prev < 0 && code >= clear) return;  // nothing to extend yet

        int sp = 0;
        // A code equal to nextFree names the entry this step is about to make: the previous string
        // plus that string's first byte. After a clear with minCodeSize 2, codes 1 and 6 put 1,
        // then 1, 1, and entry 6 becomes prefix 1, suffix 1.
        int current = code == nextFree ? prev : code;
        // The walk finds the bytes last to first, and the stack turns them round. A prefix is
        // always a smaller code than its entry, so the walk ends and fits the stack.
        while (current >= clear) {
            stack[sp++] = suffix[current];
            current = prefix[current];
        }
        stack[sp++] = static_cast<uint8_t>(current);
        uint8_t first = static_cast<uint8_t>(current);
        while (sp > 0) sink.Put(stack[--sp]);
        if (code == nextFree) sink.Put(first);

        if (prev >= 0) {
            prefix[nextFree] = static_cast<uint16_t>(prev);
            suffix[nextFree] = first;
            nextFree++;
            // Entries 6 and 7 use up the 3-bit codes: nextFree becomes 8 and the next code is read
            // with 4 bits.
            if (nextFree == (1 << width) && width < 12) width++;
        }
        prev = code;
    }
}

}  // namespace

// Here width and height are inputs: the GIF's screen must match them exactly. Every null return
// comes before the target is touched.
DecodedPixels DecodeGIF(file::Handle file, int& width, int& height, int& /*bits*/, uint32_t* target, int channel) {
    if (!file || !target) return nullptr;
    uint8_t header[6];
    if (file::Read(header, 1, 6, file) != 6) return nullptr;
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return nullptr;

    uint8_t screen[7];
    if (file::Read(screen, 1, 7, file) != 7) return nullptr;
    if (ReadInt16(screen) != width || ReadInt16(screen + 2) != height) return nullptr;
    uint32_t global[256] = {};
    bool hasGlobal = (screen[4] & 0x80) != 0;
    if (hasGlobal && !ReadPalette(file, screen[4], global)) return nullptr;

    int transparent = -1;
    for (;;) {
        uint8_t c;
        if (file::Read(&c, 1, 1, file) != 1) return nullptr;
        if (c == ',') break;
        if (c == ';') return nullptr;
        if (c != '!') continue;
        uint8_t label;
        if (file::Read(&label, 1, 1, file) != 1) return nullptr;
        uint8_t block[256] = {};
        bool firstBlock = true;
        bool netscape = false;
        for (;;) {
            int n = ReadGifSubBlock(file, block);
            if (n < 0) return nullptr;
            if (n == 0) break;
            if (label == 0xF9 && firstBlock) {
                if (block[0] & 1) transparent = block[3];
            } else if (label == 0xFF) {
                if (firstBlock) {
                    netscape = n == 11 && std::memcmp(block, "NETSCAPE2.0", 11) == 0;
                } else if (netscape) {
                    int loops = block[1] | block[2] << 8;  // read, not used
                    (void)loops;
                }
            }
            firstBlock = false;
        }
    }

    uint8_t descriptor[9];
    if (file::Read(descriptor, 1, 9, file) != 9) return nullptr;
    int imageWidth = ReadInt16(descriptor + 4);
    int imageHeight = ReadInt16(descriptor + 6);
    int flags = descriptor[8];
    if (imageWidth <= 0 || imageHeight <= 0) return nullptr;
    uint32_t local[256] = {};
    const uint32_t* palette = nullptr;
    if (flags & 0x80) {
        if (!ReadPalette(file, flags, local)) return nullptr;
        palette = local;
    } else if (hasGlobal) {
        palette = global;
    }
    if (!palette) return nullptr;

    uint8_t minCodeSize;
    // From here on the result is Merged, even when the data ends early.
    if (file::Read(&minCodeSize, 1, 1, file) != 1) return DecodedPixels::Merged();
    GifPixelSink sink(target, width, height, imageWidth, imageHeight, (flags & 0x40) != 0, palette, transparent,
                      channel);
    DecodeLzw(file, minCodeSize, sink);
    return DecodedPixels::Merged();
}
