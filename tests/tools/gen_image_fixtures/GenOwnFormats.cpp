// Our own writers: TGA, GIF (with its LZW coder), PSD and DDS fixtures.
#include <algorithm>
#include <cmath>

#include "GenCommon.h"

namespace gen {

// ---------------------------------------------------------------------------
// TGA

namespace {

// The defaults describe an uncompressed 24-bit file with no id and no colour map. The length
// fields and the map bytes are set separately and nothing checks them against each other, so a
// caller that fills map must set mapLength and mapBits to match.
struct TgaLayout {
    int type = 2;
    int depth = 24;
    bool topFirst = false;
    Bytes id;
    int mapType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapBits = 0;
    Bytes map;
};

// Writes the 18 fixed header bytes, then the id, then the colour map, which is the order a reader
// has to skip them in before the pixels. The id length goes into one byte, so an id can have at
// most 255 bytes.
Bytes TgaHeader(const TgaLayout& s, int w, int h) {
    Bytes b;
    b.push_back(static_cast<uint8_t>(s.id.size()));
    b.push_back(static_cast<uint8_t>(s.mapType));
    b.push_back(static_cast<uint8_t>(s.type));
    Put16LE(b, s.mapFirst);
    Put16LE(b, s.mapLength);
    b.push_back(static_cast<uint8_t>(s.mapBits));
    // Two zero words for the x and y origin.
    Put16LE(b, 0);
    Put16LE(b, 0);
    Put16LE(b, w);
    Put16LE(b, h);
    b.push_back(static_cast<uint8_t>(s.depth));
    // Bit 0x20 marks the first stored row as the top one. The low four bits count the alpha bits,
    // so a 32-bit file says 8 and every other depth says 0.
    b.push_back(static_cast<uint8_t>((s.topFirst ? 0x20 : 0) | (s.depth == 32 ? 8 : 0)));
    Append(b, s.id);
    Append(b, s.map);
    return b;
}

// Run-length packets over pixels of `size` bytes each.
Bytes TgaRle(const Bytes& pixels, int size) {
    Bytes out;
    // Pixels are seen as one flat list without a width, so a packet may cross from one row into
    // the next.
    size_t count = pixels.size() / size;
    auto same = [&](size_t a, size_t b) { return std::equal(&pixels[a * size], &pixels[a * size] + size, &pixels[b * size]); };
    size_t i = 0;
    while (i < count) {
        // A packet stores its count minus one in seven bits, hence the limit of 128 pixels here
        // and for literals.
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) run++;
        if (run >= 2) {
            // The high bit marks a run: five equal pixels give 0x84 followed by the pixel once.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), &pixels[i * size], &pixels[i * size] + size);
            i += run;
            continue;
        }
        // The first pixel is known to differ from its successor or to be the last. The literal
        // then grows until the next pixel would start a pair. For A B C C it stops after B, giving
        // 0x01 A B and then the run 0x81 C.
        size_t lit = 1;
        while (i + lit < count && lit < 128 && !(i + lit + 1 < count && same(i + lit, i + lit + 1))) lit++;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), &pixels[i * size], &pixels[i * size] + lit * size);
        i += lit;
    }
    return out;
}

// A picture with flat areas (runs) and detail (literals), RGBA.
Image TgaSource(int w, int h) {
    Image img = Synthetic(w, h, 4, 7);
    // Every other 6 by 4 cell is painted flat. Cell colours depend on the cell's position, and for
    // the 37 by 23 picture they peak at 240 and 150, so the casts lose nothing. The alpha of 128
    // makes a dropped alpha channel visible in the 32-bit files.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if ((x / 6 + y / 4) % 2 == 0) {
                uint8_t* p = img.At(x, y);
                p[0] = static_cast<uint8_t>(40 * (x / 6));
                p[1] = 200;
                p[2] = static_cast<uint8_t>(30 * (y / 4));
                p[3] = 128;
            }
    return img;
}

// Produces the pixel bytes as the file stores them: blue, green, red and, at depth 32, alpha. Rows
// run from the bottom up unless topFirst is set, so the flag passed here must match the one in the
// header.
Bytes TrueColourPixels(const Image& src, int depth, bool topFirst) {
    Bytes b;
    for (int row = 0; row < src.height; row++) {
        int y = topFirst ? row : src.height - 1 - row;
        for (int x = 0; x < src.width; x++) {
            const uint8_t* p = src.At(x, y);
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
            if (depth == 32) b.push_back(p[3]);
        }
    }
    return b;
}

// The words always run from the top row down, whatever the row order of the file, so the top and
// bottom variants share one expectation. At depth 24 the source alpha is dropped and 255 is
// expected instead.
std::vector<uint32_t> TrueColourExpected(const Image& src, int depth) {
    std::vector<uint32_t> words;
    for (int y = 0; y < src.height; y++)
        for (int x = 0; x < src.width; x++) {
            const uint8_t* p = src.At(x, y);
            words.push_back(Argb(depth == 32 ? p[3] : 255, p[0], p[1], p[2]));
        }
    return words;
}

}  // namespace

void WriteTgaFixtures(const Output& out) {
    const int w = 37, h = 23;
    Image src = TgaSource(w, h);

    for (int depth : {24, 32}) {
        for (bool rle : {false, true}) {
            for (bool top : {false, true}) {
                TgaLayout s;
                s.type = rle ? 10 : 2;
                s.depth = depth;
                s.topFirst = top;
                Bytes pixels = TrueColourPixels(src, depth, top);
                Bytes file = TgaHeader(s, w, h);
                // The run-length coder needs the pixel size in bytes, 3 or 4, so that it compares
                // whole pixels rather than single bytes.
                Append(file, rle ? TgaRle(pixels, depth / 8) : pixels);
                std::string name = "tga/t" + std::to_string(s.type) + "_" + std::to_string(depth) +
                                   (top ? "_top.tga" : "_bottom.tga");
                out.File(name, file);
                out.ExpectWords(name, w, h, TrueColourExpected(src, depth));
            }
        }
    }

    // Truecolour with an id field, and with a colour map to skip.
    {
        TgaLayout s;
        s.id = {'q', 'h', ' ', 't', 'e', 's', 't'};
        Bytes file = TgaHeader(s, w, h);
        Append(file, TrueColourPixels(src, 24, false));
        out.File("tga/id7_24.tga", file);
        out.ExpectWords("tga/id7_24.tga", w, h, TrueColourExpected(src, 24));

        // Five entries of three bytes make the 15 filler bytes between header and pixels. The
        // expectation is that of the plain 24-bit file, so a reader that fails to skip the map
        // shifts every pixel.
        TgaLayout m;
        m.mapType = 1;
        m.mapLength = 5;
        m.mapBits = 24;
        m.map = Bytes(15, 0x5A);
        file = TgaHeader(m, w, h);
        Append(file, TrueColourPixels(src, 24, false));
        out.File("tga/t2_24_map.tga", file);
        out.ExpectWords("tga/t2_24_map.tga", w, h, TrueColourExpected(src, 24));
    }

    // Colour-mapped: a 256-entry map of 3-byte entries; entry 5 holds 10, 20, 30.
    Bytes map(256 * 3);
    for (int i = 0; i < 256; i++) {
        map[i * 3] = static_cast<uint8_t>(i);
        map[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        // The product wraps at 256, so entry 40 stores 280 - 256 = 24.
        map[i * 3 + 2] = static_cast<uint8_t>(i * 7);
    }
    // Entry 5 starts at byte 5 * 3 = 15. Its three values differ, so swapped channels show up.
    map[15] = 10;
    map[16] = 20;
    map[17] = 30;
    Bytes indices(static_cast<size_t>(w) * h);
    Rng rng(3);
    // Index 5 fills stretches of five pixels, which gives the run-length variant real runs, while
    // random indices fill the rest and give it literals.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) indices[static_cast<size_t>(y) * w + x] = (x / 5 + y) % 3 == 0 ? 5 : static_cast<uint8_t>(rng.Below(256));
    // Looks each index up in the map and, when flipped, reads the rows from the last to the first.
    // The entry bytes reach Argb in stored order, unlike truecolour pixels, whose first stored
    // byte is blue.
    auto mapped = [&](bool flipped) {
        std::vector<uint32_t> words;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int sy = flipped ? h - 1 - y : y;
                const uint8_t* e = &map[indices[static_cast<size_t>(sy) * w + x] * 3];
                words.push_back(Argb(255, e[0], e[1], e[2]));  // entry bytes written in reverse
            }
        return words;
    };
    {
        TgaLayout s;
        s.type = 1;
        s.depth = 8;
        s.mapType = 1;
        s.mapLength = 256;
        s.mapBits = 24;
        s.map = map;
        Bytes file = TgaHeader(s, w, h);
        // The indices are stored with row 0 first although topFirst is unset, and mapped(false)
        // expects them in that same order. Truecolour files with topFirst unset are expected to
        // come out with their stored rows reversed.
        Append(file, indices);
        out.File("tga/t1_8.tga", file);
        out.ExpectWords("tga/t1_8.tga", w, h, mapped(false));

        // The same layout with seven id bytes, which now stand between the header and the map, so
        // the map has to be found by the id length.
        s.id = {'i', 'd', '-', 'f', 'i', 'e', 'l'};
        file = TgaHeader(s, w, h);
        Append(file, indices);
        out.File("tga/id7_8.tga", file);
        out.ExpectWords("tga/id7_8.tga", w, h, mapped(false));

        // Run-length, first row at the top: still flipped.
        TgaLayout r = s;
        // The copy still carries the id of the file before, so it is cleared to leave the
        // run-length coding and the row flag as the only changes from the first mapped file.
        r.id.clear();
        r.type = 9;
        r.topFirst = true;
        file = TgaHeader(r, w, h);
        Append(file, TgaRle(indices, 1));
        out.File("tga/t9_8.tga", file);
        out.ExpectWords("tga/t9_8.tga", w, h, mapped(true));
    }

    // A 16-entry map from entry 2: indices outside give opaque black.
    {
        TgaLayout s;
        s.type = 1;
        s.depth = 8;
        s.mapType = 1;
        s.mapFirst = 2;
        s.mapLength = 16;
        s.mapBits = 24;
        // Sixteen entries of three bytes, taken from the start of the big map, so file index 2
        // refers to map entry 0.
        s.map.assign(map.begin(), map.begin() + 48);
        Bytes small(static_cast<size_t>(w) * h);
        std::vector<uint32_t> words;
        for (size_t i = 0; i < small.size(); i++) {
            // Indices cycle through 0 to 20: 0 and 1 lie below the map, 2 to 17 inside it, 18 to
            // 20 above it. Index 7 becomes entry 5 and so 10, 20, 30.
            small[i] = static_cast<uint8_t>(i % 21);
            int e = small[i] - 2;
            if (e < 0 || e >= 16)
                words.push_back(Argb(255, 0, 0, 0));
            else
                words.push_back(Argb(255, map[e * 3], map[e * 3 + 1], map[e * 3 + 2]));
        }
        Bytes file = TgaHeader(s, w, h);
        Append(file, small);
        out.File("tga/map16_8.tga", file);
        out.ExpectWords("tga/map16_8.tga", w, h, words);

        // The same indices with two-byte entries, so the map shrinks to 16 * 2 = 32 bytes. No
        // expected words are given for this file.
        s.mapBits = 16;
        s.map.assign(32, 0);
        file = TgaHeader(s, w, h);
        Append(file, small);
        out.File("tga/map_bits16_8.tga", file);
    }

    // Nulls: depth 16, a cut file, a packet past the last pixel.
    {
        TgaLayout s;
        s.depth = 16;
        Bytes file = TgaHeader(s, w, h);
        // Two bytes per pixel, so the file has its full length and only the depth sets it apart.
        Append(file, Bytes(static_cast<size_t>(w) * h * 2, 0x33));
        out.File("tga/depth16.tga", file);

        TgaLayout t;
        file = TgaHeader(t, w, h);
        Append(file, TrueColourPixels(src, 24, false));
        // Ten bytes are the last three pixels and one byte of a fourth, so the data ends inside a
        // pixel.
        file.resize(file.size() - 10);
        out.File("tga/cut.tga", file);

        TgaLayout r;
        r.type = 10;
        Bytes pixels = TrueColourPixels(src, 24, false);
        // The picture has 37 * 23 = 851 pixels, so the valid packets cover 846 and the run of ten
        // would reach 856.
        pixels.resize(pixels.size() - 3 * 5);  // five pixels short...
        file = TgaHeader(r, w, h);
        Append(file, TgaRle(pixels, 3));
        file.push_back(0x80 | 9);  // ...then a run of ten
        file.insert(file.end(), {1, 2, 3});
        out.File("tga/rle_past_end.tga", file);
    }
}

// ---------------------------------------------------------------------------
// GIF

namespace {

// One entry for each emitted code, clear and end codes included. GifFile uses the list to work out
// how far a decoder gets when the data is cut.
struct LzwCode {
    long endBit;       // bit position after the code
    long pixelsAfter;  // pixels the decoder has produced after it
};

struct LzwStream {
    Bytes data;
    std::vector<LzwCode> codes;
    long decodedPixels = 0;  // what the decoder produces before it stops
};

// LSB-first LZW with clear and end codes; code widths follow the decoder's
// table. Without clearWhenFull the table fills and the coder goes on at 12 bits.
LzwStream LzwEncode(const Bytes& indices, int minCodeSize, bool clearWhenFull) {
    // With a minimum code size of 4, codes 0 to 15 stand for the indices themselves, 16 is clear,
    // 17 is end and 18 is the first table entry. Each index must therefore be below 1 <<
    // minCodeSize.
    const int clear = 1 << minCodeSize, end = clear + 1, firstFree = clear + 2;
    LzwStream s;
    // Fewer than 8 bits remain after each code and a code adds at most 12, so 32 bits are ample.
    uint32_t acc = 0;
    int accBits = 0;
    long bitPos = 0;
    // A model of the decoder's table runs beside the encoder's. The decoder adds nothing for the
    // first code after a clear and so stays one entry behind, which is why the code width must
    // come from decNext and not from encNext.
    int decWidth = minCodeSize + 1, decNext = firstFree;
    bool decPrev = false, decAlive = true;
    long pixels = 0;

    // Writes the code at the current width and only then updates the decoder model, so a change of
    // width applies from the next code on. The length is the number of indices the code stands
    // for, 0 for clear and end.
    auto emit = [&](int code, int length) {
        acc |= static_cast<uint32_t>(code) << accBits;
        accBits += decWidth;
        bitPos += decWidth;
        while (accBits >= 8) {
            s.data.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            accBits -= 8;
        }
        if (code == clear) {
            decWidth = minCodeSize + 1;
            decNext = firstFree;
            decPrev = false;
        } else if (code != end && decAlive) {
            // A code that arrives when the table already has 4096 entries stops the modelled
            // decoder, and the pixel count freezes from there. With clearWhenFull this is not
            // reached, because the clear code goes out right after the code that brings decNext to
            // 4096.
            if (decNext >= 4096) {
                decAlive = false;
            } else {
                pixels += length;
                s.decodedPixels = pixels;
                if (decPrev) {
                    decNext++;
                    // With a minimum code size of 4, the first 15 codes after a clear take 5 bits.
                    // The fifteenth brings decNext to 32, so the sixteenth takes 6. The width
                    // stays at 12 once it gets there.
                    if (decNext == (1 << decWidth) && decWidth < 12) decWidth++;
                }
                decPrev = true;
            }
        }
        s.codes.push_back({bitPos, pixels});
    };

    // Maps a prefix code and the next index to the code of the longer string, with -1 for none.
    // Codes stop at 4095, so they fit in 16 bits.
    std::vector<int16_t> dict(4096 * 256, -1);
    int encNext = firstFree;
    emit(clear, 0);
    // Takes the first index without a check, so the input must not be empty. From here on w is the
    // code of the string matched so far and wlen its length. For the indices 1 1 1 the codes are
    // 16, 1, 18, 17, and 18 is sent before the decoder has finished that entry.
    int w = indices[0], wlen = 1;
    for (size_t i = 1; i < indices.size(); i++) {
        int k = indices[i];
        int d = dict[static_cast<size_t>(w) * 256 + k];
        if (d >= 0) {
            w = d;
            wlen++;
            continue;
        }
        emit(w, wlen);
        // The new string is the one just sent plus k. When the table is full and no clear is
        // wanted, nothing is added and coding goes on with the entries already there.
        if (encNext < 4096) {
            dict[static_cast<size_t>(w) * 256 + k] = static_cast<int16_t>(encNext++);
        } else if (clearWhenFull) {
            emit(clear, 0);
            std::fill(dict.begin(), dict.end(), -1);
            encNext = firstFree;
        }
        // k was not part of the code just sent, so it starts the next string, also after a clear.
        w = k;
        wlen = 1;
    }
    // The loop always leaves a matched string unsent, so this code is needed even for a single
    // index.
    emit(w, wlen);
    emit(end, 0);
    // The last partial byte goes out with its unused high bits at zero.
    if (accBits > 0) s.data.push_back(static_cast<uint8_t>(acc));
    return s;
}

// Describes one single-image file. The indices passed with it must fill imageW by imageH, not the
// screen, and the colour tables need entries only for the indices used, since missing ones are
// treated as black. A negative transparent means none.
struct GifLayout {
    bool gif89 = true;
    int screenW = 40, screenH = 30;
    std::vector<uint32_t> global;  // RGB
    std::vector<uint32_t> local;
    int transparent = -1;
    bool gceWithoutTransparency = false;
    bool extensions = false;
    int imageW = 40, imageH = 30;
    bool interlaced = false;
    int minCodeSize = 4;
    bool clearWhenFull = true;
    double cut = 1.0;  // fraction of the LZW data kept
};

// Finds the GIF size field n, where the table holds 2 << n entries: 16 entries give 3, 5 entries
// give 2 (a table of 8) and 256 give 7.
int TableBits(size_t entries) {
    int n = 0;
    while ((2u << n) < entries) n++;
    return n;
}

// Pads the table with black up to the size its field announces. Without the padding a reader would
// take the bytes after a five-entry table as colours.
void PutTable(Bytes& b, const std::vector<uint32_t>& table) {
    size_t size = 2u << TableBits(table.size());
    for (size_t i = 0; i < size; i++) {
        uint32_t c = i < table.size() ? table[i] : 0;
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
    }
}

// A length byte holds at most 255, so 600 bytes become blocks of 255, 255 and 90. The closing zero
// is written even for empty data.
void PutSubBlocks(Bytes& b, const Bytes& data) {
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    b.push_back(0);
}

// Writes the file; answers how many pixels the decoder will place.
Bytes GifFile(const GifLayout& s, const Bytes& indices, long* placed) {
    Bytes b;
    AppendText(b, s.gif89 ? "GIF89a" : "GIF87a");
    Put16LE(b, s.screenW);
    Put16LE(b, s.screenH);
    // The top bit announces a global table and the low bits give its size, so 16 colours give
    // 0xF3. Without a table that bit stays clear.
    b.push_back(static_cast<uint8_t>(s.global.empty() ? 0x70 : 0xF0 | TableBits(s.global.size())));
    b.push_back(0);
    b.push_back(0);
    if (!s.global.empty()) PutTable(b, s.global);
    // Writes a comment, a looping block and a block with the unknown label 0x99 in two sub-blocks.
    // A reader gets through them only by following the sub-block lengths.
    if (s.extensions) {
        b.insert(b.end(), {0x21, 0xFE});
        PutSubBlocks(b, Bytes{'m', 'a', 'd', 'e', ' ', 'f', 'o', 'r', ' ', 't', 'e', 's', 't', 's'});
        b.insert(b.end(), {0x21, 0xFF, 11});
        AppendText(b, "NETSCAPE2.0");
        b.insert(b.end(), {3, 1, 0, 0, 0});
        b.insert(b.end(), {0x21, 0x99, 4, 1, 2, 3, 4, 2, 5, 6, 0});
        b.push_back(0x00);  // a stray byte between blocks
    }
    if (s.transparent >= 0 || s.gceWithoutTransparency) {
        b.insert(b.end(), {0x21, 0xF9, 4});
        b.push_back(s.transparent >= 0 ? 1 : 0);
        Put16LE(b, 10);
        // With transparency off the index is still 7, so a reader that ignores the flag byte would
        // wrongly treat colour 7 as transparent.
        b.push_back(static_cast<uint8_t>(s.transparent >= 0 ? s.transparent : 7));
        b.push_back(0);
    }
    b.push_back(',');
    Put16LE(b, 0);
    Put16LE(b, 0);
    Put16LE(b, s.imageW);
    Put16LE(b, s.imageH);
    b.push_back(static_cast<uint8_t>((s.local.empty() ? 0 : 0x80 | TableBits(s.local.size())) | (s.interlaced ? 0x40 : 0)));
    if (!s.local.empty()) PutTable(b, s.local);
    b.push_back(static_cast<uint8_t>(s.minCodeSize));
    LzwStream lzw = LzwEncode(indices, s.minCodeSize, s.clearWhenFull);
    *placed = lzw.decodedPixels;
    // Cuts the code data and counts only codes whose last bit is still there. With a minimum code
    // size of 4, keeping 10 bytes leaves 80 bits, enough for the clear code and 15 codes of 5
    // bits. End bits only rise, so the last code that fits sets the count.
    if (s.cut < 1.0) {
        size_t keep = static_cast<size_t>(lzw.data.size() * s.cut);
        lzw.data.resize(keep);
        *placed = 0;
        for (const LzwCode& c : lzw.codes)
            if (c.endBit <= static_cast<long>(keep) * 8) *placed = std::min(c.pixelsAfter, lzw.decodedPixels);
    }
    // Even cut data gets proper sub-blocks and a trailer, so the container stays well formed and
    // only the code stream ends early.
    PutSubBlocks(b, lzw.data);
    b.push_back(';');
    return b;
}

// The base target after the first `placed` indices are merged (channel red).
std::vector<uint32_t> GifExpected(const GifLayout& s, const Bytes& indices, long placed) {
    // Every pixel starts from the shared base target. Pixels that the image doesn't reach, or that
    // come after the decoder stops, keep that value in the expectation.
    std::vector<uint32_t> target(static_cast<size_t>(s.screenW) * s.screenH);
    for (int y = 0; y < s.screenH; y++)
        for (int x = 0; x < s.screenW; x++) target[static_cast<size_t>(y) * s.screenW + x] = fixtures::GifBaseTarget(x, y);
    const std::vector<uint32_t>& palette = s.local.empty() ? s.global : s.local;
    std::vector<int> rows;
    // Maps stored rows to picture rows. For 19 rows the four passes give 0, 8, 16, then 4, 12,
    // then 2, 6, 10, 14, 18, then the odd rows.
    if (s.interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; p++)
            for (int y = start[p]; y < s.imageH; y += step[p]) rows.push_back(y);
    } else {
        for (int y = 0; y < s.imageH; y++) rows.push_back(y);
    }
    for (long i = 0; i < placed; i++) {
        int x = static_cast<int>(i % s.imageW);
        int y = rows[static_cast<size_t>(i / s.imageW)];
        // Pixels beyond the screen are dropped but still use up their index, so the following rows
        // stay aligned.
        if (x >= s.screenW || y >= s.screenH) continue;
        uint32_t& px = target[static_cast<size_t>(y) * s.screenW + x];
        int index = indices[static_cast<size_t>(i)];
        // A transparent index clears the whole word, not just the top byte.
        if (index == s.transparent) {
            px = 0;
        } else {
            uint32_t colour = static_cast<size_t>(index) < palette.size() ? palette[index] : 0;
            // Only the top byte is replaced, by the colour's red: colour 0x336699 over 0xFF102030
            // gives 0x33102030.
            px = (px & 0x00FFFFFFu) | ((colour >> 16) & 0xFF) << 24;
        }
    }
    return target;
}

// Red climbs evenly from 0 to 255, in steps of 17 for 16 colours, so up to 256 entries all differ
// in the one channel that is compared. Green and blue are random. n must be at least 2, because
// the ramp divides by n - 1.
std::vector<uint32_t> Palette(int n, uint32_t seed) {
    Rng rng(seed);
    std::vector<uint32_t> p;
    for (int i = 0; i < n; i++) p.push_back((static_cast<uint32_t>(i * 255 / (n - 1)) << 16) | (rng.Next() & 0xFFFF));
    return p;
}

// Noise keeps matched strings short and fills the code table quickly, whereas the 3 by 2 stepped
// pattern gives repeats. Both stay below colours.
Bytes Indices(int w, int h, int colours, uint32_t seed, bool noise) {
    Rng rng(seed);
    Bytes b(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(noise ? rng.Below(colours) : ((x / 3 + y / 2) % colours));
    return b;
}

}  // namespace

// Makes a one-image file whose screen and image sizes agree. The image must hold one index byte
// per pixel, each within the palette's code range.
Bytes EncodeGif(const Image& indices, const std::vector<uint32_t>& paletteRgb, int transparent) {
    GifLayout s;
    s.screenW = s.imageW = indices.width;
    s.screenH = s.imageH = indices.height;
    s.global = paletteRgb;
    s.transparent = transparent;
    // GIF doesn't allow a minimum code size below 2, so a two-colour palette uses 2 rather than 1.
    // Sixteen colours give 4 and 256 give 8.
    s.minCodeSize = std::max(2, TableBits(paletteRgb.size()) + 1);
    long placed;
    return GifFile(s, indices.data, &placed);
}

void WriteGifFixtures(const Output& out) {
    // GifFile must run before GifExpected, because it sets the count of pixels the expectation
    // depends on.
    auto write = [&](const std::string& name, const GifLayout& s, const Bytes& indices, bool expected) {
        long placed = 0;
        out.File(name, GifFile(s, indices, &placed));
        if (expected) out.ExpectWords(name, s.screenW, s.screenH, GifExpected(s, indices, placed));
    };

    {
        // Large enough for the table to fill: clear codes and every code width.
        GifLayout s;
        s.gif89 = false;
        s.screenW = s.imageW = 128;
        s.screenH = s.imageH = 96;
        s.global = Palette(16, 1);
        write("gif/gif87a.gif", s, Indices(128, 96, 16, 2, true), true);
    }
    GifLayout base;
    base.global = Palette(16, 3);
    Bytes pattern = Indices(40, 30, 16, 4, false);
    {
        GifLayout s = base;
        s.transparent = 3;
        write("gif/gif89a.gif", s, pattern, true);
    }
    {
        GifLayout s = base;
        s.local = Palette(16, 5);
        // Reversing makes red fall from 255 to 0 while the global table rises, so using the wrong
        // table changes the result.
        std::reverse(s.local.begin(), s.local.end());
        write("gif/local_table.gif", s, pattern, true);
    }
    {
        GifLayout s = base;
        s.screenW = s.imageW = 33;
        s.screenH = s.imageH = 19;
        s.interlaced = true;
        s.global = Palette(8, 6);
        // Must follow the change to eight colours, since the base value of 4 belongs to 16.
        s.minCodeSize = 3;
        write("gif/interlaced.gif", s, Indices(33, 19, 8, 7, true), true);
    }
    {
        GifLayout s = base;
        // Keeps 40 percent of the code bytes, so the pixels after the last whole code are expected
        // to show the base target.
        s.cut = 0.4;
        write("gif/early_end.gif", s, Indices(40, 30, 16, 8, true), true);
    }
    {
        // 256 colours of noise, no clear code: the table fills and decoding stops.
        GifLayout s;
        s.screenW = s.imageW = 160;
        s.screenH = s.imageH = 120;
        s.global = Palette(256, 9);
        s.minCodeSize = 8;
        s.clearWhenFull = false;
        write("gif/table_full.gif", s, Indices(160, 120, 256, 10, true), true);
    }
    {
        GifLayout s = base;
        s.screenH = 31;
        s.imageH = 31;
        write("gif/screen_mismatch.gif", s, Indices(40, 31, 16, 11, false), false);
    }
    {
        GifLayout s = base;
        s.global.clear();
        write("gif/no_table.gif", s, pattern, false);
    }
    {
        GifLayout s = base;
        // The image reaches ten columns and five rows past the 40 by 30 screen, and that part is
        // expected to be clipped.
        s.imageW = 50;
        s.imageH = 35;
        write("gif/larger.gif", s, Indices(50, 35, 16, 12, false), true);
    }
    {
        GifLayout s = base;
        // Only the top left 20 by 10 corner is covered, and the rest is expected to keep the base
        // target.
        s.imageW = 20;
        s.imageH = 10;
        write("gif/smaller.gif", s, Indices(20, 10, 16, 13, false), true);
    }
    {
        GifLayout s = base;
        s.extensions = true;
        s.gceWithoutTransparency = true;
        write("gif/extensions.gif", s, pattern, true);
    }
}

// ---------------------------------------------------------------------------
// PSD

namespace {

// The defaults describe an 8-bit, three-channel RGB file with raw data; the size must be set. In
// mode, 0 is bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK and 9 Lab. resourceLengthDelta makes the
// stated resource length differ from the bytes written.
struct PsdLayout {
    int version = 1;
    int channels = 3;
    int height = 0;
    int width = 0;
    int depth = 8;
    int mode = 3;
    Bytes colourData;
    Bytes resources;
    int resourceLengthDelta = 0;
    Bytes layers;
    int compression = 0;
    Bytes imageData;  // after the compression word
};

// Writes the 26-byte header, then colour data, resources and layers, each behind a 32-bit length,
// then the compression word and the image data. All numbers are big-endian, and nothing checks
// that the image data fits the header.
Bytes PsdFile(const PsdLayout& s) {
    Bytes b;
    AppendText(b, "8BPS");
    Put16BE(b, s.version);
    b.insert(b.end(), 6, 0);
    Put16BE(b, s.channels);
    Put32BE(b, s.height);
    Put32BE(b, s.width);
    Put16BE(b, s.depth);
    Put16BE(b, s.mode);
    Put32BE(b, static_cast<uint32_t>(s.colourData.size()));
    Append(b, s.colourData);
    Put32BE(b, static_cast<uint32_t>(s.resources.size() + s.resourceLengthDelta));
    Append(b, s.resources);
    Put32BE(b, static_cast<uint32_t>(s.layers.size()));
    Append(b, s.layers);
    Put16BE(b, s.compression);
    Append(b, s.imageData);
    return b;
}

Bytes Resource(int id, const std::string& name, const Bytes& data) {
    Bytes b;
    AppendText(b, "8BIM");
    Put16BE(b, id);
    b.push_back(static_cast<uint8_t>(name.size()));
    AppendText(b, name.c_str());
    // The length byte and the name together must take an even number of bytes. An empty name
    // therefore takes two, and "c" needs no padding.
    if (name.size() % 2 == 0) b.push_back(0);
    Put32BE(b, static_cast<uint32_t>(data.size()));
    Append(b, data);
    // The padding byte isn't counted in the stated size: five data bytes are announced as 5 but
    // take 6.
    if (data.size() % 2) b.push_back(0);
    return b;
}

// Planar raw data: each channel's samples, `bytes` per sample, big-endian.
Bytes Planes(const std::vector<std::vector<uint32_t>>& planes, int bytes) {
    Bytes b;
    for (const auto& plane : planes)
        for (uint32_t v : plane) {
            if (bytes == 2) b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        }
    return b;
}

Bytes PackBitsRow(const uint8_t* row, int n) {
    Bytes out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) run++;
        // Runs start at three because a pair costs two bytes either way. The header is 257 minus
        // the length, so 3 gives 254 and 128 gives 129.
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        int lit = 0;
        while (i + lit < n && lit < 128) {
            // Stops the literal where three equal bytes begin. This can't happen at the first
            // byte, or the run above would have been taken, so lit is at least 1. The row 1 2 2 3
            // 3 3 becomes 2, 1, 2, 2 and then 254, 3.
            if (i + lit + 2 < n && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]) break;
            lit++;
        }
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), row + i, row + i + lit);
        i += lit;
    }
    return out;
}

// PackBits image data: the row byte-count table, then the rows, channel by channel.
Bytes PackBitsPlanes(const std::vector<Bytes>& planes, int width, int height) {
    // The counts for every row of every channel come before any packed data, so both parts are
    // gathered separately and joined at the end. Each row is packed alone, so no run crosses a
    // row.
    Bytes table, rows;
    for (const Bytes& plane : planes)
        for (int y = 0; y < height; y++) {
            Bytes packed = PackBitsRow(&plane[static_cast<size_t>(y) * width], width);
            Put16BE(table, static_cast<uint32_t>(packed.size()));
            Append(rows, packed);
        }
    Append(table, rows);
    return table;
}

}  // namespace

void WritePsdFixtures(const Output& out) {
    const int w = 19, h = 11;
    const size_t n = static_cast<size_t>(w) * h;
    Image src = Synthetic(w, h, 4, 21);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w / 2; x++) src.At(x, y)[1] = 77;  // runs for PackBits
    std::vector<std::vector<uint32_t>> planes(4, std::vector<uint32_t>(n));
    std::vector<Bytes> planeBytes(4, Bytes(n));
    // The same samples are kept twice, as numbers for Planes and as bytes for the PackBits coder.
    for (size_t i = 0; i < n; i++)
        for (int c = 0; c < 4; c++) planes[c][i] = planeBytes[c][i] = src.data[i * 4 + c];
    std::vector<uint32_t> rgb(n), rgba(n);
    for (size_t i = 0; i < n; i++) {
        rgb[i] = Argb(255, planes[0][i], planes[1][i], planes[2][i]);
        rgba[i] = Argb(planes[3][i], planes[0][i], planes[1][i], planes[2][i]);
    }

    PsdLayout rgbLayout;
    rgbLayout.width = w;
    rgbLayout.height = h;
    rgbLayout.imageData = Planes({planes[0], planes[1], planes[2]}, 1);
    out.File("psd/rgb8_raw.psd", PsdFile(rgbLayout));
    out.ExpectWords("psd/rgb8_raw.psd", w, h, rgb);

    {
        PsdLayout s = rgbLayout;
        s.channels = 4;
        s.imageData = Planes(planes, 1);
        out.File("psd/rgba_raw.psd", PsdFile(s));
        s.compression = 1;
        s.imageData = PackBitsPlanes(planeBytes, w, h);
        out.File("psd/rgba_packbits.psd", PsdFile(s));
        out.ExpectWords("psd/rgba_packbits.psd", w, h, rgba);

        // A run that passes the end of its channel.
        PsdLayout g = rgbLayout;
        g.mode = 1;
        g.channels = 1;
        g.compression = 1;
        // The row table is present at its full 22 bytes, but all its counts are zero.
        g.imageData = Bytes(static_cast<size_t>(h) * 2, 0);
        // The channel has 19 * 11 = 209 samples, while the runs produce 249, as one of 128 and one
        // of 121. The second run crosses the end.
        for (size_t left = n + 40; left > 0;) {
            size_t run = std::min<size_t>(128, left);
            g.imageData.push_back(static_cast<uint8_t>(257 - run));
            g.imageData.push_back(9);
            left -= run;
        }
        out.File("psd/packbits_overrun.psd", PsdFile(g));
    }
    {
        // 16-bit grey: samples divided by 256.
        PsdLayout s = rgbLayout;
        s.mode = 1;
        s.channels = 1;
        s.depth = 16;
        std::vector<uint32_t> grey(n), expected(n);
        for (size_t i = 0; i < n; i++) {
            // The values wrap at 16 bits and use both bytes. Sample 1 is 977 and is expected as
            // 977 / 256 = 3, so swapped bytes would show.
            grey[i] = static_cast<uint32_t>((i * 977) & 0xFFFF);
            uint32_t v = grey[i] / 256;
            expected[i] = Argb(255, v, v, v);
        }
        s.imageData = Planes({grey}, 2);
        out.File("psd/grey16.psd", PsdFile(s));
        out.ExpectWords("psd/grey16.psd", w, h, expected);

        // Two raw grey channels: the first channel's plane.
        s.depth = 8;
        s.channels = 2;
        std::vector<uint32_t> g8(n), second(n, 200);
        for (size_t i = 0; i < n; i++) {
            g8[i] = static_cast<uint32_t>(i * 3 & 0xFF);
            expected[i] = Argb(255, g8[i], g8[i], g8[i]);
        }
        s.imageData = Planes({g8, second}, 1);
        out.File("psd/grey_2ch_raw.psd", PsdFile(s));
        out.ExpectWords("psd/grey_2ch_raw.psd", w, h, expected);
    }
    {
        // 16-bit raw RGB: the high byte of every sample.
        PsdLayout s = rgbLayout;
        s.depth = 16;
        std::vector<std::vector<uint32_t>> p16(3, std::vector<uint32_t>(n));
        // The high byte is the 8-bit sample and the low byte is varying filler, so the expected
        // words are the same as for the 8-bit file.
        for (size_t i = 0; i < n; i++)
            for (int c = 0; c < 3; c++) p16[c][i] = planes[c][i] << 8 | ((i * 31 + c) & 0xFF);
        s.imageData = Planes(p16, 2);
        out.File("psd/rgb16_raw.psd", PsdFile(s));
        out.ExpectWords("psd/rgb16_raw.psd", w, h, rgb);

        // PackBits with 16-bit samples is not decoded.
        s.compression = 1;
        s.imageData = PackBitsPlanes({planeBytes[0], planeBytes[1], planeBytes[2]}, w, h);
        out.File("psd/packbits_16bit.psd", PsdFile(s));
    }
    {
        PsdLayout s;
        s.width = 2;
        s.height = 2;
        s.mode = 4;
        s.channels = 4;
        // Four samples for each of four pixels, all 255, which means no ink in a PSD. The expected
        // grey is 253, not 255.
        s.imageData = Bytes(16, 255);
        out.File("psd/cmyk.psd", PsdFile(s));
        out.ExpectWords("psd/cmyk.psd", 2, 2, std::vector<uint32_t>(4, Argb(255, 253, 253, 253)));
    }
    {
        PsdLayout s;
        s.width = 2;
        s.height = 1;
        s.mode = 9;
        s.channels = 3;
        // Lightness is 255 and then 0, with both colour axes at their neutral 128, so the two
        // pixels are white and black.
        s.imageData = Planes({{255, 0}, {128, 128}, {128, 128}}, 1);
        out.File("psd/lab.psd", PsdFile(s));
    }
    {
        PsdLayout s = rgbLayout;
        s.mode = 2;
        s.channels = 1;
        // The table is planar: 256 reds, then 256 greens, then 256 blues. Pixel 1 has index 13 and
        // is expected as 13, 242, 65.
        s.colourData.resize(768);
        for (int i = 0; i < 256; i++) {
            s.colourData[i] = static_cast<uint8_t>(i);
            s.colourData[256 + i] = static_cast<uint8_t>(255 - i);
            s.colourData[512 + i] = static_cast<uint8_t>(i * 5);
        }
        std::vector<uint32_t> idx(n), expected(n);
        for (size_t i = 0; i < n; i++) {
            idx[i] = static_cast<uint32_t>((i * 13) & 0xFF);
            expected[i] = Argb(255, s.colourData[idx[i]], s.colourData[256 + idx[i]], s.colourData[512 + idx[i]]);
        }
        s.imageData = Planes({idx}, 1);
        // Written once without and once with resource 1046, which holds the number of colours,
        // here 256 as two big-endian bytes. Only the second file gets expected words.
        out.File("psd/indexed_no1046.psd", PsdFile(s));
        s.resources = Resource(1046, "", {1, 0});
        out.File("psd/indexed.psd", PsdFile(s));
        out.ExpectWords("psd/indexed.psd", w, h, expected);
    }
    {
        PsdLayout s = rgbLayout;
        s.version = 2;
        out.File("psd/version2.psd", PsdFile(s));
        // Starts again from the valid layout, so the version change doesn't carry over. The next
        // three files differ only in the compression word; the data stays raw.
        s = rgbLayout;
        s.compression = 2;
        out.File("psd/zip.psd", PsdFile(s));
        s.compression = 3;
        out.File("psd/zip_prediction.psd", PsdFile(s));
        s.compression = 4;
        out.File("psd/compression4.psd", PsdFile(s));
        s = rgbLayout;
        s.mode = 0;
        s.channels = 1;
        s.depth = 1;
        // One bit per pixel with each row rounded up to whole bytes: 19 pixels take 3 bytes, 33
        // bytes for the 11 rows.
        s.imageData = Bytes(static_cast<size_t>((w + 7) / 8) * h, 0xAA);
        out.File("psd/depth1.psd", PsdFile(s));
        s = rgbLayout;
        s.depth = 32;
        s.imageData = Bytes(n * 3 * 4, 0x40);
        out.File("psd/depth32.psd", PsdFile(s));
    }
    {
        PsdLayout s = rgbLayout;
        Bytes res = Resource(1005, "", Bytes{0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1});
        // An eight-letter name and five data bytes, so both paddings occur in one resource.
        // Skipping either one wrongly loses the resources after it.
        Append(res, Resource(4000, "odd name", Bytes{1, 2, 3, 4, 5}));
        Append(res, Resource(1037, "", Bytes{0, 0, 0, 30}));
        Append(res, Resource(1034, "c", Bytes{0, 1}));
        s.resources = res;
        out.File("psd/unknown_resource.psd", PsdFile(s));
        out.ExpectWords("psd/unknown_resource.psd", w, h, rgb);

        // The stated length is two bytes too long, so a reader that trusts it lands in the middle
        // of the layer section's length.
        s.resourceLengthDelta = 2;
        out.File("psd/resource_length_off.psd", PsdFile(s));

        PsdLayout l = rgbLayout;
        l.layers = Bytes(64, 0);
        Bytes file = PsdFile(l);
        // Keep the layer section's length but cut its bytes.
        size_t layerStart = 26 + 4 + 4 + 4;
        // The layer data starts at byte 38, after the header and three lengths. Twenty of its 64
        // announced bytes remain, and the image data is gone.
        file.resize(layerStart + 20);
        out.File("psd/layer_cut.psd", file);
    }
}

// ---------------------------------------------------------------------------
// DDS

namespace {

// Builds an uncompressed 32-bit file: the four-byte mark, a 124-byte header and then the words.
// The size in the header comes from w and h alone, so it may disagree with the number of words.
Bytes DdsFile(uint32_t w, uint32_t h, const std::vector<uint32_t>& words) {
    Bytes b;
    AppendText(b, "DDS ");
    Bytes header(124, 0);
    // Offsets count from the header's own start, so each field lies four bytes further on in the
    // file.
    auto put = [&header](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 124);
    put(4, 0x100F);  // caps, height, width, pitch, pixel format
    put(8, h);
    put(12, w);
    put(16, w * 4);
    // The pixel format block starts here with its own size of 32. Its bit count and four channel
    // masks below describe an ARGB word stored low byte first, the form in which the words are
    // written.
    put(72, 32);
    put(76, 0x41);  // RGB | ALPHAPIXELS
    put(84, 32);
    put(88, 0xFF0000);
    put(92, 0xFF00);
    put(96, 0xFF);
    put(100, 0xFF000000u);
    put(104, 0x1000);
    Append(b, header);
    for (uint32_t v : words) Put32LE(b, v);
    return b;
}

}  // namespace

void WriteDdsFixtures(const Output& out) {
    const int w = 64, h = 32;
    Image src = Synthetic(w, h, 4, 31);
    std::vector<uint32_t> words;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* p = src.At(x, y);
            words.push_back(Argb(p[3], p[0], p[1], p[2]));
        }
    Bytes file = DdsFile(w, h, words);
    out.File("dds/64x32.dds", file);
    out.ExpectWords("dds/64x32.dds", w, h, words);
    // Keeps the 128 bytes before the pixels and two bytes for each of the 2048 words, so the data
    // ends after 16 of the 32 rows.
    file.resize(128 + words.size() * 2);
    out.File("dds/cut.dds", file);
    // The stated size would need about 17 billion bytes of pixels, more than 32 bits can count,
    // while only four words follow.
    out.File("dds/huge_header.dds", DdsFile(65535, 65535, std::vector<uint32_t>(4, 0xFF00FF00u)));
}

}  // namespace gen
