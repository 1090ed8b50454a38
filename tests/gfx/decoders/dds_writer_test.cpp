// Our DDS writer against our DDS reader: a saved texture reads back exactly,
// a cut file or an impossible header reads as nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/ImageFile.h"
#include "platform/d3dx/Dds.h"
#include "tests/common/TempDir.h"

namespace {

namespace d3d = platform::d3d;
using platform::Result;

// A one-level texture in memory whose rows are further apart than its width.
class MemoryTexture final : public d3d::Texture {
public:
    // The pitch is in bytes and must be at least width * 4, which nothing here checks. The buffer
    // starts as 0xEE throughout, so row padding that leaked into a saved file would show up as
    // non-zero bytes.
    MemoryTexture(uint32_t width, uint32_t height, int32_t pitch)
        : width_(width), height_(height), pitch_(pitch), bytes_(static_cast<size_t>(pitch) * height, 0xEE) {}

    uint32_t GetLevelCount() override { return 1; }
    Result GetLevelDesc(uint32_t level, d3d::SurfaceDesc* desc) override {
        if (level != 0) return d3d::D3DERR_INVALIDCALL;
        desc->format = d3d::D3DFMT_A8R8G8B8;
        desc->type = d3d::D3DRTYPE_SURFACE;
        desc->width = width_;
        desc->height = height_;
        return platform::S_OK;
    }
    Result GetSurfaceLevel(uint32_t, d3d::Surface**) override { return d3d::D3DERR_INVALIDCALL; }
    // Locks the whole surface whatever rectangle or flags are passed. A second lock before the
    // unlock is refused, so code that locks twice fails instead of sharing the buffer unnoticed.
    Result LockRect(uint32_t level, d3d::LockedRect* locked, const d3d::Rect*, uint32_t) override {
        if (level != 0 || locks_ > 0 || refuseLocks) return d3d::D3DERR_INVALIDCALL;
        ++locks_;
        locked->pitch = pitch_;
        locked->bits = bytes_.data();
        return platform::S_OK;
    }
    // Refuses an unlock without a lock, which keeps the counter from going below zero and hiding
    // an unbalanced pair.
    Result UnlockRect(uint32_t) override {
        if (locks_ == 0) return d3d::D3DERR_INVALIDCALL;
        --locks_;
        return platform::S_OK;
    }
    Result SetPrivateData(const platform::Guid&, const void*, uint32_t, uint32_t) override {
        return d3d::D3DERR_INVALIDCALL;
    }
    Result GetPrivateData(const platform::Guid&, void*, uint32_t*) override { return d3d::D3DERR_NOTFOUND; }
    Result FreePrivateData(const platform::Guid&) override { return d3d::D3DERR_NOTFOUND; }

    // Steps down by pitch and across by four bytes: with a pitch of 268, pixel (1, 1) starts at
    // byte 272. The coordinates are not checked, so they must lie inside the texture.
    void Set(uint32_t x, uint32_t y, uint32_t word) {
        std::memcpy(&bytes_[static_cast<size_t>(y) * pitch_ + x * 4], &word, 4);
    }
    int locks() const { return locks_; }
    // Set by a test to make every later LockRect fail, as an unreadable texture would.
    bool refuseLocks = false;

private:
    // Private, so a plain delete does not compile outside the class and the object has to go
    // through Release().
    ~MemoryTexture() override = default;

    uint32_t width_, height_;
    int32_t pitch_;
    std::vector<uint8_t> bytes_;
    // Stays 0 or 1, because LockRect refuses to nest; 0 after a save means that the writer gave
    // its lock back.
    int locks_ = 0;
};

// Lets unique_ptr drop its reference through Release(), since its default deleter cannot reach the
// private destructor.
struct TextureDeleter {
    void operator()(MemoryTexture* t) const { t->Release(); }
};

// Copies the four bytes in host order, which equals the file's little-endian order on a
// little-endian machine. The caller must make sure that at + 4 is within the string.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST(DecodersTest, DdsWriterFilesReadBackExactlyAndBrokenOnesReadAsNothing) {
    testutil::TempDir dir;
    // Pitch 268 for 256 bytes of pixels: a writer that ignored the pitch would shift each row
    // after the first by 12 more bytes.
    std::unique_ptr<MemoryTexture, TextureDeleter> texture(new MemoryTexture(64, 32, 64 * 4 + 12));
    std::vector<uint32_t> words;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Gives each pixel its own word, as x * 4 (at most 252) and y * 8 (at most 248) each
            // fit a byte and differ for each column and row. Pixel (5, 3) becomes 0x14180608, so
            // swapped channels, rows or columns cannot go unnoticed.
            const uint32_t w = (x * 4) << 24 | (y * 8) << 16 | (x ^ y) << 8 | (x + y);
            texture->Set(x, y, w);
            words.push_back(w);
        }
    const std::string path = dir / "saved.dds";
    ASSERT_EQ(platform::d3dx::SaveTextureToFile(path.c_str(), platform::d3dx::D3DXIFF_DDS, texture.get(), nullptr),
              platform::S_OK);
    EXPECT_EQ(texture->locks(), 0);

    const std::string bytes = testutil::ReadFile(path);
    // 4 bytes of magic, 124 of header and 8192 of pixels make 8320. With the row padding written
    // out it would be 8704. This has to be an ASSERT, since the reads below index into the string.
    ASSERT_EQ(bytes.size(), 128u + 64 * 32 * 4);
    EXPECT_EQ(bytes.substr(0, 4), "DDS ");
    // Pairs of offset and value, with offsets counted from the header's start after the magic,
    // hence the 4 added below. Offset 16 holds 256, the packed row length, not the texture's pitch
    // of 268.
    const uint32_t header[][2] = {{0, 124},   {4, 0x100F},        {8, 32},      {12, 64},       {16, 256},
                                  {72, 32},   {76, 0x41},         {84, 32},     {88, 0xFF0000}, {92, 0xFF00},
                                  {96, 0xFF}, {100, 0xFF000000u}, {104, 0x1000}};
    for (const auto& field : header) EXPECT_EQ(Word(bytes, 4 + field[0]), field[1]) << "header offset " << field[0];

    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels(DecodeImageFile(path.c_str(), w, h, bits));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bits, 32);
    // Compares against the words kept while filling the texture, so alpha and row order have to
    // survive the round trip too.
    EXPECT_EQ(std::vector<uint32_t>(pixels.get(), pixels.get() + 64 * 32), words);

    // Cut in the pixels, and a header asking for 65535 x 65535 over the same bytes.
    const std::string cut = dir.Write("cut.dds", bytes.substr(0, bytes.size() - 1));
    // A single missing byte is enough: the reader must return null, not a picture with an unfilled
    // last pixel.
    EXPECT_EQ(DecodeImageFile(cut.c_str(), w, h, bits), nullptr);
    std::string huge = bytes;
    const uint32_t side = 65535;
    // Height and then width, at file offsets 12 and 16. The pixels would need 17,179,344,900
    // bytes, which does not fit in 32 bits, so a size computed in 32-bit arithmetic would wrap to
    // a smaller number.
    std::memcpy(&huge[4 + 8], &side, 4);
    std::memcpy(&huge[4 + 12], &side, 4);
    const std::string hugePath = dir.Write("huge.dds", huge);
    EXPECT_EQ(DecodeImageFile(hugePath.c_str(), w, h, bits), nullptr);
}

TEST(DecodersTest, DdsWriterRefusesWhatItCannotWrite) {
    testutil::TempDir dir;
    std::unique_ptr<MemoryTexture, TextureDeleter> texture(new MemoryTexture(32, 32, 128));
    using platform::d3dx::D3DXIFF_DDS;
    using platform::d3dx::SaveTextureToFile;
    // A null path, a null texture and a format other than DDS are errors of the caller and give
    // D3DERR_INVALIDCALL, unlike the E_FAIL of the failures further down.
    EXPECT_EQ(SaveTextureToFile(nullptr, D3DXIFF_DDS, texture.get(), nullptr), d3d::D3DERR_INVALIDCALL);
    EXPECT_EQ(SaveTextureToFile((dir / "a.dds").c_str(), D3DXIFF_DDS, nullptr, nullptr), d3d::D3DERR_INVALIDCALL);
    EXPECT_EQ(SaveTextureToFile((dir / "a.dds").c_str(), static_cast<platform::d3dx::ImageFileFormat>(3), texture.get(),
                                nullptr),
              d3d::D3DERR_INVALIDCALL);
    // The arguments are valid here but the file cannot be created, so the code is E_FAIL; the
    // writer does not make missing folders.
    EXPECT_EQ(SaveTextureToFile((dir / "no/such/folder/a.dds").c_str(), D3DXIFF_DDS, texture.get(), nullptr),
              platform::E_FAIL);
    EXPECT_EQ(texture->locks(), 0);
    // From here on LockRect fails, which takes the writer down its path for a texture it cannot
    // read.
    texture->refuseLocks = true;
    EXPECT_EQ(SaveTextureToFile((dir / "b.dds").c_str(), D3DXIFF_DDS, texture.get(), nullptr), platform::E_FAIL);
    // A refused or failed save must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.dds"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.dds"));
}

}  // namespace
