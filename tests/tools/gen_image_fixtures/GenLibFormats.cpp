// PNG fixtures through libpng and JPEG fixtures through libjpeg's compressor,
// with their reference decodes; the companion fixtures; and main().
#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>

#include "GenCommon.h"

namespace gen {

// ---------------------------------------------------------------------------
// PNG

namespace {

// Defaults give plain 8-bit RGB without interlacing. EncodePng writes the palette and transparency
// chunks only when these vectors are filled, so a palette colour type needs its palette set by the
// caller.
struct PngOptions {
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    double gamma = 0;  // 0: no gAMA chunk
    std::vector<png_color> palette;
    Bytes trns;
};

// libpng calls this for each piece of output. The I/O pointer is the Bytes that EncodePng handed
// to png_set_write_fn, so the file grows in memory.
void PngWriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered, so there is nothing to flush. It is still passed, because libpng would
// otherwise fall back to a default flush that takes the I/O pointer for a FILE.
void PngFlush(png_structp) {}

// rows: packed rows as libpng expects them for the options' type and depth.
Bytes EncodePng(const PngOptions& s, int w, int h, const std::vector<Bytes>& rows) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point. Die ends the process, so neither the
    // structs nor the half-written vector need cleaning up here.
    if (setjmp(png_jmpbuf(png))) Die("libpng write failed");
    png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
    png_set_IHDR(png, info, w, h, s.depth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    // Writes the chunks that precede the pixels, so palette, transparency and gamma have to be set
    // before this call.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    // The pointers refer to the caller's rows without copying them. There must be h rows, each
    // long enough for w pixels at the chosen type and depth, as nothing here checks it.
    for (const Bytes& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    // Takes the whole picture at once and runs the seven Adam7 passes itself when interlacing is
    // on, so callers pass full rows either way.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A read position in a file held in memory. The bytes belong to the caller and have to outlive the
// decode.
struct PngReader {
    const Bytes* data;
    size_t pos;
};

void PngReadFromVector(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in DecodePngReference, so the copy below
    // never runs past the end of the data.
    if (r->pos + length > r->data->size()) png_error(png, "short");
    std::memcpy(out, r->data->data() + r->pos, length);
    r->pos += length;
}

// Splits the picture into one vector per row, with no padding. This matches libpng's layout only
// for 8-bit samples whose channel count agrees with the colour type.
std::vector<Bytes> RowsOf(const Image& img) {
    std::vector<Bytes> rows;
    size_t rowBytes = static_cast<size_t>(img.width) * img.channels;
    for (int y = 0; y < img.height; y++)
        rows.emplace_back(img.data.begin() + static_cast<long>(y * rowBytes),
                          img.data.begin() + static_cast<long>((y + 1) * rowBytes));
    return rows;
}

// Grey samples of `depth` bits packed most significant first.
std::vector<Bytes> PackedGreyRows(const Image& grey, int depth) {
    std::vector<Bytes> rows;
    int perByte = 8 / depth;
    for (int y = 0; y < grey.height; y++) {
        // Rounds up so that a partly filled last byte gets its place: 45 pixels take 6 bytes at
        // depth 1, 12 at depth 2 and 23 at depth 4. The unused low bits stay zero.
        Bytes row(static_cast<size_t>((grey.width + perByte - 1) / perByte), 0);
        for (int x = 0; x < grey.width; x++) {
            // Keeps the top bits of the sample: 200 at depth 2 becomes 200 >> 6 = 3.
            int v = grey.At(x, y)[0] >> (8 - depth);
            // The leftmost pixel goes to the highest bits. At depth 2, x = 5 is the second pixel
            // of byte 1, so the shift is 8 - 2 * 2 = 4 and the value 3 becomes 0x30.
            row[x / perByte] |= static_cast<uint8_t>(v << (8 - depth * (x % perByte + 1)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Turns grey, RGB or RGBA samples into 0xAARRGGBB words, opaque where there is no alpha. Any other
// channel count takes the RGBA branch and reads four samples per pixel, so a two-channel picture
// must not be passed in.
std::vector<uint32_t> WordsOf(const Image& img) {
    std::vector<uint32_t> words;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            const uint8_t* p = img.At(x, y);
            switch (img.channels) {
                case 1: words.push_back(Argb(255, p[0], p[0], p[0])); break;
                case 3: words.push_back(Argb(255, p[0], p[1], p[2])); break;
                default: words.push_back(Argb(p[3], p[0], p[1], p[2])); break;
            }
        }
    return words;
}

}  // namespace

Image DecodePngReference(const Bytes& file) {
    // Reading starts behind the 8-byte signature. png_set_sig_bytes below tells libpng the same
    // number, and the two have to agree.
    PngReader reader{&file, 8};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) Die("libpng reference decode failed");
    png_set_read_fn(png, &reader, PngReadFromVector);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 w, h;
    int depth, type;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    // From here on the transforms bring every type to 8 bits per sample, which is what Image
    // holds. Palettes turn into RGB, grey below 8 bits is widened, and a tRNS chunk becomes a real
    // alpha channel.
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    double gamma;
    // Without a gAMA chunk the variable stays unset, hence the second branch. There 2.2 x 0.45455
    // is about 1, so samples come out practically unchanged, while a file gamma of 1.0 gives a
    // product of 2.2 and visibly brighter samples.
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.2, gamma);
    else
        png_set_gamma(png, 2.2, 0.45455);
    // Lets libpng merge the Adam7 passes into full rows. It has to be requested before
    // png_read_update_info, which settles the output layout.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The channel count is asked for after the update, so it describes the transformed rows: a
    // palette picture with transparency reports 4, not 1.
    Image img{static_cast<int>(w), static_cast<int>(h), png_get_channels(png, info), {}};
    img.data.resize(static_cast<size_t>(w) * h * img.channels);
    std::vector<png_bytep> rows;
    // These point straight into img.data, so the vector must already have its final size and must
    // not be resized until the read is done.
    for (png_uint_32 y = 0; y < h; y++) rows.push_back(img.At(0, static_cast<int>(y)));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return img;
}

// RowsOf packs by the picture's own channel count, so the picture must have exactly one channel to
// match the grey colour type.
Bytes EncodeGreyPng(const Image& grey, bool interlaced) {
    PngOptions s;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.interlaced = interlaced;
    return EncodePng(s, grey.width, grey.height, RowsOf(grey));
}

Bytes EncodeRgbPng(const Image& rgb) {
    PngOptions s;
    return EncodePng(s, rgb.width, rgb.height, RowsOf(rgb));
}

Bytes EncodeRgbaPng(const Image& rgba) {
    PngOptions o;
    o.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    return EncodePng(o, rgba.width, rgba.height, RowsOf(rgba));
}

void WritePngFixtures(const Output& out) {
    const int w = 45, h = 29;
    // Encodes with the shared w and h, so the rows must fit that size. The expected words come
    // from decoding the very bytes just written, not from the source picture, and so include gamma
    // and expansion.
    auto write = [&](const std::string& name, const PngOptions& s, const std::vector<Bytes>& rows, bool expected) {
        Bytes file = EncodePng(s, w, h, rows);
        out.File(name, file);
        if (expected) {
            Image ref = DecodePngReference(file);
            out.ExpectWords(name, ref.width, ref.height, WordsOf(ref));
        }
        return file;
    };
    Image rgb = Synthetic(w, h, 3, 41);
    Image rgba = Synthetic(w, h, 4, 42);
    Image grey = Synthetic(w, h, 1, 43);
    PngOptions s;
    write("png/rgb.png", s, RowsOf(rgb), true);
    s.interlaced = true;
    write("png/adam7.png", s, RowsOf(rgb), true);
    s = {};
    // Close to neutral for the 2.2 screen gamma of the reference decode; the 1.0 case below is the
    // one where the samples really change.
    s.gamma = 0.45455;
    write("png/gamma045.png", s, RowsOf(rgb), true);
    s.gamma = 1.0;
    write("png/gamma10.png", s, RowsOf(rgb), true);
    s = {};
    s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    write("png/rgba.png", s, RowsOf(rgba), true);
    s = {};
    s.colourType = PNG_COLOR_TYPE_GRAY;
    write("png/grey8.png", s, RowsOf(grey), true);
    for (int depth : {1, 2, 4}) {
        // The colour type is still grey from the fixture above; only the depth changes between
        // rounds.
        s.depth = depth;
        write("png/grey" + std::to_string(depth) + ".png", s, PackedGreyRows(grey, depth), true);
    }
    {
        // 16 bits per channel: the low byte differs from the high one.
        s = {};
        s.depth = 16;
        std::vector<Bytes> rows;
        for (int y = 0; y < h; y++) {
            Bytes row;
            // x counts samples, not pixels, so it runs to w * 3. Each sample is stored high byte
            // first, as PNG requires.
            for (int x = 0; x < w * 3; x++) {
                row.push_back(rgb.data[static_cast<size_t>(y) * w * 3 + x]);
                row.push_back(static_cast<uint8_t>(x * 7 + y));
            }
            rows.push_back(row);
        }
        write("png/rgb16.png", s, rows, true);
    }
    {
        s = {};
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        // 64 colours. Red climbs to 252 and green falls to 66, while blue wraps at 256: entry 24
        // gives 264, stored as 8.
        for (int i = 0; i < 64; i++)
            s.palette.push_back({static_cast<png_byte>(i * 4), static_cast<png_byte>(255 - i * 3), static_cast<png_byte>(i * 11)});
        std::vector<Bytes> rows;
        for (int y = 0; y < h; y++) {
            Bytes row;
            // The remainder keeps every index inside the 64-entry palette.
            for (int x = 0; x < w; x++) row.push_back(static_cast<uint8_t>((x * 3 + y * 5) % 64));
            rows.push_back(row);
        }
        write("png/palette.png", s, rows, true);
        // Only the first 40 entries get an alpha, from 0 to 234; PNG treats the other 24 as
        // opaque. The palette and rows are those of the previous fixture.
        for (int i = 0; i < 40; i++) s.trns.push_back(static_cast<uint8_t>(i * 6));
        write("png/palette_trns.png", s, rows, true);
    }
    {
        s = {};
        s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        Image ga = Synthetic(w, h, 2, 44);
        // Written without expected pixels: the reference would have two channels, which WordsOf
        // does not handle.
        write("png/grey_alpha.png", s, RowsOf(ga), false);
    }
    {
        // One column past the decoder's limit of 16384.
        s = {};
        s.colourType = PNG_COLOR_TYPE_GRAY;
        out.File("png/too_wide.png", EncodePng(s, 16385, 1, RowsOf(Synthetic(16385, 1, 1, 45))));
    }
    {
        s = {};
        Bytes file = EncodePng(s, w, h, RowsOf(rgb));
        // Signature, chunk length, chunk type and 13 data bytes, then the last of four CRC bytes:
        // index 32. Flipping one bit there leaves the header values intact, and only the checksum
        // disagrees.
        file[8 + 4 + 4 + 13 + 3] ^= 0x01;  // the header chunk's CRC
        out.File("png/bad_crc.png", file);
    }
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

// The luma sampling factors apply only to three-channel pictures. Their default of 2 x 2, against
// 1 x 1 for chroma, gives 4:2:0.
struct JpegOptions {
    int quality = 85;
    bool baseline = true;  // false allows 16-bit quantisation tables (SOF1)
    int h0 = 2, v0 = 2;    // luma sampling
    bool progressive = false;
    int restartInterval = 0;
    bool cmyk = false;
};

Bytes EncodeJpeg(const Image& img, const JpegOptions& s) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Has to be in place before the compressor is created, as creation can already report errors.
    // The standard handler prints the message and exits the process, so no setjmp is needed.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one and enlarges it as needed. The pointer and size
    // are final only after jpeg_finish_compress, and the memory is then the caller's to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(img.width);
    cinfo.image_height = static_cast<JDIMENSION>(img.height);
    cinfo.input_components = img.channels;
    // A four-channel picture needs the cmyk option, or the colour space would not match the
    // component count. This must be set before jpeg_set_defaults, which derives the file's colour
    // space from it.
    cinfo.in_color_space = img.channels == 1 ? JCS_GRAYSCALE : s.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.quality, s.baseline ? TRUE : FALSE);
    if (img.channels == 3) {
        cinfo.comp_info[0].h_samp_factor = s.h0;
        cinfo.comp_info[0].v_samp_factor = s.v0;
        cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
        cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    }
    cinfo.restart_interval = static_cast<unsigned int>(s.restartInterval);
    // Builds the scan script from the components, so it comes after jpeg_set_defaults has set them
    // up.
    if (s.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    size_t rowBytes = static_cast<size_t>(img.width) * img.channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&img.data[cinfo.next_scanline * rowBytes]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    // jpeg_destroy_compress leaves this buffer alone, so it is freed here once copied.
    std::free(buffer);
    return out;
}

// Position of the first marker 0xFF m, or npos.
size_t FindMarker(const Bytes& b, uint8_t m, size_t from = 2) {
    // A plain byte scan that does not step by segment lengths, so a matching pair inside a
    // segment's payload counts too. In the coded data a 0xFF value is followed by 0x00, so only
    // true markers match there. The default start skips the two-byte start marker.
    for (size_t i = from; i + 1 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == m) return i;
    return std::string::npos;
}

// Looks for a baseline, then an extended, then a progressive frame. The result is the position of
// the 0xFF, so the byte that names the frame type is one further on.
size_t FindFrame(const Bytes& b) {
    for (uint8_t m : {0xC0, 0xC1, 0xC2}) {
        size_t at = FindMarker(b, m);
        if (at != std::string::npos) return at;
    }
    Die("no frame marker");
    return 0;
}

}  // namespace

Image DecodeJpegReference(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // These choices go between reading the header, which fills in defaults, and starting the
    // decode. They pin down the reference: the accurate integer transform, chroma samples repeated
    // rather than smoothly interpolated, and no smoothing between blocks.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Image img{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
              cinfo.output_components, {}};
    img.data.resize(static_cast<size_t>(img.width) * img.height * img.channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = img.At(0, static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return img;
}

Bytes EncodeJpegRgb(const Image& rgb) { return EncodeJpeg(rgb, JpegOptions{}); }

void WriteJpegFixtures(const Output& out) {
    // Name and bytes are separate, so a fixture can be given the expected pixels of a different
    // file, as the junk case below does.
    auto expect = [&](const std::string& name, const Bytes& file) {
        Image ref = DecodeJpegReference(file);
        out.Expect(name, fixtures::Expected{ref.width, ref.height, ref.channels, ref.data});
    };
    // Returns the encoded bytes so that later steps can inspect them or make damaged copies.
    auto write = [&](const std::string& name, const Image& img, const JpegOptions& s) {
        Bytes file = EncodeJpeg(img, s);
        out.File(name, file);
        expect(name, file);
        return file;
    };

    // Neither 61 nor 45 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly covered by the picture.
    Image colour = Synthetic(61, 45, 3, 51);
    Image grey = Synthetic(61, 45, 1, 52);
    JpegOptions s;
    write("jpeg/grey.jpg", grey, s);
    for (auto [h0, v0, name] : {std::tuple{1, 1, "h1v1"}, {2, 1, "h2v1"}, {1, 2, "h1v2"}, {2, 2, "h2v2"}}) {
        s.h0 = h0;
        s.v0 = v0;
        write(std::string("jpeg/") + name + ".jpg", colour, s);
    }
    s = {};
    // Quality 3 scales the quantisation tables by 1666 percent, so an entry of 16 becomes 267.
    // That does not fit a byte, and with baseline off libjpeg may write 16-bit entries.
    s.quality = 3;
    s.baseline = false;
    Bytes sof1 = write("jpeg/sof1_16bit.jpg", colour, s);
    // libjpeg picks the frame type itself, so this confirms that the settings really gave the
    // extended frame the fixture stands for.
    if (FindMarker(sof1, 0xC1) == std::string::npos) Die("no SOF1 frame");
    s = {};
    s.progressive = true;
    write("jpeg/progressive.jpg", colour, s);
    write("jpeg/progressive_grey.jpg", grey, s);
    s.h0 = s.v0 = 1;
    // At 1 x 1 sampling a row has 8 blocks, so an interval of 5 puts restarts in the middle of
    // rows. Progressive mode is still on from above.
    s.restartInterval = 5;
    write("jpeg/progressive_h1v1_restart.jpg", colour, s);
    s = {};
    // With 16 x 16 units the picture is 4 x 3 = 12 units, so an interval of 3 yields three restart
    // markers, 0xD0 to 0xD2. The renumbering step below relies on the first two.
    s.restartInterval = 3;
    Bytes restart = write("jpeg/restart.jpg", colour, s);
    write("jpeg/tiny_1x1.jpg", Synthetic(1, 1, 3, 53), JpegOptions{});
    {
        // Pure noise at the finest quantisation: Huffman codes of up to 16
        // bits and coefficients with many extra bits, so the entropy decoder
        // leaves its one-step look-up for the longer walks.
        s = {};
        s.quality = 100;
        for (int channels : {1, 3}) {
            Image noise{64, 48, channels, Bytes(static_cast<size_t>(64) * 48 * channels)};
            Rng rng(channels == 1 ? 59 : 60);
            for (uint8_t& b : noise.data) b = static_cast<uint8_t>(rng.Below(256));
            write(channels == 1 ? "jpeg/noise_grey_q100.jpg" : "jpeg/noise_h2v2_q100.jpg", noise, s);
        }
    }
    // One pixel wider than a 16-pixel unit, so the second unit holds a single real column.
    write("jpeg/h2v2_17x13.jpg", Synthetic(17, 13, 3, 54), JpegOptions{});
    write("jpeg/wide_8192x8.jpg", Synthetic(8192, 8, 3, 55), JpegOptions{});
    write("jpeg/tall_8x8192.jpg", Synthetic(8, 8192, 3, 56), JpegOptions{});
    // One pixel beyond the sizes above; these two are written without expected pixels.
    out.File("jpeg/wide_8193x8.jpg", EncodeJpeg(Synthetic(8193, 8, 3, 57), JpegOptions{}));
    out.File("jpeg/tall_8x8193.jpg", EncodeJpeg(Synthetic(8, 8193, 3, 58), JpegOptions{}));

    Bytes base = EncodeJpeg(colour, JpegOptions{});
    for (int junk : {511, 512}) {
        Bytes file;
        // The remainder keeps every junk byte below 250, so no 0xFF appears that could pass for a
        // marker.
        for (int i = 0; i < junk; i++) file.push_back(static_cast<uint8_t>(i * 7 % 250));
        Append(file, base);
        std::string name = "jpeg/junk" + std::to_string(junk) + ".jpg";
        out.File(name, file);
        // The expected pixels come from the file without its junk. The 512-byte variant gets none.
        if (junk == 511) expect(name, base);
    }
    // Frame types by byte surgery on the frame marker.
    for (auto [marker, name] : {std::pair{0xC9, "sof9"}, {0xC3, "sof3"}, {0xCA, "sof10"}, {0xCB, "sof11"}}) {
        Bytes file = base;
        // Only the type byte changes; the rest of the frame and the coded data remain those of the
        // base file.
        file[FindFrame(file) + 1] = static_cast<uint8_t>(marker);
        out.File(std::string("jpeg/") + name + ".jpg", file);
    }
    {
        // An arithmetic-conditioning segment before the frame.
        Bytes file = base;
        // The length field of 4 counts itself plus two payload bytes. The segment is inserted at
        // offset 2, directly after the start marker.
        Bytes dac = {0xFF, 0xCC, 0x00, 0x04, 0x00, 0x10};
        file.insert(file.begin() + 2, dac.begin(), dac.end());
        out.File("jpeg/dac.jpg", file);
    }
    {
        Image cmyk = Synthetic(32, 24, 4, 59);
        JpegOptions c;
        c.cmyk = true;
        out.File("jpeg/cmyk.jpg", EncodeJpeg(cmyk, c));
    }
    {
        // The second restart marker renumbered.
        Bytes file = restart;
        size_t first = FindMarker(file, 0xD0);
        size_t second = FindMarker(file, 0xD1, first + 2);
        // Checking after both searches is enough: if the first marker is absent, first + 2 wraps
        // round to 1, and the test still stops on first.
        if (first == std::string::npos || second == std::string::npos) Die("no restart markers");
        // The sequence now reads 0xD0, 0xD2, 0xD2.
        file[second + 1] = 0xD2;
        out.File("jpeg/rst_renumbered.jpg", file);
    }
    {
        // The first Huffman table claims two 1-bit codes and keeps its total:
        // the longer codes no longer fit.
        Bytes file = base;
        size_t dht = FindMarker(file, 0xC4);
        uint8_t* counts = &file[dht + 5];  // after marker, length and class byte: lengths 1..16
        // counts[i] is the number of codes of length i + 1, so the search starts at 3-bit codes.
        // Counts beginning 0, 1, 5 turn into 2, 1, 3: the total still matches the symbol list, but
        // the two 1-bit codes use up the whole code space.
        int from = 2;
        while (from < 16 && counts[from] < 2) from++;
        if (from == 16) Die("no count to move");
        counts[from] -= 2;
        counts[0] += 2;
        out.File("jpeg/dht_oversubscribed.jpg", file);
    }
    {
        Bytes file = EncodeJpeg(colour, JpegOptions{});
        size_t sos = FindMarker(file, 0xDA);
        // Keeps everything up to the scan marker and 60 percent of what follows: of 1000 bytes
        // from there on, 600 remain. The end marker is lost.
        file.resize(sos + (file.size() - sos) * 6 / 10);
        out.File("jpeg/cut_in_scan.jpg", file);
    }
}

// ---------------------------------------------------------------------------
// Companions: a JPEG and the picture that holds its alpha.

void WriteCompanionFixtures(const Output& out) {
    // One JPEG serves all the cases, with its colours taken from the reference decode. The cases
    // differ only in the companion files beside it and in the alpha handed to expected().
    const int w = 35, h = 27;
    Image colour = Synthetic(w, h, 3, 61);
    Bytes jpeg = EncodeJpegRgb(colour);
    Image ref = DecodeJpegReference(jpeg);
    // Takes one alpha per pixel, rows top to bottom.
    auto expected = [&](const std::vector<int>& alpha) {
        // -1: the whole pixel cleared.
        std::vector<uint32_t> words;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = ref.At(x, y);
                int a = alpha[static_cast<size_t>(y) * w + x];
                words.push_back(a < 0 ? 0 : Argb(a, p[0], p[1], p[2]));
            }
        return words;
    };

    out.File("companion/alone.jpg", jpeg);
    out.ExpectWords("companion/alone.jpg", w, h, expected(std::vector<int>(static_cast<size_t>(w) * h, 255)));

    // GIF: alpha from the palette's red; index 2 transparent.
    Image indices{w, h, 1, Bytes(static_cast<size_t>(w) * h)};
    std::vector<uint32_t> palette;
    // Red runs from 0 to 252 in steps of 36 while green and blue stay fixed, so an alpha taken
    // from another channel would not match. Index 3, for example, means alpha 108.
    for (int i = 0; i < 8; i++) palette.push_back(static_cast<uint32_t>(i * 36) << 16 | 0x00AA55u);
    std::vector<int> gifAlpha;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int index = (x / 4 + y / 3) % 8;
            indices.At(x, y)[0] = static_cast<uint8_t>(index);
            // The top byte of a palette word is zero, so the shift leaves red alone.
            gifAlpha.push_back(index == 2 ? -1 : static_cast<int>(palette[index] >> 16));
        }
    Bytes gif = EncodeGif(indices, palette, 2);
    out.File("companion/gif_alpha.jpg", jpeg);
    out.File("companion/gif_alpha.gif", gif);
    out.ExpectWords("companion/gif_alpha.jpg", w, h, expected(gifAlpha));

    // PNG: an interlaced grey picture.
    Image grey = Synthetic(w, h, 1, 62);
    Bytes png = EncodeGreyPng(grey, true);
    Image greyRef = DecodePngReference(png);
    // Needs the reference decode to have one channel, so that its bytes are exactly one alpha per
    // pixel.
    std::vector<int> pngAlpha(greyRef.data.begin(), greyRef.data.end());
    out.File("companion/png_alpha.jpg", jpeg);
    out.File("companion/png_alpha.png", png);
    out.ExpectWords("companion/png_alpha.jpg", w, h, expected(pngAlpha));

    // Both: the GIF wins.
    out.File("companion/both.jpg", jpeg);
    out.File("companion/both.gif", gif);
    out.File("companion/both.png", png);
    out.ExpectWords("companion/both.jpg", w, h, expected(gifAlpha));

    // An RGB companion is not used: the JPEG stays opaque.
    out.File("companion/rgb_png.jpg", jpeg);
    out.File("companion/rgb_png.png", EncodeRgbPng(colour));
    out.ExpectWords("companion/rgb_png.jpg", w, h, expected(std::vector<int>(static_cast<size_t>(w) * h, 255)));
}

}  // namespace gen

// The scene and effect textures each have their own switch and folder, and those runs end early. A
// plain folder argument writes the codec and companion fixtures instead. Wrong usage returns 2,
// while a failure reported through Die exits with 1.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--scene") == 0) {
        gen::WriteSceneFixtures(gen::Output(argv[2]));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--fx") == 0) {
        gen::WriteFxFixtures(gen::Output(argv[2]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_image_fixtures OUTPUT_FOLDER | --scene SCENE_FOLDER | --fx FX_FOLDER\n");
        return 2;
    }
    gen::Output out(argv[1]);
    gen::WriteTgaFixtures(out);
    gen::WriteGifFixtures(out);
    gen::WritePngFixtures(out);
    gen::WriteJpegFixtures(out);
    gen::WritePsdFixtures(out);
    gen::WriteDdsFixtures(out);
    gen::WriteCompanionFixtures(out);
    return 0;
}
