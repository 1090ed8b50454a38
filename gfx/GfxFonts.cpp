// The renderer's font registry and its text helpers (gfx/Gfx.h, "fonts and text").
#include <memory>

#include "core/Loading.h"
#include "core/Log.h"
#include "gfx/Font.h"
#include "gfx/Gfx.h"

int32_t Gfx::AddFont(const char* name, const char* file) {
    if (!name) return -1;
    auto find = [this, name]() -> int32_t {
        for (size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].name == name) return static_cast<int32_t>(i);
        return -1;
    };
    auto exists = [name, file](int32_t index) {
        LogPrintf("Font:%s exist. File is:%s", name, file ? file : "(null)");
        return index;
    };
    {
        platform::CsLock hold(fontLock_);
        if (const int32_t index = find(); index != -1) return exists(index);
    }

    // The definition is read without the lock (it loads a texture and may
    // register further fonts), then the finished font joins the list. The
    // file is walked with the font as the document's data; its result is not
    // checked: an unreadable file leaves an empty font.
    auto font = std::make_unique<gfxFont>();
    if (file) LoadDataFile(file, font.get());

    platform::CsLock hold(fontLock_);
    // Another thread may have registered the name meanwhile.
    if (const int32_t index = find(); index != -1) {
        ReleaseTexture(font->DetachTexture());
        return exists(index);
    }
    fonts_.push_back(FontEntry{name, font.release(), -1});
    return static_cast<int32_t>(fonts_.size() - 1);
}

int32_t Gfx::FindFont(const char* name) const {
    platform::CsLock hold(fontLock_);
    if (!name) return fonts_.empty() ? -1 : 0;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

gfxFont* Gfx::GetFont(int32_t index) const {
    platform::CsLock hold(fontLock_);
    if (index == -1) return fonts_.empty() ? nullptr : fonts_.front().font;
    if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) return nullptr;
    return fonts_[static_cast<size_t>(index)].font;
}

int32_t Gfx::GetFontCount() const {
    platform::CsLock hold(fontLock_);
    return static_cast<int32_t>(fonts_.size());
}

const char* Gfx::GetFontName(int32_t index) const {
    platform::CsLock hold(fontLock_);
    if (index < 0 || static_cast<size_t>(index) >= fonts_.size()) return nullptr;
    return fonts_[static_cast<size_t>(index)].name.c_str();
}

void Gfx::DeleteFonts() {
    std::deque<FontEntry> fonts;
    {
        platform::CsLock hold(fontLock_);
        fonts.swap(fonts_);
    }
    for (FontEntry& entry : fonts) {
        ReleaseTexture(entry.font->DetachTexture());
        delete entry.font;
    }
}

void Gfx::DeleteDebugTextSprite() {
    SpriteText* sprite = debugTextSprite_;
    debugTextSprite_ = nullptr;
    if (sprite) GetGfxScene()->DeleteDebugText(sprite);
}

int32_t Gfx::NextBakedTextureNumber() {
    platform::CsLock hold(textureLock_);
    return bakedTextureCounter_++;
}
