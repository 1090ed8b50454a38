// imgdecode IN OUT.png: decodes IN as the engine makes textures from files
// (extension rules and alpha companions included), writes the picture as an
// RGBA PNG and prints "WxH bits=B"; prints "no image" and exits 1 otherwise.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "gfx/ImageFile.h"
#include "platform/sys/Fs.h"

namespace {

// libpng hands over the stream in pieces, so each call appends to the vector registered as the io
// pointer in EncodePng.
void WriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// libpng jumps back here on failure: nothing in this frame has a destructor.
bool EncodePng(png_bytep* rows, int width, int height, std::vector<uint8_t>* encoded) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A null info skips setjmp. Otherwise any libpng error in the calls below returns here a
    // second time with a nonzero value, so this must come before them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, encoded, WriteToVector, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const char* path, const uint32_t* pixels, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        uint32_t p = pixels[i];
        // Pixels hold alpha in the top byte, then red, green and blue, while PNG wants R, G, B, A:
        // 0x80FF4020 becomes FF 40 20 80.
        rgba[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    // The row pointers point into rgba, which must not be resized until encoding ends. Both
    // vectors live in this frame, so a libpng jump inside EncodePng skips no destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++) rows[y] = &rgba[static_cast<size_t>(y) * width * 4];
    std::vector<uint8_t> encoded;
    // Encoding finishes in memory before the file is opened, so a failed encode leaves an existing
    // output file untouched.
    if (!EncodePng(rows.data(), width, height, &encoded)) return false;

    FILE* out = platform::Open(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(encoded.data(), 1, encoded.size(), out) == encoded.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // errors from flushing buffered data.
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgdecode IN OUT.png\n");
        return 2;
    }
    int width = 0, height = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = DecodeImageFile(argv[1], width, height, bits);
    if (!pixels) {
        std::printf("no image\n");
        return 1;
    }
    bool written = WritePng(argv[2], pixels.get(), width, height);
    // Exit code 2 covers bad usage and failed output, keeping 1 for an input that gave no image.
    if (!written) {
        std::fprintf(stderr, "imgdecode: cannot write %s\n", argv[2]);
        return 2;
    }
    std::printf("%dx%d bits=%d\n", width, height, bits);
    return 0;
}
