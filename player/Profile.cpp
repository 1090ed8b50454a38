#include "player/Profile.h"

#include <cstdio>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "platform/sys/Fs.h"
#include "platform/sys/ReplaceFile.h"
#include "scene/SpriteText.h"
#include "ui/PanelControl.h"

Profile::Profile() = default;

Profile::~Profile() = default;

void Profile::ResetStoredValues() {
    s_version = 1;
    s_nextId = 1;
    s_copyNumber = 0;
}

// ---- set-up ----

bool Profile::Init(const char* dataTag, const char* fallbackFolder) {
    Application* app = Application::Get();
    const std::string base = app ? app->GetDataFolder() : std::string();
    if (base.empty()) {
        folder_ = fallbackFolder ? fallbackFolder : "";
    } else {
        // The data folder may be the relative fallback "Data", made by nobody yet.
        platform::MakeDir(base);
        folder_ = base + "\\Profiles";
        platform::MakeDir(folder_);
    }
    if (!commonFactory_) return false;
    common_.reset(commonFactory_());
    return common_ && common_->Init(dataTag);
}

bool Profile::Load() {
    if (!LoadCommon() || HasError() || current_ < 0) {
        current_ = -1;
        return false;
    }
    if (!LoadUnique(HashName(names_[current_]))) {
        current_ = -1;
        return false;
    }
    return true;
}

bool Profile::Save() {
    if (current_ < 0) return false;
    const bool common = SaveCommon();
    const bool player = SaveUnique();
    return common && player;
}

// ---- names and paths ----

uint32_t Profile::HashName(const std::u16string& name) {
    uint32_t h = 0;
    auto step = [&h](uint8_t byte) {
        h += byte;
        h -= (h << 13) | (h >> 19);
    };
    for (char16_t unit : name) {
        step(static_cast<uint8_t>(unit));
        step(static_cast<uint8_t>(unit >> 8));
    }
    return h;
}

std::string Profile::HashStem(uint32_t hash) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%x", hash);
    return stem;
}

std::string Profile::GetProfilePath(int32_t index) const {
    const char16_t* name = GetName(index);
    return name ? folder_ + "/" + HashStem(HashName(name)) + ".prf" : std::string();
}

const char16_t* Profile::GetName(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return names_[static_cast<size_t>(index)].c_str();
}

int32_t Profile::GetCurrentId() const {
    const ProfileUnique* unique = GetCurrentUnique();
    return unique ? unique->GetId() : -1;
}

// The log lines name a profile file as the file system spells it: the data
// folder's own name is joined with '\\' and may differ in case.
void Profile::KeepDamaged(const std::string& path, const Saver& stream, const std::string& why) {
    const std::string& reason = !stream.GetErrorReason().empty() ? stream.GetErrorReason() : why;
    LogPrintf("can't load profile:%s: %s", platform::Resolve(path).c_str(), reason.c_str());
    // Only bytes that were really read are kept: a folder or an unreadable
    // file has none, and its place is left alone.
    if (stream.GetPath() == path) platform::ReplaceFile(path + ".bad", stream.GetBytes());
}

// ---- common.dat ----

bool Profile::ReadCommon() {
    int32_t version;
    ReadInt(version);
    commonRefusal_.clear();
    if (HasError() || version != s_version) {
        if (!HasError()) commonRefusal_ = StrFormat("version %i at byte 0, this game reads %i", version, s_version);
        Close();
        return false;
    }
    names_.clear();
    pairs_.clear();

    uint32_t pairCount;
    ReadUInt(pairCount);
    if (FitsCount(pairCount, kPairSize)) {
        for (uint32_t i = 0; i < pairCount; ++i) {
            Pair pair;
            const bool key = ReadInt(pair.key);
            if (ReadWString(pair.text) && key) pairs_.push_back(std::move(pair));
        }
    }

    float volume;
    if (ReadFloat(volume)) SoundManager::Instance()->SetVolume(volume);
    if (ReadFloat(volume)) MusicManager::Instance()->SetVolume(volume);
    int32_t fullScreen;
    if (ReadInt(fullScreen)) {
        if (Application* app = Application::Get()) app->SetWindowed(fullScreen == 0);
        if (fullScreen >= 0 && Gfx::Exists()) Gfx::Instance()->SetFullscreen(fullScreen != 0);
    }
    int32_t value;
    ReadInt(value);  // wide screen: read, not applied
    if (ReadInt(value)) s_nextId = value;
    if (ReadInt(value)) s_copyNumber = value;
    if (ReadInt(value)) current_ = value;

    int32_t nameCount;
    ReadInt(nameCount);
    if (FitsCount(nameCount, kNameSize)) {
        for (int32_t i = 0; i < nameCount; ++i) {
            std::u16string name;
            if (ReadWString(name)) names_.push_back(std::move(name));
        }
    }

    const bool block = common_ ? common_->Load(*this) : true;
    if (!block) commonRefusal_ = "the game's common block refused it";
    if (common_ && common_->GetScores()) common_->GetScores()->Load(*this);
    Close();
    // A stored index that names nobody means nobody.
    if (current_ < -1 || current_ >= GetCount()) current_ = -1;
    return block;
}

bool Profile::LoadCommon() {
    if (!common_) return false;
    const std::string path = GetCommonPath();
    if (!OpenRead(path.c_str())) {
        // No file yet is the normal first start; anything else is worth a line.
        if (platform::Exists(path)) LogPrintf("can't load profile:%s", platform::Resolve(path).c_str());
        return false;
    }
    const bool read = ReadCommon();
    const bool damaged = !read || HasError();
    if (damaged) KeepDamaged(path, *this, commonRefusal_);
    if (!read) return false;

    RemoveMissingPlayers();
    return !damaged;
}

void Profile::RemoveMissingPlayers() {
    bool removed = false;
    for (size_t i = 0; i < names_.size();) {
        const std::string path = GetProfilePath(static_cast<int32_t>(i));
        if (!platform::Exists(path)) {
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            continue;
        }
        // There but no file (a folder): kept, so that its name is not given
        // to a new player whose save would take its place.
        if (platform::IsDirectory(path)) LogPrintf("can't load profile:%s", platform::Resolve(path).c_str());
        ++i;
    }
    if (!removed) return;
    current_ = names_.empty() ? -1 : 0;
    SaveCommon();
}

bool Profile::SaveCommon() {
    if (!common_) return false;
    const std::string path = GetCommonPath();
    if (!OpenWrite(path.c_str())) return false;
    WriteInt(s_version);
    WriteUInt(static_cast<uint32_t>(pairs_.size()));
    for (const Pair& pair : pairs_) {
        WriteInt(pair.key);
        WriteWString(pair.text);
    }
    WriteFloat(SoundManager::Instance()->GetVolume());
    WriteFloat(MusicManager::Instance()->GetVolume());
    // Without a renderer (tools, tests) the game's first start is described:
    // full screen, not wide.
    const bool gfx = Gfx::Exists();
    WriteInt(gfx ? (Gfx::Instance()->IsWindowed() ? 0 : 1) : 1);
    WriteInt(gfx ? (Gfx::Instance()->IsWideScreen() ? 1 : 0) : 0);
    WriteInt(s_nextId);
    WriteInt(s_copyNumber);
    WriteInt(current_);
    WriteInt(GetCount());
    for (const std::u16string& name : names_) WriteWString(name);
    const bool block = common_->Save(*this);
    if (common_->GetScores()) common_->GetScores()->Save(*this);
    const bool committed = Close();
    return block && committed;
}

// ---- player files ----

bool Profile::ReadPlayerFile(Saver& stream, ProfileUnique& unique, ProfileCommon* common) {
    int32_t value;
    if (stream.ReadInt(value)) unique.SetId(value);
    stream.ReadInt(value);  // the reserved int is not kept
    unique.Init(common);
    const bool variables = unique.LoadVariables(stream);
    const bool block = variables && unique.Load(stream);
    return block && !stream.HasError();
}

bool Profile::LoadUnique(uint32_t hash) {
    int32_t index = -1;
    for (int32_t i = 0; i < GetCount() && index < 0; ++i)
        if (HashName(names_[static_cast<size_t>(i)]) == hash) index = i;
    if (index < 0) return false;

    // The fresh object's Init clears the game state of the previous player
    // before anything can fail, so no failure leaves that state behind.
    unique_.reset(uniqueFactory_ ? uniqueFactory_() : nullptr);
    loaded_ = unique_ != nullptr;
    if (!unique_) return false;
    // From here on the object is this player's, even a fresh one after a
    // failed read: saving it replaces the damaged file (kept as ".bad").
    loadedName_ = names_[static_cast<size_t>(index)];
    unique_->Init(common_.get());

    const std::string path = GetProfilePath(index);
    Saver stream;
    if (!stream.OpenRead(path.c_str())) {
        LogPrintf("can't load profile:%s", platform::Resolve(path).c_str());
        return false;
    }
    const bool ok = ReadPlayerFile(stream, *unique_, common_.get());
    stream.Close();
    if (ok) return true;
    KeepDamaged(path, stream, "the game's player block refused it");
    // Nothing half-read stays, the variable store included (the game's Init
    // leaves it alone): a fresh object in its Init state, with the id read.
    const int32_t id = unique_->GetId();
    unique_.reset(uniqueFactory_());
    unique_->SetId(id);
    unique_->Init(common_.get());
    return false;
}

bool Profile::SaveUnique() {
    if (current_ < 0 || !unique_ || !loaded_) return false;
    // Only the player whose state this is gets it: a row picked but not
    // confirmed is current without being loaded, and its file stays as it
    // is. A player deleted meanwhile gets no file back.
    int32_t owner = -1;
    for (int32_t i = 0; i < GetCount() && owner < 0; ++i)
        if (names_[static_cast<size_t>(i)] == loadedName_) owner = i;
    if (owner < 0) return false;
    Saver stream;
    if (!stream.OpenWrite(GetProfilePath(owner).c_str())) return false;
    stream.WriteInt(unique_->GetId());
    stream.WriteInt(0);
    const bool variables = unique_->SaveVariables(stream);
    const bool block = unique_->Save(stream);
    const bool committed = stream.Close();
    return variables && block && committed;
}

// ---- players ----

int32_t Profile::Select(int32_t index) {
    if (index < 0 || index >= GetCount()) return RESULT_FAILED;
    current_ = index;
    return LoadUnique(HashName(names_[static_cast<size_t>(index)])) ? RESULT_OK : RESULT_FAILED;
}

int32_t Profile::Add(const std::u16string& name) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (names_[static_cast<size_t>(i)] == name) {
            Select(i);
            return RESULT_EXISTS;
        }
    }
    names_.push_back(name);
    current_ = GetCount() - 1;
    unique_.reset(uniqueFactory_ ? uniqueFactory_() : nullptr);
    loaded_ = unique_ != nullptr;
    loadedName_ = name;
    if (unique_) {
        unique_->SetId(s_nextId++);
        unique_->SetReserved(0);
        unique_->Init(common_.get());
    }
    // The player exists from here on; a failed write is logged and the next
    // save tries again.
    SaveUnique();
    SaveCommon();
    return RESULT_OK;
}

int32_t Profile::Delete(int32_t index) {
    if (index < 0 || index >= GetCount()) return RESULT_FAILED;
    platform::Remove(GetProfilePath(index));
    names_.erase(names_.begin() + index);
    if (index != current_) {
        // The current player keeps being current: its index follows it.
        if (index < current_) --current_;
        return RESULT_OK;
    }
    if (names_.empty()) {
        current_ = -1;
        return RESULT_EMPTY;
    }
    if (current_ >= GetCount()) current_ = GetCount() - 1;
    LoadUnique(HashName(names_[static_cast<size_t>(current_)]));
    return RESULT_RELOADED;
}

// ---- values kept in the common file ----

void Profile::SetCopyNumber(int32_t number) {
    if (number <= 0 || s_copyNumber != 0) return;
    s_copyNumber = number;
    Save();
}

int32_t Profile::ReadStoredValue(int32_t index) const {
    const std::string path = GetProfilePath(index);
    Saver stream;
    if (path.empty() || !stream.OpenRead(path.c_str())) return 0;
    int32_t value;
    stream.ReadInt(value);
    stream.ReadInt(value);
    return value;
}

bool Profile::ExportScores(OnlineScores* online) { return common_ && common_->ExportScores(online); }

const char* Profile::GetModeName(int32_t mode) { return common_ ? common_->GetModeName(mode) : "Mode"; }

const char* Profile::GetAddOnName(const char** version) {
    return common_ ? common_->GetAddOnName(version) : nullptr;
}

// ---- variable store ----

void Profile::SetGlobalInt(const char* name, int32_t value) {
    if (ProfileUnique* unique = GetCurrentUnique()) unique->SetGlobalInt(name ? name : "", value);
}

int32_t Profile::GetGlobalInt(const char* name) const {
    const ProfileUnique* unique = GetCurrentUnique();
    return unique ? unique->GetGlobalInt(name ? name : "") : -1;
}

void Profile::SetTransientInt(const char* name, int32_t value) {
    if (ProfileUnique* unique = GetCurrentUnique()) unique->SetTransientInt(name ? name : "", value);
}

int32_t Profile::GetTransientInt(const char* name) const {
    const ProfileUnique* unique = GetCurrentUnique();
    return unique ? unique->GetTransientInt(name ? name : "") : -1;
}

void Profile::SetScene(const char* name) {
    if (ProfileUnique* unique = GetCurrentUnique()) unique->SetScene(name ? name : "");
}

void Profile::SetSceneInt(const char* name, int32_t value) {
    if (ProfileUnique* unique = GetCurrentUnique()) unique->SetSceneInt(name ? name : "", value);
}

int32_t Profile::GetSceneInt(const char* name) const {
    const ProfileUnique* unique = GetCurrentUnique();
    return unique ? unique->GetSceneInt(name ? name : "") : -1;
}

// ---- the profile list panel ----

void Profile::SetListControls(PanelControl* next, PanelControl* previous, int32_t rows) {
    next_ = next;
    previous_ = previous;
    rows_ = rows;
    rowControls_.clear();
    if (rows > 0) rowControls_.resize(static_cast<size_t>(rows));
}

void Profile::SetRowControl(int32_t row, PanelControl* control) {
    if (row >= 0 && row < static_cast<int32_t>(rowControls_.size())) rowControls_[static_cast<size_t>(row)] = control;
}

void Profile::SetListColours(uint32_t current, uint32_t other) {
    currentColour_ = current;
    otherColour_ = other;
}

void Profile::RefreshList(bool jump) {
    if (rows_ < 1) return;
    if (jump) page_ = current_ / rows_;
    pageCount_ = (GetCount() - 1) / rows_ + 1;
    for (int32_t i = 0; i < rows_; ++i) UpdateRow(i, rowControls_[static_cast<size_t>(i)].Get());
    if (previous_.IsValid()) previous_->SetEnabled(page_ != 0);
    if (next_.IsValid()) next_->SetEnabled(pageCount_ != page_ + 1);
}

void Profile::UpdateRow(int32_t row, PanelControl* control) {
    if (!control) return;
    const int32_t k = row + rows_ * page_;
    control->SetValue(k);
    const char16_t* name = GetName(k);
    if (!name) {
        control->SetEnabled(false);
        control->SetTextW(u"");
        return;
    }
    control->SetEnabled(true);
    // The text takes its colour when it is laid out: the colour goes first.
    if (SpriteText* text = control->GetTextSprite()) text->SetColor(k == current_ ? currentColour_ : otherColour_);
    control->SetTextW(WStrFormat(u"%i %s", k + 1, name));
}

void Profile::PickRow(PanelControl* control) {
    if (control) current_ = control->GetValue();
}

void Profile::SetPage(int32_t page) {
    if (page >= 0 && page < pageCount_) page_ = page;
}
