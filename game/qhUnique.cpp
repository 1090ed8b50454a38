/*
 * Holds a player's progress (flags, scene records, location, difficulty, cursor option) and moves
 * it to and from a stream together with the inventory, the stored boards and the diary. Save and
 * Load must go through the same parts in the same order, since each value is known only by its
 * position. Load adds to the scene records and the inventory instead of replacing them, so Reset
 * has to come first. Scene flags go to the record chosen by SelectSceneFlags, which has to be
 * called before they are set or read.
 */
#include "game/qhUnique.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/StoredBoards.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "player/Profile.h"
#include "player/Saver.h"

namespace {
constexpr const char* kMusicFlag = "music_volume";
constexpr const char* kSoundFlag = "sound_volume";
}  // namespace

// Null when there is no Profile yet, which is not created here, and when the current unique is
// missing or of another type.
qhUnique* qhUnique::Current() {
    if (!Profile::Exists()) return nullptr;
    return dynamic_cast<qhUnique*>(Profile::Instance()->GetCurrentUnique());
}

bool qhUnique::Init(ProfileCommon*) {
    Reset();
    return true;
}

void qhUnique::Reset() {
    globalFlags_.clear();
    seenCounts_.clear();
    records_.clear();
    currentRecord_ = -1;
    qhInventory::Instance()->Clear();
    size_t count;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) boards[i].clear();
    qhDiary::Instance()->Reset();
}

// Scene and chapter together identify a record, so the same scene name in two chapters keeps two
// sets of flags. A pair not met before gets an empty record at the end.
void qhUnique::SelectSceneFlags(const std::string& scene, int32_t chapter) {
    if (const SceneRecord* current = GetCurrentSceneRecord())
        if (current->scene == scene && current->chapter == chapter) return;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].chapter == chapter && records_[i].scene == scene) {
            // Kept as an index, not a pointer, because push_back may move the records.
            currentRecord_ = static_cast<int32_t>(i);
            return;
        }
    }
    SceneRecord record;
    record.scene = scene;
    record.chapter = chapter;
    records_.push_back(std::move(record));
    currentRecord_ = static_cast<int32_t>(records_.size()) - 1;
}

// The pointer holds only until records_ grows or is cleared, so callers should not keep it across
// SelectSceneFlags.
const qhUnique::SceneRecord* qhUnique::GetCurrentSceneRecord() const {
    return currentRecord_ >= 0 ? &records_[static_cast<size_t>(currentRecord_)] : nullptr;
}

void qhUnique::SetSceneFlag(const std::string& name, int32_t value) {
    // With no record selected the value is dropped.
    if (currentRecord_ >= 0) records_[static_cast<size_t>(currentRecord_)].flags[name] = value;
}

int32_t qhUnique::GetSceneFlag(const std::string& name) const {
    const SceneRecord* record = GetCurrentSceneRecord();
    return record ? Find(record->flags, name) : -1;
}

void qhUnique::WriteFlags(Saver& stream, const FlagMap& flags) {
    stream.WriteInt(static_cast<int32_t>(flags.size()));
    for (const auto& [name, value] : flags) {
        stream.WriteString(name);
        stream.WriteInt(value);
    }
}

void qhUnique::ReadFlags(Saver& stream, FlagMap& flags) {
    int32_t count;
    stream.ReadInt(count);
    // A count that does not fit the stream is refused before the loop, and the flags stay as they
    // were.
    if (!stream.FitsCount(count, kFlagSize)) return;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t value;
        // The name's result is kept aside so that the value is read even after a failed name; a
        // pair is stored only when both were read.
        const bool named = stream.ReadString(name);
        if (stream.ReadInt(value) && named) flags[name] = value;
    }
}

bool qhUnique::Save(Saver& stream) {
    qhInventory::Instance()->Save(stream);
    size_t count;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) boards[i].save(stream);
    qhDiary::Instance()->Save(stream);

    // The sign carries the setting, -1 for on and 1 for off, and Load tests for below 0. Both
    // flags must be set before WriteFlags, or the stream would get their former values.
    globalFlags_[kMusicFlag] = MusicManager::Instance()->IsEnabled() ? -1 : 1;
    globalFlags_[kSoundFlag] = SoundManager::Instance()->IsEnabled() ? -1 : 1;
    WriteFlags(stream, globalFlags_);
    stream.WriteInt(static_cast<int32_t>(records_.size()));
    for (const SceneRecord& record : records_) {
        WriteFlags(stream, record.flags);
        stream.WriteString(record.scene);
        stream.WriteInt(record.chapter);
    }
    stream.WriteString(locationScene_);
    stream.WriteInt(locationChapter_);
    stream.WriteInt(difficulty_);
    // Without a renderer (tools, tests) the option is kept as it is.
    if (Gfx::Exists()) systemCursor_ = Gfx::Instance()->IsSystemCursor();
    stream.WriteBool(systemCursor_);
    return true;
}

bool qhUnique::Load(Saver& stream) {
    qhInventory::Instance()->Load(stream);
    size_t count;
    const StoredBoard* boards = GetStoredBoards(count);
    // The boards are read in table order, as Save wrote them, so the table's order and length are
    // part of the stored layout.
    for (size_t i = 0; i < count; ++i) boards[i].load(stream);
    qhDiary::Instance()->Load(stream);

    ReadFlags(stream, globalFlags_);
    int32_t recordCount;
    stream.ReadInt(recordCount);
    if (stream.FitsCount(recordCount, kSceneRecordSize)) {
        for (int32_t i = 0; i < recordCount; ++i) {
            SceneRecord record;
            ReadFlags(stream, record.flags);
            // As in ReadFlags, the chapter is read whatever became of the scene name, and an
            // incomplete record is dropped.
            const bool scene = stream.ReadString(record.scene);
            if (stream.ReadInt(record.chapter) && scene) records_.push_back(std::move(record));
        }
    }
    // Read into a local first, so a failed read leaves the location as it was; the values below
    // are handled likewise.
    std::string scene;
    if (stream.ReadString(scene)) locationScene_ = scene;
    int32_t value;
    if (stream.ReadInt(value)) locationChapter_ = value;
    if (stream.ReadInt(value)) difficulty_ = value;
    bool cursor;
    if (stream.ReadBool(cursor)) systemCursor_ = cursor;

    // The sound settings travel as global flags, so they can be applied only once ReadFlags has
    // filled the map.
    if (GetGlobalFlag(kMusicFlag) < 0)
        MusicManager::Instance()->Enable();
    else
        MusicManager::Instance()->Disable();
    if (GetGlobalFlag(kSoundFlag) < 0)
        SoundManager::Instance()->Enable();
    else
        SoundManager::Instance()->Disable();
    return true;
}
