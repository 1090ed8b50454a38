// Decoding an image file by its name, as textures are made from files.
#pragma once

#include <cstdint>
#include <memory>

// Opens path through the virtual file layer and decodes it by the first of
// ".tga", ".dds", ".png", ".jpg", ".psd" found anywhere in the path (exact case,
// in that order of precedence: "a.png.tga" is TGA, "A.PNG" nothing).
// A JPEG takes its alpha from a companion: the path with its first ".jpg" and
// everything after it replaced by ".gif", else by ".png"; without one it stays
// opaque. A DDS file is its 128-byte header (magic not compared; height at 8,
// width at 12 of the header) followed by width x height 0xAARRGGBB words.
// Answers the pixels with width, height and bits, or null for a missing file,
// an unknown extension or a file that does not decode.
std::unique_ptr<uint32_t[]> DecodeImageFile(const char* path, int& width, int& height, int& bits);

// The picture size of an image file: (-1, -1) for a null or empty path, a
// missing file or an unknown extension. Files are decoded completely to learn
// their size, except DDS files and PNG files, of which only the header is read
// (a PNG whose header is not one the decoder takes is decoded).
void GetImageFileSize(const char* path, int& width, int& height);
