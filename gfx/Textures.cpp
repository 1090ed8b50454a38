// Texture names and loading, tiles of large pictures, derived textures, screen
// copies and saving: the texture operations of the renderer that sit above the
// handles and locks of the device.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/File.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ImageDecoders.h"
#include "gfx/ImageFile.h"
#include "gfx/RenderTarget.h"
#include "platform/d3dx/Dds.h"
#include "platform/sys/Pages.h"

using namespace platform::d3d;
using platform::HandleTable;
using platform::Succeeded;
using WinRect = platform::win::Rect;
namespace d3dx = platform::d3dx;

// Key of the private data under which SetTextureHash stores a texture's four-byte name hash on the
// texture itself.
const platform::Guid GUID_TextureNameHash = {
    0x78500EC4, 0x37D2, 0x4B70, {0xB7, 0x8F, 0xAE, 0x4D, 0x62, 0x0B, 0xAC, 0x38}};

namespace {

using TextureLock = platform::CsLock;

constexpr const char* kBackgroundName = "_background_";
// Tiles start every 2047 columns and 1023 rows and are at most 2048 x 1024, so
// neighbours share one column or row.
constexpr int64_t kTileWidth = 2048;
constexpr int64_t kTileHeight = 1024;
constexpr uint32_t kDeviceStages = 8;

// Grey copies of textures: a process-wide counter of their own.
int32_t g_greyCopyCounter = 0;

uint32_t Channel(uint32_t word, int shift) { return (word >> shift) & 0xFF; }

float Luma(uint32_t word) {
    return 0.3f * static_cast<float>(Channel(word, kPixelRedShift)) +
           0.59f * static_cast<float>(Channel(word, kPixelGreenShift)) +
           0.11f * static_cast<float>(Channel(word, kPixelBlueShift));
}

uint32_t GreyWord(float value, uint32_t alpha) {
    // Values above 255 are capped and the fraction is dropped, so 127.5 becomes 127 in all three
    // colour channels.
    if (value > 255.0f) value = 255.0f;
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFF;
    return alpha << kPixelAlphaShift | g << kPixelRedShift | g << kPixelGreenShift | g << kPixelBlueShift;
}

// The picture's colour times 2 x luma / 255 of the mask, capped, with the mask's alpha.
uint32_t ModulatedWord(uint32_t picture, uint32_t mask) {
    // A mid-grey mask of about 128 leaves the picture nearly unchanged, black gives black, and
    // white doubles: 100 becomes about 200, while 200 would be 400 and stops at 255.
    const float e = 2.0f * Luma(mask) / 255.0f;
    auto scaled = [&](int shift) {
        float v = static_cast<float>(Channel(picture, shift)) * e;
        if (v > 255.0f) v = 255.0f;
        return static_cast<uint32_t>(v) << shift;
    };
    return (mask & 0xFF000000u) | scaled(kPixelRedShift) | scaled(kPixelGreenShift) | scaled(kPixelBlueShift);
}

int32_t RowPixels(int32_t pitch) { return pitch / 4; }

// The picture a tile is cut from: ".tga", ".jpg" (alpha from its ".gif"
// companion only) or ".png", chosen as for any image file.
std::unique_ptr<uint32_t[]> DecodeTileSource(const char* path, int& width, int& height, int& bits) {
    const char* tga = std::strstr(path, ".tga");
    const bool other = std::strstr(path, ".dds") != nullptr;
    const char* png = std::strstr(path, ".png");
    const char* jpg = std::strstr(path, ".jpg");
    // The extension may stand anywhere in the path. A ".tga" wins over the others, a ".dds"
    // without it is refused, and ".png" goes before ".jpg".
    if (!tga && (other || (!png && !jpg))) return nullptr;
    file::Handle file = file::Open(path, "rb");
    if (!file) return nullptr;
    std::unique_ptr<uint32_t[]> pixels;
    if (tga) {
        pixels = DecodeTGA(file, width, height, bits, nullptr, 3).pixels;
    } else if (png) {
        pixels = DecodePNG(file, width, height, bits, nullptr, 3).pixels;
    } else {
        pixels = DecodeJPEG(file, width, height, bits, nullptr, 0).pixels;
        if (pixels) {
            const std::string companion = std::string(path, static_cast<size_t>(jpg - path)) + ".gif";
            if (file::Handle gif = file::Open(companion, "rb")) {
                // The GIF decoder gets copies of the size, so it cannot change the width and
                // height returned for the JPEG picture.
                int w = width, h = height, gifBits = 0;
                DecodeGIF(gif, w, h, gifBits, pixels.get(), 0);
                file::Close(gif);
            }
        }
    }
    file::Close(file);
    return pixels;
}

}  // namespace

// ---- names and loading ----

uint32_t Gfx::HashName(const char* text) { return ::HashName(text); }

std::unique_ptr<uint32_t[]> Gfx::DecodeImageFile(const char* path, int& width, int& height, int& bits) {
    return ::DecodeImageFile(path, width, height, bits);
}

math::vector2 Gfx::GetImageFileSize(const char* path) {
    int width = -1, height = -1;
    ::GetImageFileSize(path, width, height);
    return math::vector2(width, height);
}

int32_t Gfx::LoadTexture(const char* name) {
    if (!name || !*name) return -1;
    // Render targets never enter the table: every call makes a new copy.
    if (std::strcmp(name, kBackgroundName) == 0) return CaptureScreen();
    // A hit comes with a reference of its own, so what a load returns is owed one ReleaseTexture
    // whether it was found or made.
    int32_t handle = FindTexture(name);
    if (handle != -1) return handle;

    // Decoding runs outside the lock, so loading threads decode side by side.
    int width = 0, height = 0, bits = 0;
    std::unique_ptr<uint32_t[]> pixels = DecodeImageFile(name, width, height, bits);
    {
        TextureLock lock(textureLock_);
        // Counted before the result is looked at, so a failed decode counts too.
        ++decodeCounts_[HashName(name)];
    }
    if (pixels) handle = UploadTexture(pixels.get(), width, height);
    pixels.reset();
    if (handle == -1) {
        LogPrintf("Texture not found:%s", name);
        return -1;
    }
    // Held across both the second search and the naming, so no other thread can name a texture in
    // between. FindTexture and SetTextureName take the same lock again, which therefore has to be
    // re-entrant.
    TextureLock lock(textureLock_);
    // Another thread may have loaded the same name meanwhile: the name keeps one texture.
    const int32_t earlier = FindTexture(name);
    if (earlier != -1) {
        // The fresh upload is dropped, and the reference FindTexture just added goes to the
        // caller.
        ReleaseTexture(handle);
        return earlier;
    }
    SetTextureName(handle, name);
    return handle;
}

void Gfx::BeginTextureKeep() {
    TextureLock lock(textureLock_);
    ++textureKeepDepth_;
}

void Gfx::EndTextureKeep() {
    std::vector<int32_t> kept;
    {
        TextureLock lock(textureLock_);
        // Keeps nest, and only the outermost end goes on. An end without a begin does nothing, as
        // the first test stops the depth from being lowered past zero.
        if (textureKeepDepth_ == 0 || --textureKeepDepth_ > 0) return;
        kept.swap(keptTextures_);
    }
    for (int32_t handle : kept) ReleaseTexture(handle);
}

int32_t Gfx::GetDecodeCount(const char* name) const {
    if (!name) return 0;
    TextureLock lock(textureLock_);
    auto found = decodeCounts_.find(HashName(name));
    return found == decodeCounts_.end() ? 0 : found->second;
}

// On success the texture is returned still locked and the caller must unlock it; on failure the
// handle is -1 and nothing is left to release. Sides are rounded up to powers of two, so a 100 x
// 60 picture gets a 128 x 64 texture.
uint8_t* Gfx::CreateLockedTexture(int32_t width, int32_t height, int32_t* handle, size_t* rowBytes) {
    *handle = CreateTexture(RoundUpToPowerOfTwo(width), RoundUpToPowerOfTwo(height), 0);
    if (*handle == -1) return nullptr;
    int32_t pitch = 0;
    // The picture and its repeated edge: the padding past them keeps what a
    // new texture holds, and costs no memory.
    auto* bits = static_cast<uint8_t*>(LockTexturePart(*handle, width + 1, height + 1, &pitch));
    if (!bits) {
        ReleaseTexture(*handle);
        *handle = -1;
        return nullptr;
    }
    *rowBytes = static_cast<size_t>(pitch) & ~size_t{3};
    return bits;
}

int32_t Gfx::UploadTexture(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return -1;
    int32_t handle = -1;
    size_t rowBytes = 0;
    uint8_t* bits = CreateLockedTexture(width, height, &handle, &rowBytes);
    if (!bits) return -1;
    CopyPixelsWithEdge(bits, pixels, width, height, static_cast<int32_t>(rowBytes));
    UnlockTexture(handle);
    return handle;
}

namespace {
constexpr size_t kResidentAheadBytes = size_t{64} << 10;
}  // namespace

void Gfx::CopyPixelsWithEdge(void* destination, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    // A pitch shorter than a picture row would let rows overwrite each other.
    if (!destination || !pixels || width <= 0 || height <= 0 || pitch < static_cast<int64_t>(width) * 4) return;
    const size_t rowBytes = static_cast<size_t>(pitch) & ~size_t{3};
    auto* base = static_cast<uint8_t*>(destination);
    // The pages written below made resident at once. A row's padding past its
    // picture and edge of a page or more stays out (it is never written).
    // (Small stores are few pages: not worth the calls.)
    const size_t written = std::min(rowBytes, (static_cast<size_t>(width) + 1) * 4);
    // The repeated bottom row counts as well where there is room for it: height 60 gives 61 rows,
    // height 64 gives 64.
    const size_t rows = static_cast<size_t>(height) + (height < RoundUpToPowerOfTwo(height) ? 1 : 0);
    if (rows * rowBytes >= kResidentAheadBytes) {
        // With 4096-byte pages, width 1000 at pitch 4096 leaves 92 unwritten bytes a row, so one
        // call covers the block. Width 2100 at pitch 16384 leaves 7980, and each row is asked for
        // by itself.
        if (rowBytes - written < platform::PageSize()) {
            platform::MakeResident(base, rows * rowBytes);
        } else {
            // The extra last row is copied at full length below, padding included, so it is made
            // resident whole.
            for (size_t i = 0; i < rows; ++i)
                platform::MakeResident(base + i * rowBytes, i < static_cast<size_t>(height) ? written : rowBytes);
        }
    }
    for (int32_t i = 0; i < height; ++i) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(i) * rowBytes);
        std::memcpy(row, pixels + static_cast<size_t>(i) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
        // Filtering at the picture's right edge blends in the next column, so that column repeats
        // the last pixel instead of showing padding.
        if (width < RowPixels(pitch)) row[width] = row[width - 1];
    }
    // This runs after the loop because it copies the finished last row, with its repeated pixel,
    // so the corner is filled too.
    if (height < RoundUpToPowerOfTwo(height))
        std::memcpy(base + static_cast<size_t>(height) * rowBytes, base + static_cast<size_t>(height - 1) * rowBytes,
                    rowBytes);
}

void Gfx::FreeTileSource() {
    tileSource_ = DecodedPicture{};
    tileSourcePath_.clear();
}

const char* Gfx::NextDerivedName(const char* prefix, char* buffer, size_t size) {
    TextureLock lock(textureLock_);
    // One counter serves the different prefixes and moves under the lock, so two calls do not get
    // the same number.
    std::snprintf(buffer, size, "%s%i", prefix, derivedNameCounter_++);
    return buffer;
}

// Returns null only when the file cannot be opened, and then tries again next time. A file that
// opens but does not decode yields an entry without pixels, so callers must test the pixels as
// well. The JPEG decoder is used whatever the name's extension.
const Gfx::DecodedPicture* Gfx::CachedPicture(const char* name) {
    auto cached = decodedPictures_.find(name);
    if (cached != decodedPictures_.end()) return &cached->second;
    file::Handle file = file::Open(name, "rb");
    if (!file) return nullptr;
    DecodedPicture picture;
    int width = 0, height = 0, bits = 0;
    picture.pixels = DecodeJPEG(file, width, height, bits, nullptr, 0).pixels;
    file::Close(file);
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    // A picture that does not decode is remembered too: it is decoded once per name.
    return &decodedPictures_.emplace(name, std::move(picture)).first->second;
}

// ---- derived textures ----

int32_t Gfx::CreateGrayscaleTexture(int32_t source, const math::rect& rect, float brightness) {
    const auto width = static_cast<int32_t>(rect.max.x - rect.min.x);
    const auto height = static_cast<int32_t>(rect.max.y - rect.min.y);
    const int32_t handle = CreateTexture(RoundUpToPowerOfTwo(width), RoundUpToPowerOfTwo(height), 0);
    if (handle == -1) return -1;
    int32_t toPitch = 0, fromPitch = 0;
    auto* to = static_cast<uint8_t*>(LockTexture(handle, &toPitch));
    // The source is locked only once the new texture is, so a null here stands for either failure,
    // and the branch below unlocks just what was locked.
    const auto* from = to ? static_cast<const uint8_t*>(LockTexture(source, &fromPitch)) : nullptr;
    if (!from) {
        if (to) UnlockTexture(handle);
        ReleaseTexture(handle);
        return -1;
    }
    const size_t toRow = static_cast<size_t>(toPitch) & ~size_t{3};
    const size_t fromRow = static_cast<size_t>(fromPitch) & ~size_t{3};
    // Moves to the rectangle's first pixel: from column 10, row 2 at 1024 bytes a row, that is 2 x
    // 1024 + 10 x 4 = 2088 bytes.
    from += static_cast<int64_t>(rect.min.y) * static_cast<int64_t>(fromRow) + static_cast<int64_t>(rect.min.x) * 4;
    for (int32_t i = 0; i < height; ++i) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(i) * fromRow);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(i) * toRow);
        // Brightness is not limited here: 0.5 turns white into 127, and above 1 the picture
        // brightens until GreyWord caps it. Alpha is carried over unchanged.
        for (int32_t j = 0; j < width; ++j)
            out[j] = GreyWord(brightness * 255.0f * (Luma(in[j]) / 255.0f), in[j] >> kPixelAlphaShift);
    }
    UnlockTexture(source);
    UnlockTexture(handle);

    char name[32];
    {
        TextureLock lock(textureLock_);
        std::snprintf(name, sizeof name, "tmpdes_%i", g_greyCopyCounter++);
        SetTextureName(handle, name);
    }
    return handle;
}

const char* Gfx::CreateGrayscaleFromFile(const char* name, float brightness) {
    if (!name) return nullptr;
    brightness = std::min(std::max(brightness, 0.0f), 1.0f);
    const DecodedPicture* picture = CachedPicture(name);
    if (!picture || !picture->pixels) return nullptr;
    int32_t handle = -1;
    size_t toRow = 0;
    uint8_t* to = CreateLockedTexture(picture->width, picture->height, &handle, &toRow);
    if (!to) return nullptr;
    for (int32_t y = 0; y < picture->height; ++y) {
        const uint32_t* in = picture->pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(picture->width);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * toRow);
        for (int32_t x = 0; x < picture->width; ++x)
            out[x] = GreyWord(Luma(in[x]) / 255.0f * brightness * 255.0f, in[x] >> kPixelAlphaShift);
    }
    UnlockTexture(handle);
    TextureLock lock(textureLock_);
    // The caller gets a name, not a handle, and reaches the texture through LoadTexture. The name
    // sits in a member buffer that the next call overwrites, so it must be used or copied before
    // then.
    SetTextureName(handle, NextDerivedName("tmptxt_", greyFileName_, sizeof greyFileName_));
    return greyFileName_;
}

// Output pixel (j, i) takes the mask at maskRect's top left plus (j, i), and the picture at (x, y)
// plus the offset plus (j, i). The caller must pass areas that lie inside both images.
int32_t Gfx::CreateModulatedTexture(int32_t picture, int32_t mask, int32_t x, int32_t y, const WinRect& maskRect,
                                    const math::vector2& offset) {
    const int32_t width = maskRect.right - maskRect.left;
    const int32_t height = maskRect.bottom - maskRect.top;
    const int32_t handle = CreateTexture(RoundUpToPowerOfTwo(width), RoundUpToPowerOfTwo(height), 0);
    if (handle == -1) return -1;
    {
        char name[32];
        SetTextureName(handle, NextDerivedName("tmptxt_", name, sizeof name));
    }
    int32_t pitch = 0, unused = 0;
    // Only the new texture's pitch is used; rows of picture and mask are taken to be their
    // texture's width apart.
    auto* to = static_cast<uint8_t*>(LockTexture(handle, &pitch));
    const auto* a = to ? static_cast<const uint32_t*>(LockTexture(picture, &unused)) : nullptr;
    if (!a) {
        if (to) UnlockTexture(handle);
        ReleaseTexture(handle);
        return -1;
    }
    // A mask that cannot be locked is no failure: the picture then stands in for it, width
    // included.
    const auto* b = static_cast<const uint32_t*>(LockTexture(mask, &unused));
    const bool maskLocked = b != nullptr;
    const auto pictureWidth = static_cast<int64_t>(GetTextureSize(picture).x);
    const int64_t maskWidth = maskLocked ? static_cast<int64_t>(GetTextureSize(mask).x) : pictureWidth;
    if (!maskLocked) b = a;  // the picture serves as its own mask

    const size_t toRow = static_cast<size_t>(pitch) & ~size_t{3};
    const auto dx = static_cast<int64_t>(offset.x), dy = static_cast<int64_t>(offset.y);
    for (int32_t i = 0; i < height; ++i) {
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(i) * toRow);
        for (int32_t j = 0; j < width; ++j) {
            const uint32_t c = b[(maskRect.top + i) * maskWidth + maskRect.left + j];
            const uint32_t d = a[x + pictureWidth * (i + y + dy) + dx + j];
            out[j] = ModulatedWord(d, c);
        }
    }
    // Without a mask, b points at the picture's pixels, which are unlocked once below.
    if (maskLocked) UnlockTexture(mask);
    UnlockTexture(picture);
    UnlockTexture(handle);
    return handle;
}

const char* Gfx::CreateMaskedTexture(const char* pictureName, const char* maskPath, WinRect* bounds) {
    if (!pictureName || !maskPath) return nullptr;
    file::Handle maskFile = file::Open(maskPath, "rb");
    if (!maskFile) return nullptr;
    const DecodedPicture* picture = CachedPicture(pictureName);
    if (!picture) {
        file::Close(maskFile);
        return nullptr;
    }
    int maskWidth = 0, maskHeight = 0, maskBits = 0;
    std::unique_ptr<uint32_t[]> mask = DecodePNG(maskFile, maskWidth, maskHeight, maskBits, nullptr, 3).pixels;
    file::Close(maskFile);
    // The sizes must be equal because one index reads both arrays below.
    if (!mask || maskBits == 0 || !picture->pixels || maskWidth != picture->width || maskHeight != picture->height)
        return nullptr;

    const WinRect r = FindOpaqueBounds(mask.get(), maskWidth, maskHeight);
    // Set before the texture is made, so the caller has the bounds even when that fails.
    if (bounds) *bounds = r;
    int32_t handle = -1;
    size_t toRow = 0;
    uint8_t* to = CreateLockedTexture(r.right - r.left, r.bottom - r.top, &handle, &toRow);
    if (!to) return nullptr;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(maskWidth);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y - r.top) * toRow);
        for (int32_t x = r.left; x < r.right; ++x)
            out[x - r.left] =
                ModulatedWord(picture->pixels[at + static_cast<size_t>(x)], mask[at + static_cast<size_t>(x)]);
    }
    UnlockTexture(handle);
    TextureLock lock(textureLock_);
    // Like the grey copies, the result is known by a name in a member buffer, which the next call
    // overwrites.
    SetTextureName(handle, NextDerivedName("tmpmod_", maskedName_, sizeof maskedName_));
    return maskedName_;
}

// Any alpha above zero counts as opaque. Right and bottom are exclusive: pixels in columns 3 to 7
// and rows 2 to 4 give left 3, top 2, right 8, bottom 5.
WinRect Gfx::FindOpaqueBounds(const uint32_t* pixels, int32_t width, int32_t height) {
    WinRect r{INT32_MAX, -1, -1, -1};
    for (int32_t y = 0; pixels && y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < width; ++x) {
            if ((row[x] >> kPixelAlphaShift) == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        r.left = std::min(r.left, first);
        r.right = std::max(r.right, last + 1);
        if (r.top < 0) r.top = y;
        r.bottom = y + 1;
    }
    // With no such pixel, or no array, a 1 x 1 rectangle keeps the size positive for the texture
    // made from it.
    if (r.top < 0) return WinRect{0, 0, 1, 1};
    return r;
}

// ---- the texture table ----

size_t Gfx_DX8::GetTextureTableSize() const {
    TextureLock lock(textureLock_);
    return textureTable_.size();
}

void Gfx_DX8::SetTextureHash(int32_t handle, uint32_t hash) {
    TextureLock lock(textureLock_);
    if (GetRenderTarget(handle)) return;
    Texture* texture = nullptr;
    if (!TextureForHandle(handle, &texture) || !texture) return;
    texture->SetPrivateData(GUID_TextureNameHash, &hash, sizeof hash, 0);
    // A name used again now points to the new handle; the earlier texture is not released here.
    textureTable_[hash] = handle;
}

void Gfx_DX8::SetTextureName(int32_t handle, const char* name) { SetTextureHash(handle, HashName(name)); }

int32_t Gfx_DX8::FindTexture(const char* name) {
    if (!name) return -1;
    TextureLock lock(textureLock_);
    auto entry = textureTable_.find(HashName(name));
    if (entry == textureTable_.end()) return -1;
    // A texture whose last reference was given back by someone else (the
    // device's stage binding) is gone without having removed its entry.
    if (!HandleTable::Lookup(entry->second)) {
        textureTable_.erase(entry);
        return -1;
    }
    AddTextureRef(entry->second);
    return entry->second;
}

void Gfx_DX8::ReleaseAllTextures() {
    TextureLock lock(textureLock_);
    // The keep's references go with everything else.
    keptTextures_.clear();
    // With the depth back at zero, an EndTextureKeep still to come does nothing.
    textureKeepDepth_ = 0;
    if (!device_) {
        textureTable_.clear();
        return;
    }
    // The device's stage bindings hold references of their own; they go first so
    // that no binding is left pointing at a texture that loses all its references.
    for (uint32_t stage = 0; stage < kDeviceStages; ++stage) device_->SetTexture(stage, nullptr);
    // Each pass gives back one reference of the first entry, so a texture held several times takes
    // several passes. The iterator is fetched anew because a release may remove the entry.
    while (!textureTable_.empty()) {
        auto first = textureTable_.begin();
        if (!HandleTable::Lookup(first->second))
            textureTable_.erase(first);
        else
            ReleaseTexture(first->second);
    }
}

// ---- tiles ----

int32_t Gfx_DX8::LoadImageTile(const char* path, int32_t column, int32_t row, math::rect* rect) {
    if (!path || !rect) return -1;
    // On entry the rectangle's maximum carries the whole picture's size; it is overwritten below
    // with the tile's area.
    const auto pictureWidth = static_cast<int64_t>(rect->max.x);
    const auto pictureHeight = static_cast<int64_t>(rect->max.y);
    const std::string name = std::string(path) + "_" + std::to_string(column) + "_" + std::to_string(row);
    // A tile made before is found by its name; a new one logs "Texture not found".
    const int32_t found = LoadTexture(name.c_str());

    // For a picture 3000 wide, column 0 spans 0 to 2048 and column 1 spans 2047 to 3000, sharing
    // pixel column 2047.
    const int64_t x0 = column * (kTileWidth - 1), x1 = std::min(x0 + kTileWidth, pictureWidth);
    const int64_t y0 = row * (kTileHeight - 1), y1 = std::min(y0 + kTileHeight, pictureHeight);
    *rect = math::rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
    // The rectangle is already filled in, so a tile found by name reports its area as well.
    if (found != -1) return found;

    // The kept picture serves only the same path at the same size.
    if (!tileSource_.pixels || tileSourcePath_ != path || tileSource_.width != pictureWidth ||
        tileSource_.height != pictureHeight) {
        // The old picture goes before the next is decoded, so the two are not in memory together
        // and a failed decode leaves nothing stale.
        FreeTileSource();
        int width = 0, height = 0, bits = 0;
        tileSource_.pixels = DecodeTileSource(path, width, height, bits);
        if (!tileSource_.pixels) return -1;
        tileSource_.width = width;
        tileSource_.height = height;
        tileSource_.bits = bits;
        tileSourcePath_ = path;
    }

    const int64_t tileWidth = x1 - x0, tileHeight = y1 - y0;
    // A tile that starts past the picture ends here: at width 2000, column 1 would run from 2047
    // to 2000.
    if (tileWidth <= 0 || tileHeight <= 0) return -1;
    int32_t handle = -1;
    size_t toRow = 0;
    uint8_t* to =
        CreateLockedTexture(static_cast<int32_t>(tileWidth), static_cast<int32_t>(tileHeight), &handle, &toRow);
    if (!to) return -1;
    // Only what lies inside the decoded picture is copied.
    const int64_t firstCol = std::max<int64_t>(0, -x0), endCol = std::min<int64_t>(tileWidth, tileSource_.width - x0);
    // The decoded picture may be smaller than the size asked for: with 1500 rows asked and 1400
    // decoded, row 1 starts at 1023, is 477 high and gets only its first 377 rows.
    const int64_t firstRow = std::max<int64_t>(0, -y0), endRow = std::min<int64_t>(tileHeight, tileSource_.height - y0);
    for (int64_t i = firstRow; i < endRow && firstCol < endCol; ++i) {
        const uint32_t* in = tileSource_.pixels.get() + (y0 + i) * tileSource_.width + x0 + firstCol;
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(i) * toRow) + firstCol;
        std::memcpy(out, in, static_cast<size_t>(endCol - firstCol) * 4);
    }
    UnlockTexture(handle);
    // The same name is searched at the top, so the next request finds this tile without decoding.
    SetTextureHash(handle, HashName(name.c_str()));
    return handle;
}

// ---- screen copies and saving ----

int32_t Gfx_DX8::CaptureScreen() {
    if (!device_) return -1;
    const int32_t target = CreateRenderTarget(screenWidth_, screenHeight_, true);
    if (target == -1) return -1;
    // The offscreen target must exist, since drawing returns to it after the copy.
    if (offscreenTarget_ == -1) {
        ReleaseTexture(target);
        return -1;
    }
    // The copy is drawn as at the end of a frame, whatever transforms are in use now.
    Matrix projection, view;
    device_->GetTransform(D3DTS_PROJECTION, &projection);
    device_->GetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &backProjection_);
    device_->SetTransform(D3DTS_VIEW, &backView_);

    BeginRenderTarget(target);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour_, 1.0f, 0);
    // Whatever the list still holds is dropped, so only the quad reaches the copy.
    drawList_.clear();
    // Word 8 adds the picture onto the cleared target.
    fullscreenQuad_.blend = BLEND_COMMON;
    AddQuad(&fullscreenQuad_);
    // The flush has to come before the target is switched back, or the quad would be drawn into
    // the offscreen target.
    FlushBatch();
    BeginRenderTarget(offscreenTarget_);
    // The quad is a shared member, so its blend is put back once it has been drawn.
    fullscreenQuad_.blend = BLEND_COPY;

    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTransform(D3DTS_VIEW, &view);
    return target;
}

bool Gfx_DX8::SaveTexture(int32_t handle, const char* path) {
    if (GetRenderTarget(handle)) return false;
    Texture* texture = nullptr;
    if (!TextureForHandle(handle, &texture) || !texture) return false;
    // The format is DDS whatever the path's extension.
    return Succeeded(d3dx::SaveTextureToFile(path, d3dx::D3DXIFF_DDS, texture, nullptr));
}
