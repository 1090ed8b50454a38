// The data of one player, streamed into its ".prf" file: the id, a reserved
// int, the engine's variable store and then the game's own block. The game
// derives its own class and installs a factory for it
// (Profile::SetUniqueFactory).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "player/Saver.h"

class ProfileCommon;

class ProfileUnique : public Saver {
public:
    // The magic that begins the variable store: 'VARS', stored as 53 52 41 56.
    static constexpr uint32_t kVariablesMagic = 0x56415253;

    ProfileUnique() = default;
    ~ProfileUnique() override = default;

    virtual bool Init(ProfileCommon* common) = 0;
    virtual bool Save(Saver& stream) = 0;
    virtual bool Load(Saver& stream) = 0;
    // Clears the global, transient and scene maps and the current scene name.
    virtual void Reset();

    // The magic, the global variables in name order, the current scene and
    // every scene's variables (scenes and names in name order). True.
    bool SaveVariables(Saver& stream);
    // Clears the maps, then reads what SaveVariables wrote; false when the
    // magic is missing or wrong. Counts the rest cannot hold set the
    // stream's error flag.
    bool LoadVariables(Saver& stream);

    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    int32_t GetReserved() const { return reserved_; }
    void SetReserved(int32_t value) { reserved_ = value; }

    // The variable store (-1 reads an absent name).
    using IntMap = std::map<std::string, int32_t>;
    void SetGlobalInt(const std::string& name, int32_t value) { global_[name] = value; }
    int32_t GetGlobalInt(const std::string& name) const { return Find(global_, name); }
    void SetTransientInt(const std::string& name, int32_t value) { transient_[name] = value; }
    int32_t GetTransientInt(const std::string& name) const { return Find(transient_, name); }
    // Makes the scene current, creating its empty map when new.
    void SetScene(const std::string& name);
    const std::string& GetScene() const { return scene_; }
    // On the current scene's map: nothing, or -1, when it has none.
    void SetSceneInt(const std::string& name, int32_t value);
    int32_t GetSceneInt(const std::string& name) const;

    const IntMap& GetGlobalInts() const { return global_; }
    const std::map<std::string, IntMap>& GetSceneInts() const { return scenes_; }

    // Smallest stored records: a name and an int; a scene's name and count.
    static constexpr size_t kVariableSize = 2 * Saver::kValueSize;

protected:
    static int32_t Find(const IntMap& map, const std::string& name);

private:
    int32_t id_ = 0;
    int32_t reserved_ = 0;
    IntMap global_;
    IntMap transient_;  // never saved
    std::string scene_;
    std::map<std::string, IntMap> scenes_;
};
