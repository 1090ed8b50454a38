// The renderer's side of the file map ('GFX_'): model records (group 0),
// fonts (group 1) and the texture-block table (group 2, one "txts" object).
#include <memory>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/Singleton.h"
#include "gfx/Gfx.h"
#include "gfx/ModelRegistry.h"
#include "gfx/Font.h"

namespace {
constexpr uint32_t kGroupModels = 0;
constexpr uint32_t kGroupFonts = 1;
constexpr uint32_t kEntryBytes = 8;  // name reference and mask

// SetFileMapperManager gets the function itself rather than its result, so the static object below
// registers without calling Gfx::Instance() during static initialisation.
IFileMapper* GfxMapper() { return Gfx::Instance(); }
struct RegisterGfxMapper {
    RegisterGfxMapper() { SetFileMapperManager(kFileMapGfx, &GfxMapper); }
} s_registerGfxMapper;

// Step 3 of AcquireModelDescriptor: the record read from the file map.
std::unique_ptr<MODEL_DESCRIPTOR> ReadModelRecord(void* gfx, uint32_t offset) {
    FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
    // The reader is a shared singleton, and LoadObject rejects a record whenever the error flag is
    // set, so an error left by an earlier read would fail this one too.
    reader->ClearError();
    IFileMapperObject* object = static_cast<Gfx*>(gfx)->LoadObject(reader, offset);
    auto* record = dynamic_cast<MODEL_DESCRIPTOR*>(object);
    // LoadObject hands over ownership. An object of another type is deleted here and the caller
    // gets an empty pointer, as it does when LoadObject returns null.
    if (!record) delete object;
    return std::unique_ptr<MODEL_DESCRIPTOR>(record);
}
}  // namespace

// ---- TxtBlockMapper ----

void TxtBlockMapper::Save(IFileMapperSaver* saver) {
    // This is a copy taken under the block lock, so the count written first matches the rows after
    // it even if a block is inserted meanwhile.
    const auto table = gfx_->GetTextureBlocks();
    saver->WriteUInt(static_cast<uint32_t>(table.size()));
    for (const auto& [name, mask] : table) {
        saver->WriteUInt(saver->GetStringOffset(name.c_str()));
        saver->WriteUInt(mask);
    }
}

bool TxtBlockMapper::Load(IFileMapperLoader* loader) {
    loader->PushPosition();
    loader->SetPosition(offset_);
    uint32_t count = loader->ReadUInt();
    // Bounds the loop by what the data can hold: with 20 bytes left after the count, 20 / 8 = 2
    // rows fit, so a stored count of 5 is cut to 2.
    const uint32_t fits = loader->GetBytesLeft() / kEntryBytes;
    if (count > fits) {
        LogPrintf("bad txts record at %u", offset_);
        count = fits;
    }
    for (uint32_t i = 0; i < count && !loader->HasError(); ++i) {
        const char* name = loader->GetString(loader->ReadUInt());
        const uint32_t mask = loader->ReadUInt();
        // Drops a row whose name or mask failed to read; rows inserted before it stay in the
        // table.
        if (loader->HasError()) break;
        gfx_->InsertTextureBlock(name, mask);
    }
    loader->PopPosition();
    return true;
}

// ---- the mapper ----

uint32_t Gfx::GetTypeId() { return kFileMapGfx; }

uint32_t Gfx::GetGroupCount() { return 3; }

uint32_t Gfx::GetObjectCount(uint32_t group) {
    if (group == kGroupModels) return static_cast<uint32_t>(modelRegistry_->GetCount());
    if (group == kGroupFonts) return static_cast<uint32_t>(GetFontCount());
    return 1;
}

void Gfx::GetObjectName(const char*& name, uint32_t group, uint32_t index) {
    if (group == kGroupModels) {
        name = modelRegistry_->NameAt(index);
        if (!name) name = "unknown";
        return;
    }
    if (group == kGroupFonts) {
        name = GetFontName(static_cast<int32_t>(index));
        return;
    }
    // Saving needs only the live table, so offset 0 is a filler that Save never reads. GetObject
    // does not create this mapper, so the name must be asked for first.
    if (!txtBlockMapper_) txtBlockMapper_ = std::make_unique<TxtBlockMapper>(this, 0);
    name = "txts";
}

IFileMapperObject* Gfx::GetObject(uint32_t group, uint32_t index) {
    if (group == kGroupModels) return modelRegistry_->RecordAt(index);
    if (group == kGroupFonts) {
        platform::CsLock hold(fontLock_);
        return index < fonts_.size() ? fonts_[index].font : nullptr;
    }
    // The pointer is borrowed: it dies when ReleaseTemporaries or FinishLoading resets the mapper,
    // or RegisterObject replaces it.
    return txtBlockMapper_.get();
}

void Gfx::ReleaseTemporaries() { txtBlockMapper_.reset(); }

void Gfx::RegisterObject(uint32_t group, const char* name, uint32_t offset) {
    if (group == kGroupModels) {
        modelRegistry_->RegisterMapped(name, offset);
        return;
    }
    if (group == kGroupFonts) {
        // The font is read at FinishLoading; until then it has no letters.
        platform::CsLock hold(fontLock_);
        fonts_.push_back(FontEntry{name ? name : "", new gfxFont(), static_cast<int32_t>(offset)});
        return;
    }
    // Only the offset is kept here; FinishLoading reads the table.
    txtBlockMapper_ = std::make_unique<TxtBlockMapper>(this, offset);
}

void Gfx::FinishLoading(IFileMapperLoader* loader) {
    // Only fonts with a file offset, no glyphs and no texture name are collected, so one that is
    // already filled is not read again.
    std::vector<std::pair<gfxFont*, uint32_t>> pending;
    {
        platform::CsLock hold(fontLock_);
        for (FontEntry& entry : fonts_)
            if (entry.fileMapOffset != -1 && entry.font && entry.font->GetGlyphs().empty() &&
                !entry.font->HasTextureName())
                pending.emplace_back(entry.font, static_cast<uint32_t>(entry.fileMapOffset));
    }
    // Fonts load their textures: read outside the registry's lock.
    for (const auto& [font, offset] : pending) {
        loader->PushPosition();
        loader->SetPosition(offset);
        const bool ok = !loader->HasError() && font->Load(loader);
        loader->PopPosition();
        if (!ok) LogPrintf("Damaged font record at %u", offset);
    }
    // A section without its "txts" entry has no table to read.
    if (txtBlockMapper_) txtBlockMapper_->Load(loader);
    txtBlockMapper_.reset();
}

IFileMapperObject* Gfx::LoadObject(IFileMapperLoader* loader, uint32_t offset) {
    if (offset == kFileMapNull) return nullptr;
    loader->PushPosition();
    loader->SetPosition(offset);
    auto record = std::make_unique<MODEL_DESCRIPTOR>();
    const bool ok = !loader->HasError() && record->Load(loader) && !loader->HasError();
    // Restores the position before the result is checked, so failure and success both leave the
    // loader where it was.
    loader->PopPosition();
    if (!ok) {
        LogPrintf("Damaged model record at %u", offset);
        return nullptr;
    }
    // The caller now owns the record; on the failure path above, the unique_ptr frees it.
    return record.release();
}

MODEL_DESCRIPTOR* Gfx::AcquireModelDescriptor(const char* name) {
    // ReadModelRecord receives this pointer as void* and casts it back to Gfx*, so it must be
    // passed as exactly that type.
    return modelRegistry_->Acquire(name, &ReadModelRecord, this);
}
