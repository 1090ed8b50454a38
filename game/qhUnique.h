// The game's per-player state: the game flags (named ints; an absent flag
// reads -1), one flag map per (scene, chapter), the player's location,
// difficulty and cursor option. It writes and reads the game's whole block of
// the player file: the inventory, the nine minigame boards, the diary, the
// flags and the location, in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "player/ProfileUnique.h"

class qhUnique : public ProfileUnique {
public:
    using FlagMap = std::map<std::string, int32_t>;  // byte-wise name order
    struct SceneRecord {
        FlagMap flags;
        std::string scene;
        int32_t chapter = 0;
    };

    qhUnique() = default;
    ~qhUnique() override = default;

    // The factory installed with Profile::SetUniqueFactory.
    static ProfileUnique* Create() { return new qhUnique(); }
    // The current player's state; null without a current player.
    static qhUnique* Current();

    // Reset; true.
    bool Init(ProfileCommon* common) override;
    // Always true; the audio switches become the flags "music_volume" and
    // "sound_volume" (-1 on, 1 off) and the renderer's cursor option the
    // stored option first.
    bool Save(Saver& stream) override;
    // Always true: damage shows only in the stream's error flag. The audio
    // switches follow the flags read (on when absent).
    bool Load(Saver& stream) override;
    // Clears the flags, seen counts and scene records, the inventory, the
    // minigame boards and the diary. Location, difficulty and cursor option stay.
    void Reset() override;

    void SetGlobalFlag(const std::string& name, int32_t value) { globalFlags_[name] = value; }
    int32_t GetGlobalFlag(const std::string& name) const { return Find(globalFlags_, name); }
    void SetSeenCount(const std::string& name, int32_t value) { seenCounts_[name] = value; }
    int32_t GetSeenCount(const std::string& name) const { return Find(seenCounts_, name); }
    // Makes the record of (scene, chapter) current, creating it when new.
    void SelectSceneFlags(const std::string& scene, int32_t chapter);
    // On the current scene record: nothing, or -1, without one.
    void SetSceneFlag(const std::string& name, int32_t value);
    int32_t GetSceneFlag(const std::string& name) const;
    const SceneRecord* GetCurrentSceneRecord() const;

    void SetLocation(const std::string& scene, int32_t chapter) {
        locationScene_ = scene;
        locationChapter_ = chapter;
    }
    const std::string& GetLocationScene() const { return locationScene_; }
    int32_t GetLocationChapter() const { return locationChapter_; }
    void SetDifficulty(int32_t difficulty) { difficulty_ = difficulty; }
    int32_t GetDifficulty() const { return difficulty_; }
    void SetSystemCursor(bool on) { systemCursor_ = on; }
    bool IsSystemCursor() const { return systemCursor_; }

    const FlagMap& GetGlobalFlags() const { return globalFlags_; }
    const std::vector<SceneRecord>& GetSceneRecords() const { return records_; }

    // Smallest stored records: a flag (a name, an int); a scene record (a
    // count, a name, a chapter).
    static constexpr size_t kFlagSize = 10;
    static constexpr size_t kSceneRecordSize = 15;

private:
    static void WriteFlags(Saver& stream, const FlagMap& flags);
    static void ReadFlags(Saver& stream, FlagMap& flags);

    FlagMap globalFlags_;
    FlagMap seenCounts_;  // never saved
    std::vector<SceneRecord> records_;
    std::string locationScene_ = "HouseStairs";
    int32_t locationChapter_ = 1;
    int32_t currentRecord_ = -1;  // index into records_, -1 when none
    int32_t difficulty_ = -1;
    bool systemCursor_ = false;
};
