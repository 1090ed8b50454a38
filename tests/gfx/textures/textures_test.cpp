// Textures: the name table and its reference counting, loading with padding,
// tiles of large pictures, grey, tinted and masked copies, screen copies,
// saving, and loading from several threads.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TextureTestSupport.h"
#include "gfx/RenderTarget.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Pages.h"

namespace textest {
namespace {

using platform::win::Rect;

// Follows textures from picture files or pixel arrays through the renderer's name table to their
// last release. Handles are compared to prove sharing, the counts returned by releases to prove
// ownership, and locked pixels to prove content. Finding or loading a name takes a reference, so
// the tests pair those calls with releases and often end by asking for an empty table. The helpers
// ahead of the tests recompute expected colours in double precision, independently of the
// renderer. Several tests remove the source file or read the log to tell a table hit from a fresh
// decode.
class TexturesTest : public TextureTest {};

// Expected grey of a picture pixel: luma x brightness, capped, alpha kept.
uint32_t Grey(uint32_t w, double brightness) {
    // The cap comes before the cut to an integer. For (200, 100, 50) at brightness 2 the luma is
    // 60 + 59 + 5.5 = 124.5, which gives 249.
    const double v = std::min(255.0, (0.3 * R(w) + 0.59 * G(w) + 0.11 * B(w)) * brightness);
    const auto g = static_cast<uint32_t>(v);
    return Argb(A(w), g, g, g);
}

// Expected picture pixel times 2 x luma / 255 of the mask, capped, with the mask's alpha.
uint32_t Modulated(uint32_t picture, uint32_t mask) {
    // A mask grey of 128 gives a factor of about 1.004, which nearly keeps the picture; 64 gives
    // about 0.5 and 255 gives 2. A channel of 200 under grey 64 becomes 100, and under 255 it is
    // capped at 255.
    const double e = 2.0 * (0.3 * R(mask) + 0.59 * G(mask) + 0.11 * B(mask)) / 255.0;
    auto c = [e](uint32_t v) { return static_cast<uint32_t>(std::min(255.0, v * e)); };
    return Argb(A(mask), c(R(picture)), c(G(picture)), c(B(picture)));
}

// The device texture behind a plain texture handle.
platform::d3d::Texture* DeviceTexture(int32_t handle) {
    // The result is a borrowed pointer: the query's reference is given back at once, so it stays
    // valid only while the handle or the device still holds the texture. An unknown handle or an
    // object that is not a texture gives null.
    platform::Unknown* object = platform::HandleTable::Lookup(handle);
    void* out = nullptr;
    if (!object || platform::Failed(object->QueryInterface(platform::d3d::IID_Texture, &out))) return nullptr;
    object->Release();  // the query's reference
    return static_cast<platform::d3d::Texture*>(out);
}

// Alpha exact, colour channels within one step (float against double arithmetic).
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
    // The operands are unsigned, so the smaller is taken from the larger to keep the difference
    // from wrapping.
    auto off = [](uint32_t a, uint32_t b) { return a > b ? a - b : b - a; };
    if (A(got) == A(want) && off(R(got), R(want)) <= 1 && off(G(got), G(want)) <= 1 && off(B(got), B(want)) <= 1)
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", got, want);
    return ::testing::AssertionFailure() << text;
}

TEST_F(TexturesTest, ANameLoadsOnceIsSharedAndItsLastReleaseForgetsIt) {
    const std::string path = WritePicture("shared.png", Pattern(40, 20, 1));
    const int32_t first = gfx_->LoadTexture(path.c_str());
    ASSERT_NE(first, -1);
    // The file is gone: a second load can only come from the table.
    std::filesystem::remove(path);
    const int32_t second = gfx_->LoadTexture(path.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(gfx_->GetTextureTableSize(), 1u);

    // The two loads hold two references, so this leaves one. FindTexture then takes another, which
    // is why two more releases follow before the count reaches 0.
    EXPECT_EQ(gfx_->ReleaseTexture(first), 1);
    EXPECT_EQ(gfx_->FindTexture(path.c_str()), first) << "still held once";
    EXPECT_EQ(gfx_->ReleaseTexture(first), 1);
    EXPECT_EQ(gfx_->ReleaseTexture(second), 0);
    // A width of -1 is the answer for a handle that no longer names a texture.
    EXPECT_EQ(gfx_->GetTextureSize(first).x, -1.0f) << "destroyed";
    EXPECT_EQ(gfx_->FindTexture(path.c_str()), -1);
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);
    // With both the file and the table entry gone, the load has nothing left to draw on.
    EXPECT_EQ(gfx_->LoadTexture(path.c_str()), -1);
}

TEST_F(TexturesTest, APictureIsPaddedWithOneEdgeColumnAndOneEdgeRow) {
    const Image picture = Pattern(300, 200, 2);
    const int32_t handle = gfx_->LoadTexture(WritePicture("wide.png", picture).c_str());
    ASSERT_NE(handle, -1);
    // Each side grows to a power of two on its own: 300 to 512 and 200 to 256.
    const math::vector2 size = gfx_->GetTextureSize(handle);
    EXPECT_EQ(size.x, 512.0f);
    EXPECT_EQ(size.y, 256.0f);
    const Image tex = ReadTexture(handle);
    ASSERT_FALSE(tex.Empty());
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) ASSERT_EQ(tex.At(x, y), picture.At(x, y)) << x << "," << y;
        // The extra column repeats the picture's last one, so filtering at the right edge blends
        // with the same colour instead of the empty padding.
        ASSERT_EQ(tex.At(300, y), tex.At(299, y)) << "row " << y;
    }
    // The loop runs to 300 inclusive, so the corner where the edge column meets the edge row is
    // checked too.
    for (int x = 0; x <= 300; ++x) ASSERT_EQ(tex.At(x, 200), tex.At(x, 199)) << "column " << x;
    gfx_->ReleaseTexture(handle);

    // Exactly one column and one row of padding are written.
    std::vector<uint32_t> dst(32 * 32, 0xDEADBEEFu);
    const uint32_t src[6] = {1, 2, 3, 4, 5, 6};
    // The last argument is the destination pitch in bytes, 32 pixels of 4. Row 0 becomes 1, 2, 3,
    // 3, row 1 becomes 4, 5, 6, 6, and row 2 repeats row 1, so index 32 x 2 + 3 holds the corner's
    // 6 and row 3 keeps the marker.
    Gfx::CopyPixelsWithEdge(dst.data(), src, 3, 2, 32 * 4);
    const std::vector<uint32_t> rows(dst.begin(), dst.begin() + 5);
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2, 3, 3, 0xDEADBEEFu}));
    EXPECT_EQ(dst[32 * 2 + 3], 6u);
    EXPECT_EQ(dst[32 * 2 + 4], 0xDEADBEEFu);
    EXPECT_EQ(dst[32 * 3], 0xDEADBEEFu);
}

// A padded texture's store: the device holds about its picture's bytes (the
// picture and its edge), not the padded size's; the size, the pitch and what
// a lock of the whole texture reads are the padded texture's, and then only
// the pages its picture rows and edge row hold are resident (a row's padding
// of a page or more past its picture and edge stays out, as the rows below
// its edge row do); its release gives the device's store bytes back to where
// they were.
TEST_F(TexturesTest, APaddedStoreKeepsOnlyThePictureResidentAndItsReleaseGivesItBack) {
    struct Case {
        int width, height, paddedWidth, paddedHeight;
    };
    // Rows of one page each; rows of four pages, a picture taking two and a bit.
    for (const Case& c : {Case{600, 300, 1024, 512}, Case{2100, 20, 4096, 32}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // Measured anew for each case, since other textures may already hold store bytes; the case
        // must end at this same figure.
        const size_t floor = platform::d3d::StoreBytes();
        const Image picture = Pattern(c.width, c.height, 5);
        const int32_t handle = gfx_->UploadTexture(picture.pixels.data(), picture.width, picture.height);
        ASSERT_NE(handle, -1);
        EXPECT_EQ(gfx_->GetTextureSize(handle).x, static_cast<float>(c.paddedWidth));
        EXPECT_EQ(gfx_->GetTextureSize(handle).y, static_cast<float>(c.paddedHeight));
        const size_t pitch = size_t{4} * static_cast<size_t>(c.paddedWidth);
        const size_t held = platform::d3d::StoreBytes() - floor;
        // For 600 x 300 the bounds are 4 x 601 x 301 = 723604 and 4 x 602 x 302 = 727216 bytes,
        // against 2097152 for the padded 1024 x 512.
        EXPECT_GE(held, size_t{4} * static_cast<size_t>(c.width + 1) * static_cast<size_t>(c.height + 1));
        EXPECT_LE(held, size_t{4} * static_cast<size_t>(c.width + 2) * static_cast<size_t>(c.height + 2))
            << "of " << pitch * static_cast<size_t>(c.paddedHeight);

        int32_t lockPitch = 0;
        auto* bits = static_cast<uint8_t*>(gfx_->LockTexture(handle, &lockPitch));
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(static_cast<size_t>(lockPitch), pitch);
        const size_t page = platform::PageSize();
        const size_t bytes = static_cast<size_t>(c.paddedHeight) * pitch;
        // Counted while the lock is held, because the pointer is good only until the unlock, and
        // before ReadTexture goes over the whole texture, padding included.
        const size_t residentPages = platform::ResidentPagesIn(bits, bytes);
        gfx_->UnlockTexture(handle);
        // The pages the picture's rows and the edge row below them touch,
        // each with its edge texel.
        std::vector<bool> written(bytes / page);
        // The loop includes row c.height, the edge row. With pages of 4096 bytes, the 2100-wide
        // case writes 4 x 2101 = 8404 bytes a row, which touch 3 of the row's 4 pages, so 21 rows
        // make 63 pages of 128. Marking pages in a table counts a page once even where larger
        // pages hold several rows.
        for (int y = 0; y <= c.height; ++y) {
            const size_t from = static_cast<size_t>(y) * pitch;
            const size_t to = from + size_t{4} * static_cast<size_t>(c.width + 1);
            // The end is rounded up so that a partly covered last page counts.
            for (size_t p = from / page; p < (to + page - 1) / page; ++p) written[p] = true;
        }
        const auto want = static_cast<size_t>(std::count(written.begin(), written.end(), true));
        EXPECT_GE(residentPages, want);
        EXPECT_LE(residentPages, want + 2) << "of " << bytes / page;

        const Image tex = ReadTexture(handle);
        ASSERT_FALSE(tex.Empty());
        const int w = c.width, h = c.height;
        EXPECT_EQ(tex.At(w - 1, h - 1), picture.At(w - 1, h - 1));
        EXPECT_EQ(tex.At(w, h), picture.At(w - 1, h - 1)) << "the edge's corner";
        // The points are the texel right of the edge column, the texture's last texel, the texel
        // below the edge row and one well inside the padding.
        for (const auto& [x, y] : {std::pair{w + 1, 0}, {c.paddedWidth - 1, c.paddedHeight - 1}, {0, h + 1},
                                   {w + 100, h + 10}})
            EXPECT_EQ(tex.At(x, y), 0u) << "padding at " << x << "," << y;

        EXPECT_EQ(gfx_->ReleaseTexture(handle), 0);
        // A frame is drawn before the count is compared, so the bytes must be back by the end of
        // that frame, not necessarily at the release.
        gfx_->Render();
        EXPECT_EQ(platform::d3d::StoreBytes(), floor);
    }
}

// A keep (a scene change) holds the named textures whose last reference goes
// meanwhile: loaded again, the name is found, not decoded; what nobody took
// again goes when the outermost keep ends.
TEST_F(TexturesTest, AKeepHoldsWhatIsLetGoUntilItEnds) {
    const std::string shared = WritePicture("shared.png", Pattern(40, 20, 1));
    const std::string left = WritePicture("left.png", Pattern(20, 10, 2));
    const int32_t hud = gfx_->LoadTexture(shared.c_str());
    const int32_t old = gfx_->LoadTexture(left.c_str());
    ASSERT_NE(hud, -1);
    ASSERT_NE(old, -1);
    EXPECT_EQ(gfx_->GetDecodeCount(shared.c_str()), 1);

    // Two nested keeps, so that the inner end can be told from the outer one.
    gfx_->BeginTextureKeep();
    gfx_->BeginTextureKeep();
    // The caller's count reaches 0 as usual, yet the texture lives on through the keep.
    EXPECT_EQ(gfx_->ReleaseTexture(hud), 0);
    EXPECT_EQ(gfx_->ReleaseTexture(old), 0);
    // The unchanged decode count below proves that this load came from the table. Its reference
    // belongs to the caller and outlives the keep.
    EXPECT_EQ(gfx_->LoadTexture(shared.c_str()), hud) << "found while kept";
    EXPECT_EQ(gfx_->GetDecodeCount(shared.c_str()), 1);
    gfx_->EndTextureKeep();
    // The find takes a reference, which the next release returns; the 1 left over is what the keep
    // holds.
    EXPECT_EQ(gfx_->FindTexture(left.c_str()), old) << "the inner end gives nothing back";
    EXPECT_EQ(gfx_->ReleaseTexture(old), 1) << "the keep's reference";
    gfx_->EndTextureKeep();
    EXPECT_EQ(gfx_->FindTexture(left.c_str()), -1) << "nobody took it again";
    EXPECT_EQ(gfx_->GetTextureSize(old).x, -1.0f);
    // The 40 x 20 picture was padded to 64 wide.
    EXPECT_EQ(gfx_->GetTextureSize(hud).x, 64.0f) << "held by its new load";
    EXPECT_EQ(gfx_->ReleaseTexture(hud), 0);
    EXPECT_EQ(gfx_->FindTexture(shared.c_str()), -1) << "no keep: the last release forgets it";
    gfx_->EndTextureKeep();  // an end without a keep changes nothing
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);
}

TEST_F(TexturesTest, TheDecoderFollowsTheFirstExtensionAndNamesHash) {
    const Image picture = Pattern(5, 3, 3);
    // The bytes are TGA although the name also contains the PNG extension, so only the TGA decoder
    // can read them.
    const std::string tga = WriteTga("a.png.tga", picture);
    const int32_t handle = gfx_->LoadTexture(tga.c_str());
    ASSERT_NE(handle, -1) << "read as TGA";
    // The last pixel of the 5 x 3 picture comes out right only if row order, row length and
    // channel order are all read correctly.
    EXPECT_EQ(ReadTexture(handle).At(4, 2), picture.At(4, 2));
    gfx_->ReleaseTexture(handle);

    // The content is a valid PNG, so the refusal can only be due to the name.
    const std::string upper = WritePicture("A.PNG", picture);
    EXPECT_EQ(gfx_->LoadTexture(upper.c_str()), -1) << "extensions are matched in exact case";
    EXPECT_NE(LogText().find("Texture not found:" + upper + "\n"), std::string::npos) << LogText();
    EXPECT_EQ(gfx_->LoadTexture(nullptr), -1);
    EXPECT_EQ(gfx_->LoadTexture(""), -1);

    // Fixed values pin the hash, so a change to the algorithm shows up here.
    EXPECT_EQ(Gfx::HashName("abc"), 0x4DA0ADB7u);
    EXPECT_EQ(Gfx::HashName(""), 0u);
}

TEST_F(TexturesTest, TilesCoverALargePictureAndFollowThePathTheyAreCutFrom) {
    // Red and green hold the low bytes of x and y, and blue numbers the 256-pixel block: at most
    // 19 x 12 + 11 = 239, so it does not wrap. Every pixel is therefore unique, and a tile cut
    // from the wrong place cannot match.
    Image big(5000, 3000);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.At(x, y) = Argb(255, x & 0xFF, y & 0xFF, ((x >> 8) * 12 + (y >> 8)) & 0xFF);
    const std::string path = WritePicture("big.png", big);
    ClearLog();

    struct Case {
        int column, row;
        math::rect area;
        float texW, texH;
    };
    // Neighbouring tiles share one pixel column and row: tiles are up to 2048 x 1024 but start
    // every 2047 and 1023 pixels. Column 2 starts at 4094 and row 2 at 2046, leaving 906 x 954
    // pixels, which pad to 1024 x 1024.
    const Case cases[] = {
        {0, 0, math::rect(0, 0, 2048, 1024), 2048, 1024},
        {1, 0, math::rect(2047, 0, 4095, 1024), 2048, 1024},
        {2, 2, math::rect(4094, 2046, 5000, 3000), 1024, 1024},
    };
    std::vector<int32_t> handles;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.column << "," << c.row);
        // The rectangle goes in as the whole picture's and comes back as the tile's, so it has to
        // be set afresh for each call.
        math::rect area(0, 0, 5000, 3000);
        const int32_t handle = gfx_->LoadImageTile(path.c_str(), c.column, c.row, &area);
        ASSERT_NE(handle, -1);
        handles.push_back(handle);
        EXPECT_EQ(area.min.x, c.area.min.x);
        EXPECT_EQ(area.min.y, c.area.min.y);
        EXPECT_EQ(area.max.x, c.area.max.x);
        EXPECT_EQ(area.max.y, c.area.max.y);
        EXPECT_EQ(gfx_->GetTextureSize(handle).x, c.texW);
        EXPECT_EQ(gfx_->GetTextureSize(handle).y, c.texH);
        const Image tile = ReadTexture(handle);
        const int x0 = static_cast<int>(c.area.min.x), y0 = static_cast<int>(c.area.min.y);
        const int w = static_cast<int>(c.area.max.x) - x0, h = static_cast<int>(c.area.max.y) - y0;
        // Sampling every 7th row and 5th column keeps the check quick; the last pixel is compared
        // separately because the steps may miss it.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 5) ASSERT_EQ(tile.At(x, y), big.At(x0 + x, y0 + y)) << x << "," << y;
        EXPECT_EQ(tile.At(w - 1, h - 1), big.At(x0 + w - 1, y0 + h - 1));
        // The tile is first looked up under the path with its column and row appended, and the
        // miss is logged. The repeated request further down leaves the log empty because that
        // lookup succeeds.
        EXPECT_NE(LogText().find(StrFormat("Texture not found:%s_%i_%i\n", path.c_str(), c.column, c.row)),
                  std::string::npos);
    }
    // A tile made before is found by its name.
    ClearLog();
    math::rect again(0, 0, 5000, 3000);
    // This takes a second reference on the first tile, which the extra release at the end returns.
    EXPECT_EQ(gfx_->LoadImageTile(path.c_str(), 0, 0, &again), handles[0]);
    EXPECT_EQ(LogText(), "");

    // Another picture decodes again; so does the same path at a size it does not have.
    const Image small = Pattern(100, 60, 9);
    const std::string other = WritePicture("small.png", small);
    math::rect area(0, 0, 100, 60);
    const int32_t tile = gfx_->LoadImageTile(other.c_str(), 0, 0, &area);
    ASSERT_NE(tile, -1);
    const Image pixels = ReadTexture(tile);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(pixels.At(x, y), small.At(x, y)) << x << "," << y;
    math::rect wider(0, 0, 2100, 60);
    // The stated width of 2100 makes a second column from 2047 to 2100, though the file is only
    // 100 pixels wide. The tile is still made, and its rectangle follows the stated size.
    const int32_t outside = gfx_->LoadImageTile(other.c_str(), 1, 0, &wider);
    ASSERT_NE(outside, -1) << "a tile beyond the decoded picture copies nothing";
    EXPECT_EQ(wider.min.x, 2047.0f);
    EXPECT_EQ(wider.max.x, 2100.0f);

    math::rect none(0, 0, 10, 10);
    EXPECT_EQ(gfx_->LoadImageTile((dir_ / "missing.png").c_str(), 0, 0, &none), -1);
    // The file exists and holds a DDS picture, so the refusal concerns the format, not a missing
    // file.
    EXPECT_EQ(gfx_->LoadImageTile(CopyFixture("dds/64x32.dds", "pic.dds").c_str(), 0, 0, &none), -1);
    gfx_->FreeTileSource();
    for (int32_t h : handles) gfx_->ReleaseTexture(h);
    gfx_->ReleaseTexture(handles[0]);
    gfx_->ReleaseTexture(tile);
    gfx_->ReleaseTexture(outside);
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);
}

TEST_F(TexturesTest, GreyCopiesOfTexturesAndOfFiles) {
    // At brightness 2 the first pixel's luma of 124.5 becomes 249 and the second's 250 would be
    // 500, so one shows the scaling and the other the cap.
    Image src(2, 1);
    src.At(0, 0) = Argb(0x80, 200, 100, 50);
    src.At(1, 0) = Argb(0xFF, 250, 250, 250);
    const int32_t source = MakeFilled(src);
    const int32_t grey = gfx_->CreateGrayscaleTexture(source, math::rect(0, 0, 2, 1), 2.0f);
    ASSERT_NE(grey, -1);
    const Image copy = ReadTexture(grey);
    EXPECT_EQ(copy.At(0, 0), Argb(0x80, 249, 249, 249));
    EXPECT_EQ(copy.At(1, 0), 0xFFFFFFFFu) << "capped, brightness itself not clamped";
    // The source has no name and so no entry; the one counted belongs to the grey copy.
    EXPECT_EQ(gfx_->GetTextureTableSize(), 1u) << "named tmpdes_";
    gfx_->ReleaseTexture(grey);
    gfx_->ReleaseTexture(source);

    // From a file: decoded once per name; the brightness is clamped to 1.
    const std::string jpg = CopyFixture("jpeg/h1v1.jpg", "pic.jpg");
    int w = 0, h = 0, bits = 0;
    // Decoding the file separately gives the expected pixels. The caller owns the returned array,
    // and the unique_ptr frees it.
    std::unique_ptr<uint32_t[]> picture(Gfx::DecodeImageFile(jpg.c_str(), w, h, bits));
    ASSERT_TRUE(picture);
    const char* name = gfx_->CreateGrayscaleFromFile(jpg.c_str(), 3.0f);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "tmptxt_0");
    const int32_t fromFile = gfx_->LoadTexture(name);
    ASSERT_NE(fromFile, -1);
    EXPECT_EQ(gfx_->GetTextureSize(fromFile).x, 64.0f);
    const Image greyFile = ReadTexture(fromFile);
    // The request was for brightness 3, but the expected value uses 1.0, which is where the clamp
    // shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_TRUE(Near(greyFile.At(x, y), Grey(picture[size_t(y) * w + x], 1.0))) << x << "," << y;
    gfx_->ReleaseTexture(fromFile);

    // With the file gone, only a decode kept from the first call can supply the pixels; a name not
    // decoded before fails just below.
    std::filesystem::remove(jpg);
    EXPECT_STREQ(gfx_->CreateGrayscaleFromFile(jpg.c_str(), 0.5f), "tmptxt_1") << "the cached decode";
    EXPECT_EQ(gfx_->CreateGrayscaleFromFile((dir_ / "missing.jpg").c_str(), 1.0f), nullptr);
    EXPECT_EQ(gfx_->CreateGrayscaleFromFile(CopyFixture("png/rgb.png", "rgb.png").c_str(), 1.0f), nullptr)
        << "decoded as JPEG whatever its name";
}

TEST_F(TexturesTest, DerivedNamesNeverCollideAndARenamedTextureKeepsItsName) {
    const int32_t picture = MakeFilled(Pattern(32, 32, 4));
    const int32_t mask = MakeFilled(Image(32, 32, 0xFF808080u));
    // This copy takes the name tmptxt_0, so the grey picture made from a file next has to move on
    // to another number.
    const int32_t tinted = gfx_->CreateModulatedTexture(picture, mask, 0, 0, Rect{0, 0, 4, 4}, math::vector2());
    ASSERT_NE(tinted, -1);
    const char* greyName = gfx_->CreateGrayscaleFromFile(CopyFixture("jpeg/h1v1.jpg", "pic.jpg").c_str(), 1.0f);
    ASSERT_NE(greyName, nullptr);
    // Copied because the name is needed after further calls to the renderer.
    const std::string grey = greyName;
    EXPECT_NE(grey, "tmptxt_0");

    // Each find adds a reference. The tinted texture's is returned a few lines down, while the
    // grey one's is kept until the end of the test.
    const int32_t foundTinted = gfx_->FindTexture("tmptxt_0");
    const int32_t foundGrey = gfx_->FindTexture(grey.c_str());
    EXPECT_EQ(foundTinted, tinted);
    EXPECT_NE(foundGrey, -1);
    EXPECT_NE(foundGrey, tinted);
    gfx_->ReleaseTexture(foundTinted);

    // The grey texture takes the tinted one's name; the tinted one goes.
    std::vector<std::string> debug;
    // The sink refers to the local vector, so it must be removed before the test returns; an
    // ASSERT between here and the removal could skip that.
    platform::SetDebugSink([&debug](const char* text) { debug.push_back(text); });
    gfx_->SetTextureName(foundGrey, "tmptxt_0");
    // The tinted texture no longer owns the entry under its old name, so its end must leave the
    // grey texture's entry in place, as the next find confirms.
    EXPECT_EQ(gfx_->ReleaseTexture(tinted), 0);
    const int32_t still = gfx_->FindTexture("tmptxt_0");
    EXPECT_EQ(still, foundGrey);
    gfx_->ReleaseTexture(still);
    EXPECT_TRUE(debug.empty());

    // An older texture whose name went to another one finds no entry of its own at its end.
    const int32_t older = MakeFilled(Image(1, 1));
    const int32_t newer = MakeFilled(Image(1, 1));
    gfx_->SetTextureName(older, "shared");
    gfx_->SetTextureName(newer, "shared");
    // The order matters: the newer texture owns the entry and takes it along, so the older one
    // finds nothing under the hash and reports it. In the case above the entry was still there,
    // and nothing was reported.
    gfx_->ReleaseTexture(newer);
    EXPECT_EQ(gfx_->FindTexture("shared"), -1);
    gfx_->ReleaseTexture(older);
    EXPECT_EQ(debug, std::vector<std::string>{StrFormat("No hash:%x\n", Gfx::HashName("shared"))});
    platform::SetDebugSink(nullptr);

    // Render targets are never entered.
    const int32_t target = gfx_->CreateRenderTarget(64, 64, true);
    gfx_->SetTextureName(target, "target");
    EXPECT_EQ(gfx_->FindTexture("target"), -1);
    gfx_->ReleaseTexture(target);
    gfx_->ReleaseTexture(foundGrey);
    gfx_->ReleaseTexture(picture);
    gfx_->ReleaseTexture(mask);
}

TEST_F(TexturesTest, MaskedAndModulatedTextures) {
    const std::string jpg = CopyFixture("jpeg/h1v1.jpg", "pic.jpg");  // 61 x 45
    int w = 0, h = 0, bits = 0;
    std::unique_ptr<uint32_t[]> picture(Gfx::DecodeImageFile(jpg.c_str(), w, h, bits));
    ASSERT_TRUE(picture);
    ASSERT_EQ(w, 61);
    ASSERT_EQ(h, 45);

    // The starting values differ from every expected bound, so the results below can only have
    // been written by the call.
    Rect bounds{-5, -5, -5, -5};
    EXPECT_EQ(
        gfx_->CreateMaskedTexture(jpg.c_str(), WritePicture("small.png", Image(30, 20, 0xFFFFFFFFu)).c_str(), &bounds),
        nullptr)
        << "sizes differ";
    EXPECT_EQ(gfx_->CreateMaskedTexture(jpg.c_str(), (dir_ / "missing.png").c_str(), &bounds), nullptr);

    // A fully transparent mask still yields a texture, with a 1 x 1 rectangle at the origin
    // instead of an empty one. The number 0 in its name shows that the two failed calls used none
    // up.
    const char* empty =
        gfx_->CreateMaskedTexture(jpg.c_str(), WritePicture("empty.png", Image(61, 45, 0)).c_str(), &bounds);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "tmpmod_0");
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 1);
    EXPECT_EQ(bounds.bottom, 1);

    // Opaque from (10, 5) to (20, 9): grey levels that halve, keep and double the picture.
    Image maskImage(61, 45, 0x00FFFFFFu);
    const uint32_t levels[] = {Argb(0x40, 64, 64, 64), Argb(0xFF, 128, 128, 128), Argb(0x90, 255, 255, 255)};
    for (int y = 5; y <= 9; ++y)
        for (int x = 10; x <= 20; ++x) maskImage.At(x, y) = levels[(x + y) % 3];
    const char* masked = gfx_->CreateMaskedTexture(jpg.c_str(), WritePicture("mask.png", maskImage).c_str(), &bounds);
    ASSERT_NE(masked, nullptr);
    EXPECT_STREQ(masked, "tmpmod_1");
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 5);
    // Right and bottom are exclusive: the last opaque column is 20 and the last row 9.
    EXPECT_EQ(bounds.right, 21);
    EXPECT_EQ(bounds.bottom, 10);
    const int32_t maskedHandle = gfx_->LoadTexture(masked);
    ASSERT_NE(maskedHandle, -1);
    const Image cut = ReadTexture(maskedHandle);
    // The result is cropped to the bounds, so mask pixel (10, 5) lands at (0, 0), while the
    // picture is still read at its own coordinates.
    for (int y = 5; y <= 9; ++y)
        for (int x = 10; x <= 20; ++x)
            ASSERT_TRUE(Near(cut.At(x - 10, y - 5), Modulated(picture[size_t(y) * w + x], maskImage.At(x, y))))
                << x << "," << y;
    gfx_->ReleaseTexture(maskedHandle);

    // Modulated: picture pixels at position + offset, mask pixels in the mask rectangle.
    const Image a = Pattern(32, 32, 5);
    Image b(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) b.At(x, y) = levels[(x * 2 + y) % 3];
    const int32_t ha = MakeFilled(a), hb = MakeFilled(b);
    // The position (1, 2) plus the offset (1.5, 0.5) with its fractions dropped gives (2, 2). The
    // first output pixel therefore combines picture pixel (2, 2) with mask pixel (2, 3), and the
    // mask rectangle sets the size to 4 x 2.
    const int32_t tinted = gfx_->CreateModulatedTexture(ha, hb, 1, 2, Rect{2, 3, 6, 5}, math::vector2(1.5f, 0.5f));
    ASSERT_NE(tinted, -1);
    const Image out = ReadTexture(tinted);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            ASSERT_TRUE(Near(out.At(j, i), Modulated(a.At(1 + 1 + j, 2 + i), b.At(2 + j, 3 + i)))) << j << "," << i;
    gfx_->ReleaseTexture(tinted);
    gfx_->ReleaseTexture(ha);
    gfx_->ReleaseTexture(hb);
}

TEST_F(TexturesTest, ScreenCopiesAreNewTargetsAndSavingWritesDds) {
    // An off-screen picture with alpha below 255 in part of it.
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img.At(x, y) = Argb(x < 32 ? 0x40 : 0xFF, x * 4, y * 4, 200);
    const int32_t picture = MakeFilled(img, 64, 64);
    // Copy blending carries the picture's alpha into the off-screen target. Without a value below
    // 255 there, the later check that a capture forces alpha to 255 would prove nothing.
    GfxQuad quad = QuadAt(100.0f, 50.0f, 64.0f, 64.0f, picture, BLEND_COPY);
    gfx_->AddQuad(&quad);
    gfx_->Render();
    platform::d3d::Device* device = gfx_->GetDevice();
    const Image offscreen = device->ReadSurface(gfx_->GetRenderTarget(gfx_->GetOffscreenTarget())->GetSurface());
    ASSERT_EQ(offscreen.width, 800);
    ASSERT_NE(offscreen.At(110, 60) >> 24, 0xFFu) << "the picture's own alpha";

    const int32_t first = gfx_->CaptureScreen();
    // Loading this name makes a capture too, rather than looking for a file, and each request gets
    // a target of its own.
    const int32_t second = gfx_->LoadTexture("_background_");
    ASSERT_NE(first, -1);
    ASSERT_NE(second, -1);
    EXPECT_NE(first, second);
    for (int32_t target : {first, second}) {
        RenderTargetDescriptor* descriptor = gfx_->GetRenderTarget(target);
        ASSERT_NE(descriptor, nullptr);
        const Image copy = device->ReadSurface(descriptor->GetSurface());
        ASSERT_EQ(copy.width, 800);
        ASSERT_EQ(copy.height, 600);
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; x += 3)
                ASSERT_EQ(copy.At(x, y), offscreen.At(x, y) | 0xFF000000u) << x << "," << y;
    }
    // Captures are not entered in the table, and the plain picture has no name, so the table stays
    // empty.
    EXPECT_EQ(gfx_->FindTexture("_background_"), -1);
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);

    // The copy is added onto the clear colour.
    gfx_->SetClearColor(0xFF102030u);
    const int32_t tinted = gfx_->CaptureScreen();
    const Image onClear = device->ReadSurface(gfx_->GetRenderTarget(tinted)->GetSurface());
    EXPECT_EQ(onClear.At(5, 5), 0xFF102030u);
    // Adding whole words works because no colour channel overflows: blue is 200 + 48 = 248, and
    // red and green are far lower here. Alpha is then forced to 255.
    EXPECT_EQ(onClear.At(110, 60), (offscreen.At(110, 60) + 0x102030u) | 0xFF000000u);

    // Saving: a plain texture reads back as it was; a render target is not saved.
    const int32_t plain = MakeFilled(Pattern(64, 32, 6), 64, 32);
    const std::string saved = dir_ / "saved.dds";
    ASSERT_TRUE(gfx_->SaveTexture(plain, saved.c_str()));
    int w = 0, h = 0, bits = 0;
    // Reading the file back through the decoder checks size and every pixel, alpha included.
    std::unique_ptr<uint32_t[]> back(Gfx::DecodeImageFile(saved.c_str(), w, h, bits));
    ASSERT_TRUE(back);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(std::vector<uint32_t>(back.get(), back.get() + 64 * 32), ReadTexture(plain).pixels);
    // A refused save must not leave a file behind either.
    EXPECT_FALSE(gfx_->SaveTexture(first, (dir_ / "target.dds").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "target.dds"));
    EXPECT_FALSE(gfx_->SaveTexture(-1, (dir_ / "none.dds").c_str()));

    for (int32_t h2 : {first, second, tinted, plain, picture}) gfx_->ReleaseTexture(h2);
}

TEST_F(TexturesTest, ReleasingEverythingEmptiesTheTableAndUnknownIdsAreRefused) {
    const int32_t a = gfx_->LoadTexture(WritePicture("a.png", Pattern(8, 8, 1)).c_str());
    const int32_t b = gfx_->LoadTexture(WritePicture("b.png", Pattern(8, 8, 2)).c_str());
    const int32_t c = MakeFilled(Pattern(8, 8, 3));
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    // The texture now has two references, so releasing everything must not stop after one.
    gfx_->AddTextureRef(a);
    gfx_->SetTextureName(c, "first name");
    // A second name replaces the first; a leftover entry would show in the table size below.
    gfx_->SetTextureName(c, "second name");
    // The device holds a reference of its own on a bound texture.
    gfx_->GetDevice()->SetTexture(1, DeviceTexture(b));

    // All three textures must go, whatever still refers to them: the extra reference, the two
    // names and the device's binding.
    gfx_->ReleaseAllTextures();
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);
    for (int32_t h : {a, b, c}) EXPECT_EQ(gfx_->GetTextureSize(h).x, -1.0f) << h;
    // Drawing a frame checks that the renderer still runs once its textures have gone.
    gfx_->Render();

    ClearLog();
    // A handle that has died is refused with 0 and a log line, so releasing it twice is not
    // counted against another texture.
    EXPECT_EQ(gfx_->ReleaseTexture(a), 0);
    EXPECT_EQ(LogText(), "Invalid texture operation\n");
    EXPECT_EQ(gfx_->ReleaseTexture(-1), 0);
    EXPECT_EQ(gfx_->AddTextureRef(-1), 0);
}

TEST_F(TexturesTest, ATextureTheDeviceFreesLastIsNotFoundAgain) {
    const std::string path = WritePicture("bound.png", Pattern(8, 8, 7));
    const int32_t handle = gfx_->LoadTexture(path.c_str());
    gfx_->GetDevice()->SetTexture(0, DeviceTexture(handle));
    EXPECT_EQ(gfx_->ReleaseTexture(handle), 1) << "the device's binding";
    // The texture dies here without any call to ReleaseTexture, so its name must stop resolving
    // although the renderer took no part in the last release.
    gfx_->GetDevice()->SetTexture(0, nullptr);  // the texture goes with the binding
    EXPECT_EQ(gfx_->GetTextureSize(handle).x, -1.0f);
    EXPECT_EQ(gfx_->FindTexture(path.c_str()), -1);
    const int32_t again = gfx_->LoadTexture(path.c_str());
    EXPECT_NE(again, -1);
    // The fresh load gets a different handle, so a stale copy of the old one does not lead to the
    // new texture.
    EXPECT_NE(again, handle);
    gfx_->ReleaseTexture(again);
}

TEST_F(TexturesTest, LoadingThreadsShareOneTexturePerName) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(WritePicture("t" + std::to_string(i) + ".png", Pattern(40, 40, static_cast<uint32_t>(i))));
    constexpr int kThreads = 4;
    // Sized before the threads start, so each thread appends to its own list without a lock and
    // the outer vector never moves.
    std::vector<std::vector<int32_t>> got(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < 10; ++round) {
                for (const std::string& p : paths) got[t].push_back(gfx_->LoadTexture(p.c_str()));
                // Every other round gives its references back at once.
                if (round % 2 == 0) {
                    // The last three handles are this round's. Rounds 0, 2, 4, 6 and 8 are
                    // returned and the five odd ones kept, which leaves 15 handles per thread.
                    for (size_t k = got[t].size() - paths.size(); k < got[t].size(); ++k)
                        gfx_->ReleaseTexture(got[t][k]);
                    got[t].resize(got[t].size() - paths.size());
                }
            }
        });
    go = true;
    // Joining comes first because the lists are read without any lock from here on.
    for (std::thread& t : threads) t.join();

    // Every thread kept five references of each name, all to one texture per name.
    for (size_t p = 0; p < paths.size(); ++p) {
        // A name may drop to no references in an even round and be decoded again under another
        // handle. Once any thread keeps a reference it cannot, so all the kept handles of one name
        // must agree.
        const int32_t h = got[0][p];
        ASSERT_NE(h, -1);
        for (int t = 0; t < kThreads; ++t)
            for (size_t k = p; k < got[t].size(); k += paths.size()) ASSERT_EQ(got[t][k], h);
        // The returned count includes the reference just added: 4 threads x 5 kept rounds + 1 =
        // 21. A lost or doubled update under contention would change it.
        EXPECT_EQ(gfx_->AddTextureRef(h), kThreads * 5 + 1);
        gfx_->ReleaseTexture(h);
    }
    EXPECT_EQ(gfx_->GetTextureTableSize(), paths.size());
    // Returning the 60 kept references must bring each count to exactly 0, or an entry would
    // remain in the table.
    for (auto& list : got)
        for (int32_t h : list) gfx_->ReleaseTexture(h);
    EXPECT_EQ(gfx_->GetTextureTableSize(), 0u);
}

}  // namespace
}  // namespace textest
